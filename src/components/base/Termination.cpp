/*
 * One mutex serves both the deferrals and the final wait; a separate atomic flag, never cleared
 * here, records the request.
 */
#include "components/base/Termination.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<bool> endRequested{false};

std::mutex& DeferralLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

TTerminationDeferral::TTerminationDeferral()
{
    // Not recursive, so deferrals must not nest on one thread.
    DeferralLock().lock();
}

TTerminationDeferral::~TTerminationDeferral()
{
    DeferralLock().unlock();
}

void EndTerminationDeferrals()
{
    // Never released: the process ends right after.
    DeferralLock().lock();
}

bool EndRequested()
{
    return endRequested.load();
}

void NoteEndRequested()
{
    endRequested = true;
}
