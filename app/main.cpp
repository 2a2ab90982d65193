// The reader's entry point. With no display at all it runs offscreen, saves its first screen as a PNG,
// says where, and ends as a person closing the window would.
#include <cstdio>
#include <string>
#include <unistd.h>
#include "app/app.h"
#include "app/driver.h"
#include "platform/platform.h"
#include "resources/tables.h"

int main(int argc, char** argv) {
    HINSTANCE instance = PlatformInit(argc, argv);
    PlatformSetDesktopId(VELLORA_APP_ID);
    RegisterProgramResources();
    if (!PlatformIsOffscreen()) return AppMain(instance, nullptr, nullptr, SW_SHOWNORMAL);
    std::string png = "/tmp/vellora-first-screen-" + std::to_string(getpid()) + ".png";
    printf("vellora: no display found; running offscreen. First screen saved to %s\n", png.c_str());
    fflush(stdout);
    return RunDriven(instance, {"snapshot " + png});
}
