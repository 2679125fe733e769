// Publishing "the current instance" through a global.
#include "engine/CurrentInstance.h"

#include <gtest/gtest.h>

#include <optional>
#include <type_traits>

namespace {

// A copied holder would clear the global a second time, after a newer instance took it.
static_assert(!std::is_copy_constructible_v<CurrentInstance<int>>);
static_assert(!std::is_copy_assignable_v<CurrentInstance<int>>);

int* gCurrent = nullptr;

class CurrentInstanceTest : public ::testing::Test {
protected:
    void TearDown() override { gCurrent = nullptr; }
    int mFirst = 1;
    int mSecond = 2;
};

TEST_F(CurrentInstanceTest, TheGlobalNamesTheInstanceUntilItIsWithdrawnOrItsHolderGoes)
{
    std::optional<CurrentInstance<int>> holder(std::in_place, gCurrent);
    EXPECT_EQ(gCurrent, nullptr) << "a holder alone publishes nothing";
    holder->Publish(&mFirst);
    EXPECT_EQ(gCurrent, &mFirst);
    holder->Withdraw();
    EXPECT_EQ(gCurrent, nullptr);

    holder->Publish(&mFirst);
    holder.reset();
    EXPECT_EQ(gCurrent, nullptr) << "the holder's end withdraws";
}

TEST_F(CurrentInstanceTest, AnOlderInstanceGoingAwayLeavesTheNewerOnesClaim)
{
    CurrentInstance<int> newer(gCurrent);
    {
        CurrentInstance<int> older(gCurrent);
        older.Publish(&mFirst);
        newer.Publish(&mSecond);
    }
    EXPECT_EQ(gCurrent, &mSecond);

    // A withdrawn holder holds nothing: a later Withdraw does not clear what someone else published.
    newer.Withdraw();
    gCurrent = &mFirst;
    newer.Withdraw();
    EXPECT_EQ(gCurrent, &mFirst);

    newer.Publish(nullptr);
    EXPECT_EQ(gCurrent, &mFirst) << "null publishes nothing";
}

} // namespace
