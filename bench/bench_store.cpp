// Expanding the whole stored book: our decoder against a plain byte-at-a-time reading of the token table,
// and the compiler's compressed size against a plain greedy longest-match encoder on the same text.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>
#include "bench/bench_env.h"
#include "book/store.h"
#include "platform/platform.h"
#include "resources/tables.h"

namespace {

// Gathers only the book resources whose container ReadContainer accepts; a rejected resource is
// skipped without a word, so the decoders and the size comparison below all see the same subset.
std::vector<CompressedBlock> StoredBlocks() {
    std::vector<CompressedBlock> blocks;
    for (size_t k = 0; k < kBookResourceCount; ++k) {
        CompressedBlock b{};
        if (ReadContainer(static_cast<const uint8_t*>(kBookResources[k].data), kBookResources[k].size, &b, nullptr))
            blocks.push_back(b);
    }
    return blocks;
}

// The baseline: the token table read one byte at a time, every output byte checked.
uint8_t* PlainUnCompress(const CompressedBlock& block) {
    // The spare bytes leave room for the terminating zero written after the last expanded byte.
    auto* out = static_cast<uint8_t*>(malloc(block.ExpandedSize + 2));
    const uint8_t* in = block.Data;
    uint32_t i = 0, o = 0;
    while (o < block.ExpandedSize && i < block.CompressedSize) {
        uint8_t t = in[i++];
        // A token from 1 to 8 copies that many following bytes verbatim; a count cut short by
        // either size stops early and is caught by the size check at the end.
        if (t >= 1 && t <= 8) {
            for (uint32_t k = 0; k < t && o < block.ExpandedSize && i < block.CompressedSize; ++k) out[o++] = in[i++];
        } else if (t < 0x80) {
            out[o++] = t;
        } else if (t >= 0xC0) {
            out[o++] = ' ';
            if (o < block.ExpandedSize) out[o++] = t ^ 0x80;
        } else if (i < block.CompressedSize) {
            // Tokens 0x80 to 0xBF start a two-byte back-reference whose 14 low bits hold an 11-bit
            // distance and a 3-bit length of 3 to 10: the pair 0x80 0x2A gives 42, so distance 5
            // and length 5.
            uint32_t w = uint32_t(t) << 8 | in[i++];
            uint32_t distance = (w & 0x3FFF) >> 3, length = (w & 7) + 3;
            // A distance of zero, or one that reaches before the start of the output, ends
            // decoding, and the block then fails the size check.
            if (distance == 0 || distance > o) break;
            // The copy goes byte by byte so that a distance shorter than the length repeats fresh
            // output: distance 1, length 4 writes the last byte four more times.
            for (uint32_t k = 0; k < length && o < block.ExpandedSize; ++k, ++o) out[o] = out[o - distance];
        }
    }
    // Any short or broken input returns nullptr, which ExpandAll reports as an error.
    if (o != block.ExpandedSize) {
        free(out);
        return nullptr;
    }
    out[o] = 0;
    return out;
}

void ExpandAll(benchmark::State& state, uint8_t* (*expand)(const CompressedBlock&)) {
    // Blocks are read once, outside the timed loop, so only expansion is measured; bytes sum over
    // every iteration to give throughput.
    const std::vector<CompressedBlock> blocks = StoredBlocks();
    size_t bytes = 0;
    for (auto _ : state) {
        for (const CompressedBlock& b : blocks) {
            uint8_t* text = expand(b);
            benchmark::DoNotOptimize(text);
            if (!text) state.SkipWithError("a stored resource did not expand");
            free(text);
            bytes += b.ExpandedSize;
        }
    }
    state.SetBytesProcessed(int64_t(bytes));
}

// Wraps UnCompress in the signature ExpandAll takes.
uint8_t* OurUnCompress(const CompressedBlock& block) { return UnCompress(&block, nullptr); }

void BM_ExpandBook_UnCompress(benchmark::State& state) { ExpandAll(state, OurUnCompress); }
void BM_ExpandBook_PlainDecoder(benchmark::State& state) { ExpandAll(state, PlainUnCompress); }
BENCHMARK(BM_ExpandBook_UnCompress);
BENCHMARK(BM_ExpandBook_PlainDecoder);

// A plain greedy encoder: at each position the longest match in the window (searched exhaustively),
// else a space pair, else a literal (bytes that need it go in runs).
size_t GreedySize(const uint8_t* text, uint32_t n) {
    // Counts encoded bytes only; the window of 2047 and the cap of 10 match the decoder's largest
    // distance and length, and d <= i keeps text[i + len - d] inside the text.
    size_t size = 0;
    for (uint32_t i = 0; i < n;) {
        uint32_t best = 0;
        for (uint32_t d = 1; d <= 2047 && d <= i; ++d) {
            uint32_t len = 0;
            while (len < 10 && i + len < n && text[i + len - d] == text[i + len]) ++len;
            best = std::max(best, len);
        }
        // Matches shorter than 3 have no back-reference form.
        if (best >= 3) {
            size += 2;
            i += best;
        } else if (text[i] == ' ' && i + 1 < n && text[i + 1] >= 0x40 && text[i + 1] < 0x80) {
            size += 1;
            i += 2;
        } else if (text[i] == 0 || (text[i] >= 0x09 && text[i] < 0x80)) {
            size += 1;
            i += 1;
        } else {
            // The run has at least one byte, text[i] itself, so the outer loop always advances.
            uint32_t run = 0;
            while (run < 8 && i + run < n && !(text[i + run] == 0 || (text[i + run] >= 0x09 && text[i + run] < 0x80)))
                ++run;
            size += 1 + run;
            i += run;
        }
    }
    return size;
}

struct Recorder : benchmark::ConsoleReporter {
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) seconds[r.benchmark_name()] = r.GetAdjustedCPUTime();   // steadier on a busy machine
        ConsoleReporter::ReportRuns(runs);
    }
};

}   // namespace

int main(int argc, char** argv) {
    MakeBenchFolder();
    static const DriverHooks quiet{
        nullptr, [](HWND, LPCWSTR, LPCWSTR, UINT) { return IDOK; }, nullptr, nullptr, nullptr, nullptr};
    SetDriverHooks(&quiet);
    RegisterResourceTable(kBookResources, kBookResourceCount);
    benchmark::Initialize(&argc, argv);
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);

    // A name missing from the map reads as zero, which the checks below skip.
    double ours = recorder.seconds["BM_ExpandBook_UnCompress"], plain = recorder.seconds["BM_ExpandBook_PlainDecoder"];
    if (ours > 0 && plain > 0)
        printf("\nExpanding all %zu resources: UnCompress is %.2fx as fast as the plain decoder in CPU time\n",
               kBookResourceCount, plain / ours);
    if (ours > 0 && plain > 0) ReportFigure("UnCompress speed / plain decoder", plain / ours, 2.0, true);

    size_t expanded = 0, compressed = 0, greedy = 0;
    // Blocks that fail to expand leave out all three totals, so the percentages compare the same
    // text.
    for (const CompressedBlock& b : StoredBlocks()) {
        uint8_t* text = UnCompress(&b, nullptr);
        if (!text) continue;
        expanded += b.ExpandedSize;
        compressed += b.CompressedSize;
        greedy += GreedySize(text, b.ExpandedSize);
        free(text);
    }
    printf(
        "Book (%s): %zu bytes expanded, %zu compressed by the book compiler (%.1f%%), %zu by a greedy "
        "longest-match encoder: ours is %.2f%% of greedy (target <= 100%%)\n",
        kBookIsReal ? "real text" : "sample book", expanded, compressed, 100.0 * double(compressed) / double(expanded),
        greedy, 100.0 * double(compressed) / double(greedy));
    // Below 100 means the book compiler's output is smaller than the greedy encoder's.
    ReportFigure("compressed size / greedy encoder, %", 100.0 * double(compressed) / double(greedy), 100.0);
    return 0;
}
