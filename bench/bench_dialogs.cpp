// Opening Choose Chapter and Choose Font in the running reader, from the command to the end of the
// dialog's first WM_PAINT, against one PaintView of the main screen, side by side (CPU time of the
// program's one thread, medians of the per-round ratios). Choose Font is measured again with several
// hundred more font families installed (copies of one free font under other names, seen through a
// fontconfig file of the benchmark's own), to show how it grows with the number of families.
#include <sys/resource.h>
#include <QCoreApplication>
#include <QFontDatabase>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "app/app.h"
#include "bench/bench_env.h"
#include "core/state.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "resources/tables.h"
#include "view/view.h"
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>   // under callgrind --collect-atstart=no: the measured stretch alone
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

namespace {

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

long g_faults = 0;         // page faults of the last opening, to its first paint
HWND g_dialog = nullptr;   // the dialog under measurement, once it has painted
double g_paintedAt = 0;    // thread seconds at the end of its first WM_PAINT
std::u16string g_caption;

void OnPainted(HWND window) {
    if (g_dialog || window != PlatformTopModal()) return;
    PlatformEndDrawing();   // every glyph of that paint is on its image
    CALLGRIND_TOGGLE_COLLECT;
    g_paintedAt = ThreadSeconds();
    g_faults += MinorFaults();
    g_dialog = window;
}

// The dialog closes as soon as it is idle after its first paint.
void OnIdle() {
    if (g_dialog && IsWindow(g_dialog)) PostMessageW(g_dialog, WM_COMMAND, IDCANCEL, 0);
}

double g_openedAt = 0, g_startedAt = 0;
std::vector<double> g_toOpen, g_toPaint;   // command to shown, shown to painted
void OnDialogOpen(HWND, LPCWSTR caption) {
    g_caption = caption;
    g_openedAt = ThreadSeconds();
}

// CPU seconds from the command to the end of the dialog's first paint.
double OpenDialog(UINT command, const char16_t* caption) {
    g_dialog = nullptr;
    g_caption.clear();
    // What the reader shows is on screen before the command, as when a person gives it: the repaint of
    // the main window that a PaintView of the round before asked for is not the dialog's.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    g_faults = -MinorFaults();
    const double start = ThreadSeconds();
    g_startedAt = start;
    CALLGRIND_TOGGLE_COLLECT;
    SendMessageW(AppState.MainWindow, WM_COMMAND, command, 0);
    if (!g_dialog) BenchFailed("the dialog did not paint");
    g_toOpen.push_back(g_openedAt - start);
    g_toPaint.push_back(g_paintedAt - g_openedAt);
    if (g_caption != caption) BenchFailed("another dialog opened");
    return g_paintedAt - start;
}

void PaintMainScreen() {
    PaintView(AppState.View, 1);
    PlatformEndDrawing();
}

void StartReader(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    HINSTANCE instance = PlatformInit(argc, argv);
    RegisterProgramResources();
    InstallAppHooks();
    AppState = AppStateRec{};
    AppState.Instance = instance;
    static const DriverHooks hooks{
        OnIdle, [](HWND, LPCWSTR, LPCWSTR, UINT) { return IDOK; }, OnDialogOpen, nullptr, nullptr, nullptr};
    SetDriverHooks(&hooks);
    if (!StartInstance(SW_SHOWNORMAL)) BenchFailed("the reader did not start (another one running?)");
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    if (!AppState.View || AppState.CurrentChapter != 1 || AppState.View->VisibleLines == 0)
        BenchFailed("the reader does not show chapter 1");
    PlatformRecordPaints(OnPainted);
}

constexpr int kRounds = 31;

SideBySide MeasureFontDialog() {
    OpenDialog(CmdFont, u"Choose Font");   // the first opening is not counted
    return TimeSideBySide(
        kRounds, [] { return OpenDialog(CmdFont, u"Choose Font"); }, PaintMainScreen);
}

// Runs this program again with `count` more families installed; returns its dialog time and ratio.
bool FontDialogWithFamilies(const char* self, const std::string& folder, int count, int* families, double* ms,
                            double* ratio) {
    const std::string make = std::string("/usr/bin/python3 ") + BENCH_SOURCE_DIR + "/make_families.py " +
                             "/usr/share/fonts/truetype/culmus/MiriamCLM-Book.ttf " + folder + " " +
                             std::to_string(count);
    FILE* made = popen(make.c_str(), "r");
    char config[1024] = {};
    if (!made || !fgets(config, sizeof config, made) || pclose(made) != 0) return false;
    config[strcspn(config, "\n")] = 0;
    const std::string run = "FONTCONFIG_FILE=" + std::string(config) + " " + self + " --font-dialog-only";
    FILE* out = popen(run.c_str(), "r");
    if (!out) return false;
    char line[512];
    bool got = false;
    while (fgets(line, sizeof line, out))
        if (sscanf(line, "font dialog: %d families, %lf ms, ratio %lf", families, ms, ratio) == 3) got = true;
    return pclose(out) == 0 && got;
}

}   // namespace

int main(int argc, char** argv) {
    const bool fontOnly = argc > 1 && std::string(argv[1]) == "--font-dialog-only";
    MakeBenchFolder();   // the child of the family measurement too: its own runtime folder
    int qtArgc = 1;
    StartReader(qtArgc, argv);
    const int families = int(QFontDatabase::families().size());

    if (fontOnly) {
        const SideBySide font = MeasureFontDialog();
        printf("font dialog: %d families, %.3f ms, ratio %.3f\n", families, 1e3 * font.a, font.ratio);
        return 0;
    }

    printf("font: %s (the reader's settings)\n", kBenchFace);
    OpenDialog(CmdChooseArticle, u"Choose Chapter");   // the first opening is not counted
    g_toOpen.clear();
    g_toPaint.clear();
    const SideBySide article = TimeSideBySide(
        kRounds, [] { return OpenDialog(CmdChooseArticle, u"Choose Chapter"); }, PaintMainScreen);
    printf("Choose Chapter %.3f ms, PaintView %.3f ms (CPU, medians); %ld page faults in the last opening\n",
           1e3 * article.a, 1e3 * article.b, g_faults);
    ReportFigure("Choose Chapter, command to first paint / PaintView", article.ratio, 2.0);
    printf("  of which %.3f ms to the dialog shown, %.3f ms from there to its first paint's end\n",
           1e3 * Median(g_toOpen), 1e3 * Median(g_toPaint));

    if (argc > 1 && std::string(argv[1]) == "--article-only") return 0;   // for profiling
    const SideBySide font = MeasureFontDialog();
    printf(
        "Choose Font %.3f ms with %d families, PaintView %.3f ms (CPU, medians); %ld page faults in the last "
        "opening\n",
        1e3 * font.a, families, 1e3 * font.b, g_faults);
    ReportFigure("Choose Font, command to first paint / PaintView", font.ratio, 3.0);

    // Growth with the number of families: the same measurement with more families installed.
    if (argc > 1 && std::string(argv[1]) == "--no-growth") return 0;   // for profiling
    printf("Choose Font with more families (copies of one font under other names):\n");
    printf("  %4d families: %.3f ms, ratio %.2f\n", families, 1e3 * font.a, font.ratio);
    for (int extra : {200, 400}) {
        const std::string folder = BenchFolderPath() + "/families-" + std::to_string(extra);
        int n = 0;
        double ms = 0, ratio = 0;
        if (!FontDialogWithFamilies(argv[0], folder, extra, &n, &ms, &ratio))
            BenchFailed("could not measure with " + std::to_string(extra) + " more families (python3-fonttools?)");
        if (n < families + extra) BenchFailed("the extra families were not installed");
        printf("  %4d families: %.3f ms, ratio %.2f\n", n, ms, ratio);
        if (extra == 400) ReportFigure("Choose Font with " + std::to_string(n) + " families / PaintView", ratio, 3.0);
    }
    DestroyWindow(AppState.MainWindow);
    return 0;
}
