/*
 * Binds the abstract media and mixer interfaces to libmpv and to the ALSA device named "default".
 */
#include "platform/RealDevices.h"

#include "platform/AlsaMixerDevice.h"
#include "platform/MpvDevice.h"

namespace RealDevices {

std::unique_ptr<MediaDevice> MakeMediaDevice()
{
    return std::make_unique<MpvDevice>();
}

std::unique_ptr<MixerDevice> OpenMixerDevice(bool quiet)
{
    return AlsaMixerDevice::Open("default", quiet);
}

} // namespace RealDevices
