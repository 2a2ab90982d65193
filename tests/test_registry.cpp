// The registry file: value forms, preserved text, query rules, damaged files, file modes, killed writers.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "support.h"

namespace {

using Bytes = std::vector<BYTE>;


std::vector<std::string> FilesIn(const std::string& dir, const std::string& containing) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name).find(containing) != std::string::npos) names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

int ModeOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return -1;
    return int(st.st_mode & 0777);
}

LSTATUS Set(const char16_t* key, const char16_t* name, DWORD type, const Bytes& data) {
    HKEY k = nullptr;
    LSTATUS rc = RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                 nullptr, &k, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    rc = RegSetValueExW(k, name, 0, type, data.data(), DWORD(data.size()));
    RegCloseKey(k);
    return rc;
}

LSTATUS Query(const char16_t* key, const char16_t* name, DWORD* type, Bytes* data) {
    HKEY k = nullptr;
    LSTATUS rc = RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &k);
    if (rc != ERROR_SUCCESS) return rc;
    DWORD size = 0;
    rc = RegQueryValueExW(k, name, nullptr, type, nullptr, &size);
    if (rc == ERROR_SUCCESS) {
        data->assign(size, 0xEE);
        rc = RegQueryValueExW(k, name, nullptr, type, data->data(), &size);
    }
    RegCloseKey(k);
    return rc;
}

Bytes Utf16Bytes(const std::u16string& s) {
    Bytes b;
    for (char16_t u : s) {
        b.push_back(BYTE(u & 0xFF));
        b.push_back(BYTE(u >> 8));
    }
    return b;
}

Bytes Dword(uint32_t v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }

const char16_t* kKey = u"Software\\Korrivel\\Vellora";

// Each test gets its own folder and registry file.
class RegistryFile : public testing::Test {
protected:
    ScopedRegistry registry_;
    const std::string& dir_ = registry_.dir;
    const std::string& path_ = registry_.path;
};

struct FormCase {
    const char* what;
    const char16_t* name;
    DWORD type;
    Bytes data;
    std::string line;   // the value's exact text in the file, when it has a fixed form
};

TEST_F(RegistryFile, ValuesKeepTheirTypeAndExactBytesInTheirFileForm) {
    Bytes longBinary;
    for (int i = 0; i < 100; ++i) longBinary.push_back(BYTE(i * 7));
    Bytes multi = Utf16Bytes(std::u16string(u"a\0b\0\0", 5));
    const FormCase cases[] = {
        {"plain text", u"FontName", REG_SZ, Utf16Bytes(std::u16string(u"Ezra SIL\0", 9)), "\"FontName\"=\"Ezra SIL\""},
        {"escaped text", u"Quote\"d\\", REG_SZ, Utf16Bytes(std::u16string(u"a\\b\"c\0", 6)),
         "\"Quote\\\"d\\\\\"=\"a\\\\b\\\"c\""},
        {"Hebrew text", u"Hebrew", REG_SZ, Utf16Bytes(std::u16string(u"\u05D0\u05D1\0", 3)),
         "\"Hebrew\"=\"\xD7\x90\xD7\x91\""},
        {"dword", u"Flags", REG_DWORD, Dword(0xD1140040), "\"Flags\"=dword:d1140040"},
        {"binary", u"SearchString", REG_BINARY, {0x62, 0x61, 0x00}, "\"SearchString\"=hex:62,61,00"},
        {"empty binary", u"Empty", REG_BINARY, {}, "\"Empty\"=hex:"},
        {"default value", u"", REG_DWORD, Dword(7), "@=dword:00000007"},
        {"long binary wraps", u"Long", REG_BINARY, longBinary, ""},
        {"text without its zero", u"NoZero", REG_SZ, Utf16Bytes(u"ab"), "\"NoZero\"=hex(1):61,00,62,00"},
        {"text with a line break", u"Broken", REG_SZ, Utf16Bytes(std::u16string(u"a\nb\0", 4)),
         "\"Broken\"=hex(1):61,00,0a,00,62,00,00,00"},
        {"odd-sized text", u"Odd", REG_SZ, {0x41, 0x00, 0x42}, "\"Odd\"=hex(1):41,00,42"},
        {"short dword", u"Short", REG_DWORD, {1, 2}, "\"Short\"=hex(4):01,02"},
        {"other type", u"Multi", 7, multi, "\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00"},
    };
    for (const FormCase& c : cases) ASSERT_EQ(Set(kKey, c.name, c.type, c.data), ERROR_SUCCESS) << c.what;

    std::string text = ReadFile(path_);
    EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Korrivel\\Vellora]\n", 0), 0u)
        << text;
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.what);
        DWORD type = 99;
        Bytes data;
        ASSERT_EQ(Query(kKey, c.name, &type, &data), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(data, c.data);
        if (!c.line.empty()) {
            EXPECT_NE(text.find("\n" + c.line + "\n"), std::string::npos) << text;
        }
    }
    // The long list is split over lines that end in a backslash and stay readable.
    EXPECT_NE(text.find(",\\\n  "), std::string::npos) << text;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

TEST_F(RegistryFile, ReadsAHandWrittenFileAndAChangeLeavesEveryOtherByte) {
    const std::string before =
        "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
        "\r\n"
        "; kept as written\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Korrivel\\Vellora]\r\n"
        "\"Flags\"=dword:00000001\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
        "@=\"default\"\r\n"
        "\"Path\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,\\\r\n"
        "    00,00\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Korrivel]\r\n"
        "\"SurroundingGutter\"=dword:00000005\r\n"
        "\r\n"
        "[hkey_current_user\\SOFTWARE\\korrivel\\VELLORA]\r\n"
        "\"FLAGS\"=dword:00000123\r\n"
        "\"Future\"=hex(b):01,02,03,04,05,06,07,08\r\n"
        "\"Gone\"=-\r\n"
        "; trailing comment of the section\r\n"
        "\r\n"
        "[-HKEY_CURRENT_USER\\Software\\Removed]\r\n";
    WriteFile(path_, before);

    struct Expect { const char16_t* key; const char16_t* name; LSTATUS rc; DWORD type; Bytes data; };
    const Expect reads[] = {
        {u"software\\KORRIVEL", u"SurroundingGutter", ERROR_SUCCESS, REG_DWORD, Dword(5)},
        {kKey, u"Flags", ERROR_SUCCESS, REG_DWORD, Dword(0x123)},
        {kKey, u"future", ERROR_SUCCESS, 0xb, {1, 2, 3, 4, 5, 6, 7, 8}},
        {kKey, u"Gone", ERROR_FILE_NOT_FOUND, 0, {}},
        {u"Software\\Other", u"Path", ERROR_SUCCESS, 2, Utf16Bytes(std::u16string(u"%HOME%\0", 7))},
        {u"Software\\Other", nullptr, ERROR_SUCCESS, REG_SZ, Utf16Bytes(std::u16string(u"default\0", 8))},
        {u"Software\\Removed", u"x", ERROR_FILE_NOT_FOUND, 0, {}},
    };
    for (const Expect& e : reads) {
        DWORD type = 0;
        Bytes data;
        ASSERT_EQ(Query(e.key, e.name, &type, &data), e.rc);
        if (e.rc != ERROR_SUCCESS) continue;
        EXPECT_EQ(type, e.type);
        EXPECT_EQ(data, e.data);
    }

    // One value changed in place under its stored spelling, one added after the section's last value;
    // nothing else moves.
    ASSERT_EQ(Set(kKey, u"Flags", REG_DWORD, Dword(0xD1140040)), ERROR_SUCCESS);
    ASSERT_EQ(Set(kKey, u"Lesson", REG_DWORD, Dword(12)), ERROR_SUCCESS);
    std::string expected = before.substr(3);
    expected.replace(expected.find("\"FLAGS\"=dword:00000123\r"), 23, "\"FLAGS\"=dword:d1140040");
    expected.insert(expected.find("\"Gone\"=-\r\n") + 10, "\"Lesson\"=dword:0000000c\n");
    expected.replace(0, expected.find('\n'), "Windows Registry Editor Version 5.00");
    EXPECT_EQ(ReadFile(path_), expected);
    EXPECT_TRUE(FilesIn(dir_, ".damaged-").empty());
}

TEST_F(RegistryFile, OpenCreateAndQueryFollowTheRegistryRules) {
    HKEY k = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(k, nullptr);
    EXPECT_EQ(ModeOf(path_), -1) << "opening for reading creates no file";

    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                              &k, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    const Bytes text = Utf16Bytes(std::u16string(u"Frank\0", 6));
    ASSERT_EQ(RegSetValueExW(k, u"FontName", 0, REG_SZ, text.data(), DWORD(text.size())), ERROR_SUCCESS);
    RegCloseKey(k);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\korrivel\\vellora", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &k, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(k);

    // The parent exists because its child does; a sibling does not.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\Korrivel", 0, KEY_READ, &k), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExW(k, u"SurroundingGutter", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(k);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Korrivel\\Velloraa", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);

    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &k), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(k, u"fontname", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 12u);
    BYTE small[11];
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExW(k, u"FontName", nullptr, &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 12u);
    BYTE exact[12];
    size = sizeof exact;
    EXPECT_EQ(RegQueryValueExW(k, u"FontName", nullptr, &type, exact, &size), ERROR_SUCCESS);
    EXPECT_EQ(Bytes(exact, exact + 12), text);
    EXPECT_EQ(RegQueryValueExW(k, u"Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    const Bytes one = Dword(1);
    EXPECT_EQ(RegSetValueExW(k, u"Flags", 0, REG_DWORD, one.data(), 4), ERROR_ACCESS_DENIED) << "read-only handle";
    RegCloseKey(k);
    EXPECT_EQ(ReadFile(path_).find("Flags"), std::string::npos);
}

TEST_F(RegistryFile, DamagedFileIsMovedAsideAndReadsFallBackToNothing) {
    const char* damaged[] = {
        "\x89PNG\r\n\x1a\n" "\x01\x02" "binary",
        "[HKEY_CURRENT_USER\\Software\\Korrivel\\Vellora]\n\"Flags\"=dword:00000001\n",   // no header line
        "Windows Registry Editor Version 5.00\n\n\"Flags\"=dword:00000001\n",            // value outside a key
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Korrivel\\Vellora]\n\"FontName\"=\"Ezr",
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Korrivel\\Vellora]\n\"Flags\"=dword:xyz\n",
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Korrivel\\Vellora]\n\"S\"=hex:62,6\n",
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Korrivel\\Vellora]\n\"S\"=hex:62,\\\n",
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Korrivel\\Vellora\n\"Flags\"=dword:1\n",
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Korrivel\\Vellora]\n\"Flags\"=1\n",
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Korrivel\\Vellora]\n\"F\"=\"\xFF\xFE\"\n",
    };
    for (const char* content : damaged) {
        SCOPED_TRACE(content);
        std::string text = content;
        for (const std::string& old : FilesIn(dir_, ".damaged-")) unlink((dir_ + "/" + old).c_str());
        WriteFile(path_, text);

        DWORD type = 0;
        Bytes data;
        EXPECT_EQ(Query(kKey, u"Flags", &type, &data), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(ModeOf(path_), -1) << "the damaged file is no longer in place";
        std::vector<std::string> aside = FilesIn(dir_, "registry.reg.damaged-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadFile(dir_ + "/" + aside[0]), text) << "kept exactly as it was";

        ASSERT_EQ(Set(kKey, u"Flags", REG_DWORD, Dword(9)), ERROR_SUCCESS);
        ASSERT_EQ(Query(kKey, u"Flags", &type, &data), ERROR_SUCCESS);
        EXPECT_EQ(data, Dword(9));
    }

    // A second damaged file in the same second does not replace the first one set aside.
    WriteFile(path_, "first damaged");
    DWORD type = 0;
    Bytes data;
    Query(kKey, u"Flags", &type, &data);
    WriteFile(path_, "second damaged");
    ASSERT_EQ(Set(kKey, u"Flags", REG_DWORD, Dword(3)), ERROR_SUCCESS) << "a write also moves it aside";
    std::vector<std::string> contents;
    for (const std::string& name : FilesIn(dir_, ".damaged-")) contents.push_back(ReadFile(dir_ + "/" + name));
    EXPECT_NE(std::find(contents.begin(), contents.end(), "first damaged"), contents.end());
    EXPECT_NE(std::find(contents.begin(), contents.end(), "second damaged"), contents.end());
    ASSERT_EQ(Query(kKey, u"Flags", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(data, Dword(3));
}

TEST_F(RegistryFile, DefaultPathIsInTheUsersConfigFolderKeptPrivate) {
    unsetenv("VELLORA_REGISTRY");
    const char* oldConfig = getenv("XDG_CONFIG_HOME");
    const char* oldHome = getenv("HOME");
    std::string savedConfig = oldConfig ? oldConfig : "", savedHome = oldHome ? oldHome : "";

    setenv("XDG_CONFIG_HOME", (dir_ + "/cfg").c_str(), 1);
    EXPECT_EQ(std::string(RegistryFilePath()), dir_ + "/cfg/vellora/registry.reg");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", (dir_ + "/home").c_str(), 1);
    std::string path = RegistryFilePath();
    EXPECT_EQ(path, dir_ + "/home/.config/vellora/registry.reg");

    mode_t oldMask = umask(0);   // even a permissive umask gives private folders and file
    EXPECT_EQ(Set(kKey, u"Flags", REG_DWORD, Dword(1)), ERROR_SUCCESS);
    umask(oldMask);
    EXPECT_EQ(ModeOf(dir_ + "/home"), 0700);
    EXPECT_EQ(ModeOf(dir_ + "/home/.config"), 0700);
    EXPECT_EQ(ModeOf(dir_ + "/home/.config/vellora"), 0700);
    EXPECT_EQ(ModeOf(path), 0600);
    chmod(path.c_str(), 0644);
    EXPECT_EQ(Set(kKey, u"Flags", REG_DWORD, Dword(2)), ERROR_SUCCESS);
    EXPECT_EQ(ModeOf(path), 0600) << "every write leaves the file private";

    setenv("HOME", savedHome.c_str(), 1);
    if (oldConfig) setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
}

// What the writers have been told was written, shared with the test process.
struct Committed {
    volatile uint32_t counter[2];
};

uint32_t CounterOf(const Bytes& data) {
    return data.size() == 4 ? uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24
                            : 0;
}

// A writer process: keeps raising its own counter and rewriting a rotating set of extra values.
[[noreturn]] void RunWriter(int id, Committed* committed) {
    const char16_t* counterName = id == 0 ? u"Writer0" : u"Writer1";
    DWORD type = 0;
    Bytes data;
    uint32_t counter = 0;
    if (Query(kKey, counterName, &type, &data) == ERROR_SUCCESS) counter = CounterOf(data);
    for (int i = 0; i < 100000; ++i) {
        ++counter;
        if (Set(kKey, counterName, REG_DWORD, Dword(counter)) == ERROR_SUCCESS) committed->counter[id] = counter;
        std::u16string extra = u"Extra" + std::u16string(1, char16_t(u'A' + counter % 26));
        Set(kKey, extra.c_str(), REG_BINARY, Bytes(counter % 200, BYTE(counter)));
    }
    _exit(0);
}

TEST_F(RegistryFile, WritersKilledAtRandomMomentsNeverLoseOrBreakTheFile) {
    const std::string foreign =
        "[HKEY_CURRENT_USER\\Software\\Other]\n\"Path\"=hex(2):25,00,48,00,00,00\n; note\n";
    WriteFile(path_, "Windows Registry Editor Version 5.00\n\n" + foreign +
                         "\n[HKEY_CURRENT_USER\\Software\\Korrivel\\Vellora]\n\"Flags\"=dword:d1140040\n");
    std::vector<std::u16string> names = {u"Flags", u"Writer0", u"Writer1"};
    for (char16_t c = u'A'; c <= u'Z'; ++c) names.push_back(u"Extra" + std::u16string(1, c));
    auto* committed = static_cast<Committed*>(
        mmap(nullptr, sizeof(Committed), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(committed, MAP_FAILED);
    committed->counter[0] = 0;
    committed->counter[1] = 0;

    // Two writers at a time, so they also contend for the lock; each killed after a random while.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayUs(0, 15000);
    std::vector<bool> present(names.size(), false);
    present[0] = true;
    int kills = 0, interrupted = 0;
    for (int round = 0; round < 160; ++round) {
        pid_t writers[2];
        for (int id = 0; id < 2; ++id) {
            writers[id] = fork();
            ASSERT_GE(writers[id], 0);
            if (writers[id] == 0) RunWriter(id, committed);
        }
        for (pid_t pid : writers) {
            usleep(useconds_t(delayUs(random)));
            kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ran to its end instead of being killed";
            ++kills;
        }

        SCOPED_TRACE("after kill " + std::to_string(kills));
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
        for (size_t n = 0; n < names.size(); ++n) {
            BYTE data[256];
            DWORD size = sizeof data;
            LSTATUS rc = RegQueryValueExW(key, names[n].c_str(), nullptr, nullptr, data, &size);
            if (present[n]) {
                ASSERT_EQ(rc, ERROR_SUCCESS) << "a value that was there is gone";
            }
            present[n] = present[n] || rc == ERROR_SUCCESS;
            if (n == 1 || n == 2) {
                ASSERT_GE(rc == ERROR_SUCCESS ? CounterOf(Bytes(data, data + size)) : 0, committed->counter[n - 1])
                    << "a completed write was lost";
            }
        }
        RegCloseKey(key);
        ASSERT_TRUE(FilesIn(dir_, ".damaged-").empty()) << "the file failed to parse:\n" << ReadFile(path_);
        ASSERT_NE(ReadFile(path_).find(foreign), std::string::npos) << "another program's key changed";
        if (!FilesIn(dir_, ".tmp-").empty()) ++interrupted;
    }
    EXPECT_GE(kills, 300);
    EXPECT_GT(committed->counter[0] + committed->counter[1], 0u) << "the writers never got to write";
    EXPECT_GT(interrupted, 0) << "no kill landed in the middle of a write";
    munmap(committed, sizeof(Committed));

    // The next write clears the temporary files that killed writers left behind.
    ASSERT_EQ(Set(kKey, u"Flags", REG_DWORD, Dword(1)), ERROR_SUCCESS);
    EXPECT_TRUE(FilesIn(dir_, ".tmp-").empty());
}

}  // namespace
