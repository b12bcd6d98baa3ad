#pragma once
// The ".le" play list files: plain text, one entry per line, each line's bytes followed by
// CR LF. Entries are bytes and pass through unchanged in both directions.

#include "components/base/ByteBlock.h"
#include "components/base/Exceptions.h"
#include "components/listfiles/ListLineSplitter.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Where a list file's lines go. The file is read in blocks of bounded size and each line is
// handed on as a view of its block, valid during the call: whoever keeps a line copies what it
// keeps, so a list costs what is kept of it and a few blocks more.
class TListReading {
public:
    virtual ~TListReading() = default;
    // The next line.
    virtual void Line(std::string_view line) = 0;
    // The next lines, in their order: those of a block read, handed on together before the
    // next block is taken.
    virtual void Lines(std::span<const std::string_view> lines)
    {
        for (const std::string_view line : lines)
            Line(line);
    }
    // The lines that lie in one block as read, `size` bytes of it, handed on together with the
    // block: a taker that keeps them may take the block itself (move from it) rather than copy
    // them out of it. The lines are in order and come before the block's line that goes on.
    virtual void LinesOf(ByteBlock& block, std::size_t size, std::span<const std::string_view> lines)
    {
        (void)block;
        (void)size;
        Lines(lines);
    }
};

// Reads the file exactly as named and hands the lines of each block on as soon as it is read,
// so that the lines read before a failure are already taken. An exception thrown while a line
// is taken ends the reading and goes on to the caller. Failures raise EInOutError. Only a
// regular file is read, and only up to the size it had when opened; anything else (a folder, a
// device, a FIFO, a socket) is refused with "File access denied" (code 5) without waiting.
// The file is opened and read on a thread of its own: a step of it (the open, a block) that
// does not answer within the open's time (10 s) fails as a failed read does, EIO, which the
// table gives as "I/O error 1117", and the caller goes on while that thread waits for the file.
// On the window thread the window keeps painting meanwhile, its events held (TEventHold), and
// EAbort comes when the program ends during the wait.
void ReadListFile(const std::string& path, TListReading& reading);
// The same, for a caller that takes what it keeps of each line during the call.
void ReadListFile(const std::string& path, const TListLineSink& line);

// The entries a list file is written from, read one by one where they are kept, so that saving
// a long list makes no copy of it.
class TListEntries {
public:
    using Reader = std::function<std::string_view(std::size_t index)>;
    TListEntries(std::size_t entryCount, Reader reader) : count(entryCount), entry(std::move(reader)) {}
    explicit TListEntries(const std::vector<std::string>& entries)
        : count(entries.size()), entry([&entries](std::size_t i) -> std::string_view { return entries[i]; }) {}

    std::size_t Count() const { return count; }
    std::string_view operator[](std::size_t index) const { return entry(index); }

private:
    std::size_t count;
    Reader entry;
};

// Writes each entry followed by CR LF. The file on disk is replaced only once the new list is
// completely written and synced, so a failure or a crash leaves an existing file as it was and
// no other file behind. A symbolic link is followed and kept; the replaced list's mode is kept,
// and its owner where the user may give it. An existing list the user may not write, or a name
// that is not a regular file, is refused with "File access denied" (code 5). Where the folder
// lets no new file be made, a list the user may write is rewritten in place instead.
void WriteListFile(const std::string& path, const TListEntries& entries);
inline void WriteListFile(const std::string& path, const std::vector<std::string>& entries)
{
    WriteListFile(path, TListEntries(entries));
}

// The name a list is saved under: the chosen name, with ".le" added unless it already ends
// in ".le" in any letter case.
std::string ListFileName(const std::string& chosen);

// The I/O error for a failed system call's errno. folderMissing tells a missing file (2)
// from a name whose folder does not exist (3) when the call failed with ENOENT.
EInOutError InOutErrorFromErrno(int errnoValue, bool folderMissing = false);
