// The wildcard pattern matcher: finds SearchPattern in one expanded chapter text.
#pragma once
#include <cstddef>
#include <cstdint>
#include "book/letter_pairs.h"
#include "text/fold.h"

// One record of a chapter text: where its style byte and its terminating zero lie.
struct RecordSpan {
    RecordSpan* Next;
    uint16_t RecordStart;
    uint16_t TextEnd;
};

// A pattern still being typed: empty, or wildcards only ("*", "?"). It finds nothing and is no error.
bool IsUnfinishedPattern(const uint8_t* pattern);

// The records of a chapter text in stream order (none when it begins with a zero byte). The entries
// lie in one block, in order, so they can also be taken as an array of *outCount entries.
RecordSpan* BuildRecordSpans(const uint8_t* text, size_t* outCount = nullptr);
void FreeRecordSpans(RecordSpan* list);

// Searches one record's text from `fromPosition` down to `lowerBound` for the `count` bytes of
// `pattern`. Returns the position of the match's highest byte, or -1; on a match writes its length in
// bytes (lowest to highest byte, both included) to *outLength when given.
int32_t MatchPattern(const uint8_t* text, int32_t lowerBound, const uint8_t* pattern, int count, int32_t fromPosition,
                     int32_t* outLength);

// Searches AppState.SearchPattern from startOffset: that record downward, then the following records
// whole. Returns the offset of the match's highest byte (0: not found) and its length in *outLength.
uint16_t FindInChapter(const uint8_t* text, uint16_t startOffset, int32_t* outLength);
// The same for a text whose first `size` bytes may be read (as LoadChapter reports it), which spares
// finding the stream's end first; positions from `size` on count as zero bytes.
uint16_t FindInChapterText(const uint8_t* text, uint32_t size, uint16_t startOffset, int32_t* outLength);

// Every match of a pattern (zero-terminated, as SearchPattern) in a text of `size` readable bytes, in
// the order find-next meets them from the chapter's start: records in stream order, each from its
// highest byte down, each search going on just below the match before. `visit` gets the offset of the
// match's highest byte and its length; returning false stops the search.
using MatchVisitor = bool (*)(void* context, uint16_t end, int32_t length);
void FindEveryMatch(const uint8_t* pattern, const uint8_t* text, uint32_t size, MatchVisitor visit, void* context);

// The letter pairs every match of a pattern (zero-terminated, as SearchPattern) holds: each two
// neighbouring pattern bytes that are both compared by their fold. A wildcard or a byte that folds to 0
// makes no pair with its neighbours; a pattern without pairs needs none, and no chapter is passed over.
LetterPairs PairsNeeded(const uint8_t* pattern);
// Whether chapter `chapter` may hold a match of a pattern that needs `needed`: always, without the book's
// pairs (BookLetterPairs() is null).
inline bool ChapterMayMatch(const LetterPairs* bookPairs, uint16_t chapter, const LetterPairs& needed) {
    return !bookPairs || HoldsPairs(bookPairs[chapter], needed);
}
