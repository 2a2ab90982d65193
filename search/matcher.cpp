// The wildcard matcher. Records are walked from their highest byte down, which is reading order for
// right-to-left text stored leftmost glyph first; the pattern is stored the same way.
#include "search/matcher.h"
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

RecordSpan* BuildRecordSpans(const uint8_t* text) {
    RecordSpan* first = nullptr;
    RecordSpan** tail = &first;
    if (!text) return nullptr;
    // Offsets are 16-bit: a walk never goes past the largest one, whatever the bytes say.
    uint32_t pos = 0;
    while (pos <= 0xFFFD && text[pos] != 0) {
        uint32_t end = pos + 2;
        while (end < 0xFFFF && text[end] != 0) ++end;
        auto* span = static_cast<RecordSpan*>(SafeAlloc(sizeof(RecordSpan)));
        if (!span) {   // SafeAlloc has already reported it and is ending the program
            FreeRecordSpans(first);
            return nullptr;
        }
        *span = {nullptr, uint16_t(pos), uint16_t(end)};
        *tail = span;
        tail = &span->Next;
        pos = end + 1;
    }
    return first;
}

void FreeRecordSpans(RecordSpan* list) {
    while (list) {
        RecordSpan* next = list->Next;
        free(list);
        list = next;
    }
}

int32_t MatchPattern(const uint8_t* text, int32_t lowerBound, const uint8_t* pattern, int count,
                     int32_t fromPosition, int32_t* outLength) {
    if (count <= 0) return -1;
    // The last byte is always compared by its fold, so a "*" or "?" there stands for itself. A last
    // byte that folds to 0 would be stepped over like any other such byte: it anchors nothing.
    const uint8_t anchor = FoldCode(pattern[count - 1]);
    if (anchor == 0) return -1;
    for (int32_t end = fromPosition; end >= lowerBound; --end) {
        if (FoldCode(text[end]) != anchor) continue;
        int k = count - 2;
        int32_t p = end - 1;
        bool mismatch = false;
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
                if (subEnd < 0) return -1;
                if (outLength) *outLength = (end - subEnd) + subLength;
                return end;
            }
            if (want != '?' && want != here) {
                mismatch = true;
                break;
            }
            --k;
            --p;
        }
        if (mismatch || k >= 0) continue;
        while (p >= lowerBound && FoldCode(text[p]) == 0) --p;   // vowel signs below the lowest letter
        if (outLength) *outLength = end - p;
        return end;
    }
    return -1;
}

uint16_t FindInChapter(const uint8_t* text, uint16_t startOffset, int32_t* outLength) {
    RecordSpan* spans = BuildRecordSpans(text);
    if (!spans) return 0;
    const uint8_t* pattern = AppState.SearchPattern;
    const int count = int(strnlen(reinterpret_cast<const char*>(pattern), kPatternBytes - 1));
    const int32_t limit = startOffset;
    int32_t found = -1;
    for (RecordSpan* span = spans; span && found < 0; span = span->Next) {
        if (span->TextEnd < limit) continue;   // the whole record lies before the start
        const int32_t lower = span->RecordStart + 2;
        // A start on the style or second byte searches the record whole.
        const int32_t from = limit < lower ? span->TextEnd - 1 : limit;
        found = MatchPattern(text, lower, pattern, count, from, outLength);
    }
    FreeRecordSpans(spans);
    return found < 0 ? 0 : uint16_t(found);
}
