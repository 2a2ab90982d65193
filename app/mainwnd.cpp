// The main window: turns window messages into work on the reading view.
#include "app/app.h"
#include "platform/userdata.h"
#include "core/strings.h"
#include <algorithm>
#include <iterator>
#include "app/accessible.h"
#include "app/settings.h"
#include "view/view.h"
#include "book/store.h"
#include "search/findnext.h"
#include "search/hitlist.h"
#include "dialogs/about.h"
#include <cstdlib>

// The margin around the text: a stored "SurroundingGutter", or without one the larger of 4 pixels and
// half the reading font's average character width, so the text never touches the frame or the scroll bar.
int TextMargin() {
    if (AppState.Gutter >= 0) return AppState.Gutter;
    int margin = 4;
    if (ReadingView* view = AppState.View) margin = std::max(margin, int(PlainTextMetrics(view).tmAveCharWidth / 2));
    return margin;
}

namespace {
// What the measure leaves free on each side of the text, where taps still count as the margin's.
int g_measureMargin = 0;
}   // namespace

// A wide window keeps the text to its measure ("MeasureLetters" letters of the reading font), centred;
// a narrower one gives the text all its width.
static void KeepToMeasure(TextAreaRec* area) {
    g_measureMargin = 0;
    if (AppState.MeasureLetters <= 0 || !AppState.View) return;
    const int64_t widest = int64_t(AverageLetterWidth(AppState.View)) * AppState.MeasureLetters;
    if (widest <= 0 || area->Width <= widest) return;
    g_measureMargin = int((area->Width - widest) / 2);
    area->Left += g_measureMargin;
    area->Width = int32_t(widest);
}

// The full-screen dialogs leave only a stored gutter free.
static int DialogGutter() { return std::max(0, int(AppState.Gutter)); }

RECT ComputeTextArea(int width, int height, int barHeight, int gutter) {
    RECT area{0, barHeight, width, height};
    if (2 * gutter < height - barHeight) {
        area.top = barHeight + gutter;
        area.bottom = height - gutter;
    }
    if (2 * gutter < width) {
        area.left = gutter;
        area.right = width - gutter;
    }
    return area;
}

int CreateViewAndLoad(HWND window) {
    HDC dc = GetDC(window);
    RECT client;
    GetClientRect(window, &client);
    RECT area = ComputeTextArea(client.right, client.bottom, CommandBar_Height(AppState.CommandBar), DialogGutter());
    const FontSettings font = ReadingFont();
    AppState.View = CreateView(dc, area, &font, 100);
    if (!AppState.View) {
        ReleaseDC(window, dc);
        return 1;
    }
    // The default margin is measured in the view's font.
    area = ComputeTextArea(client.right, client.bottom, CommandBar_Height(AppState.CommandBar), TextMargin());
    AppState.View->TextArea = TextAreaOf(area);
    KeepToMeasure(&AppState.View->TextArea);
    uint8_t* text = LoadChapter(AppState.CurrentChapter, nullptr);
    if (!text) {
        MessageBoxW(window, UiText(IdsResourceNotFound), UiText(IdsError), MB_ICONWARNING | MB_OK);
        return 0;
    }
    LayoutBookChapter(AppState.View, AppState.CurrentChapter, text);
    if (AppState.HasSavedPlace) ShowPlace(AppState.View, AppState.SavedPlace);
    else AppState.View->FirstLine = AppState.SavedFirstLine;
    UpdateScrollBar(window);
    return 0;
}

void ResizeMainWindow(HWND window, int width, int height) {
    const int g = DialogGutter();
    RECT r;
    GetWindowRect(window, &r);
    int ww = r.right - r.left, wh = r.bottom - r.top;
    AppState.ClientWidth = 2 * g < ww ? r.right - 2 * g : r.right;
    AppState.ClientHeight = 2 * g < wh ? wh - 2 * g : wh;
    if (FitTextArea(width, height)) UpdateScrollBar(window);
}

bool FitTextArea(int width, int height) {
    ReadingView* view = AppState.View;
    const int bar = CommandBar_Height(AppState.CommandBar);
    // The Find All list takes its share of the window; the text has the rest.
    RECT region{0, 0, width, height};
    if (HWND pane = HitListWindow()) {
        RECT list;
        PlaceHitList(width, height, bar, &list, &region);
        MoveWindow(pane, list.left, list.top, list.right - list.left, list.bottom - list.top, TRUE);
        // A mirrored window places the pane from its right edge, but the view draws itself unmirrored:
        // its share is the mirror image of what the pane left.
        if (GetWindowLongPtrW(AppState.MainWindow, GWL_EXSTYLE) & WS_EX_LAYOUTRTL)
            region = RECT{width - region.right, region.top, width - region.left, region.bottom};
    }
    if (!view) return false;
    // The default margin follows the font, so the left and top edges may move too.
    TextAreaRec area = TextAreaOf(ComputeTextArea(region.right - region.left, region.bottom, bar, TextMargin()));
    area.Left += region.left;
    KeepToMeasure(&area);
    view->TextArea.Left = area.Left;
    view->TextArea.Top = area.Top;
    if (area.Width == view->TextArea.Width && area.Height == view->TextArea.Height) return false;
    return ResizeView(view, area.Width, area.Height) == ViewOk;
}

void ApplyViewFont(HWND window) {
    UpdateReverseItem();
    if (!AppState.View) return;
    const FontSettings font = ReadingFont();
    SetViewFont(AppState.View, &font);
    const TextAreaRec before = AppState.View->TextArea;
    RECT client;
    GetClientRect(window, &client);
    const bool relaidOut = FitTextArea(client.right, client.bottom);
    const TextAreaRec& after = AppState.View->TextArea;
    if (HWND pane = HitListWindow()) InvalidateRect(pane, nullptr, TRUE);   // the list reads in the same font
    if (after.Left != before.Left || after.Top != before.Top) {
        // The margin follows the font: what the new font drew in the old text area's edge lies in the
        // new margin now, which only an erase of the whole window clears.
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
        UpdateScrollBar(window);
    } else if (relaidOut) {
        RefreshView(window, PaintAll);
    }
}

bool HitTextArea(const ReadingView* view, int x, int y) {
    const int g = TextMargin(), side = g + g_measureMargin;
    const auto& a = view->TextArea;
    return a.Left - side <= x && x <= a.Left + a.Width + side && a.Top - g <= y && y <= a.Top + a.Height;
}

// A page step from a three-bit field of Flags: 2 or 4 give half a screen, anything else a screen less one line.
static int PageStep(uint32_t field, int visibleLines) {
    return (field == 2 || field == 4) ? visibleLines / 2 : visibleLines - 1;
}

int TapScroll(HWND window, ReadingView* view, int x, int y) {
    if (!HitTextArea(view, x, y)) return 0;
    if (!(AppState.Flags & TapScrollOn)) return 0;
    const auto& a = view->TextArea;
    bool vertical = (AppState.Flags & TapSplitVertical) != 0;
    int middle = vertical ? a.Top + a.Height / 2 : a.Left + a.Width / 2;
    int v = vertical ? y : x;
    int step = PageStep(TapPageSize(AppState.Flags), view->VisibleLines);
    if (step < 0) step = -step;
    ScrollView(view, v < middle ? -step : step, 1, 1);
    UpdateScrollBar(window);
    return 1;
}

static bool KeyIsDown(int vk) { return GetKeyState(vk) < 0; }

// Keys with Ctrl: the desktop's commands. A letter with Ctrl and Shift is a key of its own, never the
// letter with Ctrl alone; other keys ignore Shift, which some layouts need to reach "+".
static const ControlKey kControlKeys[] = {
    {'A', false, CmdSelectAll},       {'C', false, CmdCopy},      {'F', false, CmdSearch},
    {'F', true, CmdFindAll},          {'G', false, CmdGoTo},      {'Q', false, CmdExit},   // the same way out as Exit
    {'T', false, CmdThisWeek},        {'P', true, CmdHidePoints}, {'K', true, CmdShowCantillation},
    {VK_OEM_PLUS, false, CmdZoomIn},  {VK_ADD, false, CmdZoomIn}, {VK_OEM_MINUS, false, CmdZoomOut},
    {VK_SUBTRACT, false, CmdZoomOut}, {'0', false, CmdZoomReset},
};

const ControlKey* ControlKeys(int* count) {
    *count = int(std::size(kControlKeys));
    return kControlKeys;
}

// The command of a key pressed with Ctrl, or 0 when it has none (it then acts as without Ctrl).
static UINT ControlKeyCommand(WPARAM key, bool shift) {
    const bool letter = key >= 'A' && key <= 'Z';
    for (const ControlKey& k : kControlKeys)
        if (k.key == key && (!letter || k.shift == shift)) return k.command;
    return 0;
}

static bool OnControlKey(HWND window, WPARAM key) {
    const UINT command = ControlKeyCommand(key, KeyIsDown(VK_SHIFT));
    if (command == 0) return false;
    DispatchCommand(window, command);
    return true;
}

// Keys without Ctrl, and with Alt: each the command its menu item names, or 0 for a move of the view's
// own (scrolling, Escape), which no menu item may show.
static const WindowKey kWindowKeys[] = {
    {VK_RETURN, false, CmdSearchAgain},
    {VK_F3, false, CmdSearchAgain},   // the desktop's find-again key
    {VK_LEFT, false, CmdPreviousArticle},
    {VK_RIGHT, false, CmdNextArticle},
    {VK_ADD, false, CmdZoomIn},
    {VK_SUBTRACT, false, CmdZoomOut},
    {VK_F11, false, CmdFullScreen},
    {VK_LEFT, true, CmdBack},   // back and forward, as in a browser
    {VK_RIGHT, true, CmdForward},
    {VK_HOME, false, 0},
    {VK_END, false, 0},
    {VK_ESCAPE, false, 0},
    {VK_SPACE, false, 0},
    {VK_PRIOR, false, 0},
    {VK_NEXT, false, 0},
    {VK_UP, false, 0},
    {VK_DOWN, false, 0},
};

const WindowKey* WindowKeys(int* count) {
    *count = int(std::size(kWindowKeys));
    return kWindowKeys;
}

// The command of a key without Ctrl, or 0 when it has none.
static UINT WindowKeyCommand(WPARAM key, bool alt) {
    for (const WindowKey& k : kWindowKeys)
        if (k.key == key && k.alt == alt) return k.command;
    return 0;
}

static LRESULT OnKeyDown(HWND window, WPARAM key) {
    ReadingView* view = AppState.View;
    if (KeyIsDown(VK_CONTROL) && OnControlKey(window, key)) return 0;
    if (const UINT command = WindowKeyCommand(key, false)) {
        // Find-again without a pattern would ask for one: these keys then do nothing.
        if (command != CmdSearchAgain || AppState.SearchPattern[0]) DispatchCommand(window, command);
        return 0;
    }
    int sign = 0;
    switch (key) {
    case VK_HOME:   // the top of the chapter, and its last screen
    case VK_END:
        if (view) {
            const int target = key == VK_HOME ? 0 : view->MaxFirstLine;
            ScrollView(view, target - view->FirstLine, 1, 1);
            UpdateScrollBar(window);
        }
        return 0;
    case VK_ESCAPE:
        // Escape first lets go of a selection, then of full screen, then of the Find All list.
        if (HasSelection(view)) {
            ClearSelection(view);
            RefreshView(window, PaintAll);
        } else if (IsFullScreen(window)) {
            DispatchCommand(window, CmdFullScreen);
        } else if (HitListIsOpen()) {
            CloseHitList();
        }
        return 0;
    case VK_SPACE: sign = KeyIsDown(VK_SHIFT) ? -1 : 1; break;   // as Page Down, and with Shift Page Up
    case VK_PRIOR:
    case VK_UP: sign = -1; break;
    case VK_NEXT:
    case VK_DOWN: sign = 1; break;
    default: return 1;
    }
    if (!view) return 0;
    ScrollView(view, sign * PageStep(KeyPageSize(AppState.Flags), view->VisibleLines), 1, 1);
    UpdateScrollBar(window);
    return 0;
}

static LRESULT OnVScroll(HWND window, WPARAM wp, LPARAM lp) {
    ReadingView* view = AppState.View;
    int count = 0;
    if (view) {
        switch (LOWORD(wp)) {
        case SB_LINEUP: count = -1; break;
        case SB_LINEDOWN: count = 1; break;
        case SB_PAGEUP: count = 1 - view->VisibleLines; break;
        case SB_PAGEDOWN: count = view->VisibleLines - 1; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: count = int16_t(HIWORD(wp)) - view->FirstLine; break;
        case SB_TOP: count = -int16_t(view->FirstLine); break;
        case SB_BOTTOM: count = 1; break;   // one line down, as the device did, not to the end
        default: count = 0; break;
        }
        if (count) ScrollView(view, count, 1, 1);
    }
    DefWindowProcW(window, WM_VSCROLL, wp, lp);
    if (count) UpdateScrollBar(window);
    return 1;
}

// The mouse wheel, which the device never had: three display lines a notch (40 units a line), a touchpad's
// smaller turns adding up to whole lines; with Ctrl a notch is a zoom step.
constexpr int kWheelUnitsPerLine = WHEEL_DELTA / 3;

// Input under way in the main window, nobody else's business and never stored: a press in the text and
// whether it became a drag that selects, the selection's anchor, the last point of a drag, a tap waiting
// to see whether a second click makes it a double click, and wheel turns that are not yet a whole line or
// zoom step. A new main window starts with none.
struct InputRec {
    bool pressed = false;
    bool dragging = false;
    int pressX = 0, pressY = 0;
    uint16_t dragAnchor = 0;
    int dragX = 0, dragY = 0;
    int tapX = 0, tapY = 0;
    int wheelRemainder = 0;
    int zoomWheelRemainder = 0;
};
static InputRec g_input;

// Whole steps of `unit` in the turns so far; a turn the other way starts afresh.
static int WholeSteps(int* rest, int delta, int unit) {
    if ((*rest < 0) != (delta < 0)) *rest = 0;
    *rest += delta;
    const int steps = *rest / unit;
    *rest -= steps * unit;
    return steps;
}

static LRESULT OnMouseWheel(HWND window, WPARAM wp) {
    const int delta = SHORT(HIWORD(wp));
    if (LOWORD(wp) & MK_CONTROL) {
        const int steps = WholeSteps(&g_input.zoomWheelRemainder, delta, WHEEL_DELTA);
        for (int i = 0; i < abs(steps); ++i) DispatchCommand(window, steps > 0 ? CmdZoomIn : CmdZoomOut);
        return 0;
    }
    ReadingView* view = AppState.View;
    if (!view) return 0;
    if (const int lines = WholeSteps(&g_input.wheelRemainder, delta, kWheelUnitsPerLine)) {
        ScrollView(view, -lines, 1, 1);
        UpdateScrollBar(window);
    }
    return 0;
}

// The mouse in the text. A press that moves further than the platform's drag distance selects from word
// to word; a press and release within it is a tap, acted on when the double-click time has passed without
// a second click (a double click selects the word instead). While a selection is open, a tap only lets go
// of it.
constexpr UINT_PTR TapTimer = 1;
constexpr UINT_PTR DragScrollTimer = 2;
constexpr UINT kDragScrollMs = 60;
constexpr UINT_PTR kSavePlaceTimer = 3;
constexpr UINT kSavePlaceDelayMs = 1500;

static void ExtendDrag(HWND window, int x, int y) {
    ReadingView* view = AppState.View;
    g_input.dragX = x;
    g_input.dragY = y;
    const int at = OffsetAtPoint(view, x, y);
    if (at >= 0) SelectWords(view, g_input.dragAnchor, uint16_t(at), false);
    RefreshView(window, PaintAll);
    // Beyond the top or the bottom of the text the view scrolls on while the button is held.
    const auto& a = view->TextArea;
    if (y < a.Top || y >= a.Top + a.Height) SetTimer(window, DragScrollTimer, kDragScrollMs, nullptr);
    else KillTimer(window, DragScrollTimer);
}

// The tap waiting for the double-click time, if there is one, is acted on now.
static void ActOnWaitingTap(HWND window) {
    if (KillTimer(window, TapTimer) && AppState.View) TapScroll(window, AppState.View, g_input.tapX, g_input.tapY);
}

static void OnButtonDown(HWND window, int x, int y) {
    ActOnWaitingTap(window);   // it was not the first click of a double click
    g_input.pressed = true;
    g_input.dragging = false;
    g_input.pressX = x;
    g_input.pressY = y;
}

static void OnMouseMove(HWND window, int x, int y) {
    ReadingView* view = AppState.View;
    if (!g_input.pressed || !view) return;
    if (!g_input.dragging) {
        if (abs(x - g_input.pressX) <= GetSystemMetrics(SM_CXDRAG) &&
            abs(y - g_input.pressY) <= GetSystemMetrics(SM_CYDRAG))
            return;
        const int anchor = OffsetAtPoint(view, g_input.pressX, g_input.pressY);
        if (anchor < 0) return;
        g_input.dragging = true;
        g_input.dragAnchor = uint16_t(anchor);
    }
    ExtendDrag(window, x, y);
}

// A selection made with the mouse is also the desktop's primary selection, which a middle click pastes
// elsewhere (X); Copy still goes through the clipboard.
static void OfferSelectionAsPrimary() {
    if (WCHAR* text = SelectionText(AppState.View)) {
        SetPrimarySelectionText(text);
        free(text);
    }
}

static void OnButtonUp(HWND window, int x, int y) {
    if (!g_input.pressed) return;
    g_input.pressed = false;
    if (g_input.dragging) {
        g_input.dragging = false;
        KillTimer(window, DragScrollTimer);
        OfferSelectionAsPrimary();
        return;
    }
    if (HasSelection(AppState.View)) {
        ClearSelection(AppState.View);
        RefreshView(window, PaintAll);
        return;
    }
    g_input.tapX = x;
    g_input.tapY = y;
    SetTimer(window, TapTimer, GetDoubleClickTime(), nullptr);
}

static void OnDoubleClick(HWND window, int x, int y) {
    KillTimer(window, TapTimer);
    g_input.pressed = false;
    ReadingView* view = AppState.View;
    const int at = OffsetAtPoint(view, x, y);
    uint16_t first, last;
    if (at < 0 || !WordAround(view, uint16_t(at), true, &first, &last)) return;
    SelectWords(view, uint16_t(at), uint16_t(at), true);
    RefreshView(window, PaintAll);
    OfferSelectionAsPrimary();
}

static void OnTimer(HWND window, WPARAM id) {
    if (id == kSavePlaceTimer) {
        KillTimer(window, kSavePlaceTimer);
        SaveSettingsNow();
    } else if (id == TapTimer) {
        ActOnWaitingTap(window);
    } else if (id == DragScrollTimer) {
        ReadingView* view = AppState.View;
        if (!g_input.dragging || !view) {
            KillTimer(window, DragScrollTimer);
            return;
        }
        const auto& a = view->TextArea;
        ScrollView(view, g_input.dragY < a.Top ? -1 : 1, 0, 1);
        ExtendDrag(window, g_input.dragX, g_input.dragY);
    }
}

// The text's context menu: Copy.
static void OnContextMenu(HWND window, LPARAM lp) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    AppendMenuW(menu, HasSelection(AppState.View) ? MF_STRING : MF_GRAYED, CmdCopy, UiText(IdsCopy));
    AppendMenuW(menu, MF_STRING, CmdSelectAll, UiText(IdsSelectAll));
    const UINT command = TrackPopupMenu(menu, TPM_RETURNCMD, SHORT(LOWORD(lp)), SHORT(HIWORD(lp)), 0, window, nullptr);
    DestroyMenu(menu);
    if (command) DispatchCommand(window, command);
}

// The chapter and the top line as one number, to see whether a message moved the reader.
static uint32_t PlaceMark() {
    if (!AppState.View) return 0xFFFFFFFFu;
    return (uint32_t(AppState.CurrentChapter) << 16) | uint16_t(AppState.View->FirstLine);
}

// Whether a message is the reader's key, click or scroll, which takes a title box away at once.
static bool IsReadersInput(UINT message) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_MOUSEWHEEL:
    case WM_VSCROLL:
    case WM_XBUTTONDOWN: return true;
    default: return false;
    }
}

static LRESULT HandleMainMessage(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    if (IsReadersInput(message)) HideTitleBox(AppState.View);
    switch (message) {
    case WM_CREATE:
        AppState.MainWindow = window;
        g_input = InputRec{};
        BuildCommandBar();
        CreateViewAndLoad(window);
        UpdateMenuChecks();
        ChapterShown();
        return 0;
    case WM_DESTROY:
        if (AppState.View) ReleaseDC(window, AppState.View->Dc);
        if (AppState.CommandBar) DestroyWindow(AppState.CommandBar);
        AppState.CommandBar = nullptr;
        Shutdown();
        return 0;
    case WM_SIZE: ResizeMainWindow(window, LOWORD(lp), HIWORD(lp)); return 0;
    case WM_PAINT: PaintMain(reinterpret_cast<HDC>(wp), window, PaintAll); return 0;
    case WM_WINDOWPOSCHANGED: {
        // The handheld's shell ended a program this way. Nothing here sends it: the platform does not,
        // and the instance channel delivers only commands and MsgCloseProgram. Kept for that contract.
        auto* pos = reinterpret_cast<const WINDOWPOS*>(lp);
        if (pos && (pos->flags & 0xFFFF0000u) && (pos->flags & SWP_NOACTIVATE)) DestroyWindow(window);
        return 0;
    }
    case WM_HELP:   // the help key, F1
        ShowAboutDialog(window);
        return 0;
    case WM_KEYDOWN: return OnKeyDown(window, wp);
    case WM_SYSKEYDOWN:
        if (const UINT command = WindowKeyCommand(wp, true)) return DispatchCommand(window, command);
        if (CommandBar_OpenMenuOfKey(AppState.CommandBar, UINT(wp))) return 0;   // F10, Alt with an access key
        return DefWindowProcW(window, message, wp, lp);
    case WM_XBUTTONUP:   // the mouse's back and forward buttons
        if (HIWORD(wp) == XBUTTON1) DispatchCommand(window, CmdBack);
        if (HIWORD(wp) == XBUTTON2) DispatchCommand(window, CmdForward);
        return TRUE;
    case MsgOpenPlace: return OpenPlaceRequest(window, uint16_t(wp), uint16_t(lp));
    case MsgOpenThisWeek: return ThisWeekRequest(window);
    case WM_ENABLE:
        // A dialog has closed: a place asked for meanwhile is taken up once its command has finished.
        if (wp && AppState.PendingChapter) {
            PostMessageW(window, MsgOpenPlace, AppState.PendingChapter, AppState.PendingVerse);
            AppState.PendingChapter = AppState.PendingVerse = 0;
        }
        if (wp && AppState.PendingThisWeek) {
            PostMessageW(window, MsgOpenThisWeek, 0, 0);
            AppState.PendingThisWeek = false;
        }
        return 0;
    case WM_COMMAND:
        if (DispatchCommand(window, LOWORD(wp)) == 1) return DefWindowProcW(window, message, wp, lp);
        return 0;
    case WM_VSCROLL: return OnVScroll(window, wp, lp);
    case WM_MOUSEWHEEL: return OnMouseWheel(window, wp);
    case WM_LBUTTONDOWN: OnButtonDown(window, SHORT(LOWORD(lp)), SHORT(HIWORD(lp))); return 0;
    case WM_MOUSEMOVE: OnMouseMove(window, SHORT(LOWORD(lp)), SHORT(HIWORD(lp))); return 0;
    case WM_LBUTTONUP: OnButtonUp(window, SHORT(LOWORD(lp)), SHORT(HIWORD(lp))); return 0;
    case WM_LBUTTONDBLCLK: OnDoubleClick(window, SHORT(LOWORD(lp)), SHORT(HIWORD(lp))); return 0;
    case WM_TIMER: OnTimer(window, wp); return 0;
    case WM_CONTEXTMENU: OnContextMenu(window, lp); return 0;
    case MsgCloseProgram: DestroyWindow(window); return 0;
    case WM_SETTINGCHANGE: DesktopSettingChanged(window, reinterpret_cast<const WCHAR*>(lp)); return 0;
    case WM_QUERYENDSESSION: SaveSettingsNow(); return TRUE;
    case WM_GETOBJECT: DescribeMainWindow(window, reinterpret_cast<ACCINFO*>(lp)); return TRUE;
    case WM_SETFOCUS:   // a screen reader reads on in the text
        NotifyWinEvent(EVENT_OBJECT_FOCUS, window, OBJID_CLIENT, 1);
        return 0;
    }
    return DefWindowProcW(window, message, wp, lp);
}

LRESULT MainWndProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    uint32_t before = PlaceMark();
    LRESULT result = HandleMainMessage(window, message, wp, lp);
    // The place is saved a moment after the reader stops moving, not at every step; each move restarts
    // the wait. Opening the first chapter is no move.
    if (before != 0xFFFFFFFFu && PlaceMark() != before && IsWindow(window))
        SetTimer(window, kSavePlaceTimer, kSavePlaceDelayMs, nullptr);
    if (IsWindow(window)) AnnounceReadingChanges(window);
    return result;
}
