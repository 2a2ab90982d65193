// The settings store's registry reads and writes, and SafeAlloc, which ends the program through the
// application's hook when memory runs out.
#include "core/settings.h"
#include "core/strings.h"

#include <cstdlib>
#include <cstring>

#include "core/hooks.h"

const WCHAR* const ProgramKey = u"Software\\Korrivel\\Vellora";
const WCHAR* const MakerKey = u"software\\Korrivel";

static int g_allocSkip = 0;
static int g_allocFailures = 0;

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
    // Zeros after the value, a whole UTF-16 unit of them past its last full unit: a text value of an odd
    // byte count (a binary value under a text setting's name) still ends inside the block.
    const size_t room = (size_t(size) + 1) / 2 * 2 + 2;
    auto* buffer = static_cast<uint8_t*>(SafeAlloc(room));
    if (buffer) {
        memset(buffer, 0, room);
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
    uint32_t count = 0;
    uint8_t* bytes = ReadSettingBytes(name, &count);
    if (bytes && count % 2 != 0) bytes[--count] = 0;   // half a unit is no character
    if (byteCount) *byteCount = count;
    return reinterpret_cast<WCHAR*>(bytes);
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
    MessageBoxW(nullptr, UiText(IdsNoMemory), UiText(IdsError), MB_ICONERROR | MB_OK);
    if (AppHooks.EndProgram) AppHooks.EndProgram();
    return nullptr;
}

void SetSafeAllocFailure(int skip, int count) {
    g_allocSkip = skip;
    g_allocFailures = count;
}
