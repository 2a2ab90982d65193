// The wildcard matcher. Records are walked from their highest byte down, which is reading order for
// right-to-left text stored leftmost glyph first; the pattern is stored the same way.
#include "search/matcher.h"
#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "core/settings.h"
#include "core/state.h"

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
        const uint32_t end =
            pos + 2 + uint32_t(strnlen(reinterpret_cast<const char*>(text + pos + 2), 0xFFFF - (pos + 2)));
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

enum class EndMatch { Found, NotHere, NoneBelow };

int32_t MatchCore(const uint8_t* text, int32_t lowerBound, const uint8_t* pattern, int count, int32_t fromPosition,
                  int32_t* outLength);

// Tries the match whose highest byte is `end`, a code that folds to the pattern's last byte.
// NoneBelow: a star's part found nothing at or below its place, so no lower end can match either.
EndMatch MatchEndingAt(const uint8_t* text, int32_t lowerBound, const uint8_t* pattern, int count, int32_t end,
                       int32_t* outLength) {
    int k = count - 2;
    int32_t p = end - 1;
    while (k >= 0 && p >= lowerBound) {
        if (SteppedOver(text, p, lowerBound)) {   // vowel sign: part of the match, never compared
            --p;
            continue;
        }
        const uint8_t here = FoldCode(text[p]);
        const uint8_t want = FoldCode(pattern[k]);
        if (want == '*') {
            // The part before the star, nearest first: the star takes the shortest run.
            int32_t subLength = 0;
            const int32_t subEnd = MatchCore(text, lowerBound, pattern, k, p, &subLength);
            if (subEnd < 0) return EndMatch::NoneBelow;
            if (outLength) *outLength = (end - subEnd) + subLength;
            return EndMatch::Found;
        }
        if (want != '?' && !FoldMatches(want, here)) return EndMatch::NotHere;
        --k;
        --p;
    }
    if (k >= 0) return EndMatch::NotHere;                    // the text ran out first
    while (p >= lowerBound && FoldCode(text[p]) == 0) --p;   // vowel signs below the lowest letter
    if (outLength) *outLength = end - p;
    return EndMatch::Found;
}

// The pattern's last byte is always compared by its fold (a wildcard there belongs to the pattern's
// edge, PatternEdges). A last byte that folds to 0 would be stepped over like any other such byte: it
// anchors nothing.
uint8_t AnchorOf(const uint8_t* pattern, int count) { return count > 0 ? FoldCode(pattern[count - 1]) : 0; }

// The search of a pattern without edge wildcards: the first end from fromPosition down that matches.
int32_t MatchCore(const uint8_t* text, int32_t lowerBound, const uint8_t* pattern, int count, int32_t fromPosition,
                  int32_t* outLength) {
    const uint8_t anchor = AnchorOf(pattern, count);
    if (anchor == 0) return -1;
    for (int32_t end = fromPosition; end >= lowerBound; --end) {
        if (!FoldMatches(anchor, FoldCode(text[end])) || SteppedOver(text, end, lowerBound)) continue;
        switch (MatchEndingAt(text, lowerBound, pattern, count, end, outLength)) {
        case EndMatch::Found: return end;
        case EndMatch::NoneBelow: return -1;
        case EndMatch::NotHere: break;
        }
    }
    return -1;
}

// The wildcards at the ends of a pattern in reading order: the lead is stored last (highest), the trail
// first. A reader who writes "*word" means the words that end in it, "word*" those that begin with it,
// "?ord" a word of one more letter: a pattern with an edge wildcard matches whole words, each edge's "?"
// taking one letter of the word and a "*" the rest of its letters on that side.
struct PatternEdges {
    int LeadBytes = 0, TrailBytes = 0;   // the wildcards of each end
    int LeadOnes = 0, TrailOnes = 0;     // the "?" among them
    bool LeadAny = false, TrailAny = false;
};

bool IsWildcard(uint8_t code) { return FoldCode(code) == '*' || FoldCode(code) == '?'; }

PatternEdges EdgesOf(const uint8_t* pattern, int count) {
    PatternEdges e;
    while (e.LeadBytes < count && IsWildcard(pattern[count - 1 - e.LeadBytes])) {
        if (FoldCode(pattern[count - 1 - e.LeadBytes]) == '?') ++e.LeadOnes;
        else e.LeadAny = true;
        ++e.LeadBytes;
    }
    while (e.TrailBytes < count - e.LeadBytes && IsWildcard(pattern[e.TrailBytes])) {
        if (FoldCode(pattern[e.TrailBytes]) == '?') ++e.TrailOnes;
        else e.TrailAny = true;
        ++e.TrailBytes;
    }
    return e;
}

bool IsLetterAt(const uint8_t* text, int32_t p) {
    if (p < 0) return false;
    const uint8_t fold = FoldCode(text[p]);
    return fold >= 0xE0 && fold <= 0xFA;
}

// The nearest compared code above or below p in the record (lower .. textEnd - 1), or -1.
int32_t ComparedAbove(const uint8_t* text, int32_t p, int32_t lower, int32_t textEnd) {
    for (int32_t q = p + 1; q < textEnd; ++q)
        if (!SteppedOver(text, q, lower)) return q;
    return -1;
}
int32_t ComparedBelow(const uint8_t* text, int32_t p, int32_t lower) {
    for (int32_t q = p - 1; q >= lower; --q)
        if (!SteppedOver(text, q, lower)) return q;
    return -1;
}

// A match of the pattern's middle (highest byte *end, *length bytes) widened by its edge wildcards to
// the word's letters on either side; false when the letters are not there, or the match does not begin
// and end with whole words.
bool WidenToWords(const uint8_t* text, int32_t lower, int32_t textEnd, const PatternEdges& edges, int32_t* end,
                  int32_t* length) {
    if (edges.LeadBytes == 0 && edges.TrailBytes == 0) return true;
    int32_t top = *end;
    for (int i = 0; i < edges.LeadOnes; ++i) {
        top = ComparedAbove(text, top, lower, textEnd);
        if (!IsLetterAt(text, top)) return false;
    }
    if (edges.LeadAny)
        while (IsLetterAt(text, ComparedAbove(text, top, lower, textEnd)))
            top = ComparedAbove(text, top, lower, textEnd);
    if (IsLetterAt(text, top) && IsLetterAt(text, ComparedAbove(text, top, lower, textEnd))) return false;

    int32_t low = *end - *length + 1;   // the match's lowest byte, perhaps a point of its last letter
    int32_t last = low;                 // its lowest compared code
    while (last < *end && SteppedOver(text, last, lower)) ++last;
    for (int i = 0; i < edges.TrailOnes; ++i) {
        last = ComparedBelow(text, last, lower);
        if (!IsLetterAt(text, last)) return false;
    }
    if (edges.TrailAny)
        while (IsLetterAt(text, ComparedBelow(text, last, lower))) last = ComparedBelow(text, last, lower);
    if (IsLetterAt(text, last) && IsLetterAt(text, ComparedBelow(text, last, lower))) return false;
    low = std::min(low, last);
    while (low > lower && FoldCode(text[low - 1]) == 0) --low;   // the points of the last letter
    *end = top;
    *length = top - low + 1;
    return true;
}

}   // namespace

bool IsUnfinishedPattern(const uint8_t* pattern) {
    for (int i = 0; i < kPatternBytes && pattern[i]; ++i)
        if (pattern[i] != '*' && pattern[i] != '?') return false;
    return true;
}

int32_t MatchPattern(const uint8_t* text, int32_t lowerBound, const uint8_t* pattern, int count, int32_t fromPosition,
                     int32_t* outLength) {
    const PatternEdges edges = EdgesOf(pattern, count);
    const uint8_t* middle = pattern + edges.TrailBytes;
    const int middleCount = count - edges.LeadBytes - edges.TrailBytes;
    int32_t textEnd = fromPosition;   // the record's terminating zero
    while (text[textEnd] != 0) ++textEnd;
    for (int32_t from = fromPosition; from >= lowerBound;) {
        int32_t length = 0;
        const int32_t end = MatchCore(text, lowerBound, middle, middleCount, from, &length);
        if (end < 0) return -1;
        int32_t widened = end;
        if (WidenToWords(text, lowerBound, textEnd, edges, &widened, &length)) {
            if (outLength) *outLength = length;
            return widened;
        }
        from = end - 1;
    }
    return -1;
}

namespace {

// A whole chapter is searched record by record as MatchPattern searches one, but the end positions
// worth trying, and the zero bytes that end the records, are marked first for the whole text in one
// pass that compares sixteen bytes at a time: a tour of the book then costs little more than expanding
// it, whatever the letters, and only the records that hold a marked position are looked into.
//
// The pattern is marked by its rarest letter above its highest star (so a common last letter does not
// make every chunk a candidate): a position is marked when its code answers that letter and the nearest
// code below it that is not stepped over may answer the pattern's byte below the letter: the code just
// below does, or the one below that does with a stepped-over code between, or both codes below might be
// stepped over. Each marked position stands for one end of a match, the codes above it counted off;
// every end of a match is reached from its marked letter, and most other places where the letter occurs
// are not marked.
constexpr int kChunk = 64;
constexpr int kMaxChunks = 65536 / kChunk;

// The text codes that answer a pattern byte of one fold (at most six) and a test of 16 bytes against them.
struct FoldClass {
    int count;
    uint8_t codes[8];
};

const std::array<FoldClass, 256> kFoldClasses = [] {
    std::array<FoldClass, 256> classes{};
    for (int code = 1; code < 256; ++code) {
        if (FoldTable[code] == 0) continue;   // stepped over, never compared
        FoldClass& c = classes[FoldTable[code]];
        c.codes[c.count++] = uint8_t(code);
    }
    FoldClass& space = classes[' '];
    space.codes[space.count++] = '-';   // a space in the pattern finds a maqaf too
    return classes;
}();

using Bytes16 = uint8_t __attribute__((vector_size(16)));

// One bit per byte, byte j of the 16 to bit j, from the high bits of a byte mask.
uint32_t BitsOf(Bytes16 mask) {
#if defined(__SSE2__)
    return uint32_t(_mm_movemask_epi8(reinterpret_cast<__m128i>(mask)));
#else
    uint64_t half[2];
    memcpy(half, &mask, 16);
    constexpr uint64_t kHigh = 0x8080808080808080ULL, kGather = 0x0002040810204081ULL;
    return uint32_t(((half[0] & kHigh) * kGather) >> 56) | uint32_t(((half[1] & kHigh) * kGather) >> 56) << 8;
#endif
}

// A class's codes, each repeated over sixteen bytes.
struct ClassVectors {
    int count;
    Bytes16 codes[8];
};

ClassVectors VectorsOf(const FoldClass& cls) {
    ClassVectors v;
    v.count = cls.count;
    for (int i = 0; i < cls.count; ++i) v.codes[i] = Bytes16{} + cls.codes[i];
    return v;
}

Bytes16 InClass(Bytes16 bytes, const ClassVectors& cls) {
    Bytes16 hits = Bytes16(bytes == cls.codes[0]);
    for (int i = 1; i < cls.count; ++i) hits |= Bytes16(bytes == cls.codes[i]);
    return hits;
}

// Codes that might be stepped over: every code below 0x20 or above 0x7B (a few letters among them).
Bytes16 MaybeSteppedOver(Bytes16 bytes) { return Bytes16(Bytes16(bytes - 0x20) > 0x5B); }

Bytes16 Load16(const uint8_t* at) {
    Bytes16 bytes;
    memcpy(&bytes, at, 16);
    return bytes;
}

// Bit j of the result for position at + j, for the 64 positions from `at`.
template <typename Test>
uint64_t Bits64(const uint8_t* at, Test test) {
    return uint64_t(BitsOf(test(Load16(at)))) | uint64_t(BitsOf(test(Load16(at + 16)))) << 16 |
           uint64_t(BitsOf(test(Load16(at + 32)))) << 32 | uint64_t(BitsOf(test(Load16(at + 48)))) << 48;
}

bool MaybeSteppedOverCode(uint8_t code) { return code < 0x20 || code > 0x7B; }

// Marks positions 0..end-1 into masks (bit i of masks[i / 64]) and the zero bytes among them into
// zeros. A position is marked when its code answers `mark`, and `want` (the fold the pattern's byte
// below it must have, or 0 when it is a wildcard or there is none) may answer the code below it.
void MarkCandidates(const uint8_t* text, uint32_t end, uint8_t mark, uint8_t want, uint64_t* masks, uint64_t* zeros) {
    const ClassVectors markCodes = VectorsOf(kFoldClasses[mark]);
    const ClassVectors wantCodes = VectorsOf(kFoldClasses[want]);
    for (uint32_t chunk = 0; chunk * kChunk < end; ++chunk) {
        const uint32_t base = chunk * kChunk;
        const uint8_t* at = text + base;
        uint64_t valid = ~uint64_t(0);
        uint8_t last[kChunk];   // the last, partial chunk, copied so it is read like the others
        if (base + kChunk > end) {
            memset(last, 0, kChunk);
            memcpy(last, at, end - base);
            at = last;
            valid = (uint64_t(1) << (end - base)) - 1;
        }
        uint64_t hit = Bits64(at, [&](Bytes16 b) { return InClass(b, markCodes); }) & valid;
        if (want && hit) {
            const uint64_t next = Bits64(at, [&](Bytes16 b) { return InClass(b, wantCodes); });
            const uint64_t skip = Bits64(at, MaybeSteppedOver);
            // Bit i of next1 and skip1 tell of position i - 1, of next2 and skip2 of position i - 2;
            // below position 0 nothing is ruled out.
            const uint8_t* below = text + base;
            const uint64_t nextBelow = base ? uint64_t(FoldMatches(want, FoldCode(below[-2]))) << 62 |
                                                  uint64_t(FoldMatches(want, FoldCode(below[-1]))) << 63
                                            : 0;
            const uint64_t skipBelow =
                base ? uint64_t(MaybeSteppedOverCode(below[-2])) << 62 | uint64_t(MaybeSteppedOverCode(below[-1])) << 63
                     : ~uint64_t(0);
            const uint64_t next1 = next << 1 | nextBelow >> 63, next2 = next << 2 | nextBelow >> 62;
            const uint64_t skip1 = skip << 1 | skipBelow >> 63, skip2 = skip << 2 | skipBelow >> 62;
            hit &= next1 | (skip1 & (next2 | skip2));
        }
        masks[chunk] = hit;
        zeros[chunk] = Bits64(at, [](Bytes16 b) { return Bytes16(b == 0); }) & valid;
    }
}

// How common a fold is in the book's kind of text, per thousand letters (Hebrew letter frequencies of
// the Torah, roughly; the space and the punctuation as words and verses go). Only the order matters:
// the pattern is marked by its rarest letter.
int Commonness(uint8_t fold) {
    static const uint8_t kLetters[27] = {89, 54, 7,  23, 92, 100, 7,  24, 6,  103, 7,  32, 71, 35,
                                         48, 14, 32, 6,  37, 3,   13, 3,  10, 15,  59, 51, 59};
    if (fold >= 0xE0 && fold <= 0xFA) return kLetters[fold - 0xE0];
    if (fold == ' ') return 260;
    if (fold == '-' || fold == ':') return 25;
    return 1;
}

// What a search marks by: a letter of the pattern above its highest star, whose place relative to the
// match's highest byte is fixed (one code that is not stepped over per pattern byte), and the fold the
// byte below it must have (0: a wildcard or nothing).
struct MarkPlan {
    int Index;      // of the marked byte in the pattern
    uint8_t Mark;   // its fold
    uint8_t Want;
};

MarkPlan PlanMarks(const uint8_t* pattern, int count) {
    int highestStar = -1;
    for (int k = 0; k + 1 < count; ++k)
        if (FoldCode(pattern[k]) == '*') highestStar = k;
    // The byte below a letter filters its places too: the pair of the rarest letter and the one below
    // it (or a letter alone, with nothing to filter by) that is rarest in the text is the one marked.
    auto planAt = [&](int j) {
        const uint8_t below = j >= 1 ? FoldCode(pattern[j - 1]) : 0;
        return MarkPlan{j, FoldCode(pattern[j]), uint8_t(below != '*' && below != '?' ? below : 0)};
    };
    auto rarity = [](const MarkPlan& p) { return Commonness(p.Mark) * (p.Want ? Commonness(p.Want) : 1000); };
    MarkPlan plan = planAt(count - 1);
    for (int j = count - 2; j > highestStar; --j) {
        const uint8_t f = FoldCode(pattern[j]);
        if (f == 0 || f == '?') continue;
        const MarkPlan other = planAt(j);
        if (rarity(other) < rarity(plan)) plan = other;
    }
    return plan;
}

// The match's highest byte for a marked code at p: `steps` codes that are not stepped over above it,
// or -1 when the record ends first.
int32_t HighestByteAbove(const uint8_t* text, int32_t p, int steps, int32_t lower, int32_t textEnd) {
    for (int s = 0; s < steps; ++s) {
        ++p;
        while (p < textEnd && SteppedOver(text, p, lower)) ++p;
        if (p >= textEnd) return -1;
    }
    return p;
}

// The first marked position at or after `from`, or INT32_MAX.
int32_t NextMarked(const uint64_t* masks, int32_t chunks, int32_t from) {
    for (int32_t chunk = from / kChunk; chunk < chunks; ++chunk) {
        uint64_t bits = masks[chunk];
        if (chunk == from / kChunk) bits &= ~uint64_t(0) << (from % kChunk);
        if (bits) return chunk * kChunk + std::countr_zero(bits);
    }
    return INT32_MAX;
}

// Searches a chapter text from startOffset as FindInChapterText does, handing each match to `found`
// (offset of its highest byte, length) and going on just below it, until `found` returns false.
template <typename Found>
void SearchMarked(const uint8_t* whole, const uint8_t* text, uint32_t size, uint16_t startOffset, Found found) {
    const int wholeCount = int(strnlen(reinterpret_cast<const char*>(whole), kPatternBytes - 1));
    if (!text || IsUnfinishedPattern(whole)) return;
    // The middle of the pattern is searched; its edge wildcards widen each match it finds.
    const PatternEdges edges = EdgesOf(whole, wholeCount);
    const uint8_t* pattern = whole + edges.TrailBytes;
    const int count = wholeCount - edges.LeadBytes - edges.TrailBytes;
    const uint8_t anchor = AnchorOf(pattern, count);
    if (anchor == 0) return;
    // Offsets are 16-bit: a walk never goes past the largest one, whatever the bytes say.
    const int32_t readable = int32_t(std::min<uint32_t>(size, 0xFFFF));

    const MarkPlan plan = PlanMarks(pattern, count);
    const int above = count - 1 - plan.Index;               // pattern bytes above the marked one
    static uint64_t masks[kMaxChunks], zeros[kMaxChunks];   // one search at a time, on the one thread
    const int32_t chunks = (readable + kChunk - 1) / kChunk;
    MarkCandidates(text, uint32_t(readable), plan.Mark, plan.Want, masks, zeros);

    const int32_t limit = startOffset;
    bool stopped = false;
    int32_t candidate = NextMarked(masks, chunks, 0);
    // Searches the record from `start` (its style byte) to `textEnd` (its terminating zero).
    auto searchRecord = [&](int32_t start, int32_t textEnd) {
        if (textEnd < limit) return;   // the whole record lies before the start
        const int32_t lower = start + 2;
        // A start on the style or second byte searches the record whole.
        int32_t from = limit < lower ? textEnd - 1 : limit;
        if (candidate > from) return;   // nothing worth trying in this record
        // Marked positions from `from` down to `lower`, highest first, each standing for the match end
        // above it; after a match, from just below it. A marked code lies at or below its end.
        for (int32_t chunk = from / kChunk; chunk >= lower / kChunk && from >= lower; --chunk) {
            const int32_t base = chunk * kChunk;
            if (from < base) continue;
            uint64_t bits = masks[chunk];
            if (from - base < kChunk - 1) bits &= (uint64_t(2) << (from - base)) - 1;
            if (lower > base) bits &= ~uint64_t(0) << (lower - base);
            while (bits) {
                const int32_t marked = base + 63 - std::countl_zero(bits);
                bits &= ~(uint64_t(1) << (marked - base));
                const int32_t end = HighestByteAbove(text, marked, above, lower, textEnd);
                if (end < 0 || end > from || !FoldMatches(anchor, FoldCode(text[end])) || SteppedOver(text, end, lower))
                    continue;
                int32_t length = 0, widened = end;
                switch (MatchEndingAt(text, lower, pattern, count, end, &length)) {
                case EndMatch::Found:
                    if (!WidenToWords(text, lower, textEnd, edges, &widened, &length)) break;
                    if (!found(uint16_t(widened), length)) {
                        stopped = true;
                        return;
                    }
                    from = widened - length;   // the byte below the match
                    if (from < base) bits = 0;
                    else bits &= (uint64_t(2) << (from - base)) - 1;
                    break;
                case EndMatch::NoneBelow: return;
                case EndMatch::NotHere: break;
                }
            }
        }
    };

    // The records in stream order, found from the zero bytes alone: a record's terminator is the first
    // zero after its second byte, and a zero where a style byte stands ends the stream.
    int32_t start = 0;
    for (int32_t chunk = 0; chunk < chunks && candidate != INT32_MAX; ++chunk) {
        for (uint64_t bits = zeros[chunk]; bits; bits &= bits - 1) {
            const int32_t zero = chunk * kChunk + std::countr_zero(bits);
            if (zero == start) return;
            if (zero == start + 1) continue;   // a second byte of 0
            if (candidate <= zero) {           // the record holds the next marked position
                searchRecord(start, zero);
                if (stopped) return;
                candidate = NextMarked(masks, chunks, zero + 1);
            }
            start = zero + 1;
        }
    }
    // A record cut off by the end of what may be read ends there.
    if (candidate < readable && start + 2 <= readable) searchRecord(start, readable);
}

}   // namespace

LetterPairs PairsNeeded(const uint8_t* pattern) {
    LetterPairs needed{};
    const int count = int(strnlen(reinterpret_cast<const char*>(pattern), kPatternBytes - 1));
    // Two neighbouring bytes compared by their fold answer codes at neighbouring compared positions of one
    // record, also where the lower one ends the part before a star. The edge wildcards make no pairs.
    auto compared = [](uint8_t fold) { return fold != 0 && fold != '*' && fold != '?'; };
    for (int k = 0; k + 1 < count; ++k) {
        const uint8_t lower = FoldCode(pattern[k]), higher = FoldCode(pattern[k + 1]);
        if (compared(lower) && compared(higher)) AddPair(&needed, lower, higher);
    }
    return needed;
}

uint16_t FindInChapterText(const uint8_t* text, uint32_t size, uint16_t startOffset, int32_t* outLength) {
    uint16_t result = 0;
    SearchMarked(AppState.SearchPattern, text, size, startOffset, [&](uint16_t end, int32_t length) {
        result = end;
        if (outLength) *outLength = length;
        return false;
    });
    return result;
}

void FindEveryMatch(const uint8_t* pattern, const uint8_t* text, uint32_t size, MatchVisitor visit, void* context) {
    SearchMarked(pattern, text, size, 0, [&](uint16_t end, int32_t length) { return visit(context, end, length); });
}

uint16_t FindInChapter(const uint8_t* text, uint16_t startOffset, int32_t* outLength) {
    // What may be read: up to the last record's terminating zero.
    size_t records = 0;
    RecordSpan* spans = BuildRecordSpans(text, &records);
    if (!spans) return 0;
    const uint32_t size = uint32_t(spans[records - 1].TextEnd) + 1;
    FreeRecordSpans(spans);
    return FindInChapterText(text, size, startOffset, outLength);
}
