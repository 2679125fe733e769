// The engine's application object over a content folder written by the test: the working folder and the pack
// archives, start-up and its failures, the lock overlay, the content loading and the level hand-over.
#include "engine/TMBoard_Game.h"
#include "engine/TMDialog.h"
#include "engine/TMLocTable.h"
#include "graphics/PakFile.h"
#include "graphics/ResourceManager.h"
#include "shell/WidgetManager.h"
#include "tests/SuiteLabels.h"
#include "tests/engine/EngineTestKit.h"
#include "tools/pak/PakWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace EngineTest;

using TMEngineTest = EngineFixture;

// Copies the characters of the view into a byte vector with no terminator, so "loc" becomes
// exactly three bytes of archive entry data.
std::vector<uint8_t> Bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

// Builds the whole archive in memory and writes it only if the build succeeds; the ASSERT in this
// helper returns from the helper alone, so a failed build leaves no file and the calling test goes
// on to fail on the read.
void WritePak(const fs::path& path, const std::vector<PakTool::PakEntry>& entries)
{
    std::vector<uint8_t> archive;
    std::string error;
    ASSERT_TRUE(PakTool::BuildPak(entries, archive, error)) << error;
    WriteBytes(path, archive);
}

// Reads a whole file through the archive layer; a file that does not open yields the marker
// "<missing>", so a failed lookup shows up as a readable mismatch in the expectation.
std::string ReadThroughPak(const char* name)
{
    PakFileHandle* file = PakFOpen(name, "rb");
    if (!file)
        return "<missing>";
    std::string text;
    char buffer[64];
    size_t read = 0;
    // Reads in chunks of at most 64 bytes and stops when a read returns 0, so files longer than
    // the buffer are joined from several reads.
    while ((read = PakFRead(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, read);
    PakFClose(file);
    return text;
}

ILVANE_THREADED_SUITE(TMEngineTest);

// The same name sits in all three archives; mod.pak spells it in other case and still wins, so the
// lookup ignores case and the expectation requires mod.pak to be mounted after loc.pak and
// data.pak.
TEST_F(TMEngineTest, ReadsFromItsFolderAndArchivesInMountOrder)
{
    WritePak(mFolder / "loc.pak", {{"cfg\\shared.txt", Bytes("loc"), 0}, {"cfg\\loc_only.txt", Bytes("L"), 0}});
    WritePak(mFolder / "data.pak", {{"cfg\\shared.txt", Bytes("data"), 0}, {"cfg\\data_only.txt", Bytes("D"), 0}});
    WritePak(mFolder / "mod.pak", {{"CFG\\Shared.txt", Bytes("mod"), 0}});
    // This file is in no archive, so the last expectation checks that reading falls back to the
    // loose folder.
    WriteBytes(mFolder / "cfg" / "loose.txt", Bytes("beside the program"));
    // Moving the working folder away first makes the check below show that the engine sets it to
    // its own folder rather than keeping where it was started.
    fs::current_path(fs::temp_directory_path()); // started from elsewhere

    TMEngine& engine = MakeEngine();
    EXPECT_EQ(fs::current_path(), mFolder);
    EXPECT_EQ(TMEngine::GetEngine(), &engine);
    EXPECT_EQ(ReadThroughPak("cfg\\shared.txt"), "mod") << "the archive mounted last wins";
    EXPECT_EQ(ReadThroughPak("cfg\\loc_only.txt"), "L");
    EXPECT_EQ(ReadThroughPak("cfg\\data_only.txt"), "D");
    EXPECT_EQ(ReadThroughPak("cfg\\loose.txt"), "beside the program");
}

TEST_F(TMEngineTest, StartsOverItsContentAndSeedsFromTheCalendar)
{
    WriteMinimalContent();
    // A fixed calendar time gives a known seed for the check at the end.
    mClock.SetCalendarTime(1234567);
    TMEngine& engine = MakeEngine();
    EXPECT_EQ(engine.mProductName, "Nimbar1");
    EXPECT_EQ(engine.mRegKey, "Ostrel Games\\Nimbar1");
    // -1 is what a start that succeeds yields here, against 1 for the failures in the next test.
    EXPECT_EQ(InitExitCode(engine), -1);
    EXPECT_TRUE(engine.mResourceManager->IsGroupLoaded("Init"));
    EXPECT_NE(engine.mResourceManager->FindFont("FONT_ARIAL6"), nullptr);

    // A separate generator seeded with the same value supplies the expected first draw; Rand15
    // must not have been called since Init, or the two sequences are out of step.
    Pyxo::Random15 expected(1234567);
    const int first = Pyxo::Rand15();
    EXPECT_EQ(first, expected.Next()) << "Init seeds the generator with the calendar time";
}

TEST_F(TMEngineTest, StartUpFailuresEndTheProgramWithStatusOne)
{
    struct Case {
        const char* name;
        std::string_view manifest; // empty: no manifest at all
    };
    // Each case leaves a different part of start-up unsatisfied: no manifest file, a manifest
    // without the group Init, and an Init group whose image file does not exist.
    const Case cases[] = {
        {"no manifest", ""},
        {"no group Init", "<ResourceManifest><Resources id=\"Menu\"/></ResourceManifest>"},
        {"an Init resource that does not load",
         "<ResourceManifest><Resources id=\"Init\"><Image id=\"X\" path=\"images\\none.png\"/></Resources>"
         "</ResourceManifest>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one folder, so the previous case's manifest is removed before this one
        // writes its own.
        fs::remove_all(mFolder / "properties");
        if (!c.manifest.empty())
            WriteXml(mFolder / "properties" / "resources.xml", c.manifest);
        TMEngine& engine = MakeEngine();
        EXPECT_EQ(InitExitCode(engine), 1);
        // Releases this pass's engine before the next pass makes a new one over the changed
        // folder.
        mApp.reset();
    }
}

TEST_F(TMEngineTest, TheLockOverlayCoversTheScreenUntilUnlockedOnce)
{
    TMEngine& engine = MakeEngine();
    TMDialog* overlay = TMEngine::GetLockOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->mVisible) << "made hidden";
    // The overlay spans the full 800 by 600 screen, so it can cover every widget beneath it.
    EXPECT_EQ(overlay->GetRect(), Pyxo::Rect(0, 0, 800, 600));

    // A full-screen widget gives a hit test at the centre something to find when the overlay is
    // hidden.
    auto* below = new Pyxo::Widget();
    below->Resize(0, 0, 800, 600);
    engine.mWidgetManager->AddWidget(below);
    int x = 0;
    int y = 0;
    EXPECT_EQ(engine.mWidgetManager->FindWidgetAt(400, 300, &x, &y), below);

    // Locking twice sets up the check that a single unlock is enough.
    TMEngine::LockWidgets();
    TMEngine::LockWidgets();
    EXPECT_TRUE(overlay->mVisible);
    EXPECT_EQ(engine.mWidgetManager->mWidgets.back(), overlay) << "brought to the front";
    EXPECT_EQ(engine.mWidgetManager->FindWidgetAt(400, 300, &x, &y), overlay) << "the overlay takes the mouse";

    TMEngine::UnlockWidgets();
    EXPECT_FALSE(overlay->mVisible) << "no counting: one unlock ends two locks";
    EXPECT_EQ(engine.mWidgetManager->FindWidgetAt(400, 300, &x, &y), below);
}

TEST_F(TMEngineTest, ContentFilesThatCannotBeReadAreLoggedAndLeaveTheTablesEmpty)
{
    // cfg.xml goes through WriteXml and reads fine; ui.xml is written as plain single-byte text
    // and fails to parse, and the log line must name the file, the position and the reason.
    WriteXml(mFolder / "cfg" / "cfg.xml", "<root/>");
    WriteBytes(mFolder / "cfg" / "ui.xml", Bytes("<root> not a UTF-16 file"));
    TMEngine& engine = MakeEngine();
    engine.LoadContent();
    EXPECT_FALSE(LogHas("cfg\\cfg.xml")) << "a readable file is not reported";
    EXPECT_TRUE(LogHas("content: cfg\\ui.xml: not well-formed XML at line 1, column 13: No document element found"));
}

/// A board that records the level hand-over.
class HandOverBoard : public TMBoard_Game {
public:
    using TMBoard_Game::TMBoard_Game;

    // Marks the board as waiting for a load, as if a level load had been started, without running
    // a loader.
    void Wait() { mWaitingForLoad = true; }
    // Counts each hand-over, then runs the base version so the board's own finishing work still
    // happens.
    void FinishLevelLoad() override
    {
        ++mFinished;
        TMBoard_Game::FinishLevelLoad();
    }
    // The remaining overrides do nothing, so running a loop step touches only the load hand-over
    // on this board.
    void StartLevel() override {}
    void OnLevelFinished() override {}
    void ResetLevel() override {}
    void ReadLevelConfig(pugi::xml_node, pugi::xml_node) override {}
    void ReleaseLevelActors() override {}
    void OnObjectClicked(TMPickItem*) override {}
    void UpdateLevel() override {}
    void LoadActorConfigs(pugi::xml_node) override {}
    void ClearActorConfigs() override {}
    void OnMoneyChanged() override {}
    void UpdateDayLabel() override {}
    bool TryDispatchEvent(TimePoint*) override { return false; }
    void OnPause() override {}
    void OnResume() override {}

    // Number of FinishLevelLoad calls the loop step has made.
    int mFinished = 0;
};

TEST_F(TMEngineTest, TheLoopStepFinishesALevelLoadOnceTheLoaderIsDone)
{
    WriteMinimalContent();
    TMEngine& engine = MakeEngine();
    // With the loading thread off, the test sets mLoadingThreadCompleted by hand to play the
    // loader.
    engine.mUseLoadingThread = false;
    ASSERT_EQ(InitExitCode(engine), -1);
    HandOverBoard board(&engine);
    EXPECT_EQ(gCurrentBoard, &board);

    // The loader reports done but the board never waited, so no hand-over may happen.
    engine.mLoadingThreadCompleted = true;
    engine.RunLoopStep(nullptr);
    EXPECT_EQ(board.mFinished, 0) << "no load was started";

    // Now the board waits, but the loader is not done: still no hand-over.
    board.Wait();
    engine.mLoadingThreadCompleted = false;
    engine.RunLoopStep(nullptr);
    EXPECT_EQ(board.mFinished, 0) << "the loader has not finished";

    engine.mLoadingThreadCompleted = true;
    // The loop state and update count are recorded so the test can show that the finishing step
    // ran nothing else.
    const int loopState = engine.mLoopState;
    const uint32_t updates = engine.mUpdateCount;
    EXPECT_TRUE(engine.RunLoopStep(nullptr));
    EXPECT_EQ(board.mFinished, 1);
    // The finishing step is the level's begin alone: the loop's own step (messages, an update, the first frame)
    // comes with the next call.
    EXPECT_EQ(engine.mLoopState, loopState);
    EXPECT_EQ(engine.mUpdateCount, updates);
    // A further step must not finish again, so the first hand-over has to end the wait.
    engine.RunLoopStep(nullptr);
    EXPECT_EQ(board.mFinished, 1);
}

} // namespace
