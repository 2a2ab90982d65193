// The one QPainter that drawing calls share, kept open on the image drawn into last, and the glyphs
// gathered into one run per font and colour; colour conversions.
#include <QGlyphRun>
#include "platform/runtime.h"

namespace {

// The one painter and the glyphs gathered for it.
struct OpenDrawing {
    QImage* image = nullptr;
    QPainter painter;
    QRawFont font;
    QRgb colour = 0;
    QList<quint32> glyphs;
    QList<QPointF> positions;
};

void (*g_glyphRecorder)(const QGlyphRun&, QRgb, const QTransform&) = nullptr;

OpenDrawing& Drawing() {
    static OpenDrawing* drawing = new OpenDrawing;   // never destroyed: it may outlive the application object
    return *drawing;
}

void DrawGatheredGlyphs(OpenDrawing& d) {
    if (d.glyphs.isEmpty()) return;
    {
        QGlyphRun run;
        run.setRawFont(d.font);
        run.setGlyphIndexes(d.glyphs);
        run.setPositions(d.positions);
        d.painter.setPen(QColor::fromRgb(d.colour));
        d.painter.drawGlyphRun(QPointF(0, 0), run);
        if (g_glyphRecorder) g_glyphRecorder(run, d.colour, d.painter.worldTransform());
    }
    d.glyphs.clear();   // the run that shared them is gone: the lists keep their room
    d.positions.clear();
}

OpenDrawing& DrawingOn(QImage* image) {
    OpenDrawing& d = Drawing();
    if (d.image != image) {
        PlatformEndDrawing();
        d.painter.begin(image);
        d.image = image;
    }
    return d;
}

}   // namespace

QPainter& PlatformPainter(QImage* image) {
    OpenDrawing& d = DrawingOn(image);
    DrawGatheredGlyphs(d);
    return d.painter;
}

void PlatformQueueGlyphs(QImage* image, const QRawFont& font, QRgb colour, const quint32* glyphs,
                         const QPointF* positions, int count) {
    if (count <= 0) return;
    OpenDrawing& d = DrawingOn(image);
    if (!d.glyphs.isEmpty() && (d.colour != colour || !(d.font == font))) DrawGatheredGlyphs(d);
    if (d.glyphs.isEmpty()) {
        d.font = font;
        d.colour = colour;
    }
    // Most calls bring one glyph (the reading view draws glyph by glyph): element by element, with no
    // libc copy or clear per call for a few bytes, which on some machines costs more than the glyph's blit.
    for (int i = 0; i < count; ++i) {
        d.glyphs.append(glyphs[i]);
        d.positions.append(positions[i]);
    }
}

void PlatformEndDrawing() {
    OpenDrawing& d = Drawing();
    if (!d.image) return;
    DrawGatheredGlyphs(d);
    d.painter.end();
    d.image = nullptr;
}

void PlatformRecordGlyphRuns(void (*recorder)(const QGlyphRun& run, QRgb colour, const QTransform& transform)) {
    g_glyphRecorder = recorder;
}

void PlatformEndDrawingOn(const QImage* image) {
    if (image && Drawing().image == image) PlatformEndDrawing();
}

QColor PlatformColour(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF PlatformColorRef(QRgb rgb) { return RGB(BYTE(qRed(rgb)), BYTE(qGreen(rgb)), BYTE(qBlue(rgb))); }
