// List boxes, buttons (push, automatic radio, owner-drawn) and statics (text and pictures). Each is drawn
// by its own procedure into its backing image with the platform's drawing and text calls.
#include <QPainter>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>
#include "platform/bidiedit.h"
#include "platform/controls.h"
#include "platform/edit.h"
#include "platform/bridge.h"
#include "platform/controlrecs.h"

namespace {

COLORREF WindowColour() { return GetSysColor(COLOR_WINDOW); }
COLORREF TextColour() { return GetSysColor(COLOR_WINDOWTEXT); }
COLORREF FrameColour() { return GetSysColor(COLOR_WINDOWFRAME); }
COLORREF HighlightColour() { return GetSysColor(COLOR_HIGHLIGHT); }
COLORREF HighlightTextColour() { return GetSysColor(COLOR_HIGHLIGHTTEXT); }

// A mirrored control lays its text out from the right, in reading order.
bool Mirrored(const WindowRec* w) { return (w->exStyle & WS_EX_LAYOUTRTL) != 0; }
UINT ReadingOrder(const WindowRec* w) { return Mirrored(w) ? DT_RTLREADING : 0; }

// A colour part of the way from `from` to `to` (0..100), for shades the system colours do not name.
COLORREF Blend(COLORREF from, COLORREF to, int percent) {
    auto mix = [percent](int a, int b) { return BYTE(a + (b - a) * percent / 100); };
    return RGB(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)),
               mix(GetBValue(from), GetBValue(to)));
}
// A push button stands a little off the dialog's face towards its text, in light colours and at night;
// pressed, it leans towards the highlight.
COLORREF ButtonFace() { return Blend(GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNTEXT), 6); }
COLORREF ButtonPressed() { return Blend(GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_HIGHLIGHT), 15); }
constexpr int kWheelLines = 3;

// ---- Shared ---------------------------------------------------------------------------------------------

void Notify(HWND control, UINT code) {
    WindowRec* w = PlatformWindow(control);
    if (!w || !w->parent) return;
    SendMessageW(w->parent, WM_COMMAND, MAKEWPARAM(WORD(w->id), WORD(code)), reinterpret_cast<LPARAM>(control));
}

HFONT FontOf(WindowRec* w) { return w->font ? w->font : PlatformDefaultFont(); }

std::u16string Units(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }
QString ToQ(const std::u16string& s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }

void Fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void Frame(HDC dc, const RECT& r, COLORREF colour) {
    HPEN pen = CreatePen(PS_SOLID, 0, colour);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

int CellHeight(WindowRec* w) {
    HDC dc = GetDC(w);
    HGDIOBJ old = SelectObject(dc, FontOf(w));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(w, dc);
    return std::max(1, int(tm.tmHeight));
}

void SetControlFont(WindowRec* w, WPARAM wp, LPARAM lp) {
    w->font = reinterpret_cast<HFONT>(wp);
    if (lp) InvalidateRect(w, nullptr, TRUE);
}

void RegisterControlClass(LPCWSTR name, WNDPROC proc, UINT style) {
    if (PlatformFindClass(name)) return;
    WNDCLASSW wc{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

// ---- List box -------------------------------------------------------------------------------------------

struct ListItem {
    std::u16string text;
    uintptr_t data = 0;   // LB_SETITEMDATA
};

struct ListBoxRec {
    std::vector<ListItem> items;
    int selected = -1;
    int top = 0;           // first item shown
    int itemHeight = 16;   // the font's cell height
};

ListBoxRec* ListOf(WindowRec* w) { return static_cast<ListBoxRec*>(w->data); }
int Inset(const WindowRec* w) { return (w->style & WS_BORDER) ? 1 : 0; }
int Count(const ListBoxRec* lb) { return int(lb->items.size()); }

// Whole items that fit; a partly shown last item does not count.
int PageRows(WindowRec* w, const ListBoxRec* lb) {
    RECT r{};
    GetClientRect(w, &r);
    return std::max(1, int(r.bottom - 2 * Inset(w)) / lb->itemHeight);
}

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

void SetTop(WindowRec* w, ListBoxRec* lb, int top) {
    top = std::clamp(top, 0, std::max(0, Count(lb) - PageRows(w, lb)));
    if (top != lb->top) {
        lb->top = top;
        InvalidateRect(w, nullptr, TRUE);
    }
    UpdateListScroll(w, lb);
}

void EnsureVisible(WindowRec* w, ListBoxRec* lb, int index) {
    if (index < 0) return;
    int rows = PageRows(w, lb);
    if (index < lb->top) SetTop(w, lb, index);
    else if (index >= lb->top + rows) SetTop(w, lb, index - rows + 1);
}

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

int CompareNoCase(const std::u16string& a, const std::u16string& b) {
    return ToQ(a).compare(ToQ(b), Qt::CaseInsensitive);
}

// Searches every item once, starting after `start` (the whole list from the top for -1 or an index
// outside the list) and wrapping round; case does not matter.
int FindItem(const ListBoxRec* lb, WPARAM startParam, LPCWSTR text, bool exact) {
    int n = Count(lb);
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
    case SB_THUMBTRACK: SetTop(w, lb, SHORT(HIWORD(wp))); break;
    case SB_TOP: SetTop(w, lb, 0); break;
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

LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    WindowRec* w = PlatformWindow(hwnd);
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
        SetFocus(hwnd);
        int index = ItemAt(w, lb, lp);
        if (index >= 0) Select(w, lb, index, true);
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
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_GETOBJECT: DescribeList(w, lb, reinterpret_cast<ACCINFO*>(lp)); return TRUE;
    case LB_ADDSTRING: {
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
            if (index == -1) Select(w, lb, -1, false);
            return LB_ERR;
        }
        Select(w, lb, index, false);
        return index;
    }
    case LB_GETCURSEL: return lb->selected >= 0 ? lb->selected : LB_ERR;
    case LB_GETTEXT:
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
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case LB_SELECTSTRING: {
        int found = FindItem(lb, wp, reinterpret_cast<LPCWSTR>(lp), false);
        if (found >= 0) Select(w, lb, found, false);
        return found;
    }
    case LB_FINDSTRINGEXACT: return FindItem(lb, wp, reinterpret_cast<LPCWSTR>(lp), true);
    default: return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

// ---- Button ---------------------------------------------------------------------------------------------

struct ButtonRec {
    bool checked = false;
    bool pressed = false;   // the mouse went down on it and has not come up yet
};

DWORD TypeOf(const WindowRec* w) { return w->style & 0x0F; }
bool IsAutoRadio(HWND h) {
    WindowRec* w = PlatformWindow(h);
    return w && w->cls == PlatformFindClass(u"BUTTON") && TypeOf(w) == BS_AUTORADIOBUTTON;
}

void SetCheck(WindowRec* w, bool checked) {
    auto* b = static_cast<ButtonRec*>(w->data);
    if (!b || b->checked == checked) return;
    b->checked = checked;
    InvalidateRect(w, nullptr, TRUE);
    NotifyWinEvent(EVENT_OBJECT_STATECHANGE, w, OBJID_CLIENT, CHILDID_SELF);
}

// A group runs from a control with WS_GROUP up to the next one; the first control starts one anyway.
void CheckInGroup(WindowRec* w) {
    WindowRec* parent = PlatformWindow(w->parent);
    if (!parent) return;
    const std::vector<HWND>& c = parent->children;
    auto at = size_t(std::find(c.begin(), c.end(), w) - c.begin());
    size_t first = at, end = at + 1;
    while (first > 0 && !(c[first]->style & WS_GROUP)) --first;
    while (end < c.size() && !(c[end]->style & WS_GROUP)) ++end;
    for (size_t i = first; i < end; ++i)
        if (c[i] != w && IsAutoRadio(c[i])) SetCheck(c[i], false);
    SetCheck(w, true);
}

void Click(WindowRec* w) {
    if (TypeOf(w) == BS_AUTORADIOBUTTON) CheckInGroup(w);
    Notify(w, BN_CLICKED);
}

void PaintRadio(WindowRec* w, const ButtonRec* b, HDC dc, const RECT& client) {
    QImage* image = PlatformDcImage(dc);
    int d = std::min(13, int(client.bottom) - 2);
    int top = (client.bottom - d) / 2;
    if (image && d > 0) {
        QPainter& p = PlatformPainter(image);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(PlatformColour(FrameColour()));
        p.setBrush(PlatformColour(WindowColour()));
        const qreal left = Mirrored(w) ? client.right - d - 1 : 1;
        p.drawEllipse(QRectF(left + 0.5, top + 0.5, d - 1, d - 1));
        if (b->checked) {
            p.setPen(Qt::NoPen);
            p.setBrush(PlatformColour(TextColour()));
            p.drawEllipse(QRectF(left + d * 0.3, top + d * 0.3, d * 0.4, d * 0.4));
        }
        p.restore();
    }
    // Mirrored: the circle at the right, the text to its left.
    const bool mirrored = Mirrored(w);
    RECT text =
        mirrored ? RECT{0, 0, client.right - d - 5, client.bottom} : RECT{d + 5, 0, client.right, client.bottom};
    const UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (mirrored ? DT_RIGHT | DT_RTLREADING : 0);
    DrawTextW(dc, w->caption.c_str(), int(w->caption.size()), &text, format);
    if (GetFocus() == w && !w->caption.empty()) {
        RECT size = text;
        DrawTextW(dc, w->caption.c_str(), int(w->caption.size()), &size, format | DT_CALCRECT);
        const int cx = size.right - size.left, cy = size.bottom - size.top;
        const int left = mirrored ? text.right - cx : text.left;
        int y = (client.bottom + cy) / 2;
        Fill(dc, RECT{left, std::min(y, int(client.bottom) - 1), left + cx, std::min(y + 1, int(client.bottom))},
             HighlightColour());
    }
}

void PaintPush(WindowRec* w, const ButtonRec* b, HDC dc, const RECT& client) {
    Fill(dc, client, b->pressed ? ButtonPressed() : ButtonFace());
    bool strong = GetFocus() == w || TypeOf(w) == BS_DEFPUSHBUTTON;
    Frame(dc, client, strong ? HighlightColour() : FrameColour());
    RECT text = client;
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawTextW(dc, w->caption.c_str(), int(w->caption.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX | ReadingOrder(w));
}

// The parent draws an owner-drawn button, in the button's DC with the button's font selected.
void PaintOwnerDrawn(WindowRec* w, const ButtonRec* b, HDC dc, const RECT& client) {
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = UINT(w->id);
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = (b->pressed ? ODS_SELECTED : 0) | (GetFocus() == w ? ODS_FOCUS : 0);
    item.hwndItem = w;
    item.hDC = dc;
    item.rcItem = client;
    SendMessageW(w->parent, WM_DRAWITEM, WPARAM(w->id), reinterpret_cast<LPARAM>(&item));
}

void PaintButton(WindowRec* w, const ButtonRec* b, HDC dc) {
    RECT client{};
    GetClientRect(w, &client);
    HGDIOBJ oldFont = SelectObject(dc, FontOf(w));
    if (TypeOf(w) == BS_OWNERDRAW) {
        PaintOwnerDrawn(w, b, dc, client);
    } else {
        int oldMode = SetBkMode(dc, TRANSPARENT);
        COLORREF oldColour = SetTextColor(dc, TextColour());
        if (TypeOf(w) == BS_AUTORADIOBUTTON) {
            Fill(dc, client, WindowColour());
            PaintRadio(w, b, dc, client);
        } else {
            PaintPush(w, b, dc, client);
        }
        SetTextColor(dc, oldColour);
        SetBkMode(dc, oldMode);
    }
    SelectObject(dc, oldFont);
}

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    WindowRec* w = PlatformWindow(hwnd);
    if (!w) return 0;
    if (msg == WM_CREATE) {
        w->data = new ButtonRec;
        return 0;
    }
    auto* b = static_cast<ButtonRec*>(w->data);
    if (!b) return DefWindowProcW(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_DESTROY:
        delete b;
        w->data = nullptr;
        return 0;
    case WM_SETFONT: SetControlFont(w, wp, lp); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        PaintButton(w, b, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        SetFocus(hwnd);
        b->pressed = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_LBUTTONUP: {
        if (!b->pressed) return 0;
        b->pressed = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        RECT client{};
        GetClientRect(hwnd, &client);
        int x = SHORT(LOWORD(lp)), y = SHORT(HIWORD(lp));
        if (x >= 0 && y >= 0 && x < client.right && y < client.bottom) Click(w);
        return 0;
    }
    case WM_KEYDOWN:
        if (wp == VK_SPACE) Click(w);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_GETOBJECT: {
        ACCELEMENT& self = reinterpret_cast<ACCINFO*>(lp)->self;
        self.role = TypeOf(w) == BS_AUTORADIOBUTTON ? ROLE_SYSTEM_RADIOBUTTON : ROLE_SYSTEM_PUSHBUTTON;
        self.name = w->caption;
        self.state = STATE_SYSTEM_FOCUSABLE | (GetFocus() == w ? STATE_SYSTEM_FOCUSED : 0) |
                     (b->checked ? STATE_SYSTEM_CHECKED : 0);
        return TRUE;
    }
    case BM_GETCHECK: return b->checked ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK: SetCheck(w, wp == BST_CHECKED); return 0;
    default: return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

// ---- Static ---------------------------------------------------------------------------------------------

struct StaticRec {
    HBITMAP bitmap = nullptr;   // SS_BITMAP: loaded from the resources at creation, owned
};

bool IsPicture(const WindowRec* w) { return (w->style & 0x1F) == SS_BITMAP; }

void PaintStatic(WindowRec* w, const StaticRec* s, HDC dc) {
    RECT client{};
    GetClientRect(w, &client);
    Fill(dc, client, WindowColour());
    if (IsPicture(w)) {
        int size[2] = {0, 0};
        if (!s->bitmap || !GetObjectW(s->bitmap, sizeof size, size)) return;
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, s->bitmap);
        StretchBlt(dc, 0, 0, size[0], size[1], memory, 0, 0, size[0], size[1], SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
        return;
    }
    HGDIOBJ oldFont = SelectObject(dc, FontOf(w));
    if ((w->style & 0x1F) == SS_OWNERDRAW) {
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_STATIC;
        item.CtlID = UINT(w->id);
        item.itemAction = ODA_DRAWENTIRE;
        item.hwndItem = w;
        item.hDC = dc;
        item.rcItem = client;
        SendMessageW(w->parent, WM_DRAWITEM, WPARAM(w->id), reinterpret_cast<LPARAM>(&item));
        SelectObject(dc, oldFont);
        return;
    }
    // Mirrored, left and right trade places.
    const DWORD kind = w->style & 0x1F;
    UINT align = kind == SS_CENTER ? DT_CENTER : (kind == SS_RIGHT) != Mirrored(w) ? DT_RIGHT : 0;
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColour = SetTextColor(dc, TextColour());
    DrawTextW(dc, w->caption.c_str(), int(w->caption.size()), &client,
              DT_SINGLELINE | DT_NOPREFIX | align | ReadingOrder(w));
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    WindowRec* w = PlatformWindow(hwnd);
    if (!w) return 0;
    if (msg == WM_CREATE) {
        auto* s = new StaticRec;
        w->data = s;
        // A label or picture takes no clicks and no focus: a tap on it reaches the dialog under it.
        w->widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        w->widget->setFocusPolicy(Qt::NoFocus);
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
        auto* name = static_cast<LPCWSTR>(cs->lpCreateParams);
        if (IsPicture(w) && name && IS_INTRESOURCE(name)) s->bitmap = LoadBitmapW(cs->hInstance, name);
        int size[2] = {0, 0};
        if (s->bitmap && GetObjectW(s->bitmap, sizeof size, size))
            SetWindowPos(hwnd, nullptr, 0, 0, size[0], size[1], SWP_NOMOVE | SWP_NOZORDER);
        return 0;
    }
    auto* s = static_cast<StaticRec*>(w->data);
    if (!s) return DefWindowProcW(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_DESTROY:
        if (s->bitmap) DeleteObject(s->bitmap);
        delete s;
        w->data = nullptr;
        return 0;
    case WM_SETFONT: SetControlFont(w, wp, lp); return 0;
    case WM_GETOBJECT: {
        // A label, or a picture named by its text. The text of one its dialog draws is the dialog's data
        // (a preview's letters in stored order), not words to read.
        ACCELEMENT& self = reinterpret_cast<ACCINFO*>(lp)->self;
        const DWORD type = w->style & 0x1F;
        self.role = type == SS_BITMAP || type == SS_OWNERDRAW ? ROLE_SYSTEM_GRAPHIC : ROLE_SYSTEM_STATICTEXT;
        if (type != SS_OWNERDRAW) self.name = w->caption;
        return TRUE;
    }
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        PaintStatic(w, s, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default: return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

}   // namespace

void RegisterStandardControls() {
    RegisterControlClass(u"LISTBOX", ListBoxProc, CS_DBLCLKS);
    RegisterControlClass(u"BUTTON", ButtonProc, 0);
    RegisterControlClass(u"STATIC", StaticProc, 0);
    RegisterEditClass();
    RegisterBidiEditClass();
}
