// Opening a chapter (load, lay out, paint) against repainting the same screen, on the longest chapter.
// Prints the ratio of the two; opening a chapter should cost at most three repaints.
#include <benchmark/benchmark.h>
#include "bench/ratio_reporter.h"
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include "app/state.h"
#include "book/records.h"
#include "book/store.h"
#include "platform/platform.h"
#include "resources/tables.h"
#include "view/view.h"

namespace {

constexpr int kScreenWidth = 480;
constexpr int kScreenHeight = 720;

struct Screen {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    ReadingView* view = nullptr;
    int32_t chapter = 0;
};
Screen g_screen;

size_t ChapterSize(const uint8_t* text) {
    const uint8_t* r = text;
    while (!IsStreamEnd(r)) r = NextRecord(r);
    return size_t(r - text);
}

int32_t LongestChapter() {
    int32_t best = 1;
    size_t bestSize = 0;
    for (int32_t n = 1; n <= kChapterCount; n++) {
        uint8_t* text = LoadChapter(n, nullptr);
        if (!text) continue;
        const size_t size = ChapterSize(text);
        if (size > bestSize) {
            bestSize = size;
            best = n;
        }
        free(text);
    }
    return best;
}

bool OpenScreen() {
    AppState.Font = FontSettings{};
    AppState.Font.FontAsciiBase = 1488;
    AppState.Flags = kDefaultFlags;
    g_screen.dc = CreateCompatibleDC(nullptr);
    g_screen.bitmap = CreateBitmap(kScreenWidth, kScreenHeight);
    SelectObject(g_screen.dc, g_screen.bitmap);
    RECT area{0, 0, kScreenWidth, kScreenHeight};
    g_screen.view = CreateView(g_screen.dc, &area, &AppState.Font, 100);
    g_screen.chapter = LongestChapter();
    uint8_t* text = LoadChapter(g_screen.chapter, nullptr);
    return g_screen.view && text && LayoutChapter(g_screen.view, text, 1) == 0;
}

// What a chapter change does to the view: expand, lay out, start at the top, erase and paint.
void BM_OpenChapter(benchmark::State& state) {
    for (auto _ : state) {
        uint8_t* text = LoadChapter(g_screen.chapter, nullptr);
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
    printf("longest chapter: %d, %d display lines\n", g_screen.chapter, g_screen.view->DisplayLines);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double open = reporter.perIteration["BM_OpenChapter"];
    const double paint = reporter.perIteration["BM_PaintScreen"];
    if (open > 0 && paint > 0)
        printf("open chapter / paint screen = %.2f (target at most 3)\n", open / paint);
    FreeView(g_screen.view, 1);
    DeleteDC(g_screen.dc);
    DeleteObject(g_screen.bitmap);
    return 0;
}
