// The rewrite in place, for a list the user may write where no new file can be made.
#include "components/listfiles/ListFileParts.h"

#include "components/base/Termination.h"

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
// rewritten in place. The disk's room for the new list is taken first, before any byte is
// overwritten, so that a full disk fails the save with the old list whole; the old list is cut
// to the new one's length only once the new one is written. Not atomic: a failure of the disk
// part-way leaves what was written; a request to end the program waits for the rewrite.
void RewriteInPlace(FileDescriptor& list, const std::string& target, const TListEntries& entries)
{
    const TTerminationDeferral deferral;
    const std::size_t size = ListBytes(entries);
    // A file system that cannot set room aside (EOPNOTSUPP) is written as it is: its old bytes
    // are still overwritten before the list is cut.
    if (size > 0 && ::fallocate(list.Get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) != 0 &&
        errno != EOPNOTSUPP)
        throw ErrorFor(target, errno);
    WriteEntries(list.Get(), target, entries);
    if (::ftruncate(list.Get(), static_cast<off_t>(size)) != 0 || ::fsync(list.Get()) != 0)
        throw ErrorFor(target, errno);
    if (list.Close() != 0)
        throw ErrorFor(target, errno);
}

} // namespace listfile
