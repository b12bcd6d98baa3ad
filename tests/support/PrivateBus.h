#pragma once
// A D-Bus session bus daemon of the test's own, so tests never meet the user's bus or each other.

#include <QDBusConnection>
#include <QProcess>
#include <QString>

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool Started() const { return !address.isEmpty(); }
    // A new connection to the bus under the given connection name.
    QDBusConnection Connect(const QString& name);

private:
    QProcess daemon;
    QString address;
    QStringList names;
};
