// Measuring and drawing runs of book text on a device context with a font already selected.
#pragma once
#include "platform/platform.h"
#include "text/bookcode.h"

// Format of every text drawing here: one line, no prefixes, centred both ways in the rectangle.
constexpr UINT kRunFormat = DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER | DT_CENTER;

// limit: pixel limit in, measured width out. count: most codes in, leading codes that fit out.
void MeasureText(HDC dc, const uint8_t* codes, int32_t* limit, int32_t* count);
void MeasureByTable(const WidthTable* widths, const uint8_t* codes, int32_t* limit, int32_t* count);

// Whether text is drawn mirrored: the Reverse option, in every encoding but 97. Whole strings are
// reversed by their conversion; glyph runs place their letters from the other end.
bool IsDisplayReversed();

// Glyph by glyph for the encodings that carry points, as one string for the others.
void DrawTextRun(HDC dc, const WidthTable* widths, const uint8_t* codes, int32_t count, int x, int y, int w, int h);
// Places each glyph itself from the right edge of rect leftwards; rect is moved along.
void DrawGlyphRun(HDC dc, const WidthTable* widths, const uint8_t* codes, int32_t count, RECT* rect);
void DrawWholeText(HDC dc, const uint8_t* codes, int32_t count, int x, int y, int w, int h);
void DrawColoredText(HDC dc, const uint8_t* codes, int32_t count, int x, int y, int w, int h, COLORREF textColour,
                     COLORREF backColour);
