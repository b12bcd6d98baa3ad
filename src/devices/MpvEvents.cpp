// The media device's events: the engine's wakeup, drained on the window thread, and each
// event's handling.
#include "devices/MpvDevice.h"

#include "devices/MpvDeviceParts.h"
#include "devices/VideoWindow.h"
#include "media/EntryPolicy.h"

#include <cstring>

using namespace mpvdevice;

namespace {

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

// Whether a reply to a track's property ("vid", "aid") names a track being played.
bool NamesTrack(const mpv_event& event)
{
    const auto& property = *static_cast<mpv_event_property*>(event.data);
    return event.error >= 0 && property.format == MPV_FORMAT_STRING &&
           std::strcmp(*static_cast<char**>(property.data), "no") != 0;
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

// The engine's key handling reports every key and click that nothing is bound to; the video
// window binds only a few keys on purpose, so those reports are no warnings.
bool IsUnboundKeyReport(const mpv_event_log_message& message)
{
    return std::strcmp(message.prefix, "input") == 0 &&
           std::strncmp(message.text, "No key binding found for key", 28) == 0;
}

} // namespace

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
    TellWindowOfClip();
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
        engineLengthMs = 0;
        DropViewableFilter();
        break;
    case MPV_EVENT_FILE_LOADED:
        HandleFileLoaded();
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        HandlePlaybackRestart();
        break;
    case MPV_EVENT_END_FILE:
        HandleEndFile(event);
        break;
    case MPV_EVENT_LOG_MESSAGE:
        HandleLogMessage(event);
        break;
    case MPV_EVENT_HOOK:
        HandleHook(*static_cast<mpv_event_hook*>(event.data));
        break;
    case MPV_EVENT_CLIENT_MESSAGE:
        if (auto key = VideoKeyOf(*static_cast<mpv_event_client_message*>(event.data)); key && listener)
            listener->VideoKeyPressed(*key);
        break;
    case MPV_EVENT_SHUTDOWN:
        HandleShutdown();
        break;
    default:
        break;
    }
}

void MpvDevice::HandleFileLoaded()
{
    if (!load || load->entry < 0 || load->entry != currentEntry || load->loaded)
        return;
    load->loaded = true;
    // The subtitles beside the clip, the first one shown; before the length is asked for, so
    // that they are in place by the time the load is done.
    for (std::size_t i = 0; i < load->subtitles.size(); ++i) {
        const std::string url = EntryPolicy::FileUrl(load->subtitles[i]);
        SendAsync(0, {"sub-add", url.c_str(), i == 0 ? "select" : "auto"});
    }
    load->lengthReply = NextReply();
    load->pictureReply = NextReply();
    Mpv().get_property_async(handle.get(), load->lengthReply, "duration", MPV_FORMAT_DOUBLE);
    Mpv().get_property_async(handle.get(), load->pictureReply, "current-tracks/video/image", MPV_FORMAT_FLAG);
}

void MpvDevice::HandlePlaybackRestart()
{
    if (load && load->loaded)
        StartClipOfLoad();
    if (seekReply == 0)
        seekDone = true;
}

// The tracks the clip plays are known once it has started: the engine drops a track whose
// output it cannot set up (a sound of a rate no output takes, a picture no video output can
// show) before that. A clip left with neither ends in an error soon after, which may come
// only after the open: it fails the open instead.
void MpvDevice::StartClipOfLoad()
{
    if (load->started)
        return;
    load->started = true;
    load->videoReply = NextReply();
    load->soundReply = NextReply();
    Mpv().get_property_async(handle.get(), load->videoReply, "vid", MPV_FORMAT_STRING);
    Mpv().get_property_async(handle.get(), load->soundReply, "aid", MPV_FORMAT_STRING);
}

void MpvDevice::CheckSomethingToPlay()
{
    if (load->haveVideo && load->haveSound && !load->video && !load->sound && load->error == 0)
        load->error = MPV_ERROR_NOTHING_TO_PLAY;
}

// Every load passes the hook; only the prepared entry, reached by the engine on its own at
// the end of the clip, waits there for the player.
void MpvDevice::HandleHook(const mpv_event_hook& hook)
{
    if (movedOn && !heldHook && prepared && currentEntry == prepared->entry)
        heldHook = hook.id;
    else
        Mpv().hook_continue(handle.get(), hook.id);
}

// The engine is ending (its window told it to quit): it is dropped, and the next open makes a
// new one.
void MpvDevice::HandleShutdown()
{
    const bool hadClip = loaded;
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
}

// Every asynchronous request carries the number it was sent with.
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
    } else if (reply == load->lengthReply) {
        const auto& property = *static_cast<mpv_event_property*>(event.data);
        load->haveLength = true;
        load->lengthKnown = event.error >= 0 && property.format == MPV_FORMAT_DOUBLE;
        if (load->lengthKnown)
            load->seconds = *static_cast<double*>(property.data);
    } else if (reply == load->videoReply) {
        load->haveVideo = true;
        load->video = NamesTrack(event);
        CheckSomethingToPlay();
    } else if (reply == load->soundReply) {
        load->haveSound = true;
        load->sound = NamesTrack(event);
        CheckSomethingToPlay();
    } else if (reply == load->pictureReply) {
        const auto& property = *static_cast<mpv_event_property*>(event.data);
        load->havePicture = true;
        load->picture = event.error >= 0 && property.format == MPV_FORMAT_FLAG && *static_cast<int*>(property.data);
    }
}

void MpvDevice::HandleProperty(const mpv_event& event)
{
    const auto& property = *static_cast<mpv_event_property*>(event.data);
    std::string_view name = property.name;
    const bool flag = property.format == MPV_FORMAT_FLAG && *static_cast<int*>(property.data);
    if (name == "eof-reached" && load && load->loaded && flag) {
        load->ended = true;   // a clip with nothing to show stands at its end at once
        StartClipOfLoad();
    }
    if (name == "video-params/gamma" || name == "video-params/primaries") {
        FollowPictureKind(name, property.format == MPV_FORMAT_STRING ? *static_cast<char**>(property.data) : "");
        return;
    }
    if (name == "current-ao") {
        soundOutputChosen = property.format == MPV_FORMAT_STRING && **static_cast<char**>(property.data);
        return;
    }
    if (name == "duration")
        engineLengthMs = property.format == MPV_FORMAT_DOUBLE ? ToMs(*static_cast<double*>(property.data)) : 0;
    if (!loaded || load || movedOn)
        return;
    if (name == "duration") {
        LearnLength(engineLengthMs);
        return;
    }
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
    if (IsUnboundKeyReport(message) || TellsOwnChoice(message))
        return;
    std::string text = message.text;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    Log(std::string("media engine ") + message.level + ": [" + message.prefix + "] " + text);
}

// Where the file gives no length, or a wrong one, the engine finds a better one as it reads
// the file (the time of the last packet it has read, up to the true end); the clip's length
// follows it. A file of known length keeps the length it opened with, as the engine's does not
// change for it.
void MpvDevice::LearnLength(int ms)
{
    if (ms <= 0 || ms == lengthMs)
        return;
    lengthMs = ms;
    if (listener)
        listener->LengthChanged();
}

// The decoded picture's kind (the engine reports it before the filters) decides the filter;
// an ordinary picture has none, so it costs nothing more than before.
void MpvDevice::FollowPictureKind(std::string_view name, const char* value)
{
    (name == "video-params/gamma" ? pictureGamma : picturePrimaries) = value;
    SetViewableFilter(ViewableFilter(pictureGamma, picturePrimaries));
}

void MpvDevice::SetViewableFilter(std::string wanted)
{
    if (wanted == viewableFilter || !handle)
        return;
    viewableFilter = std::move(wanted);
    const char* filter = viewableFilter.c_str();
    Mpv().set_property_async(handle.get(), 0, "vf", MPV_FORMAT_STRING, &filter);
}

// Each file starts without the filter (it could not take every picture the next file may
// have), until its own picture asks for it.
void MpvDevice::DropViewableFilter()
{
    pictureGamma.clear();
    picturePrimaries.clear();
    SetViewableFilter({});
}

bool MpvDevice::TellsOwnChoice(const mpv_event_log_message& message) const
{
    const std::string_view prefix = message.prefix;
    if (outputChosenHere && prefix == "vo/x11" &&
        std::string_view(message.text).starts_with("Warning: this legacy VO has bad performance"))
        return true;
    // While it looks for a sound output, the engine reports each one it passes over; when none
    // works at all it says so in a message of its own, which stays.
    return !soundOutputForced && !soundOutputChosen && prefix.starts_with("ao/");
}

void MpvDevice::ReachEnd()
{
    StopEndWatch();
    if (!running)
        return;
    running = false;
    // A clip that played past the length it was thought to have ends where it ended.
    if (positionMs > lengthMs)
        LearnLength(positionMs);
    atEnd = true;
    if (listener)
        listener->ClipEnded();
}
