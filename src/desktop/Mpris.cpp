#include "desktop/Mpris.h"

#include "components/application/DefaultErrorBox.h"
#include "components/application/Events.h"
#include "components/base/Exceptions.h"
#include "components/base/FileUri.h"
#include "media/EntryPolicy.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QPointer>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <optional>
#include <unistd.h>

namespace {

const char* const kPlayerInterface = "org.mpris.MediaPlayer2.Player";
const char* const kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
const char* const kTrackPrefix = "/io/github/sequora/Sequora/Track/";
const char* const kFailedError = "io.github.sequora.Sequora.Error.Failed";
// Wide enough for the arithmetic around it; dividing by it as a double maps the track bar's
// 0..65535 onto the bus's 0.0..1.0.
const qint64 kMaxVolume = 65535;

// The words are those MPRIS defines for PlaybackStatus, so they must not be translated.
QString StatusText(MediaControls::Status status)
{
    switch (status) {
    case MediaControls::Status::Playing: return QStringLiteral("Playing");
    case MediaControls::Status::Paused: return QStringLiteral("Paused");
    case MediaControls::Status::Stopped: break;
    }
    return QStringLiteral("Stopped");
}

// A file URL that names the file's bytes exactly, also where they are not UTF-8.
QString FileUrl(const std::string& path)
{
    return QString::fromLatin1(EntryPolicy::FileUrl(path));
}

// The part after the last slash: "/films/one.avi" gives "one.avi", and a path without a slash is
// used whole. The bytes are decoded as Qt decodes file names.
QString FileTitle(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size())));
}

// The local file a URI names, when it is a file:// URI on this machine naming an existing
// regular file; nothing else is opened on a caller's word (no other scheme, no folder, no
// device or pipe that could hang the player).
std::optional<std::string> LocalFileOf(const QString& uri)
{
    std::optional<std::string> path = FileUri::LocalPath(uri.toStdString());
    if (!path || !EntryPolicy::IsRegularFile(*path))
        return std::nullopt;
    return path;
}

} // namespace

// --- org.mpris.MediaPlayer2 ------------------------------------------------------------------

class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)

public:
    // The service is the adaptor's QObject parent and deletes it, so the plain pointer lasts as
    // long as the adaptor.
    explicit MprisRootAdaptor(MprisService* owner) : QDBusAbstractAdaptor(owner), service(owner) {}

    bool CanQuit() const { return true; }
    bool CanRaise() const { return true; }
    bool HasTrackList() const { return false; }
    QString Identity() const { return QStringLiteral("Sequora"); }
    QString DesktopEntry() const { return QStringLiteral("sequora"); }
    QStringList SupportedUriSchemes() const { return {QStringLiteral("file")}; }
    // The types the desktop entry declares.
    QStringList SupportedMimeTypes() const
    {
        return {"video/x-msvideo", "video/vnd.avi", "video/quicktime", "image/jpeg", "video/mp4",
                "video/x-matroska", "video/webm", "video/mpeg", "video/mp2t", "video/ogg",
                "video/x-ogm+ogg", "video/x-theora+ogg", "video/x-flv", "video/3gpp", "video/3gpp2",
                "video/x-ms-wmv", "application/vnd.ms-asf", "video/dv", "video/mj2", "video/x-mjpeg",
                "video/x-flic", "video/vnd.rn-realvideo", "video/x-nsv", "video/annodex",
                "application/x-sequora-list"};
    }

public slots:
    void Raise() { service->Controls().Raise(); }
    // The reply goes out before the window closes and the program ends; "Chiudi" then waits
    // for its turn as a click would.
    void Quit()
    {
        // The queued call lets this slot return first, which is when Qt sends the reply. The
        // service may be gone by the time either step runs, hence the guarded pointer.
        QMetaObject::invokeMethod(service, [service = QPointer<MprisService>(service)] {
            EventDoor::Enter(TEventSource::Request, [service] {
                if (service)
                    service->Controls().Quit();
            });
        }, Qt::QueuedConnection);
    }

private:
    MprisService* service;
};

// --- org.mpris.MediaPlayer2.Player -----------------------------------------------------------

class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Rate READ Rate WRITE SetRate)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ CanPlay)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ CanControl)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)

public:
    explicit MprisPlayerAdaptor(MprisService* owner) : QDBusAbstractAdaptor(owner), service(owner) {}

    QString PlaybackStatus() const { return StatusText(Controls().PlaybackStatus()); }
    double Rate() const { return 1.0; }
    QVariantMap Metadata() const { return service->Metadata(); }
    // Widened before multiplying: an hour is 3,600,000 ms, and its 3,600,000,000 microseconds
    // would overflow a 32-bit int.
    qlonglong Position() const { return qlonglong(Controls().Position()) * 1000; }
    bool CanGoNext() const { return Controls().CanGoNext(); }
    bool CanGoPrevious() const { return Controls().CanGoPrevious(); }
    bool CanPlay() const { return Controls().CanPlay(); }
    bool CanSeek() const { return Controls().CanSeek(); }
    bool CanControl() const { return true; }
    double Volume() const { return Controls().Volume() / double(kMaxVolume); }

    // Qt answers a property set by itself once the setter has returned, so a value the player
    // cannot take is left out rather than answered with an error.

    // The player has one rate: 1.0 is taken as it stands, 0.0 pauses as the interface has it,
    // and any other changes nothing.
    void SetRate(double rate)
    {
        if (rate != 0.0)
            return;
        Run([](MediaControls& controls) {
            if (controls.PlaybackStatus() == MediaControls::Status::Playing)
                controls.Pause();
        }, false);
    }

    // Out of range is the nearest end of it (+inf the loudest); NaN names no volume and changes
    // nothing. The volume can be set once the program has a mixer, also one that came after
    // the start.
    void SetVolume(double volume)
    {
        if (std::isnan(volume) || !Controls().HasMixer())
            return;
        const double level = std::clamp(volume, 0.0, 1.0);
        // A property set is answered at once; the move itself waits for its turn.
        Run([level](MediaControls& controls) { controls.SetVolume(int(std::lround(level * kMaxVolume))); },
            false);
    }

public slots:
    // What a request does is decided when its turn comes, from the state of that moment.
    void Play()
    {
        // Play during playback does nothing, where the button itself would be clicked again.
        Run([](MediaControls& controls) {
            if (controls.PlaybackStatus() != MediaControls::Status::Playing)
                controls.Play();
        });
    }
    void Pause()
    {
        // The check matters because the pause control resumes a paused clip; a second Pause from
        // the bus must leave it paused.
        Run([](MediaControls& controls) {
            if (controls.PlaybackStatus() == MediaControls::Status::Playing)
                controls.Pause();
        });
    }
    void PlayPause()
    {
        // A paused clip goes on through Play, not through the pause control's own toggle.
        Run([](MediaControls& controls) {
            if (controls.PlaybackStatus() == MediaControls::Status::Playing)
                controls.Pause();
            else
                controls.Play();
        });
    }
    void Stop() { Run([](MediaControls& controls) { controls.Stop(); }); }
    void Next() { Run([](MediaControls& controls) { controls.Next(); }); }
    void Previous() { Run([](MediaControls& controls) { controls.Previous(); }); }
    void Seek(qlonglong Offset);
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);
    void OpenUri(const QString& Uri);

signals:
    // Declared for the interface's description; the service sends it.
    void Seeked(qlonglong Position);

private:
    using Command = std::function<void(MediaControls&)>;
    MediaControls& Controls() const { return service->Controls(); }
    void Run(Command command, bool answerWhenRun = true);
    static void SeekWithin(MprisService& service, qint64 position);

    MprisService* service;
};

// Runs a command as a click would run it, in its turn through the window's one door. The caller
// is answered once it has run: a failure goes back as a D-Bus error carrying the error box's
// text, and shows in the box as for the click.
void MprisPlayerAdaptor::Run(Command command, bool answerWhenRun)
{
    // The pending call must be taken here, while D-Bus is still delivering it, because the command
    // may run after this slot has returned. An empty LaterReply makes Succeed and Fail do nothing.
    const MprisService::LaterReply reply = answerWhenRun ? service->ReplyLater() : MprisService::LaterReply();
    EventDoor::Enter(TEventSource::Request, [service = QPointer<MprisService>(service), reply,
                                             command = std::move(command)] {
        // If the service was destroyed while the command waited, the command is dropped and no
        // reply is sent.
        if (!service)
            return;
        try {
            command(service->Controls());
            // The answer leaves before the Refresh below sends its change signals.
            reply.Succeed();
        } catch (const EAbort&) {
            // The caller gets a fixed text instead of the exception's own, and there is no Refresh
            // on this path. Rethrowing leaves the exception to the code that runs the door's
            // events.
            reply.Fail(QLatin1String(kFailedError), QStringLiteral("The program is ending"));
            throw;
        } catch (const std::exception& e) {
            reply.Fail(QLatin1String(kFailedError), QString::fromLocal8Bit(ErrorBoxText(e.what())));
            // A command that failed may still have changed something before it threw, so listeners
            // are brought up to date here too.
            service->Refresh();
            throw;
        }
        service->Refresh();
    });
}

// The caller hears of its seek even when it is too small to stand out from playback.
void MprisPlayerAdaptor::SeekWithin(MprisService& service, qint64 position)
{
    // The cast loses nothing: both callers keep the position between 0 and the clip's length,
    // which is itself an int of milliseconds.
    service.Controls().SeekTo(int(position));
    service.AnnounceSeek();
}

// A seek past the clip's end moves to the next entry; one before its start goes to the start.
// The offset is any the caller sends: the place it names is worked out without overflow.
void MprisPlayerAdaptor::Seek(qlonglong Offset)
{
    Run([service = service, Offset](MediaControls& controls) {
        if (!controls.CanSeek())
            return;
        const qint64 from = qint64(controls.Position()) * 1000;
        qint64 target = 0;
        if (__builtin_add_overflow(from, Offset, &target))
            target = Offset > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        if (target > qint64(controls.ClipLength()) * 1000)
            controls.Next();
        else
            SeekWithin(*service, std::max<qint64>(target, 0) / 1000);
    });
}

// Only for the clip the caller has in mind, and only to a place inside it.
void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position)
{
    Run([service = service, track = TrackId.path(), Position](MediaControls& controls) {
        // A track id from an earlier clip no longer matches, so a late request cannot move the
        // clip that replaced it. The request is ignored without an error: the caller still gets a
        // normal reply.
        if (!controls.CanSeek() || track != service->TrackId())
            return;
        if (Position < 0 || Position > qint64(controls.ClipLength()) * 1000)
            return;
        SeekWithin(*service, Position / 1000);
    });
}

// The file is handed over as the desktop hands one at start-up.
void MprisPlayerAdaptor::OpenUri(const QString& Uri)
{
    // Checked while the call is being delivered, so a bad URI is refused at once and never waits
    // at the door.
    const std::optional<std::string> path = LocalFileOf(Uri);
    if (!path) {
        service->ReplyWithError(QDBusError::errorString(QDBusError::InvalidArgs),
                                QStringLiteral("Only an existing local file can be opened"));
        return;
    }
    Run([file = *path](MediaControls& controls) { controls.OpenFile(file); });
}

// --- The service -----------------------------------------------------------------------------

MprisService::MprisService(MediaControls& served) : MprisService(served, QDBusConnection::sessionBus())
{
}

MprisService::MprisService(MediaControls& served, QDBusConnection connection)
    : controls(served), bus(std::move(connection))
{
    if (!bus.isConnected())
        return;
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    if (!bus.registerObject(QLatin1String(kObjectPath), this, QDBusConnection::ExportAdaptors))
        return;
    // A second instance takes a name of its own, as the interface's naming rule has it.
    QString name = QLatin1String(kBaseName);
    if (!bus.registerService(name)) {
        name += QStringLiteral(".instance%1").arg(getpid());
        if (!bus.registerService(name)) {
            bus.unregisterObject(QLatin1String(kObjectPath));
            return;
        }
    }
    serviceName = name;
    heard = ReadState();
    if (!heard.clip.empty())
        ++trackNumber;
    sinceHeard.start();
    handlersRan.emplace([this] { Refresh(); });
}

MprisService::~MprisService()
{
    if (serviceName.isEmpty())
        return;
    // Dropped first, so that it cannot call Refresh while the name and the object are being
    // withdrawn.
    handlersRan.reset();
    bus.unregisterService(serviceName);
    bus.unregisterObject(QLatin1String(kObjectPath));
}

// One snapshot of what listeners are told about. A value added here also needs its comparison in
// ChangedProperties.
MprisService::Heard MprisService::ReadState() const
{
    Heard state;
    state.status = controls.PlaybackStatus();
    state.clip = controls.ClipFile();
    state.length = controls.ClipLength();
    state.canPlay = controls.CanPlay();
    state.canSeek = controls.CanSeek();
    state.canGoNext = controls.CanGoNext();
    state.canGoPrevious = controls.CanGoPrevious();
    state.volume = controls.Volume();
    state.position = controls.Position();
    return state;
}

void MprisService::Refresh()
{
    if (serviceName.isEmpty())
        return;
    // Both comparisons read the old state, so they must come before it is replaced. It is replaced
    // before anything is sent. A different clip is announced through its metadata and not as a
    // jump, even though its position usually differs.
    const Heard now = ReadState();
    const qint64 elapsed = sinceHeard.restart();
    const bool sameClip = now.clip == heard.clip;
    const bool jumped = sameClip && PositionJumped(now, elapsed);
    const QVariantMap changed = ChangedProperties(now);
    heard = now;
    if (!changed.isEmpty())
        EmitPropertiesChanged(changed);
    if (jumped)
        EmitSeeked(now.position);
}

void MprisService::ReplyWithError(const QString& name, const QString& message)
{
    // Outside a D-Bus call there is nobody to answer, and the error is dropped.
    if (calledFromDBus())
        sendErrorReply(name, message);
}

MprisService::LaterReply MprisService::ReplyLater()
{
    if (!calledFromDBus())
        return {};
    // Stops Qt from replying by itself when the slot returns. The returned object keeps the
    // connection and the message, and so can answer later.
    setDelayedReply(true);
    return LaterReply(connection(), message());
}

MprisService::LaterReply::LaterReply(QDBusConnection replyBus, QDBusMessage pendingCall)
    : bus(std::move(replyBus)), call(std::move(pendingCall))
{
}

void MprisService::LaterReply::Succeed() const
{
    if (bus)
        bus->send(call.createReply());
}

void MprisService::LaterReply::Fail(const QString& name, const QString& message) const
{
    if (bus)
        bus->send(call.createErrorReply(name, message));
}

void MprisService::AnnounceSeek()
{
    if (serviceName.isEmpty())
        return;
    // Recording the new place and restarting the clock keeps the next Refresh from taking this
    // same seek for a jump and announcing it twice.
    heard.position = controls.Position();
    sinceHeard.restart();
    EmitSeeked(heard.position);
}

// A clip standing still keeps its place; steady playback moves it forward by about the time
// that has passed, never back.
bool MprisService::PositionJumped(const Heard& now, qint64 elapsedMs) const
{
    // Playing at either end of the interval is enough, since playback may have started or stopped
    // somewhere within it.
    const bool moving = heard.status == MediaControls::Status::Playing ||
                        now.status == MediaControls::Status::Playing;
    if (!moving)
        return now.position != heard.position;
    // Heard at 10,000 ms and asked 2000 ms later, a position from 10,000 to 12,000 is steady
    // playback, widened by the tolerance on both sides. A pause in between stays inside that
    // range.
    return now.position < heard.position - kJumpToleranceMs ||
           now.position > heard.position + elapsedMs + kJumpToleranceMs;
}

// Returns the properties that differ from the last heard state, under their D-Bus names. It also
// advances the track number, so it must run once per comparison, before the old state is replaced.
QVariantMap MprisService::ChangedProperties(const Heard& now)
{
    QVariantMap changed;
    if (now.status != heard.status)
        changed.insert("PlaybackStatus", StatusText(now.status));
    if (now.clip != heard.clip || now.length != heard.length) {
        // The number goes up before Metadata reads it through TrackId. A change of length alone
        // keeps the id, and closing a clip uses no number because TrackId then gives the no-track
        // path.
        if (now.clip != heard.clip && !now.clip.empty())
            ++trackNumber;
        changed.insert("Metadata", Metadata());
    }
    if (now.canPlay != heard.canPlay) {
        // CanPause is read from the same value as CanPlay, so the two are announced together.
        changed.insert("CanPlay", now.canPlay);
        changed.insert("CanPause", now.canPlay);
    }
    if (now.canSeek != heard.canSeek)
        changed.insert("CanSeek", now.canSeek);
    if (now.canGoNext != heard.canGoNext)
        changed.insert("CanGoNext", now.canGoNext);
    if (now.canGoPrevious != heard.canGoPrevious)
        changed.insert("CanGoPrevious", now.canGoPrevious);
    // Compared as track bar steps, so rounding in the division cannot cause a false change.
    if (now.volume != heard.volume)
        changed.insert("Volume", now.volume / double(kMaxVolume));
    return changed;
}

QString MprisService::TrackId() const
{
    // Asks the controls for the clip as it is now, not as last heard; only the number comes from
    // the service's own record.
    if (controls.ClipFile().empty())
        return QLatin1String(kNoTrack);
    return QLatin1String(kTrackPrefix) + QString::number(trackNumber);
}

QVariantMap MprisService::Metadata() const
{
    QVariantMap metadata;
    metadata.insert("mpris:trackid", QVariant::fromValue(QDBusObjectPath(TrackId())));
    const std::string clip = controls.ClipFile();
    // With no clip open, the map holds just the track id.
    if (clip.empty())
        return metadata;
    metadata.insert("mpris:length", qlonglong(controls.ClipLength()) * 1000);
    metadata.insert("xesam:url", FileUrl(clip));
    metadata.insert("xesam:title", FileTitle(clip));
    return metadata;
}

void MprisService::EmitPropertiesChanged(const QVariantMap& changed)
{
    QDBusMessage signal = QDBusMessage::createSignal(
        QLatin1String(kObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    // The arguments are the interface, the new values and the names of properties changed without
    // a value; that last list stays empty because values are always sent. Position is not among
    // them: clients work it out from playback and are told of jumps by Seeked.
    signal << QLatin1String(kPlayerInterface) << changed << QStringList();
    bus.send(signal);
}

void MprisService::EmitSeeked(int position)
{
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(kObjectPath),
                                                     QLatin1String(kPlayerInterface), QStringLiteral("Seeked"));
    // The argument must be a 64-bit integer to match the signal's declared type; 7500 ms goes out
    // as 7,500,000.
    signal << qlonglong(position) * 1000;
    bus.send(signal);
}

#include "Mpris.moc"
