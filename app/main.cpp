// The reader's entry point. The command line is read first, before the platform starts. With no display
// at all the reader runs offscreen, saves its first screen as a PNG, says where, and ends as a person
// closing the window would.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include "app/app.h"
#include "app/commandline.h"
#include "app/driver.h"
#include "platform/platform.h"
#include "resources/tables.h"

int main(int argc, char** argv) {
    RegisterProgramResources();
    std::u16string reference;
    const int code = ParseCommandLine(argc, argv, &reference);
    if (code != kContinueStart) return code;
    int platformArgc = 1;   // the arguments are the reader's, not the platform's
    HINSTANCE instance = PlatformInit(platformArgc, argv);
    PlatformSetDesktopId(VELLORA_APP_ID);
    const LPCWSTR commandLine = reference.empty() ? nullptr : reference.c_str();
    if (!PlatformIsOffscreen()) return AppMain(instance, nullptr, commandLine, SW_SHOWNORMAL);
    const char* temp = getenv("TMPDIR");
    std::string png = std::string(temp && temp[0] == '/' ? temp : "/tmp") + "/vellora-first-screen-" +
                      std::to_string(getpid()) + ".png";
    printf("vellora: no display found; running offscreen. First screen saved to %s\n", png.c_str());
    fflush(stdout);
    return RunDriven(instance, {"snapshot " + png}, commandLine);
}
