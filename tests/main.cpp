// Test entry: every test process gets its own registry file and runtime folder, and runs offscreen.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include "platform/platform.h"
#include "resources/tables.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char dir[] = "/tmp/vellora-test-XXXXXX";
    if (mkdtemp(dir)) {
        std::string base = dir;
        setenv("VELLORA_REGISTRY", (base + "/registry.reg").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", base.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    }
    testing::InitGoogleTest(&argc, argv);
    PlatformInit(argc, argv);
    RegisterProgramResources();
    return RUN_ALL_TESTS();
}
