// Start-up, the main window and commands.
#pragma once
#include "app/state.h"

int AppMain(HINSTANCE instance, HINSTANCE previous, LPCWSTR commandLine, int showCommand);
HWND StartInstance(int showCommand);
void RegisterMainClass(HINSTANCE instance, LPCWSTR className);

// Services of the main window and the commands that other subsystems call.
void SetCurrentChapter(uint16_t chapter);
void RefreshView(HWND window, uint32_t request);
void UpdateBookmarkCheck();
