#pragma once
// file:// URIs, both ways, by one set of rules for every place a path comes from outside the
// program (a drop on the play list, the media controls' OpenUri) and for every address the
// program hands on (the engine, the media controls' metadata). Plain C++, no Qt: the same
// bytes decode the same way wherever they arrive.

#include <optional>
#include <string>
#include <string_view>

namespace FileUri {

// The file:// URI of an absolute path, with every byte outside the unreserved characters and
// "/" escaped, so that the URI names the file's bytes exactly and means nothing else.
std::string Of(std::string_view absolutePath);

// The local path a file:// URI from outside names (a drop on the list, the media controls'
// OpenUri), or nothing when it names anything else. One set of rules for every source:
// - the scheme is "file" in any letter case, followed by "//" and a host that is empty or
//   "localhost", or by the path alone ("file:/a");
// - no query and no fragment: a "?" or "#" means the URI names something other than a file;
// - the path holds only what a URI path may (RFC 3986: unreserved, sub-delims, ":", "@", "/"
//   and %XX escapes); bytes from 0x80 up stand for themselves, as a desktop may hand over
//   UTF-8 names unescaped;
// - the decoded path is absolute and holds no zero byte, which no file name can.
std::optional<std::string> LocalPath(std::string_view uri);

} // namespace FileUri
