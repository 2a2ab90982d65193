// Start-up: the reader from process start to its first painted chapter, against a bare window of the same
// size through the same platform layer (start to first paint). Each program says so on its output when it
// is first idle, after its first paint; the time to that line is measured, and the programs' ending
// (the reader writes its settings back) is not.
#include <benchmark/benchmark.h>
#include "bench/ratio_reporter.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

static std::string g_dir;

// Seconds from starting `command` to the first line it prints, or a negative number when it fails.
static double SecondsToFirstLine(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    FILE* out = popen(command.c_str(), "r");
    if (!out) return -1;
    char line[512];
    const bool said = fgets(line, sizeof line, out) != nullptr;
    const auto ready = std::chrono::steady_clock::now();
    while (fgets(line, sizeof line, out)) {}   // the rest, so the program can end
    if (pclose(out) != 0 || !said) return -1;
    return std::chrono::duration<double>(ready - start).count();
}

static void RunOnce(benchmark::State& state, const std::string& command) {
    for (auto _ : state) {
        const double seconds = SecondsToFirstLine(command);
        if (seconds < 0) state.SkipWithError("program failed");
        state.SetIterationTime(std::max(seconds, 0.0));
    }
}

// The reader with its settings in place (a font chosen, chapter 1), so no first-run dialog opens.
static std::string ReaderCommand() {
    return "cd " + g_dir + " && VELLORA_REGISTRY=" + g_dir + "/registry.reg QT_QPA_PLATFORM=offscreen " +
           VELLORA_DRIVE_EXE + " " + g_dir + "/close.txt";
}

static std::string BareCommand() { return std::string("QT_QPA_PLATFORM=offscreen ") + BARE_WINDOW_EXE; }

static void BM_ReaderStart(benchmark::State& state) { RunOnce(state, ReaderCommand()); }
static void BM_BareWindowStart(benchmark::State& state) { RunOnce(state, BareCommand()); }

// The two one after the other in each iteration, so that a busy machine slows both alike: the median of
// the per-iteration ratios.
static std::vector<double> g_ratios;
static void BM_ReaderOverBare(benchmark::State& state) {
    for (auto _ : state) {
        const double reader = SecondsToFirstLine(ReaderCommand());
        const double bare = SecondsToFirstLine(BareCommand());
        if (reader < 0 || bare <= 0) state.SkipWithError("program failed");
        else g_ratios.push_back(reader / bare);
        state.SetIterationTime(std::max(reader, 0.0) + std::max(bare, 0.0));
    }
}

BENCHMARK(BM_ReaderStart)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();
BENCHMARK(BM_BareWindowStart)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();
BENCHMARK(BM_ReaderOverBare)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

int main(int argc, char** argv) {
    char dir[] = "/tmp/vellora-bench-XXXXXX";
    g_dir = mkdtemp(dir);
    FILE* f = fopen((g_dir + "/registry.reg").c_str(), "w");
    fputs("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Korrivel\\Vellora]\n"
          "\"FontName\"=\"DejaVu Sans\"\n\"Lesson\"=dword:00000001\n", f);
    fclose(f);
    f = fopen((g_dir + "/close.txt").c_str(), "w");
    fputs("state\nclose\n", f);   // the state line marks the first idle moment
    fclose(f);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double reader = reporter.perIteration["BM_ReaderStart/iterations:20/manual_time"];
    double bare = reporter.perIteration["BM_BareWindowStart/iterations:20/manual_time"];
    std::sort(g_ratios.begin(), g_ratios.end());
    if (bare > 0 && !g_ratios.empty())
        printf("start-up ratio reader/bare window (start to first paint; target <= 1.5): %.2f in separate runs, "
               "%.2f as the median of %zu runs side by side\n", reader / bare, g_ratios[g_ratios.size() / 2],
               g_ratios.size());
    return 0;
}
