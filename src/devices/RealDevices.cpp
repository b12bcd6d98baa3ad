/*
 * Hands the device factories their makers; the mixer's early open and its later ones go through
 * one shared device name.
 */
#include "devices/RealDevices.h"

#include "devices/AlsaMixerDevice.h"
#include "devices/MpvDevice.h"
#include "media/DeviceFactory.h"

namespace RealDevices {

namespace {
const char* const kMixerName = "default";
} // namespace

std::unique_ptr<MediaDevice> MakeMediaDevice()
{
    return std::make_unique<MpvDevice>();
}

std::unique_ptr<MixerDevice> OpenMixerDevice(bool quiet)
{
    return AlsaMixerDevice::Open(kMixerName, quiet);
}

void Install()
{
    // Comes before the makers are installed, so the opening is under way before the factory can
    // call OpenMixerDevice.
    AlsaMixerDevice::OpenAhead(kMixerName);
    MediaDeviceFactory::Install(MakeMediaDevice);
    MixerDeviceFactory::Install(OpenMixerDevice);
}

} // namespace RealDevices
