// Line layout: breaking, alignment, hanging words, rules, blank lines and scroll limits, with the
// fixed-advance test face (letters 10 px, space 4, hyphen 6, points 0, line height 12).
#include "tests/view_fixture.h"

using namespace fixture;

namespace {

class Layout : public testing::Test {
protected:
    void SetUp() override { UseFixedFace(12); }
};

TEST_F(Layout, BodyParagraphHangsItsFirstWordAndKeepsOneRightEdge) {
    // "aaaa" hangs: 40 px and a space of 4 make the hanging area, wider than any hang count asks for.
    for (uint8_t second : {uint8_t(64), uint8_t(69), uint8_t(128), uint8_t(192)}) {
        SCOPED_TRACE(int(second));
        const int edge = 200 - (second & 0x3F) - 44;   // right edge of every line's measured part
        ViewOnCanvas v(0, 0, 200, 100);
        Chapter ch;
        ch.Rtl(0x31, second, "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj");
        ASSERT_EQ(v.Layout(ch), 0);
        std::vector<std::string> rows;
        for (int i = 0; i < v.view->LineCount; i++) {
            rows.push_back(RowReading(v.view, v.Row(i)));
            EXPECT_EQ(v.Row(i).X + v.Row(i).Width, edge);
            EXPECT_EQ(v.Row(i).Hang, i == 0 ? 44 : 0);
            EXPECT_EQ(v.Row(i).Height, 12);
        }
        EXPECT_EQ(rows.front().substr(0, 4), "bbbb");
        EXPECT_EQ(rows.back().substr(rows.back().size() - 4), "jjjj");
        // The hanging word is what follows the first row's measured part in stored order.
        const LineEntry& first = v.Row(0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.view->Text) + first.Offset + first.Count), " aaaa");
        EXPECT_EQ(v.Row(v.view->LineCount).Style, 0);
    }
}

int WideW(WCHAR u) { return u == u'W' ? 60 : Advance(u); }

// The hanging area is measured when the chapter is laid out: the widest hanging word of the chapter
// with a space after it, the same for every paragraph, never narrower than the hang count asks for
// and widened by a word to at most half the area.
TEST_F(Layout, TheHangingAreaFitsTheWidestHangingWordAndASpace) {
    struct Case {
        const char* what;
        int (*advance)(WCHAR);
        int width;
        uint8_t second;
        int hang;
    } cases[] = {
        {"two letters and a space", Advance, 200, 64, 24},
        {"the hang count asks for more", WideW, 200, 64, 60},
        {"two maximum widths", WideW, 200, 192, 60 * 2},
        {"a word wider than half the area", Advance, 40, 64, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetFixedTestFontMetrics(12, c.advance);
        ViewOnCanvas v(0, 0, c.width, 300);
        Chapter ch;
        ch.Titles().Rtl(0x31, c.second, "a bbb cc").Rtl(0x31, c.second, "ab cc dd").Rtl(0xB1, c.second, "b cc");
        ASSERT_EQ(v.Layout(ch), 0);
        int firstRows = 0;
        for (int i = 2; i < v.view->LineCount; i++) {
            const LineEntry& row = v.Row(i);
            if (row.Hang == 0) continue;
            firstRows++;
            EXPECT_EQ(row.Hang, c.hang) << "row " << i;
            // One edge for every first line: the verses start at one indent.
            EXPECT_EQ(row.X + row.Width + row.Hang, c.width) << "row " << i;
        }
        EXPECT_EQ(firstRows, 3);
        EXPECT_EQ(v.Row(0).Hang, 0);   // titles have no hanging word
    }
    SetFixedTestFontMetrics(12, Advance);
}

TEST_F(Layout, LeftToRightBreaksAtSpacesAndHyphensButNotAtTheFirstCode) {
    struct Case {
        const char* text;
        std::vector<std::string> rows;
    } cases[] = {
        {"abcdefgh", {"abcde", "fgh"}},     // wider than the line: broken where the width runs out
        {"-abcdefgh", {"-abcd", "efgh"}},   // a hyphen at the line's first code is no break
        {"abc-defgh", {"abc-", "defgh"}},   // the hyphen stays on the line
        {"abcd efgh", {"abcd", "efgh"}},  {"   ab  cd", {"ab  cd"}},   // leading spaces belong to no row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ViewOnCanvas v(0, 0, 50, 100);
        ASSERT_EQ(v.Layout(Chapter().Stored(0x01, 0, c.text)), 0);
        ASSERT_EQ(v.view->LineCount, c.rows.size());
        for (size_t i = 0; i < c.rows.size(); i++) {
            EXPECT_EQ(RowCodes(v.view, v.Row(i)), c.rows[i]);
            EXPECT_EQ(v.Row(i).X, 0);
        }
    }
    ViewOnCanvas v(0, 0, 50, 100);
    ASSERT_EQ(v.Layout(Chapter().Stored(0x01, 0, "abc-defgh")), 0);
    EXPECT_EQ(v.Row(0).Width, 36);
    EXPECT_EQ(v.Row(1).Width, 50);
}

TEST_F(Layout, ContinuationRecordStartsAtTheRunningIndentWithoutHangingWord) {
    ViewOnCanvas v(0, 0, 200, 100);
    Chapter ch;
    // The continuation's first word is no hanging word: "a" and a space make the hanging area.
    ch.Rtl(0x31, 64, "a bbbb").Stored(0x31, 66, " eeeeeee dddd cccc");
    ASSERT_EQ(v.Layout(ch), 0);
    ASSERT_EQ(v.view->LineCount, 2);
    EXPECT_EQ(v.Row(0).Hang, 14);
    EXPECT_EQ(v.Row(0).X + v.Row(0).Width, 186);
    EXPECT_EQ(v.Row(1).Hang, 0);
    // Running indent 14 (hanging area) shifted by 2 - 0.
    EXPECT_EQ(v.Row(1).X + v.Row(1).Width, 184);
    EXPECT_NE(RowReading(v.view, v.Row(1)).find("cccc dddd"), std::string::npos);
}

TEST_F(Layout, IndentNotSmallerThanTheAreaCountsAsZero) {
    struct Case {
        uint8_t second;
        int x;
    } cases[] = {{20, 27}, {49, 56}, {50, 7}, {63, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        ViewOnCanvas v(7, 0, 50, 100);
        ASSERT_EQ(v.Layout(Chapter().Stored(0x01, c.second, "a")), 0);
        EXPECT_EQ(v.Row(0).X, c.x);
    }
}

TEST_F(Layout, CentredAndRightAlignedLinesPlaceTheirWidth) {
    ViewOnCanvas v(5, 0, 100, 100);
    Chapter ch;
    ch.Stored(0x41, 0, "abc").Stored(0x21, 0, "abc").Stored(0x61, 0, "abc").Stored(0x41, 10, "abc");
    ASSERT_EQ(v.Layout(ch), 0);
    EXPECT_EQ(v.Row(0).X, 5 + 35);         // centred
    EXPECT_EQ(v.Row(1).X, 5 + 100 - 30);   // right
    EXPECT_EQ(v.Row(2).X, 5);              // 0x60 is left
    EXPECT_EQ(v.Row(3).X, 5 + 10 + 30);    // centred in what the indent leaves
}

TEST_F(Layout, BlankLinesFollowParagraphsButNeverTheChapter) {
    struct Case {
        Chapter chapter;
        int rows;
        int displayLines;
    } cases[] = {
        {Chapter().Titles().Rtl(0x31, 64, "aaaa bbbb"), 3, 5},
        {Chapter().Titles(), 2, 3},
        {Chapter().Titles().Rtl(0xB1, 64, "aaaa bbbb"), 3, 5},
    };
    for (Case& c : cases) {
        ViewOnCanvas v(0, 0, 200, 300);
        ASSERT_EQ(v.Layout(c.chapter), 0);
        EXPECT_EQ(v.view->LineCount, c.rows);
        EXPECT_EQ(v.view->DisplayLines, c.displayLines);
        EXPECT_EQ(v.Row(0).Style, FirstTitleStyle);
        EXPECT_EQ(v.Row(c.rows - 1).Style & StyleExtraLine, 0);
    }
}

TEST_F(Layout, BlankLineFollowsARecordWhoseTrailingSpacesDoNotFit) {
    // "abcd" fills 40 of 42 pixels; the space after it does not fit and makes no line of its own.
    ViewOnCanvas v(0, 0, 42, 100);
    ASSERT_EQ(v.Layout(Chapter().Stored(0x81, 0, "abcd ").Stored(0x01, 0, "ef")), 0);
    ASSERT_EQ(v.view->LineCount, 2);
    EXPECT_EQ(v.Row(0).Style, 0x81);
    EXPECT_EQ(v.view->DisplayLines, 3);
}

TEST_F(Layout, RulesTakeTheirLengthAlignmentAndTheLineHeight) {
    struct Case {
        uint8_t style, second;
        int x, width;
    } cases[] = {
        {0x07, 40, 10, 40}, {0x07, 200, 10, 80}, {0x07, 255, 10, 100},
        {0x27, 50, 60, 50}, {0x47, 50, 35, 50},  {0x87, 1, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.style) << "/" << int(c.second));
        ViewOnCanvas v(10, 0, 100, 100);
        ASSERT_EQ(v.Layout(Chapter().Stored(c.style, c.second, "").Stored(0x01, 0, "ab")), 0);
        ASSERT_EQ(v.view->LineCount, 2);
        EXPECT_EQ(v.Row(0).X, c.x);
        EXPECT_EQ(v.Row(0).Width, c.width);
        EXPECT_EQ(v.Row(0).Count, 0);
        EXPECT_EQ(v.Row(0).Height, 12);
        EXPECT_EQ(v.Row(0).Style, c.style);
        EXPECT_EQ(v.view->DisplayLines, (c.style & 0x80) ? 3 : 2);
    }
    // Second byte 0: no rule and no line; the next record still starts right after it.
    ViewOnCanvas v(10, 0, 100, 100);
    Chapter ch;
    ch.Stored(0x01, 0, "ab").Stored(0x07, 0, "").Stored(0x01, 0, "cd");
    ASSERT_EQ(v.Layout(ch), 0);
    ASSERT_EQ(v.view->LineCount, 2);
    EXPECT_EQ(v.Row(1).Offset, ch.TextOffset(2));
    EXPECT_EQ(RowCodes(v.view, v.Row(1)), "cd");
}

TEST_F(Layout, MaxFirstLineLeavesTheLastScreenFull) {
    ViewOnCanvas v(0, 0, 100, 100);
    Chapter longer, shorter, blanks;
    for (int i = 0; i < 20; i++) longer.Stored(0x01, 0, "ab");
    for (int i = 0; i < 5; i++) shorter.Stored(0x01, 0, "ab");
    for (int i = 0; i < 10; i++) blanks.Stored(0x81, 0, "ab");
    ASSERT_EQ(v.Layout(longer), 0);
    EXPECT_EQ(v.view->DisplayLines, 20);
    EXPECT_EQ(v.view->MaxFirstLine, 20 - 8);
    ASSERT_EQ(v.Layout(shorter), 0);
    EXPECT_EQ(v.view->MaxFirstLine, 0);
    // 19 display lines; from the end: 12 for the last row, then 24 per row with its blank line.
    ASSERT_EQ(v.Layout(blanks), 0);
    EXPECT_EQ(v.view->DisplayLines, 19);
    EXPECT_EQ(v.view->MaxFirstLine, 19 - 8);
}

TEST_F(Layout, ShowLineOfOffsetScrollsToTheRowHoldingIt) {
    ViewOnCanvas v(0, 0, 100, 100);
    Chapter ch;
    for (int i = 0; i < 20; i++) ch.Stored(0x01, 0, "ab");
    ASSERT_EQ(v.Layout(ch), 0);
    const LineEntry& third = v.Row(3);
    EXPECT_EQ(ShowLineOfOffset(v.view, uint16_t(third.Offset + third.Count)), 1);
    EXPECT_EQ(v.view->FirstLine, 3);
    EXPECT_EQ(ShowLineOfOffset(v.view, v.Row(18).Offset), 1);
    EXPECT_EQ(v.view->FirstLine, v.view->MaxFirstLine);

    // Blank lines count; a right-to-left hanging word belongs to no row.
    ViewOnCanvas t(0, 0, 200, 300);
    Chapter titled;
    titled.Titles().Rtl(0x31, 64, "aaaa bbbb cccc");
    ASSERT_EQ(t.Layout(titled), 0);
    EXPECT_EQ(ShowLineOfOffset(t.view, t.Row(2).Offset), 1);
    EXPECT_EQ(t.view->FirstLine, 0);   // MaxFirstLine: the chapter fits
    t.view->FirstLine = 1;
    const uint16_t hanging = uint16_t(titled.TextOffset(2) + 11);   // stored "cccc bbbb aaaa": inside "aaaa"
    EXPECT_EQ(ShowLineOfOffset(t.view, hanging), 0);
    EXPECT_EQ(t.view->FirstLine, 1);
    ViewOnCanvas small(0, 0, 200, 12);
    ASSERT_EQ(small.Layout(titled), 0);
    EXPECT_EQ(ShowLineOfOffset(small.view, small.Row(2).Offset), 1);
    EXPECT_EQ(small.view->FirstLine, 4);
}

TEST_F(Layout, RefusesMalformedTextAndKeepsWhatItShowed) {
    ViewOnCanvas v(0, 0, 100, 100);
    Chapter good;
    good.Stored(0x01, 0, "ab").Stored(0x01, 0, "cd");
    ASSERT_EQ(v.Layout(good), 0);
    const uint8_t* shown = v.view->Text;
    v.view->MatchStart = 2;
    v.view->MatchEnd = 3;

    Chapter empty, emptyFirst;
    emptyFirst.Stored(0x31, 64, "").Stored(0x31, 64, "ab");
    for (const Chapter* bad : {&empty, &emptyFirst}) {
        EXPECT_EQ(v.Layout(*bad), -4);
        EXPECT_EQ(v.view->Text, shown);
        EXPECT_EQ(v.view->LineCount, 2);
        EXPECT_EQ(RowCodes(v.view, v.Row(1)), "cd");
        EXPECT_EQ(v.view->DisplayLines, 0);
        EXPECT_EQ(v.view->MatchStart, 0);
    }
    // A rule may come first with its empty text.
    EXPECT_EQ(v.Layout(Chapter().Stored(0x07, 10, "")), 0);

    EXPECT_EQ(LayoutChapter(v.view, nullptr, 0), 2);
    EXPECT_NE(v.view->Text, nullptr);
    EXPECT_EQ(LayoutChapter(v.view, nullptr, 1), 2);
    EXPECT_EQ(v.view->Text, nullptr);
    EXPECT_EQ(LayoutChapter(nullptr, nullptr, 1), -1);
}

TEST_F(Layout, AreaNarrowerThanAGlyphGivesEachGlyphItsOwnLine) {
    ViewOnCanvas v(0, 0, 5, 100);
    ASSERT_EQ(v.Layout(Chapter().Stored(0x01, 0, "abc")), 0);
    EXPECT_EQ(v.view->LineCount, 3);
    // Right to left: the point stored before alef stays on alef's line.
    ASSERT_EQ(v.Layout(Chapter().Stored(0x31, 0,
                                        "b\x16"
                                        "a")),
              0);
    ASSERT_EQ(v.view->LineCount, 2);
    EXPECT_EQ(RowCodes(v.view, v.Row(0)),
              "\x16"
              "a");
    EXPECT_EQ(RowCodes(v.view, v.Row(1)), "b");
}

TEST_F(Layout, GrowingTheLineTableKeepsTheRowsMade) {
    Chapter ch;
    for (int i = 0; i < 150; i++) ch.Rtl(0x31, 64, "aaaa bbbb cccc");
    ViewOnCanvas grown(0, 0, 200, 100, 100), roomy(0, 0, 200, 100, 400);
    ASSERT_EQ(grown.Layout(ch), 0);
    ASSERT_EQ(roomy.Layout(ch), 0);
    EXPECT_EQ(grown.view->LineCapacity, 228);
    ASSERT_EQ(grown.view->LineCount, 150);
    ASSERT_EQ(roomy.view->LineCount, 150);
    for (int i = 0; i <= 150; i++) {
        const LineEntry &a = grown.Row(i), &b = roomy.Row(i);
        ASSERT_TRUE(a.Offset == b.Offset && a.Count == b.Count && a.X == b.X && a.Hang == b.Hang &&
                    a.Width == b.Width && a.Height == b.Height && a.Style == b.Style)
            << "row " << i;
    }
}

TEST_F(Layout, ResizeLaysOutAgainAndRejectsEmptySizes) {
    ViewOnCanvas v(0, 0, 200, 100);
    ASSERT_EQ(v.Layout(Chapter().Stored(0x01, 0, "abcd efgh")), 0);
    EXPECT_EQ(v.view->LineCount, 1);
    EXPECT_EQ(ResizeView(v.view, 50, 100), 0);
    EXPECT_EQ(v.view->LineCount, 2);
    EXPECT_EQ(ResizeView(v.view, 0, 100), -5);
    EXPECT_EQ(ResizeView(v.view, 100, -1), -5);
    EXPECT_EQ(v.view->TextArea.Width, 50);
    EXPECT_EQ(ResizeView(nullptr, 10, 10), -1);
}

}   // namespace

// A word wider than the column beside the verse numbers (a narrow window, large letters) is not broken
// while the area can hold it: beside its number it moves to the next line, leaving the number alone,
// and a later line may take the numbers' room, which it leaves empty. Only a word wider than the whole
// area is broken, and then nothing is drawn outside the area or lost.
TEST_F(Layout, AWordWiderThanTheColumnGoesWholeWhereTheAreaHoldsIt) {
    // 90 pixels: the hanging area "a " is 14, the column 76; "bbbbbbbb" is 80.
    struct Case {
        const char* reading;
        std::vector<std::string> rows;
    } cases[] = {
        {"a bbbbbbbb cc", {"", "bbbbbbbb", "cc"}},
        {"a dd bbbbbbbb", {"dd", "bbbbbbbb"}},
        {"a dd ee ff", {"dd ee ff"}},
        {"a bbbbbbbbbb", {"", "bbbbbbb", "bbb"}},   // 100: wider than the area, broken in the column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reading);
        ViewOnCanvas v(0, 0, 90, 100);
        Chapter ch;
        ch.Rtl(0x31, 64, c.reading);
        ASSERT_EQ(v.Layout(ch), 0);
        std::vector<std::string> rows;
        for (int i = 0; i < v.view->LineCount; i++) {
            const LineEntry& row = v.Row(i);
            rows.push_back(RowReading(v.view, row));
            EXPECT_GE(row.X, 0) << i;
            EXPECT_LE(row.X + row.Width + row.Hang, 90) << i;
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(v.Row(0).Hang, 14);
    }
}
