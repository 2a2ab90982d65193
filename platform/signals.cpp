// End signals through a self-pipe: the signal handler only writes the signal's number into a pipe, and
// a socket notifier on its other end runs the handlers from the event loop.
#include "platform/signals.h"
#include "platform/claim.h"

#include <QObject>
#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

int g_pipe[2] = {-1, -1};
// Indexed by signal number: set by OnSignal when it writes a byte, cleared by Deliver as that byte
// is read back.
volatile sig_atomic_t g_waiting[NSIG];
std::vector<PHANDLER_ROUTINE> g_handlers;
QSocketNotifier* g_notifier = nullptr;

void EndByDefault(int sig) {
    // The disposition goes back to SIG_DFL before raising, so the raised signal takes the default
    // action instead of re-entering OnSignal.
    signal(sig, SIG_DFL);
    raise(sig);
}

void OnSignal(int sig) {
    // errno is restored because write can change it under the code the signal interrupted.
    int saved = errno;
    if (g_waiting[sig]) EndByDefault(sig);   // the loop never took the first one
    g_waiting[sig] = 1;
    char c = char(sig);
    (void)!write(g_pipe[1], &c, 1);
    errno = saved;
}

DWORD CtrlTypeOf(int sig) {
    if (sig == SIGINT) return CTRL_C_EVENT;
    if (sig == SIGHUP) return CTRL_CLOSE_EVENT;
    return CTRL_SHUTDOWN_EVENT;
}

void Deliver() {
    char buf[32];
    ssize_t n;
    // The pipe is non-blocking, so this drains every pending byte and stops when read fails with
    // EAGAIN; EINTR retries, and its negative n skips the inner loop.
    while ((n = read(g_pipe[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
        for (ssize_t i = 0; i < n; ++i) {
            int sig = buf[i];
            g_waiting[sig] = 0;
            bool handled = false;
            std::vector<PHANDLER_ROUTINE> handlers = g_handlers;   // a handler may remove itself
            for (auto it = handlers.rbegin(); it != handlers.rend() && !handled; ++it) handled = (*it)(CtrlTypeOf(sig));
            if (!handled) EndByDefault(sig);
        }
    }
}

// The pipe and notifier are made once and kept; the sigactions are set again on each call because
// Uninstall reset them to SIG_DFL.
bool Install() {
    if (!g_notifier) {
        if (pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) return false;
        g_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read);
        QObject::connect(g_notifier, &QSocketNotifier::activated, [] { Deliver(); });
    }
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : kSignals) sigaction(sig, &sa, nullptr);
    return true;
}

// With no handler left the signals act as they would without this file.
void Uninstall() {
    for (int sig : kSignals) signal(sig, SIG_DFL);
}

}   // namespace

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) {
    if (!handler) return FALSE;
    if (add) {
        if (g_handlers.empty() && !Install()) return FALSE;
        g_handlers.push_back(handler);
        return TRUE;
    }
    auto it = std::find(g_handlers.rbegin(), g_handlers.rend(), handler);
    if (it == g_handlers.rend()) return FALSE;
    // The reverse iterator's next().base() is the forward iterator to the same element, so the
    // most recently added copy of the handler is removed.
    g_handlers.erase(std::next(it).base());
    if (g_handlers.empty()) Uninstall();
    return TRUE;
}

int PlatformSignalFd() { return g_pipe[0]; }

void PlatformDeliverSignals() {
    if (g_pipe[0] >= 0) Deliver();
}

void Sleep(DWORD ms) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // A deadline in milliseconds on the monotonic clock: at 5000 ms with ms = 200, end is 5200,
    // and each pass waits only what is left.
    const long long end = now.tv_sec * 1000LL + now.tv_nsec / 1000000 + ms;
    for (;;) {
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long left = end - (now.tv_sec * 1000LL + now.tv_nsec / 1000000);
        if (left <= 0) return;
        pollfd p{g_pipe[0], POLLIN, 0};
        // With no pipe, poll watches zero descriptors and simply waits; when signals arrive they
        // are delivered and the wait resumes until the deadline.
        const int n = poll(&p, g_pipe[0] >= 0 ? 1 : 0, int(left));
        if (n != 0) PlatformDeliverSignals();
    }
}
