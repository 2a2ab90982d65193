// The settings store: registry operations, load at start, write-back at the end, and SafeAlloc.
#pragma once
#include "app/state.h"

extern const WCHAR* const ProgramKey;   // "Software\Korrivel\Vellora"
extern const WCHAR* const MakerKey;     // "software\Korrivel"

int32_t ReadIntValue(const WCHAR* keyPath, const WCHAR* name, int32_t defaultValue);
int32_t ReadIntSetting(const WCHAR* name, int32_t defaultValue);
int WriteIntSetting(const WCHAR* name, int32_t value);
WCHAR* ReadTextSetting(const WCHAR* name, uint32_t* byteCount = nullptr);
int WriteTextSetting(const WCHAR* name, const WCHAR* text);
uint8_t* ReadBinarySetting(const WCHAR* name, uint32_t* byteCount = nullptr);
uint8_t* ReadBinarySettingSized(const WCHAR* name, uint8_t* defaultResult, uint32_t* byteCount);
int WriteBinarySetting(const WCHAR* name, const uint8_t* bytes, uint32_t count);
int WriteByteTextSetting(const WCHAR* name, const uint8_t* text);
void ReadByteTextSetting(const WCHAR* name, uint8_t* destination, int limit);

void LoadSettings();
void Shutdown();
// Writes every kept value in one save of the settings file (nothing when none changed), and shows what the
// user must hear about the file. False when the save failed or there is nothing loaded to save.
bool SaveSettingsNow();
// Shows the settings file's notices in message boxes, or on standard error once the program is ending
// by a signal.
void ShowSettingsNotices();
void SendSettingsNoticesToStandardError();
void* SafeAlloc(size_t bytes);

// Test seam: the next `count` SafeAlloc calls after `skip` successful ones fail (count 0 turns it off).
void SetSafeAllocFailure(int skip, int count);
