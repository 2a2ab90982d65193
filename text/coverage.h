// Whether a font can show the book's text under an encoding (FontAsciiBase): a font that cannot would
// leave the page blank, or full of holes where the marks go.
#pragma once
#include "platform/platform.h"

// Under 1488: a glyph for every unit the Unicode glyph table gives outside ASCII (the letters U+05D0..U+05EA,
// the vowel points and the dotted letters), or for the letters alone while the points are hidden. Under 97,
// 128 and 224: a glyph at each of the encoding's 27 letter codes (base .. base + 26).
bool FontShowsEncoding(HDC dc, int32_t base);   // the font selected into dc
bool FaceShowsEncoding(const WCHAR* face, int32_t base);
// Whether the face shows the text with its points under AppState's encoding, hidden now or not.
bool FaceShowsPoints(const WCHAR* face);
