#pragma once
// TMediaPlayer: the media player component the window drives. It keeps the rules of the
// player (modes, "No MCI device open", step size, one notify per play request) over a small
// device that does the playing (libmpv in the program, a fake in tests).

#include "components/application/Events.h"
#include "media/MediaDevice.h"

#include <QObject>
#include <functional>
#include <memory>
#include <string>

using TVideoKeyEvent = std::function<void(TObject* Sender, TVideoKey Key)>;

enum TMPModes { mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };

// The wait at the end of a clip: the player starts it when a clip ends while playing, stops it
// with any command, and ends the play request when it runs out. A precise timer in the program;
// a test may hand the player one that it runs out itself.
class EndHoldTimer {
public:
    virtual ~EndHoldTimer() = default;
    virtual void Start(int ms) = 0;
    virtual void Stop() = 0;
    std::function<void()> OnTimeout;   // set by the player
};

class TMediaPlayer : public QObject, public TObject, private MediaDeviceListener {
public:
    // How long the end of a clip keeps reading Playing at position = length, so that a
    // reader ticking every 10 ms sees it before the notify. This relies on the reader's timer
    // living on the window thread with the hold's: a 10 ms tick (a coarse timer, at most 5 %
    // late) always falls due before the 15 ms hold runs out, and Qt runs the timers that are
    // due in the order of their deadlines, so even when the thread comes back late, past both,
    // the tick runs first and the notify (queued when the hold runs out) after it.
    // endhold_test holds the thread up at several phases to check it. Any longer, and the list
    // waits that much longer at each clip's end before it moves on. Other readers of the
    // position (the media controls) do not end the hold: only the tick moves the slider, which
    // the notify looks at.
    static constexpr int kEndHoldMs = 15;

    // The player's device comes from the MediaDeviceFactory.
    explicit TMediaPlayer(QObject* owner);
    TMediaPlayer(QObject* owner, std::unique_ptr<EndHoldTimer> hold);
    ~TMediaPlayer() override;

    std::string FileName;
    bool AutoRewind = true;
    TNotifyEvent OnNotify;
    // A key for one of the window's controls, pressed in the video window.
    TVideoKeyEvent OnVideoKey;
    // Told, as it happens, whenever the mode starts or stops reading Playing; for whoever has
    // work only while a clip plays.
    std::function<void(bool playing)> OnPlayingChange;
    // Asked each time a clip starts to play: the file that would be opened after it, if it
    // plays to its end (empty for none). The device may get that file ready meanwhile.
    std::function<std::string()> OnNextFileName;

    void Open();
    void Close();
    void Play();
    void Pause();
    void Stop();
    void Step();
    void Back();

    int Position() const;
    void SetPosition(int ms);
    int Length() const;
    TMPModes Mode() const;
    // The file of the open clip (FileName as it was at the open); empty when none is open.
    const std::string& OpenFileName() const { return openFileName; }
    // Whether the open clip has a picture; false when none is open.
    bool ShowsVideo() const { return clipOpen && showsVideo; }

private:
    enum class Run { Stopped, Playing, Paused };

    void RequireClip() const;
    void StartRequest();
    void EndRequest();
    void StartPlaying();
    void MoveTo(long long ms);
    void FinishEndHold();
    void PrepareNext();

    void ClipEnded() override;
    void ClipLost(const std::string& failure) override;
    void VideoKeyPressed(TVideoKey key) override;
    void LengthChanged() override;

    class PlayingWatch;
    void ReportPlaying();

    std::unique_ptr<MediaDevice> device;
    std::unique_ptr<EndHoldTimer> endHold;
    bool clipOpen = false;
    std::string openFileName;
    Run run = Run::Stopped;
    bool requestPending = false;
    bool holdingEnd = false;
    int stepSize = 0;
    bool showsVideo = false;
    bool reportedPlaying = false;
};
