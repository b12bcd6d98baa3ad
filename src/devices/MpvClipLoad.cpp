// A clip's load: the requests it sends and the answers it waits for.
#include "devices/MpvClipLoad.h"

#include "devices/MpvDeviceParts.h"
#include "media/EntryPolicy.h"

#include <cstring>
#include <utility>

namespace {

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

} // namespace

ClipLoad::ClipLoad(std::uint64_t s, std::vector<std::string> subtitles, std::int64_t e)
    : serial(s), entry(e)
{
    clip.subtitles = std::move(subtitles);
}

void ClipLoad::Request(MpvEngine& engine, const std::string& url)
{
    engine.Command(Asking(MpvEngine::Awaited::Load), {"loadfile", url.c_str(), "replace"});
}

bool ClipLoad::Done() const
{
    return error < 0 || (haveLength && havePicture && haveVideo && haveSound);
}

void ClipLoad::Fail(int code)
{
    if (error == 0)
        error = code;
}

void ClipLoad::FileLoaded(MpvEngine& engine, std::int64_t currentEntry)
{
    if (entry < 0 || entry != currentEntry || loaded)
        return;
    loaded = true;
    // The subtitles beside the clip, the first one shown; before the length is asked for, so
    // that they are in place by the time the load is done.
    for (std::size_t i = 0; i < clip.subtitles.size(); ++i) {
        const std::string url = EntryPolicy::FileUrl(clip.subtitles[i]);
        engine.Command({"sub-add", url.c_str(), i == 0 ? "select" : "auto"});
    }
    engine.GetProperty(Asking(MpvEngine::Awaited::Length), "duration", MPV_FORMAT_DOUBLE);
    engine.GetProperty(Asking(MpvEngine::Awaited::Picture), "current-tracks/video/image", MPV_FORMAT_FLAG);
}

void ClipLoad::Restarted(MpvEngine& engine)
{
    if (loaded)
        StartClip(engine);
}

// A clip with nothing to show stands at its end at once.
void ClipLoad::StoodAtEnd(MpvEngine& engine)
{
    if (!loaded)
        return;
    clip.endedAtOnce = true;
    StartClip(engine);
}

// The tracks the clip plays are known once it has started: the engine drops a track whose
// output it cannot set up (a sound of a rate no output takes, a picture no video output can
// show) before that. A clip left with neither ends in an error soon after, which may come
// only after the open: it fails the open instead.
void ClipLoad::StartClip(MpvEngine& engine)
{
    if (started)
        return;
    started = true;
    engine.GetProperty(Asking(MpvEngine::Awaited::Video), "vid", MPV_FORMAT_STRING);
    engine.GetProperty(Asking(MpvEngine::Awaited::Sound), "aid", MPV_FORMAT_STRING);
}

void ClipLoad::CheckSomethingToPlay()
{
    if (haveVideo && haveSound && !clip.video && !sound)
        Fail(MPV_ERROR_NOTHING_TO_PLAY);
}

bool ClipLoad::Ended(const mpv_event_end_file& end)
{
    if (end.playlist_entry_id != entry)
        return false;
    error = LoadError(end);
    return true;
}

void ClipLoad::Answered(MpvEngine::Awaited what, const mpv_event& reply)
{
    const auto* property = static_cast<mpv_event_property*>(reply.data);
    switch (what) {
    case MpvEngine::Awaited::Load:
        if (reply.error < 0)
            Fail(reply.error);
        else
            entry = mpvdevice::EntryOf(reply);
        break;
    case MpvEngine::Awaited::Length:
        haveLength = true;
        clip.lengthKnown = reply.error >= 0 && property->format == MPV_FORMAT_DOUBLE;
        if (clip.lengthKnown)
            clip.seconds = *static_cast<double*>(property->data);
        break;
    case MpvEngine::Awaited::Picture:
        havePicture = true;
        clip.picture = reply.error >= 0 && property->format == MPV_FORMAT_FLAG && *static_cast<int*>(property->data);
        break;
    case MpvEngine::Awaited::Video:
        haveVideo = true;
        clip.video = NamesTrack(reply);
        CheckSomethingToPlay();
        break;
    case MpvEngine::Awaited::Sound:
        haveSound = true;
        sound = NamesTrack(reply);
        CheckSomethingToPlay();
        break;
    default:
        break;
    }
}
