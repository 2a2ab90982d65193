// The Choose Article dialog: one modal dialog without controls; the outline is drawn on its client area
// and scrolled with the dialog's own scroll bar.
#include "book/choose_article.h"
#include <cstdlib>
#include <cstring>
#include "book/bookmarks.h"
#include "book/outline.h"
#include "book/store.h"

constexpr uint16_t kInitialOutlineLines = 100;

// Only one such dialog is open at a time.
struct ChooseArticleStateRec {
    uint16_t Result;
    HWND Dialog;
    HDC Dc;
    RECT TextRect;
    OutlineView* View;
    FontSettings Font;
};
static ChooseArticleStateRec ChooseArticleState;

static void UpdateOutlineScrollBar() {
    const OutlineView* view = ChooseArticleState.View;
    if (!view) return;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_POS;
    info.nMin = 0;
    info.nMax = view->MaxFirstLine;
    info.nPos = view->FirstLine;
    SetScrollInfo(ChooseArticleState.Dialog, SB_VERT, &info, TRUE);
}

static void TakeTextRect() {
    GetClientRect(ChooseArticleState.Dialog, &ChooseArticleState.TextRect);
}

static void NarrowTextRect() {
    ChooseArticleState.TextRect.right -= GetSystemMetrics(SM_CXVSCROLL);
}

static void InitOutline() {
    uint8_t* stream = MergeBookmarksIntoToc(LoadChapter(TocChapterNumber, nullptr));
    OutlineView* view =
        CreateOutlineView(ChooseArticleState.Dc, &ChooseArticleState.TextRect, &ChooseArticleState.Font, kInitialOutlineLines);
    ChooseArticleState.View = view;
    // The view takes the stream only from a successful layout on.
    if (!view || LayoutOutline(view, stream) != OutlineDone) free(stream);
    ExpandToChapter(view, ChooseArticleState.Result);
    UpdateOutlineScrollBar();
}

static void ResizeDialogOutline(int32_t width, int32_t height) {
    OutlineView* view = ChooseArticleState.View;
    TakeTextRect();
    ExpansionPair* snapshot = SaveExpansion(view);
    NarrowTextRect();
    ResizeOutline(view, width, height);
    RestoreExpansion(view, snapshot);
    free(snapshot);
    if (view && view->MaxFirstLine == 0) view->FirstLine = 0;
    // Not yet shown (the move during WM_INITDIALOG): the WM_PAINT of its showing paints it.
    if (IsWindowVisible(ChooseArticleState.Dialog)) PaintOutline(view, true);
    UpdateOutlineScrollBar();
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

INT_PTR ChooseArticleProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    ChooseArticleStateRec& state = ChooseArticleState;
    switch (message) {
    case WM_INITDIALOG:
        state.Dialog = dialog;
        state.Dc = GetDC(dialog);
        TakeTextRect();
        NarrowTextRect();
        InitOutline();
        MoveWindow(dialog, 0, 0, AppState.ClientWidth, AppState.ClientHeight, FALSE);
        return FALSE;
    case WM_SIZE:
        ResizeDialogOutline(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_PAINT:
        PaintOutline(state.View, true);
        return 0;
    case WM_ERASEBKGND:
        FillRect(reinterpret_cast<HDC>(wParam), &state.TextRect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        InvalidateRect(dialog, &state.TextRect, FALSE);
        return TRUE;
    case WM_KEYDOWN:
        // Page keys move by one line, like the arrows.
        switch (wParam) {
        case VK_UP:
        case VK_PRIOR: ScrollOutline(state.View, -1); break;
        case VK_DOWN:
        case VK_NEXT: ScrollOutline(state.View, 1); break;
        default: return TRUE;
        }
        UpdateOutlineScrollBar();
        return 0;
    case WM_VSCROLL: {
        int32_t delta = state.View ? ScrollDelta(state.View, wParam) : 0;
        if (delta) ScrollOutline(state.View, delta);
        DefWindowProcW(dialog, message, wParam, lParam);
        if (delta) UpdateOutlineScrollBar();
        return TRUE;
    }
    case WM_LBUTTONDOWN: {
        int32_t hit = HitTestOutline(state.View, LOWORD(lParam), HIWORD(lParam));
        if (hit > 0) {
            state.Result = uint16_t(hit);
            EndDialog(dialog, IDOK);
        } else if (hit < 0) {
            UpdateOutlineScrollBar();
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
    default:
        return FALSE;
    }
}

uint16_t ShowChooseArticle(HINSTANCE instance, HWND owner, uint16_t chapter, const FontSettings* font) {
    // Asked again while open (another start of the program): the open dialog comes to the front; a second
    // one over it would take the state record from under it.
    if (ChooseArticleState.Dialog && IsWindow(ChooseArticleState.Dialog)) {
        SetForegroundWindow(ChooseArticleState.Dialog);
        return chapter;
    }
    ChooseArticleState = ChooseArticleStateRec{};
    if (font) ChooseArticleState.Font = *font;
    ChooseArticleState.Result = chapter;
    HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(kChooseArticleDialogId), MAKEINTRESOURCEW(RT_DIALOG));
    HGLOBAL data = resource ? LoadResource(instance, resource) : nullptr;
    const auto* dialogTemplate = static_cast<const DialogTemplate*>(data ? LockResource(data) : nullptr);
    if (dialogTemplate) DialogBoxIndirectParamW(instance, dialogTemplate, owner, ChooseArticleProc, 0);
    ChooseArticleState.Dialog = nullptr;
    return ChooseArticleState.Result;
}
