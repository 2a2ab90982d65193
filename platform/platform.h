// The program's whole view of the window system, drawing, registry, resources and shell.
#pragma once
#include "platform/types.h"
#include "platform/window.h"
#include "platform/gdi.h"
#include "platform/dialog.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/shell.h"
#include "platform/driver.h"
#include "platform/instance.h"
#include "platform/signals.h"
#include "platform/appearance.h"
