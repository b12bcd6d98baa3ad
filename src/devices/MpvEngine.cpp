// The media engine: its making, its event pump, its requests and its end.
#include "devices/MpvEngine.h"

#include "components/application/Events.h"
#include "components/application/HelperThread.h"
#include "components/base/Exceptions.h"
#include "devices/MpvDeviceParts.h"
#include "devices/MpvLibrary.h"
#include "devices/VideoOutput.h"
#include "devices/VideoWindow.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

using namespace mpvdevice;

namespace {

// The engine's key handling reports every key and click that nothing is bound to; the video
// window binds only a few keys on purpose, so those reports are no warnings.
bool IsUnboundKeyReport(const mpv_event_log_message& message)
{
    return std::strcmp(message.prefix, "input") == 0 &&
           std::strncmp(message.text, "No key binding found for key", 28) == 0;
}

// The engines let go, which end on threads of their own and may outlive every device: the
// program's end waits for them within a bound, and a new engine is made only once the one
// before has ended.
class EndingEngines {
public:
    static EndingEngines& Of()
    {
        static EndingEngines engines;
        return engines;
    }
    std::atomic<int> count{0};
    // Wakes the window thread's wait for the engine that is ending; shared with its thread.
    std::shared_ptr<TWaitWaker> waker = std::make_shared<TWaitWaker>();
};

// The engine makes and ends threads for every clip and every video window. With one malloc
// arena per thread, the memory they free stays scattered over many arenas and the program grows
// clip after clip (most where clips fail between good ones); a few arenas keep it flat.
void BoundEngineArenas()
{
    static const bool bounded = [] { return mallopt(M_ARENA_MAX, kEngineArenas) == 1; }();
    (void)bounded;
}

// The engine's PulseAudio output names the stream's program but gives it no icon; the sound
// server's client library takes one from the environment (an icon the user's environment
// names already stands).
void NameTheSoundIcon()
{
    setenv("PULSE_PROP_application.icon_name", "sequora", 0);
}

} // namespace

void MpvEngine::HandleCloser::operator()(mpv_handle* h) const
{
    // The wakeup callback goes first, so nothing posts to an engine object that is going away.
    Mpv().set_wakeup_callback(h, nullptr, nullptr);
    Mpv().terminate_destroy(h);
}

MpvEngine::MpvEngine(Callbacks c) : callbacks(std::move(c)) {}

// An engine in use may take its time to end (a file that does not answer, a sound server that
// is stuck): it ends on a thread of its own, like one let go at an open.
MpvEngine::~MpvEngine()
{
    Retire();
}

void MpvEngine::Start(VideoWindow* videoWindow)
{
    if (handle)
        return;
    BoundEngineArenas();
    NameTheSoundIcon();
    Handle created(Mpv().create());
    if (!created)
        throw EMCIDeviceError(ErrorText(MPV_ERROR_NOMEM));
    SetEngineOptions(created.get());
    // Where the engine makes its own Wayland window, it says it is Sequora's. An engine built
    // without Wayland has no such option and no such window, so its refusal costs nothing.
    Mpv().set_option_string(created.get(), "wayland-app-id", "sequora");
    VideoOutputFacts facts = ReadVideoOutputFacts();
    window = videoWindow;
    if (window) {
        window->AttachEngine(created.get());
        // The engine draws into an X11 window of ours, also under a Wayland session.
        facts.x11 = true;
        facts.wayland = false;
    }
    const VideoOutput video = ChooseVideoOutput(facts);
    SetOption(created.get(), "gpu-context", video.gpuContext.c_str());
    if (video.output)
        SetOption(created.get(), "vo", video.output->c_str());
    processorOutput = ConvertsOnProcessor(video);
    startTiming = false;
    if (processorOutput)
        SetProcessorOutput(created.get());
    outputToneMaps = OutputToneMaps(video.output);
    outputChosenHere = video.output && !facts.forcedOutput;
    soundOutputChosen = false;
    pictureGamma.clear();
    picturePrimaries.clear();
    viewableFilter.clear();
    // Tests and headless runs choose the sound output (ao=null); the program uses the
    // engine's default.
    const char* ao = std::getenv("SEQUORA_MPV_AO");
    soundOutputForced = ao != nullptr;
    if (ao)
        SetOption(created.get(), "ao", ao);
    int status = Mpv().initialize(created.get());
    if (status < 0)
        throw EMCIDeviceError(ErrorText(status));
    // A failed output or a fallback shows in the program's log.
    Mpv().request_log_messages(created.get(), "warn");
    Mpv().observe_property(created.get(), 0, "time-pos", MPV_FORMAT_DOUBLE);
    Mpv().observe_property(created.get(), 0, "eof-reached", MPV_FORMAT_FLAG);
    Mpv().observe_property(created.get(), 0, "duration", MPV_FORMAT_DOUBLE);
    Mpv().observe_property(created.get(), 0, "current-ao", MPV_FORMAT_STRING);
    if (!outputToneMaps) {
        Mpv().observe_property(created.get(), 0, "video-params/gamma", MPV_FORMAT_STRING);
        Mpv().observe_property(created.get(), 0, "video-params/primaries", MPV_FORMAT_STRING);
    }
    Mpv().observe_property(created.get(), 0, "pause", MPV_FORMAT_FLAG);
    if (window)
        window->WatchEngine(created.get());
    Mpv().hook_add(created.get(), 0, "on_load", 0);
    BindVideoKeys(created.get());
    handle = std::move(created);
    waiting.clear();
    pauseSettled = true;
    Mpv().set_wakeup_callback(handle.get(), &MpvEngine::Wakeup, this);
}

void MpvEngine::End()
{
    waiting.clear();
    handle.reset();
    if (window)
        window->EngineGone();
}

void MpvEngine::Retire()
{
    waiting.clear();
    if (!handle)
        return;
    mpv_handle* ending = handle.release();
    Mpv().set_wakeup_callback(ending, nullptr, nullptr);
    if (window)
        window->EngineGone();
    EndingEngines& engines = EndingEngines::Of();
    ++engines.count;
    try {
        StartHelperThread([ending, waker = engines.waker] {
            Mpv().terminate_destroy(ending);
            --EndingEngines::Of().count;
            waker->Wake();
        });
    } catch (const std::system_error&) {
        Mpv().terminate_destroy(ending);   // no thread to spare: it ends here
        --engines.count;
    }
}

int MpvEngine::EnginesEnding()
{
    return EndingEngines::Of().count;
}

bool MpvEngine::EnginesEnded(int timeoutMs)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(timeoutMs);
    while (EnginesEnding() > 0 && steady_clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(10));
    return EnginesEnding() == 0;
}

bool MpvEngine::WaitForEnding(int timeoutMs)
{
    if (EnginesEnding() == 0)
        return true;
    auto waker = EndingEngines::Of().waker;
    return waker->WaitUntil([] { return EnginesEnding() == 0; }, std::max(timeoutMs, 0));
}

// Called on the engine's thread: it only asks the window thread to drain the events.
void MpvEngine::Wakeup(void* self)
{
    auto* engine = static_cast<MpvEngine*>(self);
    if (!engine->drainPosted.exchange(true))
        QMetaObject::invokeMethod(engine, [engine] { engine->Drain(); }, Qt::QueuedConnection);
}

void MpvEngine::Drain()
{
    drainPosted = false;
    while (handle) {
        mpv_event* event = Mpv().wait_event(handle.get(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        if (TakeOwnEvent(*event))
            continue;
        const std::uint64_t number = event->reply_userdata;
        const bool isReply = event->event_id == MPV_EVENT_COMMAND_REPLY ||
                             event->event_id == MPV_EVENT_GET_PROPERTY_REPLY ||
                             event->event_id == MPV_EVENT_SET_PROPERTY_REPLY;
        if (!isReply) {
            callbacks.event(*event);
            continue;
        }
        const auto found = waiting.find(number);
        if (found == waiting.end())
            continue;
        const Waiter waiter = found->second;
        waiting.erase(found);
        callbacks.reply(waiter, *event);
    }
    if (callbacks.drained)
        callbacks.drained();
}

// What the engine object keeps to itself: the video window's events, the pause's answer, the
// sound output's choice, the picture's kind and the engine's log.
bool MpvEngine::TakeOwnEvent(const mpv_event& event)
{
    if (window && window->TakeEvent(event))
        return true;
    if (event.event_id == MPV_EVENT_SET_PROPERTY_REPLY && event.reply_userdata != 0 &&
        event.reply_userdata == pauseRequest) {
        pauseSettled = true;
        if (playAsked && std::exchange(startTiming, false))
            SetTimingOffset(kPlayingTimingOffset);
        return true;
    }
    if (event.event_id == MPV_EVENT_LOG_MESSAGE) {
        Log(*static_cast<mpv_event_log_message*>(event.data));
        return true;
    }
    if (event.event_id == MPV_EVENT_START_FILE) {
        DropViewableFilter();
        return false;
    }
    if (event.event_id != MPV_EVENT_PROPERTY_CHANGE)
        return false;
    const auto& property = *static_cast<mpv_event_property*>(event.data);
    const std::string_view name = property.name;
    if (name == "video-params/gamma" || name == "video-params/primaries") {
        FollowPictureKind(name, property.format == MPV_FORMAT_STRING ? *static_cast<char**>(property.data) : "");
        return true;
    }
    if (name == "current-ao") {
        soundOutputChosen = property.format == MPV_FORMAT_STRING && **static_cast<char**>(property.data);
        return true;
    }
    return false;
}

void MpvEngine::Log(const mpv_event_log_message& message) const
{
    if (IsUnboundKeyReport(message) || TellsOwnChoice(message))
        return;
    std::string text = message.text;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    mpvdevice::Log(std::string("media engine ") + message.level + ": [" + message.prefix + "] " + text);
}

bool MpvEngine::TellsOwnChoice(const mpv_event_log_message& message) const
{
    const std::string_view prefix = message.prefix;
    if (outputChosenHere && prefix == "vo/x11" &&
        std::string_view(message.text).starts_with("Warning: this legacy VO has bad performance"))
        return true;
    // While it looks for a sound output, the engine reports each one it passes over; when none
    // works at all it says so in a message of its own, which stays.
    return !soundOutputForced && !soundOutputChosen && prefix.starts_with("ao/");
}

std::uint64_t MpvEngine::Await(const Waiter& waiter)
{
    const std::uint64_t number = ++requests;
    waiting.emplace(number, waiter);
    return number;
}

void MpvEngine::Command(std::initializer_list<const char*> args)
{
    if (!handle)
        return;
    std::vector<const char*> command(args);
    command.push_back(nullptr);
    Mpv().command_async(handle.get(), 0, command.data());
}

void MpvEngine::Command(const Waiter& waiter, std::initializer_list<const char*> args)
{
    if (!handle)
        return;
    std::vector<const char*> command(args);
    command.push_back(nullptr);
    Mpv().command_async(handle.get(), Await(waiter), command.data());
}

void MpvEngine::GetProperty(const Waiter& waiter, const char* name, int format)
{
    if (handle)
        Mpv().get_property_async(handle.get(), Await(waiter), name, static_cast<mpv_format>(format));
}

void MpvEngine::SetPause(bool paused)
{
    if (!handle)
        return;
    int flag = paused ? 1 : 0;
    pauseRequest = ++requests;
    pauseSettled = false;
    playAsked = !paused;
    Mpv().set_property_async(handle.get(), pauseRequest, "pause", MPV_FORMAT_FLAG, &flag);
}

// With the output's short timing a clip's sound waits for its second frame's turn to start
// (20 ms after the first at 25 fps): the engine starts the sound once the output has taken
// that frame. With the default one the output takes it at once, and picture and sound start
// together; the short timing comes back once the clip plays, when the sound is under way.
void MpvEngine::TimeForStart()
{
    if (!processorOutput || startTiming)
        return;
    startTiming = true;
    SetTimingOffset(kStartingTimingOffset);
}

void MpvEngine::SetTimingOffset(double seconds)
{
    if (handle)
        Mpv().set_property_async(handle.get(), 0, "video-timing-offset", MPV_FORMAT_DOUBLE, &seconds);
}

void MpvEngine::ContinueHook(std::uint64_t id)
{
    if (handle)
        Mpv().hook_continue(handle.get(), id);
}

// The decoded picture's kind (the engine reports it before the filters) decides the filter;
// an ordinary picture has none, so it costs nothing more than before.
void MpvEngine::FollowPictureKind(std::string_view name, const char* value)
{
    (name == "video-params/gamma" ? pictureGamma : picturePrimaries) = value;
    SetViewableFilter(ViewableFilter(pictureGamma, picturePrimaries));
}

void MpvEngine::SetViewableFilter(std::string wanted)
{
    if (wanted == viewableFilter || !handle)
        return;
    viewableFilter = std::move(wanted);
    const char* filter = viewableFilter.c_str();
    Mpv().set_property_async(handle.get(), 0, "vf", MPV_FORMAT_STRING, &filter);
}

// Each file starts without the filter (it could not take every picture the next file may
// have), until its own picture asks for it.
void MpvEngine::DropViewableFilter()
{
    pictureGamma.clear();
    picturePrimaries.clear();
    SetViewableFilter({});
}
