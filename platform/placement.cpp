// Where top-level windows stand: the default place of a new one, and the placement (normal rectangle and
// state) that the program saves and restores, kept within the screens.
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include "platform/runtime.h"

namespace {

// Whether the window system lets a program place its own windows: X11 does, Wayland does not.
bool CanPlaceWindows() {
    const QString name = QGuiApplication::platformName();
    return name == QLatin1String("xcb") || name == QLatin1String("offscreen");
}

// A window's area shrunk and moved so that, with the window manager's frame around it, it lies within
// the available area of the screen that holds its centre (else the primary screen).
QRect WithinScreens(QRect r, const QMargins& frame) {
    QScreen* screen = QGuiApplication::screenAt(r.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return r;
    const QRect avail = screen->availableGeometry().marginsRemoved(frame);
    r.setSize(r.size().boundedTo(avail.size()));
    r.moveLeft(std::clamp(r.left(), avail.left(), avail.left() + avail.width() - r.width()));
    r.moveTop(std::clamp(r.top(), avail.top(), avail.top() + avail.height() - r.height()));
    return r;
}

// The frame's width on each side; none is known before the window was first shown.
QMargins FrameOf(const QWidget* widget) {
    const QRect inner = widget->geometry(), outer = widget->frameGeometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

QWidget* TopLevelWidget(HWND hwnd) {
    WindowRec* w = PlatformWindow(hwnd);
    return w && w->widget && w->widget->isWindow() ? w->widget : nullptr;
}

}   // namespace

QRect PlatformDefaultTopLevelRect(int x, int y, int width, int height, bool isMain) {
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    if (width == CW_USEDEFAULT) {
        // A portrait page for reading, shrunk to fit the screen with room for the frame.
        qreal s = std::min({1.0, (avail.width() - 40) / 480.0, (avail.height() - 60) / 720.0});
        width = std::max(120, int(480 * s));
        height = std::max(180, int(720 * s));
    }
    QPoint at;
    if (x == CW_USEDEFAULT) {
        at = isMain ? avail.center() - QPoint(width / 2, height / 2) : PlatformScreenOrigin();
    } else {
        at = (isMain ? QPoint(0, 0) : PlatformScreenOrigin()) + QPoint(x, y);
    }
    return QRect(at, QSize(width, height));
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
    QWidget* widget = TopLevelWidget(hwnd);
    if (!widget || !placement) return FALSE;
    const Qt::WindowStates state = widget->windowState();
    const bool minimised = state.testFlag(Qt::WindowMinimized), maximised = state.testFlag(Qt::WindowMaximized);
    QRect normal = widget->geometry();
    if (state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) {
        if (widget->normalGeometry().isValid()) normal = widget->normalGeometry();
    }
    *placement = WINDOWPLACEMENT{};
    placement->length = sizeof *placement;
    placement->flags = minimised && maximised ? WPF_RESTORETOMAXIMIZED : 0;
    placement->showCmd = minimised ? SW_SHOWMINIMIZED : maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    placement->rcNormalPosition =
        RECT{normal.left(), normal.top(), normal.left() + normal.width(), normal.top() + normal.height()};
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
    QWidget* widget = TopLevelWidget(hwnd);
    if (!widget || !placement) return FALSE;
    const RECT& n = placement->rcNormalPosition;
    const QRect wanted(QPoint(n.left, n.top), QSize(n.right - n.left, n.bottom - n.top));
    if (wanted.width() <= 0 || wanted.height() <= 0) return FALSE;
    // The normal rectangle is set in the normal state; the state follows.
    Qt::WindowStates state =
        widget->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    if (widget->windowState() != state) widget->setWindowState(state);
    if (CanPlaceWindows()) {
        widget->setGeometry(WithinScreens(wanted, FrameOf(widget)));
    } else {
        widget->resize(WithinScreens(QRect(widget->geometry().topLeft(), wanted.size()), FrameOf(widget)).size());
    }
    if (placement->showCmd == UINT(SW_SHOWMAXIMIZED)) state |= Qt::WindowMaximized;
    if (placement->showCmd == UINT(SW_SHOWMINIMIZED)) {
        state |= Qt::WindowMinimized;
        if (placement->flags & WPF_RESTORETOMAXIMIZED) state |= Qt::WindowMaximized;
    }
    widget->setWindowState(state);
    PlatformSyncGeometry(PlatformWindow(hwnd));
    return TRUE;
}

BOOL IsIconic(HWND hwnd) {
    QWidget* widget = TopLevelWidget(hwnd);
    return widget && widget->isMinimized() ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
    QWidget* widget = TopLevelWidget(hwnd);
    return widget && widget->isMaximized() ? TRUE : FALSE;
}
