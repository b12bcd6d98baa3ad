/*
 * Keeps mixer lines and control values in plain vectors, so that reads return what the test set up
 * or what was last written. ScopedFakeMixer is the source of such devices: each open copies its
 * current lines into a new device, and a close callback keeps its counters and device pointer up
 * to date. That callback refers back to the scope, which must therefore outlive the devices it
 * made.
 */
#include "FakeMixerDevice.h"

std::optional<MixerLineInfo> FakeMixerDevice::LineInfo(int destination) const
{
    // An index outside the table throws out_of_range instead of reporting a failed query.
    const Line& line = lines.at(static_cast<std::size_t>(destination));
    if (line.infoFails)
        return std::nullopt;
    MixerLineInfo info;
    info.ID = destination;
    info.Name = "Line " + std::to_string(destination);
    info.Channels = line.channels;
    for (const Control& control : line.controls)
        info.Controls.push_back(control.info);
    return info;
}

std::optional<MixerValues> FakeMixerDevice::ReadControl(int destination, int control, int count)
{
    ++reads;
    const Control& c = lines.at(static_cast<std::size_t>(destination))
                           .controls.at(static_cast<std::size_t>(control));
    // Asking for more values than the control holds fails: a uniform control with one value
    // refuses a count of 2.
    if (c.readFails || count > static_cast<int>(c.values.size()))
        return std::nullopt;
    return MixerValues(c.values.begin(), c.values.begin() + count);
}

void FakeMixerDevice::Lose()
{
    for (Line& line : lines) {
        for (Control& control : line.controls)
            control.readFails = control.writeFails = true;
    }
    // The controls already fail at this point, so a handler that reads again at once sees the
    // loss.
    RaiseControlChange(-1);
    if (Lost)
        Lost();
}

bool FakeMixerDevice::WriteControl(int destination, int control, const MixerValues& values)
{
    // Recorded before the failure check, so refused writes show up as well.
    writes.push_back({destination, control, values});
    Control& c = lines.at(static_cast<std::size_t>(destination))
                     .controls.at(static_cast<std::size_t>(control));
    if (c.writeFails)
        return false;
    // Replaces the whole set: after a write of one value, a read of two fails.
    c.values = values;
    return true;
}

ScopedFakeMixer::ScopedFakeMixer(std::vector<FakeMixerDevice::Line> mixerLines, bool isPresent)
    : lines(std::move(mixerLines)), present(isPresent)
{
}

std::unique_ptr<MixerDevice> ScopedFakeMixer::Open()
{
    ++tries;
    if (!present)
        return nullptr;
    auto fake = std::make_unique<FakeMixerDevice>(lines);
    fake->onClose = [this, made = fake.get()] {
        ++closed;
        // With two mixers open, closing the older one must leave the pointer to the newer in
        // place.
        if (device == made)
            device = nullptr;
    };
    device = fake.get();
    ++opened;
    return fake;
}

FakeMixerDevice::Control VolumeControl(MixerValues values, bool uniform)
{
    FakeMixerDevice::Control control;
    control.info.Kind = MixerControlKind::Volume;
    control.info.Uniform = uniform;
    control.values = std::move(values);
    return control;
}

FakeMixerDevice::Control MuteControl(int muted, bool uniform)
{
    FakeMixerDevice::Control control;
    control.info.Kind = MixerControlKind::Mute;
    control.info.Uniform = uniform;
    control.values = MixerValues(uniform ? 1 : 2, muted);
    return control;
}
