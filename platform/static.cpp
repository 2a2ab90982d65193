// Statics: text and pictures (SS_BITMAP), which take no clicks and no focus.
#include <QPainter>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>
#include "platform/controlkit.h"

namespace controlkit {
namespace {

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

}   // namespace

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

}   // namespace controlkit
