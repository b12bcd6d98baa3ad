// Fuzzes the rules for paths and URIs that come from outside: a file URI made from an absolute
// path decodes back to exactly that path; a URI that decodes at all gives an absolute path
// without a zero byte, and that path's own URI decodes back to it; an entry's local path is
// absolute or there is none.
#include "components/base/FileUri.h"
#include "media/EntryPolicy.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

bool IsAbsoluteName(const std::string& path)
{
    return !path.empty() && path.front() == '/' && path.find('\0') == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);

    // The input as a URI handed over by a drop or OpenUri.
    if (const std::optional<std::string> path = FileUri::LocalPath(input)) {
        Require(IsAbsoluteName(*path));
        Require(FileUri::LocalPath(FileUri::Of(*path)) == path);
    }

    // The input as a path: its URI names it and nothing else.
    if (IsAbsoluteName(input)) {
        const std::string uri = EntryPolicy::FileUrl(input);
        Require(FileUri::LocalPath(uri) == input);
        Require(uri.find_first_of("?# \r\n\t") == std::string::npos);
    }

    // The input as a play list entry: an address is never a local path, and a path is absolute.
    if (const std::optional<std::string> local = EntryPolicy::LocalPath(input)) {
        Require(!local->empty() && local->front() == '/');
        Require(!EntryPolicy::NamesAddress(input));
        Require(local->ends_with(input));
    } else {
        Require(input.empty() || EntryPolicy::NamesAddress(input));
    }
    return 0;
}
