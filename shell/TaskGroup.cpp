/*
 * Runs posted tasks on a pool of worker threads that grows only as needed, or on the posting
 * thread when no worker exists. Post appends to a shared queue and wakes one worker. Workers sleep
 * on mWake until a task arrives or the group ends. Wait takes queued tasks itself, then sleeps on
 * mIdle until no task is running anywhere. The queue, the running count, the idle-worker count and
 * the ending flag are all guarded by mMutex.
 */
#include "shell/TaskGroup.h"

#include "platform/log/Log.h"

#include <algorithm>
#include <exception>
#include <system_error>

namespace Pyxo {

TaskGroup::TaskGroup(unsigned workers) : mMaxWorkers(workers) {}

TaskGroup::~TaskGroup()
{
    // Every queued task has run before the workers are told to end, so no task is left in the
    // queue when they return.
    Wait();
    {
        const std::lock_guard lock(mMutex);
        mEnding = true;
    }
    mWake.notify_all();
    for (std::thread& worker : mWorkers)
        worker.join();
}

unsigned TaskGroup::SpareThreads(unsigned cap)
{
    const unsigned hardware = std::thread::hardware_concurrency();
    // With 8 hardware threads and cap 4 this gives min(4, 7) = 4. A count of 0 (unknown) or 1
    // gives 0, so every task then runs inline on its poster.
    return std::min(cap, hardware > 1 ? hardware - 1 : 0u);
}

void TaskGroup::Run(const std::function<void()>& task)
{
    try {
        task();
    } catch (const std::exception& error) {
        Platform::Log(Platform::LogLevel::Error, "tasks", "a task failed: %s", error.what());
    } catch (...) {
        Platform::Log(Platform::LogLevel::Error, "tasks", "a task failed");
    }
}

void TaskGroup::Post(std::function<void()> task)
{
    // An empty function is dropped here, so Run never calls an empty std::function.
    if (!task)
        return;
    {
        std::unique_lock lock(mMutex);
        if (mMaxWorkers > 0) {
            // A new worker only when the idle ones cannot take every waiting task: few tasks start few threads.
            if (mIdleWorkers <= mTasks.size() && mWorkers.size() < mMaxWorkers) {
                try {
                    // If the thread cannot start, the task is still queued when older workers
                    // exist; otherwise it runs inline below.
                    mWorkers.emplace_back([this] { WorkerLoop(); });
                } catch (const std::system_error& error) {
                    Platform::Log(Platform::LogLevel::Warning, "tasks", "no worker thread: %s", error.what());
                }
            }
            // Without any worker the task runs here and now, so that a poster waiting for it cannot wait forever.
            if (!mWorkers.empty()) {
                mTasks.push_back(std::move(task));
                lock.unlock();
                mWake.notify_one();
                return;
            }
        }
    }
    Run(task);
}

void TaskGroup::Wait()
{
    std::unique_lock lock(mMutex);
    while (!mTasks.empty()) {
        std::function<void()> task = std::move(mTasks.front());
        mTasks.pop_front();
        // The task counts as running before the lock is released, so another Wait cannot see an
        // empty queue with nothing running and return early.
        ++mRunning;
        lock.unlock();
        Run(task);
        task = nullptr; // what the task holds goes before it counts as done
        lock.lock();
        --mRunning;
    }
    if (mRunning == 0)
        mIdle.notify_all();
    mIdle.wait(lock, [this] { return mRunning == 0 && mTasks.empty(); });
}

void TaskGroup::WorkerLoop()
{
    std::unique_lock lock(mMutex);
    for (;;) {
        ++mIdleWorkers;
        // The predicate covers spurious wakes. When the group ends with tasks still queued, the
        // worker takes them before it returns.
        mWake.wait(lock, [this] { return mEnding || !mTasks.empty(); });
        --mIdleWorkers;
        if (mTasks.empty())
            return; // ending
        std::function<void()> task = std::move(mTasks.front());
        mTasks.pop_front();
        ++mRunning;
        lock.unlock();
        Run(task);
        task = nullptr;
        lock.lock();
        --mRunning;
        // Only the last task to finish with nothing queued wakes the threads blocked in Wait.
        if (mRunning == 0 && mTasks.empty())
            mIdle.notify_all();
    }
}

} // namespace Pyxo
