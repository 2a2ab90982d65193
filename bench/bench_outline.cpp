// The Choose Article dialog's layout and paint of the whole table of contents with bookmarks, against one
// repaint of the main window's reading view on a screen of the same size. Prints the ratio; the outline
// should cost at most two repaints.
#include <benchmark/benchmark.h>
#include "bench/ratio_reporter.h"
#include "bench/reading_screen.h"
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include "core/state.h"
#include "book/bookmarks.h"
#include "book/outline.h"
#include "book/store.h"
#include "platform/platform.h"
#include "resources/outline_resources.h"
#include "resources/tables.h"
#include "view/view.h"

namespace {

ReadingScreen g_screen;
OutlineView* g_outline = nullptr;
ExpansionPair* g_everything = nullptr;   // every record shown and every section expanded

void Bookmark(std::initializer_list<uint16_t> chapters) {
    for (uint16_t chapter : chapters) {
        AppState.CurrentChapter = chapter;
        AddBookmark();
    }
}

bool OpenScreen() {
    g_screen = OpenReadingScreen();
    AppState.CollapsedIcon = LoadBitmapW(AppState.Instance, MAKEINTRESOURCEW(201));
    AppState.ExpandedIcon = LoadBitmapW(AppState.Instance, MAKEINTRESOURCEW(202));
    AppState.EntryIcon = LoadBitmapW(AppState.Instance, MAKEINTRESOURCEW(203));
    uint8_t* chapter = LoadChapter(1, nullptr);
    if (!g_screen.view || !chapter || LayoutChapter(g_screen.view, chapter, 1) != 0) return false;

    Bookmark({3, 17, 40, 41, 77, 102, 150, 187});
    RECT outlineArea{0, 0, kScreenWidth - GetSystemMetrics(SM_CXVSCROLL), kScreenHeight};
    g_outline = CreateOutlineView(g_screen.dc, &outlineArea, &AppState.Font, 100);
    uint8_t* toc = MergeBookmarksIntoToc(LoadChapter(TocChapterNumber, nullptr));
    if (!g_outline || LayoutOutline(g_outline, toc) != OutlineDone) return false;
    for (OutlineLine* line = g_outline->Lines; line->Style; ++line) line->Style |= TocShown | TocExpanded;
    g_outline->ShownCount = g_outline->LineCount;
    g_everything = SaveExpansion(g_outline);
    return g_everything != nullptr;
}

void BM_PaintView(benchmark::State& state) {
    g_screen.view->FirstLine = 0;
    for (auto _ : state) benchmark::DoNotOptimize(PaintView(g_screen.view, 1));
}

// What the dialog does at a size change, with the whole outline open: keep the expansion, lay the table
// and the bookmarks out again, and paint a full screen of it.
void BM_OutlineLayoutAndPaint(benchmark::State& state) {
    OutlineView* outline = g_outline;
    for (auto _ : state) {
        ExpansionPair* snapshot = SaveExpansion(outline);
        ResizeOutline(outline, outline->TextArea.Width, outline->TextArea.Height);
        RestoreExpansion(outline, snapshot ? snapshot : g_everything);
        free(snapshot);
        benchmark::DoNotOptimize(PaintOutline(outline, true));
    }
    state.counters["lines"] = outline->LineCount;
    state.counters["drawn"] = outline->VisibleLines;
}

BENCHMARK(BM_PaintView);
BENCHMARK(BM_OutlineLayoutAndPaint);

}  // namespace

int main(int argc, char** argv) {
    AppState.Instance = PlatformInit(argc, argv);
    RegisterProgramResources();
    RegisterOutlineResources();
    benchmark::Initialize(&argc, argv);
    if (!OpenScreen()) {
        fprintf(stderr, "could not lay out chapter 1 and the table of contents\n");
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double outline = reporter.perIteration["BM_OutlineLayoutAndPaint"];
    const double paint = reporter.perIteration["BM_PaintView"];
    if (outline > 0 && paint > 0)
        printf("outline layout and paint / reading view paint = %.2f (target at most 2)\n", outline / paint);
    free(g_everything);
    DestroyOutlineView(g_outline);
    CloseReadingScreen(g_screen);
    FreeBookmarks();
    return 0;
}
