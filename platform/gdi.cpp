// Device contexts, pens, brushes, bitmaps and rectangles, with Windows geometry:
// a rectangle covers left..right-1 x top..bottom-1, and a pen of width 0 is one pixel.
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include "platform/drawing.h"

namespace {

// GetStockObject indexes g_stock by its argument, so every stock constant, here and in gdi.h, must
// be below this count; only nine of the indices ever get an object.
constexpr int kStockCount = 18;
constexpr int LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, WHITE_PEN = 6, NULL_PEN = 8;
// Filled lazily by GetStockObject and never freed; each entry is marked stock, so DeleteObject
// refuses it.
GdiObjectRec* g_stock[kStockCount] = {};
// Created on the first CreateCompatibleDC and shared by every memory DC, so selecting another
// bitmap returns this one for the caller to select back.
GdiObjectRec* g_stockBitmap = nullptr;   // what a new memory DC holds: one white pixel

// A stock object cannot be deleted. Width 0 draws as a one-pixel pen. An empty object draws
// nothing, which is how NULL_BRUSH and NULL_PEN work.
GdiObjectRec* MakeStock(GdiKind kind, COLORREF colour, bool empty) {
    auto* o = new GdiObjectRec;
    o->kind = kind;
    o->stock = true;
    o->colour = colour;
    o->width = 0;
    o->empty = empty;
    return o;
}

GdiObjectRec* StockBitmap() {
    if (!g_stockBitmap) {
        g_stockBitmap = new GdiObjectRec;
        g_stockBitmap->kind = GdiKind::Bitmap;
        g_stockBitmap->stock = true;
        g_stockBitmap->image = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        g_stockBitmap->image.fill(Qt::white);
    }
    return g_stockBitmap;
}

// selections counts how many DC slots hold the object, and DeleteObject refuses while it is above
// zero. Null is ignored, as in the bitmap slot of a window DC.
void Hold(GdiObjectRec* o) {
    if (o) ++o->selections;
}
// Never takes the count below zero, so an extra drop cannot wrap it.
void Drop(GdiObjectRec* o) {
    if (o && o->selections > 0) --o->selections;
}

// Each new DC holds the default font, a black pen and a white brush, and counts each one. FreeDc
// drops the same four slots, so the counts stay balanced.
HDC NewDc(HWND window, HBITMAP bitmap) {
    auto* dc = new DcRec;
    dc->window = window;
    dc->bitmap = bitmap;
    dc->font = PlatformDefaultFont();
    dc->pen = GetStockObject(BLACK_PEN);
    dc->brush = GetStockObject(WHITE_BRUSH);
    Hold(dc->bitmap);
    Hold(dc->font);
    Hold(dc->pen);
    Hold(dc->brush);
    return dc;
}

// Releases every slot, so objects that were selected only here become deletable again; the handle
// is invalid afterwards.
void FreeDc(HDC dc) {
    Drop(dc->bitmap);
    Drop(dc->font);
    Drop(dc->pen);
    Drop(dc->brush);
    delete dc;
}

// Half-open box: left 2, right 5 fills columns 2..4. An empty or inverted box draws nothing.
void FillBox(QPainter& p, int left, int top, int right, int bottom, COLORREF c) {
    if (right > left && bottom > top) p.fillRect(QRect(left, top, right - left, bottom - top), PlatformColour(c));
}

}   // namespace

// A window DC draws into the window's backing image and a memory DC into its selected bitmap. Null
// means there is nothing to draw on: FillRect and Rectangle then succeed without drawing,
// StretchBlt fails and GetPixel gives CLR_INVALID.
QImage* PlatformDcImage(HDC dc) {
    if (!dc) return nullptr;
    if (dc->window) {
        WindowRec* w = PlatformWindow(dc->window);
        return w && !w->backing.isNull() ? &w->backing : nullptr;
    }
    return dc->bitmap && !dc->bitmap->image.isNull() ? &dc->bitmap->image : nullptr;
}

// Memory DCs have no window, so nothing is scheduled for them. While the window is inside its
// paint, no further update is requested.
void PlatformDcTouched(HDC dc) {
    WindowRec* w = dc ? PlatformWindow(dc->window) : nullptr;
    if (w && w->widget && !w->inPaint) w->widget->update();
}

// ---- Device contexts ----------------------------------------------------------------------------------

HDC GetDC(HWND w) {
    // A handle that names no live window gives null; only a null HWND yields the measuring DC.
    if (w && !PlatformWindow(w)) return nullptr;
    return NewDc(w, nullptr);   // no window: a DC that measures text but has nothing to draw on
}

int ReleaseDC(HWND, HDC dc) {
    if (!dc) return 0;
    FreeDc(dc);
    return 1;
}

// The paint flags are cleared before WM_ERASEBKGND is sent. fErase comes back TRUE only when the
// handler returns zero, that is, when the background is still unerased. rcPaint is always the
// whole client rectangle.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    WindowRec* w = PlatformWindow(hwnd);
    if (!w || !ps) return nullptr;
    HDC dc = NewDc(w, nullptr);
    bool erase = w->needsErase;
    w->needsPaint = false;
    w->needsErase = false;
    ps->hdc = dc;
    ps->fErase = FALSE;
    if (erase) ps->fErase = SendMessageW(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    GetClientRect(w, &ps->rcPaint);
    return dc;
}

// The window handle is ignored; the DC is marked touched before it is freed.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (!ps || !ps->hdc) return FALSE;
    PlatformDcTouched(ps->hdc);
    FreeDc(ps->hdc);
    return TRUE;
}

// The argument is ignored. The DC draws on the shared one-pixel white bitmap until a real bitmap
// is selected.
HDC CreateCompatibleDC(HDC) { return NewDc(nullptr, StockBitmap()); }

BOOL DeleteDC(HDC dc) {
    if (!dc) return FALSE;
    FreeDc(dc);
    return TRUE;
}

// Pixels per logical inch, counted in the logical pixels that every coordinate uses: the screen's
// logical DPI (96 unless the desktop scales fonts), not multiplied by the device pixel ratio, so a
// point size turned into pixels this way comes out the same size on a HiDPI screen.
int GetDeviceCaps(HDC, int index) {
    // Only LOGPIXELSY is answered; other indices give 0. Without a screen, or with a non-positive
    // DPI, the result is 96.
    if (index != LOGPIXELSY) return 0;
    QScreen* screen = QGuiApplication::primaryScreen();
    int dpi = screen ? qRound(screen->logicalDotsPerInchY()) : 96;
    return dpi > 0 ? dpi : 96;
}

// ---- Objects ------------------------------------------------------------------------------------------

HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj) {
    // The previous object is returned so the caller can restore it. A null DC or object changes
    // nothing.
    if (!dc || !obj) return nullptr;
    GdiObjectRec** slot = nullptr;
    switch (obj->kind) {
    case GdiKind::Font: slot = &dc->font; break;
    case GdiKind::Pen: slot = &dc->pen; break;
    case GdiKind::Brush: slot = &dc->brush; break;
    case GdiKind::Bitmap:
        if (dc->window) return nullptr;   // only memory DCs take bitmaps
        slot = &dc->bitmap;
        break;
    }
    // Holding the new object before dropping the old keeps the count at least 1 when the same
    // object is selected again.
    GdiObjectRec* previous = *slot;
    Hold(obj);
    Drop(previous);
    *slot = obj;
    return previous;
}

// Only the font can be queried; every other type gives null.
HGDIOBJ GetCurrentObject(HDC dc, UINT type) { return dc && type == OBJ_FONT ? dc->font : nullptr; }

BOOL DeleteObject(HGDIOBJ obj) {
    // Stock objects, including the system-colour brushes, are never freed, nor is any object still
    // held by a DC slot.
    if (!obj || obj->stock) return FALSE;
    if (obj->selections > 0) return FALSE;   // still selected into a DC
    PlatformEndDrawingOn(&obj->image);
    delete obj;
    return TRUE;
}

HGDIOBJ GetStockObject(int which) {
    // Out-of-range indices, and indices with no case below, give null. Each object is built on
    // first request and then reused.
    if (which < 0 || which >= kStockCount) return nullptr;
    if (!g_stock[which]) {
        switch (which) {
        case WHITE_BRUSH: g_stock[which] = MakeStock(GdiKind::Brush, RGB(255, 255, 255), false); break;
        case LTGRAY_BRUSH: g_stock[which] = MakeStock(GdiKind::Brush, RGB(192, 192, 192), false); break;
        case GRAY_BRUSH: g_stock[which] = MakeStock(GdiKind::Brush, RGB(128, 128, 128), false); break;
        case DKGRAY_BRUSH: g_stock[which] = MakeStock(GdiKind::Brush, RGB(64, 64, 64), false); break;
        case BLACK_BRUSH: g_stock[which] = MakeStock(GdiKind::Brush, RGB(0, 0, 0), false); break;
        case NULL_BRUSH: g_stock[which] = MakeStock(GdiKind::Brush, 0, true); break;
        case WHITE_PEN: g_stock[which] = MakeStock(GdiKind::Pen, RGB(255, 255, 255), false); break;
        case BLACK_PEN: g_stock[which] = MakeStock(GdiKind::Pen, RGB(0, 0, 0), false); break;
        case NULL_PEN: g_stock[which] = MakeStock(GdiKind::Pen, 0, true); break;
        default: return nullptr;
        }
    }
    return g_stock[which];
}

HPEN CreatePen(int style, int width, COLORREF colour) {
    // Only PS_NULL makes an empty pen; every other style draws solid. A negative width becomes 0,
    // which Rectangle draws one pixel wide.
    constexpr int PS_NULL = 5;
    auto* o = new GdiObjectRec;
    o->kind = GdiKind::Pen;
    o->colour = colour;
    o->width = std::max(0, width);
    o->empty = style == PS_NULL;
    return o;
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    auto* o = new GdiObjectRec;
    o->kind = GdiKind::Brush;
    o->colour = colour;
    return o;
}

// Non-positive sizes, or an image that cannot be allocated, give null.
HBITMAP CreateBitmap(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return nullptr;
    image.fill(Qt::white);
    auto* o = new GdiObjectRec;
    o->kind = GdiKind::Bitmap;
    o->image = image;
    return o;
}

// If the buffer is too small, or the object is a pen or brush, the result is 0 and out is left
// untouched.
int GetObjectW(HGDIOBJ obj, int size, void* out) {
    if (!obj || !out) return 0;
    if (obj->kind == GdiKind::Font && size >= int(sizeof(LOGFONTW))) {
        std::memcpy(out, &obj->font.lf, sizeof(LOGFONTW));
        return int(sizeof(LOGFONTW));
    }
    if (obj->kind == GdiKind::Bitmap && size >= int(2 * sizeof(int))) {
        int wh[2] = {obj->image.width(), obj->image.height()};
        std::memcpy(out, wh, sizeof wh);
        return int(sizeof wh);
    }
    return 0;
}

// ---- Colours and modes --------------------------------------------------------------------------------

COLORREF SetTextColor(HDC dc, COLORREF c) {
    // The setters return the previous value; a null DC gives CLR_INVALID.
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->textColour;
    dc->textColour = c;
    return old;
}
COLORREF GetTextColor(HDC dc) { return dc ? dc->textColour : CLR_INVALID; }

COLORREF SetBkColor(HDC dc, COLORREF c) {
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->bkColour;
    dc->bkColour = c;
    return old;
}
COLORREF GetBkColor(HDC dc) { return dc ? dc->bkColour : CLR_INVALID; }

int SetBkMode(HDC dc, int mode) {
    // Only TRANSPARENT and OPAQUE are accepted; any other mode returns 0 and keeps the current
    // one.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int old = dc->bkMode;
    dc->bkMode = mode;
    return old;
}
int GetBkMode(HDC dc) { return dc ? dc->bkMode : 0; }

// ---- Drawing ------------------------------------------------------------------------------------------

int FillRect(HDC dc, const RECT* r, HBRUSH brush) {
    // Uses the brush given, not the DC's. No image, or an empty brush, still counts as success
    // without drawing.
    QImage* image = PlatformDcImage(dc);
    if (!r || !brush) return 0;
    if (!image || brush->empty) return 1;
    FillBox(PlatformPainter(image), r->left, r->top, r->right, r->bottom, brush->colour);
    PlatformDcTouched(dc);
    return 1;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    if (!dc) return FALSE;
    QImage* image = PlatformDcImage(dc);
    if (!image) return TRUE;
    // The corners are normalized, so (10,0,0,10) draws the same box as (0,0,10,10).
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    QPainter& p = PlatformPainter(image);
    const GdiObjectRec* pen = dc->pen;
    const GdiObjectRec* brush = dc->brush;
    // A null or empty pen gives no border. Otherwise the border is at least one pixel, since width
    // 0 means one pixel.
    int w = (!pen || pen->empty) ? 0 : std::max(1, pen->width);
    // The fill is inset by the pen width: left 0, right 10, width 2 fills columns 2..7, and the
    // bands cover 0..1 and 8..9. The min/max clamps let a box thinner than twice the width end up
    // wholly pen-coloured.
    if (brush && !brush->empty) FillBox(p, left + w, top + w, right - w, bottom - w, brush->colour);
    if (w > 0) {
        FillBox(p, left, top, right, std::min(bottom, top + w), pen->colour);
        FillBox(p, left, std::max(top, bottom - w), right, bottom, pen->colour);
        FillBox(p, left, top, std::min(right, left + w), bottom, pen->colour);
        FillBox(p, std::max(left, right - w), top, right, bottom, pen->colour);
    }
    PlatformDcTouched(dc);
    return TRUE;
}

// Copies with the bitmap's own transparency respected (transparent pixels of an icon keep the
// background); stretching picks the nearest pixel.
BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD) {
    QImage* to = PlatformDcImage(dst);
    QImage* from = PlatformDcImage(src);
    if (!to || !from) return FALSE;
    // Source coordinates are logical and are scaled to device pixels: with ratio 2, sx 3 and sw 4
    // copy pixels 6..13. The destination rectangle stays logical for the painter. The raster
    // operation is ignored; this always copies.
    qreal sd = from->devicePixelRatio();
    PlatformEndDrawingOn(from);
    QImage source = from->copy(QRectF(sx * sd, sy * sd, sw * sd, sh * sd).toRect());
    PlatformPainter(to).drawImage(QRectF(x, y, w, h), source, QRectF(0, 0, source.width(), source.height()));
    PlatformDcTouched(dst);
    return TRUE;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    QImage* image = PlatformDcImage(dc);
    if (!image) return CLR_INVALID;
    PlatformEndDrawingOn(image);
    // Logical to device pixels: x 5 at ratio 2 reads pixel 10. A negative coordinate, or one past
    // the image, gives CLR_INVALID.
    qreal d = image->devicePixelRatio();
    int px = int(x * d), py = int(y * d);
    if (x < 0 || y < 0 || px >= image->width() || py >= image->height()) return CLR_INVALID;
    return PlatformColorRef(image->pixel(px, py));
}

// ---- System colour brushes ------------------------------------------------------------------------

namespace {
// One cached brush per system colour, made on first request and marked stock, so it is never
// deleted.
GdiObjectRec* g_sysBrushes[COLOR_COUNT] = {};
}   // namespace

HBRUSH GetSysColorBrush(int index) {
    if (index < 0 || index >= COLOR_COUNT) return nullptr;
    if (!g_sysBrushes[index]) {
        g_sysBrushes[index] = new GdiObjectRec;
        g_sysBrushes[index]->kind = GdiKind::Brush;
        g_sysBrushes[index]->stock = true;
        g_sysBrushes[index]->colour = GetSysColor(index);
    }
    return g_sysBrushes[index];
}

// The brushes follow the table's change.
BOOL SetSysColors(int count, const int* elements, const COLORREF* values) {
    // A negative count, or a positive count with a null array, fails. When
    // PlatformSetSysColourTable returns false the call still succeeds, but brushes and windows are
    // left as they were.
    if (count < 0 || (count && (!elements || !values))) return FALSE;
    if (!PlatformSetSysColourTable(count, elements, values)) return TRUE;
    // The brush colours are updated in place, so handles already handed out paint with the new
    // colours.
    for (int index = 0; index < COLOR_COUNT; ++index)
        if (g_sysBrushes[index]) g_sysBrushes[index]->colour = GetSysColor(index);
    PlatformRepaintAll();
    return TRUE;
}
