// Windows, classes, the message queue and loop, and how Qt input becomes window messages.
#include "platform/names.h"
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include "platform/bridge.h"
#include "platform/userdata.h"

namespace {

std::vector<std::unique_ptr<ClassRec>> g_classes;
// Every window record ever made; dead ones stay so stale handles are recognised.
std::vector<std::unique_ptr<WindowRec>> g_windows;
std::unordered_set<const WindowRec*> g_windowSet;
// A queued message; input messages carry the key state at the time of their event (see GetKeyState).
struct QueuedMsg {
    MSG m;
    int keyState;   // MK_SHIFT | MK_CONTROL | MK_ALT, or -1 for messages that are not input
};
std::deque<QueuedMsg> g_queue;
int g_keyState = 0;   // of the input message dispatched last

// SetTimer: WM_TIMER is made when the queue is empty and a timer is due, as the window system does.
struct TimerRec {
    HWND window;
    UINT_PTR id;
    int interval;
    qint64 due;       // milliseconds on g_clock
    TIMERPROC proc;   // called instead of the window procedure, when given
};
std::vector<TimerRec> g_timers;
QElapsedTimer g_clock;
QTimer* g_wake = nullptr;   // wakes the waiting loop when the next timer is due
std::vector<HWND> g_modal;
DWORD g_defaultLayout = 0;
HWND g_main = nullptr;
HWND g_active = nullptr;
HWND g_focus = nullptr;
void (*g_painted)(HWND) = nullptr;
int g_depth = 0;   // window procedures on the stack; widgets are only deleted when none is

void DropTimersOf(HWND w);
constexpr LPARAM kAltContext = 1 | (1 << 29);   // repeat count 1, the Alt key held

std::u16string Text(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }
QString ToQString(const std::u16string& s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }

// Class names compare without regard to case.
bool SameName(const std::u16string& a, LPCWSTR b) { return SameNameIgnoringCase(a, Text(b)); }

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

// The letter key a Hebrew letter sits on in the standard Israeli layout (alef .. tav; a space where the
// letter sits on a punctuation key), so that Ctrl with a key means the same whichever layout is active.
UINT HebrewLayoutKey(int key) {
    static constexpr char kKeys[] = "TCDSVUZJYHLFKONIBXG P MERA ";
    if (key < 0x5D0 || key > 0x5EA || kKeys[key - 0x5D0] == ' ') return 0;
    return UINT(kKeys[key - 0x5D0]);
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
    if (UINT vk = HebrewLayoutKey(e->key())) return vk;
    return (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) ? LetterOfKeyCode(e->nativeScanCode()) : 0;
}

int KeyStateOf(Qt::KeyboardModifiers m) {
    return ((m & Qt::ShiftModifier) ? int(MK_SHIFT) : 0) | ((m & Qt::ControlModifier) ? int(MK_CONTROL) : 0) |
           ((m & Qt::AltModifier) ? int(MK_ALT) : 0);
}

// Characters a key press types: text, and the control characters that typing produces as WM_CHAR
// (Backspace, Tab, Return, Escape, and Ctrl with a letter: Ctrl+C is 3).
bool TypesCharacter(char16_t u) { return u >= 0x20 ? u != 0x7F : u != 0; }

QPoint ScreenOrigin() {
    WindowRec* main = PlatformWindow(g_main);
    return main && main->widget ? main->widget->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
}

int ScrollBarWidth() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

QSize ClientSize(const WindowRec* w) {
    if (!w->widget) return QSize(0, 0);
    QSize s = w->widget->size();
    int bar = w->vscroll ? ScrollBarWidth() : 0;
    return QSize(std::max(0, s.width() - bar), std::max(0, s.height() - w->frameBottom));
}

void SendScroll(WindowRec* w, UINT code, int pos) { SendMessageW(w, WM_VSCROLL, MAKEWPARAM(WORD(code), WORD(pos)), 0); }

void ShowScrollPosition(WindowRec* w) {
    if (!w->vscroll || w->tracking) return;
    const SCROLLINFO& si = w->scroll;
    int top = si.nPage > 0 ? std::max(si.nMin, si.nMax - int(si.nPage) + 1) : si.nMax;
    w->vscroll->setRange(si.nMin, std::max(si.nMin, top));
    w->vscroll->setPageStep(si.nPage > 0 ? int(si.nPage) : std::max(1, (top - si.nMin) / 10));
    w->vscroll->setSliderPosition(si.nPos);
    w->vscroll->setValue(si.nPos);
    w->vscroll->setEnabled(top > si.nMin);
}

// A wheel turn: its amount (120 a notch; touchpads give less), the Shift and Ctrl keys, and where.
void PostWheel(WindowRec* w, QWheelEvent* e) {
    QPoint at = e->globalPosition().toPoint() - ScreenOrigin();
    const int keys = KeyStateOf(e->modifiers());
    PlatformPostInput(w, WM_MOUSEWHEEL,
                      MAKEWPARAM(WORD(keys & (MK_SHIFT | MK_CONTROL)), WORD(SHORT(e->angleDelta().y()))),
                      MAKELPARAM(WORD(SHORT(at.x())), WORD(SHORT(at.y()))), keys);
}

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
        if (rec_ && e->type() == QEvent::WindowActivate && isWindow()) g_active = rec_;
        if (rec_ && e->type() == QEvent::WindowDeactivate && g_active == rec_) g_active = nullptr;
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent*) override {
        if (rec_ && rec_->needsPaint && !rec_->inPaint) {
            WindowRec* w = rec_;
            w->needsPaint = false;
            w->inPaint = true;
            SendMessageW(w, WM_PAINT, 0, 0);
            w->inPaint = false;
            if (g_painted) g_painted(w);
        }
        if (!rec_) return;
        PlatformEndDrawingOn(&rec_->backing);
        QPainter p(this);
        if (!rec_->backing.isNull()) p.drawImage(QPointF(0, 0), rec_->backing);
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
        const bool control = (e->modifiers() & Qt::ControlModifier) && !(e->modifiers() & Qt::AltModifier);
        if (control && vk >= 'A' && vk <= 'Z') chars = std::u16string(1, char16_t(vk - 'A' + 1));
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
        PostWheel(rec_, e);
        e->accept();
    }
    void closeEvent(QCloseEvent* e) override {
        e->ignore();   // the window procedure decides (DefWindowProcW destroys the window)
        if (rec_) SendMessageW(rec_, WM_CLOSE, 0, 0);
    }
    void focusInEvent(QFocusEvent* e) override {
        if (rec_ && g_focus != rec_) SetFocus(rec_);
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

// Arrow-button releases end a scroll action (SB_ENDSCROLL); wheel turns on the bar scroll the window.
class ScrollBarFilter : public QObject {
public:
    explicit ScrollBarFilter(WindowRec* rec, QObject* parent) : QObject(parent), rec_(rec) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!rec_->alive) return false;
        if (e->type() == QEvent::MouseButtonRelease && !rec_->tracking) {
            SendScroll(rec_, SB_ENDSCROLL, 0);
            ShowScrollPosition(rec_);
        } else if (e->type() == QEvent::Wheel) {
            PostWheel(rec_, static_cast<QWheelEvent*>(e));
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    WindowRec* rec_;
};

void CreateScrollBar(WindowRec* w) {
    auto* bar = new QScrollBar(Qt::Vertical, w->widget);
    bar->setFocusPolicy(Qt::NoFocus);
    w->vscroll = bar;
    w->scroll = SCROLLINFO{sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0};
    bar->installEventFilter(new ScrollBarFilter(w, bar));
    // The window, not the bar, decides the position: after every action the bar goes back to what
    // SetScrollInfo set (while the box is dragged it follows the mouse, as a person expects).
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [w, bar](int action) {
        if (!w->alive) return;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: SendScroll(w, SB_LINEUP, 0); break;
        case QAbstractSlider::SliderSingleStepAdd: SendScroll(w, SB_LINEDOWN, 0); break;
        case QAbstractSlider::SliderPageStepSub: SendScroll(w, SB_PAGEUP, 0); break;
        case QAbstractSlider::SliderPageStepAdd: SendScroll(w, SB_PAGEDOWN, 0); break;
        case QAbstractSlider::SliderToMinimum: SendScroll(w, SB_TOP, 0); break;
        case QAbstractSlider::SliderToMaximum: SendScroll(w, SB_BOTTOM, 0); break;
        case QAbstractSlider::SliderMove:
            if (w->tracking) {
                SendScroll(w, SB_THUMBTRACK, bar->sliderPosition());
                return;
            }
            break;
        default: break;
        }
        if (w->alive && !w->tracking) bar->setSliderPosition(w->scroll.nPos);
    });
    QObject::connect(bar, &QAbstractSlider::sliderPressed, bar, [w]() { w->tracking = true; });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [w, bar]() {
        if (!w->alive) return;
        int pos = bar->sliderPosition();
        w->tracking = false;
        SendScroll(w, SB_THUMBPOSITION, pos);
        if (w->alive) SendScroll(w, SB_ENDSCROLL, 0);
        if (w->alive) ShowScrollPosition(w);
    });
    ShowScrollPosition(w);
}

void EnsureBacking(WindowRec* w) {
    QSize client = ClientSize(w);
    qreal dpr = PlatformDevicePixelRatio();
    QSize pixels(qRound(client.width() * dpr), qRound(client.height() * dpr));
    if (w->backing.size() == pixels && w->backing.devicePixelRatio() == dpr) return;
    PlatformEndDrawingOn(&w->backing);
    QImage next(pixels, QImage::Format_RGB32);
    if (next.isNull()) {
        w->backing = QImage();
        return;
    }
    next.setDevicePixelRatio(dpr);
    next.fill(PlatformColour(GetSysColor(COLOR_WINDOW)));
    if (!w->backing.isNull()) {
        QPainter p(&next);
        p.drawImage(QPointF(0, 0), w->backing);   // keep what was drawn; the new part is white
    }
    w->backing = next;
}

QRect DefaultTopLevelRect(int x, int y, int width, int height, bool isMain) {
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
        at = isMain ? avail.center() - QPoint(width / 2, height / 2) : ScreenOrigin();
    } else {
        at = (isMain ? QPoint(0, 0) : ScreenOrigin()) + QPoint(x, y);
    }
    return QRect(at, QSize(width, height));
}

bool Mirrored(const WindowRec* w) { return w && (w->exStyle & WS_EX_LAYOUTRTL); }

// A child's x as its parent counts it (from the right edge in a mirrored parent) and back: the same sum.
int MirrorX(WindowRec* parent, int x, int width) {
    if (!Mirrored(parent)) return x;
    if (parent->mirrorWidth < 0) parent->mirrorWidth = ClientSize(parent).width();
    return parent->mirrorWidth - x - width;
}

// A mirrored window that changed width keeps its children at their distance from the right edge.
void KeepChildrenMirrored(WindowRec* w, int width) {
    if (!Mirrored(w) || w->mirrorWidth < 0 || w->mirrorWidth == width) return;
    const int shift = width - w->mirrorWidth;
    w->mirrorWidth = width;
    for (HWND c : w->children)
        if (WindowRec* r = PlatformWindow(c); r && r->widget) r->widget->move(r->widget->x() + shift, r->widget->y());
}

void DropFromParent(WindowRec* w) {
    if (WindowRec* p = w->parent) {
        auto& c = p->children;
        c.erase(std::remove(c.begin(), c.end(), w), c.end());
    }
}

}   // namespace

void PlatformRecordPaints(void (*painted)(HWND window)) { g_painted = painted; }

// ---- Records and lookups ----------------------------------------------------------------------------

WindowRec* PlatformWindow(HWND w) {
    if (!w || !g_windowSet.count(w)) return nullptr;
    return w->alive ? w : nullptr;
}

HWND PlatformMainWindow() { return PlatformWindow(g_main); }

WindowRec* PlatformWindowOfWidget(const QWidget* widget) {
    if (!widget) return nullptr;
    for (const auto& w : g_windows)
        if (w->alive && w->widget == widget) return w.get();
    return nullptr;
}

const ClassRec* PlatformFindClass(LPCWSTR name) {
    for (auto& c : g_classes)
        if (SameName(c->name, name)) return c.get();
    return nullptr;
}

qreal PlatformDevicePixelRatio() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app ? std::max<qreal>(1.0, app->devicePixelRatio()) : 1.0;
}

void PlatformBeginModal(HWND dialog) {
    WindowRec* w = PlatformWindow(dialog);
    if (!w || w->modal) return;
    w->modal = true;
    g_modal.push_back(w);
    if (w->widget && !w->widget->isVisible()) w->widget->setWindowModality(Qt::ApplicationModal);
}

void PlatformEndModal(HWND dialog) {
    if (!dialog) return;
    g_modal.erase(std::remove(g_modal.begin(), g_modal.end(), dialog), g_modal.end());
    dialog->modal = false;
}

HWND PlatformTopModal() {
    for (auto it = g_modal.rbegin(); it != g_modal.rend(); ++it)
        if (PlatformWindow(*it)) return *it;
    return nullptr;
}

void PlatformSyncGeometry(WindowRec* w) {
    if (!w->alive || !w->widget) return;
    QSize client = ClientSize(w);
    if (w->vscroll) w->vscroll->setGeometry(client.width(), 0, ScrollBarWidth(), client.height());
    KeepChildrenMirrored(w, client.width());
    EnsureBacking(w);
    if (client.width() == w->clientW && client.height() == w->clientH) return;
    bool grew = client.width() > w->clientW || client.height() > w->clientH;
    bool redrawAll = w->cls && (w->cls->wc.style & (CS_HREDRAW | CS_VREDRAW));
    w->clientW = client.width();
    w->clientH = client.height();
    if (grew || redrawAll) {
        w->needsPaint = true;
        w->needsErase = true;
        w->widget->update();
    }
    SendMessageW(w, WM_SIZE, 0, MAKELPARAM(WORD(client.width()), WORD(client.height())));
}

// ---- Classes and windows --------------------------------------------------------------------------

BOOL RegisterClassW(const WNDCLASSW* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || PlatformFindClass(wc->lpszClassName)) return FALSE;
    auto c = std::make_unique<ClassRec>();
    c->name = wc->lpszClassName;
    c->wc = *wc;
    c->wc.lpszClassName = c->name.c_str();
    g_classes.push_back(std::move(c));
    return TRUE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR caption, DWORD style, int x, int y, int w, int h,
                     HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    const ClassRec* cls = PlatformFindClass(className);
    if (!cls) return nullptr;
    bool child = style & WS_CHILD;
    WindowRec* parentRec = PlatformWindow(parent);
    if (child && !parentRec) return nullptr;

    auto owned = std::make_unique<WindowRec>();
    WindowRec* rec = owned.get();
    g_windowSet.insert(rec);
    g_windows.push_back(std::move(owned));
    rec->cls = cls;
    rec->proc = cls->wc.lpfnWndProc;
    rec->caption = Text(caption);
    rec->style = style;
    rec->exStyle = exStyle | ((g_defaultLayout & LAYOUT_RTL) ? WS_EX_LAYOUTRTL : 0);

    if (child) {
        rec->parent = parentRec;
        rec->id = int(reinterpret_cast<intptr_t>(menu));
        parentRec->children.push_back(rec);
        rec->widget = new SurfaceWidget(rec, parentRec->widget, Qt::Widget);
        const int width = w == CW_USEDEFAULT ? 0 : std::max(0, w);
        rec->widget->setGeometry(MirrorX(parentRec, x == CW_USEDEFAULT ? 0 : x, width), y == CW_USEDEFAULT ? 0 : y,
                                 width, h == CW_USEDEFAULT ? 0 : std::max(0, h));
    } else {
        rec->owner = parentRec;
        bool isMain = !parentRec && !PlatformMainWindow();
        if (isMain) g_main = rec;
        QWidget* ownerWidget = parentRec ? parentRec->widget : nullptr;
        rec->widget = new SurfaceWidget(rec, ownerWidget, ownerWidget ? Qt::Dialog : Qt::Window);
        rec->widget->setGeometry(DefaultTopLevelRect(x, y, w, h, isMain));
        rec->widget->setWindowTitle(ToQString(rec->caption));
        if (cls->wc.hIcon && !cls->wc.hIcon->image.isNull())
            rec->widget->setWindowIcon(QPixmap::fromImage(cls->wc.hIcon->image));
    }
    if (style & WS_VSCROLL) CreateScrollBar(rec);
    if (style & WS_DISABLED) rec->widget->setEnabled(false);
    rec->widget->setLayoutDirection(Mirrored(rec) ? Qt::RightToLeft : Qt::LeftToRight);
    EnsureBacking(rec);

    CREATESTRUCTW cs{param, instance, menu, parent, h, w, y, x, LONG(style), caption, className, exStyle};
    if (SendMessageW(rec, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(rec);
        return nullptr;
    }
    if (!rec->alive) return nullptr;
    if (!child && !rec->owner) {
        // Found by the caption it was created with, whatever the window shows later (WM_CREATE may
        // already have put a title of its own).
        InstanceServerStart(rec, cls->name.c_str(), Text(caption).c_str());
        rec->serverStarted = true;
    }
    PlatformSyncGeometry(rec);
    if (!rec->alive) return nullptr;
    if (child) rec->widget->setVisible(style & WS_VISIBLE);
    else if (style & WS_VISIBLE) ShowWindow(rec, SW_SHOW);
    return rec;
}

// The user data of live windows (GWLP_USERDATA); a window's entry goes with it.
static std::unordered_map<const WindowRec*, intptr_t> g_userData;

BOOL DestroyWindow(HWND hwnd) {
    WindowRec* w = PlatformWindow(hwnd);
    if (!w || w->destroying) return FALSE;
    w->destroying = true;
    // Owned windows go first, as their owner disappears.
    for (size_t i = 0; i < g_windows.size(); ++i)
        if (g_windows[i]->alive && g_windows[i]->owner == w) DestroyWindow(g_windows[i].get());
    SendMessageW(w, WM_DESTROY, 0, 0);
    std::vector<HWND> children = w->children;
    for (HWND c : children) DestroyWindow(c);
    if (w->serverStarted) InstanceServerStop(w);
    g_userData.erase(w);
    DropTimersOf(w);
    PlatformEndModal(w);
    DropFromParent(w);
    w->alive = false;
    if (g_focus == w) g_focus = nullptr;
    if (g_active == w) g_active = PlatformWindow(w->owner);   // activation goes back to the owner
    if (g_main == w) g_main = nullptr;
    if (w->widget) {
        // Deleted later: DestroyWindow may run inside one of the widget's own event handlers.
        static_cast<SurfaceWidget*>(w->widget)->Detach();
        w->widget->hide();
        w->widget->deleteLater();
        w->widget = nullptr;
        w->vscroll = nullptr;
    }
    PlatformEndDrawingOn(&w->backing);
    w->backing = QImage();
    w->children.clear();
    return TRUE;
}

BOOL IsWindow(HWND w) { return PlatformWindow(w) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND hwnd) {
    WindowRec* w = PlatformWindow(hwnd);
    return w && w->widget && w->widget->isVisible() ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    WindowRec* w = PlatformWindow(hwnd);
    if (!w) return FALSE;
    const BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if ((enable != FALSE) == (wasDisabled != FALSE)) {
        if (enable) w->style &= ~WS_DISABLED;
        else w->style |= WS_DISABLED;
        // A control greys out. A top-level window keeps its widget as it is: Qt would disable the
        // dialog it owns along with it, and the modal loop keeps its input away already.
        if (w->parent && w->widget) w->widget->setEnabled(enable != FALSE);
        SendMessageW(w, WM_ENABLE, enable ? TRUE : FALSE, 0);
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    WindowRec* w = PlatformWindow(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hwnd, int cmd) {
    WindowRec* w = PlatformWindow(hwnd);
    if (!w || !w->widget) return FALSE;
    BOOL was = w->widget->isVisible() ? TRUE : FALSE;
    if (cmd == SW_HIDE) {
        w->widget->hide();
        return was;
    }
    if (w->widget->isWindow()) {
        QWidget* widget = w->widget;
        const Qt::WindowStates state = widget->windowState();
        switch (cmd) {
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
            widget->showMinimized();
            if (g_active == w) g_active = nullptr;
            return was;
        case SW_MAXIMIZE: widget->setWindowState((state & ~Qt::WindowMinimized) | Qt::WindowMaximized); break;
        case SW_FULLSCREEN: widget->setWindowState((state & ~Qt::WindowMinimized) | Qt::WindowFullScreen); break;
        case SW_RESTORE:
            // From minimised back to what it was before; from full screen to the state before it (maximised
            // when it was); from maximised to the normal size.
            widget->setWindowState(state.testFlag(Qt::WindowMinimized)    ? state & ~Qt::WindowMinimized
                                   : state.testFlag(Qt::WindowFullScreen) ? state & ~Qt::WindowFullScreen
                                                                          : state & ~Qt::WindowMaximized);
            break;
        default: break;   // the others show the window in the state it has
        }
    }
    w->widget->show();
    if (w->widget->isWindow()) {
        if (!PlatformIsOffscreen()) w->widget->raise();
        w->widget->activateWindow();
        g_active = w;
        WindowRec* f = PlatformWindow(g_focus);
        bool focusInside = f && f->widget && w->widget->isAncestorOf(f->widget);
        if (!focusInside && g_focus != w) SetFocus(w);
    }
    return was;
}

BOOL IsFullScreen(HWND hwnd) {
    WindowRec* w = PlatformWindow(hwnd);
    return w && w->widget && w->widget->isWindow() && w->widget->isFullScreen() ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
    WindowRec* w = PlatformWindow(hwnd);
    if (!w) return FALSE;
    if (w->needsPaint && !w->inPaint) {
        w->needsPaint = false;
        SendMessageW(w, WM_PAINT, 0, 0);
        if (g_painted) g_painted(w);
        if (w->alive && w->widget) w->widget->update();
    }
    return TRUE;
}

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
        QPoint at = w->widget ? w->widget->mapToGlobal(QPoint(SHORT(LOWORD(lp)), SHORT(HIWORD(lp)))) - ScreenOrigin()
                              : QPoint(0, 0);
        return SendMessageW(w, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w),
                            MAKELPARAM(WORD(SHORT(at.x())), WORD(SHORT(at.y()))));
    }
    case WM_CONTEXTMENU: return w->parent ? SendMessageW(w->parent, msg, wp, lp) : 0;
    default: return 0;
    }
}

// ---- Messages ---------------------------------------------------------------------------------------

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (hwnd && !g_windowSet.count(hwnd) && IsRemoteWindow(hwnd)) return RemoteSendMessage(hwnd, msg, wp, lp);
    WindowRec* w = PlatformWindow(hwnd);
    if (!w || !w->proc) return 0;
    ++g_depth;
    LRESULT r = w->proc(w, msg, wp, lp);
    --g_depth;
    return r;
}

void PlatformPost(HWND w, UINT msg, WPARAM wp, LPARAM lp) { PlatformPostInput(w, msg, wp, lp, -1); }

void PlatformPostInput(HWND w, UINT msg, WPARAM wp, LPARAM lp, int keyState) {
    g_queue.push_back(QueuedMsg{MSG{w, msg, wp, lp}, keyState});
    if (auto* d = QAbstractEventDispatcher::instance()) d->wakeUp();
}

// What a key press sends: WM_KEYDOWN, the characters it types, and for F1 a request for help to the
// window with the keys, which passes it up to its parent.
void PlatformPostKey(HWND w, UINT vk, int keyState, const std::u16string& chars) {
    if (keyState & MK_ALT) {
        // With Alt the window system speaks of system keys and system characters.
        if (vk) PlatformPostInput(w, WM_SYSKEYDOWN, vk, kAltContext, keyState);
        for (char16_t c : chars) PlatformPostInput(w, WM_SYSCHAR, c, kAltContext, keyState);
        return;
    }
    if (vk) PlatformPostInput(w, WM_KEYDOWN, vk, 1, keyState);
    for (char16_t c : chars) PlatformPostInput(w, WM_CHAR, c, 1, keyState);
    if (vk == VK_F1) PlatformPostInput(w, WM_HELP, 0, 0, keyState);
}

BOOL PostMessageW(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (w && !PlatformWindow(w)) return FALSE;
    PlatformPost(w, msg, wp, lp);
    return TRUE;
}

void PostQuitMessage(int code) { PlatformPost(nullptr, WM_QUIT, WPARAM(code), 0); }

SHORT GetKeyState(int vk) {
    int bit = vk == int(VK_SHIFT)     ? int(MK_SHIFT)
              : vk == int(VK_CONTROL) ? int(MK_CONTROL)
              : vk == int(VK_MENU)    ? int(MK_ALT)
                                      : 0;
    return (g_keyState & bit) ? SHORT(0x8000) : SHORT(0);
}

// ---- Timers ---------------------------------------------------------------------------------------------

namespace {

qint64 Now() {
    if (!g_clock.isValid()) g_clock.start();
    return g_clock.elapsed();
}

// Arms the wake-up for the earliest timer, so a loop waiting for events runs when it is due.
void ArmWake() {
    if (!QCoreApplication::instance()) return;
    if (!g_wake) {
        g_wake = new QTimer();
        g_wake->setSingleShot(true);
        g_wake->setTimerType(Qt::PreciseTimer);
        QObject::connect(g_wake, &QTimer::timeout, [] {
            if (auto* d = QAbstractEventDispatcher::instance()) d->wakeUp();
        });
    }
    if (g_timers.empty()) {
        g_wake->stop();
        return;
    }
    qint64 due = g_timers.front().due;
    for (const TimerRec& t : g_timers) due = std::min(due, t.due);
    g_wake->start(int(std::max<qint64>(0, due - Now())));
}

// Posts WM_TIMER for every timer that is due and sets its next time. True when one was posted.
bool PostDueTimers() {
    bool posted = false;
    const qint64 now = Now();
    for (TimerRec& t : g_timers) {
        if (t.due > now || !PlatformWindow(t.window)) continue;
        PlatformPost(t.window, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc));
        t.due = now + t.interval;
        posted = true;
    }
    ArmWake();   // also when the wake-up came a little early: the loop must wake again
    return posted;
}

// A timer due within the double-click time is the program still taking in the input it just got (a tap
// waiting for a possible second click, a drag scrolling on): the driver's next line waits for it. Slower
// housekeeping, such as saving the reading place, does not hold the lines back.
bool TimerDueSoon() {
    const qint64 soon = Now() + qint64(GetDoubleClickTime());
    for (const TimerRec& t : g_timers)
        if (t.due <= soon) return true;
    return false;
}

void DropTimersOf(HWND w) {
    g_timers.erase(std::remove_if(g_timers.begin(), g_timers.end(), [w](const TimerRec& t) { return t.window == w; }),
                   g_timers.end());
    ArmWake();
}

// A shown top-level window whose first frame has not reached the screen yet. The driver's idle work
// waits for it (two seconds at most), so a script line, or a benchmark's "painted", comes after what
// a person would see; on a real display the frame comes some time after the window is shown.
bool AwaitingFirstFrame() {
    static QElapsedTimer waiting;
    bool awaiting = false;
    for (const auto& w : g_windows)
        if (w->alive && w->widget && w->widget->isWindow() && w->widget->isVisible() && !w->presented &&
            !w->widget->isMinimized() && !w->widget->size().isEmpty())
            awaiting = true;
    if (!awaiting) {
        waiting.invalidate();
        return false;
    }
    if (!waiting.isValid()) waiting.start();
    return waiting.elapsed() < 2000;
}

}   // namespace

UINT_PTR SetTimer(HWND w, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    if (!PlatformWindow(w)) return 0;
    const int interval = int(std::clamp<UINT>(elapse, 10, 0x7FFFFFFF));
    for (TimerRec& t : g_timers)
        if (t.window == w && t.id == id) {
            t.interval = interval;
            t.due = Now() + interval;
            t.proc = proc;
            ArmWake();
            return id;
        }
    g_timers.push_back(TimerRec{w, id, interval, Now() + interval, proc});
    ArmWake();
    return id;
}

BOOL KillTimer(HWND w, UINT_PTR id) {
    auto it =
        std::find_if(g_timers.begin(), g_timers.end(), [&](const TimerRec& t) { return t.window == w && t.id == id; });
    if (it == g_timers.end()) return FALSE;
    g_timers.erase(it);
    // A WM_TIMER already queued for it is dropped too.
    g_queue.erase(std::remove_if(
                      g_queue.begin(), g_queue.end(),
                      [&](const QueuedMsg& q) { return q.m.hwnd == w && q.m.message == WM_TIMER && q.m.wParam == id; }),
                  g_queue.end());
    ArmWake();
    return TRUE;
}

UINT GetDoubleClickTime() { return UINT(QApplication::doubleClickInterval()); }

bool PlatformWaitMessage(MSG* out) {
    PlatformEndDrawing();   // Qt's events may show, resize or read any image
    for (;;) {
        while (!g_queue.empty()) {
            QueuedMsg q = g_queue.front();
            g_queue.pop_front();
            if (q.m.message == WM_QUIT) {
                *out = q.m;
                return false;
            }
            if (q.m.hwnd && !PlatformWindow(q.m.hwnd)) continue;   // its window is gone
            if (q.keyState >= 0) g_keyState = q.keyState;
            *out = q.m;
            return true;
        }
        if (g_depth == 0) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!g_queue.empty()) continue;
        if (PostDueTimers()) continue;
        const DriverHooks* hooks = PlatformDriverHooks();
        if (hooks && hooks->onIdle && !TimerDueSoon()) {
            if (AwaitingFirstFrame()) {
                QTimer::singleShot(5, [] {});   // wakes the wait below should the frame never come
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
                continue;
            }
            hooks->onIdle();
            continue;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

BOOL GetMessageW(MSG* msg, HWND, UINT, UINT) { return PlatformWaitMessage(msg) ? TRUE : FALSE; }

// Key presses already arrive as WM_KEYDOWN followed by their WM_CHAR messages.
BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg || !msg->hwnd) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, DWORD(QDateTime::currentMSecsSinceEpoch()));
        return 0;
    }
    return SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// ---- Other processes, focus and activation ----------------------------------------------------------

HWND FindWindowW(LPCWSTR className, LPCWSTR caption) { return RemoteFindWindow(className, caption); }

HWND GetForegroundWindow() {
    // A minimised window is not the one the user works with, whatever the window system says of it.
    if (WindowRec* a = PlatformWindow(g_active); a && !(a->widget && a->widget->window()->isMinimized())) return a;
    return RemoteForegroundWindow();
}

BOOL SetForegroundWindow(HWND hwnd) {
    if (hwnd && !g_windowSet.count(hwnd) && IsRemoteWindow(hwnd)) return RemoteSetForeground(hwnd);
    return PlatformActivate(hwnd, nullptr);
}

// On Wayland a client cannot raise its own window: the compositor does, for an activation token that came
// with the person's action (a second start brings the one it was started with). Without one, or when the
// compositor takes none, the window stays where it is and the caller hears so.
BOOL PlatformActivate(HWND hwnd, const char* token) {
    WindowRec* w = PlatformWindow(hwnd);
    if (!w || !w->widget) return FALSE;
    QWidget* top = w->widget->window();
    const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    bool raised = !wayland || (token && *token);
    if (wayland && raised) qputenv("XDG_ACTIVATION_TOKEN", token);
    // A window brought to the front comes back from the task bar first, maximised if it was.
    if (top->isMinimized()) top->setWindowState(top->windowState() & ~Qt::WindowMinimized);
    if (!PlatformIsOffscreen()) top->raise();
    top->activateWindow();
    if (wayland && raised && qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN")) {
        // The window system used the token, which takes it away; one still here went unused.
        qunsetenv("XDG_ACTIVATION_TOKEN");
        raised = false;
    }
    while (w->parent) w = w->parent;
    g_active = w;
    return raised ? TRUE : FALSE;
}

HWND GetParent(HWND hwnd) {
    if (hwnd && !g_windowSet.count(hwnd) && IsRemoteWindow(hwnd)) return RemoteParent(hwnd);
    WindowRec* w = PlatformWindow(hwnd);
    if (!w) return nullptr;
    return PlatformWindow(w->parent ? w->parent : w->owner);
}

HWND SetFocus(HWND hwnd) {
    WindowRec* w = PlatformWindow(hwnd);
    if (hwnd && !w) return nullptr;
    HWND old = PlatformWindow(g_focus);
    if (old == w) return old;
    g_focus = w;
    if (old) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(w), 0);
    if (w && g_focus == w) {
        if (w->widget && !w->widget->hasFocus()) w->widget->setFocus(Qt::OtherFocusReason);
        SendMessageW(w, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    return old;
}

HWND GetFocus() { return PlatformWindow(g_focus); }

// ---- Geometry and text ------------------------------------------------------------------------------

BOOL GetClientRect(HWND hwnd, RECT* r) {
    WindowRec* w = PlatformWindow(hwnd);
    if (!w || !r) return FALSE;
    QSize s = ClientSize(w);
    *r = RECT{0, 0, s.width(), s.height()};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* r) {
    WindowRec* w = PlatformWindow(hwnd);
    if (!w || !r || !w->widget) return FALSE;
    QPoint at = w->widget->mapToGlobal(QPoint(0, 0)) - ScreenOrigin();
    if (w == g_main) at = QPoint(0, 0);
    QSize s = w->widget->size();
    *r = RECT{at.x(), at.y(), at.x() + s.width(), at.y() + s.height()};
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    WindowRec* w = PlatformWindow(hwnd);
    if (!w || !w->widget) return FALSE;
    QPoint at(x, y);
    if (!w->widget->isWindow()) at.setX(MirrorX(PlatformWindow(w->parent), x, std::max(0, width)));
    if (w->widget->isWindow() && w != g_main) at += ScreenOrigin();
    if (w == g_main) at = w->widget->pos();   // the main window is the screen: it does not move itself
    w->widget->setGeometry(QRect(at, QSize(std::max(0, width), std::max(0, height))));
    PlatformSyncGeometry(w);
    if (repaint) InvalidateRect(w, nullptr, TRUE);
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
    WindowRec* w = PlatformWindow(hwnd);
    if (!w || !w->widget) return FALSE;
    RECT r{};
    GetWindowRect(w, &r);
    if (!w->widget->isWindow() && w->parent && w->parent->widget) {
        QPoint p = w->widget->pos();
        p.setX(MirrorX(PlatformWindow(w->parent), p.x(), w->widget->width()));
        r = RECT{p.x(), p.y(), p.x() + w->widget->width(), p.y() + w->widget->height()};
    }
    if (flags & SWP_NOMOVE) {
        x = r.left;
        y = r.top;
    }
    if (flags & SWP_NOSIZE) {
        cx = r.right - r.left;
        cy = r.bottom - r.top;
    }
    MoveWindow(w, x, y, cx, cy, FALSE);
    if (flags & SWP_SHOWWINDOW) ShowWindow(w, SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(w, SW_HIDE);
    if (!(flags & SWP_NOZORDER) && w->widget && !PlatformIsOffscreen()) w->widget->raise();
    return TRUE;
}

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

BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL erase) {
    WindowRec* w = PlatformWindow(hwnd);
    if (!w) return FALSE;
    w->needsPaint = true;
    if (erase) w->needsErase = true;
    if (w->widget) w->widget->update();
    return TRUE;
}

intptr_t GetWindowLongPtrW(HWND hwnd, int index) {
    WindowRec* w = PlatformWindow(hwnd);
    if (w && index == GWL_EXSTYLE) return intptr_t(w->exStyle);
    if (!w || index != GWLP_USERDATA) return 0;
    auto it = g_userData.find(w);
    return it == g_userData.end() ? 0 : it->second;
}

intptr_t SetWindowLongPtrW(HWND hwnd, int index, intptr_t value) {
    WindowRec* w = PlatformWindow(hwnd);
    if (!w || index != GWLP_USERDATA) return 0;
    intptr_t& slot = g_userData[w];
    const intptr_t old = slot;
    slot = value;
    return old;
}

int GetWindowTextW(HWND w, LPWSTR buf, int max) {
    return int(SendMessageW(w, WM_GETTEXT, WPARAM(max), reinterpret_cast<LPARAM>(buf)));
}

int GetWindowTextLengthW(HWND w) { return int(SendMessageW(w, WM_GETTEXTLENGTH, 0, 0)); }

BOOL SetWindowTextW(HWND w, LPCWSTR text) {
    return SendMessageW(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

// ---- Scroll bars and metrics ------------------------------------------------------------------------

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* si, BOOL) {
    WindowRec* w = PlatformWindow(hwnd);
    if (!w || !si || bar != SB_VERT) return 0;
    SCROLLINFO& s = w->scroll;
    if (si->fMask & SIF_RANGE) {
        s.nMin = si->nMin;
        s.nMax = si->nMax;
    }
    if (si->fMask & SIF_PAGE) s.nPage = si->nPage;
    if (si->fMask & SIF_POS) s.nPos = si->nPos;
    int top = s.nPage > 0 ? std::max(s.nMin, s.nMax - int(s.nPage) + 1) : std::max(s.nMin, s.nMax);
    s.nPos = std::clamp(s.nPos, s.nMin, top);
    ShowScrollPosition(w);
    return s.nPos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* si) {
    WindowRec* w = PlatformWindow(hwnd);
    if (!w || !si || bar != SB_VERT || !(w->style & WS_VSCROLL)) return FALSE;   // no scroll bar, nothing to read
    const SCROLLINFO& s = w->scroll;
    if (si->fMask & SIF_RANGE) {
        si->nMin = s.nMin;
        si->nMax = s.nMax;
    }
    if (si->fMask & SIF_PAGE) si->nPage = s.nPage;
    if (si->fMask & SIF_POS) si->nPos = s.nPos;
    si->nTrackPos = (w->tracking && w->vscroll) ? w->vscroll->sliderPosition() : s.nPos;
    return TRUE;
}

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXVSCROLL: return ScrollBarWidth();
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXDRAG:
    case SM_CYDRAG: return std::max(1, QApplication::startDragDistance());
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        QSize s;
        if (WindowRec* m = PlatformWindow(g_main); m && m->widget) s = m->widget->size();
        else if (QScreen* screen = QGuiApplication::primaryScreen()) s = screen->availableGeometry().size();
        return index == SM_CXSCREEN ? s.width() : s.height();
    }
    default: return 0;
    }
}

void PlatformRepaintAll() {
    for (const auto& w : g_windows)
        if (w->alive && w->widget) InvalidateRect(w.get(), nullptr, TRUE);
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    RECT a{}, b{};
    if (from && !GetWindowRect(from, &a)) return 0;
    if (to && !GetWindowRect(to, &b)) return 0;
    const int dx = int(a.left - b.left), dy = int(a.top - b.top);
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELPARAM(WORD(SHORT(dx)), WORD(SHORT(dy)));
}

BOOL SetProcessDefaultLayout(DWORD layout) {
    if (layout & ~LAYOUT_RTL) return FALSE;
    g_defaultLayout = layout;
    QGuiApplication::setLayoutDirection(layout & LAYOUT_RTL ? Qt::RightToLeft : Qt::LeftToRight);
    return TRUE;
}

BOOL GetProcessDefaultLayout(DWORD* layout) {
    if (!layout) return FALSE;
    *layout = g_defaultLayout;
    return TRUE;
}

// Qt brings its own controls; nothing to register.
void InitCommonControls() {}
