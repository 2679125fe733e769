/*
 * Tests for TaskGroup: every posted task runs exactly once, Wait returns only after tasks already
 * running on a worker have ended, and the destructor finishes work posted after the last Wait.
 * With no workers a task runs inline on the thread that posts it. A task that throws is logged and
 * does not stop the others. Tasks run on the group's workers and on the thread that waits, so they
 * must guard any state they share, as the lock around the thread set does.
 */
#include "shell/TaskGroup.h"

#include "platform/log/Log.h"
#include "tests/SuiteLabels.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using Pyxo::TaskGroup;

ILVANE_THREADED_SUITE(TaskGroupTest);

TEST(TaskGroupTest, RunsEveryTaskOnceOnItsThreadsAndTheWaitingOne)
{
    constexpr int kTasks = 200;
    // One counter per task, so a task that is skipped or run twice shows up under its own index.
    std::atomic<int> runs[kTasks] = {};
    std::mutex lock;
    std::set<std::thread::id> threads;
    {
        TaskGroup group(3);
        for (int i = 0; i < kTasks; ++i) {
            // i is captured by value because the task may run after the loop has moved on; the
            // lock is needed because workers insert into the set at the same time.
            group.Post([&, i] {
                ++runs[i];
                const std::lock_guard guard(lock);
                threads.insert(std::this_thread::get_id());
            });
        }
        group.Wait();
        for (int i = 0; i < kTasks; ++i)
            ASSERT_EQ(runs[i].load(), 1) << "task " << i;
        // A second round after a wait, left to the destructor.
        for (int i = 0; i < kTasks; ++i)
            group.Post([&, i] { ++runs[i]; });
    }
    // The second round was never waited for, so these counts of 2 show that leaving the scope ran
    // every pending task.
    for (int i = 0; i < kTasks; ++i)
        ASSERT_EQ(runs[i].load(), 2) << "task " << i;
    // A limit of four rather than an exact count, since the scheduler decides which threads get
    // work.
    EXPECT_LE(threads.size(), 4u) << "three workers and the waiting thread at most";
}

TEST(TaskGroupTest, WaitCoversTasksStillRunningOnAWorker)
{
    TaskGroup group(1);
    std::promise<void> started;
    std::promise<void> goOn;
    std::shared_future<void> release = goOn.get_future().share();
    std::atomic<bool> done = false;
    group.Post([&] {
        started.set_value();
        release.wait();
        done = true;
    });
    // The task is known to be on the worker before Wait starts, so Wait cannot run it itself and
    // must block until the worker is done.
    started.get_future().wait();
    // The release comes from another thread because this one is about to block in Wait.
    std::thread opener([&] { goOn.set_value(); });
    group.Wait();
    EXPECT_TRUE(done.load()) << "Wait returns only after the worker's task ended";
    opener.join();
}

TEST(TaskGroupTest, WithoutWorkersATaskRunsAtOnceOnThePoster)
{
    TaskGroup group(0);
    std::thread::id ranOn;
    group.Post([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    // SpareThreads(n) is only checked to be at most n, and zero for zero.
    EXPECT_EQ(TaskGroup::SpareThreads(0), 0u);
    EXPECT_LE(TaskGroup::SpareThreads(3), 3u);
}

TEST(TaskGroupTest, AThrowingTaskIsLoggedAndTheOthersRun)
{
    std::string logged;
    std::mutex lock;
    // Workers call the sink, so the lock keeps their writes to the string apart.
    const Platform::LogSink previous =
        Platform::SetLogSink([&](Platform::LogLevel, const char*, const std::string& text) {
            const std::lock_guard guard(lock);
            logged += text;
        });
    std::atomic<int> runs = 0;
    {
        TaskGroup group(2);
        group.Post([] { throw std::runtime_error("broken picture"); });
        for (int i = 0; i < 10; ++i)
            group.Post([&] { ++runs; });
    }
    // The sink is restored only after the group's scope has ended, when no worker can still log
    // into it.
    Platform::SetLogSink(previous);
    EXPECT_EQ(runs.load(), 10);
    EXPECT_NE(logged.find("broken picture"), std::string::npos);
}

} // namespace
