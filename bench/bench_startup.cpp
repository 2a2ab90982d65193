// Start-up: the reader from process start to its first painted chapter, against a bare window of the same
// size through the same platform layer (start to first paint). Both end as soon as they are first idle.
#include <benchmark/benchmark.h>
#include "bench/ratio_reporter.h"
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

static std::string g_dir;

static void RunOnce(benchmark::State& state, const std::string& command) {
    for (auto _ : state) {
        int rc = system(command.c_str());
        if (rc != 0) state.SkipWithError("program failed");
    }
}

// The reader with its settings in place (a font chosen, chapter 1), so no first-run dialog opens.
static void BM_ReaderStart(benchmark::State& state) {
    std::string cmd = "cd " + g_dir + " && VELLORA_REGISTRY=" + g_dir + "/registry.reg QT_QPA_PLATFORM=offscreen " +
                      VELLORA_DRIVE_EXE + " " + g_dir + "/close.txt >/dev/null";
    RunOnce(state, cmd);
}

static void BM_BareWindowStart(benchmark::State& state) {
    RunOnce(state, std::string("QT_QPA_PLATFORM=offscreen ") + BARE_WINDOW_EXE + " >/dev/null");
}

BENCHMARK(BM_ReaderStart)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_BareWindowStart)->Unit(benchmark::kMillisecond)->Iterations(20);


int main(int argc, char** argv) {
    char dir[] = "/tmp/vellora-bench-XXXXXX";
    g_dir = mkdtemp(dir);
    FILE* f = fopen((g_dir + "/registry.reg").c_str(), "w");
    fputs("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Korrivel\\Vellora]\n"
          "\"FontName\"=\"DejaVu Sans\"\n\"Lesson\"=dword:00000001\n", f);
    fclose(f);
    f = fopen((g_dir + "/close.txt").c_str(), "w");
    fputs("close\n", f);
    fclose(f);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double reader = reporter.perIteration["BM_ReaderStart/iterations:20"];
    double bare = reporter.perIteration["BM_BareWindowStart/iterations:20"];
    if (bare > 0) printf("start-up ratio reader/bare window: %.2f (target <= 1.5)\n", reader / bare);
    return 0;
}
