// One reader, however it is started: a second start against a reader that is stopped, busy with other
// connections or working on a dialog; commands and places that arrive over the channel while a dialog is
// open; a hand-off without a display. The real programs, offscreen; the window counts on a real X display
// are in test_one_reader_x.cpp.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "one_reader_support.h"
#include "resources/tables.h"
#include "support.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kFace = "\"FontName\"=\"DejaVu Sans\"\n";

// A reader under the driver in the background, ready once it has printed its first state line.
struct DrivenReader {
    pid_t pid = -1;
    std::string out;
    DrivenReader(const ReaderFolder& f, const std::string& script) : out(f.dir + "/reader.out") {
        pid = StartDriveInBackground(script, f.reg, f.dir, out);
    }
    bool Ready() const { return WaitForFileText(out, "chapter=", 20000); }
    // Waits for it to end: its wait status, or -1 while it runs.
    int End(int ms) {
        const int status = pid > 0 ? WaitStatus(pid, ms) : -1;
        if (status != -1) pid = -1;
        return status;
    }
    ~DrivenReader() {
        if (pid > 0 && End(30000) == -1) KillAndReap(pid);
    }
};

bool ExitedWith(int status, int code) { return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code; }

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}   // namespace

// A reader that is stopped holds the name: a second start neither waits for it forever nor starts a
// reader of its own. It gives up after its time limit and says why; an end signal ends it at once.
TEST(OneReader, AStoppedReaderIsReportedInTimeAndEndSignalsEndTheWait) {
    ReaderFolder f(kFace);
    DrivenReader reader(f, "state\nwait 60000\nclose\n");
    ASSERT_TRUE(reader.Ready()) << ReadFile(reader.out);
    ASSERT_EQ(kill(reader.pid, SIGSTOP), 0);

    const auto started = Clock::now();
    const pid_t patient = StartVellora({}, f.reg, f.dir, f.dir + "/patient.out");
    struct Ended {
        int sig;
        pid_t pid;
    } ended[] = {{SIGTERM, -1}, {SIGINT, -1}};
    for (Ended& e : ended) e.pid = StartVellora({}, f.reg, f.dir, f.dir + "/signal" + std::to_string(e.sig) + ".out");
    for (const Ended& e : ended) {
        SCOPED_TRACE(strsignal(e.sig));
        // Signalled once it says it is waiting, well inside its time limit.
        const std::string out = f.dir + "/signal" + std::to_string(e.sig) + ".out";
        EXPECT_TRUE(WaitForFileText(out, "has not answered yet", 12000)) << ReadFile(out);
        kill(e.pid, e.sig);
        const int status = WaitStatus(e.pid, 5000);
        if (status == -1) KillAndReap(e.pid);
        EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == e.sig)
            << "the start did not end at the signal; status " << status;
        EXPECT_EQ(ReadFile(out).find("offscreen"), std::string::npos);
    }

    const int status = WaitStatus(patient, kHandOffLimitMs + 15000);
    if (status == -1) KillAndReap(patient);
    ASSERT_NE(status, -1) << "the start waited past any limit";
    EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(kHandOffLimitMs - 3000)) << "it gave up too soon";
    const std::string said = ReadFile(f.dir + "/patient.out");
    EXPECT_TRUE(ExitedWith(status, 1)) << status << "\n" << said;
    EXPECT_NE(said.find("vellora: the running reader does not answer"), std::string::npos) << said;
    EXPECT_EQ(said.find("offscreen"), std::string::npos) << "no second reader: " << said;

    // Woken again, the reader is as it was and ends normally.
    kill(reader.pid, SIGCONT);
    kill(reader.pid, SIGTERM);
    const int readerStatus = reader.End(20000);
    EXPECT_TRUE(ExitedWith(readerStatus, 0)) << readerStatus;
}

// Connections beyond the limit are told BUSY, and a start that meets a full channel keeps trying until
// the reader takes it, instead of starting a reader of its own.
TEST(OneReader, HeldConnectionsMakeAStartWaitNotStartASecondReader) {
    ReaderFolder f(kFace);
    DrivenReader reader(f, "state\nwait 8000\ncancel\nwait 500\nclose\n");
    ASSERT_TRUE(reader.Ready()) << ReadFile(reader.out);
    std::vector<int> held;
    for (int i = 0; i < 8; ++i) held.push_back(ConnectChannel(f.dir));
    for (int fd : held) ASSERT_GE(fd, 0);
    const int extra = ConnectChannel(f.dir);
    ASSERT_GE(extra, 0);
    EXPECT_EQ(ReadChannelLine(extra, 3000), "BUSY");
    close(extra);

    DriveResult second = RunReader("", f.reg, f.dir);
    for (int fd : held) close(fd);
    EXPECT_EQ(second.exitCode, 0) << second.out;
    EXPECT_EQ(second.out.find("offscreen"), std::string::npos) << "a second reader started: " << second.out;
    EXPECT_TRUE(ExitedWith(reader.End(30000), 0));
    EXPECT_EQ(Count(ReadFile(reader.out), "dialog: Choose Chapter"), 1) << ReadFile(reader.out);
}

// While a request's handler runs (here the Choose Article dialog, for seconds) the asker hears WAIT
// every second, and the answer once the dialog has closed.
TEST(OneReader, AHandlerAtWorkSaysSoUntilItAnswers) {
    ReaderFolder f(kFace);
    DrivenReader reader(f, "state\nwait 5000\ncancel\nwait 500\nclose\n");
    ASSERT_TRUE(reader.Ready()) << ReadFile(reader.out);
    const int fd = ConnectChannel(f.dir);
    ASSERT_GE(fd, 0);
    const std::string id = MainWindowId(fd);
    ASSERT_NE(id, "");
    const std::string request = "SEND " + id + " 273 119 0\n";
    ASSERT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
    int waits = 0;
    std::string line;
    while ((line = ReadChannelLine(fd, 2500, false)) == "WAIT") ++waits;
    EXPECT_EQ(line, "OK 0");
    EXPECT_GE(waits, 2) << "the dialog stayed open for seconds";
    EXPECT_NE(ReadFile(reader.out).find("dialog closed: Choose Chapter"), std::string::npos) << ReadFile(reader.out);
    close(fd);
}

// A place sent while a dialog is open is checked as it arrives: one the book does not have is refused as
// it would be without the dialog, and the good place waiting for the dialog to close stays.
TEST(OneReader, APlaceSentDuringADialogIsCheckedAsItArrives) {
    ReaderFolder f(kFace);
    DrivenReader reader(f, "command 40004\nwait 4000\nstate\ncancel\nstate\nclose\n");
    ASSERT_TRUE(WaitForFileText(reader.out, "dialog: ", 20000)) << ReadFile(reader.out);
    const int fd = ConnectChannel(f.dir);
    ASSERT_GE(fd, 0);
    const std::string id = MainWindowId(fd);
    ASSERT_NE(id, "");
    EXPECT_EQ(AskChannel(fd, "SEND " + id + " 1022 3 0"), "OK 1");
    for (const char* bad : {"0 0", "65535 65535", "188 0", "3 9999"})
        EXPECT_EQ(AskChannel(fd, "SEND " + id + " 1022 " + bad), "OK 0") << bad;
    close(fd);
    EXPECT_TRUE(ExitedWith(reader.End(30000), 0));
    const std::string out = ReadFile(reader.out);
    EXPECT_EQ(StateFieldOf(StateLine(out, 0), "chapter"), "1") << out;
    EXPECT_EQ(StateFieldOf(StateLine(out, 1), "chapter"), "3") << "the good place was kept: " << out;
}

// A dialog asked for over the channel while it is open: the open one stays the only one (it comes to
// the front), the request is answered at once, and what the person does in it counts.
TEST(OneReader, ADialogAskedForWhileOpenOpensNoSecond) {
    struct Case {
        const char* name;
        const char* command;
        const char* script;
        const char* chapterAfter;
    } cases[] = {
        {"Go To", "40007", "command 40007\nwait 3000\ntype 2\nok\nstate\nclose\n", "2"},
        {"Choose Font", "40006", "command 40006\nwait 3000\ncancel\nstate\nclose\n", "1"},
        {"Choose Chapter", "119", "command 119\nwait 3000\ncancel\nstate\nclose\n", "1"},
        {"Vellora", "116", "command 116\nwait 3000\ncancel\nstate\nclose\n", "1"},   // Search
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderFolder f(kFace);
        DrivenReader reader(f, c.script);
        ASSERT_TRUE(WaitForFileText(reader.out, std::string("dialog: ") + c.name, 20000)) << ReadFile(reader.out);
        const int fd = ConnectChannel(f.dir);
        ASSERT_GE(fd, 0);
        const std::string id = MainWindowId(fd);
        ASSERT_NE(id, "");
        EXPECT_EQ(AskChannel(fd, "SEND " + id + " 273 " + c.command + " 0", 1500), "OK 0")
            << "answered while the dialog is still open";
        EXPECT_EQ(ReadFile(reader.out).find("dialog closed"), std::string::npos) << ReadFile(reader.out);
        close(fd);
        const int status = reader.End(30000);
        EXPECT_TRUE(ExitedWith(status, 0)) << status;
        const std::string out = ReadFile(reader.out);
        EXPECT_EQ(Count(out, std::string("dialog: ") + c.name), 1) << out;
        EXPECT_EQ(StateFieldOf(StateLine(out), "chapter"), c.chapterAfter) << out;
    }
}

// Without a display, a start that hands off to the running reader draws nothing, says nothing of a
// first screen and leaves no picture file.
TEST(OneReader, AHandOffWithoutADisplayLeavesNoPicture) {
    if (!kBookIsReal) GTEST_SKIP() << "the reference is the real book's";
    ReaderFolder f(kFace);
    DrivenReader reader(f, "state\nwait 8000\nclose\n");
    ASSERT_TRUE(reader.Ready()) << ReadFile(reader.out);
    for (int i = 0; i < 3; ++i) {
        DriveResult second = RunReader("Gen 2:1", f.reg, f.dir);
        EXPECT_EQ(second.exitCode, 0) << second.out;
        EXPECT_EQ(second.out.find("First screen"), std::string::npos) << second.out;
    }
    EXPECT_TRUE(FilesIn(f.dir, "first-screen").empty());
    EXPECT_TRUE(FilesIn(f.dir + "/vellora", "first-screen").empty());
}

// Where no private folder holds the reader's name, a start cannot know whether another reader runs: it
// starts and says why, instead of passing it over in silence.
TEST(OneReader, AStartWithoutAPrivateFolderSaysItCannotCheck) {
    ReaderFolder f(kFace);
    // The reader's folder in the runtime folder is there already, and others may read it.
    const std::string shared = f.dir + "/vellora";
    mkdir(shared.c_str(), 0755);
    chmod(shared.c_str(), 0755);   // whatever the umask
    const DriveResult r = RunReader("", f.reg, f.dir);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("vellora: cannot make sure no other reader is running (no private runtime folder); starting "
                         "anyway"),
              std::string::npos)
        << r.out;
}

namespace {

// A session bus that never answers, of one of three kinds: a bus daemon that is stopped, a socket that
// nobody accepts on, and a server that accepts the handshake and then says nothing more.
struct SilentBus {
    std::string path;
    pid_t daemon = -1;
    int listener = -1;
    std::atomic<bool> stop{false};
    std::thread server;

    SilentBus(const std::string& dir, const std::string& kind) : path(dir + "/bus.sock") {
        if (kind == "stopped daemon") {
            daemon = fork();
            if (daemon == 0) {
                execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", ("--address=unix:path=" + path).c_str(),
                       static_cast<char*>(nullptr));
                _exit(127);
            }
            for (int i = 0; i < 250 && access(path.c_str(), F_OK) != 0; ++i) usleep(20000);
            kill(daemon, SIGSTOP);
            return;
        }
        listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        bind(listener, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
        listen(listener, 16);
        if (kind == "handshake only") server = std::thread([this] { AnswerHandshakesOnly(); });
    }
    void AnswerHandshakesOnly() {
        std::vector<int> clients;
        while (!stop) {
            pollfd p{listener, POLLIN, 0};
            if (poll(&p, 1, 50) > 0) clients.push_back(accept(listener, nullptr, nullptr));
            for (int fd : clients) {
                char buffer[512];
                pollfd c{fd, POLLIN, 0};
                if (poll(&c, 1, 0) <= 0) continue;
                const ssize_t n = read(fd, buffer, sizeof buffer);
                if (n > 0 && std::string(buffer, size_t(n)).find("AUTH") != std::string::npos) {
                    const char ok[] = "OK 0123456789abcdef0123456789abcdef\r\n";
                    (void)!write(fd, ok, sizeof ok - 1);
                }
            }
        }
        for (int fd : clients) close(fd);
    }
    ~SilentBus() {
        stop = true;
        if (server.joinable()) server.join();
        if (listener >= 0) close(listener);
        if (daemon > 0) KillAndReap(daemon);
    }
};

}   // namespace

// Whatever the session bus does, the window opens in its usual time and an end signal ends the reader:
// the bus is asked with a bound, the connection included, and the colours are asked without waiting.
TEST(OneReader, ASessionBusThatDoesNotAnswerHoldsNeitherTheWindowNorTheEnd) {
    const bool haveDaemon = system("command -v dbus-daemon > /dev/null 2>&1") == 0;
    for (const char* kind : {"stopped daemon", "nobody accepts", "handshake only"}) {
        SCOPED_TRACE(kind);
        if (std::string(kind) == "stopped daemon" && !haveDaemon) continue;
        ReaderFolder f(kFace);
        SilentBus bus(f.dir, kind);
        const char* before = getenv("DBUS_SESSION_BUS_ADDRESS");
        const std::string saved = before ? before : "";
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus.path).c_str(), 1);
        DrivenReader reader(f, "state\nwait 60000\nclose\n");
        setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
        EXPECT_TRUE(WaitForFileText(reader.out, "chapter=", 2000)) << "no window within 2 s\n" << ReadFile(reader.out);
        kill(reader.pid, SIGTERM);
        const int status = reader.End(5000);
        if (status == -1) {
            KillAndReap(reader.pid);
            reader.pid = -1;
        }
        EXPECT_TRUE(ExitedWith(status, 0)) << "SIGTERM did not end it: " << status;
    }
}
