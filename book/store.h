// The chapter store: finds a chapter's compiled-in resource, checks its container and expands it.
// Nothing is cached; every call expands again and the caller owns (and frees) the result.
//
// Stored resource (all header numbers 16-bit big-endian):
//   0 payload length (= resource size - 6)   2 first chapter   4 last chapter   (ignored by the reader)
//   6 compressed size   8 expanded size   10 compressed data   then 4 zero bytes.
#pragma once
#include <cstdint>

// Chapter n is RCDATA 1000 + n; the table of contents is asked for as this number (resource 32767).
constexpr int32_t TocChapterNumber = 31767;
constexpr int32_t kChapterResourceBase = 1000;
constexpr uint32_t kResourceHeaderSize = 6;
constexpr uint32_t kCompressionHeaderSize = 4;
constexpr uint32_t kContainerTrailerSize = 4;
constexpr uint32_t kContainerOverhead = kResourceHeaderSize + kCompressionHeaderSize + kContainerTrailerSize;

enum StoreError : int32_t {
    StoreNotFound = 1,       // no RCDATA resource has the id
    StoreLoadFailed = 2,     // empty resource, bytes unavailable, or no memory for the output
    StoreBadContainer = 3,   // header sizes that do not fit the resource
    StoreBadBlock = 4,       // no data or an expanded size of 0
    StoreSizeMismatch = 5,   // the compressed data does not produce the expanded size ("UnCompress() buffer error!")
};

struct CompressedBlock {
    const uint8_t* Data;
    uint32_t CompressedSize;
    uint32_t ExpandedSize;
};

// The expanded chapter (or table of contents) followed by two zero bytes, or nullptr. On failure *error
// (when given) receives a StoreError; a chapter below 1 fails without a code. *outSize (when given)
// receives the size of the whole buffer, the two zero bytes included.
// While the scroll's letters are shown (book/scroll.h), a chapter comes in their form.
uint8_t* LoadChapter(int32_t chapter, int32_t* error, uint32_t* outSize = nullptr);
// The chapter (or resource) as stored, whatever is shown.
uint8_t* LoadStoredChapter(int32_t chapter, int32_t* error, uint32_t* outSize = nullptr);

// Expands one block into a new buffer of ExpandedSize + 2 bytes (the text, then zeros). Damaged data is
// refused with StoreSizeMismatch and the message box "UnCompress() buffer error!".
uint8_t* UnCompress(const CompressedBlock* block, int32_t* error);

// The token decoder under UnCompress. Writes exactly outSize bytes, but may scribble up to 32 bytes
// ahead of its position while more than that remains, so out must hold outSize bytes.
enum ExpandStatus {
    ExpandComplete,       // outSize bytes produced
    ExpandInputEnded,     // the input ran out first (also: a token cut off by the input's end)
    ExpandBadReference,   // a back-reference before the start of the output, or of distance 0
};
ExpandStatus ExpandPalmDoc(const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t outSize, uint32_t* consumed);

// Reads a stored resource's headers; false (with StoreBadContainer) when they disagree with its size.
bool ReadContainer(const uint8_t* bytes, uint32_t size, CompressedBlock* block, int32_t* error);
