// The standard controls that dialog templates name by class: LISTBOX, BUTTON, STATIC and EDIT, each in a
// file of its own (listbox.cpp, button.cpp, static.cpp, edit.cpp). Each control is a child window of its
// class, drawn by its own procedure into its backing image through the platform's drawing and text calls,
// so a snapshot shows what a person sees.
#pragma once
#include "platform/types.h"

// Registers the standard control classes (once; later calls do nothing). The dialog manager calls it
// before it builds a dialog; code that creates controls outside a dialog calls it first.
void RegisterStandardControls();

// An SS_BITMAP static takes the bitmap's resource id (MAKEINTRESOURCEW) as its creation parameter, the
// last argument of CreateWindowExW, and sizes itself to the bitmap. Templates give the id as the text.
