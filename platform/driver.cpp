// Hooks for the headless driver and what it asks of the window system.
#include "platform/internal.h"

namespace {
DriverHooks g_hooks{};
bool g_hooksSet = false;
}  // namespace

void SetDriverHooks(const DriverHooks* hooks) {
    g_hooksSet = hooks != nullptr;
    g_hooks = hooks ? *hooks : DriverHooks{};
}

const DriverHooks* PlatformDriverHooks() { return g_hooksSet ? &g_hooks : nullptr; }
