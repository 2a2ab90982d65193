// The main window driven through real messages: text area, keys, scroll bar, taps, chapter steps.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "app/app.h"
#include "app/settings.h"
#include "support.h"
#include "view/view.h"

namespace {

const DriverHooks kHooks = {nullptr, RecordBox, nullptr, nullptr, nullptr};

int TenPixels(WCHAR) { return 10; }

// Starts the real program's main window in this process on a registry of our own.
class MainWindow : public testing::Test {
protected:
    HWND window = nullptr;

    void Start(const std::string& values, int gutter = 0, int width = 300, int height = 400) {
        std::string dir = MakeTempDir();
        setenv("VELLORA_REGISTRY", (dir + "/registry.reg").c_str(), 1);
        WriteFile(dir + "/registry.reg", RegistryWith("\"FontName\"=\"Vellora Fixed Test\"\n"
                                                       "\"FontSize\"=dword:0000000a\n" + values));
        SetFixedTestFontMetrics(10, TenPixels);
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

    void TearDown() override {
        if (window && IsWindow(window)) DestroyWindow(window);
        MSG msg;
        if (window)
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);   // up to Shutdown's quit
        SetDriverHooks(nullptr);
    }

    ReadingView* View() { return AppState.View; }
    void Key(UINT vk) { SendMessageW(window, WM_KEYDOWN, vk, 0); }
};

}  // namespace

TEST(TextArea, GutterMarginsOnlyWhereTheyFit) {
    struct Case { int w, h, bar, gutter; RECT want; } cases[] = {
        {240, 294, 26, 0, {0, 26, 240, 294}},
        {240, 294, 26, 5, {5, 31, 235, 289}},          // left 5, top 31, width 230, height 258
        {240, 294, 26, 134, {0, 26, 240, 294}},        // too large for both
        {240, 500, 26, 130, {0, 156, 240, 370}},       // fits the height only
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
    struct Case { uint32_t flags; int visible; int start; UINT key; int want; } cases[] = {
        {0xD1440040, 9, 0, VK_NEXT, 4},    // field 4: half a screen
        {0xD1140040, 9, 0, VK_NEXT, 8},    // field 1: a screen less one line
        {0xD1140040, 9, 0, VK_DOWN, 8},    // arrows page too
        {0xD1240040, 9, 10, VK_PRIOR, 6},  // field 2, backwards
        {0xD1140040, 9, 10, VK_UP, 2},
        {0xD1140040, 1, 5, VK_NEXT, 5},    // one visible line: the step is 0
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
    EXPECT_EQ(SendMessageW(window, WM_KEYDOWN, 'A', 0), 1) << "an unlisted key is not handled";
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

    static int opened = 0;
    opened = 0;
    DriverHooks hooks = kHooks;
    hooks.onDialogOpen = [](HWND dialog, LPCWSTR) {
        ++opened;
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    };
    SetDriverHooks(&hooks);
    SendMessageW(window, WM_CHAR, 0x06, 0);
    EXPECT_EQ(opened, 1) << "Ctrl+F opens the Search dialog";
    SendMessageW(window, WM_CHAR, 0x03, 0);
    EXPECT_EQ(opened, 1) << "other control characters do nothing";
    SetDriverHooks(&kHooks);
}

TEST_F(MainWindow, ScrollBarCodes) {
    struct Case { UINT code; int pos; int start; int want; } cases[] = {
        {SB_LINEDOWN, 0, 5, 6}, {SB_LINEUP, 0, 5, 4}, {SB_PAGEDOWN, 0, 5, 13}, {SB_PAGEUP, 0, 13, 5},
        {SB_THUMBTRACK, 12, 5, 12}, {SB_THUMBPOSITION, 3, 5, 3}, {SB_TOP, 0, 7, 0},
        {SB_BOTTOM, 0, 5, 6},        // one line down, not to the end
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
    struct Case { uint32_t flags; int x, y; int want; const char* what; } cases[] = {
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
        EXPECT_EQ(View()->FirstLine, c.want) << c.what;
    }
    TearDown();
    window = nullptr;
  }
}

int WideX(WCHAR u) { return u == u'x' ? 30 : 10; }

// Without a stored "SurroundingGutter" the text keeps a margin from the frame and the scroll bar: the
// larger of 4 pixels and half the font's average character width, following the font. The dialogs
// still cover the whole window. A stored gutter, 0 included, is the margin instead.
TEST_F(MainWindow, DefaultMarginInsetsOnlyTheText) {
    struct Case { int gutter; int margin; } cases[] = {{kGutterAbsent, 5}, {0, 0}, {7, 7}};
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
    struct Case { int stored; UINT command; int want; } cases[] = {
        {187, CmdNextArticle, 1}, {1, CmdPreviousArticle, 187}, {300, CmdNextArticle, 1},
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
