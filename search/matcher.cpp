// The wildcard matcher. Records are walked from their highest byte down, which is reading order for
// right-to-left text stored leftmost glyph first; the pattern is stored the same way.
#include "search/matcher.h"
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include "app/settings.h"
#include "app/state.h"

// Every code folds to its base letter in the single-byte encoding: letters with dagesh, mapiq or dots
// to the plain letter, final forms kept apart. Vowel signs and the vertical bar fold to 0 and are
// stepped over; so are the codes without an advance of their own (1..15, 128..255), which the text
// never shows as letters, so they cannot be confused with the folded letters 0xE0..0xFA.
const uint8_t FoldTable[256] = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 00: end of string; unused codes without advance
    0xEA, 0xEA, 0xEA, 0xEA, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 10: vowel sign + final kaf, resh with dagesh, vowel signs
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,  // 20: space, punctuation, digits, "*"
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,  // 30: digits, punctuation, "?"
    0x40, 0xF9, 0xF9, 0xF9, 0xF9, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC,  // 40: "@", shin and sin, letters with dagesh or mapiq
    0xEE, 0xF0, 0xF1, 0xF4, 0xF6, 0xF7, 0xF9, 0xFA, 0xE5, 0xEC, 0xEC, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,  // 50: letters with dagesh, vav/lamed with holam, punctuation
    0x60, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE,  // 60: "`", plain letters alef..tsadi
    0xEF, 0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0x00, 0x00, 0x00, 0x00,  // 70: plain letters qof..tav; vertical bar and the rest
    // 80..FF: all 0
};

// The entries are one allocation, linked in stream order: a chapter has up to a few hundred records
// and is searched on every step of a tour of the book, so one request per record would cost as much
// as the search itself. The block starts with room for every shipped chapter and doubles when full.
RecordSpan* BuildRecordSpans(const uint8_t* text, size_t* outCount) {
    if (outCount) *outCount = 0;
    if (!text || text[0] == 0) return nullptr;
    size_t capacity = 128;
    size_t count = 0;
    auto* spans = static_cast<RecordSpan*>(SafeAlloc(capacity * sizeof(RecordSpan)));
    // Offsets are 16-bit: a walk never goes past the largest one, whatever the bytes say.
    for (uint32_t pos = 0; spans && pos <= 0xFFFD && text[pos] != 0;) {
        const uint32_t end = pos + 2 + uint32_t(strnlen(reinterpret_cast<const char*>(text + pos + 2), 0xFFFF - (pos + 2)));
        if (count == capacity) {
            auto* larger = static_cast<RecordSpan*>(SafeAlloc(2 * capacity * sizeof(RecordSpan)));
            if (larger) memcpy(larger, spans, count * sizeof(RecordSpan));
            free(spans);
            spans = larger;
            capacity *= 2;
            if (!spans) break;
        }
        spans[count++] = {nullptr, uint16_t(pos), uint16_t(end)};
        pos = end + 1;
    }
    if (!spans) return nullptr;   // SafeAlloc has already reported it and is ending the program
    for (size_t i = 0; i + 1 < count; ++i) spans[i].Next = &spans[i + 1];
    if (outCount) *outCount = count;
    return spans;
}

void FreeRecordSpans(RecordSpan* list) { free(list); }

namespace {

// The codes that fold to each non-zero value (at most six): the candidates for a pattern's last byte
// are found with memchr and memrchr, code by code, instead of folding every byte of the text.
struct FoldClass {
    int count;
    uint8_t codes[8];
};

const std::array<FoldClass, 256> kFoldClasses = [] {
    std::array<FoldClass, 256> classes{};
    for (int code = 1; code < 256; ++code) {
        if (FoldTable[code] == 0) continue;   // stepped over, never an anchor
        FoldClass& c = classes[FoldTable[code]];
        c.codes[c.count++] = uint8_t(code);
    }
    return classes;
}();

// The highest position in lower..from holding code, or -1.
int32_t LastOf(const uint8_t* text, int32_t lower, int32_t from, uint8_t code) {
    if (from < lower) return -1;
    const void* at = memrchr(text + lower, code, size_t(from - lower + 1));
    return at ? int32_t(static_cast<const uint8_t*>(at) - text) : -1;
}

// Positions from..to-1 whose code is in the class, in ascending order; out has room for to - from.
// One memchr stream per code of the class, merged.
size_t CollectCandidates(const uint8_t* text, uint32_t from, uint32_t to, const FoldClass& cls, uint16_t* out) {
    const uint8_t* next[8];
    for (int i = 0; i < cls.count; ++i) next[i] = static_cast<const uint8_t*>(memchr(text + from, cls.codes[i], to - from));
    size_t n = 0;
    for (;;) {
        int lowest = -1;
        for (int i = 0; i < cls.count; ++i)
            if (next[i] && (lowest < 0 || next[i] < next[lowest])) lowest = i;
        if (lowest < 0) return n;
        const uint8_t* at = next[lowest];
        out[n++] = uint16_t(at - text);
        next[lowest] = static_cast<const uint8_t*>(memchr(at + 1, cls.codes[lowest], size_t(text + to - (at + 1))));
    }
}

enum class EndMatch { Found, NotHere, NoneBelow };

// Tries the match whose highest byte is `end`, a code that folds to the pattern's last byte.
// NoneBelow: a star's part found nothing at or below its place, so no lower end can match either.
EndMatch MatchEndingAt(const uint8_t* text, int32_t lowerBound, const uint8_t* pattern, int count, int32_t end,
                       int32_t* outLength) {
    int k = count - 2;
    int32_t p = end - 1;
    while (k >= 0 && p >= lowerBound) {
        const uint8_t here = FoldCode(text[p]);
        if (here == 0) {   // vowel sign: part of the match, never compared
            --p;
            continue;
        }
        const uint8_t want = FoldCode(pattern[k]);
        if (want == '*') {
            // The part before the star, nearest first: the star takes the shortest run.
            int32_t subLength = 0;
            const int32_t subEnd = MatchPattern(text, lowerBound, pattern, k, p, &subLength);
            if (subEnd < 0) return EndMatch::NoneBelow;
            if (outLength) *outLength = (end - subEnd) + subLength;
            return EndMatch::Found;
        }
        if (want != '?' && want != here) return EndMatch::NotHere;
        --k;
        --p;
    }
    if (k >= 0) return EndMatch::NotHere;   // the text ran out first
    while (p >= lowerBound && FoldCode(text[p]) == 0) --p;   // vowel signs below the lowest letter
    if (outLength) *outLength = end - p;
    return EndMatch::Found;
}

// The pattern's last byte is always compared by its fold, so a "*" or "?" there stands for itself. A
// last byte that folds to 0 would be stepped over like any other such byte: it anchors nothing.
const FoldClass* AnchorClass(const uint8_t* pattern, int count) {
    if (count <= 0 || FoldCode(pattern[count - 1]) == 0) return nullptr;
    return &kFoldClasses[FoldCode(pattern[count - 1])];
}

}  // namespace

int32_t MatchPattern(const uint8_t* text, int32_t lowerBound, const uint8_t* pattern, int count,
                     int32_t fromPosition, int32_t* outLength) {
    const FoldClass* anchor = AnchorClass(pattern, count);
    if (!anchor) return -1;
    // End positions from fromPosition downward whose code folds to the anchor, highest first.
    int32_t next[8];
    for (int i = 0; i < anchor->count; ++i) next[i] = LastOf(text, lowerBound, fromPosition, anchor->codes[i]);
    for (;;) {
        int32_t end = -1;
        for (int i = 0; i < anchor->count; ++i) end = std::max(end, next[i]);
        if (end < lowerBound) return -1;
        for (int i = 0; i < anchor->count; ++i)
            if (next[i] == end) next[i] = LastOf(text, lowerBound, end - 1, anchor->codes[i]);
        switch (MatchEndingAt(text, lowerBound, pattern, count, end, outLength)) {
            case EndMatch::Found: return end;
            case EndMatch::NoneBelow: return -1;
            case EndMatch::NotHere: break;
        }
    }
}

// Each record is searched as MatchPattern would search it; the candidate ends of the whole chapter are
// collected in one pass first, which keeps a tour of the book close to the cost of expanding it.
uint16_t FindInChapter(const uint8_t* text, uint16_t startOffset, int32_t* outLength) {
    const uint8_t* pattern = AppState.SearchPattern;
    const int count = int(strnlen(reinterpret_cast<const char*>(pattern), kPatternBytes - 1));
    const FoldClass* anchor = AnchorClass(pattern, count);
    if (!anchor) return 0;
    size_t records = 0;
    RecordSpan* spans = BuildRecordSpans(text, &records);
    if (!spans) return 0;
    const uint16_t streamEnd = spans[records - 1].TextEnd;
    auto* candidates = static_cast<uint16_t*>(SafeAlloc((size_t(streamEnd) + 1) * sizeof(uint16_t)));
    const size_t total = candidates ? CollectCandidates(text, 2, streamEnd, *anchor, candidates) : 0;

    const int32_t limit = startOffset;
    int32_t found = -1;
    size_t below = 0;   // candidates before the current record
    for (size_t r = 0; r < records && found < 0 && candidates; ++r) {
        const RecordSpan& span = spans[r];
        const int32_t lower = span.RecordStart + 2;
        while (below < total && candidates[below] < lower) ++below;
        if (span.TextEnd < limit) continue;   // the whole record lies before the start
        // A start on the style or second byte searches the record whole.
        const int32_t from = limit < lower ? span.TextEnd - 1 : limit;
        size_t above = below;
        while (above < total && candidates[above] <= from) ++above;
        for (size_t i = above; i > below; --i) {
            const EndMatch result = MatchEndingAt(text, lower, pattern, count, candidates[i - 1], outLength);
            if (result == EndMatch::Found) found = candidates[i - 1];
            if (result != EndMatch::NotHere) break;
        }
    }
    free(candidates);
    FreeRecordSpans(spans);
    return found < 0 ? 0 : uint16_t(found);
}
