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
    file_.Close();
    if (!name_.empty())
        ::unlink(name_.c_str());
}

bool NewListFile::Make()
{
    // The unnamed file is linked in through /proc (linkat with AT_EMPTY_PATH needs a
    // privilege); without /proc a named file is used from the start. Mode 0666 is narrowed
    // by the umask and the folder's default ACL, as for any newly created file.
    if (::access("/proc/self/fd", X_OK) == 0) {
        file_.Reset(::open(FolderOf(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
        if (file_.IsOpen()) {
            // Held until the rename: the file is named for a moment before it.
            ::flock(file_.Get(), LOCK_EX | LOCK_NB);
            return true;
        }
        if (!UnnamedFilesUnsupported(errno))
            return Refused(errno);
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = RandomTemporaryName(target_);
        // O_EXCL with a random name rather than mkstemp, so that the new file gets the
        // mode (umask, default ACL) any newly created file in that folder would get.
        file_.Reset(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!file_.IsOpen()) {
            if (errno == EEXIST)
                continue;
            return Refused(errno);
        }
        // A save that removes stale files may have taken this one between its creation
        // and the lock: then it is no longer ours, and another name is tried.
        struct stat held, named;
        if (::flock(file_.Get(), LOCK_EX | LOCK_NB) == 0 && ::fstat(file_.Get(), &held) == 0 &&
            ::stat(name.c_str(), &named) == 0 && SameFile(held, named)) {
            name_ = name;
            return true;
        }
        file_.Close();
    }
    throw ErrorFor(target_, EEXIST);
}

void NewListFile::KeepAttributesOf(const struct stat& replaced)
{
    // Only root may give a file away; otherwise the new list stays the user's own, as it
    // would if the user had created it anew, so a refusal here is no failure.
    [[maybe_unused]] const int owned = ::fchown(file_.Get(), replaced.st_uid, replaced.st_gid);
    if (::fchmod(file_.Get(), replaced.st_mode & 07777) != 0)
        throw ErrorFor(target_, errno);
}

bool NewListFile::Commit()
{
    if (name_.empty())
        LinkUnnamedFile();
    if (::rename(name_.c_str(), target_.c_str()) != 0) {
        if (FolderRefuses(errno))
            return false;
        throw ErrorFor(target_, errno);
    }
    name_.clear();
    if (file_.Close() != 0)
        throw ErrorFor(target_, errno);
    SyncFolder();
    return true;
}

bool NewListFile::Refused(int errnoValue)
{
    if (!FolderRefuses(errnoValue))
        throw ErrorFor(target_, errnoValue);
    refusal_ = ErrorFor(target_, errnoValue);
    return false;
}

void NewListFile::LinkUnnamedFile()
{
    const std::string fdPath = "/proc/self/fd/" + std::to_string(file_.Get());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = RandomTemporaryName(target_);
        if (::linkat(AT_FDCWD, fdPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            name_ = name;
            return;
        }
        if (errno != EEXIST)
            throw ErrorFor(target_, errno);
    }
    throw ErrorFor(target_, EEXIST);
}

// Makes the rename itself durable. Best effort: the list is already in place, and a
// failure here is no reason to report the save as failed.
void NewListFile::SyncFolder() const
{
    FileDescriptor folder(::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.IsOpen())
        ::fsync(folder.Get());
}

} // namespace listfile
