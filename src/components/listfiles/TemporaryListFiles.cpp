// The temporary files a save writes a list's new contents to: their names, and the removal of
// those a crash left behind.
#include "components/listfiles/ListFileParts.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/file.h>

using namespace listfile;

namespace {

// The temporary names of a list's new contents: ".NAME.XXXXXXXX.tmp" beside it, NAME cut so
// that the whole still fits a folder entry.
std::string TemporaryPrefix(const std::string& target)
{
    // Put together by appends: GCC 12 at -O3 takes `"." + name` for an overlapping copy
    // (a -Wrestrict false positive).
    std::string prefix(1, '.');
    prefix += std::string_view(BaseNameOf(target)).substr(0, 200);
    prefix += '.';
    return prefix;
}

bool IsTemporaryNameOf(std::string_view name, const std::string& prefix)
{
    constexpr std::string_view kTail = ".tmp";
    if (name.size() != prefix.size() + 8 + kTail.size() || !name.starts_with(prefix) ||
        !name.ends_with(kTail))
        return false;
    const std::string_view digits = name.substr(prefix.size(), 8);
    return std::all_of(digits.begin(), digits.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

} // namespace

namespace listfile {

std::string RandomTemporaryName(const std::string& target)
{
    static std::random_device random;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x.tmp", static_cast<unsigned>(random()));
    return FolderOf(target) + "/" + TemporaryPrefix(target) + suffix;
}

// A save holds a lock on its named temporary file from its creation to its rename, so a
// temporary file of the list that nobody holds was left by a save that a crash cut short.
// Those are removed before the next save of the same list; best effort, as they harm nothing
// but the space they take.
void RemoveStaleTemporaryFiles(const std::string& target)
{
    struct CloseFolder {
        void operator()(DIR* folder) const { ::closedir(folder); }
    };
    const std::unique_ptr<DIR, CloseFolder> folder(::opendir(FolderOf(target).c_str()));
    if (!folder)
        return;
    const std::string prefix = TemporaryPrefix(target);
    const int folderFd = ::dirfd(folder.get());
    while (const dirent* item = ::readdir(folder.get())) {
        if (!IsTemporaryNameOf(item->d_name, prefix))
            continue;
        FileDescriptor stale(::openat(folderFd, item->d_name,
                                      O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
        struct stat held, named;
        if (!stale.IsOpen() || ::fstat(stale.Get(), &held) != 0 || !S_ISREG(held.st_mode) ||
            ::flock(stale.Get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // Still the same file under that name, now that its lock is ours.
        if (::fstatat(folderFd, item->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(held, named))
            ::unlinkat(folderFd, item->d_name, 0);
    }
}

} // namespace listfile
