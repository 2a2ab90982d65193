// Hooks for the headless driver: it runs script lines when the program is idle and answers boxes.
#pragma once
#include "platform/types.h"

struct DriverHooks {
    // Called when the message queue is empty, in the main loop and in every modal loop.
    void (*onIdle)();
    // Returns the button chosen for a message box instead of showing it.
    int (*onMessageBox)(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
    void (*onDialogOpen)(HWND dialog, LPCWSTR caption);
    void (*onDialogClose)(HWND dialog, LPCWSTR caption, INT_PTR result);
    // Returns true when it took the address (the driver prints it instead of opening it).
    bool (*onOpenAddress)(LPCWSTR address);
};
void SetDriverHooks(const DriverHooks* hooks);

// The active window (dialog or main window) and the focused control, for the driver's lines.
HWND GetActiveWindowForDriver();
// Saves the main window with any open dialog over it, as a person sees it, to a PNG file.
bool SaveSnapshot(const char* path);
// Sends characters as typed keys to the focused control (same path as a person's typing).
void TypeText(LPCWSTR text);
