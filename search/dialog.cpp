// The Search dialog. The box holds the pattern in stored order, leftmost glyph first, like the book's
// text: keys insert each letter to the left of the one before, and OK turns the box into the pattern.
#include "search/dialog.h"
#include "platform/accessible.h"
#include <cstdlib>
#include <cstring>
#include <string>
#include "core/state.h"
#include "core/strings.h"
#include "platform/userdata.h"
#include "search/findnext.h"
#include "search/hitlist.h"
#include "search/keyboard.h"
#include "text/bookcode.h"
#include "view/view.h"

namespace {

// Each dialog's own: in the frame of ShowSearchDialog, found through the dialog's user data.
struct SearchDialogStateRec {
    HFONT SearchEditFont;
    int32_t DialogBaseX;
    int32_t DialogBaseY;
};

SearchDialogStateRec* StateOf(HWND dialog) {
    return reinterpret_cast<SearchDialogStateRec*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}

void OpenSearchDialog(HWND dialog) {
    SearchDialogStateRec* state = StateOf(dialog);
    if (!state) return;
    HWND box = GetDlgItem(dialog, kSearchBoxId);
    WCHAR* units = PatternToUnits(AppState.SearchPattern);

    const LONG base = GetDialogBaseUnits();
    state->DialogBaseX = LOWORD(DWORD(base));
    state->DialogBaseY = HIWORD(DWORD(base));

    const FontSettings& font = AppState.View ? AppState.View->Font : AppState.Font;
    LOGFONTW lf{};
    lf.lfHeight = font.Height;
    memcpy(lf.lfFaceName, font.FaceName, sizeof lf.lfFaceName);
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
    state->SearchEditFont = CreateFontIndirectW(&lf);
    SendMessageW(box, WM_SETFONT, WPARAM(state->SearchEditFont), TRUE);

    LimitPatternBox(box);
    SetWindowTextW(box, units ? units : u"");
    free(units);
}

void AcceptSearch(HWND dialog) {
    ToBookCode(PatternBoxText(GetDlgItem(dialog, kSearchBoxId)).c_str());   // the new pattern stays, found or not
    if (AppState.SearchPattern[0] == 0 || FindNext(dialog) == 1) {
        EndDialog(dialog, IDOK);
        return;
    }
    SendDlgItemMessageW(dialog, kSearchBoxId, EM_SETSEL, 0, -1);   // "Not Found!": ready for retyping
}

// The box's text as a pattern, without touching SearchPattern.
void TypedPattern(HWND dialog, uint8_t* pattern) {
    MakePattern(PatternBoxText(GetDlgItem(dialog, kSearchBoxId)).c_str(), AppState.Font.FontAsciiBase, pattern);
}

// Find All: the list opens beside the text with the box's pattern; the dialog's work is done.
void FindAllFromDialog(HWND dialog) {
    uint8_t pattern[kPatternBytes] = {};
    TypedPattern(dialog, pattern);
    OpenHitList(AppState.MainWindow, pattern);
    EndDialog(dialog, kSearchFindAll);
}

// A key of the picture: its rectangle in the picture's pixels.
RECT KeyRect(int row, int column) {
    if (row < kKeyRows)
        return RECT{column * kKeyWidth + 1, row * kKeyHeight + 1, (column + 1) * kKeyWidth, (row + 1) * kKeyHeight};
    return RECT{kSpaceFirstColumn * kKeyWidth + 1, row * kKeyHeight + 1, (kSpaceLastColumn + 1) * kKeyWidth,
                kKeyboardHeight};
}

// For a screen reader the keyboard is a group of buttons, each named by the letter it types, in the
// order of the alphabet; pressing one taps it.
void DescribeKeyboard(HWND dialog, const SearchDialogStateRec& state, ACCINFO* info) {
    // Where the picture stands (a mirrored dialog places it from the right).
    POINT origin{kKeyboardDialogX * state.DialogBaseX / 4, kKeyboardDialogY * state.DialogBaseY / 8};
    if (HWND picture = GetDlgItem(dialog, kKeyboardPictureId)) {
        origin = POINT{0, 0};
        MapWindowPoints(picture, dialog, &origin, 1);
    }
    const int left = int(origin.x), top = int(origin.y);
    ACCELEMENT group;
    group.role = ROLE_SYSTEM_GROUPING;
    group.name = UiText(IdsNameKeyboard);
    group.rect = RECT{left, top, left + kKeyboardWidth, top + kKeyboardHeight};
    info->parts.push_back(group);
    for (int position = 1; position <= kKeyPositions + 1; ++position) {
        const int key = position % (kKeyPositions + 1);   // the letters in order, then the space bar
        for (int row = 0; row <= kKeyRows; ++row)
            for (int column = 0; column < kKeyColumns; ++column) {
                const RECT r = KeyRect(row, column);
                if (KeyAtPixel(r.left, r.top) != key || (row == kKeyRows && column != kSpaceFirstColumn)) continue;
                ACCELEMENT button;
                button.role = ROLE_SYSTEM_PUSHBUTTON;
                button.parent = 0;
                button.name = key == 0 ? std::u16string(UiText(IdsNameSpace))
                                       : std::u16string(1, char16_t(0x05D0 + (KeyCode(key) - 'a')));
                button.rect = RECT{left + r.left, top + r.top, left + r.right, top + r.bottom};
                info->parts.push_back(button);
            }
    }
    // Then the fourth row's other keys, from the right as the letters run, each named by what it does.
    for (int column = kKeyColumns - 1; column >= 0; --column) {
        const int key = FourthRowKey(column);
        if (key < 0) continue;
        const RECT r{column * kKeyWidth + 1, kKeyRows * kKeyHeight + 1, (column + 1) * kKeyWidth,
                     (kKeyRows + 1) * kKeyHeight};
        ACCELEMENT button;
        button.role = ROLE_SYSTEM_PUSHBUTTON;
        button.parent = 0;
        button.name = UiText(key == kEraseKey    ? IdsNameErase
                             : key == kMaqafKey  ? IdsNameMaqaf
                             : key == kAnyOneKey ? IdsNameAnyLetter
                                                 : IdsNameAnyLetters);
        button.rect = RECT{left + r.left, top + r.top, left + r.right, top + r.bottom};
        info->parts.push_back(button);
    }
}

}   // namespace

INT_PTR ShowSearchDialog(HWND owner) {
    SearchDialogStateRec state{};
    return RunDialog(kSearchDialogTemplate, owner, SearchDialogProc, reinterpret_cast<LPARAM>(&state));
}

INT_PTR SearchDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
        OpenSearchDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            AcceptSearch(dialog);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        if (LOWORD(wParam) == kFindAllButtonId) {
            FindAllFromDialog(dialog);
            return TRUE;
        }
        if (LOWORD(wParam) == kSearchBoxId && HIWORD(wParam) == EN_CHANGE) {
            ShowLatinKeysAsHebrew(GetDlgItem(dialog, kSearchBoxId));
            if (!HitListIsOpen()) return TRUE;
            uint8_t pattern[kPatternBytes] = {};   // an open list follows the typing
            TypedPattern(dialog, pattern);
            SetHitListPattern(pattern);
            return TRUE;
        }
        return FALSE;
    case WM_LBUTTONDOWN: return HitKeyboard(dialog, LOWORD(lParam), HIWORD(lParam));
    case WM_GETOBJECT:
        if (const SearchDialogStateRec* state = StateOf(dialog)) {
            DescribeKeyboard(dialog, *state, reinterpret_cast<ACCINFO*>(lParam));
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        if (SearchDialogStateRec* state = StateOf(dialog); state && state->SearchEditFont) {
            DeleteObject(state->SearchEditFont);
            state->SearchEditFont = nullptr;
        }
        return TRUE;
    default: return FALSE;
    }
}

INT_PTR HitKeyboard(HWND dialog, int x, int y) {
    const SearchDialogStateRec* state = StateOf(dialog);
    if (!state) return 1;
    // The picture's own pixels: a mirrored dialog places it from the right, but never flips it.
    POINT at{x - kKeyboardDialogX * state->DialogBaseX / 4, y - kKeyboardDialogY * state->DialogBaseY / 8};
    if (HWND picture = GetDlgItem(dialog, kKeyboardPictureId)) {
        at = POINT{x, y};
        MapWindowPoints(dialog, picture, &at, 1);
    }
    const int position = KeyAtPixel(int(at.x), int(at.y));
    if (position < 0) return 1;
    InsertKey(dialog, position);
    return 0;
}

// The erase key takes away the selection, or else the character right of the caret: the one typed last,
// since each goes to the left of the one before. The caret stays where the next key types.
static void EraseKey(HWND box) {
    DWORD start = 0, end = 0;
    SendMessageW(box, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    if (start == end) SendMessageW(box, EM_SETSEL, WPARAM(start), LPARAM(start + 1));
    SendMessageW(box, EM_REPLACESEL, TRUE, LPARAM(u""));
}

void InsertKey(HWND dialog, int position) {
    HWND box = GetDlgItem(dialog, kSearchBoxId);
    if (!box || position < 0 || position > kLastKey) return;
    if (position == kEraseKey) {
        EraseKey(box);
        return;
    }
    WCHAR unit = u' ';
    if (position > kKeyPositions) unit = FourthRowCharacter(position);
    else if (position > 0) unit = WCHAR(AppState.Font.FontAsciiBase + (KeyCode(position) - 'a'));
    const WCHAR key[2] = {unit, 0};
    SendMessageW(box, EM_REPLACESEL, TRUE, LPARAM(key));
    // The selection start now lies just after the new character; the caret goes to its left.
    DWORD start = 0;
    SendMessageW(box, EM_GETSEL, WPARAM(&start), 0);
    const int caret = int(start) - 1;
    SendMessageW(box, EM_SETSEL, WPARAM(caret), LPARAM(caret));
}
