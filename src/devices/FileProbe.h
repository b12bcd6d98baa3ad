#pragma once
// The first read of a clip's file, made on a thread of its own before the engine ever sees
// the path. A file whose reads never return (a network share that stopped answering) then
// holds up one small thread, not an engine with its video window and sound stream.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace FileProbe {

struct Outcome {
    enum Kind { Readable, Failed, TimedOut };
    Outcome() = default;
    Outcome(Kind what, std::string why, std::vector<std::string> beside = {})
        : kind(what), reason(std::move(why)), subtitles(std::move(beside))
    {
    }
    Kind kind = Readable;
    std::string reason;   // why it failed or timed out, in a few words
    // Of a readable file: the subtitle files beside it that carry its name (film.mkv:
    // film.srt, film.ass, film.ssa, film.vtt, film.sub), regular files only, looked for on the
    // probe's thread as well.
    std::vector<std::string> subtitles;
};

// The subtitle files the engine may show beside a clip: the clip's name with one of these
// endings, in the same folder. Nothing else beside a clip is ever read.
std::vector<std::string> SubtitlesBeside(const std::string& path);

// A probe under way: started at once, looked at or waited for later.
class Started {
public:
    // Whether the probe has an outcome yet; never blocks.
    bool Done() const;
    // Waits for the outcome as Probe does.
    Outcome Wait(int timeoutMs);
    // Whether a probe of the path would be refused because of this one: it reads in the same
    // folder and has no outcome yet.
    bool Holds(const std::string& path) const;

private:
    friend std::shared_ptr<Started> Start(const std::string& path);
    struct Shared;
    std::shared_ptr<Shared> shared;   // empty when the probe was refused at once
    std::string folder;
    Outcome refused;
};

// Starts the probe of the path on its thread and returns at once; refused at once for the
// reasons Probe gives.
std::shared_ptr<Started> Start(const std::string& path);

// Checks that the path names a regular file and reads its first bytes (an empty file fails: it
// can hold no clip), waiting at most
// timeoutMs with the event loop running and the window's events held. Throws EAbort when the
// program ends meanwhile. A probe that times out goes on, alone, until its read returns;
// meanwhile a file of the same folder fails at once, without a thread (a share that stopped
// answering holds up one thread, however many of its files are played), and so does any
// file while kMaxStuck probes are stuck.
Outcome Probe(const std::string& path, int timeoutMs);

// Probes started and not yet returned from the file system.
int Running();

constexpr int kMaxStuck = 16;

} // namespace FileProbe
