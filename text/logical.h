// BookCode back to Unicode in reading order, for text that leaves the program (the clipboard).
#pragma once
#include <cstdint>
#include "platform/types.h"

// The most units one code can become (a letter with a dot, a dagesh and a point).
constexpr int kLogicalUnitsPerCode = 3;

// Converts count codes of a run (right-to-left runs are stored in display order, leftmost first) into
// Unicode in reading order, each letter followed by its marks in the source's order: shin or sin dot,
// dagesh, vowel points. In right-to-left text "-", ":" and "|" are maqaf, sof pasuq and paseq again, and a
// bracketed nun "[נ]" is the nun hafukha U+05C6. Codes with no character are left out. out must hold
// kLogicalUnitsPerCode × count + 1 units; returns the units written before the terminating zero.
int ToLogicalUnicode(const uint8_t* codes, int count, bool rightToLeft, WCHAR* out);
// A code as it reads when a display-order run is turned round: the brackets swap, the rest stays.
uint8_t MirroredCode(uint8_t code);
