// The built level files played on the real game board over the built data folder: every career day and survival
// cafe loads on the level-loading thread, starts and seats clients from its queue over a minute of game time
// without a content warning; day 1's tutorial reaches its last step and the day's goal when the player clicks what
// the script allows; survival cafe 1 gains its first stage.
#include "engine/TMButton.h"
#include "engine/TMItem.h"
#include "game/TBoard_Hud.h"
#include "game/TMBoard_Briefing.h"
#include "game/TMBoard_Game3.h"
#include "game/TMClient.h"
#include "game/TMMiniGame.h"
#include "game/TMWorker.h"
#include "game/TutorialScript.h"
#include "shell/WidgetManager.h"
#include "tests/SuiteLabels.h"
#include "tests/game/TMBoardTestAccess.h"
#include "tests/game/content/CoreContentKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

using namespace CoreContent;

constexpr int kFramesPerMinute = 6000; // the board steps 10 ms a frame

class LevelsPlayTest : public DataFolderFixture {
protected:
    /// The game with its content and boards, as the program starts it.
    TMBoard_Game3& Board()
    {
        if (!mGame) {
            mGame = &MakeGame();
            EXPECT_EQ(InitExitCode(*mGame), -1);
            mGame->LoadContent();
            mGame->mWidgetManager->ApplyQueuedChanges();
            mGame->mRunning = true;
            mGame->mActive = true;
        }
        return *mGame->GetBoards().game;
    }

    /// Loads the level on its thread, hands it over as the loop does and closes the briefing card.
    bool Start(int level, bool survival)
    {
        TMBoard_Game3& board = Board();
        board.StartLoadThread(level, survival);
        while (board.IsWaitingForLoad()) {
            if (mGame->mLoadingThreadCompleted)
                board.FinishLevelLoad();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1)); // a load takes long: wait, do not spin
        }
        board.Show();
        if (TMBoard_Briefing* briefing = TMBoardTestAccess(board).GetBriefing(); briefing && briefing->mVisible)
            briefing->Hide();
        return board.mRunning;
    }

    /// The content warnings of the levels. A part chained under a parent that already has a child is noted by the
    /// draw order with every load of its scene; that is the scene's own matter and is left out here.
    std::vector<std::string> LevelWarnings()
    {
        std::vector<std::string> found;
        for (const std::string& line : ContentWarnings()) {
            if (line.find("Note: Crossparent part") == std::string::npos &&
                line.find(" ---primary part") == std::string::npos)
                found.push_back(line);
        }
        return found;
    }

    EngineTest::Headless<TMEngine3>* mGame = nullptr;
};

ILVANE_THREADED_SUITE(LevelsPlayTest);

TEST_F(LevelsPlayTest, EveryLevelLoadsAndSeatsClientsForAMinuteWithoutAContentWarning)
{
    TMBoard_Game3& board = Board();
    ASSERT_EQ(LevelWarnings(), std::vector<std::string>()) << Lines(mLog);
    {
        const std::lock_guard lock(mLogLock);
        mLog.clear(); // the start's own lines: the levels' are looked at below
    }
    std::vector<std::pair<int, bool>> levels;
    for (int day = 1; day <= 59; ++day)
        levels.emplace_back(day, false);
    for (int cafe = 1; cafe <= 3; ++cafe)
        levels.emplace_back(cafe, true);
    for (const auto& [level, survival] : levels) {
        SCOPED_TRACE((survival ? "survival cafe " : "career day ") + std::to_string(level));
        ASSERT_TRUE(Start(level, survival)) << Lines(mLog);
        size_t seated = 0;
        for (int frame = 0; frame < kFramesPerMinute && board.mRunning; ++frame) {
            board.Update();
            seated = std::max(seated, gClients.size());
        }
        EXPECT_GT(seated, 0u) << "no client was seated in a minute";
        EXPECT_TRUE(board.mRunning) << "the level ended within a minute";
        EXPECT_EQ(LevelWarnings(), std::vector<std::string>());
        // Nothing else is logged either: no dropped time point, no missing object, skin or setting.
        const std::lock_guard lock(mLogLock);
        for (const std::string& line : mLog) {
            if (line.rfind("debug: ", 0) != 0 && line.find("Note: Crossparent part") == std::string::npos &&
                line.find(" ---primary part") == std::string::npos)
                ADD_FAILURE() << line;
        }
        mLog.clear();
    }
}

TEST_F(LevelsPlayTest, DayOneReachesTheTutorialsLastStepAndTheGoal)
{
    TMBoard_Game3& board = Board();
    const TMBoardTestAccess seam(board);
    ASSERT_TRUE(Start(1, false));
    TutorialScript* script = seam.GetTutorial();
    TBoard_Hud* hud = seam.GetHud();
    TMMiniGame* mini = seam.GetMiniGame();
    ASSERT_TRUE(script->IsRunning());
    const char* nine[] = {"client_place02", "client_place03", "client_place04", "trash_bin", "tray",
                          "wash_stand",     "table01",        "table03",        "table04"};
    int lastStep = -1;
    int steady = 0;
    int clickedStep = -1;
    int furthest = 0;
    for (int frame = 0; frame < 10 * kFramesPerMinute && script->IsRunning(); ++frame) {
        board.Update();
        mini->Update();
        const int step = script->GetStepIndex();
        furthest = std::max(furthest, step);
        steady = step == lastStep ? steady + 1 : 0;
        lastStep = step;
        // The player reads each hint and closes it.
        for (int id = 1; id <= 24; ++id) {
            if (hud->IsTutorialHintVisible(id) && steady > 20)
                hud->ShowTutorialHint(id, false);
        }
        if (steady < 20 || clickedStep == step)
            continue;
        // The last step waits for a new guest: the player serves a waiting one from the workplace that made its
        // wish, so that a counter place comes free.
        if (step + 1 == TutorialScript::FindRow(1)->stepCount) {
            for (TMClient* client : gClients) {
                TMItem* place = client->GetPlace();
                for (const char* workerName : {"worker01", "worker03", "worker04"}) {
                    auto* worker = dynamic_cast<TMWorker*>(TMItem::FindByName(workerName));
                    if (clickedStep != step && place && worker && worker->GetConfig() &&
                        worker->GetConfig()->product == client->GetWantedProduct()) {
                        board.ClickItem((std::string("table") + (workerName + 6)).c_str());
                        board.ClickItem(place->GetName().c_str());
                        clickedStep = step;
                    }
                }
            }
            continue;
        }
        // One click on the one object the script allows, once per step.
        std::vector<const char*> allowed;
        for (const char* name : nine) {
            if (script->IsNameAllowed(name))
                allowed.push_back(name);
        }
        if (allowed.size() == 1) {
            board.ClickItem(allowed.front());
            clickedStep = step;
        }
        // A part the script enabled is thrown away, so that the parts around it make a run.
        for (int position = 0; position < mini->GetPartCount(); ++position) {
            TMButton* part = mini->GetPartWidget(position);
            if (part && !part->mDisabled) {
                mini->OnPartClicked(reinterpret_cast<intptr_t>(part));
                clickedStep = step;
                break;
            }
        }
    }
    EXPECT_FALSE(script->IsRunning()) << "the script stopped at step " << furthest << "\n" << Lines(mLog);
    EXPECT_GE(board.mMoney, seam.GetNormalGoal()) << "the day's goal is reached";
    EXPECT_EQ(LevelWarnings(), std::vector<std::string>());
}

TEST_F(LevelsPlayTest, SurvivalCafeOneStartsAndGainsAStage)
{
    TMBoard_Game3& board = Board();
    ASSERT_TRUE(Start(1, true));
    for (int frame = 0; frame < 500; ++frame)
        board.Update();
    TMItem* seat = TMItem::FindByName("client_sit01");
    ASSERT_NE(seat, nullptr);
    EXPECT_FALSE(seat->IsPresent()) << "the guest tables come with the second day";
    const int goal = board.mEvents.GetMoneyGoal();
    ASSERT_GT(goal, 0);
    board.AddMoney(goal - board.mMoney);
    EXPECT_EQ(board.GetStageCounter(), 2);
    EXPECT_TRUE(seat->IsPresent());
    EXPECT_EQ(TMBoardTestAccess(board).GetPendingUpgrades().size(), 1u) << "the stage brings its upgrade";
    EXPECT_GT(board.mEvents.GetMoneyGoal(), goal);
    for (int frame = 0; frame < 500; ++frame)
        board.Update();
    EXPECT_TRUE(board.mRunning);
    EXPECT_EQ(LevelWarnings(), std::vector<std::string>()) << Lines(mLog);
}

} // namespace
