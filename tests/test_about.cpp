// The About box, its link, the update address and how an address reaches the desktop's opener.
#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QString>
#include <QWidget>
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include "book/reference.h"
#include "dialogs/about.h"
#include "dialogs/goto.h"
#include "platform/internal.h"
#include "resources/dialog_resources.h"
#include "tests/dialog_steps.h"

namespace {

// Converts UTF-16 text to UTF-8 through QString, for failure messages and for building the
// expected DialogEvents strings.
std::string Utf8(const std::u16string& s) { return QString::fromStdU16String(s).toStdString(); }

// The zero-filled buffer holds at most 199 units plus the terminator, so a control without text,
// or a failed read, gives an empty string, and longer text comes back cut.
std::u16string TextOf(HWND w) {
    WCHAR buf[200] = {};
    GetWindowTextW(w, buf, 200);
    return buf;
}

// Selects the control's own font (from WM_GETFONT) into its device context before measuring, so
// the width matches what the control draws; the old object is put back and the context released,
// and the result is the width in pixels.
int TextWidth(HWND w) {
    HDC dc = GetDC(w);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(w, WM_GETFONT, 0, 0)));
    std::u16string text = TextOf(w);
    SIZE size{};
    GetTextExtentExPointW(dc, text.c_str(), int(text.size()), 0, nullptr, nullptr, &size);
    SelectObject(dc, old);
    ReleaseDC(w, dc);
    return size.cx;
}

// Each test gets the dialog resources registered and a 480 by 640 test main window to own its
// dialogs; TearDown destroys that window and settles the windows so nothing is left pending for
// the next test.
class About : public testing::Test {
protected:
    void SetUp() override {
        RegisterDialogResources();
        main_ = MakeTestMainWindow(480, 640);
    }
    void TearDown() override {
        DestroyWindow(main_);
        SettleWindows();
    }
    HWND main_ = nullptr;
};

// Title, logo, version, copyright and the link, each shown whole; the link in blue, underlined,
// extra-bold type on white.
TEST_F(About, TheBoxShowsItsLinesWholeAndTheLinkInBlueUnderlinedExtraBold) {
    // The step ends the box with IDOK (1), which DialogEvents records as "closed: Vellora 1"; the
    // number after the title is the result the box closed with.
    RunWithSteps({[&](HWND d) {
                     std::vector<std::u16string> texts;
                     for (HWND c : PlatformWindow(d)->children) {
                         texts.push_back(TextOf(c));
                         RECT r{};
                         GetClientRect(c, &r);
                         // Only children with text are measured for cutting; the logo, child 1,
                         // has none.
                         if (!TextOf(c).empty()) {
                             EXPECT_LE(TextWidth(c), r.right) << Utf8(TextOf(c)) << " is cut";
                         }
                     }
                     ASSERT_EQ(texts.size(), 5u);
                     EXPECT_EQ(texts[0], u"Vellora");
                     EXPECT_EQ(texts[2], u"Version " VELLORA_VERSION);
                     EXPECT_EQ(texts[3].rfind(u"\u00A9 ", 0), 0u);
                     EXPECT_NE(texts[3].find(u"Vellora"), std::u16string::npos);

                     RECT logo{};
                     GetClientRect(PlatformWindow(d)->children[1], &logo);
                     EXPECT_EQ(logo.right, 29);
                     EXPECT_EQ(logo.bottom, 21);

                     HWND link = GetDlgItem(d, IdLinkButton);
                     std::u16string shown = TextOf(link);
                     EXPECT_FALSE(shown.empty());
                     // The shown text must be a piece of HomePageAddress with no "://", so the
                     // scheme is left off what is displayed.
                     EXPECT_NE(std::u16string(HomePageAddress).find(shown), std::u16string::npos);
                     EXPECT_EQ(shown.find(u"://"), std::u16string::npos) << "shown as a person reads it";
                     LOGFONTW lf{};
                     GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(link, WM_GETFONT, 0, 0)), sizeof lf, &lf);
                     EXPECT_EQ(lf.lfUnderline, 1);
                     EXPECT_EQ(lf.lfWeight, FW_EXTRABOLD);

                     // Painting the link before reading its pixels makes GetPixel see drawn text
                     // rather than an unpainted area.
                     UpdateWindow(link);
                     RECT r{};
                     GetClientRect(link, &r);
                     HDC dc = GetDC(link);
                     int blue = 0, other = 0;
                     // COLORREF is 0x00BBGGRR, so 0x00FF0000 is pure blue; a blend with white
                     // keeps red equal to green and blue at 200 or more, e.g. (0x80, 0x80, 0xFF)
                     // passes while a grey (0x80, 0x80, 0x80) counts as other.
                     for (int y = 0; y < r.bottom; ++y)
                         for (int x = 0; x < r.right; ++x) {
                             COLORREF c = GetPixel(dc, x, y);
                             if (c == 0x00FF0000) ++blue;
                             else if (GetBValue(c) < 200 || GetRValue(c) != GetGValue(c)) ++other;
                         }
                     ReleaseDC(link, dc);
                     EXPECT_GT(blue, 20) << "blue text";
                     EXPECT_EQ(other, 0) << "only blue and its blend with white";
                     PostMessageW(d, WM_COMMAND, IDOK, 0);
                 }},
                 [&] {
                     ShowAboutDialog(main_);
                     return 0;
                 });
    EXPECT_EQ(DialogEvents(), (std::vector<std::string>{"open: Vellora", "closed: Vellora 1"}));
}

// The buttons in a dialog's button row, by their role.
std::set<QDialogButtonBox::StandardButton> ButtonRow(HWND dialog) {
    std::set<QDialogButtonBox::StandardButton> buttons;
    if (auto* row = PlatformWindow(dialog)->widget->findChild<QDialogButtonBox*>())
        for (QAbstractButton* b : row->buttons()) buttons.insert(row->standardButton(b));
    return buttons;
}

// The About box has one button, OK (a Cancel beside it would only do the same); Escape still closes it.
// The other dialogs keep OK and Cancel.
TEST_F(About, TheBoxHasOneButtonAndTheOtherDialogsKeepTwo) {
    std::set<QDialogButtonBox::StandardButton> about, goTo;
    RunWithSteps({[&](HWND d) {
                     about = ButtonRow(d);
                     PressKey(VK_ESCAPE, 0, u"\x1b");
                 }},
                 [&] {
                     ShowAboutDialog(main_);
                     return 0;
                 });
    EXPECT_EQ(about, (std::set<QDialogButtonBox::StandardButton>{QDialogButtonBox::Ok}));
    // Escape closes the box with IDCANCEL (2), hence "closed: Vellora 2" even though the row has
    // no Cancel button.
    EXPECT_EQ(DialogEvents(), (std::vector<std::string>{"open: Vellora", "closed: Vellora 2"})) << "Escape cancels";

    RegisterDialogResources();
    RunWithSteps({[&](HWND d) {
                     goTo = ButtonRow(d);
                     PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
                 }},
                 [&] {
                     ReferenceRec reference{};
                     // The Go To dialog works on a zeroed reference record, and its result is what
                     // the run returns.
                     return ShowGoToDialog(main_, &reference);
                 });
    EXPECT_EQ(goTo, (std::set<QDialogButtonBox::StandardButton>{QDialogButtonBox::Ok, QDialogButtonBox::Cancel}));
}

// A tap on the link hands the home page to the desktop and leaves the box open; OK closes it.
TEST_F(About, TappingTheLinkOpensTheHomePageAndKeepsTheBoxOpen) {
    bool stillOpen = false;
    // The first step taps the link's centre; the second step is only reached if a dialog is still
    // there, which stillOpen records before OK closes it.
    RunWithSteps({[](HWND d) {
                      QRect g = PlatformWindow(GetDlgItem(d, IdLinkButton))->widget->geometry();
                      // MAKELPARAM packs x into the low word and y into the high word, as mouse
                      // messages carry them.
                      LPARAM at = MAKELPARAM(WORD(g.center().x()), WORD(g.center().y()));
                      // A wParam of 1 on the press is MK_LBUTTON, the left button held; it is 0 on
                      // the release.
                      PostMessageW(d, WM_LBUTTONDOWN, 1, at);
                      PostMessageW(d, WM_LBUTTONUP, 0, at);
                  },
                  [&](HWND d) {
                      stillOpen = d != nullptr;
                      PostMessageW(d, WM_COMMAND, IDOK, 0);
                  }},
                 [&] {
                     ShowAboutDialog(main_);
                     return 0;
                 });
    EXPECT_TRUE(stillOpen);
    // The address event falls between open and close, showing the tap opened the page without
    // closing the box.
    EXPECT_EQ(DialogEvents(),
              (std::vector<std::string>{"open: Vellora", "address: " + Utf8(HomePageAddress), "closed: Vellora 1"}));
}

// A 10-point link font when the button's has no height (-13 at 96 pixels per inch), Tahoma when it has
// no face; otherwise the button's own.
TEST_F(About, TheLinkFontStartsFromTheButtonsFont) {
    // The first case has no height and no face and expects the defaults; the second expects its
    // own -20 and Serif back unchanged.
    const struct {
        LONG height;
        const char16_t* face;
        const char16_t* wantFace;
    } cases[] = {{0, u"", u"Tahoma"}, {-20, u"Serif", u"Serif"}};
    RunWithSteps({[&](HWND d) {
                     HWND link = GetDlgItem(d, IdLinkButton);
                     HDC dc = GetDC(link);
                     // The pixels per inch come from the link's own device context, so the
                     // expected default height follows the screen the test runs on.
                     int dpi = GetDeviceCaps(dc, LOGPIXELSY);
                     ReleaseDC(link, dc);
                     for (const auto& c : cases) {
                         LOGFONTW start{};
                         start.lfHeight = c.height;
                         std::u16string face = c.face;
                         // The LOGFONTW is zero-initialised, so the copied face name is
                         // terminated.
                         std::copy(face.begin(), face.end(), start.lfFaceName);
                         HFONT given = CreateFontIndirectW(&start);
                         SendMessageW(link, WM_SETFONT, reinterpret_cast<WPARAM>(given), FALSE);
                         HFONT made = MakeLinkFont(d);
                         ASSERT_NE(made, nullptr);
                         LOGFONTW lf{};
                         GetObjectW(made, sizeof lf, &lf);
                         // A 10-point height in pixels: at 96 pixels per inch, 96 * 10 / 72 = 13
                         // in integer division, so -13; at 120 it would be -16.
                         EXPECT_EQ(lf.lfHeight, c.height ? c.height : -(dpi * 10 / 72));
                         if (dpi == 96 && c.height == 0) {
                             EXPECT_EQ(lf.lfHeight, -13);
                         }
                         EXPECT_EQ(std::u16string(lf.lfFaceName), c.wantFace);
                         EXPECT_EQ(lf.lfUnderline, 1);
                         EXPECT_EQ(lf.lfWeight, FW_EXTRABOLD);
                         RECT r{};
                         GetClientRect(link, &r);
                         // The link is sized to its text plus one edge on each side, e.g. text 60
                         // wide with edges of 2 gives a client width of 64.
                         EXPECT_EQ(r.right, TextWidth(link) + 2 * GetSystemMetrics(SM_CXEDGE)) << "sized to its text";
                         // The link is detached from both fonts before they are deleted, so it
                         // holds no deleted handle.
                         SendMessageW(link, WM_SETFONT, 0, FALSE);
                         DeleteObject(made);
                         DeleteObject(given);
                     }
                     PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
                 }},
                 [&] {
                     ShowAboutDialog(main_);
                     return 0;
                 });
}

// With no steps, no dialog is expected: the only event is the update address being handed to the
// opener.
TEST_F(About, CheckForUpdatesOpensTheUpdateAddress) {
    RunWithSteps({}, [&] {
        CheckForUpdates(main_);
        return 0;
    });
    EXPECT_EQ(DialogEvents(), std::vector<std::string>{"address: " + Utf8(UpdateAddress(UpdateServer).c_str())});
}

// An update service is asked for the platform the program was built for, never another's; without one
// the home page opens.
TEST(UpdateAddress, NamesThisBuildsPlatformOrIsTheHomePage) {
    // The platform part is "linux-" followed by uname's machine name, encoded the same way the
    // address encodes it; an empty or null server gives the home page instead.
    utsname machine{};
    ASSERT_EQ(uname(&machine), 0);
    std::u16string platform;
    AppendQueryText(platform, (u"linux-" + QString::fromLatin1(machine.machine).toStdU16String()).c_str());
    EXPECT_EQ(UpdateAddress(u"https://u.example"),
              u"https://u.example/cgi-bin/upgrade?p=" + platform + u"/Korrivel/Vellora&v=" VELLORA_VERSION);
    EXPECT_EQ(UpdateAddress(u""), std::u16string(HomePageAddress));
    EXPECT_EQ(UpdateAddress(nullptr), std::u16string(HomePageAddress));
}

// Encoding goes by UTF-16 unit: letters, digits, '.' and '/' stay, a space becomes '+', and
// anything else becomes '%' and the unit in capital hex without leading zeros, so '_' (0x5F) is
// %5F and the euro sign (0x20AC) is %20AC; text is appended after what is already there.
TEST(UpdateAddress, QueryTextIsEncodedUnitByUnit) {
    const struct {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"Korrivel/Vellora", u"Korrivel/Vellora"},
        {u"a b", u"a+b"},
        {u"x_y", u"x%5Fy"},
        {u"\u05D0", u"%5D0"},
        {u"AZaz09./", u"AZaz09./"},
        {u"&=?%", u"%26%3D%3F%25"},
        {u"\u00E9\u20AC", u"%E9%20AC"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        std::u16string got = u"start";
        AppendQueryText(got, c.in);
        EXPECT_EQ(got, u"start" + std::u16string(c.out)) << Utf8(c.in);
    }
}

// Reads the whole file in binary so NUL bytes survive; a file that cannot be opened gives an empty
// string.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// An address with quotes, semicolons, spaces and shell syntax reaches the opener as its one argument,
// byte for byte, and nothing of it is run.
TEST(Opener, AHostileAddressArrivesAsOneArgumentUnchanged) {
    std::string dir = getenv("XDG_RUNTIME_DIR");
    std::string recorder = dir + "/recorder.sh", out = dir + "/recorded", canary = dir + "/canary";
    {
        // The recorder writes the argument count, then each argument ended by a NUL, into a .tmp
        // file and moves it into place, so the wait below sees the file only once it is whole.
        std::ofstream s(recorder);
        s << "#!/bin/sh\n"
             "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > '"
          << out
          << ".tmp'\n"
             "mv '"
          << out << ".tmp' '" << out << "'\n";
    }
    chmod(recorder.c_str(), 0700);
    unlink(out.c_str());
    // Each piece of shell syntax here would create the canary file if a shell ever ran the
    // address.
    std::string hostile = "https://x.example/a b\";touch " + canary + ";$(touch " + canary + ") `touch " + canary +
                          "` & echo hi | cat > " + canary + "; 'q' \\ %20";
    // The opener is set only around this one call, so later tests get the usual opener.
    setenv("VELLORA_OPENER", recorder.c_str(), 1);
    std::u16string address = QString::fromStdString(hostile).toStdU16String();
    OpenInBrowser(nullptr, address.c_str());
    unsetenv("VELLORA_OPENER");
    // Polls every 20 ms for up to 20 seconds, allowing for the opener to finish after
    // OpenInBrowser returns.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (access(out.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // "1" as the count, then the address and a single NUL: one argument, byte for byte.
    EXPECT_EQ(Slurp(out), "1\n" + hostile + std::string(1, '\0'));
    EXPECT_NE(access(canary.c_str(), F_OK), 0) << "no shell ran the address";
    EXPECT_EQ(access(recorder.c_str(), F_OK), 0);
}

// Without an opener that can run, the person is told so and given the address to copy; with one, no box.
TEST(Opener, WhenNoOpenerCanRunAMessageGivesTheAddress) {
    // Static because the hook lambda captures nothing and is reached as a plain function; it is
    // cleared at the start of each run.
    static std::vector<std::u16string> boxes;
    boxes.clear();
    DriverHooks hooks{};
    hooks.onMessageBox = [](HWND, LPCWSTR text, LPCWSTR, UINT) {
        boxes.push_back(text);
        return IDOK;
    };
    SetDriverHooks(&hooks);
    const std::u16string address =
        u"https://vellora.example.org/cgi-bin/upgrade?p=mips/Korrivel/Vellora&v=" VELLORA_VERSION;
    // A path that cannot be run must give exactly one box, with the message and the full address
    // to copy.
    setenv("VELLORA_OPENER", "/nonexistent/xdg-open", 1);
    OpenInBrowser(nullptr, address.c_str());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(u"No program to open web addresses could be started"), std::u16string::npos);
    EXPECT_NE(boxes[0].find(address), std::u16string::npos) << "the address is there to copy";
    // /bin/true starts and exits cleanly, so the count stays at one.
    setenv("VELLORA_OPENER", "/bin/true", 1);
    OpenInBrowser(nullptr, address.c_str());
    EXPECT_EQ(boxes.size(), 1u) << "an opener that starts makes no box";
    unsetenv("VELLORA_OPENER");
    // The hooks are cleared before the local hooks record goes out of scope.
    SetDriverHooks(nullptr);
}

}   // namespace
