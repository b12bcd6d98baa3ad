// The window system backend the program asks Qt for: XWayland in a Wayland session that offers
// an X display, unless the user asked for a backend; otherwise Qt's own choice.
#include "components/platform/PlatformChoice.h"

#include <gtest/gtest.h>

namespace {

TEST(PlatformChoice, XWaylandOnlyWhenThereAndNothingWasAsked)
{
    struct Case {
        const char* asked;
        const char* wayland;
        const char* x;
        std::string wanted;
    };
    const Case cases[] = {
        {nullptr, "wayland-0", ":0", "xcb"},       // Wayland session with XWayland
        {"", "wayland-0", ":0", "xcb"},            // an empty setting asks for nothing
        {"wayland", "wayland-0", ":0", ""},        // the user's choice wins
        {"offscreen", "wayland-0", ":0", ""},
        {nullptr, "wayland-0", nullptr, ""},       // no XWayland: Wayland it is
        {nullptr, "wayland-0", "", ""},
        {nullptr, nullptr, ":0", ""},              // an X11 session: nothing to change
        {nullptr, "", ":0", ""},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.asked ? c.asked : "(unset)") + " / " + (c.wayland ? c.wayland : "(unset)") +
                     " / " + (c.x ? c.x : "(unset)"));
        EXPECT_EQ(PreferredPlatform({c.asked, c.wayland, c.x}), c.wanted);
    }
}

} // namespace
