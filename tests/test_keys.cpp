// Keys: no key does two things in one place. The menu bar shows each key once, in each language, and a
// key shown on a menu item that the main window also takes does that item's command there.
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include "app/app.h"
#include "platform/platform.h"

namespace {

constexpr LANGID kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT);
constexpr LANGID kHebrew = MAKELANGID(LANG_HEBREW, SUBLANG_DEFAULT);

const MenuTemplate* MenuBarIn(LANGID language) {
    HRSRC r = FindResourceExW(nullptr, MAKEINTRESOURCEW(RT_MENU), MAKEINTRESOURCEW(IdMenuBar), language);
    return r ? static_cast<const MenuTemplate*>(r->data) : nullptr;
}

// A Ctrl key as a menu item names it ("Ctrl+Shift+P", "Ctrl+="); empty for a key the table has no name for.
std::u16string ControlKeyName(const ControlKey& k) {
    std::u16string name = k.shift ? u"Ctrl+Shift+" : u"Ctrl+";
    if ((k.key >= 'A' && k.key <= 'Z') || (k.key >= '0' && k.key <= '9')) return name + char16_t(k.key);
    switch (k.key) {
    case VK_OEM_PLUS: return name + u"=";
    case VK_OEM_MINUS: return name + u"-";
    case VK_ADD: return name + u"Add";
    case VK_SUBTRACT: return name + u"Subtract";
    default: return u"";
    }
}

// Every key the menu bar of a language shows, with the commands it is shown for.
std::map<std::u16string, std::set<UINT>> MenuKeys(const MenuTemplate* menu) {
    std::map<std::u16string, std::set<UINT>> keys;
    for (int p = 0; p < menu->popupCount; ++p)
        for (int i = 0; i < menu->popups[p].itemCount; ++i) {
            const MenuItemTemplate& item = menu->popups[p].items[i];
            if (!item.text) continue;
            const std::u16string text = item.text;
            const size_t tab = text.find(u'\t');
            if (tab != std::u16string::npos) keys[text.substr(tab + 1)].insert(item.command);
        }
    return keys;
}

// A key the main window takes without Ctrl as a menu item names it ("F3", "Alt+Left").
std::u16string WindowKeyName(const WindowKey& k) {
    static const std::pair<WPARAM, const char16_t*> kNames[] = {
        {VK_RETURN, u"Enter"}, {VK_F3, u"F3"},      {VK_F11, u"F11"},           {VK_LEFT, u"Left"},
        {VK_RIGHT, u"Right"},  {VK_ADD, u"Add"},    {VK_SUBTRACT, u"Subtract"}, {VK_HOME, u"Home"},
        {VK_END, u"End"},      {VK_ESCAPE, u"Esc"}, {VK_SPACE, u"Space"},       {VK_PRIOR, u"PgUp"},
        {VK_NEXT, u"PgDown"},  {VK_UP, u"Up"},      {VK_DOWN, u"Down"},
    };
    for (const auto& [key, name] : kNames)
        if (key == k.key) return (k.alt ? u"Alt+" : u"") + std::u16string(name);
    return u"";
}

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

}   // namespace

// The window's keys with Ctrl, without it and with Alt, each once; a key a menu item shows does that item's
// command in the window, and a key the window takes for a move of its own is shown on no item.
TEST(Keys, NoKeyDoesTwoThings) {
    int count = 0;
    const ControlKey* table = ControlKeys(&count);
    ASSERT_GT(count, 0);
    std::map<std::u16string, UINT> control;
    for (int i = 0; i < count; ++i) {
        const std::u16string name = ControlKeyName(table[i]);
        ASSERT_FALSE(name.empty()) << "key " << table[i].key << " has no name here";
        EXPECT_TRUE(control.emplace(name, table[i].command).second) << Narrow(name) << " is in the table twice";
    }
    const WindowKey* plain = WindowKeys(&count);
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; ++i) {
        const std::u16string name = WindowKeyName(plain[i]);
        ASSERT_FALSE(name.empty()) << "key " << plain[i].key << " has no name here";
        EXPECT_TRUE(control.emplace(name, plain[i].command).second) << Narrow(name) << " is in the tables twice";
    }
    for (LANGID language : {kEnglish, kHebrew}) {
        SCOPED_TRACE(language);
        const MenuTemplate* menu = MenuBarIn(language);
        ASSERT_NE(menu, nullptr);
        const auto keys = MenuKeys(menu);
        EXPECT_GT(keys.size(), 5u);
        for (const auto& [key, commands] : keys) {
            EXPECT_EQ(commands.size(), 1u) << Narrow(key) << " is shown on items of " << commands.size() << " commands";
            const auto taken = control.find(key);
            if (taken != control.end()) {
                EXPECT_EQ(taken->second, *commands.begin()) << Narrow(key) << " does another thing in the window";
            }
        }
    }
}
