// What a worker reads from the game board: the shorter run of the owned "speed" upgrade, the slower soiling of
// "tidiness" and the two parts that show them; the ice reward and the tutorial's locks holding its tidiness.
#include "engine/LevelObjects.h"
#include "engine/TMBoard_Game.h"
#include "engine/TMItemPart.h"
#include "game/TMBoss.h"
#include "game/TMWorker.h"
#include "game/TutorialScript.h"
#include "tests/game/GameTestKit.h"
#include "tests/game/TMBoardTestAccess.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace GameTest;

// One worker type, "cook", is used by every test here: a 10-second run and a loss of 5 tidiness
// per second, which the owned speed and tidiness upgrades scale by 0.5 and 0.4.
constexpr const char* kWorkerActors = R"(
    <workers><worker name="cook" work_time="10" tidiness_down="5" upgrade_work_speed="0.5"
        upgrade_tidiness_down="0.4" product="1000"/></workers>)";

// The tests reach these two entries by position: index 0 (speed) halves the work time and index 1
// (tidiness) brings up the second upgrade part. Both are offered in cafes 1 to 3.
constexpr const char* kWorkerCatalogue = R"(<upgrade>
    <functional object="cook" name="speed" min_level="1" max_level="3"/>
    <functional object="cook" name="tidiness" min_level="1" max_level="3"/>
  </upgrade>)";

class TMWorkerUpgradeTest : public GameFixture {
protected:
    /// "worker1" .. "workerN", all cooks.
    TMWorker* LoadWorker(int count = 1)
    {
        // The factories must be registered before LoadLevelObjects, which builds each scene object
        // from its "class" attribute.
        RegisterItemFactory("boss", []() -> TMItem* { return new TMBoss(); });
        RegisterItemFactory("worker", []() -> TMItem* { return new TMWorker(); });
        std::string sceneXml = R"(<root><objects><object class="boss" name="boss"/>)";
        std::string levelXml = R"(<level><objects><object name="boss"/>)";
        // Each worker carries the three parts the tests look up by name. Its level entry gives it
        // the "cook" skin that ties it to the cook type's timings.
        for (int i = 1; i <= count; ++i) {
            const std::string name = "worker" + std::to_string(i);
            sceneXml += R"(<object class="worker" name=")" + name + R"("><part name="worker_up"/>
                <part name="worker_upgrade_1"/><part name="worker_upgrade_2"/></object>)";
            levelXml += R"(<object name=")" + name + R"(" skin="cook"/>)";
        }
        pugi::xml_document scene;
        scene.load_string((sceneXml + "</objects></root>").c_str());
        pugi::xml_document level;
        level.load_string((levelXml + "</objects></level>").c_str());
        ClearWorkerBindings();
        // Order matters here: the objects are built on the board first, then the level's
        // per-object states such as the skin are set, then everything is activated.
        LoadLevelObjects(scene.document_element(), gCurrentBoard);
        ApplyLevelObjectStates(level.document_element());
        ActivateLevelObjects(true);
        // Only the first worker is returned; a test that loads more fetches the others with
        // FindWorker.
        return FindWorker("worker1");
    }

    // The part is dereferenced without a check, so only names declared in LoadWorker's scene may
    // be passed.
    static bool Shown(TMWorker* worker, const char* part) { return worker->FindPart(part)->IsVisible(); }
};

TEST_F(TMWorkerUpgradeTest, OwnedUpgradesShortenTheRunSlowTheSoilingAndShowTheirParts)
{
    WriteGameConfig(mFolder, kWorkerCatalogue, kWorkerActors);
    TMBoard_Game3& board = MakeGameBoard();
    const TMBoardTestAccess seam(board);
    // With mSurvival false the test calls ApplyUpgrade on the worker itself after buying. The next
    // test sets it true and expects the change without that call.
    board.mSurvival = false;
    TMWorker* worker = LoadWorker();
    ASSERT_NE(worker, nullptr);
    EXPECT_FLOAT_EQ(worker->GetWorkTime(), 10.0f);
    EXPECT_FALSE(Shown(worker, "worker_upgrade_1"));
    EXPECT_FALSE(Shown(worker, "worker_upgrade_2"));

    ASSERT_EQ(seam.GetFunctionalUpgrades().size(), 2u);
    board.ApplyUpgradeEntry(seam.GetFunctionalUpgrades()[0], true);
    worker->ApplyUpgrade({});
    // 10 s × 0.5 = 5 s.
    EXPECT_FLOAT_EQ(worker->GetWorkTime(), 5.0f);
    EXPECT_TRUE(Shown(worker, "worker_upgrade_1"));
    EXPECT_FALSE(Shown(worker, "worker_upgrade_2"));
    EXPECT_EQ(worker->GetSkin(), "cook") << "an upgrade never changes the skin";

    board.ApplyUpgradeEntry(seam.GetFunctionalUpgrades()[1], true);
    worker->Activate(true);
    EXPECT_TRUE(Shown(worker, "worker_upgrade_2")) << "activation re-applies the owned upgrades";
    // Pressing and then releasing the interaction starts a run with its full remaining share, 1.0.
    ASSERT_TRUE(worker->Interact(gBoss, true, nullptr));
    worker->Interact(gBoss, false, nullptr);
    EXPECT_FLOAT_EQ(worker->GetWorkProgress(), 1.0f);
    // One simulated second: set the frame delta, advance the game clock, update the worker, then
    // reset the delta to 0 so later calls move no time.
    gFrameDelta = 1.0f;
    AdvanceGameTime();
    worker->Update();
    gFrameDelta = 0.0f;
    // A 5-second run loses 1/5 per second: 1 − 0.2 = 0.8.
    EXPECT_NEAR(worker->GetWorkProgress(), 0.8f, 1e-4f) << "one second of a five-second run";
    EXPECT_NEAR(worker->GetTidiness(), 98.0f, 1e-3f) << "5 per second times 0.4";
}

TEST_F(TMWorkerUpgradeTest, EveryWorkerOfTheTypeTakesABoughtUpgradeAtOnce)
{
    WriteGameConfig(mFolder, kWorkerCatalogue, kWorkerActors);
    TMBoard_Game3& board = MakeGameBoard();
    board.mSurvival = true;
    ASSERT_NE(LoadWorker(2), nullptr);

    // No ApplyUpgrade call follows, so buying alone must update both workers.
    board.ApplyUpgradeEntry(TMBoardTestAccess(board).GetFunctionalUpgrades()[0], true);
    for (const char* name : {"worker1", "worker2"}) {
        TMWorker* worker = FindWorker(name);
        ASSERT_NE(worker, nullptr) << name;
        EXPECT_FLOAT_EQ(worker->GetWorkTime(), 5.0f) << name;
        EXPECT_TRUE(Shown(worker, "worker_upgrade_1")) << name;
    }
}

TEST_F(TMWorkerUpgradeTest, TheIceRewardAndTheTutorialsLockHoldTheTidinessOfAWorkingWorker)
{
    WriteGameConfig(mFolder, kWorkerCatalogue, kWorkerActors);
    TMBoard_Game3& board = MakeGameBoard();
    const TMBoardTestAccess seam(board);
    TMWorker* worker = LoadWorker();
    ASSERT_NE(worker, nullptr);
    ASSERT_TRUE(worker->Interact(gBoss, true, nullptr));
    worker->Interact(gBoss, false, nullptr);
    // Each call is one 1-second frame, as in the first test.
    const auto second = [worker] {
        gFrameDelta = 1.0f;
        AdvanceGameTime();
        worker->Update();
        gFrameDelta = 0.0f;
    };

    // While the ice countdown runs, tidiness stays at 100. The un-upgraded 10-second run still
    // moves from 1 to 0.9.
    seam.GetIceCountdown().Start(5.0f);
    second();
    EXPECT_FLOAT_EQ(worker->GetTidiness(), 100.0f) << "frozen";
    EXPECT_NEAR(worker->GetWorkProgress(), 0.9f, 1e-4f) << "the run goes on under the ice";
    // A zero-length start ends the ice before the tutorial part of the test.
    seam.GetIceCountdown().Start(0.0f);

    // The first day's script starts with work wear (3) and the work timer (4) locked.
    seam.GetTutorial()->Start(1);
    ASSERT_FALSE(board.TutorialAllows(TutorialIds::kIdWorkWear));
    second();
    EXPECT_FLOAT_EQ(worker->GetTidiness(), 100.0f);
    // The tutorial lock also stops the run, so progress stays at 0.9.
    EXPECT_NEAR(worker->GetWorkProgress(), 0.9f, 1e-4f) << "and the run waits";
    seam.GetTutorial()->Clear();

    second();
    // With nothing holding it, the plain rate applies: 100 − 5 = 95 tidiness and 0.9 − 0.1 = 0.8
    // progress.
    EXPECT_NEAR(worker->GetTidiness(), 95.0f, 1e-3f);
    EXPECT_NEAR(worker->GetWorkProgress(), 0.8f, 1e-4f);
}

} // namespace
