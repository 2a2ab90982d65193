// System colours: the platform's own controls draw with them, and Qt's parts (menus, scroll bars, button
// rows, message boxes, tooltips) get them as the application's palette.
#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <algorithm>
#include <iterator>
#include <QWidget>
#include "platform/runtime.h"

namespace {

// The live table that GetSysColor reads and PlatformSetSysColourTable changes; g_defaults keeps
// the first values, so ApplyToQt can tell whether anything has moved from them.
COLORREF g_colours[COLOR_COUNT] = {};
COLORREF g_defaults[COLOR_COUNT] = {};
// Set by the first call to Defaults, so both tables are filled once, lazily, on the first
// GetSysColor or PlatformSetSysColourTable.
bool g_ready = false;

void Defaults() {
    if (g_ready) return;
    g_ready = true;
    // Every entry starts white; only the entries named below get other colours.
    for (COLORREF& c : g_defaults) c = RGB(255, 255, 255);
    g_defaults[COLOR_WINDOW] = RGB(255, 255, 255);
    g_defaults[COLOR_WINDOWFRAME] = RGB(122, 122, 122);
    g_defaults[COLOR_WINDOWTEXT] = RGB(0, 0, 0);
    g_defaults[COLOR_HIGHLIGHT] = RGB(0, 120, 215);
    g_defaults[COLOR_HIGHLIGHTTEXT] = RGB(255, 255, 255);
    g_defaults[COLOR_BTNFACE] = RGB(240, 240, 240);
    g_defaults[COLOR_GRAYTEXT] = RGB(109, 109, 109);
    g_defaults[COLOR_BTNTEXT] = RGB(0, 0, 0);
    g_defaults[COLOR_HOTLIGHT] = RGB(0, 0, 255);
    std::copy(std::begin(g_defaults), std::end(g_defaults), std::begin(g_colours));
}

// The index is not checked here; callers pass named COLOR_ constants.
QColor Q(int index) { return PlatformColour(g_colours[index]); }

// The palette Qt's own widgets are drawn with, from the system colours.
void ApplyToQt() {
    if (!qApp) return;
    // When every colour matches its default, Qt gets the style's standard palette, not one built
    // from this table. That includes a table that was set back to its defaults.
    if (std::equal(std::begin(g_colours), std::end(g_colours), std::begin(g_defaults))) {
        QApplication::setPalette(QApplication::style()->standardPalette());   // the desktop's own look
        return;
    }
    QPalette p;
    p.setColor(QPalette::Window, Q(COLOR_BTNFACE));
    p.setColor(QPalette::WindowText, Q(COLOR_BTNTEXT));
    p.setColor(QPalette::Base, Q(COLOR_WINDOW));
    p.setColor(QPalette::AlternateBase, Q(COLOR_BTNFACE));
    p.setColor(QPalette::Text, Q(COLOR_WINDOWTEXT));
    p.setColor(QPalette::Button, Q(COLOR_BTNFACE));
    p.setColor(QPalette::ButtonText, Q(COLOR_BTNTEXT));
    p.setColor(QPalette::BrightText, Q(COLOR_HIGHLIGHTTEXT));
    p.setColor(QPalette::Highlight, Q(COLOR_HIGHLIGHT));
    p.setColor(QPalette::HighlightedText, Q(COLOR_HIGHLIGHTTEXT));
    p.setColor(QPalette::ToolTipBase, Q(COLOR_WINDOW));
    p.setColor(QPalette::ToolTipText, Q(COLOR_WINDOWTEXT));
    p.setColor(QPalette::PlaceholderText, Q(COLOR_GRAYTEXT));
    p.setColor(QPalette::Link, Q(COLOR_HOTLIGHT));
    // The light shades come from the button face and the dark ones from the window frame;
    // lighter(130) makes the colour 30% brighter.
    p.setColor(QPalette::Light, Q(COLOR_BTNFACE).lighter(130));
    p.setColor(QPalette::Midlight, Q(COLOR_BTNFACE).lighter(115));
    p.setColor(QPalette::Mid, Q(COLOR_WINDOWFRAME));
    p.setColor(QPalette::Dark, Q(COLOR_WINDOWFRAME).darker(130));
    p.setColor(QPalette::Shadow, Q(COLOR_WINDOWFRAME).darker(200));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, Q(COLOR_GRAYTEXT));
    QApplication::setPalette(p);
}

}   // namespace

DWORD GetSysColor(int index) {
    Defaults();
    // An index outside the table gives 0 (black) and reads nothing.
    return index >= 0 && index < COLOR_COUNT ? g_colours[index] : 0;
}

bool PlatformSetSysColourTable(int count, const int* elements, const COLORREF* values) {
    Defaults();
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        const int index = elements[i];
        // Bad indices and unchanged values are skipped, so the palette is rebuilt only when a
        // colour really differs; elements and values must each hold count entries.
        if (index < 0 || index >= COLOR_COUNT || g_colours[index] == values[i]) continue;
        g_colours[index] = values[i];
        changed = true;
    }
    if (changed) ApplyToQt();
    return changed;
}

QString PlatformText(UINT id, const char* english) {
    const WCHAR* text = nullptr;
    // With a buffer length of 0, LoadStringW returns a pointer to the text in place and its
    // length. The text is not terminated, so n is passed on.
    const int n = LoadStringW(ProgramModule(), id, reinterpret_cast<LPWSTR>(&text), 0);
    return n > 0 && text ? QString::fromUtf16(text, n) : QString::fromLatin1(english);
}
