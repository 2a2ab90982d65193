// Start-up: the reader from process start to its first painted chapter, against a bare window of the same
// size through the same platform layer from process start to its first painted frame, on an X display
// and offscreen. Each program says so on its output once its first frame has reached the display (the
// reader with its state line, the bare window with "painted"); the time to that line is measured, the
// programs' ending (the reader writes its settings back) is not. With no display, the benchmark starts
// its own X server without a window manager, the same on every run.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "bench/bench_env.h"

namespace {

std::string g_dir;
pid_t g_server = 0;

void StopServer() {
    if (g_server > 0) {
        kill(g_server, SIGTERM);
        waitpid(g_server, nullptr, 0);
        g_server = 0;
    }
}

// Starts Xvfb on a free display number it picks itself; returns ":N".
std::string StartServer() {
    int fds[2];
    if (pipe(fds) != 0) BenchFailed("pipe");
    g_server = fork();
    if (g_server < 0) BenchFailed("fork");
    if (g_server == 0) {
        close(fds[0]);
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    atexit(StopServer);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) BenchFailed("Xvfb did not start (install the xvfb package)");
    return ":" + number;
}

struct Start {
    double seconds;
    std::string firstLine;
};

// Seconds from starting `command` to the first line it prints, and that line.
Start TimeToFirstLine(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    FILE* out = popen(command.c_str(), "r");
    if (!out) BenchFailed("cannot start " + command);
    char line[4096];
    const bool said = fgets(line, sizeof line, out) != nullptr;
    const auto ready = std::chrono::steady_clock::now();
    char rest[512];
    while (fgets(rest, sizeof rest, out)) {}   // the rest, so the program can end
    const int status = pclose(out);
    if (!said) BenchFailed("no output from " + command);
    if (status != 0) BenchFailed("exit status " + std::to_string(status) + " from " + command);
    std::string first = line;
    while (!first.empty() && (first.back() == '\n' || first.back() == '\r')) first.pop_back();
    return Start{std::chrono::duration<double>(ready - start).count(), first};
}

std::string ReaderCommand(const std::string& display) {
    const std::string where = display.empty() ? "QT_QPA_PLATFORM=offscreen" : "QT_QPA_PLATFORM=xcb DISPLAY=" + display;
    return where + " " + VELLORA_DRIVE_EXE + " " + g_dir + "/close.txt";
}

std::string BareCommand(const std::string& display) {
    const std::string where = display.empty() ? "QT_QPA_PLATFORM=offscreen" : "QT_QPA_PLATFORM=xcb DISPLAY=" + display;
    return where + " " + BARE_WINDOW_EXE;
}

// The reader and the bare window one after the other in each round (in turns first), so that a busy
// machine slows both alike: the median of the per-round ratios.
void Measure(const std::string& label, const std::string& display, int rounds, double target) {
    std::vector<double> ratios, readers, bares;
    for (int i = 0; i < rounds; ++i) {
        Start reader{}, bare{};
        if (i % 2 == 0) {
            reader = TimeToFirstLine(ReaderCommand(display));
            bare = TimeToFirstLine(BareCommand(display));
        } else {
            bare = TimeToFirstLine(BareCommand(display));
            reader = TimeToFirstLine(ReaderCommand(display));
        }
        if (!IsReaderStateLine(reader.firstLine))
            BenchFailed("the reader did not show its chapter (" + label + "); it said: " + reader.firstLine);
        if (reader.firstLine.find(std::string(" font=\"") + kBenchFace + "\"") == std::string::npos)
            BenchFailed("the reader did not draw with " + std::string(kBenchFace) + "; it said: " + reader.firstLine);
        if (bare.firstLine != "painted") BenchFailed("the bare window said: " + bare.firstLine);
        ratios.push_back(reader.seconds / bare.seconds);
        readers.push_back(reader.seconds);
        bares.push_back(bare.seconds);
    }
    std::sort(ratios.begin(), ratios.end());
    printf("%s: reader %.1f ms, bare window %.1f ms (medians); ratios %.2f..%.2f over %d rounds\n", label.c_str(),
           1e3 * Median(readers), 1e3 * Median(bares), ratios.front(), ratios.back(), rounds);
    ReportFigure("start-up / bare window, " + label, Median(ratios), target);
}

}   // namespace

int main() {
    g_dir = MakeBenchFolder();
    FILE* f = fopen((g_dir + "/close.txt").c_str(), "w");
    if (!f) BenchFailed("cannot write the script");
    fputs("state\nclose\n", f);   // the state line marks the first idle moment after the first frame
    fclose(f);
    signal(SIGPIPE, SIG_IGN);

    const char* existing = getenv("DISPLAY");
    const std::string display = existing && *existing ? std::string(existing) : StartServer();
    printf("X display %s%s\n", display.c_str(), existing && *existing ? "" : " (Xvfb started for this run)");
    printf("font: %s (the reader's settings)\n", kBenchFace);
    // A first start of each, not counted: fonts and libraries come from the disk cache from here on.
    TimeToFirstLine(ReaderCommand(display));
    TimeToFirstLine(BareCommand(display));
    Measure("X display", display, 21, 1.3);
    // Offscreen the bare window's start is little more than loading the libraries and the font list, and
    // the reader's first frame has work the bare window has none of: its menu bar laid out, its faces made
    // and measured (hinted advances of every code), the chapter laid out and its glyphs rasterised. Counted
    // in instructions to the first frame (callgrind) that is 97.6 million against 66.0 million, 1.48, with
    // the chapter laid out and painted once and each glyph loaded once; on a machine where a process
    // starts fast the time ratio comes near that, above 1.3.
    Measure("offscreen", "", 21, 1.5);
    StopServer();
    return 0;
}
