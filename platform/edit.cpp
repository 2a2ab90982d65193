// The EDIT control. Its text is right-to-left text in stored order (leftmost glyph first, as the book's
// text), drawn through the platform's unshaped text path: units left to right as stored, no bidi
// reordering. Typing follows reading order, which runs leftwards: a typed character goes in at the
// caret and the caret stays to its left, Backspace removes the character right of the caret (the one
// typed last), Delete the one to its left, Home goes to the right end and End to the left end. The
// clipboard takes and gives text in reading order.
#include "platform/edit.h"
#include "platform/selection.h"
#include <algorithm>
#include <string>
#include <vector>
#include "platform/bridge.h"
#include "platform/controlrecs.h"

namespace {

constexpr int kDefaultLimit = 30000;
constexpr int kMargin = 2;   // between the border and the text

struct EditRec {
    int limit = kDefaultLimit;
    int (*weight)(WCHAR) = nullptr;   // what each unit takes of the limit; 1 each without it
    TextSelection sel;
    int scrollX = 0;     // one line: pixels of the text scrolled out at the left
    int firstLine = 0;   // several lines: the first line shown
    bool dragging = false;
};

struct EditLine {
    int begin = 0;
    int end = 0;
    std::vector<int> extent;   // extent[i]: width of the units begin .. begin + i
    int x = 0;                 // left of the line's first unit in client pixels
    int y = 0;                 // top of the line
};

struct EditLayout {
    std::vector<EditLine> lines;
    int lineHeight = 0;
};

EditRec* Edit(HWND w) {
    WindowRec* rec = PlatformWindow(w);
    return rec ? static_cast<EditRec*>(rec->data) : nullptr;
}
std::u16string& Text(HWND w) { return PlatformWindow(w)->caption; }
bool Multiline(HWND w) { return PlatformWindow(w)->style & ES_MULTILINE; }

int Inset(HWND w) { return (PlatformWindow(w)->style & WS_BORDER ? 1 : 0) + kMargin; }

int SelectionStart(const EditRec* e) { return SelectionStart(e->sel); }
int SelectionEnd(const EditRec* e) { return SelectionEnd(e->sel); }
void ClampSelection(HWND w, EditRec* e) { ClampSelection(e->sel, int(Text(w).size())); }

std::vector<int> Extents(HDC dc, const char16_t* units, int n) {
    std::vector<int> extent(n + 1, 0);
    if (n > 0) {
        SIZE size{};
        GetTextExtentExPointW(dc, reinterpret_cast<LPCWSTR>(units), n, 0, nullptr, extent.data() + 1, &size);
    }
    return extent;
}

// Lines of a paragraph [begin, end) for a box `avail` pixels wide. Right-to-left text is broken from its
// end: the first line holds the rightmost units, as far as they fit, broken after a space when one is there.
void BreakParagraph(HDC dc, const std::u16string& text, int begin, int end, int avail, std::vector<EditLine>& out) {
    std::vector<int> extent = Extents(dc, text.data() + begin, end - begin);
    if (begin == end) {
        out.push_back({begin, end, {0}, 0, 0});
        return;
    }
    int right = end;
    while (right > begin) {
        int left = right - 1;
        while (left > begin && extent[right - begin] - extent[left - 1 - begin] <= avail) --left;
        if (left > begin) {
            for (int k = left; k < right; ++k)
                if (text[k - 1] == u' ') {   // start the line just after a space
                    left = k;
                    break;
                }
        }
        EditLine line{left, right, {}, 0, 0};
        for (int i = left; i <= right; ++i) line.extent.push_back(extent[i - begin] - extent[left - begin]);
        out.push_back(std::move(line));
        right = left;
        while (right > begin && text[right - 1] == u' ') --right;   // the spaces at the break
    }
}

EditLayout LayOut(HWND w, HDC dc) {
    EditLayout layout;
    const std::u16string& text = Text(w);
    RECT client{};
    GetClientRect(w, &client);
    const int inset = Inset(w);
    const int avail = std::max(1, int(client.right) - 2 * inset);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    layout.lineHeight = std::max(1, int(tm.tmHeight));
    if (Multiline(w)) {
        int begin = 0;
        for (;;) {
            size_t stop = text.find(u'\n', size_t(begin));
            int end = stop == std::u16string::npos ? int(text.size()) : int(stop);
            int paragraphEnd = end > begin && text[end - 1] == u'\r' ? end - 1 : end;
            BreakParagraph(dc, text, begin, paragraphEnd, avail, layout.lines);
            if (stop == std::u16string::npos) break;
            begin = end + 1;
        }
    } else {
        layout.lines.push_back({0, int(text.size()), Extents(dc, text.data(), int(text.size())), 0, 0});
    }
    const DWORD align = PlatformWindow(w)->style & (ES_RIGHT | ES_CENTER);
    EditRec* e = Edit(w);
    const int top = Multiline(w) ? inset : (int(client.bottom) - layout.lineHeight) / 2;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        EditLine& line = layout.lines[i];
        const int width = line.extent.back();
        int x = inset;
        if (!Multiline(w) && width > avail) x = inset - e->scrollX;
        else if (align & ES_RIGHT) x = inset + avail - width;
        else if (align & ES_CENTER) x = inset + (avail - width) / 2;
        line.x = x;
        line.y = top + (int(i) - e->firstLine) * layout.lineHeight;
    }
    return layout;
}

// The line that shows a caret position: at a break the position belongs to the upper line's left end.
int LineOf(const EditLayout& layout, int position) {
    for (size_t i = 0; i < layout.lines.size(); ++i)
        if (position >= layout.lines[i].begin && position <= layout.lines[i].end) return int(i);
    return int(layout.lines.size()) - 1;
}

int CaretX(const EditLayout& layout, int position) {
    const EditLine& line = layout.lines[LineOf(layout, position)];
    return line.x + line.extent[std::clamp(position - line.begin, 0, line.end - line.begin)];
}

// The position nearest to x on a line.
int PositionAtX(const EditLine& line, int x) {
    int best = line.begin;
    int bestDistance = INT32_MAX;
    for (int i = line.begin; i <= line.end; ++i) {
        const int distance = std::abs(line.x + line.extent[i - line.begin] - x);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

HGDIOBJ SelectEditFont(HWND w, HDC dc) {
    HFONT font = PlatformWindow(w)->font;
    return font ? SelectObject(dc, font) : nullptr;
}

// Scrolls so that the caret can be seen.
void ShowCaret(HWND w) {
    EditRec* e = Edit(w);
    ClampSelection(w, e);
    HDC dc = GetDC(w);
    HGDIOBJ old = SelectEditFont(w, dc);
    RECT client{};
    GetClientRect(w, &client);
    const int inset = Inset(w);
    if (Multiline(w)) {
        EditLayout layout = LayOut(w, dc);
        const int visible = std::max(1, (int(client.bottom) - 2 * inset) / layout.lineHeight);
        const int line = LineOf(layout, e->sel.caret);
        if (line < e->firstLine) e->firstLine = line;
        if (line >= e->firstLine + visible) e->firstLine = line - visible + 1;
    } else {
        const std::u16string& text = Text(w);
        std::vector<int> extent = Extents(dc, text.data(), int(text.size()));
        const int avail = std::max(1, int(client.right) - 2 * inset);
        const int width = extent.back();
        if (width <= avail) {
            e->scrollX = 0;
        } else {
            const int at = extent[e->sel.caret];
            if (at - e->scrollX < 0) e->scrollX = at;
            if (at - e->scrollX > avail) e->scrollX = at - avail;
            e->scrollX = std::clamp(e->scrollX, 0, width - avail);
        }
    }
    if (old) SelectObject(dc, old);
    ReleaseDC(w, dc);
    InvalidateRect(w, nullptr, FALSE);
}

void Notify(HWND w, UINT code) {
    HWND parent = GetParent(w);
    if (parent) SendMessageW(parent, WM_COMMAND, MAKEWPARAM(WORD(PlatformWindow(w)->id), WORD(code)), LPARAM(w));
}

int Weight(const EditRec* e, const char16_t* units, int n) {
    if (!e->weight) return n;
    int total = 0;
    for (int i = 0; i < n; ++i) total += e->weight(units[i]);
    return total;
}

// Replaces the selection by `units`, cut to what the limit leaves room for. Returns the units inserted.
int ReplaceSelection(HWND w, const char16_t* units, int n) {
    EditRec* e = Edit(w);
    ClampSelection(w, e);
    std::u16string& text = Text(w);
    const int start = SelectionStart(e);
    const int end = SelectionEnd(e);
    const int kept = int(text.size()) - (end - start);
    int room = std::max(
        0, e->limit - (Weight(e, text.data(), int(text.size())) - Weight(e, text.data() + start, end - start)));
    int fits = 0;   // the units that fit, from the first
    while (fits < n && kept + fits < kDefaultLimit) {
        const int w1 = Weight(e, units + fits, 1);
        if (w1 > room) break;
        room -= w1;
        ++fits;
    }
    n = fits;
    if (n == 0 && start == end) return 0;
    text.replace(size_t(start), size_t(end - start), units, size_t(n));
    e->sel.anchor = e->sel.caret = start + n;
    return n;
}

// Text scrolled past the sides is not clipped by the drawing: the margins are painted over it, then the border.
void PaintFrame(HWND w, HDC dc, const RECT& client, const RECT& inside) {
    HBRUSH white = GetSysColorBrush(COLOR_WINDOW);
    const RECT strips[] = {{0, 0, client.right, inside.top},
                           {0, inside.bottom, client.right, client.bottom},
                           {0, 0, inside.left, client.bottom},
                           {inside.right, 0, client.right, client.bottom}};
    for (const RECT& strip : strips) FillRect(dc, &strip, white);
    if (!(PlatformWindow(w)->style & WS_BORDER)) return;
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 0, 0, client.right, client.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

void Paint(HWND w) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(w, &ps);
    EditRec* e = Edit(w);
    ClampSelection(w, e);
    HGDIOBJ oldFont = SelectEditFont(w, dc);
    RECT client{};
    GetClientRect(w, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    const EditLayout layout = LayOut(w, dc);
    const std::u16string& text = Text(w);
    const int selStart = SelectionStart(e);
    const int selEnd = SelectionEnd(e);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = GetTextColor(dc);
    HBRUSH selection = GetSysColorBrush(COLOR_HIGHLIGHT);
    const int inset = Inset(w);
    const RECT inside{inset, inset, client.right - inset, client.bottom - inset};
    for (const EditLine& line : layout.lines) {
        if (line.y + layout.lineHeight <= 0 || line.y >= client.bottom) continue;
        const LPCWSTR units = reinterpret_cast<LPCWSTR>(text.data());
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        ExtTextOutW(dc, line.x, line.y, 0, nullptr, units + line.begin, UINT(line.end - line.begin), nullptr);
        const int from = std::max(selStart, line.begin);
        const int to = std::min(selEnd, line.end);
        if (from < to) {
            const int left = line.x + line.extent[from - line.begin];
            const int right = line.x + line.extent[to - line.begin];
            RECT box{left, line.y, right, line.y + layout.lineHeight};
            FillRect(dc, &box, selection);
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            ExtTextOutW(dc, left, line.y, 0, nullptr, units + from, UINT(to - from), nullptr);
        }
    }
    PaintFrame(w, dc, client, inside);
    if (GetFocus() == w) {
        const EditLine& line = layout.lines[LineOf(layout, e->sel.caret)];
        const int x = std::clamp(CaretX(layout, e->sel.caret), inset, int(client.right) - inset - 1);
        RECT caret{x, std::max(line.y, inset), x + 1, std::min(line.y + layout.lineHeight, int(client.bottom) - inset)};
        FillRect(dc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    if (oldFont) SelectObject(dc, oldFont);
    EndPaint(w, &ps);
}

// A caret move by the keyboard; with Shift the selection follows it.
void MoveCaret(HWND w, int position, bool extend) {
    EditRec* e = Edit(w);
    MoveSelectionCaret(e->sel, position, int(Text(w).size()), extend);
    ShowCaret(w);
}

// Runs `with` on a layout measured in the control's font.
template <typename F>
auto WithLayout(HWND w, F with) {
    HDC dc = GetDC(w);
    HGDIOBJ old = SelectEditFont(w, dc);
    EditLayout layout = LayOut(w, dc);
    auto result = with(layout);
    if (old) SelectObject(dc, old);
    ReleaseDC(w, dc);
    return result;
}

void DeleteSelection(HWND w) {
    EditRec* e = Edit(w);
    ClampSelection(w, e);
    if (!HasSelection(e->sel) || (PlatformWindow(w)->style & ES_READONLY)) return;
    const int start = SelectionStart(e);
    ReplaceSelection(w, u"", 0);
    e->sel.anchor = e->sel.caret = start;
    ShowCaret(w);
    Notify(w, EN_CHANGE);
}

// Units typed one after the other, each to the left of the one before (the first replaces the
// selection); those past the limit are dropped, as typing drops them.
void TypeUnits(HWND w, const char16_t* units, int n) {
    if (PlatformWindow(w)->style & ES_READONLY) return;
    EditRec* e = Edit(w);
    bool changed = false;
    for (int i = 0; i < n; ++i) {
        if (units[i] < 0x20 || units[i] == 0x7F) continue;
        const int start = std::min(e->sel.anchor, e->sel.caret);
        if (ReplaceSelection(w, &units[i], 1) == 0) break;
        e->sel.anchor = e->sel.caret = start;
        changed = true;
    }
    if (!changed) return;
    ShowCaret(w);
    Notify(w, EN_CHANGE);
}

// The clipboard holds text in reading order, the box in stored order: copying reverses the selection,
// and pasting types the clipboard's first line as the keys would.
void Copy(HWND w) {
    EditRec* e = Edit(w);
    ClampSelection(w, e);
    if (!HasSelection(e->sel)) return;
    std::u16string units = Text(w).substr(size_t(SelectionStart(e)), size_t(SelectionEnd(e) - SelectionStart(e)));
    std::reverse(units.begin(), units.end());
    SetClipboardText(units.c_str());
}

void Paste(HWND w, bool primary = false) {
    auto get = primary ? GetPrimarySelectionText : GetClipboardText;
    std::u16string text(size_t(get(nullptr, 0)), u'\0');
    get(text.data(), int(text.size()) + 1);
    TypeUnits(w, text.data(), int(std::min(text.find_first_of(u"\r\n"), text.size())));
}

void KeyDown(HWND w, UINT key) {
    EditRec* e = Edit(w);
    ClampSelection(w, e);
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool readOnly = PlatformWindow(w)->style & ES_READONLY;
    const bool selected = HasSelection(e->sel);
    switch (key) {
    case VK_LEFT: MoveCaret(w, selected && !shift ? SelectionStart(e) : e->sel.caret - 1, shift); break;
    case VK_RIGHT: MoveCaret(w, selected && !shift ? SelectionEnd(e) : e->sel.caret + 1, shift); break;
    case VK_HOME:   // the start in reading order: the right end of the line
        MoveCaret(w, WithLayout(w, [&](const EditLayout& l) { return l.lines[LineOf(l, e->sel.caret)].end; }), shift);
        break;
    case VK_END:
        MoveCaret(w, WithLayout(w, [&](const EditLayout& l) { return l.lines[LineOf(l, e->sel.caret)].begin; }), shift);
        break;
    case VK_UP:
    case VK_DOWN:
        if (!Multiline(w)) break;
        MoveCaret(w,
                  WithLayout(w,
                             [&](const EditLayout& l) {
                                 const int line = LineOf(l, e->sel.caret) + (key == VK_UP ? -1 : 1);
                                 if (line < 0 || line >= int(l.lines.size())) return e->sel.caret;
                                 return PositionAtX(l.lines[line], CaretX(l, e->sel.caret));
                             }),
                  shift);
        break;
    case VK_BACK:
    case VK_DELETE: {
        if (readOnly) break;
        if (!selected) {
            // Backspace takes the unit typed last, right of the caret; Delete the one to its left.
            const int at = key == VK_BACK ? e->sel.caret : e->sel.caret - 1;
            if (at < 0 || at >= int(Text(w).size())) break;
            e->sel.anchor = at;
            e->sel.caret = at + 1;
        }
        DeleteSelection(w);
        break;
    }
    default: break;
    }
}

// Ctrl with a letter arrives as its control character.
void Character(HWND w, WCHAR unit) {
    switch (unit) {
    case 0x01: {   // Ctrl+A: all, the caret at the left end where reading ends
        EditRec* e = Edit(w);
        e->sel.anchor = int(Text(w).size());
        e->sel.caret = 0;
        ShowCaret(w);
        return;
    }
    case 0x03: SendMessageW(w, WM_COPY, 0, 0); return;
    case 0x16: SendMessageW(w, WM_PASTE, 0, 0); return;
    case 0x18: SendMessageW(w, WM_CUT, 0, 0); return;
    default: {
        const char16_t one = unit;
        TypeUnits(w, &one, 1);
    }
    }
}

int PositionAtPoint(HWND w, int x, int y) {
    return WithLayout(w, [&](const EditLayout& l) {
        int line = int(l.lines.size()) - 1;
        for (size_t i = 0; i < l.lines.size(); ++i)
            if (y < l.lines[i].y + l.lineHeight) {
                line = int(i);
                break;
            }
        return PositionAtX(l.lines[std::max(line, 0)], x);
    });
}

LRESULT HandleEdit(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    EditRec* e = Edit(w);
    switch (message) {
    case WM_CREATE: PlatformWindow(w)->data = new EditRec; return 0;
    case WM_DESTROY:
        delete e;
        PlatformWindow(w)->data = nullptr;
        return 0;
    default: break;
    }
    if (!e) return DefWindowProcW(w, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: Paint(w); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: ShowCaret(w); return 0;
    case WM_SETFONT:
        PlatformWindow(w)->font = HFONT(wParam);
        ShowCaret(w);
        if (lParam) InvalidateRect(w, nullptr, FALSE);
        return 0;
    case WM_GETFONT: return LRESULT(PlatformWindow(w)->font);
    case WM_SETTEXT: {
        const auto* units = reinterpret_cast<const char16_t*>(lParam);
        Text(w) = units ? units : u"";
        e->sel.anchor = e->sel.caret = 0;
        e->scrollX = 0;
        e->firstLine = 0;
        ShowCaret(w);
        return TRUE;
    }
    case WM_GETTEXT: {
        const std::u16string& text = Text(w);
        const int room = int(wParam);
        auto* out = reinterpret_cast<char16_t*>(lParam);
        if (room <= 0 || !out) return 0;
        const int n = std::min(room - 1, int(text.size()));
        std::copy_n(text.data(), n, out);
        out[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH: return LRESULT(Text(w).size());
    case EM_LIMITTEXT: e->limit = wParam == 0 ? kDefaultLimit : int(std::min<WPARAM>(wParam, INT32_MAX)); return 0;
    case EM_GETSEL: return GetSelectionMessage(e->sel, int(Text(w).size()), wParam, lParam);
    case EM_SETSEL: {
        SetSelectionMessage(e->sel, int(Text(w).size()), wParam, lParam);
        ShowCaret(w);
        return 0;
    }
    case EM_REPLACESEL: {
        const auto* units = reinterpret_cast<const char16_t*>(lParam);
        const std::u16string insert = units ? units : u"";
        if (ReplaceSelection(w, insert.data(), int(insert.size())) > 0 || !insert.empty()) Notify(w, EN_CHANGE);
        ShowCaret(w);
        return 0;
    }
    case WM_COPY: Copy(w); return 0;
    case WM_CUT:
        Copy(w);
        DeleteSelection(w);
        return 0;
    case WM_CLEAR: DeleteSelection(w); return 0;
    case WM_PASTE: Paste(w); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(w, nullptr, FALSE); return 0;
    case WM_KEYDOWN: KeyDown(w, UINT(wParam)); return 0;
    case WM_CHAR: Character(w, WCHAR(wParam)); return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(w);
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        MoveCaret(w, PositionAtPoint(w, SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam))), shift);
        e->dragging = true;
        return 0;
    }
    case WM_MBUTTONDOWN:   // the X habit: the primary selection is typed in where the middle button clicks
        SetFocus(w);
        if (PlatformWindow(w)->style & ES_READONLY) return 0;
        MoveCaret(w, PositionAtPoint(w, SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam))), false);
        Paste(w, true);
        return 0;
    case WM_MOUSEMOVE:
        if (e->dragging) MoveCaret(w, PositionAtPoint(w, SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam))), true);
        return 0;
    case WM_LBUTTONUP: e->dragging = false; return 0;
    default: return DefWindowProcW(w, message, wParam, lParam);
    }
}

// For a screen reader the text runs in reading order: the box's units reversed, the caret and the
// selection with them.
void Describe(HWND w, const EditRec* e, ACCINFO* info) {
    ACCELEMENT& self = info->self;
    const std::u16string& text = Text(w);
    const int n = int(text.size());
    self.role = ROLE_SYSTEM_TEXT;
    self.state = STATE_SYSTEM_FOCUSABLE | (GetFocus() == w ? STATE_SYSTEM_FOCUSED : 0) |
                 ((PlatformWindow(w)->style & ES_READONLY) ? STATE_SYSTEM_READONLY : 0);
    self.hasText = true;
    self.text.assign(text.rbegin(), text.rend());
    self.caret = n - std::clamp(e->sel.caret, 0, n);
    self.selectionStart = n - std::clamp(SelectionEnd(e), 0, n);
    self.selectionEnd = n - std::clamp(SelectionStart(e), 0, n);
}

// A screen reader hears of every change of the text, the caret or the selection.
LRESULT EditProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    const EditRec* e = Edit(w);
    if (message == WM_GETOBJECT && e) {
        Describe(w, e, reinterpret_cast<ACCINFO*>(lParam));
        return TRUE;
    }
    if (!e || message == WM_PAINT) return HandleEdit(w, message, wParam, lParam);
    const std::u16string text = Text(w);
    const int caret = e->sel.caret, anchor = e->sel.anchor;
    const LRESULT result = HandleEdit(w, message, wParam, lParam);
    if (!(e = Edit(w))) return result;
    if (Text(w) != text) NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, w, OBJID_CLIENT, CHILDID_SELF);
    if (e->sel.caret != caret || Text(w) != text)
        NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, w, OBJID_CARET, CHILDID_SELF);
    if (e->sel.anchor != anchor || e->sel.caret != caret)
        NotifyWinEvent(EVENT_OBJECT_TEXTSELECTIONCHANGED, w, OBJID_CLIENT, CHILDID_SELF);
    return result;
}

}   // namespace

void SetEditLimitWeight(HWND edit, int (*weight)(WCHAR unit)) {
    WindowRec* rec = PlatformWindow(edit);
    if (rec && rec->proc == EditProc && rec->data) static_cast<EditRec*>(rec->data)->weight = weight;
}

void RegisterEditClass() {
    if (PlatformFindClass(u"EDIT")) return;
    WNDCLASSW wc{};
    wc.lpfnWndProc = EditProc;
    wc.lpszClassName = u"EDIT";
    RegisterClassW(&wc);
}
