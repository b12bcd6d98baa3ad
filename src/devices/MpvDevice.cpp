#include "devices/MpvDevice.h"

#include "components/Events.h"
#include "components/Exceptions.h"
#include "devices/FileProbe.h"
#include "devices/HelperThread.h"
#include "devices/MpvLibrary.h"
#include "devices/VideoOutput.h"
#include "devices/VideoWindow.h"
#include "media/EntryPolicy.h"

#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <climits>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

// An open that takes longer than this is given up: the engine is stuck on the file.
constexpr int kOpenTimeoutMs = 10000;
// A seek answers within a frame or two; this is only the bound for an engine gone wrong.
constexpr int kSeekTimeoutMs = 3000;
// After the engine reports the end of the data, its own pause at the end says the last
// sound has been played; without it, the clip ends after this long anyway.
constexpr int kEndGraceMs = 2000;
// Now and then the engine reports no end at all for a clip of a few milliseconds: a clip that
// has stood still this long within kNearEndMs of its length while meant to play has ended.
constexpr int kStillEndMs = 2500;
constexpr int kNearEndMs = 50;
// A file read ahead starts within a few frames; one that has not after this long is loaded
// again as any other.
constexpr int kPreparedStartMs = 1500;
// The malloc arenas the process may have (see BoundEngineArenas).
constexpr int kEngineArenas = 2;

const char* const kUnknownError = "Unknown error code";

// Milliseconds, clamped into int's range: a header may claim any length.
int ToMs(double seconds)
{
    if (!(seconds > 0))
        return 0;
    const double ms = std::round(seconds * 1000.0);
    if (ms >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(ms);
}

std::string ErrorText(int code)
{
    if (code >= 0)
        return kUnknownError;
    return Mpv().error_string(code);
}

// The open error: the file, as the entry names it, and why it did not open.
EMCIDeviceError OpenError(const std::string& fileName, const std::string& reason)
{
    return EMCIDeviceError("\"" + fileName + "\": " + reason);
}

// The engine's options. The entries of a play list come from files anyone may have written,
// so nothing the engine could follow beyond the one local file is left on: no configuration,
// scripts, hooks, key bindings, playlists, references, side files or network protocols.
const char* const kOptions[][2] = {
    {"config", "no"},
    {"load-scripts", "no"},
    {"ytdl", "no"},
    {"osc", "no"},
    {"load-stats-overlay", "no"},
    {"load-osd-console", "no"},
    {"load-auto-profiles", "no"},
    {"load-unsafe-playlists", "no"},
    {"access-references", "no"},
    {"demuxer-lavf-o", "protocol_whitelist=file"},
    {"resume-playback", "no"},
    {"save-position-on-quit", "no"},
    {"sub-auto", "no"},
    {"audio-file-auto", "no"},
    {"cover-art-auto", "no"},
    {"input-default-bindings", "no"},
    {"input-vo-keyboard", "yes"},
    {"input-terminal", "no"},
    {"terminal", "no"},
    // What one clip may make the engine hold in memory.
    {"cache", "no"},
    {"demuxer-max-bytes", "32MiB"},
    {"demuxer-max-back-bytes", "16MiB"},
    // Playback: a clip stands at its last frame when it ends, and starts held. A file appended
    // behind it (the one the list will open next) is read ahead while the clip ends, and the
    // sound stream stays open into it; the engine goes on to it by itself only as far as its
    // load hook, which the device holds until the player opens that file.
    {"idle", "yes"},
    {"keep-open", "yes"},
    {"prefetch-playlist", "yes"},
    {"gapless-audio", "weak"},
    {"keep-open-pause", "yes"},
    {"pause", "yes"},
    {"hr-seek", "yes"},
    {"force-window", "no"},
    {"image-display-duration", "0"},
    // The video window, where the engine makes its own: the clip's file name as its title
    // (expanded by the engine, never from the entry's text, so a "$" in a name stays a "$"),
    // and the program's name as its window class, so that task bars group it with the main
    // window.
    {"title", "${filename}"},
    {"x11-name", "sequora"},
    // A large video opens within most of the screen, so that the main window stays in reach.
    {"autofit-larger", "80%x80%"},
};

// The video window's keys: the engine's own bindings stay off; these stand for the window's
// controls (told to the device as a message) or act on the video window itself.
const char* const kKeyBindings[][2] = {
    {"CLOSE_WIN", "stop"},   // closing the video window stops the clip, the engine goes on
    {"SPACE", "script-message sequora-key play-pause"},
    {"RIGHT", "script-message sequora-key forward"},
    {"LEFT", "script-message sequora-key back"},
    {"f", "cycle fullscreen"},
    {"MBTN_LEFT_DBL", "cycle fullscreen"},
    {"ESC", "set fullscreen no"},
};

std::optional<TVideoKey> VideoKeyOf(const mpv_event_client_message& message)
{
    if (message.num_args != 2 || std::strcmp(message.args[0], "sequora-key") != 0)
        return std::nullopt;
    std::string_view key = message.args[1];
    if (key == "play-pause")
        return TVideoKey::PlayPause;
    if (key == "forward")
        return TVideoKey::Forward;
    if (key == "back")
        return TVideoKey::Back;
    return std::nullopt;
}

// The program's log is its standard error.
void Log(const std::string& line)
{
    std::fprintf(stderr, "sequora: %s\n", line.c_str());
}

void SetOption(mpv_handle* handle, const char* name, const char* value)
{
    int status = Mpv().set_option_string(handle, name, value);
    if (status >= 0)
        return;
    Log(std::string("the media engine refused the option ") + name + "=" + value + ": " +
        Mpv().error_string(status));
    throw EMCIDeviceError(ErrorText(status));
}

std::int64_t EntryOf(const mpv_node& result)
{
    if (result.format != MPV_FORMAT_NODE_MAP)
        return -1;
    const mpv_node_list& map = *result.u.list;
    for (int i = 0; i < map.num; ++i)
        if (std::strcmp(map.keys[i], "playlist_entry_id") == 0 &&
            map.values[i].format == MPV_FORMAT_INT64)
            return map.values[i].u.int64;
    return -1;
}

// The error a failed load ends with: the engine's own, or a file that turned out to be a
// playlist (refused, never followed).
int LoadError(const mpv_event_end_file& end)
{
    if (end.reason == MPV_END_FILE_REASON_ERROR && end.error < 0)
        return end.error;
    if (end.reason == MPV_END_FILE_REASON_REDIRECT)
        return MPV_ERROR_UNKNOWN_FORMAT;
    return MPV_ERROR_LOADING_FAILED;
}

// Engines let go, ending on a thread of their own; at most one at a time.
std::atomic<int> enginesEnding{0};
// Wakes the window thread's wait for the engine that is ending; shared with its thread.
std::shared_ptr<TWaitWaker>& EngineEndWaker()
{
    static auto waker = std::make_shared<TWaitWaker>();
    return waker;
}

// The engine's key handling reports every key and click that nothing is bound to; the video
// window binds only a few keys on purpose, so those reports are no warnings.
bool IsUnboundKeyReport(const mpv_event_log_message& message)
{
    return std::strcmp(message.prefix, "input") == 0 &&
           std::strncmp(message.text, "No key binding found for key", 28) == 0;
}

} // namespace

void MpvDevice::HandleCloser::operator()(mpv_handle* h) const
{
    // The wakeup callback goes first, so nothing posts to a device that is going away.
    Mpv().set_wakeup_callback(h, nullptr, nullptr);
    Mpv().terminate_destroy(h);
}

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

// An engine in use may take its time to end (a file that does not answer, a sound server that
// is stuck): it ends on the retiring thread, like one let go at an open.
MpvDevice::~MpvDevice()
{
    RetireHandle();
    // The engine's own window lies inside the video window, and the engine unmaps it as it
    // ends: should the video window go first, the engine's display connection fails on a window
    // that is gone, and Xlib ends the whole program there. So while an engine is ending, the
    // video window stays (hidden) for the rest of the program, whose end either waits for the
    // engines or ends the process without closing its display.
    if (videoWindow && enginesEnding > 0) {
        videoWindow->hide();
        [[maybe_unused]] VideoWindow* keptForTheEngine = videoWindow.release();
    }
}

// The engine makes and ends threads for every clip and every video window. With one malloc
// arena per thread, the memory they free stays scattered over many arenas and the program grows
// clip after clip (most where clips fail between good ones); a few arenas keep it flat.
static void BoundEngineArenas()
{
    static const bool bounded = [] { return mallopt(M_ARENA_MAX, kEngineArenas) == 1; }();
    (void)bounded;
}

void MpvDevice::EnsureHandle()
{
    if (handle)
        return;
    BoundEngineArenas();
    Handle created(Mpv().create());
    if (!created)
        throw EMCIDeviceError(ErrorText(MPV_ERROR_NOMEM));
    for (const auto& option : kOptions)
        SetOption(created.get(), option[0], option[1]);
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
    // Tests and headless runs choose the sound output (ao=null); the program uses the
    // engine's default.
    if (const char* ao = std::getenv("SEQUORA_MPV_AO"))
        SetOption(created.get(), "ao", ao);
    int status = Mpv().initialize(created.get());
    if (status < 0)
        throw EMCIDeviceError(ErrorText(status));
    // A failed output or a fallback shows in the program's log.
    Mpv().request_log_messages(created.get(), "warn");
    Mpv().observe_property(created.get(), 0, "time-pos", MPV_FORMAT_DOUBLE);
    Mpv().observe_property(created.get(), 0, "eof-reached", MPV_FORMAT_FLAG);
    Mpv().observe_property(created.get(), 0, "pause", MPV_FORMAT_FLAG);
    if (videoWindow)
        videoWindow->WatchEngine(created.get());
    Mpv().hook_add(created.get(), 0, "on_load", 0);
    for (const auto& binding : kKeyBindings) {
        const char* keybind[] = {"keybind", binding[0], binding[1], nullptr};
        Mpv().command(created.get(), keybind);
    }
    handle = std::move(created);
    Mpv().set_wakeup_callback(handle.get(), &MpvDevice::Wakeup, this);
    currentEntry = -1;
}

// An engine stuck on a file is let go: it ends on a thread of its own, whenever it is done,
// and the next open makes a new one.
void MpvDevice::RetireHandle()
{
    ForgetClip();
    load.reset();
    prepared.reset();
    heldHook.reset();
    if (!handle)
        return;
    mpv_handle* ending = handle.release();
    Mpv().set_wakeup_callback(ending, nullptr, nullptr);
    if (videoWindow)
        videoWindow->EngineGone();
    ++enginesEnding;
    try {
        StartHelperThread([ending, waker = EngineEndWaker()] {
            Mpv().terminate_destroy(ending);
            --enginesEnding;
            waker->Wake();
        });
    } catch (const std::system_error&) {
        Mpv().terminate_destroy(ending);   // no thread to spare: it ends here
        --enginesEnding;
    }
}

int MpvDevice::EnginesEnding()
{
    return enginesEnding;
}

bool MpvDevice::HelpersEnded(int timeoutMs)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(timeoutMs);
    while (enginesEnding > 0 && steady_clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(10));
    return enginesEnding == 0 && FileProbe::Running() == 0;
}

// A new engine is made only once the one let go before has ended, so that no two hold their
// memory at once.
void MpvDevice::WaitForEndingEngine(const std::string& fileName, int timeoutMs)
{
    if (enginesEnding == 0)
        return;
    auto waker = EngineEndWaker();
    if (!waker->WaitUntil([] { return enginesEnding == 0; }, std::max(timeoutMs, 0)))
        throw OpenError(fileName, "the media engine is still ending the previous file");
}

void MpvDevice::ForgetClip()
{
    loaded = false;
    running = false;
    atEnd = false;
    positionMs = lengthMs = 0;
    hasVideo = false;
    clipEntry = -1;
    clipPath.clear();
    movedOn = false;
    StopEndWatch();
}

void MpvDevice::StopEndWatch()
{
    endGrace.stop();
    standingStill.stop();
}

void MpvDevice::LoseClip()
{
    prepared.reset();   // the engine has stopped: its play list is gone
    ForgetClip();
    if (listener)
        listener->ClipLost();
}

// Called on the engine's thread: it only asks the window thread to drain the events.
void MpvDevice::Wakeup(void* self)
{
    auto* device = static_cast<MpvDevice*>(self);
    if (!device->drainPosted.exchange(true))
        QMetaObject::invokeMethod(device, [device] { device->Drain(); }, Qt::QueuedConnection);
}

void MpvDevice::Drain()
{
    drainPosted = false;
    while (handle) {
        mpv_event* event = Mpv().wait_event(handle.get(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        HandleEvent(*event);
    }
    AppendPrepared();
    if (waitCheck)
        waitCheck();
}

void MpvDevice::HandleEvent(const mpv_event& event)
{
    if (videoWindow && videoWindow->TakeEvent(event))
        return;
    switch (event.event_id) {
    case MPV_EVENT_COMMAND_REPLY:
    case MPV_EVENT_GET_PROPERTY_REPLY:
    case MPV_EVENT_SET_PROPERTY_REPLY:
        HandleReply(event);
        break;
    case MPV_EVENT_PROPERTY_CHANGE:
        HandleProperty(event);
        break;
    case MPV_EVENT_START_FILE:
        currentEntry = static_cast<mpv_event_start_file*>(event.data)->playlist_entry_id;
        break;
    case MPV_EVENT_FILE_LOADED:
        if (load && load->entry >= 0 && load->entry == currentEntry && !load->loaded) {
            load->loaded = true;
            Mpv().get_property_async(handle.get(), load->reply + 1, "duration", MPV_FORMAT_DOUBLE);
            Mpv().get_property_async(handle.get(), load->reply + 2, "vid", MPV_FORMAT_STRING);
        }
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        if (load && load->loaded)
            load->started = true;
        if (seekReply == 0)
            seekDone = true;
        break;
    case MPV_EVENT_END_FILE:
        HandleEndFile(event);
        break;
    case MPV_EVENT_LOG_MESSAGE:
        HandleLogMessage(event);
        break;
    case MPV_EVENT_HOOK: {
        // Every load passes the hook; only the prepared entry, reached by the engine on its
        // own at the end of the clip, waits there for the player.
        const auto& hook = *static_cast<mpv_event_hook*>(event.data);
        if (movedOn && !heldHook && prepared && currentEntry == prepared->entry)
            heldHook = hook.id;
        else
            Mpv().hook_continue(handle.get(), hook.id);
        break;
    }
    case MPV_EVENT_CLIENT_MESSAGE:
        if (auto key = VideoKeyOf(*static_cast<mpv_event_client_message*>(event.data)); key && listener)
            listener->VideoKeyPressed(*key);
        break;
    case MPV_EVENT_SHUTDOWN: {
        // The engine is ending (its window told it to quit): drop it; the next open makes
        // a new one.
        bool hadClip = loaded;
        if (load)
            load->error = MPV_ERROR_LOADING_FAILED;
        prepared.reset();
        heldHook.reset();
        handle.reset();
        if (videoWindow)
            videoWindow->EngineGone();
        ForgetClip();
        if (hadClip && listener)
            listener->ClipLost();
        break;
    }
    default:
        break;
    }
}

// Every asynchronous request carries the number it was sent with; a load takes three in a
// row (the load, its length and its video track).
void MpvDevice::HandleReply(const mpv_event& event)
{
    const std::uint64_t reply = event.reply_userdata;
    if (reply == 0)
        return;
    if (reply == pauseReply)
        pauseSettled = true;
    if (prepared && reply == prepared->reply) {
        if (event.error < 0)
            prepared.reset();
        else
            prepared->entry = EntryOf(static_cast<mpv_event_command*>(event.data)->result);
    }
    if (reply == seekReply) {
        seekReply = 0;   // the seek is under way; its restart follows
        if (event.error < 0)
            seekDone = true;
    }
    if (!load)
        return;
    if (reply == load->reply) {
        if (event.error < 0)
            load->error = event.error;
        else
            load->entry = EntryOf(static_cast<mpv_event_command*>(event.data)->result);
    } else if (reply == load->reply + 1) {
        const auto& property = *static_cast<mpv_event_property*>(event.data);
        load->haveLength = true;
        if (event.error >= 0 && property.format == MPV_FORMAT_DOUBLE)
            load->seconds = *static_cast<double*>(property.data);
    } else if (reply == load->reply + 2) {
        const auto& property = *static_cast<mpv_event_property*>(event.data);
        load->haveVideo = true;
        load->video = event.error >= 0 && property.format == MPV_FORMAT_STRING &&
                      std::strcmp(*static_cast<char**>(property.data), "no") != 0;
    }
}

void MpvDevice::HandleProperty(const mpv_event& event)
{
    const auto& property = *static_cast<mpv_event_property*>(event.data);
    std::string_view name = property.name;
    const bool flag = property.format == MPV_FORMAT_FLAG && *static_cast<int*>(property.data);
    if (name == "eof-reached" && load && load->loaded && flag)
        load->started = true;   // a clip with nothing to show stands at its end at once
    if (!loaded || load || movedOn)
        return;
    if (name == "time-pos") {
        if (property.format == MPV_FORMAT_DOUBLE)
            positionMs = ToMs(*static_cast<double*>(property.data));
        if (running)
            standingStill.start();
    } else if (name == "eof-reached") {
        atEnd = flag;
        if (flag && running && !endGrace.isActive())
            endGrace.start(kEndGraceMs);
        if (flag)
            seekDone = true;
    } else if (name == "pause") {
        // The engine pauses by itself at the end of the clip once the last sound is out.
        if (flag && running && pauseSettled)
            ReachEnd();
    }
}

void MpvDevice::HandleEndFile(const mpv_event& event)
{
    const auto& end = *static_cast<mpv_event_end_file*>(event.data);
    if (load && end.playlist_entry_id == load->entry) {
        load->error = LoadError(end);
    } else if (loaded && end.playlist_entry_id == clipEntry) {
        if (end.reason == MPV_END_FILE_REASON_EOF && prepared && prepared->entry >= 0)
            MoveOnToPrepared();
        else
            LoseClip();
    }
}

void MpvDevice::HandleLogMessage(const mpv_event& event)
{
    const auto& message = *static_cast<mpv_event_log_message*>(event.data);
    if (IsUnboundKeyReport(message))
        return;
    std::string text = message.text;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    Log(std::string("media engine ") + message.level + ": [" + message.prefix + "] " + text);
}

void MpvDevice::ReachEnd()
{
    StopEndWatch();
    if (!running)
        return;
    running = false;
    atEnd = true;
    if (listener)
        listener->ClipEnded();
}

std::uint64_t MpvDevice::NextReply()
{
    replies += 4;   // room for a load's three requests
    return replies;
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

void MpvDevice::StartLoad(const std::string& url)
{
    // Assigned rather than emplaced: clang 14 does not take a nested type with member
    // initializers as default-constructible in optional's emplace.
    load = Load{};
    load->reply = NextReply();
    SetPause(true);
    SendAsync(load->reply, {"loadfile", url.c_str(), "replace"});
}

// The new clip replaces the open one in the same engine, so its video window and sound
// stream carry over from clip to clip. The file's first bytes are read before the engine sees
// it, so that a file that does not answer never holds up an engine.
void MpvDevice::Open(const std::string& fileName)
{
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
    StartLoad(EntryPolicy::FileUrl(*path));
    ReleaseHeldEntry();   // the engine drops the entry it waited at for the new one
    FinishLoad(fileName, *path, left());
}

// The engine already stands at the file, read ahead and waiting at its load hook: it goes on
// loading it with the sound stream still playing the end of the clip before.
void MpvDevice::OpenPrepared()
{
    const Prepared next = *prepared;
    prepared.reset();
    ForgetClip();
    QElapsedTimer clock;
    clock.start();
    load = Load{};
    load->reply = NextReply();   // no command to answer; the length and video requests follow it
    load->entry = next.entry;
    ReleaseHeldEntry();
    trimDue = true;
    bool started = false;
    try {
        started = WaitUntil([this] { return load->Done(); }, kPreparedStartMs);
    } catch (const EAbort&) {
        RetireHandle();
        throw;
    }
    if (!started) {
        // Now and then the engine never starts a file it read ahead (one cut off mid-stream):
        // it is loaded afresh, as any other open.
        Log(next.path + " did not start from its preparation; it is loaded again");
        StartLoad(EntryPolicy::FileUrl(next.path));
    }
    FinishLoad(next.fileName, next.path, openTimeoutMs - static_cast<int>(clock.elapsed()));
}

std::string MpvDevice::TooLong() const
{
    return "took longer than " + std::to_string(openTimeoutMs / 1000) + " s to open";
}

// Waits for the load under way and takes the clip it loaded, or throws the open error.
void MpvDevice::FinishLoad(const std::string& fileName, const std::string& path, int timeLeftMs)
{
    bool finished = false;
    try {
        finished = WaitUntil([this] { return load->Done(); }, timeLeftMs);
    } catch (const EAbort&) {
        RetireHandle();   // the program is ending: it must not wait for this load either
        throw;
    }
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
    lengthMs = ToMs(result.seconds);
    hasVideo = result.video;
    atEnd = lengthMs == 0;
    loaded = true;
}

// The next file's first read starts now; the engine is given the file once it has returned
// (see AppendPrepared). Only a local file is prepared, the one the open would take.
void MpvDevice::Prepare(const std::string& fileName)
{
    // As at any other open, what the engine freed with the clip before goes back to the
    // system: here, once the clip taken from the preparation plays, so that its sound never
    // waits for it.
    if (std::exchange(trimDue, false))
        malloc_trim(0);
    if (movedOn || (prepared && prepared->fileName == fileName))
        return;
    DropPrepared();
    if (fileName.empty() || !loaded || !handle)
        return;
    std::optional<std::string> path = EntryPolicy::LocalPath(fileName);
    if (!path)
        return;
    prepared = Prepared{fileName, *path, FileProbe::Start(*path)};
}

// Looked at whenever the engine has said something: a prepared file whose first read has
// returned is appended to the engine's play list, or dropped if it cannot be read (its open
// then fails as any other).
void MpvDevice::AppendPrepared()
{
    if (!prepared || !prepared->probe || !prepared->probe->Done() || !loaded || load || !handle)
        return;
    const FileProbe::Outcome outcome = prepared->probe->Wait(0);
    prepared->probe.reset();
    if (outcome.kind != FileProbe::Outcome::Readable) {
        prepared.reset();
        return;
    }
    const std::string url = EntryPolicy::FileUrl(prepared->path);
    prepared->reply = NextReply();
    SendAsync(prepared->reply, {"loadfile", url.c_str(), "append"});
}

// The engine's play list keeps the open clip alone again.
void MpvDevice::DropPrepared()
{
    if (!prepared)
        return;
    if (handle && prepared->reply != 0 && !movedOn)
        SendAsync(0, {"playlist-clear"});
    prepared.reset();
}

// The clip's data ended and the engine went on to the prepared entry: as far as the player
// goes, the clip stands at its end.
void MpvDevice::MoveOnToPrepared()
{
    movedOn = true;
    seekDone = true;
    atEnd = true;
    positionMs = lengthMs;
    ReachEnd();
}

void MpvDevice::ReleaseHeldEntry()
{
    if (heldHook && handle)
        Mpv().hook_continue(handle.get(), *heldHook);
    heldHook.reset();
}

// The engine went on to the prepared entry, but the player moves the clip instead of opening
// that entry: the clip is loaded again, where the move then takes it.
void MpvDevice::RestoreClip()
{
    const std::string path = clipPath;
    prepared.reset();
    movedOn = false;
    StartLoad(EntryPolicy::FileUrl(path));
    ReleaseHeldEntry();
    bool finished = false;
    try {
        finished = WaitUntil([this] { return load->Done(); }, openTimeoutMs);
    } catch (const EAbort&) {
        RetireHandle();
        throw;
    }
    const std::optional<Load> result = load;
    load.reset();
    if (!finished || result->error < 0) {
        LoseClip();
        return;
    }
    clipEntry = result->entry;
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
    if (atEnd) {
        // Nothing is left to play: the end is reported as if it had just been reached.
        QMetaObject::invokeMethod(this, [this] {
            if (running && atEnd)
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
    atEnd = ms >= lengthMs;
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
