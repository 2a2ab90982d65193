// Go To, Back and Forward, the window title and the command line, run as the real program under driver
// scripts and as a second start. The references are the real book's; with the sample book they are skipped.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sstream>
#include <string>
#include <vector>
#include "support.h"
#include "resources/tables.h"

// The readers here use DejaVu Sans at 24 pixels: the chapters used are longer than a screen.
namespace {

std::vector<std::string> StateLines(const std::string& out) {
    std::vector<std::string> lines;
    for (int i = 0; !StateLine(out, i).empty(); ++i) lines.push_back(StateLine(out, i));
    return lines;
}

int Wait(int pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}   // namespace

// Each reference goes where it says, with its verse on the first line (or the chapter's last screen)
// and its number marked; a wrong one is named in a box and leaves the reader where it was.
TEST(GoTo, ReferencesInBothLanguagesAndNumerals) {
    if (!kBookIsReal) GTEST_SKIP() << "the references are the real book's";
    struct Case {
        const char* text;
        const char* chapter;
        const char* verse;   // on the first line; nullptr: the last screen shows the verse further down
        const char* mark;
        const char* message;   // for a reference that does not exist
    } cases[] = {
        {"בראשית ג ה", "3", "5", "5", nullptr},
        {"Exod 20:3", "70", "3", "3", nullptr},
        {"Gen 3:5", "3", "5", "5", nullptr},
        {"שמות כ׳ ג׳", "70", "3", "3", nullptr},
        {"Exodus 41", "70", "3", "3", "messagebox: Go To: Exodus has 40 chapters."},
        {"במדבר ז:פט", "124", nullptr, "89", nullptr},
        {"Exodus 20:27", "124", nullptr, "89", "messagebox: Go To: Exodus 20 has 26 verses."},
        {"ויקרא טז ב", "106", "2", "2", nullptr},
        {"4:5", "94", "5", "5", nullptr},   // the current book, Leviticus
        {"Foo 3", "94", "5", "5", "messagebox: Go To: No book named \"Foo\"."},
        {"דברים ל\"ד", "187", "0", "0", nullptr},   // a chapter alone opens at its titles
        {"NUM 7 89", "124", nullptr, "89", nullptr},
        {"בראשית אב", "124", nullptr, "89", "messagebox: Go To: \"אב\" is not a chapter or verse number."},
    };
    std::string script;
    for (const Case& c : cases) script += GoToLines(c.text) + (c.message ? "cancel\n" : "") + "state\n";
    ReaderFolder run(kDejaVu24);
    DriveResult r = run.Drive(script);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    std::vector<std::string> states = StateLines(r.out);
    ASSERT_EQ(states.size(), std::size(cases)) << r.out;
    size_t from = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string& s = states[i];
        const size_t at = r.out.find("\nchapter=", from) + 1;   // this case's state line
        EXPECT_EQ(StateFieldOf(s, "chapter"), c.chapter) << c.text;
        EXPECT_EQ(StateFieldOf(s, "mark"), c.mark) << c.text;
        if (c.verse) {
            EXPECT_EQ(StateFieldOf(s, "verse"), c.verse) << c.text;
        } else {
            EXPECT_EQ(StateFieldOf(s, "first"), StateFieldOf(s, "max")) << c.text << ": the last screen";
        }
        EXPECT_EQ(StateFieldOf(s, "pattern"), "") << "Go To leaves the search pattern alone";
        EXPECT_EQ(StateFieldOf(s, "match"), "0-0");
        if (c.message) {
            const size_t box = r.out.find(c.message, from);
            EXPECT_TRUE(box != std::string::npos && box < at) << c.text << " should say " << c.message << "\n" << r.out;
        }
        from = at;
    }
    EXPECT_EQ(r.out.find("messagebox:"), r.out.find("messagebox: Go To: Exodus has 40"));
}

// Ctrl+G opens the dialog; the marked verse number goes with the next scroll; Return in the box is OK;
// the search pattern stays and Search Again goes on finding it.
TEST(GoTo, KeyMarkUntilScrollAndSearchUntouched) {
    if (!kBookIsReal) GTEST_SKIP() << "the references are the real book's";
    // "SearchString": the letters of "משה" in the book's code, as the Search dialog stores them.
    ReaderFolder run(kDejaVu24 + "\"SearchString\"=hex:65,7a,6f,00\n");
    DriveResult r = run.Drive("key Ctrl+G\ntype Exod 20:3\nkey Return\nstate\nkey Next\nstate\n" +
                              GoToLines("Exod 20:3") + "command 117\nstate\n");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("dialog: Go To"), std::string::npos) << r.out;
    std::vector<std::string> states = StateLines(r.out);
    ASSERT_EQ(states.size(), 3u) << r.out;
    EXPECT_EQ(StateFieldOf(states[0], "chapter"), "70");
    EXPECT_EQ(StateFieldOf(states[0], "mark"), "3");
    EXPECT_EQ(StateFieldOf(states[0], "pattern"), "657a6f");
    EXPECT_EQ(StateFieldOf(states[1], "mark"), "0") << "a scroll takes the mark away";
    EXPECT_NE(StateFieldOf(states[1], "first"), StateFieldOf(states[0], "first"));
    EXPECT_EQ(StateFieldOf(states[2], "pattern"), "657a6f");
    EXPECT_NE(StateFieldOf(states[2], "match"), "0-0") << "Search Again still finds the pattern";
}

// Back and Forward retrace Go To and search jumps, from the keyboard and from the mouse's side buttons;
// stepping chapters is not a jump, and Forward returns to where Back was pressed.
TEST(GoTo, BackAndForward) {
    if (!kBookIsReal) GTEST_SKIP() << "the references are the real book's";
    ReaderFolder run(kDejaVu24);
    DriveResult r = run.Drive(GoToLines("Exod 20:3") +
                              "state\n"                              // 0: Exodus 20:3
                              "command 109\n"                        // Exodus 21: a step, not a jump
                              "key Alt+Left\nstate\n"                // 1: back to Genesis 1's top
                              "key Alt+Left\nstate\n"                // 2: nothing further back
                              "key Alt+Right\nstate\n"               // 3: Exodus 21, where Back was pressed
                              "key Alt+Right\nstate\n"               // 4: nothing further on
                              "command 116\ntype משה\nok\nstate\n"   // 5: a search jump
                              "xbutton 1\nstate\n"                   // 6: back to Exodus 21
                              "xbutton 2\nstate\n"                   // 7: forward to the match
                              + GoToLines("Gen 3:5") +
                              "key Alt+Left\nstate\n"   // 8: back to the match's screen
                              "key Alt+Left\nstate\n"   // 9: Exodus 21
                              "key Alt+Left\nstate\n"   // 10: Genesis 1
                              "key Alt+Right\nkey Alt+Right\nkey Alt+Right\nstate\n");   // 11: Genesis 3:5
    ASSERT_EQ(r.exitCode, 0) << r.out;
    std::vector<std::string> s = StateLines(r.out);
    ASSERT_EQ(s.size(), 12u) << r.out;
    auto where = [&](int i) { return StateFieldOf(s[i], "chapter") + "/" + StateFieldOf(s[i], "first"); };
    EXPECT_EQ(StateFieldOf(s[0], "chapter"), "70");
    EXPECT_EQ(where(1), "1/0");
    EXPECT_EQ(where(2), "1/0");
    EXPECT_EQ(where(3), "71/0");
    EXPECT_EQ(where(4), "71/0");
    EXPECT_NE(where(5), "71/0") << "the search should have moved";
    EXPECT_EQ(where(6), "71/0");
    EXPECT_EQ(where(7), where(5));
    EXPECT_EQ(where(8), where(5));
    EXPECT_EQ(where(9), "71/0");
    EXPECT_EQ(where(10), "1/0");
    EXPECT_EQ(StateFieldOf(s[11], "chapter"), "3");
    EXPECT_EQ(StateFieldOf(s[11], "verse"), "5");
    EXPECT_EQ(StateFieldOf(s[11], "mark"), "0") << "Back and Forward show the place, not the mark";
}

// Back returns to the same place in the text, also after the window changed its size meanwhile and the
// lines were broken anew.
TEST(GoTo, BackKeepsThePlaceThroughAResize) {
    if (!kBookIsReal) GTEST_SKIP() << "the places are the real book's";
    ReaderFolder run(kDejaVu24);
    DriveResult r =
        run.Drive("key Next\nkey Next\nstate\n" + GoToLines("Exod 20:3") + "resize 300 420\nkey Alt+Left\nstate\n");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    std::vector<std::string> s = StateLines(r.out);
    ASSERT_EQ(s.size(), 2u) << r.out;
    EXPECT_EQ(StateFieldOf(s[1], "chapter"), "1");
    EXPECT_EQ(StateFieldOf(s[1], "place"), StateFieldOf(s[0], "place"));
    EXPECT_NE(StateFieldOf(s[1], "first"), StateFieldOf(s[0], "first")) << "narrower lines: the place sits lower";
}

// A chapter picked in Choose Article is a jump too (the tap lands on the bookmark of Exodus 20, the
// second line of the outline).
TEST(GoTo, BackFromAChooseArticlePick) {
    if (!kBookIsReal) GTEST_SKIP() << "the places are the real book's";
    ReaderFolder run(kDejaVu24 + "\"Bookmarks\"=hex:46,00,00,00\n");
    DriveResult r = run.Drive("key Next\nstate\ncommand 119\ntap 420 40\nstate\nxbutton 1\nstate\n");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    std::vector<std::string> s = StateLines(r.out);
    ASSERT_EQ(s.size(), 3u) << r.out;
    EXPECT_EQ(StateFieldOf(s[1], "chapter"), "70") << r.out;
    EXPECT_EQ(StateFieldOf(s[2], "chapter"), "1");
    EXPECT_EQ(StateFieldOf(s[2], "first"), StateFieldOf(s[0], "first")) << "back to the line it was on";
    EXPECT_NE(StateFieldOf(s[0], "first"), "0");
}

// The title names the book, chapter and portion in Hebrew and follows every change of chapter.
TEST(GoTo, TitleFollowsTheChapter) {
    if (!kBookIsReal) GTEST_SKIP() << "the titles are the real book's";
    ReaderFolder run(kDejaVu24);
    DriveResult r = run.Drive("title\n" + GoToLines("Exod 15:1") +
                              "title\ncommand 110\ntitle\ncommand 109\ncommand 109\n"
                              "title\nkey Right\ntitle\n");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // And the portion of the top line: Beshalach runs from Exodus 13:17 to 17:16.
    const char* titles[] = {"title: בראשית א – בראשית – Vellora", "title: שמות טו – בשלח – Vellora",
                            "title: שמות יד – בשלח – Vellora", "title: שמות טז – בשלח – Vellora",
                            "title: שמות יז – בשלח – Vellora"};
    size_t from = 0;
    for (const char* t : titles) {
        const size_t at = r.out.find(t, from);
        EXPECT_NE(at, std::string::npos) << t << "\n" << r.out;
        if (at != std::string::npos) from = at;
    }
}

TEST(CommandLine, HelpVersionAndMistakes) {
    ReaderFolder run(kDejaVu24);
    struct Case {
        const char* arguments;
        int code;
        const char* says;
    } cases[] = {
        {"--help", 0, "Usage: vellora [REFERENCE]"},
        {"--version", 0, "Vellora " VELLORA_VERSION},
        {"--frob", 2, "vellora: unknown option --frob (see vellora --help)"},
        {"Exodus 41", 2, "vellora: Exodus has 40 chapters."},
        {"3:5", 2, "vellora: Name the book as well, such as \"Genesis 3:5\"."},
        {"'Nowhere 1'", 2, "vellora: No book named \"Nowhere\"."},
    };
    for (const Case& c : cases) {
        DriveResult r = run.Start(c.arguments);
        EXPECT_EQ(r.exitCode, c.code) << c.arguments << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.arguments << "\n" << r.out;
        EXPECT_EQ(r.out.find("running offscreen"), std::string::npos) << c.arguments << ": the reader must not start";
    }
}

// A fresh start opens at the reference, at the same line Go To shows, and writes it back on the way out.
TEST(CommandLine, FreshStartOpensAtTheReference) {
    if (!kBookIsReal) GTEST_SKIP() << "the references are the real book's";
    ReaderFolder viaDialog(kDejaVu24);
    DriveResult shown = viaDialog.Drive(GoToLines("Exod 20:3") + "state\n");
    const std::string first = StateFieldOf(StateLine(shown.out, 0), "first");
    ASSERT_NE(first, "0");

    ReaderFolder run(kDejaVu24);
    DriveResult r = run.Start("Exod 20 3");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("running offscreen"), std::string::npos) << r.out;
    const std::string file = ReadFile(run.reg);
    EXPECT_NE(file.find("\"Lesson\"=dword:00000046"), std::string::npos) << file;
    char position[64];
    snprintf(position, sizeof position, "\"LastPosition\"=dword:%08x", std::stoi(first));
    EXPECT_NE(file.find(position), std::string::npos) << position << " in\n" << file;
}

// A start with a reference while the reader runs sends it the place and ends at once with 0; a reader
// with a dialog open goes there when the dialog closes.
TEST(CommandLine, ToARunningReader) {
    if (!kBookIsReal) GTEST_SKIP() << "the references are the real book's";
    // The first reader runs its script; once its output shows `ready` a second start hands it the
    // reference and must end with 0; the first reader's output once it has ended.
    const auto handOver = [](const char* script, const char* ready, const char* reference) {
        ReaderFolder run(kDejaVu24);
        const std::string out = run.dir + "/first.out";
        const int first = StartDriveInBackground(script, run.reg, run.dir, out);
        EXPECT_TRUE(WaitForFileText(out, ready, 15000)) << ReadFile(out);
        DriveResult second = run.Start(reference);
        EXPECT_EQ(second.exitCode, 0) << second.out;
        EXPECT_EQ(Wait(first), 0);
        return ReadFile(out);
    };
    std::string firstOut = handOver("state\nwait 5000\nstate\nclose\n", "chapter=", "Gen 3:5");
    std::string after = StateLine(firstOut, 1);
    EXPECT_EQ(StateFieldOf(after, "chapter"), "3") << firstOut;
    EXPECT_EQ(StateFieldOf(after, "verse"), "5");
    EXPECT_EQ(StateFieldOf(after, "mark"), "5");
    EXPECT_EQ(firstOut.find("dialog:"), std::string::npos) << "a place opens no Choose Article: " << firstOut;

    firstOut = handOver("command 116\nwait 5000\nstate\ncancel\nstate\nclose\n", "dialog: Vellora", "Exod 20:3");
    EXPECT_EQ(StateFieldOf(StateLine(firstOut, 0), "chapter"), "1") << "the dialog is still open: " << firstOut;
    after = StateLine(firstOut, 1);
    EXPECT_EQ(StateFieldOf(after, "chapter"), "70") << firstOut;
    EXPECT_EQ(StateFieldOf(after, "verse"), "3");
}
