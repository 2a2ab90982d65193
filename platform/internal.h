// The records behind the platform's handles, shared by the window, drawing, dialog and control code.
// Only files under platform/ include this (it brings in Qt).
#pragma once
#include <QHash>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QRectF>
#include <memory>
#include <string>
#include <vector>
#include "platform/platform.h"

class QWidget;
class QScrollBar;
class QMenuBar;
class QMenu;
class QAction;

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

enum class GdiKind { Font, Pen, Brush, Bitmap };

// The glyph and whole-pixel advance of each UTF-16 unit a font has drawn or measured, in pages of 256
// units made as they are first needed: the character map and the advance cost more than drawing a glyph.
struct UnitGlyphs {
    static constexpr quint32 kUnknown = 0xFFFFFFFF;
    struct Entry {
        quint32 glyph = kUnknown;
        int advance = 0;
    };
    std::unique_ptr<Entry[]> pages[256];
};

struct FontData {
    LOGFONTW lf{};            // as created (GetObjectW returns it)
    bool fixedTest = false;   // the test face of gdi.h: advances and ink from SetFixedTestFontMetrics
    QRawFont raw;             // the face at its chosen pixel size (logical pixels)
    int pixelSize = 0;
    int ascent = 0;    // rounded: tmAscent
    int descent = 0;   // rounded: tmDescent
    int maxCharWidth = 0;
    int aveCharWidth = 0;
    bool hebrew = false;   // the face has the Hebrew letters
    // Ink boxes of glyphs already measured, shared by the copies of this record: each one costs an
    // outline load with hinting, and the view asks for the same marks on every paint.
    std::shared_ptr<QHash<quint32, QRectF>> inks = std::make_shared<QHash<quint32, QRectF>>();
    std::shared_ptr<UnitGlyphs> units = std::make_shared<UnitGlyphs>();
};

struct GdiObjectRec {
    GdiKind kind = GdiKind::Brush;
    bool stock = false;    // never deleted
    int selections = 0;    // DCs holding it selected; DeleteObject refuses while above 0
    COLORREF colour = 0;   // pen or brush colour
    int width = 1;         // pen width in pixels (0 means 1)
    bool empty = false;    // NULL_BRUSH / NULL_PEN: draws nothing
    QImage image;          // bitmaps and icons (device pixel ratio 1)
    FontData font;
};

struct DcRec {
    HWND window = nullptr;      // window DC: draws into window->backing
    HBITMAP bitmap = nullptr;   // memory DC: the selected bitmap is the surface
    HFONT font = nullptr;
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    COLORREF textColour = 0x000000;
    COLORREF bkColour = 0xFFFFFF;
    int bkMode = 2;   // OPAQUE
};

struct MenuItemRec {
    std::u16string text;   // with the "&" of the mnemonic
    UINT command = 0;
    bool separator = false;
    bool checked = false;
    bool grayed = false;
    QAction* action = nullptr;
};
struct MenuPopupRec {
    std::u16string text;
    std::vector<MenuItemRec> items;
    QMenu* menu = nullptr;
};
// A menu bar of popups; items are addressed by command across all popups.
struct MenuRec {
    std::vector<MenuPopupRec> popups;
    QMenuBar* bar = nullptr;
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
// The activation token the last hand-off brought, empty when it brought none.
const std::string& PlatformLastActivationToken();
// The driver hooks, or nullptr when none are set (the dialog code calls onDialogOpen/onDialogClose).
const DriverHooks* PlatformDriverHooks();
// Re-reads the widget's size after a geometry change: resizes the backing image, places the scroll
// bar and sends WM_SIZE when the client size changed. Called by the platform after every move/resize.
void PlatformSyncGeometry(WindowRec* w);
// Every live window is painted again from scratch (the system colours changed).
void PlatformRepaintAll();
// The device pixel ratio of the screen (backing images are made at it).
qreal PlatformDevicePixelRatio();

// ---- Drawing ------------------------------------------------------------------------------------
// The font a DC starts with and controls use when given none.
HFONT PlatformDefaultFont();
// The image a DC draws into (window backing or selected bitmap); nullptr when it has none.
QImage* PlatformDcImage(HDC dc);
// After drawing into a window DC outside WM_PAINT: schedules the widget to show the backing image.
void PlatformDcTouched(HDC dc);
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
// Benchmark seam: every glyph run handed to Qt is shown to `recorder` as well (null: none).
void PlatformRecordGlyphRuns(void (*recorder)(const QGlyphRun& run, QRgb colour));
// Colour conversions.
QColor PlatformColour(COLORREF c);
COLORREF PlatformColorRef(QRgb rgb);

// A text the platform shows itself, from the program's string resources (resources.h), else `english`.
QString PlatformText(UINT id, const char* english);

// ---- Message boxes (messagebox.cpp) -------------------------------------------------------------
// Shows the real box and waits for the answer, whatever the driver or the display (MessageBoxW decides
// whether a box can be shown at all).
int PlatformRunMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
// The box PlatformRunMessageBox shows (the caller owns it), and the least width that keeps its caption
// whole in the title bar and its lines beside its icon.
class QMessageBox;
QMessageBox* MakeMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
int MessageBoxMinimumWidth(const QString& caption, const QString& text, const QFont& font);

// ---- Command bar (commandbar.cpp) ---------------------------------------------------------------
int PlatformCommandBarHeight(HWND bar);
