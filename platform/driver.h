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
    // Chooses from a popup menu instead of showing it: the enabled items' texts and commands; returns
    // the command chosen, or 0 for none.
    UINT (*onPopupMenu)(const LPCWSTR* texts, const UINT* commands, int count);
};
void SetDriverHooks(const DriverHooks* hooks);
// The driver hooks, or nullptr when none are set (the dialog code calls onDialogOpen/onDialogClose).
const DriverHooks* PlatformDriverHooks();

// The active window (dialog or main window) and the focused control, for the driver's lines.
HWND GetActiveWindowForDriver();
// Saves the main window with any open dialog over it, as a person sees it, to a PNG file.
bool SaveSnapshot(const char* path);
// Sends characters as typed keys to the focused control (same path as a person's typing).
void TypeText(LPCWSTR text);
// A key pressed with modifiers (MK_SHIFT, MK_CONTROL, MK_ALT), to the focused control or else the active
// window: what a person's key press sends, the characters given (0 for none) included.
void PressKey(UINT vk, DWORD modifiers, const WCHAR* chars);
// Mouse input at client x, y of a window with modifiers, as a person's hand makes it: a wheel turn of
// delta (120 a notch), a press and release, a double click, a drag in steps, a right click.
void TurnWheel(HWND w, int delta, int x, int y, DWORD modifiers);
void ClickAt(HWND w, int x, int y, DWORD modifiers);
void DoubleClickAt(HWND w, int x, int y);
void DragFromTo(HWND w, int x1, int y1, int x2, int y2, int steps);
void RightClickAt(HWND w, int x, int y);
