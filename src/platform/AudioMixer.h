#pragma once
// The audio mixer component: one mixer device, its list of destination lines, and the volume
// and mute of a line as the window reads and writes them.

#include "platform/Events.h"
#include "platform/MixerDevice.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

using TMixerChange = std::function<void(TObject* Sender, std::uintptr_t MixerH, int ID)>;

class TAudioMixer : public QObject, public TObject {
public:
    using DeviceFactory = std::function<std::unique_ptr<MixerDevice>()>;

    // Opens mixer device `mixerId`. Device 0 is the one the factory makes (the system's
    // default mixer unless a test says otherwise); there is no other device, so any other
    // number opens nothing.
    explicit TAudioMixer(QObject* owner, int mixerId = 0);
    ~TAudioMixer() override;

    int MixerID() const { return mixerId; }
    int DestinationCount() const { return static_cast<int>(lines.size()); }

    // Connection -1 is the destination line itself; there are no source lines, so any other
    // connection is not found (false, every value -1). A destination outside the list raises
    // EListError.
    bool GetVolume(int Destination, int Connection, int& Left, int& Right, int& Mute,
                   bool& VolDisabled, bool& MuteDisabled);
    bool SetVolume(int Destination, int Connection, int Left, int Right, int Mute);

    TMixerChange OnControlChange, OnLineChange;

    // Null restores the real device.
    static void SetDeviceFactory(DeviceFactory factory);

private:
    struct Line {
        int destination;   // the device's index, which differs once a destination is left out
        MixerLineInfo info;
    };

    const Line& LineAt(int destination) const;
    int ReadFirstUsable(const Line& line, MixerControlKind kind, int& second);
    void WriteFirst(const Line& line, MixerControlKind kind, int first, int second);
    void Raise(const TMixerChange& event, int id);

    int mixerId;
    std::unique_ptr<MixerDevice> device;
    std::vector<Line> lines;   // built once, when the device opens
};
