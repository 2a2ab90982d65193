// A window's user data slot: a dialog keeps a pointer to its own state there, so two dialogs never share it.
#pragma once
#include "platform/types.h"

constexpr int GWLP_USERDATA = -21;
constexpr int GWL_EXSTYLE = -20;   // read only: the extended style (WS_EX_LAYOUTRTL: a mirrored window)
// GWLP_USERDATA, and GWL_EXSTYLE to read; 0 for a window that is gone. SetWindowLongPtrW returns the
// previous value.
intptr_t GetWindowLongPtrW(HWND w, int index);
intptr_t SetWindowLongPtrW(HWND w, int index, intptr_t value);
