// One reader on a real X display, its windows counted: two starts at the same moment, a start while the
// channel's connections are all held, and a burst of second starts. Each test runs an X display and
// window manager of its own (tests/xsession.h).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "one_reader_support.h"
#include "resources/tables.h"
#include "support.h"
#include "xsession.h"

namespace {

using Clock = std::chrono::steady_clock;

// The reader's main windows on the screen: the mapped windows whose title ends in its name.
std::vector<std::string> MainWindows(const XSession& x) {
    std::vector<std::string> ids;
    std::stringstream out(x.Run("xdotool search --onlyvisible --name 'Vellora$'"));
    for (std::string id; out >> id;) ids.push_back(id);
    return ids;
}

// Waits until the count of main windows has been `count` for a second; false when it never settled.
bool SettlesAt(const XSession& x, size_t count, int ms) {
    auto since = Clock::now();
    for (auto until = Clock::now() + std::chrono::milliseconds(ms); Clock::now() < until;) {
        if (MainWindows(x).size() != count) since = Clock::now();
        else if (Clock::now() - since > std::chrono::seconds(1)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

class OneReaderOnX : public testing::Test {
protected:
    void SetUp() override {
        if (!XSession::MissingTools().empty()) GTEST_SKIP() << "needs Xvfb, openbox and xdotool (./dev installs them)";
        if (!kBookIsReal) GTEST_SKIP() << "the references are the real book's";
        ASSERT_EQ(x.Start(), "");
        WriteFile(reg, RegistryWith("\"FontName\"=\"DejaVu Sans\"\n"));
    }
    void TearDown() override {
        for (pid_t pid : started) KillAndReap(pid);
    }
    pid_t Start(const std::vector<std::string>& args, const std::string& name) {
        pid_t pid =
            StartVellora(args, reg, dir, dir + "/" + name + ".out", {"DISPLAY=" + x.Display(), "QT_QPA_PLATFORM=xcb"});
        started.push_back(pid);
        return pid;
    }
    // Waits for a start to end and forgets it: its wait status, or -1.
    int Ended(pid_t pid, int ms) {
        const int status = WaitStatus(pid, ms);
        if (status != -1) started.erase(std::find(started.begin(), started.end(), pid));
        return status;
    }

    XSession x;
    std::string dir = MakeTempDir();
    std::string reg = dir + "/registry.reg";
    std::vector<pid_t> started;
};

bool ExitedWith(int status, int code) { return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code; }

}   // namespace

// Two readers started at the same moment: one window, and the other start hands its place to it.
TEST_F(OneReaderOnX, TwoStartsAtTheSameMomentOpenOneWindow) {
    for (int trial = 0; trial < 3; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const pid_t a = Start({"Gen", "2:1"}, std::string("a").append(std::to_string(trial)));
        const pid_t b = Start({"Gen", "2:1"}, std::string("b").append(std::to_string(trial)));
        // One of the two ends, having handed off; the other is the reader.
        int statusA = -1, statusB = -1;
        for (auto until = Clock::now() + std::chrono::seconds(40);
             Clock::now() < until && statusA == -1 && statusB == -1;) {
            statusA = WaitStatus(a, 100);
            statusB = WaitStatus(b, 100);
        }
        ASSERT_TRUE(statusA != -1 || statusB != -1) << "neither start ended";
        EXPECT_TRUE(statusA == -1 || statusB == -1) << "both ended: " << statusA << " " << statusB;
        const int handedOff = statusA != -1 ? statusA : statusB;
        started.erase(std::find(started.begin(), started.end(), statusA != -1 ? a : b));
        EXPECT_TRUE(ExitedWith(handedOff, 0)) << handedOff;
        EXPECT_TRUE(SettlesAt(x, 1, 20000)) << MainWindows(x).size() << " main windows";
        const pid_t reader = statusA != -1 ? b : a;
        kill(reader, SIGTERM);
        EXPECT_TRUE(ExitedWith(Ended(reader, 20000), 0));
        EXPECT_TRUE(SettlesAt(x, 0, 10000));
    }
}

// Eight connections held open fill the channel: a start with a place waits its turn and the running
// reader goes there. Then sixteen starts at once: still one window, and every start ends with 0.
TEST_F(OneReaderOnX, HeldConnectionsAndABurstOfStartsOpenNoSecondWindow) {
    const pid_t reader = Start({}, "reader");
    ASSERT_TRUE(SettlesAt(x, 1, 30000)) << "the reader's window did not appear";

    std::vector<int> held;
    for (int i = 0; i < 8; ++i) held.push_back(ConnectChannel(dir));
    for (int fd : held) ASSERT_GE(fd, 0);
    const pid_t one = Start({"Exod 20:3"}, "one");
    const int oneStatus = Ended(one, 40000);
    for (int fd : held) close(fd);
    EXPECT_TRUE(ExitedWith(oneStatus, 0)) << oneStatus << " " << ReadFile(dir + "/one.out");
    ASSERT_TRUE(SettlesAt(x, 1, 10000)) << MainWindows(x).size() << " main windows";
    // The chapter and the portion of its top line: Exodus 20 and Yitro.
    EXPECT_EQ(x.WindowName(MainWindows(x)[0]),
              "\u05E9\u05DE\u05D5\u05EA \u05DB \u2013 \u05D9\u05EA\u05E8\u05D5 \u2013 Vellora");

    std::vector<pid_t> burst;
    for (int i = 0; i < 16; ++i) burst.push_back(Start({"Gen 2:1"}, "burst" + std::to_string(i)));
    for (size_t i = 0; i < burst.size(); ++i) {
        const int status = Ended(burst[i], 60000);
        EXPECT_TRUE(ExitedWith(status, 0))
            << "start " << i << ": " << status << " " << ReadFile(dir + "/burst" + std::to_string(i) + ".out");
    }
    EXPECT_TRUE(SettlesAt(x, 1, 10000)) << MainWindows(x).size() << " main windows";
    const std::vector<std::string> windows = MainWindows(x);
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(x.WindowName(windows[0]),
              "\u05D1\u05E8\u05D0\u05E9\u05D9\u05EA \u05D1 \u2013 \u05D1\u05E8\u05D0\u05E9\u05D9\u05EA \u2013 Vellora");
    kill(reader, SIGTERM);
    EXPECT_TRUE(ExitedWith(Ended(reader, 20000), 0));
}
