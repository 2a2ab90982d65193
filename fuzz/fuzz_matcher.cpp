// The matcher against a plain reading of its rules: every byte folded and compared, every end position
// tried from the top down, a match with edge wildcards widened over the record's compared codes. Both must give the same match (or none) for any chapter, pattern and start,
// and a chapter the letter pairs rule out holds none.
//   byte 0: pattern length; then the pattern; then two bytes of start offset; then the chapter's text,
//   records split where a byte maps to the separator. Bytes map onto a small alphabet so that matches
//   happen often.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "book/letter_pairs.h"
#include "core/state.h"
#include "search/matcher.h"

namespace {

// A pattern byte against a text code: the same fold, or a space against a maqaf.
bool Same(uint8_t pattern, uint8_t text) {
    const uint8_t p = FoldCode(pattern), t = FoldCode(text);
    return p == t || (p == ' ' && t == '-');
}

// Empty, or nothing but "*" and "?": a pattern still being typed, which finds nothing.
bool Unfinished(const uint8_t* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] != '*' && p[i] != '?') return false;
    return true;
}

// Plain letters, their dagesh and combined forms, vowel signs, the bar, a code above 127, wildcards,
// and the values of the records' own style and second bytes.
const uint8_t kAlphabet[] = {0x61, 0x62, 0x45, 0x6D, 0x4F, 0x59, 0x6B, 0x10, 0x4D, 0x7A, 0x41, 0x16,
                             0x1B, 0x7C, 0x80, ' ',  '*',  '?',  0x63, 0x64, 0x31, '@',  '-'};
constexpr uint8_t kSeparator = 0xFF;

uint8_t Map(uint8_t b) { return b % 25 < sizeof kAlphabet ? kAlphabet[b % 25] : kSeparator; }

// Stepped over: a code that folds to 0, or a space whose nearest code below that does not is a space.
bool Skipped(const uint8_t* text, int32_t q, int32_t lower) {
    if (FoldCode(text[q]) != ' ') return FoldCode(text[q]) == 0;
    int32_t r = q - 1;
    while (r >= lower && FoldCode(text[r]) == 0) --r;
    return r >= lower && FoldCode(text[r]) == ' ';
}

// A pattern without edge wildcards.
int32_t PlainMatch(const uint8_t* text, int32_t lower, const uint8_t* p, int n, int32_t from, int32_t* length) {
    if (n <= 0 || FoldCode(p[n - 1]) == 0) return -1;
    for (int32_t e = from; e >= lower; --e) {
        if (!Same(p[n - 1], text[e]) || Skipped(text, e, lower)) continue;
        int k = n - 2;
        int32_t q = e - 1;
        bool failed = false;
        while (k >= 0 && q >= lower) {
            if (Skipped(text, q, lower)) {
                --q;
                continue;
            }
            if (FoldCode(p[k]) == '*') {
                int32_t sub = 0;
                const int32_t r = PlainMatch(text, lower, p, k, q, &sub);
                if (r < 0) return -1;
                *length = (e - r) + sub;
                return e;
            }
            if (FoldCode(p[k]) != '?' && !Same(p[k], text[q])) {
                failed = true;
                break;
            }
            --k;
            --q;
        }
        if (failed || k >= 0) continue;
        while (q >= lower && FoldCode(text[q]) == 0) --q;
        *length = e - q;
        return e;
    }
    return -1;
}

bool Wild(uint8_t b) { return FoldCode(b) == '*' || FoldCode(b) == '?'; }
bool Letter(uint8_t code) { return FoldCode(code) >= 0xE0 && FoldCode(code) <= 0xFA; }

// Any pattern: its middle found as above, then widened over the words by its edge wildcards (a "?" one
// letter, a "*" the rest of the word), the match beginning and ending with whole words.
int32_t PlainFind(const uint8_t* text, int32_t lower, const uint8_t* p, int n, int32_t from, int32_t* length) {
    int lead = 0, trail = 0, leadOnes = 0, trailOnes = 0;
    bool leadAny = false, trailAny = false;
    for (; lead < n && Wild(p[n - 1 - lead]); ++lead) {
        if (FoldCode(p[n - 1 - lead]) == '?') ++leadOnes;
        else leadAny = true;
    }
    for (; trail < n - lead && Wild(p[trail]); ++trail) {
        if (FoldCode(p[trail]) == '?') ++trailOnes;
        else trailAny = true;
    }
    int32_t textEnd = from;
    while (text[textEnd]) ++textEnd;
    std::vector<int32_t> at;   // the record's compared positions, lowest first
    for (int32_t q = lower; q < textEnd; ++q)
        if (!Skipped(text, q, lower)) at.push_back(q);
    auto letter = [&](long i) { return i >= 0 && i < long(at.size()) && Letter(text[at[size_t(i)]]); };
    for (int32_t e = from; e >= lower;) {
        int32_t l = 0;
        const int32_t r = PlainMatch(text, lower, p + trail, n - lead - trail, e, &l);
        if (r < 0) return -1;
        e = r - 1;
        if (lead == 0 && trail == 0) {
            *length = l;
            return r;
        }
        long top = long(std::find(at.begin(), at.end(), r) - at.begin());
        const int32_t low = r - l + 1;
        long bottom = long(std::lower_bound(at.begin(), at.end(), low) - at.begin());
        bool fits = true;
        for (int i = 0; i < leadOnes; ++i) fits = fits && letter(++top);
        while (fits && leadAny && letter(top + 1)) ++top;
        for (int i = 0; i < trailOnes; ++i) fits = fits && letter(--bottom);
        while (fits && trailAny && letter(bottom - 1)) --bottom;
        if (!fits || (letter(top) && letter(top + 1)) || (letter(bottom) && letter(bottom - 1))) continue;
        int32_t widenedLow = std::min(low, at[size_t(bottom)]);
        while (widenedLow > lower && FoldCode(text[widenedLow - 1]) == 0) --widenedLow;
        *length = at[size_t(top)] - widenedLow + 1;
        return at[size_t(top)];
    }
    return -1;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const size_t n = std::min<size_t>(data[0] % kPatternBytes, size - 3);
    memset(AppState.SearchPattern, 0, kPatternBytes);
    for (size_t i = 0; i < n; ++i) AppState.SearchPattern[i] = Map(data[1 + i]) == kSeparator ? 'a' : Map(data[1 + i]);
    const uint16_t start = uint16_t(data[1 + n] | data[2 + n] << 8);

    std::vector<uint8_t> text = {0x31, 64};
    std::vector<int32_t> starts = {0};
    for (size_t i = 3 + n; i < size && text.size() < 60000; ++i) {
        const uint8_t c = Map(data[i]);
        if (c != kSeparator) {
            text.push_back(c);
            continue;
        }
        text.push_back(0);
        starts.push_back(int32_t(text.size()));
        text.push_back(0x31);
        text.push_back(data[i] & 1 ? 0 : 64);   // titles have a second byte of 0
    }
    text.push_back(0);
    text.insert(text.end(), 4, 0);
    auto* chapter = static_cast<uint8_t*>(malloc(text.size()));   // exactly sized, so reads past it show
    memcpy(chapter, text.data(), text.size());

    int32_t expectedLength = -1, expected = -1;
    const bool unfinished = Unfinished(AppState.SearchPattern, int(n));
    for (int32_t s : starts) {
        if (unfinished) break;
        int32_t end = s + 2;
        while (chapter[end]) ++end;
        if (end < start) continue;
        const int32_t lower = s + 2;
        expected =
            PlainFind(chapter, lower, AppState.SearchPattern, int(n), start < lower ? end - 1 : start, &expectedLength);
        if (expected >= 0) break;
    }
    int32_t length = -1;
    const uint16_t found = FindInChapter(chapter, start, &length);
    if (found != (expected < 0 ? 0 : expected) || (expected >= 0 && length != expectedLength)) abort();
    // The same when told the buffer's size, as a tour of the book is.
    length = -1;
    if (FindInChapterText(chapter, uint32_t(text.size()), start, &length) != found ||
        length != (found ? expectedLength : -1))
        abort();

    // Every match from the start, each search going on just below the one before, as find-next tours.
    std::vector<std::pair<int32_t, int32_t>> plainAll, every;
    for (int32_t s : starts) {
        if (unfinished) break;
        int32_t end = s + 2;
        while (chapter[end]) ++end;
        for (int32_t from = end - 1; from >= s + 2;) {
            int32_t l = 0;
            const int32_t e = PlainFind(chapter, s + 2, AppState.SearchPattern, int(n), from, &l);
            if (e < 0) break;
            plainAll.push_back({e, l});
            from = e - l;
        }
    }
    FindEveryMatch(
        AppState.SearchPattern, chapter, uint32_t(text.size()),
        [](void* list, uint16_t e, int32_t l) {
            static_cast<std::vector<std::pair<int32_t, int32_t>>*>(list)->push_back({e, l});
            return true;
        },
        &every);
    if (every != plainAll) abort();
    // A chapter whose letter pairs lack one the pattern needs is passed over: it must hold no match.
    LetterPairs held{};
    AddChapterPairs(chapter, uint32_t(text.size()), &held);
    if (!HoldsPairs(held, PairsNeeded(AppState.SearchPattern)) && !plainAll.empty()) abort();

    // One record through MatchPattern directly.
    int32_t end = 2;
    while (chapter[end]) ++end;
    int32_t plainLength = -1, directLength = -1;
    const int32_t from = start < end ? start : end - 1;
    const int32_t plain = PlainFind(chapter, 2, AppState.SearchPattern, int(n), from, &plainLength);
    const int32_t direct = MatchPattern(chapter, 2, AppState.SearchPattern, int(n), from, &directLength);
    if (plain != direct || (plain >= 0 && plainLength != directLength)) abort();
    free(chapter);
    return 0;
}
