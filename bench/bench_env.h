// What every benchmark shares: a folder of its own for the program's settings file and runtime folder,
// so a reader the user has open is never found and handed over to, and no setting of the user's is read
// or written; the check that a program run was the reader; and the figure lines `./dev bench` gathers
// into its closing table.
#pragma once
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>

// The face every benchmark draws with, named so that a run draws the same glyphs on any machine whatever
// else is installed (the view's default face depends on that). fonts-dejavu-core, which ./dev installs.
#define VELLORA_BENCH_FACE "DejaVu Sans"
constexpr const char* kBenchFace = VELLORA_BENCH_FACE;

// The settings the reader starts with in a benchmark: the benchmarks' face chosen (so no first-run dialog
// opens) and the lesson seen.
constexpr const char* kBenchRegistry =
    "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Korrivel\\Vellora]\n"
    "\"FontName\"=\"" VELLORA_BENCH_FACE "\"\n\"Lesson\"=dword:00000001\n";

[[noreturn]] inline void BenchFailed(const std::string& why) {
    fflush(stdout);
    fprintf(stderr, "BENCHMARK FAILED: %s\n", why.c_str());
    _exit(1);
}

inline std::string& BenchFolderPath() {
    static std::string path;
    return path;
}

inline void RemoveBenchFolder() {
    const std::string& dir = BenchFolderPath();
    if (dir.empty()) return;
    std::string command = "rm -rf '" + dir + "'";
    if (system(command.c_str()) != 0) fprintf(stderr, "could not remove %s\n", dir.c_str());
}

// Makes the benchmark's folder (0700, removed at exit), writes the settings file into it and points
// VELLORA_REGISTRY and XDG_RUNTIME_DIR there for this process and every program it starts.
inline std::string MakeBenchFolder() {
    char dir[] = "/tmp/vellora-bench-XXXXXX";
    if (!mkdtemp(dir)) BenchFailed("cannot make a temporary folder");
    chmod(dir, 0700);
    BenchFolderPath() = dir;
    atexit(RemoveBenchFolder);
    const std::string registry = std::string(dir) + "/registry.reg";
    FILE* f = fopen(registry.c_str(), "w");
    if (!f) BenchFailed("cannot write " + registry);
    fputs(kBenchRegistry, f);
    fclose(f);
    setenv("VELLORA_REGISTRY", registry.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", dir, 1);
    return dir;
}

// One line per figure; `./dev bench` collects these lines into its table.
// Lower is better unless `atLeast`.
inline void ReportFigure(const std::string& name, double value, double target, bool atLeast = false) {
    const bool pass = atLeast ? value >= target : value <= target;
    printf("figure\t%s\t%.2f\t%s %.2f\t%s\n", name.c_str(), value, atLeast ? ">=" : "<=", target,
           pass ? "pass" : "miss");
    fflush(stdout);
}

// The driver's state line as the reader prints it: what shows that the reader, and not something that
// handed over to one already running, was measured.
inline bool IsReaderStateLine(const std::string& line) {
    return line.rfind("chapter=", 0) == 0 && line.find(" visible=") != std::string::npos &&
           line.find(" visible=0 ") == std::string::npos;
}

// Timing on a shared machine: CPU time of this thread (another program's work does not count), and
// ratios taken side by side, A and B in each round (in turns first), reported as the median.
#include <algorithm>
#include <ctime>
#include <type_traits>
#include <vector>

inline double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct SideBySide {
    double ratio = 0;   // median of a/b
    double a = 0;       // median seconds of one a
    double b = 0;       // median seconds of one b
};

// CPU seconds of this thread that f takes, or what f returns when it measures itself (a part of its
// work, in seconds).
template <class F>
double SecondsOf(F& f) {
    const double t0 = ThreadSeconds();
    if constexpr (std::is_same_v<decltype(f()), double>) {
        return f();
    } else {
        f();
        return ThreadSeconds() - t0;
    }
}

// Each round times `a` and `b` once each (CPU time of this thread), the first of the two in turns.
template <class A, class B>
SideBySide TimeSideBySide(int rounds, A&& a, B&& b) {
    std::vector<double> ratios, as, bs;
    for (int i = 0; i < rounds; ++i) {
        double ta = 0, tb = 0;
        if (i % 2 == 0) {
            ta = SecondsOf(a);
            tb = SecondsOf(b);
        } else {
            tb = SecondsOf(b);
            ta = SecondsOf(a);
        }
        if (tb > 0) ratios.push_back(ta / tb);
        as.push_back(ta);
        bs.push_back(tb);
    }
    return SideBySide{Median(ratios), Median(as), Median(bs)};
}
