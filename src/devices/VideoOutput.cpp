#include "devices/VideoOutput.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace {

// Kernel drivers that make render nodes without a GPU behind them: Mesa draws on the
// processor through them (or cannot use them at all).
constexpr std::array<std::string_view, 5> kDriversWithoutGpu = {
    "vgem", "vkms", "evdi", "udl", "simpledrm"};

bool IsSet(const char* value)
{
    return value && *value;
}

// Mesa reads this variable as a yes/no switch.
bool MeansYes(const char* value)
{
    if (!value)
        return false;
    const std::string_view text = value;
    return text == "1" || text == "true" || text == "yes" || text == "y";
}

std::string DriverOf(const std::string& nodeName)
{
    std::error_code error;
    const auto link = std::filesystem::read_symlink("/sys/class/drm/" + nodeName + "/device/driver", error);
    return error ? std::string() : link.filename().string();
}

} // namespace

bool HasUsableGpu(const VideoOutputFacts& facts)
{
    if (facts.softwareGlForced)
        return false;
    return std::any_of(facts.renderNodes.begin(), facts.renderNodes.end(), [](const RenderNode& node) {
        return node.usable && std::find(kDriversWithoutGpu.begin(), kDriversWithoutGpu.end(),
                                        node.driver) == kDriversWithoutGpu.end();
    });
}

VideoOutput ChooseVideoOutput(const VideoOutputFacts& facts)
{
    VideoOutput choice;
    choice.gpuContext = facts.wayland ? "wayland" : "x11egl";
    if (facts.forcedOutput) {
        choice.output = facts.forcedOutput;
    } else if (!HasUsableGpu(facts)) {
        // XWayland too takes the X11 output: the program's own windows prefer it as well.
        // Without an X server, the engine's software scaler draws into shared memory that
        // the compositor shows. Anywhere else the engine's own list has to do.
        if (facts.x11)
            choice.output = "x11";
        else if (facts.wayland)
            choice.output = "wlshm";
    }
    // With a GPU the engine's default list stands; it starts with the GPU output.
    return choice;
}

bool ConvertsOnProcessor(const VideoOutput& video)
{
    return video.output == "x11" || video.output == "wlshm";
}

VideoOutputFacts ReadVideoOutputFacts()
{
    VideoOutputFacts facts;
    if (const char* forced = std::getenv("SEQUORA_MPV_VO"))
        facts.forcedOutput = forced;
    facts.wayland = IsSet(std::getenv("WAYLAND_DISPLAY"));
    facts.x11 = IsSet(std::getenv("DISPLAY"));
    facts.softwareGlForced = MeansYes(std::getenv("LIBGL_ALWAYS_SOFTWARE"));
    // Stepping with an error code: a folder that cannot be read ends the list, never the
    // program.
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/dev/dri", error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.rfind("renderD", 0) == 0)
            facts.renderNodes.push_back(
                {DriverOf(name), ::access(entry->path().c_str(), R_OK | W_OK) == 0});
    }
    return facts;
}
