// The search command: the next occurrence of the pattern after the reader's place, through the whole
// book with wrap-around, and the conversion of typed text into the pattern.
#pragma once
#include "platform/platform.h"

// 1 when a match was found and shown, 0 when the pattern is empty or nothing was found ("Not Found!"
// has then been shown, owned by `owner`).
int32_t FindNext(HWND owner);
// Where the search of the current chapter starts; only called while the view holds a text.
uint16_t SearchStartOffset();
// Typed text (at most 33 units, zero-terminated) into AppState.SearchPattern.
void ToBookCode(const WCHAR* units);
