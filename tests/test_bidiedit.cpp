// The BIDIEDIT control: text kept in reading order, shown in the desktop's bidirectional order, the
// arrows moving the caret the way it looks, and the EDIT messages a dialog sends.
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <algorithm>
#include <set>
#include <string>
#include "platform/bidiedit.h"
#include "platform/controls.h"
#include "platform/internal.h"

namespace {

std::vector<WORD> g_changes;

LRESULT HostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND && HIWORD(wp) == EN_CHANGE) g_changes.push_back(LOWORD(wp));
    return DefWindowProcW(w, msg, wp, lp);
}

class BidiEdit : public testing::Test {
protected:
    void SetUp() override {
        RegisterStandardControls();
        if (!PlatformFindClass(u"BidiEditTestHost")) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = HostProc;
            wc.lpszClassName = u"BidiEditTestHost";
            RegisterClassW(&wc);
        }
        g_changes.clear();
        host_ = CreateWindowExW(0, u"BidiEditTestHost", u"Host", WS_POPUP, 0, 0, 400, 100, nullptr, nullptr, nullptr,
                                nullptr);
        box_ = CreateWindowExW(0, kBidiEditClass, u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 300, 30, host_,
                               reinterpret_cast<HMENU>(intptr_t(1030)), nullptr, nullptr);
        ASSERT_NE(box_, nullptr);
        SetFocus(box_);
    }
    void TearDown() override { DestroyWindow(host_); }

    void Type(const std::u16string& text) {
        for (char16_t u : text) SendMessageW(box_, WM_CHAR, u, 1);
    }
    void Key(UINT vk) { SendMessageW(box_, WM_KEYDOWN, vk, 1); }
    std::u16string Text() {
        WCHAR buffer[128] = {};
        GetWindowTextW(box_, buffer, 128);
        return buffer;
    }
    std::pair<int, int> Selection() {
        DWORD start = 99, end = 99;
        SendMessageW(box_, EM_GETSEL, WPARAM(&start), LPARAM(&end));
        return {int(start), int(end)};
    }
    int Caret() {
        // The caret is the moving end: after a plain move both ends are the caret.
        return Selection().first;
    }
    // Columns of the box's painted image that carry the selection colour, as [left, right).
    std::pair<int, int> SelectedColumns() {
        WindowRec* w = PlatformWindow(box_);
        w->needsPaint = true;
        UpdateWindow(box_);
        const QImage& image = w->backing;
        const qreal dpr = w->backing.devicePixelRatio();
        int left = 10000, right = -1;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixelColor(x, y) == PlatformColour(GetSysColor(COLOR_HIGHLIGHT))) {
                    left = std::min(left, int(x / dpr));
                    right = std::max(right, int(x / dpr) + 1);
                }
        return {left, right};
    }
    HWND host_ = nullptr;
    HWND box_ = nullptr;
};

const std::u16string kGenesis = u"\u05D1\u05E8\u05D0\u05E9\u05D9\u05EA";

}   // namespace

TEST_F(BidiEdit, TypingKeepsReadingOrderAndTheEditingKeysWorkOnIt) {
    Type(kGenesis + u" 3:5");
    EXPECT_EQ(Text(), kGenesis + u" 3:5");
    EXPECT_EQ(Selection(), std::make_pair(10, 10));
    EXPECT_EQ(g_changes.size(), 10u);
    Key(VK_BACK);
    EXPECT_EQ(Text(), kGenesis + u" 3:");
    Key(VK_HOME);
    EXPECT_EQ(Caret(), 0);
    Key(VK_DELETE);
    EXPECT_EQ(Text(), kGenesis.substr(1) + u" 3:");
    Key(VK_END);
    EXPECT_EQ(Caret(), 8);
    SendMessageW(box_, WM_CHAR, 0x01, 1);   // Ctrl+A, then typing replaces it all
    EXPECT_EQ(Selection(), std::make_pair(0, 8));
    Type(u"Gen");
    EXPECT_EQ(Text(), u"Gen");
    SendMessageW(box_, EM_LIMITTEXT, 4, 0);
    Type(u" 3:5");
    EXPECT_EQ(Text(), u"Gen ") << "typing past the limit is dropped";
    SetWindowTextW(box_, u"abc");
    SendMessageW(box_, EM_SETSEL, 1, 2);
    SendMessageW(box_, WM_CUT, 0, 0);
    EXPECT_EQ(Text(), u"ac");
    EXPECT_EQ(QApplication::clipboard()->text(), QString("b"));
    SendMessageW(box_, EM_LIMITTEXT, 0, 0);
    QApplication::clipboard()->setText(QString::fromStdU16String(kGenesis + u" 1\nsecond line"));
    SendMessageW(box_, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(), u"a" + kGenesis + u" 1c") << "the clipboard's first line, in reading order";
}

// Hebrew runs right to left and digits left to right inside it; Latin text runs left to right.
TEST_F(BidiEdit, ShownInTheDesktopsOrderWithTheCaretMovingTheWayItLooks) {
    SetWindowTextW(box_, (kGenesis + u" 35").c_str());
    SendMessageW(box_, EM_SETSEL, 0, 6);   // the name
    const auto name = SelectedColumns();
    SendMessageW(box_, EM_SETSEL, 7, 9);   // the number
    const auto number = SelectedColumns();
    ASSERT_LT(name.first, name.second);
    ASSERT_LT(number.first, number.second);
    EXPECT_LT(number.second, name.first) << "the number stands to the left of the name";
    EXPECT_GT(name.second, 200) << "right-to-left text keeps to the right of the box";

    // From where reading starts, Left walks through every position once and stops at the left end.
    SendMessageW(box_, EM_SETSEL, 0, 0);
    std::set<int> seen{Caret()};
    for (int i = 0; i < 9; ++i) {
        Key(VK_LEFT);
        EXPECT_TRUE(seen.insert(Caret()).second) << "position " << Caret() << " again after " << i + 1 << " steps";
    }
    const int end = Caret();
    Key(VK_LEFT);
    EXPECT_EQ(Caret(), end) << "nothing further left";
    Key(VK_RIGHT);
    EXPECT_NE(Caret(), end);
    SendMessageW(box_, EM_SETSEL, 0, 0);
    Key(VK_RIGHT);
    EXPECT_EQ(Caret(), 0) << "the right end is where reading starts";
    Key(VK_LEFT);
    EXPECT_EQ(Caret(), 1);

    SetWindowTextW(box_, u"Gen 35");
    SendMessageW(box_, EM_SETSEL, 0, 3);
    const auto latin = SelectedColumns();
    EXPECT_LT(latin.first, 20) << "left-to-right text keeps to the left";
    SendMessageW(box_, EM_SETSEL, 0, 0);
    Key(VK_RIGHT);
    EXPECT_EQ(Caret(), 1);
}
