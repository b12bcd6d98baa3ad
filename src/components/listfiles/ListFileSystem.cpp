// What an open list file is, and whether two names are one file.
#include "components/listfiles/ListFileParts.h"

#include <cerrno>
#include <fcntl.h>

namespace {

void ClearNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK))
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

} // namespace

namespace listfile {

// A list is opened without waiting (a FIFO would hold the open); what it turned out to be is
// asked of the open file, and only a regular file goes on, waiting as files do from then on.
// `info` is left describing it.
void RequireRegularFile(int fd, const std::string& path, struct stat& info)
{
    if (::fstat(fd, &info) != 0)
        throw ErrorFor(path, errno);
    if (!S_ISREG(info.st_mode))
        throw NotARegularFile();
    ClearNonBlocking(fd);
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace listfile
