#pragma once
// What the media device's files share: its time limits, its error texts, its log, and the
// engine's options and video keys. Only the device's own files include it.

#include "components/base/Exceptions.h"
#include "devices/MpvLibrary.h"
#include "media/MediaDevice.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mpvdevice {

// An open that takes longer than this is given up: the engine is stuck on the file.
constexpr int kOpenTimeoutMs = 10000;
// A seek answers within a frame or two; this is only the bound for an engine gone wrong.
constexpr int kSeekTimeoutMs = 3000;
// After the engine reports the end of the data, its own pause at the end says the last
// sound has been played; without it, the clip ends after this long anyway.
constexpr int kEndGraceMs = 2000;
// Now and then the engine reports no end at all for a clip of a few milliseconds: a clip that
// has stood still this long within kNearEndMs of its length while meant to play has ended.
constexpr int kStillEndMs = 2500;
constexpr int kNearEndMs = 50;
// A file read ahead starts within a few frames; one that has not after this long is loaded
// again as any other.
constexpr int kPreparedStartMs = 1500;
// The malloc arenas the process may have (see BoundEngineArenas).
constexpr int kEngineArenas = 2;

// Milliseconds, clamped into int's range: a header may claim any length.
int ToMs(double seconds);
std::string ErrorText(int code);
// The open error: the file, as the entry names it, and why it did not open.
EMCIDeviceError OpenError(const std::string& fileName, const std::string& reason);
// The play list entry that the engine's answer to a "loadfile" names; -1 for none.
std::int64_t EntryOf(const mpv_event& loadReply);
// The program's log is its standard error.
void Log(const std::string& line);

// The engine's options and the video window's keys.
void SetOption(mpv_handle* handle, const char* name, const char* value);
void SetEngineOptions(mpv_handle* handle);
void SetProcessorOutput(mpv_handle* handle);
// How long before its time such an output takes a frame: while a clip plays, and as it starts
// (the engine's default), in seconds.
constexpr double kPlayingTimingOffset = 0.020;
constexpr double kStartingTimingOffset = 0.050;
void BindVideoKeys(mpv_handle* handle);
// Whether the video output shows HDR and wide-gamut video as it should by itself (the GPU
// outputs tone-map); the output named as the engine's "vo", none for its default list.
bool OutputToneMaps(const std::optional<std::string>& output);
// The engine's video filter that turns a picture of this transfer and these primaries (the
// engine's names) into an ordinary one for an output that does not tone-map: HDR is
// tone-mapped, a wider gamut than the usual one converted; empty for an ordinary picture.
std::string ViewableFilter(std::string_view gamma, std::string_view primaries);
// The video window's key that a message from the engine stands for, if it is one.
std::optional<TVideoKey> VideoKeyOf(const mpv_event_client_message& message);

} // namespace mpvdevice
