// Test entry: every test process gets its own registry file and runtime folder inside a folder of its own,
// removed when it ends, and runs offscreen.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include "platform/platform.h"
#include "app/app.h"
#include "resources/tables.h"
#include "support.h"

int RunFakePortal(int argc, char** argv);   // fake_portal.cpp

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--fake-portal") return RunFakePortal(argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The same English interface and light colours on every machine: no desktop language, no portal.
    setenv("LANGUAGE", "en", 1);
    // No session bus: a reader on a test's X display would otherwise start one of its own (autolaunch) and
    // wait on whatever accessibility service that bus offers. Tests that need a bus bring their own.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    MakeTestRoot();
    atexit(RemoveTestRoot);
    if (!TestRoot().empty()) {
        // Each process its own registry and runtime folder, also a test process started by a test.
        const std::string base = MakeTempDir();
        setenv("VELLORA_REGISTRY", (base + "/registry.reg").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", base.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    }
    testing::InitGoogleTest(&argc, argv);
    PlatformInit(argc, argv);
    RegisterProgramResources();
    InstallAppHooks();
    return RUN_ALL_TESTS();
}
