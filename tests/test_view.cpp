// The reading view's font variants: which requests the style keys make, sharing, colours, re-fonting.
#include "tests/view_fixture.h"

using namespace fixture;

namespace {

// Every test starts from the fixed test face at 12, so the widths below come from it: 'a' measures
// 10 before the re-fonting test changes the metrics.
class ViewVariants : public testing::Test {
protected:
    void SetUp() override { UseFixedFace(12); }
};

// Reads back the request a font was created from; if GetObjectW fails, the zeroed struct shows as
// height 0 and an empty face name.
LOGFONTW RequestOf(HFONT font) {
    LOGFONTW lf{};
    GetObjectW(font, sizeof lf, &lf);
    return lf;
}

// Walks the view's variants from newest to oldest and skips records whose font has been freed, so
// a freed record never matches.
FontVariant* VariantOf(ReadingView* view, uint8_t key) {
    for (FontVariant* v = view->Variants; v; v = v->Next)
        if (v->Key == key && v->Font) return v;
    return nullptr;
}

// The variant's key is the style's low five bits, and its height follows the view's font height,
// keeping the sign. For example, height 48 with key 0x13 asks for 36, three quarters of 48, and
// -48 with key 0x02 asks for -36.
TEST_F(ViewVariants, KeysAskForHeightAndWeight) {
    struct Case {
        int32_t height;
        int style;
        LONG lfHeight, weight;
    } cases[] = {
        {0, 0xDC, 20, 700},
        {0, 0x02, 14, 400},
        {0, 0x11, 0, 400},
        {-12, 0x04, -15, 400},
        {0, 0x06, 20, 400},
        {16, 0x06, 20, 400},
        // Small text is never smaller than the text up to 24 pixels, and three quarters of it above 32.
        {-12, 0x02, -12, 400},
        {10, 0x02, 10, 400},
        {-10, 0x02, -10, 400},
        {16, 0x0A, 16, 700},
        {24, 0x13, 24, 400},
        {28, 0x13, 24, 400},
        {48, 0x13, 36, 400},
        {72, 0x13, 54, 400},
        {-48, 0x02, -36, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " " << c.style);
        ViewOnCanvas v(0, 0, 100, 100);
        v.view->Font.Height = c.height;
        // SelectVariant returns the object the DC held, which is put back at once so the canvas is
        // not left holding the variant's font.
        HGDIOBJ old = SelectVariant(v.view, c.style);
        SelectObject(v.canvas.dc, old);
        FontVariant* variant = VariantOf(v.view, uint8_t(c.style & 0x1F));
        ASSERT_NE(variant, nullptr);
        LOGFONTW lf = RequestOf(variant->Font);
        EXPECT_EQ(lf.lfHeight, c.lfHeight);
        EXPECT_EQ(lf.lfWeight, c.weight);
        EXPECT_EQ(std::u16string(lf.lfFaceName), std::u16string(kFixedTestFace));
    }
}

// 0x31, 0xD1 and 0x131 all have key 0x11, and 0xDC has key 0x1C, so four selections make two
// records. Widths follows the last selection (0x131), even though that selection reused the older
// record.
TEST_F(ViewVariants, StylesWithOneKeyShareOneFont) {
    ViewOnCanvas v(0, 0, 100, 100);
    HGDIOBJ old = SelectVariant(v.view, 0x31);
    SelectVariant(v.view, 0xD1);
    SelectVariant(v.view, 0xDC);
    SelectVariant(v.view, 0x131);
    SelectObject(v.canvas.dc, old);
    int records = 0;
    for (FontVariant* f = v.view->Variants; f; f = f->Next) records++;
    EXPECT_EQ(records, 2);
    EXPECT_EQ(v.view->Variants->Key, 0x1C);   // newest first
    EXPECT_EQ(v.view->Variants->Next->Key, 0x11);
    EXPECT_EQ(v.view->Widths, &v.view->Variants->Next->Widths);
}

TEST_F(ViewVariants, ColourFlagPaintsLargeBoldBlueAndTheRestBlack) {
    struct Case {
        int style;
        COLORREF expected;
    } cases[] = {
        {0x1DC, ColourBlue}, {0x131, ColourBlack}, {0x20C, ColourBlue}, {0xDC, 0x00123456}, {0x302, ColourBlack}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        ViewOnCanvas v(0, 0, 100, 100);
        SetTextColor(v.canvas.dc, 0x00123456);
        HGDIOBJ old = SelectVariant(v.view, c.style);
        EXPECT_EQ(GetTextColor(v.canvas.dc), c.expected);
        SelectObject(v.canvas.dc, old);
    }
}

TEST_F(ViewVariants, NewFontSettingsRebuildEveryWidthTable) {
    ViewOnCanvas v(0, 0, 200, 100);
    ASSERT_EQ(v.Layout(Chapter().Titles().Rtl(0x31, 64, "aaaa bbbb")), 0);
    for (uint8_t key : {uint8_t(0x11), uint8_t(0x1C)}) {
        FontVariant* f = VariantOf(v.view, key);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(CodeAdvance(&f->Widths, 'a'), 10) << int(key);   // measured now, under the first metrics
    }
    // The new metrics make the letter codes measure 14, and the old ones measured 10. Passing a
    // copy of the view's own settings still rebuilds every table.
    SetFixedTestFontMetrics(12, [](WCHAR u) { return (u >= 0x05D0 && u <= 0x05EA) ? 14 : Advance(u); });
    FontSettings font = v.view->Font;
    EXPECT_EQ(SetViewFont(v.view, &font), 0);
    for (uint8_t key : {uint8_t(0x11), uint8_t(0x1C)}) {
        FontVariant* f = VariantOf(v.view, key);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(CodeAdvance(&f->Widths, 'a'), 14) << int(key);
    }
    // The layout ran again with the new widths.
    EXPECT_EQ(v.Row(2).Width, 56);
}

TEST_F(ViewVariants, FreeingFontsKeepsRecordsAndLaterSelectionsMakeNewOnes) {
    ViewOnCanvas v(0, 0, 100, 100);
    SelectObject(v.canvas.dc, SelectVariant(v.view, 0x31));
    // A null settings pointer frees the fonts but keeps the records. The next selection makes a
    // new record at the front and does not revive the freed one.
    EXPECT_EQ(SetViewFont(v.view, nullptr), 0);
    EXPECT_EQ(v.view->Variants->Font, nullptr);
    SelectObject(v.canvas.dc, SelectVariant(v.view, 0x31));
    ASSERT_NE(v.view->Variants->Font, nullptr);
    ASSERT_NE(v.view->Variants->Next, nullptr);
    EXPECT_EQ(v.view->Variants->Next->Font, nullptr);
    EXPECT_EQ(SetViewFont(nullptr, nullptr), -1);
}

TEST_F(ViewVariants, CreateViewTakesTheAreaAndATableOnlyWhenAsked) {
    Canvas canvas(10, 10);
    // The rectangle becomes left and top plus width and height: 204 - 4 = 200 and 330 - 30 = 300.
    RECT area{4, 30, 204, 330};
    ReadingView* v = CreateView(canvas.dc, &area, &AppState.Font, 100);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->TextArea.Left, 4);
    EXPECT_EQ(v->TextArea.Top, 30);
    EXPECT_EQ(v->TextArea.Width, 200);
    EXPECT_EQ(v->TextArea.Height, 300);
    EXPECT_EQ(v->LineCapacity, 100);
    // The line table starts with a Style 0 entry, which marks its end, so a new view has no lines.
    EXPECT_EQ(v->Lines[0].Style, 0);
    FreeView(v, 1);
    // Without an area the view has zero width, and with capacity 0 it has no line table. A null DC
    // gives no view at all.
    ReadingView* bare = CreateView(canvas.dc, nullptr, &AppState.Font, 0);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->Lines, nullptr);
    EXPECT_EQ(bare->TextArea.Width, 0);
    FreeView(bare, 1);
    EXPECT_EQ(CreateView(nullptr, &area, &AppState.Font, 100), nullptr);
}

}   // namespace
