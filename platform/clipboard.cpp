// The desktop's clipboard, for text.
#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include "platform/runtime.h"

namespace {

BOOL SetText(LPCWSTR text, QClipboard::Mode mode) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !text) return FALSE;
    // Where the desktop has no primary selection, a set to it fails rather than going to the
    // clipboard.
    if (mode == QClipboard::Selection && !clipboard->supportsSelection()) return FALSE;
    clipboard->setText(QString::fromUtf16(text), mode);
    return TRUE;
}

// The result is the full text length in UTF-16 units, even when buf holds less. For "hello" with
// max 4, buf gets "hel" and a terminator, and 5 is returned. A null buf or max of 0 only measures.
int GetText(LPWSTR buf, int max, QClipboard::Mode mode) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // An unsupported selection reads as empty, giving 0.
    const bool there = clipboard && (mode != QClipboard::Selection || clipboard->supportsSelection());
    const std::u16string text = there ? clipboard->text(mode).toStdU16String() : std::u16string();
    if (buf && max > 0) {
        const int n = std::min(int(text.size()), max - 1);
        std::copy_n(text.data(), n, buf);
        buf[n] = 0;
    }
    return int(text.size());
}

}   // namespace

BOOL SetClipboardText(LPCWSTR text) { return SetText(text, QClipboard::Clipboard); }
int GetClipboardText(LPWSTR buf, int max) { return GetText(buf, max, QClipboard::Clipboard); }
BOOL SetPrimarySelectionText(LPCWSTR text) { return SetText(text, QClipboard::Selection); }
int GetPrimarySelectionText(LPWSTR buf, int max) { return GetText(buf, max, QClipboard::Selection); }
