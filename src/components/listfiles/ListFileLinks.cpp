// Saving through a symbolic link writes the list it points to and keeps the link.
#include "components/listfiles/ListFileParts.h"

#include <cerrno>

namespace {

// Symbolic links followed in a row before a name counts as a loop (the kernel's own limit).
constexpr int kMaxLinks = 40;

} // namespace

namespace listfile {

// The file a list is saved to: a symbolic link is followed to the file it points to, also when
// that file does not exist yet, so that saving through a link writes the list and keeps the
// link.
std::string ResolveLinks(const std::string& path)
{
    std::string current = path;
    for (int followed = 0; followed <= kMaxLinks; ++followed) {
        struct stat info;
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        // st_size is only a hint (0 on some file systems): a full buffer may have been cut.
        std::string target(static_cast<std::size_t>(info.st_size) + 256, '\0');
        ssize_t length;
        while ((length = ::readlink(current.c_str(), target.data(), target.size())) >=
               static_cast<ssize_t>(target.size()))
            target.resize(target.size() * 2);
        if (length < 0)
            throw ErrorFor(path, errno);
        target.resize(static_cast<std::size_t>(length));
        current = target.starts_with('/') ? target : FolderOf(current) + "/" + target;
    }
    throw ErrorFor(path, ELOOP);
}

} // namespace listfile
