// The reading view on the main window's screen: paint requests and the scroll bar.
#include "core/hooks.h"
#include "view/view.h"

void PaintMain(HDC dc, HWND window, uint32_t request) {
    PAINTSTRUCT ps{};
    bool began = false;
    if (!dc) {
        BeginPaint(window, &ps);
        began = true;
    }
    if ((request & PaintText) && AppState.View) PaintView(AppState.View, (request & PaintErase) != 0);
    if (began) EndPaint(window, &ps);
}

void RefreshView(HWND window, uint32_t request) {
    if (!window) window = AppState.MainWindow;
    HDC dc = GetDC(window);
    PaintMain(dc, window, request);
    ReleaseDC(window, dc);
    UpdateScrollBar(window);
}

void UpdateScrollBar(HWND window) {
    // Everything that moves the text pushes its place here; the title names the top line's portion.
    if (AppHooks.TopLineMoved) AppHooks.TopLineMoved();
    if (!(AppState.Flags & ScrollBarBits) || !AppState.View) return;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_POS;
    si.nMin = 0;
    si.nMax = AppState.View->MaxFirstLine;
    si.nPos = AppState.View->FirstLine;
    SetScrollInfo(window, SB_VERT, &si, TRUE);
}
