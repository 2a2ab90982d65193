// The reader as a desktop program, run as its own process under driver scripts: selecting and copying,
// zoom, full screen, the keys, the menus and Choose Article by keyboard.
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>
#include "tests/support.h"
#include "resources/tables.h"

namespace {

// A reader on chapter 2 in a face and size of its own (chapter 2's first three verses fit the window).
// The clipboard line's text split at its line ends (the driver writes them as \n).
std::vector<std::string> ClipboardLines(const std::string& clipboard) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = clipboard.find("\\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(clipboard.substr(at, end - at));
    lines.push_back(clipboard.substr(at));
    return lines;
}

// UTF-8 text of Hebrew letters, points and the book's punctuation only.
bool IsPointedHebrewWord(const std::string& s) {
    if (s.empty() || s.size() % 2) return false;
    for (size_t i = 0; i < s.size(); i += 2) {
        const unsigned c = (unsigned(uint8_t(s[i])) & 0x1F) << 6 | (uint8_t(s[i + 1]) & 0x3F);
        if (uint8_t(s[i]) < 0xD6 || uint8_t(s[i]) > 0xD7 || c < 0x05B0 || c > 0x05EA) return false;
    }
    return true;
}

// A verse of the book's source, as its text.tsv has it (the marks in the source's order).
std::string SourceVerse(int book, int chapter, int verse) {
    std::istringstream in(ReadFile(std::string(VELLORA_BOOK_SOURCE_DIR) + "/text.tsv"));
    const std::string key = std::to_string(book) + "\t" + std::to_string(chapter) + "\t" + std::to_string(verse) + "\t";
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return line.substr(key.size(), line.find('\t', key.size()) - key.size());
    return "<no verse>";
}

}   // namespace

// A double-clicked word goes to the clipboard pointed, in reading order, and pasted into the Search box
// it finds itself.
TEST(DriveDesktop, AWordIsCopiedAndFindsItselfThroughTheSearchBox) {
    ReaderFolder reader(kDejaVu16 + "\"Lesson\"=dword:00000002\n");
    DriveResult r = reader.Drive(
        "doubleclick 300 120\nkey Ctrl+C\nclipboard\nstate\n"
        "key Ctrl+F\nkey Ctrl+V\nkey Return\nstate\nkey Escape\nstate\nclose\n");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    auto clipboard = LinesAfter(r.out, "clipboard: ");
    auto states = LinesAfter(r.out, "chapter=");
    ASSERT_EQ(clipboard.size(), 1u);
    ASSERT_EQ(states.size(), 3u);
    EXPECT_TRUE(IsPointedHebrewWord(clipboard[0])) << "one pointed word, no spaces: " << clipboard[0];
    // The selection runs from the word's first code read (the higher offset) to its last.
    const std::string selection = StateFieldOf(states[0], "selection");
    const size_t dash = selection.find('-');
    ASSERT_NE(dash, std::string::npos);
    const int first = std::stoi(selection.substr(0, dash)), last = std::stoi(selection.substr(dash + 1));
    ASSERT_GT(first, last) << selection;
    EXPECT_EQ(StateFieldOf(states[1], "match"), std::to_string(last) + "-" + std::to_string(first + 1))
        << "the search found the copied word where it was";
    EXPECT_EQ(StateFieldOf(states[2], "selection"), "0-0") << "Escape lets go of the selection";
    if (kBookIsReal) {
        const std::string verse = std::string(" ").append(SourceVerse(1, 2, 2)).append(" ");
        EXPECT_NE(verse.find(" " + clipboard[0] + " "), std::string::npos) << "a word of Gen 2:2 as the source has it";
    }
}

// A drag across verses copies them one a line after their numbers, then the reference; Ctrl+A the chapter.
TEST(DriveDesktop, VersesAreCopiedWithTheirNumbersAndTheReference) {
    ReaderFolder reader(kDejaVu16 + "\"Lesson\"=dword:00000002\n");
    DriveResult r = reader.Drive(
        "drag 400 110 200 190\nkey Ctrl+C\nclipboard\nkey Ctrl+A\nrightclick 200 150 Copy\n"
        "clipboard\nkey Escape\nrightclick 200 150\nclose\n");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    auto clipboard = LinesAfter(r.out, "clipboard: ");
    ASSERT_EQ(clipboard.size(), 2u) << r.out;
    const std::vector<std::string> numbers = {"א", "ב", "ג"};
    auto range = ClipboardLines(clipboard[0]);
    ASSERT_EQ(range.size(), 4u) << clipboard[0];
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(range[i].rfind(numbers[i] + " ", 0), 0u) << range[i];
    EXPECT_NE(range[0].find("\u05C3"), std::string::npos) << "sof pasuq";
    EXPECT_NE(range[0].find("\u05BE"), std::string::npos) << "maqaf";
    EXPECT_EQ(range[3].substr(range[3].size() - std::string(" ב:א–ג").size()), " ב:א–ג");
    if (kBookIsReal) {
        EXPECT_EQ(range[3], "בראשית ב:א–ג");
        const std::string first = SourceVerse(1, 2, 1);
        EXPECT_EQ(range[0], "א " + first.substr(first.find(' ') + 1)) << "from the second word, where the drag began";
        EXPECT_EQ(range[1], "ב " + SourceVerse(1, 2, 2)) << "the middle verse whole";
    }
    auto chapter = ClipboardLines(clipboard[1]);
    ASSERT_EQ(chapter.size(), 26u) << "Ctrl+A: 25 verses and the reference";
    EXPECT_EQ(chapter[24].rfind("כה ", 0), 0u);
    EXPECT_EQ(chapter[25].substr(chapter[25].size() - std::string(":א–כה").size()), ":א–כה");
    // The context menu: Copy only while there is a selection.
    EXPECT_EQ(LinesAfter(r.out, "popup: "), (std::vector<std::string>{"Copy | Select All", "Select All"}));
}

// Zoom steps from the dialog's 16 through the list's heights, keeps its own value beside "FontSize", and
// keeps the top line: zooming in moves the first line's number, zooming back brings it back.
TEST(DriveDesktop, ZoomIsStoredApartAndKeepsThePlace) {
    ReaderFolder reader(kDejaVu16 + "\"Lesson\"=dword:0000007c\n");   // Numbers 7, the longest chapter
    DriveResult r = reader.Drive(
        "key Next\nkey Next\nstate\nkey Ctrl+Plus\nstate\nwheel 120 Ctrl\nkey Add\nstate\n"
        "key Ctrl+0\nstate\nkey Ctrl+Minus\nkey Subtract\nstate\nclose\n");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    auto states = LinesAfter(r.out, "chapter=");
    ASSERT_EQ(states.size(), 5u);
    EXPECT_EQ(StateFieldOf(states[1], "zoom"), "18");
    EXPECT_EQ(StateFieldOf(states[2], "zoom"), "22");
    EXPECT_EQ(StateFieldOf(states[3], "zoom"), "0");
    EXPECT_EQ(StateFieldOf(states[4], "zoom"), "12");
    EXPECT_NE(StateFieldOf(states[2], "first"), StateFieldOf(states[0], "first"))
        << "the top line's text is on another line";
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(StateFieldOf(states[i], "place"), StateFieldOf(states[0], "place")) << "the place stays on top";
    // Back at the dialog's height the same line is on top again; a blank line between paragraphs that was
    // on top gives way to the line after it.
    const int before = std::stoi(StateFieldOf(states[0], "first")), back = std::stoi(StateFieldOf(states[3], "first"));
    EXPECT_TRUE(back == before || back == before + 1) << before << " then " << back;
    const std::string file = ReadFile(reader.reg);
    EXPECT_NE(file.find("\"ZoomSize\"=dword:0000000c"), std::string::npos) << file;
    EXPECT_NE(file.find("\"FontSize\"=dword:00000010"), std::string::npos) << file;
    DriveResult again = reader.Drive("state\nkey Ctrl+0\nclose\n");
    EXPECT_EQ(StateFieldOf(LinesAfter(again.out, "chapter=")[0], "zoom"), "12") << "the zoom is back at the next start";
    EXPECT_NE(ReadFile(reader.reg).find("\"ZoomSize\"=dword:00000000"), std::string::npos) << "and its end is stored";
}

TEST(DriveDesktop, F11AndEscapeTakeTheWindowToFullScreenAndBack) {
    ReaderFolder reader(kDejaVu16 + "\"Lesson\"=dword:00000002\n");
    DriveResult r = reader.Drive("key F11\nstate\nkey Ctrl+A\nkey Escape\nstate\nkey Escape\nstate\nclose\n");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    auto states = LinesAfter(r.out, "chapter=");
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(StateFieldOf(states[0], "fullscreen"), "1");
    EXPECT_EQ(StateFieldOf(states[1], "fullscreen"), "1") << "Escape let go of the selection first";
    EXPECT_EQ(StateFieldOf(states[1], "selection"), "0-0");
    EXPECT_EQ(StateFieldOf(states[2], "fullscreen"), "0");
}

// Space and Shift+Space page; F1 opens About; Ctrl+Q ends the program as Exit does.
TEST(DriveDesktop, SpaceF1AndCtrlQ) {
    ReaderFolder reader(kDejaVu16 + "\"Lesson\"=dword:0000007c\n");
    DriveResult r = reader.Drive("key Space\nstate\nkey Shift+Space\nstate\nkey F1\ncancel\nkey Next\nkey Ctrl+Q\n");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    auto states = LinesAfter(r.out, "chapter=");
    ASSERT_EQ(states.size(), 2u);
    EXPECT_NE(StateFieldOf(states[0], "first"), "0");
    EXPECT_EQ(StateFieldOf(states[1], "first"), "0");
    EXPECT_NE(r.out.find("dialog: Vellora\ndialog closed: Vellora 2\n"), std::string::npos) << "F1: the About box\n"
                                                                                            << r.out;
    const std::string file = ReadFile(reader.reg);
    EXPECT_NE(file.find("\"LastPosition\"=dword:"), std::string::npos) << "Ctrl+Q wrote the settings";
    EXPECT_EQ(file.find("\"LastPosition\"=dword:00000000"), std::string::npos) << "the position after Page Down";
}

// Only Reverse, Bookmark, Portions and Aliyot, Hide Points, Cantillation and the View and Go menus' choices carry a check
// box; items with a key show it, and Qt binds none of them.
TEST(DriveDesktop, MenusShowTheirKeysAndCheckBoxesOnlyWhereTheyCheck) {
    ReaderFolder reader(kDejaVu16 + "\"Lesson\"=dword:00000002\n");
    DriveResult r = reader.Drive("menus\nclose\n");
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(LinesAfter(r.out, "menu: "), (std::vector<std::string>{
                                               "&File/&About\\tF1 [plain]",
                                               "&File/Check For &Updates [plain]",
                                               "&File/&Choose Chapter [plain]",
                                               "&File/F&ont [plain]",
                                               "&File/Re&verse for Left-to-Right Fonts [unchecked]",
                                               "&File/E&xit\\tCtrl+Q [plain]",
                                               "&Go/&Choose Chapter [plain]",
                                               "&Go/&Bookmark [unchecked]",
                                               "&Go/&Previous Chapter\\tLeft [plain]",
                                               "&Go/&Next Chapter\\tRight [plain]",
                                               "&Go/Go &To...\\tCtrl+G [plain]",
                                               "&Go/Bac&k\\tAlt+Left [plain]",
                                               "&Go/For&ward\\tAlt+Right [plain]",
                                               "&Go/This W&eek's Portion\\tCtrl+T [plain]",
                                               "&Go/Calendar: &Automatic [checked]",
                                               "&Go/Calendar: Is&rael [unchecked]",
                                               "&Go/Calendar: &Diaspora [unchecked]",
                                               "&Go/&Search\\tCtrl+F [plain]",
                                               "&Go/F&ind All\\tCtrl+Shift+F [plain]",
                                               "&Go/Search A&gain\\tF3 [plain]",
                                               "&View/&Portions and Aliyot [checked]",
                                               "&View/&Hide Points\\tCtrl+Shift+P [unchecked]",
                                               "&View/&Cantillation\\tCtrl+Shift+K [unchecked]",
                                               "&View/Language: &Automatic [checked]",
                                               "&View/&\u05E2\u05D1\u05E8\u05D9\u05EA [unchecked]",
                                               "&View/&English [unchecked]",
                                               "&View/Colours: A&utomatic [checked]",
                                               "&View/&Light Colours [unchecked]",
                                               "&View/&Dark Colours [unchecked]",
                                           }));
}

// Reverse says what it is for, and is greyed out for a font whose letters sit in the Latin places (it
// cannot help there); choosing another placement in Choose Font gives it back.
TEST(DriveDesktop, ReverseIsGreyedOutWhereTheEncodingIgnoresIt) {
    ReaderFolder reader(kDejaVu16 + "\"Lesson\"=dword:00000002\n\"FontAsciiBase\"=dword:00000061\n");
    DriveResult r = reader.Drive("menus\ncommand 40006\nok\nmenus\nclose\n");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    std::vector<std::string> reverse;
    for (const std::string& line : LinesAfter(r.out, "menu: "))
        if (line.rfind("&File/Re&verse", 0) == 0) reverse.push_back(line);
    ASSERT_EQ(reverse.size(), 2u) << r.out;
    EXPECT_EQ(reverse[0], "&File/Re&verse for Left-to-Right Fonts [unchecked] [grayed]");
    EXPECT_EQ(reverse[1], "&File/Re&verse for Left-to-Right Fonts [unchecked]") << "OK in Choose Font stored 1488";
}

// Choose Article with the keyboard alone: it opens on the current chapter; Down and Enter open the next;
// Home, Left, Left, Left reach the first chapter of the first book through its headers (the first book
// stands open, its first group closed).
TEST(DriveDesktop, ChooseArticleByKeyboardOnly) {
    ReaderFolder reader(kDejaVu16 + "\"Lesson\"=dword:0000000f\n");
    DriveResult r = reader.Drive(
        "command 119\nkey Down\nkey Return\nstate\n"
        "command 119\nkey Return\nstate\n"
        "command 119\nkey Home\nkey Left\nkey Left\nkey Left\nkey Return\nstate\n"
        "command 119\nkey Up\nkey Tab\nkey Escape\nstate\nclose\n");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    auto states = LinesAfter(r.out, "chapter=");
    ASSERT_EQ(states.size(), 4u) << r.out;
    EXPECT_EQ(states[0].substr(0, 3), "16 ") << "Down from 15, then Enter";
    EXPECT_EQ(states[1].substr(0, 3), "16 ") << "Enter on the current chapter keeps it";
    EXPECT_EQ(states[2].substr(0, 2), "1 ");
    EXPECT_EQ(states[3].substr(0, 2), "1 ") << "Escape cancels";
    EXPECT_EQ(LinesAfter(r.out, "dialog closed: Choose Chapter ").size(), 4u);
}
