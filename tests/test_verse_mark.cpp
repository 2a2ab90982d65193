// The verse Go To lands on: its record's first line in reading order becomes the first one shown (the
// record's place with no codes before it), its number hangs in the match colours, and the next scroll
// takes the mark away. Read back from a memory canvas with the fixed test face (letters are solid boxes
// 10 wide, lines 12 high).
#include "book/reference.h"
#include "tests/view_fixture.h"

using namespace fixture;

namespace {

class VerseMark : public testing::Test {
protected:
    void SetUp() override { UseFixedFace(12); }
};

// Verse 1 takes one line; verse 2 (bet) wraps onto two, its number beside the upper one; then enough
// short verses to scroll.
Chapter Verses() {
    Chapter ch;
    ch.Rtl(BodyStyle, BodySecondByte, "a bbbb");
    ch.Rtl(BodyStyle, BodySecondByte, "b bbbb cccc dddd eeee ffff gggg");
    for (const char* v : {"c dd", "d dd", "e dd", "f dd", "g dd", "h dd", "i dd", "j dd"})
        ch.Rtl(BodyStyle, BodySecondByte, v);
    return ch;
}

}   // namespace

TEST_F(VerseMark, RecordGoesToTheTopAndItsNumberIsMarkedUntilTheNextScroll) {
    ViewOnCanvas v(10, 10, 200, 100);
    ASSERT_EQ(v.Layout(Verses()), 0);
    ASSERT_GT(v.view->MaxFirstLine, 2);
    const uint8_t* second = NextRecord(v.view->Text);
    ASSERT_EQ(VerseOfRecord(second), 2);
    // Rows 1 and 2 belong to verse 2; the upper one holds the end of the stored text.
    ASSERT_GT(v.Row(1).Offset, v.Row(2).Offset);
    ASSERT_EQ(ShowPlace(v.view, 1u << 16), 1);
    EXPECT_EQ(v.view->FirstLine, 1) << "the verse's top line, not the line that holds its first stored code";

    uint32_t length = 0;
    v.view->MarkedWord = RecordOffset(v.view->Text, HangingWordOf(second, &length));
    ASSERT_EQ(length, 1u);
    ASSERT_EQ(PaintView(v.view, 1), 0);
    // The number hangs at the right of the first line, blue on a yellow box one pixel taller than the
    // line each way; all other text is black.
    EXPECT_TRUE(v.canvas.HasColour(200, 10, 210, 22, ColourBlue));
    EXPECT_TRUE(v.canvas.HasColour(200, 9, 210, 10, ColourYellow));
    EXPECT_TRUE(v.canvas.HasColour(200, 22, 210, 23, ColourYellow));
    EXPECT_FALSE(v.canvas.HasColour(0, 0, 200, 140, ColourBlue));
    EXPECT_FALSE(v.canvas.HasColour(200, 23, 250, 140, ColourBlue));
    EXPECT_FALSE(v.canvas.HasColour(0, 0, 200, 140, ColourYellow));
    EXPECT_EQ(v.view->MatchStart, 0) << "the mark is no search match";

    EXPECT_EQ(ScrollView(v.view, 1, 1, 1), 0);
    EXPECT_EQ(v.view->MarkedWord, 0);
    // (The pixel row above the text area, where the box reached, is not the view's to erase.)
    EXPECT_FALSE(v.canvas.HasColour(0, 10, 250, 140, ColourBlue));
    EXPECT_FALSE(v.canvas.HasColour(0, 10, 250, 140, ColourYellow));

    // A verse near the end comes as far up as the last screen allows.
    ASSERT_EQ(ShowPlace(v.view, 9u << 16), 1);
    EXPECT_EQ(v.view->FirstLine, v.view->MaxFirstLine);
}
