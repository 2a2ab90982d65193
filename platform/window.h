// Windows, messages, the message loop, scroll bars, message boxes and system metrics.
#pragma once
#include "platform/types.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    void* hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

struct CREATESTRUCTW {
    void* lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy, cx, y, x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};

// Start-up of the platform itself: call once from main() before anything else.
// Returns the module handle that stands for the program's own resources.
HINSTANCE PlatformInit(int& argc, char** argv);
// The program's own module, whose resources the program reads: what PlatformInit returned.
HINSTANCE ProgramModule();
// True when the program runs without a display (offscreen), by choice or because none was found.
bool PlatformIsOffscreen();
// The name of the program's desktop entry (without ".desktop"): desktops take the window's icon and
// name from it (on Wayland it is the window's application id).
void PlatformSetDesktopId(const char* id);

BOOL RegisterClassW(const WNDCLASSW* wc);
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR caption, DWORD style, int x, int y, int w, int h,
                     HWND parent, HMENU menu, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND w);
BOOL IsWindow(HWND w);
// True when the window and every window it sits in are shown.
BOOL IsWindowVisible(HWND w);
// WS_DISABLED: a disabled window takes no input. A modal dialog or message box disables its owner
// while it is open, as the window system always has; WM_ENABLE tells the window of each change.
BOOL EnableWindow(HWND w, BOOL enable);   // nonzero when the window was disabled before
BOOL IsWindowEnabled(HWND w);
// SW_FULLSCREEN covers the window's screen; SW_RESTORE leaves full screen (or a maximised state).
BOOL ShowWindow(HWND w, int cmd);
BOOL IsFullScreen(HWND w);
BOOL UpdateWindow(HWND w);
LRESULT DefWindowProcW(HWND w, UINT msg, WPARAM wp, LPARAM lp);

LRESULT SendMessageW(HWND w, UINT msg, WPARAM wp, LPARAM lp);
BOOL PostMessageW(HWND w, UINT msg, WPARAM wp, LPARAM lp);
void PostQuitMessage(int code);
// Blocks until a message arrives; 0 for the quit message.
BOOL GetMessageW(MSG* msg, HWND w, UINT min, UINT max);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);

// Whether VK_SHIFT, VK_CONTROL or VK_MENU was down when the input message being handled was made
// (the high bit of the result is set when it was).
SHORT GetKeyState(int vk);

// The longest time between the clicks of a double click, in milliseconds.
UINT GetDoubleClickTime();

// The clipboard's text (CF_UNICODETEXT): SetClipboardText replaces it; GetClipboardText copies at most
// max − 1 units and a zero into buf and returns the length of the whole text (buf may be nullptr).
BOOL SetClipboardText(LPCWSTR text);
int GetClipboardText(LPWSTR buf, int max);
// The X primary selection: what was last selected with the mouse, pasted by a middle click. The same
// calls as the clipboard's; where the window system has none, nothing is set and nothing is read.
BOOL SetPrimarySelectionText(LPCWSTR text);
int GetPrimarySelectionText(LPWSTR buf, int max);

// Other processes' main windows (single instance): class and caption.
HWND FindWindowW(LPCWSTR className, LPCWSTR caption);
// The window the user works with: none while this program's windows are minimised.
HWND GetForegroundWindow();
// Brings a window to the front, back from minimised first (to maximised when it was).
BOOL SetForegroundWindow(HWND w);
HWND GetParent(HWND w);
HWND SetFocus(HWND w);
HWND GetFocus();

BOOL GetClientRect(HWND w, RECT* r);
BOOL GetWindowRect(HWND w, RECT* r);   // relative to the main window's top-left corner
BOOL MoveWindow(HWND w, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND w, HWND after, int x, int y, int cx, int cy, UINT flags);
// A top-level window's state and its normal rectangle in desktop coordinates (logical pixels, the window's
// own area without the window manager's frame). SetWindowPlacement keeps the rectangle within the current
// screens; only where the window system lets a program place its windows (X11, offscreen) is the position
// taken, elsewhere (Wayland) the size and state alone. On a hidden window the state is applied when it is
// shown.
BOOL GetWindowPlacement(HWND w, WINDOWPLACEMENT* placement);
BOOL SetWindowPlacement(HWND w, const WINDOWPLACEMENT* placement);
BOOL IsIconic(HWND w);   // minimised
BOOL IsZoomed(HWND w);   // maximised
BOOL InvalidateRect(HWND w, const RECT* r, BOOL erase);
int GetWindowTextW(HWND w, LPWSTR buf, int max);
int GetWindowTextLengthW(HWND w);
BOOL SetWindowTextW(HWND w, LPCWSTR text);

int SetScrollInfo(HWND w, int bar, const SCROLLINFO* si, BOOL redraw);
BOOL GetScrollInfo(HWND w, int bar, SCROLLINFO* si);

// Timers: WM_TIMER (wParam the id) every `elapse` milliseconds (10 at least), made when the queue is
// empty, so at most one waits at a time, until KillTimer (which also drops one already queued) or the
// window's end. Setting an id again restarts its timer. With a procedure, dispatching the WM_TIMER
// calls it instead of the window procedure.
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
UINT_PTR SetTimer(HWND w, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND w, UINT_PTR id);

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
// What Escape or the close box answers in a message box of this type.
int MessageBoxEscapeResult(UINT type);
// System colours: what the platform's controls, dialogs, menus, scroll bars and message boxes are drawn
// in (SetSysColors and the brushes: gdi.h).
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_HOTLIGHT = 26;   // links
constexpr int COLOR_COUNT = 31;
DWORD GetSysColor(int index);

int GetSystemMetrics(int index);

// Mirroring. With LAYOUT_RTL every window made afterwards gets WS_EX_LAYOUTRTL, and menus, message boxes
// and tooltips lay out right to left. A window with WS_EX_LAYOUTRTL places its children from its right
// edge (x counts from the right, also when it grows) and lays out the parts Qt draws for it (button rows,
// the command bar's menus and buttons) right to left. What the program draws itself is not flipped, and
// mouse positions stay as they are on the window.
constexpr DWORD LAYOUT_RTL = 0x00000001;
// Points from one window's client coordinates to another's (null: the screen, the main window's origin).
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
BOOL SetProcessDefaultLayout(DWORD layout);
BOOL GetProcessDefaultLayout(DWORD* layout);

// Kept so the start-up reads as on the device: the controls need no registration here.
void InitCommonControls();
