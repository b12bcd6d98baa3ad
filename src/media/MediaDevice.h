#pragma once
// The device under the media player: it opens one clip at a time and moves it on command.
// The player keeps the rules (modes, play requests, notifications); a device only plays.

#include "media/DeviceFactory.h"

#include <string>

// The keys of the video window that stand for the window's own controls: its Space, Right and
// Left, and the keyboard's media keys, which act there as they do in the main window.
enum class TVideoKey { PlayPause, Forward, Back, MediaPlay, MediaPause, MediaStop, MediaNext, MediaPrevious };

// What a device reports by itself, always on the window thread.
class MediaDeviceListener {
public:
    virtual ~MediaDeviceListener() = default;
    // The clip played to its end and now stands there.
    virtual void ClipEnded() = 0;
    // The device lost its clip (its video window was closed, the engine went away, or it
    // failed the clip); no clip is open any more. failure: the device's text when the engine
    // failed the clip before any of it had played (a sound no output takes may be refused only
    // once the clip has started), which is the open's failure after all; empty otherwise.
    virtual void ClipLost(const std::string& failure) = 0;
    // The user pressed one of the program's keys in the video window.
    virtual void VideoKeyPressed(TVideoKey key) = 0;
    // The device learnt a better length for the open clip than it gave at the open (a file
    // whose header gives none, or a wrong one); Length() now reads it.
    virtual void LengthChanged() = 0;
};

class MediaDevice {
public:
    virtual ~MediaDevice() = default;

    void SetListener(MediaDeviceListener* value) { listener = value; }

    // Opens the named file in place of the open clip, if any; returns when it is loaded.
    // Throws EMCIDeviceError with the device's text when it cannot be opened; then no clip is
    // open.
    virtual void Open(const std::string& fileName) = 0;
    // Closes the clip, if one is open; never throws.
    virtual void Close() = 0;

    // Runs the clip from where it stands; returns at once.
    virtual void Play() = 0;
    // Holds the clip where it stands.
    virtual void Pause() = 0;
    // Goes on after Pause; false when the device refuses to.
    virtual bool Resume() = 0;
    // Stops the clip where it stands.
    virtual void Stop() = 0;
    // Moves the clip to the given position, in milliseconds; the clip stands still afterwards.
    virtual void Seek(int ms) = 0;
    // The file that is likely to be opened once the clip has played to its end (empty for
    // none). A device may get it ready meanwhile, so that opening it then does not interrupt
    // the sound; until that open it plays nothing of it, and any other open drops it. Opening
    // it must behave as any open does, failure included. Returns at once; never throws.
    virtual void Prepare(const std::string& fileName) { (void)fileName; }

    // Readings: cheap, never block. Position is the length once the clip stands at its end.
    // Length is the device's best knowledge: 0 while it has none, and it may change while the
    // clip plays (told by LengthChanged).
    virtual int Position() const = 0;
    virtual int Length() const = 0;
    virtual bool HasVideo() const = 0;

protected:
    MediaDeviceListener* listener = nullptr;
};

// Where every media player gets its device.
using MediaDeviceFactory = DeviceFactory<MediaDevice>;
