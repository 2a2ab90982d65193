// Starting the platform: one Qt application object for the whole program.
#include <QApplication>
#include <QGuiApplication>
#include <malloc.h>
#include <cstdlib>
#include <string_view>
#include <QSessionManager>
#include "platform/bridge.h"
#include "platform/atspi.h"
#include "platform/instance.h"
#include "platform/sessionbus.h"

HINSTANCE PlatformInit(int& argc, char** argv) {
    // Every window and dialog draws into images of its own, made when it opens and freed when it closes.
    // Freed memory stays in the process for the next one: by default the allocator hands large blocks
    // back to the kernel, and the next dialog then takes every page of its images as a fresh page fault,
    // which costs more than drawing the dialog.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);   // the largest it takes
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    PlatformChooseDisplay();
    if (!QApplication::instance()) {
        IgnoreSilentSessionBus();   // before Qt's accessibility bridge or the portal's query connects
        QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
        auto* app = new QApplication(argc, argv);
        PlatformInstallAccessibility();
        FollowAccessibilityRegistry();
#ifndef QT_NO_SESSIONMANAGER
        // The session is ending: the main window saves what it keeps, as it would for WM_QUERYENDSESSION.
        QObject::connect(app, &QGuiApplication::commitDataRequest, app, [](QSessionManager&) {
            if (HWND main = PlatformMainWindow()) SendMessageW(main, WM_QUERYENDSESSION, 0, 0);
        });
#endif
    }
    InstallInstanceChannel();
    return ProgramModule();
}

void PlatformSetDesktopId(const char* id) {
    if (id && *id) QGuiApplication::setDesktopFileName(QString::fromUtf8(id));
}

// Under LeakSanitizer: fontconfig, which Qt's font database runs on, keeps allocations it never frees.
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
