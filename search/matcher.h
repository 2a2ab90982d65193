// The wildcard pattern matcher: finds SearchPattern in one expanded chapter text.
#pragma once
#include <cstddef>
#include <cstdint>

// One record of a chapter text: where its style byte and its terminating zero lie.
struct RecordSpan {
    RecordSpan* Next;
    uint16_t RecordStart;
    uint16_t TextEnd;
};

// Codes compared by the matcher: the base letter of each code, 0 for codes that are stepped over.
extern const uint8_t FoldTable[256];
inline uint8_t FoldCode(uint8_t code) { return FoldTable[code]; }

// The records of a chapter text in stream order (none when it begins with a zero byte). The entries
// lie in one block, in order, so they can also be taken as an array of *outCount entries.
RecordSpan* BuildRecordSpans(const uint8_t* text, size_t* outCount = nullptr);
void FreeRecordSpans(RecordSpan* list);

// Searches one record's text from `fromPosition` down to `lowerBound` for the `count` bytes of
// `pattern`. Returns the position of the match's highest byte, or -1; on a match writes its length in
// bytes (lowest to highest byte, both included) to *outLength when given.
int32_t MatchPattern(const uint8_t* text, int32_t lowerBound, const uint8_t* pattern, int count,
                     int32_t fromPosition, int32_t* outLength);

// Searches AppState.SearchPattern from startOffset: that record downward, then the following records
// whole. Returns the offset of the match's highest byte (0: not found) and its length in *outLength.
uint16_t FindInChapter(const uint8_t* text, uint16_t startOffset, int32_t* outLength);
// The same for a text whose first `size` bytes may be read (as LoadChapter reports it), which spares
// finding the stream's end first; positions from `size` on count as zero bytes.
uint16_t FindInChapterText(const uint8_t* text, uint32_t size, uint16_t startOffset, int32_t* outLength);
