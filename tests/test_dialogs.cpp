// The dialog manager: templates in dialog units, placement over the main window, the modal loop and its
// endings, the dialog keyboard, the button row, focus, the dialog's scroll bar and the item helpers.
#include <gtest/gtest.h>
#include <QAbstractSlider>
#include <QDialogButtonBox>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QWidget>
#include <cstdio>
#include "platform/internal.h"
#include "resources/dialog_resources.h"
#include "tests/dialog_steps.h"

namespace {

// Template item identifiers. IdDefault appears only in the default-button template.
constexpr int IdPush = 10, IdList = 11, IdDefault = 12;

// One message as the dialog procedure received it, kept in arrival order in g_seen.
struct Seen {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};
std::vector<Seen> g_seen;
// RecordingProc's answer to WM_INITDIALOG. The focus test sets it FALSE to see the dialog keep the
// focus itself; SetUp restores it.
bool g_initReturn = true;

// Records what it gets and ends the dialog with the identifier of any command.
INT_PTR RecordingProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    g_seen.push_back({msg, wp, lp});
    if (msg == WM_INITDIALOG) return g_initReturn;
    // Only BN_CLICKED commands end the dialog, and they end it with the control identifier, so a
    // test can compare the dialog's result with the command that caused it.
    if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
        EndDialog(dialog, LOWORD(wp));
        return TRUE;
    }
    return FALSE;
}

// Returns the first recorded message of a type, or null. The pointer is valid only until g_seen
// next changes.
const Seen* Find(UINT msg) {
    for (const Seen& s : g_seen)
        if (s.msg == msg) return &s;
    return nullptr;
}

// As Find, but returns the latest match, for cases where several commands arrive.
const Seen* FindLast(UINT msg) {
    for (auto it = g_seen.rbegin(); it != g_seen.rend(); ++it)
        if (it->msg == msg) return &*it;
    return nullptr;
}

// Sizes are in dialog units. The label has no WS_TABSTOP, so the push button is the first tab stop
// and the list the second.
const DialogItemTemplate kItems[] = {
    {u"STATIC", u"Label", -1, SS_LEFT, 4, 4, 60, 8},
    {u"BUTTON", u"Push", IdPush, BS_PUSHBUTTON | WS_TABSTOP, 10, 20, 40, 14},
    {u"LISTBOX", u"", IdList, WS_BORDER | WS_TABSTOP | LBS_NOTIFY, 10, 40, 60, 40},
};
// A 100×90 dialog-unit dialog with three items, in the System font at size 8. The focus test shows
// DS_CENTER placing it over the main window despite the zero position.
const DialogTemplate kTemplate = {
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_SETFONT,
    WS_EX_CAPTIONOKBTN,
    0,
    0,
    100,
    90,
    u"Test Dialog",
    u"System",
    8,
    3,
    kItems,
};

// Runs the modal dialog owned by the main window. param arrives as WM_INITDIALOG's lParam, and the
// return value is what EndDialog was given.
INT_PTR Open(const DialogTemplate& t, LPARAM param = 0) {
    return DialogBoxIndirectParamW(nullptr, &t, PlatformMainWindow(), RecordingProc, param);
}

class Dialogs : public testing::Test {
protected:
    void SetUp() override {
        g_seen.clear();
        g_initReturn = true;
        // The main window is 480 wide and 640 high; the centring test relies on these numbers.
        main_ = MakeTestMainWindow(480, 640);
        ASSERT_NE(main_, nullptr);
    }
    void TearDown() override {
        // One test destroys the main window itself.
        if (IsWindow(main_)) DestroyWindow(main_);
        SettleWindows();
    }
    HWND main_ = nullptr;
};

TEST_F(Dialogs, InitDialogCarriesTheParameterAndTheCallReturnsEndDialogsValue) {
    HWND seenDialog = nullptr;
    // Each step receives the open dialog's handle, and the second lambda opens the dialog.
    INT_PTR result = RunWithSteps({[&](HWND d) {
                                      seenDialog = d;
                                      EndDialog(d, 42);
                                  }},
                                  [] { return Open(kTemplate, 0x1234); });
    EXPECT_EQ(result, 42);
    const Seen* init = Find(WM_INITDIALOG);
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init->lp, 0x1234);
    EXPECT_FALSE(IsWindow(seenDialog));
    EXPECT_NE(Find(WM_DESTROY), nullptr);
    // The event log records the title on opening, and the title with the result on closing.
    EXPECT_EQ(DialogEvents(), (std::vector<std::string>{"open: Test Dialog", "closed: Test Dialog 42"}));
}

TEST_F(Dialogs, ItemsAreFoundByIdentifierAndCarryTheirTextAndMessages) {
    RunWithSteps({[](HWND d) {
                     HWND push = GetDlgItem(d, IdPush);
                     ASSERT_NE(push, nullptr);
                     EXPECT_EQ(GetDlgCtrlID(push), IdPush);
                     EXPECT_EQ(GetDlgItem(d, 999), nullptr);
                     WCHAR text[16];
                     // The length returned excludes the terminator: "Push" gives 4.
                     EXPECT_EQ(GetDlgItemTextW(d, IdPush, text, 16), 4u);
                     EXPECT_EQ(std::u16string(text), u"Push");
                     EXPECT_TRUE(SetDlgItemTextW(d, IdPush, u"Again"));
                     GetDlgItemTextW(d, IdPush, text, 16);
                     EXPECT_EQ(std::u16string(text), u"Again");
                     // An unknown identifier copies nothing but still leaves an empty string in
                     // the buffer.
                     EXPECT_EQ(GetDlgItemTextW(d, 999, text, 16), 0u);
                     EXPECT_EQ(text[0], 0);
                     EXPECT_EQ(SendDlgItemMessageW(d, IdList, LB_ADDSTRING, 0, LPARAM(u"x")), 0);
                     EXPECT_EQ(SendDlgItemMessageW(d, IdList, LB_GETCOUNT, 0, 0), 1);
                     // Items get the platform's default font, even though the template names
                     // System 8.
                     EXPECT_EQ(SendMessageW(push, WM_GETFONT, 0, 0), LRESULT(PlatformDefaultFont()));
                     EndDialog(d, IDOK);
                 }},
                 [] { return Open(kTemplate); });
}

// Dialog units become pixels by the base units, cut toward zero (what a dialog's own arithmetic does);
// DS_CENTER centres the dialog over the main window; the button row lies outside the client area.
TEST_F(Dialogs, TemplateUnitsBecomePixelsAndTheDialogIsCentredOverTheMainWindow) {
    LONG units = GetDialogBaseUnits();
    int bx = LOWORD(units), by = HIWORD(units);
    ASSERT_GT(bx, 0);
    ASSERT_GT(by, 0);
    RunWithSteps({[&](HWND d) {
                     RECT client{};
                     GetClientRect(d, &client);
                     // Example: if bx were 7, the width would be 100*7/4 = 175 and the height
                     // 90*by/8, each cut toward zero by integer division.
                     EXPECT_EQ(client.right, 100 * bx / 4);
                     EXPECT_EQ(client.bottom, 90 * by / 8);
                     RECT window{};
                     GetWindowRect(d, &window);
                     EXPECT_GT(window.bottom - window.top, client.bottom) << "the button row is outside the client";
                     // Centred on the 480×640 main window using the whole window size, button row
                     // included.
                     EXPECT_EQ(window.left, (480 - (window.right - window.left)) / 2);
                     EXPECT_EQ(window.top, (640 - (window.bottom - window.top)) / 2);
                     QRect list = PlatformWindow(GetDlgItem(d, IdList))->widget->geometry();
                     EXPECT_EQ(list, QRect(10 * bx / 4, 40 * by / 8, 60 * bx / 4, 40 * by / 8));
                     // After creation, MoveWindow places the dialog exactly where asked; DS_CENTER
                     // does not move it back.
                     MoveWindow(d, 0, 0, 300, 200, FALSE);
                     GetWindowRect(d, &window);
                     EXPECT_EQ(window.left, 0);
                     EXPECT_EQ(window.top, 0);
                     EXPECT_EQ(window.right, 300);
                     EndDialog(d, IDOK);
                 }},
                 [] { return Open(kTemplate); });
}

// Finds a standard button in the dialog's button row. It returns null if there is no row or the
// row lacks that button; the cases below call click() on the result directly.
QPushButton* RowButton(HWND d, QDialogButtonBox::StandardButton which) {
    auto* row = PlatformWindow(d)->widget->findChild<QDialogButtonBox*>();
    return row ? row->button(which) : nullptr;
}

// One way of ending a dialog: a label for the trace, an action run as a step, and the identifier
// expected both as the result and in the last WM_COMMAND.
struct EndingCase {
    const char* name;
    std::function<void(HWND)> act;
    int wantResult;
};

// Each way a person ends a dialog, and what the dialog procedure then gets.
TEST_F(Dialogs, KeysButtonsAndTheCloseBoxEndTheDialogWithTheirCommand) {
    const EndingCase cases[] = {
        {"Escape", [](HWND d) { PostMessageW(d, WM_KEYDOWN, VK_ESCAPE, 0); }, IDCANCEL},
        {"Return without a default button",
         [](HWND d) {
             // The list takes the focus and there is no default push button, so Return falls back
             // to IDOK.
             SetFocus(GetDlgItem(d, IdList));
             PostMessageW(d, WM_KEYDOWN, VK_RETURN, 0);
         },
         IDOK},
        {"Return on the focused push button", [](HWND d) { PostMessageW(d, WM_KEYDOWN, VK_RETURN, 0); }, IdPush},
        {"the row's OK button", [](HWND d) { RowButton(d, QDialogButtonBox::Ok)->click(); }, IDOK},
        {"the row's Cancel button", [](HWND d) { RowButton(d, QDialogButtonBox::Cancel)->click(); }, IDCANCEL},
        {"the close box", [](HWND d) { PlatformWindow(d)->widget->close(); }, IDCANCEL},
        {"a tap on the push button",
         [](HWND d) {
             // The coordinates are the button's position in the dialog, so the tap is posted to
             // the dialog and not to the button.
             QRect g = PlatformWindow(GetDlgItem(d, IdPush))->widget->geometry();
             LPARAM at = MAKELPARAM(WORD(g.x() + 3), WORD(g.y() + 3));
             PostMessageW(d, WM_LBUTTONDOWN, 1, at);
             PostMessageW(d, WM_LBUTTONUP, 0, at);
         },
         IdPush},
        {"Space on the focused push button",
         [](HWND d) {
             SetFocus(GetDlgItem(d, IdPush));
             // 0x20 is the space key.
             PostMessageW(d, WM_KEYDOWN, 0x20, 0);
         },
         IdPush},
    };
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_seen.clear();
        // Each case opens a new dialog and records its messages afresh.
        INT_PTR result = RunWithSteps({c.act}, [] { return Open(kTemplate); });
        EXPECT_EQ(result, c.wantResult);
        const Seen* command = FindLast(WM_COMMAND);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(LOWORD(command->wp), c.wantResult);
    }
}

TEST_F(Dialogs, ACommandFromAControlNamesTheControl) {
    HWND push = nullptr;
    RunWithSteps({[&](HWND d) {
                     push = GetDlgItem(d, IdPush);
                     // These coordinates are in the button's own client area, since the messages
                     // go to the button.
                     PostMessageW(push, WM_LBUTTONDOWN, 1, MAKELPARAM(2, 2));
                     PostMessageW(push, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
                 }},
                 [] { return Open(kTemplate); });
    const Seen* command = Find(WM_COMMAND);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->wp, MAKEWPARAM(IdPush, BN_CLICKED));
    EXPECT_EQ(command->lp, reinterpret_cast<LPARAM>(push));
}

TEST_F(Dialogs, ReturnPressesTheDefaultPushButton) {
    // Here the list is the first tab stop, so Return is handled by the BS_DEFPUSHBUTTON and the
    // result is IdDefault.
    const DialogItemTemplate items[] = {
        {u"LISTBOX", u"", IdList, WS_TABSTOP, 4, 4, 60, 30},
        {u"BUTTON", u"Go", IdDefault, BS_DEFPUSHBUTTON | WS_TABSTOP, 4, 40, 40, 14},
    };
    DialogTemplate t = kTemplate;
    t.items = items;
    t.itemCount = 2;
    INT_PTR result = RunWithSteps({[](HWND d) { PostMessageW(d, WM_KEYDOWN, VK_RETURN, 0); }}, [&] { return Open(t); });
    EXPECT_EQ(result, IdDefault);
}

TEST_F(Dialogs, FocusGoesToTheFirstTabStopUnlessTheProcedureSetItAndTabMovesIt) {
    HWND firstFocus = nullptr, afterTab = nullptr, push = nullptr, list = nullptr;
    // The first step posts Tab; the second step reads the focus once that key has been handled.
    RunWithSteps({[&](HWND d) {
                      push = GetDlgItem(d, IdPush);
                      list = GetDlgItem(d, IdList);
                      firstFocus = GetFocus();
                      PostMessageW(d, WM_KEYDOWN, VK_TAB, 0);
                  },
                  [&](HWND d) {
                      afterTab = GetFocus();
                      EndDialog(d, IDOK);
                  }},
                 [] { return Open(kTemplate); });
    EXPECT_EQ(reinterpret_cast<HWND>(Find(WM_INITDIALOG)->wp), push) << "WM_INITDIALOG names the first tab stop";
    EXPECT_EQ(firstFocus, push);
    EXPECT_EQ(afterTab, list);

    g_initReturn = false;   // the procedure leaves the focus alone: no control takes it
    HWND focus = nullptr, dialog = nullptr;
    RunWithSteps({[&](HWND d) {
                     dialog = d;
                     focus = GetFocus();
                     EndDialog(d, IDOK);
                 }},
                 [] { return Open(kTemplate); });
    EXPECT_EQ(focus, dialog);
    // Checked after the dialog has closed.
    EXPECT_EQ(GetFocus(), main_) << "the owner gets the focus back";
}

TEST_F(Dialogs, TheOwnerTakesNoInputWhileTheDialogIsOpenButOtherMessagesArrive) {
    // The three input messages should be dropped while the dialog is modal; WM_USER is not input
    // and must still arrive.
    RunWithSteps({[&](HWND) {
                      PostMessageW(main_, WM_KEYDOWN, VK_DOWN, 0);
                      PostMessageW(main_, WM_LBUTTONDOWN, 1, 0);
                      PostMessageW(main_, WM_CHAR, u'a', 0);
                      PostMessageW(main_, WM_USER, 0, 0);
                  },
                  [&](HWND d) { EndDialog(d, IDOK); }},
                 [] { return Open(kTemplate); });
    EXPECT_EQ(MainWindowMessages(), std::vector<UINT>{WM_USER});
}

TEST_F(Dialogs, AQuitMessageEndsTheDialogAndIsPostedAgain) {
    // The quit ends the dialog with IDCANCEL and is posted again, so the next wait returns FALSE
    // with exit code 5 in wParam.
    INT_PTR result = RunWithSteps({[](HWND) { PostQuitMessage(5); }}, [] { return Open(kTemplate); });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_NE(Find(WM_DESTROY), nullptr);
    MSG m{};
    EXPECT_FALSE(PlatformWaitMessage(&m));
    EXPECT_EQ(m.wParam, 5u);
}

TEST_F(Dialogs, DestroyingTheOwnerEndsTheDialog) {
    HWND owner = main_;
    INT_PTR result = RunWithSteps({[owner](HWND) { DestroyWindow(owner); }}, [] { return Open(kTemplate); });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_NE(Find(WM_DESTROY), nullptr);
    // No modal dialog is left open once its owner is gone.
    EXPECT_EQ(PlatformTopModal(), nullptr);
}

TEST_F(Dialogs, EndDialogDuringInitialisationEndsBeforeTheLoop) {
    // This procedure ends the dialog inside WM_INITDIALOG, so no step is given and the modal loop
    // never has to run one.
    auto proc = [](HWND d, UINT msg, WPARAM, LPARAM) -> INT_PTR {
        if (msg == WM_INITDIALOG) EndDialog(d, 7);
        return FALSE;
    };
    INT_PTR result = RunWithSteps({}, [&] { return DialogBoxIndirectParamW(nullptr, &kTemplate, main_, proc, 0); });
    EXPECT_EQ(result, 7);
}

TEST_F(Dialogs, ATemplateNamingAnUnknownClassFails) {
    const DialogItemTemplate items[] = {{u"NOSUCHCLASS", u"", 1, 0, 0, 0, 10, 10}};
    DialogTemplate t = kTemplate;
    t.items = items;
    t.itemCount = 1;
    // Failure returns -1 before WM_INITDIALOG is ever sent.
    EXPECT_EQ(RunWithSteps({}, [&] { return Open(t); }), -1);
    EXPECT_EQ(Find(WM_INITDIALOG), nullptr);
}

// A dialog with WS_VSCROLL has its own scroll bar beside the client area, reporting to its procedure.
TEST_F(Dialogs, TheDialogsOwnScrollBarSendsItsActionsToTheProcedure) {
    DialogTemplate t = kTemplate;
    t.style |= WS_VSCROLL;
    // No items, so only the dialog's own scroll bar is involved.
    t.itemCount = 0;
    LONG units = GetDialogBaseUnits();
    RunWithSteps({[&](HWND d) {
                     RECT client{};
                     GetClientRect(d, &client);
                     // The scroll bar takes no width from the client area.
                     EXPECT_EQ(client.right, 100 * LOWORD(units) / 4);
                     // Range 0–20 at position 3, so a single step down is possible.
                     SCROLLINFO si{sizeof si, SIF_RANGE | SIF_POS, 0, 20, 0, 3, 0};
                     SetScrollInfo(d, SB_VERT, &si, TRUE);
                     PlatformWindow(d)->vscroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);
                     EndDialog(d, IDOK);
                 }},
                 [&] { return Open(t); });
    const Seen* scroll = Find(WM_VSCROLL);
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(LOWORD(scroll->wp), SB_LINEDOWN);
}

// A picture or label takes no taps: the dialog under it gets them (the Search dialog's keyboard).
TEST_F(Dialogs, TapsOnAStaticPictureReachTheDialog) {
    // Registers resource 113 so the template's picture can load it.
    RegisterDialogResources();
    const DialogItemTemplate items[] = {{u"STATIC", MAKEINTRESOURCEW(113), -1, SS_BITMAP, 8, 8, 40, 30}};
    DialogTemplate t = kTemplate;
    t.items = items;
    t.itemCount = 1;
    LPARAM at = 0;
    RunWithSteps({[&](HWND d) {
                      QRect g = PlatformWindow(PlatformWindow(d)->children[0])->widget->geometry();
                      // 40×30 dialog units shrink to the bitmap's 29×21 pixels.
                      EXPECT_EQ(g.size(), QSize(29, 21));
                      at = MAKELPARAM(WORD(g.x() + 5), WORD(g.y() + 5));
                      PostMessageW(d, WM_LBUTTONDOWN, 1, at);
                  },
                  [](HWND d) { EndDialog(d, IDOK); }},
                 [&] { return Open(t); });
    const Seen* tap = Find(WM_LBUTTONDOWN);
    ASSERT_NE(tap, nullptr);
    EXPECT_EQ(tap->lp, at);
}

// The snapshot a person would see: the dialog (white) over the main window (red).
TEST_F(Dialogs, ASnapshotShowsTheOpenDialogOverTheMainWindow) {
    // The snapshot is written to the runtime directory and read back below.
    std::string path = std::string(getenv("XDG_RUNTIME_DIR")) + "/dialog-snapshot.png";
    RunWithSteps({[&](HWND d) {
                     MoveWindow(d, 20, 30, 200, 150, TRUE);
                     UpdateWindow(d);
                     EXPECT_TRUE(SaveSnapshot(path.c_str()));
                     EndDialog(d, IDOK);
                 }},
                 [] { return Open(kTemplate); });
    QImage shot(QString::fromStdString(path));
    ASSERT_FALSE(shot.isNull());
    // The image may be scaled: dpr turns positions in the 480-wide main window into pixels of the
    // snapshot.
    qreal dpr = double(shot.width()) / 480;
    auto at = [&](int x, int y) { return shot.pixelColor(int(x * dpr), int(y * dpr)); };
    EXPECT_EQ(at(5, 5), QColor(255, 0, 0));
    EXPECT_EQ(at(300, 400), QColor(255, 0, 0));
    EXPECT_EQ(at(20 + 190, 30 + 5), QColor(255, 255, 255)) << "the dialog's client area";
}

}   // namespace

// The owner is disabled while the dialog is open and enabled again after; an owner that was disabled
// already stays so.
TEST_F(Dialogs, TheOwnerIsDisabledWhileTheDialogIsOpen) {
    // Starts TRUE, so the check fails if the step never runs.
    BOOL during = TRUE;
    RunWithSteps({[&](HWND d) {
                     during = IsWindowEnabled(main_);
                     EndDialog(d, IDOK);
                 }},
                 [] { return Open(kTemplate); });
    EXPECT_FALSE(during);
    EXPECT_TRUE(IsWindowEnabled(main_));
    // The second run starts with the owner already disabled.
    EnableWindow(main_, FALSE);
    RunWithSteps({[&](HWND d) { EndDialog(d, IDOK); }}, [] { return Open(kTemplate); });
    EXPECT_FALSE(IsWindowEnabled(main_));
    // Re-enables the main window, leaving it enabled as the rest of the suite expects.
    EnableWindow(main_, TRUE);
}
