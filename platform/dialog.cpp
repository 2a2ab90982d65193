// Modal dialogs from our in-memory templates: a top-level window owned by the main window, its controls
// created by class name and placed in dialog units, and a modal loop with the dialog keyboard (Return,
// Escape, Tab). The OK and Cancel buttons of the caption become a button row under the client area.
#include <algorithm>
#include <QDialogButtonBox>
#include <QEvent>
#include <QPushButton>
#include <QWidget>
#include <string>
#include "platform/controls.h"
#include "platform/controlrecs.h"

namespace {

constexpr const WCHAR* kDialogClass = u"Dialog";
constexpr const WCHAR* kAlphabet = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// One open dialog. It lives in the frame of DialogBoxIndirectParamW; the window's data slot points at it.
struct DialogRec {
    DLGPROC proc = nullptr;
    bool initialised = false;   // WM_INITDIALOG was sent: from then on the procedure sees every message
    bool ended = false;
    INT_PTR result = 0;
    HFONT font = nullptr;   // the template's font, given to every control
    bool ownsFont = false;
    int baseX = 1;   // dialog base units of that font
    int baseY = 1;
    HWND lastFocus = nullptr;   // the control that had the focus; the dialog gives it back when it gets it
    WPARAM swallowChar = 0;     // the character of a key the dialog handled, dropped if it comes next
    bool waiting = false;       // the loop waits inside Qt's event processing: an ending must wake it
    const DialogTemplate* tmpl = nullptr;
    HWND window = nullptr;
};

// The dialogs open now, the innermost last.
std::vector<DialogRec*> g_openDialogs;

HWND OpenDialogOf(const DialogTemplate* t) {
    for (DialogRec* rec : g_openDialogs)
        if (rec->tmpl == t && IsWindow(rec->window)) return rec->window;
    return nullptr;
}

bool IsInputMessage(UINT msg) {
    switch (msg) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_MOUSEWHEEL:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: return true;
    default: return false;
    }
}

bool IsKeyMessage(UINT msg) { return msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_CHAR; }

bool IsMouseMessage(UINT msg) {
    return msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_LBUTTONDBLCLK || msg == WM_MOUSEMOVE;
}

DialogRec* DialogOf(HWND dialog) {
    WindowRec* w = PlatformWindow(dialog);
    if (!w || w->cls != PlatformFindClass(kDialogClass)) return nullptr;
    return static_cast<DialogRec*>(w->data);
}

bool IsClass(HWND w, LPCWSTR name) {
    WindowRec* r = PlatformWindow(w);
    return r && r->cls && r->cls == PlatformFindClass(name);
}

// True when w is the dialog or sits inside it.
bool IsInside(HWND dialog, HWND w) {
    for (WindowRec* r = PlatformWindow(w); r; r = PlatformWindow(r->parent))
        if (r == dialog) return true;
    return false;
}

HWND TopLevelOf(HWND w) {
    WindowRec* r = PlatformWindow(w);
    while (r && r->parent) r = PlatformWindow(r->parent);
    return r;
}

bool CanTakeFocus(WindowRec* c) {
    return c->alive && (c->style & WS_TABSTOP) && !(c->style & WS_DISABLED) && c->widget &&
           c->widget->isVisibleTo(c->widget->parentWidget());
}

// The first control with WS_TABSTOP after `from` in creation order, wrapping; the first one when `from`
// is not a control of the dialog.
HWND NextTabStop(WindowRec* dialog, HWND from) {
    const std::vector<HWND>& c = dialog->children;
    size_t n = c.size(), start = 0;
    for (size_t i = 0; i < n; ++i)
        if (c[i] == from) start = i + 1;
    for (size_t k = 0; k < n; ++k) {
        WindowRec* w = c[(start + k) % n];
        if (CanTakeFocus(w)) return w;
    }
    return nullptr;
}

void BaseUnitsOf(HFONT font, int* x, int* y) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentExPointW(dc, kAlphabet, 52, 0, nullptr, nullptr, &size);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    *x = std::max(1, int((size.cx / 26 + 1) / 2));
    *y = std::max(1, int(tm.tmHeight));
}

// "System" (or no face) is the platform's own font; another face is made at the template's point size.
HFONT TemplateFont(const DialogTemplate* t, bool* owned) {
    *owned = false;
    if (!(t->style & DS_SETFONT) || !t->fontFace || !t->fontFace[0] || std::u16string(t->fontFace) == u"System")
        return PlatformDefaultFont();
    LOGFONTW lf{};
    HDC dc = GetDC(nullptr);
    lf.lfHeight = -(t->fontPoints * GetDeviceCaps(dc, LOGPIXELSY) / 72);
    ReleaseDC(nullptr, dc);
    lf.lfWeight = FW_NORMAL;
    size_t n = std::min<size_t>(std::u16string(t->fontFace).size(), LF_FACESIZE - 1);
    std::copy_n(t->fontFace, n, lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    if (!font) return PlatformDefaultFont();
    *owned = true;
    return font;
}

void Command(HWND dialog, int id) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(WORD(id), WORD(BN_CLICKED)),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Return presses the focused push button, else the default push button, else IDOK.
int DefaultButtonId(WindowRec* dialog, HWND focus) {
    WindowRec* f = PlatformWindow(focus);
    if (f && f != dialog && IsClass(f, u"BUTTON")) {
        DWORD type = f->style & 0x0F;
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) return f->id;
    }
    for (HWND c : dialog->children)
        if (c->alive && IsClass(c, u"BUTTON") && (c->style & 0x0F) == BS_DEFPUSHBUTTON) return c->id;
    return IDOK;
}

// The dialog keyboard. Keys that reach the dialog itself while one of its controls has the focus go to
// that control, as they would from a person's keyboard. Returns true when the message was used up.
// Focus moved by the dialog (first focus, Tab): an edit box then has its whole text selected, so typing
// replaces what was there.
void FocusByDialog(HWND control) {
    SetFocus(control);
    WindowRec* w = PlatformWindow(control);
    if (w && w->cls && w->cls->name == u"EDIT") SendMessageW(control, EM_SETSEL, 0, -1);
}

bool HandleDialogKey(WindowRec* dialog, DialogRec* rec, MSG& m) {
    if (!IsKeyMessage(m.message)) {
        rec->swallowChar = 0;
        return false;
    }
    HWND focus = GetFocus();
    if (m.hwnd == dialog && focus && focus != dialog && IsInside(dialog, focus)) m.hwnd = focus;
    if (m.message == WM_CHAR) {
        bool drop = rec->swallowChar && m.wParam == rec->swallowChar;
        rec->swallowChar = 0;
        return drop;
    }
    if (m.message != WM_KEYDOWN) return false;
    rec->swallowChar = 0;
    // The control with the focus is asked, or the dialog itself when it has no control to give it to.
    LRESULT wants = SendMessageW(m.hwnd, WM_GETDLGCODE, m.wParam, reinterpret_cast<LPARAM>(&m));
    switch (m.wParam) {
    case VK_ESCAPE:
        if (wants & DLGC_WANTALLKEYS) return false;
        rec->swallowChar = 27;
        Command(dialog, IDCANCEL);
        return true;
    case VK_RETURN:
        if (wants & DLGC_WANTALLKEYS) return false;
        rec->swallowChar = 13;
        Command(dialog, DefaultButtonId(dialog, m.hwnd));
        return true;
    case VK_TAB:
        if (wants & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) return false;
        rec->swallowChar = 9;
        if (HWND next = NextTabStop(dialog, m.hwnd)) FocusByDialog(next);
        return true;
    default: return false;
    }
}

// A click posted to the dialog itself lands on the control under it, as a person's click would; static
// pictures and labels let clicks through to the dialog.
void RouteMouse(WindowRec* dialog, MSG& m) {
    if (m.hwnd != dialog || !IsMouseMessage(m.message)) return;
    int x = SHORT(LOWORD(m.lParam)), y = SHORT(HIWORD(m.lParam));
    for (HWND h : dialog->children) {
        WindowRec* c = PlatformWindow(h);
        if (!c || !c->widget || !c->widget->isVisibleTo(dialog->widget) || !c->widget->isEnabled()) continue;
        if (c->widget->testAttribute(Qt::WA_TransparentForMouseEvents)) continue;
        QRect g = c->widget->geometry();
        if (!g.contains(x, y)) continue;
        m.hwnd = c;
        m.lParam = MAKELPARAM(WORD(SHORT(x - g.x())), WORD(SHORT(y - g.y())));
        return;
    }
}

// Keeps the button row along the bottom edge of the dialog.
class ButtonRowPlacer : public QObject {
public:
    ButtonRowPlacer(QWidget* row, QObject* parent) : QObject(parent), row_(row) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Resize) {
            auto* w = static_cast<QWidget*>(o);
            int h = row_->sizeHint().height();
            row_->setGeometry(0, w->height() - h, w->width(), h);
        }
        return QObject::eventFilter(o, e);
    }

private:
    QWidget* row_;
};

// The caption's OK button (WS_EX_CAPTIONOKBTN) and its close box (WS_SYSMENU): the window manager owns
// the title bar, so they sit in a row below the client area, where a desktop puts a dialog's buttons.
void MakeButtonRow(WindowRec* w) {
    bool ok = w->exStyle & WS_EX_CAPTIONOKBTN;
    bool cancel = w->style & WS_SYSMENU;
    if (!ok && !cancel) return;
    auto* row = new QDialogButtonBox(w->widget);
    if (ok) row->addButton(QDialogButtonBox::Ok)->setText(PlatformText(IDS_BUTTON_OK, "OK"));
    if (cancel) row->addButton(QDialogButtonBox::Cancel)->setText(PlatformText(IDS_BUTTON_CANCEL, "Cancel"));
    for (QAbstractButton* b : row->buttons()) b->setFocusPolicy(Qt::NoFocus);   // the controls keep the focus
    row->setContentsMargins(6, 4, 6, 6);
    row->setAutoFillBackground(true);
    HWND dialog = w;
    QObject::connect(row, &QDialogButtonBox::accepted, row, [dialog]() {
        if (PlatformWindow(dialog)) PlatformPost(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    QObject::connect(row, &QDialogButtonBox::rejected, row, [dialog]() {
        if (PlatformWindow(dialog)) PlatformPost(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    w->frameBottom = row->sizeHint().height();
    w->widget->installEventFilter(new ButtonRowPlacer(row, row));
    row->setGeometry(0, w->widget->height() - w->frameBottom, w->widget->width(), w->frameBottom);
    row->show();
}

// What a dialog does with a message its procedure left alone.
LRESULT DefDialogHandling(WindowRec* w, DialogRec* rec, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CLOSE: Command(w, IDCANCEL); return 0;
    case WM_SETFOCUS:
        // A click on the dialog's background or on a picture gives the dialog the focus: the control that
        // had it gets it back, so typing still goes where it went.
        if (rec && PlatformWindow(rec->lastFocus) && IsInside(w, rec->lastFocus)) SetFocus(rec->lastFocus);
        return 0;
    case WM_SETFONT: w->font = reinterpret_cast<HFONT>(wp); return 0;
    case WM_GETDLGCODE: return 0;
    default: return DefWindowProcW(w, msg, wp, lp);
    }
}

LRESULT DialogWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    WindowRec* w = PlatformWindow(hwnd);
    if (!w) return 0;
    if (msg == WM_CREATE) {
        w->data = reinterpret_cast<const CREATESTRUCTW*>(lp)->lpCreateParams;
        MakeButtonRow(w);
        return 0;
    }
    auto* rec = static_cast<DialogRec*>(w->data);
    LRESULT result = 0;
    bool handled = false;
    if (rec && rec->initialised) {
        result = rec->proc(hwnd, msg, wp, lp);
        handled = result != 0;
    }
    if (msg == WM_DESTROY) {
        w->data = nullptr;
        if (rec && rec->waiting) PlatformPost(nullptr, WM_NULL, 0, 0);   // the loop sees its window gone
        return 0;
    }
    if (handled) return result;
    return DefDialogHandling(w, rec, msg, wp, lp);
}

void RegisterDialogClass() {
    if (PlatformFindClass(kDialogClass)) return;
    WNDCLASSW wc{};
    wc.lpfnWndProc = DialogWndProc;
    wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    wc.lpszClassName = kDialogClass;
    RegisterClassW(&wc);
}

bool CreateItems(HINSTANCE instance, const DialogTemplate* t, HWND dialog, const DialogRec& rec) {
    for (int i = 0; i < t->itemCount; ++i) {
        const DialogItemTemplate& item = t->items[i];
        bool picture =
            PlatformFindClass(item.className) == PlatformFindClass(u"STATIC") && (item.style & 0x1F) == SS_BITMAP;
        LPCWSTR text = picture || IS_INTRESOURCE(item.text) ? nullptr : item.text;
        void* param = picture ? const_cast<WCHAR*>(item.text) : nullptr;
        HWND c = CreateWindowExW(0, item.className, text, WS_CHILD | WS_VISIBLE | item.style, item.x * rec.baseX / 4,
                                 item.y * rec.baseY / 8, item.cx * rec.baseX / 4, item.cy * rec.baseY / 8, dialog,
                                 reinterpret_cast<HMENU>(intptr_t(item.id)), instance, param);
        if (!c) return false;
        SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(rec.font), FALSE);
    }
    return true;
}

// Size from the template, then the place: centred over the main window (the screen) with DS_CENTER,
// else at the template's position.
void PlaceDialog(HWND dialog, const DialogTemplate* t, const DialogRec& rec) {
    WindowRec* w = PlatformWindow(dialog);
    int width = t->cx * rec.baseX / 4 + (w->vscroll ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    int height = t->cy * rec.baseY / 8 + w->frameBottom;
    int x = t->x * rec.baseX / 4, y = t->y * rec.baseY / 8;
    RECT screen{};
    if (t->style & DS_CENTER && GetWindowRect(PlatformMainWindow(), &screen)) {
        x = std::max(0, int(screen.right - screen.left - width) / 2);
        y = std::max(0, int(screen.bottom - screen.top - height) / 2);
    }
    MoveWindow(dialog, x, y, width, height, FALSE);
}

std::u16string CaptionOf(HWND w) {
    WindowRec* r = PlatformWindow(w);
    return r ? r->caption : std::u16string();
}

}   // namespace

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const DialogTemplate* t, HWND owner, DLGPROC proc, LPARAM param) {
    if (!t || !proc) return -1;
    // Asked for again while it is open (a command from another start arrives in its loop): the open one
    // comes to the front, and no second one is stacked over it.
    if (HWND open = OpenDialogOf(t)) {
        SetForegroundWindow(open);
        return IDCANCEL;
    }
    RegisterDialogClass();
    RegisterStandardControls();
    HWND ownerTop = TopLevelOf(owner);
    if (!ownerTop) ownerTop = PlatformMainWindow();
    HWND previousFocus = GetFocus();

    DialogRec rec;
    rec.proc = proc;
    rec.tmpl = t;
    rec.font = TemplateFont(t, &rec.ownsFont);
    BaseUnitsOf(rec.font, &rec.baseX, &rec.baseY);
    DWORD style = (t->style & ~(WS_VISIBLE | WS_CHILD)) | WS_POPUP;
    HWND dialog = CreateWindowExW(t->exStyle, kDialogClass, t->caption, style, 0, 0, t->cx * rec.baseX / 4,
                                  t->cy * rec.baseY / 8, ownerTop, nullptr, instance, &rec);
    bool built = dialog && CreateItems(instance, t, dialog, rec);
    if (!built) {
        if (dialog) DestroyWindow(dialog);
        if (rec.ownsFont) DeleteObject(rec.font);
        return -1;
    }
    PlatformWindow(dialog)->font = rec.font;
    PlaceDialog(dialog, t, rec);
    rec.window = dialog;
    g_openDialogs.push_back(&rec);

    HWND first = NextTabStop(PlatformWindow(dialog), nullptr);
    rec.initialised = true;
    if (proc(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && IsWindow(dialog))
        FocusByDialog(first ? first : dialog);
    // The control given the focus at opening is the one a click on the dialog gives it back to, also
    // before any message has reached the dialog.
    if (HWND focus = GetFocus(); focus && focus != dialog && IsInside(dialog, focus)) rec.lastFocus = focus;
    std::u16string caption = CaptionOf(dialog);
    if (IsWindow(dialog) && !rec.ended) {
        PlatformBeginModal(dialog);
        if (t->style & WS_VISIBLE) ShowWindow(dialog, SW_SHOW);
    }
    // The owner is disabled while the dialog is open and enabled again as it ends.
    const bool disabledOwner = IsWindow(dialog) && !rec.ended && IsWindowEnabled(ownerTop);
    if (disabledOwner) EnableWindow(ownerTop, FALSE);
    const DriverHooks* hooks = PlatformDriverHooks();
    if (hooks && hooks->onDialogOpen) hooks->onDialogOpen(dialog, caption.c_str());

    bool quit = false;
    WPARAM quitCode = 0;
    while (!rec.ended && IsWindow(dialog)) {
        MSG m{};
        rec.waiting = true;
        bool got = PlatformWaitMessage(&m);
        rec.waiting = false;
        if (!got) {
            quit = true;
            quitCode = m.wParam;
            break;
        }
        WindowRec* w = PlatformWindow(dialog);
        if (!w) break;
        // The owner and every other window take no input while the dialog is open.
        if (IsInputMessage(m.message) && !IsInside(w, m.hwnd)) continue;
        if (HandleDialogKey(w, &rec, m)) continue;
        RouteMouse(w, m);
        DispatchMessageW(&m);
        HWND focus = GetFocus();
        if (focus && focus != dialog && IsInside(dialog, focus)) rec.lastFocus = focus;
    }

    g_openDialogs.erase(std::find(g_openDialogs.begin(), g_openDialogs.end(), &rec));
    // A dialog that ends without EndDialog (a quit message, or its owner went away) counts as cancelled.
    INT_PTR result = rec.ended ? rec.result : IDCANCEL;
    if (IsWindow(dialog)) caption = CaptionOf(dialog);
    PlatformEndModal(dialog);
    hooks = PlatformDriverHooks();
    if (hooks && hooks->onDialogClose) hooks->onDialogClose(dialog, caption.c_str(), result);
    if (disabledOwner) EnableWindow(ownerTop, TRUE);
    if (IsWindow(dialog)) {
        ShowWindow(dialog, SW_HIDE);
        DestroyWindow(dialog);
    }
    if (rec.ownsFont) DeleteObject(rec.font);
    if (IsWindow(ownerTop)) {
        SetForegroundWindow(ownerTop);
        SetFocus(IsWindow(previousFocus) ? previousFocus : ownerTop);
    }
    if (quit) PostQuitMessage(int(quitCode));
    return result;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    DialogRec* rec = DialogOf(dialog);
    if (!rec) return FALSE;
    rec->ended = true;
    rec->result = result;
    if (rec->waiting) PlatformPost(nullptr, WM_NULL, 0, 0);
    return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
    WindowRec* w = PlatformWindow(dialog);
    if (!w) return nullptr;
    for (HWND c : w->children)
        if (PlatformWindow(c) && c->id == id) return c;
    return nullptr;
}

int GetDlgCtrlID(HWND control) {
    WindowRec* w = PlatformWindow(control);
    return w && w->parent ? w->id : 0;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buf, int max) {
    if (buf && max > 0) buf[0] = 0;
    HWND item = GetDlgItem(dialog, id);
    return item ? UINT(GetWindowTextW(item, buf, max)) : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowTextW(item, text) : FALSE;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wp, LPARAM lp) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageW(item, msg, wp, lp) : 0;
}

// Horizontal unit: the average width of the letters of the platform font, halved with rounding as the
// dialog manager has always done; vertical unit: its cell height. Four horizontal and eight vertical
// dialog units are one base unit; conversions cut toward zero, so callers get the same pixels.
LONG GetDialogBaseUnits() {
    int x = 1, y = 1;
    BaseUnitsOf(PlatformDefaultFont(), &x, &y);
    return LONG(MAKELPARAM(WORD(x), WORD(y)));
}

INT_PTR RunDialog(int templateId, HWND owner, DLGPROC proc, LPARAM param) {
    HINSTANCE module = ProgramModule();
    HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(templateId), MAKEINTRESOURCEW(RT_DIALOG));
    if (!res) return -1;
    auto* tmpl = static_cast<const DialogTemplate*>(LoadResource(module, res));
    return DialogBoxIndirectParamW(module, tmpl, owner, proc, param);
}
