// The rewrite in place, for a list the user may write where no new file can be made.
#include "components/ListFileParts.h"

#include "components/Termination.h"

#include <cerrno>
#include <fcntl.h>

namespace listfile {

// Opens an existing list for writing, without changing it: a list that the user may not write
// (mode 0444, another user's file) is refused with its error and left as it was, although the
// folder alone would let a rename replace it. Returns a closed descriptor when there is no list
// of that name yet.
FileDescriptor OpenListToReplace(const std::string& target, struct stat& existing)
{
    FileDescriptor list;
    if (::stat(target.c_str(), &existing) != 0) {
        if (errno != ENOENT)
            throw ErrorFor(target, errno);
        return list;
    }
    // Checked before the open: a FIFO or a device is never opened for writing.
    if (!S_ISREG(existing.st_mode))
        throw NotARegularFile();
    list.Reset(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!list.IsOpen())
        throw ErrorFor(target, errno);
    RequireRegularFile(list.Get(), target, existing);
    return list;
}

// The fallback for a list the user may write in a folder where no new file can be made (a
// read-only folder, or a sticky one such as /tmp where the list is another user's): such lists
// were saved before the atomic save came, and users keep shared lists that way, so the list is
// rewritten in place. Not atomic: a failure part-way leaves what was written, as a plain
// overwrite of the file does; a request to end the program waits for the rewrite to finish.
void RewriteInPlace(FileDescriptor& list, const std::string& target, const TListEntries& entries)
{
    const TUncutStep uncut;
    if (::ftruncate(list.Get(), 0) != 0)
        throw ErrorFor(target, errno);
    WriteEntries(list.Get(), target, entries);
    if (list.Close() != 0)
        throw ErrorFor(target, errno);
}

} // namespace listfile
