// Shaped text: glyphs placed by the font's own positioning (mark-to-base and mark-to-mark), for text whose
// stacked marks one glyph per unit cannot place. The glyphs go out through the same glyph runs as every
// other drawing call, so the seams that record those see them too.
#pragma once
#include "platform/types.h"

// Whether the DC's font can be shaped (a real font; the test face has no outlines to position).
bool CanShapeText(HDC dc);
// Draws logical-order text right to left in the DC's font and text colour, its reading start at `right`
// and its cell's top at `top`; only what falls inside clip (when given) is drawn. Returns the advance
// width in pixels. A font and text shaped once are kept, so painting a page again shapes nothing.
int DrawShapedRightToLeft(HDC dc, LPCWSTR logical, int n, int right, int top, const RECT* clip);
// The advance width the text has shaped, in pixels.
int ShapedWidth(HDC dc, LPCWSTR logical, int n);
// How far the ink of the shaped sample reaches above the DC's font's cell and below it, in whole pixels: each
// glyph where shaping puts it and where the unshaped drawing does (its own place on the baseline).
void ShapedInkBeyondCell(HDC dc, LPCWSTR sample, int n, int* above, int* below);
// Whether the font's glyph for a character has ink: some fonts map the cantillation marks to blank glyphs.
bool FaceInksCharacter(LPCWSTR face, WCHAR c);
bool DcInksCharacter(HDC dc, WCHAR c);
