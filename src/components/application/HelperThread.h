#pragma once
// Helper threads (a device's, a list file's reader) and the window thread's waits for them. A
// helper thread may be stuck for good (a file whose reads never return, an engine that does not
// end): it shares only its own state with the window thread, never the device or the list, and
// the window thread waits for it with a time limit while the window keeps painting.

#include <functional>
#include <mutex>

class QEventLoop;

// Starts a detached thread with a small stack and the termination signals blocked, so that
// the signals always reach the thread that reads them. Throws std::system_error when no
// thread can be made.
void StartHelperThread(std::function<void()> work);

// Wakes the window thread's wait when a helper thread has changed what the wait checks.
// Shared between both sides (held by shared_ptr), so either may go first.
class TWaitWaker {
public:
    // Any thread: the current wait, if any, looks at its check again.
    void Wake();

    // Window thread: runs the event loop, holding every event raised meanwhile (TEventHold),
    // until done() holds (true), the time is up (false), or the program is ending (EAbort).
    // The outcome is read from done() and the deadline alone.
    bool WaitUntil(const std::function<bool()>& done, int timeoutMs);

private:
    std::mutex lock;
    QEventLoop* waiting = nullptr;
};
