#include "xsession.h"
#include <QString>
#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include "support.h"

namespace {

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool OnPath(const std::string& program) {
    const char* path = getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// Single quotes for the shell around any text.
std::string Quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Ends a child: SIGTERM, then SIGKILL when it has not gone within the grace time; reaps it.
void EndChild(pid_t pid, int graceMs = 2000) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int waited = 0; waited < graceMs; waited += 20) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        Sleep(20);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// The number after a label in a program's output ("Width: 480").
int Field(const std::string& text, const std::string& label) {
    const size_t at = text.find(label);
    return at == std::string::npos ? 0 : atoi(text.c_str() + at + label.size());
}

// The window manager's settings, the session's own: one desktop and no on-screen note of its own (the
// desktop switch popup, the move and resize popups), no keys of its own, and a click focuses and raises.
// What a test's shot shows is the reader's.
constexpr const char* kOpenboxSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy><center>yes</center></placement>
  <desktops><number>1</number><firstdesk>1</firstdesk><popupTime>0</popupTime></desktops>
  <resize><drawContents>yes</drawContents><popupShow>Never</popupShow></resize>
  <margins><top>0</top><bottom>0</bottom><left>0</left><right>0</right></margins>
  <keyboard></keyboard>
  <mouse>
    <dragThreshold>1</dragThreshold>
    <doubleClickTime>500</doubleClickTime>
    <context name="Titlebar">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
    </context>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Middle" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Right" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
  </mouse>
</openbox_config>
)";

}   // namespace

std::vector<std::string> XSession::MissingTools() {
    std::vector<std::string> missing;
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xclip", "scrot", "xprop", "xwininfo", "setxkbmap"})
        if (!OnPath(tool)) missing.push_back(tool);
    return missing;
}

std::string XSession::Start(int width, int height) {
    if (!MissingTools().empty()) return "missing tools";
    dir_ = MakeTempDir();
    int fds[2];
    if (pipe(fds) != 0) return "pipe";
    server_ = fork();
    if (server_ == 0) {
        close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        const std::string fd = std::to_string(fds[1]),
                          screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        // -displayfd: the server takes the first free display number and writes it to us.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
               "-dpi", "96", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return "Xvfb did not start";
    display_ = ":" + number;

    mkdir((dir_ + "/openbox").c_str(), 0700);
    WriteFile(dir_ + "/openbox/rc.xml", kOpenboxSettings);
    windowManager_ = fork();
    if (windowManager_ == 0) {
        setenv("DISPLAY", display_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);   // the window manager's defaults, not the user's
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        const std::string settings = dir_ + "/openbox/rc.xml";
        execlp("openbox", "openbox", "--sm-disable", "--config-file", settings.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // openbox names its check window on the root early in its start, and drops what it is asked before its
    // loop runs (a window mapped then never shows). It is ready once it has answered a request that shows
    // nothing on the screen: the number of desktops, changed and changed back.
    const bool managed = WaitUntil(
        [&] { return Run("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos; }, 10000);
    const auto desktops = [&](int n) {
        Run("xdotool set_num_desktops " + std::to_string(n));
        return Run("xprop -root _NET_NUMBER_OF_DESKTOPS").find("= " + std::to_string(n)) != std::string::npos;
    };
    const bool ready =
        managed && WaitUntil([&] { return desktops(2); }, 10000) && WaitUntil([&] { return desktops(1); }, 10000);
    // The pointer starts in the middle of the screen, where a window is placed: in the corner it lights
    // nothing and raises no tooltip in a window a test looks at.
    Run("xdotool mousemove " + std::to_string(width - 1) + " " + std::to_string(height - 1));
    return ready ? "" : "openbox did not start";
}

void XSession::Stop() {
    for (pid_t pid : launched_) EndChild(pid);
    launched_.clear();
    EndChild(windowManager_);
    windowManager_ = -1;
    EndChild(server_);
    server_ = -1;
}

std::string XSession::Env() const { return "QT_QPA_PLATFORM=xcb DISPLAY=" + display_ + " WAYLAND_DISPLAY="; }

std::string XSession::Run(const std::string& command, int* status) const {
    const std::string line = "DISPLAY=" + display_ + " " + command + " 2>/dev/null";
    std::string out;
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe) {
        if (status) *status = -1;
        return out;
    }
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
    const int s = pclose(pipe);
    if (status) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return out;
}

pid_t XSession::Launch(const std::string& command, const std::string& outPath) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display_.c_str(), 1);
        const int fd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        dup2(fd, 2);
        setpgid(0, 0);
        execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid > 0) launched_.push_back(pid);
    return pid;
}

bool XSession::Running(pid_t pid) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
        launched_.erase(std::remove(launched_.begin(), launched_.end(), pid), launched_.end());
        return false;
    }
    return std::find(launched_.begin(), launched_.end(), pid) != launched_.end();
}

void XSession::End(pid_t pid) {
    if (std::find(launched_.begin(), launched_.end(), pid) == launched_.end()) return;
    EndChild(pid);
    launched_.erase(std::remove(launched_.begin(), launched_.end(), pid), launched_.end());
}

std::string XSession::WaitForWindow(pid_t pid, int ms) const {
    std::string window;
    WaitUntil(
        [&] {
            std::stringstream ids(Run("xdotool search --onlyvisible --pid " + std::to_string(pid)));
            ids >> window;
            return !window.empty();
        },
        ms, 100);
    return window;
}

// xwininfo, not xdotool: under a reparenting window manager xdotool adds the frame's offset twice.
XGeometry XSession::Geometry(const std::string& window) const {
    const std::string info = Run("xwininfo -id " + window);
    return XGeometry{Field(info, "Absolute upper-left X:"), Field(info, "Absolute upper-left Y:"),
                     Field(info, "Width:"), Field(info, "Height:")};
}

std::string XSession::WindowName(const std::string& window) const {
    std::string name = Run("xdotool getwindowname " + window);
    while (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

void XSession::Activate(const std::string& window) const { Run("xdotool windowactivate --sync " + window); }

void XSession::Key(const std::string& keys) const { Run("xdotool key --delay 40 " + keys); }

void XSession::Type(const std::string& text) const { Run("xdotool type --delay 40 " + Quoted(text)); }

void XSession::Click(int x, int y, int button, int count) const {
    // No --sync: it waits for a motion that never comes when the pointer is already there. The move and the
    // click go through one connection, so the server sees them in order anyway.
    Run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click --repeat " +
        std::to_string(count) + " --delay 80 " + std::to_string(button));
}

void XSession::Drag(int x1, int y1, int x2, int y2) const {
    std::string steps;
    for (int i = 1; i <= 8; ++i)
        steps += " mousemove --sync " + std::to_string(x1 + (x2 - x1) * i / 8) + " " +
                 std::to_string(y1 + (y2 - y1) * i / 8) + " sleep 0.03";
    Run("xdotool mousemove --sync " + std::to_string(x1) + " " + std::to_string(y1) + " mousedown 1 sleep 0.05" +
        steps + " mouseup 1");
}

std::string XSession::Selection(const std::string& which) const {
    return Run("timeout 5 xclip -o -selection " + which);
}

void XSession::SetSelection(const std::string& text, const std::string& which) {
    // xclip stays in the background serving the selection until another owner takes it.
    const std::string file = dir_ + "/selection.txt";
    WriteFile(file, text);
    Run("xclip -selection " + which + " -i " + Quoted(file) + " >/dev/null");
    // xclip returns before its background half owns the selection: a copy made meanwhile would be taken
    // over by it, so the text is awaited.
    WaitUntil([&] { return Selection(which) == text; }, 5000);
}

QImage XSession::Screen() const {
    const std::string file = dir_ + "/screen.png";
    unlink(file.c_str());
    Run("scrot --overwrite " + Quoted(file));
    QImage image(QString::fromStdString(file));
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage XSession::Shot(const std::string& window) const {
    const XGeometry g = Geometry(window);
    const QImage screen = Screen();
    if (screen.isNull() || g.width <= 0 || g.height <= 0) return QImage();
    return screen.copy(g.x, g.y, g.width, g.height);
}

bool WaitUntil(const std::function<bool()>& condition, int ms, int stepMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        Sleep(stepMs);
    }
}

// Still for three looks in a row: a busy machine can leave a reader one look behind its keys.
QImage SettledShot(const XSession& x, const std::string& window, int ms, int stepMs) {
    QImage last = x.Shot(window);
    int alike = 0;
    WaitUntil(
        [&] {
            Sleep(stepMs);
            QImage next = x.Shot(window);
            alike = next == last ? alike + 1 : 0;
            last = next;
            return alike >= 2;
        },
        ms, 0);
    return last;
}
