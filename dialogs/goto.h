// The Go To dialog: one box for a reference ("Exodus 20:3", "שמות כ ג"), checked before the dialog ends.
#pragma once
#include "core/state.h"

struct ReferenceRec;

constexpr int GoToDialogTemplate = 121;
constexpr int IdReferenceBox = 1030;
constexpr int kReferenceLimit = 80;   // units the box takes

// Opens the dialog modally over `owner`. IDOK with the place found in *reference, or IDCANCEL. A
// reference the book does not have is answered with a message box naming what was wrong, and the
// dialog stays open for a correction.
INT_PTR ShowGoToDialog(HWND owner, ReferenceRec* reference);
INT_PTR GoToDialogProc(HWND dialog, UINT message, WPARAM wp, LPARAM lp);
