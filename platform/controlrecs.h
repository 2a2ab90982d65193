// What the controls, dialogs, menus, the command bar and message boxes share among themselves. Only files
// under platform/ include this (it brings in Qt).
#pragma once
#include <QString>
#include <string>
#include <vector>
#include "platform/dialog.h"
#include "platform/drawing.h"
#include "platform/driver.h"

class QAction;
class QFont;
class QMenu;
class QMenuBar;

struct MenuItemRec {
    std::u16string text;   // with the "&" of the mnemonic
    UINT command = 0;
    bool separator = false;
    bool checked = false;
    bool grayed = false;
    QAction* action = nullptr;
};
struct MenuPopupRec {
    std::u16string text;
    std::vector<MenuItemRec> items;
    QMenu* menu = nullptr;
};
// A menu bar of popups; items are addressed by command across all popups.
struct MenuRec {
    std::vector<MenuPopupRec> popups;
    QMenuBar* bar = nullptr;
};

// ---- Message boxes (messagebox.cpp) -------------------------------------------------------------
// Shows the real box and waits for the answer, whatever the driver or the display (MessageBoxW decides
// whether a box can be shown at all).
int PlatformRunMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
// The box PlatformRunMessageBox shows (the caller owns it), and the least width that keeps its caption
// whole in the title bar and its lines beside its icon.
class QMessageBox;
QMessageBox* MakeMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
int MessageBoxMinimumWidth(const QString& caption, const QString& text, const QFont& font);

// ---- Command bar (commandbar.cpp) ---------------------------------------------------------------
int PlatformCommandBarHeight(HWND bar);
