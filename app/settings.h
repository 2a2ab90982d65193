// The settings store's load at start and write-back at the end; the reads and writes are in core/.
#pragma once
#include "core/settings.h"

// "WindowPlacement": "x,y,width,height,maximised" in logical pixels. Parsing fails (and leaves the
// placement alone) for anything but five whole numbers with a positive size and 0 or 1 last.
bool ParseWindowPlacement(const WCHAR* text, WINDOWPLACEMENT* placement);
void FormatWindowPlacement(const WINDOWPLACEMENT& placement, WCHAR* out, size_t units);

void LoadSettings();
void Shutdown();
