// Baseline program: one plain window of the reader's default size, painted white once, then it ends.
// Same platform layer and event loop as the reader, nothing else.
#include <cstdio>
#include "platform/platform.h"

static LRESULT BareProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        RECT r;
        GetClientRect(w, &r);
        FillRect(dc, &r, GetStockObject(WHITE_BRUSH));
        EndPaint(w, &ps);
        return 0;
    }
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

static HWND g_window;
static void CloseWhenIdle() {
    if (g_window) {
        puts("painted");   // what the start-up benchmark waits for
        fflush(stdout);
        PostMessageW(g_window, WM_CLOSE, 0, 0);
    }
    g_window = nullptr;
}

int main(int argc, char** argv) {
    HINSTANCE instance = PlatformInit(argc, argv);
    WNDCLASSW wc{};
    wc.lpfnWndProc = BareProc;
    wc.hInstance = instance;
    wc.lpszClassName = u"BareWindow";
    RegisterClassW(&wc);
    static const DriverHooks hooks = {CloseWhenIdle, nullptr, nullptr, nullptr, nullptr, nullptr};
    SetDriverHooks(&hooks);
    g_window = CreateWindowExW(0, u"BareWindow", u"Bare", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    ShowWindow(g_window, SW_SHOWNORMAL);
    UpdateWindow(g_window);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}
