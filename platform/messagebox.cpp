// Message boxes: a real modal box, or the driver's answer when a driver runs the program.
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>
#include "platform/internal.h"

namespace {

QMessageBox::Icon IconOf(UINT type) {
    switch (type & 0xF0) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

struct Choice {
    QMessageBox::StandardButton button;
    int result;
};

std::vector<Choice> ChoicesOf(UINT type) {
    switch (type & 0x0F) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNOCANCEL: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    default: return {{QMessageBox::Ok, IDOK}};
    }
}

}  // namespace

int MessageBoxEscapeResult(UINT type) {
    const std::vector<Choice> choices = ChoicesOf(type);
    auto has = [&choices](int result) {
        for (const Choice& c : choices)
            if (c.result == result) return true;
        return false;
    };
    if ((type & MB_ESCAPENO) && has(IDNO)) return IDNO;
    if (has(IDCANCEL)) return IDCANCEL;
    return choices.size() == 1 ? IDOK : IDNO;
}

int PlatformRunMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    std::vector<Choice> choices = ChoicesOf(type);
    size_t def = (type & MB_DEFBUTTON2) && choices.size() > 1 ? 1 : 0;
    WindowRec* o = PlatformWindow(owner);
    QMessageBox box(IconOf(type), caption ? QString::fromUtf16(caption) : QString(),
                    text ? QString::fromUtf16(text) : QString(), QMessageBox::NoButton,
                    o && o->widget ? o->widget->window() : nullptr);
    for (const Choice& c : choices) box.addButton(c.button);
    box.setDefaultButton(choices[def].button);
    // Escape and the close box give the same button.
    const int escape = MessageBoxEscapeResult(type);
    for (const Choice& c : choices)
        if (c.result == escape) box.setEscapeButton(c.button);
    // The owner's window takes no input while the box is open, as under a dialog.
    WindowRec* top = o;
    while (top && top->parent) top = PlatformWindow(top->parent);
    const bool disabledOwner = top && IsWindowEnabled(top);
    if (disabledOwner) EnableWindow(top, FALSE);
    box.exec();
    if (disabledOwner && PlatformWindow(top)) EnableWindow(top, TRUE);
    auto clicked = box.standardButton(box.clickedButton());
    for (const Choice& c : choices)
        if (c.button == clicked) return c.result;
    return escape;
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    std::vector<Choice> choices = ChoicesOf(type);
    size_t def = (type & MB_DEFBUTTON2) && choices.size() > 1 ? 1 : 0;
    if (const DriverHooks* hooks = PlatformDriverHooks())
        return hooks->onMessageBox ? hooks->onMessageBox(owner, text, caption, type) : choices[def].result;
    if (PlatformIsOffscreen()) {
        // Nobody could answer a box that nobody sees: report it and take the default button.
        QString captionText = caption ? QString::fromUtf16(caption) : QString();
        QString bodyText = text ? QString::fromUtf16(text) : QString();
        fprintf(stderr, "%s: %s\n", captionText.toLocal8Bit().constData(), bodyText.toLocal8Bit().constData());
        return choices[def].result;
    }
    return PlatformRunMessageBox(owner, text, caption, type);
}
