#include "components/Termination.h"

#include <mutex>

namespace {
std::mutex& UncutStepLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

TUncutStep::TUncutStep()
{
    // Not recursive: a thread must not nest steps.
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
