/*
 * Hooks the platform driver so that queued steps run against the top modal dialog on the modal
 * loop's idle turns, while dialog openings, closings, message boxes and desktop addresses are
 * recorded as text events. RunWithSteps installs the hooks only for the length of its `open` call,
 * so the step queue is filled and the event list cleared before the modal loop starts. A separate
 * test window class stands for the main window and keeps the input messages and WM_USER it gets in
 * a list of its own.
 */
#include "tests/dialog_steps.h"
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <deque>
#include "platform/internal.h"

namespace {

std::deque<DialogStep> g_steps;
std::vector<std::string> g_events;
std::vector<UINT> g_mainSeen;

std::string Utf8(LPCWSTR text) { return text ? QString::fromUtf16(text).toStdString() : std::string(); }

// Each idle turn takes at most one step, so a step that opens a nested dialog hands it to the next
// step. Once the queue is empty, a dialog still open is cancelled with IDCANCEL, so the modal loop
// ends and the test fails instead of hanging.
void OnIdle() {
    HWND dialog = PlatformTopModal();
    if (g_steps.empty()) {
        if (dialog) {
            ADD_FAILURE() << "a dialog was left open after the last step";
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        }
        return;
    }
    DialogStep step = g_steps.front();
    g_steps.pop_front();
    // The dialog is null when no modal window is up; the step receives it as it is.
    step(dialog);
}

void OnOpen(HWND, LPCWSTR caption) { g_events.push_back("open: " + Utf8(caption)); }
void OnClose(HWND, LPCWSTR caption, INT_PTR result) {
    g_events.push_back("closed: " + Utf8(caption) + " " + std::to_string(result));
}

bool OnOpenAddress(LPCWSTR address) {
    g_events.push_back("address: " + Utf8(address));
    return true;
}

// A box is recorded and answered with its default button, as the driver does.
int OnMessageBox(HWND, LPCWSTR text, LPCWSTR caption, UINT type) {
    g_events.push_back("box: " + Utf8(caption) + ": " + Utf8(text));
    // The low four bits pick the button set and MB_DEFBUTTON2 picks its second button, so MB_YESNO
    // with MB_DEFBUTTON2 answers IDNO, and MB_OK answers IDOK.
    const bool second = type & MB_DEFBUTTON2;
    switch (type & 0x0F) {
    case MB_OKCANCEL: return second ? IDCANCEL : IDOK;
    case MB_YESNO:
    case MB_YESNOCANCEL: return second ? IDNO : IDYES;
    default: return IDOK;
    }
}

const DriverHooks kHooks = {OnIdle, OnMessageBox, OnOpen, OnClose, OnOpenAddress, nullptr};

LRESULT TestMainProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    // These messages are recorded and consumed here; everything else gets the default handling.
    case WM_USER: g_mainSeen.push_back(msg); return 0;
    default: return DefWindowProcW(w, msg, wp, lp);
    }
}

}   // namespace

INT_PTR RunWithSteps(std::vector<DialogStep> steps, const std::function<INT_PTR()>& open) {
    // The steps are copied into a deque so OnIdle can take them from the front, and the events are
    // cleared so DialogEvents covers only this run.
    g_steps.assign(steps.begin(), steps.end());
    g_events.clear();
    SetDriverHooks(&kHooks);
    INT_PTR result = open();
    // The hooks come off before the check, so later message loops in the test run no leftover
    // steps.
    SetDriverHooks(nullptr);
    EXPECT_TRUE(g_steps.empty()) << g_steps.size() << " steps did not run";
    g_steps.clear();
    return result;
}

const std::vector<std::string>& DialogEvents() { return g_events; }

HWND MakeTestMainWindow(int width, int height) {
    // The class is registered once per process and reused after that; every call still clears the
    // message record.
    if (!PlatformFindClass(u"DialogTestMain")) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = TestMainProc;
        static HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));   // lives as long as the class
        wc.hbrBackground = red;
        wc.lpszClassName = u"DialogTestMain";
        RegisterClassW(&wc);
    }
    g_mainSeen.clear();
    return CreateWindowExW(0, u"DialogTestMain", u"Main", WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, nullptr,
                           nullptr);
}

const std::vector<UINT>& MainWindowMessages() { return g_mainSeen; }

void SettleWindows() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}
