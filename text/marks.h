// The cantillation layer's marks: the accents, meteg, rafe and the dots above and below that the book's
// one-byte code has no place for. They are kept apart from the chapter records, keyed to the verse's
// letters in reading order (the hanging verse number not counted), and put back after their letter's
// points when the marks are shown.
//
// A verse's marks are a stream of bytes ending in 0. A byte 1..251 is a mark: its letter lies
// (byte / kMarkCodes) letters after the letter of the mark before it (after the verse's first letter for
// the first mark; 0: the same letter), and (byte % kMarkCodes) is the mark's code (1..35, MarkUnit). The
// byte kMarkSkip moves kMarkSkipLetters letters on without a mark, for the longer gaps.
#pragma once
#include <cstdint>
#include "platform/types.h"

constexpr int kMarkCodes = 36;       // 0 (none) and the 35 marks
constexpr int kMarkMaxGap = 6;       // the longest gap one mark byte says
constexpr uint8_t kMarkSkip = 252;   // 7 letters on, no mark
constexpr int kMarkSkipLetters = 7;

// The mark of a code 1..35, 0 for any other: U+0591..U+05AF, then meteg, rafe, the upper and lower dots.
inline WCHAR MarkUnit(int code) {
    if (code >= 1 && code <= 31) return WCHAR(0x0590 + code);
    static const WCHAR kOthers[] = {0x05BD, 0x05BF, 0x05C4, 0x05C5};
    return code >= 32 && code <= 35 ? kOthers[code - 32] : WCHAR(0);
}
// The code of a mark the layer keeps, 0 for a character that is no such mark.
inline int MarkCode(char32_t c) {
    if (c >= 0x0591 && c <= 0x05AF) return int(c - 0x0590);
    switch (c) {
    case 0x05BD: return 32;
    case 0x05BF: return 33;
    case 0x05C4: return 34;
    case 0x05C5: return 35;
    default: return 0;
    }
}
inline bool IsHebrewLetter(char32_t c) { return c >= 0x05D0 && c <= 0x05EA; }

// Steps through a verse's mark stream: the next mark and the number (from 0) of its letter among the
// verse's letters. False at the stream's end or at a byte that is no mark or skip.
struct MarkReader {
    const uint8_t* At;
    int Letter = 0;
    bool Next(int* letter, WCHAR* mark);
};

// Whether the page shows the marks: cantillation is on, the points are shown, and the placement is the
// Unicode one (the legacy placements have no codes for them).
bool MarksShown();

// The number of marks in a verse's stream.
int CountMarks(const uint8_t* marks);

// Puts a verse's marks into logical Unicode text of the verse (ToLogicalUnicode's output): each after its
// letter's own marks. firstLetter is the number, among the verse's letters, of the text's first letter:
// 0 for the whole verse, negative when the text starts with the hanging number's letters, more when it
// starts inside the verse. out must hold count + CountMarks(marks) + 1 units; returns the units written
// before the terminating zero.
int InsertMarks(const WCHAR* logical, int count, const uint8_t* marks, int firstLetter, WCHAR* out);
// The letters of a verse record's hanging number: those before the first space of its logical text.
int NumberLetters(const WCHAR* logical, int count);
