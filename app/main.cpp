// The reader's entry point.
#include "app/app.h"
#include "platform/platform.h"
#include "resources/tables.h"

int main(int argc, char** argv) {
    HINSTANCE instance = PlatformInit(argc, argv);
    RegisterProgramResources();
    return AppMain(instance, nullptr, nullptr, SW_SHOWNORMAL);
}
