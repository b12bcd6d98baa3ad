#pragma once
// One media engine (a libmpv handle) at a time: its making with the program's options and
// outputs, the pump that drains its events on the window thread, the requests it has yet to
// answer, the filter that makes HDR pictures viewable where its output does not, and its end,
// on a thread of its own where it may take its time.

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct mpv_handle;
struct mpv_event;
struct mpv_event_log_message;
class VideoWindow;

class MpvEngine : public QObject {
public:
    // What an answer is waited for. Every request that is waited for carries a number of its
    // own, and its answer is matched to its waiter by that number alone.
    enum class Awaited { Load, Length, Picture, Video, Sound, Append, Pause, Seek };
    struct Waiter {
        Awaited what;
        std::uint64_t load = 0;   // the load that asked (its serial), 0 for none
    };

    struct Callbacks {
        std::function<void(const mpv_event&)> event;                  // every event not a reply
        std::function<void(const Waiter&, const mpv_event&)> reply;   // the answers waited for
        std::function<void()> drained;                                // after each drain
    };

    explicit MpvEngine(Callbacks callbacks);
    ~MpvEngine() override;
    MpvEngine(const MpvEngine&) = delete;
    MpvEngine& operator=(const MpvEngine&) = delete;

    bool Running() const { return handle != nullptr; }
    // Makes the engine, drawing into the window where there is one (the program's X11 video
    // window); throws EMCIDeviceError when the engine cannot be made.
    void Start(VideoWindow* window);
    // Ends the engine now, on this thread (it asked to end itself).
    void End();
    // Lets the engine go: it ends on a thread of its own, whenever it is done.
    void Retire();
    // Drains the events now (a wait runs it before it looks).
    void Drain();

    // Requests. Those with a waiter are answered through the reply callback.
    void Command(std::initializer_list<const char*> args);
    void Command(const Waiter& waiter, std::initializer_list<const char*> args);
    void GetProperty(const Waiter& waiter, const char* name, int format);
    void SetPause(bool paused);
    // The clip about to load starts with the output's default timing, and plays with the
    // output's own from its first play on.
    void TimeForStart();
    // The pause change asked last has been taken by the engine.
    bool PauseSettled() const { return pauseSettled; }
    void ContinueHook(std::uint64_t id);

    // Engines let go that have not ended yet; the program does not wait for them when it ends.
    static int EnginesEnding();
    // Gives the engines that are ending up to timeoutMs to end; false when one has not.
    static bool EnginesEnded(int timeoutMs);
    // Waits up to timeoutMs for the engine let go before to end, so that no two hold their
    // memory at once; false when it has not.
    static bool WaitForEnding(int timeoutMs);

private:
    struct HandleCloser {
        void operator()(mpv_handle* handle) const;
    };
    using Handle = std::unique_ptr<mpv_handle, HandleCloser>;

    static void Wakeup(void* self);
    std::uint64_t Await(const Waiter& waiter);
    bool TakeOwnEvent(const mpv_event& event);
    void SetTimingOffset(double seconds);
    void Log(const mpv_event_log_message& message) const;
    bool TellsOwnChoice(const mpv_event_log_message& message) const;
    void FollowPictureKind(std::string_view name, const char* value);
    void SetViewableFilter(std::string wanted);
    void DropViewableFilter();

    Callbacks callbacks;
    Handle handle;
    VideoWindow* window = nullptr;   // the device's, which outlives its engines
    std::atomic<bool> drainPosted{false};
    std::uint64_t requests = 0;
    std::unordered_map<std::uint64_t, Waiter> waiting;
    std::uint64_t pauseRequest = 0;   // the last pause change asked for
    bool pauseSettled = true;
    bool playAsked = false;           // that change was to play
    // The output draws on the processor, which has a timing of its own while a clip plays;
    // the clip under way started with the default one and has not played yet.
    bool processorOutput = false;
    bool startTiming = false;

    // Where the video output does not tone-map by itself (the X11 and shared-memory outputs),
    // a filter makes HDR and wide-gamut pictures viewable; it follows the decoded picture's kind.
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
