// The standard controls: list boxes (order, search, notifications, scrolling, drawing in their font),
// automatic radio buttons in groups, owner-drawn buttons and static text and pictures.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "platform/controls.h"
#include "platform/internal.h"
#include "resources/dialog_resources.h"
#include "tests/dialog_steps.h"

namespace {

// Height of every list row and every drawn glyph. SetUp installs it with SetFixedTestFontMetrics,
// and TearDown puts back a height of 16, so the pixel arithmetic below depends on it.
constexpr int kCell = 20;   // the fixed test face: every glyph a solid box 10 wide, 20 high
// Identifier that List() gives every list box, so the notifications in g_commands carry it in
// their low word.
constexpr int IdList = 100;

// One WM_COMMAND as the parent received it: the control identifier from the low word of wParam,
// the notification code from the high word, and the sending control from lParam.
struct Command {
    int id;
    int code;
    HWND from;
};
// Filled by ParentProc. SetUp and List() clear it, so a test sees only the notifications its own
// actions cause.
std::vector<Command> g_commands;
// Each WM_DRAWITEM is stored by value, so the record outlives the message it came in.
std::vector<DRAWITEMSTRUCT> g_draws;
std::vector<HFONT> g_drawFonts;   // the font selected in each WM_DRAWITEM's DC

// Window procedure of the test parent. It records notifications and owner-draw requests, paints
// every owner-drawn item pure blue (0,0,255) so a test can read the colour back, and hands
// everything else to DefWindowProcW.
LRESULT ParentProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND) {
        g_commands.push_back({LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp)});
        return 0;
    }
    if (msg == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        g_draws.push_back(*item);
        // Reads the font straight from the DC, so a test can check that the control selected its
        // own font before asking the parent to draw.
        g_drawFonts.push_back(item->hDC->font);
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(item->hDC, &item->rcItem, blue);
        DeleteObject(blue);
        // TRUE tells the control that the item has been drawn.
        return TRUE;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

// Advance width for every character, given to SetFixedTestFontMetrics: with kCell as the height,
// each glyph is a 10×20 cell, so "abc" spans 30 pixels.
int FixedAdvance(WCHAR) { return 10; }

class Controls : public testing::Test {
protected:
    // Registers the controls and resources, registers the parent class only once per process,
    // creates a 400×400 parent, then makes font_ name the fixed test face whose metrics were just
    // set.
    void SetUp() override {
        RegisterStandardControls();
        RegisterDialogResources();
        if (!PlatformFindClass(u"ControlTestParent")) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = ParentProc;
            // A white background, so pixel checks can expect white wherever a control drew
            // nothing.
            wc.hbrBackground = GetStockObject(WHITE_BRUSH);
            wc.lpszClassName = u"ControlTestParent";
            RegisterClassW(&wc);
        }
        parent_ = CreateWindowExW(0, u"ControlTestParent", u"Parent", WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr,
                                  nullptr, nullptr);
        SetFixedTestFontMetrics(kCell, FixedAdvance);
        LOGFONTW lf{};
        std::u16string face = kFixedTestFace;
        // lf is zero-filled, so copying the face without its terminator still leaves a terminated
        // name, as long as the face is shorter than lfFaceName.
        std::copy(face.begin(), face.end(), lf.lfFaceName);
        font_ = CreateFontIndirectW(&lf);
        g_commands.clear();
        g_draws.clear();
        g_drawFonts.clear();
    }
    // Undoes SetUp: the parent and font go, the test metrics fall back to height 16 with no
    // advance function, and SettleWindows runs before the next test.
    void TearDown() override {
        DestroyWindow(parent_);
        DeleteObject(font_);
        SetFixedTestFontMetrics(16, nullptr);
        SettleWindows();
    }
    // Creates a visible child of parent_, passing the identifier in the HMENU slot and param as
    // the creation parameter. It then gives the child font_ without redrawing, but only if
    // creation succeeded, since the caller may test for null.
    HWND Make(LPCWSTR cls, LPCWSTR text, DWORD style, int id, int x, int y, int w, int h, void* param = nullptr) {
        HWND c = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent_,
                                 reinterpret_cast<HMENU>(intptr_t(id)), nullptr, param);
        if (c) SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        return c;
    }
    // Makes a 150-pixel-wide list box at the origin. The default height is five rows plus one
    // border pixel above and below: 5*20+2 = 102. Items go in one LB_ADDSTRING at a time, so
    // LBS_SORT orders them. g_commands is cleared afterwards, so filling the list counts as no
    // notification.
    HWND List(DWORD style, std::vector<std::u16string> items, int height = 5 * kCell + 2) {
        HWND list = Make(u"LISTBOX", u"", WS_BORDER | style, IdList, 0, 0, 150, height);
        for (const auto& s : items) SendMessageW(list, LB_ADDSTRING, 0, LPARAM(s.c_str()));
        g_commands.clear();
        return list;
    }
    HWND parent_ = nullptr;
    HFONT font_ = nullptr;
};

// Reads the items back in index order. Each buffer is sized from LB_GETTEXTLEN plus one for the
// terminator; s serves only to carry that length.
std::vector<std::u16string> Items(HWND list) {
    std::vector<std::u16string> out;
    LRESULT n = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        std::u16string s(size_t(SendMessageW(list, LB_GETTEXTLEN, WPARAM(i), 0)), u'\0');
        std::vector<WCHAR> buf(s.size() + 1);
        SendMessageW(list, LB_GETTEXT, WPARAM(i), LPARAM(buf.data()));
        out.emplace_back(buf.data());
    }
    return out;
}

// Presses at (x,y) with wParam 1 (the left-button flag), then releases at the same point. msg lets
// a caller press with another message.
void Tap(HWND w, int x, int y, UINT msg = WM_LBUTTONDOWN) {
    SendMessageW(w, msg, 1, MAKELPARAM(WORD(x), WORD(y)));
    SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(WORD(x), WORD(y)));
}

// UpdateWindow runs first so any pending paint has happened before the pixel is read.
COLORREF PixelOf(HWND w, int x, int y) {
    UpdateWindow(w);
    HDC dc = GetDC(w);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(w, dc);
    return c;
}

TEST_F(Controls, SortedListsInsertInPlaceWithoutRegardToCaseAndOthersAppend) {
    // Trace of the returned indexes: beta→0 into an empty list, Alpha→0 before it, gamma→2 after
    // both, alpha2→1 between Alpha and beta with case ignored, and Beta→3, after the
    // equal-but-for-case beta.
    HWND sorted = List(LBS_SORT, {});
    const std::pair<const char16_t*, int> adds[] = {
        {u"beta", 0}, {u"Alpha", 0}, {u"gamma", 2}, {u"alpha2", 1}, {u"Beta", 3}};
    for (const auto& [text, index] : adds)
        EXPECT_EQ(SendMessageW(sorted, LB_ADDSTRING, 0, LPARAM(text)), index) << std::string(text, text + 1);
    EXPECT_EQ(Items(sorted), (std::vector<std::u16string>{u"Alpha", u"alpha2", u"beta", u"Beta", u"gamma"}));
    DestroyWindow(sorted);
    HWND plain = List(0, {u"beta", u"Alpha", u"gamma"});
    EXPECT_EQ(Items(plain), (std::vector<std::u16string>{u"beta", u"Alpha", u"gamma"}));
    // With three items, index 3 is past the end.
    EXPECT_EQ(SendMessageW(plain, LB_GETTEXTLEN, 3, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(plain, LB_RESETCONTENT, 0, 0), 0);
    EXPECT_EQ(SendMessageW(plain, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageW(plain, LB_GETCURSEL, 0, 0), LB_ERR);
}

// LB_SELECTSTRING: the first item after the start index that begins with the text, wrapping round,
// case ignored; on no match the selection stays. LB_FINDSTRINGEXACT wants the whole text.
TEST_F(Controls, SelectStringMatchesAPrefixFromAnIndexAndFindStringExactTheWholeText) {
    // Five names at indexes 0–4, with the two DejaVu entries at 2 and 3.
    HWND list = List(0, {u"Arial", u"David CLM", u"DejaVu Sans", u"DejaVu Serif", u"Ezra SIL"});
    struct Case {
        int start;
        const char16_t* text;
        int found;
        int selectedAfter;
    } const cases[] = {
        {-1, u"dej", 2, 2},         {2, u"dej", 3, 3},         {3, u"dej", 2, 2}, {-1, u"EZRA", 4, 4},
        {-1, u"x", int(LB_ERR), 4}, {-1, u"", int(LB_ERR), 4}, {99, u"a", 0, 0},  {0, u"arial", 0, 0},
    };
    // Trace: from -1 the search starts at 0 and finds 2; from 2 it finds 3; from 3 it wraps round
    // to 2. A failed search (x, or the empty text) keeps 4 selected. Start 99 is past the end, yet
    // the search still finds Arial at 0. Start 0 wraps round to item 0 itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " "
                                        << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        EXPECT_EQ(SendMessageW(list, LB_SELECTSTRING, WPARAM(intptr_t(c.start)), LPARAM(c.text)), c.found);
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), c.selectedAfter);
    }
    // Case is ignored here too, but a bare prefix such as "DejaVu" is no match.
    EXPECT_EQ(SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(u"dejavu serif")), 3);
    EXPECT_EQ(SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(u"DejaVu")), LB_ERR);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0) << "finding selects nothing";
    // An index past the end fails and leaves the selection alone; -1 also returns LB_ERR but
    // clears the selection.
    EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 7, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, WPARAM(-1), 0), LB_ERR);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_TRUE(g_commands.empty()) << "messages from the program notify nothing";
}

// Items are rows of the control's font height: a tap at a row selects that item and notifies.
TEST_F(Controls, TapsAndKeysSelectAndNotifyTheParent) {
    HWND list = List(LBS_NOTIFY, {u"a", u"b", u"c", u"d"});
    SetFocus(list);
    // Clearing here drops the LBN_SETFOCUS that SetFocus caused, so only selection and
    // double-click notifications remain.
    g_commands.clear();
    // y = 1 + 40 + 3 = 44 lies in row 2 (pixels 41–60 below the one-pixel border).
    Tap(list, 5, 1 + 2 * kCell + 3);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
    Tap(list, 5, 1 + 2 * kCell + 3);   // the same item again: no change, no notification
    SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
    SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);   // already at the end
    SendMessageW(list, WM_KEYDOWN, VK_UP, 0);
    // y = 21 falls in row 1, so the double click selects item 1 (one LBN_SELCHANGE) and then sends
    // LBN_DBLCLK.
    SendMessageW(list, WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 1 + kCell));
    // y = 84 is row 4, and the list holds only rows 0–3.
    Tap(list, 5, 1 + 4 * kCell + 3);   // below the last item: nothing
    // Four selection changes come from: tap to 2, down to 3, up to 2, double click to 1. The
    // repeated tap and the down key at the end add none.
    const std::vector<std::pair<int, int>> want = {{IdList, LBN_SELCHANGE},
                                                   {IdList, LBN_SELCHANGE},
                                                   {IdList, LBN_SELCHANGE},
                                                   {IdList, LBN_SELCHANGE},
                                                   {IdList, LBN_DBLCLK}};
    std::vector<std::pair<int, int>> got;
    for (const Command& c : g_commands) {
        got.push_back({c.id, c.code});
        EXPECT_EQ(c.from, list);
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
}

TEST_F(Controls, ListsWithoutNotifyStayQuietButReportTheFocus) {
    HWND list = List(0, {u"a", u"b"});
    // A second list takes the focus, so the first one reports LBN_KILLFOCUS. Its own focus
    // notifications are filtered out below by handle.
    HWND other = List(0, {});
    SetFocus(list);
    // y = 3 is row 0; the down key then moves the selection to 1.
    Tap(list, 5, 3);
    SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
    SetFocus(other);
    std::vector<int> codes;
    for (const Command& c : g_commands)
        if (c.from == list) codes.push_back(c.code);
    EXPECT_EQ(codes, (std::vector<int>{LBN_SETFOCUS, LBN_KILLFOCUS}));
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
}

// The scroll bar counts items; selecting an item out of sight scrolls it in, and the bar scrolls.
TEST_F(Controls, TheScrollBarFollowsTheSelectionAndMovesTheItems) {
    std::vector<std::u16string> many;
    // Twenty items, "item A" to "item T".
    for (int i = 0; i < 20; ++i) many.push_back(u"item " + std::u16string(1, char16_t(u'A' + i)));
    HWND list = List(WS_VSCROLL | LBS_NOTIFY, many, 5 * kCell + 2);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(list, SB_VERT, &si);
    // The range counts items (0–19) and the page counts visible rows: 100 pixels / 20 = 5.
    EXPECT_EQ(si.nMax, 19);
    EXPECT_EQ(si.nPage, 5u);
    EXPECT_EQ(si.nPos, 0);
    SendMessageW(list, LB_SETCURSEL, 12, 0);
    GetScrollInfo(list, SB_VERT, &si);
    // Selecting 12 scrolls just far enough to show it at the bottom: top = 12 - 5 + 1 = 8.
    EXPECT_EQ(si.nPos, 8) << "item 12 is the last row shown";
    SendMessageW(list, WM_VSCROLL, SB_LINEUP, 0);
    // The line-up step moves the top to 7 and is then overridden. The last possible top is 20 - 5
    // = 15, so the following line down stays at 15.
    SendMessageW(list, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 15), 0);   // the end is 15
    SendMessageW(list, WM_VSCROLL, SB_LINEDOWN, 0);
    GetScrollInfo(list, SB_VERT, &si);
    EXPECT_EQ(si.nPos, 15);
    // y = 24 is the second visible row, so the item is 15 + 1 = 16.
    Tap(list, 5, 1 + kCell + 3);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 16);
}

// What a person sees: the text of each row in the list's font (the test face draws solid boxes), the
// selected row in white on blue.
TEST_F(Controls, ItemsAreDrawnInTheListsFontWithTheSelectionHighlighted) {
    HWND list = List(0, {u"WW", u"WW"});
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    // The highlight blue here (0,120,215) is the list's own colour, not ParentProc's owner-draw
    // blue.
    const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255), blue = RGB(0, 120, 215);
    // The text starts after the 1-pixel border and a 2-pixel margin: "WW" covers x = 3–22, so x =
    // 8 is inside a glyph and x = 28 lies past both.
    EXPECT_EQ(PixelOf(list, 1 + 2 + 5, 1 + kCell / 2), black) << "row 0 text";
    EXPECT_EQ(PixelOf(list, 1 + 2 + 25, 1 + kCell / 2), white) << "row 0 after its two glyphs";
    EXPECT_EQ(PixelOf(list, 1 + 2 + 5, 1 + kCell + kCell / 2), white) << "row 1 text";
    EXPECT_EQ(PixelOf(list, 1 + 2 + 25, 1 + kCell + kCell / 2), blue) << "row 1 background";
    // y = 44 is row 2, and only two items exist.
    EXPECT_EQ(PixelOf(list, 5, 1 + 2 * kCell + 3), white) << "below the items";
}

TEST_F(Controls, AutomaticRadioButtonsCheckOnePerGroup) {
    // WS_GROUP on a and on d makes two groups: {a, b, push, c} and {d}.
    HWND a = Make(u"BUTTON", u"A", BS_AUTORADIOBUTTON | WS_GROUP, 1, 0, 0, 80, kCell);
    HWND b = Make(u"BUTTON", u"B", BS_AUTORADIOBUTTON, 2, 0, 30, 80, kCell);
    HWND push = Make(u"BUTTON", u"P", BS_PUSHBUTTON, 3, 0, 60, 80, kCell);
    HWND c = Make(u"BUTTON", u"C", BS_AUTORADIOBUTTON, 4, 0, 90, 80, kCell);
    HWND d = Make(u"BUTTON", u"D", BS_AUTORADIOBUTTON | WS_GROUP, 5, 0, 120, 80, kCell);
    // Reads the check state of the four radio buttons, in the order a, b, c, d.
    auto checks = [&] {
        std::vector<LRESULT> out;
        for (HWND h : {a, b, c, d}) out.push_back(SendMessageW(h, BM_GETCHECK, 0, 0));
        return out;
    };
    SendMessageW(a, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(d, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(c, BM_SETCHECK, BST_CHECKED, 0);   // the program sets one: the others stay
    EXPECT_EQ(checks(), (std::vector<LRESULT>{1, 0, 1, 1}));
    Tap(b, 3, 3);   // a person picks one: the rest of its group clears, the next group stays
    EXPECT_EQ(checks(), (std::vector<LRESULT>{0, 1, 0, 1}));
    // The push button is not a radio button: it only notifies and leaves every check alone.
    Tap(push, 3, 3);
    Tap(c, 3, 3);
    EXPECT_EQ(checks(), (std::vector<LRESULT>{0, 0, 1, 1}));
    // Tapping a radio button that is already checked keeps it checked but still sends BN_CLICKED,
    // as the list of commands shows.
    Tap(c, 3, 3);
    EXPECT_EQ(checks(), (std::vector<LRESULT>{0, 0, 1, 1}));
    SendMessageW(c, WM_LBUTTONDOWN, 1, MAKELPARAM(3, 3));
    // The button is 80 wide, so x = 200 is a release outside it.
    SendMessageW(c, WM_LBUTTONUP, 0, MAKELPARAM(200, 3));   // released outside: no click
    std::vector<std::pair<int, int>> got;
    for (const Command& cmd : g_commands) got.push_back({cmd.id, cmd.code});
    EXPECT_EQ(got,
              (std::vector<std::pair<int, int>>{{2, BN_CLICKED}, {3, BN_CLICKED}, {4, BN_CLICKED}, {4, BN_CLICKED}}));
}

// The parent draws an owner-drawn button, in the button's own image, with the button's font selected.
TEST_F(Controls, OwnerDrawnButtonsAskTheirParentToDrawThem) {
    HWND b = Make(u"BUTTON", u"link", BS_OWNERDRAW, 1025, 10, 10, 120, 30);
    // Blue at the centre proves the parent's WM_DRAWITEM painted the button.
    EXPECT_EQ(PixelOf(b, 60, 15), RGB(0, 0, 255));
    ASSERT_FALSE(g_draws.empty());
    const DRAWITEMSTRUCT& item = g_draws.back();
    EXPECT_EQ(item.CtlType, ODT_BUTTON);
    EXPECT_EQ(item.CtlID, 1025u);
    EXPECT_EQ(item.itemAction, ODA_DRAWENTIRE);
    EXPECT_EQ(item.hwndItem, b);
    // rcItem covers the whole 120×30 client area.
    EXPECT_EQ(item.rcItem.right, 120);
    EXPECT_EQ(item.rcItem.bottom, 30);
    EXPECT_EQ(item.itemState & ODS_SELECTED, 0u);
    EXPECT_EQ(g_drawFonts.back(), font_);
    // While the button is pressed, it redraws as selected and as having the focus.
    SendMessageW(b, WM_LBUTTONDOWN, 1, MAKELPARAM(3, 3));
    UpdateWindow(b);
    EXPECT_EQ(g_draws.back().itemState & (ODS_SELECTED | ODS_FOCUS), ODS_SELECTED | ODS_FOCUS);
    SendMessageW(b, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(g_commands[0].id, 1025);
    EXPECT_EQ(g_commands[0].code, int(BN_CLICKED));
}

// A picture static shows its bitmap at the bitmap's own size, pixel for pixel.
TEST_F(Controls, APictureStaticShowsItsBitmapAtItsOwnSize) {
    // The id is -1. The creation parameter names bitmap resource 113, and the requested 200×200 is
    // replaced by the bitmap's size.
    HWND s = Make(u"STATIC", nullptr, SS_BITMAP, -1, 10, 10, 200, 200, const_cast<WCHAR*>(MAKEINTRESOURCEW(113)));
    ASSERT_NE(s, nullptr);
    RECT r{};
    GetClientRect(s, &r);
    EXPECT_EQ(r.right, 29);
    EXPECT_EQ(r.bottom, 21);
    // The same bitmap is loaded into a memory DC, so every pixel of the control can be compared
    // with the source.
    HBITMAP logo = LoadBitmapW(nullptr, MAKEINTRESOURCEW(113));
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, logo);
    int differ = 0, dark = 0;
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 29; ++x) {
            COLORREF want = GetPixel(memory, x, y);
            differ += PixelOf(s, x, y) != want;
            dark += want == RGB(0, 0, 0);
        }
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(logo);
    EXPECT_EQ(differ, 0);
    EXPECT_GT(dark, 50) << "the logo is a picture, not a blank";
}

TEST_F(Controls, TextStaticsDrawTheirTextAlignedInTheirFont) {
    // "abc" is 30 pixels wide inside a 100-pixel static, so its left edge lands at 0, 35 or 70.
    const struct {
        DWORD style;
        int left;
    } cases[] = {{SS_LEFT, 0}, {SS_CENTER, (100 - 30) / 2}, {SS_RIGHT, 100 - 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        HWND s = Make(u"STATIC", u"abc", c.style, -1, 0, 0, 100, kCell);
        // These two checks cover the first and last text columns; the checks after them look at
        // the white column on each side, where that column is inside the control.
        EXPECT_EQ(PixelOf(s, c.left, kCell / 2), RGB(0, 0, 0));
        EXPECT_EQ(PixelOf(s, c.left + 29, kCell / 2), RGB(0, 0, 0));
        if (c.left > 0) {
            EXPECT_EQ(PixelOf(s, c.left - 1, kCell / 2), RGB(255, 255, 255));
        }
        if (c.left + 30 < 100) {
            EXPECT_EQ(PixelOf(s, c.left + 30, kCell / 2), RGB(255, 255, 255));
        }
        // Emptying the text must repaint: x = c.left + 5 was black before.
        SetWindowTextW(s, u"");
        EXPECT_EQ(PixelOf(s, c.left + 5, kCell / 2), RGB(255, 255, 255)) << "new text, new picture";
        DestroyWindow(s);
    }
}

}   // namespace
