// The real program as its own process, against what its settings file and its surroundings can throw at
// it: stored heights far out of range, a damaged or refused file, end signals, kill -9, a peer flooding
// the single-instance channel, and no display at all.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Reader {
    pid_t pid = -1;
    std::string out, err;   // files with its standard output and error
};

// Starts vellora-drive on the script in the background, with its registry and runtime folder.
Reader StartReader(const std::string& script, const std::string& reg, const std::string& dir) {
    static int count = 0;
    std::string name = dir + "/reader" + std::to_string(++count);
    WriteFile(name + ".script", script);
    Reader r{-1, name + ".out", name + ".err"};
    r.pid = fork();
    if (r.pid == 0) {
        setenv("VELLORA_REGISTRY", reg.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        dup2(open(r.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
        dup2(open(r.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        execl(VELLORA_DRIVE_EXE, VELLORA_DRIVE_EXE, (name + ".script").c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return r;
}

// Waits (bounded) for the reader to end; its exit code, or -1 when it had to be killed.
int EndOf(const Reader& r, int seconds = 30) {
    int status = 0;
    for (auto until = Clock::now() + std::chrono::seconds(seconds); Clock::now() < until;) {
        if (waitpid(r.pid, &status, WNOHANG) == r.pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(r.pid, SIGKILL);
    waitpid(r.pid, &status, 0);
    return -1;
}

std::string DwordOf(const std::string& decimal) {
    char buf[16];
    snprintf(buf, sizeof buf, "%08x", unsigned(std::stoul(decimal)));
    return buf;
}

// The running reader's instance channel, from its one socket in the runtime folder (empty when there
// is not exactly one).
sockaddr_un ChannelAddress(const std::string& dir) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::vector<std::string> sockets = FilesIn(dir + "/vellora", "window-");
    if (sockets.size() == 1)
        snprintf(addr.sun_path, sizeof addr.sun_path, "%s/vellora/%s", dir.c_str(), sockets[0].c_str());
    return addr;
}

const std::string kFace = "\"FontName\"=\"DejaVu Sans\"\n";
// Large letters, so that a page down moves in any chapter.
const std::string kLarge = kFace + "\"FontSize\"=dword:00000020\n\"Lesson\"=dword:00000004\n";

}   // namespace

// A stored height far out of range once made the start spin before any window appeared; no size
// computed from it may overflow either.
TEST(DriveSettings, OutOfRangeFontHeightsStillOpenTheChapterQuickly) {
    for (const char* height : {"00003a98", "7fffffff", "80000000", "000001f5", "fffffe0b"}) {
        SCOPED_TRACE(height);
        std::string dir = MakeTempDir(), reg = dir + "/registry.reg";
        WriteFile(reg, RegistryWith(kFace + "\"FontSize\"=dword:" + height + "\n\"Lesson\"=dword:00000003\n"));
        auto started = Clock::now();
        Reader r = StartReader("state\ncommand 119\ncancel\nclose\n", reg, dir);   // the outline too
        EXPECT_EQ(EndOf(r, 20), 0) << ReadFile(r.err);
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(15));
        std::string state = StateLine(ReadFile(r.out));
        EXPECT_EQ(StateFieldOf(state, "chapter"), "3") << ReadFile(r.out);
        EXPECT_NE(StateFieldOf(state, "lines"), "0") << "the chapter was laid out: " << state;
    }
}

// One bad byte in an unrelated value: everything else is kept, and the user is told what happened and
// where the file as it was is kept.
TEST(DriveSettings, ADamagedLineKeepsTheRestAndTheUserIsTold) {
    std::string dir = MakeTempDir(), reg = dir + "/registry.reg";
    std::string stored = RegistryWith(kFace +
                                      "\"Junk\"=\"\xC3\x28\"\n\"Lesson\"=dword:00000005\n"
                                      "\"Bookmarks\"=hex:05,00,09,00,00,00\n");
    WriteFile(reg, stored);
    Reader r = StartReader("state\nclose\n", reg, dir);
    ASSERT_EQ(EndOf(r), 0);
    std::string out = ReadFile(r.out);
    std::vector<std::string> copies = FilesIn(dir, "registry.reg.damaged-");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadFile(dir + "/" + copies[0]), stored);
    EXPECT_NE(out.find("messagebox: Settings: Some lines of the settings file " + reg + " could not be read."),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("will be gone from the file when the settings are next saved. The file as it was is kept in " +
                       dir + "/" + copies[0]),
              std::string::npos)
        << out;
    std::string state = StateLine(out);
    EXPECT_EQ(StateFieldOf(state, "chapter"), "5");
    EXPECT_EQ(StateFieldOf(state, "bookmarks"), "5,9");
    EXPECT_NE(state.find("font=\"DejaVu Sans\""), std::string::npos) << state;
    std::string saved = ReadFile(reg);
    EXPECT_EQ(saved.find("Junk"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"Lesson\"=dword:00000005"), std::string::npos) << saved;
}

// A FIFO would block a plain open for ever, a huge file would take minutes: both are refused at once,
// left as they are, and the reader starts on its defaults.
TEST(DriveSettings, AFifoOrAHugeFileIsRefusedQuicklyAndLeftAlone) {
    for (bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "FIFO" : "100 MB file");
        std::string dir = MakeTempDir(), reg = dir + "/registry.reg";
        if (fifo) {
            ASSERT_EQ(mkfifo(reg.c_str(), 0600), 0);
        } else {
            WriteFile(reg, RegistryWith(kFace + "\"Lesson\"=dword:00000005\n"));
            ASSERT_EQ(truncate(reg.c_str(), 100 << 20), 0);
        }
        struct stat before {};
        ASSERT_EQ(stat(reg.c_str(), &before), 0);
        auto started = Clock::now();
        Reader r = StartReader("state\ncancel\nclose\n", reg, dir);   // the first start's font dialog
        EXPECT_EQ(EndOf(r, 20), 0);
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(15));
        std::string out = ReadFile(r.out);
        EXPECT_NE(out.find("messagebox: Settings: The settings file " + reg +
                           " was not read: " + (fifo ? "it is not a regular file" : "it is larger than 1 MiB")),
                  std::string::npos)
            << out;
        EXPECT_EQ(StateFieldOf(StateLine(out), "chapter"), "1");
        struct stat after {};
        ASSERT_EQ(stat(reg.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
}

// Each end signal becomes an event of the loop: the place is saved and the window closes the normal way,
// also with a dialog open.
TEST(DriveSettings, EndSignalsSaveThePlaceAndCloseNormally) {
    struct Case {
        int sig;
        const char* script;
    } cases[] = {
        {SIGTERM, "command 109\nkey Next\nkey Next\nstate\nwait 60000\n"},
        {SIGINT, "command 109\nkey Next\nstate\nwait 60000\n"},
        {SIGHUP, "command 109\nkey Next\nstate\nwait 60000\n"},
        {SIGTERM, "command 109\nkey Next\nstate\ncommand 119\nwait 60000\n"},   // Choose Article open
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.sig)) + ": " + c.script);
        std::string dir = MakeTempDir(), reg = dir + "/registry.reg";
        WriteFile(reg, RegistryWith(kLarge));
        Reader r = StartReader(c.script, reg, dir);
        bool dialog = strstr(c.script, "119") != nullptr;
        ASSERT_TRUE(WaitForFileText(r.out, dialog ? "dialog: Choose Chapter" : "chapter=", 20000)) << ReadFile(r.out);
        kill(r.pid, c.sig);   // well before the place's own save would come
        EXPECT_EQ(EndOf(r), 0) << ReadFile(r.err);
        std::string state = StateLine(ReadFile(r.out));
        ASSERT_NE(StateFieldOf(state, "first"), "0") << state;
        std::string saved = ReadFile(reg);
        EXPECT_NE(saved.find("\"LastPosition\"=dword:" + DwordOf(StateFieldOf(state, "first"))), std::string::npos)
            << saved;
        EXPECT_NE(saved.find("\"Lesson\"=dword:00000005"), std::string::npos) << saved;
    }
}

// Ending by a signal when the settings cannot be saved: the reason goes to standard error, not to a box
// nobody would answer.
TEST(DriveSettings, ASaveFailingAtASignalIsReportedOnStandardError) {
    std::string dir = MakeTempDir(), folder = dir + "/settings", reg = folder + "/registry.reg";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    WriteFile(reg, RegistryWith(kLarge));
    Reader r = StartReader("command 109\nstate\nwait 60000\n", reg, dir);
    ASSERT_TRUE(WaitForFileText(r.out, "chapter=", 20000)) << ReadFile(r.out);
    // The folder goes and a file takes its name: the save at the signal is the first to fail.
    ASSERT_EQ(rename(folder.c_str(), (dir + "/gone").c_str()), 0);
    WriteFile(folder, "not a folder");
    kill(r.pid, SIGTERM);
    EXPECT_EQ(EndOf(r), 0);
    std::string err = ReadFile(r.err);
    EXPECT_NE(err.find("vellora: The settings could not be saved in " + reg + ": Not a directory."), std::string::npos)
        << err;
    EXPECT_EQ(ReadFile(r.out).find("messagebox: Settings"), std::string::npos);
}

// kill -9 loses no bookmark and at most the last moments of scrolling; the socket the killed reader left
// does not stop the next start.
TEST(DriveSettings, KillNineKeepsTheBookmarkAndThePlaceAndTheNextStartRuns) {
    std::string dir = MakeTempDir(), reg = dir + "/registry.reg";
    WriteFile(reg, RegistryWith(kLarge));
    Reader r = StartReader("command 109\ncommand 123\nkey Next\nstate\nwait 60000\n", reg, dir);
    ASSERT_TRUE(WaitForFileText(r.out, "chapter=", 20000)) << ReadFile(r.out);
    EXPECT_NE(ReadFile(reg).find("\"Bookmarks\"=hex:05,00,00,00"), std::string::npos) << "saved when it was added";
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    kill(r.pid, SIGKILL);
    EXPECT_EQ(EndOf(r), -1);
    std::string first = StateFieldOf(StateLine(ReadFile(r.out)), "first");
    ASSERT_NE(first, "0");
    std::string saved = ReadFile(reg);
    EXPECT_NE(saved.find("\"LastPosition\"=dword:" + DwordOf(first)), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"Bookmarks\"=hex:05,00,00,00"), std::string::npos) << saved;
    ASSERT_FALSE(FilesIn(dir + "/vellora", "window-").empty()) << "the killed reader's socket is left";

    DriveResult next = RunDrive("state\nclose\n", reg, dir);
    EXPECT_EQ(next.exitCode, 0);
    std::string state = StateLine(next.out);
    EXPECT_EQ(StateFieldOf(state, "chapter"), "5") << next.out;
    EXPECT_EQ(StateFieldOf(state, "first"), first);
    EXPECT_EQ(StateFieldOf(state, "bookmarks"), "5");
}

// A same-user process that opens connection after connection and never reads its answers: the reader
// still takes input, drops the quiet and the deaf connections, and saves at close.
TEST(DriveSettings, APeerFloodingTheChannelNeitherFreezesTheReaderNorStopsItsSave) {
    std::string dir = MakeTempDir(), reg = dir + "/registry.reg";
    WriteFile(reg, RegistryWith(kLarge));
    Reader r = StartReader("state\nwait 4000\nkey Next\nstate\nclose\n", reg, dir);
    ASSERT_TRUE(WaitForFileText(r.out, "chapter=", 20000)) << ReadFile(r.out);
    const sockaddr_un addr = ChannelAddress(dir);
    ASSERT_NE(addr.sun_path[0], 0) << "one channel socket in the runtime folder";

    std::vector<int> peers;
    std::string flood;
    for (int i = 0; i < 4000; ++i) flood += "FOREGROUND\n";
    for (int i = 0; i < 300; ++i) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
            close(fd);
            continue;
        }
        peers.push_back(fd);
        if (i == 0) continue;   // the first one stays quiet
        for (int k = 0; k < 40 && send(fd, flood.data(), flood.size(), MSG_NOSIGNAL) > 0; ++k) {}
    }
    ASSERT_FALSE(peers.empty());

    EXPECT_EQ(EndOf(r), 0) << "the reader froze";
    std::string out = ReadFile(r.out);
    std::string before = StateLine(out, 0), after = StateLine(out, 1);
    ASSERT_NE(after, "") << out;
    EXPECT_NE(StateFieldOf(after, "first"), StateFieldOf(before, "first")) << "the key was taken";
    EXPECT_NE(ReadFile(reg).find("\"LastPosition\"=dword:" + DwordOf(StateFieldOf(after, "first"))), std::string::npos)
        << ReadFile(reg);
    for (int fd : peers) close(fd);
}

// The quiet connection is closed after its idle time while the reader runs on.
TEST(DriveSettings, AQuietConnectionIsClosedAfterItsIdleTime) {
    std::string dir = MakeTempDir(), reg = dir + "/registry.reg";
    WriteFile(reg, RegistryWith(kFace));
    Reader r = StartReader("state\nwait 5000\nclose\n", reg, dir);
    ASSERT_TRUE(WaitForFileText(r.out, "chapter=", 20000)) << ReadFile(r.out);
    const sockaddr_un addr = ChannelAddress(dir);
    ASSERT_NE(addr.sun_path[0], 0) << "one channel socket in the runtime folder";
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    timeval limit{6, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    auto started = Clock::now();
    char c;
    EXPECT_EQ(recv(fd, &c, 1, 0), 0) << "closed by the reader, not timed out here";
    auto waited = Clock::now() - started;
    EXPECT_GT(waited, std::chrono::milliseconds(1500));
    EXPECT_LT(waited, std::chrono::milliseconds(4000));
    close(fd);
    EXPECT_EQ(EndOf(r), 0);
}

// With no display at all the first screen goes to a file of the user's own, made new and never through
// a link planted at the name it would take.
TEST(DriveSettings, FirstScreenWithoutADisplayIsSavedPrivatelyAndNeverThroughALink) {
    std::string dir = MakeTempDir(), reg = dir + "/registry.reg";
    WriteFile(reg, RegistryWith(kFace));
    std::string tmp = dir + "/tmp";
    mkdir(tmp.c_str(), 0700);
    for (bool runtime : {true, false}) {
        SCOPED_TRACE(runtime ? "XDG_RUNTIME_DIR set" : "no XDG_RUNTIME_DIR");
        std::string folder = runtime ? dir : tmp + "/vellora-" + std::to_string(getuid());
        std::string out = dir + "/first-screen.out", planted = dir + "/planted-target";
        pid_t pid = fork();
        if (pid == 0) {
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
                unsetenv(name);
            if (runtime) setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
            setenv("TMPDIR", tmp.c_str(), 1);
            setenv("VELLORA_REGISTRY", reg.c_str(), 1);
            // The name this process would take, planted as a link (the pid stays the same across exec).
            mkdir(folder.c_str(), 0700);
            std::string name = folder + "/vellora-first-screen-" + std::to_string(getpid()) + ".png";
            if (symlink(planted.c_str(), name.c_str()) != 0) _exit(126);
            dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
            execl(VELLORA_EXE, VELLORA_EXE, static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        std::string expected = folder + "/vellora-first-screen-" + std::to_string(pid) + "-1.png";
        EXPECT_NE(ReadFile(out).find("First screen saved to " + expected + "\n"), std::string::npos) << ReadFile(out);
        EXPECT_EQ(ReadFile(expected).rfind("\x89PNG", 0), 0u);
        struct stat st {};
        ASSERT_EQ(lstat(expected.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        ASSERT_EQ(lstat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(access(planted.c_str(), F_OK), -1) << "nothing was written through the link";
    }
}
