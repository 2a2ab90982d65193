// What the runtime knows of the process: the module that stands for the program's resources, and whether
// it runs without a display.
#include <cstdlib>
#include <string_view>
#include "platform/runtime.h"

struct ModuleRec {
    int unused;
};

namespace {
ModuleRec g_module;
bool g_startedOffscreen = false;
}   // namespace

HINSTANCE ProgramModule() { return &g_module; }

void PlatformChooseDisplay() {
    const char* qpa = getenv("QT_QPA_PLATFORM");
    const char* x11 = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    if ((!qpa || !*qpa) && (!x11 || !*x11) && (!wayland || !*wayland)) {
        // No display at all: run without one rather than fail.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        g_startedOffscreen = true;
    } else if (qpa && std::string_view(qpa) == "offscreen") {
        g_startedOffscreen = true;
    }
}

bool PlatformIsOffscreen() { return g_startedOffscreen; }
