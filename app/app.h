// Start-up, the main window and commands.
#pragma once
#include "app/state.h"

int AppMain(HINSTANCE instance, HINSTANCE previous, LPCWSTR commandLine, int showCommand);
HWND StartInstance(int showCommand);
void RegisterMainClass(HINSTANCE instance, LPCWSTR className);
