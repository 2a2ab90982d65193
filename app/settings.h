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

// "WindowPlacement": "x,y,width,height,maximised" in logical pixels. Parsing fails (and leaves the
// placement alone) for anything but five whole numbers with a positive size and 0 or 1 last.
bool ParseWindowPlacement(const WCHAR* text, WINDOWPLACEMENT* placement);
void FormatWindowPlacement(const WINDOWPLACEMENT& placement, WCHAR* out, size_t units);

void LoadSettings();
void Shutdown();
void* SafeAlloc(size_t bytes);

// Test seam: the next `count` SafeAlloc calls after `skip` successful ones fail (count 0 turns it off).
void SetSafeAllocFailure(int skip, int count);
