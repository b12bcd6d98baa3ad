// The entry read ahead: its first read, its place in the engine's play list, and the hook the
// engine is held at when it has moved on to it.
#include "devices/MpvReadAhead.h"

#include "devices/MpvDeviceParts.h"
#include "media/EntryPolicy.h"

void ReadAhead::Start(MpvEngine& engine, const std::string& fileName, const std::string& path)
{
    // Must run before the assignment below, since it reads the old file's sent flag to decide
    // whether the engine's play list needs clearing.
    Drop(engine);
    file = File{++files, fileName, path, FileProbe::Start(path), {}};
}

void ReadAhead::Append(MpvEngine& engine)
{
    // Append clears the probe after looking at it, so repeated calls send a file at most once.
    if (!file || !file->probe || !file->probe->Done())
        return;
    const FileProbe::Outcome outcome = file->probe->Wait(0);
    file->probe.reset();
    if (outcome.kind != FileProbe::Outcome::Readable) {
        file.reset();
        return;
    }
    file->subtitles = outcome.subtitles;
    const std::string url = EntryPolicy::FileUrl(file->path);
    file->sent = true;
    engine.Command({MpvEngine::Awaited::Append, file->serial}, {"loadfile", url.c_str(), "append"});
}

void ReadAhead::Appended(std::uint64_t serial, const mpv_event& reply)
{
    // An answer can outlive its file: with file 3 replaced by file 4, the answer for serial 3 is
    // ignored here.
    if (!file || file->serial != serial)
        return;
    if (reply.error < 0)
        file.reset();
    else
        file->entry = mpvdevice::EntryOf(reply);
}

void ReadAhead::Drop(MpvEngine& engine)
{
    if (!file)
        return;
    // Once the engine has moved on, the file is its current entry, which playlist-clear would
    // keep.
    if (file->sent && !movedOn)
        engine.Command({"playlist-clear"});
    file.reset();
}

void ReadAhead::Forget()
{
    file.reset();
}

std::shared_ptr<FileProbe::Started> ReadAhead::Probe() const
{
    return file ? file->probe : nullptr;
}

bool ReadAhead::Hold(std::uint64_t hook, std::int64_t currentEntry)
{
    // A hook already held is not overwritten, as Release continues just one.
    if (!movedOn || heldHook || !file || currentEntry != file->entry)
        return false;
    heldHook = hook;
    return true;
}

void ReadAhead::Release(MpvEngine& engine)
{
    if (heldHook)
        engine.ContinueHook(*heldHook);
    heldHook.reset();
}
