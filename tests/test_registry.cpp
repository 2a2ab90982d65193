// The registry file: value forms, preserved text, query rules, damaged files, file modes, killed writers.
#include <gtest/gtest.h>

#include <signal.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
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

// Returns only the permission bits, or -1 when the path does not exist, which lets a test tell
// that no file was made.
int ModeOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return -1;
    return int(st.st_mode & 0777);
}

LSTATUS Set(const char16_t* key, const char16_t* name, DWORD type, const Bytes& data) {
    HKEY k = nullptr;
    // Creates the key, or opens it if it exists, with full access, writes one value and closes the
    // handle; the first failing status is returned.
    LSTATUS rc = RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                 &k, nullptr);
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
    // Asks first with no buffer to learn the size, then reads into a buffer filled with 0xEE, so
    // any byte the read leaves unwritten shows up as a mismatch.
    rc = RegQueryValueExW(k, name, nullptr, type, nullptr, &size);
    if (rc == ERROR_SUCCESS) {
        data->assign(size, 0xEE);
        rc = RegQueryValueExW(k, name, nullptr, type, data->data(), &size);
    }
    RegCloseKey(k);
    return rc;
}

// Lays out each UTF-16 unit low byte first, as REG_SZ data is stored; a terminating zero is
// included only when the string holds one, hence the explicit lengths below.
Bytes Utf16Bytes(const std::u16string& s) {
    Bytes b;
    for (char16_t u : s) {
        b.push_back(BYTE(u & 0xFF));
        b.push_back(BYTE(u >> 8));
    }
    return b;
}

// Four bytes, low byte first, as a REG_DWORD is stored.
Bytes Dword(uint32_t v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }

const char16_t* kKey = u"Software\\Korrivel\\Vellora";

// Each test gets its own folder and registry file.
class RegistryFile : public testing::Test {
protected:
    void SetUp() override {
        // Notices left by an earlier test would otherwise be counted as this test's.
        while (RegistryTakeNotice()) {}   // what earlier tests left
    }
    // dir_ and path_ refer into registry_, so they must be declared after it, because members are
    // built in declaration order.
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
    // 100 bytes, with i*7 wrapping at 256 through BYTE; too long for one line, so the file must
    // split it.
    for (int i = 0; i < 100; ++i) longBinary.push_back(BYTE(i * 7));
    // The explicit length keeps the embedded zeros: a, zero, b, zero, zero.
    Bytes multi = Utf16Bytes(std::u16string(u"a\0b\0\0", 5));
    // Values the plain forms cannot hold exactly (text with no final zero, a line break, an odd
    // byte count, a two-byte dword) fall back to hex(n), with n the type number: REG_SZ is 1,
    // REG_DWORD 4. Quotes and backslashes are escaped, and Hebrew is written as UTF-8.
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
    // Every value is written before the file is read, so each later check sees all of them
    // together.
    for (const FormCase& c : cases) ASSERT_EQ(Set(kKey, c.name, c.type, c.data), ERROR_SUCCESS) << c.what;

    std::string text = ReadFile(path_);
    // rfind from position 0 matches only at the start: the file must open with the header, a blank
    // line and the key's section.
    EXPECT_EQ(
        text.rfind("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Korrivel\\Vellora]\n", 0), 0u)
        << text;
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.what);
        // 99 is not a type used here, so a query that leaves type untouched fails the check.
        DWORD type = 99;
        Bytes data;
        ASSERT_EQ(Query(kKey, c.name, &type, &data), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(data, c.data);
        if (!c.line.empty()) {
            // The line breaks around the expected text make the match a whole line.
            EXPECT_NE(text.find("\n" + c.line + "\n"), std::string::npos) << text;
        }
    }
    // The long list is split over lines that end in a backslash and stay readable.
    EXPECT_NE(text.find(",\\\n  "), std::string::npos) << text;
    std::istringstream lines(text);
    // Every line, continuation lines included, stays within 80 characters.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

TEST_F(RegistryFile, ReadsAHandWrittenFileAndAChangeLeavesEveryOtherByte) {
    // A byte-order mark, CRLF line ends, comments, a key of another hive, a key spelled in other
    // case, a type with no named form, a value deleted with =- and a key removed with [-...].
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

    struct Expect {
        const char16_t* key;
        const char16_t* name;
        LSTATUS rc;
        DWORD type;
        Bytes data;
    };
    // Key and value names match regardless of case. The HKEY_LOCAL_MACHINE section does not count,
    // so Flags reads 0x123. A null name reads the @ value, and the hex(2) list joins across its
    // continuation line. Deleted values and removed keys read as missing.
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
    // The rewritten file drops the three-byte byte-order mark.
    std::string expected = before.substr(3);
    // These 23 characters are the old value line up to and including its carriage return, so the
    // new line ends in a bare LF while untouched lines keep CRLF.
    expected.replace(expected.find("\"FLAGS\"=dword:00000123\r"), 23, "\"FLAGS\"=dword:d1140040");
    // The 10 characters skip the deletion line and its CRLF, so Lesson, with 12 written as
    // 0000000c, lands after the section's last value and before its trailing comment.
    expected.insert(expected.find("\"Gone\"=-\r\n") + 10, "\"Lesson\"=dword:0000000c\n");
    // The header line is written anew without its carriage return.
    expected.replace(0, expected.find('\n'), "Windows Registry Editor Version 5.00");
    EXPECT_EQ(ReadFile(path_), expected);
    // A file read without damage leaves no damaged copy.
    EXPECT_TRUE(FilesIn(dir_, ".damaged-").empty());
}

TEST_F(RegistryFile, OpenCreateAndQueryFollowTheRegistryRules) {
    HKEY k = nullptr;
    // A missing key fails the read-only open and leaves the handle null.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(k, nullptr);
    EXPECT_EQ(ModeOf(path_), -1) << "opening for reading creates no file";

    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &k,
                              &disposition),
              ERROR_SUCCESS);
    // The first create reports a new key; the same path in other case then reports the existing
    // one.
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    const Bytes text = Utf16Bytes(std::u16string(u"Frank\0", 6));
    ASSERT_EQ(RegSetValueExW(k, u"FontName", 0, REG_SZ, text.data(), DWORD(text.size())), ERROR_SUCCESS);
    RegCloseKey(k);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\korrivel\\vellora", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &k, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(k);

    // The parent exists because its child does; a sibling does not.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\Korrivel", 0, KEY_READ, &k), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    // The parent that exists only through its child holds no values of its own.
    EXPECT_EQ(RegQueryValueExW(k, u"SurroundingGutter", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(k);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Korrivel\\Velloraa", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);

    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &k), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(k, u"fontname", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    // Frank and its terminating zero are 6 UTF-16 units, 12 bytes.
    EXPECT_EQ(size, 12u);
    BYTE small[11];
    size = sizeof small;
    // One byte short gives ERROR_MORE_DATA and sets size to the 12 bytes needed; a buffer of
    // exactly 12 succeeds.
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
    // The refused write leaves no trace in the file.
    EXPECT_EQ(ReadFile(path_).find("Flags"), std::string::npos);
}

// Every notice waiting, in order.
std::vector<std::string> TakeNotices() {
    // Drains the notice queue and narrows each notice to ASCII, with '?' for everything else, so
    // notices can be matched as plain strings.
    std::vector<std::string> all;
    while (const WCHAR* n = RegistryTakeNotice()) {
        std::string text;
        for (; *n; ++n) text += *n < 0x80 ? char(*n) : '?';
        all.push_back(text);
    }
    return all;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(RegistryFile, DamagedLinesAreLeftOutEverythingElseKeptAndTheUserToldOnce) {
    // Each case keeps the good section before the damage and the other key after it; only the
    // damaged lines may be lost.
    const std::string header = "Windows Registry Editor Version 5.00\n\n";
    const std::string good = "[HKEY_CURRENT_USER\\Software\\Korrivel\\Vellora]\n\"Lesson\"=dword:00000007\n";
    const std::string other = "\n[HKEY_CURRENT_USER\\Software\\Other]\n\"Keep\"=dword:00000001\n";
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"a bad byte in an unrelated value", header + good + "\"F\"=\"\xFF\xFE\"\n" + other},
        {"a string cut off", header + good + "\"FontName\"=\"Ezr\n" + other},
        {"a dword that is not hex", header + good + "\"Flags\"=dword:xyz\n" + other},
        {"a value of no known form", header + good + "\"Flags\"=1\n" + other},
        {"a byte list with a short byte", header + good + "\"S\"=hex:62,6\n" + other},
        {"a byte list cut off by the next value", header + good + "\"S\"=hex:62,\\\n\"Size\"=dword:00000003\n" + other},
        {"a byte list cut off at the end", header + good + other + "\"S\"=hex:62,\\\n"},
        {"a key without its bracket, and its values", header + good +
                                                          "[HKEY_CURRENT_USER\\Software\\Korrivel\\Vellora\n"
                                                          "\"Flags\"=dword:1\n" +
                                                          other},
        {"a line of no form", header + good + "garbage\n" + other},
        {"a value before any key", header + "\"Flags\"=dword:00000001\n" + good + other},
        {"no header line", good + other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Copies from the previous case are removed, so exactly one copy can be expected.
        for (const std::string& old : FilesIn(dir_, ".damaged-")) unlink((dir_ + "/" + old).c_str());
        WriteFile(path_, c.text);
        // Makes the registry read the file again now, since it otherwise keeps what it read
        // before.
        RegistryLoad();

        DWORD type = 0;
        Bytes data;
        ASSERT_EQ(Query(kKey, u"Lesson", &type, &data), ERROR_SUCCESS);
        EXPECT_EQ(data, Dword(7));
        ASSERT_EQ(Query(u"Software\\Other", u"Keep", &type, &data), ERROR_SUCCESS);
        EXPECT_EQ(data, Dword(1));
        // No case leaves a readable Flags: it appears only on a damaged line, under a broken key,
        // before any key, or not at all.
        EXPECT_EQ(Query(kKey, u"Flags", &type, &data), ERROR_FILE_NOT_FOUND);
        // A byte list cut off by the next value line does not swallow that line, which is read as
        // a value of its own.
        if (Contains(c.what, "next value")) {
            ASSERT_EQ(Query(kKey, u"Size", &type, &data), ERROR_SUCCESS) << "the value after the cut is its own";
            EXPECT_EQ(data, Dword(3));
        }

        // The copy is named after the file followed by .damaged- and a suffix; one damaged load
        // makes one copy.
        std::vector<std::string> aside = FilesIn(dir_, "registry.reg.damaged-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadFile(dir_ + "/" + aside[0]), c.text) << "the copy is the file as it was";
        EXPECT_EQ(ReadFile(path_), c.text) << "nothing is written before the next save";
        std::vector<std::string> notices = TakeNotices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_TRUE(Contains(notices[0], path_)) << notices[0];
        EXPECT_TRUE(Contains(notices[0], dir_ + "/" + aside[0])) << notices[0];
        EXPECT_TRUE(Contains(notices[0], "will be gone from the file when the settings are next saved")) << notices[0];

        // A save writes the kept values without the damaged lines, so the reload gives no notice
        // and no new copy, and Flags now reads 9.
        ASSERT_EQ(Set(kKey, u"Flags", REG_DWORD, Dword(9)), ERROR_SUCCESS);
        RegistryLoad();
        EXPECT_TRUE(TakeNotices().empty()) << "what a save writes always reads back cleanly";
        EXPECT_EQ(FilesIn(dir_, ".damaged-").size(), 1u);
        for (const char16_t* name : {u"Lesson", u"Flags"}) EXPECT_EQ(Query(kKey, name, &type, &data), ERROR_SUCCESS);
        // data still holds the loop's last query, the one for Flags.
        EXPECT_EQ(data, Dword(9));
        EXPECT_EQ(Query(u"Software\\Other", u"Keep", &type, &data), ERROR_SUCCESS);
    }

    // A file with nothing readable in it: read as empty, kept aside the same way.
    for (const std::string& old : FilesIn(dir_, ".damaged-")) unlink((dir_ + "/" + old).c_str());
    // Binary content with no readable line: nothing is kept, yet one notice and one copy still
    // follow.
    WriteFile(path_, "\x89PNG\r\n\x1a\n\x01\x02 binary");
    RegistryLoad();
    DWORD type = 0;
    Bytes data;
    EXPECT_EQ(Query(kKey, u"Lesson", &type, &data), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(TakeNotices().size(), 1u);
    EXPECT_EQ(FilesIn(dir_, ".damaged-").size(), 1u);

    // Two damaged files in the same second keep two copies.
    WriteFile(path_, "second damaged");
    // The earlier copy is left in place and a second one is added beside it.
    RegistryLoad();
    EXPECT_EQ(FilesIn(dir_, ".damaged-").size(), 2u);
}

// The file is read once: what another program writes meanwhile is not seen, but not lost either, since a
// save reads the changed file again and makes only this run's changes on it.
TEST_F(RegistryFile, ReadOnceAndSavingOverAnotherProgramsVersionKeepsItsValues) {
    // The first query loads this version, and it stays loaded.
    WriteFile(path_, RegistryWith("\"Flags\"=dword:00000001\n\"Lesson\"=dword:00000002\n"));
    DWORD type = 0;
    Bytes data;
    ASSERT_EQ(Query(kKey, u"Flags", &type, &data), ERROR_SUCCESS);

    std::string other =
        RegistryWith("\"Flags\"=dword:00000005\n\"Lesson\"=dword:00000002\n\"Theirs\"=dword:00000006\n");
    std::string temp = dir_ + "/other";
    WriteFile(temp, other);
    // The loaded values remain those of the first version.
    rename(temp.c_str(), path_.c_str());   // as a writer replaces it
    ASSERT_EQ(Query(kKey, u"Flags", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(data, Dword(1)) << "the file was read once, not at every query";
    EXPECT_EQ(Query(kKey, u"Theirs", &type, &data), ERROR_FILE_NOT_FOUND);

    // The save reads the file on disk again and applies only this run's change, Lesson=9, so the
    // other program's Flags=5 and Theirs survive and become readable.
    ASSERT_EQ(Set(kKey, u"Lesson", REG_DWORD, Dword(9)), ERROR_SUCCESS);
    EXPECT_EQ(ReadFile(path_),
              RegistryWith("\"Flags\"=dword:00000005\n\"Lesson\"=dword:00000009\n\"Theirs\"=dword:00000006\n"));
    ASSERT_EQ(Query(kKey, u"Theirs", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(data, Dword(6));
}

TEST_F(RegistryFile, ABatchGoesIntoOneReplaceAndAnUnchangedValueWritesNothing) {
    ASSERT_EQ(Set(kKey, u"Flags", REG_DWORD, Dword(1)), ERROR_SUCCESS);
    struct stat before {
    }, during{}, after{};
    // A save replaces the file with a new one, so an unchanged inode number means nothing was
    // written.
    ASSERT_EQ(stat(path_.c_str(), &before), 0);

    RegistryBeginBatch();
    ASSERT_EQ(Set(kKey, u"Lesson", REG_DWORD, Dword(4)), ERROR_SUCCESS);
    RegistryBeginBatch();   // batches nest: only the outermost end writes
    ASSERT_EQ(Set(kKey, u"Bookmarks", REG_BINARY, {4, 0, 0, 0}), ERROR_SUCCESS);
    // Ending the inner batch writes nothing yet.
    EXPECT_EQ(RegistryEndBatch(), ERROR_SUCCESS);
    ASSERT_EQ(stat(path_.c_str(), &during), 0);
    EXPECT_EQ(during.st_ino, before.st_ino) << "nothing written before the batch ends";
    EXPECT_EQ(ReadFile(path_).find("Lesson"), std::string::npos);
    EXPECT_EQ(RegistryEndBatch(), ERROR_SUCCESS);
    ASSERT_EQ(stat(path_.c_str(), &after), 0);
    // The outermost end writes all three values in one replacement.
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadFile(path_),
              RegistryWith("\"Flags\"=dword:00000001\n\"Lesson\"=dword:00000004\n\"Bookmarks\"=hex:04,00,00,00\n"));

    // The same values again: the file is not touched.
    RegistryBeginBatch();
    Set(kKey, u"Flags", REG_DWORD, Dword(1));
    Set(kKey, u"Lesson", REG_DWORD, Dword(4));
    EXPECT_EQ(RegistryEndBatch(), ERROR_SUCCESS);
    struct stat again {};
    ASSERT_EQ(stat(path_.c_str(), &again), 0);
    EXPECT_EQ(again.st_ino, after.st_ino);
}

// Files that are not settings files are refused before they are read, quickly, kept as they are and
// never written over; the registry starts empty and the user is told.
TEST_F(RegistryFile, FifoDeviceFolderAndHugeFileAreRefusedUnreadAndLeftAlone) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0600); }},
        {"a link to a device", [](const std::string& p) { symlink("/dev/zero", p.c_str()); }},
        {"a folder", [](const std::string& p) { mkdir(p.c_str(), 0700); }},
        {"a 100 MB file",
         [](const std::string& p) {
             WriteFile(p, RegistryWith("\"Flags\"=dword:00000001\n"));
             // Extends the file to 100 MiB without writing the bytes.
             truncate(p.c_str(), 100 << 20);
         }},
        {"a file just over 1 MiB",
         [](const std::string& p) {
             // The comment line pushes the size just past 1 << 20 bytes, which is enough to be
             // refused.
             WriteFile(p, RegistryWith("\"Flags\"=dword:00000001\n") + ";" + std::string(1 << 20, 'x') + "\n");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes whatever the previous case left, which may be a folder or a link, before making
        // this one.
        std::string cmd = "rm -rf '" + path_ + "'";
        (void)system(cmd.c_str());
        c.make(path_);
        struct stat before {};
        ASSERT_EQ(stat(path_.c_str(), &before), 0);

        auto started = std::chrono::steady_clock::now();
        RegistryLoad();
        DWORD type = 0;
        Bytes data;
        EXPECT_EQ(Query(kKey, u"Flags", &type, &data), ERROR_FILE_NOT_FOUND);
        // The one-second bound holds even for the 100 MiB file.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
        std::vector<std::string> notices = TakeNotices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_TRUE(Contains(notices[0], path_ + " was not read")) << notices[0];

        // The run goes on in memory, but nothing is written over the file, and the user is not told again.
        EXPECT_EQ(Set(kKey, u"Flags", REG_DWORD, Dword(3)), ERROR_ACCESS_DENIED);
        ASSERT_EQ(Query(kKey, u"Flags", &type, &data), ERROR_SUCCESS);
        EXPECT_EQ(data, Dword(3));
        EXPECT_TRUE(TakeNotices().empty());
        struct stat after {};
        ASSERT_EQ(stat(path_.c_str(), &after), 0);
        // The same inode, mode, size and nanoseconds of the modification time show the path was
        // neither replaced nor touched.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        EXPECT_TRUE(FilesIn(dir_, ".damaged-").empty());
        // No copy was set aside and no temporary file was left.
        EXPECT_TRUE(FilesIn(dir_, ".tmp-").empty());
    }
}

// A save that fails is told once, with the path and the reason, and told again only after a save has
// succeeded in between. (Root writes through read-only modes, so a file standing where a folder must
// be is what makes the write fail here.)
TEST_F(RegistryFile, AFailedSaveIsToldOncePerRunOfFailures) {
    std::string blocker = dir_ + "/blocker";
    std::string path = blocker + "/registry.reg";
    // VELLORA_REGISTRY sets the file's path; here that path runs through a plain file.
    setenv("VELLORA_REGISTRY", path.c_str(), 1);
    WriteFile(blocker, "not a folder");

    EXPECT_EQ(Set(kKey, u"Flags", REG_DWORD, Dword(1)), ERROR_WRITE_FAULT);
    std::vector<std::string> notices = TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    // The notice names the path and the system's reason for a path that runs through a plain file.
    EXPECT_TRUE(Contains(notices[0], "could not be saved in " + path + ": Not a directory")) << notices[0];
    // A second failure in the same run stays silent.
    EXPECT_EQ(Set(kKey, u"Lesson", REG_DWORD, Dword(2)), ERROR_WRITE_FAULT);
    EXPECT_TRUE(TakeNotices().empty()) << "told once while the failures go on";

    unlink(blocker.c_str());
    mkdir(blocker.c_str(), 0700);
    // With the folder in place the next save succeeds and carries the unsaved Flags along with
    // Lesson, whose 2 was replaced by 3 in memory.
    EXPECT_EQ(Set(kKey, u"Lesson", REG_DWORD, Dword(3)), ERROR_SUCCESS);
    EXPECT_TRUE(TakeNotices().empty());
    EXPECT_EQ(ReadFile(path), RegistryWith("\"Flags\"=dword:00000001\n\"Lesson\"=dword:00000003\n"))
        << "what failed to be saved was saved with the next success";

    std::string cmd = "rm -rf '" + blocker + "'";
    (void)system(cmd.c_str());
    // Blocking the path again starts a new run of failures, and that run is told.
    WriteFile(blocker, "not a folder");
    EXPECT_EQ(Set(kKey, u"Flags", REG_DWORD, Dword(4)), ERROR_WRITE_FAULT);
    EXPECT_EQ(TakeNotices().size(), 1u) << "a new run of failures is told again";
}

// A settings file kept elsewhere through a link (a dotfiles checkout) is updated where it lives.
TEST_F(RegistryFile, ALinkedFileIsReplacedInItsOwnFolderAndTheLinkStays) {
    std::string dotfiles = dir_ + "/dotfiles", config = dir_ + "/config";
    mkdir(dotfiles.c_str(), 0700);
    mkdir(config.c_str(), 0700);
    std::string target = dotfiles + "/vellora.reg";
    std::string link = config + "/registry.reg", middle = config + "/middle.reg";
    WriteFile(target, RegistryWith("\"Lesson\"=dword:00000002\n"));
    // middle.reg points relatively to the target, resolved from the config folder; registry.reg
    // points to middle.reg.
    symlink("../dotfiles/vellora.reg", middle.c_str());   // relative, and a chain of two
    symlink("middle.reg", link.c_str());
    setenv("VELLORA_REGISTRY", link.c_str(), 1);

    DWORD type = 0;
    Bytes data;
    ASSERT_EQ(Query(kKey, u"Lesson", &type, &data), ERROR_SUCCESS);
    // The save follows the whole chain and replaces the target, leaving both links in place.
    ASSERT_EQ(Set(kKey, u"Flags", REG_DWORD, Dword(5)), ERROR_SUCCESS);
    struct stat st {};
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link is still a link";
    ASSERT_EQ(lstat(middle.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(target), RegistryWith("\"Lesson\"=dword:00000002\n\"Flags\"=dword:00000005\n"));
    // The replaced target is private.
    EXPECT_EQ(ModeOf(target), 0600);
    EXPECT_EQ(FilesIn(dotfiles, ".lock").size(), 1u) << "locked beside the file itself";
    EXPECT_TRUE(FilesIn(config, ".lock").empty());

    // A link whose file does not exist yet: the file is made where it points.
    std::string fresh = dotfiles + "/fresh.reg";
    unlink(link.c_str());
    symlink(fresh.c_str(), link.c_str());
    ASSERT_EQ(Set(kKey, u"Flags", REG_DWORD, Dword(6)), ERROR_SUCCESS);
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // Only Flags is written: the save starts from the file on disk, here none, and applies this
    // run's change, so Lesson from the old target is not carried over.
    EXPECT_EQ(ReadFile(fresh), RegistryWith("\"Flags\"=dword:00000006\n"));

    // A link into a folder that cannot be written: the save fails and says so.
    std::string blocker = dotfiles + "/blocker";
    WriteFile(blocker, "not a folder");
    unlink(link.c_str());
    symlink((blocker + "/registry.reg").c_str(), link.c_str());
    // Earlier notices are cleared so only this failure's notice is counted.
    TakeNotices();
    EXPECT_EQ(Set(kKey, u"Flags", REG_DWORD, Dword(7)), ERROR_WRITE_FAULT);
    std::vector<std::string> notices = TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(Contains(notices[0], "Not a directory")) << notices[0];
}

// With every descriptor in use (a flood of connections, another cause), a save still gets the few it needs.
TEST_F(RegistryFile, ASaveStillWorksWhenTheDescriptorsRunOut) {
    ASSERT_EQ(Set(kKey, u"Flags", REG_DWORD, Dword(1)), ERROR_SUCCESS);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    // A low soft limit of 256 makes filling every descriptor quick.
    low.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> filler;
    // Opens /dev/null until open fails, so no descriptor is free when the save starts.
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) filler.push_back(fd);
    LSTATUS rc = Set(kKey, u"Flags", REG_DWORD, Dword(2));
    // The descriptors and the limit are restored before any check, so the checks themselves can
    // open files.
    for (int fd : filler) close(fd);
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(rc, ERROR_SUCCESS);
    EXPECT_NE(ReadFile(path_).find("\"Flags\"=dword:00000002"), std::string::npos);
    EXPECT_TRUE(TakeNotices().empty());
}

TEST_F(RegistryFile, DefaultPathIsInTheUsersConfigFolderKeptPrivate) {
    // Without the override the path comes from XDG_CONFIG_HOME, or from HOME/.config when that is
    // unset, followed by vellora/registry.reg.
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
    // Each folder made on the way, HOME included, is 0700 and the file 0600, though umask 0 would
    // allow wider modes.
    EXPECT_EQ(ModeOf(dir_ + "/home"), 0700);
    EXPECT_EQ(ModeOf(dir_ + "/home/.config"), 0700);
    EXPECT_EQ(ModeOf(dir_ + "/home/.config/vellora"), 0700);
    EXPECT_EQ(ModeOf(path), 0600);
    chmod(path.c_str(), 0644);
    // A file widened to 0644 by hand is narrowed back to 0600 by the next save.
    EXPECT_EQ(Set(kKey, u"Flags", REG_DWORD, Dword(2)), ERROR_SUCCESS);
    EXPECT_EQ(ModeOf(path), 0600) << "every write leaves the file private";

    // XDG_CONFIG_HOME is left unset when it was unset before.
    setenv("HOME", savedHome.c_str(), 1);
    if (oldConfig) setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
}

// What the writers have been told was written, shared with the test process.
struct Committed {
    // The mapping is shared, so a child's stores reach the parent, and volatile makes each store
    // go to memory. A writer stores a counter only after its save reports success, so the file
    // must hold at least that value.
    volatile uint32_t counter[2];
};

// Reads four bytes, low byte first; any other size counts as 0.
uint32_t CounterOf(const Bytes& data) {
    return data.size() == 4
               ? uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24
               : 0;
}

// A writer process: keeps raising its own counter and rewriting a rotating set of extra values. Every
// other round saves the counter, its pair and an extra value as one batch, which a kill must never split.
[[noreturn]] void RunWriter(int id, Committed* committed) {
    const char16_t* counterName = id == 0 ? u"Writer0" : u"Writer1";
    const char16_t* pairName = id == 0 ? u"Pair0" : u"Pair1";
    DWORD type = 0;
    Bytes data;
    uint32_t counter = 0;
    // Starts from the counter in the file, so counters keep rising across rounds.
    if (Query(kKey, counterName, &type, &data) == ERROR_SUCCESS) counter = CounterOf(data);
    // The test requires each writer to be killed before this loop ends.
    for (int i = 0; i < 100000; ++i) {
        ++counter;
        // The extra value's name rotates through ExtraA to ExtraZ and its size through 0 to 199
        // bytes, so the file keeps changing shape.
        std::u16string extra = u"Extra" + std::u16string(1, char16_t(u'A' + counter % 26));
        // Odd counters save counter, pair and extra as one batch; even counters save the counter
        // alone, so the pair holds the last odd counter.
        if (counter % 2) {
            RegistryBeginBatch();
            Set(kKey, counterName, REG_DWORD, Dword(counter));
            Set(kKey, pairName, REG_DWORD, Dword(counter));
            Set(kKey, extra.c_str(), REG_BINARY, Bytes(counter % 200, BYTE(counter)));
            if (RegistryEndBatch() == ERROR_SUCCESS) committed->counter[id] = counter;
        } else {
            if (Set(kKey, counterName, REG_DWORD, Dword(counter)) == ERROR_SUCCESS) committed->counter[id] = counter;
            Set(kKey, extra.c_str(), REG_BINARY, Bytes(counter % 200, BYTE(counter)));
        }
    }
    // _exit skips the test framework's exit handlers in the child.
    _exit(0);
}

TEST_F(RegistryFile, WritersKilledAtRandomMomentsNeverLoseOrBreakTheFile) {
    // Another program's section, comment included, which must stay byte for byte.
    const std::string foreign = "[HKEY_CURRENT_USER\\Software\\Other]\n\"Path\"=hex(2):25,00,48,00,00,00\n; note\n";
    WriteFile(path_, "Windows Registry Editor Version 5.00\n\n" + foreign +
                         "\n[HKEY_CURRENT_USER\\Software\\Korrivel\\Vellora]\n\"Flags\"=dword:d1140040\n");
    // Flags is there from the start; the writers' counters and the 26 extra names appear later.
    // The pair values are checked separately below.
    std::vector<std::u16string> names = {u"Flags", u"Writer0", u"Writer1"};
    for (char16_t c = u'A'; c <= u'Z'; ++c) names.push_back(u"Extra" + std::u16string(1, c));
    auto* committed = static_cast<Committed*>(
        mmap(nullptr, sizeof(Committed), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(committed, MAP_FAILED);
    committed->counter[0] = 0;
    committed->counter[1] = 0;

    // Two writers at a time, so they also contend for the lock; each killed after a random while.
    std::mt19937 random(12345);
    // The fixed seed repeats the same delays of 0 to 15 ms on each run.
    std::uniform_int_distribution<int> delayUs(0, 15000);
    std::vector<bool> present(names.size(), false);
    present[0] = true;
    int kills = 0, interrupted = 0;
    // 160 rounds of two kills give 320, above the 300 checked at the end.
    for (int round = 0; round < 160; ++round) {
        pid_t writers[2];
        for (int id = 0; id < 2; ++id) {
            writers[id] = fork();
            ASSERT_GE(writers[id], 0);
            // The child never returns here: RunWriter ends in _exit or a kill.
            if (writers[id] == 0) RunWriter(id, committed);
        }
        for (pid_t pid : writers) {
            // The delays add up, so the second writer runs through both of them before its kill.
            usleep(useconds_t(delayUs(random)));
            kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ran to its end instead of being killed";
            ++kills;
        }

        SCOPED_TRACE("after kill " + std::to_string(kills));
        // Reloads from disk; any notice means the file failed to parse.
        RegistryLoad();
        ASSERT_EQ(RegistryTakeNotice(), nullptr) << "the file failed to parse:\n" << ReadFile(path_);
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
        for (size_t n = 0; n < names.size(); ++n) {
            BYTE data[256];
            DWORD size = sizeof data;
            LSTATUS rc = RegQueryValueExW(key, names[n].c_str(), nullptr, nullptr, data, &size);
            if (present[n]) {
                ASSERT_EQ(rc, ERROR_SUCCESS) << "a value that was there is gone";
            }
            // Once a value has been seen it must be there in every later round.
            present[n] = present[n] || rc == ERROR_SUCCESS;
            if (n == 1 || n == 2) {
                // Indexes 1 and 2 are Writer0 and Writer1; the file must hold at least the last
                // counter its writer saw saved. The 256-byte buffer holds every value here, since
                // extras are at most 199 bytes.
                ASSERT_GE(rc == ERROR_SUCCESS ? CounterOf(Bytes(data, data + size)) : 0, committed->counter[n - 1])
                    << "a completed write was lost";
            }
        }
        // A batch is all there or not at all: the pair holds the last odd counter the counter passed.
        for (const char16_t* w : {u"0", u"1"}) {
            DWORD type = 0;
            Bytes counter, pair;
            if (Query(kKey, (u"Writer" + std::u16string(w)).c_str(), &type, &counter) != ERROR_SUCCESS) continue;
            ASSERT_EQ(Query(kKey, (u"Pair" + std::u16string(w)).c_str(), &type, &pair), ERROR_SUCCESS);
            uint32_t c = CounterOf(counter), p = CounterOf(pair);
            // For counter 7 the pair is 7; for counter 8, saved alone, the pair stays 7.
            ASSERT_EQ(p, c % 2 ? c : c - 1) << "a batch was split by a kill";
        }
        RegCloseKey(key);
        ASSERT_TRUE(FilesIn(dir_, ".damaged-").empty()) << "the file failed to parse:\n" << ReadFile(path_);
        ASSERT_NE(ReadFile(path_).find(foreign), std::string::npos) << "another program's key changed";
        // A temporary file left behind shows that a kill landed during a save.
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

}   // namespace
