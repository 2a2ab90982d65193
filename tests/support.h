// What many tests share: temporary folders that go away with the test process, a registry file of the
// test's own, a saved AppState, a message-box recorder, and running the real program under a script.
#pragma once
#include <string>
#include <vector>
#include "core/state.h"
#include "platform/platform.h"

// ---- Temporary folders ------------------------------------------------------------------------------

// The test process's own folder under /tmp, made by main() and removed when the process ends; every
// folder MakeTempDir gives lies inside it.
void MakeTestRoot();
void RemoveTestRoot();
const std::string& TestRoot();
// A fresh folder inside the test root.
std::string MakeTempDir();

std::string ReadFile(const std::string& path);
// The names in a folder that contain the given text.
std::vector<std::string> FilesIn(const std::string& dir, const std::string& containing);
void WriteFile(const std::string& path, const std::string& text);

// ---- Scopes -----------------------------------------------------------------------------------------

// Points VELLORA_REGISTRY at registry.reg in a fresh folder for as long as it lives.
struct ScopedRegistry {
    std::string dir, path, saved;
    ScopedRegistry();
    ~ScopedRegistry();
    ScopedRegistry(const ScopedRegistry&) = delete;
    ScopedRegistry& operator=(const ScopedRegistry&) = delete;
};

// Gives AppState back as it was when the scope began.
struct AppStateScope {
    AppStateRec saved = AppState;
    ~AppStateScope() { AppState = saved; }
};

// ---- Message boxes ----------------------------------------------------------------------------------

struct RecordedBox {
    HWND owner;
    std::u16string text;
    std::u16string caption;
    bool captionGiven;
    UINT type;
};
// Every box shown since the last clear; RecordBox is a DriverHooks onMessageBox that answers IDOK.
extern std::vector<RecordedBox> RecordedBoxes;
int RecordBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// Runs the message loop for a while, timers included; a timer of its own on the window ends it.
void RunMessagesFor(HWND window, int ms);

// ---- The real program under a script ----------------------------------------------------------------

struct DriveResult {
    int exitCode = -1;
    std::string out;
};

// Environment for a run whose font configuration knows only the named faces (this machine's files of
// them, as fontconfig matches each name), kept in dir.
std::string FontsOnly(const std::string& dir, const std::vector<std::string>& faces);
// Runs vellora-drive with the script text, the registry file at registryPath and XDG_RUNTIME_DIR runtimeDir,
// offscreen; env (NAME=value words) comes last and wins, so it can also name another platform.
DriveResult RunDrive(const std::string& script, const std::string& registryPath, const std::string& runtimeDir,
                     const std::string& env = "");
// The rows of a tab-separated source file, each its fields (an empty last field kept); empty lines skipped.
std::vector<std::vector<std::string>> ReadTsv(const std::string& path);
// Runs the book compiler on a source folder (its output into DIR/out); what it printed and its exit code.
DriveResult RunBookCompiler(const std::string& dir);
// A registry file whose settings skip the first-run font dialog: face, chapter and line given.
std::string RegistryWith(const std::string& values);
// A white memory bitmap to draw into.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    Canvas(int w, int h) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateBitmap(w, h);
        old = SelectObject(dc, bitmap);
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    bool IsWhite(int x, int y) const { return GetPixel(dc, x, y) == 0x00FFFFFF; }
    // True when any pixel of the rectangle [left, right) x [top, bottom) is not white.
    bool HasInk(int left, int top, int right, int bottom) const {
        for (int y = top; y < bottom; y++)
            for (int x = left; x < right; x++)
                if (!IsWhite(x, y)) return true;
        return false;
    }
    bool HasColour(int left, int top, int right, int bottom, COLORREF c) const {
        for (int y = top; y < bottom; y++)
            for (int x = left; x < right; x++)
                if (GetPixel(dc, x, y) == c) return true;
        return false;
    }
    void Clear(int w, int h) {
        RECT r{0, 0, w, h};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
};

// Settings of a driven reader in DejaVu Sans (every machine has it; a chosen face skips the first-run
// dialog) at 16 pixels, and at 24 on the first chapter.
inline const std::string kDejaVu16 = "\"FontName\"=\"DejaVu Sans\"\n\"FontSize\"=dword:00000010\n";
inline const std::string kDejaVu24 =
    "\"FontName\"=\"DejaVu Sans\"\n\"FontSize\"=dword:00000018\n\"Lesson\"=dword:00000001\n";
// A reader's own folder (its runtime folder) and registry file, with these settings.
struct ReaderFolder {
    std::string dir, reg;
    explicit ReaderFolder(const std::string& values);
    // The driver on a script, or the reader itself with shell-quoted arguments; env as for RunDrive.
    DriveResult Drive(const std::string& script, const std::string& env = "") const;
    DriveResult Start(const std::string& arguments, const std::string& env = "") const;
};
// The which-th `state` line the driver printed, or "".
std::string StateLine(const std::string& out, int which = 0);
// What follows `prefix` on each line of a run's output that starts with it, in order.
std::vector<std::string> LinesAfter(const std::string& out, const std::string& prefix);
// One field of a state line ("<missing>" when it has none).
std::string StateFieldOf(const std::string& state, const std::string& name);
// The driver's lines that open Go To, type the reference and press OK.
inline std::string GoToLines(const std::string& reference) { return "command 40007\ntype " + reference + "\nok\n"; }
// Starts vellora-drive in the background on a script, its output going to outPath; returns its pid.
int StartDriveInBackground(const std::string& script, const std::string& registryPath, const std::string& runtimeDir,
                           const std::string& outPath);
// Waits (at most ms) until the file holds the text.
bool WaitForFileText(const std::string& path, const std::string& text, int ms);
// Runs the reader itself (offscreen, its first-screen picture kept in runtimeDir) with the arguments, a
// shell-quoted string: its output and error output together, and its exit code. env as for RunDrive.
DriveResult RunReader(const std::string& arguments, const std::string& registryPath, const std::string& runtimeDir,
                      const std::string& env = "");

// ---- A reading view on a window of its own ---------------------------------------------------------

// A hidden host window, its device context and AppState.View on it in the fixed test face of this cell
// height and these advances, in the Unicode encoding, as the main window has its view; the rest of
// AppState.Flags cleared. Gone with the record: the view, the context, the window and the face.
struct ViewHost {
    HWND window = nullptr;
    HDC dc = nullptr;
    ViewHost(int width, int height, RECT area, int cellHeight, int (*advance)(WCHAR));
    ~ViewHost();
    ViewHost(const ViewHost&) = delete;
    ViewHost& operator=(const ViewHost&) = delete;
};
