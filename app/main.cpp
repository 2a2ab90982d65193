// The reader's entry point. The command line is read first, before the platform starts. With no display
// at all the reader runs offscreen, saves its first screen as a PNG in a folder of the user's own, says
// where, and ends as a person closing the window would.
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "app/app.h"
#include "app/commandline.h"
#include "app/driver.h"
#include "app/settings.h"
#include "platform/platform.h"
#include "resources/tables.h"

// Creates the picture's file afresh in the private folder, never through a link or over another file.
static std::string NewFirstScreenFile() {
    std::string folder = PrivateRuntimeFolder();
    if (folder.empty()) return std::string();
    std::string base = folder + "/vellora-first-screen-" + std::to_string(getpid());
    for (int n = 0; n < 100; ++n) {
        std::string path = base;   // appended piece by piece: GCC 12 at -O3 warns falsely of overlap otherwise
        if (n) path.append("-").append(std::to_string(n));
        path.append(".png");
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            return path;
        }
        if (errno != EEXIST) break;
    }
    return std::string();
}

// The display going away ends the program from inside the window system's code, through exit(): what
// the reader had is saved on that way out too. After a normal end nothing is loaded any more.
static void SaveOnExit() {
    SendSettingsNoticesToStandardError();
    SaveSettingsNow();
}

// The first screen, once the reader has drawn it: a start that handed off to a running reader gets here
// never, and leaves no file behind.
static int g_firstScreenCode = 0;
static void SaveFirstScreen() {
    std::string png = NewFirstScreenFile();
    if (png.empty() || !SaveSnapshot(png.c_str())) {
        if (!png.empty()) unlink(png.c_str());
        fprintf(stderr, "vellora: no display found, and the first screen could not be saved in a private folder\n");
        g_firstScreenCode = 1;
        return;
    }
    printf("vellora: no display found; running offscreen. First screen saved to %s\n", png.c_str());
    fflush(stdout);
}

int main(int argc, char** argv) {
    RegisterProgramResources();
    std::u16string reference;
    const int code = ParseCommandLine(argc, argv, &reference);
    if (code != kContinueStart) return code;
    int platformArgc = 1;   // the arguments are the reader's, not the platform's
    HINSTANCE instance = PlatformInit(platformArgc, argv);
    PlatformSetDesktopId(VELLORA_APP_ID);
    atexit(SaveOnExit);
    const LPCWSTR commandLine = reference.empty() ? nullptr : reference.c_str();
    if (!PlatformIsOffscreen()) return AppMain(instance, nullptr, commandLine, SW_SHOWNORMAL);
    const int result = RunDriven(instance, {}, commandLine, SaveFirstScreen);
    return result != 0 ? result : g_firstScreenCode;
}
