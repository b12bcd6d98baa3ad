#pragma once
// The media device on libmpv. The window thread never blocks on the engine: commands go out
// asynchronously, the engine's events are drained on the window thread, and the waits that
// the player's operations need run the event loop, so the window keeps painting meanwhile.
// The device is made of the engine (MpvEngine), the load of a clip (ClipLoad) and the entry
// read ahead (ReadAhead); it keeps the clip that is open.

#include "devices/MpvClipLoad.h"
#include "devices/MpvEngine.h"
#include "devices/MpvReadAhead.h"
#include "media/MediaDevice.h"

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct mpv_event;
struct mpv_event_hook;
class VideoWindow;

class MpvDevice : public QObject, public MediaDevice {
public:
    MpvDevice();
    ~MpvDevice() override;

    void Open(const std::string& fileName) override;
    void Close() override;
    void Play() override;
    void Pause() override;
    bool Resume() override;
    void Stop() override;
    void Seek(int ms) override;
    void Prepare(const std::string& fileName) override;

    int Position() const override;
    int Length() const override { return lengthMs; }
    bool HasVideo() const override { return hasVideo; }

    // Sends a command to the engine as its own window or keys would (tests act as the user
    // with it). False when there is no engine.
    bool Command(std::initializer_list<const char*> args);

    // Engines let go while stuck on a file that have not ended yet; the program does not
    // wait for them when it ends.
    static int EnginesEnding();
    // Gives the engines that are ending up to timeoutMs to end; false when one still has not,
    // a file's first read still has not returned, or the engine's library is still being
    // opened. For the moment the program ends.
    static bool HelpersEnded(int timeoutMs);

    // How long an open may take before it is given up with the open error.
    void SetOpenTimeout(int ms) { openTimeoutMs = ms; }

private:
    void EnsureEngine();
    void RetireEngine();
    void Drained();
    void HandleEvent(const mpv_event& event);
    void HandleReply(const MpvEngine::Waiter& waiter, const mpv_event& event);
    void HandleProperty(const mpv_event& event);
    void HandleEndFile(const mpv_event& event);
    void HandlePlaybackRestart();
    void HandleHook(const mpv_event_hook& hook);
    void HandleShutdown();
    void ForgetClip();
    void TellWindowOfClip();
    void LoseClip(const std::string& failure = {});
    void ReachEnd();
    void LearnLength(int ms);
    void StopEndWatch();

    void StartLoad(const std::string& path, std::vector<std::string> subtitles);
    void StartLoadOfEntry(std::int64_t entry, std::vector<std::string> subtitles);
    std::string TooLong() const;
    void FinishLoad(const std::string& fileName, const std::string& path, int timeLeftMs);
    void MoveOnToReadAhead();
    void OpenReadAhead();
    void RestoreClip();
    bool WaitUntil(const std::function<bool()>& done, int timeoutMs);
    bool WaitForLoad(int timeoutMs);

    // The window the engine draws into, where the program's windows are X11 ones; it outlives
    // the engines that draw into it. Elsewhere the engine makes its own.
    std::unique_ptr<VideoWindow> videoWindow;
    MpvEngine engine;
    std::function<void()> waitCheck;   // the innermost wait's check, run after every drain
    QTimer endGrace;        // the data has ended; the last sound is being played
    QTimer standingStill;   // the clip has not moved since this started
    int openTimeoutMs;

    // The load that Open is waiting for; the engine's events are matched to it by the play
    // list entry the engine gave it, its answers by its serial.
    std::optional<ClipLoad> load;
    std::uint64_t loads = 0;
    ReadAhead readAhead;
    bool trimDue = false;   // a clip was opened from the read ahead, without the open's trim

    std::uint64_t seeks = 0;
    bool seekAnswered = true;   // the engine has taken the last seek; its restart follows
    bool seekDone = false;
    std::int64_t currentEntry = -1;  // the entry the engine is loading or playing
    std::int64_t clipEntry = -1;     // the entry of the open clip
    std::string clipPath;            // the open clip's file
    std::string clipFileName;        // and its name, as the player gave it
    std::vector<std::string> clipSubtitles;   // and the subtitle files shown with it

    bool opening = false;     // an open is under way, from its start to its end
    bool loaded = false;
    bool running = false;     // asked to play, and not yet at the end
    bool atEnd = false;
    bool nothingToPlay = false;   // the engine gave the clip a length of 0: a still picture
    int positionMs = 0;
    int lengthMs = 0;
    // The engine's latest length of the file it is at (0 while it has none), also while it
    // loads the file.
    int engineLengthMs = 0;
    bool hasVideo = false;
};
