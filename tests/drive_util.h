// Running the real program as a separate process under a driver script.
#pragma once
#include <string>

struct DriveResult {
    int exitCode = -1;
    std::string out;
};

// A fresh folder for one test's registry file and runtime directory.
std::string MakeTempDir();
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);
// Runs vellora-drive with the script text, the registry file at registryPath and XDG_RUNTIME_DIR runtimeDir.
DriveResult RunDrive(const std::string& script, const std::string& registryPath, const std::string& runtimeDir);
// A registry file whose settings skip the first-run font dialog: face, chapter and line given.
std::string RegistryWith(const std::string& values);

// The n-th "state" line of a run's output ("" when there is none), and one field of it ("<missing>").
std::string NthStateLine(const std::string& out, int which);
std::string StateFieldOf(const std::string& state, const std::string& name);
// Starts vellora-drive in the background on a script, its output going to outPath; returns its pid.
int StartDriveInBackground(const std::string& script, const std::string& registryPath, const std::string& runtimeDir,
                           const std::string& outPath);
// Waits (at most ms) until the file holds the text.
bool WaitForFileText(const std::string& path, const std::string& text, int ms);
// Runs the reader itself (offscreen) with the arguments, a shell-quoted string; its output and stderr
// together, and its exit code.
DriveResult RunReader(const std::string& arguments, const std::string& registryPath, const std::string& runtimeDir);
