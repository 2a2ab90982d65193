// Fonts, their metrics, and unshaped text: every UTF-16 unit becomes the font's glyph for it by the
// character map, placed left to right in the order given, each advance rounded to whole pixels. There is
// no bidi reordering, no shaping and no dotted circle, so text stored in display order shows as stored,
// and measuring adds exactly the advances that drawing uses.
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QVarLengthArray>
#include <cmath>
#include <cstring>
#include "platform/drawing.h"

namespace {

constexpr DWORD TRUETYPE_FONTTYPE = 4;

constexpr int kMaxFontPixels = 500;
int g_fixedCell = 16;
int (*g_fixedAdvance)(WCHAR) = nullptr;
GdiObjectRec* g_defaultFont = nullptr;

QString FromUnits(const WCHAR* s) { return s ? QString::fromUtf16(s) : QString(); }

bool IsFixedTestFace(const LOGFONTW& lf) { return std::u16string(lf.lfFaceName) == std::u16string(kFixedTestFace); }

bool HasHebrew(const QString& family) { return QFontDatabase::writingSystems(family).contains(QFontDatabase::Hebrew); }

bool IsInstalled(const QString& family) { return QFontDatabase::families().contains(family, Qt::CaseInsensitive); }

// The face an empty name stands for: the desktop's own face when it has Hebrew, else a Hebrew one.
QString DefaultFamily() {
    static QString chosen;
    if (!chosen.isEmpty()) return chosen;
    QString system = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    if (HasHebrew(system)) return chosen = system;
    for (const char* name : {"DejaVu Sans", "FreeSans", "FreeSerif", "Ezra SIL", "Frank Ruehl CLM", "David CLM"})
        if (IsInstalled(name) && HasHebrew(name)) return chosen = QString::fromLatin1(name);
    QStringList hebrew = QFontDatabase::families(QFontDatabase::Hebrew);
    return chosen = hebrew.isEmpty() ? system : hebrew.first();
}

int DefaultPixelSize() {
    int px = QFontInfo(QGuiApplication::font()).pixelSize();
    return px > 0 ? px : 16;
}

// Qt matches a family through fontconfig anew for each pixel size a font is asked at, and that match
// is most of the cost of making a font; sizing one to a cell height tries several sizes, and the reader
// makes each face in several sizes. So a face (family, weight, slant) is matched once, and its other
// sizes are made from the first one, keeping the rendering settings fontconfig gave it. Kept for the
// whole run (never freed: a font engine must not outlive the application object).
QRawFont RawAt(const QFont& base, int px) {
    static auto* faces = new QHash<QString, QRawFont>;
    const QString key =
        base.family() + QLatin1Char('/') + QString::number(base.weight()) + QLatin1String(base.italic() ? "/i" : "");
    px = std::max(1, px);
    if (auto it = faces->constFind(key); it != faces->constEnd()) {
        QRawFont raw(*it);
        raw.setPixelSize(px);
        if (raw.isValid()) return raw;
    }
    QFont f(base);
    f.setPixelSize(px);
    QRawFont raw = QRawFont::fromFont(f);
    if (raw.isValid()) faces->insert(key, raw);
    return raw;
}

int CellOf(const QRawFont& raw) { return qRound(raw.ascent()) + qRound(raw.descent()); }

void FillFixedMetrics(FontData& f) {
    f.ascent = g_fixedCell - g_fixedCell / 4;
    f.descent = g_fixedCell / 4;
    f.pixelSize = g_fixedCell;
}

int FixedAdvance(WCHAR u) { return g_fixedAdvance ? std::max(0, g_fixedAdvance(u)) : 8; }

bool ResolveFont(FontData& f) {
    if (IsFixedTestFace(f.lf)) {
        f.fixedTest = true;
        FillFixedMetrics(f);
        f.maxCharWidth = FixedAdvance(u'W');
        f.aveCharWidth = FixedAdvance(u'x');
        f.hebrew = true;
        return true;
    }
    QString family = FromUnits(f.lf.lfFaceName);
    if (family.isEmpty() || !IsInstalled(family)) family = DefaultFamily();
    QFont base(family);
    base.setWeight(QFont::Weight(std::clamp<int>(f.lf.lfWeight ? f.lf.lfWeight : FW_NORMAL, 1, 1000)));
    base.setItalic(f.lf.lfItalic != 0);
    base.setStyleStrategy(QFont::NoFontMerging);

    // Heights beyond the limit (a damaged or hand-edited setting) take the default size: far above it
    // the face's metrics overflow, and no screen shows a letter that large anyway.
    int height = f.lf.lfHeight;
    if (height < -kMaxFontPixels || height > kMaxFontPixels) height = 0;
    int px;
    if (height < 0) {
        px = -height;
    } else if (height == 0) {
        px = DefaultPixelSize();
    } else {
        // The pixel size whose cell (ascent + descent) is the largest not above the height asked for.
        int want = height;
        QRawFont probe = RawAt(base, want);
        if (!probe.isValid()) return false;
        px = want;
        int cell = CellOf(probe);
        if (cell > want) px = std::max(1, int(std::floor(double(want) * want / cell)));
        while (px > 1 && CellOf(RawAt(base, px)) > want) --px;
        while (px < kMaxFontPixels && CellOf(RawAt(base, px + 1)) <= want) ++px;
    }
    f.raw = RawAt(base, px);
    if (!f.raw.isValid()) return false;
    f.pixelSize = px;
    f.ascent = qRound(f.raw.ascent());
    f.descent = qRound(f.raw.descent());
    f.maxCharWidth = qRound(f.raw.maxCharWidth());
    f.aveCharWidth = qRound(f.raw.averageCharWidth());
    f.hebrew = f.raw.supportsCharacter(QChar(0x05D0));
    return true;
}

// One run of units as glyphs with whole-pixel advances (no allocation for the short runs drawn most).
struct Run {
    QVarLengthArray<quint32, 32> glyphs;
    QVarLengthArray<int, 32> advances;
    int width = 0;
};

// The unit's glyph by the character map alone (a lone surrogate maps to no glyph) and its rounded advance.
const UnitGlyphs::Entry& GlyphOfUnit(const FontData& f, WCHAR unit) {
    std::unique_ptr<UnitGlyphs::Entry[]>& page = f.units->pages[unit >> 8];
    if (!page) page = std::make_unique<UnitGlyphs::Entry[]>(256);
    UnitGlyphs::Entry& e = page[unit & 0xFF];
    if (e.glyph == UnitGlyphs::kUnknown) {
        quint32 glyph = 0;
        QChar c(unit);
        int count = 1;
        if (!c.isSurrogate()) f.raw.glyphIndexesForChars(&c, 1, &glyph, &count);
        QPointF advance;
        f.raw.advancesForGlyphIndexes(&glyph, &advance, 1);
        e.advance = qRound(advance.x());
        e.glyph = glyph;
    }
    return e;
}

Run Layout(const FontData& f, LPCWSTR units, int n, const int* dx = nullptr) {
    Run run;
    if (n <= 0) return run;
    run.glyphs.resize(n);
    run.advances.resize(n);
    if (f.fixedTest) {
        for (int i = 0; i < n; ++i) {
            run.glyphs[i] = 0;
            run.advances[i] = FixedAdvance(units[i]);
        }
    } else {
        for (int i = 0; i < n; ++i) {
            const UnitGlyphs::Entry& e = GlyphOfUnit(f, units[i]);
            run.glyphs[i] = e.glyph;
            run.advances[i] = e.advance;
        }
    }
    if (dx)
        for (int i = 0; i < n; ++i) run.advances[i] = dx[i];
    for (int a : run.advances) run.width += a;
    return run;
}

// A glyph's ink relative to the top-left of the cell at the pen.
QRectF GlyphInk(const FontData& f, quint32 glyph) {
    if (f.fixedTest) return QRectF(-2, g_fixedCell - 2, 2, 2);
    const auto known = f.inks->constFind(glyph);
    if (known != f.inks->constEnd()) return *known;
    const QRectF box = f.raw.pathForGlyph(glyph).boundingRect().translated(0, f.ascent);
    f.inks->insert(glyph, box);
    return box;
}

// The ink of a run whose glyphs all have no advance.
QRectF InkOf(const FontData& f, const Run& run) {
    QRectF ink;
    for (quint32 g : run.glyphs) {
        const QRectF box = GlyphInk(f, g);
        if (!box.isEmpty()) ink = ink.isNull() ? box : ink.united(box);
    }
    return ink;
}

bool AllMarks(const Run& run) {
    if (run.advances.empty()) return false;
    for (int a : run.advances)
        if (a != 0) return false;
    return true;
}

// The DC's font; the test face takes the metrics in force now (the test may have changed them).
const FontData& FontOf(HDC dc) {
    HFONT font = dc && dc->font ? dc->font : PlatformDefaultFont();
    if (font->font.fixedTest) FillFixedMetrics(font->font);
    return font->font;
}

// Draws the run with the pen at (x, top of the cell) in the DC's text colour. The glyphs join those
// gathered for the image, so a line drawn a glyph at a time still reaches Qt as one glyph run.
void PaintRun(QImage* image, const FontData& f, const Run& run, qreal x, int top, COLORREF colour) {
    const int height = f.ascent + f.descent;
    if (f.fixedTest) {
        const QColor c = PlatformColour(colour);
        QPainter& p = PlatformPainter(image);
        qreal pen = x;
        for (qsizetype i = 0; i < run.advances.size(); ++i) {
            int a = run.advances[i];
            if (a > 0) p.fillRect(QRectF(pen, top, a, height), c);
            else p.fillRect(QRectF(pen - 2, top + height - 2, 2, 2), c);
            pen += a;
        }
    } else if (!run.glyphs.empty()) {
        QVarLengthArray<QPointF, 32> positions(run.advances.size());
        qreal pen = x;
        for (qsizetype i = 0; i < run.advances.size(); ++i) {
            positions[i] = QPointF(pen, top + f.ascent);
            pen += run.advances[i];
        }
        PlatformQueueGlyphs(image, f.raw, qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)),
                            run.glyphs.data(), positions.data(), int(run.glyphs.size()));
    }
    if (f.lf.lfUnderline && run.width > 0) {
        int thickness = f.fixedTest ? 1 : std::max(1, qRound(f.raw.lineThickness()));
        int under = f.fixedTest ? 1 : std::max(1, qRound(f.raw.underlinePosition()));
        PlatformPainter(image).fillRect(QRectF(x, top + f.ascent + under, run.width, thickness),
                                        PlatformColour(colour));
    }
}

int UnitCount(LPCWSTR units, int n) {
    if (!units) return 0;
    if (n >= 0) return n;
    int len = 0;
    while (units[len]) ++len;
    return len;
}

}   // namespace

// ---- Fonts --------------------------------------------------------------------------------------------

HFONT PlatformDefaultFont() {
    if (!g_defaultFont) {
        g_defaultFont = new GdiObjectRec;
        g_defaultFont->kind = GdiKind::Font;
        g_defaultFont->stock = true;
        g_defaultFont->font.lf.lfWeight = FW_NORMAL;
        ResolveFont(g_defaultFont->font);
    }
    return g_defaultFont;
}

void SetFixedTestFontMetrics(int cellHeight, int (*advanceOf)(WCHAR unit)) {
    g_fixedCell = std::max(2, cellHeight);
    g_fixedAdvance = advanceOf;
}

HFONT CreateFontIndirectW(const LOGFONTW* lf) {
    if (!lf) return nullptr;
    auto* o = new GdiObjectRec;
    o->kind = GdiKind::Font;
    o->font.lf = *lf;
    o->font.lf.lfFaceName[LF_FACESIZE - 1] = 0;
    if (!ResolveFont(o->font)) {
        delete o;
        return nullptr;
    }
    return o;
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* tm) {
    if (!dc || !tm) return FALSE;
    const FontData& f = FontOf(dc);
    *tm = TEXTMETRICW{};
    tm->tmAscent = f.ascent;
    tm->tmDescent = f.descent;
    tm->tmHeight = f.ascent + f.descent;
    tm->tmInternalLeading = std::max(0, tm->tmHeight - f.pixelSize);
    tm->tmAveCharWidth = f.aveCharWidth;
    tm->tmMaxCharWidth = f.maxCharWidth;
    tm->tmWeight = f.lf.lfWeight ? f.lf.lfWeight : FW_NORMAL;
    tm->tmCharSet = f.hebrew ? HEBREW_CHARSET : ANSI_CHARSET;
    return TRUE;
}

// ---- Measuring and drawing ----------------------------------------------------------------------------

BOOL GetTextExtentExPointW(HDC dc, LPCWSTR units, int n, int maxExtent, int* fit, int* partial, SIZE* size) {
    if (!dc || n < 0 || (n > 0 && !units)) return FALSE;
    const FontData& f = FontOf(dc);
    Run run = Layout(f, units, n);
    int sum = 0, fitting = 0;
    bool full = false;
    for (int i = 0; i < n; ++i) {
        sum += run.advances[i];
        if (!full && sum <= maxExtent) fitting = i + 1;
        else full = true;
        if (partial) partial[i] = sum;
    }
    if (fit) *fit = fitting;
    if (size) *size = SIZE{run.width, f.ascent + f.descent};
    return TRUE;
}

// The Qt font a resolved font stands for, for text that Qt shapes and orders.
QFont QtFontOf(const FontData& f) {
    QFont font(f.raw.familyName());
    font.setPixelSize(std::max(1, f.pixelSize));
    font.setWeight(QFont::Weight(std::clamp<int>(f.lf.lfWeight ? f.lf.lfWeight : FW_NORMAL, 1, 1000)));
    font.setItalic(f.lf.lfItalic != 0);
    font.setUnderline(f.lf.lfUnderline != 0);
    return font;
}

// DT_RTLREADING: the line laid out by Qt's text engine, bidi and shaping included, right to left.
int DrawReadingText(HDC dc, const FontData& f, const QString& text, RECT* r, UINT format) {
    const QFont font = QtFontOf(f);
    const int width = QFontMetrics(font).horizontalAdvance(text);
    const int height = f.ascent + f.descent;
    if (format & DT_CALCRECT) {
        r->right = r->left + width;
        r->bottom = r->top + height;
        return height;
    }
    const int rw = r->right - r->left, rh = r->bottom - r->top;
    int x = r->left;
    if (format & DT_CENTER) x = r->left + (rw - width) / 2;
    else if (format & DT_RIGHT) x = r->right - width;
    int top = r->top;
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER)) top = r->top + (rh - height) / 2;
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM)) top = r->bottom - height;
    QImage* image = PlatformDcImage(dc);
    if (!image) return height;
    QPainter& p = PlatformPainter(image);
    const QRect box(x, top, width, height);
    if (dc->bkMode == OPAQUE && width > 0) p.fillRect(box, PlatformColour(dc->bkColour));
    p.save();
    p.setFont(font);
    p.setPen(PlatformColour(dc->textColour));
    p.setLayoutDirection(Qt::RightToLeft);
    p.drawText(box, int(Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine), text);
    p.restore();
    PlatformDcTouched(dc);
    return height;
}

int DrawTextW(HDC dc, LPCWSTR units, int n, RECT* r, UINT format) {
    if (!dc || !r) return 0;
    n = UnitCount(units, n);
    const FontData& f = FontOf(dc);
    if ((format & DT_RTLREADING) && !f.fixedTest && f.raw.isValid())
        return DrawReadingText(dc, f, QString::fromUtf16(units, n), r, format);
    Run run = Layout(f, units, n);
    int height = f.ascent + f.descent;
    if (format & DT_CALCRECT) {
        r->right = r->left + run.width;
        r->bottom = r->top + height;
        return height;
    }
    int rw = r->right - r->left, rh = r->bottom - r->top;
    qreal x = r->left;
    if (format & DT_CENTER) x = r->left + (rw - run.width) / 2;
    else if (format & DT_RIGHT) x = r->right - run.width;
    int top = r->top;
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER)) top = r->top + (rh - height) / 2;
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM)) top = r->bottom - height;
    if ((format & DT_CENTER) && AllMarks(run)) {
        // Marks alone are centred by their ink: a font places them by anchors that only shaping uses.
        QRectF ink = InkOf(f, run);
        if (!ink.isNull()) x = std::round(r->left + rw / 2.0 - (ink.left() + ink.width() / 2));
    }
    QImage* image = PlatformDcImage(dc);
    if (!image) return height;
    if (dc->bkMode == OPAQUE && run.width > 0)
        PlatformPainter(image).fillRect(QRectF(x, top, run.width, height), PlatformColour(dc->bkColour));
    PaintRun(image, f, run, x, top, dc->textColour);
    PlatformDcTouched(dc);
    return height;
}

int DrawMirroredTextW(HDC dc, LPCWSTR units, int n, const RECT* r) {
    if (!dc || !r) return 0;
    n = UnitCount(units, n);
    const FontData& f = FontOf(dc);
    Run run = Layout(f, units, n);
    const int height = f.ascent + f.descent;
    QImage* image = PlatformDcImage(dc);
    if (!image || run.width <= 0) return height;
    const qreal x = r->left + (r->right - r->left - run.width) / 2.0;
    const int top = r->top + (r->bottom - r->top - height) / 2;
    // Turned about the run's middle: glyphs gathered before go out first, unturned.
    QPainter& p = PlatformPainter(image);
    p.save();
    p.translate(2 * x + run.width, 0);
    p.scale(-1, 1);
    PaintRun(image, f, run, x, top, dc->textColour);
    PlatformPainter(image);
    p.restore();
    PlatformDcTouched(dc);
    return height;
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* r, LPCWSTR units, UINT n, const int* dx) {
    if (!dc) return FALSE;
    const FontData& f = FontOf(dc);
    Run run = Layout(f, units, units ? int(n) : 0, dx);
    QImage* image = PlatformDcImage(dc);
    if (!image) return TRUE;
    QColor bk = PlatformColour(dc->bkColour);
    if ((options & ETO_OPAQUE) && r) {
        if (r->right > r->left && r->bottom > r->top)
            PlatformPainter(image).fillRect(QRect(r->left, r->top, r->right - r->left, r->bottom - r->top), bk);
    } else if (dc->bkMode == OPAQUE && run.width > 0) {
        PlatformPainter(image).fillRect(QRect(x, y, run.width, f.ascent + f.descent), bk);
    }
    PaintRun(image, f, run, x, y, dc->textColour);
    PlatformDcTouched(dc);
    return TRUE;
}

DWORD GetGlyphIndicesW(HDC dc, LPCWSTR units, int n, WORD* indices, DWORD flags) {
    if (!dc || n < 0 || (n > 0 && (!units || !indices))) return GDI_ERROR;
    const FontData& f = FontOf(dc);
    for (int i = 0; i < n; ++i) {
        quint32 glyph = 0;
        if (f.fixedTest) {
            glyph = g_fixedAdvance && g_fixedAdvance(units[i]) < 0 ? 0 : units[i];
        } else {
            QChar c(units[i]);
            int count = 1;
            if (!c.isSurrogate()) f.raw.glyphIndexesForChars(&c, 1, &glyph, &count);
        }
        // Glyph 0 is the font's "missing" box.
        indices[i] = glyph == 0 && (flags & GGI_MARK_NONEXISTING_GLYPHS) ? WORD(0xFFFF) : WORD(glyph);
    }
    return DWORD(n);
}

// ---- Enumeration --------------------------------------------------------------------------------------

int EnumFontsW(HDC, LPCWSTR face, FONTENUMPROCW proc, LPARAM param) {
    if (!proc) return 0;
    QString only = FromUnits(face);
    int result = 0;
    for (const QString& family : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(family)) continue;
        if (!only.isEmpty() && family.compare(only, Qt::CaseInsensitive) != 0) continue;
        LOGFONTW lf{};
        TEXTMETRICW tm{};
        bool hebrew = HasHebrew(family);
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = hebrew ? HEBREW_CHARSET : ANSI_CHARSET;
        int n = std::min<int>(int(family.size()), LF_FACESIZE - 1);
        std::memcpy(lf.lfFaceName, family.utf16(), size_t(n) * sizeof(WCHAR));
        tm.tmWeight = FW_NORMAL;
        tm.tmCharSet = lf.lfCharSet;
        result = proc(&lf, &tm, TRUETYPE_FONTTYPE, param);
        if (!result) break;
    }
    return result;
}
