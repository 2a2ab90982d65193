// The dialog resources of the Choose Font, About and Go To dialogs: templates 105, 103 and 121 and the logo, bitmap 113.
#pragma once
#include "platform/resources.h"

extern const ResourceEntry kDialogResources[];
extern const size_t kDialogResourceCount;

// Registers the table (once; later calls do nothing).
void RegisterDialogResources();
