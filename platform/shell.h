// Handing addresses to the desktop (the single-instance channel is in instance.h).
#pragma once
#include "platform/types.h"

constexpr ULONG SEE_MASK_FLAG_NO_UI = 0x00000400;
struct SHELLEXECUTEINFOW {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
};
// Verb "Open" only: the address goes to the desktop's opener as one argument, with no shell.
BOOL ShellExecuteEx(SHELLEXECUTEINFOW* info);
// The opener program, "xdg-open" unless $VELLORA_OPENER names another (tests use a recorder).
const char* ShellOpenerProgram();
