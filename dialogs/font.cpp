// The Choose Font dialog. It fills the main window's text area: the font list takes the upper left two
// thirds, the placement buttons and the size list stack on the right, and the preview spans the bottom.
#include "dialogs/font.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {

constexpr int kEntriesPerBlock = 25;
constexpr int kSizeTextUnits = 16;

// One dialog at a time.
struct FontDialogStateRec {
    FontEntry* firstEntry;
    FontEntry** lastLink;    // where the next entry is linked: the head while the list is empty
    FontEntry* nextFree;
    HFONT previewFont;
    int32_t freeCount;       // entries left in the current block
    LOGFONTW previewLogFont; // zero but for lfHeight and lfFaceName, which follow the lists
    FontSettings* record;
};
FontDialogStateRec FontDialogState;

WCHAR PreviewText[28];

void ResetFontDialogState() {
    FontDialogState = FontDialogStateRec{};
    FontDialogState.lastLink = &FontDialogState.firstEntry;
}

bool IsChecked(HWND dialog, int id) { return SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }
void SetChecked(HWND dialog, int id, bool on) {
    SendDlgItemMessageW(dialog, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

int ButtonOfBase(int32_t base) {
    switch (base) {
    case kBaseLatin: return IdBase97;
    case kBaseHigh: return IdBase128;
    case kBase224: return IdBase224;
    case kBaseUnicode: return IdBase1488;
    default: return 0;
    }
}

// The preview box lets go of the font before it is deleted, so it never holds a dead handle.
void DeletePreviewFont(HWND dialog) {
    if (!FontDialogState.previewFont) return;
    SendDlgItemMessageW(dialog, IdPreviewBox, WM_SETFONT, 0, FALSE);
    DeleteObject(FontDialogState.previewFont);
    FontDialogState.previewFont = nullptr;
}

void DecimalText(int32_t value, WCHAR* out) {
    char digits[kSizeTextUnits];
    int n = snprintf(digits, sizeof digits, "%d", int(value));
    for (int i = 0; i <= n; ++i) out[i] = WCHAR(digits[i]);
}

// The selected item's text, cut to fit `max` units with the terminator.
bool SelectedText(HWND dialog, int id, WCHAR* out, int max) {
    LRESULT sel = SendDlgItemMessageW(dialog, id, LB_GETCURSEL, 0, 0);
    if (sel == LB_ERR) return false;
    LRESULT len = SendDlgItemMessageW(dialog, id, LB_GETTEXTLEN, WPARAM(sel), 0);
    if (len < 0) return false;
    auto* text = static_cast<WCHAR*>(calloc(size_t(len) + 1, sizeof(WCHAR)));
    if (!text) return false;
    SendDlgItemMessageW(dialog, id, LB_GETTEXT, WPARAM(sel), reinterpret_cast<LPARAM>(text));
    int n = std::min<int>(int(len), max - 1);
    std::copy_n(text, n, out);
    out[n] = 0;
    free(text);
    return true;
}

void FillSizeList(HWND dialog, int32_t height) {
    SendDlgItemMessageW(dialog, IdSizeList, LB_RESETCONTENT, 0, 0);
    WCHAR text[kSizeTextUnits];
    for (size_t i = 0; i < std::size(FontDialogSizes); ++i) {
        int32_t b = FontDialogSizes[i];
        if (height != 0 && height < b && (i == 0 || FontDialogSizes[i - 1] < height)) {
            DecimalText(height, text);
            SendDlgItemMessageW(dialog, IdSizeList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        }
        DecimalText(b, text);
        SendDlgItemMessageW(dialog, IdSizeList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    if (height != 0) {
        DecimalText(height, text);
        SendDlgItemMessageW(dialog, IdSizeList, LB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(text));
    }
}

// Pixel layout from the client size. The buttons are as tall as the dialog font's cell, within the 17
// pixels between their tops, so their labels are not cut.
void LayoutFontDialog(HWND dialog, int w, int h) {
    int lw = (2 * w - 28) / 3, lh = (2 * h - 28) / 3;
    int x2 = lw + 7, w2 = w - 14 - lw;
    HDC dc = GetDC(dialog);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    if (old) SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    int bh = std::clamp(int(tm.tmHeight), 10, 17);
    MoveWindow(GetDlgItem(dialog, IdFaceList), 7, 7, lw - 7, lh - 7, TRUE);
    MoveWindow(GetDlgItem(dialog, IdSizeList), x2, 59, w2, lh - 59, TRUE);
    MoveWindow(GetDlgItem(dialog, IdPreviewBox), 7, lh, w - 14, h - lh - 14, TRUE);
    MoveWindow(GetDlgItem(dialog, IdBase97), x2, 7, w2, bh, TRUE);
    MoveWindow(GetDlgItem(dialog, IdBase128), x2, 7, w2, bh, TRUE);
    MoveWindow(GetDlgItem(dialog, IdBase224), x2, 24, w2, bh, TRUE);
    MoveWindow(GetDlgItem(dialog, IdBase1488), x2, 41, w2, bh, TRUE);
}

}  // namespace

void WritePreview(HWND dialog, int32_t base) {
    for (int i = 0; i < 27; ++i) PreviewText[i] = WCHAR(base + 26 - i);
    PreviewText[27] = 0;
    SetDlgItemTextW(dialog, IdPreviewBox, PreviewText);
}

int EnumFontsProc(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD, LPARAM) {
    FontDialogStateRec& s = FontDialogState;
    if (s.freeCount == 0) {
        auto* block = static_cast<FontEntry*>(calloc(kEntriesPerBlock, sizeof(FontEntry)));
        if (!block) {
            s.nextFree = nullptr;
            return 0;
        }
        s.nextFree = block;
        s.freeCount = kEntriesPerBlock;
        block->blockStart = 1;
    }
    FontEntry* entry = s.nextFree++;
    --s.freeCount;
    std::copy_n(font->lfFaceName, LF_FACESIZE, entry->face);
    entry->face[LF_FACESIZE - 1] = 0;
    entry->charset = metrics->tmCharSet;
    *s.lastLink = entry;
    s.lastLink = &entry->next;
    return 1;
}

void FreeFontList() {
    FontEntry* e = FontDialogState.firstEntry;
    while (e) {
        // e starts a block: the next block starts at the next entry marked so.
        FontEntry* next = e->next;
        while (next && !next->blockStart) next = next->next;
        free(e);
        e = next;
    }
    ResetFontDialogState();
}

void InitFontDialog(HWND dialog, FontSettings* record) {
    HWND parent = GetParent(dialog);
    HDC dc = GetDC(parent);
    MoveWindow(dialog, 0, 0, AppState.ClientWidth, AppState.ClientHeight, FALSE);
    ResetFontDialogState();
    FontDialogState.record = record;
    if (record->FontAsciiBase == 0) record->FontAsciiBase = kBaseUnicode;
    WritePreview(dialog, record->FontAsciiBase);
    if (int button = ButtonOfBase(record->FontAsciiBase)) SetChecked(dialog, button, true);
    EnumFontsW(dc, nullptr, EnumFontsProc, 0);
    ReleaseDC(parent, dc);

    SendDlgItemMessageW(dialog, IdFaceList, LB_RESETCONTENT, 0, 0);
    for (FontEntry* e = FontDialogState.firstEntry; e; e = e->next)
        SendDlgItemMessageW(dialog, IdFaceList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e->face));
    SendDlgItemMessageW(dialog, IdFaceList, LB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(record->FaceName));
    FillSizeList(dialog, record->Height);
    // The list tells the dialog it has the focus, which builds the preview font.
    SetFocus(GetDlgItem(dialog, IdFaceList));
}

void UpdateFontChoice(HWND dialog, int flags) {
    FontDialogStateRec& s = FontDialogState;
    LOGFONTW& lf = s.previewLogFont;
    SelectedText(dialog, IdFaceList, lf.lfFaceName, LF_FACESIZE);
    WCHAR size[kSizeTextUnits];
    if (SelectedText(dialog, IdSizeList, size, kSizeTextUnits)) {
        int32_t value = 0;
        for (const WCHAR* u = size; *u; ++u) value = value * 10 + (*u - u'0');
        lf.lfHeight = value;
    }
    DeletePreviewFont(dialog);

    if ((flags & ListNotified) && lf.lfFaceName[0]) {
        const FontEntry* e = s.firstEntry;
        while (e && std::u16string(e->face) != std::u16string(lf.lfFaceName)) e = e->next;
        if (e && e->charset == HEBREW_CHARSET && !IsChecked(dialog, IdBase1488)) {
            SetChecked(dialog, IdBase128, false);
            SetChecked(dialog, IdBase224, false);
            SetChecked(dialog, IdBase97, false);
            SetChecked(dialog, IdBase1488, true);
            if (!(flags & AcceptChoice)) WritePreview(dialog, kBaseUnicode);
        }
    }

    if (flags & AcceptChoice) {
        FontSettings* record = s.record;
        if (!record) return;
        if (lf.lfHeight != 0) record->Height = lf.lfHeight;
        if (IsChecked(dialog, IdBase224)) record->FontAsciiBase = kBase224;
        if (IsChecked(dialog, IdBase128)) record->FontAsciiBase = kBaseHigh;
        else if (IsChecked(dialog, IdBase97)) record->FontAsciiBase = kBaseLatin;
        else if (IsChecked(dialog, IdBase1488)) record->FontAsciiBase = kBaseUnicode;
        if (lf.lfFaceName[0]) std::copy_n(lf.lfFaceName, LF_FACESIZE, record->FaceName);
        return;
    }
    s.previewFont = CreateFontIndirectW(&lf);
    if (s.previewFont)
        SendDlgItemMessageW(dialog, IdPreviewBox, WM_SETFONT, reinterpret_cast<WPARAM>(s.previewFont), TRUE);
}

INT_PTR FontDialogProc(HWND dialog, UINT message, WPARAM wp, LPARAM lp) {
    switch (message) {
    case WM_INITDIALOG:
        InitFontDialog(dialog, reinterpret_cast<FontSettings*>(lp));
        return FALSE;
    case WM_SIZE:
        LayoutFontDialog(dialog, LOWORD(lp), HIWORD(lp));
        return FALSE;
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case IDOK:
            UpdateFontChoice(dialog, AcceptChoice);
            FreeFontList();
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            DeletePreviewFont(dialog);
            FreeFontList();
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case IdFaceList:
        case IdSizeList:
            UpdateFontChoice(dialog, ListNotified);
            return FALSE;
        case IdBase128: WritePreview(dialog, kBaseHigh); UpdateFontChoice(dialog, 0); return FALSE;
        case IdBase224: WritePreview(dialog, kBase224); UpdateFontChoice(dialog, 0); return FALSE;
        case IdBase1488: WritePreview(dialog, kBaseUnicode); UpdateFontChoice(dialog, 0); return FALSE;
        case IdBase97: WritePreview(dialog, kBaseLatin); UpdateFontChoice(dialog, 0); return FALSE;
        default: return FALSE;
        }
    case WM_DESTROY:
        DeletePreviewFont(dialog);
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR ShowFontDialog(HWND owner, FontSettings* font) {
    INT_PTR result = RunDialog(FontDialogTemplate, owner, FontDialogProc, reinterpret_cast<LPARAM>(font));
    // A dialog that ended without OK or Cancel (its owner went away) leaves its list behind.
    if (FontDialogState.firstEntry) FreeFontList();
    return result == IDOK ? IDOK : IDCANCEL;
}
