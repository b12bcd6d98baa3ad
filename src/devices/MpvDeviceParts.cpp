// The media device's shared helpers: times, error texts and the log.
#include "devices/MpvDeviceParts.h"

#include <climits>
#include <cmath>
#include <cstdio>

namespace mpvdevice {

namespace {
const char* const kUnknownError = "Unknown error code";
} // namespace

int ToMs(double seconds)
{
    // Written as a negated test so that NaN, which compares false with everything, gives 0 like
    // zero and negative lengths.
    if (!(seconds > 0))
        return 0;
    const double ms = std::round(seconds * 1000.0);
    // Must come before the cast, which is undefined beyond int's range: 3,000,000 s makes 3e9 ms
    // and returns INT_MAX.
    if (ms >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(ms);
}

std::string ErrorText(int code)
{
    // libmpv's errors are negative; it describes anything else as success, which would mislead in
    // an error message.
    if (code >= 0)
        return kUnknownError;
    return Mpv().error_string(code);
}

EMCIDeviceError OpenError(const std::string& fileName, const std::string& reason)
{
    return EMCIDeviceError("\"" + fileName + "\": " + reason);
}

void Log(const std::string& line)
{
    // The line goes in as an argument, so a percent sign in a path is printed as it stands.
    std::fprintf(stderr, "sequora: %s\n", line.c_str());
}

} // namespace mpvdevice
