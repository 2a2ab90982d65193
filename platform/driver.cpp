// Hooks for the headless driver and what it asks of the window system.
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include "platform/internal.h"

namespace {
DriverHooks g_hooks{};
bool g_hooksSet = false;
}  // namespace

void SetDriverHooks(const DriverHooks* hooks) {
    g_hooksSet = hooks != nullptr;
    g_hooks = hooks ? *hooks : DriverHooks{};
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
