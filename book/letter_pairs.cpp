// The letter pairs of the side table, expanded once for the resource they come from.
#include "book/letter_pairs.h"
#include <cstdlib>
#include "book/store.h"
#include "platform/platform.h"

namespace {

// One slot per chapter number so chapter n sits at [n]; slot 0 is never written or read by the
// parser.
LetterPairs g_pairs[kChapterCount + 1];
// Compared on every call with the resource now found, so a replaced resource is read again; null
// when none was found.
const void* g_source = nullptr;   // the resource bytes g_pairs were read from
bool g_valid = false;

}   // namespace

bool ParseLetterPairs(const uint8_t* bytes, uint32_t size, LetterPairs* out) {
    // The size check lets the loop read all kChapterCount × kPairClasses rows of 4 bytes after the
    // 2-byte header without reaching past the end.
    if (!bytes || size < kLetterPairsSize || bytes[0] != kLetterPairsFormat || bytes[1] != kChapterCount) return false;
    const uint8_t* at = bytes + 2;
    for (int chapter = 1; chapter <= kChapterCount; ++chapter) {
        for (uint32_t& row : out[chapter].Follows) {
            row = uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
            at += 4;
        }
    }
    return true;
}

const LetterPairs* BookLetterPairs() {
    const uint32_t id = uint32_t(LetterPairsChapterNumber + kChapterResourceBase);
    HRSRC resource = FindResourceW(AppState.Instance, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(RT_RCDATA));
    const void* source = resource ? LoadResource(AppState.Instance, resource) : nullptr;
    // On the first call with no resource, source and g_source are both null, so g_valid stays
    // false and nullptr is returned.
    if (source != g_source) {
        g_source = source;
        g_valid = false;
        uint32_t size = 0;
        uint8_t* bytes = source ? LoadChapter(LetterPairsChapterNumber, nullptr, &size) : nullptr;
        g_valid = ParseLetterPairs(bytes, size, g_pairs);
        // The expanded bytes are only needed while parsing; g_pairs keeps the rows.
        free(bytes);
    }
    return g_valid ? g_pairs : nullptr;
}
