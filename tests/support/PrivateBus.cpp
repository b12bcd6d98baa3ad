/*
 * Starts a bus daemon, learns its address from the line it prints, and closes the connections it
 * handed out before killing it.
 */
#include "PrivateBus.h"

PrivateBus::PrivateBus()
{
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
    if (!daemon.waitForStarted(5000))
        return;
    // Silence for 5 seconds or an early exit ends the wait.
    while (!daemon.canReadLine() && daemon.waitForReadyRead(5000)) {
    }
    address = QString::fromUtf8(daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    for (const QString& name : names)
        QDBusConnection::disconnectFromBus(name);
    daemon.kill();
    daemon.waitForFinished(5000);
}

QDBusConnection PrivateBus::Connect(const QString& name)
{
    names.append(name);
    return QDBusConnection::connectToBus(address, name);
}
