// What a screen reader learns of a window. The desktop's accessibility bridge asks each window with
// WM_GETOBJECT, and the window's procedure describes it in an ACCINFO: the window itself, and the parts it
// draws itself (the reading view's text, an outline's items, the keys of a picture). The standard controls
// answer for themselves; what a procedure leaves empty the platform fills from the kind of window.
// NotifyWinEvent tells the bridge that something a screen reader may have read has changed.
#pragma once
#include <string>
#include <vector>
#include "platform/types.h"

// lParam: the ACCINFO to fill. A procedure that answers returns TRUE (a dialog procedure too).
constexpr UINT WM_GETOBJECT = 0x003D;

// Roles.
constexpr DWORD ROLE_SYSTEM_ALERT = 0x08;
constexpr DWORD ROLE_SYSTEM_WINDOW = 0x09;
constexpr DWORD ROLE_SYSTEM_CLIENT = 0x0A;
constexpr DWORD ROLE_SYSTEM_DOCUMENT = 0x0F;
constexpr DWORD ROLE_SYSTEM_DIALOG = 0x12;
constexpr DWORD ROLE_SYSTEM_GROUPING = 0x14;
constexpr DWORD ROLE_SYSTEM_TOOLBAR = 0x16;
constexpr DWORD ROLE_SYSTEM_LIST = 0x21;
constexpr DWORD ROLE_SYSTEM_LISTITEM = 0x22;
constexpr DWORD ROLE_SYSTEM_OUTLINE = 0x23;
constexpr DWORD ROLE_SYSTEM_OUTLINEITEM = 0x24;
constexpr DWORD ROLE_SYSTEM_GRAPHIC = 0x28;
constexpr DWORD ROLE_SYSTEM_STATICTEXT = 0x29;
constexpr DWORD ROLE_SYSTEM_TEXT = 0x2A;
constexpr DWORD ROLE_SYSTEM_PUSHBUTTON = 0x2B;
constexpr DWORD ROLE_SYSTEM_RADIOBUTTON = 0x2D;

// States.
constexpr DWORD STATE_SYSTEM_UNAVAILABLE = 0x00000001;
constexpr DWORD STATE_SYSTEM_SELECTED = 0x00000002;
constexpr DWORD STATE_SYSTEM_FOCUSED = 0x00000004;
constexpr DWORD STATE_SYSTEM_CHECKED = 0x00000010;
constexpr DWORD STATE_SYSTEM_READONLY = 0x00000040;
constexpr DWORD STATE_SYSTEM_EXPANDED = 0x00000200;
constexpr DWORD STATE_SYSTEM_COLLAPSED = 0x00000400;
constexpr DWORD STATE_SYSTEM_FOCUSABLE = 0x00100000;
constexpr DWORD STATE_SYSTEM_SELECTABLE = 0x00200000;

// One thing a screen reader sees: a window, or a part of one.
struct ACCELEMENT {
    DWORD role = 0;   // 0 for the window itself: what its kind makes it
    DWORD state = 0;
    std::u16string name;   // empty for a control: the label before it names it
    std::u16string description;
    RECT rect{};       // a part's place in the window's client area; a tap at its centre is its action
    int parent = -1;   // a part inside another part (an outline's items): its index; -1: the window
    int level = 0;     // an outline item's depth, 1 at the top
    // Text roles: the text in reading order, and the caret and the selection as offsets in it (UTF-16
    // units); a selection that is empty is none.
    bool hasText = false;
    std::u16string text;
    int caret = 0;
    int selectionStart = 0;
    int selectionEnd = 0;
};

struct ACCINFO {
    ACCELEMENT self;
    std::vector<ACCELEMENT> parts;   // after the window's child windows
};

// Events. `child` is CHILDID_SELF for the window itself, else the part's index + 1.
constexpr DWORD EVENT_OBJECT_CREATE = 0x8000;    // a part came (a section opened)
constexpr DWORD EVENT_OBJECT_REORDER = 0x8004;   // parts went or moved (a section closed)
constexpr DWORD EVENT_OBJECT_FOCUS = 0x8005;
constexpr DWORD EVENT_OBJECT_SELECTION = 0x8006;
constexpr DWORD EVENT_OBJECT_STATECHANGE = 0x800A;      // checked or not
constexpr DWORD EVENT_OBJECT_LOCATIONCHANGE = 0x800B;   // with OBJID_CARET: the caret moved
constexpr DWORD EVENT_OBJECT_NAMECHANGE = 0x800C;
constexpr DWORD EVENT_OBJECT_VALUECHANGE = 0x800E;   // the text changed
constexpr DWORD EVENT_OBJECT_TEXTSELECTIONCHANGED = 0x8014;
constexpr LONG OBJID_CLIENT = -4;
constexpr LONG OBJID_CARET = -8;
constexpr LONG CHILDID_SELF = 0;
void NotifyWinEvent(DWORD event, HWND window, LONG object, LONG child);
