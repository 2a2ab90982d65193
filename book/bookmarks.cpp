// Bookmarks: the list in AppState, its registry value, the Bookmark command and the outline's section.
#include "book/bookmarks.h"
#include "core/strings.h"
#include <bit>
#include <cstdlib>
#include <cstring>
#include "core/settings.h"
#include "book/outline.h"

static const WCHAR* const kBookmarksValue = u"Bookmarks";
// Elements of a list; kept below 0xFFFF so the count and the terminator fit 16 bits after one more add.
constexpr uint32_t kMaxBookmarks = 0xFFFE;
constexpr uint8_t kBookmarkHeaderStyle = 0xC1;   // shown, expanded, variant 1
constexpr uint8_t kBookmarkEntryStyle = 0x81;    // shown, variant 1
static const uint8_t kBookmarkHeaderText[] = {0x6A, 0x69, 0x79, 0x75, 0};

void TakeStoredBookmarks(const uint8_t* bytes, uint32_t size) {
    uint32_t whole = bytes ? size / 2 : 0;
    uint32_t count = 0;
    while (count < whole && count < kMaxBookmarks && (bytes[2 * count] | bytes[2 * count + 1]) != 0) ++count;
    uint16_t* list = nullptr;
    if (bytes) {
        list = static_cast<uint16_t*>(SafeAlloc((count + 1) * sizeof(uint16_t)));
        if (!list) count = 0;
    }
    for (uint32_t i = 0; list && i < count; ++i) list[i] = uint16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    if (list) list[count] = 0;
    free(AppState.BookmarkList);
    AppState.BookmarkList = list;
    AppState.BookmarkCount = uint16_t(count);
}

void LoadBookmarks() {
    uint32_t size = 0;
    uint8_t* bytes = ReadBinarySettingSized(kBookmarksValue, nullptr, &size);
    TakeStoredBookmarks(bytes, size);
    free(bytes);
}

void SaveBookmarks() {
    // The value is the list's little-endian elements and the 0 after them.
    static_assert(std::endian::native == std::endian::little);
    static const uint16_t none = 0;
    const uint16_t* list = AppState.BookmarkList ? AppState.BookmarkList : &none;
    uint32_t count = AppState.BookmarkList ? AppState.BookmarkCount : 0;
    WriteBinarySetting(kBookmarksValue, reinterpret_cast<const uint8_t*>(list), (count + 1) * 2);
}

void FreeBookmarks() {
    free(AppState.BookmarkList);
    AppState.BookmarkList = nullptr;
    AppState.BookmarkCount = 0;
}

int IsBookmarked() {
    const uint16_t* list = AppState.BookmarkList;
    if (!list) return 0;
    for (; *list; ++list)
        if (*list == AppState.CurrentChapter) return 1;
    return 0;
}

void AddBookmark() {
    // 0 ends the list, so it cannot be stored in it.
    if (AppState.CurrentChapter == 0 || IsBookmarked() || AppState.BookmarkCount > kMaxBookmarks) return;
    uint32_t count = AppState.BookmarkCount;
    auto* list = static_cast<uint16_t*>(malloc((count + 2) * sizeof(uint16_t)));
    if (!list) return;
    if (count) memcpy(list, AppState.BookmarkList, count * sizeof(uint16_t));
    free(AppState.BookmarkList);
    list[count] = AppState.CurrentChapter;
    list[count + 1] = 0;
    AppState.BookmarkList = list;
    AppState.BookmarkCount = uint16_t(count + 1);
}

void RemoveBookmark() {
    uint16_t* list = AppState.BookmarkList;
    if (!list) return;
    uint16_t* kept = list;
    for (const uint16_t* p = list; *p; ++p) {
        if (*p == AppState.CurrentChapter) --AppState.BookmarkCount;
        else *kept++ = *p;
    }
    *kept = 0;
}

void ToggleBookmark(bool isBookmarked) {
    if (!isBookmarked) {
        AddBookmark();
        return;
    }
    if (AppState.BookmarkPrompt & 1) {
        RemoveBookmark();
        return;
    }
    // Cancel removes and stops asking, so Escape and the close box must not be Cancel: they keep it.
    int answer = MessageBoxW(AppState.MainWindow, UiText(IdsRemoveBookmark), UiText(IdsBookmarkCaption),
                             MB_YESNOCANCEL | MB_ESCAPENO);
    if (answer == IDCANCEL) AppState.BookmarkPrompt |= 1;
    if (answer == IDYES || answer == IDCANCEL) RemoveBookmark();
}

// Bytes of a stream's records, up to (not including) the record whose style byte is 0.
static size_t TocRecordsSize(const uint8_t* stream) {
    const uint8_t* r = stream;
    while (!IsTocEnd(r)) r = NextTocRecord(r);
    return size_t(r - stream);
}

// A bookmark's record: the chapter's entry in the table of contents and the name of its book.
struct BookmarkSource {
    const uint8_t* entry;   // null when the chapter has no entry
    const uint8_t* book;    // the text of the level-1 header above the entry, or null
};

static bool IsBookHeader(const uint8_t* record) {
    return (TocEntryWord(record) & TocSection) && TocIndentLevel(record) == 1;
}

static BookmarkSource FindChapterRecord(const uint8_t* stream, uint16_t chapter) {
    BookmarkSource found{nullptr, nullptr};
    if (!stream) return found;
    const uint16_t word = uint16_t(chapter | TocChapter);
    for (const uint8_t* r = stream; !IsTocEnd(r); r = NextTocRecord(r)) {
        if (IsBookHeader(r)) found.book = TocText(r);
        if (TocEntryWord(r) == word) {
            found.entry = r;
            return found;
        }
    }
    return BookmarkSource{nullptr, nullptr};
}

static size_t TextLength(const uint8_t* text) { return text ? strlen(reinterpret_cast<const char*>(text)) : 0; }

// Bytes of a bookmark's record: its text is the entry's and, when there is one, a space and the book's name.
static size_t BookmarkRecordSize(const BookmarkSource& source) {
    return TocRecordOverhead + TextLength(TocText(source.entry)) + (source.book ? 1 + TextLength(source.book) : 0);
}

// Texts are stored in display order, leftmost first: the book's name, read first, goes last.
static uint8_t* PutBookmarkRecord(uint8_t* out, const BookmarkSource& source) {
    const uint16_t word = TocEntryWord(source.entry);
    out[0] = uint8_t(word & 0xFF);
    out[1] = uint8_t(word >> 8);
    out[2] = kBookmarkEntryStyle;
    out[3] = 2;
    uint8_t* text = out + 4;
    const size_t entryLength = TextLength(TocText(source.entry));
    memcpy(text, TocText(source.entry), entryLength);
    text += entryLength;
    if (source.book) {
        *text++ = ' ';
        const size_t bookLength = TextLength(source.book);
        memcpy(text, source.book, bookLength);
        text += bookLength;
    }
    *text++ = 0;
    return text;
}

static uint8_t* PutRecord(uint8_t* out, uint16_t word, uint8_t style, uint8_t level, const uint8_t* text) {
    size_t length = strlen(reinterpret_cast<const char*>(text));
    out[0] = uint8_t(word & 0xFF);
    out[1] = uint8_t(word >> 8);
    out[2] = style;
    out[3] = level;
    memcpy(out + 4, text, length + 1);
    return out + length + TocRecordOverhead;
}

uint8_t* MergeBookmarksIntoToc(uint8_t* stream) {
    const uint16_t* list = AppState.BookmarkList;
    if (!list || AppState.BookmarkCount == 0) return stream;

    size_t sectionSize = sizeof kBookmarkHeaderText + 4;
    for (const uint16_t* b = list; *b; ++b)
        if (BookmarkSource source = FindChapterRecord(stream, *b); source.entry)
            sectionSize += BookmarkRecordSize(source);
    size_t streamSize = stream ? TocRecordsSize(stream) : 0;
    size_t total = sectionSize + streamSize + TocRecordOverhead;
    // Outline lines address the stream with 16-bit offsets: a larger stream is shown without bookmarks,
    // as when it cannot be allocated.
    if (total > 0xFFFF) return stream;
    auto* merged = static_cast<uint8_t*>(malloc(total));
    if (!merged) return stream;

    uint8_t* out = PutRecord(merged, TocSection | BookmarksSectionId, kBookmarkHeaderStyle, 1, kBookmarkHeaderText);
    for (const uint16_t* b = list; *b; ++b)
        if (BookmarkSource source = FindChapterRecord(stream, *b); source.entry) out = PutBookmarkRecord(out, source);
    if (streamSize) memcpy(out, stream, streamSize);
    memset(out + streamSize, 0, TocRecordOverhead);
    free(stream);
    return merged;
}
