#pragma once
// Keeping the session awake while a video plays: the screen does not blank, dim or lock. The
// session's idle inhibitor is asked over the session bus, through the desktop portal where one
// answers, else through the screensaver service; a program that ends, or fails, gives it back
// with its bus connection. The media engine's own X11 screensaver reset stays as it is.

#include "components/application/Events.h"
#include "desktop/MediaControls.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <optional>

// An inhibition of the session's idleness, held or not.
class TIdleInhibitor : public QObject {
public:
    // Asks on the session bus; without one it does nothing.
    TIdleInhibitor();
    explicit TIdleInhibitor(QDBusConnection bus);
    // Gives back an inhibition still held, and waits a moment for the bus to take the call.
    ~TIdleInhibitor() override;

    // Asks for the inhibition or gives it back. The calls go out at once and are answered
    // later; whatever was wanted last holds once they are.
    void SetWanted(bool wanted);
    // Whether an inhibition is held now (it may still be on its way back).
    bool Held() const { return holder.has_value(); }

private:
    enum class Service { Portal, ScreenSaver };

    void Ask(Service service);
    void Answered(Service service, const QDBusMessage& reply);
    void GiveBack(int waitMs);
    bool RecentlyRefused() const;

    QDBusConnection bus;
    bool wanted = false;
    bool asking = false;
    // The service that took the last request, asked first next time.
    std::optional<Service> known;
    std::optional<Service> holder;
    QString portalRequest;
    uint screenSaverCookie = 0;
    // When both services last failed while a video played; invalid once anything else happened.
    QElapsedTimer refusedAt;
};

// While a clip with a picture plays (not paused, stopped, standing at its end, or sound only),
// the session stays awake. Looks after the window's handlers have run.
class TVideoKeepsAwake {
public:
    TVideoKeepsAwake(const MediaControls& controls, TIdleInhibitor& inhibitor);

private:
    void Look();

    const MediaControls& controls;
    TIdleInhibitor& inhibitor;
    THandlersRanListener handlersRan;
};
