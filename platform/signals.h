// The signals that ask a program to end (SIGTERM, SIGINT, SIGHUP), as events of the message loop.
#pragma once
#include "platform/types.h"

constexpr DWORD CTRL_C_EVENT = 0;          // SIGINT
constexpr DWORD CTRL_CLOSE_EVENT = 2;      // SIGHUP: the terminal went away
constexpr DWORD CTRL_SHUTDOWN_EVENT = 6;   // SIGTERM

using PHANDLER_ROUTINE = BOOL (*)(DWORD ctrlType);

// Adds (or removes) a handler. Handlers run from the message loop, never inside the signal handler, the
// last added first, until one returns TRUE; when none does, the signal ends the program as it would have.
// A second signal of the same kind that arrives before the loop took the first one ends the program too,
// so a program stuck outside its loop can still be stopped.
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add);
// When the session manager asks the program to save before the session ends (X11), the main window
// gets WM_QUERYENDSESSION.
