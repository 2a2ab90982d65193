// A window's user data slot: a dialog keeps a pointer to its own state there, so two dialogs never share it.
#pragma once
#include "platform/types.h"

constexpr int GWLP_USERDATA = -21;
// Only GWLP_USERDATA; 0 for a window that is gone. SetWindowLongPtrW returns the previous value.
intptr_t GetWindowLongPtrW(HWND w, int index);
intptr_t SetWindowLongPtrW(HWND w, int index, intptr_t value);
