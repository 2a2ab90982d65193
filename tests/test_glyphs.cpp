// Measuring and drawing book text: by width table, by the platform, and glyph by glyph with points.
#include <algorithm>
#include "tests/view_fixture.h"
#include "text/glyphs.h"

using namespace fixture;

namespace {

const uint8_t* Codes(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

// Letters 10, punctuation 7, everything else in the table 0 except as set below.
WidthTable SampleTable() {
    WidthTable t{};
    for (int code = 16; code < 128; code++) t.Advance[code - 16] = 7;
    for (int code = 0x61; code <= 0x7B; code++) t.Advance[code - 16] = 10;
    for (int code = 0x41; code <= 0x5A; code++) t.Advance[code - 16] = 10;
    for (int code = 21; code <= 31; code++) t.Advance[code - 16] = 0;
    t.Advance[0x20 - 16] = 4;
    return t;
}

TEST(MeasureByTable, AddsAdvancesUpToTheLimit) {
    const WidthTable table = SampleTable();
    struct Case {
        const char* codes;
        int32_t limit, count;
        int32_t width, taken;
    } cases[] = {
        {"abc", 9, 3, 0, 0},     // the first code does not fit
        {"abc", 30, 3, 30, 3},   // a limit equal to the whole run takes it all
        {"abc", 29, 3, 20, 2},
        {"abc", 1000, 10, 30, 3},   // stops at the terminator
        {"abc", 1000, 2, 20, 2},
        {"a b", 14, 3, 14, 2},
        {"\x16"
         "a\x17\x1f",
         10, 4, 10, 4},   // points add nothing, and those after the last letter come along
        {"a\x05\x80\xff"
         "b",
         10, 5, 10, 4},         // below 16 and from 128 up take no room
        {"a|", 17, 2, 17, 2},   // 0x7C has an advance of its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codes);
        int32_t limit = c.limit, count = c.count;
        MeasureByTable(&table, Codes(c.codes), &limit, &count);
        EXPECT_EQ(limit, c.width);
        EXPECT_EQ(count, c.taken);
    }
    int32_t limit = 50, count = 3;
    MeasureByTable(nullptr, Codes("abc"), &limit, &count);
    EXPECT_EQ(limit, 0);
    EXPECT_EQ(count, 3);
}

class Glyphs : public testing::Test {
protected:
    void SetUp() override { UseFixedFace(20); }
    void TearDown() override {
        AppState.Flags = 0;
        AppState.HidePoints = false;
    }
    HFONT SelectFixedFace(HDC dc) {
        LOGFONTW lf{};
        std::copy(kFixedTestFace, kFixedTestFace + std::char_traits<char16_t>::length(kFixedTestFace), lf.lfFaceName);
        font = CreateFontIndirectW(&lf);
        return static_cast<HFONT>(SelectObject(dc, font));
    }
    HFONT font = nullptr;
};

TEST_F(Glyphs, MeasureTextCountsLeadingCodesWhateverTheUnitsAre) {
    struct Case {
        int32_t base;
        bool reverse;
        const char* codes;
        int32_t limit, count;
        int32_t width, taken;
    } cases[] = {
        {1488, false, "abcd", 25, 4, 20, 2},
        {1488, false, "abcd", 40, 9, 40, 4},
        {1488, false,
         "a\x16"
         "bc",
         10, 4, 10, 2},   // the point after the last letter that fits comes along
        {1488, false,
         "a\x59"
         "b",
         20, 3, 20, 2},   // holam + lamed is two units and one code
        {1488, false,
         "a\x59"
         "b",
         19, 3, 10, 1},
        {128, false,
         "a\x10"
         "b",
         25, 3, 20, 2},   // qamats + final kaf from 128
        {224, false,
         "\x16"
         "ab",
         10, 3, 10, 2},   // the point has no unit from 224
        {97, false,
         "ab\x16"
         "c",
         25, 4, 20, 3},
        {1488, true, "abcd", 25, 4, 20, 2},   // reversed units: still the leading stored codes
        {1488, true,
         "a\x59"
         "bc",
         25, 4, 20, 2},
        {1488, false, "abcd", 0, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.base << (c.reverse ? " reversed " : " ") << c.codes << " " << c.limit);
        Canvas canvas(10, 10);
        HFONT old = SelectFixedFace(canvas.dc);
        AppState.Font.FontAsciiBase = c.base;
        AppState.Flags = c.reverse ? ReverseBit : 0;
        int32_t limit = c.limit, count = c.count;
        MeasureText(canvas.dc, Codes(c.codes), &limit, &count);
        EXPECT_EQ(limit, c.width);
        EXPECT_EQ(count, c.taken);
        SelectObject(canvas.dc, old);
        DeleteObject(font);
    }
}

TEST_F(Glyphs, DrawColoredTextRestoresTheColours) {
    Canvas canvas(100, 30);
    HFONT old = SelectFixedFace(canvas.dc);
    SetTextColor(canvas.dc, 0x00112233);
    SetBkColor(canvas.dc, 0x00445566);
    DrawColoredText(canvas.dc, Codes("ab"), 2, 0, 0, 100, 30, ColourRed, ColourYellow);
    EXPECT_EQ(GetTextColor(canvas.dc), 0x00112233u);
    EXPECT_EQ(GetBkColor(canvas.dc), 0x00445566u);
    EXPECT_TRUE(canvas.HasColour(0, 0, 100, 30, ColourRed));
    SelectObject(canvas.dc, old);
    DeleteObject(font);
}

// Ink columns of a band of rows: the leftmost and one past the rightmost inked column, or {0, 0}.
std::pair<int, int> InkColumns(const Canvas& c, int width, int top, int bottom) {
    int left = width, right = 0;
    for (int x = 0; x < width; x++)
        if (c.HasInk(x, top, x + 1, bottom)) {
            left = std::min(left, x);
            right = x + 1;
        }
    return left < right ? std::make_pair(left, right) : std::make_pair(0, 0);
}

// Table advances for the glyph-by-glyph tests: letters wider than the face draws them (20 against
// 10), so a mark placed at a cell's edge shows beside the letter's ink.
WidthTable WideLetters() {
    WidthTable t = SampleTable();
    for (int code = 0x41; code <= 0x7B; code++) t.Advance[code - 16] = 20;
    return t;
}

// The fixed face draws a letter as a solid box of its advance, centred in its cell and 20 high
// here, and a point as a 2x2 box centred by its ink on the cell's bottom two rows.
TEST_F(Glyphs, GlyphRunPlacesLettersFromTheRightAndPointsInTheirCells) {
    const WidthTable wide = WideLetters();
    const WidthTable exact = SampleTable();
    struct Case {
        int32_t base;
        const WidthTable* widths;
        const char* codes;
        std::pair<int, int> upper;   // ink columns over rows 0..17: the letters
        std::pair<int, int> lower;   // ink columns over rows 18..19: letters and points
    } cases[] = {
        {1488, &exact, "abc", {70, 100}, {70, 100}},
        // A zero-width code takes no room; it is drawn at the edge where it stands.
        {1488,
         &exact,
         "a\x05"
         "b",
         {80, 100},
         {80, 100}},
        // A point stored before its letter sits in the middle of the letter's cell.
        {1488,
         &wide,
         "\x16"
         "a",
         {85, 95},
         {85, 95}},
        // Holam alone: in the 3 pixels at the letter's left edge; the next letter starts at that edge.
        {1488,
         &wide,
         "\x1f"
         "a",
         {85, 95},
         {81, 95}},
        {1488,
         &wide,
         "b\x1f"
         "a",
         {65, 95},
         {65, 95}},
        // Holam and lamed with dagesh: the holam straddles the letter's left edge, from 2 left of it.
        {1488, &exact, "\x59", {90, 100}, {89, 100}},
        {1488, &wide, "b\x59", {65, 95}, {65, 95}},
        // From 128 the holam byte is no Unicode holam: it stays centred in the letter's cell.
        {128, &wide, "\x5a", {85, 95}, {85, 95}},
        // A point as the first code of a run is centred in the whole rectangle.
        {1488, &exact, "\x16", {0, 0}, {49, 51}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.base << " " << testing::PrintToString(std::string(c.codes)));
        AppState.Font.FontAsciiBase = c.base;
        Canvas canvas(100, 20);
        HFONT old = SelectFixedFace(canvas.dc);
        RECT cell{0, 0, 100, 20};
        DrawGlyphRun(canvas.dc, c.widths, Codes(c.codes), int32_t(strlen(c.codes)), &cell);
        EXPECT_EQ(InkColumns(canvas, 100, 0, 18), c.upper);
        EXPECT_EQ(InkColumns(canvas, 100, 18, 20), c.lower);
        EXPECT_EQ(GetBkMode(canvas.dc), TRANSPARENT);
        SelectObject(canvas.dc, old);
        DeleteObject(font);
    }
}

// With Reverse on, a glyph run is mirrored as a whole string is: its first letter lands against the
// right edge, every letter keeps the points stored before it, and brackets turn round. Drawn reversed it
// is pixel for pixel the run of its letters in the other order, drawn as it stands.
TEST_F(Glyphs, ReverseMirrorsAGlyphRunLetterByLetter) {
    const WidthTable wide = WideLetters();
    struct Case {
        const char* codes;
        const char* mirrored;   // the same letters right to left, each with its points, brackets turned
    } cases[] = {
        {"ab", "ba"},
        {"\x1f"
         "ab",
         "b\x1f"
         "a"},   // the holam stays at its letter's left edge
        {"\x16\x1b"
         "a"
         "\x59"
         "c",
         "c\x59\x16\x1b"
         "a"},
        {"(a]", "[a)"},
        {"a\x15",
         "\x15"
         "a"},   // a point after the last letter is drawn first
    };
    for (int32_t base : {kBaseUnicode, kBaseHigh}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << base << " " << testing::PrintToString(std::string(c.codes)));
            AppState.Font.FontAsciiBase = base;
            Canvas reversed(100, 20), plain(100, 20);
            HFONT oldReversed = SelectFixedFace(reversed.dc);
            HGDIOBJ oldPlain = SelectObject(plain.dc, font);
            RECT a{0, 0, 100, 20}, b{0, 0, 100, 20};
            AppState.Flags = ReverseBit;
            DrawGlyphRun(reversed.dc, &wide, Codes(c.codes), int32_t(strlen(c.codes)), &a);
            AppState.Flags = 0;
            DrawGlyphRun(plain.dc, &wide, Codes(c.mirrored), int32_t(strlen(c.mirrored)), &b);
            int differ = 0;
            for (int y = 0; y < 20; y++)
                for (int x = 0; x < 100; x++) differ += GetPixel(reversed.dc, x, y) != GetPixel(plain.dc, x, y);
            EXPECT_EQ(differ, 0);
            EXPECT_TRUE(reversed.HasInk(0, 0, 100, 20));
            SelectObject(reversed.dc, oldReversed);
            SelectObject(plain.dc, oldPlain);
            DeleteObject(font);
        }
    }
    // Under 97 nothing is reversed.
    AppState.Font.FontAsciiBase = kBaseLatin;
    AppState.Flags = ReverseBit;
    EXPECT_FALSE(IsDisplayReversed());
}

// A real face draws the same run the same way whether it goes glyph by glyph (the body text) or as one
// string (titles, the outline), with Reverse on and off: every piece of the screen reads one way.
TEST_F(Glyphs, GlyphRunsAndWholeStringsReadTheSameWayInARealFace) {
    const std::u16string face = u"DejaVu Sans";
    LOGFONTW lf{};
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    lf.lfHeight = -40;
    HFONT real = CreateFontIndirectW(&lf);
    ASSERT_NE(real, nullptr);
    Canvas probe(10, 10);
    HGDIOBJ oldProbe = SelectObject(probe.dc, real);
    TEXTMETRICW tm{};
    GetTextMetricsW(probe.dc, &tm);
    SelectObject(probe.dc, oldProbe);
    if (tm.tmCharSet != HEBREW_CHARSET) {
        DeleteObject(real);
        GTEST_SKIP() << "no face with Hebrew letters is installed (fonts-dejavu-core)";
    }
    AppState.Font.FontAsciiBase = kBaseUnicode;
    const char* run = "cm(b";   // gimel, lamed, a bracket, bet
    for (uint32_t flags : {0u, ReverseBit}) {
        SCOPED_TRACE(flags);
        AppState.Flags = flags;
        Canvas glyphs(200, 60), whole(200, 60);
        HGDIOBJ oldGlyphs = SelectObject(glyphs.dc, real);
        HGDIOBJ oldWhole = SelectObject(whole.dc, real);
        WidthTable widths{};
        BuildWidthTable(glyphs.dc, &widths, 1);
        int32_t w = 0x7FFF, n = 4;
        MeasureByTable(&widths, Codes(run), &w, &n);
        RECT cell{20, 0, 20 + w, 60};
        DrawGlyphRun(glyphs.dc, &widths, Codes(run), 4, &cell);
        DrawWholeText(whole.dc, Codes(run), 4, 20, 0, w, 60);
        int differ = 0;
        for (int y = 0; y < 60; y++)
            for (int x = 0; x < 200; x++) differ += GetPixel(glyphs.dc, x, y) != GetPixel(whole.dc, x, y);
        EXPECT_EQ(differ, 0);
        EXPECT_TRUE(glyphs.HasInk(0, 0, 200, 60));
        SelectObject(glyphs.dc, oldGlyphs);
        SelectObject(whole.dc, oldWhole);
    }
    DeleteObject(real);
}

TEST_F(Glyphs, WithoutPointsTheRunIsDrawnWholeAndCentred) {
    const WidthTable wide = WideLetters();
    for (int32_t base : {224, 97}) {
        SCOPED_TRACE(base);
        AppState.Font.FontAsciiBase = base;
        Canvas canvas(100, 20);
        HFONT old = SelectFixedFace(canvas.dc);
        // The point has no glyph in these encodings: two letters of 10, centred, whatever the table says.
        DrawTextRun(canvas.dc, &wide,
                    Codes("a\x16"
                          "b"),
                    3, 0, 0, 100, 20);
        EXPECT_EQ(InkColumns(canvas, 100, 0, 20), std::make_pair(40, 60));
        SelectObject(canvas.dc, old);
        DeleteObject(font);
    }
}

// A real Hebrew font places a lone point by anchors meant for shaping; drawn glyph by glyph, the
// point must still land on its letter. Checked in every installed face we know to carry the points.
TEST_F(Glyphs, PointInkFallsWithinItsLetterInARealFont) {
    std::vector<std::u16string> faces;
    EnumFontsW(
        nullptr, nullptr,
        [](const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD, LPARAM param) {
            static const std::u16string wanted[] = {u"Ezra SIL", u"Frank Ruehl CLM", u"FreeSerif", u"DejaVu Sans"};
            std::u16string face(lf->lfFaceName);
            if (tm->tmCharSet == HEBREW_CHARSET &&
                std::find(std::begin(wanted), std::end(wanted), face) != std::end(wanted))
                reinterpret_cast<std::vector<std::u16string>*>(param)->push_back(face);
            return 1;
        },
        reinterpret_cast<LPARAM>(&faces));
    if (faces.empty()) GTEST_SKIP() << "no Hebrew face with points installed";
    AppState.Font.FontAsciiBase = 1488;
    const int width = 200, height = 80;
    for (const std::u16string& face : faces) {
        LOGFONTW lf{};
        std::copy(face.begin(), face.end(), lf.lfFaceName);
        lf.lfHeight = -48;
        HFONT real = CreateFontIndirectW(&lf);
        ASSERT_NE(real, nullptr);
        Canvas bare(width, height), pointed(width, height);
        HGDIOBJ oldBare = SelectObject(bare.dc, real);
        HGDIOBJ oldPointed = SelectObject(pointed.dc, real);
        WidthTable widths{};
        BuildWidthTable(bare.dc, &widths, 1);
        // Bet, lamed, resh and shin with each point below the letters and the hiriq.
        for (uint8_t letter : {uint8_t(0x62), uint8_t(0x6C), uint8_t(0x78), uint8_t(0x41)}) {
            for (uint8_t point : {uint8_t(0x15), uint8_t(0x16), uint8_t(0x17), uint8_t(0x18), uint8_t(0x19),
                                  uint8_t(0x1B), uint8_t(0x1D)}) {
                SCOPED_TRACE(testing::Message() << std::string(face.begin(), face.end()) << " letter " << int(letter)
                                                << " point " << int(point));
                bare.Clear(width, height);
                pointed.Clear(width, height);
                const uint8_t run[] = {point, letter, 0};
                RECT a{0, 0, 150, height}, b{0, 0, 150, height};
                DrawGlyphRun(bare.dc, &widths, run + 1, 1, &a);
                DrawGlyphRun(pointed.dc, &widths, run, 2, &b);
                const int cellLeft = 150 - CodeAdvance(&widths, letter);
                int pointPixels = 0, outside = 0;
                for (int y = 0; y < height; y++)
                    for (int x = 0; x < width; x++)
                        if (GetPixel(bare.dc, x, y) != GetPixel(pointed.dc, x, y)) {
                            pointPixels++;
                            if (x < cellLeft || x >= 150) outside++;
                        }
                EXPECT_GT(pointPixels, 0);
                EXPECT_EQ(outside, 0);
            }
        }
        SelectObject(bare.dc, oldBare);
        SelectObject(pointed.dc, oldPointed);
        DeleteObject(real);
    }
}

// Advances that tell the units apart: letters 10, dotted letters 14, "-" 6 and maqaf 12, ":" 4, "|" 2 and
// paseq 16; this face has no sof pasuq (a negative advance). Points take no room.
int PunctuationAdvance(WCHAR u) {
    switch (u) {
    case u'-': return 6;
    case 0x05BE: return 12;
    case u':': return 4;
    case 0x05C3: return -1;
    case u'|': return 2;
    case 0x05C0: return 16;
    default: break;
    }
    if (u >= 0xFB1D && u <= 0xFB4F) return 14;
    if (u >= 0x0591 && u <= 0x05C7) return 0;
    return 10;
}

// Under 1488 the glyph run draws maqaf and paseq where the face has them and ":" where it has no sof
// pasuq, at the advances the table measured; 128 and whole strings keep the stored characters.
TEST_F(Glyphs, HebrewPunctuationDrawnWhereTheFaceHasIt) {
    SetFixedTestFontMetrics(20, PunctuationAdvance);
    struct Case {
        int32_t base;
        const char* codes;
        int inkWidth;   // the glyph's solid box at the right edge
    } cases[] = {
        {1488, "-", 12}, {1488, ":", 4}, {1488, "|", 16}, {128, "-", 6}, {128, "|", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.base << " " << c.codes);
        AppState.Font.FontAsciiBase = c.base;
        Canvas canvas(100, 20);
        HFONT old = SelectFixedFace(canvas.dc);
        WidthTable widths{};
        BuildWidthTable(canvas.dc, &widths, 1);
        EXPECT_EQ(CodeAdvance(&widths, uint8_t(c.codes[0])), c.inkWidth);
        RECT cell{0, 0, 100, 20};
        DrawGlyphRun(canvas.dc, &widths, Codes(c.codes), 1, &cell);
        EXPECT_EQ(InkColumns(canvas, 100, 0, 20), std::make_pair(100 - c.inkWidth, 100));
        canvas.Clear(100, 20);
        DrawWholeText(canvas.dc, Codes(c.codes), 1, 0, 0, 100, 20);   // titles and the outline
        const int stored = PunctuationAdvance(WCHAR(c.codes[0]));
        EXPECT_EQ(InkColumns(canvas, 100, 0, 20), std::make_pair(50 - stored / 2, 50 - stored / 2 + stored));
        SelectObject(canvas.dc, old);
        DeleteObject(font);
    }
    // A verse's words joined by a maqaf: measured as drawn, the maqaf between them.
    AppState.Font.FontAsciiBase = kBaseUnicode;
    Canvas canvas(100, 20);
    HFONT old = SelectFixedFace(canvas.dc);
    WidthTable widths{};
    BuildWidthTable(canvas.dc, &widths, 1);
    int32_t w = 1000, n = 3;
    MeasureByTable(&widths, Codes("a-b"), &w, &n);
    EXPECT_EQ(w, 32);
    RECT cell{100 - w, 0, 100, 20};
    DrawGlyphRun(canvas.dc, &widths, Codes("a-b"), 3, &cell);
    EXPECT_EQ(InkColumns(canvas, 100, 0, 20), std::make_pair(68, 100));
    EXPECT_TRUE(canvas.HasInk(78, 0, 79, 20) && canvas.HasInk(89, 0, 90, 20)) << "the maqaf fills its cell of 12";
    SelectObject(canvas.dc, old);
    DeleteObject(font);
}

// With the points hidden a run is drawn pixel for pixel as its bare letters are, at the bare letters'
// advances: no point, no dagesh, no dot, and a combined code shows its letter.
TEST_F(Glyphs, HiddenPointsDrawTheLettersAlone) {
    SetFixedTestFontMetrics(20, PunctuationAdvance);
    struct Case {
        const char* pointed;
        const char* bare;
    } cases[] = {
        {"\x16"
         "a\x1b"
         "b",
         "ab"},
        {"\x45\x41\x59", "bzm"},   // bet with dagesh, shin with shin dot, holam + lamed with dagesh
        {"\x1f"
         "a\x10"
         "-\x58",
         "ak-f"},   // a holam alone, qamats + final kaf, a maqaf, vav with holam
    };
    for (int32_t base : {kBaseUnicode, kBaseHigh}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << base << " " << testing::PrintToString(std::string(c.pointed)));
            AppState.Font.FontAsciiBase = base;
            Canvas hidden(120, 20), bare(120, 20);
            HFONT oldHidden = SelectFixedFace(hidden.dc);
            HGDIOBJ oldBare = SelectObject(bare.dc, font);
            AppState.HidePoints = true;
            WidthTable hiddenWidths{};
            BuildWidthTable(hidden.dc, &hiddenWidths, 1);
            int32_t w = 1000, n = int32_t(strlen(c.pointed));
            MeasureByTable(&hiddenWidths, Codes(c.pointed), &w, &n);
            RECT a{0, 0, 120, 20};
            DrawGlyphRun(hidden.dc, &hiddenWidths, Codes(c.pointed), int32_t(strlen(c.pointed)), &a);
            AppState.HidePoints = false;
            WidthTable bareWidths{};
            BuildWidthTable(bare.dc, &bareWidths, 1);
            int32_t bw = 1000, bn = int32_t(strlen(c.bare));
            MeasureByTable(&bareWidths, Codes(c.bare), &bw, &bn);
            EXPECT_EQ(w, bw) << "measured as the bare letters";
            RECT b{0, 0, 120, 20};
            DrawGlyphRun(bare.dc, &bareWidths, Codes(c.bare), int32_t(strlen(c.bare)), &b);
            int differ = 0;
            for (int y = 0; y < 20; y++)
                for (int x = 0; x < 120; x++) differ += GetPixel(hidden.dc, x, y) != GetPixel(bare.dc, x, y);
            EXPECT_EQ(differ, 0);
            EXPECT_TRUE(hidden.HasInk(0, 0, 120, 20));
            SelectObject(hidden.dc, oldHidden);
            SelectObject(bare.dc, oldBare);
            DeleteObject(font);
        }
    }
}

}   // namespace
