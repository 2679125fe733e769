// Level loading on the level-loading thread: the hand-over to the main thread, what each level file decides,
// reloads, refused requests, loads that cannot proceed, and a running level reloaded while the main thread keeps
// stepping the board.
#include "engine/PathGraph.h"
#include "engine/TMBoard_Game.h"
#include "engine/TextureTable.h"
#include "graphics/DDImage.h"
#include "shell/ProcessExit.h"
#include "tests/SuiteLabels.h"
#include "tests/engine/BoardTestKit.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace EngineTest;
using Calls = std::vector<std::string>;

/// Made and deleted items, in order ("made", "deleted"), to show that a reload deletes before it creates.
std::vector<std::string> gItemLife;

// Each construction and destruction appends to gItemLife. The reload test can then read the order
// in which the old level's item went and the new one came.
class CountedItem : public TMItem {
public:
    CountedItem() { gItemLife.push_back("made"); }
    ~CountedItem() override { gItemLife.push_back("deleted"); }
};

// The fixture writes scene s1, which holds kTwoTables plus a "counted" object named "extra". It
// also writes level 1, which names "table" and "extra" and queues one event at time 100.
class LevelLoadingTest : public BoardFixture {
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
        // gItemLife is a global that outlives each test, so it is emptied before this test's loads
        // record anything.
        gItemLife.clear();
        // The scene written next uses the class "counted", so its factory is registered before any
        // level that reads that scene is loaded.
        RegisterItemFactory("counted", []() -> TMItem* { return new CountedItem(); });
        WriteScene("s1.xml", std::string(kTwoTables) + R"(<object class="counted" name="extra"/>)");
        WriteLevel(1, false, R"(<objects><object name="table"/><object name="extra"/></objects>
            <events_queue><time_point time="100" type="later"/></events_queue>)");
    }
};

ILVANE_THREADED_SUITE(LevelLoadingTest);

TEST_F(LevelLoadingTest, ALevelLoadsOnItsThreadAndBeginsOnTheMainThread)
{
    mBoard->SetVisible(true);
    // The call returns at once with the board hidden and the loading screen shown once. The level
    // itself is built on the loading thread.
    mBoard->StartLoadThread(1, false);
    EXPECT_TRUE(mBoard->IsWaitingForLoad());
    EXPECT_FALSE(mBoard->mVisible) << "the board hides while its level loads";
    EXPECT_EQ(mEngine->mShown, 1);

    // The main thread is pumped until the hand-over. The loading screen is hidden once, and the
    // only recorded calls are the three begin calls, in this order.
    PumpUntilLoaded();
    EXPECT_EQ(mEngine->mHidden, 1);
    EXPECT_TRUE(mBoard->mVisible);
    EXPECT_TRUE(mBoard->mRunning);
    EXPECT_FALSE(mBoard->IsLoadingInProgress());
    EXPECT_TRUE(mEngine->mLoadingThreadCompleted);
    EXPECT_EQ(mBoard->mLevel, 1);
    EXPECT_EQ(mBoard->Calls(), (Calls{"ReadLevelConfig", "OnMoneyChanged", "StartLevel"}))
        << "nothing stepped, drew or clicked while the level loaded";
    EXPECT_EQ(gItems.size(), 4u);
    EXPECT_TRUE(TMItem::FindByName("table")->IsPresent());
    TMItem* tray = TMItem::FindByName("tray");
    EXPECT_FALSE(tray->IsPresent()) << "an object the level file does not name takes no part";
    EXPECT_FALSE(tray->IsVisible());
}

/// What the level-loading thread waits for before it makes a held item.
std::shared_future<void> gLoaderHeldUntil;

// The loading thread is stopped inside the item factory so the test can see what the main thread
// is told while the load is still running.
TEST_F(LevelLoadingTest, AStartedLoadIsToldToTheMainThreadWhileItRuns)
{
    // The loader is held at the level's "extra" object until the watcher lets it go.
    std::promise<void> release;
    bool released = false;
    // std::exchange sets released and returns its old value, so set_value runs on the first call
    // only. A second set_value on the same promise would throw std::future_error.
    const auto letGo = [&] {
        if (!std::exchange(released, true))
            release.set_value();
    };
    // The factory lambda captures nothing, so the future reaches it through a global. A
    // shared_future lets the loading thread wait on it.
    gLoaderHeldUntil = release.get_future().share();
    // This factory replaces SetUp's. The loading thread blocks in it when it makes "extra" and
    // stays there until letGo runs.
    RegisterItemFactory("counted", []() -> TMItem* {
        gLoaderHeldUntil.wait();
        return new CountedItem();
    });
    const std::thread::id mainThread = std::this_thread::get_id();
    int told = 0;
    // The hook checks that it runs on the main thread while the loader is still held. It then
    // frees the loader and spins until the load has ended, so StartLoadThread returns only after
    // that.
    mEngine->mOnLoadStarted = [&] {
        ++told;
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        EXPECT_TRUE(mBoard->IsWaitingForLoad());
        EXPECT_EQ(mEngine->mShown, 1) << "the loading screen is up";
        EXPECT_FALSE(mEngine->mLoadingThreadCompleted) << "the loader is still held";
        letGo();
        // What a test that must see every load end at the same step does: wait it out here.
        while (!mEngine->mLoadingThreadCompleted)
            std::this_thread::yield();
    };
    mBoard->StartLoadThread(1, false);
    // told is already 1 here, which shows the hook ran inside StartLoadThread and not on a later
    // pump.
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(mEngine->mLoadingThreadCompleted) << "the loop's next step sees the load ended";
    letGo(); // a load that was not told of is not left held
    PumpUntilLoaded();
    EXPECT_TRUE(mBoard->mRunning);
    // The hook captures told, letGo and mainThread by reference, and they die at the end of the
    // test, so the hook is cleared before then.
    mEngine->mOnLoadStarted = nullptr;
}

// The same body, with one stage, is written for level 3 in both modes. Only the survival load
// keeps the stage, and only it switches the event queue to generated mode.
TEST_F(LevelLoadingTest, OnlySurvivalLevelsReadTheirStages)
{
    const std::string body = R"(<objects><object name="table"/></objects>
        <stages><stage num="2"><object name="table"/></stage></stages>)";
    WriteLevel(3, false, body);
    WriteLevel(3, true, body);
    Load(3, false);
    EXPECT_TRUE(mBoard->GetStages().empty());
    EXPECT_FALSE(mBoard->mSurvival);
    Load(3, true);
    EXPECT_EQ(mBoard->GetStages().size(), 1u);
    EXPECT_TRUE(mBoard->mSurvival);
    EXPECT_EQ(mBoard->mEvents.mMode, EventQueue::kModeGenerated);
}

// gItemLife is cleared after the first load, so only the reload's records are compared. "deleted"
// before "made" shows the old "extra" went before the new one was built.
TEST_F(LevelLoadingTest, AReloadTearsTheRunningLevelDownBeforeCreatingTheNewOne)
{
    Load(1);
    mBoard->ClickItem("table");
    mBoard->ClearCalls();
    gItemLife.clear();

    // ReloadLevel stops the level at once on the calling thread. The tear-down calls ResetLevel
    // and ReleaseLevelActors then run before the new level's three begin calls.
    mBoard->ReloadLevel(); // a running level, not stopped first, as the escape menu's restart does
    EXPECT_FALSE(mBoard->mRunning) << "stopped on the main thread before the thread starts";
    PumpUntilLoaded();
    EXPECT_EQ(gItemLife, (std::vector<std::string>{"deleted", "made"}));
    EXPECT_EQ(mBoard->Calls(),
              (Calls{"ResetLevel", "ReleaseLevelActors", "ReadLevelConfig", "OnMoneyChanged", "StartLevel"}));
    // The click from ClickItem was queued without a step, so it is still pending when the reload
    // throws it away.
    EXPECT_EQ(mBoard->QueuedClickCount(), 0u) << "the old level's click went with it";
    EXPECT_TRUE(mBoard->mRunning);

    // A load of a level with no file still leaves mLevel at the requested number.
    mBoard->NextLevel(); // level 2 has no file
    PumpUntilLoaded();
    EXPECT_EQ(mBoard->mLevel, 2);
}

// The graph pointer is taken once, before any load, and is used after two loads. The board's
// "boss" graph object therefore stays the same across loads and only its layers change.
TEST_F(LevelLoadingTest, TheBossGraphTakesTheScenesTheLevelsAndThePickPointsAndGoesWithTheLevel)
{
    // The scene gives the table a pick point at (40,40) for "boss" and a base point "door". Level
    // 2 adds "bar" and the edges door–bar–table, so the one route crosses the scene, level and
    // pick layers.
    WriteScene("s2.xml",
               R"(<object class="pickable" name="table" rgn="0 0 9 0 9 9">
                      <point owner="boss" offs_x="40" offs_y="40"/></object>)",
               R"(<graphs><graph name="boss"><points><point name="door" x="0" y="0"/></points></graph></graphs>)");
    WriteLevel(2, false, R"(<objects><object name="table"/></objects><graphs><graph name="boss"><points>
        <point name="bar" x="10" y="10"/></points><edges><edge p1="door" p2="bar"/><edge p1="bar" p2="table"/>
        </edges></graph></graphs>)",
               "scene\\s2.xml");
    EXPECT_EQ(mBoard->GetPathGraph("client"), nullptr) << "one graph per name of the table";
    PathGraph* graph = mBoard->GetPathGraph("boss");
    ASSERT_NE(graph, nullptr);

    Load(2);
    for (const char* point : {"door", "bar", "table"})
        EXPECT_TRUE(graph->Working().HasPoint(point)) << point;
    ASSERT_TRUE(graph->SetStart("door"));
    EXPECT_TRUE(graph->StartRoute("table", 100.0f));

    // Load(9) finds no file and begins nothing, yet both the working and the base layer of the
    // graph are emptied.
    Load(9); // no such level: the old one is torn down all the same
    EXPECT_TRUE(graph->Working().Points().empty());
    EXPECT_TRUE(graph->Base().Points().empty());
}

TEST_F(LevelLoadingTest, ASecondRequestWhileALoadRunsIsRefused)
{
    WriteLevel(2, false, R"(<objects><object name="tray"/></objects>)");
    mBoard->StartLoadThread(1, false);
    // The second request comes while the first load runs. It is refused with a log line and shows
    // no second loading screen, so mShown stays 1.
    mBoard->StartLoadThread(2, false);
    EXPECT_EQ(mEngine->mShown, 1);
    PumpUntilLoaded();
    EXPECT_TRUE(LogHas("level 2: a level load is already under way"));
    EXPECT_EQ(mBoard->mLevel, 1);
    EXPECT_EQ(mBoard->Count("ReadLevelConfig"), 1);
    EXPECT_EQ(mBoard->Count("StartLevel"), 1);
}

// Each case first loads level 1 so there is a running level to tear down. It then swaps in broken
// level-2 files, and the failed load must leave nothing running, drawn or stepping.
TEST_F(LevelLoadingTest, ALoadThatCannotProceedHidesTheLoadScreenAndBeginsNoLevel)
{
    struct Case {
        const char* name;
        const char* levelFile; // null: no level file
        const char* scene;     // the scene document scene\bad.xml; null: none
        const char* logged;
    };
    const Case cases[] = {
        {"no level file", nullptr, "<root/>", "cfg\\l2.xml: missing or cannot be opened"},
        {"broken level file", "<l", "<root/>",
         "cfg\\l2.xml: not well-formed XML at line 1, column 2: Error parsing start element tag"},
        {"no level element", "<other doc=\"scene\\bad.xml\"/>", "<root/>", "no element \"level\""},
        {"no doc attribute", "<level/>", "<root/>", "names no scene document"},
        {"no scene document", "<level doc=\"scene\\none.xml\"/>", nullptr,
         "scene\\none.xml: missing or cannot be opened"},
        {"no root element", "<level doc=\"scene\\bad.xml\"/>", "<scene/>", "scene\\bad.xml: no element \"root\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(1);
        ASSERT_TRUE(mBoard->mRunning);
        // Files left by the previous case are removed so that each case sees only its own level
        // and scene documents.
        fs::remove(mFolder / "cfg" / "l2.xml");
        fs::remove(mFolder / "scene" / "bad.xml");
        if (c.levelFile) {
            if (std::string(c.name) == "broken level file")
                WriteBytes(mFolder / "cfg" / "l2.xml", {'<', 0, 'l', 0});
            else
                WriteXml(mFolder / "cfg" / "l2.xml", c.levelFile);
        }
        if (c.scene)
            WriteXml(mFolder / "scene" / "bad.xml", c.scene);
        mBoard->ClearCalls();
        // The hide count is taken before the load, so each case checks for exactly one more hide.
        const int hidden = mEngine->mHidden;

        Load(2);
        EXPECT_EQ(mEngine->mHidden, hidden + 1);
        EXPECT_FALSE(mBoard->mRunning);
        EXPECT_FALSE(mBoard->mVisible);
        EXPECT_TRUE(gItems.empty()) << "the previous level is gone, no new one made";
        EXPECT_EQ(mBoard->Count("OnLevelLoadFailed"), 1);
        EXPECT_EQ(mBoard->Count("StartLevel"), 0);
        EXPECT_EQ(mBoard->Count("ReadLevelConfig"), 0);
        EXPECT_TRUE(ContentWarningHas(c.logged));
        // Five steps after the failure call UpdateLevel no times, so no level is being stepped.
        Step(5);
        EXPECT_EQ(mBoard->Count("UpdateLevel"), 0);
    }
}

// OnLevelLoadFailed starts a new load, and that request is not refused as already under way. The
// failed load has therefore ended by the time the callback runs.
TEST_F(LevelLoadingTest, AFailedLoadMayStartTheNextOne)
{
    class RetryingBoard : public RecordingBoard {
    public:
        using RecordingBoard::RecordingBoard;
        void OnLevelLoadFailed() override
        {
            RecordingBoard::OnLevelLoadFailed();
            StartLoadThread(1, false);
        }
    };
    // The fixture's board is destroyed before the replacement is built, so the two never exist
    // together.
    mBoard.reset();
    mBoard = std::make_unique<RetryingBoard>(mEngine);
    Load(9);
    PumpUntilLoaded();
    EXPECT_EQ(mBoard->Count("OnLevelLoadFailed"), 1);
    EXPECT_TRUE(mBoard->mRunning);
    EXPECT_EQ(mBoard->mLevel, 1);
}

// Both clicks are queued before one step. The first click reloads the level, and the second,
// queued for the old level, is dropped, which gives one OnObjectClicked and two StartLevel calls.
TEST_F(LevelLoadingTest, AClickThatRestartsTheLevelEndsTheStepThere)
{
    class RestartingBoard : public RecordingBoard {
    public:
        using RecordingBoard::RecordingBoard;
        void OnObjectClicked(TMPickItem* item) override
        {
            RecordingBoard::OnObjectClicked(item);
            ReloadLevel();
        }
    };
    mBoard.reset();
    mBoard = std::make_unique<RestartingBoard>(mEngine);
    Load(1);
    mBoard->ClickItem("table");
    mBoard->ClickItem("table");
    Step();
    EXPECT_TRUE(mBoard->IsWaitingForLoad());
    PumpUntilLoaded();
    EXPECT_EQ(mBoard->Count("OnObjectClicked table"), 1) << "the second click belonged to the old level";
    EXPECT_EQ(mBoard->Count("StartLevel"), 2);
}

TEST_F(LevelLoadingTest, TheProcessExitWaitsForTheLoadingThread)
{
    mBoard->StartLoadThread(1, false);
    // StopOtherThreads returns only once the loading thread has ended. The main thread can still
    // finish the hand-over afterwards.
    Pyxo::StopOtherThreads();
    EXPECT_TRUE(mEngine->mLoadingThreadCompleted) << "the thread has ended";
    PumpUntilLoaded();
    EXPECT_TRUE(mBoard->mRunning);
}

// ---- The board's own screens' textures --------------------------------------------------------------------------

/// An engine whose image reads record the thread that read each file; a read of a pop-up's picture waits until the
/// test opens the gate.
class GatedEngine : public LoadScreenEngine {
public:
    using LoadScreenEngine::LoadScreenEngine;

    // Each read is recorded with its thread under the lock. A file whose name contains "popup"
    // blocks until OpenGate, and the read count is raised and waiters woken before a DDImage built
    // from nullptr is returned. The bool argument is ignored.
    std::unique_ptr<Pyxo::DDImage> GetImage(const std::string& fileName, bool) override
    {
        // One mutex guards the gate flag, the counts and the reader list. The condition wait
        // releases it while blocked so OpenGate can take it.
        std::unique_lock lock(mLock);
        mReaders.emplace_back(fileName, std::this_thread::get_id());
        if (fileName.find("popup") != std::string::npos)
            mChanged.wait(lock, [this] { return mGateOpen; });
        ++mReadsDone[fileName];
        // Every finished read notifies, so WaitForReads rechecks its count.
        mChanged.notify_all();
        return std::make_unique<Pyxo::DDImage>(nullptr);
    }

    // Once opened, the gate stays open for the rest of the test, because nothing sets mGateOpen
    // back to false.
    void OpenGate()
    {
        const std::lock_guard lock(mLock);
        mGateOpen = true;
        mChanged.notify_all();
    }
    /// Waits until the file has been read `count` times.
    void WaitForReads(const std::string& fileName, int count)
    {
        std::unique_lock lock(mLock);
        // The predicate also covers reads that finished before this call. operator[] adds a zero
        // entry for a file not yet read.
        mChanged.wait(lock, [&] { return mReadsDone[fileName] >= count; });
    }
    int ReadsDone(const std::string& fileName)
    {
        const std::lock_guard lock(mLock);
        return mReadsDone[fileName];
    }
    // The list is copied under the lock, so the caller can walk it while readers keep appending.
    std::vector<std::pair<std::string, std::thread::id>> Readers()
    {
        const std::lock_guard lock(mLock);
        return mReaders;
    }

private:
    std::mutex mLock;
    std::condition_variable mChanged;
    bool mGateOpen = false;
    std::map<std::string, int> mReadsDone;
    std::vector<std::pair<std::string, std::thread::id>> mReaders;
};

/// A board whose screens show the HUD's picture at every begin and a pop-up's only later.
class ScreensBoard : public RecordingBoard {
public:
    using RecordingBoard::RecordingBoard;
    // The HUD's picture is asked for at the begin. The pop-up's and a second mention of the HUD's
    // are asked for later.
    void CollectSharedTextures(std::vector<TextureHandle>& atBegin, std::vector<TextureHandle>& later) override
    {
        atBegin.push_back(mHud);
        later.push_back(mPopUp);
        later.push_back(mHud); // named twice: held once
    }
    TextureHandle mHud;
    TextureHandle mPopUp;
};

// SetUp swaps the base fixture's board and engine for a GatedEngine and a ScreensBoard. The
// texture handles are set on the board before it is handed to mBoard.
class SharedTexturesTest : public LevelLoadingTest {
protected:
    void SetUp() override
    {
        LevelLoadingTest::SetUp();
        // The old board goes before the new engine is made, so no board is left pointing at a
        // replaced engine.
        mBoard.reset();
        for (const char* name : {"hud.png", "popup.png"})
            WriteBytes(mFolder / "images" / name, {1, 2, 3});
        mGated = &MakeEngine<GatedEngine>();
        mEngine = mGated;
        ASSERT_TRUE(mTextures.load_string(R"(<root>
            <texture id="hud" file="images\hud.png"/>
            <texture id="popup" file="images\popup.png"/>
        </root>)"));
        // The table must be loaded before Find, or the two handles would name nothing.
        mGated->GetTextureTable()->Load(mTextures.child("root"));
        auto board = std::make_unique<ScreensBoard>(mGated);
        board->mHud = mGated->GetTextureTable()->Find("hud");
        board->mPopUp = mGated->GetTextureTable()->Find("popup");
        // mScreens keeps the ScreensBoard type for reading its handles once the board lives in
        // mBoard.
        mScreens = board.get();
        mBoard = std::move(board);
    }

    void TearDown() override
    {
        mGated->OpenGate(); // a failed test leaves no reader waiting
        LevelLoadingTest::TearDown();
    }

    GatedEngine* mGated = nullptr;
    ScreensBoard* mScreens = nullptr;
    pugi::xml_document mTextures;
};

ILVANE_THREADED_SUITE(SharedTexturesTest);

// The first load returns with the level begun while the pop-up read is still gated shut. The HUD
// was read before the begin, and the pop-up is read after it.
TEST_F(SharedTexturesTest, TheBeginsPicturesComeWithTheLoadAndPopUpsFollowItWithoutHoldingTheLevelBack)
{
    Load(1);
    EXPECT_EQ(mBoard->Count("StartLevel"), 1) << "the level began while the pop-up's picture was still being read";
    EXPECT_EQ(mGated->ReadsDone("images\\hud.png"), 1) << "what the begin shows was read by the load";
    EXPECT_EQ(mGated->ReadsDone("images\\popup.png"), 0);

    mGated->OpenGate();
    mGated->WaitForReads("images\\popup.png", 1);
    Load(1);
    EXPECT_EQ(mBoard->Count("StartLevel"), 2);
    const auto readers = mGated->Readers();
    // Two readers over two loads means the HUD was not read again at the second load, and the
    // pop-up was read once.
    ASSERT_EQ(readers.size(), 2u) << "each picture is read once and held for the next level";
    for (const auto& [file, reader] : readers)
        EXPECT_NE(reader, std::this_thread::get_id()) << file << " was read on the main thread";
    // The record pointer is taken before the board is destroyed, so its reference count can be
    // read afterwards.
    TextureRecord* popUp = mScreens->mPopUp.GetRecord();
    mBoard.reset();
    EXPECT_EQ(popUp->referenceCount, 0u) << "the board's hold goes with it";
}

} // namespace
