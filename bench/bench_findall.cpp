// Find All for a pattern found hundreds of times: the search of the whole book, the rows and the list's
// first screen painted, against painting one screen of the reading view (the work of one frame), side
// by side in turns, in CPU time of this thread; the median of the per-round ratios.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "bench/bench_env.h"
#include "bench/reading_screen.h"
#include "book/store.h"
#include "core/state.h"
#include "platform/utf8.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "resources/tables.h"
#include "search/findall.h"
#include "search/findnext.h"
#include "search/hitlist.h"
#include "view/view.h"

namespace {

constexpr int kRounds = 41;

std::vector<uint8_t> PatternOf(const std::u16string& reading) {
    const std::u16string stored(reading.rbegin(), reading.rend());
    std::vector<uint8_t> pattern(kPatternBytes, 0);
    MakePattern(stored.c_str(), kBaseUnicode, pattern.data());
    return pattern;
}

}   // namespace

int main(int argc, char** argv) {
    MakeBenchFolder();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    AppState.Instance = PlatformInit(argc, argv);
    static const DriverHooks quiet{
        nullptr, [](HWND, LPCWSTR, LPCWSTR, UINT) { return IDOK; }, nullptr, nullptr, nullptr, nullptr};
    SetDriverHooks(&quiet);
    RegisterProgramResources();

    // The pattern: a name found in some hundreds of verses of the real text; in the sample book, the
    // commonest letter pair of its first chapter stands in for it.
    std::u16string word = u"אברהם";
    std::vector<uint8_t> pattern = PatternOf(word);
    FindAllResult found;
    FindAll(pattern.data(), &found);
    if (!kBookIsReal || found.Verses.size() < 100) {
        word = u"את";
        pattern = PatternOf(word);
        FindAll(pattern.data(), &found);
    }
    if (found.Verses.size() < 100) BenchFailed("no pattern with hundreds of verses in this book");

    // One screen of the reader's usual size: the text on all of it, and the list on a main window of the
    // same size, below the text as a portrait window shows it.
    ReadingScreen screen = OpenReadingScreen();
    printf("font: %s (the text and the list's rows)\n", kBenchFace);
    if (!screen.view || LayoutChapter(screen.view, LoadChapter(1, nullptr), 1) != ViewOk)
        BenchFailed("chapter 1 could not be laid out");
    AppState.View = screen.view;
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"BenchFindAllHost";
    RegisterClassW(&wc);
    HWND host = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP, 0, 0, kScreenWidth, kScreenHeight, nullptr, nullptr,
                                nullptr, nullptr);
    AppState.MainWindow = host;
    const uint8_t none[kPatternBytes] = {};
    OpenHitList(host, none);
    HWND list = HitListWindow();
    RECT place, rest;
    PlaceHitList(kScreenWidth, kScreenHeight, 0, &place, &rest);
    MoveWindow(list, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);

    auto paintText = [&] {
        PaintView(screen.view, 1);
        PlatformEndDrawing();
    };
    auto showList = [&] {
        SetHitListPattern(pattern.data());
        UpdateWindow(list);
        PlatformEndDrawing();
    };
    // Warm up: fonts made, caches of the platform filled, as in a running reader.
    paintText();
    showList();
    if (DescribeHitList().Verses != found.Verses.size()) BenchFailed("the list does not hold the pattern's verses");

    // The list's content alone (the search and the rows), and the list shown with its first screen.
    const SideBySide computed = TimeSideBySide(
        kRounds,
        [&] {
            SetHitListPattern(none);
            UpdateWindow(list);
            PlatformEndDrawing();
            const double t0 = ThreadSeconds();
            SetHitListPattern(pattern.data());
            return ThreadSeconds() - t0;
        },
        paintText);
    const SideBySide t = TimeSideBySide(
        kRounds,
        [&] {
            SetHitListPattern(none);   // so that the list searches again, not measured
            UpdateWindow(list);
            PlatformEndDrawing();
            const double t0 = ThreadSeconds();
            showList();
            return ThreadSeconds() - t0;
        },
        paintText);
    printf(
        "Find All for \"%s\" (%zu verses, %zu matches): search and rows %.2f ms, with the list's first screen "
        "%.2f ms; one screen of text painted %.2f ms (medians of %d rounds, CPU time)\n",
        ToUtf8(word.c_str()).c_str(), found.Verses.size(), found.Matches.size(), computed.a * 1000, t.a * 1000,
        t.b * 1000, kRounds);
    ReportFigure("Find All list computed (whole-book search, rows) / paint one screen of text", computed.ratio, 1.0);
    ReportFigure("Find All list shown (whole-book search, rows, first screen painted) / paint one screen of text",
                 t.ratio, 1.0);

    CloseHitList();
    AppState.View = nullptr;
    CloseReadingScreen(screen);
    DestroyWindow(host);
    return 0;
}
