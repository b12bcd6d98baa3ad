/*
 * Turns three environment variables into a choice of Qt backend, and writes to the environment
 * only when there is a choice to make.
 */
#include "components/platform/PlatformChoice.h"

#include <cstdlib>

namespace {

bool IsSet(const char* value)
{
    // A variable set to an empty string counts as not set.
    return value != nullptr && value[0] != '\0';
}

} // namespace

std::string PreferredPlatform(const SessionDisplays& session)
{
    if (IsSet(session.platformAsked) || !IsSet(session.waylandDisplay) || !IsSet(session.xDisplay))
        return {};
    return "xcb";
}

void PreferXWayland()
{
    const std::string platform = PreferredPlatform(
        {std::getenv("QT_QPA_PLATFORM"), std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY")});
    if (!platform.empty())
        setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
}
