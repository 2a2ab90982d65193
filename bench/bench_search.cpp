// A search for a pattern that occurs nowhere, over the whole book, against expanding every chapter
// alone: what a full tour costs. The chapters the letter pairs rule out are not expanded at all, so the
// figure depends on how many of them a pattern's pairs rule out as much as on the matcher.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include "bench/bench_env.h"
#include "core/state.h"
#include "book/store.h"
#include "platform/platform.h"
#include "resources/tables.h"
#include "search/findnext.h"
#include "view/view.h"

namespace {

void ExpandEveryChapter() {
    for (int32_t chapter = 1; chapter <= kChapterCount; ++chapter) {
        uint8_t* text = LoadChapter(chapter, nullptr);
        benchmark::DoNotOptimize(text);
        free(text);
    }
}

// Patterns found nowhere, in stored order: one ending in a rare letter (three final tsadi), one ending
// in a common one (alef, with he, bet and vav before it).
const char* const kNowhere[] = {"vvv", "ebfa"};

void SetPattern(const char* pattern) {
    memset(AppState.SearchPattern, 0, kPatternBytes);
    memcpy(AppState.SearchPattern, pattern, strlen(pattern));
}

void BM_ExpandEveryChapter(benchmark::State& state) {
    for (auto _ : state) ExpandEveryChapter();
}

void BM_SearchNowhere(benchmark::State& state) {
    SetPattern(kNowhere[state.range(0)]);
    for (auto _ : state)
        if (FindNext(nullptr) != 0) state.SkipWithError("the pattern was found");
}

// The two side by side, one of each per iteration, so that a busy machine slows both alike: the
// median of the per-iteration ratios.
std::vector<double> g_ratios[std::size(kNowhere)];
void BM_SearchOverExpand(benchmark::State& state) {
    SetPattern(kNowhere[state.range(0)]);
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        ExpandEveryChapter();
        const double t1 = ThreadSeconds();
        if (FindNext(nullptr) != 0) state.SkipWithError("the pattern was found");
        const double t2 = ThreadSeconds();
        if (t1 > t0) g_ratios[state.range(0)].push_back((t2 - t1) / (t1 - t0));
    }
}

BENCHMARK(BM_ExpandEveryChapter);
BENCHMARK(BM_SearchNowhere)->Arg(0)->Arg(1);
BENCHMARK(BM_SearchOverExpand)->Arg(0)->Arg(1);

struct Recorder : benchmark::ConsoleReporter {
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) seconds[r.benchmark_name()] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}   // namespace

int main(int argc, char** argv) {
    MakeBenchFolder();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    AppState.Instance = PlatformInit(argc, argv);
    static const DriverHooks quiet{
        nullptr, [](HWND, LPCWSTR, LPCWSTR, UINT) { return IDOK; }, nullptr, nullptr, nullptr, nullptr};
    SetDriverHooks(&quiet);
    RegisterProgramResources();

    // The reader as it stands after start: chapter 1 laid out in a view of the usual size.
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"BenchSearchHost";
    RegisterClassW(&wc);
    HWND host = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP, 0, 0, 480, 720, nullptr, nullptr, nullptr, nullptr);
    HDC dc = GetDC(host);
    AppState.Font.FontAsciiBase = 1488;
    for (size_t i = 0; kBenchFace[i] && i + 1 < size_t(kFaceNameUnits); ++i)
        AppState.Font.FaceName[i] = char16_t(kBenchFace[i]);
    printf("font: %s\n", kBenchFace);
    const RECT area{0, 0, 470, 680};
    AppState.View = CreateView(dc, &area, &AppState.Font, 100);
    AppState.CurrentChapter = 1;
    if (LayoutChapter(AppState.View, LoadChapter(1, nullptr), 1) != 0) {
        fprintf(stderr, "chapter 1 could not be laid out\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    const double expand = recorder.seconds["BM_ExpandEveryChapter"];
    printf(
        "\nSearching the whole %s for a pattern found nowhere, against expanding all %d chapters alone "
        "(CPU time):\n",
        kBookIsReal ? "book" : "sample book", int(kChapterCount));
    for (size_t i = 0; i < std::size(kNowhere); ++i) {
        const double search = recorder.seconds["BM_SearchNowhere/" + std::to_string(i)];
        std::vector<double>& ratios = g_ratios[i];
        std::sort(ratios.begin(), ratios.end());
        if (search > 0 && expand > 0 && !ratios.empty()) {
            printf("  \"%s\": %.2fx in separate runs, %.2fx as the median of %zu runs side by side\n", kNowhere[i],
                   search / expand, ratios[ratios.size() / 2], ratios.size());
            ReportFigure(std::string("search found nowhere / expand all, last letter ") + (i == 0 ? "rare" : "common") +
                             " (\"" + kNowhere[i] + "\")",
                         ratios[ratios.size() / 2], 1.25);
        }
    }

    FreeView(AppState.View, 1);
    ReleaseDC(host, dc);
    DestroyWindow(host);
    return 0;
}
