#pragma once
// The ".le" play list files: plain text, one entry per line, each line's bytes followed by
// CR LF. Entries are bytes and pass through unchanged in both directions.

#include "components/Exceptions.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using TListEntrySink = std::function<void(std::string&& entry)>;

// Reads the file exactly as named and hands each line to appendEntry as soon as it is read,
// so that the entries read before a failure are already in the list. An exception thrown by
// appendEntry ends the reading and goes on to the caller. Failures raise EInOutError. Only a
// regular file is read, and only up to the size it had when opened; anything else (a folder, a
// device, a FIFO, a socket) is refused with "File access denied" (code 5) without waiting.
void ReadListFile(const std::string& path, const TListEntrySink& appendEntry);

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

// Splits list data into lines as the reader does, fed in blocks of any size; the result does
// not depend on where the blocks are cut. Lines end at CR or CR LF (LF alone is text), the data
// ends at the first 0x1A, and a zero byte ends a line's text.
class ListLineSplitter {
public:
    explicit ListLineSplitter(TListEntrySink appendEntry) : appendEntry_(std::move(appendEntry)) {}

    // Takes the next block of the data. Returns false once the data has ended (0x1A seen),
    // after which further blocks are ignored.
    bool Feed(std::string_view block);
    // The end of the file: hands on a last line that has no line end.
    void Finish();

private:
    void AddText(std::string_view text);
    void EndLine();

    TListEntrySink appendEntry_;
    std::string line_;
    bool lineStarted_ = false;   // bytes of an unfinished line have been seen
    bool textCut_ = false;       // a zero byte ended this line's text
    bool skipLineFeed_ = false;  // the last block ended in CR: an LF opening the next is dropped
    bool dataEnded_ = false;
};

// The whole of the data in one block.
void SplitListData(std::string_view data, const TListEntrySink& appendEntry);
