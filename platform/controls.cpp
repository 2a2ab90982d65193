// The standard controls' shared pieces and their registration; each control has a file of its own.
#include <QPainter>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>
#include "platform/controlkit.h"

namespace controlkit {

COLORREF WindowColour() { return GetSysColor(COLOR_WINDOW); }
COLORREF TextColour() { return GetSysColor(COLOR_WINDOWTEXT); }
COLORREF FrameColour() { return GetSysColor(COLOR_WINDOWFRAME); }
COLORREF HighlightColour() { return GetSysColor(COLOR_HIGHLIGHT); }
COLORREF HighlightTextColour() { return GetSysColor(COLOR_HIGHLIGHTTEXT); }

// The MIRRORED flag comes from WS_EX_LAYOUTRTL alone; ReadingOrder turns it into DT_RTLREADING for
// text calls, or 0 when not mirrored.
bool Mirrored(const WindowRec* w) { return (w->exStyle & WS_EX_LAYOUTRTL) != 0; }
UINT ReadingOrder(const WindowRec* w) { return Mirrored(w) ? DT_RTLREADING : 0; }

// The low word carries the control's id and the high word the code, with the control's handle as
// lParam; an unknown window or one without a parent sends nothing.
void Notify(HWND control, UINT code) {
    WindowRec* w = PlatformWindow(control);
    if (!w || !w->parent) return;
    SendMessageW(w->parent, WM_COMMAND, MAKEWPARAM(WORD(w->id), WORD(code)), reinterpret_cast<LPARAM>(control));
}

// A control never given a font through WM_SETFONT, or given a null one, draws with the platform
// default.
HFONT FontOf(WindowRec* w) { return w->font ? w->font : PlatformDefaultFont(); }

std::u16string Units(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }
QString ToQ(const std::u16string& s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }

void Fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// The null brush leaves the inside unpainted, so only the outline is drawn; the old objects go
// back before the pen is deleted.
void Frame(HDC dc, const RECT& r, COLORREF colour) {
    HPEN pen = CreatePen(PS_SOLID, 0, colour);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

// The result is at least 1, even if the metrics come back as zero.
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
    // A nonzero lp is the redraw request of WM_SETFONT; with 0 the new font shows at the next
    // paint.
    if (lp) InvalidateRect(w, nullptr, TRUE);
}

void RegisterControlClass(LPCWSTR name, WNDPROC proc, UINT style) {
    // A name already registered returns here, so later calls change nothing.
    if (PlatformFindClass(name)) return;
    WNDCLASSW wc{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

}   // namespace controlkit

void RegisterStandardControls() {
    // CS_DBLCLKS lets the list box receive double clicks.
    controlkit::RegisterControlClass(u"LISTBOX", controlkit::ListBoxProc, CS_DBLCLKS);
    controlkit::RegisterControlClass(u"BUTTON", controlkit::ButtonProc, 0);
    controlkit::RegisterControlClass(u"STATIC", controlkit::StaticProc, 0);
    RegisterEditClass();
    RegisterBidiEditClass();
}
