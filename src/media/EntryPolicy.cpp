/*
 * Sorts play list entries into addresses and local paths by their text alone, and asks the file
 * system only for the current folder and a file's type.
 */
#include "media/EntryPolicy.h"

#include "components/base/FileUri.h"

#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace EntryPolicy {

namespace {

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsSchemeCharacter(char c)
{
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '.' || c == '-';
}

} // namespace

bool NamesAddress(const std::string& entry)
{
    if (entry.empty() || !IsAsciiLetter(entry.front()))
        return false;
    std::string::size_type end = 1;
    while (end < entry.size() && IsSchemeCharacter(entry[end]))
        ++end;
    return entry.compare(end, 3, "://") == 0;
}

std::string AbsolutePath(const std::string& path)
{
    if (path.empty() || path.front() == '/')
        return path;
    // A current folder that is gone leaves the root to stand for it.
    std::error_code error;
    std::string folder = std::filesystem::current_path(error).native();
    // The root already ends in a slash, so "a.mp3" becomes "/a.mp3" there, not "//a.mp3".
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + path;
}

std::optional<std::string> LocalPath(const std::string& entry)
{
    if (entry.empty() || NamesAddress(entry))
        return std::nullopt;
    return AbsolutePath(entry);
}

bool IsRegularFile(const std::string& path)
{
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file passes; a failed lookup gives
    // false.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string FileUrl(const std::string& absolutePath)
{
    return FileUri::Of(absolutePath);
}

} // namespace EntryPolicy
