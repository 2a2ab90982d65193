// Windows and classes: the records behind the handles, creation and destruction, showing, focus and
// activation, geometry, mirroring, text, and the default window procedure.
#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include "platform/names.h"
#include "platform/runtime.h"
#include "platform/userdata.h"

namespace {

// Registered classes, owned here so each ClassRec keeps its address for the WindowRec::cls
// pointers that refer to it; RegisterClassW only appends.
std::vector<std::unique_ptr<ClassRec>> g_classes;
// The images of the icons LoadIconW made, for the windows of classes that name one.
std::unordered_map<HICON, QImage> g_iconImages;

// Every window record ever made; dead ones stay so stale handles are recognised.
std::vector<std::unique_ptr<WindowRec>> g_windows;

// The addresses of every record in g_windows, so a handle can be checked as one of ours before it
// is dereferenced.
std::unordered_set<const WindowRec*> g_windowSet;

// Dialogs in the order they became modal, innermost last; PlatformTopModal skips entries whose
// windows have died.
std::vector<HWND> g_modal;

// Set by SetProcessDefaultLayout; CreateWindowExW adds WS_EX_LAYOUTRTL to each window made while
// it holds LAYOUT_RTL.
DWORD g_defaultLayout = 0;

// The first unowned top-level window created while no main window lived; its area serves as the
// screen for GetWindowRect, MoveWindow and GetSystemMetrics.
HWND g_main = nullptr;

// The active top-level window as this layer tracks it; set by ShowWindow, PlatformActivate and
// PlatformSetActive, cleared on minimising, by PlatformDropActive and on destruction.
HWND g_active = nullptr;

// The window SetFocus last gave focus to; DestroyWindow clears it when that window goes.
HWND g_focus = nullptr;

int g_depth = 0;   // window procedures on the stack; widgets are only deleted when none is

// A null text gives an empty string.
std::u16string Text(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }

QString ToQString(const std::u16string& s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }

// Class names compare without regard to case.
bool SameName(const std::u16string& a, LPCWSTR b) { return SameNameIgnoringCase(a, Text(b)); }

// The vertical scroll bar and frameBottom come off the widget's size, never below zero: a 300x200
// widget with a 16-pixel bar and frameBottom 20 has a 284x180 client area.
QSize ClientSize(const WindowRec* w) {
    if (!w->widget) return QSize(0, 0);
    QSize s = w->widget->size();
    int bar = w->vscroll ? PlatformScrollBarWidth() : 0;
    return QSize(std::max(0, s.width() - bar), std::max(0, s.height() - w->frameBottom));
}

// Keeps an off-screen image of the client area in device pixels: 284x180 at ratio 1.5 needs
// 426x270. It is rebuilt only when the size or ratio changed, copying the old picture into the
// top-left corner; when the new image cannot be allocated the backing is left null.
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

// A null window counts as not mirrored.
bool Mirrored(const WindowRec* w) { return w && (w->exStyle & WS_EX_LAYOUTRTL); }

// A child's x as its parent counts it (from the right edge in a mirrored parent) and back: the same sum.
int MirrorX(WindowRec* parent, int x, int width) {
    // Without a mirrored parent the x passes through. The parent's width is cached at first use
    // (negative means not yet): width 400, x 10 and child width 100 give 290, and 400 - 290 - 100
    // gives 10 back.
    if (!Mirrored(parent)) return x;
    if (parent->mirrorWidth < 0) parent->mirrorWidth = ClientSize(parent).width();
    return parent->mirrorWidth - x - width;
}

// A mirrored window that changed width keeps its children at their distance from the right edge.
void KeepChildrenMirrored(WindowRec* w, int width) {
    // Nothing happens before a width is cached or when it is unchanged. A width going from 400 to
    // 500 moves each child 100 to the right, so the child at 290 goes to 390 and stays 10 from the
    // right edge.
    if (!Mirrored(w) || w->mirrorWidth < 0 || w->mirrorWidth == width) return;
    const int shift = width - w->mirrorWidth;
    w->mirrorWidth = width;
    for (HWND c : w->children)
        if (WindowRec* r = PlatformWindow(c); r && r->widget) r->widget->move(r->widget->x() + shift, r->widget->y());
}

// Removes every occurrence of w from its parent's child list; the record keeps its own parent
// pointer.
void DropFromParent(WindowRec* w) {
    if (WindowRec* p = w->parent) {
        auto& c = p->children;
        c.erase(std::remove(c.begin(), c.end(), w), c.end());
    }
}

}   // namespace

// The main window's top-left in global coordinates, which this layer treats as the screen's
// origin; (0,0) while there is no live main window.
QPoint PlatformScreenOrigin() {
    WindowRec* main = PlatformWindow(g_main);
    return main && main->widget ? main->widget->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
}

QSize PlatformClientSize(const WindowRec* w) { return ClientSize(w); }

void PlatformNoteIconImage(HICON icon, const QImage& image) { g_iconImages[icon] = image; }

void PlatformSetActive(WindowRec* w) { g_active = w; }

// Clears activation only when w still holds it.
void PlatformDropActive(WindowRec* w) {
    if (g_active == w) g_active = nullptr;
}

bool PlatformInsideProcedure() { return g_depth > 0; }

// True for dead records as well, since g_windowSet keeps every handle ever made; PlatformWindow
// adds the liveness check.
bool PlatformOwnsHandle(HWND w) { return w && g_windowSet.count(w); }

// True while some visible, non-minimised top-level window with a non-empty size has not been
// presented yet.
bool PlatformWindowAwaitingFrame() {
    for (const auto& w : g_windows)
        if (w->alive && w->widget && w->widget->isWindow() && w->widget->isVisible() && !w->presented &&
            !w->widget->isMinimized() && !w->widget->size().isEmpty())
            return true;
    return false;
}

// ---- Records and lookups ----------------------------------------------------------------------------

WindowRec* PlatformWindow(HWND w) {
    // The set lookup comes first so a pointer that was never a window is not dereferenced; a dead
    // record gives null.
    if (!w || !g_windowSet.count(w)) return nullptr;
    return w->alive ? w : nullptr;
}

HWND PlatformMainWindow() { return PlatformWindow(g_main); }

// A linear search over live records; the widget of a dead window gives null.
WindowRec* PlatformWindowOfWidget(const QWidget* widget) {
    if (!widget) return nullptr;
    for (const auto& w : g_windows)
        if (w->alive && w->widget == widget) return w.get();
    return nullptr;
}

// Linear and case-insensitive, returning the first class registered under the name.
const ClassRec* PlatformFindClass(LPCWSTR name) {
    for (auto& c : g_classes)
        if (SameName(c->name, name)) return c.get();
    return nullptr;
}

// Never below 1, and 1 when no GUI application exists.
qreal PlatformDevicePixelRatio() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app ? std::max<qreal>(1.0, app->devicePixelRatio()) : 1.0;
}

// The modal flag keeps a dialog from being pushed twice. Qt modality is set only while the widget
// is still hidden.
void PlatformBeginModal(HWND dialog) {
    WindowRec* w = PlatformWindow(dialog);
    if (!w || w->modal) return;
    w->modal = true;
    g_modal.push_back(w);
    if (w->widget && !w->widget->isVisible()) w->widget->setWindowModality(Qt::ApplicationModal);
}

// Takes the handle as given, without the liveness check, so DestroyWindow can call it on a record
// it is taking down; every entry for the dialog is removed.
void PlatformEndModal(HWND dialog) {
    if (!dialog) return;
    g_modal.erase(std::remove(g_modal.begin(), g_modal.end(), dialog), g_modal.end());
    dialog->modal = false;
}

// The innermost dialog that is still alive, or null.
HWND PlatformTopModal() {
    for (auto it = g_modal.rbegin(); it != g_modal.rend(); ++it)
        if (PlatformWindow(*it)) return *it;
    return nullptr;
}

// Places the scroll bar along the right edge of the client area, keeps mirrored children at their
// distance from the right and fits the backing image, all before sizes are compared. WM_SIZE goes
// out only when the client size differs from the one last recorded. A window that grew, or whose
// class has CS_HREDRAW or CS_VREDRAW, is marked for a full repaint with erase; a shrinking window
// of another class keeps its picture.
void PlatformSyncGeometry(WindowRec* w) {
    if (!w->alive || !w->widget) return;
    QSize client = ClientSize(w);
    if (w->vscroll) w->vscroll->setGeometry(client.width(), 0, PlatformScrollBarWidth(), client.height());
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
    // Width in the low word, height in the high word: a 300x200 client area gives 0x00C8012C.
    SendMessageW(w, WM_SIZE, 0, MAKELPARAM(WORD(client.width()), WORD(client.height())));
}

// ---- Classes and windows --------------------------------------------------------------------------

BOOL RegisterClassW(const WNDCLASSW* wc) {
    // Refuses a null class structure, name or procedure, and a name already registered in any
    // case.
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || PlatformFindClass(wc->lpszClassName)) return FALSE;
    auto c = std::make_unique<ClassRec>();
    c->name = wc->lpszClassName;
    c->wc = *wc;
    // The stored structure points at the record's own copy of the name, so the caller's string may
    // go away afterwards.
    c->wc.lpszClassName = c->name.c_str();
    g_classes.push_back(std::move(c));
    return TRUE;
}

// Builds and registers the record before WM_CREATE so the procedure can already use the handle,
// then makes the widget: a child inside its parent's widget, an unowned top level as a window, an
// owned one as a dialog. A child without a live parent, or an unknown class, gives null.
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
    // Windows made while the process layout is right-to-left are mirrored on top of the caller's
    // extended style.
    rec->exStyle = exStyle | ((g_defaultLayout & LAYOUT_RTL) ? WS_EX_LAYOUTRTL : 0);

    if (child) {
        rec->parent = parentRec;
        // For a child the menu argument carries the control id.
        rec->id = int(reinterpret_cast<intptr_t>(menu));
        parentRec->children.push_back(rec);
        rec->widget = PlatformMakeSurface(rec, parentRec->widget, Qt::Widget);
        // CW_USEDEFAULT and negative sizes become 0, and x is converted to the parent's counting,
        // which in a mirrored parent runs from the right edge.
        const int width = w == CW_USEDEFAULT ? 0 : std::max(0, w);
        rec->widget->setGeometry(MirrorX(parentRec, x == CW_USEDEFAULT ? 0 : x, width), y == CW_USEDEFAULT ? 0 : y,
                                 width, h == CW_USEDEFAULT ? 0 : std::max(0, h));
    } else {
        rec->owner = parentRec;
        // Only the first top-level window without an owner, made while no main window lives,
        // becomes the main window.
        bool isMain = !parentRec && !PlatformMainWindow();
        if (isMain) g_main = rec;
        QWidget* ownerWidget = parentRec ? parentRec->widget : nullptr;
        rec->widget = PlatformMakeSurface(rec, ownerWidget, ownerWidget ? Qt::Dialog : Qt::Window);
        rec->widget->setGeometry(PlatformDefaultTopLevelRect(x, y, w, h, isMain));
        rec->widget->setWindowTitle(ToQString(rec->caption));
        if (auto icon = g_iconImages.find(cls->wc.hIcon); icon != g_iconImages.end() && !icon->second.isNull())
            rec->widget->setWindowIcon(QPixmap::fromImage(icon->second));
    }
    if (style & WS_VSCROLL) PlatformCreateScrollBar(rec);
    if (style & WS_DISABLED) rec->widget->setEnabled(false);
    rec->widget->setLayoutDirection(Mirrored(rec) ? Qt::RightToLeft : Qt::LeftToRight);
    EnsureBacking(rec);

    // The create structure carries the caller's arguments as given, before CW_USEDEFAULT handling,
    // clamping and the process layout.
    CREATESTRUCTW cs{param, instance, menu, parent, h, w, y, x, LONG(style), caption, className, exStyle};
    // A procedure that answers WM_CREATE with -1 refuses the window, which is then destroyed and
    // null returned.
    if (SendMessageW(rec, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(rec);
        return nullptr;
    }
    // The procedure may have destroyed the window itself during WM_CREATE.
    if (!rec->alive) return nullptr;
    if (!child && !rec->owner) {
        // Found by the caption it was created with, whatever the window shows later (WM_CREATE may
        // already have put a title of its own).
        PlatformServeWindow(rec, cls->name.c_str(), Text(caption).c_str());
        rec->serverStarted = true;
    }
    // May send the first WM_SIZE, whose handler can also destroy the window, hence the second
    // check.
    PlatformSyncGeometry(rec);
    if (!rec->alive) return nullptr;
    // A child takes its visibility straight from WS_VISIBLE; a top level goes through ShowWindow
    // so it is also raised, activated and focused.
    if (child) rec->widget->setVisible(style & WS_VISIBLE);
    else if (style & WS_VISIBLE) ShowWindow(rec, SW_SHOW);
    return rec;
}

// The user data of live windows (GWLP_USERDATA); a window's entry goes with it.
static std::unordered_map<const WindowRec*, intptr_t> g_userData;

// The destroying flag makes a nested call on the same window, for example from its WM_DESTROY
// handler, return FALSE.
BOOL DestroyWindow(HWND hwnd) {
    WindowRec* w = PlatformWindow(hwnd);
    if (!w || w->destroying) return FALSE;
    w->destroying = true;
    // Owned windows go first, as their owner disappears.
    for (size_t i = 0; i < g_windows.size(); ++i)
        if (g_windows[i]->alive && g_windows[i]->owner == w) DestroyWindow(g_windows[i].get());
    // The window hears WM_DESTROY while its children are still alive; they are destroyed only
    // afterwards.
    SendMessageW(w, WM_DESTROY, 0, 0);
    // A copy, because each child's DropFromParent edits this list during the loop.
    std::vector<HWND> children = w->children;
    for (HWND c : children) DestroyWindow(c);
    if (w->serverStarted) PlatformStopServing(w);
    g_userData.erase(w);
    PlatformDropTimersOf(w);
    PlatformEndModal(w);
    DropFromParent(w);
    // The record stays in g_windows with alive false, so later lookups of this handle give null
    // instead of touching freed memory.
    w->alive = false;
    if (g_focus == w) g_focus = nullptr;
    if (g_active == w) g_active = PlatformWindow(w->owner);   // activation goes back to the owner
    if (g_main == w) g_main = nullptr;
    if (w->widget) {
        // Deleted later: DestroyWindow may run inside one of the widget's own event handlers.
        PlatformDetachSurface(w->widget);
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

// Returns nonzero when the window was disabled before the call. The style, the widget and
// WM_ENABLE change only when the state actually changes: enabling a disabled window or disabling
// an enabled one.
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

// Returns whether the window was visible before the call.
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
            // A minimised window stops being the active one and returns here, skipping the raise,
            // activation and focus steps below.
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
    // Showing a top level also raises it (except on the offscreen platform), makes it active, and
    // moves focus to it unless focus already lies inside it.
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

// Paints synchronously only when a repaint is pending and no WM_PAINT is running for the window.
// The flag is cleared before sending, so an InvalidateRect made during painting sets it again for
// the next round.
BOOL UpdateWindow(HWND hwnd) {
    WindowRec* w = PlatformWindow(hwnd);
    if (!w) return FALSE;
    if (w->needsPaint && !w->inPaint) {
        w->needsPaint = false;
        SendMessageW(w, WM_PAINT, 0, 0);
        PlatformNotePainted(w);
        // The procedure may have destroyed the window while painting.
        if (w->alive && w->widget) w->widget->update();
    }
    return TRUE;
}

// ---- Messages ---------------------------------------------------------------------------------------

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // A handle of another process goes over its channel. For local windows g_depth counts nested
    // procedure calls; an unknown or dead handle gives 0.
    if (const WindowChannel* other = OtherProcess(hwnd)) return other->send(hwnd, msg, wp, lp);
    WindowRec* w = PlatformWindow(hwnd);
    if (!w || !w->proc) return 0;
    ++g_depth;
    LRESULT r = w->proc(w, msg, wp, lp);
    --g_depth;
    return r;
}

HWND GetForegroundWindow() {
    // A minimised window is not the one the user works with, whatever the window system says of it.
    if (WindowRec* a = PlatformWindow(g_active); a && !(a->widget && a->widget->window()->isMinimized())) return a;
    // Without a usable active window in this process the answer comes from the other processes.
    return PlatformOtherProcessForeground();
}

BOOL SetForegroundWindow(HWND hwnd) {
    if (const WindowChannel* other = OtherProcess(hwnd)) return other->setForeground(hwnd);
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
    // Everywhere but Wayland raising counts as done; on Wayland it needs a non-empty token.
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
    // Activation goes to the outermost window reached through parent links, not owner links.
    g_active = w;
    return raised ? TRUE : FALSE;
}

// For a child its parent, for a top level its owner; null when that window is gone.
HWND GetParent(HWND hwnd) {
    if (const WindowChannel* other = OtherProcess(hwnd)) return other->parent(hwnd);
    WindowRec* w = PlatformWindow(hwnd);
    if (!w) return nullptr;
    return PlatformWindow(w->parent ? w->parent : w->owner);
}

// Null clears focus; a non-null handle that is not a live window changes nothing and returns null.
// Otherwise returns the window that had focus before.
HWND SetFocus(HWND hwnd) {
    WindowRec* w = PlatformWindow(hwnd);
    if (hwnd && !w) return nullptr;
    HWND old = PlatformWindow(g_focus);
    if (old == w) return old;
    // g_focus changes before WM_KILLFOCUS, and WM_SETFOCUS goes out only if the old window's
    // handler did not move focus elsewhere in the meantime.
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
    // Always starts at (0,0), with the size from ClientSize.
    WindowRec* w = PlatformWindow(hwnd);
    if (!w || !r) return FALSE;
    QSize s = ClientSize(w);
    *r = RECT{0, 0, s.width(), s.height()};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* r) {
    WindowRec* w = PlatformWindow(hwnd);
    if (!w || !r || !w->widget) return FALSE;
    // Relative to the main window's top-left, which is the screen here, so the main window itself
    // is always at (0,0); the rectangle covers the whole widget, scroll bar included.
    QPoint at = w->widget->mapToGlobal(QPoint(0, 0)) - PlatformScreenOrigin();
    if (w == g_main) at = QPoint(0, 0);
    QSize s = w->widget->size();
    *r = RECT{at.x(), at.y(), at.x() + s.width(), at.y() + s.height()};
    return TRUE;
}

// Undoes GetWindowRect's conversion: a child's x goes into its parent's counting, another top
// level is shifted by the screen origin, and the main window keeps its place and only changes
// size. Negative sizes become 0.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    WindowRec* w = PlatformWindow(hwnd);
    if (!w || !w->widget) return FALSE;
    QPoint at(x, y);
    if (!w->widget->isWindow()) at.setX(MirrorX(PlatformWindow(w->parent), x, std::max(0, width)));
    if (w->widget->isWindow() && w != g_main) at += PlatformScreenOrigin();
    if (w == g_main) at = w->widget->pos();   // the main window is the screen: it does not move itself
    w->widget->setGeometry(QRect(at, QSize(std::max(0, width), std::max(0, height))));
    PlatformSyncGeometry(w);
    if (repaint) InvalidateRect(w, nullptr, TRUE);
    return TRUE;
}

// The insert-after handle is ignored; without SWP_NOZORDER the window is simply raised.
BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
    WindowRec* w = PlatformWindow(hwnd);
    if (!w || !w->widget) return FALSE;
    RECT r{};
    GetWindowRect(w, &r);
    // For a child the current rectangle comes from its position in the parent, converted back to
    // the parent's counting so MoveWindow's conversion restores it: with parent width 400, a
    // widget at 290 and width 100 reads as 10 and goes back to 290.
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

// The rectangle is ignored: the whole window is marked for repaint, and for erase when asked.
BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL erase) {
    WindowRec* w = PlatformWindow(hwnd);
    if (!w) return FALSE;
    w->needsPaint = true;
    if (erase) w->needsErase = true;
    if (w->widget) w->widget->update();
    return TRUE;
}

// GWL_EXSTYLE can be read but not set; user data reads 0 until set, and any other index reads 0.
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
    // The first write creates the entry at 0, so it returns 0.
    intptr_t& slot = g_userData[w];
    const intptr_t old = slot;
    slot = value;
    return old;
}

// The count is whatever the procedure answers; a dead window gives 0.
int GetWindowTextW(HWND w, LPWSTR buf, int max) {
    return int(SendMessageW(w, WM_GETTEXT, WPARAM(max), reinterpret_cast<LPARAM>(buf)));
}

int GetWindowTextLengthW(HWND w) { return int(SendMessageW(w, WM_GETTEXTLENGTH, 0, 0)); }

BOOL SetWindowTextW(HWND w, LPCWSTR text) {
    return SendMessageW(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

// The screen size is the main window's size when one lives, otherwise the primary screen's
// available area. Edges are 2 pixels, the drag distance is at least 1, and unknown indexes give 0.
int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXVSCROLL: return PlatformScrollBarWidth();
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

// A null handle stands for the screen at (0,0). From a window at (100,50) to one at (20,10) each
// point moves by (80,40); the offsets go into the low and high words as 16-bit signed values, so a
// dx of -5 shows as 0xFFFB.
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

// Only LAYOUT_RTL is accepted. The layout applies to windows created afterwards and also sets Qt's
// application direction.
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
