/*
 * Reads and moves an edit box's selection and carries it through EM_GETSEL and EM_SETSEL, keeping
 * both ends within the text's length.
 */
#include "platform/selection.h"

#include <algorithm>
#include <cstdint>

int SelectionStart(const TextSelection& s) { return std::min(s.anchor, s.caret); }

int SelectionEnd(const TextSelection& s) { return std::max(s.anchor, s.caret); }

bool HasSelection(const TextSelection& s) { return s.anchor != s.caret; }

void ClampSelection(TextSelection& s, int length) {
    s.anchor = std::clamp(s.anchor, 0, length);
    s.caret = std::clamp(s.caret, 0, length);
}

void MoveSelectionCaret(TextSelection& s, int position, int length, bool extend) {
    s.caret = std::clamp(position, 0, length);
    if (!extend) s.anchor = s.caret;
}

LRESULT GetSelectionMessage(TextSelection& s, int length, WPARAM wParam, LPARAM lParam) {
    ClampSelection(s, length);
    const auto start = DWORD(SelectionStart(s)), end = DWORD(SelectionEnd(s));
    if (wParam) *reinterpret_cast<DWORD*>(wParam) = start;
    if (lParam) *reinterpret_cast<DWORD*>(lParam) = end;
    // Each word of the result holds at most 0xFFFF, so only the DWORDs carry ends past 65535; a
    // selection 70000..70010 returns 0xFFFF in both words.
    return LRESULT(MAKELPARAM(WORD(std::min<DWORD>(start, 0xFFFF)), WORD(std::min<DWORD>(end, 0xFFFF))));
}

void SetSelectionMessage(TextSelection& s, int length, WPARAM wParam, LPARAM lParam) {
    // Both parameters are read as signed 32-bit values, so a -1 start and a negative end are seen
    // as negative.
    const int start = int(int32_t(wParam)), end = int(int32_t(lParam));
    if (start == -1) {
        s.anchor = s.caret;   // no selection, the caret stays
    } else {
        s.anchor = std::clamp(start, 0, length);
        s.caret = end < 0 ? length : std::clamp(end, 0, length);
    }
}
