// Windows of another process: the one boundary between the window calls and the instance channel.
#include "platform/runtime.h"

namespace {
// Null until the channel installs itself; until then no handle is routed and every call below
// returns null or does nothing.
const WindowChannel* g_channel = nullptr;
}   // namespace

void PlatformSetWindowChannel(const WindowChannel* channel) { g_channel = channel; }

const WindowChannel* OtherProcess(HWND hwnd) {
    // A handle this process made, alive or dead, is never routed, even if the channel would take
    // it for a proxy.
    if (!g_channel || !hwnd || PlatformOwnsHandle(hwnd) || !g_channel->isProxy(hwnd)) return nullptr;
    return g_channel;
}

void PlatformServeWindow(HWND window, LPCWSTR className, LPCWSTR caption) {
    if (g_channel) g_channel->serve(window, className, caption);
}

void PlatformStopServing(HWND window) {
    if (g_channel) g_channel->stopServing(window);
}

HWND PlatformOtherProcessForeground() { return g_channel ? g_channel->foreground() : nullptr; }

// Only the channel finds windows here; without it the search finds nothing.
HWND FindWindowW(LPCWSTR className, LPCWSTR caption) {
    return g_channel ? g_channel->find(className, caption) : nullptr;
}
