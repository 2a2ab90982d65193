// The Search dialog: the pattern in a one-line box and an on-screen Hebrew keyboard.
#pragma once
#include "platform/platform.h"

constexpr int kSearchDialogTemplate = 115;
constexpr int kSearchBoxId = 1013;
constexpr int kKeyboardPictureId = 1014;
constexpr int kFindAllButtonId = 1015;
// The dialog's result when it closed for Find All (the list has opened with the box's pattern).
constexpr INT_PTR kSearchFindAll = 1015;

// Opens the dialog (template 115) modally, owned by `owner`; its result is not used.
INT_PTR ShowSearchDialog(HWND owner);
INT_PTR SearchDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// A tap at (x, y) in the dialog's client pixels: inserts the key under it. 0 when a key was hit, else 1.
INT_PTR HitKeyboard(HWND dialog, int x, int y);
// Inserts key position 0..30 (0 the space, 28..30 maqaf, "?" and "*") to the left of the caret and leaves the
// caret left of it; 31 erases the character typed last.
void InsertKey(HWND dialog, int position);
