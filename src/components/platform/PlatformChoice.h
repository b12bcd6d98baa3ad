#pragma once
// Which of Qt's window system backends the program asks for. The compact strip places itself
// along the bottom of the screen, which X11 lets a window do and Wayland does not; so in a
// Wayland session that also offers an X display (XWayland), the program runs through X11.

#include <string>

struct SessionDisplays {
    const char* platformAsked;    // QT_QPA_PLATFORM: what the user asked for, if anything
    const char* waylandDisplay;   // WAYLAND_DISPLAY
    const char* xDisplay;         // DISPLAY
};

// The backend to ask for, or an empty string to leave Qt's own choice (and the user's) alone.
std::string PreferredPlatform(const SessionDisplays& session);

// Asks for that backend through the environment; must run before the application object is
// made. A `-platform` option on the command line still wins, as Qt reads it first.
void PreferXWayland();
