/*
 * Counts pointer moves and wakes under one mutex and wakes all waiters on each change; a waiter
 * compares the counts with an earlier Mark, so a change that comes before its wait still ends it.
 */
#include "platform/window/PointerWatch.h"

namespace Platform {

PointerWatch& PointerWatch::Instance()
{
    static PointerWatch watch;
    return watch;
}

PointerWatch::Mark PointerWatch::Current()
{
    const std::lock_guard lock(mMutex);
    return mCurrent;
}

void PointerWatch::NotifyMove()
{
    {
        const std::lock_guard lock(mMutex);
        ++mCurrent.moves;
    }
    mChanged.notify_all();
}

void PointerWatch::WakeAll()
{
    {
        const std::lock_guard lock(mMutex);
        ++mCurrent.wakes;
    }
    mChanged.notify_all();
}

bool PointerWatch::WaitAfter(const Mark& mark, std::optional<std::chrono::milliseconds> timeout)
{
    std::unique_lock lock(mMutex);
    // Example: a mark of {3, 0} followed by one NotifyMove makes moves 4, so the wait ends.
    const auto came = [&] { return mCurrent.moves != mark.moves || mCurrent.wakes != mark.wakes; };
    if (!timeout) {
        mChanged.wait(lock, came);
        return true;
    }
    // False when the timeout passed with neither count changed.
    return mChanged.wait_for(lock, *timeout, came);
}

} // namespace Platform
