// Driving modal dialogs in tests: steps run one per idle turn of the dialog's own loop, as the headless
// driver's script lines do.
#pragma once
#include <functional>
#include <string>
#include <vector>
#include "platform/platform.h"

using DialogStep = std::function<void(HWND dialog)>;

// Calls `open`, which runs a modal dialog; each step gets the open dialog (the top modal window) when
// the loop is idle. A dialog still open after the last step is cancelled and the test fails.
INT_PTR RunWithSteps(std::vector<DialogStep> steps, const std::function<INT_PTR()>& open);

// Since the last RunWithSteps: "open: <caption>" and "closed: <caption> <result>" for every dialog,
// "box: <caption>: <text>" for every message box (answered with its default button), and
// "address: <address>" for every address handed to the desktop (taken, not opened).
const std::vector<std::string>& DialogEvents();

// A top-level window that stands for the main window (the screen), with a red background; it records
// the input messages and WM_USER that it receives.
HWND MakeTestMainWindow(int width, int height);
const std::vector<UINT>& MainWindowMessages();

// Sends every queued message and paints what is due, without running the driver's idle steps.
void SettleWindows();
