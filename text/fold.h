// What a search compares of each code: its fold. Shared by the matcher and the book compiler, which
// records the letter pairs of each chapter by the same folds.
#pragma once
#include <cstdint>

// Every code folds to its base letter in the single-byte encoding: letters with dagesh, mapiq or dots
// to the plain letter, final forms kept apart. Vowel signs and the vertical bar fold to 0 and are
// stepped over; so are the codes without an advance of their own (1..15, 128..255), which the text
// never shows as letters, so they cannot be confused with the folded letters 0xE0..0xFA.
inline constexpr uint8_t FoldTable[256] = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,   // 00: end of string; unused codes without advance
    0xEA, 0xEA, 0xEA, 0xEA, 0xF8, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,   // 10: vowel sign + final kaf, resh with dagesh, vowel signs
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27,
    0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,   // 20: space, punctuation, digits, "*"
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37,
    0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,   // 30: digits, punctuation, "?"
    0x40, 0xF9, 0xF9, 0xF9, 0xF9, 0xE1, 0xE2, 0xE3,
    0xE4, 0xE5, 0xE6, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC,   // 40: "@", shin and sin, letters with dagesh or mapiq
    0xEE, 0xF0, 0xF1, 0xF4, 0xF6, 0xF7, 0xF9, 0xFA,
    0xE5, 0xEC, 0xEC, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,   // 50: letters with dagesh, vav/lamed with holam, punctuation
    0x60, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6,
    0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE,   // 60: "`", plain letters alef..tsadi
    0xEF, 0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6,
    0xF7, 0xF8, 0xF9, 0xFA, 0x00, 0x00, 0x00, 0x00,   // 70: plain letters qof..tav; vertical bar and the rest
    // 80..FF: all 0
};

// Codes compared by the matcher: the base letter of each code, 0 for codes that are stepped over.
inline uint8_t FoldCode(uint8_t code) { return FoldTable[code]; }
// Whether the code at p of a record (whose text starts at `lower`) is stepped over: a code that folds
// to 0, or a space whose next compared code below it is a space too. The text sets a paseq between two
// spaces; a run of spaces counts as its lowest one, as a pattern keeps one space of a run, so a space
// in a pattern finds the words on either side of a paseq.
inline bool SteppedOver(const uint8_t* text, int32_t p, int32_t lower) {
    const uint8_t fold = FoldTable[text[p]];
    if (fold != ' ') return fold == 0;
    for (int32_t q = p - 1; q >= lower; --q)
        if (const uint8_t below = FoldTable[text[q]]) return below == ' ';
    return false;
}
// Whether a text code of fold `here` answers a pattern byte of fold `want` (neither a wildcard): the
// same fold, or a space in the pattern against a maqaf ("-") in the text, which joins words as a space
// separates them. A "-" in the pattern still finds only a maqaf.
inline bool FoldMatches(uint8_t want, uint8_t here) { return want == here || (want == ' ' && here == '-'); }
