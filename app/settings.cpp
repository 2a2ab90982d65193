// The settings store: small registry reads and writes, the load at start, the write-back at the end,
// and SafeAlloc, which ends the program when memory runs out.
#include "app/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

bool ParseWindowPlacement(const WCHAR* text, WINDOWPLACEMENT* placement) {
    if (!text) return false;
    long long v[5];
    const WCHAR* p = text;
    for (int i = 0; i < 5; ++i) {
        if (i > 0 && *p++ != u',') return false;
        const bool negative = *p == u'-';
        if (negative) ++p;
        if (*p < u'0' || *p > u'9') return false;
        long long n = 0;
        for (int digits = 0; *p >= u'0' && *p <= u'9'; ++p)
            if (++digits > 6) return false;   // no screen is a million pixels across
            else n = n * 10 + (*p - u'0');
        v[i] = negative ? -n : n;
    }
    if (*p != 0 || v[2] <= 0 || v[3] <= 0 || (v[4] != 0 && v[4] != 1)) return false;
    *placement = WINDOWPLACEMENT{};
    placement->length = sizeof *placement;
    placement->showCmd = v[4] ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    placement->rcNormalPosition = RECT{LONG(v[0]), LONG(v[1]), LONG(v[0] + v[2]), LONG(v[1] + v[3])};
    return true;
}

void FormatWindowPlacement(const WINDOWPLACEMENT& placement, WCHAR* out, size_t units) {
    const RECT& r = placement.rcNormalPosition;
    // Minimised counts as the state it comes back to; full screen is not a placement at all.
    const bool maximised = placement.showCmd == UINT(SW_SHOWMAXIMIZED) ||
                           (placement.showCmd == UINT(SW_SHOWMINIMIZED) && (placement.flags & WPF_RESTORETOMAXIMIZED));
    char text[80];
    snprintf(text, sizeof text, "%d,%d,%d,%d,%d", int(r.left), int(r.top), int(r.right - r.left),
             int(r.bottom - r.top), maximised ? 1 : 0);
    size_t n = 0;
    for (; text[n] && n + 1 < units; ++n) out[n] = WCHAR(text[n]);
    if (units) out[n] = 0;
}

// The place of the top line to store: the view's, or the one read at start when no chapter could be shown.
static uint32_t PlaceToStore() {
    const ReadingView* view = AppState.View;
    return view->Text ? TopPlace(view) : AppState.SavedPlace;
}

static void WriteWindowPlacement() {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!AppState.MainWindow || !GetWindowPlacement(AppState.MainWindow, &placement)) return;
    WCHAR text[80];
    FormatWindowPlacement(placement, text, 80);
    WriteTextSetting(u"WindowPlacement", text);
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
    // No place is 0xFFFF lines into record 0xFFFF: that value stands for none stored.
    const int32_t place = ReadIntSetting(u"LastPlace", -1);
    AppState.HasSavedPlace = place != -1;
    AppState.SavedPlace = AppState.HasSavedPlace ? uint32_t(place) : 0;
    if (WCHAR* placement = ReadTextSetting(u"WindowPlacement")) {
        ParseWindowPlacement(placement, &AppState.SavedPlacement);
        free(placement);
    }
    AppState.Flags = uint32_t(ReadIntSetting(u"Flags", int32_t(kDefaultFlags)));
    AppState.CurrentChapter = uint16_t(ReadIntSetting(u"Lesson", 0));
    AppState.CollapsedIcon = LoadBitmapW(AppState.Instance, MAKEINTRESOURCEW(201));
    AppState.ExpandedIcon = LoadBitmapW(AppState.Instance, MAKEINTRESOURCEW(202));
    AppState.EntryIcon = LoadBitmapW(AppState.Instance, MAKEINTRESOURCEW(203));
    LoadBookmarks();

    AppState.SettingsLoaded = !g_loadAbandoned;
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
    if (write) {
        if (AppState.SearchPattern[0]) WriteByteTextSetting(u"SearchString", AppState.SearchPattern);
        if (AppState.Font.FaceName[0]) WriteTextSetting(u"FontName", AppState.Font.FaceName);
        if (AppState.Font.Height != 0) WriteIntSetting(u"FontSize", AppState.Font.Height);
        if (AppState.Font.FontAsciiBase != 0) WriteIntSetting(u"FontAsciiBase", AppState.Font.FontAsciiBase);
        if (AppState.View) {
            WriteIntSetting(u"LastPosition", int32_t(uint16_t(AppState.View->FirstLine)));
            WriteIntSetting(u"LastPlace", int32_t(PlaceToStore()));
        }
        WriteWindowPlacement();
        WriteIntSetting(u"Flags", int32_t(AppState.Flags));
        if (AppState.CurrentChapter != 0) WriteIntSetting(u"Lesson", AppState.CurrentChapter);
    }
    if (AppState.View) {
        FreeView(AppState.View, 1);
        AppState.View = nullptr;
    }
    if (write) SaveBookmarks();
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
