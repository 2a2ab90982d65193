// The Choose Font dialog. It fills the main window's text area: the font list takes the upper left two
// thirds, the placement buttons and the size list stack on the right, and the preview spans the bottom.
#include "dialogs/font.h"
#include "core/palette.h"
#include "core/strings.h"
#include "book/store.h"
#include "text/coverage.h"
#include "view/view.h"
#include "view/accented.h"
#include "platform/userdata.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace {

constexpr int kEntriesPerBlock = 25;
constexpr int kSizeTextUnits = 16;
constexpr int32_t kSmallestFirstHeight = 20;
constexpr int32_t kLinesPerWindow = 30;   // the first height offered: about a thirtieth of the window
// Good faces for the pointed text, in order of preference, when no face was ever chosen.
constexpr const WCHAR* PreferredFaces[] = {u"Ezra SIL", u"Frank Ruehl CLM", u"David CLM", u"FreeSerif", u"DejaVu Sans"};

// Each open dialog's own state: it lives in the frame of ShowFontDialog and the dialog's user data
// points at it, so nothing of one dialog can be reached, or freed, through another.
struct FontDialogStateRec {
    FontEntry* firstEntry;
    FontEntry** lastLink;   // where the next entry is linked: the head while the list is empty
    FontEntry* nextFree;
    HFONT previewFont;
    int32_t freeCount;         // entries left in the current block
    LOGFONTW previewLogFont;   // zero but for lfHeight and lfFaceName, which follow the lists
    FontSettings* record;
    int32_t previewBase;      // the encoding the preview shows
    uint8_t* previewText;     // the preview as a chapter: the 27 letters, then the book's first verse
    WCHAR previewUnits[28];   // the preview box's text: the 27 letters in the encoding shown
};

FontDialogStateRec* StateOf(HWND dialog) {
    return reinterpret_cast<FontDialogStateRec*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}

// The list and the preview text go; the record being edited stays.
void ResetFontDialogState(FontDialogStateRec* s) {
    free(s->previewText);
    FontSettings* record = s->record;
    *s = FontDialogStateRec{};
    s->record = record;
    s->lastLink = &s->firstEntry;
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
    FontDialogStateRec* s = StateOf(dialog);
    if (!s || !s->previewFont) return;
    SendDlgItemMessageW(dialog, IdPreviewBox, WM_SETFONT, 0, FALSE);
    DeleteObject(s->previewFont);
    s->previewFont = nullptr;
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
    // The line that says what is chosen runs along the top; everything else sits below it.
    int top = 7 + int(tm.tmHeight) + 4;
    MoveWindow(GetDlgItem(dialog, IdChoiceLine), 7, 5, w - 14, int(tm.tmHeight) + 2, TRUE);
    MoveWindow(GetDlgItem(dialog, IdFaceList), 7, top, lw - 7, lh - top, TRUE);
    MoveWindow(GetDlgItem(dialog, IdSizeList), x2, top + 52, w2, lh - top - 52, TRUE);
    MoveWindow(GetDlgItem(dialog, IdPreviewBox), 7, lh, w - 14, h - lh - 14, TRUE);
    MoveWindow(GetDlgItem(dialog, IdBase97), x2, top, w2, bh, TRUE);
    MoveWindow(GetDlgItem(dialog, IdBase128), x2, top, w2, bh, TRUE);
    MoveWindow(GetDlgItem(dialog, IdBase224), x2, top + 17, w2, bh, TRUE);
    MoveWindow(GetDlgItem(dialog, IdBase1488), x2, top + 34, w2, bh, TRUE);
}

// The encoding the buttons say, or the record's when none is set (97 has no button).
int32_t ChosenBase(HWND dialog) {
    if (IsChecked(dialog, IdBase128)) return kBaseHigh;
    if (IsChecked(dialog, IdBase224)) return kBase224;
    if (IsChecked(dialog, IdBase1488)) return kBaseUnicode;
    if (IsChecked(dialog, IdBase97)) return kBaseLatin;
    const FontDialogStateRec* s = StateOf(dialog);
    return s && s->record ? s->record->FontAsciiBase : kBaseUnicode;
}

// Which encodings a face can show, as bits, judged once per list item and kept as its item data.
uintptr_t Coverage(HWND list, int index, const WCHAR* face) {
    auto known = uintptr_t(SendMessageW(list, LB_GETITEMDATA, WPARAM(index), 0));
    if (known & FaceJudged) return known;
    uintptr_t bits = FaceJudged;
    for (int32_t base : {kBaseUnicode, kBaseHigh, kBase224, kBaseLatin})
        if (FaceShowsEncoding(face, base)) bits |= FaceShows(base);
    SendMessageW(list, LB_SETITEMDATA, WPARAM(index), LPARAM(bits));
    return bits;
}

std::u16string ListText(HWND list, int index) {
    LRESULT len = SendMessageW(list, LB_GETTEXTLEN, WPARAM(index), 0);
    if (len < 0) return {};
    std::u16string text(size_t(len) + 1, u'\0');
    SendMessageW(list, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(size_t(len));
    return text;
}

}   // namespace

std::u16string FaceItemText(HWND dialog, int index) {
    HWND list = GetDlgItem(dialog, IdFaceList);
    const std::u16string face = ListText(list, index);
    if (!(Coverage(list, index, face.c_str()) & FaceShows(ChosenBase(dialog)))) return face + UiText(IdsNoHebrewMark);
    if (ChosenBase(dialog) == kBaseUnicode && FaceDrawsMarks(face.c_str())) return face + UiText(IdsDrawsMarksMark);
    return face;
}

namespace {

// A face that cannot show the chosen encoding is drawn grey and says so.
void DrawFaceItem(HWND dialog, const DRAWITEMSTRUCT* item) {
    HWND list = item->hwndItem;
    const int index = int(item->itemID);
    std::u16string face = FaceItemText(dialog, index);
    const bool shows = Coverage(list, index, ListText(list, index).c_str()) & FaceShows(ChosenBase(dialog));
    const bool selected = item->itemState & ODS_SELECTED;
    HDC dc = item->hDC;
    const PaletteRec& colours = Colours();
    HBRUSH back = CreateSolidBrush(selected ? colours.Highlight : colours.Window);
    FillRect(dc, &item->rcItem, back);
    DeleteObject(back);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColour = SetTextColor(dc, selected ? colours.HighlightText
                                          : shows  ? colours.WindowText
                                                   : colours.MutedText);
    DWORD layout = 0;
    GetProcessDefaultLayout(&layout);
    const bool mirrored = layout & LAYOUT_RTL;
    // A face's name reads left to right even in a right-to-left line: brackets and numbers stay in it.
    if (mirrored) {
        const size_t name = size_t(SendMessageW(list, LB_GETTEXTLEN, WPARAM(index), 0));
        face = u"\u202A" + face.substr(0, name) + u"\u202C" + face.substr(name);
    }
    // In a mirrored dialog the list reads from the right, the mark in the interface's language.
    if (mirrored) {
        RECT line{item->rcItem.left, item->rcItem.top, item->rcItem.right - 2, item->rcItem.bottom};
        DrawTextW(dc, face.c_str(), int(face.size()), &line, DT_SINGLELINE | DT_NOPREFIX | DT_RIGHT | DT_RTLREADING);
    } else {
        ExtTextOutW(dc, item->rcItem.left + 2, item->rcItem.top, 0, nullptr, face.c_str(), UINT(face.size()), nullptr);
    }
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
}

// The first verse of the book (a body record of chapter 1), copied with its style and terminator.
size_t FirstVerse(uint8_t** copy) {
    *copy = nullptr;
    uint8_t* chapter = LoadChapter(1, nullptr);
    if (!chapter) return 0;
    size_t size = 0;
    for (const uint8_t* r = chapter; !IsStreamEnd(r); r = NextRecord(r)) {
        if ((RecordStyle(r) & uint8_t(~StyleExtraLine)) != BodyStyle) continue;
        size = size_t(NextRecord(r) - r);
        *copy = static_cast<uint8_t*>(malloc(size));
        if (*copy) memcpy(*copy, r, size);
        else size = 0;
        break;
    }
    free(chapter);
    return size;
}

// The preview as a little chapter: the 27 letters right-aligned with a blank line after them, then the
// first verse as the reader shows it, verse number and all.
uint8_t* MakePreviewText() {
    constexpr uint8_t kLettersStyle = StyleExtraLine | AlignRight | StyleRightToLeft;
    uint8_t* verse = nullptr;
    size_t verseSize = FirstVerse(&verse);
    const size_t lettersSize = 2 + 27 + 1;
    auto* text = static_cast<uint8_t*>(malloc(lettersSize + verseSize + 2));
    if (!text) {
        free(verse);
        return nullptr;
    }
    text[0] = kLettersStyle;
    text[1] = 0;
    for (int i = 0; i < 27; ++i) text[2 + i] = uint8_t(kLastTableCode - i);   // tav on the left, alef on the right
    text[lettersSize - 1] = 0;
    if (verseSize) memcpy(text + lettersSize, verse, verseSize);
    text[lettersSize + verseSize] = 0;
    text[lettersSize + verseSize + 1] = 0;
    free(verse);
    return text;
}

// Draws the preview through the reader's own view, so the points sit where the reader will put them.
// Conversion reads the encoding from AppState; for the length of this paint it is the preview's.
void DrawPreview(HWND dialog, const DRAWITEMSTRUCT* item) {
    FontDialogStateRec* state = StateOf(dialog);
    if (!state) return;
    FontDialogStateRec& s = *state;
    HDC dc = item->hDC;
    RECT frame = item->rcItem;
    HBRUSH page = CreateSolidBrush(Colours().Page);
    FillRect(dc, &frame, page);
    DeleteObject(page);
    HPEN pen = CreatePen(PS_SOLID, 0, Colours().Frame);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, frame.left, frame.top, frame.right, frame.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    if (!s.previewText) s.previewText = MakePreviewText();
    if (!s.previewText) return;
    size_t size = 0;
    for (const uint8_t* r = s.previewText; !IsStreamEnd(r); r = NextRecord(r))
        size = size_t(NextRecord(r) - s.previewText);
    auto* text = static_cast<uint8_t*>(malloc(size + 2));
    if (!text) return;
    memcpy(text, s.previewText, size);
    text[size] = text[size + 1] = 0;

    FontSettings font{};
    std::copy_n(s.previewLogFont.lfFaceName, LF_FACESIZE, font.FaceName);
    font.FaceName[kFaceNameUnits - 1] = 0;
    font.Height = s.previewLogFont.lfHeight;
    font.FontAsciiBase = s.previewBase;
    RECT area{frame.left + 4, frame.top + 3, frame.right - 4, frame.bottom - 3};
    ReadingView* view = CreateView(dc, &area, &font, 16);
    if (!view) {
        free(text);
        return;
    }
    const int32_t kept = AppState.Font.FontAsciiBase;
    AppState.Font.FontAsciiBase = s.previewBase;
    if (LayoutChapter(view, text, 1) == ViewOk) PaintView(view, 1);
    AppState.Font.FontAsciiBase = kept;
    FreeView(view, 1);
}

// The first good Hebrew face installed: one of the preferred faces, else the first enumerated face that
// can show the pointed text. Empty when there is none.
std::u16string FirstGoodHebrewFace(const FontDialogStateRec& s) {
    auto installed = [&s](const WCHAR* face) {
        for (const FontEntry* e = s.firstEntry; e; e = e->next)
            if (std::u16string(e->face) == face) return e->charset == HEBREW_CHARSET;
        return false;
    };
    // A face that draws the cantillation marks first, so they can be shown without choosing again.
    for (const WCHAR* face : PreferredFaces)
        if (installed(face) && FaceShowsEncoding(face, kBaseUnicode) && FaceDrawsMarks(face)) return face;
    for (const FontEntry* e = s.firstEntry; e; e = e->next)
        if (e->charset == HEBREW_CHARSET && FaceShowsEncoding(e->face, kBaseUnicode) && FaceDrawsMarks(e->face))
            return e->face;
    for (const WCHAR* face : PreferredFaces)
        if (installed(face) && FaceShowsEncoding(face, kBaseUnicode)) return face;
    for (const FontEntry* e = s.firstEntry; e; e = e->next)
        if (e->charset == HEBREW_CHARSET && FaceShowsEncoding(e->face, kBaseUnicode)) return e->face;
    return {};
}

// The offered height nearest to a thirtieth of the window, at least 20.
int32_t FirstHeight() {
    const int32_t want = std::max(kSmallestFirstHeight, AppState.ClientHeight / kLinesPerWindow);
    int32_t best = FontDialogSizes[0];
    for (int32_t size : FontDialogSizes)
        if (std::abs(size - want) < std::abs(best - want)) best = size;
    return best;
}

// Nothing chosen yet: a good Hebrew face and height go into the record at once, so Cancel keeps them too.
// Without any, the dialog says which packages bring one as soon as it shows.
void ChooseFirstFont(HWND dialog, FontSettings* record) {
    const FontDialogStateRec* s = StateOf(dialog);
    std::u16string face = s ? FirstGoodHebrewFace(*s) : std::u16string();
    if (face.empty()) {
        PostMessageW(dialog, MsgNoHebrewFont, 0, 0);
        return;
    }
    size_t n = std::min<size_t>(face.size(), kFaceNameUnits - 1);
    std::copy_n(face.data(), n, record->FaceName);
    record->FaceName[n] = 0;
    if (record->Height == 0) record->Height = FirstHeight();
    record->FontAsciiBase = kBaseUnicode;
}

std::u16string EncodingName(int32_t base) {
    switch (base) {
    case kBaseHigh: return UiText(IdsEncodingHigh);
    case kBase224: return UiText(IdsEncoding224);
    case kBaseLatin: return UiText(IdsEncodingLatin);
    default: return UiText(IdsEncodingUnicode);
    }
}

// The face and encoding OK would take. A face that cannot show the text is refused and the list goes back
// to the font in use; a legacy encoding for a face with real Hebrew letters asks first. True to accept.
bool ConfirmChoice(HWND dialog) {
    const FontDialogStateRec* s = StateOf(dialog);
    FontSettings* record = s ? s->record : nullptr;
    WCHAR face[LF_FACESIZE] = {};
    if (!SelectedText(dialog, IdFaceList, face, LF_FACESIZE) && record)
        std::copy_n(record->FaceName, LF_FACESIZE, face);
    if (!face[0]) return true;
    const int32_t base = ChosenBase(dialog);
    if (!FaceShowsEncoding(face, base)) {
        std::u16string kept = record && record->FaceName[0] ? record->FaceName : UiText(IdsDefaultFace);
        std::u16string why =
            base == kBaseUnicode ? UiText(IdsFontLacksHebrew) : UiFormat(IdsFontLacksCodes, {EncodingName(base)});
        std::u16string text = UiFormat(IdsFontRefused, {face, why, kept});
        MessageBoxW(dialog, text.c_str(), UiText(IdsFontCaption), MB_OK | MB_ICONWARNING);
        if (record && record->FaceName[0])
            SendDlgItemMessageW(dialog, IdFaceList, LB_SELECTSTRING, WPARAM(-1),
                                reinterpret_cast<LPARAM>(record->FaceName));
        else SendDlgItemMessageW(dialog, IdFaceList, LB_SETCURSEL, WPARAM(-1), 0);
        UpdateFontChoice(dialog, 0);
        return false;
    }
    if (base != kBaseUnicode && FaceShowsEncoding(face, kBaseUnicode)) {
        std::u16string text = UiFormat(IdsFontLegacyAsk, {face, EncodingName(base)});
        return MessageBoxW(dialog, text.c_str(), UiText(IdsFontCaption), MB_OKCANCEL | MB_ICONWARNING) == IDOK;
    }
    return true;
}

}   // namespace

void WritePreview(HWND dialog, int32_t base) {
    FontDialogStateRec* s = StateOf(dialog);
    if (!s) return;
    for (int i = 0; i < 27; ++i) s->previewUnits[i] = WCHAR(base + 26 - i);
    s->previewUnits[27] = 0;
    s->previewBase = base;
    SetDlgItemTextW(dialog, IdPreviewBox, s->previewUnits);
    InvalidateRect(GetDlgItem(dialog, IdPreviewBox), nullptr, TRUE);
    // The list marks the faces that cannot show this encoding.
    InvalidateRect(GetDlgItem(dialog, IdFaceList), nullptr, TRUE);
}

int EnumFontsProc(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD, LPARAM dialog) {
    FontDialogStateRec* state = StateOf(reinterpret_cast<HWND>(dialog));
    if (!state) return 0;
    FontDialogStateRec& s = *state;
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

void FreeFontList(HWND dialog) {
    FontDialogStateRec* s = StateOf(dialog);
    if (!s) return;
    FontEntry* e = s->firstEntry;
    while (e) {
        // e starts a block: the next block starts at the next entry marked so.
        FontEntry* next = e->next;
        while (next && !next->blockStart) next = next->next;
        free(e);
        e = next;
    }
    ResetFontDialogState(s);
}

void InitFontDialog(HWND dialog, FontSettings* record) {
    HWND parent = GetParent(dialog);
    HDC dc = GetDC(parent);
    MoveWindow(dialog, 0, 0, AppState.ClientWidth, AppState.ClientHeight, FALSE);
    FontDialogStateRec* s = StateOf(dialog);
    if (!s) {
        ReleaseDC(parent, dc);
        return;
    }
    ResetFontDialogState(s);
    s->record = record;
    if (record->FontAsciiBase == 0) record->FontAsciiBase = kBaseUnicode;
    WritePreview(dialog, record->FontAsciiBase);
    if (int button = ButtonOfBase(record->FontAsciiBase)) SetChecked(dialog, button, true);
    EnumFontsW(dc, nullptr, EnumFontsProc, reinterpret_cast<LPARAM>(dialog));
    ReleaseDC(parent, dc);
    if (record->FaceName[0] == 0) {
        ChooseFirstFont(dialog, record);
        if (record->FontAsciiBase == kBaseUnicode && !IsChecked(dialog, IdBase1488)) {
            for (int id : {IdBase97, IdBase128, IdBase224}) SetChecked(dialog, id, false);
            SetChecked(dialog, IdBase1488, true);
            WritePreview(dialog, kBaseUnicode);
        }
    }

    SendDlgItemMessageW(dialog, IdFaceList, LB_RESETCONTENT, 0, 0);
    for (FontEntry* e = s->firstEntry; e; e = e->next)
        SendDlgItemMessageW(dialog, IdFaceList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e->face));
    SendDlgItemMessageW(dialog, IdFaceList, LB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(record->FaceName));
    FillSizeList(dialog, record->Height);
    // The list tells the dialog it has the focus, which builds the preview font.
    SetFocus(GetDlgItem(dialog, IdFaceList));
}

void UpdateFontChoice(HWND dialog, int flags) {
    FontDialogStateRec* state = StateOf(dialog);
    if (!state) return;
    FontDialogStateRec& s = *state;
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
    case WM_INITDIALOG: {
        SetWindowLongPtrW(dialog, GWLP_USERDATA, lp);
        const FontDialogStateRec* s = StateOf(dialog);
        if (s) InitFontDialog(dialog, s->record);
        return FALSE;
    }
    case WM_SIZE: LayoutFontDialog(dialog, LOWORD(lp), HIWORD(lp)); return FALSE;
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case IDOK:
            if (!ConfirmChoice(dialog)) return TRUE;   // the dialog stays open
            UpdateFontChoice(dialog, AcceptChoice);
            FreeFontList(dialog);
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            DeletePreviewFont(dialog);
            FreeFontList(dialog);
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case IdFaceList:
        case IdSizeList: UpdateFontChoice(dialog, ListNotified); return FALSE;
        case IdBase128:
            WritePreview(dialog, kBaseHigh);
            UpdateFontChoice(dialog, 0);
            return FALSE;
        case IdBase224:
            WritePreview(dialog, kBase224);
            UpdateFontChoice(dialog, 0);
            return FALSE;
        case IdBase1488:
            WritePreview(dialog, kBaseUnicode);
            UpdateFontChoice(dialog, 0);
            return FALSE;
        case IdBase97:
            WritePreview(dialog, kBaseLatin);
            UpdateFontChoice(dialog, 0);
            return FALSE;
        default: return FALSE;
        }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        if (item->CtlID == UINT(IdFaceList)) DrawFaceItem(dialog, item);
        else if (item->CtlID == UINT(IdPreviewBox)) DrawPreview(dialog, item);
        return TRUE;
    }
    case MsgNoHebrewFont:
        MessageBoxW(dialog, UiText(IdsNoHebrewFont), UiText(IdsFontCaption), MB_OK | MB_ICONWARNING);
        return TRUE;
    case WM_DESTROY: DeletePreviewFont(dialog); return TRUE;
    default: return FALSE;
    }
}

INT_PTR ShowFontDialog(HWND owner, FontSettings* font) {
    FontDialogStateRec state{};
    state.record = font;
    state.lastLink = &state.firstEntry;
    INT_PTR result = RunDialog(FontDialogTemplate, owner, FontDialogProc, reinterpret_cast<LPARAM>(&state));
    // A dialog that ended without OK or Cancel (its owner went away) leaves its list behind.
    for (FontEntry* e = state.firstEntry; e;) {
        FontEntry* next = e->next;
        while (next && !next->blockStart) next = next->next;
        free(e);
        e = next;
    }
    free(state.previewText);
    return result == IDOK ? IDOK : IDCANCEL;
}
