// The BIDIEDIT control. Unlike the EDIT control, whose units are shown as stored and typed leftwards,
// this box keeps its text in reading order and lets Qt's text layout order it for the eye, so "בראשית 3:5"
// shows the number to the left of the name and the digits left to right, and the arrows move the caret
// the way it looks. Positions (the selection, EM_GETSEL) count UTF-16 units of the reading order.
#include "platform/bidiedit.h"
#include "platform/selection.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include "platform/bridge.h"
#include "platform/controlrecs.h"

namespace {

constexpr int kDefaultLimit = 30000;
constexpr int kMargin = 2;   // between the border and the text
constexpr qreal kUnbounded = 1e6;

struct BidiEditRec {
    int limit = kDefaultLimit;
    TextSelection sel;
    int scroll = 0;   // pixels of a text wider than the box scrolled out at the left
    bool dragging = false;
};

// The text laid out on one line, and where that line sits in the client area.
struct BoxLine {
    std::unique_ptr<QTextLayout> layout;
    QTextLine line;
    qreal left = 0;   // client x of the line's left end
    qreal top = 0;
};

BidiEditRec* Rec(HWND w) {
    WindowRec* r = PlatformWindow(w);
    return r ? static_cast<BidiEditRec*>(r->data) : nullptr;
}
std::u16string& Text(HWND w) { return PlatformWindow(w)->caption; }
int Inset(HWND w) { return (PlatformWindow(w)->style & WS_BORDER ? 1 : 0) + kMargin; }
int SelectionStart(const BidiEditRec* e) { return SelectionStart(e->sel); }
int SelectionEnd(const BidiEditRec* e) { return SelectionEnd(e->sel); }
void Clamp(HWND w, BidiEditRec* e) { ClampSelection(e->sel, int(Text(w).size())); }

// The Qt font of the control's GDI font; the platform's default font when it has none.
QFont FontOf(HWND w) {
    HFONT font = PlatformWindow(w)->font ? PlatformWindow(w)->font : PlatformDefaultFont();
    QFont f;
    if (font && font->font.raw.isValid()) {
        f = QFont(font->font.raw.familyName());
        f.setPixelSize(std::max(1, font->font.pixelSize));
        f.setWeight(
            QFont::Weight(std::clamp<int>(font->font.lf.lfWeight ? font->font.lf.lfWeight : FW_NORMAL, 1, 1000)));
    }
    return f;
}

// Right to left unless the first letter with a direction of its own is a left-to-right one: a box for
// Hebrew, which also takes "Gen 3:5" as a person reads it.
Qt::LayoutDirection DirectionOf(const std::u16string& text) {
    for (char16_t u : text) {
        switch (QChar(u).direction()) {
        case QChar::DirL: return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL: return Qt::RightToLeft;
        default: break;
        }
    }
    return Qt::RightToLeft;
}

BoxLine LayOut(HWND w) {
    BoxLine box;
    const std::u16string& text = Text(w);
    const Qt::LayoutDirection direction = DirectionOf(text);
    box.layout = std::make_unique<QTextLayout>(QString::fromStdU16String(text), FontOf(w));
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);   // the line starts at 0 whatever its direction
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::NoWrap);
    box.layout->setTextOption(option);
    box.layout->setCursorMoveStyle(Qt::VisualMoveStyle);
    box.layout->beginLayout();
    box.line = box.layout->createLine();
    if (box.line.isValid()) box.line.setLineWidth(kUnbounded);
    box.layout->endLayout();
    if (!box.line.isValid()) return box;

    RECT client{};
    GetClientRect(w, &client);
    const int inset = Inset(w);
    const qreal avail = std::max(1, int(client.right) - 2 * inset);
    const qreal width = box.line.naturalTextWidth();
    BidiEditRec* e = Rec(w);
    if (width <= avail) {
        e->scroll = 0;
        box.left = inset + (direction == Qt::RightToLeft ? avail - width : 0);
    } else {
        // Scrolled just enough that the caret can be seen.
        const qreal at = box.line.cursorToX(e->sel.caret);
        if (at - e->scroll < 0) e->scroll = int(at);
        if (at - e->scroll > avail - 1) e->scroll = int(at - avail + 1);
        e->scroll = std::clamp(e->scroll, 0, int(width - avail + 1));
        box.left = inset - e->scroll;
    }
    box.top = (client.bottom - box.line.height()) / 2;
    return box;
}

void Notify(HWND w, UINT code) {
    if (HWND parent = GetParent(w))
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(WORD(PlatformWindow(w)->id), WORD(code)), LPARAM(w));
}

void Changed(HWND w) {
    InvalidateRect(w, nullptr, FALSE);
    Notify(w, EN_CHANGE);
}

// Replaces the selection by units, cut to what the limit leaves room for; the caret follows them.
bool Replace(HWND w, const std::u16string& units) {
    BidiEditRec* e = Rec(w);
    Clamp(w, e);
    std::u16string& text = Text(w);
    const int start = SelectionStart(e), end = SelectionEnd(e);
    const int room = std::max(0, e->limit - (int(text.size()) - (end - start)));
    std::u16string insert = units.substr(0, size_t(room));
    if (insert.empty() && start == end) return false;
    text.replace(size_t(start), size_t(end - start), insert);
    e->sel.anchor = e->sel.caret = start + int(insert.size());
    return true;
}

void Type(HWND w, const std::u16string& units) {
    if (PlatformWindow(w)->style & ES_READONLY) return;
    std::u16string printable;
    for (char16_t u : units)
        if (u >= 0x20 && u != 0x7F) printable += u;
    if (!printable.empty() && Replace(w, printable)) Changed(w);
}

void DeleteSelection(HWND w) {
    BidiEditRec* e = Rec(w);
    if (!HasSelection(e->sel) || (PlatformWindow(w)->style & ES_READONLY)) return;
    Replace(w, u"");
    Changed(w);
}

void Copy(HWND w) {
    BidiEditRec* e = Rec(w);
    Clamp(w, e);
    if (!HasSelection(e->sel)) return;
    const std::u16string part = Text(w).substr(size_t(SelectionStart(e)), size_t(SelectionEnd(e) - SelectionStart(e)));
    QGuiApplication::clipboard()->setText(QString::fromStdU16String(part));
}

void Paste(HWND w, QClipboard::Mode mode = QClipboard::Clipboard) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (mode == QClipboard::Selection && !clipboard->supportsSelection()) return;
    const std::u16string text = clipboard->text(mode).toStdU16String();
    Type(w, text.substr(0, std::min(text.find_first_of(u"\r\n"), text.size())));
}

void MoveCaret(HWND w, int position, bool extend) {
    BidiEditRec* e = Rec(w);
    MoveSelectionCaret(e->sel, position, int(Text(w).size()), extend);
    InvalidateRect(w, nullptr, FALSE);
}

void KeyDown(HWND w, UINT key) {
    BidiEditRec* e = Rec(w);
    Clamp(w, e);
    const bool shift = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
    const bool selected = HasSelection(e->sel);
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT: {
        BoxLine box = LayOut(w);
        if (selected && !shift) {
            // A selection collapses to its end on the side of the arrow.
            const qreal a = box.line.cursorToX(SelectionStart(e)), b = box.line.cursorToX(SelectionEnd(e));
            const bool startIsLeft = a <= b;
            const bool toLeft = key == VK_LEFT;
            MoveCaret(w, toLeft == startIsLeft ? SelectionStart(e) : SelectionEnd(e), false);
        } else {
            MoveCaret(w,
                      key == VK_LEFT ? box.layout->leftCursorPosition(e->sel.caret)
                                     : box.layout->rightCursorPosition(e->sel.caret),
                      shift);
        }
        break;
    }
    case VK_HOME: MoveCaret(w, 0, shift); break;   // where reading starts, whichever side that is
    case VK_END: MoveCaret(w, int(Text(w).size()), shift); break;
    case VK_BACK:
        if (!selected) {
            // The unit typed last: a point goes before its letter, as a person types it.
            int at = e->sel.caret - 1;
            if (at > 0 && QChar::isLowSurrogate(Text(w)[size_t(at)])) --at;
            if (at < 0) break;
            e->sel.anchor = at;
        }
        DeleteSelection(w);
        break;
    case VK_DELETE:
        if (!selected) {
            if (e->sel.caret >= int(Text(w).size())) break;
            e->sel.anchor = LayOut(w).layout->nextCursorPosition(e->sel.caret);   // a letter with its points
        }
        DeleteSelection(w);
        break;
    default: break;
    }
}

// Ctrl with a letter arrives as its control character.
void Character(HWND w, WCHAR unit) {
    BidiEditRec* e = Rec(w);
    switch (unit) {
    case 0x01:
        e->sel.anchor = 0;
        e->sel.caret = int(Text(w).size());
        InvalidateRect(w, nullptr, FALSE);
        return;
    case 0x03: SendMessageW(w, WM_COPY, 0, 0); return;
    case 0x16: SendMessageW(w, WM_PASTE, 0, 0); return;
    case 0x18: SendMessageW(w, WM_CUT, 0, 0); return;
    default: Type(w, std::u16string(1, unit)); return;
    }
}

int PositionAt(HWND w, int x) {
    BoxLine box = LayOut(w);
    if (!box.line.isValid()) return 0;
    return box.line.xToCursor(x - box.left, QTextLine::CursorBetweenCharacters);
}

void Paint(HWND w) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(w, &ps);
    BidiEditRec* e = Rec(w);
    Clamp(w, e);
    RECT client{};
    GetClientRect(w, &client);
    QImage* image = PlatformDcImage(dc);
    if (image) {
        BoxLine box = LayOut(w);
        const int inset = Inset(w);
        PlatformEndDrawingOn(image);   // its own painter, with a clip: the shared one lets go of the image
        QPainter p(image);
        p.fillRect(QRect(0, 0, client.right, client.bottom), PlatformColour(GetSysColor(COLOR_WINDOW)));
        p.setClipRect(QRect(inset, inset, client.right - 2 * inset, client.bottom - 2 * inset));
        if (box.line.isValid()) {
            QList<QTextLayout::FormatRange> selection;
            if (HasSelection(e->sel)) {
                QTextLayout::FormatRange range;
                range.start = SelectionStart(e);
                range.length = SelectionEnd(e) - SelectionStart(e);
                range.format.setBackground(PlatformColour(GetSysColor(COLOR_HIGHLIGHT)));
                range.format.setForeground(PlatformColour(GetSysColor(COLOR_HIGHLIGHTTEXT)));
                selection.append(range);
            }
            p.setPen(PlatformColour(GetSysColor(COLOR_WINDOWTEXT)));
            box.layout->draw(&p, QPointF(box.left, box.top), selection);
            if (GetFocus() == w) {
                const qreal x = box.left + box.line.cursorToX(e->sel.caret);
                p.fillRect(QRectF(std::floor(x), box.top, 1, box.line.height()),
                           PlatformColour(GetSysColor(COLOR_WINDOWTEXT)));
            }
        }
        p.setClipping(false);
        if (PlatformWindow(w)->style & WS_BORDER) {
            p.setPen(PlatformColour(GetSysColor(COLOR_WINDOWTEXT)));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(0.5, 0.5, client.right - 1, client.bottom - 1));
        }
    }
    EndPaint(w, &ps);
}

LRESULT HandleBidiEdit(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    BidiEditRec* e = Rec(w);
    switch (message) {
    case WM_CREATE: PlatformWindow(w)->data = new BidiEditRec; return 0;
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
    case WM_SETFONT:
        PlatformWindow(w)->font = HFONT(wParam);
        if (lParam) InvalidateRect(w, nullptr, FALSE);
        return 0;
    case WM_GETFONT: return LRESULT(PlatformWindow(w)->font);
    case WM_SETTEXT: {
        const auto* units = reinterpret_cast<const char16_t*>(lParam);
        Text(w) = units ? units : u"";
        e->sel.anchor = e->sel.caret = 0;
        e->scroll = 0;
        InvalidateRect(w, nullptr, FALSE);
        return TRUE;
    }
    case WM_GETTEXT: {
        const std::u16string& text = Text(w);
        auto* out = reinterpret_cast<char16_t*>(lParam);
        if (int(wParam) <= 0 || !out) return 0;
        const int n = std::min(int(wParam) - 1, int(text.size()));
        std::copy_n(text.data(), n, out);
        out[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH: return LRESULT(Text(w).size());
    case EM_LIMITTEXT: e->limit = wParam == 0 ? kDefaultLimit : int(std::min<WPARAM>(wParam, INT32_MAX)); return 0;
    case EM_GETSEL: return GetSelectionMessage(e->sel, int(Text(w).size()), wParam, lParam);
    case EM_SETSEL: {
        SetSelectionMessage(e->sel, int(Text(w).size()), wParam, lParam);
        InvalidateRect(w, nullptr, FALSE);
        return 0;
    }
    case EM_REPLACESEL: {
        const auto* units = reinterpret_cast<const char16_t*>(lParam);
        if (Replace(w, units ? units : u"")) Changed(w);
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
        const bool shift = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
        MoveCaret(w, PositionAt(w, SHORT(LOWORD(lParam))), shift);
        e->dragging = true;
        return 0;
    }
    case WM_MBUTTONDOWN:   // the X habit: the primary selection is typed in where the middle button clicks
        SetFocus(w);
        MoveCaret(w, PositionAt(w, SHORT(LOWORD(lParam))), false);
        Paste(w, QClipboard::Selection);
        return 0;
    case WM_MOUSEMOVE:
        if (e->dragging) MoveCaret(w, PositionAt(w, SHORT(LOWORD(lParam))), true);
        return 0;
    case WM_LBUTTONUP: e->dragging = false; return 0;
    default: return DefWindowProcW(w, message, wParam, lParam);
    }
}

void Describe(HWND w, const BidiEditRec* e, ACCINFO* info) {
    ACCELEMENT& self = info->self;
    const int n = int(Text(w).size());
    self.role = ROLE_SYSTEM_TEXT;
    self.state = STATE_SYSTEM_FOCUSABLE | (GetFocus() == w ? STATE_SYSTEM_FOCUSED : 0) |
                 ((PlatformWindow(w)->style & ES_READONLY) ? STATE_SYSTEM_READONLY : 0);
    self.hasText = true;
    self.text = Text(w);
    self.caret = std::clamp(e->sel.caret, 0, n);
    self.selectionStart = std::clamp(SelectionStart(e), 0, n);
    self.selectionEnd = std::clamp(SelectionEnd(e), 0, n);
}

// A screen reader hears of every change of the text, the caret or the selection.
LRESULT BidiEditProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    const BidiEditRec* e = Rec(w);
    if (message == WM_GETOBJECT && e) {
        Describe(w, e, reinterpret_cast<ACCINFO*>(lParam));
        return TRUE;
    }
    if (!e || message == WM_PAINT) return HandleBidiEdit(w, message, wParam, lParam);
    const std::u16string text = Text(w);
    const int caret = e->sel.caret, anchor = e->sel.anchor;
    const LRESULT result = HandleBidiEdit(w, message, wParam, lParam);
    if (!(e = Rec(w))) return result;
    if (Text(w) != text) NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, w, OBJID_CLIENT, CHILDID_SELF);
    if (e->sel.caret != caret || Text(w) != text)
        NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, w, OBJID_CARET, CHILDID_SELF);
    if (e->sel.anchor != anchor || e->sel.caret != caret)
        NotifyWinEvent(EVENT_OBJECT_TEXTSELECTIONCHANGED, w, OBJID_CLIENT, CHILDID_SELF);
    return result;
}

}   // namespace

void RegisterBidiEditClass() {
    if (PlatformFindClass(kBidiEditClass)) return;
    WNDCLASSW wc{};
    wc.lpfnWndProc = BidiEditProc;
    wc.lpszClassName = kBidiEditClass;
    RegisterClassW(&wc);
}
