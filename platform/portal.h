// The receiver of the desktop portal's setting changes (a Qt object, for the bus's signal).
#pragma once
#include <QDBusVariant>
#include <QObject>
#include <QString>

class PortalWatcher : public QObject {
    Q_OBJECT
public slots:
    void SettingChanged(const QString& space, const QString& key, const QDBusVariant& value);
};
