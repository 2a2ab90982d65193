// Per-font advance widths of BookCode, so right-to-left text is measured without a platform call per glyph.
#include "core/state.h"
#include "text/bookcode.h"

constexpr uint16_t kUnbuiltFirst = 0xFFFF;
constexpr uint16_t kUnbuiltSecond = 0xBAAD;

void MarkWidthTableUnbuilt(WidthTable* table) {
    table->Advance[0] = kUnbuiltFirst;
    table->Advance[1] = kUnbuiltSecond;
    table->Font = nullptr;
}

bool IsWidthTableBuilt(const WidthTable* table) {
    return table->Advance[0] != kUnbuiltFirst && table->Advance[1] != kUnbuiltSecond;
}

WCHAR SpacingUnit(uint8_t code) {
    code = ShownCode(code);
    if (code < kFirstTableCode || code > kLastTableCode) return WCHAR(code);
    int i = code - kFirstTableCode;
    switch (AppState.Font.FontAsciiBase) {
    case kBaseUnicode: return WCHAR(UnicodePairTable[i][1] ? UnicodePairTable[i][1] : UnicodePairTable[i][0]);
    case kBaseHigh: return WCHAR(BytePairTable[i][1] ? BytePairTable[i][1] : BytePairTable[i][0]);
    default: return WCHAR(SingleByteTable[i]);
    }
}

WCHAR GlyphUnit(const WidthTable* widths, uint8_t code, WCHAR unit) {
    for (int i = 0; widths && i < kHebrewMarkCount; ++i)
        if (code == kHebrewMarkCodes[i] && (widths->HebrewMarks & (1 << i))) return kHebrewMarkUnits[i];
    return unit;
}

// Which of the Hebrew marks the font selected into dc has, as WidthTable::HebrewMarks.
static uint8_t FontHebrewMarks(HDC dc) {
    WORD glyphs[kHebrewMarkCount];
    if (GetGlyphIndicesW(dc, kHebrewMarkUnits, kHebrewMarkCount, glyphs, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
        return 0;
    uint8_t marks = 0;
    for (int i = 0; i < kHebrewMarkCount; ++i)
        if (glyphs[i] != 0xFFFF) marks |= uint8_t(1 << i);
    return marks;
}

void BuildWidthTable(HDC dc, WidthTable* table, int force) {
    if (!force && IsWidthTableBuilt(table)) return;
    table->HebrewMarks = AppState.Font.FontAsciiBase == kBaseUnicode ? FontHebrewMarks(dc) : 0;
    table->Font = static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT));
    for (int i = 0; i < kWidthCodes; ++i) {
        const uint8_t code = uint8_t(kFirstTableCode + i);
        const bool point = code >= kFirstPointCode && code <= kLastPointCode;   // points take no room
        table->Advance[i] = point ? 0 : kUnmeasured;
    }
}

// A code's advance in the table's font, measured on a DC of its own so that whatever DC the caller
// draws with keeps its font. The DC lives as long as the program, holding its own font between uses.
static uint16_t MeasureCode(const WidthTable* table, uint8_t code) {
    static HDC measuring = CreateCompatibleDC(nullptr);
    if (!table->Font || !measuring) return 0;
    HGDIOBJ previous = SelectObject(measuring, table->Font);
    const WCHAR unit = GlyphUnit(table, code, SpacingUnit(code));
    SIZE size{};
    GetTextExtentExPointW(measuring, &unit, 1, 0, nullptr, nullptr, &size);
    SelectObject(measuring, previous);
    return uint16_t(size.cx);
}

int CodeAdvance(const WidthTable* table, uint8_t code) {
    if (code < kFirstTableCode || code >= kFirstTableCode + kWidthCodes) return 0;
    uint16_t& advance = table->Advance[code - kFirstTableCode];
    if (advance == kUnmeasured) advance = MeasureCode(table, code);
    return advance;
}
