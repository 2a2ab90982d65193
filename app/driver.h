// The script driver: runs the real program and feeds it script lines when it is idle.
#pragma once
#include <string>
#include <vector>

// Runs the program under the script, started with the command line given (a reference, or nullptr);
// returns its exit code, or 2 for a bad script line.
int RunDriven(void* instance, const std::vector<std::string>& lines, const char16_t* commandLine = nullptr);
