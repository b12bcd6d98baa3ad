// The media device's shared helpers: times, error texts, the entry a load names, and the log.
#include "devices/MpvDeviceParts.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace mpvdevice {

namespace {
const char* const kUnknownError = "Unknown error code";
} // namespace

int ToMs(double seconds)
{
    // Written as a negation so that NaN, which fails every comparison, gives 0 too.
    if (!(seconds > 0))
        return 0;
    // Rounds to the nearest: 0.0006 s gives 1, 0.0004 s gives 0, which FinishLoad treats as
    // nothing to play when the length is known.
    const double ms = std::round(seconds * 1000.0);
    // Checked before the cast, since converting a double beyond int's range is undefined; infinity
    // ends here too.
    if (ms >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(ms);
}

std::string ErrorText(int code)
{
    if (code >= 0)
        return kUnknownError;
    return Mpv().error_string(code);
}

EMCIDeviceError OpenError(const std::string& fileName, const std::string& reason)
{
    return EMCIDeviceError("\"" + fileName + "\": " + reason);
}

std::int64_t EntryOf(const mpv_event& loadReply)
{
    // Valid only for a command's reply; ClipLoad::Answered rules out failed ones first.
    const mpv_node& result = static_cast<mpv_event_command*>(loadReply.data)->result;
    if (result.format != MPV_FORMAT_NODE_MAP)
        return -1;
    const mpv_node_list& map = *result.u.list;
    for (int i = 0; i < map.num; ++i)
        if (std::strcmp(map.keys[i], "playlist_entry_id") == 0 && map.values[i].format == MPV_FORMAT_INT64)
            return map.values[i].u.int64;
    // With -1 as its entry, ClipLoad::FileLoaded ignores the load.
    return -1;
}

void Log(const std::string& line)
{
    std::fprintf(stderr, "sequora: %s\n", line.c_str());
}

} // namespace mpvdevice
