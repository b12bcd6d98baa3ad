// The media device's entry read ahead: the file that would come next, prepared in the engine
// while a clip plays, so that the sound goes on from clip to clip.
#include "devices/MpvDevice.h"

#include "devices/MpvDeviceParts.h"
#include "media/EntryPolicy.h"

#include <QElapsedTimer>
#include <malloc.h>

using namespace mpvdevice;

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
    load->entry = next.entry;
    load->subtitles = next.subtitles;
    ReleaseHeldEntry();
    trimDue = true;
    if (!WaitForLoad(kPreparedStartMs)) {
        // Now and then the engine never starts a file it read ahead (one cut off mid-stream):
        // it is loaded afresh, as any other open.
        Log(next.path + " did not start from its preparation; it is loaded again");
        StartLoad(next.path, next.subtitles);
    }
    FinishLoad(next.fileName, next.path, openTimeoutMs - static_cast<int>(clock.elapsed()));
    // The engine keeps the entries it has gone past; without this its play list would grow by
    // one with every clip of a long list.
    SendAsync(0, {"playlist-clear"});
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
    prepared = Prepared{fileName, *path, FileProbe::Start(*path), {}};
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
    prepared->subtitles = outcome.subtitles;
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
    if (positionMs > lengthMs)
        LearnLength(positionMs);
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
    StartLoad(path, clipSubtitles);
    ReleaseHeldEntry();
    const bool finished = WaitForLoad(openTimeoutMs);
    const bool failed = !finished || !load || load->error < 0;
    const std::int64_t entry = load ? load->entry : -1;
    load.reset();
    if (failed) {
        LoseClip();
        return;
    }
    clipEntry = entry;
}
