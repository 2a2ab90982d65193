// The message queue, timers and the loop that waits for messages while Qt's event loop runs.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <deque>
#include "platform/runtime.h"

namespace {

// A queued message; input messages carry the key state at the time of their event (see GetKeyState).
struct QueuedMsg {
    MSG m;
    int keyState;   // MK_SHIFT | MK_CONTROL | MK_ALT, or -1 for messages that are not input
};

std::deque<QueuedMsg> g_queue;

int g_keyState = 0;   // of the input message dispatched last

// SetTimer: WM_TIMER is made when the queue is empty and a timer is due, as the window system does.
struct TimerRec {
    HWND window;
    UINT_PTR id;
    int interval;
    qint64 due;       // milliseconds on g_clock
    TIMERPROC proc;   // called instead of the window procedure, when given
};

std::vector<TimerRec> g_timers;

QElapsedTimer g_clock;

QTimer* g_wake = nullptr;   // wakes the waiting loop when the next timer is due
bool (*g_idleWork)() = nullptr;

qint64 Now() {
    if (!g_clock.isValid()) g_clock.start();
    return g_clock.elapsed();
}

// Arms the wake-up for the earliest timer, so a loop waiting for events runs when it is due.
void ArmWake() {
    if (!QCoreApplication::instance()) return;
    if (!g_wake) {
        g_wake = new QTimer();
        g_wake->setSingleShot(true);
        g_wake->setTimerType(Qt::PreciseTimer);
        QObject::connect(g_wake, &QTimer::timeout, [] {
            if (auto* d = QAbstractEventDispatcher::instance()) d->wakeUp();
        });
    }
    if (g_timers.empty()) {
        g_wake->stop();
        return;
    }
    qint64 due = g_timers.front().due;
    for (const TimerRec& t : g_timers) due = std::min(due, t.due);
    g_wake->start(int(std::max<qint64>(0, due - Now())));
}

// Posts WM_TIMER for every timer that is due and sets its next time. True when one was posted.
bool PostDueTimers() {
    bool posted = false;
    const qint64 now = Now();
    for (TimerRec& t : g_timers) {
        if (t.due > now || !PlatformWindow(t.window)) continue;
        PlatformPost(t.window, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc));
        t.due = now + t.interval;
        posted = true;
    }
    ArmWake();   // also when the wake-up came a little early: the loop must wake again
    return posted;
}

}   // namespace

void PlatformPost(HWND w, UINT msg, WPARAM wp, LPARAM lp) { PlatformPostInput(w, msg, wp, lp, -1); }

void PlatformPostInput(HWND w, UINT msg, WPARAM wp, LPARAM lp, int keyState) {
    g_queue.push_back(QueuedMsg{MSG{w, msg, wp, lp}, keyState});
    if (auto* d = QAbstractEventDispatcher::instance()) d->wakeUp();
}

// What a key press sends: WM_KEYDOWN, the characters it types, and for F1 a request for help to the
// window with the keys, which passes it up to its parent.
void PlatformPostKey(HWND w, UINT vk, int keyState, const std::u16string& chars) {
    if ((keyState & MK_ALT) || vk == VK_F10) {   // F10 is the menu bar's key, a system key as Alt's are
        // With Alt the window system speaks of system keys and system characters.
        if (vk) PlatformPostInput(w, WM_SYSKEYDOWN, vk, kAltContext, keyState);
        for (char16_t c : chars) PlatformPostInput(w, WM_SYSCHAR, c, kAltContext, keyState);
        return;
    }
    if (vk) PlatformPostInput(w, WM_KEYDOWN, vk, 1, keyState);
    for (char16_t c : chars) PlatformPostInput(w, WM_CHAR, c, 1, keyState);
    if (vk == VK_F1) PlatformPostInput(w, WM_HELP, 0, 0, keyState);
}

BOOL PostMessageW(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (w && !PlatformWindow(w)) return FALSE;
    PlatformPost(w, msg, wp, lp);
    return TRUE;
}

void PostQuitMessage(int code) { PlatformPost(nullptr, WM_QUIT, WPARAM(code), 0); }

SHORT GetKeyState(int vk) {
    int bit = vk == int(VK_SHIFT)     ? int(MK_SHIFT)
              : vk == int(VK_CONTROL) ? int(MK_CONTROL)
              : vk == int(VK_MENU)    ? int(MK_ALT)
                                      : 0;
    return (g_keyState & bit) ? SHORT(0x8000) : SHORT(0);
}

bool PlatformTimerDueWithin(int ms) {
    const qint64 soon = Now() + qint64(ms);
    for (const TimerRec& t : g_timers)
        if (t.due <= soon) return true;
    return false;
}

void PlatformDropTimersOf(HWND w) {
    g_timers.erase(std::remove_if(g_timers.begin(), g_timers.end(), [w](const TimerRec& t) { return t.window == w; }),
                   g_timers.end());
    ArmWake();
}

UINT_PTR SetTimer(HWND w, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    if (!PlatformWindow(w)) return 0;
    const int interval = int(std::clamp<UINT>(elapse, 10, 0x7FFFFFFF));
    for (TimerRec& t : g_timers)
        if (t.window == w && t.id == id) {
            t.interval = interval;
            t.due = Now() + interval;
            t.proc = proc;
            ArmWake();
            return id;
        }
    g_timers.push_back(TimerRec{w, id, interval, Now() + interval, proc});
    ArmWake();
    return id;
}

BOOL KillTimer(HWND w, UINT_PTR id) {
    auto it =
        std::find_if(g_timers.begin(), g_timers.end(), [&](const TimerRec& t) { return t.window == w && t.id == id; });
    if (it == g_timers.end()) return FALSE;
    g_timers.erase(it);
    // A WM_TIMER already queued for it is dropped too.
    g_queue.erase(std::remove_if(
                      g_queue.begin(), g_queue.end(),
                      [&](const QueuedMsg& q) { return q.m.hwnd == w && q.m.message == WM_TIMER && q.m.wParam == id; }),
                  g_queue.end());
    ArmWake();
    return TRUE;
}

UINT GetDoubleClickTime() { return UINT(QApplication::doubleClickInterval()); }

void PlatformSetIdleWork(bool (*work)()) { g_idleWork = work; }

bool PlatformWaitMessage(MSG* out) {
    PlatformEndDrawing();   // Qt's events may show, resize or read any image
    for (;;) {
        while (!g_queue.empty()) {
            QueuedMsg q = g_queue.front();
            g_queue.pop_front();
            if (q.m.message == WM_QUIT) {
                *out = q.m;
                return false;
            }
            if (q.m.hwnd && !PlatformWindow(q.m.hwnd)) continue;   // its window is gone
            if (q.keyState >= 0) g_keyState = q.keyState;
            *out = q.m;
            return true;
        }
        if (!PlatformInsideProcedure()) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!g_queue.empty()) continue;
        if (PostDueTimers()) continue;
        if (g_idleWork && g_idleWork()) continue;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

BOOL GetMessageW(MSG* msg, HWND, UINT, UINT) { return PlatformWaitMessage(msg) ? TRUE : FALSE; }

// Key presses already arrive as WM_KEYDOWN followed by their WM_CHAR messages.
BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg || !msg->hwnd) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, DWORD(QDateTime::currentMSecsSinceEpoch()));
        return 0;
    }
    return SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}
