#include "devices/AlsaMixerDevice.h"

#include "components/base/Termination.h"
#include "components/application/HelperThread.h"

#include <QPointer>
#include <QSocketNotifier>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <cstring>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <pthread.h>
#include <time.h>
#include <string>
#include <utility>

namespace {

constexpr std::int64_t kLevelMax = 65535;

// Rounds numerator / denominator to the nearest integer, for non-negative values.
std::int64_t DivideRounded(std::int64_t numerator, std::int64_t denominator)
{
    return (numerator + denominator / 2) / denominator;
}

// Control identifiers: two per element (volume, mute), from the element's place in ALSA's list.
int ControlId(int elementIndex, MixerControlKind kind)
{
    return elementIndex * 2 + (kind == MixerControlKind::Mute ? 1 : 0);
}

}  // namespace

int AlsaVolumeRange::ToLevel(long raw) const
{
    if (!Usable())
        return 0;
    const std::int64_t offset = std::clamp(raw, Min, Max) - std::int64_t{Min};
    return static_cast<int>(DivideRounded(offset * kLevelMax, std::int64_t{Max} - Min));
}

long AlsaVolumeRange::ToRaw(int level) const
{
    const std::int64_t clamped = std::clamp<std::int64_t>(level, 0, kLevelMax);
    return Min + static_cast<long>(DivideRounded(clamped * (std::int64_t{Max} - Min), kLevelMax));
}

namespace {

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA reports its errors on standard error through one handler for the whole process; this
// one drops them, and the default handler is back when it goes.
class QuietAlsaErrors {
public:
    explicit QuietAlsaErrors(bool isQuiet) : quiet(isQuiet)
    {
        if (quiet)
            snd_lib_error_set_handler(&IgnoreAlsaError);
    }
    ~QuietAlsaErrors()
    {
        if (quiet)
            snd_lib_error_set_handler(nullptr);
    }
    QuietAlsaErrors(const QuietAlsaErrors&) = delete;
    QuietAlsaErrors& operator=(const QuietAlsaErrors&) = delete;

private:
    bool quiet;
};

}  // namespace

// The control device opened and loaded, or null. Touches nothing but ALSA, so it may run on
// any thread while no other thread uses ALSA.
AlsaMixerDevice::OpenHandle AlsaMixerDevice::OpenControls(const std::string& name)
{
    snd_mixer_t* raw = nullptr;
    if (snd_mixer_open(&raw, 0) < 0)
        return nullptr;
    OpenHandle handle(raw);
    if (snd_mixer_attach(raw, name.c_str()) < 0 ||
        snd_mixer_selem_register(raw, nullptr, nullptr) < 0 || snd_mixer_load(raw) < 0)
        return nullptr;
    return handle;
}

namespace {

// The first open waits this long for the one started ahead; a sound server that has not
// answered by then is taken as missing, and the reconnect takes it up once it answers.
constexpr auto kAheadWait = std::chrono::seconds(3);
// A machine too busy to finish the open in that time, while the open is seen getting on with
// it (its thread running, waiting for the disk, or having used the processor within the last
// second), is waited for up to this long; an open that only sleeps, waiting for a server that
// does not answer, gets nothing more. Under a loaded disk, reading ALSA's settings and
// loading its plugin's libraries alone can take seconds.
constexpr auto kBusyAheadWait = std::chrono::seconds(10);
constexpr auto kProgressWindow = std::chrono::seconds(1);
// A later try waits this long for its own background open; one that has not answered by then
// is looked at again at the next try, so the window never waits for a stuck server.
constexpr auto kRetryWait = std::chrono::milliseconds(250);

using Clock = std::chrono::steady_clock;

// An open running on a thread of its own. The thread may stay stuck in a sound server that
// does not answer: it shares only this with the window thread.
struct BackgroundOpen {
    std::string name;
    AlsaMixerDevice::Opener opener;
    std::mutex lock;
    std::condition_variable finished;
    bool started = false;
    Clock::time_point startedAt;
    clockid_t processorClock{};   // the thread's own, readable while it runs (until done)
    pid_t threadId = 0;
    bool done = false;
    AlsaMixerDevice::OpenHandle handle;
};

// The processor time the open's thread has used; zero when its clock cannot be read. Called
// with the open's lock held and the open not done, so the thread still runs.
std::chrono::nanoseconds ProcessorTimeUsed(const BackgroundOpen& open)
{
    timespec used{};
    if (!open.started || clock_gettime(open.processorClock, &used) != 0)
        return {};
    return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}

// Whether the open's thread is running, ready to run or waiting for the disk, as the kernel
// reports its state; a thread asleep (waiting for a server's answer) is not. Called as above.
bool ThreadBusy(const BackgroundOpen& open)
{
    if (!open.started)
        return true;   // not yet running: the machine is slow to start it
    const std::string path = "/proc/self/task/" + std::to_string(open.threadId) + "/stat";
    std::FILE* file = std::fopen(path.c_str(), "re");
    if (!file)
        return false;
    char text[512] = {};
    const std::size_t length = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    // The state follows the name in parentheses, which may itself hold any character.
    const char* end = std::strrchr(text, ')');
    if (!end || end + 2 >= text + length)
        return false;
    const char state = end[2];
    return state == 'R' || state == 'D';
}

// The one background open not yet taken. Only the window thread starts or takes it.
std::shared_ptr<BackgroundOpen> pendingOpen;

void StartBackgroundOpen(const std::string& name, bool quiet, AlsaMixerDevice::Opener opener)
{
    auto open = std::make_shared<BackgroundOpen>();
    open->name = name;
    open->opener = std::move(opener);
    StartHelperThread([open, quiet] {
        {
            const std::lock_guard guard(open->lock);
            open->started = pthread_getcpuclockid(pthread_self(), &open->processorClock) == 0;
            open->threadId = static_cast<pid_t>(syscall(SYS_gettid));
            open->startedAt = Clock::now();
        }
        AlsaMixerDevice::OpenHandle handle;
        {
            const QuietAlsaErrors silence(quiet);
            handle = open->opener(open->name);
        }
        const std::lock_guard guard(open->lock);
        open->handle = std::move(handle);
        open->done = true;
        open->finished.notify_all();
    });
    pendingOpen = std::move(open);
}

// Waits for the pending open up to the limit, counted from when the wait began or, when its
// thread started later, from then; a patient wait goes on past the limit while the open is
// seen working, up to the busy limit. Gives up at once when the program is asked to end; true
// when the open has finished.
bool WaitForPendingOpen(std::chrono::milliseconds limit, bool patient)
{
    BackgroundOpen& open = *pendingOpen;
    const auto began = Clock::now();
    std::unique_lock guard(open.lock);
    auto used = ProcessorTimeUsed(open);
    auto lastProgress = began;
    while (!open.done) {
        const auto now = Clock::now();
        if (EndRequested())
            return false;
        if (const auto nowUsed = ProcessorTimeUsed(open); nowUsed != used || ThreadBusy(open)) {
            used = nowUsed;
            lastProgress = now;
        }
        const auto from = open.started ? std::max(began, open.startedAt) : began;
        if (now >= from + limit) {
            const bool working = now - lastProgress < kProgressWindow;
            if (!patient || !working || now >= from + kBusyAheadWait)
                return false;
        }
        open.finished.wait_for(guard, std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace

void AlsaMixerDevice::OpenAhead(const char* name, Opener opener)
{
    StartBackgroundOpen(name, false, opener ? std::move(opener) : Opener(&OpenControls));
}

std::unique_ptr<AlsaMixerDevice> AlsaMixerDevice::Open(const char* name, bool quiet)
{
    OpenHandle handle;
    if (!pendingOpen && quiet)
        StartBackgroundOpen(name, true, &OpenControls);   // a try while the server may not answer
    if (pendingOpen && pendingOpen->name == name) {
        const bool patient = !quiet;
        if (!WaitForPendingOpen(quiet ? kRetryWait : kAheadWait, patient))
            return nullptr;   // still waiting for the server: looked at again at the next try
        handle = std::move(pendingOpen->handle);
        pendingOpen.reset();
    } else {
        const QuietAlsaErrors silence(quiet);
        handle = OpenControls(name);
    }
    if (!handle)
        return nullptr;
    return std::unique_ptr<AlsaMixerDevice>(new AlsaMixerDevice(handle.release()));
}

AlsaMixerDevice::AlsaMixerDevice(snd_mixer_t* handle) : mixer(handle)
{
    BuildLines();
    WatchDescriptors();
}

AlsaMixerDevice::~AlsaMixerDevice()
{
    // ALSA must not call back into a half-destroyed object while the handle closes.
    for (snd_mixer_elem_t* element : elements) {
        if (element)
            snd_mixer_elem_set_callback(element, nullptr);
    }
}

std::uintptr_t AlsaMixerDevice::Handle() const
{
    return reinterpret_cast<std::uintptr_t>(mixer.get());
}

void AlsaMixerDevice::BuildLines()
{
    for (snd_mixer_elem_t* element = snd_mixer_first_elem(mixer.get()); element;
         element = snd_mixer_elem_next(element)) {
        const int index = static_cast<int>(elements.size());
        elements.push_back(element);
        snd_mixer_elem_set_callback_private(element, this);
        snd_mixer_elem_set_callback(element, &AlsaMixerDevice::ElementCallback);

        const bool hasVolume = snd_mixer_selem_has_playback_volume(element);
        const bool hasSwitch = snd_mixer_selem_has_playback_switch(element);
        if (!hasVolume && !hasSwitch)
            continue;

        Line line{element, {}, {}, {}};
        line.info.ID = index;
        line.info.Name = snd_mixer_selem_get_name(element);
        if (const unsigned sub = snd_mixer_selem_get_index(element)) {
            // Appended in two steps: g++ 12 at -O3 takes "," + a temporary string for an
            // overlapping copy (-Wrestrict).
            line.info.Name += ',';
            line.info.Name += std::to_string(sub);
        }
        for (int channel = SND_MIXER_SCHN_FRONT_LEFT; channel <= SND_MIXER_SCHN_LAST; ++channel) {
            const auto id = static_cast<snd_mixer_selem_channel_id_t>(channel);
            if (snd_mixer_selem_has_playback_channel(element, id))
                line.channels.push_back(id);
        }
        if (line.channels.empty())
            line.channels.push_back(SND_MIXER_SCHN_MONO);
        line.info.Channels = static_cast<int>(line.channels.size());

        const bool mono = snd_mixer_selem_is_playback_mono(element);
        const bool disabled = !snd_mixer_selem_is_active(element);
        if (hasVolume)
            snd_mixer_selem_get_playback_volume_range(element, &line.range.Min, &line.range.Max);
        if (hasVolume && line.range.Usable()) {
            line.info.Controls.push_back(
                {ControlId(index, MixerControlKind::Volume), MixerControlKind::Volume, false,
                 mono || snd_mixer_selem_has_playback_volume_joined(element) != 0, disabled});
        }
        if (hasSwitch) {
            line.info.Controls.push_back(
                {ControlId(index, MixerControlKind::Mute), MixerControlKind::Mute, false,
                 mono || snd_mixer_selem_has_playback_switch_joined(element) != 0, disabled});
        }
        lines.push_back(std::move(line));
    }
}

void AlsaMixerDevice::WatchDescriptors()
{
    const int count = snd_mixer_poll_descriptors_count(mixer.get());
    if (count <= 0)
        return;
    std::vector<pollfd> descriptors(static_cast<std::size_t>(count));
    const int filled =
        snd_mixer_poll_descriptors(mixer.get(), descriptors.data(), static_cast<unsigned>(count));
    for (int i = 0; i < filled; ++i) {
        const pollfd& descriptor = descriptors[static_cast<std::size_t>(i)];
        const auto type =
            (descriptor.events & POLLOUT) ? QSocketNotifier::Write : QSocketNotifier::Read;
        auto* notifier = new QSocketNotifier(descriptor.fd, type, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] { HandleActivity(); });
        notifiers.push_back(notifier);
    }
}

void AlsaMixerDevice::StopWatching()
{
    for (QSocketNotifier* notifier : notifiers) {
        notifier->setEnabled(false);
        notifier->deleteLater();   // one of them may be the sender of the signal being handled
    }
    notifiers.clear();
}

int AlsaMixerDevice::ElementCallback(snd_mixer_elem_t* element, unsigned int mask)
{
    auto* device = static_cast<AlsaMixerDevice*>(snd_mixer_elem_get_callback_private(element));
    if (device)
        device->ElementEvent(element, mask);
    return 0;
}

// Called by ALSA from inside snd_mixer_handle_events: only notes the change, so that the
// handlers run after ALSA has finished.
void AlsaMixerDevice::ElementEvent(snd_mixer_elem_t* element, unsigned int mask)
{
    const auto found = std::find(elements.begin(), elements.end(), element);
    if (found == elements.end())
        return;
    const int index = static_cast<int>(found - elements.begin());
    const auto line = std::find_if(lines.begin(), lines.end(),
                                   [element](const Line& l) { return l.element == element; });

    if (mask == SND_CTL_EVENT_MASK_REMOVE) {
        *found = nullptr;
        if (line != lines.end())
            line->element = nullptr;
        pending.push_back({true, index});
        return;
    }
    if (mask & SND_CTL_EVENT_MASK_INFO)
        pending.push_back({true, index});
    if (mask & SND_CTL_EVENT_MASK_VALUE) {
        const bool hasControls = line != lines.end() && !line->info.Controls.empty();
        pending.push_back(
            {false, hasControls ? line->info.Controls.front().ID
                                : ControlId(index, MixerControlKind::Volume)});
    }
}

void AlsaMixerDevice::HandleActivity()
{
    if (gone)
        return;
    const int result = snd_mixer_handle_events(mixer.get());
    if (result < 0) {
        std::fprintf(stderr, "sequora: the mixer device stopped answering (%s)\n",
                     snd_strerror(result));
        gone = true;
        StopWatching();
        pending.push_back({true, -1});
        pending.push_back({false, -1});
    }
    const std::vector<Change> changes = std::exchange(pending, {});
    const QPointer<AlsaMixerDevice> alive(this);
    for (const Change& change : changes) {
        if (!alive)
            return;   // a handler closed the mixer
        const auto& notify = change.line ? LineChanged : ControlChanged;
        if (notify)
            notify(change.id);
    }
    if (alive && gone && Lost)
        Lost();
}

std::optional<MixerLineInfo> AlsaMixerDevice::LineInfo(int destination) const
{
    if (destination < 0 || destination >= DestinationCount())
        return std::nullopt;
    return lines[static_cast<std::size_t>(destination)].info;
}

AlsaMixerDevice::Line* AlsaMixerDevice::UsableLine(int destination, int control)
{
    if (gone || destination < 0 || destination >= DestinationCount())
        return nullptr;
    Line& line = lines[static_cast<std::size_t>(destination)];
    if (!line.element || control < 0 || control >= static_cast<int>(line.info.Controls.size()))
        return nullptr;
    return &line;
}

std::optional<MixerValues> AlsaMixerDevice::ReadControl(int destination, int control, int count)
{
    Line* line = UsableLine(destination, control);
    if (!line || count < 1 || count > line->info.Channels)
        return std::nullopt;
    const bool volume = line->info.Controls[static_cast<std::size_t>(control)].Kind
                        == MixerControlKind::Volume;
    MixerValues values;
    for (int i = 0; i < count; ++i) {
        const auto channel = line->channels[static_cast<std::size_t>(i)];
        if (volume) {
            long raw = 0;
            if (snd_mixer_selem_get_playback_volume(line->element, channel, &raw) < 0)
                return std::nullopt;
            values.push_back(line->range.ToLevel(raw));
        } else {
            int on = 0;
            if (snd_mixer_selem_get_playback_switch(line->element, channel, &on) < 0)
                return std::nullopt;
            values.push_back(on ? 0 : 1);
        }
    }
    return values;
}

bool AlsaMixerDevice::WriteControl(int destination, int control, const MixerValues& values)
{
    Line* line = UsableLine(destination, control);
    if (!line || values.empty())
        return false;
    const MixerControlInfo& info = line->info.Controls[static_cast<std::size_t>(control)];
    const bool volume = info.Kind == MixerControlKind::Volume;
    if (info.Uniform || values.size() == 1) {
        const int value = values.front();
        return (volume ? snd_mixer_selem_set_playback_volume_all(line->element,
                                                                  line->range.ToRaw(value))
                       : snd_mixer_selem_set_playback_switch_all(line->element, value == 0))
               >= 0;
    }
    bool written = true;
    const std::size_t count = std::min(values.size(), line->channels.size());
    for (std::size_t i = 0; i < count; ++i) {
        const auto channel = line->channels[i];
        const int result =
            volume ? snd_mixer_selem_set_playback_volume(line->element, channel,
                                                         line->range.ToRaw(values[i]))
                   : snd_mixer_selem_set_playback_switch(line->element, channel, values[i] == 0);
        written = written && result >= 0;
    }
    return written;
}
