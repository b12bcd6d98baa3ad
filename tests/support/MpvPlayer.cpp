#include "MpvPlayer.h"

std::unique_ptr<TMediaPlayer> PlayerOverMpv(MpvDevice*& device)
{
    TMediaPlayer::SetDeviceFactory([&device] {
        auto made = std::make_unique<MpvDevice>();
        device = made.get();
        return made;
    });
    auto player = std::make_unique<TMediaPlayer>(nullptr);
    TMediaPlayer::SetDeviceFactory(nullptr);
    return player;
}
