// The main window driven through real messages: text area, keys, scroll bar, taps, chapter steps.
#include <gtest/gtest.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "app/app.h"
#include "app/settings.h"
#include "book/portions.h"
#include "support.h"
#include "view/view.h"

namespace {

const DriverHooks kHooks = {nullptr, RecordBox, nullptr, nullptr, nullptr, nullptr};

int TenPixels(WCHAR) { return 10; }

// Dotted letters wider than plain ones and points without room: hiding the points narrows the text.
int DottedLettersWide(WCHAR u) {
    if (u >= 0xFB1D && u <= 0xFB4F) return 16;
    return u >= 0x0591 && u <= 0x05C7 ? 0 : 10;
}
// A scribal face: no dotted letters at all.
int NoDottedLetters(WCHAR u) { return u >= 0xFB1D && u <= 0xFB4F ? -1 : DottedLettersWide(u); }

bool HasPointsOrDots(const std::u16string& s) {
    for (char16_t u : s)
        if ((u >= 0x05B0 && u <= 0x05BC) || u == 0x05C1 || u == 0x05C2 || (u >= 0xFB1D && u <= 0xFB4F)) return true;
    return false;
}
bool HasHebrewLetters(const std::u16string& s) {
    for (char16_t u : s)
        if (u >= 0x05D0 && u <= 0x05EA) return true;
    return false;
}

// Starts the real program's main window in this process on a registry of our own.
class MainWindow : public testing::Test {
protected:
    HWND window = nullptr;

    void Start(const std::string& values, int gutter = 0, int width = 300, int height = 400,
               const std::string& face = "Vellora Fixed Test", int (*advance)(WCHAR) = TenPixels) {
        std::string dir = MakeTempDir();
        setenv("VELLORA_REGISTRY", (dir + "/registry.reg").c_str(), 1);
        const bool sized = values.find("\"FontSize\"") != std::string::npos;
        WriteFile(dir + "/registry.reg", RegistryWith("\"FontName\"=\"" + face + "\"\n" +
                                                      (sized ? "" : "\"FontSize\"=dword:0000000a\n") + values));
        SetFixedTestFontMetrics(10, advance);
        RecordedBoxes.clear();
        SetDriverHooks(&kHooks);
        HINSTANCE instance = AppState.Instance;
        AppState = AppStateRec{};
        AppState.Instance = instance;
        AppState.Gutter = gutter;
        window = StartInstance(SW_SHOW);
        ASSERT_NE(window, nullptr);
        MoveWindow(window, 0, 0, width, height, TRUE);
    }

    // Ends the program as message 1023 does and starts it again on the same settings.
    void Restart(int width = 300, int height = 400) {
        SendMessageW(window, MsgCloseProgram, 0, 0);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);   // up to Shutdown's quit
        HINSTANCE instance = AppState.Instance;
        AppState = AppStateRec{};
        AppState.Instance = instance;
        window = StartInstance(SW_SHOW);
        ASSERT_NE(window, nullptr);
        MoveWindow(window, 0, 0, width, height, TRUE);
    }

    void TearDown() override {
        if (window && IsWindow(window)) DestroyWindow(window);
        MSG msg;
        if (window)
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);   // up to Shutdown's quit
        SetDriverHooks(nullptr);
    }

    ReadingView* View() { return AppState.View; }
    void Key(UINT vk) { SendMessageW(window, WM_KEYDOWN, vk, 0); }

    // Runs what is queued, timers included, until the program is idle; dialogs that open are cancelled.
    static int& DialogsOpened() {
        static int opened = 0;
        return opened;
    }
    void Settle() {
        DriverHooks hooks = kHooks;
        hooks.onIdle = [] { PostQuitMessage(0); };
        hooks.onDialogOpen = [](HWND dialog, LPCWSTR) {
            ++DialogsOpened();
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        };
        SetDriverHooks(&hooks);
        MSG m;
        while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
        SetDriverHooks(&kHooks);
    }
    // A key as the keyboard sends it, with Ctrl, Shift or Alt held (GetKeyState sees them).
    void Press(UINT vk, DWORD modifiers = 0, const WCHAR* chars = nullptr) {
        PressKey(vk, modifiers, chars);
        Settle();
    }
    void Tap(int x, int y) {
        ClickAt(window, x, y, 0);
        Settle();
    }
    void Wheel(int delta, DWORD modifiers = 0) {
        TurnWheel(window, delta, 0, 0, modifiers);
        Settle();
    }
};

}   // namespace

TEST(TextArea, GutterMarginsOnlyWhereTheyFit) {
    struct Case {
        int w, h, bar, gutter;
        RECT want;
    } cases[] = {
        {240, 294, 26, 0, {0, 26, 240, 294}},
        {240, 294, 26, 5, {5, 31, 235, 289}},      // left 5, top 31, width 230, height 258
        {240, 294, 26, 134, {0, 26, 240, 294}},    // too large for both
        {240, 500, 26, 130, {0, 156, 240, 370}},   // fits the height only
    };
    for (const auto& c : cases) {
        RECT r = ComputeTextArea(c.w, c.h, c.bar, c.gutter);
        EXPECT_EQ(r.left, c.want.left) << c.gutter;
        EXPECT_EQ(r.top, c.want.top) << c.gutter;
        EXPECT_EQ(r.right, c.want.right) << c.gutter;
        EXPECT_EQ(r.bottom, c.want.bottom) << c.gutter;
    }
}

TEST_F(MainWindow, KeysStepByTheKeyPageSize) {
    struct Case {
        uint32_t flags;
        int visible;
        int start;
        UINT key;
        int want;
    } cases[] = {
        {0xD1440040, 9, 0, VK_NEXT, 4},                                     // field 4: half a screen
        {0xD1140040, 9, 0, VK_NEXT, 8},                                     // field 1: a screen less one line
        {0xD1140040, 9, 0, VK_DOWN, 8},                                     // arrows page too
        {0xD1240040, 9, 10, VK_PRIOR, 6},                                   // field 2, backwards
        {0xD1140040, 9, 10, VK_UP, 2},    {0xD1140040, 1, 5, VK_NEXT, 5},   // one visible line: the step is 0
    };
    Start("\"Lesson\"=dword:00000001\n");
    ASSERT_GT(View()->MaxFirstLine, 20) << "chapter 1 should be longer than a screen";
    for (const auto& c : cases) {
        AppState.Flags = c.flags;
        View()->FirstLine = uint16_t(c.start);
        View()->VisibleLines = c.visible;
        Key(c.key);
        EXPECT_EQ(View()->FirstLine, c.want) << "flags " << std::hex << c.flags << " key " << c.key;
    }
    EXPECT_EQ(SendMessageW(window, WM_KEYDOWN, 'B', 0), 1) << "an unlisted key is not handled";
}

// Beyond the device's keys, as desktop readers have them: Home and End, F3 as Enter, Ctrl+F for Search.
TEST_F(MainWindow, DesktopKeys) {
    Start("\"Lesson\"=dword:00000001\n");
    ASSERT_GT(View()->MaxFirstLine, 20);
    View()->FirstLine = 7;
    Key(VK_END);
    EXPECT_EQ(View()->FirstLine, View()->MaxFirstLine);
    View()->FirstLine = uint16_t(View()->MaxFirstLine + 2);   // a page down may leave blank space below
    Key(VK_END);
    EXPECT_EQ(View()->FirstLine, View()->MaxFirstLine);
    Key(VK_HOME);
    EXPECT_EQ(View()->FirstLine, 0);

    memset(AppState.SearchPattern, 0, kPatternBytes);
    AppState.SearchPattern[0] = 0x61;   // alef
    Key(VK_F3);
    EXPECT_NE(View()->MatchStart, 0) << "F3 finds as Enter does";

    DialogsOpened() = 0;
    Press('F', MK_CONTROL, u"\x06");
    EXPECT_EQ(DialogsOpened(), 1) << "Ctrl+F opens the Search dialog, once";
    Press('F', 0, u"f");
    Press('F', MK_ALT);
    EXPECT_EQ(DialogsOpened(), 1) << "F without Ctrl does nothing";
    // Ctrl+Shift with a letter is a key of its own: unbound, it does nothing.
    Press('F', MK_CONTROL | MK_SHIFT, u"\x06");
    EXPECT_EQ(DialogsOpened(), 1) << "Ctrl+Shift+F is not Ctrl+F";
    View()->FirstLine = 3;
    Press('A', MK_CONTROL | MK_SHIFT, u"\x01");
    EXPECT_FALSE(HasSelection(View())) << "Ctrl+Shift+A is not Ctrl+A";
    Press(VK_HOME, MK_CONTROL | MK_SHIFT);
    EXPECT_EQ(View()->FirstLine, 0) << "keys that are no letter act as without Ctrl";

    // Space pages like Page Down, Shift+Space like Page Up.
    View()->FirstLine = 10;
    View()->VisibleLines = 9;
    Press(VK_SPACE, 0, u" ");
    EXPECT_EQ(View()->FirstLine, 18);
    View()->VisibleLines = 9;
    Press(VK_SPACE, MK_SHIFT, u" ");
    EXPECT_EQ(View()->FirstLine, 10);

    // F1 asks for help, which opens the About box.
    Press(VK_F1);
    EXPECT_EQ(DialogsOpened(), 2) << "F1 opens About";
}

TEST_F(MainWindow, CtrlQQuitsAsExitDoes) {
    Start("\"Lesson\"=dword:00000004\n");
    SendMessageW(window, WM_COMMAND, CmdNextArticle, 0);
    PressKey('Q', MK_CONTROL, u"\x11");
    Settle();   // ends with Shutdown's quit
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(ReadIntSetting(u"Lesson", 0), 5) << "the settings were written";
    window = nullptr;
}

// Zoom steps through the Choose Font heights and the dialog's own, keeps the line on top, and is stored
// apart from the dialog's height.
TEST_F(MainWindow, ZoomStepsThroughTheFontHeightsAndKeepsThePlace) {
    // A face of the machine's, whose lines break anew at each height (the test face's cells do not grow).
    Start("\"Lesson\"=dword:00000001\n\"FontSize\"=dword:0000000d\n", 0, 300, 400,
          "DejaVu Sans");   // 13: not a listed height
    ASSERT_EQ(AppState.Font.Height, 13);
    View()->FirstLine = 12;
    const uint32_t place = TopPlace(View());
    struct Step {
        UINT vk;
        DWORD modifiers;
        int32_t zoom;
    } steps[] = {
        {VK_OEM_PLUS, MK_CONTROL, 14},
        {VK_ADD, 0, 16},
        {VK_ADD, MK_CONTROL, 18},
        {VK_OEM_MINUS, MK_CONTROL, 16},
        {VK_SUBTRACT, 0, 14},
        {VK_SUBTRACT, 0, 0},
        {VK_SUBTRACT, 0, 12},
        {'0', MK_CONTROL, 0},
        {VK_OEM_PLUS, MK_CONTROL | MK_SHIFT, 14},   // "+" as Shift and "=" on many keyboards
    };
    const uint16_t lines = View()->DisplayLines;
    for (const auto& step : steps) {
        Press(step.vk, step.modifiers);
        if (step.zoom == 18) {
            EXPECT_GT(View()->DisplayLines, lines) << "larger letters, more lines";
        }
        EXPECT_EQ(AppState.ZoomHeight, step.zoom) << "key " << step.vk;
        EXPECT_EQ(View()->Font.Height, step.zoom ? step.zoom : 13);
        EXPECT_EQ(TopPlace(View()), place) << "the reading place stays on top, zoom " << step.zoom;
    }
    for (int i = 0; i < 20; ++i) Press(VK_ADD);
    EXPECT_EQ(AppState.ZoomHeight, 72) << "it stops at the largest";
    for (int i = 0; i < 20; ++i) Press(VK_SUBTRACT);
    EXPECT_EQ(AppState.ZoomHeight, 10) << "and at the smallest";
    Wheel(120, MK_CONTROL);
    EXPECT_EQ(AppState.ZoomHeight, 11) << "Ctrl and the wheel";
    Wheel(60, MK_CONTROL);
    EXPECT_EQ(AppState.ZoomHeight, 11) << "half a notch is not a step";
    Wheel(60, MK_CONTROL);
    EXPECT_EQ(AppState.ZoomHeight, 12) << "two halves are";
    SendMessageW(window, MsgCloseProgram, 0, 0);
    EXPECT_EQ(ReadIntSetting(u"FontSize", 0), 13) << "the dialog's choice is kept";
    EXPECT_EQ(ReadIntSetting(u"ZoomSize", 0), 12);
}

// A touchpad's small wheel amounts add up to lines, 40 units a line; the other way starts afresh.
TEST_F(MainWindow, WheelAmountsBelowANotchAddUp) {
    Start("\"Lesson\"=dword:00000001\n");
    View()->FirstLine = 10;
    Wheel(-120);
    EXPECT_EQ(View()->FirstLine, 13) << "a notch is three lines";
    for (int i = 0; i < 3; ++i) Wheel(-15);
    EXPECT_EQ(View()->FirstLine, 14) << "45 units make one line, 5 are left";
    Wheel(-35);
    EXPECT_EQ(View()->FirstLine, 15) << "with the 5 left, 35 more make a line";
    Wheel(30);
    EXPECT_EQ(View()->FirstLine, 15);
    Wheel(10);
    EXPECT_EQ(View()->FirstLine, 14);
}

// Escape lets go of a selection first, then of full screen; F11 toggles full screen.
TEST_F(MainWindow, EscapeAndFullScreen) {
    Start("\"Lesson\"=dword:00000001\n");
    Press(VK_F11);
    EXPECT_TRUE(IsFullScreen(window));
    Press('A', MK_CONTROL, u"\x01");
    EXPECT_TRUE(HasSelection(View())) << "Ctrl+A selects the chapter";
    Press(VK_ESCAPE);
    EXPECT_FALSE(HasSelection(View()));
    EXPECT_TRUE(IsFullScreen(window)) << "the first Escape only cleared the selection";
    Press(VK_ESCAPE);
    EXPECT_FALSE(IsFullScreen(window));
    Press(VK_F11);
    Press(VK_F11);
    EXPECT_FALSE(IsFullScreen(window));
}

TEST_F(MainWindow, ScrollBarCodes) {
    struct Case {
        UINT code;
        int pos;
        int start;
        int want;
    } cases[] = {
        {SB_LINEDOWN, 0, 5, 6},  {SB_LINEUP, 0, 5, 4},       {SB_PAGEDOWN, 0, 5, 13},
        {SB_PAGEUP, 0, 13, 5},   {SB_THUMBTRACK, 12, 5, 12}, {SB_THUMBPOSITION, 3, 5, 3},
        {SB_TOP, 0, 7, 0},       {SB_BOTTOM, 0, 5, 6},   // one line down, not to the end
        {SB_ENDSCROLL, 0, 5, 5},
    };
    Start("\"Lesson\"=dword:00000001\n");
    for (const auto& c : cases) {
        View()->FirstLine = uint16_t(c.start);
        View()->VisibleLines = 9;
        EXPECT_EQ(SendMessageW(window, WM_VSCROLL, MAKEWPARAM(WORD(c.code), WORD(c.pos)), 0), 1);
        EXPECT_EQ(View()->FirstLine, c.want) << "code " << c.code;
    }
    SendMessageW(window, WM_VSCROLL, SB_LINEDOWN, 0);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_POS;
    ASSERT_TRUE(GetScrollInfo(window, SB_VERT, &si));
    EXPECT_EQ(si.nMax, View()->MaxFirstLine);
    EXPECT_EQ(si.nPos, View()->FirstLine);
}

TEST_F(MainWindow, TapsPageByZone) {
    // A stored gutter of 4, and without one the default margin of 5: taps in either scroll.
    for (int gutter : {4, int(kGutterAbsent)}) {
        SCOPED_TRACE(gutter);
        Start("\"Lesson\"=dword:00000001\n", gutter);
        const auto& a = View()->TextArea;
        ASSERT_EQ(a.Left, gutter < 0 ? 5 : 4);
        int midY = a.Top + a.Height / 2, midX = a.Left + a.Width / 2;
        struct Case {
            uint32_t flags;
            int x, y;
            int want;
            const char* what;
        } cases[] = {
            {0xD1140040, midX, a.Top + 2, 10 - 8, "upper half pages back"},
            {0xD1140040, midX, midY, 10 + 8, "the middle line pages forward"},
            {0xD1140040, a.Left - 4, midY + 5, 10 + 8, "the gutter on the left"},
            {0xD1140040, a.Left + a.Width + 4, midY + 5, 10 + 8, "the gutter on the right"},
            {0xD1140040, midX, a.Top - 4, 10 - 8, "the gutter above"},
            {0xD1140040, midX, a.Top + a.Height + 2, 10, "below the text nothing"},
            {0xC1140040, a.Left + 2, a.Top + a.Height - 2, 10 - 8, "split clear: left half pages back"},
            {0x51140040, midX, a.Top + 2, 10, "tap scrolling off"},
            {0xD4140040, midX, a.Top + a.Height - 2, 10 + 4, "tap field 4: half a screen"},
        };
        for (const auto& c : cases) {
            AppState.Flags = c.flags;
            View()->FirstLine = 10;
            View()->VisibleLines = 9;
            SendMessageW(window, WM_LBUTTONDOWN, 1, MAKELPARAM(WORD(c.x), WORD(c.y)));
            EXPECT_EQ(View()->FirstLine, 10) << c.what << ": nothing happens on the press";
            SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(WORD(c.x), WORD(c.y)));
            EXPECT_EQ(View()->FirstLine, 10) << c.what << ": nor on the release, in case a second click follows";
            SendMessageW(window, WM_TIMER, 1, 0);   // the double-click time is over: the tap acts
            EXPECT_EQ(View()->FirstLine, c.want) << c.what;
        }
        // Through the message loop: the tap acts once the double-click time has passed.
        Settle();
        const int step = View()->VisibleLines - 1;
        View()->FirstLine = 50;
        AppState.Flags = 0xD1140040;
        const auto start = std::chrono::steady_clock::now();
        Tap(midX, a.Top + a.Height - 2);
        EXPECT_EQ(View()->FirstLine, 50 + step);
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(GetDoubleClickTime()));
        // A double click selects the word and does not page.
        View()->FirstLine = 10;
        DoubleClickAt(window, a.Left + a.Width - 30, a.Top + 2);
        Settle();
        EXPECT_EQ(View()->FirstLine, 10);
        EXPECT_TRUE(HasSelection(View()));
        // While a selection is open a tap lets go of it and does not page.
        Tap(midX, a.Top + 2);
        EXPECT_FALSE(HasSelection(View()));
        EXPECT_EQ(View()->FirstLine, 10);
        TearDown();
        window = nullptr;
    }
}

int WideX(WCHAR u) { return u == u'x' ? 30 : 10; }

// Without a stored "SurroundingGutter" the text keeps a margin from the frame and the scroll bar: the
// larger of 4 pixels and half the font's average character width, following the font. The dialogs
// still cover the whole window. A stored gutter, 0 included, is the margin instead.
TEST_F(MainWindow, DefaultMarginInsetsOnlyTheText) {
    struct Case {
        int gutter;
        int margin;
    } cases[] = {{kGutterAbsent, 5}, {0, 0}, {7, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gutter);
        Start("\"Lesson\"=dword:00000001\n", c.gutter);
        RECT client, frame;
        GetClientRect(window, &client);
        GetWindowRect(window, &frame);
        const int bar = CommandBar_Height(AppState.CommandBar);
        const TextAreaRec& a = View()->TextArea;
        EXPECT_EQ(a.Left, c.margin);
        EXPECT_EQ(a.Top, bar + c.margin);
        EXPECT_EQ(a.Width, client.right - 2 * c.margin);
        EXPECT_EQ(a.Height, client.bottom - bar - 2 * c.margin);
        const int dialogGutter = c.gutter < 0 ? 0 : c.gutter;
        EXPECT_EQ(AppState.ClientWidth, frame.right - 2 * dialogGutter);
        EXPECT_EQ(AppState.ClientHeight, frame.bottom - frame.top - 2 * dialogGutter);
        if (c.gutter < 0) {
            // A font with a wider average character widens the margin, and the text is laid out again.
            SetFixedTestFontMetrics(10, WideX);
            ApplyViewFont(window);
            EXPECT_EQ(a.Left, 15);
            EXPECT_EQ(a.Top, bar + 15);
            EXPECT_EQ(a.Width, client.right - 30);
            for (const LineEntry* row = View()->Lines; row->Style; ++row)
                EXPECT_LE(row->X + row->Width + row->Hang, client.right - 15);
            // Nothing stays in the new margin from the paint the new font made in the old, wider area
            // (the verse numbers hang at its right edge).
            HDC dc = GetDC(window);
            int inked = 0;
            for (int y = a.Top; y < a.Top + a.Height; ++y)
                for (int x = client.right - 15; x < client.right - 5; ++x)
                    inked += GetPixel(dc, x, y) != RGB(255, 255, 255);
            ReleaseDC(window, dc);
            EXPECT_EQ(inked, 0) << "pixels left in the right margin";
            SetFixedTestFontMetrics(10, TenPixels);
        }
        TearDown();
        window = nullptr;
    }
}

TEST_F(MainWindow, NoScrollBarWithoutItsBits) {
    Start("\"Flags\"=dword:d1140000\n");
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_POS;
    EXPECT_FALSE(GetScrollInfo(window, SB_VERT, &si));
}

TEST_F(MainWindow, ChapterStepsWrapAround) {
    struct Case {
        int stored;
        UINT command;
        int want;
    } cases[] = {
        {187, CmdNextArticle, 1},     {1, CmdPreviousArticle, 187},   {300, CmdNextArticle, 1},
        {300, CmdPreviousArticle, 1}, {188, CmdPreviousArticle, 187}, {5, CmdNextArticle, 6},
    };
    for (const auto& c : cases) {
        char value[64];
        snprintf(value, sizeof value, "\"Lesson\"=dword:%08x\n", c.stored);
        Start(value);
        bool missing = c.stored > 187;
        EXPECT_EQ(RecordedBoxes.size(), missing ? 1u : 0u);
        if (missing) {
            EXPECT_EQ(RecordedBoxes[0].caption + u": " + RecordedBoxes[0].text, u"Error: Resource not found");
        }
        View()->FirstLine = missing ? 0 : 3;
        SendMessageW(window, WM_COMMAND, c.command, 0);
        EXPECT_EQ(AppState.CurrentChapter, c.want) << c.stored;
        EXPECT_EQ(View()->FirstLine, 0) << "a new chapter opens at its top";
        TearDown();
        window = nullptr;
    }
}

TEST_F(MainWindow, ReverseAndBookmarkCheckMarksFollowTheState) {
    Start("\"Lesson\"=dword:00000001\n\"Bookmarks\"=hex:02,00,00,00\n");
    HMENU menu = CommandBar_GetMenu(AppState.CommandBar, 0);
    auto checked = [&](UINT command) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STATE;
        GetMenuItemInfoW(menu, command, FALSE, &info);
        return (info.fState & MFS_CHECKED) != 0;
    };
    uint32_t flags = AppState.Flags;
    EXPECT_FALSE(checked(CmdReverse));
    SendMessageW(window, WM_COMMAND, CmdReverse, 0);
    EXPECT_TRUE(checked(CmdReverse));
    EXPECT_EQ(AppState.Flags, flags | ReverseBit);
    SendMessageW(window, WM_COMMAND, CmdReverse, 0);
    EXPECT_EQ(AppState.Flags, flags) << "toggling twice gives back the word read";

    EXPECT_FALSE(checked(CmdBookmark));
    SendMessageW(window, WM_COMMAND, CmdNextArticle, 0);
    EXPECT_TRUE(checked(CmdBookmark)) << "chapter 2 is bookmarked";
    SendMessageW(window, WM_COMMAND, CmdNextArticle, 0);
    EXPECT_FALSE(checked(CmdBookmark));
}

TEST_F(MainWindow, MessageTenTwentyThreeClosesAndWritesTheSettings) {
    Start("\"Lesson\"=dword:00000004\n");
    SendMessageW(window, WM_COMMAND, CmdNextArticle, 0);
    SendMessageW(window, MsgCloseProgram, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(ReadIntSetting(u"Lesson", 0), 5);
}

// What the reader chooses is saved at once; the place a moment after the last move, and when the session
// manager asks.
TEST_F(MainWindow, ChoicesAreSavedAtOnceAndThePlaceAMomentAfterTheLastMove) {
    Start("\"Lesson\"=dword:00000001\n");
    std::string path = getenv("VELLORA_REGISTRY");
    auto stored = [&](const std::string& line) { return ReadFile(path).find(line + "\n") != std::string::npos; };
    SendMessageW(window, WM_COMMAND, CmdReverse, 0);
    EXPECT_TRUE(stored("\"Flags\"=dword:d1140840")) << ReadFile(path);
    SendMessageW(window, WM_COMMAND, CmdBookmark, 0);
    EXPECT_TRUE(stored("\"Bookmarks\"=hex:01,00,00,00")) << ReadFile(path);

    auto positionLine = [&] {
        char line[64];
        snprintf(line, sizeof line, "\"LastPosition\"=dword:%08x", View()->FirstLine);
        return std::string(line);
    };
    Key(VK_NEXT);
    ASSERT_GT(View()->FirstLine, 0);
    EXPECT_FALSE(stored(positionLine())) << "not at every step";
    RunMessagesFor(window, 600);
    Key(VK_NEXT);   // another move starts the wait again
    RunMessagesFor(window, 1100);
    EXPECT_FALSE(stored(positionLine())) << "saved before the wait after the last move was over";
    RunMessagesFor(window, 800);
    EXPECT_TRUE(stored(positionLine())) << ReadFile(path);

    Key(VK_NEXT);
    EXPECT_EQ(SendMessageW(window, WM_QUERYENDSESSION, 0, 0), TRUE);
    EXPECT_TRUE(stored(positionLine())) << ReadFile(path);
    EXPECT_TRUE(RecordedBoxes.empty());
}

// The portion API the week's reading uses: a portion or one of its aliyot opens with its first verse on
// top and its number marked, as Go To opens a verse; a week that joins two portions names both in the
// heading and the title, until a portion is opened alone; a portion or aliyah the book lacks changes
// nothing; Back returns.
TEST_F(MainWindow, GoToPortionOpensItsVerseOnTopAndNamesTheWeek) {
    Start("\"Lesson\"=dword:00000001\n", 0, 300, 300);
    AppState.ShowDivisions = true;
    auto title = [&] {
        WCHAR text[160] = {};
        GetWindowTextW(window, text, 160);
        return std::u16string(text);
    };
    auto name = [](int number, bool joined) {
        WCHAR text[80];
        PortionName(number, joined, text, 80);
        return std::u16string(text);
    };
    // The heading row's text on the page, as the layout made it.
    auto heading = [&] {
        for (const LineEntry* row = View()->Lines; row->Style != 0; ++row)
            if (row->Division == DivisionHeading) {
                uint8_t codes[kDivisionCodes];
                const int n = DivisionCodes(View(), *row, codes, kDivisionCodes);
                return std::string(reinterpret_cast<char*>(codes), size_t(n));
            }
        return std::string();
    };
    auto expectedHeading = [](int number, bool joined) {
        WCHAR text[80];
        PortionHeading(number, joined, text, 80);
        uint8_t codes[kDivisionCodes];
        const int n = HebrewDisplayCodes(text, codes, kDivisionCodes);
        return std::string(reinterpret_cast<char*>(codes), size_t(n));
    };
    for (int aliyah : {0, 3, kMaftir}) {
        const VersePlace start = AliyahStart(PortionByNumber(2), aliyah);
        ASSERT_EQ(GoToPortion(window, 2, aliyah), 0) << aliyah;
        EXPECT_EQ(AppState.CurrentChapter, start.Chapter) << aliyah;
        EXPECT_EQ(VerseAtTop(View()), start.Verse) << aliyah;
        EXPECT_NE(View()->MarkedWord, 0) << aliyah;
        EXPECT_NE(title().find(u" \u2013 " + name(2, false) + u" \u2013 "), std::u16string::npos) << aliyah;
    }
    const PlaceRec before = CurrentPlace();
    EXPECT_EQ(GoToPortion(window, Divisions()->PortionCount + 1, 0), 1);
    EXPECT_EQ(GoToPortion(window, 2, 9), 1);
    EXPECT_EQ(CurrentPlace().Chapter, before.Chapter);
    EXPECT_EQ(CurrentPlace().Place, before.Place);

    ASSERT_EQ(GoToPortion(window, 2, 0, true), 0);
    EXPECT_NE(title().find(u" \u2013 " + name(2, true) + u" \u2013 "), std::u16string::npos);
    EXPECT_NE(name(2, true).find(u'\u2013'), std::u16string::npos);
    EXPECT_EQ(heading(), expectedHeading(2, true));
    // The same chapter, the portion alone: the heading follows at once.
    ASSERT_EQ(GoToPortion(window, 2, 0), 0);
    EXPECT_EQ(heading(), expectedHeading(2, false));
    EXPECT_EQ(title().find(name(2, true)), std::u16string::npos);

    // Back: to the maftir, where the reader was before the portion's start.
    DispatchCommand(window, CmdBack);
    EXPECT_EQ(CurrentPlace().Chapter, AliyahStart(PortionByNumber(2), kMaftir).Chapter);
    EXPECT_EQ(VerseAtTop(View()), AliyahStart(PortionByNumber(2), kMaftir).Verse);
}

// Ctrl+Shift+P and the View menu's item hide the points: the text reflows with the same place on top,
// copies as shown, and the choice is kept for the next start; once more shows them again.
TEST_F(MainWindow, HidingPointsKeepsThePlaceAndTheChoice) {
    Start("\"Lesson\"=dword:00000001\n", 0, 300, 400, "Vellora Fixed Test", DottedLettersWide);
    ASSERT_GT(View()->MaxFirstLine, 20);
    ScrollView(View(), 15, 0, 1);
    const uint32_t place = TopPlace(View());
    const uint16_t pointedLines = View()->DisplayLines;
    auto checked = [&] {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STATE;
        HMENU menu = CommandBar_GetMenu(AppState.CommandBar, 0);
        return GetMenuItemInfoW(menu, CmdHidePoints, FALSE, &info) && (info.fState & MFS_CHECKED);
    };
    auto copied = [&] {
        Press('A', MK_CONTROL, u"\x01");
        Press('C', MK_CONTROL, u"\x03");
        WCHAR text[4096] = {};
        GetClipboardText(text, 4096);
        return std::u16string(text);
    };
    EXPECT_FALSE(checked());
    EXPECT_TRUE(HasPointsOrDots(copied()));

    Press('P', MK_CONTROL | MK_SHIFT, u"\x10");
    EXPECT_TRUE(AppState.HidePoints);
    EXPECT_TRUE(checked());
    EXPECT_LT(View()->DisplayLines, pointedLines) << "narrower letters, fewer lines";
    EXPECT_EQ(TopPlace(View()), place) << "the same place on top";
    EXPECT_EQ(ReadIntSetting(u"HidePoints", 0), 1) << "kept at once";
    const std::u16string bare = copied();
    EXPECT_TRUE(HasHebrewLetters(bare));
    EXPECT_FALSE(HasPointsOrDots(bare)) << "copy gives what is shown";
    ClearSelection(View());
    const uint16_t bareLines = View()->DisplayLines;
    Press('P', MK_CONTROL, u"\x10");
    EXPECT_TRUE(AppState.HidePoints) << "Ctrl+P alone is not Ctrl+Shift+P";

    Restart();
    EXPECT_TRUE(AppState.HidePoints) << "restored at the next start";
    EXPECT_TRUE(checked());
    EXPECT_EQ(View()->DisplayLines, bareLines);
    EXPECT_EQ(TopPlace(View()), place);

    SendMessageW(window, WM_COMMAND, CmdHidePoints, 0);   // the menu item
    EXPECT_FALSE(AppState.HidePoints);
    EXPECT_FALSE(checked());
    EXPECT_EQ(View()->DisplayLines, pointedLines);
    EXPECT_EQ(TopPlace(View()), place);
    EXPECT_TRUE(HasPointsOrDots(copied()));
    SendMessageW(window, MsgCloseProgram, 0, 0);
    EXPECT_EQ(ReadIntSetting(u"HidePoints", 1), 0) << "showing them again replaces the stored choice";
    EXPECT_TRUE(RecordedBoxes.empty());
}

// A stored "HidePoints" other than 0 or 1 shows the points; a font with the letters but no dotted ones
// (a scribal font) keeps them hidden and says why.
TEST_F(MainWindow, StrangeHidePointsValuesAndAFontWithoutPoints) {
    Start("\"Lesson\"=dword:00000001\n\"HidePoints\"=dword:00000007\n");
    EXPECT_FALSE(AppState.HidePoints);
    SendMessageW(window, MsgCloseProgram, 0, 0);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    window = nullptr;

    Start("\"Lesson\"=dword:00000001\n\"HidePoints\"=dword:00000001\n", 0, 300, 400, "Vellora Fixed Test",
          NoDottedLetters);
    ASSERT_TRUE(AppState.HidePoints);
    EXPECT_TRUE(RecordedBoxes.empty()) << "the face shows the letters alone";
    Press('P', MK_CONTROL | MK_SHIFT, u"\x10");
    EXPECT_TRUE(AppState.HidePoints);
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_NE(RecordedBoxes[0].text.find(u"no glyphs for the vowel points"), std::u16string::npos);
}

// A window wider than the measure keeps the text to that many letters of the reading font, centred with
// the verse numbers hanging at its right as before; a narrower one, or a measure of 0, gives the text the
// whole width. The top line's place stays as the measure comes and goes.
TEST_F(MainWindow, TextKeepsToItsMeasureCentred) {
    struct Case {
        const char* stored;
        int width;
        int textWidth;     // 0: the whole client width
        int32_t written;   // "MeasureLetters" after a save; -1: none
    } cases[] = {
        {"\"MeasureLetters\"=dword:00000014\n", 600, 200, 20},   // 20 letters of 10 pixels
        {"\"MeasureLetters\"=dword:00000014\n", 150, 0, 20},
        {"\"MeasureLetters\"=dword:00000000\n", 600, 0, 0},
        {"", 600, 0, -1},                                      // 70 letters: wider than the window
        {"\"MeasureLetters\"=dword:00001388\n", 600, 0, 70},   // 5000 is no measure: the default
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " " + std::to_string(c.width));
        Start(std::string("\"Lesson\"=dword:00000001\n") + c.stored, 0, c.width, 400);
        RECT client;
        GetClientRect(window, &client);
        const TextAreaRec& a = View()->TextArea;
        const int width = c.textWidth ? c.textWidth : client.right;
        EXPECT_EQ(a.Width, width);
        EXPECT_EQ(a.Left, (client.right - width) / 2);
        for (const LineEntry* row = View()->Lines; row->Style; ++row) {
            EXPECT_GE(row->X, a.Left);
            EXPECT_LE(row->X + row->Width + row->Hang, a.Left + a.Width);
        }
        SendMessageW(window, MsgCloseProgram, 0, 0);
        EXPECT_EQ(ReadIntSetting(u"MeasureLetters", -1), c.written);
        TearDown();
        window = nullptr;
    }

    Start("\"Lesson\"=dword:00000001\n\"MeasureLetters\"=dword:00000014\n", 0, 600, 400);
    RECT client;
    GetClientRect(window, &client);
    View()->FirstLine = 9;
    const uint32_t place = TopPlace(View());
    for (int32_t letters : {0, 20, 35}) {
        AppState.MeasureLetters = letters;
        FitTextArea(client.right, client.bottom);
        EXPECT_EQ(View()->TextArea.Width, letters ? letters * 10 : client.right);
        EXPECT_EQ(TopPlace(View()), place) << letters << " letters";
    }
}
