// The single-instance channel between two real processes: this test process asks, a copy of the test
// program started in the server role answers with a real main window.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support.h"
#include "platform/internal.h"

namespace {

const char16_t* kClass = u"ChannelTestMain";
const char16_t* kCaption = u"Channel Test";
constexpr UINT kHold = 119;   // handled in a nested loop until kRelease arrives
constexpr UINT kRelease = 120;
constexpr UINT kActivateMain = 130;
constexpr UINT kActivateOwned = 131;
constexpr UINT kActivateOther = 132;
constexpr UINT kActivateNone = 133;
constexpr UINT kEcho = 140;
constexpr UINT kTokenSeen = 141;   // 1 when the last hand-off brought the test's activation token
const char* const kToken = "vellora-token_1:2";

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

void Touch(const std::string& path) { close(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600)); }

// Waits (bounded) until `done` holds; false when it never did.
template <typename Condition>
bool WaitFor(Condition done) {
    for (int i = 0; i < 400; ++i) {
        if (done()) return true;
        usleep(25000);
    }
    return done();
}

// ---- The server side, run in the child process --------------------------------------------------------

std::string g_markers;
bool g_released = false;
HWND g_main = nullptr;

LRESULT ServerProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == MsgCloseProgram) {
        DestroyWindow(w);
        return 0;
    }
    if (msg == WM_DESTROY && w == g_main) PostQuitMessage(0);
    if (msg != WM_COMMAND) return DefWindowProcW(w, msg, wp, lp);
    switch (wp) {
    case kHold: {
        // Like a modal dialog: a loop of its own, left only when another request has come in.
        Touch(g_markers + "/handling");
        g_released = false;
        MSG m;
        while (!g_released && GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
        Touch(g_markers + "/handled");
        return 7119;
    }
    case kRelease:
        g_released = true;
        PostMessageW(g_main, WM_NULL, 0, 0);   // wakes the nested loop
        return 120;
    case kActivateMain: return SetForegroundWindow(g_main);
    case kActivateOwned:
        return SetForegroundWindow(
            CreateWindowExW(0, u"ChannelTestOther", u"Owned", 0, 0, 0, 100, 100, g_main, nullptr, nullptr, nullptr));
    case kActivateOther:
        return SetForegroundWindow(
            CreateWindowExW(0, u"ChannelTestOther", u"Other", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr));
    case kActivateNone: {
        HWND other =
            CreateWindowExW(0, u"ChannelTestOther", u"Gone", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        SetForegroundWindow(other);
        DestroyWindow(other);
        return GetForegroundWindow() == nullptr;
    }
    case kEcho: return kEcho;
    case kTokenSeen: return PlatformLastActivationToken() == kToken;
    }
    return 0;
}

// The server's whole run: a main window whose procedure is ServerProc, until it is closed.
int Serve() {
    alarm(60);   // never outlive a test that went wrong
    setenv("XDG_RUNTIME_DIR", getenv("VELLORA_INSTANCE_RUNTIME"), 1);
    g_markers = getenv("VELLORA_INSTANCE_MARKERS");
    for (const char16_t* name : {kClass, u"ChannelTestOther"}) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ServerProc;
        wc.lpszClassName = name;
        if (!RegisterClassW(&wc)) return 3;
    }
    g_main = CreateWindowExW(0, kClass, kCaption, WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    if (!g_main) return 4;
    SetForegroundWindow(g_main);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
    return 0;
}

// A copy of the test program started with VELLORA_INSTANCE_ROLE=server runs Serve in place of the tests:
// the environment's set-up comes after the platform has started and before the first test.
struct ServerRole : testing::Environment {
    void SetUp() override {
        const char* role = getenv("VELLORA_INSTANCE_ROLE");
        if (role && strcmp(role, "server") == 0) _exit(Serve());
    }
};
testing::Environment* const g_serverRole = testing::AddGlobalTestEnvironment(new ServerRole);

// ---- The asking side ----------------------------------------------------------------------------------

class InstanceChannel : public testing::Test {
protected:
    void SetUp() override {
        dir_ = MakeTempDir();
        const char* old = getenv("XDG_RUNTIME_DIR");
        savedRuntime_ = old ? old : "";
    }
    void TearDown() override {
        for (pid_t pid : servers_) {
            if (pid <= 0) continue;
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
        std::string cmd = "rm -rf '" + dir_ + "'";
        (void)system(cmd.c_str());
    }

    // A runtime folder of its own for a server, under this test's folder.
    std::string RuntimeFolder(const std::string& name) {
        std::string path = dir_ + "/" + name;
        mkdir(path.c_str(), 0700);
        return path;
    }

    // Starts a copy of this test program as the server, with its runtime folder, and waits until it answers.
    pid_t StartServer(const std::string& runtime) {
        std::string markers = runtime + "-markers";
        mkdir(markers.c_str(), 0700);
        pid_t pid = fork();
        if (pid == 0) {
            setenv("VELLORA_INSTANCE_ROLE", "server", 1);
            setenv("VELLORA_INSTANCE_RUNTIME", runtime.c_str(), 1);
            setenv("VELLORA_INSTANCE_MARKERS", markers.c_str(), 1);
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            execl("/proc/self/exe", "vellora_tests", "--gtest_filter=InstanceChannel.*", static_cast<char*>(nullptr));
            _exit(127);
        }
        servers_.push_back(pid);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        bool up = WaitFor(
            [&] { return RemoteFindWindow(kClass, kCaption) != nullptr || waitpid(pid, nullptr, WNOHANG) != 0; });
        EXPECT_TRUE(up && RemoteFindWindow(kClass, kCaption)) << "the server never answered";
        return pid;
    }

    // Waits for the server to end by itself; its exit status, or -1 when it had to be killed.
    int EndOf(pid_t pid) {
        int status = 0;
        bool ended = WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; });
        for (pid_t& p : servers_)
            if (p == pid && ended) p = 0;
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string dir_, savedRuntime_;
    std::vector<pid_t> servers_;
};

// Through the window calls a second start makes; the foreground is asked of the channel itself, since
// a window of this test process could be the active one.
TEST_F(InstanceChannel, SecondProcessFindsAsksSendsAndWaitsForTheHandler) {
    std::string runtime = RuntimeFolder("a");
    pid_t server = StartServer(runtime);
    HWND r = FindWindowW(kClass, kCaption);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(IsRemoteWindow(r));
    EXPECT_EQ(FindWindowW(kClass, u"Another caption"), nullptr);
    r = FindWindowW(u"channeltestmain", kCaption);
    ASSERT_NE(r, nullptr) << "class names compare without regard to case";
    struct stat st {};
    ASSERT_EQ(lstat((runtime + "/vellora").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Only plain values are delivered: a command without a control handle, or the close message.
    struct {
        UINT msg;
        WPARAM wp;
        LPARAM lp;
        LRESULT expected;
    } sends[] = {
        {WM_COMMAND, kEcho, 0, LRESULT(kEcho)},
        {WM_COMMAND, kEcho, 0x1234, 0},
        {WM_SETTEXT, 0, 0x1234, 0},
    };
    for (const auto& s : sends) EXPECT_EQ(SendMessageW(r, s.msg, s.wp, s.lp), s.expected) << s.msg << " " << s.lp;

    // Which of its windows is active, as the top of the foreground chain decides it.
    struct {
        UINT command;
        const char* what;
        bool isMain;
        bool topIsMain;
    } fronts[] = {
        {kActivateMain, "main window", true, true},
        {kActivateOwned, "a window it owns", false, true},
        {kActivateOther, "another window of it", false, false},
        {kActivateMain, "main window again", true, true},
    };
    for (const auto& f : fronts) {
        SCOPED_TRACE(f.what);
        EXPECT_EQ(SendMessageW(r, WM_COMMAND, f.command, 0), 1);
        HWND front = RemoteForegroundWindow();
        ASSERT_NE(front, nullptr);
        EXPECT_EQ(front == r, f.isMain);
        HWND top = front;
        while (HWND up = GetParent(top)) top = up;
        EXPECT_EQ(top == r, f.topIsMain);
    }
    ASSERT_EQ(SendMessageW(r, WM_COMMAND, kActivateNone, 0), 1);
    EXPECT_EQ(RemoteForegroundWindow(), nullptr);
    unsetenv("XDG_ACTIVATION_TOKEN");
    EXPECT_TRUE(SetForegroundWindow(r));
    EXPECT_EQ(RemoteForegroundWindow(), r);
    EXPECT_EQ(SendMessageW(r, WM_COMMAND, kTokenSeen, 0), 0);
    // The activation token a start was given goes along (a Wayland compositor raises a window by it).
    setenv("XDG_ACTIVATION_TOKEN", kToken, 1);
    EXPECT_TRUE(SetForegroundWindow(r));
    unsetenv("XDG_ACTIVATION_TOKEN");
    EXPECT_EQ(SendMessageW(r, WM_COMMAND, kTokenSeen, 0), 1);

    // The send returns only when the handler has: here the handler waits for a request from a third
    // process, which the running instance must serve while the handler's own loop runs.
    std::string markers = runtime + "-markers";
    pid_t helper = fork();
    if (helper == 0) {
        bool ok = WaitFor([&] { return Exists(markers + "/handling"); });
        HWND again = ok ? FindWindowW(kClass, kCaption) : nullptr;
        _exit(again && SendMessageW(again, WM_COMMAND, kRelease, 0) == LRESULT(kRelease) ? 0 : 1);
    }
    EXPECT_EQ(SendMessageW(r, WM_COMMAND, kHold, 0), 7119);
    EXPECT_TRUE(Exists(markers + "/handled"));
    int status = -1;
    waitpid(helper, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the helper's request was not served";

    // Closing it: the answer still comes, then the instance is gone and its socket with it.
    EXPECT_EQ(SendMessageW(r, MsgCloseProgram, 0, 0), 0);
    EXPECT_EQ(EndOf(server), 0);
    EXPECT_EQ(SendMessageW(r, WM_COMMAND, kEcho, 0), 0) << "a dead peer answers nothing";
    EXPECT_EQ(FindWindowW(kClass, kCaption), nullptr);
    EXPECT_EQ(RemoteForegroundWindow(), nullptr);
}

TEST_F(InstanceChannel, OnlyTheSameRuntimeFolderSeesTheInstanceAndOnlyWhileItIsPrivate) {
    std::string a = RuntimeFolder("a"), b = RuntimeFolder("b");
    pid_t server = StartServer(a);
    setenv("XDG_RUNTIME_DIR", b.c_str(), 1);
    EXPECT_EQ(RemoteFindWindow(kClass, kCaption), nullptr);
    setenv("XDG_RUNTIME_DIR", a.c_str(), 1);
    EXPECT_NE(RemoteFindWindow(kClass, kCaption), nullptr);

    std::string folder = a + "/vellora";
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(RemoteFindWindow(kClass, kCaption), nullptr) << "a folder others can read is not trusted";
    chmod(folder.c_str(), 0700);
    EXPECT_NE(RemoteFindWindow(kClass, kCaption), nullptr);

    // An instance that died leaves its socket behind; the next one takes the name over.
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    EXPECT_EQ(RemoteFindWindow(kClass, kCaption), nullptr);
    StartServer(a);
    EXPECT_NE(RemoteFindWindow(kClass, kCaption), nullptr);
}

// The socket a server made in `folder`, or "".
std::string SocketIn(const std::string& folder) {
    std::string path;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (strncmp(e->d_name, "window-", 7) == 0) path = folder + "/" + e->d_name;
        closedir(d);
    }
    return path;
}

// Connects to `path` as user `uid` from a child process and asks FOREGROUND; the answer line, or
// "closed" when the other end hung up without one (before or after the question).
std::string ExchangeAs(uid_t uid, const std::string& path) {
    int out[2];
    if (pipe(out) != 0) return "pipe failed";
    pid_t pid = fork();
    if (pid == 0) {
        close(out[0]);
        std::string answer = "no connection";
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        if ((uid == getuid() || setuid(uid) == 0) &&
            connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            const char ask[] = "FOREGROUND\n";
            char buf[64] = {};
            ssize_t n = send(fd, ask, sizeof ask - 1, MSG_NOSIGNAL) > 0 ? read(fd, buf, sizeof buf - 1) : -1;
            answer = n > 0 ? std::string(buf, size_t(n)) : "closed";
        }
        (void)!write(out[1], answer.data(), answer.size());
        _exit(0);
    }
    close(out[1]);
    char buf[64] = {};
    ssize_t n = read(out[0], buf, sizeof buf - 1);
    close(out[0]);
    waitpid(pid, nullptr, 0);
    return std::string(buf, n > 0 ? size_t(n) : 0);
}

TEST_F(InstanceChannel, RunningInstanceRefusesAPeerOfAnotherUser) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    std::string runtime = RuntimeFolder("a");
    StartServer(runtime);
    std::string folder = runtime + "/vellora";
    std::string socketPath = SocketIn(folder);
    ASSERT_FALSE(socketPath.empty());
    // Open the way for another user, so that only the running instance's own check stands in between.
    for (const std::string& p : {TestRoot(), dir_, runtime, folder}) chmod(p.c_str(), 0711);
    chmod(socketPath.c_str(), 0777);
    EXPECT_EQ(ExchangeAs(65534, socketPath), "closed");
    EXPECT_EQ(ExchangeAs(getuid(), socketPath).rfind("OK", 0), 0u);
}

}   // namespace
