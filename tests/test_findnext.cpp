// Find-next across small fixture chapters installed as the program's resources, where the search of
// the current chapter starts, and the conversion of typed text into the pattern.
#include <gtest/gtest.h>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include "support.h"
#include "core/state.h"
#include "book/store.h"
#include "core/strings.h"
#include "resources/tables.h"
#include "search/findnext.h"
#include "search/matcher.h"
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
std::vector<std::string> Filler(int n) {
    return std::vector<std::string>(size_t(n), "abc def ghi jkl mno abc def ghi jkl n");
}

class FindNextTest : public testing::Test {
protected:
    void SetUp() override {
        host_ = std::make_unique<ViewHost>(220, 300, RECT{0, 0, 200, 240}, 12, Advance);   // twenty lines of 12 pixels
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
        host_.reset();
        OverrideResourceTables(nullptr, 0);
    }

    void Install(const std::map<int, std::vector<std::string>>& chapters) {
        OverrideResourceTables(nullptr, 0);   // the program's own tables, to copy its text from
        resources_.clear();
        table_.clear();
        for (const auto& [n, verses] : chapters) resources_.push_back(Resource(ChapterBytes(verses)));
        size_t i = 0;
        for (const auto& entry : chapters) {
            const std::vector<uint8_t>& bytes = resources_[i++];
            table_.push_back({uint16_t(RT_RCDATA), uint16_t(1000 + entry.first), bytes.data(), uint32_t(bytes.size())});
        }
        // The program's own text for the box that says nothing was found.
        table_.push_back(*FindResourceW(nullptr, MAKEINTRESOURCEW(IdsNotFound), MAKEINTRESOURCEW(RT_STRING)));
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

    std::unique_ptr<ViewHost> host_;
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
    EXPECT_EQ(FindNext(host_->window), 1);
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
    ASSERT_EQ(FindNext(host_->window), 1);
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
    ASSERT_EQ(FindNext(host_->window), 1);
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
        ASSERT_EQ(FindNext(host_->window), 1);
        EXPECT_EQ(Match(), elsewhere ? (Where{7, 0, 4, 5}) : (Where{5, 0, 4, 5}));
    }
}

TEST_F(FindNextTest, TheOnlyOccurrenceIsShownAgainAfterATourOfTheBook) {
    Install({{2, {"abc def n", "abc xy def n"}}, {100, Filler(2)}, {150, Filler(2)}});
    Open(100);
    SetPattern("xy");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(FindNext(host_->window), 1);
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
        ASSERT_EQ(FindNext(host_->window), 1);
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
    ASSERT_EQ(FindNext(host_->window), 1);   // a highlighted match in chapter 5
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        g_boxes.clear();
        const ReadingView before = *AppState.View;
        const uint16_t chapter = AppState.CurrentChapter;
        SetPattern(c.pattern);
        EXPECT_EQ(FindNext(host_->window), 0);
        EXPECT_EQ(g_boxes, c.boxes);
        if (!c.boxes.empty()) {
            EXPECT_EQ(g_boxOwner, host_->window);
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
    ASSERT_EQ(FindNext(host_->window), 1);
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
        ASSERT_EQ(FindNext(host_->window), 1);
        EXPECT_EQ(Match(), (Where{3, 0, 0, 1}));
        ASSERT_EQ(FindNext(host_->window), 1);
        EXPECT_EQ(Match(), (Where{3, 2, 0, 1}));
    }
    {
        SCOPED_TRACE("match beginning the chapter's last line, at the top");
        ASSERT_EQ(ResizeView(AppState.View, 200, 12), ViewOk);   // one line: every line can be the top
        Install({{3, {"abc xy n", "def n", "xy ghi n"}}, {8, {"jkl xy n"}}});
        Open(3);
        SetPattern("xy");
        ASSERT_EQ(FindNext(host_->window), 1);
        EXPECT_EQ(Match(), (Where{3, 0, 4, 5}));
        ASSERT_EQ(FindNext(host_->window), 1);
        EXPECT_EQ(Match(), (Where{3, 2, 0, 1}));
        EXPECT_EQ(AppState.View->Lines[RowOfOffset(AppState.View->MatchStart) + 1].Style, 0) << "not the last line";
        ASSERT_EQ(FindNext(host_->window), 1);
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
        int matchRow;   // -1: no match; else the row whose line holds the match
        int matchAt;    // codes from the row's start (lowest byte) to the match's lowest byte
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
        {"match beginning the top line: just below it too", 8, 6, 0, 2, false, uint16_t(rows[6].Offset - 1)},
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
    ASSERT_EQ(FindNext(host_->window), 1);
    const uint8_t* title = AppState.View->Text;
    EXPECT_EQ(Match(), (Where{1, -2, 0, int(RecordTextLength(title)) - 1}));
    // Search Again: the first verse, where the word stands just below (right of) the verse number and
    // its space, the highest bytes of the verse.
    ASSERT_EQ(FindNext(host_->window), 1);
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
        ASSERT_EQ(FindNext(host_->window), 1);
        const Where w = Match();
        const bool later = w.chapter > previous.chapter ||
                           (w.chapter == previous.chapter && w.verse > previous.verse) ||
                           (w.chapter == previous.chapter && w.verse == previous.verse && w.high < previous.low);
        EXPECT_TRUE(later) << "step " << step << ": " << w.chapter << ":" << w.verse << " at " << w.high;
        previous = w;
    }

    const ReadingView before = *AppState.View;
    const uint16_t chapter = AppState.CurrentChapter;
    SetPattern("vvv");
    EXPECT_EQ(FindNext(host_->window), 0);
    EXPECT_EQ(g_boxes, std::vector<std::u16string>{u"Vellora: Not Found!"});
    EXPECT_EQ(AppState.CurrentChapter, chapter);
    EXPECT_EQ(AppState.View->Text, before.Text);
    EXPECT_EQ(AppState.View->FirstLine, before.FirstLine);
    EXPECT_EQ(AppState.View->MatchStart, before.MatchStart);
    EXPECT_EQ(AppState.View->MatchEnd, before.MatchEnd);
}

// The matching rules read plainly, for the walk below: does a match end at e (its highest byte), and
// how long is it. Codes that fold to 0 are stepped over; "?" takes one code that does not; "*" takes the
// shortest run, its part before it found nearest first; the last pattern byte is always literal.
bool PlainMatchAt(const uint8_t* text, int lower, const std::string& pattern, int e, int* length);

int PlainFindBelow(const uint8_t* text, int lower, const std::string& pattern, int from, int* length) {
    for (int e = from; e >= lower; --e)
        if (PlainMatchAt(text, lower, pattern, e, length)) return e;
    return -1;
}

bool PlainMatchAt(const uint8_t* text, int lower, const std::string& pattern, int e, int* length) {
    const int n = int(pattern.size());
    if (n == 0 || FoldCode(text[e]) == 0 || FoldCode(text[e]) != FoldCode(uint8_t(pattern[n - 1]))) return false;
    int p = e - 1;
    for (int k = n - 2; k >= 0; --k) {
        while (p >= lower && FoldCode(text[p]) == 0) --p;
        if (p < lower) return false;
        const uint8_t want = FoldCode(uint8_t(pattern[k]));
        if (want == '*') {
            int sub = 0;
            const int r = PlainFindBelow(text, lower, pattern.substr(0, size_t(k)), p, &sub);
            if (r < 0) return false;
            *length = (e - r) + sub;
            return true;
        }
        if (want != '?' && want != FoldCode(text[p])) return false;
        --p;
    }
    while (p >= lower && FoldCode(text[p]) == 0) --p;
    *length = e - p;
    return true;
}

struct Hit {
    int chapter, start, end;   // MatchStart and MatchEnd
    bool operator==(const Hit&) const = default;
};
void PrintTo(const Hit& h, std::ostream* os) { *os << h.chapter << ":" << h.start << "-" << h.end; }

// Every match of the book in reading order from the start of `first`: chapter after chapter with
// wrap-around, record after record, and within a record from its last byte down, each next search
// starting just below the match before.
std::vector<Hit> PlainWalk(const std::map<int, std::vector<uint8_t>>& chapters, int first, const std::string& pattern) {
    std::vector<Hit> hits;
    auto from = chapters.find(first);
    for (size_t i = 0; i < chapters.size(); ++i, ++from) {
        if (from == chapters.end()) from = chapters.begin();
        const uint8_t* text = from->second.data();
        for (const uint8_t* r = text; !IsStreamEnd(r); r = NextRecord(r)) {
            const int lower = RecordOffset(text, RecordText(r));
            int length = 0;
            for (int pos = lower + int(RecordTextLength(r)) - 1; pos >= lower;) {
                const int e = PlainFindBelow(text, lower, pattern, pos, &length);
                if (e < 0) break;
                hits.push_back({from->first, e - length + 1, e + 1});
                pos = e - length;
            }
        }
    }
    return hits;
}

// Verses of words joined by spaces and hyphens, so that lines break after hyphens at every place of
// the line, each verse ending in its number; made the same way on every run.
std::vector<std::string> HyphenatedVerses(unsigned seed, int count) {
    std::vector<std::string> verses;
    unsigned x = seed;
    auto next = [&x](unsigned n) {
        x = x * 1103515245u + 12345u;
        return (x >> 16) % n;
    };
    const char* numbers[] = {"n", "na", "ab", "g", "nd"};
    for (int v = 0; v < count; ++v) {
        std::string verse;
        for (int w = 0, words = 6 + int(next(9)); w < words; ++w) {
            if (w) verse += next(10) < 4 ? '-' : ' ';
            for (int l = 0, letters = 1 + int(next(5)); l < letters; ++l) verse += "abcdeg^"[next(7)];
        }
        verses.push_back(verse + " " + numbers[next(5)]);
    }
    return verses;
}

// Search Again goes on from the end of the current match as a place in the text: its whole cycle,
// from the top of a chapter round the book and back to the first hit, is the plain walk, whatever row
// a match begins or ends (a line broken after the hyphen it found, a verse number).
TEST_F(FindNextTest, SearchAgainWalksEveryMatchOnceRoundTheBook) {
    const std::map<int, std::vector<std::string>> book = {{3, HyphenatedVerses(3, 14)},
                                                          {4, HyphenatedVerses(4, 9)},
                                                          {90, HyphenatedVerses(90, 20)},
                                                          {187, HyphenatedVerses(187, 6)}};
    std::map<int, std::vector<uint8_t>> texts;
    for (const auto& [n, verses] : book) texts[n] = ChapterBytes(verses);
    Install(book);
    for (const char* pattern : {"-", "ab", "a-b", "a?c", "b*d", "n", "-a"}) {
        SCOPED_TRACE(pattern);
        const std::vector<Hit> expected = PlainWalk(texts, 90, pattern);
        ASSERT_GT(expected.size(), 3u);
        Open(90);
        SetPattern(pattern);
        std::vector<Hit> walked;
        for (size_t i = 0; i <= expected.size(); ++i) {
            ASSERT_EQ(FindNext(host_->window), 1);
            walked.push_back({AppState.CurrentChapter, AppState.View->MatchStart, AppState.View->MatchEnd});
        }
        EXPECT_EQ(walked.back(), expected.front()) << "the cycle closes on the first hit";
        walked.pop_back();
        EXPECT_EQ(walked, expected);
    }
    // The lines of chapter 90 do break after hyphens: the walk above went past such line ends.
    Open(90);
    int brokenAtHyphen = 0;
    for (const LineEntry* row = AppState.View->Lines; row->Style; ++row)
        brokenAtHyphen += row->Count > 0 && AppState.View->Text[row->Offset] == '-';
    EXPECT_GT(brokenAtHyphen, 3);
}

// Unicode marks typed or pasted find what the book shows for them, and Hebrew typed on the computer's
// keyboard finds the same places in every encoding.
TEST_F(FindNextTest, UnicodeMarksAndTypedHebrewFindWhatTheBookShows) {
    // Stored display order: "[q]" is the bracketed nun, "|" the paseq, "-" the maqaf, ":" the sof pasuq.
    Install({{12, {"def gh-ab n", "xy | ab: [q] c n"}}});
    struct Case {
        const char* what;
        std::u16string typed;
        const char* codes;   // the same pattern written as the book's codes
    } cases[] = {
        {"maqaf", u"\u05D6\u05D7\u05BE\u05D0\u05D1", "gh-ab"},
        {"sof pasuq", u"\u05D0\u05D1\u05C3", "ab:"},
        {"paseq between spaces", u"\u05E7\u05E8 \u05C0 \u05D0", "xy a"},
        {"the bar the book shows for it", u"\u05E7\u05E8 | \u05D0", "xy a"},
        {"nun hafukha", u"\u05C6 \u05D2", "[q] c"},
        {"geresh and a direction mark", u"\u200F\u05D6\u05F3\u05D7", "gh"},
        {"a letter with dagesh in its precomposed form", u"\u05D0\uFB31", "ab"},
    };
    for (const Case& c : cases) {
        for (int32_t base : {kBaseUnicode, kBaseHigh, kBase224, kBaseLatin}) {
            SCOPED_TRACE(testing::Message() << c.what << " base " << base);
            AppState.Font.FontAsciiBase = base;
            Open(12);
            SetPattern(c.codes);
            ASSERT_EQ(FindNext(host_->window), 1);
            const Where expected = Match();
            Open(12);
            ToBookCode(reinterpret_cast<const WCHAR*>(c.typed.c_str()));
            ASSERT_EQ(FindNext(host_->window), 1);
            EXPECT_EQ(Match(), expected);
        }
    }
    EXPECT_TRUE(g_boxes.empty());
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
        {1488, u"\u05D0\u0561\u05D1", {0x61, 0x7F, 0x62}},   // a unit beyond a byte that means nothing
        {1488, u"\u05D0\u0120\u05D1", {0x61, 0x7F, 0x62}},   // is no letter or space by its low byte
        {1488, u"\u05D0\u0005\u05D1", {0x61, 0x05, 0x62}},
        // Hebrew typed on the computer's keyboard is Hebrew in every encoding; from 97 the letters
        // the text is converted to count as well, so the pattern survives a reopened dialog.
        {224, u"\u05D1\u05D0", {0x62, 0x61}},
        {128, u"\u05D1\u05D0", {0x62, 0x61}},
        {97, u"\u05D1\u05D0", {0x62, 0x61}},
        {97, u"\u00E1\u00E0", {0x62, 0x61}},
        {1488, u"\u00E1", {0xE1}},
        // marks the book shows in its own way, and those it does not hold
        {1488, u"\u05D0\u05BE\u05D1\u05C3", {0x61, '-', 0x62, ':'}},
        {1488, u"\u05D0 \u05C0 \u05D1|", {0x61, ' ', 0x62}},   // the spaces round a paseq are one run
        {224, u"\u05C6", {'[', 0x71, ']'}},
        {1488, u"\u05D0\u05F3\u05D1\u05F4\u200F\u202B\u2067\u034F", {0x61, 0x62}},
        {1488, u"\uFB2A\uFB4B\uFB1D", {0x41, 0x58, 0x7F}},
        // a Latin key is the Hebrew letter it bears where the letters are not the Latin units
        {1488, u"tcrvo", {0x61, 0x62, 0x79, 0x65, 0x6E}},
        {224, u"T,;.", {0x61, 0x7B, 0x74, 0x76}},
        {1488, u"qW@`", {0x7F, 0x7F, 0x7F, 0x7F}},
        {97, u"tu", {0x74, 0x75}},
        // pasted points and accents are left out, in every encoding
        {1488, u"\u05D1\u05BC\u05B0\u05D0\u0591\u05C7", {0x62, 0x61}},
        {224, u"\u00E1\u05B8\u00E0\u05C1", {0x62, 0x61}},
    };
    AppStateScope appState;
    for (const Case& c : cases) {
        AppState.Font.FontAsciiBase = c.base;
        memset(AppState.SearchPattern, 0xEE, kPatternBytes);
        ToBookCode(reinterpret_cast<const WCHAR*>(c.typed.c_str()));
        std::vector<uint8_t> got(AppState.SearchPattern,
                                 AppState.SearchPattern + strlen(reinterpret_cast<char*>(AppState.SearchPattern)));
        EXPECT_EQ(got, c.pattern) << "base " << c.base;
        EXPECT_EQ(AppState.SearchPattern[kPatternBytes - 1], 0);
    }
    AppState.Font.FontAsciiBase = kBaseUnicode;
    const std::u16string many(40, u'\u05D0');
    ToBookCode(reinterpret_cast<const WCHAR*>(many.c_str()));
    EXPECT_EQ(strlen(reinterpret_cast<char*>(AppState.SearchPattern)), 33u);
    // A bracketed nun that does not fit whole is left off.
    const std::u16string nearlyFull = std::u16string(31, u'\u05D0') + u"\u05C6";
    ToBookCode(reinterpret_cast<const WCHAR*>(nearlyFull.c_str()));
    EXPECT_EQ(strlen(reinterpret_cast<char*>(AppState.SearchPattern)), 31u);
}

}   // namespace
