// The chapter's title box: geometry of its frames, fill and titles, read back from a memory canvas
// with the fixed test face (letters 10 px wide, lines 14 high).
#include "tests/view_fixture.h"

using namespace fixture;

namespace {

class TitleBox : public testing::Test {
protected:
    void SetUp() override { UseFixedFace(14); }
};

// Columns of one row holding the colour, as [left, right); {0, 0} when none.
std::pair<int, int> ColourColumns(const Canvas& c, int width, int row, COLORREF colour) {
    int left = width, right = 0;
    for (int x = 0; x < width; x++)
        if (GetPixel(c.dc, x, row) == colour) {
            left = std::min(left, x);
            right = x + 1;
        }
    return left < right ? std::make_pair(left, right) : std::make_pair(0, 0);
}

// The box never covers the hit it names: it stands at the bottom of the text area (60..98 here), and at
// the top (2..40) where the hit's line lies under the bottom place; the hit's line keeps its colours.
TEST_F(TitleBox, StandsAtTheTopWhereTheBottomWouldCoverTheMatch) {
    Chapter ch;
    ch.Titles("abcd", "efghij");
    for (const char* verse : {"a bbbb", "b cccc", "c dddd", "d eeee", "e ffff", "f gggg", "g hhhh"})
        ch.Rtl(0x31, 64, verse);
    struct Case {
        int record;      // the verse record that holds the hit (titles are records 0 and 1)
        bool onTop;      // its line brought to the top of the text area, else the chapter's top shown
        bool atBottom;   // where the box must stand
    };
    for (const Case& c : {Case{3, true, true}, Case{2, false, false}, Case{4, false, false}}) {
        SCOPED_TRACE(c.record);
        ViewOnCanvas v(0, 0, 240, 100);
        ASSERT_EQ(v.Layout(ch), 0);
        v.view->MatchStart = ch.TextOffset(c.record);
        v.view->MatchEnd = uint16_t(v.view->MatchStart + 4);
        if (c.onTop) ShowLineOfOffset(v.view, v.view->MatchStart);
        ASSERT_EQ(PaintView(v.view, 1), 0);
        int top = 0, bottom = 0;
        ASSERT_TRUE(MatchBand(v.view, &top, &bottom)) << "the hit is on the screen";
        ASSERT_EQ(c.atBottom, bottom <= 60) << "the case is what it says: rows " << top << ".." << bottom;
        DrawTitleBox(v.view);
        EXPECT_EQ(GetPixel(v.canvas.dc, 120, c.atBottom ? 60 : 2), ColourRed) << "the box's outer frame";
        EXPECT_NE(GetPixel(v.canvas.dc, 120, c.atBottom ? 2 : 60), ColourRed);
        for (int y = std::max(top, 0); y < bottom; y++) EXPECT_NE(GetPixel(v.canvas.dc, 120, y), ColourRed) << y;
        EXPECT_TRUE(v.canvas.HasColour(0, top, 240, bottom, ColourYellow)) << "the hit is still boxed";
    }
}

TEST_F(TitleBox, FramesFillAndTitlesOfTwoLines) {
    // Area 240 x 300 at 0,0; titles of 40 and 60 pixels: box 72..168 x 260..298.
    ViewOnCanvas v(0, 0, 240, 300);
    ASSERT_EQ(v.Layout(Chapter().Titles("abcd", "efghij").Rtl(0x31, 64, "a bbbb")), 0);
    DrawTitleBox(v.view);
    const Canvas& c = v.canvas;
    const int w = 280;
    struct Ring {
        int inset;
        COLORREF colour;
    } rings[] = {{0, ColourRed}, {1, ColourRed}, {3, ColourBlue}, {4, ColourBlue}};
    for (const Ring& r : rings) {
        SCOPED_TRACE(r.inset);
        EXPECT_EQ(GetPixel(c.dc, 120, 260 + r.inset), r.colour);   // top
        EXPECT_EQ(GetPixel(c.dc, 120, 297 - r.inset), r.colour);   // bottom
        EXPECT_EQ(GetPixel(c.dc, 72 + r.inset, 280), r.colour);    // left
        EXPECT_EQ(GetPixel(c.dc, 167 - r.inset, 280), r.colour);   // right
    }
    EXPECT_EQ(ColourColumns(c, w, 260, ColourRed), std::make_pair(72, 168));
    EXPECT_EQ(GetPixel(c.dc, 120, 262), ColourWhite);
    EXPECT_EQ(GetPixel(c.dc, 74, 280), ColourWhite);
    // Inner rectangle 77..163 x 265..293, yellow around the titles.
    EXPECT_EQ(GetPixel(c.dc, 77, 265), ColourYellow);
    EXPECT_EQ(GetPixel(c.dc, 162, 292), ColourYellow);
    EXPECT_EQ(GetPixel(c.dc, 163, 280), ColourBlue);
    // First title at 100,265 and second at 90,279, red.
    EXPECT_EQ(ColourColumns(c, w, 265, ColourRed), std::make_pair(72, 168));   // frames, and the title inside
    EXPECT_EQ(ColourColumns(c, w, 270, ColourYellow), std::make_pair(77, 163));
    EXPECT_EQ(GetPixel(c.dc, 99, 270), ColourYellow);
    EXPECT_EQ(GetPixel(c.dc, 100, 270), ColourRed);
    EXPECT_EQ(GetPixel(c.dc, 139, 278), ColourRed);
    EXPECT_EQ(GetPixel(c.dc, 140, 270), ColourYellow);
    EXPECT_EQ(GetPixel(c.dc, 89, 285), ColourYellow);
    EXPECT_EQ(GetPixel(c.dc, 90, 279), ColourRed);
    EXPECT_EQ(GetPixel(c.dc, 149, 292), ColourRed);
    EXPECT_EQ(GetPixel(c.dc, 150, 285), ColourYellow);
    // Nothing outside the box.
    EXPECT_EQ(GetPixel(c.dc, 71, 280), ColourWhite);
    EXPECT_EQ(GetPixel(c.dc, 168, 280), ColourWhite);
    EXPECT_EQ(GetPixel(c.dc, 120, 259), ColourWhite);
    EXPECT_EQ(GetPixel(c.dc, 120, 298), ColourWhite);
}

TEST_F(TitleBox, OneTitleMakesABoxOneLineHigh) {
    // The text starts with the second title: the box is h + 10 high inside, from 300 - 14 - 12.
    ViewOnCanvas v(0, 0, 240, 300);
    ASSERT_EQ(v.Layout(Chapter().Rtl(SecondTitleStyle, 0, "abcdef").Rtl(0x31, 64, "a bbbb")), 0);
    DrawTitleBox(v.view);
    EXPECT_EQ(ColourColumns(v.canvas, 280, 274, ColourRed), std::make_pair(72, 168));
    EXPECT_EQ(GetPixel(v.canvas.dc, 120, 273), ColourWhite);
    EXPECT_EQ(GetPixel(v.canvas.dc, 90, 279), ColourRed);
    EXPECT_EQ(GetPixel(v.canvas.dc, 149, 292), ColourRed);
    EXPECT_EQ(GetPixel(v.canvas.dc, 120, 297), ColourRed);
}

TEST_F(TitleBox, WithoutTitlesNothingIsDrawn) {
    ViewOnCanvas v(0, 0, 240, 300);
    ASSERT_EQ(v.Layout(Chapter().Rtl(0x31, 64, "a bbbb")), 0);
    DrawTitleBox(v.view);
    EXPECT_FALSE(v.canvas.HasInk(0, 0, 280, 340));
    DrawTitleBox(nullptr);
}

TEST_F(TitleBox, TitleWiderThanTheAreaKeepsWhatFitsAndOverhangsTheBox) {
    // 30 letters (300 px) in 240: the box takes the whole width, 24 letters are drawn from x 0 to 240
    // over the inner box 5..235.
    ViewOnCanvas v(0, 0, 240, 300);
    ASSERT_EQ(v.Layout(Chapter().Titles(std::string(30, 'b'), "efghij")), 0);
    DrawTitleBox(v.view);
    EXPECT_EQ(ColourColumns(v.canvas, 280, 260, ColourRed), std::make_pair(0, 240));
    EXPECT_EQ(ColourColumns(v.canvas, 280, 270, ColourRed), std::make_pair(0, 240));
    EXPECT_EQ(GetPixel(v.canvas.dc, 3, 270), ColourRed);                               // over the blue frame
    EXPECT_EQ(ColourColumns(v.canvas, 280, 285, ColourRed), std::make_pair(0, 240));   // frames; title 90..150
    EXPECT_EQ(GetPixel(v.canvas.dc, 89, 285), ColourYellow);
}

TEST_F(TitleBox, LeavesTheDcWithItsFontAndBackgroundAndBlackText) {
    ViewOnCanvas v(0, 0, 240, 300);
    ASSERT_EQ(v.Layout(Chapter().Titles()), 0);
    LOGFONTW lf{};
    HFONT mine = CreateFontIndirectW(&lf);
    HGDIOBJ original = SelectObject(v.canvas.dc, mine);
    SetTextColor(v.canvas.dc, 0x00123456);
    SetBkColor(v.canvas.dc, 0x00654321);
    DrawTitleBox(v.view);
    EXPECT_EQ(GetTextColor(v.canvas.dc), ColourBlack);
    EXPECT_EQ(GetBkColor(v.canvas.dc), 0x00654321u);
    EXPECT_EQ(SelectObject(v.canvas.dc, original), mine);
    DeleteObject(mine);
}

TEST(ParseTitles, TakesTheTitleRecordsAtTheHead) {
    struct Case {
        Chapter chapter;
        uint32_t first, second;
    } cases[] = {
        {Chapter().Titles("abcd", "efghi").Stored(0x31, 64, "ab"), 4, 5},
        {Chapter().Stored(SecondTitleStyle, 0, "abcdef"), 0, 6},
        {Chapter().Stored(FirstTitleStyle, 0, "abc").Stored(0x31, 64, "ab"), 3, 0},
        {Chapter().Stored(0x31, 64, "ab").Titles(), 0, 0},
    };
    for (const Case& c : cases) {
        uint8_t* text = c.chapter.Take();
        TitleRef first{}, second{};
        ParseTitles(text, &first, &second);
        EXPECT_EQ(first.Length, c.first);
        EXPECT_EQ(second.Length, c.second);
        if (c.first) {
            EXPECT_EQ(first.Codes, text + 2);
        }
        if (c.second) {
            EXPECT_EQ(second.Codes[-2], SecondTitleStyle);
        }
        ParseTitles(text, nullptr, &second);
        EXPECT_EQ(second.Length, c.second);
        free(text);
    }
}

}   // namespace
