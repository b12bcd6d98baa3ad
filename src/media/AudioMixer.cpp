#include "media/AudioMixer.h"

#include "components/base/Exceptions.h"

#include <QTimer>
#include <algorithm>

TAudioMixer::TAudioMixer(QObject* owner, int id) : QObject(owner), mixerId(id)
{
    if (mixerId != 0)
        return;
    if (!Open())
        WatchForDevice();
}

TAudioMixer::~TAudioMixer()
{
    if (device) {
        device->ControlChanged = nullptr;
        device->LineChanged = nullptr;
        device->Lost = nullptr;
    }
}

// Opens device 0 and builds its destination list. A device without any line that answers is
// not taken (a sound server that is still starting shows none); a device held before is
// released only when a new one is taken.
bool TAudioMixer::Open()
{
    // Tries after the first are quiet: while no sound server runs they fail every few seconds.
    const bool retry = reopenTimer != nullptr;
    std::unique_ptr<MixerDevice> opened = MixerDeviceFactory::Make(retry);
    if (!opened)
        return false;
    std::vector<Line> found;
    const int count = opened->DestinationCount();
    for (int destination = 0; destination < count; ++destination) {
        if (auto info = opened->LineInfo(destination))
            found.push_back({destination, std::move(*info)});
    }
    if (found.empty() && device)
        return false;
    device = std::move(opened);
    lines = std::move(found);
    // Notifications come from the event loop. Handlers get a copy of the slot, so that one
    // may unassign the event while it runs.
    device->ControlChanged = [this](int id) { Raise(OnControlChange, id); };
    device->LineChanged = [this](int id) { Raise(OnLineChange, id); };
    device->Lost = [this] { WatchForDevice(); };
    return !lines.empty();
}

// A slow timer rather than a watch on the sound server: the server may come back under another
// process, or for the first time, and the mixer device is all the program knows of it.
void TAudioMixer::WatchForDevice()
{
    if (!reopenTimer) {
        reopenTimer = new QTimer(this);
        reopenTimer->setInterval(ReopenInterval);
        connect(reopenTimer, &QTimer::timeout, this, [this] { TryReopen(); });
    }
    reopenTimer->start();
}

void TAudioMixer::TryReopen()
{
    if (!Open())
        return;
    reopenTimer->stop();
    const TNotifyEvent handler = OnReconnect;
    RaiseEventFrom(TEventSource::Background, handler, this);
}

void TAudioMixer::Raise(const TMixerChange& event, int id)
{
    const TMixerChange handler = event;
    RaiseEventFrom(TEventSource::Background, handler, this, device->Handle(), id);
}

const TAudioMixer::Line& TAudioMixer::LineAt(int destination) const
{
    if (destination < 0 || destination >= DestinationCount())
        throw EListError(destination);
    return lines[static_cast<std::size_t>(destination)];
}

// The value of the first control of the kind that is not multiple, not disabled and readable,
// or -1. For a volume control with one value per channel on a line of two or more channels,
// `second` gets the second channel; it stays -1 otherwise.
int TAudioMixer::ReadFirstUsable(const Line& line, MixerControlKind kind, int& second)
{
    const auto& controls = line.info.Controls;
    for (std::size_t index = 0; index < controls.size(); ++index) {
        const MixerControlInfo& control = controls[index];
        if (control.Kind != kind || control.Multiple || control.Disabled)
            continue;
        const int count = control.Uniform ? 1 : std::max(line.info.Channels, 1);
        const auto values = device->ReadControl(line.destination, static_cast<int>(index), count);
        if (!values || static_cast<int>(values->size()) < count)
            continue;   // a control that cannot be read counts as absent
        if (kind == MixerControlKind::Mute)
            return (*values)[0] != 0 ? 1 : 0;
        if (count >= 2)
            second = (*values)[1];
        return (*values)[0];
    }
    return -1;
}

// Writes the first control of the kind that is not multiple, whether it is disabled or not.
// A control with one value per channel gets `first` on its first channel, `second` on its
// second and `first` on any further one. A failed write is ignored.
void TAudioMixer::WriteFirst(const Line& line, MixerControlKind kind, int first, int second)
{
    const auto& controls = line.info.Controls;
    for (std::size_t index = 0; index < controls.size(); ++index) {
        const MixerControlInfo& control = controls[index];
        if (control.Kind != kind || control.Multiple)
            continue;
        MixerValues values{first};
        if (!control.Uniform) {
            values.assign(static_cast<std::size_t>(std::max(line.info.Channels, 1)), first);
            if (values.size() >= 2)
                values[1] = second;
        }
        device->WriteControl(line.destination, static_cast<int>(index), values);
        return;
    }
}

bool TAudioMixer::GetVolume(int Destination, int Connection, int& Left, int& Right, int& Mute,
                            bool& VolDisabled, bool& MuteDisabled)
{
    const Line& line = LineAt(Destination);
    Left = Right = Mute = -1;
    VolDisabled = MuteDisabled = true;
    if (Connection != -1)
        return false;
    int unusedSecond = -1;
    Left = ReadFirstUsable(line, MixerControlKind::Volume, Right);
    if (Left == -1)
        Right = -1;
    Mute = ReadFirstUsable(line, MixerControlKind::Mute, unusedSecond);
    VolDisabled = Left == -1;
    MuteDisabled = Mute == -1;
    return true;
}

bool TAudioMixer::SetVolume(int Destination, int Connection, int Left, int Right, int Mute)
{
    const Line& line = LineAt(Destination);
    if (Connection != -1)
        return false;
    WriteFirst(line, MixerControlKind::Volume, Left, Right == -1 ? Left : Right);
    WriteFirst(line, MixerControlKind::Mute, Mute, Mute);
    return true;
}
