// The settings store: registry reads and writes of the program's values, and SafeAlloc.
#pragma once
#include "core/state.h"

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

// malloc that, on failure, tells the user and ends the program through AppHooks.EndProgram.
void* SafeAlloc(size_t bytes);

// Test seam: the next `count` SafeAlloc calls after `skip` successful ones fail (count 0 turns it off).
void SetSafeAllocFailure(int skip, int count);
