#pragma once
// A media player over a real libmpv device of its own, for the tests that drive the engine.

#include "devices/MpvDevice.h"
#include "media/MediaPlayer.h"

#include <memory>

// The player, and its device in `device` (owned by the player).
std::unique_ptr<TMediaPlayer> PlayerOverMpv(MpvDevice*& device);
