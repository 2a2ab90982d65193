// The settings store's load at start, saves while the program runs and write-back at the end; the reads
// and writes are in core/.
#pragma once
#include "core/settings.h"

// "WindowPlacement": "x,y,width,height,maximised" in logical pixels. Parsing fails (and leaves the
// placement alone) for anything but five whole numbers with a positive size and 0 or 1 last.
bool ParseWindowPlacement(const WCHAR* text, WINDOWPLACEMENT* placement);
void FormatWindowPlacement(const WINDOWPLACEMENT& placement, WCHAR* out, size_t units);

void LoadSettings();
void Shutdown();
// Writes every kept value in one save of the settings file (nothing when none changed), and shows what the
// user must hear about the file. False when the save failed or there is nothing loaded to save.
bool SaveSettingsNow();
// Shows the settings file's notices in message boxes, or on standard error once the program is ending
// by a signal.
void ShowSettingsNotices();
void SendSettingsNoticesToStandardError();
