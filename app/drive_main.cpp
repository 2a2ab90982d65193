// vellora-drive SCRIPT: runs the real program offscreen and feeds it the script's lines ("-" reads stdin).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>
#include "app/driver.h"
#include "platform/platform.h"
#include "resources/tables.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: vellora-drive SCRIPT   (- for standard input)\n");
        return 2;
    }
    std::vector<std::string> lines;
    std::string line;
    if (std::string(argv[1]) == "-") {
        while (std::getline(std::cin, line)) lines.push_back(line);
    } else {
        std::ifstream in(argv[1]);
        if (!in) {
            fprintf(stderr, "vellora-drive: cannot read %s\n", argv[1]);
            return 2;
        }
        while (std::getline(in, line)) lines.push_back(line);
    }
    // Offscreen unless the caller names a window system (a Wayland or X11 run under a test compositor).
    const char* platform = getenv("QT_QPA_PLATFORM");
    if (!platform || !*platform) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    HINSTANCE instance = PlatformInit(argc, argv);
    PlatformSetDesktopId(VELLORA_APP_ID);
    RegisterProgramResources();
    return RunDriven(instance, lines);
}
