#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Pyxo {

/// Runs the tasks posted to it on up to `workers` threads of its own, started as tasks come, and on the thread that
/// waits: Wait returns once every task posted so far has run, and the destructor waits. With no worker (or when no
/// thread can be started) a task runs at once on the thread that posts it. A task must not throw; one that does
/// is logged and dropped. Post and Wait may be called from any thread.
class TaskGroup {
public:
    explicit TaskGroup(unsigned workers);
    ~TaskGroup();
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;

    void Post(std::function<void()> task);
    /// Runs waiting tasks on this thread too, then waits for the ones still running elsewhere.
    void Wait();

    /// The machine's hardware threads but one (the one that waits works too), at most `cap`.
    [[nodiscard]] static unsigned SpareThreads(unsigned cap);

private:
    void WorkerLoop();
    static void Run(const std::function<void()>& task);

    const unsigned mMaxWorkers;
    std::mutex mMutex;
    std::condition_variable mWake; // a task was posted, or the group ends
    std::condition_variable mIdle; // a task finished
    std::deque<std::function<void()>> mTasks;
    size_t mRunning = 0;
    size_t mIdleWorkers = 0;
    bool mEnding = false;
    std::vector<std::thread> mWorkers;
};

} // namespace Pyxo
