// The reading position as a place in the text: it survives new widths, heights and fonts, and a stop
// at the chapter's last screen.
#include <sstream>
#include "tests/view_fixture.h"

using namespace fixture;

namespace {

// Word k of a chapter: three letters that no other word has.
std::string Word(int k) { return {char('a' + k % 26), char('a' + k / 26 % 26), 'x'}; }

// Titles and `verses` records of six words each after the hanging verse number, in reading order.
Chapter Verses(int verses, bool rightToLeft) {
    Chapter c;
    c.Titles();
    for (int v = 0, k = 0; v < verses; ++v) {
        std::string reading = "n";
        for (int w = 0; w < 6; ++w) reading.append(" ").append(Word(k++));
        if (rightToLeft) c.Rtl(BodyStyle, BodySecondByte, reading);
        else c.Stored(0x01, BodySecondByte, reading);
    }
    return c;
}

// The row drawn at the top, with a FirstLine on a blank line naming the row after it.
int TopRow(const ReadingView* v) {
    int sum = 0, i = 0;
    for (; v->Lines[i].Style != 0 && sum < v->FirstLine; ++i) sum += (v->Lines[i].Style & StyleExtraLine) ? 2 : 1;
    return i;
}

// A left-to-right row's measured part: after the hanging word and its spaces on a verse's first line.
std::string LeftToRightCodes(const ReadingView* v, const LineEntry& row) {
    const char* p = reinterpret_cast<const char*>(v->Text) + row.Offset;
    if (row.Hang) {
        while (*p && *p != ' ') ++p;
        while (*p == ' ') ++p;
    }
    return std::string(p, row.Count);
}

// The words of a row in reading order (a hanging verse number not among them).
std::vector<std::string> RowWords(const ReadingView* v, int row, bool rightToLeft) {
    std::istringstream in(rightToLeft ? RowReading(v, v->Lines[row]) : LeftToRightCodes(v, v->Lines[row]));
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        if (w.size() == 3) words.push_back(w);
    return words;
}

bool RowHas(const ReadingView* v, int row, bool rightToLeft, const std::string& word) {
    for (const std::string& w : RowWords(v, row, rightToLeft))
        if (w == word) return true;
    return false;
}

// The display line of a row.
int LineOfRow(const ReadingView* v, int row) {
    int sum = 0;
    for (int i = 0; i < row; ++i) sum += (v->Lines[i].Style & StyleExtraLine) ? 2 : 1;
    return sum;
}

class Place : public testing::Test {
protected:
    void SetUp() override { UseFixedFace(12); }
};

// A line that starts inside a verse: after a narrower or wider layout the line holding its first word is
// at the top, and going back to the first width gives the very same line.
TEST_F(Place, TheTopLinesFirstWordStaysOnTopAcrossWidthsAndBack) {
    for (bool rightToLeft : {true, false}) {
        SCOPED_TRACE(rightToLeft ? "right to left" : "left to right");
        ViewOnCanvas v(0, 0, 200, 120);
        ASSERT_EQ(v.Layout(Verses(30, rightToLeft)), ViewOk);
        // A row well inside the chapter that continues a verse.
        int row = 20;
        while (v.Row(row).Hang != 0) ++row;
        v.view->FirstLine = uint16_t(LineOfRow(v.view, row));
        const uint16_t before = v.view->FirstLine;
        const std::string word = RowWords(v.view, row, rightToLeft).front();
        const uint32_t place = TopPlace(v.view);
        EXPECT_GT(place & 0xFFFF, 0u) << "not the verse's first line";

        for (int width : {130, 310, 97}) {
            SCOPED_TRACE(width);
            ASSERT_EQ(ResizeView(v.view, width, 120), ViewOk);
            EXPECT_TRUE(RowHas(v.view, TopRow(v.view), rightToLeft, word));
            EXPECT_EQ(TopPlace(v.view), place) << "the place itself is kept, not the line's start";
        }
        ASSERT_EQ(ResizeView(v.view, 200, 60), ViewOk);
        EXPECT_EQ(v.view->FirstLine, before);
        EXPECT_EQ(TopRow(v.view), row);
    }
}

TEST_F(Place, OfTheChaptersTopLinesAndBlankLines) {
    ViewOnCanvas v(0, 0, 200, 60);
    ASSERT_EQ(v.Layout(Verses(10, true)), ViewOk);
    struct Case {
        uint16_t firstLine;
        uint32_t place;
    } cases[] = {
        {0, 0},         // the first title
        {1, 1 << 16},   // the blank line after it: the second title is drawn first
        {2, 1 << 16},
        {4, 2 << 16},   // the first verse begins at its start, with its hanging number
    };
    for (const Case& c : cases) {
        v.view->FirstLine = c.firstLine;
        EXPECT_EQ(TopPlace(v.view), c.place) << c.firstLine;
    }
    // Shown again, a record's start is its first line, not the blank line before it.
    ASSERT_EQ(ShowPlace(v.view, 1 << 16), 1);
    EXPECT_EQ(v.view->FirstLine, 2);
}

// A place on the last screen shows that screen; with more lines again, it comes back to the top, unless
// the reader scrolled in between.
TEST_F(Place, OnTheLastScreenItIsHeldUntilTheReaderMoves) {
    ViewOnCanvas v(0, 0, 120, 120);
    ASSERT_EQ(v.Layout(Verses(12, true)), ViewOk);
    const uint16_t narrowEnd = v.view->MaxFirstLine;
    v.view->FirstLine = narrowEnd;
    const uint32_t place = TopPlace(v.view);

    ASSERT_EQ(ResizeView(v.view, 300, 120), ViewOk);   // fewer, longer lines
    EXPECT_EQ(v.view->FirstLine, v.view->MaxFirstLine);
    EXPECT_EQ(TopPlace(v.view), place);
    ASSERT_EQ(ResizeView(v.view, 120, 120), ViewOk);
    EXPECT_EQ(v.view->FirstLine, narrowEnd);

    ASSERT_EQ(ResizeView(v.view, 300, 120), ViewOk);
    ASSERT_EQ(ScrollView(v.view, -1, 0, 1), ScrollMovedNotPainted);
    const uint32_t moved = TopPlace(v.view);
    EXPECT_NE(moved, place);
    ASSERT_EQ(ResizeView(v.view, 120, 120), ViewOk);
    EXPECT_EQ(TopPlace(v.view), moved);
    EXPECT_LT(v.view->FirstLine, narrowEnd);
}

TEST_F(Place, ANewFontKeepsThePlace) {
    ViewOnCanvas v(0, 0, 200, 120);
    ASSERT_EQ(v.Layout(Verses(30, true)), ViewOk);
    int row = 25;
    while (v.Row(row).Hang != 0) ++row;
    v.view->FirstLine = uint16_t(LineOfRow(v.view, row));
    const std::string word = RowWords(v.view, row, true).front();
    // Letters two and a half times as wide, and taller lines: three lines a verse instead of two.
    SetFixedTestFontMetrics(16, [](WCHAR u) { return (u >= 0x05D0 && u <= 0x05EA) ? 25 : Advance(u); });
    FontSettings font = v.view->Font;
    SetViewFont(v.view, &font);
    EXPECT_NE(TopRow(v.view), row) << "the lines did move";
    EXPECT_TRUE(RowHas(v.view, TopRow(v.view), true, word));
}

TEST_F(Place, PlacesThatNameNoLine) {
    ViewOnCanvas v(0, 0, 200, 120);
    EXPECT_EQ(TopPlace(v.view), 0u);
    EXPECT_EQ(ShowPlace(v.view, 5 << 16), 0) << "nothing laid out";
    EXPECT_EQ(ShowPlace(nullptr, 0), 0);
    ASSERT_EQ(v.Layout(Verses(30, true)), ViewOk);
    struct Case {
        uint32_t place;
        int firstLine;
    } cases[] = {
        {0x7FFF0000u, v.view->MaxFirstLine},   // a record beyond the chapter: its last screen
        {(4u << 16) | 0xFFFF, -1},             // past a record's end: its last line
        {0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ShowPlace(v.view, c.place), 1);
        if (c.firstLine >= 0) {
            EXPECT_EQ(v.view->FirstLine, c.firstLine) << c.place;
        } else {
            const int top = TopRow(v.view);
            EXPECT_NE(v.Row(top + 1).Hang, 0) << "the next row begins the next verse";
        }
    }
}

}   // namespace
