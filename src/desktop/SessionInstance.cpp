/*
 * Claims a well-known D-Bus name so that one process per session owns it, and passes file names
 * from later processes to that owner. The constructor settles the role: owner, second to another
 * owner, or alone when the bus gives no clear answer. HandOver in one process ends up in Open in
 * the other, which feeds the taker, or the waiting list until TakeHandedOver sets one.
 */
#include "desktop/SessionInstance.h"

#include "media/EntryPolicy.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <utility>

TSessionInstance::TSessionInstance() : TSessionInstance(QDBusConnection::sessionBus())
{
}

TSessionInstance::TSessionInstance(QDBusConnection connection) : bus(std::move(connection))
{
    if (!bus.isConnected() || !bus.interface())
        return;
    qDBusRegisterMetaType<QByteArrayList>();
    // The object is there before the name, so that a launch that finds the name finds it.
    if (!bus.registerObject(QLatin1String(kObjectPath), this, QDBusConnection::ExportScriptableSlots))
        return;
    // Without queueing, a taken name is refused at once, and this process does not inherit it when
    // the owner ends.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> claim = bus.interface()->registerService(
        QLatin1String(kBusName), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (claim.isValid() && claim.value() == QDBusConnectionInterface::ServiceRegistered) {
        served = true;
        return;
    }
    bus.unregisterObject(QLatin1String(kObjectPath));
    // A claim that failed for another reason leaves this false, so First() stays true and the
    // program runs on its own.
    otherRuns = claim.isValid() && bus.interface()->isServiceRegistered(QLatin1String(kBusName));
}

TSessionInstance::~TSessionInstance()
{
    if (!served)
        return;
    // The name goes first, the reverse of the claim, so that it never points to a missing object.
    bus.unregisterService(QLatin1String(kBusName));
    bus.unregisterObject(QLatin1String(kObjectPath));
}

bool TSessionInstance::HandOver(const std::vector<std::string>& files) const
{
    QByteArrayList names;
    for (const std::string& file : files) {
        const std::string absolute = EntryPolicy::AbsolutePath(file);
        // Raw bytes keep file names that are not valid UTF-8 intact.
        names.push_back(QByteArray(absolute.data(), static_cast<qsizetype>(absolute.size())));
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kBusName), QLatin1String(kObjectPath),
                                                       QLatin1String(kBusName), QStringLiteral("Open"));
    call << QVariant::fromValue(names);
    // Events are served meanwhile, so that a program can also hand files to itself.
    const QDBusMessage answer = bus.call(call, QDBus::BlockWithGui, kHandOverTimeoutMs);
    // A timeout or a vanished owner yields an error message here, hence false.
    return answer.type() == QDBusMessage::ReplyMessage;
}

// Answered at once: the launch that called has nothing to wait for.
void TSessionInstance::Open(const QByteArrayList& files)
{
    std::vector<std::string> names;
    // An empty list still goes on, as a request without files.
    for (const QByteArray& file : files)
        if (!file.isEmpty() && !file.contains('\0'))
            names.emplace_back(file.constData(), static_cast<std::size_t>(file.size()));
    if (take)
        take(names);
    else
        waiting.push_back(std::move(names));
}

void TSessionInstance::TakeHandedOver(Taker taker)
{
    take = std::move(taker);
    if (!take)
        return;
    // The list is emptied before the taker runs, so each batch is delivered once and in order of
    // arrival.
    for (const auto& names : std::exchange(waiting, {}))
        take(names);
}
