// What the list box, button and static (listbox.cpp, button.cpp, static.cpp) share: the system colours by
// role, a control's font, its notices to the parent, fills and frames, and the class registration. Only
// the controls library includes it.
#pragma once
#include <QString>
#include <string>
#include "platform/bidiedit.h"
#include "platform/bridge.h"
#include "platform/controlrecs.h"
#include "platform/controls.h"
#include "platform/edit.h"

namespace controlkit {

COLORREF WindowColour();
COLORREF TextColour();
COLORREF FrameColour();
COLORREF HighlightColour();
COLORREF HighlightTextColour();
// A mirrored control lays its text out from the right, in reading order.
bool Mirrored(const WindowRec* w);
UINT ReadingOrder(const WindowRec* w);

// A WM_COMMAND notice with the control's id to its parent.
void Notify(HWND control, UINT code);
HFONT FontOf(WindowRec* w);
std::u16string Units(LPCWSTR s);
QString ToQ(const std::u16string& s);
void Fill(HDC dc, const RECT& r, COLORREF colour);
void Frame(HDC dc, const RECT& r, COLORREF colour);
// The height of a line of the control's font.
int CellHeight(WindowRec* w);
void SetControlFont(WindowRec* w, WPARAM wp, LPARAM lp);
void RegisterControlClass(LPCWSTR name, WNDPROC proc, UINT style);

LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

}   // namespace controlkit
