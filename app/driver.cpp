// Script lines for headless runs: each line runs when the program is idle, also inside modal loops.
// Boxes and addresses never block: they are printed and answered from the script.
#include "app/driver.h"
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>
#include "app/app.h"
#include "book/reference.h"
#include "platform/utf8.h"
#include "search/hitlist.h"
#include "view/view.h"

namespace {

// The state of one run, shared by OnIdle, RunLine and the hooks. RunDriven resets it at the start
// of each run.
struct DriverRun {
    std::vector<std::string> lines;
    // The index of the next script line to run. OnIdle advances it before it runs the line.
    size_t next = 0;
    // A nonzero value overrides the default for the next message box only, because OnMessageBox
    // sets it back to 0.
    int pendingAnswer = 0;        // 0: the box's default button
    std::u16string popupChoice;   // the item a right click picks from its menu; empty: none
    // 0 means no wait. Otherwise OnIdle holds back every line until the monotonic clock reaches
    // this millisecond.
    long long waitUntilMs = 0;
    // Set once WM_CLOSE has been posted, so Finish does not post it again on each later idle call.
    bool finished = false;
    void (*firstIdle)() = nullptr;   // runs once, before the first line
};
// The one run in progress. Its state lives at namespace scope because the hooks and OnIdle are
// plain functions that take no context.
DriverRun g_run;

// Monotonic milliseconds, so waits are not moved by changes to the wall clock. For example, 2 s
// and 500000000 ns give 2500.
long long NowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

// For one line of output: a line break in the text is written as a backslash and an n.
std::string Utf8(LPCWSTR text) {
    std::string out;
    for (char c : ToUtf8(text)) {
        // Turns "a\nb" into the four characters a, \, n, b, so each printed item stays on one
        // output line.
        if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

void Say(const std::string& line) {
    fputs(line.c_str(), stdout);
    fputc('\n', stdout);
    // Flushed on every line, so a reader on a pipe sees each event as it happens and in order with
    // the stderr of BadLine.
    fflush(stdout);
}

// The low four bits select the button set. Only MB_DEFBUTTON2 moves the default to the second
// button: MB_YESNO|MB_DEFBUTTON2 gives IDNO, and plain MB_YESNO gives IDYES.
int DefaultButton(UINT type) {
    switch (type & 0xF) {
    case MB_OKCANCEL: return (type & MB_DEFBUTTON2) ? IDCANCEL : IDOK;
    case MB_YESNO: return (type & MB_DEFBUTTON2) ? IDNO : IDYES;
    case MB_YESNOCANCEL: return (type & MB_DEFBUTTON2) ? IDNO : IDYES;
    default: return IDOK;
    }
}

constexpr int kEscape = -1;   // the answer Escape or the close box gives

// Prints the box instead of showing it. The answer is, in order of precedence: the Escape result
// when the script said "answer escape", a stored answer when there is one, and otherwise the
// default button.
int OnMessageBox(HWND, LPCWSTR text, LPCWSTR caption, UINT type) {
    Say("messagebox: " + Utf8(caption) + ": " + Utf8(text));
    int answer = g_run.pendingAnswer == kEscape ? MessageBoxEscapeResult(type)
                 : g_run.pendingAnswer          ? g_run.pendingAnswer
                                                : DefaultButton(type);
    g_run.pendingAnswer = 0;
    return answer;
}

// Dialogs still run. These hooks only report their opening, and their closing with the result.
void OnDialogOpen(HWND, LPCWSTR caption) { Say("dialog: " + Utf8(caption)); }
void OnDialogClose(HWND, LPCWSTR caption, INT_PTR result) {
    Say("dialog closed: " + Utf8(caption) + " " + std::to_string(result));
}
// The address is printed instead of opened, and the program is told true.
bool OnOpenAddress(LPCWSTR address) {
    Say("open: " + Utf8(address));
    return true;
}

// A menu item's text as a person reads it: without the mnemonic's "&" and the key after the tab.
std::u16string ItemLabel(LPCWSTR text) {
    std::u16string label;
    // Stops at the tab and drops every '&'. For example, "&Copy\tCtrl+C" reads "Copy".
    for (const WCHAR* p = text; p && *p && *p != u'\t'; ++p)
        if (*p != u'&') label += *p;
    return label;
}

// Prints every item's label on one line and returns the command of the item whose label equals the
// choice from the last "rightclick" line. The loop does not stop at a match, so the last item with
// that label wins.
UINT OnPopupMenu(const LPCWSTR* texts, const UINT* commands, int count) {
    std::string line = "popup:";
    UINT chosen = 0;
    for (int i = 0; i < count; ++i) {
        line += (i ? " | " : " ") + Utf8(ItemLabel(texts[i]).c_str());
        if (ItemLabel(texts[i]) == g_run.popupChoice) chosen = commands[i];
    }
    Say(line);
    // Cleared so that a later menu picks nothing unless its own "rightclick" line names an item.
    g_run.popupChoice.clear();
    return chosen;
}

void SayMenuLine(LPCWSTR text) {
    std::string line = Utf8(text);
    // Each tab becomes the two characters \t, so the shortcut column stays visible on the same
    // output line.
    for (size_t at; (at = line.find('\t')) != std::string::npos;) line.replace(at, 1, "\\t");
    Say("menu: " + line);
}

// Stops at the first zero byte. For example, the bytes 0x4A 0x0F 0 give "4a0f".
std::string Hex(const uint8_t* bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const uint8_t* p = bytes; *p; ++p) {
        out += digits[*p >> 4];
        out += digits[*p & 15];
    }
    return out;
}

// The verse of the record that holds an offset of the view's text, or of the record at an index; 0 for
// titles and no text.
uint16_t VerseAt(const ReadingView* v, uint16_t offset) {
    if (!v || !v->Text) return 0;
    // The record whose following record starts past the offset is the one that holds it. With
    // records at offsets 0, 10 and 25, offset 12 falls in the second record.
    for (const uint8_t* r = v->Text; !IsStreamEnd(r); r = NextRecord(r))
        if (offset < RecordOffset(v->Text, NextRecord(r))) return VerseOfRecord(r);
    return 0;
}

uint16_t VerseOfRecordAt(const ReadingView* v, uint32_t index) {
    if (!v || !v->Text) return 0;
    const uint8_t* r = v->Text;
    // Steps over index records. Running off the stream's end gives 0.
    for (uint32_t i = 0; i < index && !IsStreamEnd(r); ++i) r = NextRecord(r);
    return IsStreamEnd(r) ? 0 : VerseOfRecord(r);
}

// One line of space-separated key=value pairs describing the view, the window, the search, the
// list and the font, printed by the "state" line.
std::string StateLine() {
    const ReadingView* v = AppState.View;
    std::ostringstream s;
    s << "chapter=" << AppState.CurrentChapter << " first=" << (v ? v->FirstLine : 0)
      << " max=" << (v ? v->MaxFirstLine : 0) << " visible=" << (v ? v->VisibleLines : 0)
      << " lines=" << (v ? v->DisplayLines : 0) << " match=" << (v ? v->MatchStart : 0) << "-" << (v ? v->MatchEnd : 0);
    const uint32_t place = v ? TopPlace(v) : 0;
    // The top place packs a record index in its high 16 bits. For example, 0x00030005 prints as
    // "3.5".
    s << " place=" << (place >> 16) << "." << (place & 0xFFFF);
    WINDOWPLACEMENT w{};
    if (AppState.MainWindow && GetWindowPlacement(AppState.MainWindow, &w)) {
        const RECT& r = w.rcNormalPosition;
        // rcNormalPosition is the restored rectangle, so the size stays the same while the window
        // is minimised or maximised. The state word is printed after it.
        s << " window=" << r.left << "," << r.top << "," << (r.right - r.left) << "," << (r.bottom - r.top) << ","
          << (IsIconic(AppState.MainWindow)   ? "minimised"
              : IsZoomed(AppState.MainWindow) ? "maximised"
                                              : "normal");
    }
    // The verse on the first line shown, and the verse whose number is marked (Go To), 0 for none.
    s << " verse=" << VerseOfRecordAt(v, place >> 16)
      << " mark=" << (v && v->MarkedWord ? VerseAt(v, v->MarkedWord) : 0);
    char flags[16];
    // Always eight uppercase hex digits, for example 0x0000002A.
    snprintf(flags, sizeof flags, "0x%08X", AppState.Flags);
    s << " flags=" << flags << " bookmarks=";
    // The bookmark list ends at its first zero entry. A null list prints nothing after
    // "bookmarks=".
    for (int i = 0; AppState.BookmarkList && AppState.BookmarkList[i]; ++i)
        s << (i ? "," : "") << AppState.BookmarkList[i];
    s << " pattern=" << Hex(AppState.SearchPattern) << " zoom=" << AppState.ZoomHeight
      << " fullscreen=" << (IsFullScreen(AppState.MainWindow) ? 1 : 0) << " selection=" << (v ? v->SelFirst : 0) << "-"
      << (v ? v->SelLast : 0);
    s << " titlebox=" << (v && v->TitleBoxShown ? 1 : 0);
    // The Find All list: closed, or its verses, matches and rows, and the chosen verse (chapter:verse).
    const HitListSummary list = DescribeHitList();
    // The counts and the pane's edges are printed only while the Find All list is open.
    if (list.Open) {
        s << " list=" << list.Verses << "," << list.Matches << "," << list.Rows << "," << list.ChosenChapter << ":"
          << list.ChosenVerse;
        // Where the pane and the text stand across the window, in pixels as drawn.
        RECT pane{};
        GetWindowRect(HitListWindow(), &pane);
        s << " listarea=" << pane.left << "-" << pane.right;
        if (v) s << " textarea=" << v->TextArea.Left << "-" << (v->TextArea.Left + v->TextArea.Width);
    } else {
        s << " list=closed";
    }
    s << " font=\"" << Utf8(AppState.Font.FaceName) << "\"," << AppState.Font.Height << ","
      << AppState.Font.FontAsciiBase;   // last: a face may hold spaces
    return s.str();
}

// Named keys, with what they type unmodified (0: nothing) and with Shift. Letters and digits are their own
// names ("A", "7").
const struct {
    const char* name;
    UINT key;
    char16_t types;
    char16_t shifted;
} kKeys[] = {
    {"Return", VK_RETURN, 0, 0},
    {"Prior", VK_PRIOR, 0, 0},
    {"Next", VK_NEXT, 0, 0},
    {"Up", VK_UP, 0, 0},
    {"Down", VK_DOWN, 0, 0},
    {"Left", VK_LEFT, 0, 0},
    {"Right", VK_RIGHT, 0, 0},
    {"Home", VK_HOME, 0, 0},
    {"End", VK_END, 0, 0},
    {"Back", VK_BACK, 0, 0},
    {"Delete", VK_DELETE, 0, 0},
    {"Escape", VK_ESCAPE, 0, 0},
    {"Tab", VK_TAB, 0, 0},
    {"Space", VK_SPACE, u' ', u' '},
    {"F1", VK_F1, 0, 0},
    {"F3", VK_F3, 0, 0},
    {"F11", VK_F11, 0, 0},
    {"Plus", VK_OEM_PLUS, u'=', u'+'},
    {"Minus", VK_OEM_MINUS, u'-', u'_'},
    {"Add", VK_ADD, u'+', u'+'},
    {"Subtract", VK_SUBTRACT, u'-', u'-'},
};

// "Ctrl+", "Shift+" and "Alt+" before a key's name; false for a word that is none of them.
bool TakeModifiers(std::string& name, DWORD* modifiers) {
    *modifiers = 0;
    for (;;) {
        size_t plus = name.find('+');
        // A name with no '+', or one that ends in '+', is the key itself. This lets "Ctrl++" leave
        // "+" as the name.
        if (plus == std::string::npos || plus + 1 == name.size()) return true;
        const std::string word = name.substr(0, plus);
        // "Ctrl+Shift+A" takes two words and leaves "A", with MK_CONTROL|MK_SHIFT set. Any other
        // word before a '+' fails.
        if (word == "Ctrl") *modifiers |= MK_CONTROL;
        else if (word == "Shift") *modifiers |= MK_SHIFT;
        else if (word == "Alt") *modifiers |= MK_ALT;
        else return false;
        name = name.substr(plus + 1);
    }
}

// Presses the key of a "key" line as a keyboard would; false for a name that is no key.
bool PressNamedKey(std::string name) {
    DWORD modifiers = 0;
    if (!TakeModifiers(name, &modifiers)) return false;
    // Only presses without Ctrl or Alt type a character from the table. Shift chooses between its
    // two columns.
    const bool shift = modifiers & MK_SHIFT, plain = !(modifiers & (MK_CONTROL | MK_ALT));
    UINT vk = 0;
    char16_t types = 0;
    for (const auto& k : kKeys)
        if (name == k.name) {
            vk = k.key;
            types = plain ? (shift ? k.shifted : k.types) : 0;
        }
    // A single uppercase letter or a digit is its own virtual key, since those key codes equal
    // their ASCII codes.
    if (!vk && name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9'))) {
        vk = UINT(name[0]);
        const bool letter = name[0] >= 'A';
        // A plain "A" types 'a' and "Shift+A" types 'A'. A digit types itself, even with Shift.
        // "Ctrl+A" sends the control character 1, and Ctrl+Alt types nothing.
        if (plain) types = char16_t(letter && !shift ? name[0] - 'A' + 'a' : name[0]);
        else if (letter && (modifiers & MK_CONTROL) && !(modifiers & MK_ALT)) types = char16_t(name[0] - 'A' + 1);
    }
    if (!vk) return false;
    // A one-character string, or an empty one when types is 0.
    const WCHAR chars[2] = {types, 0};
    PressKey(vk, modifiers, chars);
    return true;
}

// Writes out what has been said so far, then leaves at once with code 2, without the program's own
// shutdown.
[[noreturn]] void BadLine(const std::string& line) {
    fflush(stdout);
    fprintf(stderr, "vellora-drive: bad script line: %s\n", line.c_str());
    _exit(2);
}

bool DialogIsActive() {
    HWND active = GetActiveWindowForDriver();
    // Any active window other than the main window counts as a dialog.
    return active && active != AppState.MainWindow;
}

// Ends a run whose script is done: an open dialog is cancelled first, then the main window is closed.
void Finish() {
    if (DialogIsActive()) {
        // Returns without closing. OnIdle calls Finish again on the next idle call, so stacked
        // dialogs are cancelled one per call before the window is closed.
        PostMessageW(GetActiveWindowForDriver(), WM_COMMAND, IDCANCEL, 0);
        return;
    }
    // A "close" line also sets finished, so the end of the script posts no second WM_CLOSE.
    if (!g_run.finished && AppState.MainWindow) {
        g_run.finished = true;
        PostMessageW(AppState.MainWindow, WM_CLOSE, 0, 0);
    }
}

// The verb is the first word, and rest is the remainder without leading blanks. Input goes to the
// active window, which may be a dialog. Commands, resize, title and close always go to the main
// window.
void RunLine(const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    std::string rest;
    std::getline(in >> std::ws, rest);
    HWND active = GetActiveWindowForDriver();
    // Blank lines and lines whose first word starts with '#' do nothing.
    if (verb.empty() || verb[0] == '#') return;
    if (verb == "command") {
        char* end = nullptr;
        long n = strtol(rest.c_str(), &end, 10);
        if (rest.empty() || *end) BadLine(line);
        // Only the low 16 bits become the command id. For example, 70000 is sent as 4464.
        PostMessageW(AppState.MainWindow, WM_COMMAND, WPARAM(n & 0xFFFF), 0);
    } else if (verb == "key") {
        if (!PressNamedKey(rest)) BadLine(line);
    } else if (verb == "xbutton") {
        if (rest != "1" && rest != "2") BadLine(line);
        const WORD button = rest == "1" ? XBUTTON1 : XBUTTON2;
        PostMessageW(active, WM_XBUTTONDOWN, MAKEWPARAM(0, button), 0);
        PostMessageW(active, WM_XBUTTONUP, MAKEWPARAM(0, button), 0);
    } else if (verb == "tap" || verb == "doubleclick") {
        int x, y;
        char extra;
        // The extra %c makes trailing text count as a third field. "10 20" passes, while "10 20 x"
        // and "10" are rejected.
        if (sscanf(rest.c_str(), "%d %d %c", &x, &y, &extra) != 2) BadLine(line);
        if (verb == "tap") ClickAt(active, x, y, 0);
        else DoubleClickAt(active, x, y);
    } else if (verb == "drag") {
        int x1, y1, x2, y2;
        char extra;
        if (sscanf(rest.c_str(), "%d %d %d %d %c", &x1, &y1, &x2, &y2, &extra) != 4) BadLine(line);
        DragFromTo(active, x1, y1, x2, y2, 8);
    } else if (verb == "rightclick") {
        std::istringstream args(rest);
        int x, y;
        if (!(args >> x >> y)) BadLine(line);
        std::string item;
        std::getline(args >> std::ws, item);
        // The rest of the line after the coordinates is the item label that OnPopupMenu will pick.
        g_run.popupChoice = FromUtf8(item);
        RightClickAt(active, x, y);
    } else if (verb == "wheel") {
        std::istringstream args(rest);
        int delta;
        if (!(args >> delta)) BadLine(line);
        std::string keys;
        args >> keys;
        DWORD modifiers = 0;
        if (!keys.empty()) {
            // "+x" is appended so that every given word is parsed as a modifier. It must leave
            // exactly "x": "120 Ctrl+Shift" gives MK_CONTROL|MK_SHIFT, and "120 Ctrl+Foo" is
            // rejected.
            keys += "+x";
            if (!TakeModifiers(keys, &modifiers) || keys != "x") BadLine(line);
        }
        if (!(args >> std::ws).eof()) BadLine(line);
        TurnWheel(active, delta, 0, 0, modifiers);
    } else if (verb == "clipboard") {
        // The first call measures the text. The second fills the string, with room for the
        // terminator.
        std::u16string text(size_t(GetClipboardText(nullptr, 0)), u'\0');
        GetClipboardText(text.data(), int(text.size()) + 1);
        Say("clipboard: " + Utf8(text.c_str()));
    } else if (verb == "menus") {
        ListMenuForDriver(CommandBar_GetMenu(AppState.CommandBar, 0), SayMenuLine);
    } else if (verb == "vscroll") {
        int code = 0, pos = 0;
        // The scroll code is required. The position is optional and is 0 when left out.
        int got = sscanf(rest.c_str(), "%d %d", &code, &pos);
        if (got < 1) BadLine(line);
        PostMessageW(active, WM_VSCROLL, MAKEWPARAM(WORD(code), WORD(pos)), 0);
    } else if (verb == "type") {
        std::u16string text = FromUtf8(rest);
        TypeText(text.c_str());
    } else if (verb == "ok" || verb == "cancel") {
        if (!DialogIsActive()) BadLine(line);
        PostMessageW(active, WM_COMMAND, verb == "ok" ? IDOK : IDCANCEL, 0);
    } else if (verb == "answer") {
        // Only stored for the next message box, so the line must come before the line that raises
        // the box.
        if (rest == "yes") g_run.pendingAnswer = IDYES;
        else if (rest == "no") g_run.pendingAnswer = IDNO;
        else if (rest == "cancel") g_run.pendingAnswer = IDCANCEL;
        else if (rest == "ok") g_run.pendingAnswer = IDOK;
        else if (rest == "escape") g_run.pendingAnswer = kEscape;
        else BadLine(line);
    } else if (verb == "select") {
        std::istringstream args(rest);
        int id;
        if (!(args >> id)) BadLine(line);
        std::string text;
        std::getline(args >> std::ws, text);
        // id is a list box control in the active window, and the text must match an item exactly.
        HWND list = GetDlgItem(active, id);
        if (!list) BadLine(line);
        std::u16string want = FromUtf8(text);
        LRESULT index = SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(want.c_str()));
        if (index == LB_ERR) BadLine(line);
        SendMessageW(list, LB_SETCURSEL, WPARAM(index), 0);
        // LB_SETCURSEL sends no notification, so the selection change is posted as a click would
        // post it.
        PostMessageW(active, WM_COMMAND, MAKEWPARAM(WORD(id), WORD(LBN_SELCHANGE)), LPARAM(list));
    } else if (verb == "resize") {
        // The main window's size, as a person dragging its edge leaves it (no longer maximised).
        int width = 0, height = 0;
        char extra = 0;
        // "800 600" gives a restored window 800 wide and 600 high, with its top-left corner kept.
        if (sscanf(rest.c_str(), "%d %d %c", &width, &height, &extra) != 2 || width <= 0 || height <= 0) BadLine(line);
        WINDOWPLACEMENT w{};
        w.length = sizeof w;
        if (!GetWindowPlacement(AppState.MainWindow, &w)) BadLine(line);
        w.showCmd = SW_SHOWNORMAL;
        w.flags = 0;
        w.rcNormalPosition.right = w.rcNormalPosition.left + width;
        w.rcNormalPosition.bottom = w.rcNormalPosition.top + height;
        SetWindowPlacement(AppState.MainWindow, &w);
    } else if (verb == "minimise" || verb == "maximise") {
        if (!rest.empty()) BadLine(line);
        ShowWindow(AppState.MainWindow, verb == "minimise" ? SW_MINIMIZE : SW_MAXIMIZE);
    } else if (verb == "snapshot") {
        if (rest.empty() || !SaveSnapshot(rest.c_str())) BadLine(line);
    } else if (verb == "state") {
        Say(StateLine());
    } else if (verb == "title") {
        WCHAR caption[256] = {};
        GetWindowTextW(AppState.MainWindow, caption, 256);
        Say("title: " + Utf8(caption));
    } else if (verb == "close") {
        g_run.finished = true;
        PostMessageW(AppState.MainWindow, WM_CLOSE, 0, 0);
    } else if (verb == "wait") {
        char* end = nullptr;
        long ms = strtol(rest.c_str(), &end, 10);
        if (rest.empty() || *end || ms < 0) BadLine(line);
        // A "wait 0" ends on the next idle call. Larger values hold back the lines that follow.
        g_run.waitUntilMs = NowMs() + ms;
    } else {
        BadLine(line);
    }
}

// Each idle call does at most one step. In order: honour a wait, run firstIdle once, run one line,
// or finish when no lines remain.
void OnIdle() {
    if (!AppState.MainWindow) return;   // lines start once the main window exists
    if (g_run.waitUntilMs && NowMs() < g_run.waitUntilMs) {
        usleep(2000);   // the loop calls again as soon as it is idle; do not spin meanwhile
        return;
    }
    g_run.waitUntilMs = 0;
    // Cleared before the call, so it runs once even if it lets idle calls happen inside itself.
    if (void (*first)() = g_run.firstIdle) {
        g_run.firstIdle = nullptr;
        first();
        return;
    }
    if (g_run.next >= g_run.lines.size()) {
        Finish();
        return;
    }
    // Copied and advanced before it runs. A line that opens a modal loop therefore lets the
    // following lines run inside that loop, without running again itself.
    const std::string line = g_run.lines[g_run.next++];
    RunLine(line);
}

// The hook table that RunDriven installs, so boxes, dialogs, addresses and menus report to this
// driver.
const DriverHooks kHooks = {OnIdle, OnMessageBox, OnDialogOpen, OnDialogClose, OnOpenAddress, OnPopupMenu};

}   // namespace

int RunDriven(void* instance, const std::vector<std::string>& lines, const char16_t* commandLine, void (*firstIdle)()) {
    // Each run starts from fresh state. The hooks are installed only while AppMain runs and are
    // removed before its exit code is returned.
    g_run = DriverRun{};
    g_run.lines = lines;
    g_run.firstIdle = firstIdle;
    SetDriverHooks(&kHooks);
    int code = AppMain(static_cast<HINSTANCE>(instance), nullptr, commandLine, SW_SHOWNORMAL);
    SetDriverHooks(nullptr);
    return code;
}
