// The default window procedure: the class's background and an empty paint, the window text, and the
// messages a control passes up to the window it sits in. It lives with the drawing calls it paints with.
#include <QWidget>
#include <algorithm>
#include "platform/drawing.h"

namespace {
std::u16string Text(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }
QString ToQString(const std::u16string& s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }
}   // namespace

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    WindowRec* w = PlatformWindow(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_CLOSE: DestroyWindow(w); return 0;
    case WM_ERASEBKGND: {
        HBRUSH brush = w->cls ? w->cls->wc.hbrBackground : nullptr;
        if (!brush) return 0;
        RECT r;
        GetClientRect(w, &r);
        FillRect(reinterpret_cast<HDC>(wp), &r, brush);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(w, &ps);
        EndPaint(w, &ps);
        return 0;
    }
    case WM_SETTEXT:
        w->caption = Text(reinterpret_cast<LPCWSTR>(lp));
        if (w->widget && w->widget->isWindow()) w->widget->setWindowTitle(ToQString(w->caption));
        // A control shows its text in its client area; a top-level window's title lies outside it.
        if (w->parent) InvalidateRect(w, nullptr, TRUE);
        return TRUE;
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<WCHAR*>(lp);
        int max = int(wp);
        if (!buf || max <= 0) return 0;
        int n = std::min<int>(int(w->caption.size()), max - 1);
        std::copy_n(w->caption.data(), n, buf);
        buf[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH: return LRESULT(w->caption.size());
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    case WM_HELP:   // a control passes it to the window it sits in
        return w->parent ? SendMessageW(w->parent, msg, wp, lp) : 0;
    case WM_RBUTTONUP: {
        // The context menu is asked for at the point, in screen coordinates.
        QPoint at = w->widget
                        ? w->widget->mapToGlobal(QPoint(SHORT(LOWORD(lp)), SHORT(HIWORD(lp)))) - PlatformScreenOrigin()
                        : QPoint(0, 0);
        return SendMessageW(w, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w),
                            MAKELPARAM(WORD(SHORT(at.x())), WORD(SHORT(at.y()))));
    }
    case WM_CONTEXTMENU: return w->parent ? SendMessageW(w->parent, msg, wp, lp) : 0;
    default: return 0;
    }
}
