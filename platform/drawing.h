// The drawing library's records (the objects behind HGDIOBJ and HDC) and calls, shared by its files
// (device contexts, text, bitmaps, the default window procedure) and the controls above it. Only files
// under platform/ include this (it brings in Qt).
#pragma once
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QRawFont>
#include <QRectF>
#include <memory>
#include "platform/gdi.h"
#include "platform/runtime.h"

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

// ---- Drawing ---------------------------------------------------------------------------------------
// The font a DC starts with and controls use when given none.
HFONT PlatformDefaultFont();
// The image a DC draws into (window backing or selected bitmap); nullptr when it has none.
QImage* PlatformDcImage(HDC dc);
// After drawing into a window DC outside WM_PAINT: schedules the widget to show the backing image.
void PlatformDcTouched(HDC dc);
