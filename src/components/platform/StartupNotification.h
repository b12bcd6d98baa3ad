#pragma once
// The desktop's notice of a launch on X11 (startup notification: a busy pointer, a spinning task
// bar entry). The launch's ID is read before the application object takes it; the first window
// shown ends the notice, and a launch that ends without a window of its own (one that hands its
// files to the player already running) ends it here.

#include <string>

class TStartupNotification {
public:
    // Reads the launch's ID from the environment, where the launcher put it.
    TStartupNotification();

    // Tells the desktop that the launch is over; needs the application object, and does
    // nothing off X11 or without an ID.
    void Complete() const;

private:
    std::string id;
};
