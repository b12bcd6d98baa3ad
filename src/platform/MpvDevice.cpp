#include "platform/MpvDevice.h"

#include "platform/Exceptions.h"

#include <mpv/client.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace {

// Waits longer than this mean the engine is stuck; the command is given up.
constexpr int kOpenTimeoutMs = 15000;
constexpr int kCommandTimeoutMs = 5000;

const char* const kUnknownError = "Unknown error code";

int ToMs(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    return static_cast<int>(std::lround(seconds * 1000.0));
}

std::string ErrorText(int code)
{
    if (code >= 0)
        return kUnknownError;
    return mpv_error_string(code);
}

bool IsRegularFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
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
    {"input-vo-keyboard", "no"},
    {"input-terminal", "no"},
    {"terminal", "no"},
    // Playback: a clip stands at its last frame when it ends, and starts held.
    {"idle", "yes"},
    {"keep-open", "yes"},
    {"pause", "yes"},
    {"hr-seek", "yes"},
    {"force-window", "no"},
    {"image-display-duration", "0"},
    // The video window's title: the clip's file name (expanded by the engine, never from
    // the entry's text, so a "$" in a name stays a "$").
    {"title", "${filename}"},
};

} // namespace

void MpvDevice::HandleCloser::operator()(mpv_handle* h) const
{
    // The wakeup callback goes first, so nothing posts to a device that is going away.
    mpv_set_wakeup_callback(h, nullptr, nullptr);
    mpv_terminate_destroy(h);
}

MpvDevice::MpvDevice() = default;

MpvDevice::~MpvDevice() = default;

std::optional<std::string> MpvDevice::LocalPath(const std::string& entry)
{
    static const std::regex kUrl("^[A-Za-z][A-Za-z0-9+.-]*://");
    if (entry.empty() || std::regex_search(entry, kUrl))
        return std::nullopt;
    if (entry.front() == '/')
        return entry;
    std::string directory = QFile::encodeName(QDir::currentPath()).toStdString();
    if (directory.empty() || directory.back() != '/')
        directory += '/';
    return directory + entry;
}

std::string MpvDevice::FileUrl(const std::string& absolutePath)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : absolutePath) {
        bool plain = std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain && c < 0x80) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

void MpvDevice::EnsureHandle()
{
    if (handle)
        return;
    Handle created(mpv_create());
    if (!created)
        throw EMCIDeviceError(ErrorText(MPV_ERROR_NOMEM));
    for (const auto& option : kOptions)
        mpv_set_option_string(created.get(), option[0], option[1]);
    // Tests and headless runs choose the outputs (vo=null, ao=null); the program uses the
    // engine's defaults.
    if (const char* vo = std::getenv("SEQUORA_MPV_VO"))
        mpv_set_option_string(created.get(), "vo", vo);
    if (const char* ao = std::getenv("SEQUORA_MPV_AO"))
        mpv_set_option_string(created.get(), "ao", ao);
    int status = mpv_initialize(created.get());
    if (status < 0)
        throw EMCIDeviceError(ErrorText(status));
    mpv_observe_property(created.get(), 0, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(created.get(), 0, "eof-reached", MPV_FORMAT_FLAG);
    // Closing the video window stops the clip instead of ending the engine.
    const char* closeStops[] = {"keybind", "CLOSE_WIN", "stop", nullptr};
    mpv_command(created.get(), closeStops);
    handle = std::move(created);
    mpv_set_wakeup_callback(handle.get(), &MpvDevice::Wakeup, this);
}

void MpvDevice::DropHandle()
{
    handle.reset();
    ForgetClip();
}

void MpvDevice::ForgetClip()
{
    loaded = false;
    running = false;
    atEnd = false;
    positionMs = lengthMs = 0;
    hasVideo = false;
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
        mpv_event* event = mpv_wait_event(handle.get(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        HandleEvent(*event);
    }
}

void MpvDevice::HandleEvent(const mpv_event& event)
{
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto& property = *static_cast<mpv_event_property*>(event.data);
        std::string_view name = property.name;
        if (name == "time-pos") {
            if (property.format == MPV_FORMAT_DOUBLE)
                positionMs = ToMs(*static_cast<double*>(property.data));
        } else if (name == "eof-reached") {
            bool eof = property.format == MPV_FORMAT_FLAG && *static_cast<int*>(property.data);
            // The event may be older than the last seek; the engine's present state decides.
            atEnd = eof && loaded && ReadFlag("eof-reached");
            if (atEnd && running) {
                running = false;
                if (listener)
                    listener->ClipEnded();
            }
        }
        break;
    }
    case MPV_EVENT_END_FILE:
        if (!inOwnCommand && loaded)
            LoseClip();
        break;
    case MPV_EVENT_SHUTDOWN: {
        // The engine is ending (its window told it to quit): drop it; the next open makes
        // a new one.
        bool hadClip = loaded;
        DropHandle();
        if (hadClip && listener)
            listener->ClipLost();
        break;
    }
    default:
        break;
    }
}

void MpvDevice::LoseClip()
{
    ForgetClip();
    if (listener)
        listener->ClipLost();
}

void MpvDevice::Open(const std::string& fileName)
{
    Close();
    std::optional<std::string> path = LocalPath(fileName);
    if (!path || !IsRegularFile(*path))
        throw EMCIDeviceError(ErrorText(MPV_ERROR_LOADING_FAILED));
    EnsureHandle();
    LoadOrThrow(FileUrl(*path));
    lengthMs = ToMs(ReadDouble("duration", 0));
    char* video = mpv_get_property_string(handle.get(), "vid");
    hasVideo = video && std::string(video) != "no";
    mpv_free(video);
    positionMs = 0;
    atEnd = false;
    running = false;
    loaded = true;
}

// Loads the file and waits until it is loaded or has failed.
void MpvDevice::LoadOrThrow(const std::string& url)
{
    SetPause(true);
    const char* load[] = {"loadfile", url.c_str(), "replace", nullptr};
    inOwnCommand = true;
    int status = mpv_command(handle.get(), load);
    QDeadlineTimer deadline(kOpenTimeoutMs);
    int error = 0;
    bool done = status < 0;
    bool ok = false;
    bool started = false;   // file ends before our file starts belong to an older one
    while (!done && handle && !deadline.hasExpired()) {
        mpv_event* event = mpv_wait_event(handle.get(), 0.1);
        if (event->event_id == MPV_EVENT_START_FILE) {
            started = true;
        } else if (event->event_id == MPV_EVENT_FILE_LOADED) {
            done = ok = true;
        } else if (event->event_id == MPV_EVENT_END_FILE && started) {
            const auto& end = *static_cast<mpv_event_end_file*>(event->data);
            // A file that turns out to be a playlist is refused, never followed.
            error = end.reason == MPV_END_FILE_REASON_ERROR      ? end.error
                    : end.reason == MPV_END_FILE_REASON_REDIRECT ? MPV_ERROR_UNKNOWN_FORMAT
                                                                 : 0;
            done = true;
        } else {
            HandleEvent(*event);
        }
    }
    if (ok) {
        // Loaded; the first frame is ready once the engine restarts playback.
        loaded = true;
        WaitFor(MPV_EVENT_PLAYBACK_RESTART);
    }
    else if (handle)
        StopAndWaitIdle();
    inOwnCommand = false;
    if (!ok)
        throw EMCIDeviceError(ErrorText(status < 0 ? status : error));
}

void MpvDevice::StopAndWaitIdle()
{
    bool own = inOwnCommand;
    inOwnCommand = true;
    const char* stop[] = {"stop", nullptr};
    mpv_command(handle.get(), stop);
    QDeadlineTimer deadline(kCommandTimeoutMs);
    while (handle && !deadline.hasExpired() && !ReadFlag("idle-active"))
        HandleEvent(*mpv_wait_event(handle.get(), 0.01));
    Drain();   // the end of the file may still wait in the queue
    inOwnCommand = own;
}

void MpvDevice::Close()
{
    if (!loaded)
        return;
    if (handle)
        StopAndWaitIdle();
    ForgetClip();
}

void MpvDevice::SetPause(bool value)
{
    int flag = value ? 1 : 0;
    mpv_set_property(handle.get(), "pause", MPV_FORMAT_FLAG, &flag);
}

void MpvDevice::Play()
{
    if (!loaded)
        return;
    running = true;
    if (atEnd) {
        // Nothing is left to play: the end is reported as if it had just been reached.
        QMetaObject::invokeMethod(this, [this] {
            if (running && atEnd) {
                running = false;
                if (listener)
                    listener->ClipEnded();
            }
        }, Qt::QueuedConnection);
        return;
    }
    int flag = 0;
    mpv_set_property_async(handle.get(), 0, "pause", MPV_FORMAT_FLAG, &flag);
}

void MpvDevice::Pause()
{
    if (!loaded)
        return;
    running = false;
    SetPause(true);
    RefreshPosition();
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
    if (!loaded)
        return;
    running = false;
    SetPause(true);
    Drain();   // so that only this seek's events are waited for
    if (!loaded)
        return;
    // Written without the locale: the engine reads a full stop as the decimal point.
    char seconds[32] = {};
    std::to_chars(seconds, seconds + sizeof seconds - 1, ms / 1000.0, std::chars_format::fixed, 3);
    const char* seek[] = {"seek", seconds, "absolute+exact", nullptr};
    atEnd = false;   // until the engine says the new place is the end
    if (mpv_command(handle.get(), seek) >= 0)
        WaitFor(MPV_EVENT_PLAYBACK_RESTART);
    RefreshPosition();
}

// Waits for the event, or for the clip to stand at its end, where the engine may have
// nothing more to show; every other event is handled as usual meanwhile.
void MpvDevice::WaitFor(int eventId)
{
    QDeadlineTimer deadline(kCommandTimeoutMs);
    while (handle && !deadline.hasExpired()) {
        mpv_event* event = mpv_wait_event(handle.get(), 0.1);
        if (event->event_id == eventId)
            return;
        HandleEvent(*event);
        if (atEnd)
            return;
    }
}

void MpvDevice::RefreshPosition()
{
    if (!handle)
        return;
    positionMs = ToMs(ReadDouble("time-pos", positionMs / 1000.0));
    atEnd = ReadFlag("eof-reached");
}

bool MpvDevice::ReadFlag(const char* name)
{
    int flag = 0;
    return handle && mpv_get_property(handle.get(), name, MPV_FORMAT_FLAG, &flag) >= 0 && flag;
}

double MpvDevice::ReadDouble(const char* name, double fallback)
{
    double value = 0;
    if (!handle || mpv_get_property(handle.get(), name, MPV_FORMAT_DOUBLE, &value) < 0)
        return fallback;
    return value;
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
    std::vector<const char*> command(args);
    command.push_back(nullptr);
    return mpv_command(handle.get(), command.data()) >= 0;
}
