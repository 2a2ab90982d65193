// Start-up: the hand-off to a running instance, the main window and the message loop.
//
// Where to start reading. The program is written as for a small windowing system with Win32 names
// (HWND, WM_ messages, device contexts, a registry); platform/ provides those names over Qt and is the
// only folder that sees Qt. main() registers the compiled-in resources, reads the command line, calls
// PlatformInit and then AppMain below, which claims the reader's name or hands off to the running
// reader, loads the settings into AppState (core/state.h: the one global record of the
// program's state) and creates the main window, whose procedure is MainWndProc (app/mainwnd.cpp).
//
// How an event travels: Qt delivers a paint, resize, key, wheel or mouse event to the window's widget
// in platform/surface.cpp, which turns it into the WM_ message of the same meaning and calls the window's
// procedure. MainWndProc hands WM_PAINT and scrolling to the reading view (view/), menu and toolbar
// commands to DispatchCommand (app/commands.cpp), which opens chapters through the chapter store
// (book/store.cpp), the dialogs (book/choose_article.cpp, search/dialog.cpp, dialogs/) and the search
// (search/findnext.cpp). The lower folders never call app/ directly: they call through AppHooks
// (core/hooks.h), which InstallAppHooks fills in. HACKING.md has the whole map.
#include "app/app.h"
#include "search/hitlist.h"
#include "app/commandline.h"
#include "app/settings.h"
#include "view/view.h"
#include "dialogs/font.h"
#include "book/reference.h"
#include "core/hooks.h"
#include "platform/claim.h"
#include "text/coverage.h"
#include <chrono>
#include <cstdio>
#include <string_view>

// Hands the start over to a running instance: opens its Choose Article dialog when its main window is the
// one the user works with, else brings it to the front. A start with a place (or --this-week) sends
// that instead of opening the dialog (the running instance takes it now, or when its open dialog
// closes). Where the window system will not bring the running instance to the front (a Wayland
// compositor without an activation token), a start without a place still opens its dialog, so the
// start is not lost.
// False when the channel broke before the running instance took the start: it is to be tried again.
static bool HandOff(HWND running) {
    HWND foreground = GetForegroundWindow();
    if (RemoteChannelState() != ChannelAnswered) return false;
    HWND top = foreground;
    for (HWND p = top ? GetParent(top) : nullptr; p; p = GetParent(p)) top = p;
    if (AppState.PendingChapter || AppState.PendingThisWeek) {
        const LRESULT taken = AppState.PendingThisWeek
                                  ? SendMessageW(running, MsgOpenThisWeek, 0, 0)
                                  : SendMessageW(running, MsgOpenPlace, AppState.PendingChapter, AppState.PendingVerse);
        if (RemoteChannelState() != ChannelAnswered) return false;
        if (taken != 1) {
            fprintf(stderr, "vellora: the running reader did not take the place\n");
            AppState.ExitCode = 1;
            return true;
        }
        if (running != top) SetForegroundWindow(running);
        return true;
    }
    if (running == foreground) {
        SendMessageW(running, WM_COMMAND, CmdChooseArticle, 0);
        return RemoteChannelState() == ChannelAnswered;
    }
    if (running != top && !SetForegroundWindow(running)) SendMessageW(running, WM_COMMAND, CmdChooseArticle, 0);
    return RemoteChannelState() == ChannelAnswered;
}

static void ReportNoAnswer() {
    switch (RemoteChannelState()) {
    case ChannelBusy:
        fputs(
            "vellora: the running reader is busy with other starts; no second reader was started. "
            "Try again in a moment.\n",
            stderr);
        break;
    case ChannelSilent:
        fputs(
            "vellora: the running reader does not answer (it may be stopped or hung); no second reader "
            "was started.\n",
            stderr);
        break;
    default:
        fputs("vellora: a reader is running but did not take this start; no second reader was started.\n", stderr);
        break;
    }
}

// Either this start becomes the reader (true) or it hands off to the one that is. The name is claimed
// before any window exists, so two starts at the same moment cannot both win; a start that finds the
// name held keeps asking the holder, which may still be opening its window, may be busy with other
// starts or may not answer at all, and gives up with a message once the time is up.
static bool BecomeReaderOrHandOff() {
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::milliseconds(kHandOffLimitMs);
    bool told = false;
    for (;;) {
        if (HWND running = FindWindowW(kMainClassName, kMainCaption)) {
            if (HandOff(running)) return false;
        } else if (const InstanceClaim claim = ClaimInstanceName(kMainClassName, kMainCaption);
                   claim != ClaimHeldElsewhere) {
            if (claim == ClaimUnavailable)
                fprintf(stderr, "vellora: cannot make sure no other reader is running (%s); starting anyway\n",
                        ClaimFailure());
            return true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            ReportNoAnswer();
            AppState.ExitCode = 1;
            return false;
        }
        // A reader that is only starting answers within a moment; a longer wait is said, so the person
        // knows why nothing happens yet.
        if (!told && now - start >= std::chrono::milliseconds(kHandOffNoticeMs)) {
            fprintf(stderr, "vellora: a reader is running but has not answered yet; waiting up to %d seconds\n",
                    kHandOffLimitMs / 1000);
            told = true;
        }
        Sleep(kHandOffRetryMs);
    }
}

void RegisterMainClass(HINSTANCE instance, LPCWSTR className) {
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IdMainIcon));
    wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);   // the page colour of the palette in use
    wc.lpszClassName = className;
    RegisterClassW(&wc);
}

HWND StartInstance(int showCommand) {
    if (!BecomeReaderOrHandOff()) return nullptr;
    InitCommonControls();
    LoadSettings();
    ApplyLanguage();
    ApplyColours();
    SetCurrentChapter(0);
    RegisterMainClass(AppState.Instance, kMainClassName);
    // Made hidden and shown once it stands where it stood at the last exit, so it does not jump.
    DWORD style = (AppState.Flags & ScrollBarBits) ? WS_VSCROLL : 0;
    HWND window = CreateWindowExW(WS_EX_WINDOWEDGE, kMainClassName, kMainCaption, style, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, AppState.Instance, nullptr);
    if (!window) return nullptr;
    if (AppState.SavedPlacement.showCmd) SetWindowPlacement(window, &AppState.SavedPlacement);
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    ShowSettingsNotices();   // a damaged or refused settings file, told once the window is up
    // A face that cannot show the text in its encoding would leave the page blank: it goes, and the
    // dialog offers a good one as at the first start.
    if (AppState.Font.FaceName[0] != 0 && !FaceShowsEncoding(AppState.Font.FaceName, AppState.Font.FontAsciiBase))
        AppState.Font.FaceName[0] = 0;
    if (AppState.Font.FaceName[0] == 0) {
        ShowFontDialog(window, &AppState.Font);
        ApplyViewFont(window);
        if (AppState.Font.FaceName[0] != 0) SaveSettingsNow();
    }
    if (AppState.PendingChapter) {
        const uint16_t chapter = AppState.PendingChapter, verse = AppState.PendingVerse;
        AppState.PendingChapter = AppState.PendingVerse = 0;
        OpenPlaceRequest(window, chapter, verse);
    }
    if (AppState.PendingThisWeek) {
        AppState.PendingThisWeek = false;
        ThisWeekRequest(window);
    }
    return window;
}

int RunMessageLoop() {
    MSG msg{};
    BOOL got;
    while ((got = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
        RouteToHitList(&msg);
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return int(msg.wParam);
}

static bool g_closeAsked = false;

// SIGTERM, SIGINT and SIGHUP, delivered by the message loop: the settings are saved at once and the
// window closes the way the close box closes it. A message box waiting for an answer holds that close
// back; a second signal then ends the program, the settings saved once more.
static BOOL OnEndSignal(DWORD) {
    if (!AppState.MainWindow || !IsWindow(AppState.MainWindow)) return FALSE;   // nothing to save yet: just end
    SendSettingsNoticesToStandardError();
    SaveSettingsNow();
    if (g_closeAsked) return FALSE;
    g_closeAsked = true;
    PostMessageW(AppState.MainWindow, WM_CLOSE, 0, 0);
    return TRUE;
}

void InstallAppHooks() {
    AppHooks.EndProgram = Shutdown;
    AppHooks.ChapterShown = ChapterShown;
    AppHooks.TopLineMoved = UpdateTitle;
}

// The command line is a reference already checked by ParseCommandLine, kThisWeekArgument, or empty.
int AppMain(HINSTANCE instance, HINSTANCE, LPCWSTR commandLine, int showCommand) {
    InstallAppHooks();
    AppState = AppStateRec{};
    AppState.Instance = instance;
    g_closeAsked = false;
    RegistryLoad();   // the settings file is read once, here
    SetConsoleCtrlHandler(OnEndSignal, TRUE);
    AppState.Gutter = ReadIntValue(MakerKey, u"SurroundingGutter", kGutterAbsent);
    ReferenceRec reference;
    if (commandLine && std::u16string_view(commandLine) == kThisWeekArgument) {
        AppState.PendingThisWeek = true;
    } else if (commandLine && commandLine[0] && LookUpReference(commandLine, 0, &reference) == ReferenceOk) {
        AppState.PendingChapter = reference.Chapter;
        AppState.PendingVerse = reference.Verse;
    }
    int code = StartInstance(showCommand) ? RunMessageLoop() : AppState.ExitCode;
    ReleaseInstanceNames();
    SetConsoleCtrlHandler(OnEndSignal, FALSE);
    return code;
}
