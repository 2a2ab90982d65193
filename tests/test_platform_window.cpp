// Windows, the message queue and loop, Qt input turned into messages, and window scroll bars.
#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>
#include <unistd.h>
#include <string>
#include <vector>
#include "platform/internal.h"
#include "support.h"

namespace {

struct Seen {
    HWND w;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};
// Every message RecordingProc sees, in arrival order. It is shared by all tests and cleared before
// each check.
std::vector<Seen> g_seen;
// Set from the CREATESTRUCTW of WM_CREATE, which carries the last argument given to
// CreateWindowExW.
void* g_createParam = nullptr;

LRESULT RecordingProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CREATE) g_createParam = reinterpret_cast<const CREATESTRUCTW*>(lp)->lpCreateParams;
    g_seen.push_back({w, msg, wp, lp});
    // Forwarding to DefWindowProcW keeps the default handling the tests depend on, such as
    // WM_CLOSE destroying the window and the erase with the class brush.
    return DefWindowProcW(w, msg, wp, lp);
}

// This window's messages, in the order they arrived.
std::vector<UINT> MessagesOf(HWND w) {
    std::vector<UINT> out;
    for (const Seen& s : g_seen)
        if (s.w == w) out.push_back(s.msg);
    return out;
}

class PlatformWindow : public testing::Test {
protected:
    void SetUp() override {
        // The class is registered on the first test only and stays registered for all later tests.
        static bool registered = false;
        if (!registered) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = RecordingProc;
            wc.hbrBackground = GetStockObject(WHITE_BRUSH);
            wc.lpszClassName = u"PlatformTestWindow";
            ASSERT_TRUE(RegisterClassW(&wc));
            registered = true;
        }
        g_seen.clear();
        main_ = CreateWindowExW(0, u"PlatformTestWindow", u"Main", WS_VSCROLL, 0, 0, 300, 400, nullptr, nullptr,
                                nullptr, nullptr);
        ASSERT_NE(main_, nullptr);
        // Clearing again drops main_'s own creation messages, so each test starts with an empty
        // record.
        g_seen.clear();
    }
    void TearDown() override {
        // Draining after destroying main_ empties the queue, so messages posted in one test never
        // reach the next.
        DestroyWindow(main_);
        MSG m;
        while (!Drain(&m)) {}
    }
    // Takes queued messages until a quit shows up or the queue runs dry (idle hook ends the wait).
    static bool Drain(MSG* m) {
        // This is static so the captureless idle lambda can set it.
        static bool idle;
        idle = false;
        DriverHooks hooks{};
        // When the queue runs dry, the hook marks idle and posts a quit, so PlatformWaitMessage
        // returns instead of blocking.
        hooks.onIdle = [] {
            idle = true;
            PostQuitMessage(0);
        };
        SetDriverHooks(&hooks);
        bool got = PlatformWaitMessage(m);
        SetDriverHooks(nullptr);
        // This is false only when a real message was taken, so callers loop with while
        // (!Drain(&m)) and dispatch m each time.
        return !got || idle;
    }
    HWND main_ = nullptr;
};

TEST_F(PlatformWindow, CreateRunsWmCreateThenWmSizeAndDestroyRunsWmDestroyBeforeReturning) {
    int marker = 5;
    // The menu argument carries the child id 7, and &marker is the create parameter WM_CREATE must
    // hand back.
    HWND w = CreateWindowExW(0, u"PlatformTestWindow", u"Child", WS_CHILD | WS_VISIBLE, 10, 20, 120, 80, main_,
                             reinterpret_cast<HMENU>(intptr_t(7)), nullptr, &marker);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(g_createParam, &marker);
    std::vector<UINT> seen = MessagesOf(w);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], WM_CREATE);
    // Creation delivers WM_CREATE first, then WM_SIZE with the client size packed as
    // MAKELPARAM(width, height), here 120 by 80.
    EXPECT_EQ(seen[1], WM_SIZE);
    for (const Seen& s : g_seen) {
        if (s.w == w && s.msg == WM_SIZE) {
            EXPECT_EQ(s.lp, MAKELPARAM(120, 80));
        }
    }
    EXPECT_EQ(GetParent(w), main_);

    RECT r;
    ASSERT_TRUE(GetWindowRect(w, &r));
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    // The right edge is left plus width: 10 + 120 = 130.
    EXPECT_EQ(r.right, 130);
    ASSERT_TRUE(GetWindowRect(main_, &r));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);

    g_seen.clear();
    ASSERT_TRUE(DestroyWindow(w));
    // Only WM_DESTROY reaches the proc, and before DestroyWindow returns. After that the handle is
    // dead: a second destroy fails and SendMessageW returns 0.
    EXPECT_EQ(MessagesOf(w), std::vector<UINT>{WM_DESTROY});
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(DestroyWindow(w));
    EXPECT_EQ(SendMessageW(w, WM_USER, 0, 0), 0);
}

TEST_F(PlatformWindow, DestroyingAParentDestroysItsChildrenAfterIt) {
    HWND parent =
        CreateWindowExW(0, u"PlatformTestWindow", u"P", WS_CHILD, 0, 0, 50, 50, main_, nullptr, nullptr, nullptr);
    HWND child =
        CreateWindowExW(0, u"PlatformTestWindow", u"C", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
    g_seen.clear();
    DestroyWindow(parent);
    // Exactly two records: the parent's WM_DESTROY first, then the child's.
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].w, parent);
    EXPECT_EQ(g_seen[1].w, child);
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(PlatformWindow, SendRunsAtOncePostQueuesInOrderAndQuitEndsTheLoopWithItsCode) {
    PostMessageW(main_, WM_USER + 1, 11, 0);
    PostMessageW(main_, WM_USER + 2, 22, 0);
    // The sent message runs inside SendMessageW, ahead of the two posted earlier.
    SendMessageW(main_, WM_USER + 3, 33, 0);
    EXPECT_EQ(MessagesOf(main_), std::vector<UINT>{WM_USER + 3});   // posted ones wait for the loop
    // The quit is queued after the two posts, so the loop dispatches both before GetMessageW
    // returns false with m holding WM_QUIT and the code 7.
    PostQuitMessage(7);
    MSG m;
    std::vector<UINT> got;
    while (GetMessageW(&m, nullptr, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
        got.push_back(m.message);
    }
    EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_EQ(MessagesOf(main_), (std::vector<UINT>{WM_USER + 3, WM_USER + 1, WM_USER + 2}));
}

TEST_F(PlatformWindow, MessagesForAWindowDestroyedMeanwhileAreDroppedAndIdleHookRunsWhenQueueIsEmpty) {
    HWND w = CreateWindowExW(0, u"PlatformTestWindow", u"C", WS_CHILD, 0, 0, 10, 10, main_, nullptr, nullptr, nullptr);
    // The posted message targets a window destroyed before the loop runs, so GetMessageW must skip
    // it.
    PostMessageW(w, WM_USER, 0, 0);
    DestroyWindow(w);
    static int idleCalls;
    idleCalls = 0;
    DriverHooks hooks{};
    // Only the first idle pass posts. Because that leaves a message waiting, GetMessageW returns
    // it and idle runs exactly once.
    hooks.onIdle = [] {
        if (++idleCalls == 1) PostMessageW(PlatformMainWindow(), WM_USER + 9, 0, 0);
    };
    SetDriverHooks(&hooks);
    MSG m;
    ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
    SetDriverHooks(nullptr);
    EXPECT_EQ(m.message, WM_USER + 9);
    EXPECT_EQ(m.hwnd, main_);
    EXPECT_EQ(idleCalls, 1);
}

TEST_F(PlatformWindow, QtInputArrivesAsWindowMessages) {
    struct KeyCase {
        int key;
        QString text;
        std::vector<Seen> expected;   // hwnd filled below
        Qt::KeyboardModifiers mods = Qt::NoModifier;
    };
    // Each case is a Qt key, the text it carries, and the messages expected. Only the message and
    // wParam are compared, and each window against main_. Delete yields no WM_CHAR even with text,
    // and a key of 0 with text yields WM_CHAR alone.
    const KeyCase keys[] = {
        {Qt::Key_PageDown, "", {{nullptr, WM_KEYDOWN, VK_NEXT, 1}}},
        {Qt::Key_PageUp, "", {{nullptr, WM_KEYDOWN, VK_PRIOR, 1}}},
        {Qt::Key_Left, "", {{nullptr, WM_KEYDOWN, VK_LEFT, 1}}},
        {Qt::Key_Return, "\r", {{nullptr, WM_KEYDOWN, VK_RETURN, 1}, {nullptr, WM_CHAR, 13, 1}}},
        {Qt::Key_Backspace, "\b", {{nullptr, WM_KEYDOWN, VK_BACK, 1}, {nullptr, WM_CHAR, 8, 1}}},
        {Qt::Key_Tab, "\t", {{nullptr, WM_KEYDOWN, VK_TAB, 1}, {nullptr, WM_CHAR, 9, 1}}},
        {Qt::Key_Delete, "\x7f", {{nullptr, WM_KEYDOWN, VK_DELETE, 1}}},
        {0, QString(QChar(0x05D0)), {{nullptr, WM_CHAR, 0x05D0, 1}}},
        {Qt::Key_F3, "", {{nullptr, WM_KEYDOWN, VK_F3, 1}}},
        // Ctrl with a letter types its control character, given as text or not at all.
        {Qt::Key_F, "\x06", {{nullptr, WM_KEYDOWN, 'F', 1}, {nullptr, WM_CHAR, 6, 1}}, Qt::ControlModifier},
        {Qt::Key_V, "", {{nullptr, WM_KEYDOWN, 'V', 1}, {nullptr, WM_CHAR, 0x16, 1}}, Qt::ControlModifier},
    };
    QWidget* widget = main_->widget;
    for (const KeyCase& k : keys) {
        g_seen.clear();
        QKeyEvent press(QEvent::KeyPress, k.key, k.mods, k.text);
        QApplication::sendEvent(widget, &press);
        MSG m;
        while (!Drain(&m)) DispatchMessageW(&m);
        std::vector<Seen> got;
        for (const Seen& s : g_seen)
            if (s.msg == WM_KEYDOWN || s.msg == WM_CHAR) got.push_back(s);
        ASSERT_EQ(got.size(), k.expected.size()) << "key " << k.key;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].w, main_);
            EXPECT_EQ(got[i].msg, k.expected[i].msg) << "key " << k.key;
            EXPECT_EQ(got[i].wp, k.expected[i].wp) << "key " << k.key;
        }
    }

    g_seen.clear();
    // The local click point (37,142) should arrive packed in lParam, x low and y high; the wheel's
    // -120 angle delta should arrive as the signed high word of wParam.
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(37, 142), widget->mapToGlobal(QPointF(37, 142)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
    QWheelEvent wheel(QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
    MSG m;
    while (!Drain(&m)) DispatchMessageW(&m);
    // Exactly two: the press and the wheel, with nothing else queued between them.
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].msg, WM_LBUTTONDOWN);
    EXPECT_EQ(LOWORD(g_seen[0].lp), 37);
    EXPECT_EQ(HIWORD(g_seen[0].lp), 142);
    EXPECT_EQ(g_seen[1].msg, WM_MOUSEWHEEL);
    EXPECT_EQ(SHORT(HIWORD(g_seen[1].wp)), -120);
}

TEST_F(PlatformWindow, CloseButtonSendsWmCloseWhoseDefaultDestroysTheWindow) {
    HWND top =
        CreateWindowExW(0, u"PlatformTestWindow", u"Owned", WS_POPUP, 0, 0, 100, 100, main_, nullptr, nullptr, nullptr);
    ShowWindow(top, SW_SHOW);
    g_seen.clear();
    // A Qt close sends WM_CLOSE; RecordingProc passes it to DefWindowProcW, which destroys the
    // window, so WM_DESTROY follows.
    top->widget->close();
    EXPECT_EQ(MessagesOf(top), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(top));
}

TEST_F(PlatformWindow, ScrollBarKeepsTheWindowsRangeAndReportsUserActions) {
    RECT client;
    GetClientRect(main_, &client);
    // WS_VSCROLL takes SM_CXVSCROLL off the client width; the height keeps the full 400.
    EXPECT_EQ(client.right, 300 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(client.bottom, 400);

    struct Case {
        int min, max, pos, expectedPos;
    };
    // SetScrollInfo returns the position after clamping into min..max: 99 becomes 40, -3 becomes
    // 0, and a 0..0 range forces 0.
    for (Case c : {Case{0, 40, 12, 12}, Case{0, 40, 99, 40}, Case{0, 40, -3, 0}, Case{0, 0, 5, 0}}) {
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_POS, c.min, c.max, 0, c.pos, 0};
        EXPECT_EQ(SetScrollInfo(main_, SB_VERT, &si, TRUE), c.expectedPos);
        SCROLLINFO back{sizeof back, SIF_RANGE | SIF_POS, 0, 0, 0, 0, 0};
        ASSERT_TRUE(GetScrollInfo(main_, SB_VERT, &back));
        EXPECT_EQ(back.nMin, c.min);
        EXPECT_EQ(back.nMax, c.max);
        EXPECT_EQ(back.nPos, c.expectedPos);
    }

    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_POS, 0, 40, 0, 10, 0};
    SetScrollInfo(main_, SB_VERT, &si, TRUE);
    QScrollBar* bar = main_->vscroll;
    ASSERT_NE(bar, nullptr);
    auto scrolls = [&] {
        std::vector<std::pair<WORD, WORD>> out;
        for (const Seen& s : g_seen)
            if (s.msg == WM_VSCROLL) out.push_back({LOWORD(s.wp), HIWORD(s.wp)});
        return out;
    };
    g_seen.clear();
    // Bar actions reach the window as WM_VSCROLL codes, with 0 in the position word for anything
    // other than the thumb.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(scrolls(), (std::vector<std::pair<WORD, WORD>>{{SB_LINEDOWN, 0}, {SB_PAGEUP, 0}}));
    EXPECT_EQ(bar->value(), 10);   // the window did not move it, so the bar stays

    g_seen.clear();
    // Moving while held reports SB_THUMBTRACK with the new position; releasing reports
    // SB_THUMBPOSITION and then SB_ENDSCROLL.
    bar->setSliderDown(true);
    bar->setSliderPosition(23);
    bar->setSliderDown(false);
    EXPECT_EQ(scrolls(),
              (std::vector<std::pair<WORD, WORD>>{{SB_THUMBTRACK, 23}, {SB_THUMBPOSITION, 23}, {SB_ENDSCROLL, 0}}));
}

TEST_F(PlatformWindow, PaintErasesWithTheClassBrushAndDrawingOutsidePaintLandsInTheWindow) {
    // A DC from GetDC draws straight into the window, so the red reads back before any paint.
    HDC dc = GetDC(main_);
    RECT r{0, 0, 50, 50};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &r, red);
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(255, 0, 0));

    InvalidateRect(main_, nullptr, TRUE);
    g_seen.clear();
    // UpdateWindow delivers WM_PAINT at once, and the erase happens inside that paint with the
    // class's white brush, covering the red.
    UpdateWindow(main_);
    EXPECT_EQ(MessagesOf(main_), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(255, 255, 255));
    g_seen.clear();
    UpdateWindow(main_);   // nothing invalid: no paint
    EXPECT_TRUE(MessagesOf(main_).empty());
    ReleaseDC(main_, dc);
    DeleteObject(red);
}

}   // namespace

namespace {
// Counts the WM_TIMER records for one window and id.
int TimerMessages(HWND w, UINT_PTR id) {
    int n = 0;
    for (const Seen& s : g_seen)
        if (s.w == w && s.msg == WM_TIMER && s.wp == id) ++n;
    return n;
}

int g_procCalls = 0;
// Counts only id 9, the one timer in these tests given this procedure.
void CountingTimerProc(HWND, UINT msg, UINT_PTR id, DWORD) {
    if (msg == WM_TIMER && id == 9) ++g_procCalls;
}
}   // namespace

TEST_F(PlatformWindow, TimersPostUntilKilledOrTheWindowEnds) {
    // 200 ms at 30 ms is about 6 ticks; the 3..7 bounds allow for timing slack.
    EXPECT_EQ(SetTimer(main_, 5, 30, nullptr), 5u);
    RunMessagesFor(main_, 200);
    int fired = TimerMessages(main_, 5);
    EXPECT_GE(fired, 3);
    EXPECT_LE(fired, 7);
    EXPECT_TRUE(KillTimer(main_, 5));
    // The timer is already gone, so killing it again fails.
    EXPECT_FALSE(KillTimer(main_, 5));
    RunMessagesFor(main_, 100);
    EXPECT_EQ(TimerMessages(main_, 5), fired) << "none after KillTimer";

    // Setting an id again restarts it: a timer kept being set never fires.
    g_seen.clear();
    // Each pass restarts the 60 ms countdown after only about 20 ms, so it never runs out.
    for (int i = 0; i < 10; ++i) {
        SetTimer(main_, 6, 60, nullptr);
        RunMessagesFor(main_, 20);
    }
    EXPECT_EQ(TimerMessages(main_, 6), 0);

    // A procedure takes the message instead of the window; a window's end ends its timers.
    g_procCalls = 0;
    HWND child =
        CreateWindowExW(0, u"PlatformTestWindow", u"C", WS_CHILD, 0, 0, 10, 10, main_, nullptr, nullptr, nullptr);
    // Id 9 goes to the procedure and never shows up in g_seen; id 10 has no procedure and reaches
    // the window.
    SetTimer(child, 9, 20, CountingTimerProc);
    SetTimer(child, 10, 20, nullptr);
    RunMessagesFor(main_, 100);
    EXPECT_GE(g_procCalls, 2);
    EXPECT_EQ(TimerMessages(child, 9), 0);
    EXPECT_GE(TimerMessages(child, 10), 2);
    DestroyWindow(child);
    int calls = g_procCalls;
    // After the child ends, its procedure timer must not fire again, and SetTimer then refuses the
    // dead handle with 0.
    RunMessagesFor(main_, 80);
    EXPECT_EQ(g_procCalls, calls);
    EXPECT_EQ(SetTimer(child, 11, 20, nullptr), 0u) << "no timer for a window that is gone";
}

namespace {

// Several passes let Qt apply pending geometry and state changes before the placement is read
// back.
void LetQtSettle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

WINDOWPLACEMENT Placement(HWND w) {
    WINDOWPLACEMENT p{};
    p.length = sizeof p;
    EXPECT_TRUE(GetWindowPlacement(w, &p));
    return p;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Show(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

}   // namespace

TEST_F(PlatformWindow, PlacementStaysWithinTheScreenAndKeepsItsNormalRectangleThroughEveryState) {
    ShowWindow(main_, SW_SHOW);
    // The area the window itself may take: the screen less the window manager's frame around it.
    const QWidget* widget = ::PlatformWindow(main_)->widget;
    // s is the screen's available area minus the frame margins, so the client rectangle may fill
    // exactly s.
    const QRect s = QGuiApplication::primaryScreen()->availableGeometry().marginsRemoved(
        QMargins(widget->geometry().left() - widget->frameGeometry().left(),
                 widget->geometry().top() - widget->frameGeometry().top(),
                 widget->frameGeometry().right() - widget->geometry().right(),
                 widget->frameGeometry().bottom() - widget->geometry().bottom()));
    struct Case {
        RECT asked, got;
    } cases[] = {
        {{40, 30, 340, 230}, {40, 30, 340, 230}},   // fits: as asked
        {{s.right() + 500, 40, s.right() + 800, 240}, {s.right() + 1 - 300, 40, s.right() + 1, 240}},   // off the right
        {{-80, -60, 220, 140}, {s.left(), s.top(), s.left() + 300, s.top() + 200}},         // off the top left
        {{10, 10, 10 + s.width() + 400, 210}, {s.left(), 10, s.left() + s.width(), 210}},   // wider than the screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Show(c.asked));
        // The fields are length, flags, show command, the minimised and maximised positions left
        // empty, and the normal rectangle asked for.
        WINDOWPLACEMENT p{sizeof p, 0, UINT(SW_SHOWNORMAL), {}, {}, c.asked};
        ASSERT_TRUE(SetWindowPlacement(main_, &p));
        LetQtSettle();
        WINDOWPLACEMENT got = Placement(main_);
        EXPECT_EQ(got.showCmd, UINT(SW_SHOWNORMAL));
        EXPECT_TRUE(SameRect(got.rcNormalPosition, c.got)) << Show(got.rcNormalPosition);
    }

    // Maximised, minimised from there, brought to the front, restored: the normal rectangle stays.
    const RECT normal{60, 50, 460, 350};
    // Maximised, the normal rectangle is kept as the size to restore to.
    WINDOWPLACEMENT maximised{sizeof maximised, 0, UINT(SW_SHOWMAXIMIZED), {}, {}, normal};
    ASSERT_TRUE(SetWindowPlacement(main_, &maximised));
    LetQtSettle();
    EXPECT_TRUE(IsZoomed(main_));
    EXPECT_EQ(Placement(main_).showCmd, UINT(SW_SHOWMAXIMIZED));
    EXPECT_TRUE(SameRect(Placement(main_).rcNormalPosition, normal));
    RECT client;
    GetClientRect(main_, &client);
    EXPECT_GT(client.right, 400) << "maximised is larger than the normal rectangle";

    ShowWindow(main_, SW_MINIMIZE);
    LetQtSettle();
    EXPECT_TRUE(IsIconic(main_));
    EXPECT_EQ(Placement(main_).showCmd, UINT(SW_SHOWMINIMIZED));
    // Minimising from maximised sets WPF_RESTORETOMAXIMIZED, which decides the state when the
    // window comes back.
    EXPECT_EQ(Placement(main_).flags & WPF_RESTORETOMAXIMIZED, WPF_RESTORETOMAXIMIZED);
    EXPECT_NE(GetForegroundWindow(), main_) << "a minimised window is not the one the user works with";

    // Bringing the minimised window to the front restores it, and by that flag it returns
    // maximised.
    ASSERT_TRUE(SetForegroundWindow(main_));
    LetQtSettle();
    EXPECT_FALSE(IsIconic(main_));
    EXPECT_TRUE(IsZoomed(main_)) << "back as it was before it was minimised";
    EXPECT_EQ(GetForegroundWindow(), main_);

    ShowWindow(main_, SW_RESTORE);
    LetQtSettle();
    EXPECT_FALSE(IsZoomed(main_));
    EXPECT_TRUE(SameRect(Placement(main_).rcNormalPosition, normal)) << Show(Placement(main_).rcNormalPosition);

    // A zero-width normal rectangle is refused, as is a null window.
    WINDOWPLACEMENT empty{sizeof empty, 0, UINT(SW_SHOWNORMAL), {}, {}, RECT{10, 10, 10, 50}};
    EXPECT_FALSE(SetWindowPlacement(main_, &empty));
    EXPECT_FALSE(GetWindowPlacement(nullptr, &empty));
}

// With Alt held a key is a system key and types nothing; the mouse's side buttons are X buttons.
TEST_F(PlatformWindow, AltKeysAreSystemKeysAndSideButtonsAreXButtons) {
    QWidget* widget = main_->widget;
    // With Alt, Left should give only WM_SYSKEYDOWN, and X should give WM_SYSKEYDOWN 'X' followed
    // by WM_SYSCHAR 'x'.
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::AltModifier, "");
    QApplication::sendEvent(widget, &left);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_X, Qt::AltModifier, "x");
    QApplication::sendEvent(widget, &letter);
    // Back maps to XBUTTON1 and Forward to XBUTTON2, in the high word of wParam.
    for (Qt::MouseButton button : {Qt::BackButton, Qt::ForwardButton}) {
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(3, 4), widget->mapToGlobal(QPointF(3, 4)), button, button,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(3, 4), widget->mapToGlobal(QPointF(3, 4)), button,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &up);
    }
    MSG m;
    while (!Drain(&m)) DispatchMessageW(&m);
    std::vector<std::pair<UINT, WPARAM>> got;
    for (const Seen& s : g_seen)
        if (s.msg != WM_PAINT && s.msg != WM_ERASEBKGND) got.push_back({s.msg, s.wp});
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_SYSKEYDOWN, VK_LEFT},
        {WM_SYSKEYDOWN, 'X'},
        {WM_SYSCHAR, 'x'},
        {WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON1)},
        {WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON1)},
        {WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON2)},
        {WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON2)},
    };
    EXPECT_EQ(got, expected);
}

// A window is found by the caption it was created with, also after its title changed (even in WM_CREATE).
static LRESULT RetitlingProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    // Renaming during WM_CREATE happens before CreateWindowExW returns, so the window never has
    // its creation caption as a visible title afterwards.
    if (msg == WM_CREATE) SetWindowTextW(w, u"Chapter 3 - Caption Test");
    return DefWindowProcW(w, msg, wp, lp);
}

TEST_F(PlatformWindow, FoundByTheCaptionItWasCreatedWith) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = RetitlingProc;
    wc.lpszClassName = u"PlatformCaptionTest";
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, u"PlatformCaptionTest", u"Caption Test", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(w, nullptr);
    WCHAR title[64] = {};
    GetWindowTextW(w, title, 64);
    EXPECT_EQ(std::u16string(title), u"Chapter 3 - Caption Test");
    SetWindowTextW(w, u"Chapter 4 - Caption Test");
    // FindWindowW matches the caption given at creation, not the current title, so the current
    // title finds nothing.
    EXPECT_EQ(FindWindowW(u"PlatformCaptionTest", u"Caption Test"), w);
    EXPECT_EQ(FindWindowW(u"PlatformCaptionTest", u"Chapter 4 - Caption Test"), nullptr);
    DestroyWindow(w);
}

TEST_F(PlatformWindow, EnableWindowSaysWhatItWasAndTellsTheWindowOfChanges) {
    EXPECT_TRUE(IsWindowEnabled(main_));
    // EnableWindow returns nonzero when the window was already disabled: false for the first
    // disable, true for the repeat and for the enable.
    EXPECT_FALSE(EnableWindow(main_, FALSE));
    EXPECT_FALSE(IsWindowEnabled(main_));
    EXPECT_TRUE(EnableWindow(main_, FALSE)) << "already disabled";
    EXPECT_TRUE(EnableWindow(main_, TRUE));
    EXPECT_TRUE(IsWindowEnabled(main_));
    std::vector<WPARAM> enables;
    // Disabling twice changed state once, so only two WM_ENABLE messages arrive, carrying FALSE
    // then TRUE.
    for (const Seen& s : g_seen)
        if (s.msg == WM_ENABLE) enables.push_back(s.wp);
    EXPECT_EQ(enables, (std::vector<WPARAM>{FALSE, TRUE})) << "one message for each change";
}
