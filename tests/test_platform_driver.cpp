// What the headless driver relies on: typing, message box answers, the active window, snapshots, and
// addresses handed to the desktop opener as one argument with no shell.
#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QThread>
#include <fstream>
#include <string>
#include <vector>
#include "platform/internal.h"
#include "tests/message_loop.h"

namespace {

struct Seen {
    UINT msg;
    WPARAM wp;
};
std::vector<Seen> g_seen;

// Records only key-down and character messages, so the expected list below ignores key-ups and
// everything else.
LRESULT Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CHAR || msg == WM_KEYDOWN) g_seen.push_back({msg, wp});
    return DefWindowProcW(w, msg, wp, lp);
}

// Registers the class on first use. The owner is passed as the parent, so WS_CHILD windows are
// children of it.
HWND MakeWindow(DWORD style, HWND owner, int x, int y, int w, int h) {
    if (!PlatformFindClass(u"DriverTestWindow")) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = u"DriverTestWindow";
        RegisterClassW(&wc);
    }
    return CreateWindowExW(0, u"DriverTestWindow", u"", style, x, y, w, h, owner, nullptr, nullptr, nullptr);
}

// Fills the whole client area with one colour, which the snapshot test then reads back.
void Paint(HWND w, COLORREF colour) {
    HDC dc = GetDC(w);
    RECT r;
    GetClientRect(w, &r);
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &r, b);
    DeleteObject(b);
    ReleaseDC(w, dc);
}

TEST(PlatformDriver, TypedTextReachesTheFocusedWindowAsAPersonsKeysWould) {
    HWND main = MakeWindow(0, nullptr, 0, 0, 200, 200);
    HWND edit = MakeWindow(WS_CHILD | WS_VISIBLE, main, 0, 0, 50, 20);
    SetFocus(edit);
    EXPECT_EQ(GetFocus(), edit);
    g_seen.clear();
    // Printable characters give one WM_CHAR each. Backspace gives VK_BACK and then character 8,
    // and "\n" gives VK_RETURN and then character 13, not 10.
    TypeText(u"\u05D0b\b\n");
    RunPostedMessages();
    const std::vector<std::pair<UINT, WPARAM>> expected = {{WM_CHAR, 0x05D0},       {WM_CHAR, u'b'},
                                                           {WM_KEYDOWN, VK_BACK},   {WM_CHAR, 8},
                                                           {WM_KEYDOWN, VK_RETURN}, {WM_CHAR, 13}};
    ASSERT_EQ(g_seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(g_seen[i].msg, expected[i].first) << i;
        EXPECT_EQ(g_seen[i].wp, expected[i].second) << i;
    }
    // The child edit window is created under main and goes with it.
    DestroyWindow(main);
}

TEST(PlatformDriver, MessageBoxesGoToTheHookWhenADriverRuns) {
    // Static, so the lambda below, which captures nothing, can still store into them.
    static std::u16string text, caption;
    DriverHooks hooks{};
    hooks.onMessageBox = [](HWND, LPCWSTR t, LPCWSTR c, UINT type) {
        text = t;
        caption = c;
        // The low four bits choose the button set: a Yes/No box is answered No and anything else
        // OK.
        return (type & 0x0F) == MB_YESNO ? IDNO : IDOK;
    };
    SetDriverHooks(&hooks);
    EXPECT_EQ(MessageBoxW(nullptr, u"Remove Bookmark?", u"Bookmark", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(text, u"Remove Bookmark?");
    EXPECT_EQ(caption, u"Bookmark");

    // A driver without an answer, or no display at all: the default button, never a box that waits.
    DriverHooks idleOnly{};
    idleOnly.onIdle = [] {};
    struct Case {
        const DriverHooks* hooks;
        UINT type;
        int result;
    };
    // Without an answer the result is the default button. With MB_DEFBUTTON2 on Yes/No that is No,
    // and otherwise the first button: OK, Yes, OK.
    for (Case c : {Case{&idleOnly, MB_YESNO | MB_DEFBUTTON2, IDNO}, Case{&idleOnly, MB_OKCANCEL, IDOK},
                   Case{nullptr, MB_YESNOCANCEL, IDYES}, Case{nullptr, MB_OK | MB_ICONWARNING, IDOK}}) {
        SetDriverHooks(c.hooks);
        EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", c.type), c.result) << c.type;
    }
    // Clears the hooks so later tests get normal message boxes.
    SetDriverHooks(nullptr);
}

// A real box is as wide as its caption needs in the title bar (in bold, beside the window's icon and
// buttons) and as its longest line beside its icon, in the program's font; what it says can be selected.
TEST(PlatformMessageBox, ABoxFitsItsCaptionAndTextAndItsTextCanBeSelected) {
    const struct {
        const char16_t* caption;
        const char16_t* text;
    } cases[] = {
        {u"Vellora", u"Not Found!"},
        {u"Choose Font", u"OK"},
        {u"A rather long caption for a box that says very little", u"Done."},
        {u"Vellora",
         u"No program to open web addresses could be started.\n\nhttps://vellora.example.org/a/long/address"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<QMessageBox> box(MakeMessageBox(nullptr, c.text, c.caption, MB_OK | MB_ICONINFORMATION));
        box->show();
        // Lets the box be shown and laid out before its width is measured.
        QApplication::processEvents();
        const QString caption = QString::fromUtf16(c.caption);
        QFont bold(box->font());
        bold.setBold(true);
        const int captionWidth = QFontMetrics(bold).horizontalAdvance(caption);
        const int cell = QFontMetrics(box->font()).height();
        // Five text-line heights are allowed for the icon and title bar buttons beside the bold
        // caption.
        EXPECT_GE(box->width(), captionWidth + 5 * cell) << caption.toStdString();
        EXPECT_GE(box->width(), MessageBoxMinimumWidth(caption, QString::fromUtf16(c.text), box->font()))
            << caption.toStdString();
        EXPECT_TRUE(box->textInteractionFlags() & Qt::TextSelectableByMouse);
        box->hide();
    }
}

TEST(PlatformDriver, SnapshotShowsTheOpenDialogOverTheMainWindowAtItsPlace) {
    HWND main = MakeWindow(0, nullptr, 0, 0, 120, 100);
    // The unowned window just made is expected to be the platform's main window.
    ASSERT_EQ(PlatformMainWindow(), main);
    ShowWindow(main, SW_SHOW);
    Paint(main, RGB(255, 0, 0));
    HWND dialog = MakeWindow(WS_POPUP, main, 30, 20, 50, 40);
    RECT r;
    GetWindowRect(dialog, &r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 20);
    // An existing but not yet modal dialog does not take over as the active window.
    EXPECT_EQ(GetActiveWindowForDriver(), main);
    PlatformBeginModal(dialog);
    ShowWindow(dialog, SW_SHOW);
    Paint(dialog, RGB(0, 0, 255));
    EXPECT_EQ(GetActiveWindowForDriver(), dialog);

    QTemporaryDir dir;
    std::string path = (dir.path() + "/shot.png").toStdString();
    ASSERT_TRUE(SaveSnapshot(path.c_str()));
    QImage shot(QString::fromStdString(path));
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(120, 100) * shot.devicePixelRatio());
    // Main is 120 by 100 and the dialog covers 30 to 80 across and 20 to 60 down. So (5,5) and
    // (90,90) are red, and (40,30) falls inside the blue dialog.
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(40, 30), QColor(0, 0, 255));
    EXPECT_EQ(shot.pixelColor(90, 90), QColor(255, 0, 0));

    PlatformEndModal(dialog);
    DestroyWindow(dialog);
    // After the modal ends and the dialog is gone, the active window is main again.
    EXPECT_EQ(GetActiveWindowForDriver(), main);
    DestroyWindow(main);
}

// The opener is a script that writes each argument it got, NUL-terminated, into a file.
class PlatformShell : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        out_ = dir_.path() + "/args";
        QString script = dir_.path() + "/opener";
        std::ofstream f(script.toStdString());
        // Writes to a temporary name and then renames it, so the file Recorded waits for only
        // appears once it is complete.
        f << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"" << out_.toStdString() << ".tmp\"\nmv \""
          << out_.toStdString() << ".tmp\" \"" << out_.toStdString() << "\"\n";
        f.close();
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Points the opener at the script through this environment variable; TearDown removes it.
        setenv("VELLORA_OPENER", script.toUtf8().constData(), 1);
    }
    void TearDown() override { unsetenv("VELLORA_OPENER"); }
    // The opener runs detached: wait (bounded) for the file it writes last.
    std::vector<std::string> Recorded() {
        // Waits at most 500 steps of 10 ms, about five seconds, for the file to appear.
        for (int i = 0; i < 500 && !QFile::exists(out_); ++i) QThread::msleep(10);
        QFile f(out_);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QByteArray all = f.readAll();
        std::vector<std::string> args;
        for (const QByteArray& part : all.split('\0')) args.push_back(part.toStdString());
        // The last argument's terminating NUL leaves an empty piece after the split, which is
        // dropped here.
        if (!args.empty() && args.back().empty()) args.pop_back();
        return args;
    }
    static BOOL Open(LPCWSTR verb, LPCWSTR file) {
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof info;
        // SEE_MASK_FLAG_NO_UI asks for no error dialogs from ShellExecuteEx, so a refused address
        // only shows as FALSE.
        info.fMask = SEE_MASK_FLAG_NO_UI;
        info.lpVerb = verb;
        info.lpFile = file;
        return ShellExecuteEx(&info);
    }
    QTemporaryDir dir_;
    QString out_;
};

TEST_F(PlatformShell, HostileAddressReachesTheOpenerUnchangedAsOneArgument) {
    // Spaces, quotes, semicolons, command substitution, redirections and a non-ASCII letter would
    // all be split or acted on by a shell.
    const char16_t* hostile = u"https://x.example/a b?q=\"1\";rm -rf ~ 'x' $(id) `id` & | > < \u05D0";
    ASSERT_TRUE(Open(u"Open", hostile));
    std::vector<std::string> args = Recorded();
    // Exactly one argument, identical to the input, shows the address was neither split nor
    // rewritten.
    ASSERT_EQ(args.size(), 1u);
    EXPECT_EQ(QString::fromStdString(args[0]), QString::fromUtf16(hostile));
}

TEST_F(PlatformShell, OnlyOpenIsDoneAndTheDriverTakesAddressesFirst) {
    EXPECT_FALSE(Open(u"Print", u"https://x.example/"));
    EXPECT_FALSE(Open(u"Open", u""));
    EXPECT_FALSE(Open(u"Open", u"--help"));   // would read as an option of the opener

    static std::u16string taken;
    DriverHooks hooks{};
    // Returning true claims the address, so ShellExecuteEx succeeds without starting the opener.
    hooks.onOpenAddress = [](LPCWSTR a) {
        taken = a;
        return true;
    };
    SetDriverHooks(&hooks);
    EXPECT_TRUE(Open(u"Open", u"https://x.example/update"));
    SetDriverHooks(nullptr);
    EXPECT_EQ(taken, u"https://x.example/update");
    // The opener runs detached, so the test gives it time to have written its file if it had been
    // started.
    QThread::msleep(100);
    EXPECT_FALSE(QFile::exists(out_));   // nothing was started
}

}   // namespace
