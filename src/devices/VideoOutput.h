#pragma once
// Which of the engine's video outputs draws the video. On a machine whose OpenGL is only a
// software renderer, the engine's GPU output rasterises every frame on the processor; an
// output that needs no GL (the X11 one, the engine's software scaler into shared memory) shows
// the same video at well under half the cost. A machine with a GPU keeps the GPU output.
//
// The choice is made from facts that cost next to nothing to read (the environment and the
// DRM render nodes), never by letting the engine probe its GPU contexts.

#include <optional>
#include <string>
#include <vector>

struct RenderNode {
    std::string driver;     // the kernel driver behind it ("i915", "amdgpu", "vgem", ...)
    bool usable = false;    // this user may open it for reading and writing
};

struct VideoOutputFacts {
    std::optional<std::string> forcedOutput;   // SEQUORA_MPV_VO, for tests and headless runs
    bool wayland = false;                      // a Wayland session (WAYLAND_DISPLAY)
    bool x11 = false;                          // an X server to reach (DISPLAY), XWayland too
    bool softwareGlForced = false;             // LIBGL_ALWAYS_SOFTWARE asks Mesa for software
    std::vector<RenderNode> renderNodes;
};

struct VideoOutput {
    std::optional<std::string> output;   // the engine's "vo"; none leaves its own default list
    // The GPU context named for the session, whichever output draws: the engine's own probing
    // of contexts can close descriptors it does not own, so it is never left to choose.
    std::string gpuContext;
    bool operator==(const VideoOutput&) const = default;
};

// True when some render node can draw with a GPU of its own.
bool HasUsableGpu(const VideoOutputFacts& facts);

// The output for these facts; a pure function, so the whole table is testable.
VideoOutput ChooseVideoOutput(const VideoOutputFacts& facts);

// Whether the output converts every picture to the screen's pixels on the processor (X11 and
// Wayland shared memory): the engine then takes its scaler's fast path and a frame timing of
// its own (see SetProcessorOutput).
bool ConvertsOnProcessor(const VideoOutput& video);

// The facts of this process and machine: the environment, /dev/dri and /sys/class/drm.
VideoOutputFacts ReadVideoOutputFacts();
