// The upgrade screen on a running board: the board's offers in the trays, previews withdrawn before the next,
// the chosen entry kept, one pause held while open, the level's result in career only, and a screen with nothing
// to offer closing as it opens; then buying an upgrade from the end of a career day to pref.dat.
#include "game/TMBoard_Upgrade.h"

#include "engine/TMBoard_Game.h"
#include "engine/TMText.h"
#include "engine/TMTexture.h"
#include "game/ConfirmDialogs.h"
#include "game/TMBoard_Confirm1.h"
#include "game/TMPref.h"
#include "tests/SuiteLabels.h"
#include "tests/game/FakeCafeRules.h"
#include "tests/game/PlayfieldTestKit.h"
#include "tests/game/TMBoardTestAccess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using namespace PlayfieldTest;

// The bonus upgrade (flag 13) and five visual ones of the first cafe (flags 14 to 18).
constexpr const char* kUpgradeCatalogue = R"(<level bonus_cash="50"/><upgrade>
    <functional name="money" object="bonus" min_level="1" max_level="3"/>
    <visual name="v1" object="floor_a" min_level="1" max_level="1"/>
    <visual name="v2" object="worker_table_a" min_level="1" max_level="1"/>
    <visual name="v3" object="bar_a" min_level="1" max_level="1"/>
    <visual name="v4" object="decor_a" min_level="1" max_level="1"/>
    <visual name="v5" object="client_table_a" min_level="1" max_level="1"/>
  </upgrade>)";

// Screen point of the accept click; it falls inside the "upgrade" button that Inner places at
// 600,500 with a size of 100 by 40.
constexpr Pyxo::Point kUpgradeButton{610, 510};
// Screen point of the survival upgrade button of the HUD, which the survival test checks is
// visible before clicking here.
constexpr Pyxo::Point kSurvivalUpgradeButton{25, 65};

// As Tray builds it, tray n sits at x = 100n, y = 100 with a 40 by 40 button at its origin, so the
// point lands 5 pixels inside; tray 2 gives 205,105.
Pyxo::Point TrayButton(int tray) // 1 to 4
{
    return {100 * tray + 5, 105};
}

/// A widget at the top of the tree that answers the notice box once and closes the application when a test would
/// otherwise wait for ever.
class UpdateSpy : public Pyxo::Widget {
public:
    explicit UpdateSpy(std::function<void()> onUpdate) : mOnUpdate(std::move(onUpdate)) {}
    // Runs the base update first, then the callback, so the callback sees every update the widget
    // manager makes, including those of a loop nested under a modal notice.
    void Update() override
    {
        Widget::Update();
        mOnUpdate();
    }
    std::function<void()> mOnUpdate;
};

class TMBoard_UpgradeTest : public PlayfieldFixture {
protected:
    // Writes the catalogue, builds the board from the HUD, mini-game and menu XML plus the
    // textures the checks resolve, then LoadConfig reads the catalogue before the screen is
    // fetched.
    void Make(const std::string& more = "", const std::string& menu = UpgradeXml())
    {
        WriteConfig(kUpgradeCatalogue);
        MakeBoard(HudXml() + MiniGameXml() + menu + more,
                  {"mn09_char_small_bonus_money", "mn09_char_bonus", "mn09_medal_money", "mn09_char_small_floor_a_v1"});
        mBoard->LoadConfig();
        mScreen = TMBoardTestAccess(*mBoard).GetUpgradeScreen();
        WriteScene("");
    }

    // Writes career level 2, whose events default to one tick at time 600 and whose upgrade
    // attribute names the offer kind, then loads it.
    void PlayCareerDay(const char* upgrade, const std::string& events = R"(<time_point time="600" type="tick"/>)")
    {
        WriteLevel(2, false, "<events_queue>" + events + "</events_queue>", std::string("upgrade=\"") + upgrade + "\"");
        Load(2);
    }

    // Writes survival level 1 with stages at 100 and 250 points, the one numbered 2 carrying the
    // upgrade kind, and loads it in survival mode.
    void PlaySurvival(const char* upgrade)
    {
        WriteLevel(1, true,
                   std::string(R"(<events_queue><stages><stage points="100"/><stage points="250"/></stages>
                   </events_queue><stages><stage num="2" upgrade=")") +
                       upgrade + R"("/></stages>)");
        Load(1, true);
    }

    void ClickAt(Pyxo::Point at) { Click(at.mX, at.mY); }

    // A tray counts as selected while its "select" child is visible.
    [[nodiscard]] bool Selected(int tray)
    {
        return Visible(mScreen, "upgrade_tray" + std::to_string(tray) + "/select");
    }
    [[nodiscard]] bool TrayShown(int tray) { return Visible(mScreen, "upgrade_tray" + std::to_string(tray)); }
    // True while the flag of the entry is applied, so a preview counts as owned just as a purchase
    // does.
    [[nodiscard]] bool Owned(TMBoard_Game3::UpgradeEntry& entry)
    {
        return TMBoardTestAccess(*mBoard).ResolveUpgradeFlag(entry);
    }

    TMBoard_Upgrade* mScreen = nullptr;
};

ILVANE_THREADED_SUITE(TMBoard_UpgradeTest);

TEST_F(TMBoard_UpgradeTest, OneOfferShowsOneTrayPreviewedAndTheAcceptEndsTheCareerDay)
{
    Make();
    PlayCareerDay("func");
    mScreen->Show();
    Frame();
    ASSERT_TRUE(mScreen->IsOpen());
    EXPECT_EQ(mScreen->GetOfferCount(), 1);
    // The open screen holds exactly one pause on the board.
    EXPECT_EQ(mBoard->mPauseCount, 1);
    EXPECT_TRUE(TrayShown(1));
    EXPECT_FALSE(TrayShown(2));
    EXPECT_TRUE(Selected(1));
    // The only functional entry of the catalogue, money on bonus.
    TMBoard_Game3::UpgradeEntry& money = TMBoardTestAccess(*mBoard).GetFunctionalUpgrades()[0];
    EXPECT_TRUE(Owned(money)) << "previewed";
    EXPECT_TRUE(mBoard->IsUpgradeOwned("bonus", "money"));
    auto* description = dynamic_cast<TMText*>(Child(mScreen, "upgrade_dialog/upgrade_description"));
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->GetText(), L"Cash rain") << "offer name, then object";
    EXPECT_EQ(Child(mScreen, "upgrade_tray1/button")->GetNormalTextureSet()->mFrames[0].GetRecord(),
              mGame->GetTextureTable()->Find("mn09_char_small_bonus_money").GetRecord())
        << "object, then offer name";

    mScreen->Show(); // already open: nothing changes
    EXPECT_EQ(mBoard->mPauseCount, 1);
    ClickAt(TrayButton(2)); // no offer there
    // Clicking an empty tray leaves the first offer, index 0, chosen.
    EXPECT_EQ(mScreen->GetSelectedIndex(), 0);

    ClickAt(kUpgradeButton);
    EXPECT_FALSE(mScreen->IsOpen());
    // Accepting closes the screen and releases its pause.
    EXPECT_EQ(mBoard->mPauseCount, 0);
    EXPECT_TRUE(mGame->GetPref().GetProfile()->upgrades[13]) << "the chosen entry stays owned";
    EXPECT_EQ(TMBoardTestAccess(*mBoard).GetLastResult(), DayOutcome::Failed) << "FinishLevel ran: no money, failed";
    EXPECT_TRUE(std::filesystem::exists(PrefPath()));
    EXPECT_FALSE(mBoard->mVisible);

    // Seeding 2 makes any resume by this second Hide show up as a drop; the count is put back to 0
    // afterwards.
    mBoard->mPauseCount = 2;
    mScreen->Hide(); // already closed: no resume, no second result
    EXPECT_EQ(mBoard->mPauseCount, 2);
    mBoard->mPauseCount = 0;
}

TEST_F(TMBoard_UpgradeTest, ChoosingAmongFourWithdrawsEachPreviewBeforeTheNext)
{
    Make();
    PlayCareerDay("vis");
    mBoard->Pause(); // another screen's pause stays
    mScreen->Show();
    ASSERT_EQ(mScreen->GetOfferCount(), 4);
    for (int tray = 1; tray <= 4; ++tray)
        EXPECT_TRUE(TrayShown(tray)) << tray;
    std::vector<TMBoard_Game3::UpgradeEntry>& visual = TMBoardTestAccess(*mBoard).GetVisualUpgrades();
    // Collects the owned state of every visual entry in catalogue order, v1 to v5.
    auto ownedFlags = [&] {
        std::vector<bool> owned;
        for (TMBoard_Game3::UpgradeEntry& entry : visual)
            owned.push_back(Owned(entry));
        return owned;
    };
    // On opening, the first offer is previewed at once.
    EXPECT_EQ(ownedFlags(), (std::vector<bool>{true, false, false, false, false}));
    ClickAt(TrayButton(2));
    // Choosing tray 2 withdraws the preview of v1 and applies that of v2; only one preview is
    // owned at a time.
    EXPECT_EQ(ownedFlags(), (std::vector<bool>{false, true, false, false, false}));
    EXPECT_FALSE(Selected(1));
    EXPECT_TRUE(Selected(2));
    ClickAt(TrayButton(3));
    EXPECT_EQ(ownedFlags(), (std::vector<bool>{false, false, true, false, false}));
    // Tray 3 holds the third visual entry, v3 on bar_a.
    EXPECT_EQ(mScreen->GetSelectedOffer(), &visual[2]);
    ClickAt(kUpgradeButton);
    // Accepting keeps the chosen preview and nothing else.
    EXPECT_EQ(ownedFlags(), (std::vector<bool>{false, false, true, false, false}));
    // v1 to v5 take flags 14 to 18, so v3 lands on 16.
    EXPECT_EQ(mGame->GetPref().GetProfile()->upgrades[16], 1) << "bar, 5 x 1 + 11";
    EXPECT_EQ(mBoard->mPauseCount, 1) << "the other pause is still held";
    for (int tray = 1; tray <= 4; ++tray)
        EXPECT_FALSE(TrayShown(tray)) << tray;
}

TEST_F(TMBoard_UpgradeTest, SurvivalBuysIntoTheBoardsCopyAndTheCafeGoesOn)
{
    Make();
    PlaySurvival("vis");
    mBoard->AddMoney(120); // day 2 earns a visual upgrade
    Frame();
    // Reaching stage 2 queues one upgrade and shows its button instead of opening the screen.
    ASSERT_EQ(TMBoardTestAccess(*mBoard).GetPendingUpgrades().size(), 1u);
    EXPECT_TRUE(Visible("left_survival_part/upgrade_btn"));
    ClickAt(kSurvivalUpgradeButton);
    ASSERT_TRUE(mScreen->IsOpen());
    // Opening takes the queued upgrade off the list and hides the button.
    EXPECT_TRUE(TMBoardTestAccess(*mBoard).GetPendingUpgrades().empty());
    EXPECT_FALSE(Visible("left_survival_part/upgrade_btn"));
    EXPECT_EQ(mBoard->mPauseCount, 1);
    // Tray 2 is v2 on worker_table_a, flag 15.
    ClickAt(TrayButton(2));
    ClickAt(kUpgradeButton);
    EXPECT_FALSE(mScreen->IsOpen());
    EXPECT_EQ(mBoard->mPauseCount, 0);
    EXPECT_EQ(TMBoardTestAccess(*mBoard).GetSurvivalFlags()[15], 1) << "worker_table, 5 x 1 + 10";
    // The purchase lives only in the survival flags of the board; the profile keeps 0.
    EXPECT_EQ(mGame->GetPref().GetProfile()->upgrades[15], 0);
    EXPECT_TRUE(mBoard->mVisible) << "no result step in survival";
    EXPECT_TRUE(mBoard->mRunning);
    EXPECT_EQ(TMBoardTestAccess(*mBoard).GetLastPlace(), -1);
}

/// An upgrade tray as the menu holds it, with or without its selection mark.
std::string Tray(int number, bool withSelect = true)
{
    // Builds tray n at x = 100n with a 40 by 40 button; leaving out the select text makes the menu
    // lack one expected child.
    return "<element type=\"tmdialog\" name=\"upgrade_tray" + std::to_string(number) + "\" x=\"" +
           std::to_string(100 * number) + "\" y=\"100\" width=\"40\" height=\"40\" mousevisible=\"false\">" +
           Button("button", 0, 0, 40, 40) + (withSelect ? Text("select", 0, 0, 40, 40) : "") + "</element>";
}

std::string Inner(bool withMedal = true)
{
    // The inner dialog with the accept button, description and photo; the medal is optional so
    // that its absence can be tested.
    return Dialog("upgrade_dialog", Button("upgrade", 600, 500, 100, 40) + Text("upgrade_description", 0, 0, 200, 40) +
                                        Text("upgrade_photo", 0, 0, 100, 100) +
                                        (withMedal ? Text("upgrade_medal", 0, 0, 40, 40) : ""));
}

TEST_F(TMBoard_UpgradeTest, EachMissingPartOfTheMenuIsAContentWarning)
{
    const struct {
        const char* name;
        std::string menu;
        const char* warning;
    } cases[] = {
        {"no inner dialog", Dialog("upgrade_menu", Tray(1)),
         "upgrade_menu: no child \"upgrade_dialog\"; the offer's picture and text are left out"},
        {"no medal", Dialog("upgrade_menu", Tray(1) + Inner(false)),
         "upgrade_menu: \"upgrade_dialog\" has no child \"upgrade_medal\"; its use is left out"},
        {"a tray without its mark", Dialog("upgrade_menu", Tray(1, false) + Inner()),
         "upgrade_menu: \"upgrade_tray1\" has no child \"select\"; its use is left out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pugi::xml_document ui;
        ASSERT_TRUE(ui.load_string(("<root>" + c.menu + "</root>").c_str()));
        // Counts taken before building the screen turn each check into a difference, so warnings
        // from earlier cases do not count.
        const int told = ContentWarningCount("upgrade_menu: ");
        const int toldThis = ContentWarningCount(c.warning);
        GameTest::FakeCafeRules rules;
        // Built straight from the XML with fake rules; the missing parts are reported during this
        // construction.
        TMBoard_Upgrade menu(rules, mGame, ui.child("root"));
        EXPECT_EQ(ContentWarningCount(c.warning) - toldThis, 1);
        EXPECT_EQ(ContentWarningCount("upgrade_menu: ") - told, 1) << "only what is missing";
    }
}

TEST_F(TMBoard_UpgradeTest, MoreOffersThanTraysAreCutToTheTraysAndTold)
{
    Make("", Dialog("upgrade_menu", Tray(1) + Tray(2) + Inner(), "mousevisible=\"false\""));
    PlayCareerDay("vis");
    mScreen->Show();
    // Four visual offers meet two trays, so the offer count is cut to 2.
    EXPECT_EQ(mScreen->GetOfferCount(), 2);
    EXPECT_TRUE(ContentWarningHas("upgrade_menu: 4 offers and 2 trays; the rest are not offered"));
    EXPECT_TRUE(TrayShown(1));
    EXPECT_TRUE(TrayShown(2));
}

TEST_F(TMBoard_UpgradeTest, WithNothingToOfferTheScreenClosesAsItOpensWithoutAPause)
{
    Make();
    PlaySurvival("vis");
    mScreen->Show(); // no pending upgrade
    EXPECT_EQ(mScreen->GetOfferCount(), 0);
    // Nothing to offer means no pause is taken.
    EXPECT_EQ(mBoard->mPauseCount, 0);
    Frame();
    // The next frame closes the screen.
    EXPECT_FALSE(mScreen->mVisible);
    EXPECT_FALSE(mScreen->IsOpen());
    EXPECT_EQ(mBoard->mPauseCount, 0);
    EXPECT_TRUE(mBoard->mRunning);
    EXPECT_EQ(TMBoardTestAccess(*mBoard).GetLastPlace(), -1) << "no result step";
}

TEST_F(TMBoard_UpgradeTest, ACareerDayFinishedAboveItsGoalSellsItsUpgradeIntoThePlayerFile)
{
    Make(kNoticeBox);
    // The confirm dialogs are built over the test UI, which holds the notice box that Make added.
    CreateConfirmDialogs(mGame, mUi.child("root"));
    ASSERT_TRUE(mGame->GetPref().CreateProfile(L"Ann"));
    mGame->GetPref().GetProfile()->furthestLevel = 2;
    bool answered = false;
    int updates = 0;
    // Called on every update: it shuts the game down after 5000 of them, and the first time a
    // notice box is found visible it posts one left click at 360,360 to answer it.
    UpdateSpy player([&] {
        if (++updates == 5000)
            mGame->Shutdown(); // never answered: the nested loop ends
        TMBoard_Confirm1* notice = nullptr;
        // Scans the top-level widgets of the manager and keeps the last notice box found.
        for (Pyxo::Widget* widget : mGame->mWidgetManager->mWidgets) {
            if (auto* found = dynamic_cast<TMBoard_Confirm1*>(widget))
                notice = found;
        }
        if (!answered && notice && notice->mVisible) {
            answered = true;
            Platform::PostMessage(mGame->mMainWindow, Platform::WM_LBUTTONDOWN, Platform::MK_LBUTTON,
                                  Platform::MakeLParam(360, 360));
            Platform::PostMessage(mGame->mMainWindow, Platform::WM_LBUTTONUP, 0, Platform::MakeLParam(360, 360));
        }
    });
    mGame->mWidgetManager->AddWidget(&player);
    // Removes the stack-held spy from the manager when the scope ends, on a failed assertion too,
    // so the manager is left holding no pointer to it.
    struct Leave {
        Pyxo::WidgetManager* manager;
        Pyxo::Widget* widget;
        ~Leave() { manager->RemoveWidget(widget); }
    } leave{mGame->mWidgetManager.get(), &player};

    PlayCareerDay("func", R"(<time_point time="0" type="tick"/>)");
    // 150 in money puts the day above its goal, as the Goal outcome checked below shows.
    mBoard->AddMoney(150);
    // The notice comes first and is answered by the spy; only then does the upgrade screen open.
    StepUntil([&] { return mScreen->IsOpen(); });
    EXPECT_TRUE(answered);
    ClickAt(TrayButton(1));
    ClickAt(kUpgradeButton);
    EXPECT_FALSE(mScreen->IsOpen());
    EXPECT_EQ(TMBoardTestAccess(*mBoard).GetLastResult(), DayOutcome::Goal);

    // A fresh preference object reloads the file, so the flag is read from disk rather than from
    // memory.
    TMPref stored(mGame);
    ASSERT_TRUE(stored.Load());
    EXPECT_EQ(stored.GetProfile()->upgrades[13], 1);
}

TEST_F(TMBoard_UpgradeTest, AScreenGivenRulesOffersPreviewsAndFinishesThroughThem)
{
    ASSERT_EQ(gCurrentBoard, nullptr) << "no game board to find: the screen has only its rules";
    GameTest::FakeCafeRules rules;
    // Two offers handed straight to the fake rules, money first and then v1.
    for (const auto& [name, object] : {std::pair{"money", "bonus"}, std::pair{"v1", "floor_a"}}) {
        UpgradeEntry entry;
        entry.name = name;
        entry.object = object;
        rules.mOffers.push_back(entry);
    }
    pugi::xml_document ui;
    ASSERT_TRUE(ui.load_string(("<root>" + UpgradeXml() + "</root>").c_str()));
    TMBoard_Upgrade screen(rules, mGame, ui.child("root"));

    screen.Show();
    ASSERT_TRUE(screen.IsOpen());
    EXPECT_EQ(screen.GetOfferCount(), 2);
    // The pause is held through the rules, with no board involved.
    EXPECT_EQ(rules.HeldPauses(), 1);
    TMCandyWidget* tray2 = screen.FindChild("upgrade_tray2");
    ASSERT_NE(tray2, nullptr);
    // The control id is the pointer of the button of tray 2, as a click on it would report.
    screen.OnControl(reinterpret_cast<intptr_t>(tray2->FindChild("button")));
    EXPECT_EQ(rules.mApplied,
              (std::vector<std::pair<std::string, bool>>{{"money", true}, {"money", false}, {"v1", true}}))
        << "the first offer's preview is withdrawn before the second's";
    // Closing releases the pause and asks the rules to finish the day.
    screen.Hide();
    EXPECT_EQ(rules.HeldPauses(), 0);
    EXPECT_EQ(rules.mFinishes, 1) << "a career day's result follows the offer";

    // With the rules in survival, opening and closing leave the finish count at 1.
    rules.mSurvival = true;
    screen.Show();
    screen.Hide();
    EXPECT_EQ(rules.HeldPauses(), 0);
    EXPECT_EQ(rules.mFinishes, 1) << "a survival cafe plays on";
}

} // namespace
