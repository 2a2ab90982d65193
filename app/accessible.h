// The main window for a screen reader (accessible.cpp).
#pragma once
#include "platform/accessible.h"
#include "platform/platform.h"

// WM_GETOBJECT: the reading view is a document named by the chapter, its text the chapter's verses.
void DescribeMainWindow(HWND window, ACCINFO* info);
// Tells a screen reader what changed since it was last told: another chapter (its text and name), the
// caret (the reader's place or the match) and the selection.
void AnnounceReadingChanges(HWND window);
