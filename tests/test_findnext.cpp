// Find-next across small fixture chapters installed as the program's resources, where the search of
// the current chapter starts, and the conversion of typed text into the pattern.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include "support.h"
#include "core/state.h"
#include "book/store.h"
#include "resources/tables.h"
#include "search/findnext.h"
#include "view/view.h"

namespace {

// Chapter text in the tests: ASCII lower-case letters are the BookCode letters (0x61 "a" is alef),
// so "xy" is a two-letter pattern; "^" stands for a vowel sign. Every chapter starts with its two
// title records; then one body record per string, whose last word hangs (the verse number).
std::vector<uint8_t> ChapterBytes(const std::vector<std::string>& verses) {
    std::vector<uint8_t> out;
    auto record = [&out](uint8_t style, uint8_t second, const std::string& text) {
        out.push_back(style);
        out.push_back(second);
        for (char c : text) out.push_back(c == '^' ? 0x16 : uint8_t(c));
        out.push_back(0);
    };
    record(FirstTitleStyle, 0, "ttt");
    record(SecondTitleStyle, 0, "ppp");
    for (const std::string& v : verses) record(BodyStyle, BodySecondByte, v);
    out.insert(out.end(), 3, 0);
    return out;
}

// A stored resource with the chapter as literal tokens: bytes that are not literals of their own
// are each preceded by a run length of 1.
std::vector<uint8_t> Resource(const std::vector<uint8_t>& chapter) {
    std::vector<uint8_t> data;
    for (uint8_t b : chapter) {
        if ((b >= 1 && b <= 8) || b >= 0x80) data.push_back(1);
        data.push_back(b);
    }
    std::vector<uint8_t> out;
    auto be16 = [&out](uint32_t v) {
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v));
    };
    be16(uint32_t(4 + data.size() + 4));
    be16(1);
    be16(187);
    be16(uint32_t(data.size()));
    be16(uint32_t(chapter.size()));
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), 4, 0);
    return out;
}

int Advance(WCHAR unit) { return unit >= 0x0591 && unit <= 0x05C7 ? 0 : 10; }

std::vector<std::u16string> g_boxes;
HWND g_boxOwner;

// Filler verses: two lines each in the 200-pixel area, none holding "xy".
std::vector<std::string> Filler(int n) { return std::vector<std::string>(size_t(n), "abc def ghi jkl mno abc def ghi jkl n"); }

class FindNextTest : public testing::Test {
protected:
    void SetUp() override {
        static bool registered = false;
        if (!registered) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = u"FindNextTestHost";
            RegisterClassW(&wc);
            registered = true;
        }
        SetFixedTestFontMetrics(12, Advance);
        host_ = CreateWindowExW(0, u"FindNextTestHost", u"Host", WS_POPUP, 0, 0, 220, 300, nullptr, nullptr, nullptr, nullptr);
        dc_ = GetDC(host_);
        FontSettings font{};
        std::u16string(kFixedTestFace).copy(font.FaceName, kFaceNameUnits - 1);
        font.Height = 12;
        font.FontAsciiBase = kBaseUnicode;
        AppState.Font = font;
        AppState.Flags = 0;
        const RECT area{0, 0, 200, 240};   // twenty lines of 12 pixels
        AppState.View = CreateView(dc_, &area, &font, 100);
        g_boxes.clear();
        DriverHooks hooks{};
        hooks.onMessageBox = [](HWND owner, LPCWSTR text, LPCWSTR caption, UINT) {
            g_boxes.push_back(std::u16string(caption ? caption : u"") + u": " + text);
            g_boxOwner = owner;
            return IDOK;
        };
        SetDriverHooks(&hooks);
    }
    void TearDown() override {
        SetDriverHooks(nullptr);
        FreeView(AppState.View, 1);
        OverrideResourceTables(nullptr, 0);
        ReleaseDC(host_, dc_);
        DestroyWindow(host_);
        SetFixedTestFontMetrics(12, nullptr);
    }

    void Install(const std::map<int, std::vector<std::string>>& chapters) {
        resources_.clear();
        table_.clear();
        for (const auto& [n, verses] : chapters) resources_.push_back(Resource(ChapterBytes(verses)));
        size_t i = 0;
        for (const auto& entry : chapters) {
            const std::vector<uint8_t>& bytes = resources_[i++];
            table_.push_back({uint16_t(RT_RCDATA), uint16_t(1000 + entry.first), bytes.data(), uint32_t(bytes.size())});
        }
        OverrideResourceTables(table_.data(), table_.size());
    }
    // The chapter as the main window shows it after a chapter change.
    void Open(uint16_t chapter) {
        AppState.CurrentChapter = chapter;
        ASSERT_EQ(LayoutChapter(AppState.View, LoadChapter(chapter, nullptr), 1), ViewOk);
        AppState.View->FirstLine = 0;
    }
    static void SetPattern(const char* p) {
        memset(AppState.SearchPattern, 0, kPatternBytes);
        memcpy(AppState.SearchPattern, p, strlen(p));
    }

    // Where the highlighted match stands: chapter, body record (0 = the first verse), and the positions
    // of its lowest and highest byte within that record's text.
    struct Where {
        int chapter, verse, low, high;
        bool operator==(const Where&) const = default;
    };
    static Where Match() {
        const ReadingView* v = AppState.View;
        int index = 0;
        for (const uint8_t* r = v->Text; !IsStreamEnd(r); r = NextRecord(r), ++index) {
            const int first = RecordOffset(v->Text, RecordText(r));
            if (v->MatchStart >= first && v->MatchStart <= first + int(RecordTextLength(r)))
                return {AppState.CurrentChapter, index - 2, v->MatchStart - first, v->MatchEnd - 1 - first};
        }
        return {AppState.CurrentChapter, -99, 0, 0};
    }
    // The row shown at the top, and the display line index of a row.
    static const LineEntry* TopRow() {
        const ReadingView* v = AppState.View;
        const LineEntry* row = v->Lines;
        for (int left = v->FirstLine; left > 0 && row->Style; ++row) left -= (row->Style & StyleExtraLine) ? 2 : 1;
        return row;
    }
    static int DisplayLineOf(int rowIndex) {
        int d = 0;
        for (int i = 0; i < rowIndex; ++i) d += (AppState.View->Lines[i].Style & StyleExtraLine) ? 2 : 1;
        return d;
    }
    static int RowOfOffset(uint16_t offset) {
        for (int i = 0; AppState.View->Lines[i].Style; ++i) {
            const LineEntry& row = AppState.View->Lines[i];
            if (row.Offset <= offset && offset < row.Offset + row.Count) return i;
        }
        return -1;
    }

    HWND host_ = nullptr;
    HDC dc_ = nullptr;
    AppStateScope appState_;
    std::vector<std::vector<uint8_t>> resources_;
    std::vector<ResourceEntry> table_;
};

TEST_F(FindNextTest, AHitInAnotherChapterWrapsFrom187To1AndComesToTheTop) {
    std::vector<std::string> first = Filler(12);
    first.push_back("abc xy def n");
    for (const std::string& v : Filler(12)) first.push_back(v);
    Install({{1, first}, {3, {"xy n"}}, {187, Filler(3)}});
    Open(187);
    SetPattern("xy");
    EXPECT_EQ(FindNext(host_), 1);
    EXPECT_EQ(Match(), (Where{1, 12, 4, 5}));
    EXPECT_EQ(AppState.View->Text[AppState.View->MatchEnd - 1], 'y');
    // The match's line is the first visible line.
    const LineEntry* top = TopRow();
    EXPECT_LE(top->Offset, AppState.View->MatchEnd - 1);
    EXPECT_GE(top->Offset + top->Count, AppState.View->MatchEnd - 1);
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(FindNextTest, AHitInAVerseNumberShowsTheLineItHangsBeside) {
    // A right-to-left verse number lies on no row of its own: it is drawn beside the verse's first row.
    std::vector<std::string> verses = Filler(10);
    verses.push_back("abc def ghi jkl mno abc def ghi jkl zz");
    for (const std::string& v : Filler(10)) verses.push_back(v);
    Install({{2, verses}});
    Open(2);
    SetPattern("zz");
    ASSERT_EQ(FindNext(host_), 1);
    EXPECT_EQ(Match(), (Where{2, 10, 36, 37}));
    const int firstRowOfVerse = RowOfOffset(uint16_t(AppState.View->MatchStart - 2));
    ASSERT_GE(firstRowOfVerse, 0);
    EXPECT_EQ(AppState.View->FirstLine, DisplayLineOf(firstRowOfVerse));
}

TEST_F(FindNextTest, AHitNearTheEndStopsAtTheLastScrollPosition) {
    std::vector<std::string> verses = Filler(14);
    verses.push_back("abc xy n");
    Install({{7, verses}, {8, Filler(1)}});
    Open(8);
    SetPattern("xy");
    ASSERT_EQ(FindNext(host_), 1);
    EXPECT_EQ(Match(), (Where{7, 14, 4, 5}));
    EXPECT_GT(AppState.View->MaxFirstLine, 0);
    EXPECT_EQ(AppState.View->FirstLine, AppState.View->MaxFirstLine);
}

TEST_F(FindNextTest, AnOccurrenceEarlierInTheCurrentChapterComesAfterEveryOtherChapter) {
    std::vector<std::string> current = {"abc xy n"};
    for (const std::string& v : Filler(20)) current.push_back(v);
    for (bool elsewhere : {true, false}) {
        SCOPED_TRACE(elsewhere ? "another chapter holds it" : "only the current chapter holds it");
        Install({{5, current}, {6, Filler(2)}, {7, {elsewhere ? "def xy n" : "def n"}}});
        Open(5);
        AppState.View->FirstLine = 10;   // below the first verse
        SetPattern("xy");
        ASSERT_EQ(FindNext(host_), 1);
        EXPECT_EQ(Match(), elsewhere ? (Where{7, 0, 4, 5}) : (Where{5, 0, 4, 5}));
    }
}

TEST_F(FindNextTest, TheOnlyOccurrenceIsShownAgainAfterATourOfTheBook) {
    Install({{2, {"abc def n", "abc xy def n"}}, {100, Filler(2)}, {150, Filler(2)}});
    Open(100);
    SetPattern("xy");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(FindNext(host_), 1);
        EXPECT_EQ(Match(), (Where{2, 1, 4, 5}));
    }
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(FindNextTest, SearchAgainMovesOnWithinAVerseAndAcrossVerses) {
    // Within a record the walk runs from higher offsets to lower ones: reading order.
    Install({{9, {"xy abc xy def n", "xy n"}}});
    Open(9);
    SetPattern("xy");
    const Where expected[] = {{9, 0, 7, 8}, {9, 0, 0, 1}, {9, 1, 0, 1}, {9, 0, 7, 8}};
    for (const Where& w : expected) {
        ASSERT_EQ(FindNext(host_), 1);
        EXPECT_EQ(Match(), w);
    }
}

TEST_F(FindNextTest, NothingFoundChangesNothing) {
    struct Case {
        const char* pattern;
        std::vector<std::u16string> boxes;
    };
    const Case cases[] = {{"", {}}, {"qq", {u"Vellora: Not Found!"}}};
    Install({{4, Filler(30)}, {5, {"abc xy n"}}});
    Open(4);
    SetPattern("xy");
    ASSERT_EQ(FindNext(host_), 1);   // a highlighted match in chapter 5
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        g_boxes.clear();
        const ReadingView before = *AppState.View;
        const uint16_t chapter = AppState.CurrentChapter;
        SetPattern(c.pattern);
        EXPECT_EQ(FindNext(host_), 0);
        EXPECT_EQ(g_boxes, c.boxes);
        if (!c.boxes.empty()) {
            EXPECT_EQ(g_boxOwner, host_);
        }
        EXPECT_EQ(AppState.CurrentChapter, chapter);
        EXPECT_EQ(AppState.View->Text, before.Text);
        EXPECT_EQ(AppState.View->FirstLine, before.FirstLine);
        EXPECT_EQ(AppState.View->MatchStart, before.MatchStart);
        EXPECT_EQ(AppState.View->MatchEnd, before.MatchEnd);
    }
}

TEST_F(FindNextTest, AViewWithoutTextSearchesTheOtherChapters) {
    Install({{4, {"xy n"}}, {9, {"abc xy n"}}});
    AppState.CurrentChapter = 4;
    SetPattern("xy");
    ASSERT_EQ(FindNext(host_), 1);
    EXPECT_EQ(Match(), (Where{9, 0, 4, 5}));
}

// The next search continues after the highlighted match where a place "one below the match" does not
// exist: (a) the match begins its record's text below the top line, (b) it begins the chapter's last
// line and that line is at the top.
TEST_F(FindNextTest, SearchAgainContinuesAfterAMatchThatBeginsItsRecord) {
    {
        SCOPED_TRACE("match at a record's first byte, below the top line");
        Install({{3, {"xy abc n", "def n", "xy ghi n"}}});
        Open(3);   // the chapter fits: the view stays at line 0
        SetPattern("xy");
        ASSERT_EQ(FindNext(host_), 1);
        EXPECT_EQ(Match(), (Where{3, 0, 0, 1}));
        ASSERT_EQ(FindNext(host_), 1);
        EXPECT_EQ(Match(), (Where{3, 2, 0, 1}));
    }
    {
        SCOPED_TRACE("match beginning the chapter's last line, at the top");
        ASSERT_EQ(ResizeView(AppState.View, 200, 12), ViewOk);   // one line: every line can be the top
        Install({{3, {"abc xy n", "def n", "xy ghi n"}}, {8, {"jkl xy n"}}});
        Open(3);
        SetPattern("xy");
        ASSERT_EQ(FindNext(host_), 1);
        EXPECT_EQ(Match(), (Where{3, 0, 4, 5}));
        ASSERT_EQ(FindNext(host_), 1);
        EXPECT_EQ(Match(), (Where{3, 2, 0, 1}));
        EXPECT_EQ(AppState.View->Lines[RowOfOffset(AppState.View->MatchStart) + 1].Style, 0) << "not the last line";
        ASSERT_EQ(FindNext(host_), 1);
        EXPECT_EQ(Match(), (Where{8, 0, 4, 5}));
    }
}

TEST_F(FindNextTest, SearchStartsAtTheTopLineOrJustAfterTheMatch) {
    // Verses of 40 codes: a first line of the last 18 codes beside the hanging verse number, then the rest.
    Install({{6, std::vector<std::string>(25, "abcdefgh abcdefgh abcdefgh abcdefgh xy n")}});
    Open(6);
    ReadingView* v = AppState.View;
    ASSERT_GT(v->MaxFirstLine, 8);
    const LineEntry* rows = v->Lines;
    auto end = [](const LineEntry& r) { return uint16_t(r.Offset + r.Count); };
    // Rows 0 and 1 are the titles, each with a blank line after it; row 2 is the first verse's first line.
    struct Case {
        const char* what;
        uint16_t firstLine;
        int matchRow;          // -1: no match; else the row whose line holds the match
        int matchAt;           // codes from the row's start (lowest byte) to the match's lowest byte
        int matchLength;
        bool atLastPosition;
        uint16_t expected;
    };
    const uint16_t belowRow6Start = uint16_t(rows[6].Offset + 3 - 1);
    const Case cases[] = {
        {"no match: top of the first visible line", 4, -1, 0, 0, false, uint16_t(end(rows[2]) - 1)},
        {"no match at the last position: still the top line", 0, -1, 0, 0, true, uint16_t(end(rows[0]) - 1)},
        {"blank line after a title: the row after it", 1, -1, 0, 0, false, uint16_t(end(rows[1]) - 1)},
        {"blank line after the second title", 3, -1, 0, 0, false, uint16_t(end(rows[2]) - 1)},
        {"match on the top line: just below it", 8, 6, 3, 2, false, belowRow6Start},
        {"match beginning the top line: the end of the next row", 8, 6, 0, 2, false, end(rows[7])},
        {"scrolled away from the match: the top line", 9, 6, 3, 2, false, uint16_t(end(rows[7]) - 1)},
        {"at the last position, match lower down: just below it", 9, 9, 3, 2, true, uint16_t(rows[9].Offset + 3 - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        v->FirstLine = c.firstLine;
        v->MaxFirstLine = c.atLastPosition ? c.firstLine : uint16_t(c.firstLine + 5);
        v->MatchStart = v->MatchEnd = 0;
        if (c.matchRow >= 0) {
            v->MatchStart = uint16_t(rows[c.matchRow].Offset + c.matchAt);
            v->MatchEnd = uint16_t(v->MatchStart + c.matchLength);
        }
        EXPECT_EQ(SearchStartOffset(), c.expected);
    }
}

TEST_F(FindNextTest, OnTheRealBookTheBooksNameThenItsFirstVerseThenOnThroughTheBook) {
    if (!kBookIsReal) GTEST_SKIP() << "the build compiled the synthetic sample book";
    Open(1);
    SetPattern("{jzayb");   // the first word of the book, in stored order (leftmost letter first)
    // The chapter's first title is the book's name, the same word: it comes first in reading order.
    ASSERT_EQ(FindNext(host_), 1);
    const uint8_t* title = AppState.View->Text;
    EXPECT_EQ(Match(), (Where{1, -2, 0, int(RecordTextLength(title)) - 1}));
    // Search Again: the first verse, where the word stands just below (right of) the verse number and
    // its space, the highest bytes of the verse.
    ASSERT_EQ(FindNext(host_), 1);
    const uint8_t* verse = NextRecord(NextRecord(title));
    const int length = int(RecordTextLength(verse));
    const Where first = Match();
    EXPECT_EQ(first.chapter, 1);
    EXPECT_EQ(first.verse, 0);
    EXPECT_EQ(first.high, length - 3);
    EXPECT_EQ(RecordText(verse)[first.low - 1], ' ');
    EXPECT_EQ(AppState.View->FirstLine, DisplayLineOf(RowOfOffset(uint16_t(AppState.View->MatchEnd - 1))));

    // A word that recurs: every Search Again lands later in reading order.
    SetPattern("njema");   // the word for God, in stored order
    Where previous{1, -1, 0, 0};
    for (int step = 0; step < 12; ++step) {
        ASSERT_EQ(FindNext(host_), 1);
        const Where w = Match();
        const bool later = w.chapter > previous.chapter || (w.chapter == previous.chapter && w.verse > previous.verse) ||
                           (w.chapter == previous.chapter && w.verse == previous.verse && w.high < previous.low);
        EXPECT_TRUE(later) << "step " << step << ": " << w.chapter << ":" << w.verse << " at " << w.high;
        previous = w;
    }

    const ReadingView before = *AppState.View;
    const uint16_t chapter = AppState.CurrentChapter;
    SetPattern("vvv");
    EXPECT_EQ(FindNext(host_), 0);
    EXPECT_EQ(g_boxes, std::vector<std::u16string>{u"Vellora: Not Found!"});
    EXPECT_EQ(AppState.CurrentChapter, chapter);
    EXPECT_EQ(AppState.View->Text, before.Text);
    EXPECT_EQ(AppState.View->FirstLine, before.FirstLine);
    EXPECT_EQ(AppState.View->MatchStart, before.MatchStart);
    EXPECT_EQ(AppState.View->MatchEnd, before.MatchEnd);
}

TEST(ToBookCode, TypedUnitsBecomeThePattern) {
    struct Case {
        int32_t base;
        std::u16string typed;
        std::vector<uint8_t> pattern;
    };
    const Case cases[] = {
        {1488, u"\u05D1\u05D0", {0x62, 0x61}},
        {1488, u"\u05EA\u05DA", {0x7B, 0x6B}},
        {224, u"\u00E1\u00E0", {0x62, 0x61}},
        {128, u"\u0081\u0080", {0x62, 0x61}},
        {97, u"ba{", {0x62, 0x61, 0x7B}},
        {1488, u"\u05D0  \u05D1   \u05D2 ", {0x61, 0x20, 0x62, 0x20, 0x63, 0x20}},
        {1488, u"*?09 ", {'*', '?', '0', '9', ' '}},
        {1488, u"\u05D0\u0100\u05D1", {0x61}},   // a unit whose low byte is 0 ends the pattern
        {224, u"\u05D0", {0xD0}},                // outside the encoding's letters: the low byte
        // pasted points and accents are left out, in every encoding
        {1488, u"\u05D1\u05BC\u05B0\u05D0\u0591\u05C7", {0x62, 0x61}},
        {224, u"\u00E1\u05B8\u00E0\u05C1", {0x62, 0x61}},
    };
    AppStateScope appState;
    for (const Case& c : cases) {
        AppState.Font.FontAsciiBase = c.base;
        memset(AppState.SearchPattern, 0xEE, kPatternBytes);
        ToBookCode(reinterpret_cast<const WCHAR*>(c.typed.c_str()));
        std::vector<uint8_t> got(AppState.SearchPattern, AppState.SearchPattern + strlen(reinterpret_cast<char*>(AppState.SearchPattern)));
        EXPECT_EQ(got, c.pattern) << "base " << c.base;
        EXPECT_EQ(AppState.SearchPattern[kPatternBytes - 1], 0);
    }
    AppState.Font.FontAsciiBase = kBaseUnicode;
    const std::u16string many(40, u'\u05D0');
    ToBookCode(reinterpret_cast<const WCHAR*>(many.c_str()));
    EXPECT_EQ(strlen(reinterpret_cast<char*>(AppState.SearchPattern)), 33u);
}

}  // namespace
