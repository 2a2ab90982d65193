// The selection model EDIT and BIDIEDIT share, through the messages a dialog sends them.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/selection.h"

// Each case starts from its own selection in a 10-unit text; EM_SETSEL's ends become anchor and
// caret clamped to 0..10, and EM_GETSEL reports them ordered: 5 and 2 give anchor 5, caret 2, read
// back as 2 and 5.
TEST(EditSelection, SetAndGetSelKeepTheEndsWithinTheText) {
    struct Case {
        const char* what;
        TextSelection before;
        int start, end;   // EM_SETSEL
        int anchor, caret;
    } cases[] = {
        {"a selection as given", {0, 0}, 2, 5, 2, 5},
        {"backwards: the caret at the start", {0, 0}, 5, 2, 5, 2},
        {"a negative end is the text's end", {0, 0}, 3, -1, 3, 10},
        {"past the end is the end", {0, 0}, 4, 99, 4, 10},
        {"below the start is the start", {0, 0}, -5, 3, 0, 3},
        {"start -1: no selection, the caret stays", {2, 7}, -1, 4, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextSelection s = c.before;
        SetSelectionMessage(s, 10, WPARAM(intptr_t(c.start)), LPARAM(c.end));
        EXPECT_EQ(s.anchor, c.anchor);
        EXPECT_EQ(s.caret, c.caret);
        DWORD start = 99, end = 99;
        const LRESULT both = GetSelectionMessage(s, 10, WPARAM(&start), LPARAM(&end));
        EXPECT_EQ(start, DWORD(std::min(c.anchor, c.caret)));
        EXPECT_EQ(end, DWORD(std::max(c.anchor, c.caret)));
        // The return packs the two ends into one LPARAM, start low and end high.
        EXPECT_EQ(both, MAKELPARAM(WORD(start), WORD(end)));
    }
    // The text shrank under the selection: asking for it brings both ends back within it.
    TextSelection s{8, 3};
    DWORD start = 0, end = 0;
    // Reading clamps the stored anchor too: 8 in a 5-unit text becomes 5, so the call changes the
    // selection as well as reporting 3..5.
    GetSelectionMessage(s, 5, WPARAM(&start), LPARAM(&end));
    EXPECT_EQ(start, 3u);
    EXPECT_EQ(end, 5u);
    EXPECT_EQ(s.anchor, 5);
}

TEST(EditSelection, ACaretMoveExtendsOnlyWhenAsked) {
    TextSelection s{2, 2};
    // Extending keeps the anchor at 2 and moves the caret to 6.
    MoveSelectionCaret(s, 6, 10, true);
    EXPECT_TRUE(HasSelection(s));
    EXPECT_EQ(SelectionStart(s), 2);
    EXPECT_EQ(SelectionEnd(s), 6);
    // Without extending, 20 is clamped to the text's 10 and the anchor follows the caret.
    MoveSelectionCaret(s, 20, 10, false);
    EXPECT_FALSE(HasSelection(s));
    EXPECT_EQ(s.caret, 10);
    // -3 clamps to 0 while the anchor stays at 10, so the selection spans 0..10.
    MoveSelectionCaret(s, -3, 10, true);
    EXPECT_EQ(SelectionStart(s), 0);
    EXPECT_EQ(SelectionEnd(s), 10);
}
