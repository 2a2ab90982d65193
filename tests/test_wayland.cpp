// The reader as a native Wayland client, under Weston's headless compositor in a runtime folder of its
// own: the real program paints its first chapter, takes keys and commands, keeps its settings, and a
// second start hands over to it. The driver runs it here, on the platform it is given.
#include <gtest/gtest.h>
#include <QImage>
#include <QLibraryInfo>
#include <QString>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include "support.h"

namespace {

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The Wayland platform plugin of the Qt the tests run on (qt6-wayland), if installed.
bool HasQtWayland() {
    std::string dir = QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + "/platforms";
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    bool found = false;
    while (dirent* e = readdir(d)) found = found || std::string(e->d_name).rfind("libqwayland", 0) == 0;
    closedir(d);
    return found;
}

std::string WestonPath() {
    for (const char* p : {"/usr/bin/weston", "/usr/local/bin/weston"})
        if (access(p, X_OK) == 0) return p;
    return "";
}

// How much of a snapshot is ink (dark pixels): a painted chapter has text on it.
double InkShare(const QImage& image) {
    if (image.isNull()) return 0;
    long dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 96;
    return double(dark) / (double(image.width()) * image.height());
}

class Wayland : public testing::Test {
protected:
    void SetUp() override {
        weston_ = WestonPath();
        if (weston_.empty()) GTEST_SKIP() << "weston is not installed (Debian package weston; ./dev installs it)";
        if (!HasQtWayland()) GTEST_SKIP() << "Qt's Wayland platform is not installed (qt6-wayland; ./dev installs it)";
        dir_ = MakeTempDir();   // 0700: the compositor's and the reader's runtime folder
        chmod(dir_.c_str(), 0700);
        socket_ = "wayland-vellora-test";
        pid_ = fork();
        if (pid_ == 0) {
            setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("DISPLAY");
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execl(weston_.c_str(), weston_.c_str(), "--backend=headless-backend.so", ("--socket=" + socket_).c_str(),
                  "--idle-time=0", "--no-config", (char*)nullptr);
            _exit(127);
        }
        for (int i = 0; i < 250 && !Exists(dir_ + "/" + socket_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(Exists(dir_ + "/" + socket_)) << "weston did not start";
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    // The environment of a Wayland client of this compositor.
    std::string Env() const {
        return "QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY='" + socket_ + "' XDG_RUNTIME_DIR='" + dir_ + "' DISPLAY=";
    }
    std::string weston_, dir_, socket_;
    pid_t pid_ = -1;
};

TEST_F(Wayland, TheReaderPaintsTakesKeysAndKeepsItsSettings) {
    std::string reg = dir_ + "/registry.reg";
    WriteFile(reg, RegistryWith("\"FontName\"=\"DejaVu Sans\"\n\"FontSize\"=dword:00000014\n"));
    std::string png = dir_ + "/first.png";
    DriveResult r =
        RunDrive("state\nsnapshot " + png + "\nkey Next\nstate\ncommand 109\nstate\nclose\n", reg, dir_, Env());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(StateFieldOf(StateLine(r.out, 0), "chapter"), "1") << r.out;
    EXPECT_NE(StateFieldOf(StateLine(r.out, 0), "lines"), "0") << "the first chapter is laid out";
    EXPECT_GT(InkShare(QImage(QString::fromStdString(png))), 0.01) << "the first chapter is painted";
    EXPECT_NE(StateFieldOf(StateLine(r.out, 1), "first"), "0") << "Page Down moved";
    EXPECT_EQ(StateFieldOf(StateLine(r.out, 2), "chapter"), "2");
    EXPECT_NE(ReadFile(reg).find("\"Lesson\"=dword:00000002"), std::string::npos) << ReadFile(reg);

    DriveResult again = RunDrive("state\nclose\n", reg, dir_, Env());
    EXPECT_EQ(StateFieldOf(StateLine(again.out, 0), "chapter"), "2") << again.out;

    // The runs above were Wayland clients of this compositor: without it the program cannot start.
    DriveResult nowhere = RunDrive("state\nclose\n", reg, dir_, Env() + " WAYLAND_DISPLAY=no-such-compositor");
    EXPECT_NE(nowhere.exitCode, 0) << nowhere.out;
    EXPECT_EQ(StateLine(nowhere.out, 0), "");
}

// A second start (the real program, with the activation token a desktop's launcher gives) hands over to
// the running reader and ends with code 0 once the running one has handled the command: this compositor
// cannot raise a window, so the command comes through either way.
TEST_F(Wayland, ASecondStartHandsOverToTheRunningReader) {
    std::string reg = dir_ + "/registry.reg";
    WriteFile(reg, RegistryWith("\"FontName\"=\"DejaVu Sans\"\n"));
    std::string out = dir_ + "/first.out", script = dir_ + "/first.txt";
    WriteFile(script, "state\nwait 4000\nstate\nwait 300\ncancel\nwait 300\nclose\n");
    pid_t first = fork();
    if (first == 0) {
        setenv("QT_QPA_PLATFORM", "wayland", 1);
        setenv("WAYLAND_DISPLAY", socket_.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        setenv("VELLORA_REGISTRY", reg.c_str(), 1);
        unsetenv("DISPLAY");
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        execl(VELLORA_DRIVE_EXE, VELLORA_DRIVE_EXE, script.c_str(), (char*)nullptr);
        _exit(127);
    }
    for (int i = 0; i < 500 && ReadFile(out).find("chapter=") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_NE(ReadFile(out).find("chapter="), std::string::npos) << "the first reader did not start";

    std::string second = Env() + " XDG_ACTIVATION_TOKEN=vellora-test-token VELLORA_REGISTRY='" + reg + "' '" +
                         VELLORA_EXE + "' >/dev/null 2>&1";
    int status = system(second.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    int firstStatus = 0;
    waitpid(first, &firstStatus, 0);
    EXPECT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0);
    std::string firstOut = ReadFile(out);
    EXPECT_NE(firstOut.find("dialog: Choose Chapter"), std::string::npos) << firstOut;
    EXPECT_NE(firstOut.find("dialog closed: Choose Chapter"), std::string::npos) << firstOut;
}

}   // namespace
