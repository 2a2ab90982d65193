// The EDIT control: typing and editing keys in reading order (leftwards), the EM_ messages, and
// drawing as stored, right-aligned, scrolled to the caret, several lines broken from the end.
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QWidget>
#include <string>
#include <vector>
#include "platform/edit.h"
#include "platform/internal.h"
#include "tests/message_loop.h"

namespace {

// Hands every message to DefWindowProcW; the host window only gives the EDIT controls a parent.
LRESULT HostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, msg, wp, lp); }

// Widths of the fixed test font: 'b' is 7 pixels and every other unit 5, the numbers the drawing
// tests count pixels by.
int Advance(WCHAR unit) { return unit == u'b' ? 7 : 5; }

class Edit : public testing::Test {
protected:
    void SetUp() override {
        RegisterEditClass();
        // The host class is registered once per process, since SetUp runs before every test while
        // the static flag outlives them.
        static bool registered = false;
        if (!registered) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = HostProc;
            wc.lpszClassName = u"EditTestHost";
            RegisterClassW(&wc);
            registered = true;
        }
        // Metrics go in before any control is made, so every measurement uses them; 12 matches the
        // line height the several-lines test steps by, and TearDown resets them with a null width
        // function.
        SetFixedTestFontMetrics(12, Advance);
        host_ =
            CreateWindowExW(0, u"EditTestHost", u"Host", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        // The LOGFONTW is zeroed, so copying the face name without its terminator still leaves a
        // terminated name.
        LOGFONTW lf{};
        std::u16string face = kFixedTestFace;
        face.copy(lf.lfFaceName, face.size());
        font_ = CreateFontIndirectW(&lf);
    }
    void TearDown() override {
        DestroyWindow(host_);
        DeleteObject(font_);
        SetFixedTestFontMetrics(12, nullptr);
    }
    HWND MakeEdit(DWORD style, int width, int height) {
        // Each control is a child of the host at (10, 10) with id 1013, and gets the test font
        // through WM_SETFONT before it draws.
        HWND edit = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | style, 10, 10, width, height, host_,
                                    reinterpret_cast<HMENU>(intptr_t(1013)), nullptr, nullptr);
        SendMessageW(edit, WM_SETFONT, WPARAM(font_), TRUE);
        return edit;
    }
    static std::u16string TextOf(HWND edit) {
        // Reads at most 63 units; the zeroed buffer gives an empty string if nothing is copied.
        WCHAR buffer[64] = {};
        GetWindowTextW(edit, buffer, 64);
        return buffer;
    }
    static std::pair<int, int> Selection(HWND edit) {
        // The 99s show whether EM_GETSEL wrote through both pointers.
        DWORD start = 99, end = 99;
        SendMessageW(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
        return {int(start), int(end)};
    }
    // A person's key press on the control's widget.
    static void Press(HWND edit, int key, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // Press and release both reach the widget, then RunPostedMessages processes what the
        // control posted in response, so text and selection are settled when the caller looks.
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(PlatformWindow(edit)->widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(PlatformWindow(edit)->widget, &release);
        RunPostedMessages();
    }
    static void Type(HWND edit, const QString& text) {
        // Each character goes in as its own press with key code 0 and the character as text;
        // typing "xyz" leaves "zyx" stored with the caret at 0.
        for (QChar c : text) Press(edit, 0, QString(c));
    }
    // Ink of one pixel row of the control: '#' black, 'o' other colours, '.' white.
    static std::string Row(HWND edit, int y, int from, int to) {
        // UpdateWindow paints anything pending first, so the pixels read are those of the current
        // text and selection.
        UpdateWindow(edit);
        HDC dc = GetDC(edit);
        std::string out;
        for (int x = from; x < to; ++x) {
            COLORREF c = GetPixel(dc, x, y);
            out += c == 0x000000 ? '#' : c == 0xFFFFFF ? '.' : 'o';
        }
        ReleaseDC(edit, dc);
        return out;
    }
    HWND host_ = nullptr;
    HFONT font_ = nullptr;
};

TEST_F(Edit, TypedTextGoesLeftAndEditingKeysFollowReadingOrder) {
    struct Step {
        int key;
        const char* text;
        Qt::KeyboardModifiers mods;
    };
    struct Case {
        const char* what;
        std::vector<Step> keys;   // after typing "xyz"
        std::u16string text;
        std::pair<int, int> selection;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier;
    const Case cases[] = {
        {"each letter left of the one before", {}, u"zyx", {0, 0}},
        {"backspace takes the letter typed last", {{Qt::Key_Backspace, "\b", none}}, u"yx", {0, 0}},
        {"delete at the left end does nothing", {{Qt::Key_Delete, "\x7f", none}}, u"zyx", {0, 0}},
        {"right then backspace", {{Qt::Key_Right, "", none}, {Qt::Key_Backspace, "\b", none}}, u"zx", {1, 1}},
        {"home is the right end; delete takes its left",
         {{Qt::Key_Home, "", none}, {Qt::Key_Delete, "\x7f", none}},
         u"zy",
         {2, 2}},
        {"end is the left end", {{Qt::Key_Home, "", none}, {Qt::Key_End, "", none}}, u"zyx", {0, 0}},
        {"left stops at the end", {{Qt::Key_Left, "", none}}, u"zyx", {0, 0}},
        {"shift extends, typing replaces the selection",
         {{Qt::Key_Right, "", shift}, {Qt::Key_Right, "", shift}, {0, "w", none}},
         u"wx",
         {0, 0}},
        {"arrow collapses a selection",
         {{Qt::Key_Right, "", shift}, {Qt::Key_Right, "", shift}, {Qt::Key_Left, "", none}},
         u"zyx",
         {0, 0}},
        {"backspace removes a selection",
         {{Qt::Key_Home, "", none}, {Qt::Key_Left, "", shift}, {Qt::Key_Backspace, "\b", none}},
         u"zy",
         {2, 2}},
        {"control characters are not typed", {{Qt::Key_Return, "\r", none}, {Qt::Key_Tab, "\t", none}}, u"zyx", {0, 0}},
    };
    // A fresh control per case keeps cases apart; each starts from "zyx" with the caret at 0. In
    // "right then backspace", Right moves the caret from 0 to 1 and Backspace removes stored unit
    // 1, 'y', leaving "zx" with the caret at 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND edit = MakeEdit(ES_RIGHT | ES_AUTOHSCROLL, 120, 30);
        SetFocus(edit);
        Type(edit, "xyz");
        // Key text goes through fromLatin1, so "\b" and "\x7f" arrive as those single control
        // characters.
        for (const Step& s : c.keys) Press(edit, s.key, QString::fromLatin1(s.text), s.mods);
        EXPECT_EQ(TextOf(edit), c.text);
        EXPECT_EQ(Selection(edit), c.selection);
        DestroyWindow(edit);
    }
}

// Ctrl+A, Ctrl+C, Ctrl+X and Ctrl+V, whether the keyboard gives them their control character or no text:
// the clipboard holds reading order, and a paste types its first line as the keys would.
TEST_F(Edit, ClipboardKeysCopyCutAndPasteInReadingOrder) {
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    QClipboard* clipboard = QGuiApplication::clipboard();
    HWND edit = MakeEdit(ES_RIGHT | ES_AUTOHSCROLL, 120, 30);
    SetFocus(edit);
    Type(edit, "abc");
    // Ctrl+A here carries its control character 1 and Ctrl+C below carries no text, covering both
    // ways a keyboard may report them.
    Press(edit, Qt::Key_A, QString(QChar(1)), ctrl);
    EXPECT_EQ(Selection(edit), std::make_pair(0, 3));
    Press(edit, Qt::Key_C, QString(), ctrl);
    // Stored "cba" goes to the clipboard reversed, as "abc".
    EXPECT_EQ(clipboard->text(), QString("abc"));
    EXPECT_EQ(TextOf(edit), u"cba");

    SendMessageW(edit, EM_SETSEL, 0, 2);   // "cb", typed last
    // The clipboard is cleared first so the check sees only what the cut wrote: stored "cb" is
    // copied as "bc" and removed, leaving "a".
    clipboard->clear();
    Press(edit, Qt::Key_X, QString(QChar(0x18)), ctrl);
    EXPECT_EQ(clipboard->text(), QString("bc"));
    EXPECT_EQ(TextOf(edit), u"a");

    clipboard->setText("xy\nz");
    // Only the first line "xy" is typed, each unit left of the one before: "yx" goes before "a",
    // and the caret stays at 0.
    Press(edit, Qt::Key_V, QString(), ctrl);
    EXPECT_EQ(TextOf(edit), u"yxa");
    EXPECT_EQ(Selection(edit), std::make_pair(0, 0));

    // Past the limit the first units typed are kept; a read-only box takes nothing.
    SendMessageW(edit, EM_LIMITTEXT, 4, 0);
    // "yxa" holds 3 of the 4 units allowed, so of "pqr" only p, typed first, fits, giving "pyxa".
    clipboard->setText("pqr");
    SendMessageW(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(TextOf(edit), u"pyxa");
    DestroyWindow(edit);

    HWND fixed = MakeEdit(ES_RIGHT | ES_READONLY, 120, 30);
    SetWindowTextW(fixed, u"kept");
    SendMessageW(fixed, EM_SETSEL, 0, -1);
    // The cut copies the stored "kept" reversed, as "tpek", but removes nothing, and the paste
    // inserts nothing.
    SendMessageW(fixed, WM_CUT, 0, 0);
    SendMessageW(fixed, WM_PASTE, 0, 0);
    EXPECT_EQ(TextOf(fixed), u"kept");
    EXPECT_EQ(clipboard->text(), QString("tpek"));
    DestroyWindow(fixed);
}

TEST_F(Edit, MessagesSetAndReadTextAndSelectionWithinTheLimit) {
    HWND edit = MakeEdit(ES_RIGHT | ES_AUTOHSCROLL, 120, 30);
    SetWindowTextW(edit, u"abcdef");
    EXPECT_EQ(Selection(edit), std::make_pair(0, 0));
    EXPECT_EQ(GetWindowTextLengthW(edit), 6);
    WCHAR small[4] = {};
    // A 4-unit buffer takes 3 units and the terminator, and the return counts the 3.
    EXPECT_EQ(GetWindowTextW(edit, small, 4), 3);
    EXPECT_EQ(std::u16string(small), u"abc");

    SendMessageW(edit, EM_SETSEL, 0, -1);
    EXPECT_EQ(Selection(edit), std::make_pair(0, 6));
    // Without pointers the result packs the start in the low word and the end in the high word.
    EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), MAKELPARAM(0, 6));
    // Ends given backwards come back in order, start 2 and end 4.
    SendMessageW(edit, EM_SETSEL, 4, 2);
    EXPECT_EQ(Selection(edit), std::make_pair(2, 4));
    // "cd" at 2..4 becomes "XY" and the caret lands after it, at 4.
    SendMessageW(edit, EM_REPLACESEL, TRUE, LPARAM(u"XY"));
    EXPECT_EQ(TextOf(edit), u"abXYef");
    EXPECT_EQ(Selection(edit), std::make_pair(4, 4));
    // A start of -1 leaves the selection as it was.
    SendMessageW(edit, EM_SETSEL, WPARAM(-1), 0);
    EXPECT_EQ(Selection(edit), std::make_pair(4, 4));

    // The limit cuts what is inserted, typed or replaced; text set as a whole is kept.
    SendMessageW(edit, EM_LIMITTEXT, 8, 0);
    // 6 units under a limit of 8 leave room for 2, so "123" goes in as "12".
    SendMessageW(edit, EM_REPLACESEL, TRUE, LPARAM(u"123"));
    EXPECT_EQ(TextOf(edit), u"abXY12ef");
    SetFocus(edit);
    // With 8 of 8 units and no selection there is no room, so the z is dropped; selecting one unit
    // first lets z replace it, keeping 8.
    Type(edit, "z");
    EXPECT_EQ(TextOf(edit), u"abXY12ef");
    SendMessageW(edit, EM_SETSEL, 0, 1);
    Type(edit, "z");
    EXPECT_EQ(TextOf(edit), u"zbXY12ef");
    SetWindowTextW(edit, u"0123456789");
    EXPECT_EQ(TextOf(edit), u"0123456789");
    // WM_GETFONT returns the handle MakeEdit gave by WM_SETFONT.
    EXPECT_EQ(SendMessageW(edit, WM_GETFONT, 0, 0), LRESULT(font_));
}

TEST_F(Edit, DrawsRightAlignedAsStoredAndScrollsToTheCaret) {
    // 120 wide with a border: text ends at x 117. Each 'a' is 5 pixels; a selected unit shows white.
    HWND edit = MakeEdit(WS_BORDER | ES_RIGHT | ES_AUTOHSCROLL, 120, 30);
    const int y = 15;
    SetWindowTextW(edit, u"aaaa");
    SendMessageW(edit, EM_SETSEL, 1, 2);
    // "aaaa" spans x 97 to 116 in stored order, unit 0 leftmost; unit 1, at 102 to 106, is
    // selected and reads white, then x 117 and 118 are white and 119 is the border.
    EXPECT_EQ(Row(edit, y, 94, 120),
              "...#####.....##########.."
              "#");
    EXPECT_EQ(Row(edit, 0, 0, 120), std::string(120, '#'));   // the border

    // 30 units are 150 pixels: the caret's end of the text is shown, the other scrolled out.
    SetWindowTextW(edit, std::u16string(30, u'a').c_str());
    // With the caret at 1 the left end shows: the border at 0, white at 1 and 2, selected unit 0
    // white at 3 to 7, unit 1 inked from 8.
    SendMessageW(edit, EM_SETSEL, 0, 1);
    EXPECT_EQ(Row(edit, y, 0, 12), "#.......####");
    // With the caret at 30 the right end shows: unit 28 ends at 111, selected unit 29 is white at
    // 112 to 116, then 117 and 118 white and the border at 119.
    SendMessageW(edit, EM_SETSEL, 29, 30);
    EXPECT_EQ(Row(edit, y, 108, 120), "####.......#");
    DestroyWindow(edit);
}

TEST_F(Edit, SeveralLinesAreBrokenFromTheEndOfTheText) {
    // 51 wide with a border leaves 45 pixels for "b" (7) and nine "a" (5 each): the first line holds
    // the last nine units, the second the first unit, both right-aligned.
    HWND edit = MakeEdit(WS_BORDER | ES_MULTILINE | ES_RIGHT, 51, 60);
    SetWindowTextW(edit, u"baaaaaaaaa");
    const int top = 3, lineHeight = 12;
    // The first line's nine 'a' fill x 3 to 47 exactly, 45 pixels.
    EXPECT_EQ(Row(edit, top + 5, 0, 51), "#.." + std::string(45, '#') + "..#");
    // The second line's 'b', 7 pixels, is right-aligned at x 41 to 47.
    EXPECT_EQ(Row(edit, top + lineHeight + 5, 0, 51), "#" + std::string(40, '.') + std::string(7, '#') + "..#");
    // A blank third line shows the text broke into two lines only.
    EXPECT_EQ(Row(edit, top + 2 * lineHeight + 5, 0, 51), "#" + std::string(49, '.') + "#");
    DestroyWindow(edit);
}

}   // namespace
