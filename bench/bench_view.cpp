// Opening a chapter (load, lay out, paint) against repainting the same screen, on the longest chapter.
// Prints the ratio of the two; opening a chapter should cost at most three repaints.
#include <benchmark/benchmark.h>
#include "bench/ratio_reporter.h"
#include "bench/reading_screen.h"
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include "core/state.h"
#include "book/store.h"
#include "platform/platform.h"
#include "resources/tables.h"
#include "view/view.h"

namespace {

ReadingScreen g_screen;
int32_t g_chapter = 0;

int32_t LongestChapter() {
    int32_t best = 1;
    uint32_t bestSize = 0;
    for (int32_t n = 1; n <= kChapterCount; n++) {
        uint32_t size = 0;
        uint8_t* text = LoadChapter(n, nullptr, &size);
        if (!text) continue;
        if (size > bestSize) {
            bestSize = size;
            best = n;
        }
        free(text);
    }
    return best;
}

bool OpenScreen() {
    g_screen = OpenReadingScreen();
    g_chapter = LongestChapter();
    uint8_t* text = LoadChapter(g_chapter, nullptr);
    return g_screen.view && text && LayoutChapter(g_screen.view, text, 1) == 0;
}

// What a chapter change does to the view: expand, lay out, start at the top, erase and paint.
void BM_OpenChapter(benchmark::State& state) {
    for (auto _ : state) {
        uint8_t* text = LoadChapter(g_chapter, nullptr);
        LayoutChapter(g_screen.view, text, 1);
        g_screen.view->FirstLine = 0;
        benchmark::DoNotOptimize(PaintView(g_screen.view, 1));
    }
}

void BM_PaintScreen(benchmark::State& state) {
    g_screen.view->FirstLine = 0;
    for (auto _ : state) benchmark::DoNotOptimize(PaintView(g_screen.view, 1));
}

BENCHMARK(BM_PaintScreen);
BENCHMARK(BM_OpenChapter);

}  // namespace

int main(int argc, char** argv) {
    HINSTANCE instance = PlatformInit(argc, argv);
    (void)instance;
    RegisterProgramResources();
    benchmark::Initialize(&argc, argv);
    if (!OpenScreen()) {
        fprintf(stderr, "could not open the longest chapter\n");
        return 1;
    }
    printf("longest chapter: %d, %d display lines\n", g_chapter, g_screen.view->DisplayLines);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double open = reporter.perIteration["BM_OpenChapter"];
    const double paint = reporter.perIteration["BM_PaintScreen"];
    if (open > 0 && paint > 0)
        printf("open chapter / paint screen = %.2f (target at most 3)\n", open / paint);
    CloseReadingScreen(g_screen);
    return 0;
}
