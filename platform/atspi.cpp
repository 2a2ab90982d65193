// The accessibility registry, followed when it starts again: a screen reader started after that asks the
// new registry for the programs on the desktop, and the reader is among them only if it has told that
// registry of its root again. Qt's bridge tells the registry once, when it connects.
#include "platform/atspi.h"
#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>

namespace {

const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
const QString kRoot = QStringLiteral("/org/a11y/atspi/accessible/root");
// The name Qt's bridge gives its connection to the accessibility bus; connections are shared by name.
const QString kBridgeConnection = QStringLiteral("a11y");

QDBusServiceWatcher* g_registryWatcher = nullptr;

// The reader's root, plugged into the registry's socket as the bridge does at its start.
void EmbedInRegistry() {
    QDBusConnection bus(kBridgeConnection);
    if (!bus.isConnected()) return;
    QDBusMessage embed = QDBusMessage::createMethodCall(kRegistry, kRoot, QStringLiteral("org.a11y.atspi.Socket"),
                                                        QStringLiteral("Embed"));
    QDBusArgument plug;
    plug.beginStructure();
    plug << bus.baseService() << QDBusObjectPath(kRoot);
    plug.endStructure();
    embed << QVariant::fromValue(plug);
    bus.asyncCall(embed);   // nothing waits for its answer
}

// Once the bridge is connected (accessibility turned on), every new owner of the registry's name hears
// of the reader.
class RegistryFollower : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override {
        if (!active || g_registryWatcher) return;
        QDBusConnection bus(kBridgeConnection);
        if (!bus.isConnected()) return;
        g_registryWatcher = new QDBusServiceWatcher(kRegistry, bus, QDBusServiceWatcher::WatchForRegistration);
        QObject::connect(g_registryWatcher, &QDBusServiceWatcher::serviceRegistered,
                         [](const QString&) { EmbedInRegistry(); });
    }
};

}   // namespace

void FollowAccessibilityRegistry() {
    static RegistryFollower follower;
    QAccessible::installActivationObserver(&follower);
    follower.accessibilityActiveChanged(QAccessible::isActive());
}
