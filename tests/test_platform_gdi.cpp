// Drawing geometry and drawing objects, read back pixel by pixel from a memory bitmap.
#include <gtest/gtest.h>
#include "platform/platform.h"
#include "support.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

TEST(PlatformGdi, FillRectCoversLeftToRightMinusOneAndTopToBottomMinusOne) {
    struct Case {
        RECT r;
    };
    // Each rectangle covers left to right - 1 and top to bottom - 1. For {2,3,7,9} that is columns
    // 2..6 and rows 3..8, so (6,8) is red while (7,3) and (2,9) stay white.
    for (Case c : {Case{{2, 3, 7, 9}}, Case{{0, 0, 1, 1}}, Case{{10, 10, 40, 40}}}) {
        // A new canvas for each case, so the white checks never see red from an earlier case.
        Canvas canvas(40, 40);
        HBRUSH brush = CreateSolidBrush(kRed);
        FillRect(canvas.dc, &c.r, brush);
        const RECT& r = c.r;
        EXPECT_EQ(GetPixel(canvas.dc, r.left, r.top), kRed);
        EXPECT_EQ(GetPixel(canvas.dc, r.right - 1, r.bottom - 1), kRed);
        // The guards skip neighbours that fall off the 40 by 40 canvas: {0,0,1,1} has none to the
        // left or above, and {10,10,40,40} has none to the right or below.
        if (r.right < 40) {
            EXPECT_EQ(GetPixel(canvas.dc, r.right, r.top), kWhite);
        }
        if (r.bottom < 40) {
            EXPECT_EQ(GetPixel(canvas.dc, r.left, r.bottom), kWhite);
        }
        if (r.left > 0) {
            EXPECT_EQ(GetPixel(canvas.dc, r.left - 1, r.top), kWhite);
        }
        if (r.top > 0) {
            EXPECT_EQ(GetPixel(canvas.dc, r.left, r.top - 1), kWhite);
        }
        DeleteObject(brush);
    }
    Canvas empty(40, 40);
    // Left equals right, so the rectangle is empty and fills nothing even with a stock brush;
    // (5,5) keeps the canvas white.
    RECT none{5, 5, 5, 9};
    FillRect(empty.dc, &none, GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(GetPixel(empty.dc, 5, 5), kWhite);
}

TEST(PlatformGdi, RectangleOutlinesWithAOnePixelPenAndFillsInsideWithTheBrush) {
    Canvas canvas(40, 40);
    // A pen width of 0 still draws, one pixel wide, as the probes below show.
    HPEN pen = CreatePen(PS_SOLID, 0, kBlue);
    HBRUSH brush = CreateSolidBrush(kGreen);
    HGDIOBJ oldPen = SelectObject(canvas.dc, pen);
    HGDIOBJ oldBrush = SelectObject(canvas.dc, brush);
    // The outline runs over columns 4..13 and rows 6..11, the same exclusive right and bottom as
    // FillRect. The brush fills only the interior, columns 5..12 and rows 7..10.
    Rectangle(canvas.dc, 4, 6, 14, 12);
    struct Probe {
        int x, y;
        COLORREF colour;
    };
    // The probes are the four corners and two edge midpoints in the pen colour, two interior
    // points in the brush colour, and one pixel past each edge in white.
    const Probe probes[] = {
        {4, 6, kBlue},  {13, 6, kBlue},   {4, 11, kBlue},  {13, 11, kBlue}, {9, 6, kBlue},  {4, 9, kBlue},
        {5, 7, kGreen}, {12, 10, kGreen}, {14, 6, kWhite}, {4, 12, kWhite}, {3, 6, kWhite}, {4, 5, kWhite},
    };
    for (const Probe& p : probes) EXPECT_EQ(GetPixel(canvas.dc, p.x, p.y), p.colour) << p.x << "," << p.y;

    // With the null brush selected only the pen outline is drawn, so the centre keeps whatever was
    // there before.
    SelectObject(canvas.dc, GetStockObject(NULL_BRUSH));
    Rectangle(canvas.dc, 20, 20, 30, 30);
    EXPECT_EQ(GetPixel(canvas.dc, 20, 20), kBlue);
    EXPECT_EQ(GetPixel(canvas.dc, 25, 25), kWhite);   // hollow

    // The original pen and brush go back first, since a selected object cannot be deleted (the
    // font check below shows this).
    SelectObject(canvas.dc, oldPen);
    SelectObject(canvas.dc, oldBrush);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
}

TEST(PlatformGdi, SelectObjectReturnsThePreviousObjectOfItsKind) {
    Canvas canvas(40, 40);
    HPEN pen = CreatePen(PS_SOLID, 0, kRed);
    HBRUSH brush = CreateSolidBrush(kRed);
    LOGFONTW lf{};
    lf.lfHeight = 20;
    HFONT font = CreateFontIndirectW(&lf);
    ASSERT_NE(font, nullptr);

    // A fresh DC starts with WHITE_BRUSH and BLACK_PEN; its starting font is only checked to be
    // non-null.
    HGDIOBJ firstPen = SelectObject(canvas.dc, pen);
    HGDIOBJ firstBrush = SelectObject(canvas.dc, brush);
    HGDIOBJ firstFont = SelectObject(canvas.dc, font);
    EXPECT_NE(firstPen, nullptr);
    EXPECT_NE(firstFont, nullptr);
    EXPECT_EQ(firstBrush, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(firstPen, GetStockObject(BLACK_PEN));
    // Each kind has its own slot.
    EXPECT_EQ(SelectObject(canvas.dc, firstPen), pen);
    EXPECT_EQ(SelectObject(canvas.dc, firstBrush), brush);
    // DeleteObject fails while the font is selected and leaves it intact, so the next SelectObject
    // still returns it.
    EXPECT_FALSE(DeleteObject(font));   // still selected
    EXPECT_EQ(SelectObject(canvas.dc, firstFont), font);
    // Selecting the bitmap that is already selected returns that same bitmap.
    EXPECT_EQ(SelectObject(canvas.dc, canvas.bitmap), canvas.bitmap);

    // Stock objects refuse deletion; only objects made by Create* calls can be deleted.
    EXPECT_FALSE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));

    LOGFONTW back{};
    HFONT again = CreateFontIndirectW(&lf);
    // GetObjectW copies the font's LOGFONTW back and returns the number of bytes written; the
    // height of 20 round-trips.
    EXPECT_EQ(GetObjectW(again, sizeof back, &back), int(sizeof back));
    EXPECT_EQ(back.lfHeight, 20);
    DeleteObject(again);
}

TEST(PlatformGdi, StretchBltCopiesAndScalesABitmap) {
    // A 2 by 2 bitmap whose top-left pixel is filled red; the other three pixels are expected to
    // copy as white.
    HBITMAP small = CreateBitmap(2, 2);
    HDC src = CreateCompatibleDC(nullptr);
    HGDIOBJ oldSrc = SelectObject(src, small);
    RECT topLeft{0, 0, 1, 1};
    HBRUSH red = CreateSolidBrush(kRed);
    FillRect(src, &topLeft, red);

    Canvas canvas(40, 40);
    // Stretching 2 by 2 into 4 by 4 at (10,10) doubles each source pixel. Source (0,0) covers
    // destination columns and rows 10..11, so (11,11) is red and (12,12) comes from source (1,1).
    // (9,10) lies outside the destination.
    ASSERT_TRUE(StretchBlt(canvas.dc, 10, 10, 4, 4, src, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(GetPixel(canvas.dc, 10, 10), kRed);
    EXPECT_EQ(GetPixel(canvas.dc, 11, 11), kRed);
    EXPECT_EQ(GetPixel(canvas.dc, 12, 12), kWhite);
    EXPECT_EQ(GetPixel(canvas.dc, 9, 10), kWhite);
    int wh[2] = {};
    // Asked for two ints, GetObjectW on a bitmap fills both and puts the width first.
    EXPECT_EQ(GetObjectW(small, sizeof wh, wh), int(sizeof wh));
    EXPECT_EQ(wh[0], 2);

    // The memory DC's original bitmap goes back in before the DC and the bitmap are deleted.
    SelectObject(src, oldSrc);
    DeleteDC(src);
    DeleteObject(small);
    DeleteObject(red);
}

}   // namespace
