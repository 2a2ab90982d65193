// Shaping with HarfBuzz over the font tables Qt already loaded: the same face, so the glyph numbers
// HarfBuzz gives are the ones Qt draws.
#include "platform/shaped.h"
#include <hb.h>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include "platform/drawing.h"

namespace {

struct ShapedText {
    QList<quint32> glyphs;
    QList<QPointF> offsets;   // from the left end of the text's advance, on the baseline
    qreal width = 0;
};

hb_blob_t* TableOfFont(hb_face_t*, hb_tag_t tag, void* user) {
    const char name[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0};
    const QByteArray table = static_cast<const QRawFont*>(user)->fontTable(name);
    if (table.isEmpty()) return nullptr;
    return hb_blob_create(table.constData(), unsigned(table.size()), HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr);
}

QString FaceKey(const QRawFont& raw) {
    return raw.familyName() + QLatin1Char('/') + raw.styleName() + QLatin1Char('/') +
           QString::number(int(raw.weight()));
}

// One HarfBuzz font for each face and pixel size, kept for the whole run as Qt keeps its faces.
hb_font_t* HarfBuzzFont(const QRawFont& raw) {
    static auto* faces = new QHash<QString, QRawFont*>;
    static auto* fonts = new QHash<QString, hb_font_t*>;
    const QString face = FaceKey(raw);
    const QString key = face + QLatin1Char('@') + QString::number(raw.pixelSize());
    if (hb_font_t* font = fonts->value(key)) return font;
    QRawFont*& kept = (*faces)[face];
    if (!kept) kept = new QRawFont(raw);
    hb_face_t* hbFace = hb_face_create_for_tables(TableOfFont, kept, nullptr);
    hb_font_t* font = hb_font_create(hbFace);
    hb_face_destroy(hbFace);
    const int scale = int(std::lround(raw.pixelSize() * 64));
    hb_font_set_scale(font, scale, scale);
    fonts->insert(key, font);
    return font;
}

const ShapedText& Shape(const QRawFont& raw, LPCWSTR logical, int n) {
    static auto* kept = new QHash<QString, ShapedText>;
    const QString text = QString::fromUtf16(logical, n);
    const QString key = FaceKey(raw) + QLatin1Char('@') + QString::number(raw.pixelSize()) + QLatin1Char('|') + text;
    if (auto it = kept->constFind(key); it != kept->constEnd()) return *it;
    if (kept->size() > 20000) kept->clear();   // a bound, far above the lines of a few pages in a few sizes
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(logical), n, 0, n);
    hb_buffer_set_direction(buffer, HB_DIRECTION_RTL);
    hb_buffer_set_script(buffer, HB_SCRIPT_HEBREW);
    hb_buffer_set_language(buffer, hb_language_from_string("he", -1));
    hb_shape(HarfBuzzFont(raw), buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    ShapedText s;
    qreal pen = 0;
    for (unsigned i = 0; i < count; ++i) {
        s.glyphs.append(info[i].codepoint);
        s.offsets.append(QPointF(pen + pos[i].x_offset / 64.0, -pos[i].y_offset / 64.0));
        pen += pos[i].x_advance / 64.0;
    }
    s.width = pen;
    hb_buffer_destroy(buffer);
    return *kept->insert(key, s);
}

const FontData* ShapeableFont(HDC dc) {
    if (!dc) return nullptr;
    const HFONT font = dc->font ? dc->font : PlatformDefaultFont();
    const FontData& f = font->font;
    return !f.fixedTest && f.raw.isValid() ? &f : nullptr;
}

}   // namespace

bool CanShapeText(HDC dc) { return ShapeableFont(dc) != nullptr; }

int ShapedWidth(HDC dc, LPCWSTR logical, int n) {
    const FontData* f = ShapeableFont(dc);
    return f && n > 0 ? int(std::lround(Shape(f->raw, logical, n).width)) : 0;
}

int DrawShapedRightToLeft(HDC dc, LPCWSTR logical, int n, int right, int top, const RECT* clip) {
    const FontData* f = ShapeableFont(dc);
    QImage* image = PlatformDcImage(dc);
    if (!f || n <= 0) return 0;
    const ShapedText& s = Shape(f->raw, logical, n);
    if (!image || s.glyphs.isEmpty()) return int(std::lround(s.width));
    const QPointF origin(right - s.width, top + f->ascent);
    QList<QPointF> positions(s.offsets.size());
    for (qsizetype i = 0; i < positions.size(); ++i) positions[i] = origin + s.offsets[i];
    const COLORREF c = dc->textColour;
    if (clip) {
        // The glyphs gathered so far are drawn first, so the clip holds for these alone.
        QPainter& p = PlatformPainter(image);
        p.save();
        p.setClipRect(QRect(clip->left, clip->top, clip->right - clip->left, clip->bottom - clip->top));
    }
    PlatformQueueGlyphs(image, f->raw, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)), s.glyphs.data(),
                        positions.data(), int(s.glyphs.size()));
    if (clip) PlatformPainter(image).restore();
    PlatformDcTouched(dc);
    return int(std::lround(s.width));
}

void ShapedInkBeyondCell(HDC dc, LPCWSTR sample, int n, int* above, int* below) {
    *above = *below = 0;
    const FontData* f = ShapeableFont(dc);
    if (!f || n <= 0) return;
    // Measured once for each face, size and sample: the layout asks on every change of style.
    static auto* known = new QHash<QString, QPoint>;
    const QString key = FaceKey(f->raw) + QLatin1Char('@') + QString::number(f->raw.pixelSize()) + QLatin1Char('|') +
                        QString::fromUtf16(sample, n);
    if (auto it = known->constFind(key); it != known->constEnd()) {
        *above = it->x();
        *below = it->y();
        return;
    }
    const ShapedText& s = Shape(f->raw, sample, n);
    qreal top = 0, bottom = f->ascent + f->descent;
    for (qsizetype i = 0; i < s.glyphs.size(); ++i) {
        const QRectF ink = f->raw.pathForGlyph(s.glyphs[i]).boundingRect();
        if (ink.isEmpty()) continue;
        // Where shaping puts the glyph, and on the baseline, where the unshaped drawing puts a point.
        const qreal shifted = std::min<qreal>(s.offsets[i].y(), 0), sunk = std::max<qreal>(s.offsets[i].y(), 0);
        top = std::min(top, f->ascent + shifted + ink.top());
        bottom = std::max(bottom, f->ascent + sunk + ink.bottom());
    }
    *above = int(std::ceil(-top));
    *below = int(std::ceil(bottom - (f->ascent + f->descent)));
    known->insert(key, QPoint(*above, *below));
}

namespace {

bool RawInks(const QRawFont& raw, WCHAR c) {
    QChar ch(c);
    quint32 glyph = 0;
    int count = 1;
    if (!raw.glyphIndexesForChars(&ch, 1, &glyph, &count) || glyph == 0) return false;
    return !raw.pathForGlyph(glyph).boundingRect().isEmpty();
}

}   // namespace

bool FaceInksCharacter(LPCWSTR face, WCHAR c) {
    QFont font(QString::fromUtf16(face));
    font.setPixelSize(48);
    font.setStyleStrategy(QFont::NoFontMerging);
    const QRawFont raw = QRawFont::fromFont(font);
    // Qt may name the family with its foundry after it ("Keter YG [YG  ]").
    return raw.isValid() && raw.familyName().startsWith(font.family(), Qt::CaseInsensitive) && RawInks(raw, c);
}

bool DcInksCharacter(HDC dc, WCHAR c) {
    const FontData* f = ShapeableFont(dc);
    if (!f) return false;
    static auto* known = new QHash<QString, bool>;
    const QString key = FaceKey(f->raw) + QChar(c);
    if (auto it = known->constFind(key); it != known->constEnd()) return *it;
    return *known->insert(key, RawInks(f->raw, c));
}
