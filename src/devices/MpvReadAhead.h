#pragma once
// The entry read ahead: the file the player will likely open next, appended to the engine's
// play list behind the open clip once its first read has returned, so that the engine reads
// ahead into it and keeps its sound stream running from clip to clip. When the clip runs to its
// end, the engine goes on to it by itself, as far as its load hook, where it is held until the
// player opens that file (or anything else).

#include "devices/FileProbe.h"
#include "devices/MpvEngine.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct mpv_event;

class ReadAhead {
public:
    // Starts the file's first read; what was read ahead before is dropped from the engine.
    void Start(MpvEngine& engine, const std::string& fileName, const std::string& path);
    // Appends the file to the engine's play list once its first read has returned, or forgets
    // it if the file cannot be read (its open then fails as any other).
    void Append(MpvEngine& engine);
    // The engine's answer to the append sent for the file of this serial.
    void Appended(std::uint64_t serial, const mpv_event& reply);
    // Drops the file from the engine's play list, which keeps the open clip alone again.
    void Drop(MpvEngine& engine);
    // Forgets the file, the engine told nothing (it is stopped, or gone).
    void Forget();

    bool Holds() const { return file.has_value(); }
    bool Holds(const std::string& fileName) const { return file && file->fileName == fileName; }
    bool InEngine() const { return file && file->sent; }
    bool AppendedAsEntry() const { return file && file->entry >= 0; }
    const std::string& FileName() const { return file->fileName; }
    const std::string& Path() const { return file->path; }
    const std::vector<std::string>& Subtitles() const { return file->subtitles; }
    std::int64_t Entry() const { return file ? file->entry : -1; }
    // The file's first read while it is under way or not yet looked at; null for none.
    std::shared_ptr<FileProbe::Started> Probe() const;

    // The clip ran to its end and the engine went on to the file.
    void MoveOn() { movedOn = true; }
    bool MovedOn() const { return movedOn; }
    // Takes the engine's load hook when it is the file's; false when it is not to be held.
    bool Hold(std::uint64_t hook, std::int64_t currentEntry);
    bool Held() const { return heldHook.has_value(); }
    // Lets the engine go on from the hook it is held at, if any.
    void Release(MpvEngine& engine);
    // The engine moved on to nothing the player holds any more.
    void ForgetMove() { movedOn = false; }
    // Forgets the hook, the engine told nothing (it is gone).
    void ForgetHold() { heldHook.reset(); }

private:
    struct File {
        std::uint64_t serial;   // which file of the read ahead it is, for the append's answer
        std::string fileName;   // as the player named it
        std::string path;
        std::shared_ptr<FileProbe::Started> probe;   // its first read, until it is looked at
        std::vector<std::string> subtitles;          // found by that read
        bool sent = false;                           // the append has been sent
        std::int64_t entry = -1;                     // its play list entry, once appended
    };
    std::optional<File> file;
    std::uint64_t files = 0;
    bool movedOn = false;
    std::optional<std::uint64_t> heldHook;
};
