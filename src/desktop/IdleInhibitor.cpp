#include "desktop/IdleInhibitor.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QVariantMap>

namespace {

const char* const kPortalService = "org.freedesktop.portal.Desktop";
const char* const kPortalPath = "/org/freedesktop/portal/desktop";
const char* const kPortalInhibit = "org.freedesktop.portal.Inhibit";
const char* const kPortalRequest = "org.freedesktop.portal.Request";
const char* const kScreenSaverService = "org.freedesktop.ScreenSaver";
const char* const kScreenSaverPath = "/org/freedesktop/ScreenSaver";
const char* const kScreenSaverInterface = "org.freedesktop.ScreenSaver";
// The portal's flag for "the session going idle" (logout, user switch and suspend are 1, 2, 4).
const uint kPortalIdle = 8;
const char* const kReason = "Playing a video";
// A program that ends waits no longer than this for its inhibition to be given back; the bus
// gives it back anyway once the connection closes.
const int kGiveBackAtEndMs = 500;
// After both services have failed, a video that goes on playing asks again this much later:
// a session without either would otherwise be asked at every tick of the window's handlers.
const qint64 kAskAgainAfterRefusalMs = 30000;

QDBusMessage InhibitCall(bool portal)
{
    if (portal) {
        QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kPortalService), QLatin1String(kPortalPath),
                                                           QLatin1String(kPortalInhibit), QStringLiteral("Inhibit"));
        call << QString() << kPortalIdle << QVariantMap{{QStringLiteral("reason"), QLatin1String(kReason)}};
        return call;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kScreenSaverService), QLatin1String(kScreenSaverPath),
                                                       QLatin1String(kScreenSaverInterface), QStringLiteral("Inhibit"));
    call << QStringLiteral("Sequora") << QLatin1String(kReason);
    return call;
}

} // namespace

TIdleInhibitor::TIdleInhibitor() : TIdleInhibitor(QDBusConnection::sessionBus()) {}

TIdleInhibitor::TIdleInhibitor(QDBusConnection connection) : bus(std::move(connection)) {}

TIdleInhibitor::~TIdleInhibitor()
{
    GiveBack(kGiveBackAtEndMs);
}

void TIdleInhibitor::SetWanted(bool value)
{
    if (!value)
        refusedAt.invalidate();   // the next wish to stay awake asks at once
    wanted = value;
    if (asking || !bus.isConnected())
        return;
    if (wanted && !holder && !RecentlyRefused())
        Ask(known.value_or(Service::Portal));
    else if (!wanted && holder)
        GiveBack(0);
}

void TIdleInhibitor::Ask(Service service)
{
    asking = true;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(InhibitCall(service == Service::Portal)), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, service](QDBusPendingCallWatcher* answered) {
        answered->deleteLater();
        Answered(service, answered->reply());
    });
}

bool TIdleInhibitor::RecentlyRefused() const
{
    return refusedAt.isValid() && refusedAt.elapsed() < kAskAgainAfterRefusalMs;
}

// A portal that is missing or cannot inhibit leaves the screensaver service to ask; when that
// fails too, nothing is held, and the next request starts again from the portal: at the next
// wish to stay awake, or a while later if the video plays on.
void TIdleInhibitor::Answered(Service service, const QDBusMessage& reply)
{
    asking = false;
    const QVariantList answer = reply.arguments();
    if (reply.type() != QDBusMessage::ReplyMessage || answer.isEmpty()) {
        known.reset();
        if (service == Service::Portal && wanted)
            Ask(Service::ScreenSaver);
        else if (wanted)
            refusedAt.start();
        return;
    }
    refusedAt.invalidate();
    known = service;
    holder = service;
    if (service == Service::Portal)
        portalRequest = answer.first().value<QDBusObjectPath>().path();
    else
        screenSaverCookie = answer.first().toUInt();
    SetWanted(wanted);
}

// Without a wait the call goes out and its answer is not looked at.
void TIdleInhibitor::GiveBack(int waitMs)
{
    if (!holder)
        return;
    QDBusMessage call;
    if (*holder == Service::Portal) {
        call = QDBusMessage::createMethodCall(QLatin1String(kPortalService), portalRequest,
                                              QLatin1String(kPortalRequest), QStringLiteral("Close"));
    } else {
        call = QDBusMessage::createMethodCall(QLatin1String(kScreenSaverService), QLatin1String(kScreenSaverPath),
                                              QLatin1String(kScreenSaverInterface), QStringLiteral("UnInhibit"));
        call << screenSaverCookie;
    }
    holder.reset();
    if (waitMs > 0)
        bus.call(call, QDBus::Block, waitMs);
    else
        bus.call(call, QDBus::NoBlock);
}

TVideoKeepsAwake::TVideoKeepsAwake(const MediaControls& watched, TIdleInhibitor& used)
    : controls(watched), inhibitor(used), handlersRan([this] { Look(); })
{
    Look();
}

void TVideoKeepsAwake::Look()
{
    inhibitor.SetWanted(controls.PlaybackStatus() == MediaControls::Status::Playing && controls.ShowsVideo());
}
