// Dialogs from in-memory templates, standard controls, the command bar and its menu.
#pragma once
#include "platform/window.h"

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// Our own template encoding: a dialog record and its control records, kept as data in resources/.
// Coordinates are dialog units. className is one of u"EDIT", u"LISTBOX", u"BUTTON", u"STATIC".
struct DialogItemTemplate {
    LPCWSTR className;
    LPCWSTR text;   // for an SS_BITMAP static: the bitmap's resource id as MAKEINTRESOURCEW
    int id;         // -1 for none
    DWORD style;
    short x, y, cx, cy;
};
struct DialogTemplate {
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    LPCWSTR caption;
    LPCWSTR fontFace;   // with DS_SETFONT
    short fontPoints;
    int itemCount;
    const DialogItemTemplate* items;
};

// Runs the dialog modally over its owner and returns the value given to EndDialog; IDCANCEL when it ended
// otherwise (a quit message, which is posted again, or its owner went away); -1 when it could not be built
// (a control class that does not exist).
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const DialogTemplate* tmpl, HWND owner, DLGPROC proc, LPARAM param);
// Opens a dialog from a template resource of the program, modal and owned by the owner.
INT_PTR RunDialog(int templateId, HWND owner, DLGPROC proc, LPARAM param);
BOOL EndDialog(HWND dialog, INT_PTR result);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buf, int max);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wp, LPARAM lp);
LONG GetDialogBaseUnits();
// An EDIT control's limit (EM_LIMITTEXT) counted by weight: each unit takes `weight(unit)` of it, 0 for
// a unit that takes no room (a mark riding on a letter); without a weight every unit counts 1.
void SetEditLimitWeight(HWND edit, int (*weight)(WCHAR unit));

// What a control wants from the dialog's keyboard handling (Return, Escape, Tab and arrows).
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;

// List box focus notifications (sent with or without LBS_NOTIFY).
constexpr UINT LBN_SETFOCUS = 4;
constexpr UINT LBN_KILLFOCUS = 5;

// Owner-drawn controls: buttons, list box items (LBS_OWNERDRAWFIXED) and statics (SS_OWNERDRAW).
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODT_STATIC = 5;
struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    uintptr_t itemData;
};
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_FOCUS = 0x0010;

// Menus: a menu bar of popups, items addressed by command.
struct MenuItemTemplate {
    LPCWSTR text;   // nullptr for a separator
    UINT command;
};
struct MenuPopupTemplate {
    LPCWSTR text;
    int itemCount;
    const MenuItemTemplate* items;
};
struct MenuTemplate {
    int popupCount;
    const MenuPopupTemplate* popups;
};
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MFS_CHECKED = 0x0008;
constexpr UINT MIIM_STATE = 0x0001;
struct MENUITEMINFOW {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
};
BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info);
// Only an item the program has checked or unchecked shows a check box.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
// MF_GRAYED greys an item out (it cannot be chosen), MF_ENABLED gives it back; returns the previous state.
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
DWORD EnableMenuItem(HMENU menu, UINT item, UINT flags);

// A popup menu of items and separators, shown at a point in screen coordinates. With TPM_RETURNCMD
// TrackPopupMenu returns the command chosen (0 for none); otherwise it posts it as WM_COMMAND to the owner.
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT TPM_RETURNCMD = 0x0100;
HMENU CreatePopupMenu();
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text);
UINT TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
BOOL DestroyMenu(HMENU menu);
// For the driver: each item of a menu bar, one line each: "popup/item text [plain|checked|unchecked]",
// plus " shortcut=..." when Qt has a key bound to it (it never should).
void ListMenuForDriver(HMENU menu, void (*line)(LPCWSTR text));

// Command bar: one bar at the top of the window's client area.
constexpr BYTE TBSTATE_ENABLED = 0x04;
constexpr BYTE TBSTYLE_BUTTON = 0x00;
struct TBBUTTON {
    int iBitmap;
    int idCommand;
    BYTE fsState;
    BYTE fsStyle;
    uintptr_t dwData;
    intptr_t iString;
};
HWND CommandBar_Create(HINSTANCE instance, HWND parent, int id);
BOOL CommandBar_InsertMenubar(HWND bar, HINSTANCE instance, WORD menuId, WORD button);
BOOL CommandBar_AddToolTips(HWND bar, UINT count, const LPCWSTR* tips);
int CommandBar_AddBitmap(HWND bar, HINSTANCE instance, int bitmapId, int imageCount, int imageWidth, int imageHeight);
BOOL CommandBar_AddButtons(HWND bar, UINT count, const TBBUTTON* buttons);
BOOL CommandBar_AddAdornments(HWND bar, DWORD flags, DWORD reserved);
BOOL CommandBar_Show(HWND bar, BOOL show);
HMENU CommandBar_GetMenu(HWND bar, WORD button);
int CommandBar_Height(HWND bar);
// Opens the menu whose title's access key lies on the key vk ('A'..'Z', '0'..'9'), or the first menu for
// VK_F10: what Alt with a letter and F10 do. FALSE when none does.
BOOL CommandBar_OpenMenuOfKey(HWND bar, UINT vk);
// The key a menu text's access key (the letter after "&") lies on: a Latin letter's or digit's own, a
// Hebrew letter's in the standard Israeli layout; 0 for none.
UINT MenuAccessKey(LPCWSTR text);
