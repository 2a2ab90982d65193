// The real program, run as its own process under driver scripts.
#include <gtest/gtest.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <regex>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include "support.h"

// The font field of a state line: "face",height,base.
static std::string FontOf(const std::string& state) {
    std::smatch m;
    return std::regex_search(state, m, std::regex("font=(.*)$")) ? m[1].str() : "<missing>";
}

TEST(Drive, FirstStartShowsDefaultsAndWritesExactlyWhatShutdownWrites) {
    std::string dir = MakeTempDir();
    std::string reg = dir + "/registry.reg";
    // An installation without fonts of its own: only a face without Hebrew, so the first start keeps none.
    DriveResult r = RunDrive("state\ncancel\nclose\n", reg, dir, FontsOnly(dir, {"DejaVu Serif"}));
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("dialog: Choose Font"), std::string::npos) << r.out;
    std::string state = StateLine(r.out);
    EXPECT_EQ(StateFieldOf(state, "chapter"), "1");
    EXPECT_EQ(StateFieldOf(state, "first"), "0");
    EXPECT_EQ(StateFieldOf(state, "flags"), "0xD1140040");
    EXPECT_EQ(StateFieldOf(state, "bookmarks"), "");
    EXPECT_EQ(StateFieldOf(state, "pattern"), "");
    EXPECT_NE(state.find("font=\"\",0,1488"), std::string::npos) << state;
    // The dialog says which packages bring a font with the points.
    EXPECT_NE(r.out.find("messagebox: Choose Font: No installed font has the Hebrew letters and vowel points"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("fonts-sil-ezra, culmus or fonts-freefont-ttf"), std::string::npos) << r.out;

    struct stat st {};
    ASSERT_EQ(stat(reg.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string file = ReadFile(reg);
    EXPECT_NE(file.find("Windows Registry Editor Version 5.00"), std::string::npos);
    EXPECT_NE(file.find("[HKEY_CURRENT_USER\\Software\\Korrivel\\Vellora]"), std::string::npos) << file;
    for (const char* value :
         {"\"Flags\"=dword:d1140040", "\"FontAsciiBase\"=dword:000005d0", "\"LastPosition\"=dword:00000000",
          "\"Lesson\"=dword:00000001", "\"Bookmarks\"=hex:00,00"})
        EXPECT_NE(file.find(value), std::string::npos) << value << " missing in\n" << file;
    for (const char* absent : {"\"FontName\"", "\"SearchString\"", "\"FontSize\"", "SurroundingGutter"})
        EXPECT_EQ(file.find(absent), std::string::npos) << absent << " written in\n" << file;
}

// The first start opens Choose Font on a Hebrew face that has the points and a height of 20 or more;
// OK and Cancel both keep them, they are stored, and the next start opens no dialog.
TEST(Drive, FirstStartKeepsAGoodHebrewFontOnOkAndOnCancel) {
    for (const char* ending : {"ok", "cancel"}) {
        SCOPED_TRACE(ending);
        std::string dir = MakeTempDir();
        std::string reg = dir + "/registry.reg";
        DriveResult first = RunDrive(std::string("state\n") + ending + "\nstate\nclose\n", reg, dir);
        ASSERT_EQ(first.exitCode, 0) << first.out;
        EXPECT_NE(first.out.find("dialog: Choose Font\n"), std::string::npos) << first.out;
        EXPECT_EQ(first.out.find("messagebox:"), std::string::npos) << first.out;
        std::smatch m;
        std::string font = FontOf(StateLine(first.out, 1));
        ASSERT_TRUE(std::regex_match(font, m, std::regex("\"([^\"]+)\",([0-9]+),1488"))) << font;
        EXPECT_GE(std::stoi(m[2].str()), 20);
        EXPECT_EQ(FontOf(StateLine(first.out, 0)), font) << "the dialog showed what it keeps";
        std::string file = ReadFile(reg);
        EXPECT_NE(file.find("\"FontName\"=\"" + m[1].str() + "\""), std::string::npos) << file;
        EXPECT_NE(file.find("\"FontSize\"=dword:"), std::string::npos) << file;

        DriveResult again = RunDrive("state\nclose\n", reg, dir);
        EXPECT_EQ(again.out.find("dialog:"), std::string::npos) << again.out;
        EXPECT_EQ(FontOf(StateLine(again.out)), font);
    }
}

// A stored face that cannot show the letters would leave the page blank: the start offers a good one, as
// a first start does, and keeps it.
TEST(Drive, AStoredFaceWithoutHebrewIsReplacedAtTheStart) {
    std::string dir = MakeTempDir();
    std::string reg = dir + "/registry.reg";
    WriteFile(reg, RegistryWith("\"FontName\"=\"DejaVu Serif\"\n\"FontSize\"=dword:00000018\n"));
    DriveResult r = RunDrive("cancel\nstate\nclose\n", reg, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("dialog: Choose Font"), std::string::npos) << r.out;
    std::string font = FontOf(StateLine(r.out));
    EXPECT_NE(font.rfind("\"DejaVu Serif\"", 0), 0u) << font;
    EXPECT_NE(font.rfind("\"\"", 0), 0u) << font;
}

// Chosen from the menu, a face without the Hebrew letters is refused with a message; the dialog stays
// open on the font in use, and the reader keeps it.
TEST(Drive, AFontWithoutHebrewIsRefused) {
    std::string dir = MakeTempDir();
    std::string reg = dir + "/registry.reg";
    WriteFile(reg, RegistryWith("\"FontName\"=\"DejaVu Sans\"\n\"FontSize\"=dword:00000018\n"));
    DriveResult r = RunDrive("command 40006\nselect 1001 DejaVu Serif\nok\nstate\ncancel\nstate\nclose\n", reg, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("messagebox: Choose Font: The font \u201CDejaVu Serif\u201D cannot show the Hebrew text"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("The reading font stays \u201CDejaVu Sans\u201D."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("dialog closed: Choose Font 2"), std::string::npos) << "open until cancelled: " << r.out;
    EXPECT_EQ(FontOf(StateLine(r.out, 1)), "\"DejaVu Sans\",24,1488");
}

// Exit and the close box both write the settings, and the next start opens the same chapter at the same
// place: two pages down went past the last screen, so the next start shows the last screen.
TEST(Drive, ExitAndCloseBoxKeepChapterAndPlace) {
    for (const char* ending : {"command 40005", "close"}) {
        std::string dir = MakeTempDir();
        std::string reg = dir + "/registry.reg";
        WriteFile(reg, RegistryWith("\"FontName\"=\"DejaVu Sans\"\n\"FontSize\"=dword:00000014\n"));
        DriveResult first =
            RunDrive(std::string("command 109\ncommand 109\nkey Next\nkey Next\nstate\n") + ending + "\n", reg, dir);
        ASSERT_EQ(first.exitCode, 0) << first.out;
        std::string before = StateLine(first.out);
        EXPECT_EQ(StateFieldOf(before, "chapter"), "3") << ending;
        EXPECT_NE(StateFieldOf(before, "first"), "0") << "two pages down should move: " << before;
        DriveResult second = RunDrive("state\nclose\n", reg, dir);
        ASSERT_EQ(second.exitCode, 0);
        std::string after = StateLine(second.out);
        EXPECT_EQ(StateFieldOf(after, "chapter"), "3") << ending;
        EXPECT_EQ(StateFieldOf(after, "place"), StateFieldOf(before, "place")) << ending;
        ASSERT_GT(std::stoi(StateFieldOf(before, "first")), std::stoi(StateFieldOf(before, "max"))) << before;
        EXPECT_EQ(StateFieldOf(after, "first"), StateFieldOf(after, "max")) << ending;
        EXPECT_EQ(second.out.find("dialog: Choose Font"), std::string::npos);
    }
}

TEST(Drive, BadScriptLineEndsWithCodeTwo) {
    std::string dir = MakeTempDir();
    std::string reg = dir + "/registry.reg";
    WriteFile(reg, RegistryWith("\"FontName\"=\"DejaVu Sans\"\n"));
    EXPECT_EQ(RunDrive("state\nfrobnicate 3\n", reg, dir).exitCode, 2);
    EXPECT_EQ(RunDrive("key Sideways\n", reg, dir).exitCode, 2);
}

// A second start while the first's main window is active opens Choose Article in the first and ends with
// code 0 only after that dialog has closed; it writes nothing.
TEST(Drive, SecondStartHandsOverToTheRunningInstance) {
    std::string dir = MakeTempDir();
    std::string reg = dir + "/registry.reg";
    WriteFile(reg, RegistryWith("\"FontName\"=\"DejaVu Sans\"\n\"Lesson\"=dword:00000007\n"));
    std::string out = dir + "/first.out";
    // The first instance waits for the hand-off, then closes the dialog it opened.
    // The close comes well after the dialog, so the first has not yet written when the file is compared.
    pid_t first =
        StartDriveInBackground("state\nwait 4000\nstate\nwait 300\ncancel\nwait 3000\nclose\n", reg, dir, out);
    ASSERT_TRUE(WaitForFileText(out, "chapter=", 10000)) << ReadFile(out);
    std::string registryBefore = ReadFile(reg);

    auto started = std::chrono::steady_clock::now();
    int code = RunReader("", reg, dir).exitCode;
    auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(code, 0);
    std::string firstOut = ReadFile(out);
    EXPECT_NE(firstOut.find("dialog: Choose Chapter"), std::string::npos) << firstOut;
    // The second start returned only once the dialog was closed in the first.
    EXPECT_NE(firstOut.find("dialog closed: Choose Chapter"), std::string::npos) << firstOut;
    EXPECT_GT(waited, std::chrono::milliseconds(1000));
    EXPECT_EQ(ReadFile(reg), registryBefore);

    int status = 0;
    waitpid(first, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Instances under different runtime folders do not see each other: both run their own window.
TEST(Drive, DifferentRuntimeFoldersDoNotSeeEachOther) {
    std::string dirA = MakeTempDir(), dirB = MakeTempDir();
    std::string out = dirA + "/first.out";
    WriteFile(dirA + "/registry.reg", RegistryWith("\"FontName\"=\"DejaVu Sans\"\n"));
    WriteFile(dirB + "/registry.reg", RegistryWith("\"FontName\"=\"DejaVu Sans\"\n"));
    pid_t first = StartDriveInBackground("state\nwait 3000\nclose\n", dirA + "/registry.reg", dirA, out);
    ASSERT_TRUE(WaitForFileText(out, "chapter=", 10000));
    DriveResult other = RunDrive("state\nclose\n", dirB + "/registry.reg", dirB);
    EXPECT_EQ(other.exitCode, 0);
    EXPECT_NE(StateLine(other.out), "") << "the second program should have run its own window";
    EXPECT_EQ(ReadFile(out).find("dialog:"), std::string::npos);
    int status = 0;
    waitpid(first, &status, 0);
}

// The record at the top of the state line's place (the verse, for a chapter's body).
static std::string TopRecord(const std::string& state) {
    std::string place = StateFieldOf(state, "place");
    return place.substr(0, place.find('.'));
}

static std::string StoredText(const std::string& file, const std::string& name) {
    std::smatch m;
    std::regex re("\"" + name + "\"=(\\S*)");
    return std::regex_search(file, m, re) ? m[1].str() : "<missing>";
}

// The reader's place is text, not a line number: a new width or height, a restart and a restart at twice
// the scale all bring back the verse that was at the top.
TEST(Drive, TheVerseAtTheTopSurvivesResizesRestartsAndTheScale) {
    std::string dir = MakeTempDir();
    std::string reg = dir + "/registry.reg";
    WriteFile(reg, RegistryWith("\"FontName\"=\"DejaVu Sans\"\n\"Lesson\"=dword:00000018\n"));   // chapter 24
    DriveResult first = RunDrive(
        "resize 420 560\nkey Next\nstate\nresize 640 560\nstate\n"
        "resize 640 400\nstate\nclose\n",
        reg, dir);
    ASSERT_EQ(first.exitCode, 0) << first.out;
    const std::string read = StateLine(first.out, 0), wider = StateLine(first.out, 1), lower = StateLine(first.out, 2);
    const std::string verse = TopRecord(read);
    ASSERT_GT(std::stoi(verse), 2) << "a page on, a verse is at the top: " << read;
    EXPECT_EQ(TopRecord(wider), verse) << wider;
    EXPECT_NE(StateFieldOf(wider, "first"), StateFieldOf(read, "first")) << "the lines did change";
    EXPECT_EQ(TopRecord(lower), verse) << lower;
    EXPECT_NE(StateFieldOf(read, "first"), StateFieldOf(read, "max")) << "not on the last screen";

    const std::string file = ReadFile(reg);
    EXPECT_NE(StoredText(file, "LastPlace"), "<missing>") << file;
    EXPECT_NE(StoredText(file, "LastPosition"), "<missing>") << "still written as before";

    DriveResult again = RunDrive("state\nclose\n", reg, dir);
    ASSERT_EQ(again.exitCode, 0) << again.out;
    const std::string restarted = StateLine(again.out);
    EXPECT_EQ(TopRecord(restarted), verse) << restarted;
    EXPECT_EQ(StateFieldOf(restarted, "window"), StateFieldOf(lower, "window")) << "the size comes back as well";

    DriveResult scaled = RunDrive("state\nclose\n", reg, dir, "QT_SCALE_FACTOR=2");
    ASSERT_EQ(scaled.exitCode, 0) << scaled.out;
    EXPECT_EQ(TopRecord(StateLine(scaled.out)), verse) << StateLine(scaled.out);
}

// The size and maximised state come back, with the reading place, and are written back; a value that is
// not a placement leaves the first start's portrait page.
TEST(Drive, WindowPlacementComesBackMaximisedAndBadValuesAreIgnored) {
    struct Case {
        std::string stored, window, written;
    } cases[] = {
        {"\"30,20,400,300,1\"", "30,20,400,300,maximised", "\"30,20,400,300,1\""},
        {"\"30,20,400,300,0\"", "30,20,400,300,normal", "\"30,20,400,300,0\""},
        {"\"30,20,0,300,1\"", "", ""},
        {"\"30,20,400\"", "", ""},
        {"dword:00000005", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        std::string dir = MakeTempDir();
        std::string reg = dir + "/registry.reg";
        WriteFile(reg, RegistryWith("\"FontName\"=\"DejaVu Sans\"\n\"Lesson\"=dword:00000018\n"
                                    "\"LastPosition\"=dword:00000005\n\"LastPlace\"=dword:00140000\n"
                                    "\"WindowPlacement\"=" +
                                    c.stored + "\n"));
        DriveResult r = RunDrive("state\nclose\n", reg, dir);
        ASSERT_EQ(r.exitCode, 0) << r.out;
        const std::string state = StateLine(r.out);
        EXPECT_EQ(StateFieldOf(state, "place"), "20.0") << "LastPlace wins over LastPosition: " << state;
        const std::string written = StoredText(ReadFile(reg), "WindowPlacement");
        if (!c.window.empty()) {
            EXPECT_EQ(StateFieldOf(state, "window"), c.window);
            EXPECT_EQ(written, c.written);
        } else {
            // The first start's window: a portrait page of 2 by 3.
            std::smatch m;
            const std::string window = StateFieldOf(state, "window");
            ASSERT_TRUE(std::regex_match(window, m, std::regex("-?\\d+,-?\\d+,(\\d+),(\\d+),normal"))) << window;
            EXPECT_EQ(std::stoi(m[1]) * 3, std::stoi(m[2]) * 2) << window;
            EXPECT_NE(written.find(m[1].str() + "," + m[2].str() + ",0"), std::string::npos) << written;
        }
    }
}

// A second start brings the running window back from minimised (and opens no dialog in it).
TEST(Drive, SecondStartBringsBackAMinimisedWindow) {
    std::string dir = MakeTempDir();
    std::string reg = dir + "/registry.reg";
    WriteFile(reg, RegistryWith("\"FontName\"=\"DejaVu Sans\"\n"));
    std::string out = dir + "/first.out";
    pid_t first = StartDriveInBackground("minimise\nstate\nwait 4000\nstate\nclose\n", reg, dir, out);
    ASSERT_TRUE(WaitForFileText(out, "minimised", 10000)) << ReadFile(out);
    EXPECT_EQ(RunReader("", reg, dir).exitCode, 0);
    int status = 0;
    waitpid(first, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string firstOut = ReadFile(out);
    EXPECT_NE(StateFieldOf(StateLine(firstOut, 0), "window").find(",minimised"), std::string::npos) << firstOut;
    EXPECT_NE(StateFieldOf(StateLine(firstOut, 1), "window").find(",normal"), std::string::npos) << firstOut;
    EXPECT_EQ(firstOut.find("dialog:"), std::string::npos) << firstOut;
}

// Escape (or the close box) in the remove-bookmark question keeps the bookmark, and the question comes
// back the next time; Cancel stays a button that removes and stops asking.
TEST(Drive, EscapeInTheRemoveBookmarkQuestionKeepsIt) {
    std::string dir = MakeTempDir();
    std::string reg = dir + "/registry.reg";
    WriteFile(reg, RegistryWith("\"FontName\"=\"DejaVu Sans\"\n\"Lesson\"=dword:00000007\n"));
    DriveResult r = RunDrive(
        "command 123\nanswer escape\ncommand 123\nstate\nanswer cancel\ncommand 123\nstate\n"
        "command 123\ncommand 123\nstate\nclose\n",
        reg, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(StateFieldOf(StateLine(r.out, 0), "bookmarks"), "7") << r.out;
    EXPECT_EQ(StateFieldOf(StateLine(r.out, 1), "bookmarks"), "") << r.out;
    EXPECT_EQ(StateFieldOf(StateLine(r.out, 2), "bookmarks"), "") << "removed again without asking: " << r.out;
    size_t asked = 0;
    for (size_t at = 0; (at = r.out.find("messagebox: Bookmark: Remove Bookmark?", at)) != std::string::npos; ++at)
        ++asked;
    EXPECT_EQ(asked, 2u) << r.out;
}
