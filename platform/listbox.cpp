// List boxes: items with their data, one selected, scrolled a whole item at a time, owner-drawn or not.
#include <QPainter>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>
#include "platform/controlkit.h"

namespace controlkit {
namespace {

// Items scrolled per wheel notch of 120 units: a delta of -240 moves the top down by 6 items, and
// the integer division makes a delta under 120 move nothing.
constexpr int kWheelLines = 3;

// LB_GETITEMDATA returns data, and owner-drawn rows receive it as itemData.
struct ListItem {
    std::u16string text;
    uintptr_t data = 0;   // LB_SETITEMDATA
};

// One list's state, held in the window's data from WM_CREATE to WM_DESTROY; selected is -1 or a
// valid index, since items are only inserted (which shifts it) or all cleared (which resets it).
struct ListBoxRec {
    std::vector<ListItem> items;
    int selected = -1;
    int top = 0;           // first item shown
    int itemHeight = 16;   // the font's cell height
};

ListBoxRec* ListOf(WindowRec* w) { return static_cast<ListBoxRec*>(w->data); }
// A border takes one pixel on each side: rows start below it and PaintList draws it as a frame.
int Inset(const WindowRec* w) { return (w->style & WS_BORDER) ? 1 : 0; }
int Count(const ListBoxRec* lb) { return int(lb->items.size()); }

// Whole items that fit; a partly shown last item does not count.
int PageRows(WindowRec* w, const ListBoxRec* lb) {
    RECT r{};
    GetClientRect(w, &r);
    return std::max(1, int(r.bottom - 2 * Inset(w)) / lb->itemHeight);
}

// The range 0..count-1 with a page of PageRows lets the thumb reach the same last top as SetTop:
// 10 items and 6 rows give a highest position of 10 - 6 = 4.
void UpdateListScroll(WindowRec* w, ListBoxRec* lb) {
    if (!(w->style & WS_VSCROLL)) return;
    SCROLLINFO si{sizeof(SCROLLINFO),
                  SIF_RANGE | SIF_PAGE | SIF_POS,
                  0,
                  std::max(0, Count(lb) - 1),
                  UINT(PageRows(w, lb)),
                  lb->top,
                  0};
    SetScrollInfo(w, SB_VERT, &si, TRUE);
}

// The top is clamped to 0..count-rows (0..4 for 10 items in 6 rows, and 0 when all items fit). The
// list repaints only when the top moved, but the scroll bar is refreshed every time because the
// count or the rows may have changed.
void SetTop(WindowRec* w, ListBoxRec* lb, int top) {
    top = std::clamp(top, 0, std::max(0, Count(lb) - PageRows(w, lb)));
    if (top != lb->top) {
        lb->top = top;
        InvalidateRect(w, nullptr, TRUE);
    }
    UpdateListScroll(w, lb);
}

// Scrolls as little as needed: an item above the view becomes the first row, and one below it the
// last. With top 0 and 6 rows, index 8 sets the top to 3, showing 3..8.
void EnsureVisible(WindowRec* w, ListBoxRec* lb, int index) {
    if (index < 0) return;
    int rows = PageRows(w, lb);
    if (index < lb->top) SetTop(w, lb, index);
    else if (index >= lb->top + rows) SetTop(w, lb, index - rows + 1);
}

// Only user actions (byUser) send LBN_SELCHANGE to the parent; LB_SETCURSEL and LB_SELECTSTRING
// select silently. Accessibility events name the item as index + 1 because child 0 is the list
// itself. Clearing the selection to -1 repaints but raises no event.
void Select(WindowRec* w, ListBoxRec* lb, int index, bool byUser) {
    int old = lb->selected;
    lb->selected = index;
    EnsureVisible(w, lb, index);
    if (old != index) InvalidateRect(w, nullptr, TRUE);
    if (old != index && index >= 0) {
        NotifyWinEvent(EVENT_OBJECT_SELECTION, w, OBJID_CLIENT, index + 1);
        if (GetFocus() == w) NotifyWinEvent(EVENT_OBJECT_FOCUS, w, OBJID_CLIENT, index + 1);
    }
    if (byUser && old != index && (w->style & LBS_NOTIFY)) Notify(w, LBN_SELCHANGE);
}

// Gives the order that LBS_SORT keeps.
int CompareNoCase(const std::u16string& a, const std::u16string& b) {
    return ToQ(a).compare(ToQ(b), Qt::CaseInsensitive);
}

// Searches every item once, starting after `start` (the whole list from the top for -1 or an index
// outside the list) and wrapping round; case does not matter.
int FindItem(const ListBoxRec* lb, WPARAM startParam, LPCWSTR text, bool exact) {
    int n = Count(lb);
    // The cast through intptr_t makes a -1 passed as WPARAM read as -1 again.
    auto start = int(intptr_t(startParam));
    if (!text || !text[0] || n == 0) return int(LB_ERR);
    if (start < -1 || start >= n) start = -1;
    QString want = QString::fromUtf16(text);
    for (int k = 0; k < n; ++k) {
        int i = (start + 1 + k) % n;
        QString item = ToQ(lb->items[size_t(i)].text);
        bool hit = exact ? item.compare(want, Qt::CaseInsensitive) == 0 : item.startsWith(want, Qt::CaseInsensitive);
        if (hit) return i;
    }
    return int(LB_ERR);
}

// Only the signed y from the high word counts. With a border, 16-pixel rows, top 2 and y 40, the
// row is (40 - 1) / 16 = 2, so the item is 4; a point above the border or below the last item
// gives -1.
int ItemAt(WindowRec* w, ListBoxRec* lb, LPARAM lp) {
    int y = SHORT(HIWORD(lp)) - Inset(w);
    if (y < 0) return -1;
    int index = lb->top + y / lb->itemHeight;
    return index < Count(lb) ? index : -1;
}

// The parent draws an owner-drawn item in the list's DC, with the list's font selected.
void DrawListItem(WindowRec* w, const ListBoxRec* lb, HDC dc, int index, const RECT& row) {
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_LISTBOX;
    item.CtlID = UINT(w->id);
    item.itemID = UINT(index);
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState =
        (index == lb->selected ? ODS_SELECTED : 0) | (GetFocus() == w && index == lb->selected ? ODS_FOCUS : 0);
    item.hwndItem = w;
    item.hDC = dc;
    item.rcItem = row;
    item.itemData = lb->items[size_t(index)].data;
    SendMessageW(w->parent, WM_DRAWITEM, WPARAM(w->id), reinterpret_cast<LPARAM>(&item));
}

// Fills the whole client, which lets WM_ERASEBKGND skip erasing. The font, background mode and
// text colour of the DC are restored afterwards. The frame's colour shows whether the list has the
// focus.
void PaintList(WindowRec* w, ListBoxRec* lb, HDC dc) {
    RECT client{};
    GetClientRect(w, &client);
    Fill(dc, client, WindowColour());
    int inset = Inset(w);
    HGDIOBJ oldFont = SelectObject(dc, FontOf(w));
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColour = GetTextColor(dc);
    for (int i = lb->top; i < Count(lb); ++i) {
        int y = inset + (i - lb->top) * lb->itemHeight;
        // A row that starts inside the border is drawn even when it is cut off, although PageRows
        // does not count it.
        if (y >= client.bottom - inset) break;
        bool selected = i == lb->selected;
        RECT row{inset, y, client.right - inset, y + lb->itemHeight};
        if (w->style & LBS_OWNERDRAWFIXED) {
            DrawListItem(w, lb, dc, i, row);
            continue;
        }
        if (selected) Fill(dc, row, HighlightColour());
        SetTextColor(dc, selected ? HighlightTextColour() : TextColour());
        const std::u16string& text = lb->items[size_t(i)].text;
        ExtTextOutW(dc, inset + 2, y, 0, nullptr, text.c_str(), UINT(text.size()), nullptr);
    }
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
    if (inset) Frame(dc, client, GetFocus() == w ? HighlightColour() : FrameColour());
}

// A page is one row less than the view, so one item stays on screen across it. With nothing
// selected, each movement key picks item 0, except End, which picks the last. With 20 items and 7
// rows the page is 6, so Page Down from 17 gives 23, clamped to 19. Unhandled keys also return 0.
LRESULT ListKey(WindowRec* w, ListBoxRec* lb, WPARAM key) {
    int n = Count(lb);
    if (n == 0) return 0;
    int at = lb->selected, page = std::max(1, PageRows(w, lb) - 1);
    switch (key) {
    case VK_UP: at = at < 0 ? 0 : at - 1; break;
    case VK_DOWN: at = at < 0 ? 0 : at + 1; break;
    case VK_PRIOR: at = at < 0 ? 0 : at - page; break;
    case VK_NEXT: at = at < 0 ? 0 : at + page; break;
    case VK_HOME: at = 0; break;
    case VK_END: at = n - 1; break;
    default: return 0;
    }
    Select(w, lb, std::clamp(at, 0, n - 1), true);
    return 0;
}

// A typed character selects the next item that starts with it.
void ListChar(WindowRec* w, ListBoxRec* lb, WPARAM ch) {
    if (ch < 0x20) return;
    WCHAR prefix[2] = {WCHAR(ch), 0};
    int found = FindItem(lb, WPARAM(intptr_t(lb->selected)), prefix, false);
    if (found >= 0) Select(w, lb, found, true);
}

void ListScroll(WindowRec* w, ListBoxRec* lb, WPARAM wp) {
    int page = PageRows(w, lb);
    switch (LOWORD(wp)) {
    case SB_LINEUP: SetTop(w, lb, lb->top - 1); break;
    case SB_LINEDOWN: SetTop(w, lb, lb->top + 1); break;
    case SB_PAGEUP: SetTop(w, lb, lb->top - page); break;
    case SB_PAGEDOWN: SetTop(w, lb, lb->top + page); break;
    case SB_THUMBPOSITION:
    // The thumb's position is the signed high word, so it is limited to 16 bits.
    case SB_THUMBTRACK: SetTop(w, lb, SHORT(HIWORD(wp))); break;
    case SB_TOP: SetTop(w, lb, 0); break;
    // SetTop clamps the count to the last full page.
    case SB_BOTTOM: SetTop(w, lb, Count(lb)); break;
    default: break;
    }
}

// The list and its items; only the items on show have a place to tap.
void DescribeList(WindowRec* w, const ListBoxRec* lb, ACCINFO* info) {
    const bool focused = GetFocus() == w;
    info->self.role = ROLE_SYSTEM_LIST;
    info->self.name = w->caption;
    info->self.state = STATE_SYSTEM_FOCUSABLE | (focused ? STATE_SYSTEM_FOCUSED : 0);
    RECT client{};
    GetClientRect(w, &client);
    const int inset = Inset(w), rows = PageRows(w, lb);
    for (int i = 0; i < Count(lb); ++i) {
        ACCELEMENT item;
        item.role = ROLE_SYSTEM_LISTITEM;
        item.name = lb->items[size_t(i)].text;
        item.state = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
        if (i == lb->selected) item.state |= STATE_SYSTEM_SELECTED | (focused ? STATE_SYSTEM_FOCUSED : 0);
        if (i >= lb->top && i < lb->top + rows) {
            const int top = inset + (i - lb->top) * lb->itemHeight;
            item.rect = RECT{inset, top, client.right - inset, top + lb->itemHeight};
        }
        info->parts.push_back(item);
    }
}

}   // namespace

LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    WindowRec* w = PlatformWindow(hwnd);
    // Messages that arrive before WM_CREATE or after WM_DESTROY find no list data and go to
    // DefWindowProcW.
    if (!w) return 0;
    if (msg == WM_CREATE) {
        auto* lb = new ListBoxRec;
        w->data = lb;
        lb->itemHeight = CellHeight(w);
        return 0;
    }
    ListBoxRec* lb = ListOf(w);
    if (!lb) return DefWindowProcW(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_DESTROY:
        delete lb;
        w->data = nullptr;
        return 0;
    // A new font changes the item height and so the rows that fit: SetTop clamps the top again and
    // refreshes the scroll bar. WM_SIZE does the same for a new height.
    case WM_SETFONT:
        SetControlFont(w, wp, lp);
        lb->itemHeight = CellHeight(w);
        SetTop(w, lb, lb->top);
        return 0;
    case WM_SIZE: SetTop(w, lb, lb->top); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        PaintList(w, lb, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // The list takes the focus before Select runs, so the focus event and ODS_FOCUS see it.
        SetFocus(hwnd);
        int index = ItemAt(w, lb, lp);
        if (index >= 0) Select(w, lb, index, true);
        // A click below the last item selects nothing and sends no LBN_DBLCLK.
        if (msg == WM_LBUTTONDBLCLK && index >= 0 && (w->style & LBS_NOTIFY)) Notify(hwnd, LBN_DBLCLK);
        return 0;
    }
    case WM_KEYDOWN: return ListKey(w, lb, wp);
    case WM_CHAR: ListChar(w, lb, wp); return 0;
    case WM_VSCROLL: ListScroll(w, lb, wp); return 0;
    case WM_MOUSEWHEEL: SetTop(w, lb, lb->top - SHORT(HIWORD(wp)) / 120 * kWheelLines); return 0;
    case WM_SETFOCUS:
        InvalidateRect(hwnd, nullptr, FALSE);
        Notify(hwnd, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        InvalidateRect(hwnd, nullptr, FALSE);
        Notify(hwnd, LBN_KILLFOCUS);
        return 0;
    // The list keeps the arrows and typed characters rather than leaving them to dialog
    // navigation.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_GETOBJECT: DescribeList(w, lb, reinterpret_cast<ACCINFO*>(lp)); return TRUE;
    case LB_ADDSTRING: {
        // With LBS_SORT, upper_bound puts a new item after the items that compare equal to it, so
        // equal texts keep the order they were added in. If the items are "b" and "d" with "d"
        // selected, adding "C" returns 1 and the selection moves to 2, so "d" stays selected.
        ListItem added{Units(reinterpret_cast<LPCWSTR>(lp)), 0};
        auto at = lb->items.end();
        if (w->style & LBS_SORT)
            at = std::upper_bound(lb->items.begin(), lb->items.end(), added, [](const ListItem& a, const ListItem& b) {
                return CompareNoCase(a.text, b.text) < 0;
            });
        int index = int(at - lb->items.begin());
        lb->items.insert(at, added);
        if (lb->selected >= index) ++lb->selected;
        InvalidateRect(hwnd, nullptr, TRUE);
        UpdateListScroll(w, lb);
        return index;
    }
    case LB_RESETCONTENT:
        lb->items.clear();
        lb->selected = -1;
        lb->top = 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        UpdateListScroll(w, lb);
        return 0;
    case LB_SETCURSEL: {
        auto index = int(intptr_t(wp));
        if (index < 0 || index >= Count(lb)) {
            // -1 clears the selection yet still returns LB_ERR; other indices outside the list
            // leave the selection as it is.
            if (index == -1) Select(w, lb, -1, false);
            return LB_ERR;
        }
        Select(w, lb, index, false);
        return index;
    }
    case LB_GETCURSEL: return lb->selected >= 0 ? lb->selected : LB_ERR;
    case LB_GETTEXT:
    // The length is in UTF-16 units without a terminator. LB_GETTEXT also writes a zero after the
    // text, so the caller's buffer must hold size + 1 units.
    case LB_GETTEXTLEN: {
        auto index = int(intptr_t(wp));
        if (index < 0 || index >= Count(lb)) return LB_ERR;
        const std::u16string& text = lb->items[size_t(index)].text;
        if (msg == LB_GETTEXT) {
            auto* out = reinterpret_cast<WCHAR*>(lp);
            if (!out) return LB_ERR;
            std::copy(text.begin(), text.end(), out);
            out[text.size()] = 0;
        }
        return LRESULT(text.size());
    }
    case LB_GETCOUNT: return Count(lb);
    case LB_GETITEMDATA:
    case LB_SETITEMDATA: {
        auto index = int(intptr_t(wp));
        if (index < 0 || index >= Count(lb)) return LB_ERR;
        if (msg == LB_GETITEMDATA) return LRESULT(lb->items[size_t(index)].data);
        lb->items[size_t(index)].data = uintptr_t(lp);
        // The list repaints because owner-drawn rows may depend on the data.
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    // Searches by prefix after the wParam index and selects without LBN_SELCHANGE;
    // LB_FINDSTRINGEXACT only reports the index and changes no selection.
    case LB_SELECTSTRING: {
        int found = FindItem(lb, wp, reinterpret_cast<LPCWSTR>(lp), false);
        if (found >= 0) Select(w, lb, found, false);
        return found;
    }
    case LB_FINDSTRINGEXACT: return FindItem(lb, wp, reinterpret_cast<LPCWSTR>(lp), true);
    default: return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

}   // namespace controlkit
