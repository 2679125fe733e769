// Workers on a scene of their own, with the game's boss and without a game board: the configuration, tidiness and
// the soiling it shows, the run from the click to the finished product, breakdowns and washing, the greeting, the
// status they report, and the mends for missing records and parts. Then the sounds of a run, on the game's board
// with a recording sound library.
#include "game/TMWorker.h"

#include "engine/EngineLog.h"
#include "engine/GameClock.h"
#include "engine/ItemFactory.h"
#include "engine/LevelObjects.h"
#include "engine/TMItemPart.h"
#include "game/ProductMasks.h"
#include "game/TMBoss.h"
#include "tests/SuiteLabels.h"
#include "tests/TestHelpers.h"
#include "tests/engine/ContentWarningLog.h"
#include "tests/engine/SceneTestKit.h"
#include "tests/game/PlayfieldTestKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace {

using EngineTest::PlayLevelObjects;
using EngineTest::XmlText;

/// A cook that works 10 s, soils 5 per second of work (2 with the tidiness upgrade) and regains 10 per second.
constexpr const char* kWorkersConfig = R"(<root><workers tidiness_g_level="60" tidiness_y_level="30"
    tidiness_r_level="10" cleanser_effect="1" brush_effect="2" worker_alpha_blend_time="3">
    <worker name="cook" work_time="10" tidiness_up="10" tidiness_down="5" direct_character_break_frame="0"
        direct_character_break_time="1.5" upgrade_tidiness_down="0.4" upgrade_work_speed="0.5"
        idle_rastart_time_min="1" idle_rastart_time_max="2" idle_stop_frame="0" snd_worker_begin="cook_loop"
        product="1000" product_type="coffee"/>
  </workers></root>)";

// Objects in the scene's order; table1 carries all three soiling parts plus "cleaning", and table4
// has none of them. The warnings expected later show that each worker looks for the table with its
// own number, so worker3 finds no "table3".
constexpr const char* kWorkerObjects = R"(<root><objects>
    <object class="boss" name="boss"/>
    <object class="item" name="helper"/>
    <object class="pickable" name="table1" rgn="0 0 10 0 10 10 0 10"><part name="soiling_table1"/>
        <part name="soiling_floor02"/><part name="soiling_front01"/><part name="cleaning"/></object>
    <object class="worker" name="worker1"><part name="worker_up"/><part name="worker_upgrade_1"/>
        <part name="worker_upgrade_2"/></object>
    <object class="worker" name="worker2"><part name="worker_up"/></object>
    <object class="pickable" name="table4" rgn="20 0 30 0 30 10 20 10"/>
    <object class="worker" name="worker4"><part name="worker_up"/></object>
    <object class="worker" name="worker3"><part name="worker_up"/></object>
  </objects></root>)";

/// worker2's type has no record; worker3 has no table; worker4's table has no soiling or cleaning part.
constexpr const char* kWorkerLevel = R"(<level><objects>
    <object name="boss"/><object name="helper"/><object name="table1"/><object name="worker1" skin="cook"/>
    <object name="worker2" skin="ghost"/><object name="table4"/><object name="worker4" skin="cook"/>
    <object name="worker3" skin="cook"/>
  </objects></level>)";

// Each test gets a fresh scene with worker factories, worker animation files, the cook
// configuration and game time at zero; TearDown undoes every one of these globals.
class TMWorkerTest : public EngineTest::SceneFixture {
protected:
    // Factories are registered before any level is played, since PlayLevelObjects builds "boss"
    // and "worker" objects through them.
    void SetUp() override
    {
        SceneFixture::SetUp();
        RegisterItemFactory("boss", []() -> TMItem* { return new TMBoss(); });
        RegisterItemFactory("worker", []() -> TMItem* { return new TMWorker(); });
        std::vector<EngineTest::AnmFixtureSequence> sequences;
        // Each sequence name joins the part name, the skin and the animation, as "worker_up" +
        // "cook" + "idle_green", so the cook finds every animation the run asks for.
        for (const char* animation :
             {"idle_green", "idle_red", "direct_character", "switch_work", "switch_idle", "cooking_idle",
              "cooking_process_01", "cooking_process_02", "cooking_process_03", "ready_green_begin", "ready_green_end",
              "ready_green_action", "idle_broken_workplace"})
            sequences.push_back({"sheet", std::string("worker_upcook") + animation, 1, 0, 10, {{0, 0, 1, 1, 0, 0}}});
        mScratch.WriteAnm("worker_up", sequences);
        // The cleaning part gets its own file, so washing can show that part on table1.
        mScratch.WriteAnm("cleaning", {{"sheet", "cleaningactivation", 1, 0, 10, {{0, 0, 1, 1, 0, 0}}}});
        const XmlText config(kWorkersConfig);
        LoadWorkersConfig(config.Root());
        // Game time starts at zero, so the seconds counted by Step are the only time a run sees.
        ResetGameTime();
    }

    // Objects are deactivated first, while the scene still holds them; the sound test below shows
    // this ends a running worker's work sound.
    void TearDown() override
    {
        ActivateLevelObjects(false);
        SceneFixture::TearDown();
        // The config registry and tuning are globals and outlive the scene, so they are reset here
        // or the next test would see this one's cook.
        ClearWorkersConfig();
        gWorkerTuning = WorkerTuning();
        gFrameDelta = 0.0f;
        ResetGameTime();
    }

    // Bindings are cleared before the level binds its workers anew; the last worker of a type
    // becomes the record's boundWorker, as the tidiness test checks.
    void LoadScene()
    {
        ClearWorkerBindings();
        PlayLevelObjects(kWorkerObjects, kWorkerLevel);
    }

    // One call is n frames of dt seconds each: time advances, then every object updates. For
    // example, Step(1.0f, 4) is four seconds of work. gFrameDelta goes back to zero afterwards, so
    // calls made outside Step see no time pass.
    static void Step(float dt, int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            gFrameDelta = dt;
            AdvanceGameTime();
            UpdateLevelObjects();
        }
        gFrameDelta = 0.0f;
    }

    static TMBoss* Boss() { return dynamic_cast<TMBoss*>(gBoss); }
    static TMWorker* Worker(const char* name = "worker1") { return FindWorker(name); }
    // The top byte of the tint is the part's alpha, read from table1, which is worker1's table.
    static uint32_t Alpha(const char* part) { return TMItem::FindByName("table1")->FindPart(part)->mTint >> 24; }

    /// The boss's click as the mover makes it: the worker's check, then its real call.
    static bool Click(TMWorker* worker)
    {
        // The first call only asks whether the click is accepted; only then is the real call made.
        if (!worker->Interact(gBoss, true, nullptr))
            return false;
        worker->Interact(gBoss, false, nullptr);
        return true;
    }
};

// The first worker element has no name and is skipped with a warning, so "a" is numbered 1 and "b"
// 2. A second "b" is warned about and ignored, leaving work_time 4. Loading twice gives the same
// numbers, so numbering restarts on each load.
TEST_F(TMWorkerTest, ConfigurationReadsEveryKeyAndNumbersTheTypesAnewOnEachLoad)
{
    const WorkerConfig* cook = FindWorkerConfig("cook");
    ASSERT_NE(cook, nullptr);
    EXPECT_FLOAT_EQ(cook->workTime, 10.0f);
    EXPECT_FLOAT_EQ(cook->breakTime, 1.5f) << "read and kept";
    EXPECT_FLOAT_EQ(cook->upgradeWorkSpeed, 0.5f);
    EXPECT_FLOAT_EQ(cook->idleRestartMax, 2.0f) << "spelled \"rastart\" in the file";
    EXPECT_EQ(cook->workSound, "cook_loop");
    EXPECT_EQ(cook->productType, "coffee");
    EXPECT_FLOAT_EQ(gWorkerTuning.alphaBlendTime, 3.0f);

    const XmlText two(R"(<root><workers><worker product="9"/><worker name="a"/><worker name="b" work_time="4"/>
        <worker name="b" work_time="8"/></workers></root>)");
    EngineTest::ContentWarningLog log;
    for (int load = 0; load < 2; ++load) {
        LoadWorkersConfig(two.Root());
        EXPECT_EQ(gWorkerConfigs.size(), 2u);
        EXPECT_EQ(FindWorkerConfig("a")->sequence, 1);
        EXPECT_EQ(FindWorkerConfig("b")->sequence, 2) << "load " << load;
        EXPECT_FLOAT_EQ(FindWorkerConfig("b")->workTime, 4.0f) << "the first definition stays";
    }
    EXPECT_EQ(FindWorkerConfig("cook"), nullptr) << "the registry is emptied first";
    EXPECT_TRUE(log.Has("\"worker\" element 1 has no \"name\""));
    EXPECT_TRUE(log.Has("worker \"b\" is defined again"));

    // A root without a "workers" element still empties the registry and logs a warning.
    const XmlText none("<root/>");
    LoadWorkersConfig(none.Root());
    EXPECT_TRUE(gWorkerConfigs.empty());
    EXPECT_TRUE(log.Has("no \"workers\" element"));
}

// The expected alpha rises as tidiness falls: 100 gives 0, 50 gives 128 (half of 255, rounded up),
// and 0 gives 255. All three soiling parts share the same value.
TEST_F(TMWorkerTest, TidinessShowsAsSoilingAlpha)
{
    LoadScene();
    TMWorker* worker = Worker();
    EXPECT_EQ(FindWorkerConfig("cook")->boundWorker, Worker("worker3")) << "the last worker of a type binds it";
    struct Case {
        float tidiness;
        uint32_t alpha;
    };
    for (const Case c : {Case{100.0f, 0u}, Case{50.0f, 128u}, Case{0.0f, 255u}}) {
        // AddTidiness takes a change, not a level, so adding the difference from the current value
        // sets the case's tidiness.
        worker->AddTidiness(c.tidiness - worker->GetTidiness());
        EXPECT_FLOAT_EQ(worker->GetTidiness(), c.tidiness);
        for (const char* part : {"soiling_table1", "soiling_floor02", "soiling_front01"})
            EXPECT_EQ(Alpha(part), c.alpha) << part << " at " << c.tidiness;
    }
    // The result is the new tidiness, clamped to 0..100. From 0, adding 250 gives 100; from there,
    // subtracting 250 gives 0.
    EXPECT_FLOAT_EQ(worker->AddTidiness(250.0f), 100.0f);
    EXPECT_FLOAT_EQ(worker->AddTidiness(-250.0f), 0.0f);
}

// States seen here: 0 idle, 3 working, 2 product ready. Progress is -1 whenever no run is going
// and counts down from 1 during a run.
TEST_F(TMWorkerTest, ARunFromTheClickToTheTakenProduct)
{
    LoadScene();
    TMWorker* worker = Worker();
    EXPECT_EQ(worker->GetState(), 0);
    EXPECT_EQ(worker->GetCurrentAnimation(), "idle_green");
    EXPECT_FLOAT_EQ(worker->GetWorkProgress(), -1.0f);
    EXPECT_FALSE(worker->Interact(TMItem::FindByName("helper"), true, nullptr)) << "only the boss counts";

    ASSERT_TRUE(Click(worker));
    EXPECT_EQ(worker->GetState(), 3);
    EXPECT_TRUE(worker->IsBusy());
    EXPECT_EQ(worker->GetCurrentAnimation(), "switch_work");
    EXPECT_FLOAT_EQ(worker->GetWorkProgress(), 1.0f) << "the bubble starts empty";
    EXPECT_FALSE(worker->Interact(gBoss, true, nullptr)) << "a working worker takes no click";

    // After four of the cook's 10 seconds, progress is 1 - 4/10 = 0.6 and tidiness is 100 - 4*5 =
    // 80.
    Step(1.0f, 4);
    EXPECT_NEAR(worker->GetWorkProgress(), 0.6f, 1e-4f);
    EXPECT_NEAR(worker->GetTidiness(), 80.0f, 1e-3f) << "5 per second of work";
    // The end of "switch_work" is delivered by hand, since Step does not play animations to their
    // end.
    worker->OnAnimationEnd(worker->FindPart("worker_up"), "switch_work");
    EXPECT_NE(worker->GetCurrentAnimation(), "switch_work") << "the run goes on with a cooking animation";
    EXPECT_EQ(worker->GetState(), 3);

    // The tenth second finishes the run. The test expects 55, not 50, so only nine seconds soil at
    // 5 each.
    Step(1.0f, 6);
    EXPECT_EQ(worker->GetState(), 2);
    EXPECT_EQ(worker->mValue, "1000") << "the product lands on the table";
    EXPECT_EQ(worker->GetCurrentAnimation(), "switch_idle");
    EXPECT_FLOAT_EQ(worker->GetWorkProgress(), -1.0f);
    EXPECT_NEAR(worker->GetTidiness(), 55.0f, 1e-3f);
    // tidiness_up is 10, yet idle seconds leave tidiness at 55 here.
    Step(1.0f, 3);
    EXPECT_NEAR(worker->GetTidiness(), 55.0f, 1e-3f) << "without a tutorial it does not rise by itself";

    // With both of the boss's hands holding items, the worker refuses to hand over its product.
    Boss()->SetFirstHand("0100");
    Boss()->SetSecondHand("0010");
    EXPECT_FALSE(worker->Interact(gBoss, true, nullptr)) << "no client wants a merge and no hand is free";
    Boss()->SetFirstHand("");
    Boss()->SetSecondHand("");
    // Taking the product returns the worker to idle and plays "ready_green_end".
    ASSERT_TRUE(Click(worker));
    EXPECT_EQ(worker->GetState(), 0);
    EXPECT_EQ(worker->GetCurrentAnimation(), "ready_green_end");
}

// State 1 is broken. It stays busy and frozen until the boss washes the worker with "wash" in the
// second hand.
TEST_F(TMWorkerTest, ABrokenWorkerIsWashedAndFinishesItsRunWithTheTimeItHadLeft)
{
    LoadScene();
    TMWorker* worker = Worker();
    // Tidiness 100 - 90 = 10, which two seconds at 5 per second use up.
    worker->AddTidiness(-90.0f);
    ASSERT_TRUE(Click(worker));
    Step(1.0f, 2);
    EXPECT_EQ(worker->GetState(), 1) << "tidiness 10 lasts two seconds of work";
    EXPECT_EQ(worker->GetCurrentAnimation(), "switch_idle");
    EXPECT_TRUE(worker->IsBusy());
    EXPECT_FALSE(worker->Interact(gBoss, true, nullptr)) << "a broken worker wants washing";
    Step(1.0f, 20);
    EXPECT_EQ(worker->GetState(), 1) << "the run is frozen";

    Boss()->SetSecondHand("wash");
    EXPECT_TRUE(worker->Interact(gBoss, true, nullptr));
    EXPECT_EQ(worker->GetState(), 1) << "the check changes nothing";
    // The real call restores tidiness to 100, shows the cleaning part and resumes the run at state
    // 3.
    worker->Interact(gBoss, false, nullptr);
    Boss()->SetSecondHand("");
    EXPECT_FLOAT_EQ(worker->GetTidiness(), 100.0f);
    EXPECT_EQ(worker->GetState(), 3);
    EXPECT_TRUE(TMItem::FindByName("table1")->FindPart("cleaning")->IsVisible());
    EXPECT_NEAR(worker->GetWorkProgress(), 0.8f, 1e-3f) << "8 of its 10 seconds are left";
    // Eight seconds remain. The worker is still working after seven and ready once nine have
    // passed.
    Step(1.0f, 7);
    EXPECT_EQ(worker->GetState(), 3);
    Step(1.0f, 2);
    EXPECT_EQ(worker->GetState(), 2);
}

// The worker is at 5 before its first second of work; that second drains it to 0, and it breaks.
TEST_F(TMWorkerTest, CleanAllWorkersRepairsBrokenOnesAndOnlyForModeOne)
{
    LoadScene();
    TMWorker* worker = Worker();
    worker->AddTidiness(-95.0f);
    ASSERT_TRUE(Click(worker));
    Step(1.0f, 1);
    ASSERT_EQ(worker->GetState(), 1);

    // Mode 0 changes nothing: the worker stays broken at 0.
    CleanAllWorkers(0, 50.0f);
    EXPECT_EQ(worker->GetState(), 1);
    EXPECT_FLOAT_EQ(worker->GetTidiness(), 0.0f);
    // Mode 1 adds the amount and repairs a broken worker, so 0 becomes 30 and the run resumes.
    // worker3 stays at 100, because tidiness is clamped.
    CleanAllWorkers(1, 30.0f);
    EXPECT_EQ(worker->GetState(), 3);
    EXPECT_FLOAT_EQ(worker->GetTidiness(), 30.0f);
    EXPECT_FLOAT_EQ(Worker("worker3")->GetTidiness(), 100.0f);
}

// A mouse-over starts the greeting, and a second mouse-over does not restart it. The first end of
// "direct_character" keeps it playing, and the second returns the worker to "idle_green".
TEST_F(TMWorkerTest, GreetingOnMouseOverAndTheFinishedProductsAction)
{
    LoadScene();
    TMWorker* worker = Worker();
    worker->SetMouseOver({0, 0}, true);
    EXPECT_EQ(worker->GetCurrentAnimation(), "direct_character");
    worker->SetMouseOver({0, 0}, true);
    EXPECT_EQ(worker->GetCurrentAnimation(), "direct_character");
    TMItemPart* body = worker->FindPart("worker_up");
    worker->OnAnimationEnd(body, "direct_character");
    EXPECT_EQ(worker->GetCurrentAnimation(), "direct_character") << "the first end holds the greeting";
    worker->OnAnimationEnd(body, "direct_character");
    EXPECT_EQ(worker->GetCurrentAnimation(), "idle_green") << "the next one returns to idle";
    worker->SetMouseOver({0, 0}, false);

    ASSERT_TRUE(Click(worker));
    // Two five-second steps finish the cook's ten-second run.
    Step(5.0f, 2);
    ASSERT_EQ(worker->GetState(), 2);
    // Once the product is ready, a mouse-over plays "ready_green_action" instead of the greeting.
    worker->SetMouseOver({0, 0}, true);
    EXPECT_EQ(worker->GetCurrentAnimation(), "ready_green_action");
}

// While idle the stat is inactive and has no animation or icon; its value is the tidiness and its
// text is the record's product code.
TEST_F(TMWorkerTest, StatusReportedPerState)
{
    LoadScene();
    TMWorker* worker = Worker();
    std::string anim;
    std::string icon;
    std::string text;
    float value = 0.0f;
    EXPECT_FALSE(worker->IsStatActive());
    EXPECT_FALSE(worker->GetStatAnimName(anim));
    EXPECT_FALSE(worker->GetStatIconName(icon));
    ASSERT_TRUE(worker->GetStatValue(value));
    EXPECT_FLOAT_EQ(value, 100.0f);
    ASSERT_TRUE(worker->GetStatText(text));
    EXPECT_EQ(text, "1000");

    // During a run the status reports the "working" animation with the "worker" icon; once the
    // product is ready, the animation is the record's product_type.
    ASSERT_TRUE(Click(worker));
    ASSERT_TRUE(worker->GetStatAnimName(anim) && worker->GetStatIconName(icon));
    EXPECT_EQ(anim, "working");
    EXPECT_EQ(icon, "worker");
    Step(5.0f, 2);
    ASSERT_TRUE(worker->GetStatAnimName(anim));
    EXPECT_EQ(anim, "coffee");
}

// Only "1000" is expected to pass. The out-of-range number, the empty code and "0000" must each
// log the fault and raise the level fault count.
TEST_F(TMWorkerTest, AProductCodeNamingNoProductOfTheLevelMakesTheDayUnplayable)
{
    // The cook is the only maker here: its code must name a slot of the four the level's products have.
    const struct {
        const char* product;
        bool playable;
    } cases[] = {{"1000", true}, {"2147483647", false}, {"", false}, {"0000", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product);
        // The registry is emptied for each case, so only this case's cook is loaded.
        ClearWorkersConfig();
        const std::string config = std::string(R"(<root><workers><worker name="cook" work_time="10" product=")") +
                                   c.product +
                                   R"("/><worker name="tea" work_time="10" product="0100"/></workers></root>)";
        const XmlText workers(config.c_str());
        LoadWorkersConfig(workers.Root());
        // The log and the fault count are taken after the config load and before the scene, so the
        // check measured is the one made when the level's workers are placed.
        EngineTest::ContentWarningLog log;
        const unsigned faults = EngineLevelFaultCount();
        LoadScene();
        const std::string fault = std::string("cfg\\cfg.xml: worker \"cook\": product=\"") + c.product +
                                  "\" names no product; a day with it cannot be played";
        EXPECT_EQ(log.Has(fault), !c.playable);
        EXPECT_EQ(EngineLevelFaultCount() == faults, c.playable) << "counted, so that the level load is refused";
    }
}

// Each missing piece is logged by worker name while the level loads, and the level still plays.
TEST_F(TMWorkerTest, MissingRecordOrTableIsLoggedAndNeverCrashes)
{
    EngineTest::ContentWarningLog log;
    LoadScene();
    EXPECT_TRUE(log.Has("worker \"worker2\": type \"ghost\" has no \"worker\""));
    EXPECT_TRUE(log.Has("worker \"worker3\": no item \"table3\""));
    EXPECT_TRUE(log.Has("worker \"worker4\": table \"table4\" lacks a soiling or \"cleaning\" part"));

    // A worker whose type has no record refuses clicks and washes, and reports no stat value or
    // text. Neither mouse-over nor time moves it out of idle.
    TMWorker* ghost = Worker("worker2");
    EXPECT_FALSE(ghost->Interact(gBoss, true, nullptr)) << "a worker without its record cannot work";
    Boss()->SetSecondHand("wash");
    EXPECT_FALSE(ghost->Interact(gBoss, true, nullptr));
    Boss()->SetSecondHand("");
    std::string text;
    float value = 0.0f;
    EXPECT_FALSE(ghost->GetStatValue(value));
    EXPECT_FALSE(ghost->GetStatText(text));
    ghost->SetMouseOver({0, 0}, true);
    Step(1.0f, 3);
    EXPECT_EQ(ghost->GetState(), 0);

    // Without a table there is nothing to soil, but tidiness still falls: three seconds give 100 -
    // 15 = 85.
    TMWorker* tableless = Worker("worker3");
    ASSERT_TRUE(Click(tableless)) << "a worker without its table works without dirt";
    // Right after its click, bare drops to 0, so its first second of work breaks it.
    TMWorker* bare = Worker("worker4");
    ASSERT_TRUE(Click(bare)) << "a table without its soiling parts works too";
    bare->AddTidiness(-100.0f);
    Step(1.0f, 3);
    EXPECT_NEAR(tableless->GetTidiness(), 85.0f, 1e-3f);
    EXPECT_EQ(bare->GetState(), 1) << "it still breaks down";
    // Mode 1 adds 10 to each worker: tableless goes 85 to 95, and bare is repaired at 0 + 10.
    CleanAllWorkers(1, 10.0f);
    EXPECT_NEAR(tableless->GetTidiness(), 95.0f, 1e-3f);
    EXPECT_EQ(bare->GetState(), 3) << "and is washed without a cleaning part";
    EXPECT_NEAR(bare->GetTidiness(), 10.0f, 1e-3f);
}

} // namespace

namespace {

// ---- Sounds, with the game's board and a recording sound library -------------------------------------------------

/// The cook of the scene above, its work sound "cook_loop" looping on a channel of its own.
class TMWorkerSoundTest : public PlayfieldTest::PlayfieldFixture {
protected:
    // The setup matches LoadScene on a standard board. The four sounds are loaded, with
    // "cook_loop" also given its own looping channel.
    void SetUp() override
    {
        PlayfieldFixture::SetUp();
        MakeStandardBoard();
        LoadSounds({"worker_clean", "worker_broke", "worker_finish", "cook_loop"}, {"cook_loop"});
        const XmlText config(kWorkersConfig);
        LoadWorkersConfig(config.Root());
        ClearWorkerBindings();
        PlayLevelObjects(kWorkerObjects, kWorkerLevel);
    }

    // Level objects are deactivated and cleared before the playfield fixture tears down the board
    // they were placed on.
    void TearDown() override
    {
        ActivateLevelObjects(false);
        ClearLevelObjects();
        ClearWorkersConfig();
        gWorkerTuning = WorkerTuning();
        PlayfieldFixture::TearDown();
    }

    /// The sounds started and what happened to the work sound's channel since the last call.
    struct Heard {
        std::map<std::string, int> played;
        // The channel events are listed in the order they were called.
        std::vector<std::string> channel; // "start", "pause", "resume", "stop"
    };
    // The recorded calls are taken, which empties the library's record. Starts are counted per
    // sound name, and channel calls are matched by prefix; a ChannelPause ending in '1' counts as
    // a pause, otherwise as a resume.
    Heard TakeHeard()
    {
        const std::vector<std::string> calls = mSoundLibrary.TakeCalls();
        Heard heard{PlayedIn(calls), {}};
        for (const std::string& call : calls) {
            if (call.rfind("ChannelPause ", 0) == 0)
                heard.channel.push_back(call.back() == '1' ? "pause" : "resume");
            else if (call.rfind("ChannelStop ", 0) == 0)
                heard.channel.push_back("stop");
            else if (call.rfind("ChannelStart ", 0) == 0)
                heard.channel.push_back("start");
        }
        return heard;
    }
};

ILVANE_THREADED_SUITE(TMWorkerSoundTest);

// Each case acts, then checks the state and only the sounds heard since the previous case, so the
// cases must run in this order.
TEST_F(TMWorkerSoundTest, EachTurnOfARunPlaysItsSoundAndTheWorkSoundLastsOnlyWhileWorking)
{
    TMWorker* worker = FindWorker("worker1");
    ASSERT_NE(worker, nullptr);
    TMBoss* boss = GetBoss();
    ASSERT_NE(boss, nullptr);
    // Like Click in the fixture above, but a refused check fails the test instead of returning
    // false.
    const auto click = [worker] {
        ASSERT_TRUE(worker->Interact(gBoss, true, nullptr));
        worker->Interact(gBoss, false, nullptr);
    };
    // Like Step above, fixed at one-second frames.
    const auto step = [](int seconds) {
        for (int i = 0; i < seconds; ++i) {
            gFrameDelta = 1.0f;
            AdvanceGameTime();
            UpdateLevelObjects();
        }
        gFrameDelta = 0.0f;
    };
    struct Case {
        const char* turn;
        std::function<void()> act;
        int stateAfter;
        std::map<std::string, int> played;
        std::vector<std::string> channel;
    };
    // A break pauses the work sound's channel and a wash resumes it, while finishing a run or
    // ending the day stops it. The cook is washed back to 100 with eight of its ten seconds left,
    // so step(9) finishes the run.
    const Case cases[] = {
        {"the boss starts a run", click, 3, {{"cook_loop", 1}}, {}},
        {"the run ends", [&] { step(10); }, 2, {{"worker_finish", 1}}, {"stop"}},
        {"the boss takes the product", click, 0, {}, {}},
        // Tidiness 10 lasts two seconds of work.
        {"a run on a dirty table",
         [&] {
             worker->AddTidiness(10.0f - worker->GetTidiness());
             click();
         },
         3,
         {{"cook_loop", 1}},
         {}},
        {"it breaks down", [&] { step(2); }, 1, {{"worker_broke", 1}}, {"pause"}},
        {"the boss washes it",
         [&] {
             boss->SetSecondHand("wash");
             click();
             boss->SetSecondHand("");
         },
         3,
         {{"worker_clean", 1}},
         {"resume"}},
        {"the run ends with the time it had left", [&] { step(9); }, 2, {{"worker_finish", 1}}, {"stop"}},
        {"the boss takes the product again", click, 0, {}, {}},
        {"a run cut short by the end of the day",
         [&] {
             click();
             ActivateLevelObjects(false);
         },
         3,
         {{"cook_loop", 1}},
         {"stop"}},
    };
    (void)TakeHeard();
    // The sounds queued during setup were discarded just before this loop, so the first case hears
    // only its own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turn);
        c.act();
        EXPECT_EQ(worker->GetState(), c.stateAfter);
        const Heard heard = TakeHeard();
        EXPECT_EQ(heard.played, c.played);
        EXPECT_EQ(heard.channel, c.channel);
    }
}

} // namespace
