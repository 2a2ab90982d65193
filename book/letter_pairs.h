// The letter pairs of each chapter: which compared code follows which in its records, the codes a search
// steps over (points, the bar) left out. A search passes over a chapter that lacks a pair its pattern
// needs without expanding it. The book compiler writes the pairs beside the chapters (RCDATA 32765),
// made from the same text in the same build, so they always describe the chapters compiled in.
//
// Side table, once expanded:
//   0 format (1)   1 chapter count (187)
//   then for chapters 1..187 in order, kPairClasses rows of 4 bytes, little-endian: bit b of row a is set
//   when a code of class a is followed, at the next position of its record that is not stepped over, by
//   a code of class b (positions counted upward, in stored order, as the pattern is stored). A space
//   above another with only stepped-over codes between is itself stepped over (SteppedOver, fold.h).
#pragma once
#include <cstdint>
#include "core/state.h"
#include "text/fold.h"

constexpr int32_t LetterPairsChapterNumber = 31765;   // asked of the chapter store: resource 32765
constexpr uint8_t kLetterPairsFormat = 1;
constexpr int kPairClasses = 32;
constexpr uint32_t kLetterPairsSize = 2 + uint32_t(kChapterCount) * kPairClasses * 4;

// The class of a fold that is not 0: the 27 letters, then the space and the maqaf as one (a space in a
// pattern finds either), then every other compared code (digits, punctuation) as one.
constexpr int kSpaceClass = 27;
constexpr int kOtherClass = 28;
inline int PairClass(uint8_t fold) {
    if (fold >= 0xE0) return fold - 0xE0;
    return fold == ' ' || fold == '-' ? kSpaceClass : kOtherClass;
}

// Bit b of Follows[a]: a code of class a, then one of class b.
struct LetterPairs {
    uint32_t Follows[kPairClasses];
};

inline void AddPair(LetterPairs* pairs, uint8_t lowerFold, uint8_t higherFold) {
    pairs->Follows[PairClass(lowerFold)] |= uint32_t(1) << PairClass(higherFold);
}

// Adds the pairs of a chapter text whose first `size` bytes may be read, each record read as the search
// reads it: from its third byte to its terminating zero, whatever its second byte; a zero where a style
// byte stands ends the stream, and offsets stop at the largest 16-bit one.
inline void AddChapterPairs(const uint8_t* text, uint32_t size, LetterPairs* pairs) {
    const uint32_t readable = size < 0xFFFF ? size : 0xFFFF;
    for (uint32_t pos = 0; pos < readable && text[pos] != 0;) {
        uint32_t at = pos + 2;
        uint8_t below = 0;   // the fold of the last compared code of the record so far
        for (; at < readable && text[at] != 0; ++at) {
            const uint8_t fold = FoldCode(text[at]);
            if (fold == 0 || (fold == ' ' && below == ' ')) continue;   // stepped over (SteppedOver)
            if (below) AddPair(pairs, below, fold);
            below = fold;
        }
        pos = at + 1;
    }
}

// Whether every pair of `needed` is among `held`: only then may a chapter holding `held` hold a match.
inline bool HoldsPairs(const LetterPairs& held, const LetterPairs& needed) {
    for (int a = 0; a < kPairClasses; ++a)
        if (needed.Follows[a] & ~held.Follows[a]) return false;
    return true;
}

// The compiled-in pairs, chapter n at [n] (1..187), or nullptr when the program has none or they are
// malformed: then no chapter may be passed over. Looked up on every call, so resources replaced by a
// test are never described by the table of others.
const LetterPairs* BookLetterPairs();
// Parses an expanded side table into out[1..187]; false when it is malformed.
bool ParseLetterPairs(const uint8_t* bytes, uint32_t size, LetterPairs* out);
