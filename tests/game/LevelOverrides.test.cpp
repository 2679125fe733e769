// A level's overrides of the worker and client types and the boss's speed, and putting them back.

#include "game/LevelOverrides.h"

#include "engine/PersInfo.h"
#include "engine/TMMoveItem.h"
#include "tests/engine/EngineTestKit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The base types: the boss with move_speed 200, one worker type and one client type. The overrides
// and restores below are checked against these values.
constexpr const char* kTypes = R"(<root>
    <perses><pers name="boss" move_speed="200"/></perses>
    <workers><worker name="cook" work_time="5" tidiness_up="1" tidiness_down="2" product="1000"/></workers>
    <clients><client name="client01" client_patience_speed="1.5" client_money01_g="30" client_money01_y="20"
        client_losses_money="15"/></clients></root>)";

class LevelOverridesTest : public EngineTest::EngineFixture {
protected:
    // The pers, worker and client configs are loaded from kTypes before each test. TearDown clears
    // them in reverse order.
    void SetUp() override
    {
        EngineFixture::SetUp();
        mTypes.load_string(kTypes);
        TMMoveItem::LoadPerses(mTypes.child("root"));
        LoadWorkersConfig(mTypes.child("root"));
        LoadClientsConfig(mTypes.child("root"));
    }

    void TearDown() override
    {
        ClearClientsConfig();
        ClearWorkersConfig();
        TMMoveItem::ClearPerses();
        EngineFixture::TearDown();
    }

    // Reads a level element's overrides under the name cfg\l7.xml, which the warnings quote.
    void Read(const std::string& level)
    {
        mLevel.load_string(level.c_str());
        mOverrides.Read(mLevel.child("level"), "cfg\\l7.xml");
    }

    pugi::xml_document mTypes;
    pugi::xml_document mLevel;
    LevelOverrides mOverrides;
};

TEST_F(LevelOverridesTest, ALevelReadTwiceIsPutBackToTheRecordsBeforeItsFirstChange)
{
    // The configs are held by reference and also copied. The overrides' writes show through the
    // references, while the copies keep the values from before.
    WorkerConfig& cook = *FindWorkerConfig("cook");
    ClientConfig& client = *FindClientConfig("client01");
    const WorkerConfig cookBefore = cook;
    const ClientConfig clientBefore = client;
    const std::string level = R"(<level override_boss_speed="50">
        <override_workers><worker name="cook" work_time="1" worker_start_stamina="30"/></override_workers>
        <override_clients><client name="client01" client_money01_g="99" client_patience_speed="4"/></override_clients>
        </level>)";
    Read(level);
    Read(level); // the second save must not keep the level's own values
    EXPECT_FLOAT_EQ(cook.workTime, 1.0f);
    // The level's worker_start_stamina of 30 becomes the cook's startTidiness.
    EXPECT_FLOAT_EQ(cook.startTidiness, 30.0f);
    EXPECT_EQ(client.money01G, 99);
    EXPECT_FLOAT_EQ(client.patienceSpeed, 4.0f);
    EXPECT_FLOAT_EQ(gPersByName["boss"].moveSpeed, 50.0f);

    auto* bound = reinterpret_cast<TMWorker*>(&cook); // any address: only its identity is checked
    // The binding is set after the reads, so the restore must keep it while putting the overridden
    // fields back.
    cook.boundWorker = bound;
    mOverrides.Restore();
    EXPECT_FLOAT_EQ(cook.workTime, cookBefore.workTime);
    EXPECT_EQ(cook.hasStartTidiness, cookBefore.hasStartTidiness);
    EXPECT_FLOAT_EQ(cook.startTidiness, cookBefore.startTidiness);
    EXPECT_EQ(cook.boundWorker, bound) << "the binding is the level's workers', not an overridden value";
    EXPECT_EQ(client.money01G, clientBefore.money01G);
    EXPECT_FLOAT_EQ(client.patienceSpeed, clientBefore.patienceSpeed);
    EXPECT_EQ(client.hasStartPatience, clientBefore.hasStartPatience);
    // The restore also returns the boss's speed to the 200 that kTypes gives.
    EXPECT_FLOAT_EQ(gPersByName["boss"].moveSpeed, 200.0f);

    // Nothing is held after a restore: a second one changes nothing.
    cook.workTime = 8.0f;
    mOverrides.Restore();
    EXPECT_FLOAT_EQ(cook.workTime, 8.0f);
}

TEST_F(LevelOverridesTest, UnknownTypesAreSkippedWithTheLevelsName)
{
    Read(R"(<level><override_workers><worker name="fridge"/></override_workers>
        <override_clients><client name="ghost"/></override_clients></level>)");
    // Each warning names the level's file, the override path and the unknown type. Reading
    // continues past each skipped entry.
    EXPECT_TRUE(ContentWarningHas("cfg\\l7.xml: override_workers/worker names no worker type \"fridge\"; skipped"));
    EXPECT_TRUE(ContentWarningHas("cfg\\l7.xml: override_clients/client names no client type \"ghost\"; skipped"));
}

} // namespace
