// The accessibility bridge's side of the platform. Qt asks for an interface per widget: the widget of every
// window gets one that puts the bridge's questions to the window's procedure (WM_GETOBJECT), and the parts a
// window draws itself get interfaces of their own, asked through their window. Menu items are named
// without the key shown after their tab; the key is given as the item's key binding instead.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <map>
#include "platform/bridge.h"

namespace {

// Copies the UTF-16 units unchanged, so the caret and selection offsets of an ACCELEMENT, counted
// in UTF-16 units, stay valid as QString indices.
QString ToQ(const std::u16string& s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }

// A text without the "&" that marks a mnemonic ("&&" is one "&").
QString WithoutMnemonic(const QString& s) {
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // Each "&" is dropped, and the character after it is kept: "Save &As" gives "Save As",
        // "Fish && Chips" gives "Fish & Chips", and a lone "&" at the end gives nothing.
        if (s[i] == u'&') {
            if (i + 1 < s.size() && s[i + 1] == u'&') {
                out += u'&';
                ++i;
            }
            continue;
        }
        out += s[i];
    }
    return out;
}

// A window with no class record never matches.
bool IsClass(const WindowRec* w, const char16_t* name) { return w->cls && w->cls->name == name; }

// A control without a name of its own is named by its label: the nearest text before it in its window,
// with only pictures between them.
std::u16string LabelBefore(const WindowRec* w) {
    // Walks the parent's children in order up to this control. Text statics replace the label,
    // picture statics leave it, and any other control clears it. For the siblings [STATIC
    // "&Name:", picture STATIC, this edit] the label is "Name:"; with a button in place of the
    // picture it is empty. Query calls this only for windows that have a parent.
    std::u16string label;
    for (HWND c : w->parent->children) {
        if (c == w) break;
        const WindowRec* r = PlatformWindow(c);
        if (!r) continue;
        const bool text = IsClass(r, u"STATIC") && (r->style & 0x1F) != SS_BITMAP;
        if (text) label = r->caption;
        else if (!IsClass(r, u"STATIC")) label.clear();
    }
    return WithoutMnemonic(ToQ(label)).toStdU16String();
}

// What the window's procedure says of it, with what it left empty filled from the kind of window.
ACCINFO Query(HWND hwnd) {
    // A window the platform does not know answers with a default ACCINFO: role 0, empty names and
    // no parts.
    ACCINFO info;
    if (!PlatformWindow(hwnd)) return info;
    SendMessageW(hwnd, WM_GETOBJECT, 0, reinterpret_cast<LPARAM>(&info));
    // Looked up again after the message, because the procedure has run in between and the record
    // may no longer be there.
    const WindowRec* w = PlatformWindow(hwnd);
    if (!w) return info;
    ACCELEMENT& self = info.self;
    // A role of 0 means the procedure left it open. A child window is a client, an owned top-level
    // window is a dialog, and any other window is a plain window.
    if (self.role == 0) self.role = w->parent ? ROLE_SYSTEM_CLIENT : w->owner ? ROLE_SYSTEM_DIALOG : ROLE_SYSTEM_WINDOW;
    if (self.name.empty()) self.name = w->parent ? LabelBefore(w) : w->caption;
    return info;
}

// Roles with no case here, ROLE_SYSTEM_CLIENT among them, become Pane.
QAccessible::Role RoleOf(DWORD role) {
    switch (role) {
    case ROLE_SYSTEM_ALERT: return QAccessible::AlertMessage;
    case ROLE_SYSTEM_WINDOW: return QAccessible::Window;
    case ROLE_SYSTEM_DOCUMENT: return QAccessible::Document;
    case ROLE_SYSTEM_DIALOG: return QAccessible::Dialog;
    case ROLE_SYSTEM_GROUPING: return QAccessible::Grouping;
    case ROLE_SYSTEM_TOOLBAR: return QAccessible::ToolBar;
    case ROLE_SYSTEM_LIST: return QAccessible::List;
    case ROLE_SYSTEM_LISTITEM: return QAccessible::ListItem;
    case ROLE_SYSTEM_OUTLINE: return QAccessible::Tree;
    case ROLE_SYSTEM_OUTLINEITEM: return QAccessible::TreeItem;
    case ROLE_SYSTEM_GRAPHIC: return QAccessible::Graphic;
    case ROLE_SYSTEM_STATICTEXT: return QAccessible::StaticText;
    case ROLE_SYSTEM_TEXT: return QAccessible::EditableText;
    case ROLE_SYSTEM_PUSHBUTTON: return QAccessible::Button;
    case ROLE_SYSTEM_RADIOBUTTON: return QAccessible::RadioButton;
    default: return QAccessible::Pane;
    }
}

// Only sets flags and never clears them, so callers can start from the widget's own state.
// Expandable follows from either the expanded or the collapsed flag, and a radio button is
// checkable whatever its state.
void AddStates(QAccessible::State& s, const ACCELEMENT& e) {
    const DWORD st = e.state;
    if (st & STATE_SYSTEM_UNAVAILABLE) s.disabled = true;
    if (st & STATE_SYSTEM_SELECTED) s.selected = true;
    if (st & STATE_SYSTEM_SELECTABLE) s.selectable = true;
    if (st & STATE_SYSTEM_FOCUSED) s.focused = true;
    if (st & STATE_SYSTEM_FOCUSABLE) s.focusable = true;
    if (st & STATE_SYSTEM_CHECKED) s.checked = true;
    if (st & STATE_SYSTEM_READONLY) s.readOnly = true;
    if (e.role == ROLE_SYSTEM_RADIOBUTTON) s.checkable = true;
    if (st & (STATE_SYSTEM_EXPANDED | STATE_SYSTEM_COLLAPSED)) s.expandable = true;
    if (st & STATE_SYSTEM_EXPANDED) s.expanded = true;
    if (st & STATE_SYSTEM_COLLAPSED) s.collapsed = true;
    if (e.hasText && e.role == ROLE_SYSTEM_TEXT) s.editable = true;
}

// Roles whose action is a press: a tap at the element's centre.
bool IsPressable(DWORD role) {
    return role == ROLE_SYSTEM_PUSHBUTTON || role == ROLE_SYSTEM_RADIOBUTTON || role == ROLE_SYSTEM_LISTITEM ||
           role == ROLE_SYSTEM_OUTLINEITEM;
}

// A tap where a person's would land: press and release at a point of the window's client area.
void TapAt(HWND hwnd, int x, int y) {
    // Going through SHORT before WORD keeps a negative coordinate's sign in its 16 bits. The press
    // is posted before the release so they arrive in that order.
    const LPARAM at = MAKELPARAM(WORD(SHORT(x)), WORD(SHORT(y)));
    PlatformPostInput(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at, 0);
    PlatformPostInput(hwnd, WM_LBUTTONUP, 0, at, 0);
}

// The text of an element as a screen reader last saw it, so a change can say what went away.
std::map<std::pair<HWND, int>, QString> g_lastText;

// Part interfaces by window and index, made when first asked for and deleted with their window's widget.
std::map<std::pair<HWND, int>, QAccessible::Id> g_parts;
// Declared early because both interface classes below hand out part interfaces before
// PartAccessible is defined.
QAccessibleInterface* PartInterface(HWND window, int index);

// The erase happens before the delete, and only ids still registered are deleted. The window's
// last-seen texts go too, so a window later given the same handle starts with none.
void DropParts(HWND window) {
    for (auto it = g_parts.begin(); it != g_parts.end();) {
        if (it->first.first != window) {
            ++it;
            continue;
        }
        const QAccessible::Id id = it->second;
        it = g_parts.erase(it);
        if (QAccessible::accessibleInterface(id)) QAccessible::deleteAccessibleInterface(id);
    }
    for (auto it = g_lastText.begin(); it != g_lastText.end();)
        it = it->first.first == window ? g_lastText.erase(it) : std::next(it);
}

// The text interface over an element read afresh at every question. Setting the caret or the selection from
// the screen reader is not offered: the reader's place moves with the reader's own keys.
class ElementText : public QAccessibleTextInterface {
public:
    // Only selection 0 exists. A reversed selection is ordered: start 7 and end 3 give 3 to 7, and
    // an empty one gives 0 to 0.
    void selection(int index, int* start, int* end) const override {
        ACCELEMENT e;
        *start = *end = 0;
        if (index == 0 && Read(&e) && e.selectionStart != e.selectionEnd) {
            *start = std::min(e.selectionStart, e.selectionEnd);
            *end = std::max(e.selectionStart, e.selectionEnd);
        }
    }
    int selectionCount() const override {
        ACCELEMENT e;
        return Read(&e) && e.selectionStart != e.selectionEnd ? 1 : 0;
    }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override {
        ACCELEMENT e;
        return Read(&e) ? e.caret : 0;
    }
    void setCursorPosition(int) override {}
    // An end below 0 or past the text means the end of the text, and the start is clamped into
    // 0..end. With "hello", text(2, -1) is "llo" and text(9, 3) is empty.
    QString text(int start, int end) const override {
        ACCELEMENT e;
        if (!Read(&e)) return QString();
        const QString all = ToQ(e.text);
        if (end < 0 || end > all.size()) end = int(all.size());
        start = std::clamp(start, 0, end);
        return all.mid(start, end - start);
    }
    int characterCount() const override {
        ACCELEMENT e;
        return Read(&e) ? int(e.text.size()) : 0;
    }
    QRect characterRect(int) const override { return QRect(); }
    // No character position is known for a point.
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // One run over the whole text with no attributes; characterCount reads the element once more.
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return QString();
    }

protected:
    // Each implementation asks the window's procedure afresh and returns false once the element is
    // gone, so no answer rests on a stored copy.
    virtual bool Read(ACCELEMENT* e) const = 0;
};

// A window: its procedure's answer, its child widgets, then the parts it draws itself. The window is found
// from the widget at each question: the toolkit may ask while the widget is still being made, before it
// belongs to its window, and keeps the interface it got then. A widget of no window answers as any widget.
class WindowAccessible : public QAccessibleWidget, public ElementText {
public:
    // The using line keeps ElementText's text(int, int) visible, since overriding text(Text) would
    // otherwise hide it.
    explicit WindowAccessible(QWidget* widget) : QAccessibleWidget(widget) {}
    using ElementText::text;
    // known_ holds the last window seen, so the parts are dropped even if the widget no longer
    // leads to its window while it is being destroyed.
    ~WindowAccessible() override {
        if (known_) DropParts(known_);
    }

    QAccessible::Role role() const override {
        const HWND w = Window();
        return w ? RoleOf(Query(w).self.role) : QAccessibleWidget::role();
    }
    // Only the name and description come from the procedure; every other text kind is the widget's
    // own.
    QString text(QAccessible::Text t) const override {
        const HWND w = Window();
        if (!w || (t != QAccessible::Name && t != QAccessible::Description)) return QAccessibleWidget::text(t);
        const ACCINFO info = Query(w);
        return ToQ(t == QAccessible::Name ? info.self.name : info.self.description);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (const HWND w = Window()) AddStates(s, Query(w).self);
        return s;
    }
    // Child widgets come first and top-level parts after them. With 2 child widgets and parts 0
    // and 3 at the top, child(2) is part 0 and child(3) is part 3.
    int childCount() const override { return QAccessibleWidget::childCount() + int(TopParts().size()); }
    QAccessibleInterface* child(int index) const override {
        const int widgets = QAccessibleWidget::childCount();
        if (index < widgets) return QAccessibleWidget::child(index);
        const std::vector<int> parts = TopParts();
        const size_t k = size_t(index - widgets);
        return k < parts.size() ? PartInterface(Window(), parts[k]) : nullptr;
    }
    // Parts are compared by pointer. This works because PartInterface hands out the same interface
    // for a part for as long as it is registered.
    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<int> parts = TopParts();
        for (size_t k = 0; k < parts.size(); ++k)
            if (child && PartInterface(Window(), parts[k]) == child) return QAccessibleWidget::childCount() + int(k);
        return QAccessibleWidget::indexOfChild(child);
    }
    // Searches from the last child down, so where children overlap the later one is found.
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = childCount() - 1; i >= 0; --i)
            if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y)) return c;
        return nullptr;
    }
    // The first part the procedure marks focused wins; otherwise the widget's focus is used.
    QAccessibleInterface* focusChild() const override {
        if (const HWND w = Window()) {
            const ACCINFO info = Query(w);
            for (size_t i = 0; i < info.parts.size(); ++i)
                if (info.parts[i].state & STATE_SYSTEM_FOCUSED) return PartInterface(w, int(i));
        }
        return QAccessibleWidget::focusChild();
    }
    // The text interface is offered only while the procedure reports text at the moment of asking.
    void* interface_cast(QAccessible::InterfaceType t) override {
        const HWND w = Window();
        if (t == QAccessible::TextInterface && w && Query(w).self.hasText)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (const HWND w = Window(); w && IsPressable(Query(w).self.role)) names.prepend(pressAction());
        return names;
    }
    // The press taps the middle of the window's widget. A disabled window, or any other action,
    // goes to the base widget.
    void doAction(const QString& name) override {
        WindowRec* w = Window();
        if (name == pressAction() && w && IsWindowEnabled(w) && w->widget) {
            TapAt(w, w->widget->width() / 2, w->widget->height() / 2);
            return;
        }
        QAccessibleWidget::doAction(name);
    }

protected:
    // try_emplace stores only the first text seen, so a later read never overwrites what
    // NotifyWinEvent last announced and compares the next change against.
    bool Read(ACCELEMENT* e) const override {
        const HWND w = Window();
        if (!w) return false;
        *e = Query(w).self;
        if (e->hasText) g_lastText.try_emplace({w, 0}, ToQ(e->text));
        return true;
    }

private:
    // known_ is mutable so this const lookup can remember the window for the destructor.
    HWND Window() const {
        WindowRec* w = PlatformWindowOfWidget(widget());
        if (w) known_ = w;
        return w;
    }
    // Top parts are those whose parent is -1, in their order among the procedure's parts.
    std::vector<int> TopParts() const {
        std::vector<int> parts;
        const HWND w = Window();
        if (!w) return parts;
        const ACCINFO info = Query(w);
        for (size_t i = 0; i < info.parts.size(); ++i)
            if (info.parts[i].parent < 0) parts.push_back(int(i));
        return parts;
    }
    mutable HWND known_ = nullptr;
};

// A part that a window draws itself.
class PartAccessible : public QAccessibleInterface, public ElementText, public QAccessibleActionInterface {
public:
    // The part is named only by its window and its index. If the procedure's list changes, the
    // same index may name another part, or none, and Read then fails.
    PartAccessible(HWND window, int index) : window_(window), index_(index) {}
    using ElementText::text;

    bool isValid() const override {
        ACCELEMENT e;
        return Read(&e);
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        WindowRec* w = PlatformWindow(window_);
        return w && w->widget ? w->widget->window()->windowHandle() : nullptr;
    }
    // A nested part answers with its parent part; a top part answers with the interface of its
    // window's widget.
    QAccessibleInterface* parent() const override {
        ACCELEMENT e;
        if (Read(&e) && e.parent >= 0) return PartInterface(window_, e.parent);
        WindowRec* w = PlatformWindow(window_);
        return w && w->widget ? QAccessible::queryAccessibleInterface(w->widget) : nullptr;
    }
    QAccessibleInterface* child(int index) const override {
        const std::vector<int> c = Children();
        return index >= 0 && size_t(index) < c.size() ? PartInterface(window_, c[size_t(index)]) : nullptr;
    }
    int childCount() const override { return int(Children().size()); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<int> c = Children();
        for (size_t k = 0; k < c.size(); ++k)
            if (child && PartInterface(window_, c[k]) == child) return int(k);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = childCount() - 1; i >= 0; --i)
            if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y)) return c;
        return nullptr;
    }
    QString text(QAccessible::Text t) const override {
        ACCELEMENT e;
        if (!Read(&e)) return QString();
        if (t == QAccessible::Name) return ToQ(e.name);
        if (t == QAccessible::Description) return ToQ(e.description);
        return QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    // The part's client-area rectangle is mapped to the screen through the widget. With
    // (10,20)-(50,30) and the widget at screen (100,200), the result is 40 by 10 at (110,220).
    QRect rect() const override {
        ACCELEMENT e;
        WindowRec* w = PlatformWindow(window_);
        if (!Read(&e) || !w || !w->widget) return QRect();
        const QPoint at = w->widget->mapToGlobal(QPoint(e.rect.left, e.rect.top));
        return QRect(at, QSize(e.rect.right - e.rect.left, e.rect.bottom - e.rect.top));
    }
    QAccessible::Role role() const override {
        ACCELEMENT e;
        return Read(&e) ? RoleOf(e.role) : QAccessible::NoRole;
    }
    // A part that can no longer be read is reported invalid, and a part with an empty rectangle is
    // reported offscreen.
    QAccessible::State state() const override {
        QAccessible::State s;
        ACCELEMENT e;
        if (!Read(&e)) {
            s.invalid = true;
            return s;
        }
        WindowRec* w = PlatformWindow(window_);
        if (!w || !IsWindowEnabled(w)) s.disabled = true;
        if (w && w->widget && !w->widget->isVisible()) s.invisible = true;
        if (e.rect.right <= e.rect.left || e.rect.bottom <= e.rect.top) s.offscreen = true;
        AddStates(s, e);
        return s;
    }
    // Returns null, not a base answer, because QAccessibleInterface offers nothing further.
    void* interface_cast(QAccessible::InterfaceType t) override {
        ACCELEMENT e;
        if (!Read(&e)) return nullptr;
        if (t == QAccessible::TextInterface && e.hasText) return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::ActionInterface && IsPressable(e.role))
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    // The tap goes to the centre of the part's rectangle: (10,20)-(50,30) is tapped at (30,25).
    void doAction(const QString& name) override {
        ACCELEMENT e;
        WindowRec* w = PlatformWindow(window_);
        if (name != pressAction() || !Read(&e) || !w || !IsWindowEnabled(w)) return;
        if (e.rect.right <= e.rect.left || e.rect.bottom <= e.rect.top) return;   // not on screen: nowhere to tap
        TapAt(w, (e.rect.left + e.rect.right) / 2, (e.rect.top + e.rect.bottom) / 2);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

protected:
    // Works on a fresh copy of the procedure's answer, so the part can be moved out of it. Its
    // last-text key is index_ + 1, matching the child numbers of NotifyWinEvent.
    bool Read(ACCELEMENT* e) const override {
        if (!PlatformWindow(window_)) return false;
        ACCINFO info = Query(window_);
        if (size_t(index_) >= info.parts.size()) return false;
        *e = std::move(info.parts[size_t(index_)]);
        if (e->hasText) g_lastText.try_emplace({window_, index_ + 1}, ToQ(e->text));
        return true;
    }

private:
    std::vector<int> Children() const {
        const ACCINFO info = Query(window_);
        std::vector<int> c;
        for (size_t i = 0; i < info.parts.size(); ++i)
            if (info.parts[i].parent == index_) c.push_back(int(i));
        return c;
    }
    HWND window_;
    int index_;
};

// An id in the map may belong to an interface Qt has already deleted. In that case a new one is
// made and replaces the entry, so each part has at most one live interface.
QAccessibleInterface* PartInterface(HWND window, int index) {
    const auto key = std::make_pair(window, index);
    if (auto it = g_parts.find(key); it != g_parts.end())
        if (QAccessibleInterface* iface = QAccessible::accessibleInterface(it->second)) return iface;
    auto* iface = new PartAccessible(window, index);
    g_parts[key] = QAccessible::registerAccessibleInterface(iface);
    return iface;
}

// A menu item: named without its key, which is its key binding.
class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Both are QPointers, so a deleted menu or action reads as null and the item becomes invalid
    // rather than touching freed memory.
    MenuItemAccessible(QWidget* owner, QAction* action) : owner_(owner), action_(action) {}

    bool isValid() const override { return owner_ && action_; }
    QObject* object() const override { return action_; }
    QWindow* window() const override { return owner_ ? owner_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return owner_ ? QAccessible::queryAccessibleInterface(owner_) : nullptr;
    }
    // A submenu is the item's only child.
    QAccessibleInterface* child(int index) const override {
        return index == 0 && action_ && action_->menu() ? QAccessible::queryAccessibleInterface(action_->menu())
                                                        : nullptr;
    }
    int childCount() const override { return action_ && action_->menu() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && action_ && action_->menu() && child->object() == action_->menu() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        QAccessibleInterface* c = child(0);
        return c && c->rect().contains(x, y) ? c : nullptr;
    }
    // For "&Open\tCtrl+O" the name is "Open" and the accelerator is "Ctrl+O".
    QString text(QAccessible::Text t) const override {
        if (!action_) return QString();
        if (t == QAccessible::Name) return WithoutMnemonic(Label());
        if (t == QAccessible::Accelerator) return Key();
        return QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    // The action's geometry is in the owner's coordinates and is moved onto the screen. An owner
    // that is neither a bar nor a menu gives an empty rectangle at its screen origin.
    QRect rect() const override {
        if (!owner_ || !action_) return QRect();
        QRect r;
        if (auto* bar = qobject_cast<QMenuBar*>(owner_.data())) r = bar->actionGeometry(action_);
        else if (auto* menu = qobject_cast<QMenu*>(owner_.data())) r = menu->actionGeometry(action_);
        return r.translated(owner_->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::Role role() const override {
        return action_ && action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    // Focus means the item is the owner's active action. Separators are always reported disabled.
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!owner_ || !action_) {
            s.invalid = true;
            return s;
        }
        if (!owner_->isVisible() || !action_->isVisible()) s.invisible = true;
        QAction* active = nullptr;
        if (auto* bar = qobject_cast<QMenuBar*>(owner_.data())) active = bar->activeAction();
        else if (auto* menu = qobject_cast<QMenu*>(owner_.data())) active = menu->activeAction();
        if (active == action_) s.focused = true;
        if (action_->isSeparator() || !action_->isEnabled()) s.disabled = true;
        if (action_->isCheckable()) s.checkable = true;
        if (action_->isChecked()) s.checked = true;
        if (action_->menu()) s.hasPopup = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    // Separators offer no action, items with a submenu offer showing it, and any other item offers
    // a press.
    QStringList actionNames() const override {
        if (!action_ || action_->isSeparator()) return {};
        return {action_->menu() ? showMenuAction() : pressAction()};
    }
    // Showing a submenu that is already visible hides it; otherwise the item is made the owner's
    // active action.
    void doAction(const QString& name) override {
        if (!owner_ || !action_ || !action_->isEnabled()) return;
        if (name == pressAction()) {
            action_->trigger();
        } else if (name == showMenuAction() && action_->menu()) {
            if (action_->menu()->isVisible()) action_->menu()->hide();
            else if (auto* bar = qobject_cast<QMenuBar*>(owner_.data())) bar->setActiveAction(action_);
            else if (auto* menu = qobject_cast<QMenu*>(owner_.data())) menu->setActiveAction(action_);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override {
        const QString key = Key();
        return key.isEmpty() ? QStringList() : QStringList{key};
    }

private:
    // The item's text is "label\tkey".
    QString Label() const { return action_->text().section(u'\t', 0, 0); }
    // Everything after the first tab; text with no tab has no key.
    QString Key() const { return action_ ? action_->text().section(u'\t', 1) : QString(); }
    QPointer<QWidget> owner_;
    QPointer<QAction> action_;
};

// Windows' widgets are plain widgets (the toolkit's own controls have classes of their own).
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    // Qt also asks with the names of base classes, so className alone can be "QWidget" for a
    // subclass. The metaObject check keeps this to objects whose class is QWidget itself.
    if (className != QLatin1String("QWidget") || !object || !object->isWidgetType()) return nullptr;
    if (qstrcmp(object->metaObject()->className(), "QWidget") != 0) return nullptr;
    return new WindowAccessible(static_cast<QWidget*>(object));
}

}   // namespace

// Must run before the toolkit builds interfaces for window widgets, since interfaces made earlier
// are kept.
void PlatformInstallAccessibility() { QAccessible::installFactory(Factory); }

// Covers the actions present at the time of the call, so actions added later need another call. An
// action that already has an interface is skipped, so repeated calls do not register one twice.
void PlatformDescribeMenuItems(QWidget* owner) {
    if (!owner) return;
    // A popup is named by its title in the menu bar.
    if (auto* menu = qobject_cast<QMenu*>(owner); menu && !menu->title().isEmpty())
        menu->setAccessibleName(WithoutMnemonic(menu->title()));
    for (QAction* action : owner->actions()) {
        if (QAccessible::queryAccessibleInterface(action)) continue;
        QAccessible::registerAccessibleInterface(new MenuItemAccessible(owner, action));
    }
}

// Does nothing unless an assistive client is listening. Negative child ids are ignored, and child
// n names part n - 1.
void NotifyWinEvent(DWORD event, HWND window, LONG object, LONG child) {
    if (!QAccessible::isActive()) return;
    WindowRec* w = PlatformWindow(window);
    if (!w || !w->widget || child < 0) return;
    QAccessibleInterface* iface =
        child == CHILDID_SELF ? QAccessible::queryAccessibleInterface(w->widget) : PartInterface(w, int(child) - 1);
    if (!iface || !iface->isValid()) return;
    ACCELEMENT e;
    ACCINFO info = Query(w);
    // The element is read fresh for this event. A child number past the procedure's current parts
    // ends the call.
    if (child == CHILDID_SELF) e = info.self;
    else if (size_t(child - 1) < info.parts.size()) e = info.parts[size_t(child - 1)];
    else return;
    switch (event) {
    case EVENT_OBJECT_VALUECHANGE: {
        if (!e.hasText) break;
        // operator[] creates an empty entry if none exists, so the first change reports an old
        // text of "". The update replaces the whole text from offset 0.
        QString& last = g_lastText[{window, int(child)}];
        const QString now = ToQ(e.text);
        if (now == last) break;
        QAccessibleTextUpdateEvent update(iface, 0, last, now);
        last = now;
        QAccessible::updateAccessibility(&update);
        break;
    }
    case EVENT_OBJECT_LOCATIONCHANGE:
        // Only a location change of the caret object is reported, and only for elements with text.
        if (object == OBJID_CARET && e.hasText) {
            QAccessibleTextCursorEvent moved(iface, e.caret);
            QAccessible::updateAccessibility(&moved);
        }
        break;
    case EVENT_OBJECT_TEXTSELECTIONCHANGED:
        if (e.hasText) {
            // A reversed selection is ordered before it is reported.
            QAccessibleTextSelectionEvent selected(iface, std::min(e.selectionStart, e.selectionEnd),
                                                   std::max(e.selectionStart, e.selectionEnd));
            QAccessible::updateAccessibility(&selected);
        }
        break;
    case EVENT_OBJECT_NAMECHANGE: {
        QAccessibleEvent named(iface, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
        break;
    }
    case EVENT_OBJECT_FOCUS: {
        QAccessibleEvent focus(iface, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
        break;
    }
    case EVENT_OBJECT_SELECTION: {
        QAccessibleEvent selection(iface, QAccessible::Selection);
        QAccessible::updateAccessibility(&selection);
        break;
    }
    case EVENT_OBJECT_STATECHANGE: {
        // Only the checked flag is marked as changed, the one change this event carries.
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent state(iface, changed);
        QAccessible::updateAccessibility(&state);
        break;
    }
    case EVENT_OBJECT_CREATE: {
        QAccessibleEvent created(iface, QAccessible::ObjectCreated);
        QAccessible::updateAccessibility(&created);
        break;
    }
    case EVENT_OBJECT_REORDER: {
        QAccessibleEvent reorder(iface, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reorder);
        break;
    }
    default: break;
    }
}
