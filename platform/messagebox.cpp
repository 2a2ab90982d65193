// Message boxes: a real modal box, or the driver's answer when a driver runs the program.
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <cstdio>
#include "platform/controlrecs.h"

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

// Qt's own button texts come from translations a desktop may not have: the program's resources say them.
QString ButtonText(QMessageBox::StandardButton button) {
    switch (button) {
    case QMessageBox::Cancel: return PlatformText(IDS_BUTTON_CANCEL, "Cancel");
    case QMessageBox::Yes: return PlatformText(IDS_BUTTON_YES, "Yes");
    case QMessageBox::No: return PlatformText(IDS_BUTTON_NO, "No");
    default: return PlatformText(IDS_BUTTON_OK, "OK");
    }
}

size_t DefaultChoice(UINT type, const std::vector<Choice>& choices) {
    return (type & MB_DEFBUTTON2) && choices.size() > 1 ? 1 : 0;
}

}   // namespace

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

int MessageBoxMinimumWidth(const QString& caption, const QString& text, const QFont& font) {
    QFont bold(font);
    bold.setBold(true);   // title bars mostly set the caption in bold
    const QFontMetrics plain(font), strong(bold);
    const int cell = plain.height();
    // The caption shares the title bar with the window's icon and its buttons (about a cell each), and the
    // frame; the text's longest line sits beside the box's icon, inside the margins.
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, plain.horizontalAdvance(line));
    return std::max(strong.horizontalAdvance(caption) + 5 * cell, widest + 6 * cell);
}

QMessageBox* MakeMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    QString captionText = caption ? QString::fromUtf16(caption) : QString();
    QString bodyText = text ? QString::fromUtf16(text) : QString();
    WindowRec* o = PlatformWindow(owner);
    auto* box = new QMessageBox(IconOf(type), captionText, bodyText, QMessageBox::NoButton,
                                o && o->widget ? o->widget->window() : nullptr);
    std::vector<Choice> choices = ChoicesOf(type);
    for (const Choice& c : choices) box->addButton(c.button)->setText(ButtonText(c.button));
    box->setDefaultButton(choices[DefaultChoice(type, choices)].button);
    // Escape and the close box give the same button.
    const int escape = MessageBoxEscapeResult(type);
    for (const Choice& c : choices)
        if (c.result == escape) box->setEscapeButton(c.button);
    // What a box says (an address, a file name) can be selected and copied.
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A short text would make a box narrower than its caption, which the title bar then cuts short. A long
    // line is not cut: the box wraps it at its own width.
    const int want = std::min(MessageBoxMinimumWidth(captionText, bodyText, box->font()), 640);
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(want, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    return box;
}

int PlatformRunMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    std::vector<Choice> choices = ChoicesOf(type);
    std::unique_ptr<QMessageBox> box(MakeMessageBox(owner, text, caption, type));
    // The owner's window takes no input while the box is open, as under a dialog.
    WindowRec* top = PlatformWindow(owner);
    while (top && top->parent) top = PlatformWindow(top->parent);
    const bool disabledOwner = top && IsWindowEnabled(top);
    if (disabledOwner) EnableWindow(top, FALSE);
    box->exec();
    if (disabledOwner && PlatformWindow(top)) EnableWindow(top, TRUE);
    auto clicked = box->standardButton(box->clickedButton());
    for (const Choice& c : choices)
        if (c.button == clicked) return c.result;
    return MessageBoxEscapeResult(type);
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    std::vector<Choice> choices = ChoicesOf(type);
    size_t def = DefaultChoice(type, choices);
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
