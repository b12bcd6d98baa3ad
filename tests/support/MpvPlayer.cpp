/*
 * Installs a device factory just while one player is built, noting the device's address on the
 * way.
 */
#include "MpvPlayer.h"

std::unique_ptr<TMediaPlayer> PlayerOverMpv(MpvDevice*& device)
{
    const MediaDeviceFactory::Scoped mpv([&device] {
        auto made = std::make_unique<MpvDevice>();
        device = made.get();
        return made;
    });
    return std::make_unique<TMediaPlayer>(nullptr);
}
