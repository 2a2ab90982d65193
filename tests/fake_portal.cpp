// A stand-in for the desktop portal's settings on a test bus (the test program started with
// --fake-portal FIRST SECOND READYFILE): it answers Read of the colour scheme with FIRST, announces SECOND
// as a change 700 ms after its first answer, and ends after 20 seconds whatever happens.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QTimer>
#include <cstdlib>

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColourScheme = QStringLiteral("color-scheme");

class FakeSettings : public QDBusVirtualObject {
public:
    FakeSettings(uint first, uint second) : value_(first), second_(second) {}
    QString introspect(const QString&) const override { return QString(); }
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
        if (m.interface() != kInterface || m.member() != QLatin1String("Read")) return false;
        const QList<QVariant> a = m.arguments();
        if (a.size() != 2 || a[0].toString() != kAppearance || a[1].toString() != kColourScheme) {
            bus.send(m.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                        QStringLiteral("no such setting")));
            return true;
        }
        // The older portals' answer: the value wrapped in two variants.
        bus.send(m.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(value_))))));
        if (!announced_) {
            announced_ = true;
            QTimer::singleShot(700, [this] {
                value_ = second_;
                QDBusMessage changed = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
                changed << kAppearance << kColourScheme << QVariant::fromValue(QDBusVariant(value_));
                QDBusConnection::sessionBus().send(changed);
            });
        }
        return true;
    }

private:
    uint value_, second_;
    bool announced_ = false;
};

}   // namespace

int RunFakePortal(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 5) return 2;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return 3;
    FakeSettings settings(uint(std::atoi(argv[2])), uint(std::atoi(argv[3])));
    if (!bus.registerVirtualObject(kPath, &settings) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")))
        return 4;
    QFile ready(QString::fromLocal8Bit(argv[4]));
    if (!ready.open(QIODevice::WriteOnly)) return 5;
    ready.close();
    QTimer::singleShot(20000, &app, &QCoreApplication::quit);
    return app.exec();
}
