// BookCode: the one-byte code of all stored book text and of the search pattern, its mapping onto the
// four font encodings, conversion to UTF-16 for the platform's text calls, and per-font advance tables.
//
// Right-to-left text is stored in display order: the first code is the leftmost glyph, and a vowel point
// stands immediately before (to the left of) the letter that carries it.
#pragma once
#include "core/state.h"
#include "platform/platform.h"

// Code classes.
constexpr uint8_t kFirstTableCode = 0x10;   // the glyph tables cover 0x10..0x7B
constexpr uint8_t kLastTableCode = 0x7B;
constexpr uint8_t kFirstPointCode = 0x15;   // 0x15..0x1F: vowel points, no advance
constexpr uint8_t kLastPointCode = 0x1F;
constexpr uint8_t kHolamCode = 0x1F;
constexpr uint8_t kFirstLetterCode = 0x61;   // 0x61..0x7B: alef..tav in Unicode order

// The vowel points.
constexpr uint8_t kHiriq = 0x15, kQamats = 0x16, kPatah = 0x17, kTsere = 0x18, kSegol = 0x19, kQubuts = 0x1A,
                  kSheva = 0x1B, kHatafQamats = 0x1C, kHatafPatah = 0x1D, kHatafSegol = 0x1E, kHolam = 0x1F;
// Two glyphs on one cell: a point and a final kaf, a holam and a lamed.
constexpr uint8_t kQamatsFinalKaf = 0x10, kQamatsFinalKafDagesh = 0x11, kShevaFinalKaf = 0x12,
                  kShevaFinalKafDagesh = 0x13, kHolamLamedDagesh = 0x59, kHolamLamed = 0x5A;
constexpr uint8_t kReshDagesh = 0x14;
// Letters with shin/sin dot, dagesh or mapiq, and vav with holam.
constexpr uint8_t kShinShinDot = 0x41, kShinSinDot = 0x42, kShinDageshShinDot = 0x43, kShinDageshSinDot = 0x44,
                  kBetDagesh = 0x45, kGimelDagesh = 0x46, kDaletDagesh = 0x47, kHeMapiq = 0x48, kVavDagesh = 0x49,
                  kZayinDagesh = 0x4A, kTetDagesh = 0x4B, kYodDagesh = 0x4C, kFinalKafDagesh = 0x4D, kKafDagesh = 0x4E,
                  kLamedDagesh = 0x4F, kMemDagesh = 0x50, kNunDagesh = 0x51, kSamekhDagesh = 0x52, kPeDagesh = 0x53,
                  kTsadiDagesh = 0x54, kQofDagesh = 0x55, kShinDagesh = 0x56, kTavDagesh = 0x57, kVavHolam = 0x58;

// The letter code of a Hebrew letter U+05D0..U+05EA.
constexpr uint8_t LetterCode(char16_t letter) { return uint8_t(kFirstLetterCode + (letter - u'\u05D0')); }

// The code of a Unicode Hebrew letter, or of a precomposed letter the Unicode table holds; 0 for any
// other unit.
uint8_t CodeOfUnicode(WCHAR unit);
// What shows of a code while the points are hidden: a letter's code for a letter with dagesh, mapiq,
// a dot or a point on one cell; 0 for a vowel point; any other code itself.
uint8_t BareCode(uint8_t code);
// The code drawn for a stored code: BareCode while the points are hidden, else the code itself.
uint8_t ShownCode(uint8_t code);

// Maqaf, sof pasuq and paseq are stored as "-", ":" and "|". Under the Unicode encoding a font that has
// the Hebrew marks U+05BE, U+05C3 and U+05C0 shows those instead (a width table records which it has).
constexpr int kHebrewMarkCount = 3;
constexpr uint8_t kHebrewMarkCodes[kHebrewMarkCount] = {'-', ':', '|'};
constexpr WCHAR kHebrewMarkUnits[kHebrewMarkCount] = {0x05BE, 0x05C3, 0x05C0};

// A code no text holds and the matcher never compares: what a pattern gets for a character that
// means nothing to the book.
constexpr uint8_t kMatchesNothing = 0x7F;

// Glyph tables, entry i for code 0x10 + i. Pair tables give the first and second unit (second 0 except
// for the six two-glyph codes, whose first unit is the point and second the letter); the single-byte table
// gives one byte, 0 for no glyph.
constexpr int kTableCodes = kLastTableCode - kFirstTableCode + 1;   // 108
extern const uint16_t (&UnicodePairTable)[kTableCodes][2];
extern const uint16_t (&BytePairTable)[kTableCodes][2];
extern const uint8_t (&SingleByteTable)[kTableCodes];

// A grow-only UTF-16 buffer reused by conversions; holds 2·capacity + 2 units. Zero-initialise it.
struct ConversionBuffer {
    WCHAR* buffer;
    int32_t capacity;
};
void FreeConversionBuffer(ConversionBuffer* buffer);

// Converts at most count codes of a zero-terminated BookCode string under AppState's FontAsciiBase,
// reversing the result when the Reverse option is on (not under 97). The result holds n + *extraUnits
// units and a zero unit; it lives in buffer (until the next conversion through it) or, without a buffer,
// is a new allocation the caller frees. Returns nullptr when memory runs out.
WCHAR* ToUnicodeText(const uint8_t* codes, ConversionBuffer* buffer, int32_t count, int32_t* extraUnits);

// Reverses n units in place, swapping ( ) [ ] { } so that brackets still face their contents.
// Returns 0, or 1 when no working memory was available (the units stay as they were).
int ReverseUnits(WCHAR* units, int32_t n);
// A bracket's partner ( ) [ ] { }, which faces the other way; any other unit is itself.
WCHAR MirroredUnit(WCHAR unit);

// Advance widths in pixels for codes 16..127 (entry i for code 16 + i) under one font and FontAsciiBase.
// A built table measures each code on its first use (kUnmeasured until then) with the font it was built
// for: measuring a code loads its glyph, and a face for headings or verse numbers uses a few codes of the
// hundred. A table filled in by hand holds no kUnmeasured entry and needs no font.
constexpr int kWidthCodes = 112;
constexpr uint16_t kUnmeasured = 0xFFFE;
struct WidthTable {
    mutable uint16_t Advance[kWidthCodes];
    uint8_t HebrewMarks;   // bit i: the font shows kHebrewMarkCodes[i] as kHebrewMarkUnits[i]
    HFONT Font;            // what the kUnmeasured entries are measured with; it outlives the table's use
};
// Marks a table as not built (entry 0 = 0xFFFF, entry 1 = 0xBAAD) and lets go of its font: whoever
// (re)creates or deletes a font does this.
void MarkWidthTableUnbuilt(WidthTable* table);
bool IsWidthTableBuilt(const WidthTable* table);
// A code's advance (0 outside 16..127), measured now if the table has not measured it yet.
int CodeAdvance(const WidthTable* table, uint8_t code);
// The unit whose width is a code's advance under the current FontAsciiBase (and points hidden or not).
WCHAR SpacingUnit(uint8_t code);
// The unit a glyph run draws for a one-unit code: its Hebrew mark where the table's font has it.
WCHAR GlyphUnit(const WidthTable* widths, uint8_t code, WCHAR unit);
// Sets the table up for the font selected into dc, unless force is 0 and the table is built already.
void BuildWidthTable(HDC dc, WidthTable* table, int force);
