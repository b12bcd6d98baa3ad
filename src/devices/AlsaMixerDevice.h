#pragma once
// The mixer device over ALSA's simple mixer interface. A destination line is a simple element
// with a playback volume or a playback switch, in ALSA's order. Its volume control is the
// playback volume (when its range is not empty), its mute control the playback switch
// inverted; joined channels make a control uniform and an inactive element disables both.

#include "media/MixerDevice.h"

#include <QObject>
#include <alsa/asoundlib.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

// Maps between an element's own volume range and the mixer's 0..65535, linearly, rounding to
// the nearest value, so that both ends map exactly onto each other.
struct AlsaVolumeRange {
    long Min = 0;
    long Max = 0;

    bool Usable() const { return Min < Max; }
    int ToLevel(long raw) const;    // raw outside the range is clamped into it first
    long ToRaw(int level) const;    // level outside 0..65535 is clamped into it first
};

class AlsaMixerDevice final : public QObject, public MixerDevice {
public:
    // Null when the control device does not open or load. A quiet try keeps ALSA's own error
    // messages to itself, for tries that are repeated while no device answers.
    static std::unique_ptr<AlsaMixerDevice> Open(const char* name, bool quiet = false);
    struct MixerCloser {
        void operator()(snd_mixer_t* handle) const { snd_mixer_close(handle); }
    };
    using OpenHandle = std::unique_ptr<snd_mixer_t, MixerCloser>;
    using Opener = std::function<OpenHandle(const std::string& name)>;

    // Starts opening the control device on a thread of its own, so that the sound server is
    // reached while the rest of the program starts; the next Open of that name takes the
    // result, waiting for it 3 s (less once the program is asked to end): a server that has
    // not answered by then counts as missing. A machine too busy to finish in that time gets
    // up to 10 s, as long as the open is seen working rather than waiting on the server.
    // Quiet tries (the reconnect) also open on a thread of their own and wait only briefly,
    // so a stuck server never holds up the window; a try that has not answered yet is taken
    // up by a later one. The opener is OpenControls unless given.
    static void OpenAhead(const char* name, Opener opener = nullptr);
    ~AlsaMixerDevice() override;

    std::uintptr_t Handle() const override;
    int DestinationCount() const override { return static_cast<int>(lines.size()); }
    std::optional<MixerLineInfo> LineInfo(int destination) const override;
    std::optional<MixerValues> ReadControl(int destination, int control, int count) override;
    bool WriteControl(int destination, int control, const MixerValues& values) override;

    // The control device opened and loaded, or null.
    static OpenHandle OpenControls(const std::string& name);

private:
    struct Line {
        snd_mixer_elem_t* element;   // null once ALSA has removed the element
        MixerLineInfo info;
        std::vector<snd_mixer_selem_channel_id_t> channels;
        AlsaVolumeRange range;
    };
    struct Change {
        bool line;
        int id;
    };

    explicit AlsaMixerDevice(snd_mixer_t* mixer);
    void BuildLines();
    void WatchDescriptors();
    void StopWatching();
    void HandleActivity();
    void ElementEvent(snd_mixer_elem_t* element, unsigned int mask);
    Line* UsableLine(int destination, int control);
    static int ElementCallback(snd_mixer_elem_t* element, unsigned int mask);

    std::unique_ptr<snd_mixer_t, MixerCloser> mixer;
    std::vector<Line> lines;
    std::vector<snd_mixer_elem_t*> elements;      // every element, for the identifiers
    std::vector<QSocketNotifier*> notifiers;      // children of this object
    std::vector<Change> pending;                  // collected while ALSA handles its events
    bool gone = false;
};
