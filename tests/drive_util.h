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
// Runs vellora-drive with the script text, the registry file at registryPath and XDG_RUNTIME_DIR runtimeDir;
// env (NAME='value' words) is set for it as well.
DriveResult RunDrive(const std::string& script, const std::string& registryPath, const std::string& runtimeDir,
                     const std::string& env = "");
// A registry file whose settings skip the first-run font dialog: face, chapter and line given.
std::string RegistryWith(const std::string& values);
