// A real X display for tests that need what only a window system does (menus that grab the keyboard,
// partial repaints, the primary selection): Xvfb on a display number it picks itself, so several test
// runs on one machine never meet, openbox as the window manager, and a person's keys, mouse, selections
// and screen through xdotool, xclip and scrot. Everything the session starts ends with it.
#pragma once
#include <QImage>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

struct XGeometry {
    int x = 0, y = 0, width = 0, height = 0;   // a window's client area on the screen
};

class XSession {
public:
    XSession() = default;
    ~XSession() { Stop(); }
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Starts the server and the window manager. Returns "" when they run, else why not; MissingTools
    // names the programs that are not installed (a test skips then).
    std::string Start(int width = 1280, int height = 1024);
    void Stop();
    static std::vector<std::string> MissingTools();
    const std::string& Display() const { return display_; }
    // NAME=value words for a program that is to run on this display (Qt through X11).
    std::string Env() const;

    // Runs a shell command on the display and returns its standard output; *status gets its exit status.
    std::string Run(const std::string& command, int* status = nullptr) const;
    // Starts a shell command on the display in the background, its output and errors into outPath.
    pid_t Launch(const std::string& command, const std::string& outPath);
    // Whether a process the session launched is still running (it is reaped when it has ended).
    bool Running(pid_t pid);
    // Ends a launched process (SIGTERM, then SIGKILL after two seconds) and reaps it.
    void End(pid_t pid);

    // The visible top-level window of a process, "" when none comes within ms.
    std::string WaitForWindow(pid_t pid, int ms = 15000) const;
    XGeometry Geometry(const std::string& window) const;
    std::string WindowName(const std::string& window) const;
    // Gives a window the input focus and raises it, as a click on its frame would.
    void Activate(const std::string& window) const;

    // Keys as xdotool names them ("Next", "ctrl+q", "Escape"), each pressed and released.
    void Key(const std::string& keys) const;
    // Typed text, character by character.
    void Type(const std::string& text) const;
    // A click (or `count` clicks in a row, 2 for a double click) of a button at a point of the screen.
    void Click(int x, int y, int button = 1, int count = 1) const;
    // A press at one point, moves to another in steps and the release there.
    void Drag(int x1, int y1, int x2, int y2) const;

    // The text of an X selection ("primary" or "clipboard"), "" when none is owned.
    std::string Selection(const std::string& which = "primary") const;
    // Makes a helper own the selection with that text until another program takes it.
    void SetSelection(const std::string& text, const std::string& which = "primary");

    // The whole screen as it shows now, and a window's client area cut from it.
    QImage Screen() const;
    QImage Shot(const std::string& window) const;

private:
    std::string display_;
    std::string dir_;
    pid_t server_ = -1;
    pid_t windowManager_ = -1;
    std::vector<pid_t> launched_;
};

// Polls until the condition holds or ms have passed; true when it held.
bool WaitUntil(const std::function<bool()>& condition, int ms, int stepMs = 50);
// Waits until two screen shots taken stepMs apart agree (the program has stopped drawing); the last one.
QImage SettledShot(const XSession& x, const std::string& window, int ms = 5000, int stepMs = 150);
