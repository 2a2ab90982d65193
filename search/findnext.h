// The search command: the next occurrence of the pattern after the reader's place, through the whole
// book with wrap-around, and the conversion of typed text into the pattern.
#pragma once
#include "platform/platform.h"

// 1 when a match was found and shown, 0 when the pattern is empty or nothing was found ("Not Found!"
// has then been shown, owned by `owner`).
int32_t FindNext(HWND owner);
// Shows a match found elsewhere (Find All) as FindNext shows its hits: the chapter in the view, the
// match's line on top, highlighted, and the title box. 1 when shown, 0 when the chapter could not be.
int32_t ShowFoundMatch(uint16_t chapter, uint16_t end, int32_t length);
// A pattern as the Search box shows it: units of the current encoding in stored order, never reversed
// for the Reverse option (what the box shows is what a search stores). The caller frees it.
WCHAR* PatternToUnits(const uint8_t* pattern);
// Where the search of the current chapter starts; only called while the view holds a text.
uint16_t SearchStartOffset();
// Typed text (at most 33 units, zero-terminated) into AppState.SearchPattern.
void ToBookCode(const WCHAR* units);
// The same conversion into any pattern buffer (kPatternBytes), for letters placed from `base`.
void MakePattern(const WCHAR* units, int32_t base, uint8_t* pattern);
// What a pattern leaves out of pasted text: points and accents, paseq, geresh, gershayim, joiners and
// direction marks.
bool IsLeftOutOfPattern(WCHAR u);
