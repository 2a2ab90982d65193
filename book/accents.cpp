// The cantillation layer's resources.
#include "book/accents.h"
#include <cstdlib>
#include "book/store.h"
#include "core/state.h"
#include "platform/platform.h"
#include "text/marks.h"

// Walks the V streams from byte 2: a byte above kMarkSkip fails, kMarkSkip itself passes, and a
// smaller one must name a unit through MarkUnit. Bytes after the V-th terminator are not examined.
bool IsWellFormedChapterMarks(const uint8_t* bytes, uint32_t size) {
    if (!bytes || size < 2 || bytes[0] != kChapterMarksFormat) return false;
    uint32_t at = 2;
    for (int v = 0; v < bytes[1]; ++v) {
        for (; at < size && bytes[at] != 0; ++at)
            if (bytes[at] > kMarkSkip || (bytes[at] < kMarkSkip && !MarkUnit(bytes[at] % kMarkCodes))) return false;
        // A stream that reaches the end without its 0 byte fails; the increment steps past the
        // terminator.
        if (at++ >= size) return false;
    }
    return true;
}

uint8_t* LoadChapterMarks(int chapter, uint32_t* size) {
    if (chapter < 1 || chapter > kChapterCount) return nullptr;
    uint32_t loaded = 0;
    uint8_t* bytes = LoadChapter(kMarksChapterBase + chapter, nullptr, &loaded);
    // Malformed or missing bytes are freed and reported as null, so callers treat them as "no
    // marks".
    if (!IsWellFormedChapterMarks(bytes, loaded)) {
        free(bytes);
        return nullptr;
    }
    if (size) *size = loaded;
    return bytes;
}

namespace {

// The layer of the chapter asked for last, and the resource bytes it was read from (a test may replace the
// resources).
struct ChapterMarksCache {
    int chapter = 0;
    const void* source = nullptr;
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
};
ChapterMarksCache g_cache;

}   // namespace

void ForgetChapterMarks() {
    free(g_cache.bytes);
    g_cache = ChapterMarksCache{};
}

const uint8_t* ChapterVerseMarks(int chapter, int verse) {
    const uint32_t id = uint32_t(kChapterResourceBase + kMarksChapterBase + chapter) & 0xFFFF;
    HRSRC resource = FindResourceW(AppState.Instance, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(RT_RCDATA));
    const void* source = resource ? LoadResource(AppState.Instance, resource) : nullptr;
    // Reloads when the chapter differs or the resource's address changed, so replaced resources
    // are read again.
    if (chapter != g_cache.chapter || source != g_cache.source) {
        free(g_cache.bytes);
        g_cache.source = source;
        g_cache.size = 0;
        g_cache.bytes = LoadChapterMarks(chapter, &g_cache.size);
        g_cache.chapter = chapter;
    }
    return VerseMarks(g_cache.bytes, g_cache.size, verse);
}

const uint8_t* VerseMarks(const uint8_t* bytes, uint32_t size, int verse) {
    // Accepts verses 1 through the count at byte 1.
    if (!bytes || verse < 1 || verse > bytes[1]) return nullptr;
    uint32_t at = 2;
    // Skips verse-1 streams: for verse 3, two terminated streams are passed.
    for (int v = 1; v < verse; ++v) {
        while (at < size && bytes[at] != 0) ++at;
        ++at;
    }
    return at < size ? bytes + at : nullptr;
}
