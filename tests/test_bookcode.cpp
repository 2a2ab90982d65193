// BookCode conversion to the four font encodings, reversal, and width tables.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>
#include "core/state.h"
#include "text/bookcode.h"
#include "text/coverage.h"

namespace {

// Sets the encoding and the Reverse option for one test and puts the previous ones back.
struct EncodingScope {
    FontSettings font = AppState.Font;
    uint32_t flags = AppState.Flags;
    EncodingScope(int32_t base, bool reverse) {
        AppState.Font.FontAsciiBase = base;
        AppState.Flags = reverse ? (AppState.Flags | ReverseBit) : (AppState.Flags & ~ReverseBit);
    }
    ~EncodingScope() {
        AppState.Font = font;
        AppState.Flags = flags;
    }
};

std::u16string Convert(const std::vector<uint8_t>& codes, int32_t count, int32_t* extra) {
    std::vector<uint8_t> text = codes;
    text.push_back(0);
    WCHAR* units = ToUnicodeText(text.data(), nullptr, count, extra);
    std::u16string result = units;
    free(units);
    return result;
}

struct ConversionCase {
    const char* name;
    int32_t base;
    bool reverse;
    std::vector<uint8_t> codes;
    int32_t count;
    std::u16string units;
    int32_t extra;
};

}   // namespace

TEST(BookCode, ConvertsForEveryEncodingWithAndWithoutReverse) {
    const std::vector<ConversionCase> cases = {
        {"holam+lamed with dagesh, Unicode", 1488, false, {0x59}, 1, u"\u05B9\uFB3C", 1},
        {"holam+lamed with dagesh, Unicode reversed", 1488, true, {0x59}, 1, u"\uFB3C\u05B9", 1},
        {"holam+lamed with dagesh, from 128", 128, false, {0x59}, 1, u"\u00C9\u00AA", 1},
        {"holam+lamed with dagesh, from 224", 224, false, {0x59}, 1, u"\u00EC", 0},
        {"holam+lamed with dagesh, Latin", 97, true, {0x59}, 1, u"\u00EC", 0},
        {"hiriq, Unicode", 1488, false, {0x15}, 1, u"\u05B4", 0},
        {"hiriq, from 128", 128, false, {0x15}, 1, u"\u00C4", 0},
        {"hiriq dropped from 224", 224, false, {0x15}, 1, u"", -1},
        {"hiriq dropped, Latin", 97, false, {0x15}, 1, u"", -1},
        {"qamats+final kaf with dagesh from 128 uses the final kaf with dagesh",
         128,
         false,
         {0x11},
         1,
         u"\u00C8\u00A8",
         1},
        {"sheva+final kaf from 128 uses the 128 final kaf", 128, false, {0x12}, 1, u"\u00C0\u008A", 1},
        {"holam+lamed from 128 uses the 128 lamed", 128, false, {0x5A}, 1, u"\u00C9\u008C", 1},
        {"letters and digits", 1488, false, {0x61, 0x7B, '7', ' '}, 4, u"\u05D0\u05EA7 ", 0},
        {"letters from 128", 128, false, {0x61, 0x7B}, 2, u"\u0080\u009A", 0},
        {"letters from 224", 224, false, {0x61, 0x7B}, 2, u"\u00E0\u00FA", 0},
        {"letters, Latin", 97, false, {0x61, 0x7B}, 2, u"\u00E0\u00FA", 0},
        {"bar and high codes pass, Unicode", 1488, false, {0x7C, 0xCC, 0x05}, 3, u"\u007C\u00CC\u0005", 0},
        {"bar and high codes pass, 128", 128, false, {0x7C, 0xCC}, 2, u"\u007C\u00CC", 0},
        {"bar and high codes pass, 224", 224, false, {0x7C, 0xCC}, 2, u"\u007C\u00CC", 0},
        {"bar and high codes pass, Latin", 97, false, {0x7C, 0xCC}, 2, u"\u007C\u00CC", 0},
        {"count 0 is empty", 1488, true, {0x61}, 0, u"", 0},
        {"brackets mirror when reversed, Unicode", 1488, true, {'(', '5', ']'}, 3, u"[5)", 0},
        {"brackets mirror when reversed, 224", 224, true, {'(', 0x7D}, 2, u"{)", 0},
        {"Latin is never reversed", 97, true, {'(', '5', ']'}, 3, u"(5]", 0},
        {"no reversal when the option is off", 1488, false, {'(', '5', ']'}, 3, u"(5]", 0},
        {"two-glyph code reversed over all units, Unicode", 1488, true, {0x61, 0x10}, 2, u"\u05DA\u05B8\u05D0", 1},
        {"two-glyph code reversed over all units, 128", 128, true, {0x61, 0x10}, 2, u"\u008A\u00C8\u0080", 1},
        {"points dropped before reversal, 224", 224, true, {0x16, 0x62, 0x61}, 3, u"\u00E0\u00E1", -1},
        {"a string shorter than count ends at its terminator", 1488, false, {0x61, 0x62}, 10, u"\u05D0\u05D1", 0},
        {"count limits the codes converted", 1488, false, {0x61, 0x62, 0x63}, 2, u"\u05D0\u05D1", 0},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        EncodingScope scope(c.base, c.reverse);
        int32_t extra = 99;
        EXPECT_EQ(Convert(c.codes, c.count, &extra), c.units);
        EXPECT_EQ(extra, c.extra);
    }
}

TEST(BookCode, ConversionBufferGrowsOnlyWhenNeeded) {
    EncodingScope scope(1488, false);
    const uint8_t text[] = {0x61, 0x10, 0x62, 0x63, 0x64, 0x65, 0};
    ConversionBuffer buffer{};
    int32_t extra = 0;
    WCHAR* first = ToUnicodeText(text, &buffer, 4, &extra);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(buffer.buffer, first);
    EXPECT_EQ(buffer.capacity, 4);
    EXPECT_EQ(std::u16string(first), u"\u05D0\u05B8\u05DA\u05D1\u05D2");
    EXPECT_EQ(ToUnicodeText(text, &buffer, 2, nullptr), first) << "a smaller conversion reuses the buffer";
    EXPECT_EQ(std::u16string(first), u"\u05D0\u05B8\u05DA");
    WCHAR* grown = ToUnicodeText(text, &buffer, 6, &extra);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(buffer.capacity, 6);
    EXPECT_EQ(std::u16string(grown), u"\u05D0\u05B8\u05DA\u05D1\u05D2\u05D3\u05D4");
    EXPECT_EQ(extra, 1);
    FreeConversionBuffer(&buffer);
    EXPECT_EQ(buffer.buffer, nullptr);
}

// Under 1488 every code's units, turned back through the logical order, name the code's own meaning:
// the precomposed letters decompose to their letter and marks, the two-glyph codes to letter then point.
TEST(BookCode, UnicodeTableHoldsEveryLetterWithItsMarks) {
    struct Expect {
        uint8_t code;
        std::u16string logical;
    } table[] = {
        {0x10, u"\u05DA\u05B8"},
        {0x11, u"\uFB3A\u05B8"},
        {0x12, u"\u05DA\u05B0"},
        {0x13, u"\uFB3A\u05B0"},
        {0x14, u"\uFB48"},
        {0x1F, u"\u05B9"},
        {0x41, u"\uFB2A"},
        {0x44, u"\uFB2D"},
        {0x45, u"\uFB31"},
        {0x4D, u"\uFB3A"},
        {0x53, u"\uFB44"},
        {0x57, u"\uFB4A"},
        {0x58, u"\uFB4B"},
        {0x59, u"\uFB3C\u05B9"},
        {0x5A, u"\u05DC\u05B9"},
        {0x5B, u"]"},
        {0x60, u"`"},
        {0x40, u"@"},
    };
    EncodingScope scope(1488, true);
    for (const Expect& e : table) EXPECT_EQ(Convert({e.code}, 1, nullptr), e.logical) << int(e.code);
}

namespace {
// Every unit's advance is known: a distinct width from its value, so a wrong unit shows as a wrong width.
int KnownAdvance(WCHAR unit) { return 1 + unit % 97; }

struct FixedFaceDc {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = nullptr;
    HGDIOBJ previous = nullptr;
    explicit FixedFaceDc(int (*advance)(WCHAR) = KnownAdvance) {
        SetFixedTestFontMetrics(20, advance);
        LOGFONTW lf{};
        std::u16string face = kFixedTestFace;
        face.copy(lf.lfFaceName, LF_FACESIZE - 1);
        font = CreateFontIndirectW(&lf);
        previous = SelectObject(dc, font);
    }
    ~FixedFaceDc() {
        SelectObject(dc, previous);
        DeleteObject(font);
        DeleteDC(dc);
    }
};
}   // namespace

TEST(WidthTable, MeasuresEachCodesSpacingUnit) {
    FixedFaceDc canvas;
    ASSERT_NE(canvas.font, nullptr);
    struct Case {
        int32_t base;
        uint8_t code;
        WCHAR unit;   // whose advance the entry must hold
    } cases[] = {
        {1488, 0x10, 0x05DA}, {1488, 0x59, 0xFB3C}, {1488, 0x5A, 0x05DC}, {1488, 0x14, 0xFB48}, {1488, 0x61, 0x05D0},
        {1488, 0x20, 0x0020}, {1488, 0x7C, 0x05C0}, {1488, 0x7F, 0x007F}, {128, 0x10, 0x008A},  {128, 0x59, 0x00AA},
        {128, 0x45, 0x00A0},  {128, 0x7B, 0x009A},  {128, 0x7D, 0x007D},  {224, 0x10, 0x00EA},  {224, 0x59, 0x00EC},
        {224, 0x41, 0x00F9},  {224, 0x7B, 0x00FA},  {224, 0x7E, 0x007E},  {97, 0x61, 0x00E0},   {97, 0x58, 0x00E5},
        {97, 0x40, 0x0040},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "base " << c.base << " code " << int(c.code));
        EncodingScope scope(c.base, false);
        WidthTable table;
        MarkWidthTableUnbuilt(&table);
        BuildWidthTable(canvas.dc, &table, 0);
        EXPECT_TRUE(IsWidthTableBuilt(&table));
        EXPECT_EQ(CodeAdvance(&table, c.code), KnownAdvance(c.unit));
        for (int code = 21; code <= 31; ++code) EXPECT_EQ(table.Advance[code - 16], 0) << code;
    }
}

TEST(WidthTable, RebuildsOnlyWhenForcedOrNotBuilt) {
    FixedFaceDc canvas;
    EncodingScope scope(1488, false);
    const uint16_t alef = uint16_t(KnownAdvance(0x05D0));
    struct Case {
        const char* name;
        uint16_t first, second;
        int force;
        bool rebuilt;
    } cases[] = {
        {"built table kept", 9, 9, 0, false},
        {"first entry 0xFFFF", 0xFFFF, 9, 0, true},
        {"second entry 0xBAAD", 9, 0xBAAD, 0, true},
        {"forced", 9, 9, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WidthTable table{};
        table.Advance[0] = c.first;
        table.Advance[1] = c.second;
        table.Advance[0x61 - 16] = 1234;
        BuildWidthTable(canvas.dc, &table, c.force);
        EXPECT_EQ(CodeAdvance(&table, 0x61), c.rebuilt ? alef : 1234);
    }
}

namespace {
std::vector<WCHAR> g_measuredUnits;
int CountedAdvance(WCHAR unit) {
    g_measuredUnits.push_back(unit);
    return KnownAdvance(unit);
}
}   // namespace

// Measuring a code loads its glyph, and a heading's face uses a few codes of the hundred: a table measures
// a code when it is first asked for, once, with the font it was built for, whatever its DC holds by then.
TEST(WidthTable, MeasuresACodeOnFirstUseWithItsOwnFont) {
    FixedFaceDc canvas(CountedAdvance);
    EncodingScope scope(1488, false);
    g_measuredUnits.clear();
    WidthTable table{};
    BuildWidthTable(canvas.dc, &table, 1);
    const auto alefMeasures = [] { return std::count(g_measuredUnits.begin(), g_measuredUnits.end(), u'\u05D0'); };
    EXPECT_EQ(alefMeasures(), 0) << "measured before it was asked for";

    LOGFONTW other{};
    other.lfHeight = -30;
    HFONT otherFont = CreateFontIndirectW(&other);
    ASSERT_NE(otherFont, nullptr);
    HGDIOBJ fixed = SelectObject(canvas.dc, otherFont);
    EXPECT_EQ(CodeAdvance(&table, 0x61), KnownAdvance(0x05D0));
    EXPECT_EQ(CodeAdvance(&table, 0x61), KnownAdvance(0x05D0));
    EXPECT_EQ(alefMeasures(), 1);
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_FONT), otherFont) << "the caller's DC keeps its font";
    SelectObject(canvas.dc, fixed);
    DeleteObject(otherFont);
}

namespace {
// Sets whether the points are hidden for one test and puts the previous setting back.
struct HiddenPointsScope {
    bool was = AppState.HidePoints;
    explicit HiddenPointsScope(bool hide) { AppState.HidePoints = hide; }
    ~HiddenPointsScope() { AppState.HidePoints = was; }
};

// Faces without some of the Hebrew marks: a negative advance is a glyph the test face lacks.
int WithoutHebrewMarks(WCHAR u) { return u == 0x05BE || u == 0x05C3 || u == 0x05C0 ? -1 : KnownAdvance(u); }
int WithoutPaseq(WCHAR u) { return u == 0x05C0 ? -1 : KnownAdvance(u); }
// A scribal face: letters and points, but none of the precomposed letters with dagesh or dots.
int WithoutPrecomposed(WCHAR u) { return u >= 0xFB1D && u <= 0xFB4F ? -1 : KnownAdvance(u); }
}   // namespace

// Maqaf, sof pasuq and paseq are measured as the Hebrew marks under 1488 where the font has them, and as
// the stored "-", ":" and "|" where it has not and in the other encodings.
TEST(WidthTable, HebrewPunctuationByTheFontsCoverage) {
    struct Case {
        const char* name;
        int (*advance)(WCHAR);
        int32_t base;
        uint8_t marks;
        WCHAR hyphen, colon, bar;   // the units measured for "-", ":" and "|"
    } cases[] = {
        {"a face with all three", KnownAdvance, 1488, 7, 0x05BE, 0x05C3, 0x05C0},
        {"a face with none", WithoutHebrewMarks, 1488, 0, '-', ':', '|'},
        {"a face without paseq", WithoutPaseq, 1488, 3, 0x05BE, 0x05C3, '|'},
        {"from 128 never", KnownAdvance, 128, 0, '-', ':', '|'},
        {"from 224 never", KnownAdvance, 224, 0, '-', ':', '|'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedFaceDc canvas(c.advance);
        EncodingScope scope(c.base, false);
        WidthTable table{};
        BuildWidthTable(canvas.dc, &table, 1);
        EXPECT_EQ(table.HebrewMarks, c.marks);
        EXPECT_EQ(CodeAdvance(&table, '-'), KnownAdvance(c.hyphen));
        EXPECT_EQ(CodeAdvance(&table, ':'), KnownAdvance(c.colon));
        EXPECT_EQ(CodeAdvance(&table, '|'), KnownAdvance(c.bar));
        EXPECT_EQ(GlyphUnit(&table, '-', '-'), c.hyphen);
        EXPECT_EQ(GlyphUnit(&table, ':', ':'), c.colon);
        EXPECT_EQ(GlyphUnit(&table, '|', '|'), c.bar);
        EXPECT_EQ(GlyphUnit(&table, '(', '('), u'(') << "other punctuation is never exchanged";
    }
    // Whole strings (titles, the outline) and the stored text keep their characters.
    EncodingScope scope(1488, false);
    EXPECT_EQ(Convert({'-', ':', '|'}, 3, nullptr), u"-:|");
}

TEST(BookCode, BareCodeIsTheLetterAlone) {
    struct Case {
        uint8_t code, bare;
    } cases[] = {
        {0x10, 0x6B}, {0x11, 0x6B}, {0x12, 0x6B}, {0x13, 0x6B},   // point + final kaf: final kaf
        {0x14, 0x79},                                             // resh with dagesh
        {0x15, 0},    {0x1E, 0},    {0x1F, 0},                    // the points go
        {0x41, 0x7A}, {0x42, 0x7A}, {0x43, 0x7A}, {0x44, 0x7A},   // shin with its dots
        {0x45, 0x62}, {0x48, 0x65}, {0x4D, 0x6B}, {0x57, 0x7B},   // dagesh and mapiq
        {0x58, 0x66},                                             // vav with holam
        {0x59, 0x6D}, {0x5A, 0x6D},                               // holam + lamed
        {0x61, 0x61}, {0x7B, 0x7B}, {'-', '-'},   {':', ':'},   {'|', '|'},
        {' ', ' '},   {'7', '7'},   {0x05, 0x05}, {0x80, 0x80},
    };
    for (const Case& c : cases) EXPECT_EQ(BareCode(c.code), c.bare) << int(c.code);
    HiddenPointsScope shown(false);
    EXPECT_EQ(ShownCode(0x45), 0x45);
    HiddenPointsScope hidden(true);
    EXPECT_EQ(ShownCode(0x45), 0x62);
}

// With the points hidden the width table measures the letters alone; whole strings (the Search box, titles,
// the outline) convert the codes as they stand.
TEST(BookCode, HiddenPointsMeasureTheLettersAlone) {
    HiddenPointsScope hidden(true);
    {
        EncodingScope scope(1488, false);
        EXPECT_EQ(Convert({0x16, 0x45, 0x59}, 3, nullptr), u"\u05B8\uFB31\u05B9\uFB3C");
    }
    FixedFaceDc canvas;
    EncodingScope scope(1488, false);
    WidthTable table{};
    BuildWidthTable(canvas.dc, &table, 1);
    for (int code : {0x10, 0x14, 0x41, 0x45, 0x58, 0x59})
        EXPECT_EQ(CodeAdvance(&table, uint8_t(code)), KnownAdvance(WCHAR(0x05D0 + BareCode(uint8_t(code)) - 0x61)))
            << code;
}

namespace {
bool IsInstalled(const WCHAR* face) {
    return EnumFontsW(
               nullptr, face, [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM) { return 1; }, 0) == 1;
}
}   // namespace

// A scribal font has the letters but not the dotted ones: it shows the text while the points are
// hidden, and not while they are shown.
TEST(Coverage, AFontWithoutDottedLettersShowsTheTextOnlyWithoutPoints) {
    EncodingScope scope(1488, false);
    {
        FixedFaceDc full;
        HiddenPointsScope shown(false);
        EXPECT_TRUE(FontShowsEncoding(full.dc, 1488));
    }
    FixedFaceDc scribal(WithoutPrecomposed);
    {
        HiddenPointsScope shown(false);
        EXPECT_FALSE(FontShowsEncoding(scribal.dc, 1488));
    }
    HiddenPointsScope hidden(true);
    EXPECT_TRUE(FontShowsEncoding(scribal.dc, 1488));
    FixedFaceDc none(WithoutHebrewMarks);
    EXPECT_TRUE(FontShowsEncoding(none.dc, 1488)) << "the Hebrew marks are never required";
}

// The scribal fonts of Debian's culmus, where installed: offered with the points hidden, measured by
// their own letters.
TEST(Coverage, ScribalFontsWhereInstalled) {
    EncodingScope scope(1488, false);
    int checked = 0;
    for (const char16_t* face : {u"Stam Ashkenaz CLM", u"Stam Sefarad CLM"}) {
        LOGFONTW lf{};
        std::u16string(face).copy(lf.lfFaceName, LF_FACESIZE - 1);
        lf.lfHeight = -40;
        HFONT font = CreateFontIndirectW(&lf);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        if (IsInstalled(face)) {
            const std::u16string name = face;
            SCOPED_TRACE(std::string(name.begin(), name.end()));
            ++checked;
            {
                HiddenPointsScope hidden(true);
                EXPECT_TRUE(FaceShowsEncoding(face, 1488));
                WidthTable table{};
                BuildWidthTable(dc, &table, 1);
                SIZE bet{};
                const WCHAR unit = 0x05D1;
                GetTextExtentExPointW(dc, &unit, 1, 0, nullptr, nullptr, &bet);
                EXPECT_GT(bet.cx, 0);
                EXPECT_EQ(CodeAdvance(&table, 0x45), bet.cx) << "bet with dagesh is measured as the bet drawn";
                EXPECT_EQ(CodeAdvance(&table, 0x62), bet.cx);
            }
            HiddenPointsScope shown(false);
            EXPECT_FALSE(FaceShowsEncoding(face, 1488)) << "it has no dotted letters to show the points with";
        }
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(font);
    }
    if (checked == 0) GTEST_SKIP() << "neither scribal font is installed (Debian's culmus)";
    RecordProperty("scribal_fonts_checked", checked);
}
