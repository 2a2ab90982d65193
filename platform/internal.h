// Every platform library's records and internal calls in one include, for the tests and benchmarks.
// The platform's own files include their library's header instead (runtime.h, drawing.h, controlrecs.h,
// bridge.h).
#pragma once
#include "platform/bridge.h"
#include "platform/controlrecs.h"
#include "platform/drawing.h"
#include "platform/instance.h"
#include "platform/platform.h"
#include "platform/runtime.h"
