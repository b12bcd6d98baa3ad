#pragma once
// The program's media controls on the D-Bus session bus, as desktops, panel applets, lock
// screens and media keys daemons expect them (the MPRIS 2 interfaces). Every request goes to the
// program's MediaControls; clients are told of a change of status, clip or position only when
// one happens.

#include "components/application/Events.h"
#include "desktop/MediaControls.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QVariantMap>
#include <optional>

// The object served at the interfaces' path; its adaptors answer for it, and it holds the
// context of the call in progress.
class MprisService : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
    static constexpr const char* kBaseName = "org.mpris.MediaPlayer2.sequora";
    // During playback, a position that strays further than this from where steady playback
    // would have taken it counts as a jump.
    static constexpr int kJumpToleranceMs = 200;

    // Serves the controls on the session bus; without a session bus it does nothing.
    explicit MprisService(MediaControls& controls);
    // Serves them on the given connection.
    MprisService(MediaControls& controls, QDBusConnection bus);
    ~MprisService() override;

    // The bus name owned, empty when nothing is served.
    QString ServiceName() const { return serviceName; }

    // Tells clients what changed since they last heard, and of a jump of the position; run
    // after the window's handlers have run.
    void Refresh();
    // Tells clients of a seek they asked for, whatever its size.
    void AnnounceSeek();

    // Answers the D-Bus call in progress, if any, with an error instead of its reply.
    void ReplyWithError(const QString& name, const QString& message);

    // The answer to a call that is given once its request has run. Without a call in
    // progress (a property set, a direct call) it answers nobody.
    class LaterReply {
    public:
        LaterReply() = default;
        LaterReply(QDBusConnection bus, QDBusMessage call);
        void Succeed() const;
        void Fail(const QString& name, const QString& message) const;

    private:
        std::optional<QDBusConnection> bus;
        QDBusMessage call;
    };
    // Keeps the reply to the call in progress for later.
    LaterReply ReplyLater();

    // The track identifier of the open clip, or the MPRIS "no track" path.
    QString TrackId() const;
    QVariantMap Metadata() const;
    MediaControls& Controls() const { return controls; }

private:
    struct Heard {
        MediaControls::Status status = MediaControls::Status::Stopped;
        std::string clip;
        int length = 0;
        bool canPlay = false, canSeek = false, canGoNext = false, canGoPrevious = false;
        int volume = 0;
        int position = 0;
    };

    Heard ReadState() const;
    QVariantMap ChangedProperties(const Heard& now);
    bool PositionJumped(const Heard& now, qint64 elapsedMs) const;
    void EmitPropertiesChanged(const QVariantMap& changed);
    void EmitSeeked(int position);

    MediaControls& controls;
    QDBusConnection bus;
    QString serviceName;
    Heard heard;
    QElapsedTimer sinceHeard;
    quint64 trackNumber = 0;
    // Follows the window's handlers while the service is registered.
    std::optional<THandlersRanListener> handlersRan;
};
