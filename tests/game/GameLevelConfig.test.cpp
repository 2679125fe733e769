// The game's level configuration: the level bonus parameters, the goal and achievement values of a level file, the
// upgrade kinds, the upgrade catalogue and its owned flags, and the upgrade offer.

#include "game/TMBoard_Game3.h"
#include "game/TMPref.h"
#include "game/TMWorker.h"
#include "tests/game/GameTestKit.h"
#include "tests/game/TMBoardTestAccess.h"
#include "tests/game/UpgradeCatalogueText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace GameTest;
using namespace UpgradeCatalogueText;

// Each test that reads level text parses it into this fixture's own document, so the returned
// element can be handed straight to the board's readers without writing a level file.
class GameLevelConfigTest : public GameFixture {
protected:
    /// A level element parsed from the text.
    pugi::xml_node Level(const std::string& text)
    {
        // The load result is not checked, so a text that does not parse yields an element the
        // readers find no content in; each call replaces the document, so an element from an
        // earlier call is not used after the next one.
        mLevelDoc.load_string(text.c_str());
        return mLevelDoc.child("level");
    }

    // Kept as a member because a pugixml node is only valid while its document lives; a local
    // document would leave Level returning a dangling node.
    pugi::xml_document mLevelDoc;
};

// An empty catalogue still yields the configuration's level bonus values, and speedTimeout
// matching iceTimeout at 4 is what the name's claim rests on.
TEST_F(GameLevelConfigTest, LevelBonusParametersAreReadOnceWithTheIceTimeoutServingTheSpeedRewardToo)
{
    WriteGameConfig(mFolder, "");
    const TMBoard_Game3::LevelBonusParams& params = MakeGameBoard().GetLevelBonus();
    EXPECT_EQ(params.bonusCash, 10);
    EXPECT_EQ(params.bonusCashUpgrade, 25);
    EXPECT_FLOAT_EQ(params.workerStamina, 20.0f);
    EXPECT_FLOAT_EQ(params.clientStamina, 15.0f);
    EXPECT_FLOAT_EQ(params.iceTimeout, 4.0f);
    EXPECT_FLOAT_EQ(params.speedTimeout, 4.0f);
    EXPECT_FLOAT_EQ(params.clientPause, 2.0f);
}

// Three configurations are tried on fresh boards: one missing the level and upgrade sections, no
// file at all, and actor sections outside "root". Each is logged, and the board still answers with
// zero bonus, no offer and nothing owned.
TEST_F(GameLevelConfigTest, AConfigurationWithoutLevelOrUpgradeIsLoggedAndTheBoardStillWorks)
{
    WriteGameConfig(mFolder, "", "<perses/>");
    TMBoard_Game3& board = MakeGameBoard();
    EXPECT_TRUE(ContentWarningHas("cfg\\cfg.xml: no element \"level\""));
    EXPECT_TRUE(ContentWarningHas("cfg\\cfg.xml: no element \"upgrade\""));
    EXPECT_EQ(board.GetLevelBonus().bonusCash, 0);
    EXPECT_TRUE(TMBoardTestAccess(board).GetFunctionalUpgrades().empty());

    // With cfg.xml gone the board must still be built and answer queries: an offer of zero entries
    // and every upgrade unowned.
    fs::remove(mFolder / "cfg" / "cfg.xml");
    TMBoard_Game3& bare = MakeGameBoard();
    EXPECT_TRUE(ContentWarningHas("cfg\\cfg.xml: missing or not readable"));
    std::vector<TMBoard_Game3::UpgradeEntry*> offers;
    EXPECT_EQ(bare.OfferUpgrades(offers), 0);
    EXPECT_FALSE(bare.IsUpgradeOwned("boss", "speed"));

    // The actor sections sit directly under "config" here, so the reader finds no "root" and the
    // cook gets no configuration even though its section is in the file.
    WriteXml(mFolder / "cfg" / "cfg.xml", "<config>" + std::string(kActorSections) + "</config>");
    MakeGameBoard();
    EXPECT_TRUE(ContentWarningHas("cfg\\cfg.xml: no element \"root\"; the actors keep no configuration"));
    EXPECT_EQ(FindWorkerConfig("cook"), nullptr) << "sections under another element are not read";
}

// Only the exact lowercase words map to a kind: "func" to 1 and "vis" to 2; a different case, a
// longer word, an empty value and a missing attribute all give 0.
TEST_F(GameLevelConfigTest, UpgradeKindsAreTheExactWordsFuncAndVis)
{
    struct Case {
        const char* attribute;
        int kind;
    };
    const Case cases[] = {{R"(upgrade="func")", 1},   {R"(upgrade="vis")", 2}, {R"(upgrade="Func")", 0},
                          {R"(upgrade="visual")", 0}, {R"(upgrade="")", 0},    {"", 0}};
    WriteGameConfig(mFolder, "");
    TMBoard_Game3& board = MakeGameBoard();
    const TMBoardTestAccess seam(board);
    board.mLevel = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        // Every case reads a new one-line level into the same board, so a kind left by an earlier
        // case must be replaced, down to 0 for the cases that give none.
        seam.ReadUpgradeStages(Level(std::string("<level ") + c.attribute + "/>"));
        EXPECT_EQ(seam.GetLevelUpgradeKind(), c.kind);
    }
}

// Stage 3 names no upgrade and stage 5's "Vis" is not an exact word, so only stages 2 (kind 1) and
// 4 (kind 2) are kept, in file order.
TEST_F(GameLevelConfigTest, SurvivalStagesKeepOnlyThoseThatEarnAnUpgrade)
{
    WriteGameConfig(mFolder, "");
    TMBoard_Game3& board = MakeGameBoard();
    const TMBoardTestAccess seam(board);
    board.mSurvival = true;
    board.mLevel = 1;
    seam.ReadUpgradeStages(Level(R"(<level><stages><stage num="2" upgrade="func"/><stage num="3"/>
        <stage num="4" upgrade="vis"/><stage num="5" upgrade="Vis"/></stages></level>)"));
    const std::vector<TMBoard_Game3::UpgradeStage>& stages = seam.GetUpgradeStages();
    ASSERT_EQ(stages.size(), 2u);
    EXPECT_EQ(stages[0].num, 2);
    EXPECT_EQ(stages[0].kind, 1);
    EXPECT_EQ(stages[1].num, 4);
    EXPECT_EQ(stages[1].kind, 2);
}

// The expected values follow the AchParams field order: freeze, clean, candy, noBroke, bonusCash,
// bonusSuper, bonusSuperCash. Without an achparams element bonusSuper is 4, with an empty one 5.
// Every other field takes the same default either way, and explicit attributes, zeros included,
// replace them all.
TEST_F(GameLevelConfigTest, AchievementValuesTakeTheirDefaultsAndTheSuperBonusDependsOnTheElement)
{
    struct Case {
        const char* level;
        TMBoard_Game3::AchParams expected;
    };
    const Case cases[] = {
        {"<level/>", {5, 5, 5, 1, 50, 4, 100}},
        {"<level><achparams/></level>", {5, 5, 5, 1, 50, 5, 100}},
        {R"(<level><achparams freeze="2" clean="3" candy="0" no_broke="0" bonus_cash="70" bonus_super="3"
            bonus_super_cash="250"/></level>)",
         {2, 3, 0, 0, 70, 3, 250}},
    };
    WriteGameConfig(mFolder, "");
    TMBoard_Game3& board = MakeGameBoard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        TMBoardTestAccess(board).ReadAchParams(Level(c.level));
        const TMBoard_Game3::AchParams& got = board.GetAchParams();
        EXPECT_EQ(got.freeze, c.expected.freeze);
        EXPECT_EQ(got.clean, c.expected.clean);
        EXPECT_EQ(got.candy, c.expected.candy);
        EXPECT_EQ(got.noBroke, c.expected.noBroke);
        EXPECT_EQ(got.bonusCash, c.expected.bonusCash);
        EXPECT_EQ(got.bonusSuper, c.expected.bonusSuper);
        EXPECT_EQ(got.bonusSuperCash, c.expected.bonusSuperCash);
    }
}

// A params element sets both goals; one with only "expert" changes just that goal; no params
// element keeps both and logs a warning.
TEST_F(GameLevelConfigTest, GoalsAreReadAndALevelWithoutParamsKeepsThePreviousOnes)
{
    WriteGameConfig(mFolder, "");
    TMBoard_Game3& board = MakeGameBoard();
    const TMBoardTestAccess seam(board);
    // The level number gives the file name in the warning, here cfg\l4.xml.
    board.mLevel = 4;
    seam.ReadGoalParams(Level(R"(<level><params normal="300" expert="450"/></level>)"));
    EXPECT_EQ(seam.GetNormalGoal(), 300);
    EXPECT_EQ(seam.GetExpertGoal(), 450);
    seam.ReadGoalParams(Level(R"(<level><params expert="500"/></level>)"));
    EXPECT_EQ(seam.GetNormalGoal(), 300);
    EXPECT_EQ(seam.GetExpertGoal(), 500);
    seam.ReadGoalParams(Level("<level/>"));
    EXPECT_EQ(seam.GetNormalGoal(), 300);
    EXPECT_EQ(seam.GetExpertGoal(), 500);
    EXPECT_TRUE(ContentWarningHas("cfg\\l4.xml: no element \"params\""));
}

// In career, ApplyUpgradeEntry writes the profile's flag (marble floor at index 19) and saves it
// into pref.dat. In survival it writes the board's own flags instead (boss speed at index 12), and
// IsUpgradeOwned reads whichever set the mode selects.
TEST_F(GameLevelConfigTest, OwnedFlagsAreTheProfilesInCareerAndTheBoardsOwnInSurvival)
{
    WriteGameConfig(mFolder, kFlagCatalogue, kSevenWorkers);
    TMBoard_Game3& board = MakeGameBoard();
    const TMBoardTestAccess seam(board);
    ProfileRecord* profile = mGame->GetPref().GetProfile();
    TMBoard_Game3::UpgradeEntry& floor = seam.GetVisualUpgrades()[0];

    board.mSurvival = false;
    board.ApplyUpgradeEntry(floor, true);
    EXPECT_EQ(profile->upgrades[19], 1);
    ASSERT_TRUE(mGame->GetPref().Save());
    std::ifstream file(PrefPath(), std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // The flag's byte in the file is the profiles' start plus the current profile's record times
    // the record size, plus 279 within the record; for profile 0 that is kProfilesOffset + 279.
    const size_t byte = TMPref::kProfilesOffset +
                        static_cast<size_t>(mGame->GetPref().GetHeader().currentProfile) * ProfileRecord::kFileSize +
                        279;
    // Guards the index so a short file fails the test instead of reading past the buffer.
    ASSERT_GT(bytes.size(), byte);
    EXPECT_EQ(bytes[byte], 1) << "the flag is byte 279 of the profile in pref.dat";
    EXPECT_TRUE(board.IsUpgradeOwned("floor", "marble"));
    EXPECT_EQ(seam.GetSurvivalFlags()[19], 0);

    board.mSurvival = true;
    EXPECT_FALSE(board.IsUpgradeOwned("floor", "marble")) << "survival reads its own flags";
    board.ApplyUpgradeEntry(seam.GetFunctionalUpgrades()[1], true);
    EXPECT_EQ(seam.GetSurvivalFlags()[12], 1);
    EXPECT_TRUE(board.IsUpgradeOwned("boss", "speed"));
    EXPECT_EQ(profile->upgrades[12], 0);
    EXPECT_FALSE(board.IsUpgradeOwned("boss", "jump"));

    // Passing false withdraws the career flag, clearing it in the profile again.
    board.mSurvival = false;
    board.ApplyUpgradeEntry(floor, false);
    EXPECT_EQ(profile->upgrades[19], 0);
}

/// A functional catalogue with six entries that a day of cafe 1 can offer, between an owned one and one of a later
/// cafe.
constexpr const char* kOfferCatalogue = R"(<upgrade>
    <functional object="cook" name="speed" min_level="1" max_level="3"/>
    <functional object="juicer" name="speed" min_level="1" max_level="3"/>
    <functional object="bonus" name="money" min_level="2" max_level="3"/>
    <functional object="juicer" name="tidiness" min_level="1" max_level="1"/>
    <functional object="oven" name="speed" min_level="1" max_level="3"/>
    <functional object="oven" name="tidiness" min_level="1" max_level="3"/>
    <functional object="boss" name="speed" min_level="1" max_level="3"/>
    <functional object="cook" name="tidiness" min_level="1" max_level="3"/>
    <visual object="floor" name="marble" min_level="1" max_level="3"><object name="floor01"/></visual>
</upgrade>)";

// Cafe 1 at level 5: cook speed is owned (flag 6) and bonus money needs min_level 2, so the first
// four left in file order are the juicer and oven entries. At level 20 the bonus enters and juicer
// tidiness (max_level 1) drops out. A "vis" level offers the single floor, and a level without a
// kind offers nothing and empties the vector.
TEST_F(GameLevelConfigTest, TheOfferIsTheFirstFourEntriesNotOwnedOfThisCafeInFileOrder)
{
    WriteGameConfig(mFolder, kOfferCatalogue);
    TMBoard_Game3& board = MakeGameBoard();
    const TMBoardTestAccess seam(board);
    // Set in memory before the stages are read, so the count of career offers already leaves this
    // entry out.
    mGame->GetPref().GetProfile()->upgrades[6] = 1; // cook speed
    board.mLevel = 5;
    seam.ReadUpgradeStages(Level(R"(<level upgrade="func"/>)"));
    EXPECT_EQ(seam.CountCareerOffers(), 4);

    std::vector<TMBoard_Game3::UpgradeEntry*> offers;
    ASSERT_EQ(board.OfferUpgrades(offers), 4);
    const char* expected[][2] = {{"juicer", "speed"}, {"juicer", "tidiness"}, {"oven", "speed"}, {"oven", "tidiness"}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(offers[i]->object, expected[i][0]);
        EXPECT_EQ(offers[i]->name, expected[i][1]);
    }

    // Later in the career the day is in cafe 2: the money bonus comes in, the juicer's tidiness goes.
    board.mLevel = 20;
    // Same catalogue at level 20: juicer speed, bonus money, oven speed, oven tidiness.
    ASSERT_EQ(board.OfferUpgrades(offers), 4);
    EXPECT_EQ(offers[1]->object, "bonus");
    EXPECT_EQ(offers[2]->object, "oven");

    seam.ReadUpgradeStages(Level(R"(<level upgrade="vis"/>)"));
    ASSERT_EQ(board.OfferUpgrades(offers), 1);
    EXPECT_EQ(offers[0]->object, "floor");
    seam.ReadUpgradeStages(Level("<level/>"));
    // Also checks that the out vector is cleared, not merely left with the earlier offer.
    EXPECT_EQ(board.OfferUpgrades(offers), 0);
    EXPECT_TRUE(offers.empty());
}

// At the first stage of a survival cafe nothing is pending, so the offer is empty and no kind is
// taken from the queue.
TEST_F(GameLevelConfigTest, SurvivalOffersThePendingKindAndNothingWhenNoneIsPending)
{
    WriteGameConfig(mFolder, kOfferCatalogue);
    TMBoard_Game3& board = MakeGameBoard();
    const TMBoardTestAccess seam(board);
    board.mSurvival = true;
    board.mLevel = 1;
    std::vector<TMBoard_Game3::UpgradeEntry*> offers;
    EXPECT_EQ(board.OfferUpgrades(offers), 0);
    EXPECT_EQ(seam.GetLevelUpgradeKind(), 0) << "no kind was taken";
    EXPECT_TRUE(seam.GetPendingUpgrades().empty());
}

} // namespace
