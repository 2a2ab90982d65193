// The command bar: one strip at the top of a window's client area with the menu bar, tool buttons with
// tooltips and a close box. Menu items and buttons post WM_COMMAND to the window; the close box posts
// WM_CLOSE. Menu items are found by command across all popups and carry check marks set by the program.
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStyle>
#include <QToolButton>
#include <QWidget>
#include "platform/bridge.h"
#include "platform/controlrecs.h"

namespace {

constexpr BYTE TBSTYLE_SEP = 0x01;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr DWORD kNotFound = 0xFFFFFFFF;

struct BarData {
    HWND parent = nullptr;
    QWidget* strip = nullptr;
    QHBoxLayout* layout = nullptr;
    int nextSlot = 0;   // where the next menu bar or button goes in the layout
    MenuRec* menu = nullptr;
    std::vector<QImage> images;
    std::vector<std::u16string> tips;   // tips[0] belongs to the menu bar, the rest to the buttons in order
    std::vector<QToolButton*> buttons;
};

BarData* DataOf(HWND bar) {
    WindowRec* w = PlatformWindow(bar);
    return w && w->cls && w->cls == PlatformFindClass(u"VelloraCommandBar") ? static_cast<BarData*>(w->data) : nullptr;
}

QString ToQString(const std::u16string& s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }

void ApplyTips(BarData* d) {
    if (d->menu && d->menu->bar && !d->tips.empty()) d->menu->bar->setToolTip(ToQString(d->tips[0]));
    // A button shows only its picture: its tip is also its name for a screen reader.
    for (size_t i = 0; i < d->buttons.size(); ++i)
        if (i + 1 < d->tips.size()) {
            d->buttons[i]->setToolTip(ToQString(d->tips[i + 1]));
            d->buttons[i]->setAccessibleName(ToQString(d->tips[i + 1]));
        }
}

LRESULT BarProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_GETOBJECT) {
        ACCELEMENT& self = reinterpret_cast<ACCINFO*>(lp)->self;
        self.role = ROLE_SYSTEM_TOOLBAR;
        self.name = PlatformText(IDS_COMMAND_BAR, "Command bar").toStdU16String();
        return TRUE;
    }
    if (msg == WM_DESTROY) {
        if (auto* d = static_cast<BarData*>(w->data)) {
            delete d->menu;
            delete d;
            w->data = nullptr;
        }
        return 0;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

// A bar narrower than all it holds drops tool buttons from its end, each of which has its menu item,
// rather than let the layout squeeze them over the menu titles.
void ShowButtonsThatFit(BarData* d, int width) {
    for (QToolButton* button : d->buttons) button->setVisible(true);
    for (auto b = d->buttons.rbegin(); b != d->buttons.rend(); ++b) {
        d->layout->invalidate();
        if (d->strip->minimumSizeHint().width() <= width) break;
        (*b)->setVisible(false);
    }
}

// Keeps the bar as wide as its window's client area.
class FollowParentWidth : public QObject {
public:
    FollowParentWidth(HWND bar, QObject* parent) : QObject(parent), bar_(bar) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Resize) Fit(bar_);
        return QObject::eventFilter(o, e);
    }
    static void Fit(HWND bar) {
        BarData* d = DataOf(bar);
        if (!d) return;
        RECT client{};
        GetClientRect(d->parent, &client);
        ShowButtonsThatFit(d, client.right);
        int height = std::max(d->strip->sizeHint().height(), d->strip->minimumSizeHint().height());
        MoveWindow(bar, 0, 0, client.right, height, FALSE);
        d->strip->setGeometry(0, 0, client.right, height);
    }

private:
    HWND bar_;
};

// Escape in an open menu closes it and gives the keys back to the window at once. Left to Qt, the menu
// bar would take the keyboard focus with its title lit, so the window's keys went nowhere until a second
// Escape, and only when Qt had remembered whose focus to give back.
class EscapeClosesMenu : public QObject {
public:
    explicit EscapeClosesMenu(QMenu* menu) : QObject(menu) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_Escape) return false;
        static_cast<QMenu*>(o)->hide();   // a hidden menu leaves its bar with no title lit
        return true;
    }
};

// The letter of the key a menu text's access key lies on, in the other layout: for a Latin letter the
// Hebrew letter on its key, for a Hebrew letter its key's Latin letter; 0 for none.
QChar OtherLayoutsLetter(QChar c) {
    if (c.unicode() >= 0x5D0 && c.unicode() <= 0x5EA) {
        const UINT key = HebrewLetterKey(WCHAR(c.unicode()));
        return key ? QChar(char16_t(key)) : QChar();
    }
    const QChar upper = c.toUpper();
    for (char16_t u = 0x5D0; u <= 0x5EA; ++u)
        if (HebrewLetterKey(WCHAR(u)) == upper.unicode()) return QChar(u);
    return QChar();
}

// An access key typed in an open menu under the other layout (a Latin letter for a Hebrew item, or a
// Hebrew one for a Latin item) is taken as the letter on the same key in the item's layout.
class AccessKeysOfEitherLayout : public QObject {
public:
    explicit AccessKeysOfEitherLayout(QMenu* menu) : QObject(menu) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(e);
        if ((key->modifiers() & ~(Qt::AltModifier | Qt::ShiftModifier)) || key->text().size() != 1) return false;
        auto* menu = static_cast<QMenu*>(o);
        const QChar typed = key->text()[0].toUpper();
        const QChar other = OtherLayoutsLetter(typed);
        if (other.isNull() || HasAccessKey(menu, typed) || !HasAccessKey(menu, other)) return false;
        QKeyEvent translated(QEvent::KeyPress, 0, key->modifiers(), QString(other));
        QCoreApplication::sendEvent(menu, &translated);
        return true;
    }

private:
    static bool HasAccessKey(QMenu* menu, QChar letter) {
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->isEnabled() &&
                (QKeySequence::mnemonic(action->text())[0].toCombined() & 0xFFFF) == letter.unicode())
                return true;
        return false;
    }
};

MenuItemRec* FindItem(HMENU menu, UINT command) {
    if (!menu) return nullptr;
    for (MenuPopupRec& p : menu->popups)
        for (MenuItemRec& item : p.items)
            if (!item.separator && item.command == command) return &item;
    return nullptr;
}

}   // namespace

HWND CommandBar_Create(HINSTANCE instance, HWND parent, int id) {
    WindowRec* p = PlatformWindow(parent);
    if (!p) return nullptr;
    if (!PlatformFindClass(u"VelloraCommandBar")) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = BarProc;
        wc.lpszClassName = u"VelloraCommandBar";
        RegisterClassW(&wc);
    }
    HWND bar = CreateWindowExW(0, u"VelloraCommandBar", u"", WS_CHILD, 0, 0, 0, 0, parent,
                               reinterpret_cast<HMENU>(intptr_t(id)), instance, nullptr);
    if (!bar) return nullptr;
    bar->widget->setFocusPolicy(Qt::NoFocus);   // the window keeps the keys
    auto* d = new BarData;
    d->parent = parent;
    d->strip = new QWidget(bar->widget);
    d->strip->setAutoFillBackground(true);
    d->strip->setFocusPolicy(Qt::NoFocus);
    d->layout = new QHBoxLayout(d->strip);
    d->layout->setContentsMargins(0, 0, 2, 0);
    d->layout->setSpacing(0);
    d->layout->addStretch(1);
    bar->data = d;
    p->widget->installEventFilter(new FollowParentWidth(bar, bar->widget));
    FollowParentWidth::Fit(bar);
    return bar;
}

BOOL CommandBar_InsertMenubar(HWND bar, HINSTANCE instance, WORD menuId, WORD) {
    BarData* d = DataOf(bar);
    HRSRC res = FindResourceW(instance, MAKEINTRESOURCEW(menuId), MAKEINTRESOURCEW(RT_MENU));
    auto* tmpl = res ? static_cast<const MenuTemplate*>(LockResource(LoadResource(instance, res))) : nullptr;
    if (!d || !tmpl || d->menu) return FALSE;
    auto* menu = new MenuRec;
    menu->bar = new QMenuBar(d->strip);
    menu->bar->setNativeMenuBar(false);   // it belongs in the bar, not in a desktop-wide menu
    HWND parent = d->parent;
    menu->popups.resize(size_t(tmpl->popupCount));
    for (int i = 0; i < tmpl->popupCount; ++i) {
        const MenuPopupTemplate& pt = tmpl->popups[i];
        MenuPopupRec& popup = menu->popups[size_t(i)];
        popup.text = pt.text ? pt.text : u"";
        popup.menu = menu->bar->addMenu(ToQString(popup.text));
        popup.menu->installEventFilter(new EscapeClosesMenu(popup.menu));
        popup.menu->installEventFilter(new AccessKeysOfEitherLayout(popup.menu));
        popup.items.resize(size_t(pt.itemCount));
        for (int k = 0; k < pt.itemCount; ++k) {
            const MenuItemTemplate& it = pt.items[k];
            MenuItemRec& item = popup.items[size_t(k)];
            item.separator = it.text == nullptr;
            item.command = it.command;
            if (item.separator) {
                popup.menu->addSeparator();
                continue;
            }
            item.text = it.text;
            // A key named after a tab is shown in the key column; the window handles the key itself, so
            // no shortcut is bound here (a key would otherwise act twice).
            item.action = popup.menu->addAction(ToQString(item.text));
            item.action->setCheckable(false);   // an item gets a check box once the program checks it
            UINT command = item.command;
            QAction* action = item.action;
            QObject::connect(action, &QAction::triggered, action, [menu, command, parent, action]() {
                // The program sets check marks itself; Qt's own toggle is undone.
                if (MenuItemRec* rec = FindItem(menu, command)) action->setChecked(rec->checked);
                PostMessageW(parent, WM_COMMAND, MAKEWPARAM(WORD(command), 0), 0);
            });
        }
    }
    PlatformDescribeMenuItems(menu->bar);
    for (const MenuPopupRec& popup : menu->popups) PlatformDescribeMenuItems(popup.menu);
    d->menu = menu;
    // Every title stays in view: Qt 6.4 works a right-to-left menu bar's size out too small (the later
    // titles go behind the overflow arrow), so it is measured left to right.
    const Qt::LayoutDirection direction = menu->bar->layoutDirection();
    menu->bar->setLayoutDirection(Qt::LeftToRight);
    menu->bar->setMinimumWidth(menu->bar->sizeHint().width());
    menu->bar->setLayoutDirection(direction);
    d->layout->insertWidget(d->nextSlot++, menu->bar);
    ApplyTips(d);
    FollowParentWidth::Fit(bar);
    return TRUE;
}

BOOL CommandBar_AddToolTips(HWND bar, UINT count, const LPCWSTR* tips) {
    BarData* d = DataOf(bar);
    if (!d || (count && !tips)) return FALSE;
    for (UINT i = 0; i < count; ++i) d->tips.push_back(tips[i] ? tips[i] : u"");
    ApplyTips(d);
    return TRUE;
}

int CommandBar_AddBitmap(HWND bar, HINSTANCE instance, int bitmapId, int imageCount, int imageWidth, int imageHeight) {
    BarData* d = DataOf(bar);
    if (!d || imageCount <= 0 || imageWidth <= 0 || imageHeight <= 0) return -1;
    HBITMAP strip = LoadBitmapW(instance, MAKEINTRESOURCEW(uintptr_t(bitmapId)));
    if (!strip) return -1;
    int first = int(d->images.size());
    for (int i = 0; i < imageCount; ++i)
        d->images.push_back(strip->image.copy(i * imageWidth, 0, imageWidth, imageHeight));
    DeleteObject(strip);
    return first;
}

BOOL CommandBar_AddButtons(HWND bar, UINT count, const TBBUTTON* buttons) {
    BarData* d = DataOf(bar);
    if (!d || (count && !buttons)) return FALSE;
    HWND parent = d->parent;
    for (UINT i = 0; i < count; ++i) {
        const TBBUTTON& b = buttons[i];
        if (b.fsStyle & TBSTYLE_SEP) {
            d->layout->insertSpacing(d->nextSlot++, 6);
            continue;
        }
        auto* button = new QToolButton(d->strip);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        if (b.iBitmap >= 0 && size_t(b.iBitmap) < d->images.size()) {
            const QImage& image = d->images[size_t(b.iBitmap)];
            button->setIcon(QIcon(QPixmap::fromImage(image)));
            button->setIconSize(image.size());
        }
        button->setEnabled(b.fsState & TBSTATE_ENABLED);
        int command = b.idCommand;
        QObject::connect(button, &QToolButton::clicked, button, [parent, command, bar]() {
            PostMessageW(parent, WM_COMMAND, MAKEWPARAM(WORD(command), 0), reinterpret_cast<LPARAM>(bar));
        });
        d->layout->insertWidget(d->nextSlot++, button);
        d->buttons.push_back(button);
    }
    ApplyTips(d);
    FollowParentWidth::Fit(bar);
    return TRUE;
}

BOOL CommandBar_AddAdornments(HWND bar, DWORD, DWORD) {
    BarData* d = DataOf(bar);
    if (!d) return FALSE;
    auto* close = new QToolButton(d->strip);
    close->setAutoRaise(true);
    close->setFocusPolicy(Qt::NoFocus);
    close->setIcon(QApplication::style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close->setToolTip(PlatformText(IDS_CLOSE, "Close"));
    close->setAccessibleName(PlatformText(IDS_CLOSE, "Close"));
    close->setObjectName(QStringLiteral("closeBox"));
    HWND parent = d->parent;
    QObject::connect(close, &QToolButton::clicked, close, [parent]() { PostMessageW(parent, WM_CLOSE, 0, 0); });
    d->layout->addWidget(close);   // after the stretch: at the right end
    FollowParentWidth::Fit(bar);
    return TRUE;
}

BOOL CommandBar_Show(HWND bar, BOOL show) {
    if (!DataOf(bar)) return FALSE;
    ShowWindow(bar, show ? SW_SHOW : SW_HIDE);
    return TRUE;
}

HMENU CommandBar_GetMenu(HWND bar, WORD) {
    BarData* d = DataOf(bar);
    return d ? d->menu : nullptr;
}

int CommandBar_Height(HWND bar) { return PlatformCommandBarHeight(bar); }

UINT MenuAccessKey(LPCWSTR text) {
    if (!text) return 0;
    for (const WCHAR* u = text; *u && *u != u'\t'; ++u) {
        if (*u != u'&') continue;
        const WCHAR c = *++u;
        if (c >= u'a' && c <= u'z') return UINT(c - u'a' + u'A');
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) return UINT(c);
        if (c != u'&') return HebrewLetterKey(c);
    }
    return 0;
}

BOOL CommandBar_OpenMenuOfKey(HWND bar, UINT vk) {
    BarData* d = DataOf(bar);
    if (!d || !d->menu || !d->menu->bar || !d->menu->bar->isVisible()) return FALSE;
    for (const MenuPopupRec& popup : d->menu->popups)
        if (vk == VK_F10 || MenuAccessKey(popup.text.c_str()) == vk) {
            d->menu->bar->setActiveAction(popup.menu->menuAction());
            return TRUE;
        }
    return FALSE;
}

int PlatformCommandBarHeight(HWND bar) {
    WindowRec* w = PlatformWindow(bar);
    return DataOf(bar) && w->widget ? w->widget->height() : 0;
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info) {
    if (!info || byPosition) return FALSE;
    MenuItemRec* rec = FindItem(menu, item);
    if (!rec) return FALSE;
    if (info->fMask & MIIM_STATE) info->fState = rec->checked ? MFS_CHECKED : 0;
    info->wID = rec->command;
    return TRUE;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    if (flags & MF_BYPOSITION) return kNotFound;
    MenuItemRec* rec = FindItem(menu, item);
    if (!rec) return kNotFound;
    DWORD previous = rec->checked ? MF_CHECKED : MF_UNCHECKED;
    rec->checked = (flags & MF_CHECKED) != 0;
    if (rec->action) {
        rec->action->setCheckable(true);
        rec->action->setChecked(rec->checked);
    }
    return previous;
}

DWORD EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    if (flags & MF_BYPOSITION) return kNotFound;
    MenuItemRec* rec = FindItem(menu, item);
    if (!rec) return kNotFound;
    DWORD previous = rec->grayed ? MF_GRAYED : MF_ENABLED;
    rec->grayed = (flags & MF_GRAYED) != 0;
    if (rec->action) rec->action->setEnabled(!rec->grayed);
    return previous;
}

// ---- Popup menus ------------------------------------------------------------------------------------

HMENU CreatePopupMenu() {
    auto* menu = new MenuRec;
    menu->popups.resize(1);
    return menu;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text) {
    if (!menu || menu->popups.empty()) return FALSE;
    MenuItemRec item;
    item.separator = (flags & MF_SEPARATOR) != 0;
    item.command = UINT(id);
    item.grayed = (flags & MF_GRAYED) != 0;
    if (!item.separator) item.text = text ? text : u"";
    menu->popups[0].items.push_back(item);
    return TRUE;
}

BOOL DestroyMenu(HMENU menu) {
    if (!menu || menu->bar) return FALSE;   // a menu bar goes with its command bar
    delete menu;
    return TRUE;
}

UINT TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    if (!menu || menu->popups.empty() || !PlatformWindow(owner)) return 0;
    const std::vector<MenuItemRec>& items = menu->popups[0].items;
    UINT chosen = 0;
    if (const DriverHooks* hooks = PlatformDriverHooks(); hooks && hooks->onPopupMenu) {
        std::vector<LPCWSTR> texts;
        std::vector<UINT> commands;
        for (const MenuItemRec& item : items)
            if (!item.separator && !item.grayed) {
                texts.push_back(item.text.c_str());
                commands.push_back(item.command);
            }
        chosen = hooks->onPopupMenu(texts.data(), commands.data(), int(texts.size()));
    } else {
        QMenu popup;
        std::vector<std::pair<QAction*, UINT>> actions;
        for (const MenuItemRec& item : items) {
            if (item.separator) {
                popup.addSeparator();
                continue;
            }
            QAction* action = popup.addAction(ToQString(item.text));
            action->setEnabled(!item.grayed);
            actions.emplace_back(action, item.command);
        }
        PlatformDescribeMenuItems(&popup);
        popup.installEventFilter(new AccessKeysOfEitherLayout(&popup));
        WindowRec* main = PlatformWindow(PlatformMainWindow());
        QPoint origin = main && main->widget ? main->widget->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
        QAction* picked = popup.exec(origin + QPoint(x, y));
        for (const auto& [action, command] : actions)
            if (action == picked) chosen = command;
    }
    if (flags & TPM_RETURNCMD) return chosen;
    if (chosen) PostMessageW(owner, WM_COMMAND, MAKEWPARAM(WORD(chosen), 0), 0);
    return chosen ? 1 : 0;
}

void ListMenuForDriver(HMENU menu, void (*line)(LPCWSTR text)) {
    if (!menu || !line) return;
    for (const MenuPopupRec& popup : menu->popups)
        for (const MenuItemRec& item : popup.items) {
            if (item.separator) continue;
            std::u16string text = popup.text + u"/" + item.text;
            if (!item.action) text += u" [none]";
            else if (!item.action->isCheckable()) text += u" [plain]";
            else text += item.action->isChecked() ? u" [checked]" : u" [unchecked]";
            if (item.action && !item.action->isEnabled()) text += u" [grayed]";
            if (item.action && !item.action->shortcut().isEmpty())
                text += u" shortcut=" + item.action->shortcut().toString().toStdU16String();
            line(text.c_str());
        }
}
