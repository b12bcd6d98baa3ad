#include "media/MediaPlayer.h"

#include "components/base/Exceptions.h"

#include <QTimer>
#include <algorithm>

namespace {

class PreciseEndHold final : public EndHoldTimer {
public:
    PreciseEndHold()
    {
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] { OnTimeout(); });
    }
    void Start(int ms) override { timer.start(ms); }
    void Stop() override { timer.stop(); }

private:
    QTimer timer;
};

} // namespace

// Put at the top of every call that can change the mode: when the call ends, also by an
// exception, a change in whether the mode reads Playing is told.
class TMediaPlayer::PlayingWatch {
public:
    explicit PlayingWatch(TMediaPlayer& watched) : player(watched) {}
    ~PlayingWatch() { player.ReportPlaying(); }
    PlayingWatch(const PlayingWatch&) = delete;
    PlayingWatch& operator=(const PlayingWatch&) = delete;

private:
    TMediaPlayer& player;
};

void TMediaPlayer::ReportPlaying()
{
    const bool playing = Mode() == mpPlaying;
    if (playing == reportedPlaying)
        return;
    reportedPlaying = playing;
    if (OnPlayingChange)
        OnPlayingChange(playing);
}

TMediaPlayer::TMediaPlayer(QObject* owner) : TMediaPlayer(owner, std::make_unique<PreciseEndHold>()) {}

TMediaPlayer::TMediaPlayer(QObject* owner, std::unique_ptr<EndHoldTimer> hold)
    : QObject(owner), device(MediaDeviceFactory::Make()), endHold(std::move(hold))
{
    device->SetListener(this);
    endHold->OnTimeout = [this] { FinishEndHold(); };
}

TMediaPlayer::~TMediaPlayer()
{
    OnPlayingChange = nullptr;
    Close();
    device->SetListener(nullptr);
}

void TMediaPlayer::RequireClip() const
{
    if (!clipOpen)
        throw EMCIDeviceError("No MCI device open");
}

// A play or resume request is pending until something ends it; its end is told once,
// through the event queue, never from inside the call that ended it.
void TMediaPlayer::StartRequest()
{
    requestPending = true;
}

void TMediaPlayer::EndRequest()
{
    endHold->Stop();
    holdingEnd = false;
    if (!requestPending)
        return;
    requestPending = false;
    QMetaObject::invokeMethod(
        this, [this] { RaiseEventFrom(TEventSource::Background, OnNotify, static_cast<TObject*>(this)); },
        Qt::QueuedConnection);
}

// The device replaces its clip by itself, which keeps its video window and sound stream
// from clip to clip; as far as the player goes, the old clip is closed first.
void TMediaPlayer::Open()
{
    const PlayingWatch watch(*this);
    EndRequest();
    clipOpen = false;
    run = Run::Stopped;
    device->Open(FileName);
    clipOpen = true;
    openFileName = FileName;
    run = Run::Stopped;
    stepSize = device->Length() / 10;
    showsVideo = device->HasVideo();
}

void TMediaPlayer::Close()
{
    const PlayingWatch watch(*this);
    if (!clipOpen)
        return;
    EndRequest();
    device->Close();
    clipOpen = false;
    openFileName.clear();
    run = Run::Stopped;
}

void TMediaPlayer::StartPlaying()
{
    EndRequest();
    // A length of 0 is one the device does not know yet: the clip is not taken to stand at
    // its end for it (a clip that has nothing to play still ends at once).
    if (AutoRewind && device->Length() > 0 && device->Position() >= device->Length())
        device->Seek(0);
    run = Run::Playing;
    StartRequest();
    device->Play();
    PrepareNext();
}

void TMediaPlayer::PrepareNext()
{
    device->Prepare(OnNextFileName ? OnNextFileName() : std::string());
}

void TMediaPlayer::Play()
{
    const PlayingWatch watch(*this);
    RequireClip();
    StartPlaying();
}

void TMediaPlayer::Pause()
{
    const PlayingWatch watch(*this);
    RequireClip();
    switch (Mode()) {
    case mpPlaying:
        EndRequest();
        device->Pause();
        run = Run::Paused;
        break;
    case mpPaused:
        // A device that will not go on is asked to play instead.
        if (!device->Resume()) {
            StartPlaying();
            break;
        }
        run = Run::Playing;
        StartRequest();
        PrepareNext();
        break;
    default:
        break;
    }
}

void TMediaPlayer::Stop()
{
    const PlayingWatch watch(*this);
    RequireClip();
    EndRequest();
    device->Stop();
    run = Run::Stopped;
}

// Seeks and steps leave the clip standing at its new place. The target is worked out in a
// wider type, so that a step from near the end of the int range lands at the end.
void TMediaPlayer::MoveTo(long long ms)
{
    EndRequest();
    run = Run::Stopped;
    const int length = std::max(device->Length(), 0);
    device->Seek(static_cast<int>(std::clamp<long long>(ms, 0, length)));
}

void TMediaPlayer::Step()
{
    const PlayingWatch watch(*this);
    RequireClip();
    if (!showsVideo || stepSize == 0)
        return;
    int from = device->Position();
    if (AutoRewind && from >= device->Length())
        from = 0;
    MoveTo(static_cast<long long>(from) + stepSize);
}

void TMediaPlayer::Back()
{
    const PlayingWatch watch(*this);
    RequireClip();
    if (!showsVideo || stepSize == 0)
        return;
    MoveTo(static_cast<long long>(device->Position()) - stepSize);
}

void TMediaPlayer::SetPosition(int ms)
{
    const PlayingWatch watch(*this);
    RequireClip();
    MoveTo(ms);
}

int TMediaPlayer::Position() const
{
    if (!clipOpen)
        return 0;
    if (holdingEnd)
        return device->Length();
    return device->Position();
}

int TMediaPlayer::Length() const
{
    RequireClip();
    return device->Length();
}

TMPModes TMediaPlayer::Mode() const
{
    if (!clipOpen)
        return mpNotReady;
    if (holdingEnd)
        return mpPlaying;
    switch (run) {
    case Run::Playing: return mpPlaying;
    case Run::Paused: return mpPaused;
    case Run::Stopped: break;
    }
    return mpStopped;
}

// The clip reached its end: it keeps reading Playing at its end for a moment, so that the
// position timer copies the full length into the slider before the notify arrives.
void TMediaPlayer::ClipEnded()
{
    const PlayingWatch watch(*this);
    if (run != Run::Playing)
        return;
    run = Run::Stopped;
    holdingEnd = true;
    endHold->Start(kEndHoldMs);
}

void TMediaPlayer::FinishEndHold()
{
    const PlayingWatch watch(*this);
    EndRequest();
}

void TMediaPlayer::VideoKeyPressed(TVideoKey key)
{
    RaiseEventFrom(TEventSource::Request, OnVideoKey, static_cast<TObject*>(this), key);
}

// The step is a tenth of the clip, also of a length learnt while it plays.
void TMediaPlayer::LengthChanged()
{
    if (clipOpen)
        stepSize = device->Length() / 10;
}

void TMediaPlayer::ClipLost(const std::string& failure)
{
    const PlayingWatch watch(*this);
    if (!clipOpen)
        return;
    clipOpen = false;
    openFileName.clear();
    run = Run::Stopped;
    EndRequest();
    // Told as a failed open is: in the default error box, in its turn at the window's door.
    if (!failure.empty())
        EventDoor::Enter(TEventSource::Request, [failure] { throw EMCIDeviceError(failure); });
}
