// The outline's node icons (bitmaps 201 to 203) and the Choose Article dialog template (118).
#pragma once
#include "platform/resources.h"

extern const ResourceEntry kOutlineResources[];
extern const size_t kOutlineResourceCount;

// Registers kOutlineResources; called once at start with the program's other tables.
void RegisterOutlineResources();
