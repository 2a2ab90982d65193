// The script driver: runs the real program and feeds it script lines when it is idle.
#pragma once
#include <string>
#include <vector>

// Runs the program under the script, started with the command line given (a reference, or nullptr);
// returns its exit code, or 2 for a bad script line. firstIdle, when given, runs once the main window
// exists and the program is idle, before the first line: never for a start that hands off.
int RunDriven(void* instance, const std::vector<std::string>& lines, const char16_t* commandLine = nullptr,
              void (*firstIdle)() = nullptr);
