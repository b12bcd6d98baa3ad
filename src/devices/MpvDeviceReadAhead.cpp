// The media device and its entry read ahead: the file that would come next, prepared in the
// engine while a clip plays, so that the sound goes on from clip to clip.
#include "devices/MpvDevice.h"

#include "devices/MpvDeviceParts.h"
#include "media/EntryPolicy.h"

#include <QElapsedTimer>
#include <malloc.h>
#include <utility>

using namespace mpvdevice;

// The engine already stands at the file, read ahead and waiting at its load hook: it goes on
// loading it with the sound stream still playing the end of the clip before.
void MpvDevice::OpenReadAhead()
{
    const std::string fileName = readAhead.FileName();
    const std::string path = readAhead.Path();
    const std::vector<std::string> subtitles = readAhead.Subtitles();
    const std::int64_t entry = readAhead.Entry();
    ForgetClip();
    QElapsedTimer clock;
    clock.start();
    StartLoadOfEntry(entry, subtitles);
    readAhead.Release(engine);
    readAhead.Forget();
    trimDue = true;
    if (!WaitForLoad(kPreparedStartMs)) {
        // Now and then the engine never starts a file it read ahead (one cut off mid-stream):
        // it is loaded afresh, as any other open.
        Log(path + " did not start from its preparation; it is loaded again");
        StartLoad(path, subtitles);
    }
    FinishLoad(fileName, path, openTimeoutMs - static_cast<int>(clock.elapsed()));
    // The engine keeps the entries it has gone past; without this its play list would grow by
    // one with every clip of a long list.
    engine.Command({"playlist-clear"});
}

// The next file's first read starts now; the engine is given the file once it has returned
// (see Drained). Only a local file is read ahead, the one the open would take.
void MpvDevice::Prepare(const std::string& fileName)
{
    // As at any other open, what the engine freed with the clip before goes back to the
    // system: here, once the clip taken from the read ahead plays, so that its sound never
    // waits for it.
    if (std::exchange(trimDue, false))
        malloc_trim(0);
    if (readAhead.MovedOn() || readAhead.Holds(fileName))
        return;
    readAhead.Drop(engine);
    if (fileName.empty() || !loaded || !engine.Running())
        return;
    std::optional<std::string> path = EntryPolicy::LocalPath(fileName);
    if (!path)
        return;
    readAhead.Start(engine, fileName, *path);
}

// The clip's data ended and the engine went on to the entry read ahead: as far as the player
// goes, the clip stands at its end.
void MpvDevice::MoveOnToReadAhead()
{
    readAhead.MoveOn();
    seekDone = true;
    atEnd = true;
    if (positionMs > lengthMs)
        LearnLength(positionMs);
    positionMs = lengthMs;
    ReachEnd();
}

// The engine went on to the entry read ahead, but the player moves the clip instead of opening
// that entry: the clip is loaded again, where the move then takes it.
void MpvDevice::RestoreClip()
{
    const std::string path = clipPath;
    readAhead.Forget();
    readAhead.ForgetMove();
    StartLoad(path, clipSubtitles);
    readAhead.Release(engine);
    const bool finished = WaitForLoad(openTimeoutMs);
    const bool failed = !finished || !load || load->Error() < 0;
    const std::int64_t entry = load ? load->Entry() : -1;
    load.reset();
    if (failed) {
        LoseClip();
        return;
    }
    clipEntry = entry;
}
