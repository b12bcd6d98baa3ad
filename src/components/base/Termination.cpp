#include "components/base/Termination.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<bool> endRequested{false};

std::mutex& UncutStepLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

TUncutStep::TUncutStep()
{
    UncutStepLock().lock();
}

TUncutStep::~TUncutStep()
{
    UncutStepLock().unlock();
}

void HoldUncutSteps()
{
    // Never released: the process ends right after.
    UncutStepLock().lock();
}

bool EndRequested()
{
    return endRequested.load();
}

void NoteEndRequested()
{
    endRequested = true;
}
