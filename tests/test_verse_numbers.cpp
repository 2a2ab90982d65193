// Verse numbers in the installed Hebrew faces. Every number a chapter can have (1..89) fits the hanging
// area with a space to spare, at every height the font dialog offers and in each encoding; Genesis 1 and
// Numbers 7 of the real book start all their verses at one indent; and drawn, a two-letter number's ink
// stays inside the window and apart from the ink of its verse's first word, with Reverse on and off.
#include <algorithm>
#include <string>
#include <vector>
#include "book/store.h"
#include "dialogs/font.h"
#include "resources/tables.h"
#include "support.h"
#include "tests/view_fixture.h"
#include "text/glyphs.h"

using namespace fixture;

namespace {

constexpr int32_t kEncodings[] = {kBaseUnicode, kBaseHigh, kBase224, kBaseLatin};
constexpr int kGenesis1 = 1;
constexpr int kNumbers7 = 50 + 40 + 27 + 7;

// A verse number in reading order as the book writes it: tens then ones, 15 and 16 as tet vav and tet zayin.
std::string NumberReading(int n) {
    static const char16_t tens[] = {0,         u'\u05D9', u'\u05DB', u'\u05DC', u'\u05DE',
                                    u'\u05E0', u'\u05E1', u'\u05E2', u'\u05E4'};
    std::string s;
    if (n == 15 || n == 16) return {char(LetterCode(u'\u05D8')), char(LetterCode(char16_t(u'\u05D5' + (n - 15))))};
    if (n / 10) s += char(LetterCode(tens[n / 10]));
    if (n % 10) s += char(LetterCode(char16_t(u'\u05D0' + n % 10 - 1)));
    return s;
}

// "In the beginning", pointed, in reading order: each point after its letter.
const std::string kFirstWord = "\x45\x1B\x78\x18\x61\x41\x15\x6A\x7B";

bool Installed(const std::u16string& face) {
    std::pair<std::u16string, bool> wanted{face, false};
    EnumFontsW(
        nullptr, nullptr,
        [](const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD, LPARAM param) {
            auto* w = reinterpret_cast<std::pair<std::u16string, bool>*>(param);
            if (tm->tmCharSet == HEBREW_CHARSET && w->first == lf->lfFaceName) w->second = true;
            return 1;
        },
        reinterpret_cast<LPARAM>(&wanted));
    return wanted.second;
}

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

class VerseNumbers : public testing::TestWithParam<std::u16string> {
protected:
    void SetUp() override {
        if (!Installed(GetParam()))
            GTEST_SKIP() << Narrow(GetParam())
                         << " is not installed (fonts-sil-ezra, culmus, fonts-freefont-ttf, fonts-dejavu-core)";
    }
    void UseFont(int height, int32_t base, bool reverse = false) {
        AppState.Font = FontSettings{};
        std::copy(GetParam().begin(), GetParam().end(), AppState.Font.FaceName);
        AppState.Font.Height = height;
        AppState.Font.FontAsciiBase = base;
        AppState.Flags = reverse ? ReverseBit : 0;
    }
    AppStateScope appState_;
};

// What every laid-out paragraph with a hanging word must show: the whole word and a space inside the
// hanging area, and one right edge for the first lines of all of them.
void ExpectWholeNumbersAtOneIndent(const ReadingView* view, const std::string& where) {
    int edge = -1, hanging = 0;
    const WidthTable* widths = view->Widths;
    for (const LineEntry* row = view->Lines; row->Style != 0; row++) {
        if (row->Hang == 0) continue;
        hanging++;
        const uint8_t* word = view->Text + row->Offset + row->Count;
        while (*word == ' ') word++;
        const int32_t length = int32_t(strlen(reinterpret_cast<const char*>(word)));
        int32_t w = 0x7FFF, count = length;
        MeasureByTable(widths, word, &w, &count);
        const int space = CodeAdvance(widths, ' ');
        EXPECT_LE(w + space, row->Hang) << where << ": the number at offset " << (word - view->Text);
        if (edge < 0) edge = row->X + row->Width + row->Hang;
        EXPECT_EQ(row->X + row->Width + row->Hang, edge) << where << ": row at offset " << row->Offset;
    }
    EXPECT_GT(hanging, 0) << where;
}

TEST_P(VerseNumbers, EveryNumberFitsTheHangingAreaWithASpace) {
    Chapter chapter;
    chapter.Titles();
    for (int n = 1; n <= 89; n++) chapter.Rtl(BodyStyle, BodySecondByte, NumberReading(n) + " " + kFirstWord);
    for (int height : FontDialogSizes) {
        for (int32_t base : kEncodings) {
            UseFont(height, base);
            ViewOnCanvas v(0, 0, 480, 600);
            ASSERT_EQ(v.Layout(chapter), ViewOk);
            ASSERT_GE(v.view->LineCount, 91);
            SelectVariant(v.view, BodyStyle);   // the widths the numbers were measured with
            ExpectWholeNumbersAtOneIndent(
                v.view, Narrow(GetParam()) + " " + std::to_string(height) + " base " + std::to_string(base));
        }
    }
}

TEST_P(VerseNumbers, Genesis1AndNumbers7KeepOneIndent) {
    if (!kBookIsReal) GTEST_SKIP() << "the build compiled the synthetic sample book";
    for (int chapter : {kGenesis1, kNumbers7}) {
        for (int height : FontDialogSizes) {
            for (int32_t base : kEncodings) {
                UseFont(height, base);
                ViewOnCanvas v(0, 0, 480, 600);
                ASSERT_EQ(LayoutChapter(v.view, LoadChapter(chapter, nullptr), 1), ViewOk);
                SelectVariant(v.view, BodyStyle);
                const std::string where = Narrow(GetParam()) + " chapter " + std::to_string(chapter) + " at " +
                                          std::to_string(height) + " base " + std::to_string(base);
                ExpectWholeNumbersAtOneIndent(v.view, where);
            }
        }
    }
}

// Ink of one line band: blue (the number, drawn blue because the row meets a match set on the space
// after its measured part) and black (the first word), as column ranges.
struct Inks {
    int numberLeft = 1 << 20, numberRight = -1, wordLeft = 1 << 20, wordRight = -1;
};

Inks ReadInks(const Canvas& c, int width, int top, int bottom) {
    Inks inks;
    for (int y = std::max(0, top); y < bottom; y++)
        for (int x = 0; x < width; x++) {
            const COLORREF p = GetPixel(c.dc, x, y);
            const int r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
            if (p == 0x00FFFFFF || p == CLR_INVALID) continue;
            // Blue over white keeps full blue at any coverage; black over white stays grey.
            if (b >= 254 && r < 252 && std::abs(g - r) <= 3) {
                inks.numberLeft = std::min(inks.numberLeft, x);
                inks.numberRight = std::max(inks.numberRight, x);
            } else if (std::abs(b - r) <= 3 && std::abs(g - r) <= 3 && r < 250) {
                inks.wordLeft = std::min(inks.wordLeft, x);
                inks.wordRight = std::max(inks.wordRight, x);
            }
        }
    return inks;
}

TEST_P(VerseNumbers, ATwoLetterNumberIsDrawnInsideTheWindowAndApartFromTheFirstWord) {
    constexpr int kWindow = 480;
    int checked = 0;   // numbers the face drew and the test measured
    for (int height : {20, 32, 72}) {
        for (int32_t base : kEncodings) {
            for (bool reverse : {false, true}) {
                UseFont(height, base, reverse);
                for (int n : {21, 24, 28, 31, 41, 88}) {
                    SCOPED_TRACE(testing::Message() << Narrow(GetParam()) << " " << height << " base " << base
                                                    << (reverse ? " reversed" : "") << " verse " << n);
                    // The window is the canvas's first kWindow columns; the text area keeps the program's
                    // default margin from its edges.
                    ViewOnCanvas measure(0, 0, kWindow, 10);
                    SelectVariant(measure.view, 1);
                    TEXTMETRICW tm{};
                    GetTextMetricsW(measure.view->Dc, &tm);
                    const int margin = std::max(4, int(tm.tmAveCharWidth / 2));
                    ViewOnCanvas v(margin, margin, kWindow - 2 * margin, 4 * tm.tmHeight);
                    const std::string verse = NumberReading(n) + " " + kFirstWord;
                    ASSERT_EQ(v.Layout(Chapter().Rtl(BodyStyle, BodySecondByte, verse)), ViewOk);
                    const LineEntry& row = v.Row(0);
                    ASSERT_NE(row.Hang, 0);
                    v.view->MatchStart = uint16_t(row.Offset + row.Count);
                    v.view->MatchEnd = uint16_t(v.view->MatchStart + 1);
                    ASSERT_EQ(PaintView(v.view, 1), ViewOk);
                    const Inks inks = ReadInks(v.canvas, kWindow + 40, margin - row.Height, margin + 2 * row.Height);
                    if (inks.numberRight < 0) continue;   // the encoding has no glyphs in this face
                    ++checked;
                    EXPECT_GE(inks.numberLeft, 0);
                    EXPECT_LT(inks.numberRight, kWindow) << "past the window's right edge";
                    if (inks.wordRight >= 0) {
                        EXPECT_LT(inks.wordRight + 1, inks.numberLeft) << "touches the first word";
                    }
                }
            }
        }
    }
    if (checked == 0)
        GTEST_SKIP() << Narrow(GetParam()) << " drew no verse number in any encoding: nothing was measured";
}

INSTANTIATE_TEST_SUITE_P(InstalledFaces, VerseNumbers,
                         testing::Values(u"Ezra SIL", u"Frank Ruehl CLM", u"David CLM", u"FreeSerif", u"DejaVu Sans"),
                         [](const testing::TestParamInfo<std::u16string>& info) {
                             std::string name;
                             for (char16_t c : info.param)
                                 if (c != u' ') name += char(c);
                             return name;
                         });

}   // namespace
