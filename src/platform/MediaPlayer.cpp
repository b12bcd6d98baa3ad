#include "platform/MediaPlayer.h"

#include "platform/Exceptions.h"
#include "platform/MpvDevice.h"

#include <algorithm>

namespace {

TMediaPlayer::DeviceFactory& Factory()
{
    static TMediaPlayer::DeviceFactory factory;
    return factory;
}

std::unique_ptr<MediaDevice> MakeDevice()
{
    if (Factory())
        return Factory()();
    return std::make_unique<MpvDevice>();
}

} // namespace

void TMediaPlayer::SetDeviceFactory(DeviceFactory factory)
{
    Factory() = std::move(factory);
}

TMediaPlayer::TMediaPlayer(QObject* owner) : QObject(owner), device(MakeDevice())
{
    device->SetListener(this);
    endHold.setSingleShot(true);
    endHold.setTimerType(Qt::PreciseTimer);
    connect(&endHold, &QTimer::timeout, this, [this] { FinishEndHold(); });
}

TMediaPlayer::~TMediaPlayer()
{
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
    endHold.stop();
    holdingEnd = false;
    if (!requestPending)
        return;
    requestPending = false;
    QMetaObject::invokeMethod(
        this, [this] { RaiseEvent(OnNotify, static_cast<TObject*>(this)); },
        Qt::QueuedConnection);
}

// The device replaces its clip by itself, which keeps its video window and sound stream
// from clip to clip; as far as the player goes, the old clip is closed first.
void TMediaPlayer::Open()
{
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
    if (AutoRewind && device->Position() >= device->Length())
        device->Seek(0);
    run = Run::Playing;
    StartRequest();
    device->Play();
}

void TMediaPlayer::Play()
{
    RequireClip();
    StartPlaying();
}

void TMediaPlayer::Pause()
{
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
        break;
    default:
        break;
    }
}

void TMediaPlayer::Stop()
{
    RequireClip();
    EndRequest();
    device->Stop();
    run = Run::Stopped;
}

// Seeks and steps leave the clip standing at its new place.
void TMediaPlayer::MoveTo(int ms)
{
    EndRequest();
    run = Run::Stopped;
    device->Seek(std::clamp(ms, 0, device->Length()));
}

void TMediaPlayer::Step()
{
    RequireClip();
    if (!showsVideo || stepSize == 0)
        return;
    int from = device->Position();
    if (AutoRewind && from >= device->Length())
        from = 0;
    MoveTo(from + stepSize);
}

void TMediaPlayer::Back()
{
    RequireClip();
    if (!showsVideo || stepSize == 0)
        return;
    MoveTo(device->Position() - stepSize);
}

void TMediaPlayer::SetPosition(int ms)
{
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
    if (run != Run::Playing)
        return;
    run = Run::Stopped;
    holdingEnd = true;
    endHold.start(kEndHoldMs);
}

void TMediaPlayer::FinishEndHold()
{
    EndRequest();
}

void TMediaPlayer::VideoKeyPressed(TVideoKey key)
{
    RaiseEvent(OnVideoKey, static_cast<TObject*>(this), key);
}

void TMediaPlayer::ClipLost()
{
    if (!clipOpen)
        return;
    clipOpen = false;
    openFileName.clear();
    run = Run::Stopped;
    EndRequest();
}
