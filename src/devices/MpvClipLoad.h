#pragma once
// One clip's load in the engine, from the request to load it (or the engine's own move to the
// entry read ahead) until it is loaded, has failed, or is given up: what it waits for, and what
// it has learnt of the clip.

#include "devices/MpvEngine.h"

#include <cstdint>
#include <string>
#include <vector>

struct mpv_event;
struct mpv_event_end_file;

class ClipLoad {
public:
    // The load of the engine's entry, when it is known (the entry read ahead); -1 when the
    // load's own request will name it.
    ClipLoad(std::uint64_t serial, std::vector<std::string> subtitles, std::int64_t entry = -1);

    // Asks the engine to load the file in place of its play list.
    void Request(MpvEngine& engine, const std::string& url);

    // The engine's events for the load.
    void Answered(MpvEngine::Awaited what, const mpv_event& reply);
    void FileLoaded(MpvEngine& engine, std::int64_t currentEntry);
    void Restarted(MpvEngine& engine);
    void StoodAtEnd(MpvEngine& engine);
    // An end of file; true when it was the load's own entry's (the load has failed).
    bool Ended(const mpv_event_end_file& end);
    void Fail(int error);

    bool Done() const;
    bool Loaded() const { return loaded; }
    int Error() const { return error; }
    std::int64_t Entry() const { return entry; }

    // What the load learnt, once it is done.
    struct Clip {
        bool lengthKnown = false;   // the engine gave a length
        double seconds = 0;
        bool video = false;
        bool picture = false;       // its video is a single still picture
        bool endedAtOnce = false;   // it stood at its end before it was ever played
        std::vector<std::string> subtitles;   // the files beside it the engine shows
    };
    const Clip& Learnt() const { return clip; }

private:
    void StartClip(MpvEngine& engine);
    void CheckSomethingToPlay();
    MpvEngine::Waiter Asking(MpvEngine::Awaited what) const { return {what, serial}; }

    std::uint64_t serial;
    std::int64_t entry;
    bool loaded = false;
    bool started = false;   // the first frame is ready, or the clip stands at its end
    bool haveLength = false;
    bool havePicture = false;
    bool haveVideo = false;
    bool haveSound = false;
    bool sound = false;
    int error = 0;          // the engine's error code once the load failed
    Clip clip;
};
