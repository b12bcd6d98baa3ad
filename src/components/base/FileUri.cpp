#include "components/base/FileUri.h"

namespace FileUri {

namespace {

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsUnreserved(char c)
{
    return IsAsciiLetter(c) || IsDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// A character a URI path may hold as it is, besides escapes.
bool IsPathCharacter(char c)
{
    // Where char is signed, these bytes are negative and would fail the comparison without the
    // cast.
    if (static_cast<unsigned char>(c) >= 0x80)
        return true;
    return IsUnreserved(c) || c == '/' || c == ':' || c == '@' || c == '!' || c == '$' || c == '&' ||
           c == '\'' || c == '(' || c == ')' || c == '*' || c == '+' || c == ',' || c == ';' || c == '=';
}

int HexValue(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view lowercase)
{
    if (text.size() != lowercase.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != lowercase[i])
            return false;
    }
    return true;
}

// The bytes a URI path stands for; nothing when it holds a character a path may not or a
// broken escape.
std::optional<std::string> DecodedPath(std::string_view path)
{
    std::string bytes;
    bytes.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (c == '%') {
            // Both digits must lie inside the path: "%4" has size 2 and is refused at i = 0, while
            // "%41" passes and gives the byte 0x41.
            if (i + 2 >= path.size())
                return std::nullopt;
            const int high = HexValue(path[i + 1]);
            const int low = HexValue(path[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes.push_back(static_cast<char>(high << 4 | low));
            // The loop's own increment steps over the third character.
            i += 2;
        } else if (IsPathCharacter(c)) {
            bytes.push_back(c);
        } else {
            return std::nullopt;
        }
    }
    return bytes;
}

} // namespace

std::string Of(std::string_view absolutePath)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    url.reserve(url.size() + absolutePath.size() * 3);
    for (const char c : absolutePath) {
        if (IsUnreserved(c) || c == '/') {
            url.push_back(c);
        } else {
            // Unsigned keeps both table indexes within 0 to 15: byte 0xC3 becomes "%C3".
            const auto byte = static_cast<unsigned char>(c);
            url.push_back('%');
            url.push_back(kHex[byte >> 4]);
            url.push_back(kHex[byte & 0x0F]);
        }
    }
    return url;
}

std::optional<std::string> LocalPath(std::string_view uri)
{
    const auto colon = uri.find(':');
    if (colon == std::string_view::npos || !EqualsIgnoringCase(uri.substr(0, colon), "file"))
        return std::nullopt;
    std::string_view rest = uri.substr(colon + 1);
    // Tested before decoding, so an escaped "%3F" or "%23" still counts as part of the name.
    if (rest.find_first_of("?#") != std::string_view::npos)
        return std::nullopt;
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !EqualsIgnoringCase(host, "localhost"))
            return std::nullopt;
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    std::optional<std::string> path = DecodedPath(rest);
    // Tested on the decoded bytes, because "%00" shows its zero byte only then.
    if (!path || path->empty() || path->front() != '/' || path->find('\0') != std::string::npos)
        return std::nullopt;
    return path;
}

} // namespace FileUri
