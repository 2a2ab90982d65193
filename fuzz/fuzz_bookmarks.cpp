// Any bytes as a stored "Bookmarks" value: reading it and every walk of the list afterwards (lookup, add,
// remove, the outline's section) must stay within what was read.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "core/state.h"
#include "book/bookmarks.h"

// A small table of contents: one section with the entries of chapters 1 to 3.
static uint8_t* SmallToc() {
    static const uint8_t records[] = {
        0x01, 0x80, 0x8C, 1, 'a',  'b',  0,    0x01, 0x40, 0x01, 2, 'c', 0, 0x02, 0x40, 0x01,
        2,    'd',  'e',  0, 0x03, 0x40, 0x01, 2,    'f',  0,    0, 0,   0, 0,    0,
    };
    auto* toc = static_cast<uint8_t*>(malloc(sizeof records));
    memcpy(toc, records, sizeof records);
    return toc;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TakeStoredBookmarks(data, uint32_t(size));
    AppState.CurrentChapter = size >= 2 ? uint16_t(data[0] | data[1] << 8) : 2;
    IsBookmarked();
    free(MergeBookmarksIntoToc(SmallToc()));
    AddBookmark();
    free(MergeBookmarksIntoToc(nullptr));
    RemoveBookmark();
    AppState.CurrentChapter = 3;
    AddBookmark();
    free(MergeBookmarksIntoToc(SmallToc()));
    FreeBookmarks();
    return 0;
}
