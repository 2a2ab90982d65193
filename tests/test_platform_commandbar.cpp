// The command bar built from menu and bitmap resources, its commands, check marks and close box;
// bitmap resources decoded from XPM.
#include <gtest/gtest.h>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QWidget>
#include <vector>
#include "platform/internal.h"
#include "tests/message_loop.h"

namespace {

// XPM data for a 4 by 2 picture. The header gives width, height, colour count and characters per
// pixel, and three one-letter colours follow, "." being transparent. Resource 114 cuts it into two
// 2 by 2 button images, and icon 101 reuses the same data.
const char* const kStrip[] = {
    "4 2 3 1", "r c #FF0000", "g c #00FF00", ". c None", "rrgg", "r.gg",
};
// The entry with no text and command 0 sits between About and Reverse, and it counts toward the
// four items the File popup declares.
const MenuItemTemplate kFileItems[] = {{u"&About", 40004}, {nullptr, 0}, {u"Re&verse", 122}, {u"E&xit", 40005}};
const MenuItemTemplate kGoItems[] = {{u"&Index", 119}, {u"&Bookmark", 123}};
// Each popup's item count must match the length of its item array: 4 for File and 2 for Go.
const MenuPopupTemplate kPopups[] = {{u"&File", 4, kFileItems}, {u"&Go", 2, kGoItems}};
const MenuTemplate kMenu = {2, kPopups};
// Ids 102, 114 and 101 are the ones the fixture and tests ask for, and 999 is deliberately absent
// so lookups for it fail.
const ResourceEntry kTable[] = {
    {uint16_t(RT_MENU), 102, &kMenu, 0},
    {uint16_t(RT_BITMAP), 114, kStrip, 0},
    {uint16_t(RT_ICON), 101, kStrip, 0},
};

struct Seen {
    HWND w;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};
// Cleared in SetUp, so each test counts only the messages its own actions caused.
std::vector<Seen> g_seen;

// Records only commands, close and destroy, so size checks on g_seen ignore the other traffic.
// Passing everything on to DefWindowProcW is what the close-box test relies on to see WM_DESTROY
// follow WM_CLOSE.
LRESULT Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND || msg == WM_CLOSE || msg == WM_DESTROY) g_seen.push_back({w, msg, wp, lp});
    return DefWindowProcW(w, msg, wp, lp);
}

class PlatformCommandBar : public testing::Test {
protected:
    void SetUp() override {
        // Must come before the bar loads menu 102 and bitmap 114; TearDown puts the normal tables
        // back.
        OverrideResourceTables(kTable, sizeof kTable / sizeof kTable[0]);
        // SetUp runs for every test, so the window class is registered only the first time.
        if (!PlatformFindClass(u"CommandBarTestWindow")) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = Proc;
            wc.lpszClassName = u"CommandBarTestWindow";
            RegisterClassW(&wc);
        }
        g_seen.clear();
        window_ =
            CreateWindowExW(0, u"CommandBarTestWindow", u"Bar", 0, 0, 0, 320, 240, nullptr, nullptr, nullptr, nullptr);
        bar_ = CommandBar_Create(nullptr, window_, 1);
        ASSERT_NE(bar_, nullptr);
        ASSERT_TRUE(CommandBar_InsertMenubar(bar_, nullptr, 102, 0));
        // The tests find "Previous Article" on the first tool button and "Choose Article" on the
        // second, so the empty first entry goes to neither of them.
        const LPCWSTR tips[] = {u"", u"Previous Article", u"Choose Article"};
        CommandBar_AddToolTips(bar_, 3, tips);
        // Two images of 2 by 2 pixels exactly fill the 4 by 2 strip, and the first one gets image
        // index 0.
        EXPECT_EQ(CommandBar_AddBitmap(bar_, nullptr, 114, 2, 2, 2), 0);
        // Image 0 posts command 110 and image 1 posts command 119, which is also the Index menu
        // item's command.
        const TBBUTTON buttons[] = {{0, 110, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
                                    {1, 119, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0}};
        ASSERT_TRUE(CommandBar_AddButtons(bar_, 2, buttons));
        // Adds the close box, which is the third button the tests find, with object name
        // "closeBox".
        CommandBar_AddAdornments(bar_, 0, 0);
        CommandBar_Show(bar_, TRUE);
        ShowWindow(window_, SW_SHOW);
    }
    void TearDown() override {
        DestroyWindow(window_);
        OverrideResourceTables(nullptr, 0);
    }
    // Tests index the result: 0 and 1 are the tool buttons in the order they were added, and 2 is
    // the close box.
    std::vector<QToolButton*> Buttons() const {
        std::vector<QToolButton*> out;   // the bar's own buttons, not the menu bar's overflow arrow
        for (QToolButton* b : bar_->widget->findChildren<QToolButton*>())
            if (!qobject_cast<QMenuBar*>(b->parentWidget())) out.push_back(b);
        return out;
    }
    HWND window_ = nullptr;
    HWND bar_ = nullptr;
};

// The bar's width follows the window, 320 and then 400, while its height stays the same.
TEST_F(PlatformCommandBar, SitsAtTheTopOfTheClientAreaAcrossItsWidth) {
    int height = CommandBar_Height(bar_);
    EXPECT_GT(height, 10);
    EXPECT_LT(height, 80);
    RECT r;
    GetWindowRect(bar_, &r);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right - r.left, 320);
    MoveWindow(window_, 0, 0, 400, 300, TRUE);
    GetWindowRect(bar_, &r);
    EXPECT_EQ(r.right - r.left, 400);
    EXPECT_EQ(CommandBar_Height(bar_), height);
}

// A window narrower than all the bar holds drops tool buttons from the end: nothing the bar shows draws
// over the menu titles or another button, and they come back when the window widens.
TEST_F(PlatformCommandBar, ANarrowBarDropsButtonsRatherThanDrawOverTheMenus) {
    QMenuBar* menus = bar_->widget->findChild<QMenuBar*>();
    ASSERT_NE(menus, nullptr);
    std::vector<QToolButton*> buttons = Buttons();
    ASSERT_EQ(buttons.size(), 3u);   // two tool buttons and the close box
    // The widths shrink from roomy to minimum plus 60 and then plus 30, and end roomy again, which
    // checks both dropping buttons and getting them back.
    const int roomy = menus->minimumWidth() + 200;
    for (int width : {roomy, menus->minimumWidth() + 60, menus->minimumWidth() + 30, roomy}) {
        SCOPED_TRACE(width);
        MoveWindow(window_, 0, 0, width, 240, TRUE);
        // The menu bar's rectangle comes first, so each visible button is checked against the
        // menus and against every visible button before it.
        std::vector<QRect> shown{menus->geometry()};
        for (QToolButton* b : buttons) {
            // isVisibleTo the bar widget asks whether the bar hid the button itself, apart from
            // whether the top window is shown.
            if (!b->isVisibleTo(bar_->widget)) continue;
            for (const QRect& other : shown) EXPECT_FALSE(b->geometry().intersects(other));
            shown.push_back(b->geometry());
        }
        EXPECT_TRUE(buttons[2]->isVisibleTo(bar_->widget)) << "the close box stays";
        if (width == roomy) {
            EXPECT_TRUE(buttons[0]->isVisibleTo(bar_->widget) && buttons[1]->isVisibleTo(bar_->widget));
        }
    }
}

TEST_F(PlatformCommandBar, MenuItemsAreFoundByCommandAndKeepTheCheckMarksTheProgramSets) {
    HMENU menu = CommandBar_GetMenu(bar_, 0);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->bar->actions().size(), 2);
    EXPECT_EQ(menu->bar->actions()[0]->text(), QStringLiteral("&File"));

    // Only MIIM_STATE is requested, so fState is the one field the calls below fill in.
    MENUITEMINFOW info{sizeof info, MIIM_STATE, 0, 0, 0};
    ASSERT_TRUE(GetMenuItemInfoW(menu, 123, FALSE, &info));
    EXPECT_EQ(info.fState & MFS_CHECKED, 0u);
    // CheckMenuItem returns the state before the change: unchecked the first time and checked the
    // second.
    EXPECT_EQ(CheckMenuItem(menu, 123, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(CheckMenuItem(menu, 123, MF_BYCOMMAND | MF_CHECKED), MF_CHECKED);
    ASSERT_TRUE(GetMenuItemInfoW(menu, 123, FALSE, &info));
    EXPECT_EQ(info.fState & MFS_CHECKED, MFS_CHECKED);
    EXPECT_FALSE(GetMenuItemInfoW(menu, 999, FALSE, &info));
    // An unknown command gives 0xFFFFFFFF rather than a state.
    EXPECT_EQ(CheckMenuItem(menu, 999, MF_BYCOMMAND | MF_CHECKED), 0xFFFFFFFFu);

    // Choosing the item sends its command; the check mark changes only when the program says so.
    MenuItemRec* bookmark = nullptr;
    for (MenuPopupRec& p : menu->popups)
        for (MenuItemRec& item : p.items)
            if (item.command == 123) bookmark = &item;
    ASSERT_NE(bookmark, nullptr);
    // The command is posted, not sent, so it only reaches Proc once RunPostedMessages runs.
    bookmark->action->trigger();
    RunPostedMessages();
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].msg, WM_COMMAND);
    EXPECT_EQ(LOWORD(g_seen[0].wp), 123);
    // The check set by CheckMenuItem still stands after the item is chosen.
    EXPECT_TRUE(bookmark->action->isChecked());
}

TEST_F(PlatformCommandBar, ButtonsSendTheirCommandsWithTooltipsAndTheCloseBoxClosesTheWindow) {
    std::vector<QToolButton*> buttons = Buttons();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0]->toolTip(), QStringLiteral("Previous Article"));
    EXPECT_EQ(buttons[1]->toolTip(), QStringLiteral("Choose Article"));
    EXPECT_EQ(buttons[0]->iconSize(), QSize(2, 2));
    buttons[1]->click();
    // Clicking 119 and then 110 gives the same order in g_seen, so commands arrive in click order.
    buttons[0]->click();
    RunPostedMessages();
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(LOWORD(g_seen[0].wp), 119);
    EXPECT_EQ(LOWORD(g_seen[1].wp), 110);

    g_seen.clear();
    EXPECT_EQ(buttons[2]->objectName(), QStringLiteral("closeBox"));
    buttons[2]->click();
    RunPostedMessages();
    // The close box leads to WM_CLOSE and then, through DefWindowProcW, WM_DESTROY, and the bar
    // goes with its window.
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].msg, WM_CLOSE);
    EXPECT_EQ(g_seen[1].msg, WM_DESTROY);
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_FALSE(IsWindow(bar_));
}

TEST_F(PlatformCommandBar, BitmapResourcesDecodeFromXpmAndKeepTransparentPixels) {
    HBITMAP strip = LoadBitmapW(nullptr, MAKEINTRESOURCEW(114));
    ASSERT_NE(strip, nullptr);
    HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(101));
    EXPECT_NE(icon, nullptr);
    EXPECT_EQ(LoadBitmapW(nullptr, MAKEINTRESOURCEW(999)), nullptr);
    // The first two ints GetObjectW writes here are read as the bitmap's width and height.
    int wh[2] = {};
    GetObjectW(strip, sizeof wh, wh);
    EXPECT_EQ(wh[0], 4);
    EXPECT_EQ(wh[1], 2);

    HDC src = CreateCompatibleDC(nullptr);
    HGDIOBJ oldSrc = SelectObject(src, strip);
    HDC dst = CreateCompatibleDC(nullptr);
    HBITMAP canvas = CreateBitmap(8, 8);
    HGDIOBJ oldDst = SelectObject(dst, canvas);
    // Copies the whole 4 by 2 strip at the same size, so canvas pixels match the XPM pixel for
    // pixel.
    StretchBlt(dst, 0, 0, 4, 2, src, 0, 0, 4, 2, SRCCOPY);
    EXPECT_EQ(GetPixel(dst, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dst, 3, 1), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dst, 1, 1), RGB(255, 255, 255));   // "None": the white canvas shows through
    // The original objects are selected back in before the DCs and bitmaps are deleted.
    SelectObject(src, oldSrc);
    SelectObject(dst, oldDst);
    DeleteDC(src);
    DeleteDC(dst);
    DeleteObject(canvas);
    DeleteObject(strip);
    DeleteObject(icon);
}

}   // namespace
