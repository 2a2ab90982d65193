// The chapter store: container checks, expansion and its refusal of damaged data.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "book/store.h"
#include "platform/platform.h"
#include "resources/tables.h"
#include "support.h"

namespace {

// Records every message box instead of showing it.
class StoreTest : public testing::Test {
protected:
    // SetUp clears the record only once per test, so a test that loads several times clears it
    // again itself. The hook table is static, so the pointer handed over stays valid after SetUp
    // returns; only its second slot is filled, with RecordBox.
    void SetUp() override {
        RecordedBoxes.clear();
        static const DriverHooks hooks{nullptr, RecordBox, nullptr, nullptr, nullptr, nullptr};
        SetDriverHooks(&hooks);
    }
    // Undoes both things tests install, the hooks and any table given to OverrideResourceTables,
    // so one test's resource entries never reach the next.
    void TearDown() override {
        SetDriverHooks(nullptr);
        OverrideResourceTables(nullptr, 0);
    }
};

// The single box a refused expansion must show: no owner, no caption, an OK button. A failed
// ASSERT here returns only from this helper, and the calling test goes on.
void ExpectDamagedMessage() {
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].text, u"UnCompress() buffer error!");
    EXPECT_EQ(RecordedBoxes[0].owner, nullptr);
    EXPECT_FALSE(RecordedBoxes[0].captionGiven);
    EXPECT_EQ(RecordedBoxes[0].type, MB_OK);
}

// Packs a two-byte back-reference: top bit set, distance in bits 3 to 13, length minus 3 in the
// low three bits. Length must be 3..10 and distance at most 2047. Ref(2, 7) gives 0x8000 | 16 | 4
// = 0x8014, the bytes {0x80, 0x14}.
std::vector<uint8_t> Ref(uint32_t distance, uint32_t length) {
    uint32_t w = 0x8000 | distance << 3 | (length - 3);
    return {uint8_t(w >> 8), uint8_t(w)};
}

// Joins the parts in the order given, so a literal prefix can come before a reference to it.
std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A stored resource around compressed data, with the sizes overridable to damage it.
std::vector<uint8_t> Container(const std::vector<uint8_t>& data, uint32_t expanded) {
    // Header, data, then four zero bytes. For two data bytes the resource is 16 bytes long and its
    // payload field says 10.
    uint32_t payload = uint32_t(data.size()) + 8;
    // Big-endian fields: payload length, a first and a last number (both 7 here, the slot
    // LoadChapterChecksTheContainer loads), the compressed size, then the expanded size.
    const uint8_t head[10] = {
        uint8_t(payload >> 8),  uint8_t(payload), 0, 7, 0, 7, uint8_t(data.size() >> 8), uint8_t(data.size()),
        uint8_t(expanded >> 8), uint8_t(expanded)};
    // Sized once and written in place: GCC 12 at -O3 warns falsely on an insert after a list's elements.
    std::vector<uint8_t> r(sizeof head + data.size() + 4, 0);
    memcpy(r.data(), head, sizeof head);
    // Skipped for empty data, whose data() may be null; memcpy from null is undefined even for
    // zero bytes.
    if (!data.empty()) memcpy(r.data() + sizeof head, data.data(), data.size());
    return r;
}

struct ExpandCase {
    const char* name;
    std::vector<uint8_t> data;
    uint32_t expanded;
    std::string result;   // expected text; empty: refused with StoreSizeMismatch and the message
};

}   // namespace

TEST_F(StoreTest, UnCompressTokensAndTheirEnds) {
    // Token kinds, as the plain reader below decodes them: 0x00 and 0x09..0x7F are one byte each;
    // 1..8 copy that many following bytes; 0xC0..0xFF give a space and the byte XOR 0x80 (0xE2
    // gives " b"); 0x80..0xBF start a two-byte reference.
    const std::vector<ExpandCase> cases = {
        {"zero byte and plain bytes", {0x00, 'a', 0x7F, 0x09}, 4, std::string("\0a\x7F\x09", 4)},
        {"literal run carries any byte",
         {0x03, 0x80, 0x01, 0xFF, 'z'},
         4,
         "\x80\x01\xFF"
         "z"},
        {"space pair", {'a', 0xE2}, 3, "a b"},
        {"distance 1 repeats the previous byte", Cat({{'x'}, Ref(1, 5)}), 6, "xxxxxx"},
        {"distance 2 repeats a pair", Cat({{'a', 'b'}, Ref(2, 7)}), 9, "ababababa"},
        {"longest reference", Cat({{0x04, 'a', 'b', 'c', 'd'}, Ref(4, 10)}), 14, "abcdabcdabcdab"},
        {"reference cut at the expanded size", Cat({{'p', 'q'}, Ref(2, 10)}), 5, "pqpqp"},
        {"literal run cut at the expanded size", {0x05, 'a', 'b', 'c', 'd', 'e'}, 3, "abc"},
        {"cut literal run needs no more input", {0x05, 'a', 'b'}, 2, "ab"},
        {"space pair at the last free position writes only the space", {'a', 0xE2}, 2, "a "},
        {"input left over is ignored", {'a', 'b', 'c'}, 2, "ab"},
        {"input runs out", {'a', 'b'}, 5, ""},
        {"literal run past the input's end", {0x05, 'a', 'b'}, 6, ""},
        {"reference cut off by the input's end", {'a', 'b', 0x80}, 5, ""},
        {"reference before the output's start", Cat({{'a'}, Ref(2, 3)}), 4, ""},
        {"reference at the very start", Ref(1, 3), 3, ""},
        {"reference of distance 0", Cat({{'a', 'b'}, Ref(0, 3)}), 5, ""},
    };
    for (const ExpandCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedBoxes.clear();
        // The fields are the data, its compressed size, and the size to expand to.
        CompressedBlock block{c.data.data(), uint32_t(c.data.size()), c.expanded};
        // -1 is a value UnCompress is not expected to set, so success must leave it untouched.
        int32_t error = -1;
        uint8_t* out = UnCompress(&block, &error);
        if (c.result.empty()) {
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(error, StoreSizeMismatch);
            ExpectDamagedMessage();
        } else {
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(out), c.expanded), c.result);
            // The output holds one byte more than the expanded size, a terminating zero.
            EXPECT_EQ(out[c.expanded], 0);
            EXPECT_EQ(error, -1);
            EXPECT_TRUE(RecordedBoxes.empty());
        }
        // Refused cases return null, and free(nullptr) does nothing.
        free(out);
    }
}

TEST_F(StoreTest, UnCompressRefusesAMissingBlockSilently) {
    const uint8_t data[] = {'a'};
    // noData claims one byte behind a null pointer; empty has data but asks for zero bytes.
    CompressedBlock noData{nullptr, 1, 1}, empty{data, 1, 0};
    const CompressedBlock* blocks[] = {nullptr, &noData, &empty};
    for (const CompressedBlock* block : blocks) {
        int32_t error = 0;
        EXPECT_EQ(UnCompress(block, &error), nullptr);
        EXPECT_EQ(error, StoreBadBlock);
    }
    EXPECT_TRUE(RecordedBoxes.empty());
}

// The decoder's fast path (long inputs) against a byte-at-a-time reading of the token table, on random
// token streams that use every token kind, distances near the copy widths and references into fresh output.
TEST(Expand, FastPathMatchesThePlainReading) {
    // Fixed seed: every run decodes the same 200 streams, so a failing round can be reproduced.
    std::mt19937 random(7);
    // Reference decoder. It writes one byte at a time, so a reference shorter than its length
    // repeats itself: after "x", distance 1 length 5 adds "xxxxx".
    auto plain = [](const std::vector<uint8_t>& in, uint32_t size) {
        std::string out;
        for (size_t i = 0; i < in.size() && out.size() < size;) {
            uint8_t t = in[i++];
            if (t >= 1 && t <= 8)
                for (int k = 0; k < t && out.size() < size; ++k) out += char(in[i++]);
            else if (t >= 0xC0) {
                out += ' ';
                // The second byte of a space pair is written only if room is left, matching the
                // "last free position" case above.
                if (out.size() < size) out += char(t ^ 0x80);
            } else if (t >= 0x80) {
                uint32_t w = uint32_t(t) << 8 | in[i++];
                // Masking with 0x3FFF drops the top bit before the shift, leaving the 11-bit
                // distance.
                uint32_t d = (w & 0x3FFF) >> 3;
                for (uint32_t k = 0; k < (w & 7) + 3 && out.size() < size; ++k) out += out[out.size() - d];
            } else out += char(t);
        }
        return out;
    };
    for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> in;
        uint32_t produced = 0;
        // Tokens are added until at least 3000 output bytes are promised. The last token may
        // overshoot, and produced counts that too.
        while (produced < 3000) {
            switch (random() % 5) {
            case 0:
                // 0x09 + 0..0x76 covers 0x09..0x7F, the single-byte literals and no run counts.
                in.push_back(uint8_t(0x09 + random() % 0x77));
                produced += 1;
                break;
            case 1:
                in.push_back(uint8_t(0xC0 + random() % 0x40));
                produced += 2;
                break;
            case 2: {
                uint8_t n = uint8_t(1 + random() % 8);
                in.push_back(n);
                for (int k = 0; k < n; ++k) in.push_back(uint8_t(random()));
                produced += n;
                break;
            }
            default: {
                // A reference needs at least one earlier byte, so an empty stream takes another
                // draw instead.
                if (produced == 0) break;
                // Capped at the output so far and at 2047, the widest distance Ref's 11 bits hold.
                uint32_t far = std::min<uint32_t>(produced, 2047);
                // Half the references use distances 1..17, overlapping or near the copy widths;
                // the rest reach anywhere back to far.
                uint32_t d = random() % 2 ? 1 + random() % std::min<uint32_t>(far, 17) : 1 + random() % far;
                uint32_t len = 3 + random() % 8;
                auto r = Ref(d, len);
                in.insert(in.end(), r.begin(), r.end());
                produced += len;
            }
            }
        }
        std::string expected = plain(in, produced);
        // Exactly the promised size, with no slack, so any write past the end shows up in the
        // comparison.
        std::vector<uint8_t> out(produced);
        uint32_t consumed = 0;
        ASSERT_EQ(ExpandPalmDoc(in.data(), uint32_t(in.size()), out.data(), produced, &consumed), ExpandComplete);
        EXPECT_EQ(consumed, in.size());
        ASSERT_EQ(std::string(out.begin(), out.end()), expected) << "round " << round;
    }
}

TEST_F(StoreTest, LoadChapterChecksTheContainer) {
    // Two data bytes, expanding to "a b". Each copy below damages one field.
    const std::vector<uint8_t> good = Container({'a', 0xE2}, 3);
    std::vector<uint8_t> payloadTooSmall = good, payloadTooLarge = good, payloadTiny = good, noData = good,
                         dataPastEnd = good, noExpanded = good, runsOut = good;
    payloadTooSmall[1] -= 1;
    payloadTooLarge[1] += 1;
    // Replaces the whole resource: ten bytes with a payload field of 4.
    payloadTiny = {0, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    noData[7] = 0;
    // Seven compressed bytes claimed where the 16-byte resource holds only two after its header.
    dataPastEnd[7] = 7;
    // The container still passes; UnCompress refuses the block, so the code is StoreBadBlock and
    // no box is shown.
    noExpanded[9] = 0;
    // Only 3 bytes come out of the data against 9 asked for, the one case that shows the
    // damaged-data box.
    runsOut[9] = 9;
    const std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 8);
    struct Case {
        const char* name;
        const std::vector<uint8_t>* bytes;
        int32_t error;   // 0: loads
    } cases[] = {
        {"well formed", &good, 0},
        {"payload length below the resource", &payloadTooSmall, StoreBadContainer},
        {"payload length past the resource", &payloadTooLarge, StoreBadContainer},
        {"payload length below 5", &payloadTiny, StoreBadContainer},
        {"shorter than its headers", &headerOnly, StoreBadContainer},
        {"compressed size 0", &noData, StoreBadContainer},
        {"compressed data past the resource", &dataPastEnd, StoreBadContainer},
        {"expanded size 0", &noExpanded, StoreBadBlock},
        {"data runs out", &runsOut, StoreSizeMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedBoxes.clear();
        // Chapter n is looked up as RCDATA id 1000 + n, hence 1007 for LoadChapter(7).
        const ResourceEntry table[] = {{uint16_t(RT_RCDATA), 1007, c.bytes->data(), uint32_t(c.bytes->size())}};
        OverrideResourceTables(table, 1);
        int32_t error = 0;
        uint8_t* text = LoadChapter(7, &error);
        EXPECT_EQ(error, c.error);
        // Only a size mismatch during expansion shows a box; container faults fail silently.
        EXPECT_EQ(RecordedBoxes.size(), c.error == StoreSizeMismatch ? 1u : 0u);
        if (c.error == 0) {
            ASSERT_NE(text, nullptr);
            // Four bytes compared, to include the terminating zero.
            EXPECT_EQ(std::string(reinterpret_cast<char*>(text), 4), std::string("a b\0", 4));
        } else {
            EXPECT_EQ(text, nullptr);
        }
        free(text);
    }
}

TEST_F(StoreTest, LoadChapterFindsResourcesByNumber) {
    const std::vector<uint8_t> chapter = Container({'c'}, 1), toc = Container({'t'}, 1);
    const ResourceEntry table[] = {
        {uint16_t(RT_RCDATA), 1001, chapter.data(), uint32_t(chapter.size())},
        {uint16_t(RT_RCDATA), 32767, toc.data(), uint32_t(toc.size())},
        {uint16_t(RT_DIALOG), 1002, chapter.data(), uint32_t(chapter.size())},
        {uint16_t(RT_RCDATA), 1003, chapter.data(), 0},
    };
    OverrideResourceTables(table, 4);
    // 42 is a value LoadChapter is not expected to set, so an untouched code can be seen.
    int32_t error = 42;
    EXPECT_EQ(LoadChapter(0, &error), nullptr);
    EXPECT_EQ(LoadChapter(-5, &error), nullptr);
    EXPECT_EQ(error, 42) << "a chapter below 1 sets no code";
    // Looks for id 2002, which is absent.
    EXPECT_EQ(LoadChapter(1002, &error), nullptr);
    EXPECT_EQ(error, StoreNotFound);
    EXPECT_EQ(LoadChapter(2, &error), nullptr) << "only RCDATA resources are chapters";
    EXPECT_EQ(error, StoreNotFound);
    // Id 1003 exists but has size 0, which gives StoreLoadFailed rather than StoreNotFound.
    EXPECT_EQ(LoadChapter(3, &error), nullptr);
    EXPECT_EQ(error, StoreLoadFailed);
    EXPECT_EQ(LoadChapter(188, nullptr), nullptr) << "the error pointer is optional";
    // TocChapterNumber is found in the entry with id 32767.
    for (auto [number, expected] : {std::pair{1, 'c'}, std::pair{TocChapterNumber, 't'}}) {
        uint8_t* text = LoadChapter(number, nullptr);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text[0], expected);
        EXPECT_EQ(text[1], 0);
        free(text);
    }
}

// Every compiled-in resource: a sound container, and data that expands to exactly its expanded size
// using exactly its compressed size.
TEST_F(StoreTest, EveryStoredResourceExpandsExactly) {
    // the chapters, the table of contents, the side tables of divisions, of letter pairs and of the
    // scroll's written forms, and each chapter's cantillation marks
    ASSERT_EQ(kBookResourceCount, 378u);
    // Slots: chapters 1001..1187 take 0..186, tables 32767 down to 32764 take 187..190, marks
    // 2001..2187 take 191..377. That is 187 + 4 + 187 = 378, and with no slot set twice every slot
    // is filled once.
    std::vector<bool> seen(378, false);
    for (size_t k = 0; k < kBookResourceCount; ++k) {
        const ResourceEntry& r = kBookResources[k];
        SCOPED_TRACE(r.id);
        ASSERT_EQ(r.type, RT_RCDATA);
        const bool table = r.id >= 32764 && r.id <= 32767, marks = r.id >= 2001 && r.id <= 2187;
        ASSERT_TRUE((r.id >= 1001 && r.id <= 1187) || table || marks);
        size_t slot = table ? size_t(187 + 32767 - r.id) : marks ? size_t(191 + r.id - 2001) : size_t(r.id - 1001);
        EXPECT_FALSE(seen[slot]);
        seen[slot] = true;
        auto* bytes = static_cast<const uint8_t*>(r.data);
        CompressedBlock block{};
        ASSERT_TRUE(ReadContainer(bytes, r.size, &block, nullptr));
        EXPECT_EQ(block.CompressedSize + kContainerOverhead, r.size) << "no room left after the trailer";
        // Big-endian numbers in bytes 2..5: a chapter or marks resource names its own number in
        // both, and the tables span 1 to 255.
        uint16_t first = uint16_t(bytes[2] << 8 | bytes[3]), last = uint16_t(bytes[4] << 8 | bytes[5]);
        EXPECT_EQ(first, table ? 1 : r.id - (marks ? 2000 : 1000));
        EXPECT_EQ(last, table ? 255 : r.id - (marks ? 2000 : 1000));
        std::vector<uint8_t> out(block.ExpandedSize);
        uint32_t consumed = 0;
        ASSERT_EQ(ExpandPalmDoc(block.Data, block.CompressedSize, out.data(), block.ExpandedSize, &consumed),
                  ExpandComplete);
        EXPECT_EQ(consumed, block.CompressedSize);
        // The resource loaded again through the public path must match the direct expansion, with
        // a terminating zero; marks 2001 are chapter 1001 here.
        uint8_t* loaded = LoadChapter(r.id - 1000, nullptr);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(memcmp(loaded, out.data(), out.size()), 0);
        EXPECT_EQ(loaded[block.ExpandedSize], 0);
        free(loaded);
    }
    // Not a single resource, loaded either way, showed a box.
    EXPECT_TRUE(RecordedBoxes.empty());
}
