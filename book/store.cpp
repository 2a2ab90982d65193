// Chapter store: compiled-in resources read in place, expanded with the PalmDoc byte scheme.
#include "book/store.h"
#include "book/scroll.h"
#include "core/strings.h"
#include <bit>
#include <cstdlib>
#include <cstring>
#include "core/state.h"

static void SetError(int32_t* error, StoreError code) {
    if (error) *error = code;
}

static uint16_t ReadBigEndian16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

bool ReadContainer(const uint8_t* bytes, uint32_t size, CompressedBlock* block, int32_t* error) {
    // The headers must lie inside the resource, the payload length must describe it, and the data
    // must end before it does: otherwise expansion would read past the resource.
    if (size < kResourceHeaderSize + kCompressionHeaderSize) return SetError(error, StoreBadContainer), false;
    uint32_t payload = ReadBigEndian16(bytes);
    if (payload < 5 || payload != size - kResourceHeaderSize) return SetError(error, StoreBadContainer), false;
    uint32_t compressed = ReadBigEndian16(bytes + 6);
    if (compressed == 0 || compressed > payload - kCompressionHeaderSize)
        return SetError(error, StoreBadContainer), false;
    block->Data = bytes + kResourceHeaderSize + kCompressionHeaderSize;
    block->CompressedSize = compressed;
    block->ExpandedSize = ReadBigEndian16(bytes + 8);
    return true;
}

uint8_t* LoadStoredChapter(int32_t chapter, int32_t* error, uint32_t* outSize) {
    if (chapter < 1) return nullptr;
    uint32_t id = (uint32_t(chapter) + kChapterResourceBase) & 0xFFFF;
    HRSRC resource = FindResourceW(AppState.Instance, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(RT_RCDATA));
    if (!resource) return SetError(error, StoreNotFound), nullptr;
    DWORD size = SizeofResource(AppState.Instance, resource);
    auto* bytes = static_cast<const uint8_t*>(LoadResource(AppState.Instance, resource));
    if (size == 0 || !bytes) return SetError(error, StoreLoadFailed), nullptr;
    CompressedBlock block;
    if (!ReadContainer(bytes, size, &block, error)) return nullptr;
    uint8_t* text = UnCompress(&block, error);
    if (text && outSize) *outSize = block.ExpandedSize + 2;
    return text;
}

uint8_t* LoadChapter(int32_t chapter, int32_t* error, uint32_t* outSize) {
    uint8_t* text = LoadStoredChapter(chapter, error, outSize);
    // Every reader of a chapter (the page, copy, search) sees what is shown: with the points hidden, the
    // scroll's letters.
    if (text && chapter <= kChapterCount && ScrollShown()) {
        uint8_t* scroll = ScrollChapter(text, chapter, BookScrollLayer(), outSize);
        free(text);
        if (!scroll) SetError(error, StoreLoadFailed);
        return scroll;
    }
    return text;
}

uint8_t* UnCompress(const CompressedBlock* block, int32_t* error) {
    if (!block || !block->Data || block->ExpandedSize == 0) return SetError(error, StoreBadBlock), nullptr;
    auto* out = static_cast<uint8_t*>(malloc(size_t(block->ExpandedSize) + 2));
    if (!out) return SetError(error, StoreLoadFailed), nullptr;
    uint32_t consumed = 0;
    if (ExpandPalmDoc(block->Data, block->CompressedSize, out, block->ExpandedSize, &consumed) != ExpandComplete) {
        free(out);
        MessageBoxW(nullptr, UiText(IdsUncompressError), nullptr, MB_OK);
        return SetError(error, StoreSizeMismatch), nullptr;
    }
    out[block->ExpandedSize] = 0;
    out[block->ExpandedSize + 1] = 0;
    return out;
}

// Token bytes: 0x00 and 0x09..0x7F stand for themselves; 0x01..0x08 start a run of that many literal
// bytes; 0x80..0xBF start a two-byte back-reference (distance 1..2047 in bits 3..13, length 3..10 in
// bits 0..2); 0xC0..0xFF are a space followed by the byte XOR 0x80.

// Bytes that are not single-byte literals (0x00..0x08 and 0x80..0xFF), one high bit per byte.
static inline uint64_t TokenStarts(uint64_t w) { return (w | ~(w + 0x7777777777777777ULL)) & 0x8080808080808080ULL; }

static inline void Copy8(uint8_t* to, const uint8_t* from) { memcpy(to, from, 8); }

ExpandStatus ExpandPalmDoc(const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t outSize, uint32_t* consumed) {
    uint32_t i = 0;
    uint32_t o = 0;
    // Far from both ends no token can reach past either buffer (a step reads at most 16 input bytes and
    // writes at most 24 output bytes), so the checks of the careful loop below are not needed here.
    if constexpr (std::endian::native == std::endian::little) {
        while (inSize >= 16 && i <= inSize - 16 && outSize >= 32 && o <= outSize - 32) {
            uint64_t w;
            memcpy(&w, in + i, 8);
            Copy8(out + o, in + i);
            uint64_t starts = TokenStarts(w);
            if (starts == 0) {
                i += 8;
                o += 8;
                continue;
            }
            uint32_t plain = uint32_t(std::countr_zero(starts)) >> 3;
            i += plain;
            o += plain;
            uint8_t t = in[i++];
            if (t >= 0xC0) {
                out[o] = ' ';
                out[o + 1] = uint8_t(t ^ 0x80);
                o += 2;
            } else if (t >= 0x80) {
                uint32_t word = uint32_t(t) << 8 | in[i++];
                uint32_t distance = (word & 0x3FFF) >> 3;
                uint32_t length = (word & 7) + 3;
                if (distance == 0 || distance > o) return *consumed = i, ExpandBadReference;
                uint8_t* to = out + o;
                const uint8_t* from = to - distance;
                if (distance >= 8) {   // each 8-byte step reads only bytes already written
                    Copy8(to, from);
                    Copy8(to + 8, from + 8);
                } else {
                    for (uint32_t k = 0; k < length; ++k) to[k] = from[k];
                }
                o += length;
            } else if (t == 0) {
                out[o++] = 0;
            } else {
                Copy8(out + o, in + i);
                i += t;
                o += t;
            }
        }
    }
    while (o < outSize) {
        if (i >= inSize) return *consumed = i, ExpandInputEnded;
        uint8_t t = in[i++];
        if (t == 0 || (t >= 0x09 && t < 0x80)) {
            out[o++] = t;
        } else if (t <= 0x08) {
            for (uint32_t k = 0; k < t && o < outSize; ++k) {
                if (i >= inSize) return *consumed = i, ExpandInputEnded;
                out[o++] = in[i++];
            }
        } else if (t < 0xC0) {
            if (i >= inSize) return *consumed = i, ExpandInputEnded;
            uint32_t word = uint32_t(t) << 8 | in[i++];
            uint32_t distance = (word & 0x3FFF) >> 3;
            uint32_t length = (word & 7) + 3;
            if (distance == 0 || distance > o) return *consumed = i, ExpandBadReference;
            for (uint32_t k = 0; k < length && o < outSize; ++k, ++o) out[o] = out[o - distance];
        } else {
            out[o++] = ' ';
            if (o < outSize) out[o++] = uint8_t(t ^ 0x80);
        }
    }
    *consumed = i;
    return ExpandComplete;
}
