// Runs the posted messages until the queue is empty: the driver's idle hook ends the loop.
#pragma once
#include "platform/platform.h"

inline void RunPostedMessages() {
    DriverHooks hooks{};
    hooks.onIdle = [] { PostQuitMessage(0); };
    SetDriverHooks(&hooks);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
    SetDriverHooks(nullptr);
}
