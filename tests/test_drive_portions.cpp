// The portions and aliyot in the real program under driver scripts: Go To by a portion's name, the
// portions tree of Choose Article, the title across a portion's start, the page's divisions shown and
// hidden with the place kept, and copy and search that never see them. The names are the real book's;
// with the sample book these are skipped.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "support.h"
#include "resources/tables.h"

namespace {

std::vector<std::string> Lines(const std::string& out, const std::string& prefix) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < out.size()) {
        const size_t end = out.find('\n', at);
        const std::string line = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

}   // namespace

// Each name goes to its portion's first verse, or its aliyah's, on the first line with the number marked,
// and the title names the portion; a book's name with a number stays a chapter; a name that is neither, or
// a portion with what is no aliyah, is answered and leaves the reader where it was.
TEST(DrivePortions, GoToByPortionAndAliyah) {
    if (!kBookIsReal) GTEST_SKIP() << "the names are the real book's";
    struct Case {
        const char* text;
        const char* chapter;
        const char* verse;     // on the first line
        const char* title;     // the window's title after it
        const char* message;   // a box for a name the book does not have
    } cases[] = {
        {"וירא", "18", "1", "בראשית יח – וירא – Vellora", nullptr},
        {"Vayeira 2", "18", "15", "בראשית יח – וירא – Vellora", nullptr},
        {"פרשת כי תשא", "80", "11", "שמות ל – כי תשא – Vellora", nullptr},
        {"Noah", "6", "9", "בראשית ו – נח – Vellora", nullptr},
        {"לך לך שלישי", "13", "5", "בראשית יג – לך לך – Vellora", nullptr},
        {"Ki Tisa maftir", "84", "33", "שמות לד – כי תשא – Vellora", nullptr},
        {"בראשית 3", "3", "0", "בראשית ג – בראשית – Vellora", nullptr},
        {"פרשת בראשית", "1", "1", "בראשית א – בראשית – Vellora", nullptr},
        {"במדבר ז", "124", "0", "במדבר ז – נשא – Vellora", nullptr},
        {"Nasso 6", "124", "42", "במדבר ז – נשא – Vellora", nullptr},
        {"Vayxyz", "124", "42", "במדבר ז – נשא – Vellora", "messagebox: Go To: No book named \"Vayxyz\"."},
        {"וירא שמיני", "124", "42", "במדבר ז – נשא – Vellora",
         "messagebox: Go To: Vayera is a weekly portion: it has seven aliyot and a maftir, 1 to 7 or \"maftir\" after "
         "its name."},
    };
    std::string script;
    for (const Case& c : cases) script += GoToLines(c.text) + (c.message ? "cancel\n" : "") + "state\ntitle\n";
    ReaderFolder run(kDejaVu24);
    DriveResult r = run.Drive(script);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::vector<std::string> states = Lines(r.out, "chapter="), titles = Lines(r.out, "title: ");
    ASSERT_EQ(states.size(), std::size(cases)) << r.out;
    ASSERT_EQ(titles.size(), std::size(cases)) << r.out;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(StateFieldOf(states[i], "chapter"), c.chapter) << c.text;
        EXPECT_EQ(StateFieldOf(states[i], "verse"), c.verse) << c.text;
        if (!c.message) {
            EXPECT_EQ(StateFieldOf(states[i], "mark"), c.verse) << c.text;
        }
        EXPECT_EQ(titles[i], std::string("title: ") + c.title) << c.text;
        if (c.message) {
            EXPECT_NE(r.out.find(c.message), std::string::npos) << c.text << "\n" << r.out;
        }
    }
    EXPECT_EQ(Lines(r.out, "messagebox:").size(), 2u) << r.out;
}

// The title says בראשית above 6:9 and נח from the heading of נח on, line by line.
TEST(DrivePortions, TitleAcrossAPortionsStart) {
    if (!kBookIsReal) GTEST_SKIP() << "the names are the real book's";
    std::string script = GoToLines("Gen 6:7");
    for (int i = 0; i < 12; ++i) script += "state\ntitle\nkey Down\n";
    ReaderFolder run(kDejaVu24);
    DriveResult r = run.Drive(script);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::vector<std::string> states = Lines(r.out, "chapter="), titles = Lines(r.out, "title: ");
    ASSERT_EQ(states.size(), titles.size());
    bool before = false, after = false;
    for (size_t i = 0; i < states.size(); ++i) {
        const int verse = std::stoi(StateFieldOf(states[i], "verse"));
        const bool noach = verse >= 9;
        EXPECT_EQ(titles[i], noach ? "title: בראשית ו – נח – Vellora" : "title: בראשית ו – בראשית – Vellora")
            << states[i];
        (noach ? after : before) = true;
    }
    EXPECT_TRUE(before && after) << r.out;
}

// "Portions and Aliyot" hides and shows the divisions with the top verse kept, the menu item's check
// mark follows, and the choice is kept for the next start.
TEST(DrivePortions, DivisionsShownAndHidden) {
    if (!kBookIsReal) GTEST_SKIP() << "the places are the real book's";
    ReaderFolder run(kDejaVu24);
    DriveResult r = run.Drive("menus\n" + GoToLines("Gen 18:20") +
                              "state\ncommand 40010\nstate\nmenus\ncommand 40010\nstate\n"
                              "command 40010\nclose\n");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("menu: &View/&Portions and Aliyot [checked]"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("menu: &View/&Portions and Aliyot [unchecked]"), std::string::npos) << r.out;
    const std::vector<std::string> s = Lines(r.out, "chapter=");
    ASSERT_EQ(s.size(), 3u) << r.out;
    for (const std::string& state : s) EXPECT_EQ(StateFieldOf(state, "verse"), "20") << state;
    // Gen 18 has its portion's heading and the second aliyah's name: two lines fewer when hidden.
    EXPECT_EQ(std::stoi(StateFieldOf(s[0], "lines")), std::stoi(StateFieldOf(s[1], "lines")) + 2) << r.out;
    EXPECT_EQ(StateFieldOf(s[0], "lines"), StateFieldOf(s[2], "lines"));
    EXPECT_NE(ReadFile(run.reg).find("\"ShowDivisions\"=dword:00000000"), std::string::npos) << ReadFile(run.reg);
    DriveResult again = run.Drive("menus\nstate\n");
    EXPECT_NE(again.out.find("menu: &View/&Portions and Aliyot [unchecked]"), std::string::npos) << again.out;
    EXPECT_EQ(StateFieldOf(Lines(again.out, "chapter=")[0], "lines"), StateFieldOf(s[1], "lines"));
}

// Choose Article opens its portions tree on the portion of the top line, among its neighbours: the
// portions tree's header, its books, the current book's portions and the current portion's aliyot are
// shown. From the last book, Up counts back over them to the aliyah after the current one, and choosing
// it opens its first verse on top.
TEST(DrivePortions, PortionsTreeOpensOnTheCurrentPortion) {
    if (!kBookIsReal) GTEST_SKIP() << "the places are the real book's";
    auto ups = [](int n) {
        std::string keys;
        while (n-- > 0) keys += "key Up\n";
        return keys;
    };
    ReaderFolder run(kDejaVu24);
    // Genesis: three books, eight of its portions after Vayera, the maftir and aliyot 7 to 2.
    // Exodus: two books, two portions after Ki Tisa, the maftir and aliyot 7 to 2.
    DriveResult r = run.Drive(GoToLines("Gen 18:3") + "command 119\nkey End\n" + ups(3 + 8 + 7) +
                              "key Return\nstate\n" + GoToLines("Exod 30:20") + "command 119\nkey End\n" +
                              ups(2 + 2 + 7) + "key Return\nstate\ncommand 40008\nstate\n");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::vector<std::string> s = Lines(r.out, "chapter=");
    ASSERT_EQ(s.size(), 3u) << r.out;
    EXPECT_EQ(StateFieldOf(s[0], "chapter"), "18");   // Vayera's second aliyah
    EXPECT_EQ(StateFieldOf(s[0], "verse"), "15");
    EXPECT_EQ(StateFieldOf(s[0], "mark"), "15");
    EXPECT_EQ(StateFieldOf(s[1], "chapter"), "81");   // Ki Tisa's first aliyah runs to 31:17; the second starts 31:18
    EXPECT_EQ(StateFieldOf(s[1], "verse"), "18");
    EXPECT_EQ(StateFieldOf(s[2], "chapter"), "80");   // Back: where the reader was
    EXPECT_EQ(StateFieldOf(s[2], "verse"), "20");
}

// With the divisions shown, a chapter copied whole has no heading, aliyah name or mark in it, and a
// search for the word of the headings finds nothing.
TEST(DrivePortions, CopyAndSearchNeverSeeTheDivisions) {
    if (!kBookIsReal) GTEST_SKIP() << "the places are the real book's";
    // "SearchString": "פרשת" in the book's code, as the Search dialog stores it.
    ReaderFolder run(kDejaVu24 + "\"SearchString\"=hex:7b,7a,79,75,00\n");
    DriveResult r = run.Drive(GoToLines("Gen 18:1") + "key Ctrl+A\nkey Ctrl+C\nclipboard\ncommand 117\nstate\n");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::vector<std::string> clip = Lines(r.out, "clipboard: ");
    ASSERT_EQ(clip.size(), 1u);
    EXPECT_EQ(clip[0].find("פרשת"), std::string::npos) << clip[0];
    EXPECT_EQ(clip[0].find("שני"), std::string::npos) << clip[0];
    // Verse 8 ends a closed paragraph in the source: no "ס" after its last word.
    EXPECT_EQ(clip[0].find(" ס\\n"), std::string::npos) << clip[0];
    EXPECT_EQ(clip[0].find("׃ ס"), std::string::npos) << clip[0];
    EXPECT_NE(r.out.find("messagebox: Vellora: Not Found!"), std::string::npos) << r.out;
}
