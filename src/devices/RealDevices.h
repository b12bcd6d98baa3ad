#pragma once
// The devices the program runs over: libmpv plays the clips, and ALSA's default control device
// (a sound server, on a desktop) carries the volume. The program installs them with one call
// where it starts; the tests over the real devices install the makers they need themselves.

#include "media/MediaDevice.h"
#include "media/MixerDevice.h"

#include <memory>

namespace RealDevices {

// Installs the real devices in the device factories, and starts opening the mixer's control
// device on a thread of its own, so that the sound server is reached while the window is
// built: the first mixer made takes that result. Call it once, first thing in main.
void Install();

std::unique_ptr<MediaDevice> MakeMediaDevice();
// Null when the control device does not open.
std::unique_ptr<MixerDevice> OpenMixerDevice(bool quiet);

} // namespace RealDevices
