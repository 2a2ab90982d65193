// Temporary stand-in until the single-instance channel lands: no other instance is ever found.
#include "platform/instance.h"
void InstanceServerStart(HWND, LPCWSTR, LPCWSTR) {}
void InstanceServerStop(HWND) {}
bool IsRemoteWindow(HWND) { return false; }
HWND RemoteFindWindow(LPCWSTR, LPCWSTR) { return nullptr; }
HWND RemoteForegroundWindow() { return nullptr; }
HWND RemoteParent(HWND) { return nullptr; }
LRESULT RemoteSendMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }
BOOL RemoteSetForeground(HWND) { return FALSE; }
