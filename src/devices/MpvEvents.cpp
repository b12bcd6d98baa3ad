// The media device's part of the engine's events: the load's, the open clip's, and the entry
// read ahead's.
#include "devices/MpvDevice.h"

#include "devices/MpvDeviceParts.h"

#include <string_view>

using namespace mpvdevice;

// After every drain of the engine's events: the entry read ahead goes to the engine once its
// first read has returned, the video window learns whether a clip is in hand, and the wait
// under way looks whether it is done.
void MpvDevice::Drained()
{
    if (loaded && !load && engine.Running())
        readAhead.Append(engine);
    TellWindowOfClip();
    if (waitCheck)
        waitCheck();
}

void MpvDevice::HandleEvent(const mpv_event& event)
{
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE:
        HandleProperty(event);
        break;
    case MPV_EVENT_START_FILE:
        currentEntry = static_cast<mpv_event_start_file*>(event.data)->playlist_entry_id;
        engineLengthMs = 0;
        break;
    case MPV_EVENT_FILE_LOADED:
        if (load)
            load->FileLoaded(engine, currentEntry);
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        HandlePlaybackRestart();
        break;
    case MPV_EVENT_END_FILE:
        HandleEndFile(event);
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

void MpvDevice::HandleReply(const MpvEngine::Waiter& waiter, const mpv_event& event)
{
    switch (waiter.what) {
    case MpvEngine::Awaited::Append:
        readAhead.Appended(waiter.load, event);
        break;
    case MpvEngine::Awaited::Seek:
        if (waiter.load == seeks) {
            seekAnswered = true;   // the seek is under way; its restart follows
            if (event.error < 0)
                seekDone = true;
        }
        break;
    default:
        if (load && waiter.load == loads)
            load->Answered(waiter.what, event);
        break;
    }
}

void MpvDevice::HandlePlaybackRestart()
{
    if (load)
        load->Restarted(engine);
    if (seekAnswered)
        seekDone = true;
}

// Every load passes the hook; only the entry read ahead, reached by the engine on its own at
// the end of the clip, waits there for the player.
void MpvDevice::HandleHook(const mpv_event_hook& hook)
{
    if (!readAhead.Hold(hook.id, currentEntry))
        engine.ContinueHook(hook.id);
}

// The engine is ending (its window told it to quit): it is dropped, and the next open makes a
// new one.
void MpvDevice::HandleShutdown()
{
    const bool hadClip = loaded;
    if (load)
        load->Fail(MPV_ERROR_LOADING_FAILED);
    readAhead.Forget();
    readAhead.ForgetHold();
    engine.End();
    ForgetClip();
    if (hadClip && listener)
        listener->ClipLost({});
}

void MpvDevice::HandleProperty(const mpv_event& event)
{
    const auto& property = *static_cast<mpv_event_property*>(event.data);
    std::string_view name = property.name;
    const bool flag = property.format == MPV_FORMAT_FLAG && *static_cast<int*>(property.data);
    if (name == "eof-reached" && load && flag)
        load->StoodAtEnd(engine);
    if (name == "duration")
        engineLengthMs = property.format == MPV_FORMAT_DOUBLE ? ToMs(*static_cast<double*>(property.data)) : 0;
    if (!loaded || load || readAhead.MovedOn())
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
        if (flag && running && engine.PauseSettled())
            ReachEnd();
    }
}

void MpvDevice::HandleEndFile(const mpv_event& event)
{
    const auto& end = *static_cast<mpv_event_end_file*>(event.data);
    if (load && load->Ended(end))
        return;
    if (loaded && end.playlist_entry_id == clipEntry) {
        if (end.reason == MPV_END_FILE_REASON_EOF && readAhead.AppendedAsEntry())
            MoveOnToReadAhead();
        else if (end.reason == MPV_END_FILE_REASON_ERROR && end.error < 0 && positionMs == 0)
            LoseClip(OpenError(clipFileName, ErrorText(end.error)).what());
        else
            LoseClip();
    }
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
