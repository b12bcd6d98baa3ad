#include "devices/RealDevices.h"

#include "devices/AlsaMixerDevice.h"
#include "devices/MpvDevice.h"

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

void OpenMixerAhead()
{
    AlsaMixerDevice::OpenAhead(kMixerName);
}

} // namespace RealDevices
