// The BIDIEDIT control: a one-line edit box for text in reading (logical) order, shown the way the
// desktop shows mixed Hebrew and Latin text and digits (the Unicode bidirectional order, shaped), with
// the caret moving the way it looks. The text runs right to left unless its first strong letter is a
// Latin one. It answers the EDIT messages a dialog sends (WM_SETTEXT, WM_GETTEXT, EM_SETSEL, EM_GETSEL,
// EM_LIMITTEXT, EM_REPLACESEL, WM_COPY, WM_CUT, WM_PASTE, WM_CLEAR) and notifies EN_CHANGE.
#pragma once

constexpr const char16_t* kBidiEditClass = u"BIDIEDIT";

// Registers the class once; later calls do nothing.
void RegisterBidiEditClass();
