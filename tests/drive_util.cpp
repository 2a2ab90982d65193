#include "drive_util.h"
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <chrono>
#include <fcntl.h>
#include <regex>
#include <thread>
#include <unistd.h>

std::string MakeTempDir() {
    char dir[] = "/tmp/vellora-drive-XXXXXX";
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

DriveResult RunDrive(const std::string& script, const std::string& registryPath, const std::string& runtimeDir) {
    std::string scriptPath = runtimeDir + "/script.txt";
    WriteFile(scriptPath, script);
    std::string cmd = "VELLORA_REGISTRY='" + registryPath + "' XDG_RUNTIME_DIR='" + runtimeDir +
                      "' QT_QPA_PLATFORM=offscreen '" + VELLORA_DRIVE_EXE + "' '" + scriptPath + "' 2>/dev/null";
    DriveResult result;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) result.out.append(buf.data(), n);
    int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string RegistryWith(const std::string& values) {
    return "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Korrivel\\Vellora]\n" + values;
}

std::string NthStateLine(const std::string& out, int which) {
    std::istringstream in(out);
    std::string line;
    int seen = 0;
    while (std::getline(in, line))
        if (line.rfind("chapter=", 0) == 0 && seen++ == which) return line;
    return "";
}

std::string StateFieldOf(const std::string& state, const std::string& name) {
    std::smatch m;
    std::regex re("(^| )" + name + "=([^ ]*)");
    return std::regex_search(state, m, re) ? m[2].str() : "<missing>";
}

int StartDriveInBackground(const std::string& script, const std::string& registryPath, const std::string& runtimeDir,
                           const std::string& outPath) {
    const std::string scriptPath = runtimeDir + "/background.txt";
    WriteFile(scriptPath, script);
    pid_t pid = fork();
    if (pid == 0) {
        setenv("VELLORA_REGISTRY", registryPath.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        int fd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        execl(VELLORA_DRIVE_EXE, VELLORA_DRIVE_EXE, scriptPath.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

bool WaitForFileText(const std::string& path, const std::string& text, int ms) {
    for (int i = 0; i < ms / 20; ++i) {
        if (ReadFile(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

DriveResult RunReader(const std::string& arguments, const std::string& registryPath, const std::string& runtimeDir) {
    std::string cmd = "VELLORA_REGISTRY='" + registryPath + "' XDG_RUNTIME_DIR='" + runtimeDir +
                      "' QT_QPA_PLATFORM=offscreen '" + VELLORA_EXE + "' " + arguments + " 2>&1";
    DriveResult result;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) result.out.append(buf.data(), n);
    int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
