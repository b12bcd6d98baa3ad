#include "devices/MpvDevice.h"

#include "components/application/Events.h"
#include "components/application/HelperThread.h"
#include "components/base/Exceptions.h"
#include "devices/FileProbe.h"
#include "devices/MpvDeviceParts.h"
#include "devices/VideoWindow.h"
#include "media/EntryPolicy.h"

#include <QElapsedTimer>
#include <algorithm>
#include <charconv>
#include <malloc.h>
#include <utility>
#include <vector>

using namespace mpvdevice;

MpvDevice::MpvDevice()
    : engine({[this](const mpv_event& event) { HandleEvent(event); },
              [this](const MpvEngine::Waiter& waiter, const mpv_event& event) { HandleReply(waiter, event); },
              [this] { Drained(); }}),
      openTimeoutMs(kOpenTimeoutMs)
{
    endGrace.setSingleShot(true);
    connect(&endGrace, &QTimer::timeout, this, [this] { ReachEnd(); });
    standingStill.setSingleShot(true);
    standingStill.setInterval(kStillEndMs);
    connect(&standingStill, &QTimer::timeout, this, [this] {
        if (std::int64_t{positionMs} + kNearEndMs >= lengthMs)
            ReachEnd();
    });
}

// An engine in use may take its time to end (a file that does not answer, a sound server that
// is stuck): it ends on a thread of its own, like one let go at an open.
MpvDevice::~MpvDevice()
{
    RetireEngine();
    // The engine's own window lies inside the video window, and the engine unmaps it as it
    // ends: should the video window go first, the engine's display connection fails on a window
    // that is gone, and Xlib ends the whole program there. So while an engine is ending, the
    // video window stays (hidden) for the rest of the program, whose end either waits for the
    // engines or ends the process without closing its display.
    if (videoWindow && MpvEngine::EnginesEnding() > 0) {
        videoWindow->hide();
        [[maybe_unused]] VideoWindow* keptForTheEngine = videoWindow.release();
    }
}

int MpvDevice::EnginesEnding()
{
    return MpvEngine::EnginesEnding();
}

bool MpvDevice::HelpersEnded(int timeoutMs)
{
    return MpvEngine::EnginesEnded(timeoutMs) && FileProbe::Running() == 0 && !MpvOpeningAhead();
}

void MpvDevice::EnsureEngine()
{
    if (engine.Running())
        return;
    if (VideoWindow::Supported() && !videoWindow)
        videoWindow = std::make_unique<VideoWindow>(
            [this](std::initializer_list<const char*> args) { Command(args); });
    engine.Start(VideoWindow::Supported() ? videoWindow.get() : nullptr);
    currentEntry = -1;
}

// An engine stuck on a file is let go: it ends on a thread of its own, whenever it is done,
// and the next open makes a new one.
void MpvDevice::RetireEngine()
{
    ForgetClip();
    load.reset();
    readAhead.Forget();
    readAhead.ForgetHold();
    engine.Retire();
}

void MpvDevice::ForgetClip()
{
    loaded = false;
    running = false;
    atEnd = false;
    positionMs = lengthMs = 0;
    nothingToPlay = false;
    hasVideo = false;
    clipEntry = -1;
    clipPath.clear();
    clipFileName.clear();
    clipSubtitles.clear();
    readAhead.ForgetMove();
    StopEndWatch();
}

// The video window stays up while a clip with video is open, and from one clip to the next:
// while an open or a load is under way, and while the engine waits at the entry read ahead.
void MpvDevice::TellWindowOfClip()
{
    if (videoWindow)
        videoWindow->SetClipInHand(opening || load.has_value() || readAhead.MovedOn() || (loaded && hasVideo));
}

void MpvDevice::StopEndWatch()
{
    endGrace.stop();
    standingStill.stop();
}

// The clip ended otherwise than at its end (it failed while it played, or its window was
// closed). Where the entry read ahead stands appended behind it, the engine would go on to it
// by itself and show it while the player has no clip: the engine is stopped, which also empties
// its play list.
void MpvDevice::LoseClip(const std::string& failure)
{
    if (readAhead.InEngine())
        engine.Command({"stop"});
    readAhead.Forget();
    ForgetClip();
    TellWindowOfClip();
    if (listener)
        listener->ClipLost(failure);
}

// Runs the event loop until the check holds (true), the time is up (false), or the program is
// ending (EAbort). The user's input and the events raised meanwhile are held (see
// TEventHold), so the caller finds the window as it left it.
bool MpvDevice::WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    engine.Drain();
    TWaitWaker waker;
    auto outer = std::move(waitCheck);
    waitCheck = [&] {
        if (done())
            waker.Wake();
    };
    struct Restore {
        std::function<void()>& check;
        std::function<void()> outer;
        ~Restore() { check = std::move(outer); }
    } restore{waitCheck, std::move(outer)};
    return waker.WaitUntil(done, std::max(timeoutMs, 0));
}

// Waits for the load under way. When the program ends meanwhile, the engine is let go first:
// the end must not wait for this load either.
bool MpvDevice::WaitForLoad(int timeoutMs)
{
    try {
        return WaitUntil([this] { return load->Done(); }, timeoutMs);
    } catch (const EAbort&) {
        RetireEngine();
        throw;
    }
}

void MpvDevice::StartLoad(const std::string& path, std::vector<std::string> subtitles)
{
    // Assigned rather than emplaced: clang 14 does not take a nested type with member
    // initializers as default-constructible in optional's emplace.
    load = ClipLoad(++loads, std::move(subtitles));
    engine.SetPause(true);
    engine.TimeForStart();
    load->Request(engine, EntryPolicy::FileUrl(path));
}

// The entry the engine already stands at (the one read ahead) is the load's.
void MpvDevice::StartLoadOfEntry(std::int64_t entry, std::vector<std::string> subtitles)
{
    load = ClipLoad(++loads, std::move(subtitles), entry);
    engine.TimeForStart();
}

// The new clip replaces the open one in the same engine, so its video window and sound
// stream carry over from clip to clip. The file's first bytes are read before the engine sees
// it, so that a file that does not answer never holds up an engine.
void MpvDevice::Open(const std::string& fileName)
{
    // The open clip is let go at once, but the video window stays up until the open has ended,
    // with the next clip or without.
    struct Opening {
        MpvDevice& device;
        explicit Opening(MpvDevice& d) : device(d) { device.opening = true; }
        ~Opening()
        {
            device.opening = false;
            device.TellWindowOfClip();
        }
    } underWay(*this);
    if (readAhead.MovedOn() && readAhead.Holds(fileName)) {
        // The engine reports reaching the entry's load hook right after the clip's end.
        WaitUntil([this] { return readAhead.Held() || !readAhead.MovedOn(); }, openTimeoutMs);
        if (readAhead.Held()) {
            OpenReadAhead();
            return;
        }
    }
    ForgetClip();
    // What the engine freed since the last open (a video window closed after a failed clip)
    // goes back to the system rather than waiting in the arenas.
    malloc_trim(0);
    QElapsedTimer clock;
    clock.start();
    const auto left = [&] { return openTimeoutMs - static_cast<int>(clock.elapsed()); };
    std::optional<std::string> path = EntryPolicy::LocalPath(fileName);
    engine.SetPause(true);   // the old clip holds still while the new one is looked at
    // A first read still under way from the read ahead is waited for: this file's, rather
    // than started again beside it; another file's of the same folder, before this file's
    // own, which would otherwise be refused as if the folder had stopped answering.
    const std::shared_ptr<FileProbe::Started> ahead = readAhead.Probe();
    const bool aheadIsThis = ahead && readAhead.Holds(fileName);
    readAhead.Drop(engine);
    FileProbe::Outcome probe{FileProbe::Outcome::Failed, "not a file on this computer"};
    if (path && ahead && aheadIsThis)
        probe = ahead->Wait(left());
    else if (path && ahead && ahead->Holds(*path) &&
             ahead->Wait(left()).kind == FileProbe::Outcome::TimedOut)
        probe = {FileProbe::Outcome::TimedOut, "it did not answer"};
    else if (path)
        probe = FileProbe::Probe(*path, left());
    if (probe.kind != FileProbe::Outcome::Readable) {
        engine.Command({"stop"});
        readAhead.Release(engine);
        if (probe.kind == FileProbe::Outcome::TimedOut)
            Log(*path + " did not answer within the open's time");
        throw OpenError(fileName, probe.kind == FileProbe::Outcome::TimedOut ? TooLong() : probe.reason);
    }
    if (!engine.Running() && !MpvEngine::WaitForEnding(left()))
        throw OpenError(fileName, "the media engine is still ending the previous file");
    EnsureEngine();
    StartLoad(*path, std::move(probe.subtitles));
    readAhead.Release(engine);   // the engine drops the entry it waited at for the new one
    FinishLoad(fileName, *path, left());
}

std::string MpvDevice::TooLong() const
{
    return "took longer than " + std::to_string(openTimeoutMs / 1000) + " s to open";
}

// Waits for the load under way and takes the clip it loaded, or throws the open error.
void MpvDevice::FinishLoad(const std::string& fileName, const std::string& path, int timeLeftMs)
{
    const bool finished = WaitForLoad(timeLeftMs);
    if (!finished) {
        Log(path + " took too long to open; the media engine is started anew");
        RetireEngine();
        throw OpenError(fileName, TooLong());
    }
    const ClipLoad result = *load;
    load.reset();
    if (result.Error() < 0) {
        engine.Command({"stop"});
        throw OpenError(fileName, ErrorText(result.Error()));
    }
    const ClipLoad::Clip& clip = result.Learnt();
    clipEntry = result.Entry();
    clipPath = path;
    clipFileName = fileName;
    clipSubtitles = clip.subtitles;
    // The length asked for at the load, or a better one the engine has found since.
    lengthMs = engineLengthMs > 0 ? engineLengthMs : ToMs(clip.seconds);
    hasVideo = clip.video;
    // A clip whose length is 0 (a still picture) has nothing to play; one whose length the
    // engine does not know yet is not at its end for that.
    nothingToPlay = lengthMs == 0 && (clip.lengthKnown || clip.picture);
    atEnd = clip.endedAtOnce || nothingToPlay;
    loaded = true;
}

void MpvDevice::Close()
{
    if (!loaded)
        return;
    engine.Command({"stop"});
    readAhead.Release(engine);
    readAhead.Forget();
    ForgetClip();
    TellWindowOfClip();
}

void MpvDevice::Play()
{
    if (!loaded)
        return;
    running = true;
    if (atEnd || nothingToPlay) {
        // Nothing is left to play: the end is reported as if it had just been reached.
        QMetaObject::invokeMethod(this, [this] {
            if (running && (atEnd || nothingToPlay))
                ReachEnd();
        }, Qt::QueuedConnection);
        return;
    }
    engine.SetPause(false);
    standingStill.start();
}

void MpvDevice::Pause()
{
    if (!loaded)
        return;
    running = false;
    StopEndWatch();
    engine.SetPause(true);
}

bool MpvDevice::Resume()
{
    Play();
    return true;
}

void MpvDevice::Stop()
{
    Pause();
}

void MpvDevice::Seek(int ms)
{
    if (readAhead.MovedOn())
        RestoreClip();
    if (!loaded)
        return;
    running = false;
    StopEndWatch();
    engine.SetPause(true);
    // Written without the locale: the engine reads a full stop as the decimal point.
    char seconds[32] = {};
    std::to_chars(seconds, seconds + sizeof seconds - 1, ms / 1000.0, std::chars_format::fixed, 3);
    seekAnswered = false;
    seekDone = false;
    engine.Command({MpvEngine::Awaited::Seek, ++seeks}, {"seek", seconds, "absolute+exact"});
    if (!WaitUntil([this] { return seekDone || !loaded; }, kSeekTimeoutMs))
        throw EMCIDeviceError("the media engine did not finish moving the clip within " +
                              std::to_string(kSeekTimeoutMs / 1000) + " s");
    if (!loaded)
        return;
    positionMs = std::clamp(ms, 0, lengthMs);
    atEnd = lengthMs > 0 && ms >= lengthMs;
}

int MpvDevice::Position() const
{
    if (!loaded)
        return 0;
    if (atEnd)
        return lengthMs;
    return std::clamp(positionMs, 0, lengthMs);
}

bool MpvDevice::Command(std::initializer_list<const char*> args)
{
    if (!engine.Running())
        return false;
    engine.Command(args);
    return true;
}
