// Handing an address to the desktop: the opener program gets it as its one argument, with no shell.
#include <QProcess>
#include <cstdlib>
#include "platform/driver.h"
#include "platform/shell.h"

const char* ShellOpenerProgram() {
    const char* opener = getenv("VELLORA_OPENER");
    return opener && *opener ? opener : "xdg-open";
}

BOOL ShellExecuteEx(SHELLEXECUTEINFOW* info) {
    if (!info || !info->lpVerb || !info->lpFile) return FALSE;
    if (QString::fromUtf16(info->lpVerb).compare(QStringLiteral("open"), Qt::CaseInsensitive) != 0) return FALSE;
    QString address = QString::fromUtf16(info->lpFile);
    // An empty address opens nothing; one starting with "-" would read as an option of the opener.
    if (address.isEmpty() || address.startsWith(QLatin1Char('-'))) return FALSE;
    if (const DriverHooks* hooks = PlatformDriverHooks();
        hooks && hooks->onOpenAddress && hooks->onOpenAddress(info->lpFile))
        return TRUE;
    return QProcess::startDetached(QString::fromLocal8Bit(ShellOpenerProgram()), QStringList{address}) ? TRUE : FALSE;
}
