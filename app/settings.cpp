// The settings store: small registry reads and writes, the load at start, the saves while the program
// runs and the write-back at the end, and SafeAlloc, which ends the program when memory runs out.
#include "app/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "book/bookmarks.h"
#include "view/view.h"

const WCHAR* const ProgramKey = u"Software\\Korrivel\\Vellora";
const WCHAR* const MakerKey = u"software\\Korrivel";

static int g_allocSkip = 0;
static int g_allocFailures = 0;
static bool g_inShutdown = false;
// Set when Shutdown ran while the settings were still being loaded: they must then never be written.
static bool g_loadAbandoned = false;

// Opens `keyPath` for reading and reports the value's type and size; false when the key or value is missing.
static bool OpenValue(const WCHAR* keyPath, const WCHAR* name, HKEY* key, DWORD* type, DWORD* size) {
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, key) != ERROR_SUCCESS) return false;
    if (RegQueryValueExW(*key, name, nullptr, type, nullptr, size) == ERROR_SUCCESS) return true;
    RegCloseKey(*key);
    return false;
}

// The stored bytes of a value of ProgramKey in a new buffer (two zero bytes beyond them, so text read
// from it always ends), or none.
static uint8_t* ReadSettingBytes(const WCHAR* name, uint32_t* byteCount) {
    HKEY key;
    DWORD type = 0, size = 0;
    if (!OpenValue(ProgramKey, name, &key, &type, &size)) return nullptr;
    auto* buffer = static_cast<uint8_t*>(SafeAlloc(size_t(size) + 2));
    if (buffer) {
        memset(buffer, 0, size_t(size) + 2);
        if (RegQueryValueExW(key, name, nullptr, &type, buffer, &size) == ERROR_SUCCESS) {
            if (byteCount) *byteCount = size;
        } else {
            free(buffer);
            buffer = nullptr;
        }
    }
    RegCloseKey(key);
    return buffer;
}

static int WriteSetting(const WCHAR* name, DWORD type, const void* data, uint32_t size) {
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, ProgramKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return 0;
    LSTATUS rc = RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? 1 : 0;
}

int32_t ReadIntValue(const WCHAR* keyPath, const WCHAR* name, int32_t defaultValue) {
    HKEY key;
    DWORD type = 0, size = 0;
    if (!OpenValue(keyPath, name, &key, &type, &size)) return defaultValue;
    int32_t result = defaultValue;
    if (type == REG_DWORD) {
        uint32_t value = 0;
        DWORD four = sizeof value;
        if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &four) == ERROR_SUCCESS)
            result = int32_t(value);
    } else if (auto* buffer = static_cast<uint8_t*>(SafeAlloc(size))) {
        // Text of decimal digits: no sign and no check of the digits, in 32-bit arithmetic.
        if (RegQueryValueExW(key, name, nullptr, &type, buffer, &size) == ERROR_SUCCESS) {
            uint32_t value = 0;
            for (DWORD i = 0; i + 1 < size; i += 2) {
                uint32_t unit = uint32_t(buffer[i]) | (uint32_t(buffer[i + 1]) << 8);
                if (unit == 0) break;
                value = value * 10 + (unit - 48);
            }
            result = int32_t(value);
        }
        free(buffer);
    }
    RegCloseKey(key);
    return result;
}

int32_t ReadIntSetting(const WCHAR* name, int32_t defaultValue) { return ReadIntValue(ProgramKey, name, defaultValue); }

int WriteIntSetting(const WCHAR* name, int32_t value) {
    uint32_t dword = uint32_t(value);
    return WriteSetting(name, REG_DWORD, &dword, sizeof dword);
}

WCHAR* ReadTextSetting(const WCHAR* name, uint32_t* byteCount) {
    return reinterpret_cast<WCHAR*>(ReadSettingBytes(name, byteCount));
}

int WriteTextSetting(const WCHAR* name, const WCHAR* text) {
    size_t units = 0;
    while (text[units]) ++units;
    return WriteSetting(name, REG_SZ, text, uint32_t(2 * (units + 1)));
}

uint8_t* ReadBinarySetting(const WCHAR* name, uint32_t* byteCount) { return ReadSettingBytes(name, byteCount); }

uint8_t* ReadBinarySettingSized(const WCHAR* name, uint8_t* defaultResult, uint32_t* byteCount) {
    uint32_t count = 0;
    uint8_t* bytes = ReadBinarySetting(name, &count);
    if (!bytes) return defaultResult;
    if (byteCount) *byteCount = count;
    return bytes;
}

int WriteBinarySetting(const WCHAR* name, const uint8_t* bytes, uint32_t count) {
    return WriteSetting(name, REG_BINARY, bytes, count);
}

int WriteByteTextSetting(const WCHAR* name, const uint8_t* text) {
    return WriteSetting(name, REG_BINARY, text, uint32_t(strlen(reinterpret_cast<const char*>(text)) + 1));
}

void ReadByteTextSetting(const WCHAR* name, uint8_t* destination, int limit) {
    uint32_t count = 0;
    uint8_t* bytes = ReadBinarySetting(name, &count);
    if (!bytes) return;
    if (bytes[0] != 0 && limit > 0) {
        uint32_t n = 0;
        while (n < count && n + 1 < uint32_t(limit) && bytes[n] != 0) {
            destination[n] = bytes[n];
            ++n;
        }
        destination[n] = 0;
    }
    free(bytes);
}

void LoadSettings() {
    g_loadAbandoned = false;
    AppState.SettingsLoaded = false;

    uint32_t byteCount = 0;
    if (WCHAR* face = ReadTextSetting(u"FontName", &byteCount)) {
        if (face[0] != 0) {
            uint32_t units = byteCount / 2, n = 0;
            while (n < units && n < kFaceNameUnits - 1 && face[n] != 0) {
                AppState.Font.FaceName[n] = face[n];
                ++n;
            }
            AppState.Font.FaceName[n] = 0;
        }
        free(face);
    }
    ReadByteTextSetting(u"SearchString", AppState.SearchPattern, kPatternBytes);
    AppState.Font.Height = ReadIntSetting(u"FontSize", 0);
    AppState.Font.FontAsciiBase = ReadIntSetting(u"FontAsciiBase", 1488);
    AppState.SavedFirstLine = uint16_t(ReadIntSetting(u"LastPosition", 0));
    AppState.Flags = uint32_t(ReadIntSetting(u"Flags", int32_t(kDefaultFlags)));
    AppState.CurrentChapter = uint16_t(ReadIntSetting(u"Lesson", 0));
    AppState.CollapsedIcon = LoadBitmapW(AppState.Instance, MAKEINTRESOURCEW(201));
    AppState.ExpandedIcon = LoadBitmapW(AppState.Instance, MAKEINTRESOURCEW(202));
    AppState.EntryIcon = LoadBitmapW(AppState.Instance, MAKEINTRESOURCEW(203));
    LoadBookmarks();

    AppState.SettingsLoaded = !g_loadAbandoned;
}

// Every value the program keeps, in the order a first save adds them to the file.
static void WriteSettingValues() {
    if (AppState.SearchPattern[0]) WriteByteTextSetting(u"SearchString", AppState.SearchPattern);
    if (AppState.Font.FaceName[0]) WriteTextSetting(u"FontName", AppState.Font.FaceName);
    if (AppState.Font.Height != 0) WriteIntSetting(u"FontSize", AppState.Font.Height);
    if (AppState.Font.FontAsciiBase != 0) WriteIntSetting(u"FontAsciiBase", AppState.Font.FontAsciiBase);
    if (AppState.View) WriteIntSetting(u"LastPosition", int32_t(uint16_t(AppState.View->FirstLine)));
    WriteIntSetting(u"Flags", int32_t(AppState.Flags));
    if (AppState.CurrentChapter != 0) WriteIntSetting(u"Lesson", AppState.CurrentChapter);
    SaveBookmarks();
}

bool SaveSettingsNow() {
    if (!AppState.SettingsLoaded) return false;   // not loaded yet, or already written back and freed
    RegistryBeginBatch();
    WriteSettingValues();
    bool saved = RegistryEndBatch() == ERROR_SUCCESS;
    ShowSettingsNotices();
    return saved;
}

static bool g_noticesToStandardError = false;

void SendSettingsNoticesToStandardError() { g_noticesToStandardError = true; }

static std::string Utf8Of(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void ShowSettingsNotices() {
    static bool showing = false;
    if (showing) return;   // a save while a box is open: its notices wait for the box to close
    showing = true;
    while (const WCHAR* notice = RegistryTakeNotice()) {
        std::u16string text = notice;
        if (g_noticesToStandardError) fprintf(stderr, "vellora: %s\n", Utf8Of(text).c_str());
        else MessageBoxW(AppState.MainWindow, text.c_str(), u"Settings", MB_ICONWARNING | MB_OK);
    }
    showing = false;
}

static void DeleteIcon(HBITMAP* icon) {
    if (*icon) DeleteObject(*icon);
    *icon = nullptr;
}

void Shutdown() {
    if (g_inShutdown) return;   // an allocation failing inside the write-back must not start it again
    g_inShutdown = true;
    // Before the load has finished the record still holds zeros, not the user's settings.
    bool write = AppState.SettingsLoaded;
    if (!write) g_loadAbandoned = true;

    DeleteIcon(&AppState.CollapsedIcon);
    DeleteIcon(&AppState.ExpandedIcon);
    DeleteIcon(&AppState.EntryIcon);
    if (write) SaveSettingsNow();
    // From here the record no longer holds the user's settings: a later failure must not write it.
    AppState.SettingsLoaded = false;
    if (AppState.View) {
        FreeView(AppState.View, 1);
        AppState.View = nullptr;
    }
    FreeBookmarks();
    PostQuitMessage(0);
    g_inShutdown = false;
}

void* SafeAlloc(size_t bytes) {
    bool fail = false;
    if (g_allocFailures > 0) {
        if (g_allocSkip > 0) {
            --g_allocSkip;
        } else {
            --g_allocFailures;
            fail = true;
        }
    }
    void* block = fail ? nullptr : malloc(bytes ? bytes : 1);   // a zero-byte request is not a failure
    if (block) return block;
    MessageBoxW(nullptr, u"There is not enough memory, aborting", u"Error", MB_ICONERROR | MB_OK);
    Shutdown();
    return nullptr;
}

void SetSafeAllocFailure(int skip, int count) {
    g_allocSkip = skip;
    g_allocFailures = count;
}
