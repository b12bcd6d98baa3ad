#pragma once
// A mixer device for tests: lines and controls as the test describes them, values it can read
// and change, reads and writes that fail on request, and a record of every write.

#include "media/MixerDevice.h"

#include <functional>
#include <vector>

class FakeMixerDevice final : public MixerDevice {
public:
    struct Control {
        MixerControlInfo info;
        MixerValues values;          // what a read gives: one per channel, or one if uniform
        bool readFails = false;
        bool writeFails = false;
    };
    struct Line {
        int channels = 2;
        std::vector<Control> controls;
        bool infoFails = false;      // the device gives no line information for it
    };
    struct Write {
        int destination;
        int control;
        MixerValues values;
        bool operator==(const Write&) const = default;
    };

    explicit FakeMixerDevice(std::vector<Line> mixerLines) : lines(std::move(mixerLines)) {}
    ~FakeMixerDevice() override { if (onClose) onClose(); }

    std::uintptr_t Handle() const override { return 0x5EC0; }
    int DestinationCount() const override { return static_cast<int>(lines.size()); }
    std::optional<MixerLineInfo> LineInfo(int destination) const override;
    std::optional<MixerValues> ReadControl(int destination, int control, int count) override;
    bool WriteControl(int destination, int control, const MixerValues& values) override;

    // What the event loop does when the device reports a change.
    void RaiseControlChange(int id) { if (ControlChanged) ControlChanged(id); }
    void RaiseLineChange(int id) { if (LineChanged) LineChanged(id); }
    // What the device does when its sound server goes away: reads fail, then it reports.
    void Lose();

    std::vector<Line> lines;
    std::vector<Write> writes;
    int reads = 0;
    std::function<void()> onClose;
};

// Makes the mixer component open a fake built from `lines` for as long as it lives (or no
// device at all when `present` is false); the device installed before it again afterwards.
class ScopedFakeMixer {
public:
    explicit ScopedFakeMixer(std::vector<FakeMixerDevice::Line> lines, bool present = true);
    ScopedFakeMixer(const ScopedFakeMixer&) = delete;
    ScopedFakeMixer& operator=(const ScopedFakeMixer&) = delete;

    // The device the last mixer opened (owned by that mixer), or null.
    FakeMixerDevice* Device() const { return device; }
    int Opened() const { return opened; }
    int Closed() const { return closed; }
    // Every try to open, whether a device came of it or not.
    int Tries() const { return tries; }

    // Whether the next tries find a device, and the lines it then has.
    void SetPresent(bool value) { present = value; }
    void SetLines(std::vector<FakeMixerDevice::Line> value) { lines = std::move(value); }

private:
    std::unique_ptr<MixerDevice> Open();

    std::vector<FakeMixerDevice::Line> lines;
    bool present;
    FakeMixerDevice* device = nullptr;
    int opened = 0;
    int closed = 0;
    int tries = 0;
    MixerDeviceFactory::Scoped fakes{[this](bool) { return Open(); }};
};

// Building blocks for the tables of lines.
FakeMixerDevice::Control VolumeControl(MixerValues values, bool uniform = false);
FakeMixerDevice::Control MuteControl(int muted, bool uniform = true);
