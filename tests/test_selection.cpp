// Selecting words in the reading view, the selection's text for the clipboard, and its painting.
#include <memory>
#include "tests/view_fixture.h"

using namespace fixture;

namespace {

// The last line of a selection of several verses: "<book> <chapter>:<first>–<last>".
std::u16string Reference(const std::string& book, const std::string& chapter, const std::string& first,
                         const std::string& last) {
    return H(book) + u' ' + H(chapter) + u':' + H(first) + u'\u2013' + H(last);
}

// Titles "bgd" (the book) and "prq a" (chapter word and number); verses a, b and c.
Chapter Sample() {
    Chapter c;
    c.Titles("bgd", "prq a");
    c.Rtl(BodyStyle, BodySecondByte, "a bc de:");
    c.Rtl(BodyStyle, BodySecondByte, "b fg hi-jk:");
    c.Rtl(BodyStyle, BodySecondByte, "c lm no:");
    return c;
}

class Selection : public testing::Test {
protected:
    void SetUp() override {
        UseFixedFace(12);
        v = std::make_unique<ViewOnCanvas>(10, 10, 300, 200);
        ASSERT_EQ(v->Layout(chapter), ViewOk);
    }
    // The offset of the k-th code read in record n (right to left: counted from the record's end).
    uint16_t At(int n, int k) const {
        const uint16_t start = chapter.TextOffset(n);
        const size_t length = strlen(reinterpret_cast<const char*>(chapter.bytes.data() + start));
        return uint16_t(start + length - 1 - k);
    }
    std::u16string Text() const {
        WCHAR* text = SelectionText(v->view);
        std::u16string s = text ? text : u"<none>";
        free(text);
        return s;
    }
    Chapter chapter = Sample();
    std::unique_ptr<ViewOnCanvas> v;
};

TEST_F(Selection, WordsAndTheirText) {
    struct Case {
        int n1, k1, n2, k2;
        bool lettersOnly;
        std::u16string want;
        const char* what;
    } cases[] = {
        {2, 6, 2, 6, true, H("de"), "a double click: the letters of one word, without the sof pasuq"},
        {2, 6, 2, 6, false, H("de:"), "a drag's word runs between spaces"},
        {3, 6, 3, 6, true, H("hi"), "maqaf ends a word for a double click"},
        {3, 9, 3, 9, false, H("hi-jk:"), "but not for a drag"},
        {2, 2, 2, 5, false, H("bc de:"), "one verse: just its words"},
        {2, 5, 2, 2, false, H("bc de:"), "dragged backwards"},
        {2, 0, 2, 2, false, H("bc"), "the verse number is left out of one verse"},
        {2, 0, 2, 0, false, H("a"), "unless it is all there is"},
        {2, 3, 4, 2, false, H("a bc de:\nb fg hi-jk:\nc lm\n") + Reference("bgd", "a", "a", "c"),
         "several verses: one a line after its number, then the reference"},
        {4, 2, 2, 3, false, H("a bc de:\nb fg hi-jk:\nc lm\n") + Reference("bgd", "a", "a", "c"), "and backwards"},
        {3, 7, 4, 0, false, H("b hi-jk:\nc\n") + Reference("bgd", "a", "b", "c"),
         "a verse with only its number selected"},
        {0, 1, 0, 1, false, H("bgd"), "a title is its text"},
    };
    for (const auto& c : cases) {
        SelectWords(v->view, At(c.n1, c.k1), At(c.n2, c.k2), c.lettersOnly);
        EXPECT_EQ(Text(), c.want) << c.what;
    }
    ClearSelection(v->view);
    EXPECT_FALSE(HasSelection(v->view));
    EXPECT_EQ(SelectionText(v->view), nullptr);
}

TEST_F(Selection, TheChapterIsEveryVerse) {
    ASSERT_TRUE(SelectChapter(v->view));
    EXPECT_EQ(Text(), H("a bc de:\nb fg hi-jk:\nc lm no:\n") + Reference("bgd", "a", "a", "c"));
    // A new chapter lets go of the selection; laying the same text out again keeps it.
    ResizeView(v->view, 250, 200);
    EXPECT_TRUE(HasSelection(v->view));
    ASSERT_EQ(v->Layout(chapter), ViewOk);
    EXPECT_FALSE(HasSelection(v->view));
}

// Points: the letters are 10 pixels, spaces 4; the first verse's line stores ":ed cb" from its left edge
// and its number "a" in the hanging area at the right.
TEST_F(Selection, ThePointHitsTheCodeUnderIt) {
    const LineEntry& row = v->Row(2);
    ASSERT_EQ(row.Count, 6);
    const int y = 10 + 2 * 2 * 12 + 3;   // two titles, each with its blank line
    struct Case {
        int x;
        uint16_t want;
        const char* what;
    } cases[] = {
        {row.X + 1, At(2, 7), "the sof pasuq at the left end"},
        {row.X + 15, At(2, 6), "e"},
        {row.X + 31, At(2, 4), "the space"},
        {row.X + 50, At(2, 2), "b, the first letter read"},
        {row.X - 5, At(2, 7), "left of the text: its last code"},
        {row.X + row.Width + row.Hang - 2, At(2, 0), "the hanging verse number"},
    };
    for (const auto& c : cases) EXPECT_EQ(OffsetAtPoint(v->view, c.x, y), c.want) << c.what;
    EXPECT_EQ(OffsetAtPoint(v->view, v->Row(0).X + 15, 0), At(0, 1)) << "above the text: its first row";
    uint16_t first = 0, last = 0;
    EXPECT_FALSE(WordAround(v->view, At(2, 4), true, &first, &last)) << "a space is no word";
}

TEST_F(Selection, TheSelectionIsPaintedWhiteOnItsColour) {
    const LineEntry& row = v->Row(2);
    const int y = 10 + 2 * 2 * 12;
    SelectWords(v->view, At(2, 6), At(2, 6), true);   // "de"
    PaintView(v->view, 1);
    // The test face's glyphs fill their cells: the selected ones are white on a box of the selection
    // colour that shows one pixel above and below the line.
    EXPECT_TRUE(v->canvas.HasColour(row.X + 10, y - 1, row.X + 30, y, ColourSelection));
    EXPECT_EQ(GetPixel(v->canvas.dc, row.X + 15, y + 5), ColourWhite);
    EXPECT_EQ(GetPixel(v->canvas.dc, row.X + 5, y + 5), ColourBlack) << "the sof pasuq is not selected";
    EXPECT_EQ(GetPixel(v->canvas.dc, row.X + 40, y + 5), ColourBlack) << "nor \"bc\"";
    EXPECT_FALSE(v->canvas.HasColour(row.X + 31, y - 1, row.X + 60, y + 13, ColourSelection));
    EXPECT_FALSE(v->canvas.HasColour(row.X, y - 1, row.X + 9, y + 13, ColourSelection));
    ClearSelection(v->view);
    PaintView(v->view, 1);
    EXPECT_FALSE(v->canvas.HasColour(10, 10, 310, 210, ColourSelection));
}

}   // namespace
