// BookCode glyph tables and conversion to UTF-16.
#include "text/bookcode.h"
#include <cstdlib>
#include "core/state.h"

namespace {

// Table position of a code: 0x10 gives entry 0, 0x7B gives entry 107.
constexpr int Index(int code) { return code - kFirstTableCode; }

// The codes whose units do not follow the regular ranges (space, punctuation and digits keep their value;
// letters are the encoding's letter block).
struct IrregularCode {
    // The code whose entries in all three tables this record overrides.
    uint8_t code;
    // Units under the Unicode encoding; a zero second unit means the code draws one glyph.
    uint16_t unicode[2];
    // The same pair under the high-byte encoding, laid out like the Unicode pair.
    uint16_t high[2];
    // Byte under the single-byte encodings; 0 means no glyph there, which ToUnicodeText drops and
    // BareCode turns into 0.
    uint8_t single;
};

// Under 128 the letters sit at 0x80..0x9A, the precomposed letters at 0xA0..0xB6 and the points at
// 0xC0..0xCB; the two-glyph codes use the same letter bytes as their one-glyph counterparts
// (final kaf 0x8A, final kaf with dagesh 0xA8, lamed 0x8C, lamed with dagesh 0xAA).
constexpr IrregularCode kIrregular[] = {
    {0x10, {0x05B8, 0x05DA}, {0xC8, 0x8A}, 0xEA},
    {0x11, {0x05B8, 0xFB3A}, {0xC8, 0xA8}, 0xEA},
    {0x12, {0x05B0, 0x05DA}, {0xC0, 0x8A}, 0xEA},
    {0x13, {0x05B0, 0xFB3A}, {0xC0, 0xA8}, 0xEA},
    {0x14, {0xFB48, 0}, {0xB2, 0}, 0xF8},
    {0x15, {0x05B4, 0}, {0xC4, 0}, 0},
    {0x16, {0x05B8, 0}, {0xC8, 0}, 0},
    {0x17, {0x05B7, 0}, {0xC7, 0}, 0},
    {0x18, {0x05B5, 0}, {0xC5, 0}, 0},
    {0x19, {0x05B6, 0}, {0xC6, 0}, 0},
    {0x1A, {0x05BB, 0}, {0xCB, 0}, 0},
    {0x1B, {0x05B0, 0}, {0xC0, 0}, 0},
    {0x1C, {0x05B3, 0}, {0xC3, 0}, 0},
    {0x1D, {0x05B2, 0}, {0xC2, 0}, 0},
    {0x1E, {0x05B1, 0}, {0xC1, 0}, 0},
    {0x1F, {0x05B9, 0}, {0xC9, 0}, 0},
    {0x41, {0xFB2A, 0}, {0xB6, 0}, 0xF9},
    {0x42, {0xFB2B, 0}, {0xB7, 0}, 0xF9},
    {0x43, {0xFB2C, 0}, {0xB8, 0}, 0xF9},
    {0x44, {0xFB2D, 0}, {0xB9, 0}, 0xF9},
    {0x45, {0xFB31, 0}, {0xA0, 0}, 0xE1},
    {0x46, {0xFB32, 0}, {0xA1, 0}, 0xE2},
    {0x47, {0xFB33, 0}, {0xA2, 0}, 0xE3},
    {0x48, {0xFB34, 0}, {0xA3, 0}, 0xE4},
    {0x49, {0xFB35, 0}, {0xA4, 0}, 0xE5},
    {0x4A, {0xFB36, 0}, {0xA5, 0}, 0xE6},
    {0x4B, {0xFB38, 0}, {0xA6, 0}, 0xE8},
    {0x4C, {0xFB39, 0}, {0xA7, 0}, 0xE9},
    {0x4D, {0xFB3A, 0}, {0xA8, 0}, 0xEA},
    {0x4E, {0xFB3B, 0}, {0xA9, 0}, 0xEB},
    {0x4F, {0xFB3C, 0}, {0xAA, 0}, 0xEC},
    {0x50, {0xFB3E, 0}, {0xAB, 0}, 0xEE},
    {0x51, {0xFB40, 0}, {0xAC, 0}, 0xF0},
    {0x52, {0xFB41, 0}, {0xAD, 0}, 0xF1},
    {0x53, {0xFB44, 0}, {0xAF, 0}, 0xF4},
    {0x54, {0xFB46, 0}, {0xB0, 0}, 0xF6},
    {0x55, {0xFB47, 0}, {0xB1, 0}, 0xF7},
    {0x56, {0xFB49, 0}, {0xB3, 0}, 0xF9},
    {0x57, {0xFB4A, 0}, {0xB4, 0}, 0xFA},
    {0x58, {0xFB4B, 0}, {0xB5, 0}, 0xE5},
    {0x59, {0x05B9, 0xFB3C}, {0xC9, 0xAA}, 0xEC},
    {0x5A, {0x05B9, 0x05DC}, {0xC9, 0x8C}, 0xEC},
};

struct GlyphTables {
    uint16_t unicode[kTableCodes][2];
    uint16_t high[kTableCodes][2];
    uint8_t single[kTableCodes];
};

// Fills the regular ranges first and only then writes kIrregular over them, so an irregular code
// such as 0x45 ends with its listed values instead of its own value; swapping the two loops would
// lose every override.
constexpr GlyphTables MakeTables() {
    GlyphTables t{};
    for (int code = kFirstTableCode; code <= kLastTableCode; ++code) {
        int i = Index(code);
        if (code >= kFirstLetterCode) {
            // Letters run in order: code 0x63 gives U+05D2, high byte 0x82 and single byte 0xE2.
            t.unicode[i][0] = uint16_t(0x05D0 + (code - kFirstLetterCode));
            t.high[i][0] = uint16_t(0x80 + (code - kFirstLetterCode));
            t.single[i] = uint8_t(0xE0 + (code - kFirstLetterCode));
        } else {   // space, punctuation and digits keep their value; the irregular codes follow
            t.unicode[i][0] = t.high[i][0] = uint16_t(code);
            t.single[i] = uint8_t(code);
        }
    }
    for (const IrregularCode& c : kIrregular) {
        int i = Index(c.code);
        t.unicode[i][0] = c.unicode[0];
        t.unicode[i][1] = c.unicode[1];
        t.high[i][0] = c.high[0];
        t.high[i][1] = c.high[1];
        t.single[i] = c.single;
    }
    return t;
}

constexpr GlyphTables kTables = MakeTables();

}   // namespace

// These references alias the one compile-time object, so the header's arrays and kTables are the
// same storage and need no start-up code.
const uint16_t (&UnicodePairTable)[kTableCodes][2] = kTables.unicode;
const uint16_t (&BytePairTable)[kTableCodes][2] = kTables.high;
const uint8_t (&SingleByteTable)[kTableCodes] = kTables.single;

uint8_t CodeOfUnicode(WCHAR unit) {
    // Plain letters convert by arithmetic; units outside both ranges, such as the point U+05B8,
    // give 0.
    if (unit >= 0x05D0 && unit <= 0x05EA) return LetterCode(unit);
    if (unit < 0xFB1D || unit > 0xFB4F) return 0;
    // Linear scan of the 108 entries that counts only one-glyph entries, so U+FB3A yields 0x4D and
    // not 0x11, whose pair also holds that unit.
    for (int i = 0; i < kTableCodes; ++i)
        if (UnicodePairTable[i][0] == unit && UnicodePairTable[i][1] == 0) return uint8_t(kFirstTableCode + i);
    return 0;
}

uint8_t BareCode(uint8_t code) {
    // Codes outside the tables (below 0x10 or above 0x7B) pass through unchanged.
    if (code < kFirstTableCode || code > kLastTableCode) return code;
    // The single-byte encodings show the letters alone already: their table names each code's letter.
    const uint8_t single = SingleByteTable[code - kFirstTableCode];
    if (single == 0) return 0;
    // Letter-block bytes map back to letter codes: 0x45 has single byte 0xE1 and becomes 0x62; a
    // point such as 0x15 has 0 and becomes 0; a digit keeps its code.
    if (single >= 0xE0) return uint8_t(kFirstLetterCode + (single - 0xE0));
    return code;
}

// Reads the global HidePoints on each call, so the answer follows that option as soon as it
// changes.
uint8_t ShownCode(uint8_t code) { return AppState.HidePoints ? BareCode(code) : code; }

void FreeConversionBuffer(ConversionBuffer* buffer) {
    free(buffer->buffer);
    buffer->buffer = nullptr;
    buffer->capacity = 0;
}

// Room for every code as two units plus the terminator.
static WCHAR* ConversionOutput(ConversionBuffer* record, int32_t count) {
    // Reuses the record's buffer when it already holds count codes; otherwise it allocates room
    // for 2·count + 2 units and replaces the record's old buffer. Without a record, the new block
    // belongs to the caller.
    if (record && record->buffer && record->capacity >= count) return record->buffer;
    auto* units = static_cast<WCHAR*>(malloc((2 * size_t(count) + 2) * sizeof(WCHAR)));
    if (!units) return nullptr;
    if (record) {
        free(record->buffer);
        record->buffer = units;
        record->capacity = count;
    }
    return units;
}

WCHAR* ToUnicodeText(const uint8_t* codes, ConversionBuffer* buffer, int32_t count, int32_t* extraUnits) {
    if (extraUnits) *extraUnits = 0;
    // A negative count is treated as empty and yields only the terminator.
    if (count < 0) count = 0;
    WCHAR* out = ConversionOutput(buffer, count);
    if (!out) return nullptr;
    const int32_t base = AppState.Font.FontAsciiBase;
    // Pair tables serve the Unicode and high-byte encodings; any other base uses the single-byte
    // table.
    const uint16_t(*pairs)[2] = base == kBaseUnicode ? UnicodePairTable : base == kBaseHigh ? BytePairTable : nullptr;
    int32_t n = 0;
    int32_t extra = 0;
    // Stops after count codes or at a zero code, whichever comes first.
    for (int32_t i = 0; i < count && codes[i] != 0; ++i) {
        uint8_t code = codes[i];
        if (code < kFirstTableCode || code > kLastTableCode) {
            out[n++] = WCHAR(code);
        } else if (pairs) {
            const uint16_t* pair = pairs[code - kFirstTableCode];
            out[n++] = WCHAR(pair[0]);
            // Each second unit adds one to extra, so n can exceed the number of codes read.
            if (pair[1]) {
                out[n++] = WCHAR(pair[1]);
                ++extra;
            }
        } else if (uint8_t byte = SingleByteTable[code - kFirstTableCode]) {
            out[n++] = WCHAR(byte);
        } else {
            // A code with no single-byte glyph emits nothing, and extra drops by one and can go
            // negative: three codes with one dropped give n = 2 and extra = -1.
            --extra;
        }
    }
    out[n] = 0;
    if (extraUnits) *extraUnits = extra;
    // Reverses the n units actually produced rather than count; text under the Latin base is never
    // reversed.
    if (count > 0 && base != kBaseLatin && (AppState.Flags & ReverseBit)) ReverseUnits(out, n);
    return out;
}

// Only the three ASCII bracket pairs are swapped.
WCHAR MirroredUnit(WCHAR unit) {
    switch (unit) {
    case u'(': return u')';
    case u')': return u'(';
    case u'[': return u']';
    case u']': return u'[';
    case u'{': return u'}';
    case u'}': return u'{';
    default: return unit;
    }
}

// Reversed in place: no working memory is needed, so it cannot fail.
int ReverseUnits(WCHAR* units, int32_t n) {
    // Swaps from both ends inward, mirroring both units; when n is odd, the middle unit meets
    // itself and is mirrored once, and n ≤ 0 does nothing.
    for (int32_t i = 0, j = n - 1; i <= j; ++i, --j) {
        WCHAR left = MirroredUnit(units[i]);
        units[i] = MirroredUnit(units[j]);
        units[j] = left;
    }
    return 0;
}
