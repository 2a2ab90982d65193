// The Go To dialog. The box starts with the current book and chapter, selected: typing replaces it, and
// End keeps it for a verse to be added.
#include "dialogs/goto.h"
#include "core/strings.h"
#include "platform/platform.h"
#include "platform/userdata.h"
#include "book/reference.h"

namespace {

// Each dialog's own: in the frame of ShowGoToDialog, found through the dialog's user data.
struct GoToStateRec {
    ReferenceRec* Result;
};

GoToStateRec* StateOf(HWND dialog) { return reinterpret_cast<GoToStateRec*>(GetWindowLongPtrW(dialog, GWLP_USERDATA)); }

void SelectBox(HWND dialog) {
    HWND box = GetDlgItem(dialog, IdReferenceBox);
    SetFocus(box);
    SendMessageW(box, EM_SETSEL, 0, -1);
}

void InitGoTo(HWND dialog) {
    SendDlgItemMessageW(dialog, IdReferenceBox, EM_LIMITTEXT, kReferenceLimit, 0);
    BookIndex index;
    WCHAR here[2 * kBookNameUnits] = {};
    if (LoadBookIndex(&index)) DescribeChapter(&index, AppState.CurrentChapter, here, 2 * kBookNameUnits);
    SetDlgItemTextW(dialog, IdReferenceBox, here);
    SelectBox(dialog);
}

// OK: the reference is looked up; a wrong one is named in a box and the dialog stays.
void TryReference(HWND dialog) {
    WCHAR text[kReferenceLimit + 1] = {};
    GetDlgItemTextW(dialog, IdReferenceBox, text, kReferenceLimit + 1);
    ReferenceRec found;
    if (LookUpReference(text, AppState.CurrentChapter, &found) == ReferenceOk) {
        if (GoToStateRec* state = StateOf(dialog)) *state->Result = found;
        EndDialog(dialog, IDOK);
        return;
    }
    MessageBoxW(dialog, found.Message, UiText(IdsGoToCaption), MB_OK | MB_ICONWARNING);
    SelectBox(dialog);
}

}   // namespace

INT_PTR GoToDialogProc(HWND dialog, UINT message, WPARAM wp, LPARAM lp) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, GWLP_USERDATA, lp);
        InitGoTo(dialog);
        return FALSE;   // the focus is set
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case IDOK: TryReference(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

INT_PTR ShowGoToDialog(HWND owner, ReferenceRec* reference) {
    GoToStateRec state{reference};
    const INT_PTR result = RunDialog(GoToDialogTemplate, owner, GoToDialogProc, reinterpret_cast<LPARAM>(&state));
    return result == IDOK ? IDOK : IDCANCEL;
}
