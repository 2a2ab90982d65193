// The main window: turns window messages into work on the reading view.
#include "app/app.h"
#include <algorithm>
#include "app/settings.h"
#include "view/view.h"
#include "book/store.h"
#include "search/findnext.h"
#include "dialogs/about.h"

// The margin around the text: a stored "SurroundingGutter", or without one the larger of 4 pixels and
// half the reading font's average character width, so the text never touches the frame or the scroll bar.
int TextMargin() {
    if (AppState.Gutter >= 0) return AppState.Gutter;
    int margin = 4;
    if (ReadingView* view = AppState.View) {
        HGDIOBJ previous = SelectVariant(view, 1);
        TEXTMETRICW tm{};
        GetTextMetricsW(view->Dc, &tm);
        if (previous) SelectObject(view->Dc, previous);
        margin = std::max(margin, int(tm.tmAveCharWidth / 2));
    }
    return margin;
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
    AppState.View = CreateView(dc, area, &AppState.Font, 100);
    if (!AppState.View) {
        ReleaseDC(window, dc);
        return 1;
    }
    // The default margin is measured in the view's font.
    area = ComputeTextArea(client.right, client.bottom, CommandBar_Height(AppState.CommandBar), TextMargin());
    AppState.View->TextArea = TextAreaOf(area);
    uint8_t* text = LoadChapter(AppState.CurrentChapter, nullptr);
    if (!text) {
        MessageBoxW(window, u"Resource not found", u"Error", MB_ICONWARNING | MB_OK);
        return 0;
    }
    LayoutChapter(AppState.View, text, false);
    if (AppState.HasSavedPlace)
        ShowPlace(AppState.View, AppState.SavedPlace);
    else
        AppState.View->FirstLine = AppState.SavedFirstLine;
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
    if (!view) return false;
    // The default margin follows the font, so the left and top edges may move too.
    const int bar = CommandBar_Height(AppState.CommandBar);
    const TextAreaRec area = TextAreaOf(ComputeTextArea(width, height, bar, TextMargin()));
    view->TextArea.Left = area.Left;
    view->TextArea.Top = area.Top;
    if (area.Width == view->TextArea.Width && area.Height == view->TextArea.Height) return false;
    return ResizeView(view, area.Width, area.Height) == ViewOk;
}

void ApplyViewFont(HWND window) {
    if (!AppState.View) return;
    SetViewFont(AppState.View, &AppState.Font);
    RECT client;
    GetClientRect(window, &client);
    if (FitTextArea(client.right, client.bottom)) RefreshView(window, PaintAll);
}

bool HitTextArea(const ReadingView* view, int x, int y) {
    const int g = TextMargin();
    const auto& a = view->TextArea;
    return a.Left - g <= x && x <= a.Left + a.Width + g && a.Top - g <= y && y <= a.Top + a.Height;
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

static LRESULT OnKeyDown(HWND window, WPARAM key) {
    ReadingView* view = AppState.View;
    int sign = 0;
    switch (key) {
    case VK_RETURN:
    case VK_F3:   // the desktop's find-again key
        if (AppState.SearchPattern[0]) {
            const PlaceRec before = CurrentPlace();
            FindNext(window);
            RecordJump(before);
        }
        return 0;
    case VK_HOME:   // the top of the chapter, and its last screen
    case VK_END:
        if (view) {
            const int target = key == VK_HOME ? 0 : view->MaxFirstLine;
            ScrollView(view, target - view->FirstLine, 1, 1);
            UpdateScrollBar(window);
        }
        return 0;
    case VK_PRIOR:
    case VK_UP: sign = -1; break;
    case VK_NEXT:
    case VK_DOWN: sign = 1; break;
    case VK_LEFT: StepChapter(window, -1); return 0;
    case VK_RIGHT: StepChapter(window, +1); return 0;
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

// The mouse wheel, which the device never had: three display lines a notch.
static LRESULT OnMouseWheel(HWND window, WPARAM wp) {
    ReadingView* view = AppState.View;
    if (!view) return 0;
    int notches = int16_t(HIWORD(wp)) / 120;
    if (notches) {
        ScrollView(view, -3 * notches, 1, 1);
        UpdateScrollBar(window);
    }
    return 0;
}

constexpr UINT_PTR kSavePlaceTimer = 1;
constexpr UINT kSavePlaceDelayMs = 1500;

// The chapter and the top line as one number, to see whether a message moved the reader.
static uint32_t PlaceMark() {
    if (!AppState.View) return 0xFFFFFFFFu;
    return (uint32_t(AppState.CurrentChapter) << 16) | uint16_t(AppState.View->FirstLine);
}

static LRESULT HandleMainMessage(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    switch (message) {
    case WM_CREATE:
        AppState.MainWindow = window;
        BuildCommandBar();
        CreateViewAndLoad(window);
        UpdateReverseCheck(false);
        ChapterShown();
        return 0;
    case WM_DESTROY:
        if (AppState.View) ReleaseDC(window, AppState.View->Dc);
        if (AppState.CommandBar) DestroyWindow(AppState.CommandBar);
        AppState.CommandBar = nullptr;
        Shutdown();
        return 0;
    case WM_SIZE:
        ResizeMainWindow(window, LOWORD(lp), HIWORD(lp));
        return 0;
    case WM_PAINT:
        PaintMain(reinterpret_cast<HDC>(wp), window, PaintAll);
        return 0;
    case WM_WINDOWPOSCHANGED: {
        // The handheld's shell ended a program this way. Nothing here sends it: the platform does not,
        // and the instance channel delivers only commands and MsgCloseProgram. Kept for that contract.
        auto* pos = reinterpret_cast<const WINDOWPOS*>(lp);
        if (pos && (pos->flags & 0xFFFF0000u) && (pos->flags & SWP_NOACTIVATE)) DestroyWindow(window);
        return 0;
    }
    case WM_HELP:   // nothing sends it yet; the help key (F1) is to arrive here
        ShowAboutDialog(window);
        return 0;
    case WM_KEYDOWN:
        return OnKeyDown(window, wp);
    case WM_CHAR:
        if (wp == 0x06) DispatchCommand(window, CmdSearch);   // Ctrl+F, as desktop programs find
        if (wp == 0x07) DispatchCommand(window, CmdGoTo);     // Ctrl+G
        return 0;
    case WM_SYSKEYDOWN:   // Alt+Left and Alt+Right: back and forward, as in a browser
        if (wp == VK_LEFT) return DispatchCommand(window, CmdBack);
        if (wp == VK_RIGHT) return DispatchCommand(window, CmdForward);
        return DefWindowProcW(window, message, wp, lp);
    case WM_XBUTTONUP:   // the mouse's back and forward buttons
        if (HIWORD(wp) == XBUTTON1) DispatchCommand(window, CmdBack);
        if (HIWORD(wp) == XBUTTON2) DispatchCommand(window, CmdForward);
        return TRUE;
    case MsgOpenPlace:
        return OpenPlaceRequest(window, uint16_t(wp), uint16_t(lp));
    case WM_ENABLE:
        // A dialog has closed: a place asked for meanwhile is taken up once its command has finished.
        if (wp && AppState.PendingChapter) {
            PostMessageW(window, MsgOpenPlace, AppState.PendingChapter, AppState.PendingVerse);
            AppState.PendingChapter = AppState.PendingVerse = 0;
        }
        return 0;
    case WM_COMMAND:
        if (DispatchCommand(window, LOWORD(wp)) == 1) return DefWindowProcW(window, message, wp, lp);
        return 0;
    case WM_VSCROLL:
        return OnVScroll(window, wp, lp);
    case WM_MOUSEWHEEL:
        return OnMouseWheel(window, wp);
    case WM_LBUTTONDOWN:
        if (AppState.View) TapScroll(window, AppState.View, LOWORD(lp), HIWORD(lp));
        return 0;
    case MsgCloseProgram:
        DestroyWindow(window);
        return 0;
    case WM_TIMER:
        if (wp == kSavePlaceTimer) {
            KillTimer(window, kSavePlaceTimer);
            SaveSettingsNow();
        }
        return 0;
    case WM_QUERYENDSESSION:
        SaveSettingsNow();
        return TRUE;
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
    return result;
}
