// The interface's language and colours: chosen in the View menu ("Language", "ColourScheme") or taken
// from the desktop. The platform and the resources do the rest: the language picks the resources'
// tables and mirrors what the platform lays out; the palette gives the program's colours and the
// system colours of the controls, dialogs and menus.
#include "app/app.h"
#include "app/settings.h"
#include "core/palette.h"
#include <cstdlib>
#include <iterator>

namespace {

constexpr const WCHAR* kLanguageValue = u"Language";
constexpr const WCHAR* kColourSchemeValue = u"ColourScheme";

LANGID LanguageOf(LanguageChoice choice) {
    switch (choice) {
    case LanguageChoice::Hebrew: return MAKELANGID(LANG_HEBREW, SUBLANG_DEFAULT);
    case LanguageChoice::English: return MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT);
    default: return 0;   // the desktop's
    }
}

const WCHAR* StoredName(LanguageChoice choice) {
    switch (choice) {
    case LanguageChoice::Hebrew: return u"he";
    case LanguageChoice::English: return u"en";
    default: return u"";
    }
}

bool SameText(const WCHAR* a, const WCHAR* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

void SetSystemColours(const PaletteRec& p) {
    const int elements[] = {COLOR_WINDOW,        COLOR_WINDOWTEXT, COLOR_BTNFACE,     COLOR_BTNTEXT, COLOR_HIGHLIGHT,
                            COLOR_HIGHLIGHTTEXT, COLOR_GRAYTEXT,   COLOR_WINDOWFRAME, COLOR_HOTLIGHT};
    const COLORREF values[] = {p.Window,        p.WindowText, p.Face,        p.FaceText, p.Highlight,
                               p.HighlightText, p.GrayText,   p.WindowFrame, p.Link};
    SetSysColors(int(std::size(elements)), elements, values);
}

// The bar is made again from the menu and tooltips of the language now in force; its height may differ.
void RebuildCommandBar(HWND window) {
    if (AppState.CommandBar) DestroyWindow(AppState.CommandBar);
    AppState.CommandBar = nullptr;
    BuildCommandBar();
    UpdateMenuChecks();
    RECT client{};
    GetClientRect(window, &client);
    ResizeMainWindow(window, client.right, client.bottom);
    InvalidateRect(window, nullptr, TRUE);
}

}   // namespace

void LoadInterfaceSettings() {
    AppState.Language = LanguageChoice::Automatic;
    if (WCHAR* name = ReadTextSetting(kLanguageValue)) {
        if (SameText(name, u"he")) AppState.Language = LanguageChoice::Hebrew;
        else if (SameText(name, u"en")) AppState.Language = LanguageChoice::English;
        free(name);   // anything else: follow the desktop
    }
    const int32_t scheme = ReadIntSetting(kColourSchemeValue, int32_t(ColourSchemeAutomatic));
    AppState.ColourScheme =
        scheme >= 0 && scheme <= int32_t(ColourSchemeDark) ? uint32_t(scheme) : ColourSchemeAutomatic;
}

void WriteInterfaceSettings() {
    // Written once chosen, or when going back to automatic must replace a stored choice.
    WCHAR* stored = ReadTextSetting(kLanguageValue);
    if (AppState.Language != LanguageChoice::Automatic || stored)
        WriteTextSetting(kLanguageValue, StoredName(AppState.Language));
    free(stored);
    if (AppState.ColourScheme != ColourSchemeAutomatic ||
        ReadIntSetting(kColourSchemeValue, int32_t(ColourSchemeAutomatic)) != int32_t(ColourSchemeAutomatic))
        WriteIntSetting(kColourSchemeValue, int32_t(AppState.ColourScheme));
}

void ApplyLanguage() {
    const LANGID language = SetThreadUILanguage(LanguageOf(AppState.Language));
    SetProcessDefaultLayout(PRIMARYLANGID(language) == LANG_HEBREW ? LAYOUT_RTL : 0);
}

bool WantsDarkColours() {
    if (AppState.ColourScheme == ColourSchemeDark) return true;
    if (AppState.ColourScheme == ColourSchemeLight) return false;
    return GetDesktopColourScheme() == DESKTOP_SCHEME_DARK;
}

void ApplyColours() {
    AppState.Colours = WantsDarkColours() ? &DarkPalette : &LightPalette;
    SetSystemColours(*AppState.Colours);
}

void UpdateInterfaceChecks() {
    HMENU menu = CommandBar_GetMenu(AppState.CommandBar, 0);
    SetMenuCheck(menu, false, CmdLanguageAutomatic, AppState.Language == LanguageChoice::Automatic);
    SetMenuCheck(menu, false, CmdLanguageHebrew, AppState.Language == LanguageChoice::Hebrew);
    SetMenuCheck(menu, false, CmdLanguageEnglish, AppState.Language == LanguageChoice::English);
    SetMenuCheck(menu, false, CmdColoursAutomatic, AppState.ColourScheme == ColourSchemeAutomatic);
    SetMenuCheck(menu, false, CmdColoursLight, AppState.ColourScheme == ColourSchemeLight);
    SetMenuCheck(menu, false, CmdColoursDark, AppState.ColourScheme == ColourSchemeDark);
}

void ChooseLanguage(HWND window, LanguageChoice choice) {
    AppState.Language = choice;
    ApplyLanguage();
    RebuildCommandBar(window);
    SaveSettingsNow();
}

void ChooseColourScheme(HWND window, uint32_t scheme) {
    AppState.ColourScheme = scheme;
    ApplyColours();
    UpdateInterfaceChecks();
    InvalidateRect(window, nullptr, TRUE);
    SaveSettingsNow();
}

void DesktopSettingChanged(HWND window, const WCHAR* setting) {
    if (!setting || !SameText(setting, kColourSchemeSetting) || AppState.ColourScheme != ColourSchemeAutomatic) return;
    ApplyColours();
    InvalidateRect(window, nullptr, TRUE);
}
