#pragma once
// What a play list entry may name when it is played or handed on: a file on this machine,
// never a URL or a protocol of the engine's, whatever bytes the entry holds.

#include <optional>
#include <string>

namespace EntryPolicy {

// True when the entry starts like an address ("scheme://..."), not like a path.
bool NamesAddress(const std::string& entry);

// A relative path made absolute against the current folder; an absolute or empty one as it is.
std::string AbsolutePath(const std::string& path);

// The absolute local path an entry names; nothing when it is empty or an address.
std::optional<std::string> LocalPath(const std::string& entry);

// True when the path names a regular file: never a folder, a device or a pipe, which could
// hang whatever opens it.
bool IsRegularFile(const std::string& path);

// The file:// address of an absolute path, with every byte outside the unreserved characters
// and "/" escaped, so that the address names the file's bytes exactly and means nothing else.
std::string FileUrl(const std::string& absolutePath);

} // namespace EntryPolicy
