// Measuring and drawing of book text: through the converted string, or glyph by glyph with the
// vowel points placed on their letters by the program itself.
#include "text/glyphs.h"
#include "core/state.h"

namespace {

// Serves measuring and whole-string drawing; each conversion overwrites the one before.
ConversionBuffer g_conversion{};

constexpr WCHAR kHolamUnicode = 0x05B9;
constexpr int kHolamCell = 3;

// The codes of a run that come before its terminator, at most count.
int32_t RunLength(const uint8_t* codes, int32_t count) {
    int32_t n = 0;
    while (n < count && codes[n] != 0) n++;
    return n;
}

int Advance(const WidthTable* widths, int code) { return widths ? CodeAdvance(widths, uint8_t(code)) : 0; }

// Width of the first n codes converted, or -1 when they cannot be converted.
int32_t ConvertedWidth(HDC dc, const uint8_t* codes, int32_t n) {
    int32_t extra = 0;
    const WCHAR* units = ToUnicodeText(codes, &g_conversion, n, &extra);
    if (!units) return -1;
    SIZE size{};
    GetTextExtentExPointW(dc, units, n + extra, 0, nullptr, nullptr, &size);
    return size.cx;
}

}   // namespace

void MeasureText(HDC dc, const uint8_t* codes, int32_t* limit, int32_t* count) {
    const int32_t maxWidth = *limit;
    const int32_t n = RunLength(codes, *count);
    *limit = 0;
    *count = 0;
    int32_t extra = 0;
    const WCHAR* units = ToUnicodeText(codes, &g_conversion, n, &extra);
    if (!units) return;
    const bool reversed = IsDisplayReversed() && n > 0;
    if (extra == 0 && !reversed) {
        // One unit per code in stored order: the platform's fit is the number of codes.
        int fit = 0;
        SIZE size{};
        GetTextExtentExPointW(dc, units, n, maxWidth, &fit, nullptr, &size);
        GetTextExtentExPointW(dc, units, fit, maxWidth, nullptr, nullptr, &size);
        *limit = size.cx;
        *count = fit;
        return;
    }
    // Units and codes do not line up (two-glyph codes, dropped points, reversal): search for the
    // largest number of leading codes whose own conversion fits. Widths only grow with the count.
    int32_t whole = ConvertedWidth(dc, codes, n);
    if (whole < 0 || maxWidth < 0) return;
    if (whole <= maxWidth) {
        *limit = whole;
        *count = n;
        return;
    }
    int32_t lo = 0, loWidth = 0, hi = n;   // lo fits, hi does not
    while (hi - lo > 1) {
        int32_t mid = lo + (hi - lo) / 2;
        int32_t w = ConvertedWidth(dc, codes, mid);
        if (w < 0) return;
        if (w <= maxWidth) {
            lo = mid;
            loWidth = w;
        } else {
            hi = mid;
        }
    }
    *limit = loWidth;
    *count = lo;
}

void MeasureByTable(const WidthTable* widths, const uint8_t* codes, int32_t* limit, int32_t* count) {
    if (!widths) {
        *limit = 0;
        return;
    }
    const uint32_t maxWidth = uint32_t(*limit);
    uint32_t sum = 0;
    int32_t taken = 0;
    while (taken < *count && codes[taken] != 0) {
        const uint32_t advance = uint32_t(Advance(widths, codes[taken]));
        if (sum + advance > maxWidth) break;
        sum += advance;
        taken++;
    }
    *limit = int32_t(sum);
    *count = taken;
}

void DrawTextRun(HDC dc, const WidthTable* widths, const uint8_t* codes, int32_t count, int x, int y, int w, int h) {
    const int32_t base = AppState.Font.FontAsciiBase;
    if (base == kBaseUnicode || base == kBaseHigh) {
        RECT cell{x, y, x + w, y + h};
        DrawGlyphRun(dc, widths, codes, count, &cell);
    } else {
        DrawWholeText(dc, codes, count, x, y, w, h);
    }
}

namespace {

bool IsPointCode(int code) { return code >= 21 && code <= 31; }

// The state of a glyph-by-glyph run: the cell of the glyph drawn last and its advance.
struct GlyphPen {
    HDC dc;
    const WidthTable* widths;
    RECT* cell;
    int advance;
    WCHAR holam;
    bool unicode;
    bool mirrored;
};

// Draws one code to the left of the glyph drawn before it; a point goes into that glyph's cell.
void DrawGlyph(GlyphPen& pen, int stored) {
    const int k = ShownCode(uint8_t(stored));
    if (k == 0) return;   // a point while the points are hidden: nothing drawn, nothing moved
    RECT* cell = pen.cell;
    if (k >= 21 && k <= 30) {
        // A point sits in the cell of the letter drawn just before, to its right.
        cell->right += pen.advance;
    } else if (k == 31) {
        // A lone holam: three pixels at the left edge of the letter to its right.
        cell->right = cell->left + kHolamCell;
        pen.advance = kHolamCell;
    } else {
        pen.advance = Advance(pen.widths, k);
        cell->left = cell->right - pen.advance;
    }
    WCHAR first = WCHAR(k), second = 0;
    if (k >= 16 && k <= 123) {
        const uint16_t* pair = pen.unicode ? UnicodePairTable[k - 16] : BytePairTable[k - 16];
        first = WCHAR(pair[0]);
        second = WCHAR(pair[1]);
        if (second != 0 && first == pen.holam) {
            first = second;   // the letter first, its holam after it
            second = pen.holam;
        }
    }
    if (pen.unicode && second == 0) first = GlyphUnit(pen.widths, uint8_t(k), first);   // "|" lies past the table
    if (pen.mirrored) first = MirroredUnit(first);
    DrawTextW(pen.dc, &first, 1, cell, kRunFormat);
    if (second != 0) {
        const bool holamAtEdge = second == kHolamUnicode;
        if (holamAtEdge) {
            // Straddles the letter's left edge, where a holam belongs.
            cell->right = cell->left + 1;
            cell->left -= 2;
            pen.advance = kHolamCell;
        }
        DrawTextW(pen.dc, &second, 1, cell, kRunFormat);
        if (holamAtEdge) cell->left += 2;
    }
    cell->right = cell->left;
}

}   // namespace

bool IsDisplayReversed() { return (AppState.Flags & ReverseBit) && AppState.Font.FontAsciiBase != kBaseLatin; }

void DrawGlyphRun(HDC dc, const WidthTable* widths, const uint8_t* codes, int32_t count, RECT* cell) {
    SetBkMode(dc, TRANSPARENT);
    const bool unicode = AppState.Font.FontAsciiBase == kBaseUnicode;
    const bool reversed = IsDisplayReversed();
    GlyphPen pen{dc, widths, cell, 0, unicode ? kHolamUnicode : WCHAR(0xC9), unicode, reversed};
    if (!reversed) {
        // From the last code, which lands against the right edge, leftwards.
        for (int32_t i = count - 1; i >= 0; i--) DrawGlyph(pen, codes[i]);
        return;
    }
    // Reversed as whole strings are: the first letter lands against the right edge, and each letter
    // keeps the points stored before it.
    for (int32_t start = 0; start < count;) {
        int32_t letter = start;
        while (letter < count - 1 && IsPointCode(codes[letter])) letter++;
        for (int32_t i = letter; i >= start; i--) DrawGlyph(pen, codes[i]);
        start = letter + 1;
    }
}

void DrawWholeText(HDC dc, const uint8_t* codes, int32_t count, int x, int y, int w, int h) {
    const int32_t n = RunLength(codes, count);
    int32_t extra = 0;
    const WCHAR* units = ToUnicodeText(codes, &g_conversion, n, &extra);
    if (!units || n + extra <= 0) return;
    RECT r{x, y, x + w, y + h};
    DrawTextW(dc, units, n + extra, &r, kRunFormat);
}

void DrawColoredText(HDC dc, const uint8_t* codes, int32_t count, int x, int y, int w, int h, COLORREF textColour,
                     COLORREF backColour) {
    const COLORREF oldText = SetTextColor(dc, textColour);
    const COLORREF oldBack = SetBkColor(dc, backColour);
    DrawWholeText(dc, codes, count, x, y, w, h);
    SetBkColor(dc, oldBack);
    SetTextColor(dc, oldText);
}
