// The Qt bridge: the widget behind every window, which shows the window's backing image and turns Qt's
// keyboard, mouse and window events into the window's messages.
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWidget>
#include "platform/runtime.h"

namespace {

void (*g_painted)(HWND) = nullptr;

UINT VirtualKey(int key, bool keypad) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_F1: return VK_F1;
    case Qt::Key_F3: return VK_F3;
    case Qt::Key_F10: return VK_F10;
    case Qt::Key_F11: return VK_F11;
    case Qt::Key_Plus: return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    default: break;
    }
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return UINT(key);
    return 0;
}

// The letter printed on a key, from its xkb key code, for keys that another layout gives other symbols
// (the Hebrew layout puts "/" and "'" on Q and W). Only X11 and Wayland report xkb key codes.
UINT LetterOfKeyCode(quint32 code) {
    static const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland"))) return 0;
    static constexpr struct {
        quint32 first;
        const char* letters;
    } kRows[] = {{24, "QWERTYUIOP"}, {38, "ASDFGHJKL"}, {52, "ZXCVBNM"}};
    for (const auto& row : kRows) {
        const quint32 n = quint32(std::strlen(row.letters));
        if (code >= row.first && code < row.first + n) return UINT(row.letters[code - row.first]);
    }
    return 0;
}

// The virtual key of a key event: by its symbol, then by the letter key it sits on.
UINT VirtualKeyOf(const QKeyEvent* e) {
    if (UINT vk = VirtualKey(e->key(), e->modifiers() & Qt::KeypadModifier)) return vk;
    // Ctrl or Alt with a key means the same whichever layout is active.
    if (e->key() <= 0xFFFF)
        if (UINT vk = HebrewLetterKey(WCHAR(e->key()))) return vk;
    return (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) ? LetterOfKeyCode(e->nativeScanCode()) : 0;
}

int KeyStateOf(Qt::KeyboardModifiers m) {
    return ((m & Qt::ShiftModifier) ? int(MK_SHIFT) : 0) | ((m & Qt::ControlModifier) ? int(MK_CONTROL) : 0) |
           ((m & Qt::AltModifier) ? int(MK_ALT) : 0);
}

// Characters a key press types: text, and the control characters that typing produces as WM_CHAR
// (Backspace, Tab, Return, Escape, and Ctrl with a letter: Ctrl+C is 3).
bool TypesCharacter(char16_t u) { return u >= 0x20 ? u != 0x7F : u != 0; }

// The widget behind every window: shows the backing image and turns Qt input into messages.
class SurfaceWidget : public QWidget {
public:
    SurfaceWidget(WindowRec* rec, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), rec_(rec) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
    }
    void Detach() { rec_ = nullptr; }

protected:
    bool event(QEvent* e) override {
        if (rec_ && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Tab) {
            keyPressEvent(static_cast<QKeyEvent*>(e));   // Tab is the window's key, not Qt's focus chain
            return true;
        }
        if (rec_ && e->type() == QEvent::WindowActivate && isWindow()) PlatformSetActive(rec_);
        if (rec_ && e->type() == QEvent::WindowDeactivate) PlatformDropActive(rec_);
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent*) override {
        if (rec_ && rec_->needsPaint && !rec_->inPaint) {
            WindowRec* w = rec_;
            w->needsPaint = false;
            w->inPaint = true;
            SendMessageW(w, WM_PAINT, 0, 0);
            w->inPaint = false;
            PlatformNotePainted(w);
        }
        if (!rec_) return;
        PlatformEndDrawingOn(&rec_->backing);
        QPainter p(this);
        if (!rec_->backing.isNull()) {
            // Clipped to the backing's own rectangle: a window with child controls is given a region of
            // several rectangles, and an image drawn through such a clip takes Qt's general path (span by
            // span, on worker threads) where one rectangle is a plain copy of rows.
            p.setClipRect(QRectF(QPointF(0, 0), rec_->backing.deviceIndependentSize()), Qt::IntersectClip);
            p.drawImage(QPointF(0, 0), rec_->backing);
        }
        rec_->presented = true;
    }
    void resizeEvent(QResizeEvent*) override {
        if (rec_) PlatformSyncGeometry(rec_);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (!rec_) return;
        UINT vk = VirtualKeyOf(e);
        std::u16string chars;
        const QString text = e->text();
        for (QChar c : text)
            if (TypesCharacter(c.unicode())) chars += c.unicode();
        // Ctrl with a letter types its control character (Ctrl+C is 3), whatever the layout gives as text
        // (some give none, a Hebrew layout its letter).
        // Ctrl with any other key of the program's types nothing printable: Ctrl+= is a command, never
        // also an "=" in a box.
        const bool control = (e->modifiers() & Qt::ControlModifier) && !(e->modifiers() & Qt::AltModifier);
        if (control && vk >= 'A' && vk <= 'Z') chars = std::u16string(1, char16_t(vk - 'A' + 1));
        else if (control && vk) std::erase_if(chars, [](char16_t u) { return u >= 0x20; });
        PlatformPostKey(rec_, vk, KeyStateOf(e->modifiers()), chars);
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        if (!rec_) return;
        const bool alt = e->modifiers() & Qt::AltModifier;
        if (UINT vk = VirtualKeyOf(e))
            PlatformPostInput(rec_, alt ? WM_SYSKEYUP : WM_KEYUP, vk, alt ? kAltContext : 1,
                              KeyStateOf(e->modifiers()));
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (rec_ && e->button() == Qt::LeftButton) PostMouse(WM_LBUTTONDOWN, e);
        if (rec_ && e->button() == Qt::RightButton) PostMouse(WM_RBUTTONDOWN, e);
        if (rec_ && e->button() == Qt::MiddleButton) PostMouse(WM_MBUTTONDOWN, e);
        if (rec_ && (e->button() == Qt::BackButton || e->button() == Qt::ForwardButton))
            PostSideButton(WM_XBUTTONDOWN, e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (!rec_ || e->button() != Qt::LeftButton) return;
        PostMouse(rec_->cls && (rec_->cls->wc.style & CS_DBLCLKS) ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (rec_ && e->button() == Qt::LeftButton) PostMouse(WM_LBUTTONUP, e);
        if (rec_ && e->button() == Qt::RightButton) PostMouse(WM_RBUTTONUP, e);
        if (rec_ && e->button() == Qt::MiddleButton) PostMouse(WM_MBUTTONUP, e);
        if (rec_ && (e->button() == Qt::BackButton || e->button() == Qt::ForwardButton))
            PostSideButton(WM_XBUTTONUP, e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (rec_ && (e->buttons() & Qt::LeftButton)) PostMouse(WM_MOUSEMOVE, e);
    }
    void wheelEvent(QWheelEvent* e) override {
        if (!rec_) return;
        PlatformPostWheel(rec_, e);
        e->accept();
    }
    void closeEvent(QCloseEvent* e) override {
        e->ignore();   // the window procedure decides (DefWindowProcW destroys the window)
        if (rec_) SendMessageW(rec_, WM_CLOSE, 0, 0);
    }
    void focusInEvent(QFocusEvent* e) override {
        if (rec_ && GetFocus() != rec_) SetFocus(rec_);
        QWidget::focusInEvent(e);
    }

private:
    void PostSideButton(UINT msg, QMouseEvent* e) {
        QPoint p = e->position().toPoint();
        PlatformPost(rec_, msg, MAKEWPARAM(0, e->button() == Qt::BackButton ? XBUTTON1 : XBUTTON2),
                     MAKELPARAM(WORD(SHORT(p.x())), WORD(SHORT(p.y()))));
    }
    void PostMouse(UINT msg, QMouseEvent* e) {
        QPoint p = e->position().toPoint();
        const int keys = KeyStateOf(e->modifiers());
        WPARAM state = (keys & (MK_SHIFT | MK_CONTROL)) | ((e->buttons() & Qt::LeftButton) ? MK_LBUTTON : 0) |
                       ((e->buttons() & Qt::RightButton) ? MK_RBUTTON : 0);
        PlatformPostInput(rec_, msg, state, MAKELPARAM(WORD(SHORT(p.x())), WORD(SHORT(p.y()))), keys);
    }
    WindowRec* rec_;
};

}   // namespace

UINT HebrewLetterKey(WCHAR letter) {
    static constexpr char kKeys[] = "TCDSVUZJYHLFKONIBXG P MERA ";   // alef .. tav
    if (letter < 0x5D0 || letter > 0x5EA || kKeys[letter - 0x5D0] == ' ') return 0;
    return UINT(kKeys[letter - 0x5D0]);
}

void PlatformRecordPaints(void (*painted)(HWND window)) { g_painted = painted; }

void PlatformNotePainted(HWND w) {
    if (g_painted) g_painted(w);
}

// A wheel turn: its amount (120 a notch; touchpads give less), the Shift and Ctrl keys, and where.
void PlatformPostWheel(WindowRec* w, QWheelEvent* e) {
    QPoint at = e->globalPosition().toPoint() - PlatformScreenOrigin();
    const int keys = KeyStateOf(e->modifiers());
    PlatformPostInput(w, WM_MOUSEWHEEL,
                      MAKEWPARAM(WORD(keys & (MK_SHIFT | MK_CONTROL)), WORD(SHORT(e->angleDelta().y()))),
                      MAKELPARAM(WORD(SHORT(at.x())), WORD(SHORT(at.y()))), keys);
}

QWidget* PlatformMakeSurface(WindowRec* rec, QWidget* parent, Qt::WindowFlags flags) {
    return new SurfaceWidget(rec, parent, flags);
}

void PlatformDetachSurface(QWidget* surface) { static_cast<SurfaceWidget*>(surface)->Detach(); }
