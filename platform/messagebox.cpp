// Message boxes: a real modal box, or the driver's answer when a driver runs the program.
#include <QMessageBox>
#include <QPushButton>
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

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    if (const DriverHooks* hooks = PlatformDriverHooks(); hooks && hooks->onMessageBox)
        return hooks->onMessageBox(owner, text, caption, type);
    WindowRec* o = PlatformWindow(owner);
    QMessageBox box(IconOf(type), caption ? QString::fromUtf16(caption) : QString(),
                    text ? QString::fromUtf16(text) : QString(), QMessageBox::NoButton,
                    o && o->widget ? o->widget->window() : nullptr);
    std::vector<Choice> choices = ChoicesOf(type);
    for (const Choice& c : choices) box.addButton(c.button);
    size_t def = (type & MB_DEFBUTTON2) && choices.size() > 1 ? 1 : 0;
    box.setDefaultButton(choices[def].button);
    // Escape and the close button give Cancel where there is one, else the only (OK) button.
    for (const Choice& c : choices)
        if (c.result == IDCANCEL || choices.size() == 1) box.setEscapeButton(c.button);
    box.exec();
    auto clicked = box.standardButton(box.clickedButton());
    for (const Choice& c : choices)
        if (c.button == clicked) return c.result;
    for (const Choice& c : choices)
        if (c.result == IDCANCEL) return IDCANCEL;
    return choices.size() == 1 ? IDOK : IDNO;
}
