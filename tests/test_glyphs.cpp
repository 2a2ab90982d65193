// Measuring and drawing book text: by width table, by the platform, and glyph by glyph with points.
#include <algorithm>
#include "tests/view_fixture.h"
#include "text/glyphs.h"

using namespace fixture;

namespace {

const uint8_t* Codes(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

// Letters 10, punctuation 7, everything else in the table 0 except as set below.
WidthTable SampleTable() {
    WidthTable t{};
    for (int code = 16; code < 128; code++) t.Advance[code - 16] = 7;
    for (int code = 0x61; code <= 0x7B; code++) t.Advance[code - 16] = 10;
    for (int code = 0x41; code <= 0x5A; code++) t.Advance[code - 16] = 10;
    for (int code = 21; code <= 31; code++) t.Advance[code - 16] = 0;
    t.Advance[0x20 - 16] = 4;
    return t;
}

TEST(MeasureByTable, AddsAdvancesUpToTheLimit) {
    const WidthTable table = SampleTable();
    struct Case {
        const char* codes;
        int32_t limit, count;
        int32_t width, taken;
    } cases[] = {
        {"abc", 9, 3, 0, 0},                  // the first code does not fit
        {"abc", 30, 3, 30, 3},                // a limit equal to the whole run takes it all
        {"abc", 29, 3, 20, 2},
        {"abc", 1000, 10, 30, 3},             // stops at the terminator
        {"abc", 1000, 2, 20, 2},
        {"a b", 14, 3, 14, 2},
        {"\x16" "a\x17\x1f", 10, 4, 10, 4},   // points add nothing, and those after the last letter come along
        {"a\x05\x80\xff" "b", 10, 5, 10, 4},  // below 16 and from 128 up take no room
        {"a|", 17, 2, 17, 2},                 // 0x7C has an advance of its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codes);
        int32_t limit = c.limit, count = c.count;
        MeasureByTable(&table, Codes(c.codes), &limit, &count);
        EXPECT_EQ(limit, c.width);
        EXPECT_EQ(count, c.taken);
    }
    int32_t limit = 50, count = 3;
    MeasureByTable(nullptr, Codes("abc"), &limit, &count);
    EXPECT_EQ(limit, 0);
    EXPECT_EQ(count, 3);
}

class Glyphs : public testing::Test {
protected:
    void SetUp() override { UseFixedFace(20); }
    void TearDown() override { AppState.Flags = 0; }
    HFONT SelectFixedFace(HDC dc) {
        LOGFONTW lf{};
        std::copy(kFixedTestFace, kFixedTestFace + std::char_traits<char16_t>::length(kFixedTestFace), lf.lfFaceName);
        font = CreateFontIndirectW(&lf);
        return static_cast<HFONT>(SelectObject(dc, font));
    }
    HFONT font = nullptr;
};

TEST_F(Glyphs, MeasureTextCountsLeadingCodesWhateverTheUnitsAre) {
    struct Case {
        int32_t base;
        bool reverse;
        const char* codes;
        int32_t limit, count;
        int32_t width, taken;
    } cases[] = {
        {1488, false, "abcd", 25, 4, 20, 2},
        {1488, false, "abcd", 40, 9, 40, 4},
        {1488, false, "a\x16" "bc", 10, 4, 10, 2},   // the point after the last letter that fits comes along
        {1488, false, "a\x59" "b", 20, 3, 20, 2},    // holam + lamed is two units and one code
        {1488, false, "a\x59" "b", 19, 3, 10, 1},
        {128, false, "a\x10" "b", 25, 3, 20, 2},     // qamats + final kaf from 128
        {224, false, "\x16" "ab", 10, 3, 10, 2},     // the point has no unit from 224
        {97, false, "ab\x16" "c", 25, 4, 20, 3},
        {1488, true, "abcd", 25, 4, 20, 2},          // reversed units: still the leading stored codes
        {1488, true, "a\x59" "bc", 25, 4, 20, 2},
        {1488, false, "abcd", 0, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.base << (c.reverse ? " reversed " : " ") << c.codes << " " << c.limit);
        Canvas canvas(10, 10);
        HFONT old = SelectFixedFace(canvas.dc);
        AppState.Font.FontAsciiBase = c.base;
        AppState.Flags = c.reverse ? ReverseBit : 0;
        int32_t limit = c.limit, count = c.count;
        MeasureText(canvas.dc, Codes(c.codes), &limit, &count);
        EXPECT_EQ(limit, c.width);
        EXPECT_EQ(count, c.taken);
        SelectObject(canvas.dc, old);
        DeleteObject(font);
    }
}

TEST_F(Glyphs, DrawColoredTextRestoresTheColours) {
    Canvas canvas(100, 30);
    HFONT old = SelectFixedFace(canvas.dc);
    SetTextColor(canvas.dc, 0x00112233);
    SetBkColor(canvas.dc, 0x00445566);
    DrawColoredText(canvas.dc, Codes("ab"), 2, 0, 0, 100, 30, ColourRed, ColourYellow);
    EXPECT_EQ(GetTextColor(canvas.dc), 0x00112233u);
    EXPECT_EQ(GetBkColor(canvas.dc), 0x00445566u);
    EXPECT_TRUE(canvas.HasColour(0, 0, 100, 30, ColourRed));
    SelectObject(canvas.dc, old);
    DeleteObject(font);
}

}  // namespace
