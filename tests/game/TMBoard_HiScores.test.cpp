// The records spread: both tables highest first, the current profile's rows enabled and the others disabled, a
// score of 0 empty, and rows with long names or negative scores shown as they are.
#include "game/TMBoard_HiScores.h"

#include "engine/TMText.h"
#include "tests/SuiteLabels.h"
#include "tests/game/ScreenTestKit.h"

#include <gtest/gtest.h>

namespace {

using namespace GameTest;

// Each case starts with the screens loaded, the hi-score board taken from the game, and every row
// of both tables reset to a default record, so only the rows a case writes show up.
class TMBoard_HiScoresTest : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        LoadScreens();
        // The board belongs to the game's boards; the fixture only borrows the pointer and never
        // deletes it.
        mRecords = mGame->GetBoards().hiScores;
        TMPref& pref = mGame->GetPref();
        // The table for true fills side 1 of the spread and the table for false fills side 0, as
        // the expected rows below show.
        for (bool survival : {true, false}) {
            for (auto& row : pref.GetHiScoreTable(survival))
                row = HiScoreRecord{};
        }
    }

    TMBoard_HiScores* mRecords = nullptr;
};

ILVANE_THREADED_SUITE(TMBoard_HiScoresTest);

// Scores go in out of order: 300, 500, 400 in the true table must come out as 500, 400, 300. Only
// the rows named "Tester", the loaded profile's name, are enabled, and the unused third row of
// side 0 stays empty and disabled.
TEST_F(TMBoard_HiScoresTest, BothTablesListHighestFirstWithThePlayersRowsEnabled)
{
    TMPref& pref = mGame->GetPref();
    pref.InsertHiScore(true, L"Ann", 300);
    pref.InsertHiScore(true, L"Tester", 500);
    pref.InsertHiScore(true, L"Bob", 400);
    pref.InsertHiScore(false, L"Tester", 90);
    pref.InsertHiScore(false, L"Cleo", 120);
    mRecords->Show();
    // Show starts a page turn, and the texts and the focus are checked only once it has landed.
    LandPageTurn();

    const struct {
        int side;
        int row;
        const wchar_t* name;
        const wchar_t* score;
        bool enabled;
    } rows[] = {
        {1, 0, L"Tester", L"500", true}, {1, 1, L"Bob", L"400", false},  {1, 2, L"Ann", L"300", false},
        {0, 0, L"Cleo", L"120", false},  {0, 1, L"Tester", L"90", true}, {0, 2, L"", L"", false},
    };
    for (const auto& r : rows) {
        // Each failure is labelled side/row, for example "0/1" for Tester's 90.
        SCOPED_TRACE(std::to_string(r.side) + "/" + std::to_string(r.row));
        EXPECT_EQ(mRecords->mNames[r.side][r.row]->GetText(), r.name);
        EXPECT_EQ(mRecords->mScores[r.side][r.row]->GetText(), r.score);
        // The row counts as enabled when its name widget is not disabled.
        EXPECT_EQ(!mRecords->mNames[r.side][r.row]->mDisabled, r.enabled);
    }
    EXPECT_TRUE(mRecords->GetDialog()->mVisible);
    EXPECT_EQ(mManager->mFocusWidget, mRecords);

    // Closing turns back to the main menu, so a second landing is needed before the main menu is
    // visible.
    ClickWidget(mRecords->mCloseButton);
    LandPageTurn();
    EXPECT_FALSE(mRecords->mVisible);
    EXPECT_TRUE(mGame->GetBoards().mainMenu->mVisible);
}

// Rows are written into the table directly, so no insert step sorts or checks them. The
// 127-character name and the score of -40 come out unchanged, and a score of 0 blanks the score
// cell even though the row has a name.
TEST_F(TMBoard_HiScoresTest, RowsWithoutTheProfileLongNamesAndOddScoresShowAsTheyAre)
{
    TMPref::HiScoreTable& table = mGame->GetPref().GetHiScoreTable(true);
    const std::wstring longName(127, L'x');
    table[0].SetName(longName);
    table[0].score = -40;
    table[1].SetName(L"Zed");
    table[1].score = 0;
    mRecords->Show();
    EXPECT_EQ(mRecords->mNames[1][0]->GetText(), longName);
    EXPECT_EQ(mRecords->mScores[1][0]->GetText(), L"-40");
    EXPECT_EQ(mRecords->mNames[1][1]->GetText(), L"Zed");
    EXPECT_EQ(mRecords->mScores[1][1]->GetText(), L"") << "a score of 0 is empty";
    // Neither table holds the profile's name here, so all kRows rows on both sides stay disabled.
    for (int side = 0; side < 2; ++side) {
        for (int row = 0; row < TMBoard_HiScores::kRows; ++row)
            EXPECT_TRUE(mRecords->mNames[side][row]->mDisabled) << "no row is the profile's";
    }
}

} // namespace
