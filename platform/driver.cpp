// Hooks for the headless driver and what it asks of the window system.
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include "platform/driver.h"
#include "platform/runtime.h"

namespace {
DriverHooks g_hooks{};
bool g_hooksSet = false;

// A shown top-level window whose first frame has not reached the screen yet. The driver's idle work
// waits for it (two seconds at most), so a script line, or a benchmark's "painted", comes after what
// a person would see; on a real display the frame comes some time after the window is shown.
bool AwaitingFirstFrame() {
    static QElapsedTimer waiting;
    if (!PlatformWindowAwaitingFrame()) {
        waiting.invalidate();
        return false;
    }
    if (!waiting.isValid()) waiting.start();
    return waiting.elapsed() < 2000;
}

// The loop's idle work while hooks are set: false when there is none now (the loop waits for events).
// A timer due within the double-click time is the program still taking in the input it just got (a tap
// waiting for a possible second click, a drag scrolling on): the driver's next line waits for it. Slower
// housekeeping, such as saving the reading place, does not hold the lines back.
bool RunIdleWork() {
    if (!g_hooks.onIdle || PlatformTimerDueWithin(int(GetDoubleClickTime()))) return false;
    if (AwaitingFirstFrame()) {
        QTimer::singleShot(5, [] {});   // wakes the wait below should the frame never come
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        return true;
    }
    g_hooks.onIdle();
    return true;
}
}   // namespace

void SetDriverHooks(const DriverHooks* hooks) {
    g_hooksSet = hooks != nullptr;
    g_hooks = hooks ? *hooks : DriverHooks{};
    PlatformSetIdleWork(g_hooksSet ? RunIdleWork : nullptr);
}

const DriverHooks* PlatformDriverHooks() { return g_hooksSet ? &g_hooks : nullptr; }

HWND GetActiveWindowForDriver() {
    if (HWND dialog = PlatformTopModal()) return dialog;
    return PlatformMainWindow();
}

// The main window as rendered by its widgets (client area, command bar, scroll bar), with every open
// window it owns drawn over it at its place, topmost last.
bool SaveSnapshot(const char* path) {
    WindowRec* main = PlatformWindow(PlatformMainWindow());
    if (!path || !main || !main->widget) return false;
    QImage canvas = main->widget->grab().toImage();
    if (canvas.isNull()) return false;
    QPainter p(&canvas);
    // The open dialog and the windows between it and the main window, the topmost drawn last.
    std::vector<WindowRec*> layers;
    for (WindowRec* w = PlatformWindow(PlatformTopModal()); w; w = PlatformWindow(w->owner)) {
        if (w == main) break;
        layers.insert(layers.begin(), w);
    }
    for (WindowRec* w : layers) {
        if (!w->widget || !w->widget->isVisible()) continue;
        RECT r{};
        GetWindowRect(w, &r);
        QPixmap shot = w->widget->grab();
        p.drawPixmap(QPoint(r.left, r.top), shot);
        p.setPen(QColor(0, 0, 0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(r.left - 1, r.top - 1, shot.width() / shot.devicePixelRatio() + 1,
                         shot.height() / shot.devicePixelRatio() + 1));
    }
    p.end();
    return canvas.save(QString::fromLocal8Bit(path), "PNG");
}

// Characters as a person's typing produces them: WM_CHAR for each, with WM_KEYDOWN first for the keys
// that have one of their own (Back, Return).
void TypeText(LPCWSTR text) {
    HWND target = GetFocus();
    if (!target) target = GetActiveWindowForDriver();
    if (!target || !text) return;
    for (const WCHAR* u = text; *u; ++u) {
        WCHAR c = *u == u'\n' ? u'\r' : *u;
        if (c == 8) PlatformPost(target, WM_KEYDOWN, VK_BACK, 1);
        if (c == u'\r') PlatformPost(target, WM_KEYDOWN, VK_RETURN, 1);
        PlatformPost(target, WM_CHAR, c, 1);
    }
}

void PressKey(UINT vk, DWORD modifiers, const WCHAR* chars) {
    HWND target = GetActiveWindowForDriver();
    if (!target) return;
    PlatformPostKey(target, vk, int(modifiers & (MK_SHIFT | MK_CONTROL | MK_ALT)),
                    chars ? std::u16string(chars) : std::u16string());
}

namespace {
LPARAM At(int x, int y) { return MAKELPARAM(WORD(SHORT(x)), WORD(SHORT(y))); }
int Keys(DWORD modifiers) { return int(modifiers & (MK_SHIFT | MK_CONTROL | MK_ALT)); }
}   // namespace

void TurnWheel(HWND w, int delta, int x, int y, DWORD modifiers) {
    if (!PlatformWindow(w)) return;
    PlatformPostInput(w, WM_MOUSEWHEEL, MAKEWPARAM(WORD(modifiers & (MK_SHIFT | MK_CONTROL)), WORD(SHORT(delta))),
                      At(x, y), Keys(modifiers));
}

void ClickAt(HWND w, int x, int y, DWORD modifiers) {
    if (!PlatformWindow(w)) return;
    const WPARAM keys = modifiers & (MK_SHIFT | MK_CONTROL);
    PlatformPostInput(w, WM_LBUTTONDOWN, keys | MK_LBUTTON, At(x, y), Keys(modifiers));
    PlatformPostInput(w, WM_LBUTTONUP, keys, At(x, y), Keys(modifiers));
}

// The second press of a double click arrives as WM_LBUTTONDBLCLK where the class asks for it.
void DoubleClickAt(HWND w, int x, int y) {
    WindowRec* r = PlatformWindow(w);
    if (!r) return;
    const bool wantsDouble = r->cls && (r->cls->wc.style & CS_DBLCLKS);
    ClickAt(w, x, y, 0);
    PlatformPostInput(w, wantsDouble ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON, At(x, y), 0);
    PlatformPostInput(w, WM_LBUTTONUP, 0, At(x, y), 0);
}

void DragFromTo(HWND w, int x1, int y1, int x2, int y2, int steps) {
    if (!PlatformWindow(w)) return;
    if (steps < 1) steps = 1;
    PlatformPostInput(w, WM_LBUTTONDOWN, MK_LBUTTON, At(x1, y1), 0);
    for (int i = 1; i <= steps; ++i)
        PlatformPostInput(w, WM_MOUSEMOVE, MK_LBUTTON, At(x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps), 0);
    PlatformPostInput(w, WM_LBUTTONUP, 0, At(x2, y2), 0);
}

void RightClickAt(HWND w, int x, int y) {
    if (!PlatformWindow(w)) return;
    PlatformPostInput(w, WM_RBUTTONDOWN, MK_RBUTTON, At(x, y), 0);
    PlatformPostInput(w, WM_RBUTTONUP, 0, At(x, y), 0);
}
