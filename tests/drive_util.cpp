/*
 * Runs the drive program as a child process through the shell and gathers what it prints. RunDrive
 * writes the script into the runtime folder and builds one command line from the environment
 * words, the registry path, the runtime folder and the offscreen platform. It reads the child's
 * standard output to the end and throws away its standard error. The exit code is the child's own,
 * or -1 when it did not end normally or could not be started.
 */
#include "drive_util.h"
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

std::string MakeTempDir() {
    char dir[] = "/tmp/vellora-drive-XXXXXX";
    // mkdtemp fills in the X's of `dir` in place, so `dir` then holds the new folder's name; when
    // it fails, the shared /tmp is used instead.
    return mkdtemp(dir) ? std::string(dir) : std::string("/tmp");
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

DriveResult RunDrive(const std::string& script, const std::string& registryPath, const std::string& runtimeDir,
                     const std::string& env) {
    std::string scriptPath = runtimeDir + "/script.txt";
    WriteFile(scriptPath, script);
    std::string cmd = env + " VELLORA_REGISTRY='" + registryPath + "' XDG_RUNTIME_DIR='" + runtimeDir +
                      "' QT_QPA_PLATFORM=offscreen '" + VELLORA_DRIVE_EXE + "' '" + scriptPath + "' 2>/dev/null";
    DriveResult result;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) result.out.append(buf.data(), n);
    int status = pclose(pipe);
    // A child killed by a signal gives -1, the same value as a popen that failed.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string RegistryWith(const std::string& values) {
    return "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Korrivel\\Vellora]\n" + values;
}
