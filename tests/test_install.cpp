// Installing into a prefix puts the program, its desktop entry, icon and metadata (under one id), its manual
// page and its licence where desktops and tools find them.
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "support.h"

namespace {

// Runs the command through the shell with stderr folded into stdout and returns all of it;
// `*status` gets the wait status from pclose, so 0 means it exited with 0, or -1 when popen
// failed, with empty output.
std::string Shell(const std::string& command, int* status) {
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        *status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    *status = pclose(pipe);
    return out;
}

// Returns the rest of the first line that begins with `key=`, or "" when none does; for
// "Name=V\nExec=vellora" and "Exec" it gives "vellora". The `\n` alternative is needed because `^`
// matches only at the very start.
std::string Key(const std::string& entry, const std::string& key) {
    std::smatch m;
    return std::regex_search(entry, m, std::regex("(^|\n)" + key + "=([^\n]*)")) ? m[2].str() : "";
}

// Each test gets a fresh temporary prefix with the build installed into it; SetUp fails the test
// when the install fails, and TearDown removes the prefix.
class Install : public testing::Test {
protected:
    void SetUp() override {
        prefix_ = MakeTempDir();
        int status = 0;
        std::string out =
            Shell("cmake --install '" + std::string(VELLORA_BUILD_DIR) + "' --prefix '" + prefix_ + "'", &status);
        ASSERT_EQ(status, 0) << out;
    }
    void TearDown() override {
        int status = 0;
        Shell("rm -rf '" + prefix_ + "'", &status);
    }
    std::string prefix_;
};

TEST_F(Install, PutsTheProgramItsDesktopEntryAndItsIconInPlace) {
    std::string program = prefix_ + "/bin/vellora";
    std::string entryPath = prefix_ + "/share/applications/" VELLORA_APP_ID ".desktop";
    EXPECT_EQ(access(program.c_str(), X_OK), 0) << program;
    std::ifstream in(entryPath);
    ASSERT_TRUE(in.good()) << entryPath;
    std::stringstream entry;
    entry << in.rdbuf();
    // The entry starts the installed program and names the installed icon.
    EXPECT_EQ(Key(entry.str(), "Exec"), "vellora");
    std::string icon = Key(entry.str(), "Icon");
    ASSERT_FALSE(icon.empty());
    EXPECT_EQ(icon, VELLORA_APP_ID);
    // The icon's path is built from the entry's Icon value, so this also checks that the name the
    // entry gives matches an installed file.
    for (std::string path :
         {"/share/icons/hicolor/scalable/apps/" + icon + ".svg",
          std::string("/share/metainfo/" VELLORA_APP_ID ".metainfo.xml"), std::string("/share/man/man1/vellora.1.gz"),
          std::string("/share/doc/vellora/copyright")}) {
        // Zeroed first, so a failed stat also fails the size check.
        struct stat st {};
        EXPECT_EQ(stat((prefix_ + path).c_str(), &st), 0) << path;
        EXPECT_GT(st.st_size, 0) << path;
    }
}

TEST_F(Install, TheDesktopEntryIsValid) {
    int status = 0;
    // `command -v` ends with a nonzero status when the tool is not on the path.
    Shell("command -v desktop-file-validate", &status);
    if (status != 0) GTEST_SKIP() << "desktop-file-validate is not installed";
    std::string out =
        Shell("desktop-file-validate '" + prefix_ + "/share/applications/" VELLORA_APP_ID ".desktop'", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "") << "no warnings either";
}

}   // namespace
