// The mini-game tray: parts slide in and line up, runs of three or more pay the board and leave, clicks throw
// parts away, a full tray pushes its oldest part out and brings it back, the random parts follow the stage's
// weights, and short pools or missing settings leave a running tray.
#include "game/TMMiniGame.h"

#include "shell/Random15.h"
#include "tests/SuiteLabels.h"
#include "tests/game/PlayfieldTestKit.h"
#include "tests/game/TMBoardTestAccess.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using namespace PlayfieldTest;

class TMMiniGameTest : public PlayfieldFixture {
protected:
    void SetUp() override { PlayfieldFixture::SetUp(); }

    // Builds the tray from content with `pool` part widgets; 16 matches kMaxParts, and smaller
    // pools shrink the tray. The level bonus is read before the parts so that a paid run has a
    // cash bonus to multiply, and the board and HUD are shown last.
    void Make(int pool = TMMiniGame::kMaxParts)
    {
        MakeBoard(HudXml() + MiniGameXml(pool) + UpgradeXml());
        pugi::xml_document config;
        // A bonus_cash of 50 is the unit the tests multiply: a paying coin run at multiplier 3
        // gives 150.
        ASSERT_TRUE(config.load_string(R"(<root><level bonus_cash="50"/></root>)"));
        TMBoardTestAccess(*mBoard).ReadLevelBonusParams(config.child("root"));
        // Speed 100000 at a frame delta of 0.01 is 1000 pixels a frame, more than the 600 from the
        // tray's right edge, so one Update settles every part. Each of kinds 0, 1 and 2 gets
        // weight 1 at stage 0.
        LoadParts(R"(<partparams speed="100000" bonus0101="1" bonus0201="1" bonus0301="1"/>)");
        // The tray is shown as a running level shows it.
        mBoard->SetVisible(true);
        mHud->SetVisible(true);
        // The frame delta is global and feeds the part speed, so every test starts from the same
        // 0.01.
        gFrameDelta = 0.01f;
    }

    // Wraps the attributes in a level element, as a level file holds them; each call replaces the
    // speed and the stage weights.
    void LoadParts(const std::string& params)
    {
        pugi::xml_document level;
        ASSERT_TRUE(level.load_string(("<level>" + params + "</level>").c_str()));
        mMini->LoadParts(level.child("level"));
    }

    // Adds the parts enabled, so they take clicks; the disabled case calls AddPart itself.
    void Add(std::initializer_list<int> kinds)
    {
        for (int kind : kinds)
            mMini->AddPart(kind, true, false);
    }

    /// The seed whose first draw is 0, so that RandFloatRange(0, 1) gives exactly 0.
    static uint32_t SeedDrawingZero()
    {
        // Rand15 keeps global state, so each candidate is seeded before its first draw, and the
        // caller seeds again with the result. The search stops at 50 million seeds.
        for (uint32_t seed = 1; seed < 50'000'000; ++seed) {
            Pyxo::SeedRand15(seed);
            if (Pyxo::Rand15() == 0)
                return seed;
        }
        // The test is marked failed but runs on with seed 1, so a missing seed shows as a failure
        // and not as a hang.
        ADD_FAILURE() << "no seed draws 0 first";
        return 1;
    }
};

ILVANE_THREADED_SUITE(TMMiniGameTest);

// Slots are 32 wide and overlap by one pixel, so the x positions run 15, 46, 77, 108, 139, each 31
// after the last.
TEST_F(TMMiniGameTest, FiveCoinsInARowPayThreeTimesTheCoinBonusAndAllLeave)
{
    Make();
    Add({0, 0, 0, 0, 0});
    EXPECT_EQ(mMini->GetPartWidget(0)->mX, 600) << "parts come in at the tray's right edge";
    // The run check skips moving parts, so no money is paid on this frame even though all five are
    // coins.
    mMini->Update(); // all slide into place; nothing moving is counted
    EXPECT_EQ(mMini->GetPartCount(), 5);
    EXPECT_EQ(mMini->GetPartWidget(0)->mX, 15);
    EXPECT_EQ(mMini->GetPartWidget(1)->mX, 46) << "each next part at the previous x + width - 1";
    EXPECT_EQ(mMini->GetPartWidget(4)->mX, 139);
    EXPECT_EQ(mBoard->mMoney, 0);
    // The second frame finds the settled run of five and pays once at multiplier 3, so 3 x 50 =
    // 150. Every coin in the run leaves.
    mMini->Update();
    EXPECT_EQ(mBoard->mMoney, 3 * 50) << "ApplyMiniGameBonus(0, 3)";
    EXPECT_EQ(mMini->GetPartCount(), 0);
}

// Three cleans are followed by an ice (kind 2) and a coin. The run pays on the second frame, and
// the parts behind it only start to close the gap on the third.
TEST_F(TMMiniGameTest, ARunFollowedByAnotherKindPaysAtOnceAndTheRestMoveOnTheNextFrame)
{
    Make();
    Add({1, 1, 1, 2, 0});
    mMini->Update();
    // The ice sits in the fourth slot, at 15 + 3 x 31 = 108.
    TMButton* ice = mMini->GetPartWidget(3);
    EXPECT_EQ(ice->mX, 108);
    mMini->Update();
    EXPECT_EQ(mMini->GetPartKinds(), (std::vector<int>{2, 0}));
    EXPECT_EQ(TMBoardTestAccess(*mBoard).GetHud()->GetAchievementPos(), 80)
        << "the clean reward placed its achievement row";
    EXPECT_FALSE(Visible("achievments/ach_2")) << "the medal comes with the fifth clean reward, its bar with the first";
    EXPECT_EQ(Child(mHud, "achievments/ach_2")->mX, 40);
    EXPECT_TRUE(Visible("achievments/ach_2_01")) << "level clamp(trunc(1 x 5 / 5), 1, 5)";
    EXPECT_EQ(Child(mHud, "achievments/ach_2_05")->mX, 40);
    EXPECT_FALSE(Visible("achievments/ach_1"));
    EXPECT_EQ(ice->mX, 108) << "the walk stopped at the run";
    mMini->Update();
    EXPECT_EQ(ice->mX, 15);
    EXPECT_EQ(mMini->GetPartWidget(1)->mX, 46);
}

// Movement is truncated each frame and the fraction is dropped, not carried. At 1.5 pixels a
// frame, carrying would reach 595.5 after three frames, yet the part is at 597.
TEST_F(TMMiniGameTest, ASlowPartMovesTheWholePixelsOfItsFrameOnly)
{
    Make();
    LoadParts(R"(<partparams speed="150" bonus0101="1"/>)");
    Add({0});
    const std::vector<int> expected = {599, 598, 597}; // trunc(150 x 0.01) = 1 pixel a frame
    for (int x : expected) {
        mMini->Update();
        EXPECT_EQ(mMini->GetPartWidget(0)->mX, x);
    }
    gFrameDelta = 0.005f; // trunc(0.75) = 0: the part stays
    mMini->Update();
    EXPECT_EQ(mMini->GetPartWidget(0)->mX, 597);
}

// Coin has no weight here and the two newest parts are both clean, so ice is the only kind left.
// Twenty repeats show the rule holds for every draw, not only for a lucky one.
TEST_F(TMMiniGameTest, WithTheTwoNewestPartsAlikeTheirKindIsNeverDrawn)
{
    Make();
    LoadParts(R"(<partparams speed="100000" bonus0201="1" bonus0301="1"/>)");
    for (int draw = 0; draw < 20; ++draw) {
        mMini->Clear();
        Add({1, 1});
        mMini->AddRandomPart(0);
        EXPECT_EQ(mMini->GetPartKinds(), (std::vector<int>{1, 1, 2}));
    }
}

TEST_F(TMMiniGameTest, TheDrawSpansOnlyTheWeightsOfTheKindsItMayGive)
{
    Make();
    // Normalised 0.6, 0.2, 0.2; with coin excluded, clean and ice are even.
    LoadParts(R"(<partparams speed="100000" bonus0101="3" bonus0201="1" bonus0301="1"/>)");
    // A fixed seed makes the 2000 draws repeatable, and the tolerance of 0.05 is wide enough to
    // pass with it.
    Pyxo::SeedRand15(7);
    int clean = 0;
    constexpr int kDraws = 2000;
    for (int draw = 0; draw < kDraws; ++draw) {
        mMini->Clear();
        Add({0, 0});
        mMini->AddRandomPart(0);
        ASSERT_EQ(mMini->GetPartCount(), 3);
        // The drawn part is the last one, after the two coins added first.
        clean += mMini->GetPartKinds().back() == 1 ? 1 : 0;
    }
    EXPECT_NEAR(double(clean) / kDraws, 0.5, 0.05) << "a draw over the whole stage would favour clean 3 to 2";
}

// The kind is the first two digits minus one and the stage the last two minus one. So bonus0201 is
// kind 1, bonus0401 is kind 3 and bonus0501 is kind 4, all at stage 0. Each case warns and stores
// 0 for that kind.
TEST_F(TMMiniGameTest, AWeightThatIsNotFiniteOrOutOfProportionIsTakenAsZeroWithAContentWarning)
{
    Make();
    struct Case {
        const char* params;
        const char* refused;
        int kind;
    };
    const Case cases[] = {
        {R"(bonus0101="1" bonus0201="0.000000001")", "\"partparams\" bonus0201", 1},
        {R"(bonus0101="1" bonus0201="1" bonus0301="99999999999999999999")",
         "<partparams>: bonus0301=\"99999999999999999999\" is beyond any number", 2},
        {R"(bonus0101="1" bonus0201="1" bonus0501="2147483647")", "\"partparams\" bonus0501", 4},
        {R"(bonus0101="1" bonus0201="1" bonus0401="-1")", "\"partparams\" bonus0401", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        {
            // The log may be written from other threads, so it is cleared under its lock before
            // each case's warnings are checked.
            const std::lock_guard lock(mLogLock);
            mLog.clear();
            mContentWarnings.clear();
        }
        LoadParts(std::string(R"(<partparams speed="1" )") + c.params + "/>");
        EXPECT_TRUE(ContentWarningHas(c.refused));
        const auto* weights = mMini->GetStageWeights(0);
        ASSERT_NE(weights, nullptr);
        EXPECT_EQ((*weights)[size_t(c.kind)], 0.0f);
    }
    // The tiny weight's kind is the only one left once coin is excluded: nothing is drawn, and the draw ends.
    LoadParts(R"(<partparams speed="1" bonus0101="1" bonus0201="0.000000001"/>)");
    // After the tiny weight is zeroed, only the coin has weight, and two coins are newest, so it
    // is excluded too.
    Add({0, 0});
    // Each of the 100 calls must return without adding anything; a draw that searched for a kind
    // it may give would never return.
    for (int draw = 0; draw < 100; ++draw)
        mMini->AddRandomPart(0);
    EXPECT_EQ(mMini->GetPartKinds(), (std::vector<int>{0, 0}));
}

TEST_F(TMMiniGameTest, StageWeightsAreNormalisedPerStage)
{
    Make();
    // Stage index 6 holds clean 3 and coin 1, which normalise to 0.75 and 0.25. bonus0540 puts
    // kind 4 alone at stage index 39, where it becomes 1.0.
    LoadParts(R"(<partparams speed="1" bonus0207="3" bonus0107="1" bonus0540="2"/>)");
    const auto* stage6 = mMini->GetStageWeights(6);
    ASSERT_NE(stage6, nullptr);
    EXPECT_FLOAT_EQ((*stage6)[1], 0.75f) << "bonus0207 is kind 1 at stage index 6";
    EXPECT_FLOAT_EQ((*stage6)[0], 0.25f);
    EXPECT_FLOAT_EQ((*mMini->GetStageWeights(39))[4], 1.0f);
    // Stage indexes stop at 39, so stage 40 has no weight table.
    EXPECT_EQ(mMini->GetStageWeights(40), nullptr);
    mMini->AddRandomPart(40);
    EXPECT_EQ(mMini->GetPartCount(), 0) << "no weights for that stage";
}

TEST_F(TMMiniGameTest, NoKindOfWeightZeroIsEverAddedAndAllZeroAddsNothing)
{
    Make();
    // With no weights, every kind has weight 0.
    LoadParts(R"(<partparams speed="1"/>)");
    mMini->AddRandomPart(0); // would walk the kinds for ever
    EXPECT_EQ(mMini->GetPartCount(), 0);

    // Only kind 1 has weight; kind 0 is excluded only when its weight is 0 and the draw is exactly 0.
    LoadParts(R"(<partparams speed="1" bonus0201="1"/>)");
    // Seeding like this makes the next draw exactly 0. Kind 0 would be the first one reached by a
    // running sum at 0, so the draw must skip kinds of weight 0.
    Pyxo::SeedRand15(SeedDrawingZero());
    mMini->AddRandomPart(0);
    EXPECT_EQ(mMini->GetPartKinds(), (std::vector<int>{1}));

    // Only the excluded kind has weight: nothing to draw.
    Add({1});
    mMini->AddRandomPart(0);
    EXPECT_EQ(mMini->GetPartKinds(), (std::vector<int>{1, 1}));
}

// The 16 parts alternate 3 and 4, starting with 3. The seventeenth part (kind 2) pushes the oldest
// 3 into the pending queue, and it waits there while the tray stays full.
TEST_F(TMMiniGameTest, TheSeventeenthPartPushesOutTheOldestWhichReturnsAtTheFront)
{
    Make();
    for (int i = 0; i < TMMiniGame::kMaxParts; ++i)
        mMini->AddPart(i % 2 == 0 ? 3 : 4, true, false);
    mMini->Update();
    mMini->AddPart(2, true, false);
    EXPECT_EQ(mMini->GetPartCount(), TMMiniGame::kMaxParts);
    EXPECT_EQ(mMini->GetPartKinds().front(), 4);
    EXPECT_EQ(mMini->GetPartKinds().back(), 2);
    EXPECT_EQ(mMini->GetPendingKinds(), (std::deque<int>{3}));
    mMini->Update();
    EXPECT_EQ(mMini->GetPendingKinds().size(), 1u) << "no room yet";

    // The tray names a part by its widget pointer cast to an integer.
    mMini->OnPartClicked(reinterpret_cast<intptr_t>(mMini->GetPartWidget(5)));
    mMini->Update();
    EXPECT_EQ(mMini->GetPartKinds().front(), 3);
    EXPECT_TRUE(mMini->GetPendingKinds().empty());
    EXPECT_EQ(mMini->GetPartWidget(0)->mX, 15) << "it came in at x 0 and slid to its place";
}

TEST_F(TMMiniGameTest, ADisabledPartIgnoresAClickUntilEnabled)
{
    Make();
    // The hit sound is loaded so that TakePlayed can count a click that lands.
    LoadSounds({"minigame_hit"});
    mMini->AddPart(1, false, false);
    mMini->AddPart(2, false, false);
    mMini->Update();
    // x 20 falls inside the first slot, which spans 15 to 46.
    Click(20, 560);
    EXPECT_EQ(mMini->GetPartCount(), 2);
    EXPECT_TRUE(TakePlayed().empty());
    mMini->EnablePartAt(0);
    mMini->EnablePartAt(5); // no part there: nothing
    TMButton* clicked = mMini->GetPartWidget(0);
    Click(20, 560);
    EXPECT_EQ(mMini->GetPartKinds(), (std::vector<int>{2}));
    EXPECT_EQ(TakePlayed(), (std::map<std::string, int>{{"minigame_hit", 1}}));
    EXPECT_FALSE(clicked->mVisible) << "without an \"onclick\" effect the part is hidden at once";
    // After the click, index 0 holds the ice part. Enabling applied to the part that stood at
    // index 0, not to the slot, so this part is still disabled.
    EXPECT_TRUE(mMini->GetPartWidget(0)->mDisabled);
}

TEST_F(TMMiniGameTest, ThreeWidgetsMakeATrayOfThreeThatLosesNoPart)
{
    // Only three part widgets exist, so the tray holds three parts.
    Make(3);
    EXPECT_TRUE(ContentWarningHas("3 part widgets and 3 effect elements for a tray of 16; 3 parts fit"));
    mMini->AddChild("tray_picture", new TMCandyWidget(mMini)); // a tray slot that cannot show a part
    EXPECT_TRUE(ContentWarningHas("minigame: \"tray_picture\" is no button; it holds no part"));
    // Five parts go into three slots: the oldest two wait in the pending queue, as they do at
    // sixteen.
    Add({0, 1, 2, 3, 4});
    EXPECT_EQ(mMini->GetPartKinds(), (std::vector<int>{2, 3, 4})) << "full at three: the oldest wait, as at sixteen";
    // No part failed for lack of a free widget.
    EXPECT_EQ(std::count_if(mLog.begin(), mLog.end(),
                            [](const std::string& line) { return line.find("no free") != std::string::npos; }),
              0);
    // Clearing returns every widget to the pool, so a new part finds one.
    mMini->Clear();
    Add({4});
    EXPECT_EQ(mMini->GetPartKinds(), (std::vector<int>{4})) << "removed parts give their widgets back";
}

TEST_F(TMMiniGameTest, AButtonOfNoSizeHoldsNoPartSoEveryPartCanBeClicked)
{
    std::string mini = MiniGameXml();
    const std::string flat = Button("tray07", 0, 0, 32, 32);
    ASSERT_NE(mini.find(flat), std::string::npos);
    std::string unsized = flat;
    // Ten characters is the length of `width="32"`, so only the width value is replaced.
    unsized.replace(unsized.find("width=\"32\""), 10, "width=\"\"");
    mini.replace(mini.find(flat), flat.size(), unsized);
    MakeBoard(HudXml() + mini + UpgradeXml());
    LoadParts(R"(<partparams speed="100000" bonus0101="1"/>)");

    EXPECT_TRUE(ContentWarningHas("minigame: \"tray07\" is 0 x 32, too small to click; it holds no part"));
    EXPECT_TRUE(ContentWarningHas("15 part widgets and 16 effect elements for a tray of 16; 15 parts fit"));
    // Sixteen parts go into fifteen slots, cycling through every kind.
    for (int i = 0; i < TMMiniGame::kMaxParts; ++i)
        mMini->AddPart(i % TMMiniGame::kKindCount, true, false);
    ASSERT_EQ(mMini->GetPartCount(), 15);
    for (int i = 0; i < mMini->GetPartCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(mMini->GetPartWidget(i)->mWidth, 0) << "every part shown can be clicked";
    }
}

// With no speed the parts never move from x 600, so a coin run never settles and never pays. With
// no weights, AddRandomPart adds nothing.
TEST_F(TMMiniGameTest, WithoutSpeedOrPartParamsTheTrayRunsAndLogs)
{
    Make();
    LoadParts("");
    EXPECT_TRUE(ContentWarningHas("no \"partparams\""));
    EXPECT_TRUE(ContentWarningHas("no \"speed\""));
    Add({0, 0, 0});
    mMini->AddRandomPart(0);
    for (int i = 0; i < 10; ++i)
        mMini->Update();
    EXPECT_EQ(mMini->GetPartCount(), 3) << "parts that never settle make no run";
    EXPECT_EQ(mMini->GetPartWidget(0)->mX, 600);
}

TEST_F(TMMiniGameTest, WhileALevelLoadsTheTrayStandsStillAndTheLevelStartEmptiesIt)
{
    Make();
    Add({0, 0});
    mMini->Update();
    // This part is added after the Update, so it is still at the right edge when the load starts.
    Add({1});
    WriteScene("");
    WriteLevel(2, false, R"(<partparams speed="100000" bonus0101="1"/>)");
    // Starts loading level 2 on a thread; its parts line sets speed 100000 and gives only the coin
    // a weight.
    mBoard->StartLoadThread(2, false);
    // The loading thread reads the new weights meanwhile: the tray neither moves nor takes clicks.
    mMini->Update();
    mMini->OnPartClicked(reinterpret_cast<intptr_t>(mMini->GetPartWidget(0)));
    EXPECT_EQ(mMini->GetPartKinds(), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(mMini->GetPartWidget(2)->mX, 600);
    // Polls until the loader has finished, then lets the board finish the load on this thread,
    // which empties the tray and takes the new speed.
    while (mBoard->IsWaitingForLoad()) {
        if (mGame->mLoadingThreadCompleted)
            mBoard->FinishLevelLoad();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1)); // a load takes long: wait, do not spin
    }
    EXPECT_EQ(mMini->GetPartCount(), 0) << "cleared by the level start";
    EXPECT_EQ(mMini->GetSpeed(), 100000.0f);
}

} // namespace
