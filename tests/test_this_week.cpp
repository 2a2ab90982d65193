// This week's portion as a person reaches it: Ctrl+T, the Go menu, the Calendar choice and --this-week
// (a fresh start and a start handed to a running reader), on fixed dates and in fixed time zones set from
// outside the program (libfaketime and TZ). The portions' first verses come from the book's portions.tsv.
#include <gtest/gtest.h>
#include <glob.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "support.h"
#include "resources/tables.h"

namespace {

std::vector<std::vector<std::string>> ReadTable(const std::string& name) {
    std::ifstream in(std::string(VELLORA_BOOK_SOURCE_DIR) + "/" + name);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::stringstream columns(line);
        for (std::string f; std::getline(columns, f, '\t');) fields.push_back(f);
        rows.push_back(fields);
    }
    return rows;
}

// Where portion `number` starts, as the driver's state line names it: the reader's chapter and the verse.
struct Start {
    int chapter = 0, verse = 0;
};
Start PortionStart(int number) {
    const auto books = ReadTable("books.tsv");
    const auto portions = ReadTable("portions.tsv");
    Start start;
    if (number < 1 || number > int(portions.size()) || portions[number - 1].size() < 5) return start;
    const int book = std::stoi(portions[number - 1][3]);
    int before = 0;
    for (int b = 0; b + 1 < book && b < int(books.size()); ++b) before += std::stoi(books[b][2]);
    const std::string& first = portions[number - 1][4];   // "chapter:verse-chapter:verse"
    start.chapter = before + std::stoi(first.substr(0, first.find(':')));
    start.verse = std::stoi(first.substr(first.find(':') + 1));
    return start;
}

std::string FakeTimeLibrary() {
    glob_t found{};
    std::string path;
    if (glob("/usr/lib/*/faketime/libfaketime.so.1", 0, nullptr, &found) == 0 && found.gl_pathc > 0)
        path = found.gl_pathv[0];
    globfree(&found);
    return path;
}

// The clock at a UTC time, seen in time zone tz.
std::string Clock(int year, int month, int day, int hour, int minute, const std::string& tz) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    const long long seconds = static_cast<long long>(timegm(&t));
    return "LD_PRELOAD='" + FakeTimeLibrary() + "' FAKETIME_DONT_FAKE_MONOTONIC=1 FAKETIME_FMT=%s FAKETIME='@" +
           std::to_string(seconds) + "' TZ='" + tz + "'";
}

const char* const kIsrael = "\"Calendar\"=dword:00000001\n";
const char* const kDiaspora = "\"Calendar\"=dword:00000002\n";

// libfaketime's clock calls allocate before AddressSanitizer's allocator is ready, and the reader hangs
// in its first allocation.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

class ThisWeek : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kBookIsReal) GTEST_SKIP() << "the portions are the real book's";
        if (kAddressSanitizer)
            GTEST_SKIP() << "libfaketime deadlocks under AddressSanitizer; the ordinary build runs these";
        ASSERT_FALSE(FakeTimeLibrary().empty())
            << "libfaketime is needed (Debian package faketime; ./dev test installs it)";
    }
};

// Ctrl+T on fixed days: the coming Sabbath's portion, Israel's or the diaspora's as chosen, the automatic
// choice following the time zone, the day as the local clock has it, a festival's Sabbath passed over.
TEST_F(ThisWeek, CtrlTOpensTheComingSabbathsPortion) {
    struct Case {
        const char* what;
        std::string clock;
        const char* calendar;
        int portion;
        bool joined = false;
    } cases[] = {
        {"2019-05-01, diaspora: Achrei Mot (the eighth day of Pesach took 27 April)",
         Clock(2019, 5, 1, 12, 0, "America/New_York"), kDiaspora, 29},
        {"2019-05-01, Israel: Kedoshim, a week ahead", Clock(2019, 5, 1, 12, 0, "America/New_York"), kIsrael, 30},
        {"automatic in Jerusalem: Israel's", Clock(2019, 5, 1, 12, 0, "Asia/Jerusalem"), "", 30},
        {"automatic under its other name", Clock(2019, 5, 1, 12, 0, "Israel"), "", 30},
        {"automatic in New York: the diaspora's", Clock(2019, 5, 1, 12, 0, "America/New_York"), "", 29},
        {"Saturday 22:30 UTC is Sunday in Jerusalem: next week's, Emor", Clock(2019, 5, 4, 22, 30, "Asia/Jerusalem"),
         kIsrael, 31},
        {"and still Saturday in Los Angeles: that day's, Kedoshim", Clock(2019, 5, 4, 22, 30, "America/Los_Angeles"),
         kIsrael, 30},
        {"in Pesach: its Sabbath is the festival's, Shmini follows", Clock(2025, 4, 16, 12, 0, "Europe/London"),
         kDiaspora, 26},
        {"Tazria and Metzora read together: the first opens", Clock(2025, 4, 30, 12, 0, "Europe/London"), kDiaspora, 27,
         true},
        {"after Simchat Torah: Bereshit", Clock(2023, 10, 9, 12, 0, "Asia/Jerusalem"), kIsrael, 1},
        // Israel is known by the zone the C library keeps, however TZ names it: on 2026-05-25 Israel reads
        // Beha'alotcha on the coming Sabbath, the diaspora Nasso.
        {"automatic, Jerusalem's zone file by its path",
         Clock(2026, 5, 25, 12, 0, "/usr/share/zoneinfo/Asia/Jerusalem"), "", 36},
        {"automatic, Israel's rule written out", Clock(2026, 5, 25, 12, 0, "IST-2IDT,M3.4.4/26,M10.5.0"), "", 36},
        {"automatic, a zone of the same offset with other clock changes", Clock(2026, 5, 25, 12, 0, "Europe/Athens"),
         "", 35},
        {"automatic in New York, that week", Clock(2026, 5, 25, 12, 0, "America/New_York"), "", 35},
    };
    const auto portions = ReadTable("portions.tsv");
    for (const Case& c : cases) {
        ReaderFolder reader(kDejaVu24 + c.calendar);
        DriveResult r = reader.Drive("key Ctrl+T\nstate\ntitle\nclose\n", c.clock);
        ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.out;
        const Start start = PortionStart(c.portion);
        const std::string state = StateLine(r.out);
        EXPECT_EQ(StateFieldOf(state, "chapter"), std::to_string(start.chapter)) << c.what << "\n" << r.out;
        EXPECT_EQ(StateFieldOf(state, "verse"), std::to_string(start.verse)) << c.what << "\n" << r.out;
        // The title names the week's reading: both portions where two are read together.
        std::string name = portions[c.portion - 1][1];
        if (c.joined) name += "\u2013" + portions[c.portion][1];
        EXPECT_NE(r.out.find("title: "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(" \u2013 " + name + " \u2013 Vellora\n"), std::string::npos)
            << c.what << ": " << name << "\n"
            << r.out;
    }
}

// The Go menu's item does what Ctrl+T does; Ctrl+Shift+T is another key; the Calendar choice is checked
// in the menu, kept as "Calendar" and followed at once; Back returns from the portion.
TEST_F(ThisWeek, MenuItemCalendarChoiceAndCtrlShiftT) {
    ReaderFolder reader(kDejaVu24);
    const std::string clock = Clock(2019, 5, 1, 12, 0, "America/New_York");
    DriveResult r = reader.Drive(
        "key Ctrl+Shift+T\nstate\ncommand 40020\nstate\ncommand 40022\nkey Ctrl+T\nstate\n"
        "menus\nkey Alt+Left\nstate\nclose\n",
        clock);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const Start diaspora = PortionStart(29), israel = PortionStart(30);
    EXPECT_EQ(StateFieldOf(StateLine(r.out, 0), "chapter"), "1") << "Ctrl+Shift+T is not Ctrl+T\n" << r.out;
    EXPECT_EQ(StateFieldOf(StateLine(r.out, 1), "chapter"), std::to_string(diaspora.chapter)) << r.out;
    EXPECT_EQ(StateFieldOf(StateLine(r.out, 2), "chapter"), std::to_string(israel.chapter)) << r.out;
    EXPECT_EQ(StateFieldOf(StateLine(r.out, 3), "chapter"), std::to_string(diaspora.chapter)) << "Back\n" << r.out;
    EXPECT_NE(r.out.find("menu: &Go/Calendar: &Automatic [unchecked]"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("menu: &Go/Calendar: Is&rael [checked]"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("menu: &Go/Calendar: &Diaspora [unchecked]"), std::string::npos) << r.out;
    EXPECT_NE(ReadFile(reader.reg).find("\"Calendar\"=dword:00000001"), std::string::npos) << ReadFile(reader.reg);

    // A value that is no choice counts as automatic, and is put right at the next save.
    ReaderFolder odd(kDejaVu24 + "\"Calendar\"=dword:00000009\n");
    r = odd.Drive("menus\nkey Ctrl+T\nstate\nclose\n", clock);
    EXPECT_NE(r.out.find("menu: &Go/Calendar: &Automatic [checked]"), std::string::npos) << r.out;
    EXPECT_EQ(StateFieldOf(StateLine(r.out), "chapter"), std::to_string(diaspora.chapter)) << r.out;
    EXPECT_NE(ReadFile(odd.reg).find("\"Calendar\"=dword:00000000"), std::string::npos) << ReadFile(odd.reg);
}

int Wait(int pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Sets environment variables for as long as it lives (a background reader inherits them).
struct ScopedEnvironment {
    std::vector<std::pair<std::string, std::string>> saved;
    void Set(const std::string& name, const std::string& value) {
        const char* old = getenv(name.c_str());
        saved.emplace_back(name, old ? old : std::string("\x01"));
        setenv(name.c_str(), value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            if (it->second == "\x01") unsetenv(it->first.c_str());
            else setenv(it->first.c_str(), it->second.c_str(), 1);
    }
};

// A driven reader in the background whose clock says 2019-05-01 12:00 UTC, seen in New York, as
// Clock(2019, 5, 1, 12, 0, "America/New_York") tells a second start.
int StartDrivenOnMay1st2019(const std::string& script, const ReaderFolder& run, const std::string& out) {
    ScopedEnvironment env;
    env.Set("LD_PRELOAD", FakeTimeLibrary());
    env.Set("FAKETIME_DONT_FAKE_MONOTONIC", "1");
    env.Set("FAKETIME_FMT", "%s");
    env.Set("FAKETIME", "@1556712000");
    env.Set("TZ", "America/New_York");
    return StartDriveInBackground(script, run.reg, run.dir, out);
}

// --this-week: a fresh start opens the portion (and keeps it as the reading place); a start while the
// reader runs hands the request over and ends with 0, the running reader opening it by its own Calendar.
TEST_F(ThisWeek, CommandLineFreshAndHandedToARunningReader) {
    const Start diaspora = PortionStart(29), israel = PortionStart(30);
    {
        ReaderFolder run(kDejaVu24 + kIsrael);
        DriveResult r = run.Start("--this-week", Clock(2019, 5, 1, 12, 0, "America/New_York"));
        EXPECT_EQ(r.exitCode, 0) << r.out;
        char lesson[64];
        snprintf(lesson, sizeof lesson, "\"Lesson\"=dword:%08x", israel.chapter);
        EXPECT_NE(ReadFile(run.reg).find(lesson), std::string::npos) << lesson << " in\n" << ReadFile(run.reg);
    }
    {
        ReaderFolder run(kDejaVu24 + kDiaspora);
        const std::string out = run.dir + "/first.out";
        const int first = StartDrivenOnMay1st2019("state\nwait 5000\nstate\nclose\n", run, out);
        ASSERT_TRUE(WaitForFileText(out, "chapter=", 15000)) << ReadFile(out);
        DriveResult second = run.Start("--this-week", Clock(2019, 5, 1, 12, 0, "America/New_York"));
        EXPECT_EQ(second.exitCode, 0) << second.out;
        EXPECT_EQ(Wait(first), 0);
        const std::string firstOut = ReadFile(out);
        EXPECT_EQ(StateFieldOf(StateLine(firstOut, 0), "chapter"), "1") << firstOut;
        EXPECT_EQ(StateFieldOf(StateLine(firstOut, 1), "chapter"), std::to_string(diaspora.chapter)) << firstOut;
        EXPECT_EQ(StateFieldOf(StateLine(firstOut, 1), "verse"), std::to_string(diaspora.verse)) << firstOut;
    }
    {
        // A reader with a dialog open goes there when the dialog closes.
        ReaderFolder run(kDejaVu24 + kDiaspora);
        const std::string out = run.dir + "/first.out";
        const int first = StartDrivenOnMay1st2019("command 116\nwait 5000\nstate\ncancel\nstate\nclose\n", run, out);
        ASSERT_TRUE(WaitForFileText(out, "dialog: Vellora", 15000)) << ReadFile(out);
        DriveResult second = run.Start("--this-week", Clock(2019, 5, 1, 12, 0, "America/New_York"));
        EXPECT_EQ(second.exitCode, 0) << second.out;
        EXPECT_EQ(Wait(first), 0);
        const std::string firstOut = ReadFile(out);
        EXPECT_EQ(StateFieldOf(StateLine(firstOut, 0), "chapter"), "1") << "the dialog is still open: " << firstOut;
        EXPECT_EQ(StateFieldOf(StateLine(firstOut, 1), "chapter"), std::to_string(diaspora.chapter)) << firstOut;
    }
    ReaderFolder run(kDejaVu24);
    struct Case {
        const char* arguments;
        int code;
        const char* says;
    } cases[] = {
        {"--help", 0, "--this-week     open the portion read on the coming Sabbath"},
        {"--this-week Gen 3", 2, "vellora: --this-week takes no reference"},
        {"Gen 3 --this-week", 2, "vellora: --this-week takes no reference"},
    };
    for (const Case& c : cases) {
        DriveResult r = run.Start(c.arguments);
        EXPECT_EQ(r.exitCode, c.code) << c.arguments << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.arguments << "\n" << r.out;
    }
}

}   // namespace
