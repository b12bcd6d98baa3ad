#pragma once
// The audio mixer component: one mixer device, its list of destination lines, and the volume
// and mute of a line as the window reads and writes them.

#include "components/application/Events.h"
#include "media/MixerDevice.h"

#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

using TMixerChange = std::function<void(TObject* Sender, std::uintptr_t MixerH, int ID)>;

class QTimer;

class TAudioMixer : public QObject, public TObject {
public:
    // How often the mixer tries to open device 0 again while it has none that answers.
    static constexpr std::chrono::milliseconds ReopenInterval{3000};

    // Opens mixer device `mixerId`. Device 0 is the one the MixerDeviceFactory makes (the
    // system's default mixer unless a test says otherwise); there is no other device, so any
    // other number opens nothing.
    //
    // On the desktop device 0 is a sound server, which can stop and start again while the
    // program runs. While device 0 is missing (it did not open, had no line, or stopped
    // answering) the mixer tries to open it again every ReopenInterval; once it answers, the
    // destination list is built anew and OnReconnect is raised.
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
    TNotifyEvent OnReconnect;

private:
    struct Line {
        int destination;   // the device's index, which differs once a destination is left out
        MixerLineInfo info;
    };

    bool Open();
    void WatchForDevice();
    void TryReopen();
    const Line& LineAt(int destination) const;
    int ReadFirstUsable(const Line& line, MixerControlKind kind, int& second);
    void WriteFirst(const Line& line, MixerControlKind kind, int first, int second);
    void Raise(const TMixerChange& event, int id);

    int mixerId;
    std::unique_ptr<MixerDevice> device;   // a lost device is kept until another one opens
    std::vector<Line> lines;   // built each time a device opens
    QTimer* reopenTimer = nullptr;   // runs only while device 0 is missing
};
