#pragma once
// What the desktop's media controls (the session bus service, a panel applet, the lock screen)
// may ask of the program and read from it. The main window answers, each command running the
// handler of the control it stands for; commands throw the program's exceptions as a click would.

#include <string>

class MediaControls {
public:
    enum class Status { Stopped, Playing, Paused };

    virtual ~MediaControls() = default;

    // The transport controls, exactly as a click on them.
    virtual void Play() = 0;        // "Play"
    virtual void Pause() = 0;       // "Pausa": pauses, or goes on after a pause
    virtual void Stop() = 0;        // "Stop"
    virtual void Next() = 0;        // "successivo"
    virtual void Previous() = 0;    // "precedente"
    // A drag of the position slider that lets go at the given place.
    virtual void SeekTo(int position) = 0;
    // A local file handed over as the desktop hands one at start-up.
    virtual void OpenFile(const std::string& path) = 0;
    // Brings the main window to the front.
    virtual void Raise() = 0;
    // "Chiudi".
    virtual void Quit() = 0;
    // The volume track bar moved to this position (0..65535) by the user.
    virtual void SetVolume(int volume) = 0;

    virtual Status PlaybackStatus() const = 0;
    // The file of the open clip, as bytes; empty when no clip is open.
    virtual std::string ClipFile() const = 0;
    // Length and position of the open clip in milliseconds; 0 when none is open.
    virtual int ClipLength() const = 0;
    virtual int Position() const = 0;
    virtual bool ShowsVideo() const = 0;       // the open clip has a picture, not sound alone
    virtual bool CanPlay() const = 0;          // the play list has entries
    virtual bool CanSeek() const = 0;          // a slider drag would move the open clip
    virtual bool CanGoNext() const = 0;
    virtual bool CanGoPrevious() const = 0;
    virtual bool HasMixer() const = 0;         // a volume can be set at all
    virtual int Volume() const = 0;            // the track bar's position, 0..65535
};
