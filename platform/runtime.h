// What the window runtime's files (window, surface, loop, placement, scroll bar, cross-process routing)
// share among themselves. Only files under platform/ include this.
#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>
#include "platform/internal.h"

class QWheelEvent;

constexpr LPARAM kAltContext = 1 | (1 << 29);   // repeat count 1, the Alt key held

// ---- Windows (window.cpp) -----------------------------------------------------------------------
// Where the main window's client area starts on the screen: window coordinates count from there.
QPoint PlatformScreenOrigin();
// The client area: the widget less the scroll bar and the rows below it (frameBottom).
QSize PlatformClientSize(const WindowRec* w);
// The window Qt activated, and its deactivation (only when it is still the active one).
void PlatformSetActive(WindowRec* w);
void PlatformDropActive(WindowRec* w);
// A window procedure is on the stack (widgets are only deleted when none is).
bool PlatformInsideProcedure();
// The handle is a record of this process's, alive or dead.
bool PlatformOwnsHandle(HWND w);
// A shown top-level window whose first frame has not reached the screen yet.
bool PlatformWindowAwaitingFrame();

// ---- The surface (surface.cpp) --------------------------------------------------------------------
QWidget* PlatformMakeSurface(WindowRec* rec, QWidget* parent, Qt::WindowFlags flags);
// The widget stops speaking for its record (the window is destroyed; the widget is deleted later).
void PlatformDetachSurface(QWidget* surface);
// A wheel turn over the window (or its scroll bar) as WM_MOUSEWHEEL.
void PlatformPostWheel(WindowRec* w, QWheelEvent* e);
// A WM_PAINT that the platform sent has returned (the benchmark seam of PlatformRecordPaints).
void PlatformNotePainted(HWND w);

// ---- Scroll bars (scrollbar.cpp) and placement (placement.cpp) ------------------------------------
void PlatformCreateScrollBar(WindowRec* w);
int PlatformScrollBarWidth();
// A new top-level window's rectangle: CW_USEDEFAULT gives a portrait page centred for the main window.
QRect PlatformDefaultTopLevelRect(int x, int y, int width, int height, bool isMain);

// ---- The loop (loop.cpp) --------------------------------------------------------------------------
void PlatformDropTimersOf(HWND w);
// A timer is due within ms milliseconds.
bool PlatformTimerDueWithin(int ms);

// ---- Windows of another process (route.cpp) -------------------------------------------------------
// FindWindowW and GetForegroundWindow may return a proxy of another process's window; every call on a
// proxy goes to the instance channel through this record, which the channel installs at start
// (PlatformInit). The channel also serves this process's top-level windows to other starts.
struct WindowChannel {
    void (*serve)(HWND window, LPCWSTR className, LPCWSTR caption);
    void (*stopServing)(HWND window);
    HWND (*find)(LPCWSTR className, LPCWSTR caption);
    HWND (*foreground)();
    bool (*isProxy)(HWND w);
    LRESULT (*send)(HWND proxy, UINT msg, WPARAM wp, LPARAM lp);
    BOOL (*setForeground)(HWND proxy);
    HWND (*parent)(HWND proxy);
};
void PlatformSetWindowChannel(const WindowChannel* channel);
// The one question every window call asks of a handle: the channel when it is another process's window,
// else nullptr.
const WindowChannel* OtherProcess(HWND hwnd);
void PlatformServeWindow(HWND window, LPCWSTR className, LPCWSTR caption);
void PlatformStopServing(HWND window);
// The other process's active window, or nullptr.
HWND PlatformOtherProcessForeground();
