// A menu screen built from an element that lacks one control of its binding table: the control is named once in
// the log, and showing the screen, its other controls and its refresh go on without it.
#include "game/ScreenControls.h"

#include "engine/TMSlider.h"
#include "engine/TMText.h"
#include "game/TMBoard_Help.h"
#include "game/TMBoard_HiScores.h"
#include "game/TMBoard_Options.h"
#include "game/TMBoard_Survival.h"
#include "tests/SuiteLabels.h"
#include "tests/game/ScreenTestKit.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace GameTest;
using ScreenControls::IdOf;

// The fixture adds nothing to ScreenFixture, so each case runs on the game harness that
// LoadScreens starts.
class ScreenControlsTest : public ScreenFixture {};

ILVANE_THREADED_SUITE(ScreenControlsTest);

// Each case names a screen element and one control inside it to delete. It then builds that screen
// from the edited document and works the controls that remain.
struct MissingControlCase {
    const char* screen;  // the screen's element
    const char* control; // the bound control taken out of it
    // Gets the document's root, not the screen's own element, and returns a new screen that the
    // caller hands to the widget tree.
    std::function<TMDialog*(pugi::xml_node root)> make;
    std::function<void(TMDialog& screen)> use; // shows the screen and works the controls around the missing one
};

TEST_F(ScreenControlsTest, AMissingBoundControlIsNamedOnceAndEveryUseOfItIsSkipped)
{
    // The screens the cases build come on top of those that LoadScreens already loaded from its
    // own copy of the default description.
    LoadScreens();
    mGame->GetPref().GetProfile()->furthestLevel = 36; // every survival cafe open, so the refresh reaches them all
    const MissingControlCase cases[] = {
        {"survival_menu", "cafe2_button",
         [this](pugi::xml_node root) -> TMDialog* { return new TMBoard_Survival(mGame, root); },
         [](TMDialog& screen) {
             // A reference cast throws std::bad_cast if the factory built some other board, so a
             // mismatched case fails loudly.
             auto& survival = dynamic_cast<TMBoard_Survival&>(screen);
             survival.Show();
             // Index 1 is the second cafe, and the selected cafe is counted from 1. With
             // cafe2_button gone, the small photo is the only path to choosing cafe 2.
             survival.OnControl(IdOf(survival.mSmallPhotos[1]));
             EXPECT_EQ(survival.GetSelectedCafe(), 2) << "the cafe's small photo still chooses it";
             EXPECT_TRUE(survival.mPhotos[1]->mVisible);
         }},
        {"hiscores", "score13", [this](pugi::xml_node root) -> TMDialog* { return new TMBoard_HiScores(mGame, root); },
         [this](TMDialog& screen) {
             auto& records = dynamic_cast<TMBoard_HiScores&>(screen);
             // Tester's 500 must land first, at rank 0. The loop then adds 400, 300, 200 and 100
             // at ranks 1 to 4, so row 3 holds Other200 and row 4 holds 100.
             ASSERT_EQ(mGame->GetPref().InsertHiScore(true, L"Tester", 500), 0);
             for (int score = 400; score > 0; score -= 100)
                 mGame->GetPref().InsertHiScore(true, L"Other" + std::to_wstring(score), score);
             records.Show();
             EXPECT_EQ(records.mNames[1][3]->GetText(), L"Other200") << "the row's name is filled without its score";
             EXPECT_EQ(records.mScores[1][4]->GetText(), L"100");
             // Closes the records through its own button handler, so the close path also runs on
             // the screen that lacks a control.
             records.OnControl(IdOf(records.mCloseButton));
         }},
        {"options", "sndvol_slider",
         [this](pugi::xml_node root) -> TMDialog* { return new TMBoard_Options(mGame, root); },
         [this](TMDialog& screen) {
             auto& options = dynamic_cast<TMBoard_Options&>(screen);
             // Read before anything changes, because without sndvol_slider nothing should write
             // the effects volume.
             const int effects = mGame->GetPref().GetHeader().effectsVolume;
             options.Show();
             options.mMusicSlider->SetValue(40);
             // Update is what copies the slider's value into the live music volume. Without it the
             // check below would still see the old volume.
             options.Update();
             EXPECT_EQ(options.GetLiveMusicVolume(), 40);
             // Apply both hides the screen and stores the live volume in the header, and both are
             // checked next.
             options.OnControl(IdOf(options.mApplyButton));
             EXPECT_FALSE(options.mVisible);
             EXPECT_EQ(mGame->GetPref().GetHeader().musicVolume, 40);
             EXPECT_EQ(mGame->GetPref().GetHeader().effectsVolume, effects) << "kept as the file had it";
         }},
        {"help", "next_btn", [this](pugi::xml_node root) -> TMDialog* { return new TMBoard_Help(mGame, root); },
         [](TMDialog& screen) {
             auto& help = dynamic_cast<TMBoard_Help&>(screen);
             help.Show();
             // The default description has three pages, and Show opens on the first. On that page
             // the back arrow is disabled.
             EXPECT_EQ(help.GetPageIndex(), 0);
             EXPECT_TRUE(help.mPrevButton->mDisabled);
             // Clicking the disabled back arrow on page 0 must leave the page and the arrow as
             // they were.
             help.OnControl(IdOf(help.mPrevButton));
             EXPECT_TRUE(help.mPrevButton->mDisabled) << "off the pages";
             help.OnControl(IdOf(help.mCloseButton));
         }},
    };

    // One document, each screen's element lacking its case's control.
    pugi::xml_document ui;
    // The description is parsed once, outside the loop, so removals from earlier cases stay in it.
    // Each case edits a different screen's element, so they do not collide.
    ASSERT_TRUE(ui.load_string(ScreensUi().c_str()));
    const pugi::xml_node root = ui.child("root");
    for (const MissingControlCase& c : cases) {
        SCOPED_TRACE(c.control);
        // Looks only at the root's direct children for the first element whose name attribute is
        // the screen's.
        const pugi::xml_node element = root.find_child_by_attribute("element", "name", c.screen);
        // find_node searches the whole subtree depth first, which reaches controls nested inside
        // book pages, such as cafe2_button.
        pugi::xml_node control = element.find_node(
            [&c](pugi::xml_node node) { return std::strcmp(node.attribute("name").value(), c.control) == 0; });
        // Stops the case if the control name is not in the description, rather than testing a
        // screen that lacks nothing.
        ASSERT_TRUE(control);
        control.parent().remove_child(control);
        {
            // The log is shared under mLogLock. Clearing it here means the count below sees only
            // warnings from this case's build and use.
            const std::lock_guard lock(mLogLock);
            mLog.clear();
            mContentWarnings.clear();
        }

        TMDialog* screen = c.make(root);
        mManager->AddWidget(screen); // the tree owns it, past the book's turn to its page
        c.use(*screen);
        // Runs thirty real loop steps and then waits out the book's turn. If the missing control
        // were warned about on each refresh, these updates would add more lines.
        Step();
        LandPageTurn();

        std::vector<std::string> named;
        {
            const std::lock_guard lock(mLogLock);
            // Matches on the screen's prefix alone, so a second, differently worded line about the
            // same screen is still counted.
            for (const std::string& line : mContentWarnings) {
                if (line.find(std::string(c.screen) + ": no control") != std::string::npos)
                    named.push_back(line);
            }
        }
        ASSERT_EQ(named.size(), 1u) << "named once, at the build, and not again by its uses";
        // The one line must also name the removed control, and say that its uses are skipped.
        EXPECT_NE(named[0].find(std::string(c.screen) + ": no control " + c.control + "; its uses are skipped"),
                  std::string::npos)
            << named[0];
    }
}

} // namespace
