#include "components/application/HelperThread.h"

#include "components/application/Events.h"
#include "components/base/Exceptions.h"

#include <QEventLoop>
#include <QTimer>
#include <csignal>
#include <memory>
#include <pthread.h>
#include <system_error>

namespace {

// Enough for reading a file's first bytes or ending an engine; the engine's own threads are
// its own.
constexpr std::size_t kHelperStackBytes = 256 * 1024;

void* RunWork(void* raw)
{
    std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(raw));
    (*work)();
    return nullptr;
}

// Blocks the termination signals while it lives: a thread started meanwhile inherits them
// blocked.
class BlockedTerminationSignals {
public:
    BlockedTerminationSignals()
    {
        sigset_t blocked;
        sigemptyset(&blocked);
        for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
            sigaddset(&blocked, signal);
        pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    }
    ~BlockedTerminationSignals() { pthread_sigmask(SIG_SETMASK, &previous, nullptr); }
    BlockedTerminationSignals(const BlockedTerminationSignals&) = delete;
    BlockedTerminationSignals& operator=(const BlockedTerminationSignals&) = delete;

private:
    sigset_t previous;
};

} // namespace

void StartHelperThread(std::function<void()> work)
{
    auto owned = std::make_unique<std::function<void()>>(std::move(work));
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kHelperStackBytes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    int status;
    {
        const BlockedTerminationSignals blocked;
        status = pthread_create(&thread, &attributes, &RunWork, owned.get());
    }
    pthread_attr_destroy(&attributes);
    if (status != 0)
        throw std::system_error(status, std::generic_category(), "helper thread");
    owned.release();   // the thread owns it now
}

void TWaitWaker::Wake()
{
    const std::lock_guard guard(lock);
    if (waiting)
        QMetaObject::invokeMethod(waiting, [loop = waiting] { loop->quit(); }, Qt::QueuedConnection);
}

bool TWaitWaker::WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    if (done())
        return true;
    const TEventHold hold;
    QEventLoop loop;
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    deadline.start(timeoutMs);
    {
        const std::lock_guard guard(lock);
        waiting = &loop;
    }
    // A wake that came before this point finds done() true below, or has posted its quit.
    if (!done())
        loop.exec();
    {
        const std::lock_guard guard(lock);
        waiting = nullptr;
    }
    // Whatever ended the loop, the check and the deadline decide: a loop that ended with
    // neither was ended by the program leaving its loops.
    if (done())
        return true;
    if (timedOut)
        return false;
    throw EAbort();
}
