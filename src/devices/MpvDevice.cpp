#include "devices/MpvDevice.h"

#include "components/application/Events.h"
#include "components/base/Exceptions.h"
#include "devices/FileProbe.h"
#include "components/application/HelperThread.h"
#include "devices/MpvDeviceParts.h"
#include "devices/MpvLibrary.h"
#include "devices/VideoOutput.h"
#include "devices/VideoWindow.h"
#include "media/EntryPolicy.h"

#include <QElapsedTimer>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <utility>
#include <vector>

using namespace mpvdevice;

MpvDevice::MpvDevice() : openTimeoutMs(kOpenTimeoutMs)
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

// The engine makes and ends threads for every clip and every video window. With one malloc
// arena per thread, the memory they free stays scattered over many arenas and the program grows
// clip after clip (most where clips fail between good ones); a few arenas keep it flat.
static void BoundEngineArenas()
{
    static const bool bounded = [] { return mallopt(M_ARENA_MAX, kEngineArenas) == 1; }();
    (void)bounded;
}

// The engine's PulseAudio output names the stream's program but gives it no icon; the sound
// server's client library takes one from the environment (an icon the user's environment
// names already stands).
static void NameTheSoundIcon()
{
    setenv("PULSE_PROP_application.icon_name", "sequora", 0);
}

void MpvDevice::EnsureHandle()
{
    if (handle)
        return;
    BoundEngineArenas();
    NameTheSoundIcon();
    Handle created(Mpv().create());
    if (!created)
        throw EMCIDeviceError(ErrorText(MPV_ERROR_NOMEM));
    SetEngineOptions(created.get());
    // Where the engine makes its own Wayland window, it says it is Sequora's. An engine built
    // without Wayland has no such option and no such window, so its refusal costs nothing.
    Mpv().set_option_string(created.get(), "wayland-app-id", "sequora");
    VideoOutputFacts facts = ReadVideoOutputFacts();
    if (VideoWindow::Supported()) {
        if (!videoWindow)
            videoWindow = std::make_unique<VideoWindow>(
                [this](std::initializer_list<const char*> args) { Command(args); });
        videoWindow->AttachEngine(created.get());
        // The engine draws into an X11 window of ours, also under a Wayland session.
        facts.x11 = true;
        facts.wayland = false;
    }
    const VideoOutput video = ChooseVideoOutput(facts);
    SetOption(created.get(), "gpu-context", video.gpuContext.c_str());
    if (video.output)
        SetOption(created.get(), "vo", video.output->c_str());
    outputToneMaps = OutputToneMaps(video.output);
    outputChosenHere = video.output && !facts.forcedOutput;
    soundOutputChosen = false;
    pictureGamma.clear();
    picturePrimaries.clear();
    viewableFilter.clear();
    // Tests and headless runs choose the sound output (ao=null); the program uses the
    // engine's default.
    const char* ao = std::getenv("SEQUORA_MPV_AO");
    soundOutputForced = ao != nullptr;
    if (ao)
        SetOption(created.get(), "ao", ao);
    int status = Mpv().initialize(created.get());
    if (status < 0)
        throw EMCIDeviceError(ErrorText(status));
    // A failed output or a fallback shows in the program's log.
    Mpv().request_log_messages(created.get(), "warn");
    Mpv().observe_property(created.get(), 0, "time-pos", MPV_FORMAT_DOUBLE);
    Mpv().observe_property(created.get(), 0, "eof-reached", MPV_FORMAT_FLAG);
    Mpv().observe_property(created.get(), 0, "duration", MPV_FORMAT_DOUBLE);
    Mpv().observe_property(created.get(), 0, "current-ao", MPV_FORMAT_STRING);
    if (!outputToneMaps) {
        Mpv().observe_property(created.get(), 0, "video-params/gamma", MPV_FORMAT_STRING);
        Mpv().observe_property(created.get(), 0, "video-params/primaries", MPV_FORMAT_STRING);
    }
    Mpv().observe_property(created.get(), 0, "pause", MPV_FORMAT_FLAG);
    if (videoWindow)
        videoWindow->WatchEngine(created.get());
    Mpv().hook_add(created.get(), 0, "on_load", 0);
    BindVideoKeys(created.get());
    handle = std::move(created);
    Mpv().set_wakeup_callback(handle.get(), &MpvDevice::Wakeup, this);
    currentEntry = -1;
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
    clipSubtitles.clear();
    movedOn = false;
    StopEndWatch();
}

// The video window stays up while a clip with video is open, and from one clip to the next:
// while an open or a load is under way, and while the engine waits at the entry read ahead.
void MpvDevice::TellWindowOfClip()
{
    if (videoWindow)
        videoWindow->SetClipInHand(opening || load.has_value() || movedOn || (loaded && hasVideo));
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
void MpvDevice::LoseClip()
{
    if (prepared && prepared->reply != 0 && handle)
        SendAsync(0, {"stop"});
    prepared.reset();
    ForgetClip();
    TellWindowOfClip();
    if (listener)
        listener->ClipLost();
}

std::uint64_t MpvDevice::NextReply()
{
    return ++replies;
}

void MpvDevice::SendAsync(std::uint64_t reply, std::initializer_list<const char*> args)
{
    std::vector<const char*> command(args);
    command.push_back(nullptr);
    Mpv().command_async(handle.get(), reply, command.data());
}

// Runs the event loop until the check holds (true), the time is up (false), or the program is
// ending (EAbort). The user's input and the events raised meanwhile are held (see
// TEventHold), so the caller finds the window as it left it.
bool MpvDevice::WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    Drain();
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
        RetireHandle();
        throw;
    }
}

void MpvDevice::StartLoad(const std::string& path, std::vector<std::string> subtitles)
{
    // Assigned rather than emplaced: clang 14 does not take a nested type with member
    // initializers as default-constructible in optional's emplace.
    load = Load{};
    load->reply = NextReply();
    load->subtitles = std::move(subtitles);
    SetPause(true);
    const std::string url = EntryPolicy::FileUrl(path);
    SendAsync(load->reply, {"loadfile", url.c_str(), "replace"});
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
    if (movedOn && prepared && prepared->fileName == fileName) {
        // The engine reports reaching the entry's load hook right after the clip's end.
        WaitUntil([this] { return heldHook || !movedOn; }, openTimeoutMs);
        if (heldHook) {
            OpenPrepared();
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
    if (handle)
        SetPause(true);   // the old clip holds still while the new one is looked at
    // A first read still under way from the preparation is waited for: this file's, rather
    // than started again beside it; another file's of the same folder, before this file's
    // own, which would otherwise be refused as if the folder had stopped answering.
    std::shared_ptr<FileProbe::Started> readAhead;
    bool readAheadIsThis = false;
    if (prepared && prepared->probe) {
        readAhead = prepared->probe;
        readAheadIsThis = prepared->fileName == fileName;
    }
    DropPrepared();
    FileProbe::Outcome probe{FileProbe::Outcome::Failed, "not a file on this computer"};
    if (path && readAhead && readAheadIsThis)
        probe = readAhead->Wait(left());
    else if (path && readAhead && readAhead->Holds(*path) &&
             readAhead->Wait(left()).kind == FileProbe::Outcome::TimedOut)
        probe = {FileProbe::Outcome::TimedOut, "it did not answer"};
    else if (path)
        probe = FileProbe::Probe(*path, left());
    if (probe.kind != FileProbe::Outcome::Readable) {
        if (handle)
            SendAsync(0, {"stop"});
        ReleaseHeldEntry();
        if (probe.kind == FileProbe::Outcome::TimedOut)
            Log(*path + " did not answer within the open's time");
        throw OpenError(fileName, probe.kind == FileProbe::Outcome::TimedOut ? TooLong() : probe.reason);
    }
    if (!handle)
        WaitForEndingEngine(fileName, left());
    EnsureHandle();
    StartLoad(*path, std::move(probe.subtitles));
    ReleaseHeldEntry();   // the engine drops the entry it waited at for the new one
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
        RetireHandle();
        throw OpenError(fileName, TooLong());
    }
    const Load result = *load;
    load.reset();
    if (result.error < 0) {
        SendAsync(0, {"stop"});
        throw OpenError(fileName, ErrorText(result.error));
    }
    clipEntry = result.entry;
    clipPath = path;
    clipSubtitles = result.subtitles;
    // The length asked for at the load, or a better one the engine has found since.
    lengthMs = engineLengthMs > 0 ? engineLengthMs : ToMs(result.seconds);
    hasVideo = result.video;
    // A clip whose length is 0 (a still picture) has nothing to play; one whose length the
    // engine does not know yet is not at its end for that.
    nothingToPlay = lengthMs == 0 && (result.lengthKnown || result.picture);
    atEnd = result.ended || nothingToPlay;
    loaded = true;
}

void MpvDevice::Close()
{
    if (!loaded)
        return;
    if (handle)
        SendAsync(0, {"stop"});
    ReleaseHeldEntry();
    prepared.reset();
    ForgetClip();
    TellWindowOfClip();
}

void MpvDevice::SetPause(bool value)
{
    int flag = value ? 1 : 0;
    pauseReply = NextReply();
    pauseSettled = false;
    Mpv().set_property_async(handle.get(), pauseReply, "pause", MPV_FORMAT_FLAG, &flag);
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
    SetPause(false);
    standingStill.start();
}

void MpvDevice::Pause()
{
    if (!loaded)
        return;
    running = false;
    StopEndWatch();
    SetPause(true);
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
    if (movedOn)
        RestoreClip();
    if (!loaded)
        return;
    running = false;
    StopEndWatch();
    SetPause(true);
    // Written without the locale: the engine reads a full stop as the decimal point.
    char seconds[32] = {};
    std::to_chars(seconds, seconds + sizeof seconds - 1, ms / 1000.0, std::chars_format::fixed, 3);
    seekReply = NextReply();
    seekDone = false;
    SendAsync(seekReply, {"seek", seconds, "absolute+exact"});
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
    if (!handle)
        return false;
    SendAsync(0, args);
    return true;
}
