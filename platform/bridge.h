// The platform's side of the accessibility bridge (accessible.cpp), for the window, menu and start-up code.
// Only files under platform/ (and the tests) include this.
#pragma once
#include "platform/accessible.h"
#include "platform/runtime.h"

// Gives every window's widget an interface that asks its procedure (WM_GETOBJECT). Once, at start.
void PlatformInstallAccessibility();
// Names the items of a menu bar or menu without the key after their tab, and gives that key as theirs.
void PlatformDescribeMenuItems(QWidget* owner);
// The live window whose surface is this widget, or nullptr.
WindowRec* PlatformWindowOfWidget(const QWidget* widget);
