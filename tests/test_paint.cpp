// Painting, the match highlight and scrolling, read back from a memory canvas. The fixed test face
// draws each letter as a solid box of its advance (10) over the line's height (12), so ink says
// exactly where a glyph went and in which colour.
#include <algorithm>
#include <cstdlib>
#include <utility>
#include "tests/view_fixture.h"

using namespace fixture;

namespace {

class Paint : public testing::Test {
protected:
    void SetUp() override { UseFixedFace(12); }
};

// Inked columns of rows [top, bottom) in one colour (or any ink with CLR_INVALID), as [left, right).
std::pair<int, int> Columns(const Canvas& c, int width, int top, int bottom, COLORREF colour = CLR_INVALID) {
    int left = width, right = 0;
    for (int x = 0; x < width; x++) {
        bool hit = colour == CLR_INVALID ? c.HasInk(x, top, x + 1, bottom) : c.HasColour(x, top, x + 1, bottom, colour);
        if (hit) {
            left = std::min(left, x);
            right = x + 1;
        }
    }
    return left < right ? std::make_pair(left, right) : std::make_pair(0, 0);
}

// First inked row of the columns [left, right), or -1.
int FirstInkedRow(const Canvas& c, int left, int right, int height) {
    for (int y = 0; y < height; y++)
        if (c.HasInk(left, y, right, y + 1)) return y;
    return -1;
}

TEST_F(Paint, StartsAtFirstLineAndDrawsOnlyWholeRows) {
    // Titles "abcd" (40 px) and "efghi" (50 px) centred in 200 px at left 10: ink from 90 and 85.
    Chapter ch;
    ch.Titles().Rtl(0x31, 64, "a bbbb");
    struct Case {
        int height, firstLine;
        int firstLineAfter;
        int visible;
        int firstInk;     // first inked row, relative to the text area's top; -1 none
        bool bodyShown;   // the body line's verse word, hanging at the right margin (200..210)
    } cases[] = {
        {200, 0, 0, 5, 0, true},
        {200, 1, 1, 3, 12, true},   // on the blank line after the first title: one title height down
        {30, 9, 3, 1, 12, true},    // beyond the display lines: MaxFirstLine, the second title's blank line
        {30, 0, 0, 2, 0, false},    // the first title and its blank line; the second title does not fit
        {20, 0, 0, 2, 0, false},    // the blank line that does not fit still counts as visible
        {11, 0, 0, 0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " from " << c.firstLine);
        ViewOnCanvas v(10, 10, 200, c.height);
        const int canvasHeight = 10 + c.height + 40;
        ASSERT_EQ(v.Layout(ch), 0);
        v.view->FirstLine = uint16_t(c.firstLine);
        EXPECT_EQ(PaintView(v.view, 1), 0);
        EXPECT_EQ(v.view->FirstLine, c.firstLineAfter);
        EXPECT_EQ(v.view->VisibleLines, c.visible);
        EXPECT_EQ(FirstInkedRow(v.canvas, 0, 250, canvasHeight), c.firstInk < 0 ? -1 : 10 + c.firstInk);
        EXPECT_EQ(v.canvas.HasInk(200, 0, 210, canvasHeight), c.bodyShown);
    }
}

TEST_F(Paint, FirstTitleIsBlueAndTheRestBlack) {
    ViewOnCanvas v(10, 10, 200, 200);
    ASSERT_EQ(v.Layout(Chapter().Titles().Rtl(0x31, 64, "a bbbb")), 0);
    ASSERT_EQ(PaintView(v.view, 1), 0);
    EXPECT_EQ(Columns(v.canvas, 250, 10, 22, ColourBlue), std::make_pair(90, 130));
    EXPECT_EQ(Columns(v.canvas, 250, 10, 22), std::make_pair(90, 130));
    EXPECT_EQ(Columns(v.canvas, 250, 34, 46, ColourBlack), std::make_pair(85, 135));
    // Body: "bbbb" ends at the hanging area's edge (196: "a" and a space), the verse word fills 200..210.
    EXPECT_EQ(Columns(v.canvas, 250, 58, 70, ColourBlack), std::make_pair(156, 210));
    EXPECT_FALSE(v.canvas.HasInk(196, 58, 200, 70));
    EXPECT_FALSE(v.canvas.HasColour(0, 22, 250, 200, ColourBlue));
}

TEST_F(Paint, HangingWordsSitBesideTheFirstLine) {
    struct Case {
        Chapter chapter;
        std::pair<int, int> ink;
    } cases[] = {
        // One right-to-left word: the row has no measured part, the word shows in the hanging area.
        {Chapter().Rtl(0x31, 64, "a"), {200, 210}},
        // Left to right: the word before the line, in the area reserved at the left (the word and a space).
        {Chapter().Stored(0x01, 64, "a bc"), {10, 44}},
    };
    for (const Case& c : cases) {
        ViewOnCanvas v(10, 10, 200, 100);
        ASSERT_EQ(v.Layout(c.chapter), 0);
        ASSERT_EQ(PaintView(v.view, 1), 0);
        EXPECT_EQ(Columns(v.canvas, 250, 10, 22), c.ink);
    }
}

TEST_F(Paint, RuleIsOnePixelAcrossTheMiddleOfItsLine) {
    UseFixedFace(13);
    ViewOnCanvas v(10, 10, 200, 100);
    ASSERT_EQ(v.Layout(Chapter().Stored(0x07, 50, "").Stored(0x01, 0, "ab")), 0);
    ASSERT_EQ(v.Row(0).Height, 13);
    ASSERT_EQ(PaintView(v.view, 1), 0);
    EXPECT_EQ(Columns(v.canvas, 250, 16, 17, ColourBlack), std::make_pair(10, 60));
    EXPECT_FALSE(v.canvas.HasInk(0, 10, 250, 16));
    EXPECT_FALSE(v.canvas.HasInk(0, 17, 250, 23));
}

TEST_F(Paint, EraseOnlyWhenAskedAndTheDcIsLeftAsItWas) {
    ViewOnCanvas v(10, 10, 200, 100);
    ASSERT_EQ(v.Layout(Chapter().Stored(0x01, 0, "ab")), 0);
    HBRUSH grey = CreateSolidBrush(0x00808080);
    RECT all{0, 0, 250, 150};
    FillRect(v.canvas.dc, &all, grey);
    LOGFONTW lf{};
    HFONT mine = CreateFontIndirectW(&lf);
    HGDIOBJ original = SelectObject(v.canvas.dc, mine);
    SetTextColor(v.canvas.dc, 0x00123456);
    ASSERT_EQ(PaintView(v.view, 0), 0);
    EXPECT_EQ(GetPixel(v.canvas.dc, 100, 50), 0x00808080u);
    ASSERT_EQ(PaintView(v.view, 1), 0);
    EXPECT_EQ(GetPixel(v.canvas.dc, 100, 50), 0x00FFFFFFu);
    EXPECT_EQ(GetPixel(v.canvas.dc, 5, 5), 0x00808080u);   // outside the text area
    EXPECT_EQ(GetTextColor(v.canvas.dc), 0x00123456u);
    EXPECT_EQ(SelectObject(v.canvas.dc, original), mine);
    DeleteObject(mine);
    DeleteObject(grey);
}

// Stored "gggg ffff eeee dddd cccc bbbb a": the first line shows bbbb..eeee (stored offsets 10..28)
// from x 24 to 196 with "a" hanging at 200..210 (the hanging area is "a" and a space), the second
// ffff gggg (stored 0..8) from 112 to 196.
struct MatchCase {
    int start, end;                 // stored offsets within the record's text
    std::pair<int, int> firstBox;   // yellow columns on the first line's top border row; {0,0}: none
    std::pair<int, int> secondBox;
    bool verseBlue;
};

TEST_F(Paint, MatchIsBoxedInYellowWithBlueTextOnEveryLineItMeets) {
    Chapter ch;
    ch.Rtl(0x31, 64, "a bbbb cccc dddd eeee ffff gggg");
    const uint16_t text = ch.TextOffset(0);
    const MatchCase cases[] = {
        {15, 19, {68, 108}, {0, 0}, true},     // "dddd": 44 px right of the line's left edge
        {5, 14, {24, 64}, {156, 196}, true},   // "ffff eeee" across the break, each line to its own end
        {0, 4, {0, 0}, {112, 152}, false},     // "gggg", on the second line only
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        ViewOnCanvas v(10, 10, 200, 100);
        ASSERT_EQ(v.Layout(ch), 0);
        ASSERT_EQ(v.Row(0).X, 24);
        ASSERT_EQ(v.Row(1).X, 112);
        v.view->MatchStart = uint16_t(text + c.start);
        v.view->MatchEnd = uint16_t(text + c.end);
        ASSERT_EQ(PaintView(v.view, 1), 0);
        // One pixel above each line (rows 9 and 21) belongs to the box only.
        EXPECT_EQ(Columns(v.canvas, 250, 9, 10, ColourYellow), c.firstBox);
        if (c.secondBox.first) {
            // Row 34 is one pixel below the second line.
            EXPECT_EQ(Columns(v.canvas, 250, 34, 35, ColourYellow), c.secondBox);
            EXPECT_EQ(Columns(v.canvas, 250, 22, 34, ColourBlue), c.secondBox);
        }
        if (c.firstBox.first) {
            EXPECT_TRUE(v.canvas.HasColour(c.firstBox.first, 10, c.firstBox.second, 21, ColourBlue));
            EXPECT_FALSE(v.canvas.HasColour(c.firstBox.first - 1, 10, c.firstBox.first, 21, ColourBlue));
        }
        EXPECT_EQ(v.canvas.HasColour(200, 10, 210, 22, ColourBlue), c.verseBlue);
        EXPECT_EQ(v.canvas.HasColour(200, 10, 210, 22, ColourBlack), !c.verseBlue);
    }
}

// The boxes of a mark and a match reach a pixel beyond their line, on the first and the last line beyond
// the text area: the next erasing paint takes them away there too, so nothing of them stays in the margin.
TEST_F(Paint, AnErasingPaintLeavesNothingOfAMarkOrAMatch) {
    Chapter ch;
    ch.Rtl(0x31, 64, "a bbbb cccc dddd eeee ffff gggg");
    const uint16_t text = ch.TextOffset(0);
    ViewOnCanvas v(10, 10, 200, 24);   // room for the two lines exactly: rows 10..21 and 22..33
    ASSERT_EQ(v.Layout(ch), 0);
    v.view->MarkedWord = uint16_t(text + 30);   // the verse number "a", hanging beside the first line
    v.view->MatchStart = uint16_t(text);        // "gggg", on the last line
    v.view->MatchEnd = uint16_t(text + 4);
    ASSERT_EQ(PaintView(v.view, 1), 0);
    ASSERT_EQ(v.view->VisibleLines, 2);
    EXPECT_EQ(Columns(v.canvas, 250, 9, 10, ColourYellow), std::make_pair(200, 210))
        << "the mark's box, above the area";
    EXPECT_EQ(Columns(v.canvas, 250, 34, 35, ColourYellow), std::make_pair(112, 152)) << "the match's box, below it";

    v.view->MarkedWord = 0;
    v.view->MatchStart = v.view->MatchEnd = 0;
    ASSERT_EQ(PaintView(v.view, 1), 0);
    EXPECT_FALSE(v.canvas.HasColour(0, 0, 250, 74, ColourYellow)) << "nothing yellow stays anywhere";
    EXPECT_FALSE(v.canvas.HasColour(0, 0, 250, 74, ColourBlue));
}

// With Reverse on every line is mirrored in its place, so the match's box is too: "dddd" lies 44 px
// left of the first line's right edge (196) instead of 44 px right of its left edge (24).
TEST_F(Paint, ReversedMatchIsBoxedWhereTheMirroredLineShowsIt) {
    Chapter ch;
    ch.Rtl(0x31, 64, "a bbbb cccc dddd eeee ffff gggg");
    const uint16_t text = ch.TextOffset(0);
    for (int32_t base : {kBaseUnicode, kBase224}) {
        SCOPED_TRACE(base);
        AppState.Font.FontAsciiBase = base;
        AppState.Flags = ReverseBit;
        ViewOnCanvas v(10, 10, 200, 100);
        ASSERT_EQ(v.Layout(ch), 0);
        v.view->MatchStart = uint16_t(text + 15);
        v.view->MatchEnd = uint16_t(text + 19);
        ASSERT_EQ(PaintView(v.view, 1), 0);
        EXPECT_EQ(Columns(v.canvas, 250, 9, 10, ColourYellow), std::make_pair(112, 152));
        EXPECT_EQ(Columns(v.canvas, 250, 10, 21, ColourBlue), std::make_pair(112, 210));   // and the verse
        EXPECT_EQ(Columns(v.canvas, 250, 10, 21, ColourBlack), std::make_pair(24, 196));
        AppState.Flags = 0;
    }
    AppState.Font.FontAsciiBase = kBaseUnicode;
}

// Every piece of text is drawn once, in its final colour: a highlighted verse number and a matched
// word in a real face show no trace of black under their blue, with Reverse on and off. Blue drawn
// over white gives red = green and full blue; over yellow red = green and red + blue full.
TEST_F(Paint, HighlightedTextIsDrawnOnceInARealFace) {
    AppState.Font = FontSettings{};
    const std::u16string face = u"DejaVu Sans";
    std::copy(face.begin(), face.end(), AppState.Font.FaceName);
    AppState.Font.Height = 32;
    AppState.Font.FontAsciiBase = kBaseUnicode;
    Chapter ch;
    ch.Rtl(0x31, 64,
           "jb \x45\x1b"
           "x\x18"
           "a\x41\x15"
           "j{ \x45\x16"
           "x\x16"
           "a");
    for (uint32_t flags : {0u, ReverseBit}) {
        SCOPED_TRACE(flags);
        AppState.Flags = flags;
        ViewOnCanvas v(10, 10, 400, 100);
        SelectVariant(v.view, 1);
        TEXTMETRICW tm{};
        GetTextMetricsW(v.view->Dc, &tm);
        if (tm.tmCharSet != HEBREW_CHARSET)
            GTEST_SKIP() << "no face with Hebrew letters is installed (fonts-dejavu-core)";
        ASSERT_EQ(v.Layout(ch), 0);
        const LineEntry& row = v.Row(0);
        // The match: the first word of the verse, the highest codes of the measured part.
        v.view->MatchStart = uint16_t(row.Offset + row.Count - 9);
        v.view->MatchEnd = uint16_t(row.Offset + row.Count);
        ASSERT_EQ(PaintView(v.view, 1), 0);
        const std::pair<int, int> box = Columns(v.canvas, 450, 9, 10, ColourYellow);
        ASSERT_LT(box.first, box.second);
        int blue = 0, onYellow = 0, stained = 0;
        for (int y = 10; y < 10 + row.Height; y++)
            for (int x = 0; x < 450; x++) {
                const COLORREF p = GetPixel(v.canvas.dc, x, y);
                const int r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
                const bool grey = std::abs(r - g) <= 2;
                if (x >= row.X + row.Width && p != 0x00FFFFFF) {   // the hanging area
                    if (grey && b >= 253) blue++;
                    else stained++;
                }
                if (x >= box.first && x < box.second && p != ColourYellow) {
                    if (grey && std::abs(r + b - 255) <= 4) onYellow++;
                    else stained++;
                }
            }
        EXPECT_GT(blue, 0) << "the verse number";
        EXPECT_GT(onYellow, 0) << "the matched word";
        EXPECT_EQ(stained, 0) << "black under blue";
    }
}

TEST_F(Paint, ScrollMovesByDisplayLinesWithinTheLimits) {
    Chapter ch;
    for (int i = 0; i < 20; i++) ch.Stored(0x01, 0, "ab");
    struct Case {
        int first, delta, repaint, stopAtEnd;
        int result, after;
        bool painted;
    } cases[] = {
        {12, +1, 1, 1, 1, 12, false},   // at MaxFirstLine: nothing moves, nothing is painted
        {15, +1, 1, 1, 1, 15, false}, {3, -5, 1, 1, 0, 0, true},
        {5, 0, 2, 1, 0, 5, true},   // repaint 2 paints even when nothing moves
        {5, 0, 1, 1, 1, 5, false},    {0, -1, 2, 1, 0, 0, true},
        {10, +5, 1, 1, 0, 15, true},    // a forward move below the end is not cut at MaxFirstLine
        {10, +15, 1, 1, 0, 12, true},   // past the last line: back to MaxFirstLine
        {10, +5, 0, 1, 3, 15, false}, {12, -1, 1, 1, 0, 11, true},
        {12, +1, 1, 0, 0, 13, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " by " << c.delta << " repaint " << c.repaint);
        ViewOnCanvas v(10, 10, 100, 100);
        ASSERT_EQ(v.Layout(ch), 0);
        ASSERT_EQ(v.view->MaxFirstLine, 12);
        v.view->FirstLine = uint16_t(c.first);
        v.view->VisibleLines = -1;
        EXPECT_EQ(ScrollView(v.view, c.delta, c.repaint, c.stopAtEnd), c.result);
        EXPECT_EQ(v.view->FirstLine, c.after);
        EXPECT_EQ(v.view->VisibleLines != -1, c.painted);
    }
    EXPECT_EQ(ScrollView(nullptr, 1, 1, 1), -1);
}

TEST_F(Paint, NothingToPaintWithoutText) {
    ViewOnCanvas v(10, 10, 100, 100);
    EXPECT_EQ(PaintView(v.view, 1), -1);
    EXPECT_EQ(PaintMatch(v.view), -1);
    EXPECT_EQ(PaintView(nullptr, 1), -1);
}

}   // namespace
