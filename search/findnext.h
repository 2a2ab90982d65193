// The search command: the next occurrence of the pattern after the reader's place, through the whole
// book with wrap-around, and the conversion of typed text into the pattern.
#pragma once
#include <string>
#include "core/state.h"
#include "platform/platform.h"

constexpr int kPatternUnits = kPatternBytes - 1;   // the codes a pattern compares at most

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
// Typed text (zero-terminated) into AppState.SearchPattern; what is past kPatternUnits codes is left out.
void ToBookCode(const WCHAR* units);
// The same conversion into any pattern buffer (kPatternBytes), for letters placed from `base`. Where
// the letters are not placed on the Latin units, a Latin key stands for its Hebrew letter
// (HebrewOnLatinKey), and the Latin units no key gives a letter match nothing.
void MakePattern(const WCHAR* units, int32_t base, uint8_t* pattern);
// The codes the conversion makes of typed text, uncut: the letters, spaces and wildcards a pattern
// compares, never the points it leaves out.
int PatternLength(const WCHAR* units, int32_t base);
// The Hebrew letter on the same key of the standard Israeli keyboard as a Latin letter (either case),
// or as ";", "," or "." (final pe, tav, final tsadi); 0 for any other unit and for "q" and "w".
WCHAR HebrewOnLatinKey(WCHAR unit);
// A box that takes a pattern: its limit is kPatternUnits codes, the points it leaves out taking no room.
void LimitPatternBox(HWND box);
// All of a pattern box's text.
std::u16string PatternBoxText(HWND box);
// Latin keys typed or pasted into a pattern box become the Hebrew letters they bear, in the box's units,
// the selection kept; nothing changes where the encoding's letters are the Latin units.
void ShowLatinKeysAsHebrew(HWND box);
// What a pattern leaves out of pasted text: points and accents, paseq, geresh, gershayim, joiners and
// direction marks.
bool IsLeftOutOfPattern(WCHAR u);
