// The real reader on a real X display (Xvfb with openbox), driven by a person's keys and mouse through
// xdotool and looked at through screen shots: what only a window system shows. Menus that grab the
// keyboard, pixels left behind by partial repaints, the title box's lifetime and the primary selection.
#include <gtest/gtest.h>
#include <QColor>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include <sys/stat.h>
#include "support.h"
#include "xsession.h"

namespace {

// Pixels of one colour in a part of an image (tolerant of the odd shade a scaled frame might bring).
int CountColour(const QImage& image, QRgb colour, QRect area = QRect()) {
    if (area.isNull()) area = image.rect();
    area = area.intersected(image.rect());
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            n += std::abs(qRed(p) - qRed(colour)) < 24 && std::abs(qGreen(p) - qGreen(colour)) < 24 &&
                 std::abs(qBlue(p) - qBlue(colour)) < 24;
        }
    return n;
}

// The rows of a dialog's shot that hold an edit box's top and bottom border; the middle between them.
int BoxMiddle(const QImage& dialog) {
    std::vector<int> borders;
    for (int y = 0; y < dialog.height(); ++y) {
        int dark = 0;
        for (int x = 0; x < dialog.width(); ++x) dark += qGray(dialog.pixel(x, y)) < 160;
        if (dark > dialog.width() / 2 && (borders.empty() || y > borders.back() + 6)) borders.push_back(y);
    }
    return borders.size() >= 2 ? (borders[0] + borders[1]) / 2 : -1;
}

// The commonest colours of a part of an image, with their shares, for a failure's message.
std::string Colours(const QImage& image, const QRect& area) {
    std::map<QRgb, int> count;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++count[image.pixel(x, y)];
    std::vector<std::pair<int, QRgb>> byCount;
    for (const auto& [colour, n] : count) byCount.push_back({n, colour});
    std::sort(byCount.rbegin(), byCount.rend());
    std::ostringstream out;
    for (size_t i = 0; i < byCount.size() && i < 3; ++i)
        out << " " << QColor(byCount[i].second).name().toStdString() << " "
            << 100 * byCount[i].first / std::max(1, int(area.width() * area.height())) << "%";
    return out.str();
}

// Where two shots of one window differ, and what each shows there, for a failure's message.
std::string Differences(const QImage& now, const QImage& before) {
    if (now.size() != before.size()) return "in size";
    QRect box;
    for (int y = 0; y < now.height(); ++y)
        for (int x = 0; x < now.width(); ++x)
            if (now.pixel(x, y) != before.pixel(x, y)) box |= QRect(x, y, 1, 1);
    std::ostringstream out;
    out << "in x " << box.left() << "-" << box.right() << ", y " << box.top() << "-" << box.bottom()
        << "; now:" << Colours(now, box) << "; before:" << Colours(before, box);
    return out.str();
}

constexpr QRgb kYellow = qRgb(255, 255, 0);
constexpr QRgb kRed = qRgb(255, 0, 0);

class XDesktop : public testing::Test {
protected:
    void SetUp() override {
        const std::vector<std::string> missing = XSession::MissingTools();
        if (!missing.empty()) {
            std::string names;
            for (const std::string& m : missing) names += " " + m;
            GTEST_SKIP() << "not installed:" << names << " (./dev test installs them)";
        }
        const std::string why = x_.Start();
        ASSERT_EQ(why, "");
        dir_ = MakeTempDir();
        chmod(dir_.c_str(), 0700);
        registry_ = dir_ + "/registry.reg";
    }

    // Starts the reader with these settings (a font chosen, so no first-start dialog) and waits for its
    // window to show its chapter.
    void StartReader(const std::string& values = "") {
        WriteFile(registry_, RegistryWith("\"FontName\"=\"DejaVu Sans\"\n\"FontSize\"=dword:00000014\n" + values));
        const std::string command =
            x_.Env() + " VELLORA_REGISTRY='" + registry_ + "' XDG_RUNTIME_DIR='" + dir_ + "' '" + VELLORA_EXE + "'";
        reader_ = x_.Launch("env " + command, dir_ + "/reader.out");
        window_ = x_.WaitForWindow(reader_);
        ASSERT_NE(window_, "") << "no window; the reader is " << (Running() ? "running" : "gone")
                               << "; it said: " << ReadFile(dir_ + "/reader.out");
        x_.Activate(window_);
        geometry_ = x_.Geometry(window_);
        ASSERT_GT(geometry_.width, 100);
        Settle();
    }

    QImage Settle() { return shot_ = SettledShot(x_, window_); }
    // A point of the reader's client area, on the screen.
    int X(int x) const { return geometry_.x + x; }
    int Y(int y) const { return geometry_.y + y; }
    // The client area below the command bar (its height is a generous guess: the bar is one row).
    QRect Text() const { return QRect(0, 48, shot_.width(), shot_.height() - 48); }
    bool Running() { return x_.Running(reader_); }
    // The reader's window other than the main one (an open dialog), or "".
    std::string Dialog() const {
        std::stringstream ids(x_.Run("xdotool search --onlyvisible --pid " + std::to_string(reader_)));
        for (std::string id; ids >> id;)
            if (id != window_) return id;
        return "";
    }
    // Waits for the dialog, empties its edit box (it opens with its text selected, and a middle click pastes
    // where it clicks, not over the selection) and clicks the middle button in the middle of the box.
    void MiddleClickInTheDialogsBox() {
        std::string dialog;
        ASSERT_TRUE(WaitUntil([&] { return !(dialog = Dialog()).empty(); }, 5000)) << "the dialog opened";
        x_.Key("BackSpace");
        const int middle = BoxMiddle(SettledShot(x_, dialog));
        ASSERT_GT(middle, 0) << "the box's borders";
        const XGeometry g = x_.Geometry(dialog);
        x_.Click(g.x + g.width / 2, g.y + middle, 2);
    }

    XSession x_;
    std::string dir_, registry_, window_;
    pid_t reader_ = -1;
    XGeometry geometry_;
    QImage shot_;
};

// Click a menu of the bar, close it with Escape: the very next keys are the reading view's. Page Down
// pages, Right opens the next chapter, Ctrl+Q ends the program.
TEST_F(XDesktop, KeysReachTheTextAtOnceAfterEscapeClosesAMenu) {
    ASSERT_NO_FATAL_FAILURE(StartReader());
    const std::string title = x_.WindowName(window_);
    const QImage top = shot_;

    x_.Click(X(14), Y(10));   // "File", the bar's first menu
    const QImage open = Settle();
    ASSERT_NE(open, top) << "the File menu opened";
    x_.Key("Escape");
    // The menu is a window of its own; the bar's title may stay lit under the pointer, the text may not
    // keep anything of the menu.
    ASSERT_TRUE(WaitUntil([&] { return Dialog().empty(); }, 5000)) << "Escape closed the menu";
    const QImage closed = Settle();
    ASSERT_EQ(closed.copy(Text()), top.copy(Text())) << "the text is as before; differs " << Differences(closed, top);
    x_.Key("Next");
    EXPECT_NE(Settle().copy(Text()), top.copy(Text())) << "Page Down after Escape paged";

    x_.Click(X(14), Y(10));
    Settle();
    x_.Key("Right");   // from File on to the Go menu
    Settle();
    x_.Key("Escape");
    Settle();
    x_.Key("Right");
    EXPECT_TRUE(WaitUntil([&] { return x_.WindowName(window_) != title; }, 5000))
        << "Right after Escape opened the next chapter: " << x_.WindowName(window_);

    x_.Click(X(14), Y(10));
    Settle();
    x_.Key("Escape");
    Settle();
    x_.Key("ctrl+q");
    EXPECT_TRUE(WaitUntil([&] { return !Running(); }, 10000)) << "Ctrl+Q after Escape ended the reader";
}

// Go To marks the verse number in the match colours; Home, Page Down and Home take it away, and nothing
// of its box stays on the screen, in the margin above the text least of all. So too after a walk through
// a search's hits and a chapter there and back.
TEST_F(XDesktop, NothingOfAMarkOrAMatchStaysOnTheScreen) {
    ASSERT_NO_FATAL_FAILURE(StartReader("\"SearchString\"=hex:61,00\n"));   // alef: hits on every screen
    x_.Key("ctrl+g");
    ASSERT_TRUE(WaitUntil([&] { return !Dialog().empty(); }, 5000)) << "Go To opened";
    x_.Type("Gen 22:3");
    x_.Key("Return");
    EXPECT_GT(CountColour(Settle(), kYellow), 20) << "the verse number is marked";
    for (const char* key : {"Home", "Next", "Home"}) {
        x_.Key(key);
        Settle();
    }
    EXPECT_EQ(CountColour(shot_, kYellow), 0) << "yellow left on the screen";

    for (int i = 0; i < 4; ++i) {
        x_.Key("F3");
        Settle();
    }
    EXPECT_GT(CountColour(shot_, kYellow), 20) << "a hit is shown";
    for (const char* key : {"Right", "Left", "Home"}) {
        x_.Key(key);
        Settle();
    }
    EXPECT_EQ(CountColour(shot_, kYellow), 0) << "yellow left on the screen after the search walk";
}

// The title box of a search hit goes by itself after about two seconds, and at once at a key.
TEST_F(XDesktop, TheTitleBoxGoesAfterItsTimeAndAtAKey) {
    ASSERT_NO_FATAL_FAILURE(StartReader("\"SearchString\"=hex:61,00\n"));
    x_.Key("F3");
    ASSERT_TRUE(WaitUntil([&] { return CountColour(x_.Shot(window_), kRed) > 40; }, 5000)) << "the box shows";
    EXPECT_TRUE(WaitUntil([&] { return CountColour(x_.Shot(window_), kRed) == 0; }, 4000)) << "it went by itself";
    EXPECT_GT(CountColour(x_.Shot(window_), kYellow), 0) << "the hit stays marked";

    x_.Key("F3");
    ASSERT_TRUE(WaitUntil([&] { return CountColour(x_.Shot(window_), kRed) > 40; }, 5000));
    const auto pressed = std::chrono::steady_clock::now();
    x_.Key("x");   // a key with no command of its own
    EXPECT_TRUE(WaitUntil([&] { return CountColour(x_.Shot(window_), kRed) == 0; }, 4000));
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::milliseconds(1500)) << "the key took it away";
}

// A word double-clicked in the text is the X primary selection as well; Ctrl+C puts the same text on the
// clipboard. A middle click in the Search box and in the Go To box types the primary selection in.
TEST_F(XDesktop, AMouseSelectionIsThePrimarySelectionAndAMiddleClickPastesIt) {
    ASSERT_NO_FATAL_FAILURE(StartReader());
    const std::string first = x_.WindowName(window_);
    // A double click that a loaded machine delivers slower than a double click's time is two clicks: again.
    bool selected = false;
    for (int tries = 0; tries < 3 && !selected; ++tries) {
        x_.Click(X(geometry_.width / 2), Y(geometry_.height / 2), 1, 2);
        selected = WaitUntil([&] { return !x_.Selection("primary").empty(); }, 3000);
    }
    ASSERT_TRUE(selected) << "the word is the primary selection";
    const std::string word = x_.Selection("primary");
    EXPECT_EQ(word.find(' '), std::string::npos) << word;
    EXPECT_GE(word.size(), 2u);
    x_.Key("ctrl+c");
    EXPECT_TRUE(WaitUntil([&] { return x_.Selection("clipboard") == word; }, 5000)) << x_.Selection("clipboard");

    // Go To takes a reference from the primary selection.
    x_.SetSelection("Gen 2");
    x_.Key("Escape");   // lets go of the word
    x_.Key("ctrl+g");
    MiddleClickInTheDialogsBox();
    x_.Key("Return");
    EXPECT_TRUE(WaitUntil([&] { return x_.WindowName(window_) != first; }, 5000)) << "Go To went to Gen 2";
    const std::string book = first.substr(0, first.find(' '));   // Genesis 2 is in the portion of the book's name
    EXPECT_EQ(x_.WindowName(window_), book + " \u05D1 \u2013 " + book + " \u2013 Vellora");
    EXPECT_EQ(CountColour(Settle(), kYellow), 0);

    // The Search box takes the word selected before: Enter finds it, and the hit shows in yellow.
    x_.SetSelection(word);
    x_.Key("ctrl+f");
    MiddleClickInTheDialogsBox();
    x_.Key("Return");
    EXPECT_TRUE(WaitUntil([&] { return Dialog().empty(); }, 10000)) << "the search found the word and closed";
    EXPECT_GT(CountColour(Settle(), kYellow), 20) << "the hit is shown";
}

// The zoom keys pressed in Find All's box zoom the text and type nothing into the box: what the box
// holds after them is the letter typed before.
TEST_F(XDesktop, ZoomKeysInTheFindAllBoxZoomAndTypeNothing) {
    ASSERT_NO_FATAL_FAILURE(StartReader());
    x_.Key("ctrl+shift+f");
    Settle();
    // Typed as a person with a Hebrew layout types it: a letter outside the keymap is typed by xdotool through
    // a key it maps for the moment, which a busy reader may read after the map is back.
    x_.Run("setxkbmap -layout il");
    x_.Key("hebrew_aleph");
    x_.Run("setxkbmap -layout us");
    const QImage before = Settle();
    for (const char* key :
         {"ctrl+equal", "ctrl+plus", "ctrl+minus", "ctrl+equal", "ctrl+KP_Add", "ctrl+0", "ctrl+equal"}) {
        x_.Key(key);
        Settle();
    }
    EXPECT_NE(shot_.copy(Text()), before.copy(Text())) << "the keys zoomed";
    x_.SetSelection("before", "clipboard");
    x_.Key("ctrl+a");
    x_.Key("ctrl+c");
    EXPECT_TRUE(WaitUntil([&] { return x_.Selection("clipboard") != "before"; }, 5000)) << "the box copied";
    EXPECT_EQ(x_.Selection("clipboard"), "\u05D0") << "the box holds only the letter typed";
}

// The Hebrew menus answer their access keys under a Latin layout (the key a Hebrew letter lies on) and
// under a Hebrew one (the letter itself), and F10 opens the first menu: Alt+N or Alt+מ opens מעבר, and
// T or א its item הפרק הבא, the next chapter.
TEST_F(XDesktop, HebrewMenusOpenByAccessKeysUnderEitherLayoutAndF10) {
    ASSERT_NO_FATAL_FAILURE(StartReader("\"Language\"=\"he\"\n"));
    x_.Key("F10");
    EXPECT_TRUE(WaitUntil([&] { return !Dialog().empty(); }, 5000)) << "F10 opened a menu";
    x_.Key("Escape");
    ASSERT_TRUE(WaitUntil([&] { return Dialog().empty(); }, 5000));
    Settle();
    struct Case {
        const char* layout;
        const char* menu;
        const char* item;
    } cases[] = {{"us", "alt+n", "t"}, {"il", "alt+hebrew_mem", "hebrew_aleph"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        x_.Run(std::string("setxkbmap -layout ") + c.layout);
        const std::string title = x_.WindowName(window_);
        x_.Key(c.menu);
        EXPECT_TRUE(WaitUntil([&] { return !Dialog().empty(); }, 5000)) << c.menu << " opened the Go menu";
        Settle();
        x_.Key(c.item);
        EXPECT_TRUE(WaitUntil([&] { return x_.WindowName(window_) != title; }, 5000))
            << c.item << " chose the next chapter: " << x_.WindowName(window_);
        EXPECT_TRUE(WaitUntil([&] { return Dialog().empty(); }, 5000)) << "the menu closed";
    }
    x_.Run("setxkbmap -layout us");
}

}   // namespace
