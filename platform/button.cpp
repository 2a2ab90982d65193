// Buttons: push, automatic radio and owner-drawn, drawn in the system colours.
#include <QPainter>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>
#include "platform/controlkit.h"

namespace controlkit {
namespace {

// A colour part of the way from `from` to `to` (0..100), for shades the system colours do not name.
COLORREF Blend(COLORREF from, COLORREF to, int percent) {
    // Integer steps truncate toward zero: from 240 to 0 at 6 percent gives 240 + (-1440 / 100) =
    // 240 - 14 = 226.
    auto mix = [percent](int a, int b) { return BYTE(a + (b - a) * percent / 100); };
    return RGB(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)),
               mix(GetBValue(from), GetBValue(to)));
}
// A push button stands a little off the dialog's face towards its text, in light colours and at night;
// pressed, it leans towards the highlight.
COLORREF ButtonFace() { return Blend(GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNTEXT), 6); }
// A pressed push button is its face 15 percent of the way towards the highlight colour, so it
// darkens or lightens with the theme.
COLORREF ButtonPressed() { return Blend(GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_HIGHLIGHT), 15); }

// Per-button state kept in the window's data: made at WM_CREATE and deleted at WM_DESTROY.
struct ButtonRec {
    bool checked = false;
    bool pressed = false;   // the mouse went down on it and has not come up yet
};

// The type is the low four bits of the style. Any type that is not owner-drawn or an automatic
// radio paints as a push button.
DWORD TypeOf(const WindowRec* w) { return w->style & 0x0F; }
bool IsAutoRadio(HWND h) {
    WindowRec* w = PlatformWindow(h);
    // The class is checked as well as the type, so a sibling of another class whose style shares
    // the low bits is never unchecked.
    return w && w->cls == PlatformFindClass(u"BUTTON") && TypeOf(w) == BS_AUTORADIOBUTTON;
}

void SetCheck(WindowRec* w, bool checked) {
    auto* b = static_cast<ButtonRec*>(w->data);
    // A button with no data, or one already in the asked state, gets no repaint and no
    // state-change event.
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
    // The loop bounds below are indexes into the parent's child list, in creation order.
    auto at = size_t(std::find(c.begin(), c.end(), w) - c.begin());
    size_t first = at, end = at + 1;
    while (first > 0 && !(c[first]->style & WS_GROUP)) --first;
    while (end < c.size() && !(c[end]->style & WS_GROUP)) ++end;
    for (size_t i = first; i < end; ++i)
        if (c[i] != w && IsAutoRadio(c[i])) SetCheck(c[i], false);
    SetCheck(w, true);
}

void Click(WindowRec* w) {
    // The group is settled before BN_CLICKED, so the parent already reads the new check state when
    // it is notified.
    if (TypeOf(w) == BS_AUTORADIOBUTTON) CheckInGroup(w);
    Notify(w, BN_CLICKED);
}

void PaintRadio(WindowRec* w, const ButtonRec* b, HDC dc, const RECT& client) {
    QImage* image = PlatformDcImage(dc);
    // The circle's diameter is at most 13 and at most the client height less 2. A 20-pixel-high
    // client gives d = 13 and top = 3.
    int d = std::min(13, int(client.bottom) - 2);
    int top = (client.bottom - d) / 2;
    if (image && d > 0) {
        QPainter& p = PlatformPainter(image);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(PlatformColour(FrameColour()));
        p.setBrush(PlatformColour(WindowColour()));
        const qreal left = Mirrored(w) ? client.right - d - 1 : 1;
        // The half-pixel offset puts the antialiased outline on pixel centres. The checked dot is
        // 40 percent of the circle, centred inside it.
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
        // The focus mark is a one-pixel line under the text, which is vertically centred. It is
        // clamped to the client's last row when the text fills the height.
        int y = (client.bottom + cy) / 2;
        Fill(dc, RECT{left, std::min(y, int(client.bottom) - 1), left + cx, std::min(y + 1, int(client.bottom))},
             HighlightColour());
    }
}

void PaintPush(WindowRec* w, const ButtonRec* b, HDC dc, const RECT& client) {
    Fill(dc, client, b->pressed ? ButtonPressed() : ButtonFace());
    // The default button is framed in the highlight colour even without focus, as the focused
    // button is.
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
    // The parent learns pressed and focus only through these flags; no other state is passed.
    item.itemState = (b->pressed ? ODS_SELECTED : 0) | (GetFocus() == w ? ODS_FOCUS : 0);
    item.hwndItem = w;
    item.hDC = dc;
    item.rcItem = client;
    SendMessageW(w->parent, WM_DRAWITEM, WPARAM(w->id), reinterpret_cast<LPARAM>(&item));
}

void PaintButton(WindowRec* w, const ButtonRec* b, HDC dc) {
    RECT client{};
    GetClientRect(w, &client);
    // The font, background mode and text colour are put back afterwards, leaving the DC as
    // BeginPaint gave it. The owner-drawn path changes only the font here.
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

}   // namespace

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    WindowRec* w = PlatformWindow(hwnd);
    if (!w) return 0;
    if (msg == WM_CREATE) {
        w->data = new ButtonRec;
        return 0;
    }
    auto* b = static_cast<ButtonRec*>(w->data);
    // Messages that arrive before WM_CREATE or after WM_DESTROY find no data and go to the default
    // procedure.
    if (!b) return DefWindowProcW(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_DESTROY:
        delete b;
        w->data = nullptr;
        return 0;
    case WM_SETFONT: SetControlFont(w, wp, lp); return 0;
    // Each painting path covers the whole client itself, or leaves it to the parent, so erasing
    // first would only flicker.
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
        // A release without a press on this button, for example a drag that began elsewhere, does
        // nothing.
        if (!b->pressed) return 0;
        b->pressed = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        RECT client{};
        GetClientRect(hwnd, &client);
        // Sign-extending through SHORT makes a release left of or above the button negative, so it
        // does not click.
        int x = SHORT(LOWORD(lp)), y = SHORT(HIWORD(lp));
        if (x >= 0 && y >= 0 && x < client.right && y < client.bottom) Click(w);
        return 0;
    }
    case WM_KEYDOWN:
        // Space clicks at once on key down, without showing the pressed face.
        if (wp == VK_SPACE) Click(w);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_GETOBJECT: {
        ACCELEMENT& self = reinterpret_cast<ACCINFO*>(lp)->self;
        // Owner-drawn and default buttons are reported as push buttons.
        self.role = TypeOf(w) == BS_AUTORADIOBUTTON ? ROLE_SYSTEM_RADIOBUTTON : ROLE_SYSTEM_PUSHBUTTON;
        self.name = w->caption;
        self.state = STATE_SYSTEM_FOCUSABLE | (GetFocus() == w ? STATE_SYSTEM_FOCUSED : 0) |
                     (b->checked ? STATE_SYSTEM_CHECKED : 0);
        return TRUE;
    }
    case BM_GETCHECK: return b->checked ? BST_CHECKED : BST_UNCHECKED;
    // Any value other than BST_CHECKED unchecks. Unlike a click, this leaves the rest of the group
    // unchanged.
    case BM_SETCHECK: SetCheck(w, wp == BST_CHECKED); return 0;
    default: return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

}   // namespace controlkit
