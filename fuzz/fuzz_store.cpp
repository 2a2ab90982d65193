// Damaged stored data must be refused without reading or writing outside any buffer (AddressSanitizer
// watches), and whatever expands must agree with a plain reading of the token table.
//   first byte even: the rest is compressed data; its first two bytes give the expanded size.
//   first byte odd:  the rest is a whole stored resource, loaded as chapter 1.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "book/store.h"
#include "platform/platform.h"

namespace {

int g_boxes = 0;
int CountBox(HWND, LPCWSTR, LPCWSTR, UINT) { return ++g_boxes, IDOK; }

// The reference: byte at a time, every read and write checked. Returns false for damaged data.
bool PlainExpand(const uint8_t* in, size_t inSize, std::vector<uint8_t>& out) {
    size_t i = 0;
    while (out.size() < out.capacity()) {
        if (i >= inSize) return false;
        uint8_t t = in[i++];
        if (t >= 1 && t <= 8) {
            for (int k = 0; k < t && out.size() < out.capacity(); ++k) {
                if (i >= inSize) return false;
                out.push_back(in[i++]);
            }
        } else if (t < 0x80) {
            out.push_back(t);
        } else if (t >= 0xC0) {
            out.push_back(' ');
            if (out.size() < out.capacity()) out.push_back(t ^ 0x80);
        } else {
            if (i >= inSize) return false;
            uint32_t w = uint32_t(t) << 8 | in[i++];
            size_t d = (w & 0x3FFF) >> 3;
            if (d == 0 || d > out.size()) return false;
            for (uint32_t k = 0; k < (w & 7) + 3 && out.size() < out.capacity(); ++k)
                out.push_back(out[out.size() - d]);
        }
    }
    return true;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const DriverHooks hooks{nullptr, CountBox, nullptr, nullptr, nullptr};
    SetDriverHooks(&hooks);
    if (size < 1) return 0;
    // Exactly sized copies, so any read past the input is caught.
    std::vector<uint8_t> body(data + 1, data + size);
    g_boxes = 0;
    int32_t error = 0;
    if ((data[0] & 1) == 0) {
        if (body.size() < 2) return 0;
        uint32_t expanded = uint32_t(body[0]) << 8 | body[1];
        auto* in = static_cast<uint8_t*>(malloc(std::max<size_t>(body.size() - 2, 1)));
        memcpy(in, body.data() + 2, body.size() - 2);
        CompressedBlock block{in, uint32_t(body.size() - 2), expanded};
        uint8_t* out = UnCompress(&block, &error);
        std::vector<uint8_t> reference;
        reference.reserve(expanded);
        bool sound = expanded > 0 && PlainExpand(in, body.size() - 2, reference);
        if (sound != (out != nullptr)) abort();
        if (out && (memcmp(out, reference.data(), expanded) != 0 || out[expanded] != 0)) abort();
        if (!out && expanded > 0 && (error != StoreSizeMismatch || g_boxes != 1)) abort();
        free(out);
        free(in);
    } else {
        auto* resource = static_cast<uint8_t*>(malloc(std::max<size_t>(body.size(), 1)));
        if (!body.empty()) memcpy(resource, body.data(), body.size());   // an empty vector's data() may be null
        const ResourceEntry table[] = {{uint16_t(RT_RCDATA), 1001, resource, uint32_t(body.size())}};
        OverrideResourceTables(table, 1);
        uint8_t* out = LoadChapter(1, &error);
        OverrideResourceTables(nullptr, 0);
        if (!out && (error < StoreNotFound || error > StoreSizeMismatch)) abort();
        free(out);
        free(resource);
    }
    return 0;
}
