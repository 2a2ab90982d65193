// The user's registry: one .reg-syntax text file (see registry.cpp for where it lives).
#pragma once
#include "platform/types.h"

struct RegKeyRec;
using HKEY = RegKeyRec*;
using LSTATUS = LONG;
using REGSAM = DWORD;

extern const HKEY HKEY_CURRENT_USER;

constexpr LSTATUS ERROR_SUCCESS = 0;
constexpr LSTATUS ERROR_FILE_NOT_FOUND = 2;
constexpr LSTATUS ERROR_ACCESS_DENIED = 5;
constexpr LSTATUS ERROR_WRITE_FAULT = 29;
constexpr LSTATUS ERROR_INVALID_PARAMETER = 87;
constexpr LSTATUS ERROR_MORE_DATA = 234;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

LSTATUS RegOpenKeyExW(HKEY parent, LPCWSTR subKey, DWORD options, REGSAM sam, HKEY* result);
LSTATUS RegCreateKeyExW(HKEY parent, LPCWSTR subKey, DWORD reserved, LPWSTR cls, DWORD options, REGSAM sam,
                        void* security, HKEY* result, DWORD* disposition);
// data null: only the type and size are reported. size in/out in bytes.
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LSTATUS RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LSTATUS RegCloseKey(HKEY key);

// Where the file lives: $VELLORA_REGISTRY, else ${XDG_CONFIG_HOME:-$HOME/.config}/vellora/registry.reg.
const char* RegistryFilePath();

// The file is read into memory when first needed (and again when RegistryFilePath changes); this reads it
// afresh now, dropping changes not yet saved: once, at the start of a run.
void RegistryLoad();
// Outside a batch every change is saved at once. Changes between a begin and its end are saved together,
// in the one replace of the file that the outermost end makes; the end returns how that save went
// (ERROR_SUCCESS also when there was nothing to write).
void RegistryBeginBatch();
LSTATUS RegistryEndBatch();
// What the user must be told about the settings file: it was damaged or refused, or a save failed (told
// once, and again only after a save has succeeded). The oldest notice not yet taken, or nullptr; the
// text stays valid until the next call.
const WCHAR* RegistryTakeNotice();
// For tests: the value in effect for each key and name, one line each in the order of the file: the key
// path and the name as hex UTF-16 units (ASCII letters folded to lower case), the type, the data in hex.
const char* RegistryDumpForTest();
