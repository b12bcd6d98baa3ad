// Which video output the engine is given: the GPU output only where a GPU draws, an output
// without GL everywhere else, the tests' own choice above both, and one named GPU context
// for the session in every case; the outputs that convert on the processor are known.
#include "devices/VideoOutput.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// The flag says whether the user may open the node. It is not enough by itself: kVgem is open too,
// yet the table expects it to be treated as no GPU, while kVirtio counts as one.
const RenderNode kIntel{"i915", true};
const RenderNode kAmdLocked{"amdgpu", false};   // the user is not in the render group
const RenderNode kVgem{"vgem", true};
const RenderNode kVirtio{"virtio_gpu", true};

struct Case {
    const char* what;
    VideoOutputFacts facts;
    // nullopt means that the choice names no output, which differs from an empty name. It is
    // expected where a GPU may draw, and also when there is no display at all.
    std::optional<std::string> output;
    const char* gpuContext;
    bool convertsOnProcessor;
};

VideoOutputFacts X11(std::vector<RenderNode> nodes = {})
{
    VideoOutputFacts facts;
    facts.x11 = true;
    facts.renderNodes = std::move(nodes);
    return facts;
}

// Starts from X11() for the nodes, then overwrites its x11 flag, which would otherwise stay true
// for a session without XWayland.
VideoOutputFacts Wayland(bool xwayland, std::vector<RenderNode> nodes = {})
{
    VideoOutputFacts facts = X11(std::move(nodes));
    facts.x11 = xwayland;
    facts.wayland = true;
    return facts;
}

// Takes the facts by value, so a change made for one row cannot reach another.
template <typename Change>
VideoOutputFacts With(VideoOutputFacts facts, Change change)
{
    change(facts);
    return facts;
}

TEST(VideoOutputTest, TheTable)
{
    const auto forced = [](const char* vo) {
        // Captures the pointer itself, which is fine for the string literals passed below as they
        // live as long as the program.
        return [vo](VideoOutputFacts& facts) { facts.forcedOutput = vo; };
    };
    const auto software = [](VideoOutputFacts& facts) { facts.softwareGlForced = true; };
    // Output and context are decided separately. Wayland without a GPU gets "x11" if XWayland is
    // there and "wlshm" if not, but the context is "wayland" both times. A forced output replaces
    // the first and leaves the context alone. The last column follows the output chosen: true for
    // "x11" and "wlshm", false for "null", "gpu" and none.
    const Case cases[] = {
        {"X11, no render node", X11(), "x11", "x11egl", true},
        {"X11, a GPU", X11({kIntel}), std::nullopt, "x11egl", false},
        {"X11, a GPU the user may not open", X11({kAmdLocked}), "x11", "x11egl", true},
        {"X11, a render node without a GPU", X11({kVgem}), "x11", "x11egl", true},
        {"X11, one locked GPU and one open", X11({kAmdLocked, kIntel}), std::nullopt, "x11egl", false},
        {"X11, a virtual GPU that may draw", X11({kVirtio}), std::nullopt, "x11egl", false},
        {"X11, a GPU but Mesa told to draw in software", With(X11({kIntel}), software), "x11", "x11egl", true},
        {"Wayland with XWayland, no GPU", Wayland(true), "x11", "wayland", true},
        {"Wayland alone, no GPU", Wayland(false), "wlshm", "wayland", true},
        {"Wayland, a GPU", Wayland(true, {kIntel}), std::nullopt, "wayland", false},
        {"neither display", VideoOutputFacts{}, std::nullopt, "x11egl", false},
        {"the tests' choice over no GPU", With(X11(), forced("null")), "null", "x11egl", false},
        {"the tests' choice over a GPU", With(X11({kIntel}), forced("x11")), "x11", "x11egl", true},
        {"the tests' choice on Wayland", With(Wayland(false), forced("gpu")), "gpu", "wayland", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const VideoOutput choice = ChooseVideoOutput(c.facts);
        EXPECT_EQ(choice.output, c.output);
        EXPECT_EQ(choice.gpuContext, c.gpuContext);
        EXPECT_EQ(ConvertsOnProcessor(choice), c.convertsOnProcessor);
    }
}

// The environment as the decision reads it.
class VideoOutputEnvironmentTest : public ::testing::Test {
protected:
    // Copies each value into a string, because the tests' setenv calls may invalidate the pointer
    // from getenv. An unset variable is kept as nullopt, apart from one that is set but empty.
    void SetUp() override
    {
        for (const char* name : kNames)
            if (const char* value = std::getenv(name))
                saved.emplace_back(name, value);
            else
                saved.emplace_back(name, std::nullopt);
    }
    void TearDown() override
    {
        // Restores the difference as well: a variable that was unset is removed again, not left
        // empty. The 1 lets setenv overwrite what the test put there.
        for (const auto& [name, value] : saved)
            value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }

    // A variable that a test here changes has to be in this list, or its new value stays for later
    // tests in the same process.
    static constexpr const char* kNames[] = {"SEQUORA_MPV_VO", "WAYLAND_DISPLAY", "DISPLAY",
                                             "LIBGL_ALWAYS_SOFTWARE"};
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

TEST_F(VideoOutputEnvironmentTest, ReadsTheSessionAndTheOverrides)
{
    // All four variables are put in a known state, since the session running the tests may have
    // set them. The empty WAYLAND_DISPLAY must count as no Wayland.
    unsetenv("SEQUORA_MPV_VO");
    setenv("WAYLAND_DISPLAY", "", 1);
    setenv("DISPLAY", ":5", 1);
    unsetenv("LIBGL_ALWAYS_SOFTWARE");
    VideoOutputFacts facts = ReadVideoOutputFacts();
    EXPECT_EQ(facts.forcedOutput, std::nullopt);
    EXPECT_FALSE(facts.wayland);
    EXPECT_TRUE(facts.x11);
    EXPECT_FALSE(facts.softwareGlForced);

    // The opposite of each value above, read by a second call in the same process, so the facts
    // must come from the environment afresh.
    setenv("SEQUORA_MPV_VO", "null", 1);
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    unsetenv("DISPLAY");
    setenv("LIBGL_ALWAYS_SOFTWARE", "true", 1);
    facts = ReadVideoOutputFacts();
    EXPECT_EQ(facts.forcedOutput, "null");
    EXPECT_TRUE(facts.wayland);
    EXPECT_FALSE(facts.x11);
    EXPECT_TRUE(facts.softwareGlForced);

    // Being set is not enough for this one: "true" forces software drawing, "0" does not.
    setenv("LIBGL_ALWAYS_SOFTWARE", "0", 1);
    EXPECT_FALSE(ReadVideoOutputFacts().softwareGlForced);
}

} // namespace
