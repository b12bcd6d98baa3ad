// The media device's engines as they end: an engine let go ends on a thread of its own, and
// the program's end waits for it within a bound.
#include "devices/MpvDevice.h"

#include "components/application/Events.h"
#include "components/application/HelperThread.h"
#include "devices/MpvDeviceParts.h"
#include "devices/VideoWindow.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <system_error>
#include <thread>

using namespace mpvdevice;

namespace {

// Engines let go, ending on a thread of their own; at most one at a time.
std::atomic<int> enginesEnding{0};
// Wakes the window thread's wait for the engine that is ending; shared with its thread.
std::shared_ptr<TWaitWaker>& EngineEndWaker()
{
    static auto waker = std::make_shared<TWaitWaker>();
    return waker;
}

} // namespace

void MpvDevice::HandleCloser::operator()(mpv_handle* h) const
{
    // The wakeup callback goes first, so nothing posts to a device that is going away.
    Mpv().set_wakeup_callback(h, nullptr, nullptr);
    Mpv().terminate_destroy(h);
}

// An engine in use may take its time to end (a file that does not answer, a sound server that
// is stuck): it ends on the retiring thread, like one let go at an open.
MpvDevice::~MpvDevice()
{
    RetireHandle();
    // The engine's own window lies inside the video window, and the engine unmaps it as it
    // ends: should the video window go first, the engine's display connection fails on a window
    // that is gone, and Xlib ends the whole program there. So while an engine is ending, the
    // video window stays (hidden) for the rest of the program, whose end either waits for the
    // engines or ends the process without closing its display.
    if (videoWindow && enginesEnding > 0) {
        videoWindow->hide();
        [[maybe_unused]] VideoWindow* keptForTheEngine = videoWindow.release();
    }
}

// An engine stuck on a file is let go: it ends on a thread of its own, whenever it is done,
// and the next open makes a new one.
void MpvDevice::RetireHandle()
{
    ForgetClip();
    load.reset();
    prepared.reset();
    heldHook.reset();
    if (!handle)
        return;
    mpv_handle* ending = handle.release();
    Mpv().set_wakeup_callback(ending, nullptr, nullptr);
    if (videoWindow)
        videoWindow->EngineGone();
    ++enginesEnding;
    try {
        StartHelperThread([ending, waker = EngineEndWaker()] {
            Mpv().terminate_destroy(ending);
            --enginesEnding;
            waker->Wake();
        });
    } catch (const std::system_error&) {
        Mpv().terminate_destroy(ending);   // no thread to spare: it ends here
        --enginesEnding;
    }
}

int MpvDevice::EnginesEnding()
{
    return enginesEnding;
}

bool MpvDevice::HelpersEnded(int timeoutMs)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(timeoutMs);
    while (enginesEnding > 0 && steady_clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(10));
    return enginesEnding == 0 && FileProbe::Running() == 0;
}

// A new engine is made only once the one let go before has ended, so that no two hold their
// memory at once.
void MpvDevice::WaitForEndingEngine(const std::string& fileName, int timeoutMs)
{
    if (enginesEnding == 0)
        return;
    auto waker = EngineEndWaker();
    if (!waker->WaitUntil([] { return enginesEnding == 0; }, std::max(timeoutMs, 0)))
        throw OpenError(fileName, "the media engine is still ending the previous file");
}
