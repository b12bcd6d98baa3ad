#pragma once
// What the audio mixer component needs of a mixer device: its destination lines with their
// volume and mute controls, reading and writing control values, and change notifications.
// The component holds the rules (which control counts, -1 values); a device only reports.

#include "media/DeviceFactory.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

enum class MixerControlKind { Volume, Mute };

struct MixerControlInfo {
    int ID = 0;                 // the device's identifier, reported with change notifications
    MixerControlKind Kind = MixerControlKind::Volume;
    bool Multiple = false;      // several items per channel: the component never uses it
    bool Uniform = false;       // one value for all channels
    bool Disabled = false;      // inactive: the component does not read it
};

struct MixerLineInfo {
    int ID = 0;
    std::string Name;
    int Channels = 1;
    std::vector<MixerControlInfo> Controls;   // in the device's order
};

// One value per channel, or a single value for a uniform control. Volume values run from 0 to
// 65535; a mute value is 1 when muted and 0 when not.
using MixerValues = std::vector<int>;

class MixerDevice {
public:
    virtual ~MixerDevice() = default;

    // The handle reported with every change notification.
    virtual std::uintptr_t Handle() const = 0;
    virtual int DestinationCount() const = 0;
    // Empty when the device gives no line information for that destination.
    virtual std::optional<MixerLineInfo> LineInfo(int destination) const = 0;
    // `control` indexes the line's Controls; `count` is how many values to read. Empty when
    // the read fails.
    virtual std::optional<MixerValues> ReadControl(int destination, int control, int count) = 0;
    // False when the write fails.
    virtual bool WriteControl(int destination, int control, const MixerValues& values) = 0;

    // Set by the component. A device calls them from the event loop, never from inside a read
    // or a write, so that no handler runs in the middle of a device call.
    std::function<void(int controlId)> ControlChanged;
    std::function<void(int lineId)> LineChanged;
    // Called once, from the event loop, after the last change notification of a device that
    // has stopped answering for good (its sound server went away). The device may then be
    // released; until then its reads and writes fail.
    std::function<void()> Lost;
};

// Where every audio mixer gets its device, or null when none answers. A quiet try keeps the
// device's own error messages to itself: the mixer repeats its tries while none answers.
using MixerDeviceFactory = DeviceFactory<MixerDevice, bool /* quiet */>;
