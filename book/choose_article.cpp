// The Choose Article dialog: one modal dialog without controls; the outline is drawn on its client area
// and scrolled with the dialog's own scroll bar.
#include "book/choose_article.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include "book/bookmarks.h"
#include "core/palette.h"
#include "core/strings.h"
#include "book/outline.h"
#include "book/portions.h"
#include "book/store.h"
#include "platform/accessible.h"
#include "platform/userdata.h"
#include "text/logical.h"

constexpr uint16_t kInitialOutlineLines = 100;

// Each dialog's own: in the frame of ShowChooseArticle, found through the dialog's user data.
struct ChooseArticleStateRec {
    uint16_t Result;
    uint16_t ResultVerse;   // the verse of an aliyah picked in the portions tree, else 0
    uint16_t Verse;         // the reader's verse, whose portion the portions tree starts on
    HWND Dialog;
    HDC Dc;
    RECT TextRect;
    OutlineView* View;
    FontSettings Font;
    int32_t WheelRemainder;   // wheel turns not yet a whole line
    bool Opening;             // the dialog is being sized to the text area for the first time
};
static ChooseArticleStateRec* StateOf(HWND dialog) {
    return reinterpret_cast<ChooseArticleStateRec*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}

// An entry was chosen: a chapter, or an aliyah of the portions tree (its chapter and verse).
static void ChooseEntry(ChooseArticleStateRec& state, HWND dialog, uint16_t id) {
    const VersePlace place = PlaceOfPortionEntry(id);
    state.Result = place.Chapter ? place.Chapter : id;
    state.ResultVerse = place.Chapter ? place.Verse : 0;
    EndDialog(dialog, IDOK);
}

static void UpdateOutlineScrollBar(const ChooseArticleStateRec& state) {
    const OutlineView* view = state.View;
    if (!view) return;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_POS;
    info.nMin = 0;
    info.nMax = view->MaxFirstLine;
    info.nPos = view->FirstLine;
    SetScrollInfo(state.Dialog, SB_VERT, &info, TRUE);
}

static void TakeTextRect(ChooseArticleStateRec& state) { GetClientRect(state.Dialog, &state.TextRect); }

static void NarrowTextRect(ChooseArticleStateRec& state) { state.TextRect.right -= GetSystemMetrics(SM_CXVSCROLL); }

static void InitOutline(ChooseArticleStateRec& state) {
    uint8_t* stream = MergeBookmarksIntoToc(AppendPortionsTree(LoadChapter(TocChapterNumber, nullptr)));
    OutlineView* view = CreateOutlineView(state.Dc, &state.TextRect, &state.Font, kInitialOutlineLines);
    state.View = view;
    // The view takes the stream only from a successful layout on.
    if (!view || LayoutOutline(view, stream) != OutlineDone) free(stream);
    // Both trees open on the reader's place, among its neighbours: the portions tree on the portion and
    // aliyah (without a verse it stays closed), the chapters tree on the chapter.
    int aliyah = 0;
    const int portion = state.Verse ? PortionOfVerse(state.Result, state.Verse, &aliyah) : 0;
    if (portion) OpenOutlineAt(view, PortionEntryId(portion, aliyah));
    OpenOutlineAt(view, state.Result);
    // The current chapter starts chosen, for the keys.
    const int32_t current = ChapterLine(view, state.Result);
    SelectOutlineLine(view, current >= 0 ? current : FirstShownRecord(view));
    UpdateOutlineScrollBar(state);
}

static void ResizeDialogOutline(ChooseArticleStateRec& state, int32_t width, int32_t height) {
    OutlineView* view = state.View;
    TakeTextRect(state);
    ExpansionPair* snapshot = SaveExpansion(view);
    const OutlineMark chosen = MarkSelection(view);
    NarrowTextRect(state);
    ResizeOutline(view, width, height);
    RestoreExpansion(view, snapshot);
    free(snapshot);
    if (view && view->MaxFirstLine == 0) view->FirstLine = 0;
    RestoreSelection(view, chosen);
    // The first sizing shows the current chapter; later ones keep the first line, as the user left it.
    if (view && state.Opening) {
        SelectOutlineLine(view, view->SelectedLine);
        ShowSelectionAmongNeighbours(view);
    }
    // Not yet shown (the move during WM_INITDIALOG): the WM_PAINT of its showing paints it.
    if (IsWindowVisible(state.Dialog)) PaintOutline(view, true);
    UpdateOutlineScrollBar(state);
}

// The table-of-contents record that holds a line's text.
static const uint8_t* TocRecordOf(const OutlineView* view, const OutlineLine& line) {
    for (const uint8_t* r = view->Text; !IsTocEnd(r); r = NextTocRecord(r)) {
        const size_t start = size_t(TocText(r) - view->Text);
        if (line.Offset >= start && line.Offset <= start + strlen(reinterpret_cast<const char*>(TocText(r)))) return r;
    }
    return nullptr;
}

// For a screen reader the outline is a tree (the dialog's first part) of the shown records, each named by
// its text in reading order, at its level, selected, expanded or collapsed as it is; those on screen have
// the place of their lines, where a tap chooses or opens them.
static void DescribeOutline(const ChooseArticleStateRec& state, ACCINFO* info) {
    const HWND dialog = state.Dialog;
    const RECT& area = state.TextRect;
    ACCELEMENT tree;
    tree.role = ROLE_SYSTEM_OUTLINE;
    tree.name = UiText(IdsNameContents);
    tree.state = STATE_SYSTEM_FOCUSABLE | (GetFocus() == dialog ? STATE_SYSTEM_FOCUSED : 0);
    tree.rect = area;
    info->parts.push_back(tree);
    const OutlineView* view = state.View;
    if (!view || !view->Text || !view->Lines) return;
    int32_t shown = 0, y = view->TextArea.Top, room = view->TextArea.Height;
    ACCELEMENT* item = nullptr;
    for (int32_t i = 0; view->Lines[i].Style != 0; ++i) {
        const OutlineLine& line = view->Lines[i];
        if (!(line.Style & TocShown)) continue;
        const bool onScreen = shown++ >= view->FirstLine && room >= line.Height;
        if (RecordStartLine(view, i) == i) {
            const uint8_t* record = TocRecordOf(view, line);
            ACCELEMENT next;
            next.role = ROLE_SYSTEM_OUTLINEITEM;
            next.parent = 0;
            next.level = record ? TocIndentLevel(record) + 1 : 1;
            if (record) {
                const int count = int(strlen(reinterpret_cast<const char*>(TocText(record))));
                std::u16string name(size_t(count) * kLogicalUnitsPerCode + 1, u'\0');
                name.resize(size_t(ToLogicalUnicode(TocText(record), count, true, name.data())));
                // In the contents "-" is a range of chapters ("א-י"), not the maqaf of the verses.
                std::replace(name.begin(), name.end(), u'\u05BE', u'\u2013');
                next.name = name;
            }
            next.state = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
            if (i == view->SelectedLine)
                next.state |= STATE_SYSTEM_SELECTED | (GetFocus() == dialog ? STATE_SYSTEM_FOCUSED : 0);
            if (line.EntryWord & TocSection)
                next.state |= (line.Style & TocExpanded) ? STATE_SYSTEM_EXPANDED : STATE_SYSTEM_COLLAPSED;
            info->parts.push_back(next);
            item = &info->parts.back();
        }
        if (onScreen && item) {
            const RECT r{line.X, y, line.X + line.Width, y + line.Height};
            RECT& at = item->rect;
            at =
                at.right > at.left ? RECT{std::min(at.left, r.left), at.top, std::max(at.right, r.right), r.bottom} : r;
        }
        if (onScreen) {
            y += line.Height;
            room -= line.Height;
        }
    }
}

// Tells a screen reader what a key or a tap changed in the tree: the record chosen, the items a section
// that opened shows, and that items went when one closed. Records are matched in order by name and level
// (a bookmarked chapter is there twice).
static void AnnounceOutline(const ChooseArticleStateRec& state, const ACCINFO& before) {
    const HWND dialog = state.Dialog;
    ACCINFO after;
    DescribeOutline(state, &after);
    size_t from = 1, kept = 1;
    for (size_t i = 1; i < after.parts.size(); ++i) {
        const ACCELEMENT& now = after.parts[i];
        const LONG child = LONG(i) + 1;
        size_t k = from;
        while (k < before.parts.size() && (before.parts[k].name != now.name || before.parts[k].level != now.level)) ++k;
        const ACCELEMENT* was = k < before.parts.size() ? &before.parts[k] : nullptr;
        if (was) {
            from = k + 1;
            ++kept;
        } else {
            NotifyWinEvent(EVENT_OBJECT_CREATE, dialog, OBJID_CLIENT, child);
        }
        if ((now.state & STATE_SYSTEM_SELECTED) && !(was && (was->state & STATE_SYSTEM_SELECTED))) {
            NotifyWinEvent(EVENT_OBJECT_SELECTION, dialog, OBJID_CLIENT, child);
            NotifyWinEvent(EVENT_OBJECT_FOCUS, dialog, OBJID_CLIENT, child);
        }
    }
    if (kept < before.parts.size()) NotifyWinEvent(EVENT_OBJECT_REORDER, dialog, OBJID_CLIENT, 1);
}

// How far a scroll-bar action moves, in shown lines.
static int32_t ScrollDelta(const OutlineView* view, WPARAM wParam) {
    switch (LOWORD(wParam)) {
    case SB_LINEUP: return -1;
    case SB_LINEDOWN: return 1;
    case SB_PAGEUP: return -view->VisibleLines;
    case SB_PAGEDOWN: return view->VisibleLines;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return int16_t(HIWORD(wParam)) - int32_t(view->FirstLine);
    case SB_TOP: return -int32_t(view->FirstLine);
    case SB_BOTTOM: return 1;
    default: return 0;
    }
}

// The keys choose a record (a departure from the device, where they scrolled): Up and Down the next
// shown one, Page Up and Page Down a page of them, Home and End the first and the last. As in a tree read
// from the right, Left opens a header (on an open one it goes to its first child) and Right closes it (on
// anything else it goes to the header above). Enter opens a chapter or opens and closes a header.
static bool OnOutlineKey(ChooseArticleStateRec& state, HWND dialog, WPARAM key) {
    OutlineView* view = state.View;
    if (!view || !view->Lines) return key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT;
    int32_t line = view->SelectedLine;
    const bool header = line >= 0 && (view->Lines[line].EntryWord & TocSection);
    const bool open = header && (view->Lines[line].Style & TocExpanded);
    int32_t target = line;
    switch (key) {
    case VK_UP:
    case VK_DOWN:
        target = line < 0 ? FirstShownRecord(view) : NextShownRecord(view, line, key == VK_UP ? -1 : 1);
        break;
    case VK_PRIOR:
    case VK_NEXT: {
        const int step = key == VK_PRIOR ? -1 : 1;
        const int32_t page = view->VisibleLines > 1 ? view->VisibleLines - 1 : 1;
        if (line < 0) line = FirstShownRecord(view);
        for (int32_t moved = 0, next; moved < page && (next = NextShownRecord(view, line, step)) >= 0; ++moved)
            line = next;
        target = line;
        break;
    }
    case VK_HOME: target = FirstShownRecord(view); break;
    case VK_END: target = LastShownRecord(view); break;
    case VK_LEFT:
        if (header && !open) ToggleSection(view, uint32_t(line));
        else if (open) target = NextShownRecord(view, line, 1);
        break;
    case VK_RIGHT:
        if (open) ToggleSection(view, uint32_t(line));
        else target = ParentRecord(view, line);
        break;
    case VK_RETURN:
        if (line < 0) return true;
        if (!header) {
            ChooseEntry(state, dialog, uint16_t(view->Lines[line].EntryWord & TocIdMask));
            return true;
        }
        ToggleSection(view, uint32_t(line));
        break;
    default: return false;
    }
    SelectOutlineLine(view, target >= 0 ? target : line);
    PaintOutline(view, true);
    UpdateOutlineScrollBar(state);
    return true;
}

INT_PTR ChooseArticleProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
    ChooseArticleStateRec* found = StateOf(dialog);
    if (!found) return FALSE;
    ChooseArticleStateRec& state = *found;
    switch (message) {
    case WM_INITDIALOG:
        state.Dialog = dialog;
        state.Dc = GetDC(dialog);
        TakeTextRect(state);
        NarrowTextRect(state);
        InitOutline(state);
        state.Opening = true;
        MoveWindow(dialog, 0, 0, AppState.ClientWidth, AppState.ClientHeight, FALSE);
        state.Opening = false;
        return FALSE;
    case WM_SIZE: ResizeDialogOutline(state, LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_PAINT: PaintOutline(state.View, true); return 0;
    case WM_ERASEBKGND:
        if (HBRUSH page = CreateSolidBrush(Colours().Page)) {
            FillRect(reinterpret_cast<HDC>(wParam), &state.TextRect, page);
            DeleteObject(page);
        }
        InvalidateRect(dialog, &state.TextRect, FALSE);
        return TRUE;
    case WM_GETDLGCODE:
        // Enter chooses in the outline rather than pressing OK.
        return wParam == VK_RETURN ? DLGC_WANTALLKEYS : 0;
    case WM_KEYDOWN: {
        ACCINFO before;
        DescribeOutline(state, &before);
        const bool used = OnOutlineKey(state, dialog, wParam);
        if (IsWindow(dialog)) AnnounceOutline(state, before);
        return used ? 0 : TRUE;
    }
    case WM_GETOBJECT: DescribeOutline(state, reinterpret_cast<ACCINFO*>(lParam)); return TRUE;
    case WM_MOUSEWHEEL: {
        // Three lines a notch, smaller turns adding up (40 units a line).
        int32_t& rest = state.WheelRemainder;
        const int delta = SHORT(HIWORD(wParam));
        if ((rest < 0) != (delta < 0)) rest = 0;
        rest += delta;
        const int32_t lines = rest / 40;
        rest -= lines * 40;
        if (lines && state.View) {
            ScrollOutline(state.View, -lines);
            UpdateOutlineScrollBar(state);
        }
        return TRUE;
    }
    case WM_VSCROLL: {
        int32_t delta = state.View ? ScrollDelta(state.View, wParam) : 0;
        if (delta) ScrollOutline(state.View, delta);
        DefWindowProcW(dialog, message, wParam, lParam);
        if (delta) UpdateOutlineScrollBar(state);
        return TRUE;
    }
    case WM_LBUTTONDOWN: {
        ACCINFO before;
        DescribeOutline(state, &before);
        int32_t hit = HitTestOutline(state.View, LOWORD(lParam), HIWORD(lParam));
        if (hit > 0) {
            ChooseEntry(state, dialog, uint16_t(hit));
        } else if (hit < 0) {
            // A section closed over the chosen entry: its header, or the nearest record still shown, is chosen.
            OutlineView* view = state.View;
            if (view && view->SelectedLine >= 0 && !(view->Lines[view->SelectedLine].Style & TocShown)) {
                int32_t line = view->SelectedLine;
                while (line > 0 && !(view->Lines[line].Style & TocShown)) --line;
                view->SelectedLine =
                    (view->Lines[line].Style & TocShown) ? RecordStartLine(view, line) : FirstShownRecord(view);
                PaintOutline(view, true);
            }
            UpdateOutlineScrollBar(state);
            AnnounceOutline(state, before);
        }
        return 0;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            state.Result = 0;
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        ReleaseDC(dialog, state.Dc);
        state.Dc = nullptr;
        DestroyOutlineView(state.View);
        state.View = nullptr;
        return 0;
    default: return FALSE;
    }
}

uint16_t ShowChooseArticle(HINSTANCE instance, HWND owner, uint16_t chapter, const FontSettings* font, uint16_t verse,
                           uint16_t* chosenVerse) {
    if (chosenVerse) *chosenVerse = 0;
    // Asked again while open (another start of the program), the open dialog comes to the front and this
    // call returns the chapter it was given (DialogBoxIndirectParamW opens no second one).
    ChooseArticleStateRec state{};
    if (font) state.Font = *font;
    state.Result = chapter;
    state.Verse = verse;
    HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(kChooseArticleDialogId), MAKEINTRESOURCEW(RT_DIALOG));
    HGLOBAL data = resource ? LoadResource(instance, resource) : nullptr;
    const auto* dialogTemplate = static_cast<const DialogTemplate*>(data ? LockResource(data) : nullptr);
    if (dialogTemplate)
        DialogBoxIndirectParamW(instance, dialogTemplate, owner, ChooseArticleProc, reinterpret_cast<LPARAM>(&state));
    if (chosenVerse && state.Result != 0) *chosenVerse = state.ResultVerse;
    return state.Result;
}
