#pragma once
// The devices the program runs over: libmpv plays the clips, and ALSA's default control device
// (a sound server, on a desktop) carries the volume. The program installs them in the device
// factories where it starts; the tests over the real devices install them for themselves.

#include "media/MediaDevice.h"
#include "media/MixerDevice.h"

#include <memory>

namespace RealDevices {

std::unique_ptr<MediaDevice> MakeMediaDevice();
// Null when the control device does not open.
std::unique_ptr<MixerDevice> OpenMixerDevice(bool quiet);
// Starts opening the mixer's control device on a thread of its own; the first OpenMixerDevice
// takes the result.
void OpenMixerAhead();

} // namespace RealDevices
