/*
 * Test support shared by the test programs. Every temporary folder lives under one root folder per
 * process tree in /tmp, and only the process that made the root removes it at exit. Around that
 * sit file helpers, a registry path swapped in for one scope, a message box recorder, and shell
 * runners for the book compiler, the drive program and the reader that return their output and
 * exit code. There are also parsers for that output, a drive started in the background by fork, a
 * message loop that runs for a set time, and a window host that builds a view with the fixed test
 * font metrics.
 */
#include "support.h"
#include <gtest/gtest.h>
#include "view/view.h"
#include <array>
#include <chrono>
#include <fcntl.h>
#include <regex>
#include <thread>
#include <cstdio>
#include <dirent.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// The root folder for this process tree; it is empty when mkdtemp failed.
std::string g_root;
// Stays 0 when the root was inherited, and getpid never returns 0, so such a process never removes
// the root.
pid_t g_rootOwner = 0;
// Makes each MakeTempDir name unique within one process; the pid in the name keeps processes that
// share the root apart.
int g_nextDir = 0;
}   // namespace

void MakeTestRoot() {
    // A test process that the tests start again (a server for the instance channel) shares its
    // parent's root and leaves its removal to the parent.
    if (const char* inherited = getenv("VELLORA_TEST_ROOT"); inherited && *inherited) {
        g_root = inherited;
        return;
    }
    char dir[] = "/tmp/vellora-test-XXXXXX";
    g_root = mkdtemp(dir) ? dir : "";
    g_rootOwner = getpid();
    // Put into the environment so that child test processes take the inherited branch above.
    setenv("VELLORA_TEST_ROOT", g_root.c_str(), 1);
}

void RemoveTestRoot() {
    // A forked child that ends must not take its parent's folder with it.
    if (g_root.empty() || getpid() != g_rootOwner) return;
    std::error_code ignored;
    std::filesystem::remove_all(g_root, ignored);
    g_root.clear();
}

const std::string& TestRoot() { return g_root; }

std::string MakeTempDir() {
    // The second call in process 4321 gives "<root>/tmp-4321-2".
    std::string dir = g_root + "/tmp-" + std::to_string(getpid()) + "-" + std::to_string(++g_nextDir);
    mkdir(dir.c_str(), 0700);   // private, as a runtime folder must be
    return dir;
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

// Points VELLORA_REGISTRY at a fresh folder's registry file for as long as the object lives,
// keeping the earlier value to put back.
ScopedRegistry::ScopedRegistry() : dir(MakeTempDir()), path(dir + "/registry.reg") {
    const char* old = getenv("VELLORA_REGISTRY");
    saved = old ? old : "";
    setenv("VELLORA_REGISTRY", path.c_str(), 1);
}

ScopedRegistry::~ScopedRegistry() {
    // A variable that was unset before comes back as an empty value, because `saved` holds "" for
    // it.
    setenv("VELLORA_REGISTRY", saved.c_str(), 1);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

std::vector<RecordedBox> RecordedBoxes;

int RecordBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    // A null text or caption is recorded as empty, the flag keeps whether a caption was given, and
    // every box is answered with IDOK.
    RecordedBoxes.push_back({owner, text ? text : u"", caption ? caption : u"", caption != nullptr, type});
    return IDOK;
}

// Runs a shell command line; its standard output and exit code.
static DriveResult RunCommand(const std::string& cmd) {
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

std::vector<std::vector<std::string>> ReadTsv(const std::string& path) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines give no row.
        if (line.empty()) continue;
        std::vector<std::string> fields;
        std::stringstream s(line);
        std::string f;
        while (std::getline(s, f, '\t')) fields.push_back(f);
        // getline gives no field after a final tab, so one empty field is added: "a\tb\t" gives
        // {"a", "b", ""}.
        if (line.back() == '\t') fields.push_back("");
        rows.push_back(fields);
    }
    return rows;
}

DriveResult RunBookCompiler(const std::string& dir) {
    const std::string out = dir + "/out";
    mkdir(out.c_str(), 0700);
    // 2>&1 merges the compiler's error output into `out`.
    return RunCommand(std::string("'") + VELLORA_BOOKC_EXE + "' --source '" + dir + "' --out '" + out + "' 2>&1");
}

std::string FontsOnly(const std::string& dir, const std::vector<std::string>& faces) {
    const std::string fonts = dir + "/fonts";
    mkdir(fonts.c_str(), 0700);
    for (const std::string& face : faces) {
        // fc-match prints the file path of the best match for the face; each file gets a symlink
        // in the fonts folder under its base name.
        FILE* match = popen(("fc-match -f '%{file}' '" + face + "'").c_str(), "r");
        char path[4096] = {};
        if (match) {
            const size_t n = fread(path, 1, sizeof path - 1, match);
            path[n] = 0;
            pclose(match);
        }
        const std::string file = path;
        // An empty path (no match, or popen failed) is passed over; a link that cannot be made,
        // such as two faces resolving to one file, fails the test.
        if (!file.empty() && symlink(file.c_str(), (fonts + "/" + file.substr(file.rfind('/') + 1)).c_str()) != 0)
            ADD_FAILURE() << "cannot link " << file;
    }
    WriteFile(dir + "/fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + fonts + "</dir><cachedir>" + dir +
                                       "/fontcache</cachedir></fontconfig>\n");
    // Returned as an environment word for RunDrive or RunReader, so the child reads this
    // fontconfig file and its font folder.
    return "FONTCONFIG_FILE='" + dir + "/fonts.conf'";
}

DriveResult RunDrive(const std::string& script, const std::string& registryPath, const std::string& runtimeDir,
                     const std::string& env) {
    std::string scriptPath = runtimeDir + "/script.txt";
    WriteFile(scriptPath, script);
    std::string cmd = "VELLORA_REGISTRY='" + registryPath + "' XDG_RUNTIME_DIR='" + runtimeDir +
                      "' QT_QPA_PLATFORM=offscreen " + env + " '" + VELLORA_DRIVE_EXE + "' '" + scriptPath +
                      "' 2>/dev/null";
    // Standard error was sent to /dev/null, so `out` holds only what the drive printed to standard
    // output.
    return RunCommand(cmd);
}

std::string RegistryWith(const std::string& values) {
    return "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Korrivel\\Vellora]\n" + values;
}

ReaderFolder::ReaderFolder(const std::string& values) : dir(MakeTempDir()), reg(dir + "/registry.reg") {
    WriteFile(reg, RegistryWith(values));
}
DriveResult ReaderFolder::Drive(const std::string& script, const std::string& env) const {
    return RunDrive(script, reg, dir, env);
}
DriveResult ReaderFolder::Start(const std::string& arguments, const std::string& env) const {
    return RunReader(arguments, reg, dir, env);
}

std::vector<std::string> LinesAfter(const std::string& out, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) found.push_back(line.substr(prefix.size()));
    return found;
}

std::string StateLine(const std::string& out, int which) {
    std::istringstream in(out);
    std::string line;
    int seen = 0;
    while (std::getline(in, line))
        if (line.rfind("chapter=", 0) == 0 && seen++ == which) return line;
    return "";
}

std::string StateFieldOf(const std::string& state, const std::string& name) {
    std::smatch m;
    // A field matches only at the start or after a space, so "line" is not found inside
    // "outline=3"; its value runs to the next space, and a missing field gives "<missing>".
    std::regex re("(^| )" + name + "=([^ ]*)");
    return std::regex_search(state, m, re) ? m[2].str() : "<missing>";
}

int StartDriveInBackground(const std::string& script, const std::string& registryPath, const std::string& runtimeDir,
                           const std::string& outPath) {
    const std::string scriptPath = runtimeDir + "/background.txt";
    WriteFile(scriptPath, script);
    // Returns the child's pid at once; only standard output goes to outPath, and standard error
    // stays the test's.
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
    // Checks every 20 ms for ms/20 rounds, so 1000 ms makes 50 checks.
    for (int i = 0; i < ms / 20; ++i) {
        if (ReadFile(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

DriveResult RunReader(const std::string& arguments, const std::string& registryPath, const std::string& runtimeDir,
                      const std::string& env) {
    // TMPDIR also points at the runtime folder, and 2>&1 merges the reader's error output into
    // `out`.
    std::string cmd = "VELLORA_REGISTRY='" + registryPath + "' XDG_RUNTIME_DIR='" + runtimeDir + "' TMPDIR='" +
                      runtimeDir + "' QT_QPA_PLATFORM=offscreen " + env + " '" + VELLORA_EXE + "' " + arguments +
                      " 2>&1";
    return RunCommand(cmd);
}

// Kills its own timer so it fires once, then posts the quit that ends RunMessagesFor's loop.
static void EndMessageRun(HWND window, UINT, UINT_PTR id, DWORD) {
    KillTimer(window, id);
    PostQuitMessage(0);
}

void RunMessagesFor(HWND window, int ms) {
    SetTimer(window, 0xE0D, UINT(ms), EndMessageRun);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
}

std::vector<std::string> FilesIn(const std::string& dir, const std::string& containing) {
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list; the names are every entry that contains
    // the text.
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name).find(containing) != std::string::npos) names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

ViewHost::ViewHost(int width, int height, RECT area, int cellHeight, int (*advance)(WCHAR)) {
    // The class is registered once per process; the static flag carries over to every later host.
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"ViewHost";
        RegisterClassW(&wc);
        registered = true;
    }
    // The metrics are set before CreateView so the view measures with them.
    SetFixedTestFontMetrics(cellHeight, advance);
    window =
        CreateWindowExW(0, u"ViewHost", u"Host", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
    dc = GetDC(window);
    FontSettings font{};
    // Copies at most kFaceNameUnits - 1 units, so the zero left by font{} ends the name.
    std::u16string(kFixedTestFace).copy(font.FaceName, kFaceNameUnits - 1);
    font.Height = cellHeight;
    font.FontAsciiBase = kBaseUnicode;
    AppState.Font = font;
    // Cleared so that flags left by earlier tests do not reach the new view.
    AppState.Flags = 0;
    AppState.View = CreateView(dc, &area, &font, 100);
}

ViewHost::~ViewHost() {
    // Torn down in reverse order: the view is freed before its DC is released and the window
    // destroyed, and the metrics go back to a height of 12 with no advance function.
    FreeView(AppState.View, 1);
    AppState.View = nullptr;
    ReleaseDC(window, dc);
    DestroyWindow(window);
    SetFixedTestFontMetrics(12, nullptr);
}
