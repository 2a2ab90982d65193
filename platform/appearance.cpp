// The desktop's colour-scheme preference, from the freedesktop settings portal over the session bus.
#include "platform/appearance.h"
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include "platform/runtime.h"
#include "platform/portal.h"

namespace {

constexpr const char* kPortalService = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kColourScheme = "color-scheme";
constexpr int kAnswerMs = 1000;   // a portal that does not answer by then counts as none

bool g_asked = false;
bool g_simulated = false;
DWORD g_scheme = DESKTOP_SCHEME_NONE;
PortalWatcher* g_watcher = nullptr;

// The portal wraps the value in one or two variants, depending on its version.
DWORD SchemeOf(QVariant value) {
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    return ok && scheme <= DESKTOP_SCHEME_LIGHT ? DWORD(scheme) : DESKTOP_SCHEME_NONE;
}

void Announce(DWORD scheme) {
    if (scheme == g_scheme) return;
    g_scheme = scheme;
    if (HWND main = PlatformMainWindow())
        SendMessageW(main, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(kColourSchemeSetting));
}

// The question goes out without waiting: the window opens in the colours known so far, and the answer,
// when it comes, is announced as a change would be. The session bus was checked before the platform
// started (sessionbus.h), so connecting to it does not wait.
void AskPortal() {
    g_asked = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    if (!g_watcher) {
        g_watcher = new PortalWatcher;
        qRegisterMetaType<QDBusVariant>();   // the slot's argument, known before any answer has brought one
        bus.connect(kPortalService, kPortalPath, kSettingsInterface, "SettingChanged", g_watcher,
                    SLOT(SettingChanged(QString, QString, QDBusVariant)));
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface, "Read");
    call << QString::fromLatin1(kAppearance) << QString::fromLatin1(kColourScheme);
    auto* answer = new QDBusPendingCallWatcher(bus.asyncCall(call, kAnswerMs));
    QObject::connect(answer, &QDBusPendingCallWatcher::finished, [](QDBusPendingCallWatcher* done) {
        const QDBusMessage reply = done->reply();
        if (!g_simulated && reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            Announce(SchemeOf(reply.arguments().first()));
        done->deleteLater();
    });
}

}   // namespace

void PortalWatcher::SettingChanged(const QString& space, const QString& key, const QDBusVariant& value) {
    if (g_simulated || space != QLatin1String(kAppearance) || key != QLatin1String(kColourScheme)) return;
    Announce(SchemeOf(value.variant()));
}

DWORD GetDesktopColourScheme() {
    if (!g_asked && !g_simulated) AskPortal();
    return g_scheme;
}

void SimulateDesktopColourScheme(DWORD scheme) {
    g_simulated = true;
    g_asked = true;
    Announce(scheme <= DESKTOP_SCHEME_LIGHT ? scheme : DESKTOP_SCHEME_NONE);
}
