// The on-screen keyboard of the Search dialog: the picture's grid and the key map. The picture
// (bitmap 119) is drawn from these same numbers, so taps and letters always agree.
#pragma once
#include <cstdint>

// The letters of BookCode with each final form after its ordinary form; key position p (1..27)
// inserts the letter at p - 1. Position 0 is the space bar.
constexpr char KeyboardOrder[] = "abcdefghijlkmonqprsutwvxyz{";
constexpr int kKeyPositions = 27;

// Picture size in pixels: three rows of nine keys of 17 x 25 with one-pixel grid lines, the space bar below.
constexpr int kKeyboardWidth = 154;
constexpr int kKeyboardHeight = 95;
constexpr int kKeyWidth = 17;
constexpr int kKeyHeight = 25;
constexpr int kKeyColumns = 9;
constexpr int kKeyRows = 3;
// The space bar's hit zone is columns 2..6 of a fourth row; its outline is drawn at x 34..119, y 79..94.
constexpr int kSpaceFirstColumn = 2;
constexpr int kSpaceLastColumn = 6;
constexpr int kSpaceBarLeft = 34, kSpaceBarRight = 119, kSpaceBarTop = 79, kSpaceBarBottom = 94;

// Where the picture stands in the Search dialog, in dialog units.
constexpr int kKeyboardDialogX = 7;
constexpr int kKeyboardDialogY = 71;

// Letters run from right to left: the rightmost key of the top row is position 1.
constexpr int KeyPosition(int row, int column) { return kKeyColumns * row - column + kKeyColumns; }
constexpr uint8_t KeyCode(int position) { return uint8_t(KeyboardOrder[position - 1]); }

// The key under a pixel of the picture: 1..27 a letter, 0 the space bar, -1 no key. The last pixel
// column (the right grid line) belongs to no key.
constexpr int KeyAtPixel(int x, int y) {
    if (x < 0 || y < 0 || x >= kKeyboardWidth - 1 || y >= kKeyboardHeight) return -1;
    const int row = y / kKeyHeight;
    const int column = x / kKeyWidth;
    if (row < kKeyRows) return KeyPosition(row, column);
    return column >= kSpaceFirstColumn && column <= kSpaceLastColumn ? 0 : -1;
}
