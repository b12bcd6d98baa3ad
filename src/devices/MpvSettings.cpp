// The media engine's options and the video window's keys.
#include "devices/MpvDeviceParts.h"

#include <cstring>
#include <string>
#include <string_view>

namespace mpvdevice {

namespace {

// The engine's options. The entries of a play list come from files anyone may have written,
// so nothing the engine could follow beyond the one local file is left on: no configuration,
// scripts, hooks, key bindings, playlists, references, side files or network protocols.
const char* const kOptions[][2] = {
    {"config", "no"},
    {"load-scripts", "no"},
    {"ytdl", "no"},
    {"osc", "no"},
    {"load-stats-overlay", "no"},
    {"load-osd-console", "no"},
    {"load-auto-profiles", "no"},
    {"load-unsafe-playlists", "no"},
    {"access-references", "no"},
    {"demuxer-lavf-o", "protocol_whitelist=file"},
    {"resume-playback", "no"},
    {"save-position-on-quit", "no"},
    {"sub-auto", "no"},
    {"audio-file-auto", "no"},
    {"cover-art-auto", "no"},
    {"input-default-bindings", "no"},
    {"input-vo-keyboard", "yes"},
    {"input-terminal", "no"},
    {"terminal", "no"},
    // What one clip may make the engine hold in memory.
    {"cache", "no"},
    {"demuxer-max-bytes", "32MiB"},
    {"demuxer-max-back-bytes", "16MiB"},
    // Playback: a clip stands at its last frame when it ends, and starts held. A file appended
    // behind it (the one the list will open next) is read ahead while the clip ends, and the
    // sound stream stays open into it; the engine goes on to it by itself only as far as its
    // load hook, which the device holds until the player opens that file.
    {"idle", "yes"},
    {"keep-open", "yes"},
    {"prefetch-playlist", "yes"},
    {"gapless-audio", "weak"},
    {"keep-open-pause", "yes"},
    {"pause", "yes"},
    {"hr-seek", "yes"},
    {"force-window", "no"},
    {"image-display-duration", "0"},
    // The video window, where the engine makes its own: the clip's file name as its title
    // (expanded by the engine, never from the entry's text, so a "$" in a name stays a "$"),
    // and the program's name as its window class, so that task bars group it with the main
    // window.
    {"title", "${filename}"},
    {"x11-name", "sequora"},
    // A large video opens within most of the screen, so that the main window stays in reach.
    {"autofit-larger", "80%x80%"},
    // The sound stream is the program's, as the desktop's volume mixer names it.
    {"audio-client-name", "Sequora"},
};

// The video window's keys: the engine's own bindings stay off; these stand for the window's
// controls (told to the device as a message) or act on the video window itself.
const char* const kKeyBindings[][2] = {
    {"CLOSE_WIN", "stop"},   // closing the video window stops the clip, the engine goes on
    {"SPACE", "script-message sequora-key play-pause"},
    {"RIGHT", "script-message sequora-key forward"},
    {"LEFT", "script-message sequora-key back"},
    {"PLAY", "script-message sequora-key media-play"},
    {"PLAYPAUSE", "script-message sequora-key media-play"},
    {"PAUSE", "script-message sequora-key media-pause"},
    {"STOP", "script-message sequora-key media-stop"},
    {"NEXT", "script-message sequora-key media-next"},
    {"PREV", "script-message sequora-key media-previous"},
    {"f", "cycle fullscreen"},
    {"MBTN_LEFT_DBL", "cycle fullscreen"},
    {"ESC", "set fullscreen no"},
};

} // namespace

bool OutputToneMaps(const std::optional<std::string>& output)
{
    return !output || *output == "gpu" || *output == "gpu-next";
}

// Both go to linear light and to the usual primaries in floating point, and back to the usual
// transfer, in RGB (which the outputs draw, and which takes a picture of any size). HDR passes
// Hable's curve on the way, which rolls highlights off rather than clipping them.
std::string ViewableFilter(std::string_view gamma, std::string_view primaries)
{
    const bool hdr = gamma == "pq" || gamma == "hlg";
    const bool wide = primaries == "bt.2020" || primaries == "dci-p3" || primaries == "display-p3" ||
                      primaries == "aces-ap0" || primaries == "aces-ap1" || primaries == "prophoto" ||
                      primaries == "v-gamut" || primaries == "s-gamut" || primaries == "cie1931";
    if (!hdr && !wide)
        return {};
    return std::string("lavfi=[zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,") +
           (hdr ? "tonemap=tonemap=hable:desat=0," : "") + "zscale=t=bt709,format=gbrp]";
}

void SetEngineOptions(mpv_handle* handle)
{
    for (const auto& option : kOptions)
        SetOption(handle, option[0], option[1]);
}

// Where the output converts each picture on the processor, the engine's scaler takes its fast
// path, as the engine's manual advises for its X11 output: a third to a quarter of the
// processor time at 640x480 and at 1080p. The engine's other converter (zimg) is left out: the
// output asks it again, for every pixel format there is, at each step of a new clip's set-up,
// which made each list move 25-45 ms slower. What this gives up: where the picture is scaled,
// the colour at a sharp edge between two hues bleeds by a pixel.
// Such an output takes the next picture a little before its time, draws it and then holds the
// engine until that time comes: by default 50 ms early, more than a whole frame of most videos,
// so that a list move always waited for the frame under way, up to 40 ms at 25 fps. Drawing a
// converted picture takes a few milliseconds (1080p included), so 20 ms ahead still shows each
// one on time while a clip plays; at 10 ms the next clip's sound came a frame late after a
// clip's end. A clip starts with the default (see MpvEngine::TimeForStart).
void SetProcessorOutput(mpv_handle* handle)
{
    SetOption(handle, "sws-fast", "yes");
    // An engine built without that library has no such option and needs none.
    Mpv().set_option_string(handle, "sws-allow-zimg", "no");
    SetOption(handle, "video-timing-offset", std::to_string(kPlayingTimingOffset).c_str());
}

void BindVideoKeys(mpv_handle* handle)
{
    for (const auto& binding : kKeyBindings) {
        const char* keybind[] = {"keybind", binding[0], binding[1], nullptr};
        Mpv().command(handle, keybind);
    }
}

std::optional<TVideoKey> VideoKeyOf(const mpv_event_client_message& message)
{
    if (message.num_args != 2 || std::strcmp(message.args[0], "sequora-key") != 0)
        return std::nullopt;
    struct Named {
        std::string_view name;
        TVideoKey key;
    };
    static constexpr Named kKeys[] = {
        {"play-pause", TVideoKey::PlayPause},   {"forward", TVideoKey::Forward},
        {"back", TVideoKey::Back},              {"media-play", TVideoKey::MediaPlay},
        {"media-pause", TVideoKey::MediaPause}, {"media-stop", TVideoKey::MediaStop},
        {"media-next", TVideoKey::MediaNext},   {"media-previous", TVideoKey::MediaPrevious},
    };
    const std::string_view name = message.args[1];
    for (const Named& named : kKeys)
        if (named.name == name)
            return named.key;
    return std::nullopt;
}

void SetOption(mpv_handle* handle, const char* name, const char* value)
{
    int status = Mpv().set_option_string(handle, name, value);
    if (status >= 0)
        return;
    Log(std::string("the media engine refused the option ") + name + "=" + value + ": " +
        Mpv().error_string(status));
    throw EMCIDeviceError(ErrorText(status));
}

} // namespace mpvdevice
