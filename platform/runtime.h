// The window runtime's records and calls, shared by its files (windows, the Qt surface, the loop and
// timers, placement, scroll bars, the painter, system colours, accessibility, cross-process routing) and
// by the platform libraries above it. Only files under platform/ include this (it brings in Qt).
#pragma once
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRawFont>
#include <QRect>
#include <QSize>
#include <memory>
#include <string>
#include <vector>
#include "platform/resources.h"
#include "platform/userdata.h"
#include "platform/window.h"

class QGlyphRun;
class QScrollBar;
class QWheelEvent;
class QWidget;

struct ClassRec {
    std::u16string name;
    WNDCLASSW wc;   // lpszClassName points into name
};

// One window. HWND is a pointer to this record. Records are kept (marked dead) after DestroyWindow,
// so a stale handle is recognised by IsWindow instead of pointing at freed memory.
struct WindowRec {
    const ClassRec* cls = nullptr;
    WNDPROC proc = nullptr;       // the class procedure; a dialog manager may replace it after creation
    HWND parent = nullptr;        // WS_CHILD windows: the window they sit in
    HWND owner = nullptr;         // top-level windows: the owner (dialogs: the main window)
    std::vector<HWND> children;   // in creation order
    std::u16string caption;       // the window text (WM_SETTEXT/WM_GETTEXT of DefWindowProcW)
    DWORD style = 0;
    DWORD exStyle = 0;
    int id = 0;   // child control identifier (the menu argument of CreateWindowExW)
    bool alive = true;
    bool destroying = false;   // DestroyWindow is under way (WM_DESTROY may call it again)

    QWidget* widget = nullptr;       // the window's surface: input, and shows `backing`
    QScrollBar* vscroll = nullptr;   // WS_VSCROLL: sits at the right edge, outside the client area
    SCROLLINFO scroll{};             // what SetScrollInfo set (nMin, nMax, nPage, nPos)
    bool tracking = false;           // the scroll box is being dragged

    QImage backing;     // client area at the device pixel ratio; every GDI call on a window DC lands here
    int clientW = -1;   // client size last reported with WM_SIZE
    int clientH = -1;
    bool needsPaint = true;   // WM_PAINT is due (InvalidateRect, first show, growth)
    bool needsErase = true;   // BeginPaint sends WM_ERASEBKGND first
    bool inPaint = false;     // inside the widget's paint event (it shows the backing image afterwards)
    bool presented = false;   // the widget has shown its backing image at least once

    bool serverStarted = false;   // registered with the single-instance channel
    bool modal = false;           // on the modal stack (PlatformBeginModal)

    // Free slots for the dialog manager and the controls: their own record, and the font of WM_SETFONT.
    void* data = nullptr;
    HFONT font = nullptr;
    // Rows at the bottom of the widget outside the client area (a dialog's button row).
    int frameBottom = 0;
    // WS_EX_LAYOUTRTL: the client width the children's mirrored places were worked out for (-1: none yet).
    int mirrorWidth = -1;
};

// ---- Message loop -------------------------------------------------------------------------------
// Waits for the next posted message, running Qt's event loop meanwhile (Qt input becomes posted or sent
// messages). When nothing is queued and Qt has nothing to do, the idle work runs (PlatformSetIdleWork), again
// each time the loop finds itself idle. Returns false for the quit message (msg->wParam holds the code): the
// quit is consumed, so a nested (modal) loop that ends on it must PostQuitMessage the code again.
// GetMessageW and every modal loop wait through this one function.
bool PlatformWaitMessage(MSG* msg);
// The work the loop does when nothing is queued and Qt has nothing to do (the driver's seam): true when
// it did some, and the loop looks again; false, and the loop waits for events. Null: none.
void PlatformSetIdleWork(bool (*work)());
// Queues a message at the end (what PostMessageW does, also for windows of the platform itself).
void PlatformPost(HWND w, UINT msg, WPARAM wp, LPARAM lp);
// Queues an input message with the key state (MK_SHIFT | MK_CONTROL | MK_ALT) that GetKeyState reports
// while it is handled.
void PlatformPostInput(HWND w, UINT msg, WPARAM wp, LPARAM lp, int keyState);
// Queues what a key press sends: WM_KEYDOWN (when vk is not 0), a WM_CHAR for each character it types,
// and WM_HELP for F1. Qt's key events and the driver's key lines both come through here.
void PlatformPostKey(HWND w, UINT vk, int keyState, const std::u16string& chars);
// The letter key a Hebrew letter sits on in the standard Israeli layout ('A'..'Z'); 0 for a letter on a
// punctuation key (final pe, final tsadi, tav) and for anything that is no Hebrew letter.
UINT HebrewLetterKey(WCHAR letter);

// ---- Windows ------------------------------------------------------------------------------------
// The live window for a handle, or nullptr (dead, null or another process's proxy).
WindowRec* PlatformWindow(HWND w);
// The main window: the first top-level window without an owner that is still alive.
HWND PlatformMainWindow();
// The class registered under a name (RegisterClassW; the dialog and control code registers theirs too).
const ClassRec* PlatformFindClass(LPCWSTR name);
// Modal dialogs: the dialog code pushes a dialog when its modal loop starts and pops it when it ends. The
// top of the stack is the active window for the driver and is composited into snapshots; while it is
// open the owner takes no input.
void PlatformBeginModal(HWND dialog);
void PlatformEndModal(HWND dialog);
HWND PlatformTopModal();
// SetForegroundWindow with the activation token a second start brought (Wayland's way of letting a window
// come to the front); FALSE when the window system will not raise the window.
BOOL PlatformActivate(HWND hwnd, const char* token);
// Re-reads the widget's size after a geometry change: resizes the backing image, places the scroll
// bar and sends WM_SIZE when the client size changed. Called by the platform after every move/resize.
void PlatformSyncGeometry(WindowRec* w);
// Every live window is painted again from scratch (the system colours changed).
void PlatformRepaintAll();
// The device pixel ratio of the screen (backing images are made at it).
qreal PlatformDevicePixelRatio();

// ---- Drawing into images (canvas.cpp) -----------------------------------------------------------
// Drawing calls share one QPainter, kept open on the image they draw into from one call to the next
// (opening a painter costs more than drawing a glyph), and glyphs drawn one call at a time are gathered
// into one glyph run per font and colour. Whatever draws with the painter gets it with the gathered
// glyphs drawn first, so everything lands in the order it was drawn; whatever reads, replaces or frees
// an image ends the drawing on it first. The message loop ends it before it runs Qt's events.
QPainter& PlatformPainter(QImage* image);
void PlatformQueueGlyphs(QImage* image, const QRawFont& font, QRgb colour, const quint32* glyphs,
                         const QPointF* positions, int count);
void PlatformEndDrawing();
void PlatformEndDrawingOn(const QImage* image);   // only when that image is the one drawn on
// Benchmark seam: `painted` is called as each WM_PAINT that the platform sends returns (null: none).
void PlatformRecordPaints(void (*painted)(HWND window));
// Benchmark and test seam: every glyph run handed to Qt is shown to `recorder` as well, with the painter's
// transform it is drawn through (a mirrored glyph's turns x round) (null: none).
void PlatformRecordGlyphRuns(void (*recorder)(const QGlyphRun& run, QRgb colour, const QTransform& transform));
// Colour conversions.
QColor PlatformColour(COLORREF c);
COLORREF PlatformColorRef(QRgb rgb);

// A text the platform shows itself, from the program's string resources (resources.h), else `english`.
QString PlatformText(UINT id, const char* english);

// ---- System colours (syscolours.cpp) ----------------------------------------------------------------
// Sets colours of the table; true when one changed (Qt's palette then follows). The drawing library's
// SetSysColors calls it and brings its brushes along.
bool PlatformSetSysColourTable(int count, const int* elements, const COLORREF* values);

constexpr LPARAM kAltContext = 1 | (1 << 29);   // repeat count 1, the Alt key held

// ---- Windows (window.cpp) -----------------------------------------------------------------------
// Where the main window's client area starts on the screen: window coordinates count from there.
QPoint PlatformScreenOrigin();
// The client area: the widget less the scroll bar and the rows below it (frameBottom).
QSize PlatformClientSize(const WindowRec* w);
// LoadIconW (drawing) tells the runtime each icon's image: a top-level window shows its class's icon.
void PlatformNoteIconImage(HICON icon, const QImage& image);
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

// ---- The process (process.cpp) -------------------------------------------------------------------
// Runs offscreen when there is no display at all (before the application object is made).
void PlatformChooseDisplay();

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
