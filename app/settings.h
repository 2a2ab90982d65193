// The settings store's load at start and write-back at the end; the reads and writes are in core/.
#pragma once
#include "core/settings.h"

void LoadSettings();
void Shutdown();
