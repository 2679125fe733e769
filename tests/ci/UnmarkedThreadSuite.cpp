// A test program with a suite that starts a thread without its mark, beside one that is marked: the run must fail
// and name the unmarked suite alone (tests/SuiteLabels.h). Run by unmarked_thread_fails.sh, not as a suite of its own.
#include "tests/SuiteLabels.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

void StartAndJoinAThread()
{
    int ran = 0;
    std::thread worker([&ran] { ran = 1; });
    worker.join();
    EXPECT_EQ(ran, 1);
}

} // namespace

ILVANE_THREADED_SUITE(MarkedThreadSuite);

TEST(MarkedThreadSuite, StartsAThread)
{
    StartAndJoinAThread();
}

TEST(UnmarkedThreadSuite, StartsAThread)
{
    StartAndJoinAThread();
}
