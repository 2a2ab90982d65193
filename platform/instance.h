// The single-instance channel: a running main window can be found, asked and sent messages by a second
// start of the program, through a per-user local socket. The window calls route proxies here (route.cpp).
#pragma once
#include <string>
#include "platform/types.h"

// The main window's "close the program" message, which other programs may send, its "go to chapter
// wParam (1..187), verse lParam (0: the chapter's top)", which a start with a reference sends, and its
// "open this week's portion" (no parameters) of a start with --this-week; with WM_COMMAND the only
// messages the channel delivers.
constexpr UINT MsgCloseProgram = 1023;
constexpr UINT MsgOpenPlace = 1022;
constexpr UINT MsgOpenThisWeek = 1021;

// Puts the channel behind the window calls: it serves this process's top-level windows and answers for
// the proxies of another's (once, at start: PlatformInit).
void InstallInstanceChannel();

// Server side: started for a top-level window that has a class and caption, stopped when it is destroyed.
void InstanceServerStart(HWND window, LPCWSTR className, LPCWSTR caption);
void InstanceServerStop(HWND window);

// Client side. A proxy handle stands for a window of the other process.
bool IsRemoteWindow(HWND w);
HWND RemoteFindWindow(LPCWSTR className, LPCWSTR caption);   // the running instance's window, or nullptr
HWND RemoteForegroundWindow();   // the proxy of the running instance's active window (main or owned), or nullptr
HWND RemoteParent(HWND proxy);   // an owned window's owner proxy, nullptr for the main window
LRESULT RemoteSendMessage(HWND proxy, UINT msg, WPARAM wp, LPARAM lp);   // returns after the peer handled it
BOOL RemoteSetForeground(HWND proxy);

// For the platform's own code.
// The activation token the last hand-off brought, empty when it brought none.
const std::string& PlatformLastActivationToken();

// A folder of the user's own for files of a run: $XDG_RUNTIME_DIR when it is set and private to the user,
// else the channel's 0700 folder (made when missing). Empty when there is none to be had.
const char* PrivateRuntimeFolder();
