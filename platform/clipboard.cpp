// The desktop's clipboard, for text.
#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include "platform/internal.h"

BOOL SetClipboardText(LPCWSTR text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !text) return FALSE;
    clipboard->setText(QString::fromUtf16(text));
    return TRUE;
}

int GetClipboardText(LPWSTR buf, int max) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const std::u16string text = clipboard ? clipboard->text().toStdU16String() : std::u16string();
    if (buf && max > 0) {
        const int n = std::min(int(text.size()), max - 1);
        std::copy_n(text.data(), n, buf);
        buf[n] = 0;
    }
    return int(text.size());
}
