// The on-screen keyboard of the Search dialog: the picture's grid and the key map. The picture
// (bitmap 119) is drawn from these same numbers, so taps and letters always agree.
#pragma once
#include <cstdint>

// The letters of BookCode with each final form after its ordinary form; key position p (1..27)
// inserts the letter at p - 1. Position 0 is the space bar.
constexpr char KeyboardOrder[] = "abcdefghijlkmonqprsutwvxyz{";
constexpr int kKeyPositions = 27;

// Picture size in pixels: three rows of nine keys of 17 x 25 with one-pixel grid lines, and a fourth row
// with the space bar in its middle and two keys of the same size at each end.
constexpr int kKeyboardWidth = 154;
constexpr int kKeyboardHeight = 101;
constexpr int kKeyWidth = 17;
constexpr int kKeyHeight = 25;
constexpr int kKeyColumns = 9;
constexpr int kKeyRows = 3;
// The space bar's hit zone is columns 2..6 of the fourth row; its outline is drawn at x 34..119, y 79..96.
constexpr int kSpaceFirstColumn = 2;
constexpr int kSpaceLastColumn = 6;
constexpr int kSpaceBarLeft = 34, kSpaceBarRight = 119, kSpaceBarTop = 79, kSpaceBarBottom = 96;

// The fourth row's keys beside the space bar, so that the keys alone can write every pattern: maqaf
// (the book shows it as "-"), the wildcards "?" and "*", and a key that erases the letter typed last.
constexpr int kMaqafKey = 28, kAnyOneKey = 29, kAnyRunKey = 30, kEraseKey = 31;
constexpr int kLastKey = kEraseKey;
// Column of each, right to left as the letters run: erase at the right end, where the letters begin.
constexpr int FourthRowKey(int column) {
    switch (column) {
    case 8: return kEraseKey;
    case 7: return kMaqafKey;
    case 1: return kAnyOneKey;
    case 0: return kAnyRunKey;
    default: return -1;
    }
}
// What a key of the fourth row types (0 for erase).
constexpr char16_t FourthRowCharacter(int position) {
    return position == kMaqafKey ? u'-' : position == kAnyOneKey ? u'?' : position == kAnyRunKey ? u'*' : 0;
}

// Where the picture stands in the Search dialog, in dialog units.
constexpr int kKeyboardDialogX = 7;
constexpr int kKeyboardDialogY = 71;

// Letters run from right to left: the rightmost key of the top row is position 1.
constexpr int KeyPosition(int row, int column) { return kKeyColumns * row - column + kKeyColumns; }
constexpr uint8_t KeyCode(int position) { return uint8_t(KeyboardOrder[position - 1]); }

// The key under a pixel of the picture: 1..27 a letter, 0 the space bar, 28..31 the fourth row's other
// keys, -1 no key. The last pixel column and row (the grid lines) belong to no key.
constexpr int KeyAtPixel(int x, int y) {
    if (x < 0 || y < 0 || x >= kKeyboardWidth - 1 || y >= kKeyboardHeight - 1) return -1;
    const int row = y / kKeyHeight;
    const int column = x / kKeyWidth;
    if (row < kKeyRows) return KeyPosition(row, column);
    return column >= kSpaceFirstColumn && column <= kSpaceLastColumn ? 0 : FourthRowKey(column);
}
