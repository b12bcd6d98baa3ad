#pragma once
// The media device on libmpv. The window thread never blocks on the engine: commands go out
// asynchronously, the engine's events are drained on the window thread, and the waits that
// the player's operations need run the event loop, so the window keeps painting meanwhile.

#include "devices/FileProbe.h"
#include "media/MediaDevice.h"

#include <QObject>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct mpv_handle;
struct mpv_event;
struct mpv_event_hook;
struct mpv_event_log_message;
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
    // or a file's first read still has not returned. For the moment the program ends.
    static bool HelpersEnded(int timeoutMs);

    // How long an open may take before it is given up with the open error.
    void SetOpenTimeout(int ms) { openTimeoutMs = ms; }

private:
    struct HandleCloser {
        void operator()(mpv_handle* handle) const;
    };
    using Handle = std::unique_ptr<mpv_handle, HandleCloser>;

    // The load that Open is waiting for; the engine's events are matched to it by the
    // play list entry the engine gave it.
    struct Load {
        // The requests the load waits for, each by the number it was sent with.
        std::uint64_t reply = 0;           // the load itself
        std::uint64_t lengthReply = 0;
        std::uint64_t pictureReply = 0;
        std::uint64_t videoReply = 0;      // asked once the clip has started, as is the sound
        std::uint64_t soundReply = 0;
        std::int64_t entry = -1;
        bool loaded = false;
        bool started = false;   // the first frame is ready, or the clip stands at its end
        bool haveSound = false;
        bool sound = false;
        bool haveLength = false;
        bool haveVideo = false;
        bool havePicture = false;
        bool ended = false;     // the clip stood at its end before it was ever played
        bool lengthKnown = false;   // the engine gave a length
        bool picture = false;       // its video is a single still picture
        int error = 0;          // the engine's error code once the load failed
        double seconds = 0;
        bool video = false;
        std::vector<std::string> subtitles;   // the files beside it the engine is to show
        bool Done() const { return error < 0 || (haveLength && havePicture && haveVideo && haveSound); }
    };

    static void Wakeup(void* self);
    void EnsureHandle();
    void RetireHandle();
    static void WaitForEndingEngine(const std::string& fileName, int timeoutMs);
    void Drain();
    void HandleEvent(const mpv_event& event);
    void HandleReply(const mpv_event& event);
    void HandleProperty(const mpv_event& event);
    void HandleEndFile(const mpv_event& event);
    void HandleLogMessage(const mpv_event& event);
    bool TellsOwnChoice(const mpv_event_log_message& message) const;
    void HandleFileLoaded();
    void HandlePlaybackRestart();
    void StartClipOfLoad();
    void CheckSomethingToPlay();
    void HandleHook(const mpv_event_hook& hook);
    void HandleShutdown();
    void ForgetClip();
    void TellWindowOfClip();
    void LoseClip();
    void ReachEnd();
    void LearnLength(int ms);
    void FollowPictureKind(std::string_view name, const char* value);
    void SetViewableFilter(std::string wanted);
    void DropViewableFilter();
    void StopEndWatch();

    void StartLoad(const std::string& path, std::vector<std::string> subtitles);
    std::string TooLong() const;
    void FinishLoad(const std::string& fileName, const std::string& path, int timeLeftMs);
    void AppendPrepared();
    void DropPrepared();
    void MoveOnToPrepared();
    void ReleaseHeldEntry();
    void OpenPrepared();
    void RestoreClip();
    bool WaitUntil(const std::function<bool()>& done, int timeoutMs);
    bool WaitForLoad(int timeoutMs);
    void SetPause(bool value);
    void SendAsync(std::uint64_t reply, std::initializer_list<const char*> args);
    std::uint64_t NextReply();

    // The window the engine draws into, where the program's windows are X11 ones; it outlives
    // the engines that draw into it. Elsewhere the engine makes its own.
    std::unique_ptr<VideoWindow> videoWindow;
    Handle handle;
    std::atomic<bool> drainPosted{false};
    std::function<void()> waitCheck;   // the innermost wait's check, run after every drain
    QTimer endGrace;        // the data has ended; the last sound is being played
    QTimer standingStill;   // the clip has not moved since this started
    int openTimeoutMs;

    std::optional<Load> load;
    std::uint64_t replies = 0;
    std::uint64_t seekReply = 0;     // the seek being waited for
    bool seekDone = false;
    std::uint64_t pauseReply = 0;    // the last pause change asked for
    bool pauseSettled = true;        // the engine has taken the last pause change
    std::int64_t currentEntry = -1;  // the entry the engine is loading or playing
    std::int64_t clipEntry = -1;     // the entry of the open clip
    std::string clipPath;            // the open clip's file
    std::vector<std::string> clipSubtitles;   // and the subtitle files shown with it

    // The file the player will likely open next, appended to the engine's play list behind the
    // open clip once its first read has returned, so that the engine reads ahead into it and
    // keeps its sound stream running from clip to clip.
    struct Prepared {
        std::string fileName;   // as the player named it
        std::string path;
        std::shared_ptr<FileProbe::Started> probe;   // its first read, until it is looked at
        std::vector<std::string> subtitles;          // found by that read
        std::uint64_t reply = 0;                     // the append, once sent
        std::int64_t entry = -1;                     // its play list entry, once appended
    };
    std::optional<Prepared> prepared;
    // The clip ran to its end and the engine went on to the prepared entry, where it waits
    // (its load hook held) until the player opens that file, or anything else.
    bool movedOn = false;
    std::optional<std::uint64_t> heldHook;
    bool trimDue = false;   // a clip was opened from the preparation, without the open's trim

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

    // Where the video output does not tone-map by itself (the X11 and shared-memory outputs), a
    // filter makes HDR and wide-gamut pictures viewable; it follows the decoded picture's kind.
    bool outputToneMaps = true;
    // What the engine says of the program's own choices is no warning: the X11 output chosen
    // on purpose where OpenGL would only draw on the processor, and the sound outputs it tries
    // and passes over while it looks for one (a missing JACK server, say). Its sound output is
    // being looked for while none is chosen.
    bool outputChosenHere = false;
    bool soundOutputChosen = false;
    bool soundOutputForced = false;
    std::string pictureGamma;
    std::string picturePrimaries;
    std::string viewableFilter;   // the filter in place, empty for none
};
