// The board's step: the grace period before the level ends, queued clicks from the mouse and the tutorial, events
// the game declines, money and survival stages, and the counted pause.
#include "engine/TMBoard_Game.h"

#include "engine/LevelObjects.h"
#include "engine/TextVars.h"
#include "engine/ZOrder.h"
#include "tests/SuiteLabels.h"
#include "tests/engine/BoardTestKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace EngineTest;
using BoardCalls = std::vector<std::string>;

// BoardFixture supplies the scene and level writers, Load, Step and a board that logs its hook
// calls by name, which the Count and Calls assertions read.
class TMBoardGameTest : public BoardFixture {
protected:
    /// Career level 1 with the two tables and the events given, loaded and running.
    void Begin(const std::string& events)
    {
        // Going by the clicks below, kTwoTables places "table" near x = 50 and "tray" near x =
        // 250, with x = 150 outside both.
        WriteScene("s1.xml", kTwoTables);
        // The false flag makes this a career level. The given time points become its whole events
        // queue.
        WriteLevel(1, false,
                   "<objects><object name=\"table\"/><object name=\"tray\"/></objects><events_queue>" + events +
                       "</events_queue>");
        Load(1);
        ASSERT_TRUE(mBoard->mRunning);
        // The call log is cleared so that counts in each test start after loading.
        mBoard->ClearCalls();
    }

    /// Steps until the hook was called, at most limit steps; the number of steps taken, or -1.
    int StepsUntil(const std::string& call, int limit)
    {
        // The step index is 1-based, so a hook called during the first step returns 1.
        for (int i = 1; i <= limit; ++i) {
            Step();
            if (mBoard->Count(call) != 0)
                return i;
        }
        return -1;
    }

    [[nodiscard]] std::wstring TextVar(const std::string& name) { return mEngine->GetTextVars()->Get(name); }
};

ILVANE_THREADED_SUITE(TMBoardGameTest);

// The board creates the shared gZOrder even before any level loads, and it stays the same object
// for later levels. Destroying the board sets gZOrder to null.
TEST_F(TMBoardGameTest, ABoardThatWasNeverLoadedHasItsOrderBuilder)
{
    ASSERT_NE(gZOrder, nullptr) << "made with the board";
    EXPECT_TRUE(gZOrder->GetDrawList(true).empty());
    EXPECT_EQ(gZOrder->GetCell(100, 100).owner, nullptr);
    RegisterLevelObjectsForDrawing(*gZOrder);
    EXPECT_TRUE(gZOrder->GetStaticOrder().empty());
    // Drawing an unloaded board with a null graphics context is expected to return without
    // touching any level objects.
    mBoard->Draw(nullptr);

    // A level loaded afterwards is ordered by the same builder.
    ZOrder* const builder = gZOrder;
    Begin(R"(<time_point time="100" type="later"/>)");
    EXPECT_EQ(gZOrder, builder);
    mBoard.reset();
    EXPECT_EQ(gZOrder, nullptr) << "gone with the board";
}

TEST_F(TMBoardGameTest, TheLevelEndsOnceAfterTwoSecondsOfGameTimeAndPausingDelaysIt)
{
    // A 100 ms interval makes each step 0.1 s of game time, so the two-second grace period is
    // about 20 steps.
    mEngine->mUpdateInterval = 100;
    Begin(R"(<time_point time="0" type="only"/>)");

    // Once the only time point has gone out, the grace period starts. The 1 + 10 steps before the
    // pause use about 1.1 s of it.
    Step(); // dispatches the last event; the level is over from here
    EXPECT_EQ(mBoard->Count("TryDispatchEvent only"), 1);
    Step(10);
    mBoard->Pause();
    // Fifty paused steps add no game time, so the remaining 0.9 to 1.0 s needs roughly nine to
    // eleven more steps.
    Step(50);
    EXPECT_EQ(gFrameDelta, 0.0f) << "a paused board does not step";
    mBoard->Resume();
    const int steps = StepsUntil("OnLevelFinished", 30);
    // 2.0 s of 0.1 s steps, one second of them already run; the paused steps count for nothing.
    EXPECT_GE(steps, 9);
    EXPECT_LE(steps, 11);
    EXPECT_FALSE(mBoard->mRunning);
    // Extra steps after the finish must not report the finish a second time.
    Step(50);
    EXPECT_EQ(mBoard->Count("OnLevelFinished"), 1);
    // ResetLevel comes before the finish report, and nothing is logged after the report.
    EXPECT_EQ(mBoard->Count("ResetLevel"), 1) << "the level was stopped before it was reported finished";
    const BoardCalls calls = mBoard->Calls();
    EXPECT_EQ(calls.back(), "OnLevelFinished");
}

// The mouse press and the tutorial's ClickItem both go into one queue. The unknown name "nobody"
// adds nothing. The next step runs the game's UpdateLevel first, then handles the queued clicks in
// the order they arrived.
TEST_F(TMBoardGameTest, ClicksAreHandledInTheirOrderInTheNextStepAfterTheGamesStep)
{
    Begin(R"(<time_point time="100" type="later"/>)");
    TMPickItem* table = TMPickItem::FindPickItem("table");
    TMPickItem* tray = TMPickItem::FindPickItem("tray");

    mBoard->MouseMove(250, 50);
    // Hovering is resolved at once on MouseMove, and only the item under the pointer reports
    // IsMouseOver.
    EXPECT_EQ(mBoard->GetHoverItem(), tray);
    EXPECT_TRUE(tray->IsMouseOver());
    EXPECT_FALSE(table->IsMouseOver());
    mBoard->MouseDown(250, 50, Pyxo::MouseButton::Left, 1);
    mBoard->ClickItem("table"); // as the tutorial clicks for the player
    mBoard->ClickItem("nobody");
    EXPECT_EQ(mBoard->Count("OnObjectClicked tray"), 0) << "queued, not handled at once";

    Step();
    EXPECT_EQ(mBoard->Calls(), (BoardCalls{"UpdateLevel", "OnObjectClicked tray", "OnObjectClicked table"}));
    EXPECT_EQ(tray->GetClickCount(), 1);
    EXPECT_EQ(table->GetClickCount(), 1);
    EXPECT_EQ(mBoard->QueuedClickCount(), 0u);
}

TEST_F(TMBoardGameTest, ClicksThatTheBoardCannotTakeAreIgnored)
{
    Begin(R"(<time_point time="100" type="later"/>)");
    // The before and after hooks set up a condition just around MouseDown and undo it, so the next
    // case starts from an unpaused board with the table visible.
    struct Case {
        const char* name;
        int x, y, button;
        void (*before)(TMBoard_Game&);
        void (*after)(TMBoard_Game&);
    };
    const Case cases[] = {
        {"right button", 50, 50, Pyxo::MouseButton::Right, nullptr, nullptr},
        {"outside every region", 150, 50, Pyxo::MouseButton::Left, nullptr, nullptr},
        {"paused", 50, 50, Pyxo::MouseButton::Left, [](TMBoard_Game& b) { b.Pause(); },
         [](TMBoard_Game& b) { b.Resume(); }},
        {"hidden item", 50, 50, Pyxo::MouseButton::Left,
         [](TMBoard_Game&) { TMPickItem::FindPickItem("table")->SetVisible(false); },
         [](TMBoard_Game&) { TMPickItem::FindPickItem("table")->SetVisible(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mBoard->MouseMove(c.x, c.y);
        if (c.before)
            c.before(*mBoard);
        mBoard->MouseDown(c.x, c.y, c.button, 1);
        if (c.after)
            c.after(*mBoard);
        EXPECT_EQ(mBoard->QueuedClickCount(), 0u);
    }
    // Moving onto the table and then off it leaves no hover item, which checks that hover is
    // cleared as well as set.
    mBoard->MouseMove(50, 50);
    mBoard->MouseMove(150, 50);
    EXPECT_EQ(mBoard->GetHoverItem(), nullptr) << "the pointer left the table";
}

// Both time points are due at time 0. While the game declines, the first point is offered again on
// every step and the second is never reached. Once events are accepted, only one point is taken
// per step.
TEST_F(TMBoardGameTest, ADeclinedEventIsOfferedAgainEveryStepAndOneIsTakenPerStep)
{
    Begin(R"(<time_point time="0" type="first"/><time_point time="0" type="second"/>)");
    mBoard->mAcceptEvents = false;
    Step(3);
    EXPECT_EQ(mBoard->Count("TryDispatchEvent first"), 3);
    EXPECT_EQ(mBoard->Count("TryDispatchEvent second"), 0);

    mBoard->mAcceptEvents = true;
    Step();
    EXPECT_EQ(mBoard->Count("TryDispatchEvent first"), 4);
    EXPECT_EQ(mBoard->Count("TryDispatchEvent second"), 0) << "one time point per step";
    // One of the two points has been dispatched, so progress is 1 / 2.
    EXPECT_FLOAT_EQ(mBoard->GetProgress(), 0.5f);
    Step();
    EXPECT_EQ(mBoard->Count("TryDispatchEvent second"), 1);
    EXPECT_TRUE(mBoard->mEvents.IsFinished());
}

// 30 - 50 is clamped to 0, and the clamped value is what AddMoney returns and what the "money"
// text variable shows. Both calls fire OnMoneyChanged.
TEST_F(TMBoardGameTest, CareerMoneyNeverDropsBelowZero)
{
    Begin(R"(<time_point time="100" type="later"/>)");
    EXPECT_EQ(mBoard->AddMoney(30), 30);
    EXPECT_EQ(mBoard->AddMoney(-50), 0);
    EXPECT_EQ(TextVar("money"), L"0");
    EXPECT_EQ(mBoard->Count("OnMoneyChanged"), 2);
    EXPECT_EQ(mBoard->GetStageCounter(), 1) << "career levels have no stages";
}

class SurvivalStagesTest : public TMBoardGameTest {
protected:
    /// Survival level 1: money goals 100 and 250, and the stage records given, over three extra objects.
    void BeginSurvival(const std::string& stages)
    {
        // The three extra objects are listed with stop="1" and are not present until their stage
        // is reached. The stage records name which objects appear when the stage counter reaches
        // each num.
        WriteScene("s1.xml", std::string(kTwoTables) + R"(<object class="item" name="extra2"/>
            <object class="item" name="extra3"/><object class="item" name="extra5"/>)");
        WriteLevel(1, true,
                   R"(<objects><object name="table"/><object name="extra2" stop="1"/>
            <object name="extra3" stop="1"/><object name="extra5" stop="1"/></objects>
            <events_queue><stages><stage points="100"/><stage points="250"/></stages></events_queue>
            <stages>)" +
                       stages + "</stages>");
        Load(1, true);
        ASSERT_TRUE(mBoard->mRunning);
        mBoard->ClearCalls();
    }
    static bool Present(const char* name) { return TMItem::FindByName(name)->IsPresent(); }
};

ILVANE_THREADED_SUITE(SurvivalStagesTest);

TEST_F(SurvivalStagesTest, OneGainAdvancesOneStageHoweverManyGoalsItPasses)
{
    BeginSurvival(R"(<stage num="2"><object name="extra2"/><object name="nobody"/></stage>
                     <stage num="3"><object name="extra3"/></stage>)");
    // The record for stage 2 keeps only "extra2"; the unknown name is dropped with a content
    // warning.
    ASSERT_EQ(mBoard->GetStages().front().objects.size(), 1u) << "the unknown name is skipped";
    EXPECT_TRUE(ContentWarningHas("nobody"));

    // Survival money is also clamped at 0, and the change is still reported.
    EXPECT_EQ(mBoard->AddMoney(-20), 0);
    EXPECT_EQ(mBoard->Count("OnMoneyChanged"), 1) << "a loss changes nothing but is still reported";
    EXPECT_EQ(TextVar("money"), L"0");
    EXPECT_FLOAT_EQ(mBoard->GetProgress(), 0.0f);
    mBoard->AddMoney(50);
    // 50 of the first goal's 100 gives progress 0.5.
    EXPECT_FLOAT_EQ(mBoard->GetProgress(), 0.5f);

    // The money reaches 300, past both goals 100 and 250, but the counter moves only from 1 to 2.
    // The "normal" text variable then shows the next goal, 250.
    mBoard->AddMoney(250); // 300 passes both goals
    EXPECT_EQ(mBoard->GetStageCounter(), 2);
    EXPECT_TRUE(Present("extra2"));
    EXPECT_FALSE(Present("extra3"));
    EXPECT_EQ(TextVar("normal"), L"250");
    EXPECT_EQ(mBoard->Count("UpdateDayLabel"), 1);

    // A gain of 0 still checks again: 300 is at least 250, so the stage becomes 3. The next goal
    // repeats the last step, 250 + (250 - 100) = 400.
    mBoard->AddMoney(0);
    EXPECT_EQ(mBoard->GetStageCounter(), 3);
    EXPECT_TRUE(Present("extra3"));
    EXPECT_EQ(TextVar("normal"), L"400") << "after the last goal, goals go on in its step";
    EXPECT_EQ(TextVar("money"), L"300");
}

TEST_F(SurvivalStagesTest, AStageRecordThatNeverMatchesBlocksTheLaterOnes)
{
    // The records are listed in the order 2, 5, 3. Gains to 100, 250 and 400 pass the goals 100,
    // 250 and 400 one at a time, so the counter reaches 2, 3 and then 4.
    BeginSurvival(R"(<stage num="2"><object name="extra2"/></stage><stage num="5"><object name="extra5"/></stage>
                     <stage num="3"><object name="extra3"/></stage>)");
    mBoard->AddMoney(100);
    mBoard->AddMoney(150);
    mBoard->AddMoney(150);
    EXPECT_EQ(mBoard->GetStageCounter(), 4);
    EXPECT_TRUE(Present("extra2"));
    EXPECT_FALSE(Present("extra3")) << "stage 5 stands before it and is never reached in order";
    EXPECT_FALSE(Present("extra5"));
    EXPECT_FLOAT_EQ(mBoard->GetProgress(), 0.0f) << "no stage pending any more";
}

// Pause and Resume keep a count that never goes below 0. The OnPause and OnResume counts of 2 each
// match only the calls that move the count between 0 and 1.
TEST_F(TMBoardGameTest, PauseIsCountedAndMoreResumesThanPausesCannotUndoALaterPause)
{
    Begin(R"(<time_point time="100" type="later"/>)");
    mBoard->Pause();
    mBoard->Pause();
    mBoard->Resume();
    const float before = mBoard->mLevelTime;
    Step();
    EXPECT_EQ(mBoard->mLevelTime, before) << "paused twice, resumed once: still paused";
    mBoard->Resume();
    mBoard->Resume();
    mBoard->Resume();
    EXPECT_EQ(mBoard->mPauseCount, 0);
    mBoard->Pause();
    Step();
    EXPECT_EQ(mBoard->mLevelTime, before) << "one Pause after the extra Resumes pauses again";
    mBoard->Resume();
    Step();
    EXPECT_GT(mBoard->mLevelTime, before);
    EXPECT_EQ(mBoard->Count("OnPause"), 2);
    EXPECT_EQ(mBoard->Count("OnResume"), 2);
}

// With no cfg\cfg.xml in the scratch folder, no actor configurations load and a warning names the
// file. Once the file exists they load once, and ReleaseLevel clears them.
TEST_F(TMBoardGameTest, TheActorConfigurationComesFromTheConfigurationFileWhenItCanBeRead)
{
    mBoard->LoadConfig();
    EXPECT_EQ(mBoard->Count("LoadActorConfigs"), 0);
    EXPECT_TRUE(ContentWarningHas("cfg\\cfg.xml: missing or not readable"));

    WriteXml(mFolder / "cfg" / "cfg.xml", "<root><perses/></root>");
    mBoard->LoadConfig();
    EXPECT_EQ(mBoard->Count("LoadActorConfigs"), 1);
    mBoard->ReleaseLevel();
    EXPECT_EQ(mBoard->Count("ClearActorConfigs"), 1);
}

} // namespace
