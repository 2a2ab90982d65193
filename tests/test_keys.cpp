// Keys: no key does two things in one place. The menu bar shows each key once, in each language, and a
// key shown on a menu item that the main window also takes with Ctrl does that item's command there.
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

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

}   // namespace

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
                EXPECT_EQ(taken->second, *commands.begin()) << Narrow(key) << " does another command in the window";
            }
        }
    }
}
