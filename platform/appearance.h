// The desktop's appearance: whether it prefers dark or light colours.
#pragma once
#include "platform/types.h"

// The freedesktop colour-scheme values.
constexpr DWORD DESKTOP_SCHEME_NONE = 0;
constexpr DWORD DESKTOP_SCHEME_DARK = 1;
constexpr DWORD DESKTOP_SCHEME_LIGHT = 2;
// The setting named in WM_SETTINGCHANGE's lParam when the preference changes.
constexpr const WCHAR* kColourSchemeSetting = u"ImmersiveColorSet";

// The preference the desktop publishes through its portal on the session bus. The first call asks the
// portal without waiting and gives NONE; the answer (within a second, else none) and every change the
// portal announces later are sent to the main window as WM_SETTINGCHANGE with kColourSchemeSetting, and
// the following calls give it. NONE without a bus or portal.
DWORD GetDesktopColourScheme();

// Test seam: the preference is this one from now on (the bus is no longer asked), announced as a change
// from the portal would be.
void SimulateDesktopColourScheme(DWORD scheme);
