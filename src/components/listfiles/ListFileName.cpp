// The names of list files: the name a list is saved under, and the parts of a path.
#include "components/listfiles/ListFileParts.h"

namespace listfile {

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace listfile

namespace {

bool EndsWithLe(const std::string& name)
{
    if (name.size() < 3)
        return false;
    const char* end = name.data() + name.size() - 3;
    return end[0] == '.' && (end[1] == 'l' || end[1] == 'L') && (end[2] == 'e' || end[2] == 'E');
}

} // namespace

std::string ListFileName(const std::string& chosen)
{
    return EndsWithLe(chosen) ? chosen : chosen + ".le";
}
