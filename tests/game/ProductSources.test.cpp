// Trays, bins and period items on a scene of their own, with the game's boss: which clicks they accept, the
// animations they play, and the period item's waiting and ready cycle with its random pauses. Then a tray on the
// game's board, telling the board's tutorial of the boss's take.
#include "engine/EngineRandom.h"
#include "engine/GameClock.h"
#include "engine/ItemFactory.h"
#include "engine/LevelObjects.h"
#include "game/TMBoss.h"
#include "game/TMPeriodItem.h"
#include "game/TMTrash.h"
#include "game/TMTray.h"
#include "game/TutorialScript.h"
#include "tests/SuiteLabels.h"
#include "tests/TestHelpers.h"
#include "tests/engine/ContentWarningLog.h"
#include "tests/engine/SceneTestKit.h"
#include "tests/game/PlayfieldTestKit.h"
#include "tests/game/TMBoardTestAccess.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using EngineTest::PlayLevelObjects;
using EngineTest::XmlText;

// Each of the nine scene objects sits in its own 10-wide square along the top edge. Only
// "empty_tray" and "empty_period" lack a "thing", and "empty_period" also has no "source" part.
constexpr const char* kSourcesObjects = R"(<root><objects>
    <object class="boss" name="boss"/>
    <object class="item" name="helper"/>
    <object class="tray" name="material1" thing="1000" rgn="0 0 10 0 10 10 0 10"><part name="source"/></object>
    <object class="tray" name="wash_stand" thing="wash" rgn="20 0 30 0 30 10 20 10"><part name="source"/></object>
    <object class="tray" name="empty_tray" rgn="40 0 50 0 50 10 40 10"><part name="source"/></object>
    <object class="trash_bin" name="trash" rgn="60 0 70 0 70 10 60 10"><part name="source"/></object>
    <object class="period_item" name="juice" thing="super" rgn="80 0 90 0 90 10 80 10"><part name="source"/></object>
    <object class="period_item" name="cake" thing="0001" rgn="100 0 110 0 110 10 100 10"><part name="source"/></object>
    <object class="period_item" name="empty_period" rgn="120 0 130 0 130 10 120 10"/>
  </objects></root>)";

// The level places eight of the nine objects and leaves out "empty_period". The first test still
// expects a warning about that object's missing product.
constexpr const char* kSourcesLevel = R"(<level><objects>
    <object name="boss"/><object name="helper"/><object name="material1"/><object name="wash_stand"/>
    <object name="empty_tray"/><object name="trash"/><object name="juice"/><object name="cake"/>
  </objects></level>)";

/// "juice" waits exactly 2 s; "cake" has no record.
constexpr const char* kPeriodConfig = R"(<root><period_items>
    <period_item name="juice" timeout_min="2" timeout_max="2"/>
  </period_items></root>)";

class ProductSourcesTest : public EngineTest::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // These factories make the scene's "boss", "tray", "trash_bin" and "period_item" classes
        // come out as the game's own item types, which the casts in the helpers below rely on.
        RegisterItemFactory("boss", []() -> TMItem* { return new TMBoss(); });
        RegisterItemFactory("tray", []() -> TMItem* { return new TMTray(); });
        RegisterItemFactory("trash_bin", []() -> TMItem* { return new TMTrash(); });
        RegisterItemFactory("period_item", []() -> TMItem* { return new TMPeriodItem(); });
        // Writes one animation file named "source" holding four one-frame sequences. Each sequence
        // name is "source" followed by the animation, for example "sourceidle", giving every
        // item's "source" part the four animations the tests check.
        std::vector<EngineTest::AnmFixtureSequence> sequences;
        for (const char* animation : {"idle", "activation", "deactivation", "ready"})
            sequences.push_back({"sheet", std::string("source") + animation, 1, 0, 10, {{0, 0, 1, 1, 0, 0}}});
        mScratch.WriteAnm("source", sequences);
        // This config gives "juice" a fixed 2 s pause, which the timing test below counts on.
        const XmlText config(kPeriodConfig);
        LoadPeriodConfig(config.Root());
        ResetGameTime();
    }

    void TearDown() override
    {
        ActivateLevelObjects(false);
        SceneFixture::TearDown();
        // The period registry is global, so it is emptied here and the next test starts without
        // this test's entries.
        ClearPeriodConfig();
        gFrameDelta = 0.0f;
        ResetGameTime();
    }

    void LoadScene() { PlayLevelObjects(kSourcesObjects, kSourcesLevel); }

    // Each step sets the frame delta, moves game time forward and updates every level object;
    // three steps of 0.5 advance 1.5 s. The delta is put back to 0 so no leftover time leaks into
    // code run afterwards.
    static void Step(float dt, int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            gFrameDelta = dt;
            AdvanceGameTime();
            UpdateLevelObjects();
        }
        gFrameDelta = 0.0f;
    }

    // Returns null if the global boss is not a TMBoss.
    static TMBoss* Boss() { return dynamic_cast<TMBoss*>(gBoss); }
    static TMItem* Item(const char* name) { return TMItem::FindByName(name); }
    static TMPeriodItem* Period(const char* name) { return dynamic_cast<TMPeriodItem*>(Item(name)); }
};

TEST_F(ProductSourcesTest, SourcesReadTheirProductAndAnEmptyOneIsLogged)
{
    EngineTest::ContentWarningLog log;
    LoadScene();
    EXPECT_EQ(Item("material1")->mValue, "1000");
    EXPECT_EQ(Item("wash_stand")->mValue, "wash");
    EXPECT_EQ(Item("juice")->mValue, "super");
    EXPECT_EQ(Item("empty_tray")->mValue, "");
    EXPECT_TRUE(log.Has("tray \"empty_tray\": no \"thing\"; it offers no product"));
    EXPECT_TRUE(log.Has("period item \"empty_period\": no \"thing\"; it offers no product"));
    EXPECT_FALSE(log.Has("\"material1\": no \"thing\""));
    EXPECT_FALSE(log.Has("\"juice\": no \"thing\""));
}

TEST_F(ProductSourcesTest, TrayConfirmsOnlyTheBossAndPlaysIdle)
{
    LoadScene();
    TMItem* tray = Item("material1");
    EXPECT_EQ(tray->GetCurrentAnimation(), "idle");

    // A check call (true) from the boss succeeds, but the real call (false) returns false and
    // leaves the tray's product unchanged. Both the helper and a null caller are turned away.
    EXPECT_TRUE(tray->Interact(gBoss, true, nullptr));
    EXPECT_FALSE(tray->Interact(gBoss, false, nullptr)) << "the boss takes the product itself";
    EXPECT_EQ(tray->mValue, "1000") << "a tray never runs out";
    EXPECT_FALSE(tray->Interact(Item("helper"), true, nullptr));
    EXPECT_FALSE(tray->Interact(nullptr, true, nullptr));

    tray->SetAnimation("activation", false);
    tray->OnAnimationEnd(tray->FindPart("source"), "activation");
    EXPECT_EQ(tray->GetCurrentAnimation(), "idle") << "every ended animation returns to idle";
}

TEST_F(ProductSourcesTest, BinAcceptsTheBossOnlyWithSomethingInHand)
{
    LoadScene();
    struct Case {
        const char* by;
        const char* first;
        const char* second;
        bool accepted;
    };
    // A boss with both hands empty is refused, while a boss holding anything in either hand is
    // accepted. The helper is refused even with something in hand, and its second-hand value is
    // always given as empty.
    const Case cases[] = {
        {"boss", "", "", false},         {"boss", "1000", "", true},    {"boss", "", "wash", true},
        {"boss", "0100", "super", true}, {"helper", "1000", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.by) + " [" + c.first + "|" + c.second + "]");
        TMItem* bin = Item("trash");
        // The bin is reset to idle at the start of each case, so an "activation" left over from an
        // accepted case cannot pass a refused one.
        bin->SetAnimation("idle", false);
        TMItem* by = Item(c.by);
        by->mValue = c.first;
        Boss()->SetSecondHand(c.by == std::string("boss") ? c.second : "");
        EXPECT_EQ(bin->Interact(by, true, nullptr), c.accepted);
        EXPECT_FALSE(bin->Interact(by, false, nullptr)) << "the boss empties its own hands";
        EXPECT_EQ(bin->GetCurrentAnimation(), c.accepted ? "activation" : "idle");
        EXPECT_EQ(by->mValue, c.first) << "the bin leaves the hands to the boss";
    }
    TMItem* bin = Item("trash");
    bin->OnAnimationEnd(bin->FindPart("source"), "activation");
    EXPECT_EQ(bin->GetCurrentAnimation(), "idle");
}

TEST_F(ProductSourcesTest, PeriodItemWaitsBecomesReadyAndStartsANewPauseWhenPicked)
{
    LoadScene();
    TMPeriodItem* juice = Period("juice");
    EXPECT_EQ(juice->GetState(), 0);
    EXPECT_EQ(juice->GetCurrentAnimation(), "idle");
    EXPECT_FALSE(juice->Interact(gBoss, true, nullptr)) << "while waiting it is no target";

    // Trace with the 2 s pause: three 0.5 s steps reach 1.5 s and the item still waits. The fourth
    // step reaches 2.0 s, which turns state 1 on and plays "activation"; when that animation ends,
    // "ready" plays.
    Step(0.5f, 3);
    EXPECT_EQ(juice->GetState(), 0) << "1.5 s of a 2 s pause";
    Step(0.5f, 1);
    EXPECT_EQ(juice->GetState(), 1);
    EXPECT_EQ(juice->GetCurrentAnimation(), "activation");
    juice->OnAnimationEnd(juice->FindPart("source"), "activation");
    EXPECT_EQ(juice->GetCurrentAnimation(), "ready");

    Boss()->SetFirstHand("1000");
    Boss()->SetSecondHand("0100");
    EXPECT_FALSE(juice->Interact(gBoss, true, nullptr)) << "both hands full";
    EXPECT_FALSE(juice->Interact(Item("helper"), true, nullptr));
    Boss()->SetSecondHand("");
    EXPECT_TRUE(juice->Interact(gBoss, true, nullptr));
    EXPECT_EQ(juice->GetState(), 1) << "the check changes nothing";

    // The real pick returns false, yet it moves the item back to state 0, plays "deactivation" and
    // draws a new pause. Because the minimum and maximum are both 2, the new pause is exactly 2 s,
    // so two 1 s steps make the item ready again.
    EXPECT_FALSE(juice->Interact(gBoss, false, nullptr));
    EXPECT_EQ(juice->GetState(), 0);
    EXPECT_EQ(juice->GetCurrentAnimation(), "deactivation");
    EXPECT_NEAR(juice->GetPause().GetRemaining(), 2.0f, 1e-4f);
    juice->OnAnimationEnd(juice->FindPart("source"), "deactivation");
    EXPECT_EQ(juice->GetCurrentAnimation(), "idle");
    EXPECT_EQ(juice->GetState(), 0);

    Step(1.0f, 2);
    EXPECT_EQ(juice->GetState(), 1) << "ready again after the new pause";
}

TEST_F(ProductSourcesTest, PeriodPausesAreDrawnFromTheConfiguredRange)
{
    const XmlText config(R"(<root><period_items><period_item name="juice" timeout_min="1" timeout_max="3"/>
        </period_items></root>)");
    LoadPeriodConfig(config.Root());
    LoadScene();
    TMPeriodItem* juice = Period("juice");
    bool varied = false;
    float first = -1.0f;
    // Each of the 20 activations must draw a pause inside 1 to 3 s, within 1e-4. The varied flag
    // becomes true as soon as any later pause differs from the first one.
    for (int i = 0; i < 20; ++i) {
        juice->Activate(true);
        const float pause = juice->GetPause().GetRemaining();
        EXPECT_GE(pause, 1.0f - 1e-4f);
        EXPECT_LE(pause, 3.0f + 1e-4f);
        varied |= i > 0 && pause != first;
        if (i == 0)
            first = pause;
    }
    EXPECT_TRUE(varied) << "each pause is drawn anew";
}

TEST_F(ProductSourcesTest, HiddenOrUnconfiguredPeriodItemsStayWaiting)
{
    EngineTest::ContentWarningLog log;
    LoadScene();
    EXPECT_TRUE(log.Has("period item \"cake\": no \"period_item\""));
    Period("juice")->SetVisible(false);
    // Five seconds is well past juice's 2 s pause, yet the hidden item stays in state 0. Once it
    // is shown again, a single 0.1 s step is enough for it to become ready.
    Step(1.0f, 5);
    EXPECT_EQ(Period("cake")->GetState(), 0) << "without its pause range it never becomes ready";
    EXPECT_EQ(Period("juice")->GetState(), 0) << "a hidden item does not become ready";
    Period("juice")->SetVisible(true);
    Step(0.1f);
    EXPECT_EQ(Period("juice")->GetState(), 1);
}

TEST_F(ProductSourcesTest, PeriodConfigurationSkipsBadElementsAndKeepsTheFirstOfAName)
{
    // The nameless element is skipped, and only the first "tea" entry (1.5 to 4) is kept. "pie"
    // has no minimum, so its minimum reads as 0. That leaves two entries, and the "juice" entry
    // loaded by SetUp is no longer there.
    const XmlText config(R"(<root><period_items>
        <period_item timeout_min="9"/>
        <period_item name="tea" timeout_min="1.5" timeout_max="4"/>
        <period_item name="tea" timeout_min="7" timeout_max="8"/>
        <period_item name="pie" timeout_max="6"/>
      </period_items></root>)");
    EngineTest::ContentWarningLog log;
    LoadPeriodConfig(config.Root());
    EXPECT_EQ(gPeriodConfigs.size(), 2u) << "the registry is emptied first";
    ASSERT_NE(FindPeriodConfig("tea"), nullptr);
    EXPECT_FLOAT_EQ(FindPeriodConfig("tea")->timeoutMin, 1.5f);
    EXPECT_FLOAT_EQ(FindPeriodConfig("tea")->timeoutMax, 4.0f);
    EXPECT_FLOAT_EQ(FindPeriodConfig("pie")->timeoutMin, 0.0f);
    EXPECT_EQ(FindPeriodConfig("juice"), nullptr);
    EXPECT_TRUE(log.Has("\"period_item\" element 1 has no \"name\""));
    EXPECT_TRUE(log.Has("period item \"tea\" is defined again"));

    const XmlText none("<root/>");
    // A root without "period_items" leaves the registry empty and logs the missing element.
    LoadPeriodConfig(none.Root());
    EXPECT_TRUE(gPeriodConfigs.empty());
    EXPECT_TRUE(log.Has("no \"period_items\" element"));
}

} // namespace

namespace {

// ---- The tray and the game board's tutorial ----------------------------------------------------------------------

/// The game's board with the boss and a tray on its scene, loaded straight into the item lists.
class TrayTutorialTest : public PlayfieldTest::PlayfieldFixture {
protected:
    void SetUp() override
    {
        PlayfieldFixture::SetUp();
        // The board is built before the scene is played, so the tray's take has a board and a
        // tutorial to report to.
        MakeStandardBoard();
        PlayLevelObjects(
            R"(<root><objects><object class="boss" name="boss"/><object class="item" name="helper"/>
            <object class="tray" name="material1" thing="1000" rgn="0 0 10 0 10 10 0 10"/></objects></root>)",
            R"(<level><objects><object name="boss"/><object name="helper"/>
            <object name="material1"/></objects></level>)");
    }

    void TearDown() override
    {
        // Level objects are deactivated and cleared before the playfield teardown resets the
        // application.
        ActivateLevelObjects(false);
        ClearLevelObjects();
        PlayfieldFixture::TearDown();
    }
};

ILVANE_THREADED_SUITE(TrayTutorialTest);

TEST_F(TrayTutorialTest, ATakeFromATrayMovesOnAStepThatWaitsForIt)
{
    // A script whose first step waits for a tray's take and shows hint 1.
    static constexpr TutorialStep kSteps[] = {{.trigger = 5, .showHint = 1}, {.trigger = 1, .hideHint = 1}};
    // Starts a script with the two steps above; the other row fields are left empty or zero.
    const TutorialScriptRow row{1, kSteps, 2, nullptr, nullptr, 0};
    TutorialScript* tutorial = TMBoardTestAccess(*mBoard).GetTutorial();
    tutorial->Start(row);
    ASSERT_TRUE(tutorial->IsRunning());
    ASSERT_EQ(tutorial->GetStepIndex(), 0);

    // The boss at the tray as the mover serves it: both checks, then both real calls.
    TMItem* tray = TMItem::FindByName("material1");
    TMBoss* boss = GetBoss();
    ASSERT_TRUE(tray && boss);
    // The check calls run from both sides, as the mover makes them, and must leave the script at
    // step 0. A real call from the helper is refused and does not move the script either.
    ASSERT_TRUE(tray->Interact(boss, true, nullptr));
    ASSERT_TRUE(boss->Interact(tray, true, nullptr));
    EXPECT_EQ(tutorial->GetStepIndex(), 0) << "the checks tell the tutorial nothing";
    EXPECT_FALSE(tray->Interact(TMItem::FindByName("helper"), false, nullptr));
    EXPECT_EQ(tutorial->GetStepIndex(), 0) << "only the boss takes";

    // The real calls put the tray's "1000" into the boss's first hand. That take moves the script
    // to step 1, and hint 1, shown by the first step, is expected to be visible on the HUD.
    tray->Interact(boss, false, nullptr);
    boss->Interact(tray, false, nullptr);
    EXPECT_EQ(boss->GetFirstHand(), "1000");
    EXPECT_EQ(tutorial->GetStepIndex(), 1);
    EXPECT_TRUE(mHud->IsTutorialHintVisible(1));
}

} // namespace
