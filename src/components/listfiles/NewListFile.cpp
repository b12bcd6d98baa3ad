#include "components/listfiles/NewListFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Errors that say the file system cannot make unnamed files (O_TMPFILE): EOPNOTSUPP from the
// file system, EISDIR or EINVAL from a kernel without them.
bool UnnamedFilesUnsupported(int errnoValue)
{
    return errnoValue == EOPNOTSUPP || errnoValue == EISDIR || errnoValue == EINVAL;
}

// Errors that say the user may not add or replace a name in the folder.
bool FolderRefuses(int errnoValue)
{
    return errnoValue == EACCES || errnoValue == EPERM;
}

} // namespace

namespace listfile {

NewListFile::~NewListFile()
{
    handle.Close();
    if (!temporaryName.empty())
        ::unlink(temporaryName.c_str());
}

bool NewListFile::Make()
{
    // The unnamed file is linked in through /proc (linkat with AT_EMPTY_PATH needs a
    // privilege); without /proc a named file is used from the start. Mode 0666 is narrowed
    // by the umask and the folder's default ACL, as for any newly created file.
    if (::access("/proc/self/fd", X_OK) == 0) {
        handle.Reset(::open(FolderOf(listPath).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
        if (handle.IsOpen()) {
            // Held until the rename: the file is named for a moment before it.
            ::flock(handle.Get(), LOCK_EX | LOCK_NB);
            return true;
        }
        if (!UnnamedFilesUnsupported(errno))
            return Refused(errno);
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = RandomTemporaryName(listPath);
        // O_EXCL with a random name rather than mkstemp, so that the new file gets the
        // mode (umask, default ACL) any newly created file in that folder would get.
        handle.Reset(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!handle.IsOpen()) {
            if (errno == EEXIST)
                continue;
            return Refused(errno);
        }
        // A save that removes stale files may have taken this one between its creation
        // and the lock: then it is no longer ours, and another name is tried.
        struct stat held, named;
        if (::flock(handle.Get(), LOCK_EX | LOCK_NB) == 0 && ::fstat(handle.Get(), &held) == 0 &&
            ::stat(name.c_str(), &named) == 0 && SameFile(held, named)) {
            temporaryName = name;
            return true;
        }
        handle.Close();
    }
    throw ErrorFor(listPath, EEXIST);
}

void NewListFile::KeepAttributesOf(const struct stat& replaced)
{
    // Only root may give a file away; otherwise the new list stays the user's own, as it
    // would if the user had created it anew, so a refusal here is no failure.
    [[maybe_unused]] const int owned = ::fchown(handle.Get(), replaced.st_uid, replaced.st_gid);
    if (::fchmod(handle.Get(), replaced.st_mode & 07777) != 0)
        throw ErrorFor(listPath, errno);
}

bool NewListFile::Commit()
{
    if (temporaryName.empty())
        LinkUnnamedFile();
    if (::rename(temporaryName.c_str(), listPath.c_str()) != 0) {
        if (FolderRefuses(errno))
            return false;
        throw ErrorFor(listPath, errno);
    }
    temporaryName.clear();
    if (handle.Close() != 0)
        throw ErrorFor(listPath, errno);
    SyncFolder();
    return true;
}

bool NewListFile::Refused(int errnoValue)
{
    if (!FolderRefuses(errnoValue))
        throw ErrorFor(listPath, errnoValue);
    refusal = ErrorFor(listPath, errnoValue);
    return false;
}

void NewListFile::LinkUnnamedFile()
{
    const std::string fdPath = "/proc/self/fd/" + std::to_string(handle.Get());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = RandomTemporaryName(listPath);
        if (::linkat(AT_FDCWD, fdPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporaryName = name;
            return;
        }
        if (errno != EEXIST)
            throw ErrorFor(listPath, errno);
    }
    throw ErrorFor(listPath, EEXIST);
}

// Makes the rename itself durable. Best effort: the list is already in place, and a
// failure here is no reason to report the save as failed.
void NewListFile::SyncFolder() const
{
    FileDescriptor folder(::open(FolderOf(listPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.IsOpen())
        ::fsync(folder.Get());
}

} // namespace listfile
