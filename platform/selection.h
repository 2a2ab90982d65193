// The selection of an edit box, one model for EDIT and BIDIEDIT: two positions in UTF-16 units of the
// text, the fixed end and the moving end, where the caret stands.
#pragma once
#include "platform/types.h"

struct TextSelection {
    int anchor = 0;   // the fixed end
    int caret = 0;    // the moving end, where the caret stands
};

int SelectionStart(const TextSelection& s);
int SelectionEnd(const TextSelection& s);
bool HasSelection(const TextSelection& s);
// Both ends within a text of `length` units (the text may have changed under them).
void ClampSelection(TextSelection& s, int length);
// The caret to a position within the text; with `extend` the selection follows it, else it is gone.
void MoveSelectionCaret(TextSelection& s, int position, int length, bool extend);
// EM_GETSEL: the ends, clamped, into the DWORDs wParam and lParam point at (when given), and both in the
// result's words.
LRESULT GetSelectionMessage(TextSelection& s, int length, WPARAM wParam, LPARAM lParam);
// EM_SETSEL: a start of -1 drops the selection where the caret stands; a negative end is the text's end.
void SetSelectionMessage(TextSelection& s, int length, WPARAM wParam, LPARAM lParam);
