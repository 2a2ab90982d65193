// Unshaped text: measuring adds exactly the advances drawing uses, runs are centred by advance and
// cell height, and a lone mark by its ink. Exact numbers come from the fixed test face.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include "platform/platform.h"
#include "support.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// The only unit with a zero advance in FixedAdvance, so alone it has no width to centre by.
constexpr WCHAR kQamats = 0x05B8;

// These are the advances given to SetFixedTestFontMetrics: A is 7, B is 5, the mark is 0 and every
// other unit is 6. So u"AB" is 12 wide and u"ABA" is 19.
int FixedAdvance(WCHAR u) {
    switch (u) {
    case u'A': return 7;
    case u'B': return 5;
    case kQamats: return 0;
    default: return 6;
    }
}

// A canvas with a face selected, drawing without a background.
struct FontCanvas : Canvas {
    HFONT font = nullptr;
    HGDIOBJ oldFont = nullptr;
    // lf{} zeroes lfFaceName, so the copied name ends with a terminator. An empty face string
    // leaves the name empty, and the tests using an empty face rely on that giving the machine's
    // default face.
    explicit FontCanvas(const WCHAR* face, int width = 60, int height = 40, LONG lfHeight = 20)
        : Canvas(width, height) {
        LOGFONTW lf{};
        lf.lfHeight = lfHeight;
        lf.lfWeight = FW_NORMAL;
        std::u16string name(face);
        std::copy(name.begin(), name.end(), lf.lfFaceName);
        font = CreateFontIndirectW(&lf);
        oldFont = SelectObject(dc, font);
        // Transparent mode keeps the cell background unpainted, so only glyph ink changes pixels
        // and InkBox measures the glyphs alone.
        SetBkMode(dc, TRANSPARENT);
    }
    // The previous font goes back before the delete, because a font that is still selected cannot
    // be deleted.
    ~FontCanvas() {
        SelectObject(dc, oldFont);
        DeleteObject(font);
    }
    // Any non-white pixel counts, so text in any colour (red, blue, black) registers as ink.
    bool Ink(int x, int y) const { return GetPixel(dc, x, y) != kWhite; }
    // Columns and rows holding ink: left, top, right (exclusive), bottom (exclusive); empty when none.
    RECT InkBox(int width, int height) const {
        RECT box{width, height, 0, 0};
        // Starts inverted, with left at width and right at 0, so the first inked pixel sets all
        // four edges; with no ink at all left stays at or above right, which the lone mark test
        // checks. For example, a single inked pixel at (19,5) gives {19,5,20,6}.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (Ink(x, y)) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return box;
    }
};

class PlatformText : public testing::Test {
protected:
    // Installed before each test creates a face, so every FontCanvas on kFixedTestFace gets a 20
    // pixel cell and the FixedAdvance widths.
    void SetUp() override { SetFixedTestFontMetrics(20, FixedAdvance); }
};

TEST_F(PlatformText, FixedFaceMetricsAndExtentsWithFitCounts) {
    FontCanvas c(kFixedTestFace);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(c.dc, &tm));
    EXPECT_EQ(tm.tmHeight, 20);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, 20);

    // The running widths are 7, 12, 12, 19 and 25. The mark adds nothing, so it shares its
    // position with the B before it.
    const std::u16string text = u"AB\u05B8AC";   // advances 7 5 0 7 6
    struct Case {
        int maxExtent, fit;
    };
    // fit is the number of leading units whose running width is at most maxExtent. A max of 6 fits
    // none, 7 to 11 fit the A, 12 to 18 fit A, B and the mark together, 19 adds the second A and
    // 25 fits all five. size is the whole run, 25 by 20, whatever the max.
    for (Case k : {Case{0, 0}, Case{6, 0}, Case{7, 1}, Case{11, 1}, Case{12, 3}, Case{18, 3}, Case{19, 4}, Case{24, 4},
                   Case{25, 5}, Case{1000, 5}}) {
        int fit = -1;
        SIZE size{};
        ASSERT_TRUE(GetTextExtentExPointW(c.dc, text.data(), int(text.size()), k.maxExtent, &fit, nullptr, &size));
        EXPECT_EQ(fit, k.fit) << "max " << k.maxExtent;
        EXPECT_EQ(size.cx, 25);
        EXPECT_EQ(size.cy, 20);
    }
}

TEST_F(PlatformText, DrawnGlyphsSitExactlyAtTheMeasuredAdvances) {
    FontCanvas c(kFixedTestFace);
    const std::u16string text = u"ABA";
    // "ABA" is 19 wide, drawn at (3,2). Its ink must run from x 3 to exactly 3 + 19 = 22, and
    // cover the 20 pixel cell from row 2 up to row 22.
    ExtTextOutW(c.dc, 3, 2, 0, nullptr, text.data(), UINT(text.size()), nullptr);
    SIZE size{};
    GetTextExtentExPointW(c.dc, text.data(), int(text.size()), 0, nullptr, nullptr, &size);
    RECT ink = c.InkBox(60, 40);
    EXPECT_EQ(ink.left, 3);
    EXPECT_EQ(ink.top, 2);
    EXPECT_EQ(ink.right, 3 + size.cx);
    EXPECT_EQ(ink.bottom, 22);
}

TEST_F(PlatformText, DrawTextCentresTheRunsAdvanceAndTheCellHeight) {
    FontCanvas c(kFixedTestFace);
    RECT r{0, 0, 40, 30};
    const std::u16string text = u"AB";   // 12 wide, 20 high
    // A 12 by 20 run centred in 40 by 30 starts at (40 - 12) / 2 = 14 and ends at 26. Vertically
    // it runs from (30 - 20) / 2 = 5 to 25.
    DrawTextW(c.dc, text.data(), int(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    RECT ink = c.InkBox(60, 40);
    EXPECT_EQ(ink.left, 14);
    EXPECT_EQ(ink.right, 26);
    EXPECT_EQ(ink.top, 5);
    EXPECT_EQ(ink.bottom, 25);
}

TEST_F(PlatformText, ALoneMarkIsCentredByItsInk) {
    FontCanvas c(kFixedTestFace);
    // The horizontal middle of 10..30 is 20. A 20 high cell in a 20 high rectangle needs no
    // vertical shift.
    RECT r{10, 0, 30, 20};
    const WCHAR mark = kQamats;
    DrawTextW(c.dc, &mark, 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    RECT ink = c.InkBox(60, 40);
    EXPECT_EQ(ink.left, 19);   // 2 pixels of ink around the middle column 20
    EXPECT_EQ(ink.right, 21);
    EXPECT_EQ(ink.bottom, 20);   // height stays where the face puts the mark in its cell
}

TEST_F(PlatformText, OpaqueFillsWithTheBackgroundColourTransparentLeavesIt) {
    FontCanvas c(kFixedTestFace);
    SetTextColor(c.dc, RGB(255, 0, 0));
    SetBkColor(c.dc, RGB(0, 0, 255));
    const WCHAR a = u'A';
    RECT box{0, 0, 30, 25};
    // ETO_OPAQUE fills the whole box in the background colour, with right and bottom exclusive:
    // (29,24) turns blue and (30,24) stays white. The glyph is then drawn at (2,1) in the text
    // colour on top of it.
    ExtTextOutW(c.dc, 2, 1, ETO_OPAQUE, &box, &a, 1, nullptr);
    EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(c.dc, 29, 24), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(c.dc, 30, 24), kWhite);
    EXPECT_EQ(GetPixel(c.dc, 2, 1), RGB(255, 0, 0));

    const WCHAR mark = kQamats;   // no advance: in transparent mode only its ink changes
    RECT cell{40, 0, 60, 20};
    DrawTextW(c.dc, &mark, 1, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The bk mode is still transparent from the constructor, and (45,5) lies inside the cell but
    // away from the mark's ink, so it stays white.
    EXPECT_EQ(GetPixel(c.dc, 45, 5), kWhite);
    // From here the background is painted, but only under the text's own cell, not the whole
    // rectangle.
    SetBkMode(c.dc, OPAQUE);
    const WCHAR b = u'B';
    SetTextColor(c.dc, kBlack);
    RECT wide{30, 20, 60, 40};
    DrawTextW(c.dc, &b, 1, &wide, DT_SINGLELINE);   // left, top: its 5 x 20 box
    EXPECT_EQ(GetPixel(c.dc, 30, 20), kBlack);
    // Column 35 is one past B's 5 pixel advance, so even in opaque mode nothing was painted there.
    EXPECT_EQ(GetPixel(c.dc, 35, 20), kWhite);
}

// With whatever face the machine has: drawing a run equals drawing each unit at its measured offset,
// so the width GetTextExtentExPointW reports is where the next glyph is drawn.
TEST_F(PlatformText, RealFaceDrawsEachUnitWhereMeasuringPutsIt) {
    // Letters, zero-advance marks, a space and Latin letters, so both zero and non-zero advances
    // are covered.
    const std::u16string text = u"\u05D1\u05BC\u05B0\u05E8\u05B5\u05D0\u05E9\u05C1\u05B4\u05D9\u05EA AbW";
    FontCanvas whole(u"", 220, 50, 30);
    FontCanvas pieces(u"", 220, 50, 30);
    // The first canvas gets the whole run in one call; the second gets one call per unit, placed
    // at the measured width of the units before it.
    ExtTextOutW(whole.dc, 4, 5, 0, nullptr, text.data(), UINT(text.size()), nullptr);
    for (size_t i = 0; i < text.size(); ++i) {
        SIZE prefix{};
        // This is the extent of the first i units, so unit i is drawn at x = 4 + prefix.cx.
        GetTextExtentExPointW(pieces.dc, text.data(), int(i), 0, nullptr, nullptr, &prefix);
        ExtTextOutW(pieces.dc, 4 + prefix.cx, 5, 0, nullptr, &text[i], 1, nullptr);
    }
    int inked = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 220; ++x) {
            // Every pixel must match exactly. Any difference means a glyph in the whole run sits
            // somewhere other than its measured offset.
            ASSERT_EQ(GetPixel(whole.dc, x, y), GetPixel(pieces.dc, x, y)) << x << "," << y;
            inked += whole.Ink(x, y);
        }
    // Two blank canvases would also compare equal, so some ink is required.
    EXPECT_GT(inked, 50);
}

// Glyphs drawn one call at a time reach the image together, later: whatever is drawn between them and
// over them still lands in the order it was drawn, on the same image or on another.
TEST_F(PlatformText, DrawingLandsInTheOrderItWasDrawn) {
    FontCanvas c(u"", 120, 50, 30);
    FontCanvas other(u"", 120, 50, 30);
    const WCHAR alef = 0x05D0, bet = 0x05D1;
    constexpr COLORREF kYellow = RGB(255, 255, 0), kBlue = RGB(0, 0, 255);
    SetTextColor(c.dc, kBlack);
    ExtTextOutW(c.dc, 4, 5, 0, nullptr, &alef, 1, nullptr);
    ExtTextOutW(other.dc, 4, 5, 0, nullptr, &alef, 1, nullptr);   // another image between
    HBRUSH yellow = CreateSolidBrush(kYellow);
    RECT all{0, 0, 120, 50};
    // The fill covers the whole canvas, so the first glyph is hidden only if it reached the image
    // before the fill.
    FillRect(c.dc, &all, yellow);   // covers the first glyph
    SetTextColor(c.dc, kBlue);
    ExtTextOutW(c.dc, 60, 5, 0, nullptr, &bet, 1, nullptr);
    DeleteObject(yellow);
    int blue = 0, otherInk = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 120; ++x) {
            const COLORREF p = GetPixel(c.dc, x, y);
            // Column 55 separates the first glyph's area, drawn at x 4, from the second one drawn
            // at x 60.
            ASSERT_FALSE(x < 55 && p != kYellow) << "the fill did not cover the first glyph at " << x << "," << y;
            // Blue pixels can only come from the glyph drawn after the fill, so counting them
            // shows it landed on top of the yellow.
            blue += p == kBlue;
            otherInk += GetPixel(other.dc, x, y) != kWhite;
        }
    EXPECT_GT(blue, 10) << "the glyph after the fill is missing";
    EXPECT_GT(otherInk, 10) << "the glyph on the other image is missing";
}

TEST_F(PlatformText, RealFaceLoneMarkInkSitsInTheMiddleOfItsCell) {
    FontCanvas c(u"", 60, 60, 40);
    TEXTMETRICW tm{};
    GetTextMetricsW(c.dc, &tm);
    ASSERT_EQ(tm.tmCharSet, HEBREW_CHARSET) << "the default face should have Hebrew";
    // Each mark is drawn alone into the cell 10..50, whose middle is 30; its ink midpoint must lie
    // within one pixel of that.
    for (WCHAR mark : {WCHAR(0x05B8), WCHAR(0x05BC), WCHAR(0x05B4), WCHAR(0x05C1)}) {
        RECT clear{0, 0, 60, 60};
        // Clears the previous mark so InkBox sees only the current one.
        FillRect(c.dc, &clear, GetStockObject(WHITE_BRUSH));
        RECT cell{10, 5, 50, 55};
        DrawTextW(c.dc, &mark, 1, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        RECT ink = c.InkBox(60, 60);
        ASSERT_LT(ink.left, ink.right) << "no ink for " << int(mark);
        // With right exclusive, ink in columns 29..30 gives (29 + 31) / 2 = 30.
        double middle = (ink.left + ink.right) / 2.0;
        EXPECT_NEAR(middle, 30.0, 1.0) << "mark " << int(mark);
    }
}

TEST_F(PlatformText, CellHeightPicksTheLargestSizeNotAboveIt) {
    HDC dc = GetDC(nullptr);
    for (LONG height : {12, 17, 24, 33, 48}) {
        LOGFONTW lf{};
        lf.lfHeight = height;
        HFONT f = CreateFontIndirectW(&lf);
        ASSERT_NE(f, nullptr);
        HGDIOBJ old = SelectObject(dc, f);
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        // A positive height asks for a cell of at most that height, and at least height - height /
        // 6 - 1. For 48 that is 39..48; for 12 it is 9..12.
        EXPECT_LE(tm.tmHeight, height);
        EXPECT_GE(tm.tmHeight, height - height / 6 - 1) << height;
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        EXPECT_GT(tm.tmMaxCharWidth, 0);
        SelectObject(dc, old);
        DeleteObject(f);
    }
    // Negative heights ask for the em size: a larger em gives a larger cell.
    LOGFONTW small{}, large{};
    small.lfHeight = -12;
    large.lfHeight = -24;
    HFONT fs = CreateFontIndirectW(&small), fl = CreateFontIndirectW(&large);
    TEXTMETRICW ts{}, tl{};
    HGDIOBJ old = SelectObject(dc, fs);
    GetTextMetricsW(dc, &ts);
    SelectObject(dc, fl);
    GetTextMetricsW(dc, &tl);
    SelectObject(dc, old);
    // An em of 12 gives a cell taller than 12, and doubling the em to 24 adds more than 8 pixels
    // of cell.
    EXPECT_GT(ts.tmHeight, 12);
    EXPECT_GT(tl.tmHeight, ts.tmHeight + 8);
    DeleteObject(fs);
    DeleteObject(fl);
    ReleaseDC(nullptr, dc);
}

// Heights beyond 500 pixels either way (a damaged setting) take the default size; 500 itself is kept.
TEST_F(PlatformText, HeightsOutOfRangeTakeTheDefaultSize) {
    HDC dc = GetDC(nullptr);
    // Returns -1 when font creation fails, so a failure can never equal the standard height. The
    // old font goes back before each delete.
    auto cellOf = [dc](LONG height) {
        LOGFONTW lf{};
        lf.lfHeight = height;
        HFONT f = CreateFontIndirectW(&lf);
        if (!f) return -1;
        HGDIOBJ old = SelectObject(dc, f);
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        SelectObject(dc, old);
        DeleteObject(f);
        return int(tm.tmHeight);
    };
    // A height of 0 asks for the default size, which every out-of-range height below must match.
    int standard = cellOf(0);
    ASSERT_GT(standard, 0);
    // The list includes both signs just past 500 and the extremes of the 32-bit range; the most
    // negative value is written as -0x7fffffff - 1.
    for (LONG height : {501, -501, 15000, 0x7fffffff, LONG(-0x7fffffff - 1)})
        EXPECT_EQ(cellOf(height), standard) << height;
    // 500 itself is in range and yields a real cell between 401 and 500 rather than the default.
    EXPECT_GT(cellOf(500), 400);
    EXPECT_LE(cellOf(500), 500);
    ReleaseDC(nullptr, dc);
}

TEST_F(PlatformText, EnumFontsReportsEachFamilyOnceAndStopsWhenAsked) {
    // These are static because the callbacks are captureless lambdas, converted to plain function
    // pointers, which cannot capture locals.
    static std::set<std::u16string> names;
    static int calls, hebrew;
    names.clear();
    calls = hebrew = 0;
    EnumFontsW(
        nullptr, nullptr,
        [](const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD, LPARAM) {
            ++calls;
            names.insert(lf->lfFaceName);
            hebrew += tm->tmCharSet == HEBREW_CHARSET;
            // Returning nonzero asks for the next family.
            return 1;
        },
        0);
    EXPECT_GT(calls, 0);
    // As many calls as distinct names means no family was reported twice.
    EXPECT_EQ(size_t(calls), names.size());
    EXPECT_GT(hebrew, 0);
    // The fixed test face never appears among the families enumerated.
    EXPECT_EQ(names.count(std::u16string(kFixedTestFace)), 0u);

    calls = 0;
    EXPECT_EQ(EnumFontsW(
                  nullptr, nullptr,
                  [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM) {
                      ++calls;
                      // Returning 0 stops after the first family, and EnumFontsW passes that 0
                      // back as its result.
                      return 0;
                  },
                  0),
              0);
    EXPECT_EQ(calls, 1);
}

}   // namespace
