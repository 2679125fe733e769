// The menu book: the page turn and its frames, the first start's name dialog, typed names and the keys that make
// (or do not make) a profile, the profile spread, and the help command's hidden pages.
#include "game/TMBoard_MainMenu.h"

#include "engine/TMEditWidget.h"
#include "engine/TMList.h"
#include "engine/TextVars.h"
#include "game/ConfirmDialogs.h"
#include "game/TMBoard_Help.h"
#include "graphics/Font.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/WindowSystem.h"
#include "shell/WidgetManager.h"
#include "tests/SuiteLabels.h"
#include "tests/game/GameTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace {

using namespace GameTest;

// Two pages, each 366 wide, side by side, filling the 732-wide spread dialogs below; %LEFT% and
// %RIGHT% take each page's children.
constexpr const char* kSpread = R"(
      <element type="tmdialog" name="left_page" x="0" y="0" width="366" height="565" visible="true">%LEFT%</element>
      <element type="tmdialog" name="right_page" x="366" y="0" width="366" height="565" visible="true">%RIGHT%</element>)";

// Each placeholder is replaced once, with its own length (6 for "%LEFT%", 7 for "%RIGHT%").
// Passing "" leaves that page without children.
std::string MenuSpread(const std::string& left, const std::string& right)
{
    std::string text = kSpread;
    text.replace(text.find("%LEFT%"), 6, left);
    text.replace(text.find("%RIGHT%"), 7, right);
    return text;
}

// A 100 by 30 button at x 10; MenuButton("quit", 210) gives y="210".
std::string MenuButton(const std::string& name, int y = 10)
{
    return "<element type=\"tmbutton\" name=\"" + name + "\" x=\"10\" y=\"" + std::to_string(y) +
           "\" width=\"100\" height=\"30\" visible=\"true\"/>";
}

// Shared by the menu and career books: the leaf "f_pages" that sweeps across during a turn
// (expected at y 35) and the full-screen "f_cover" shown while a turn runs.
constexpr const char* kBookParts = R"(
    <element type="tmtext" name="f_pages" x="0" y="35" width="146" height="565"><texture id="normal" texture="none"/></element>
    <element type="tmtext" name="f_cover" x="0" y="0" width="800" height="600"/>)";

// The shared question box at (200, 150); its yes button at (250, 350) on the screen.
constexpr const char* kQuestionBox = R"(
  <element name="dialogbox_2button" type="tmdialog" x="200" y="150" width="400" height="300">
    <element type="tmtext" name="icon" x="10" y="10" width="32" height="32" visible="true"/>
    <element type="tmtext" name="text1" x="50" y="10" width="300" height="20" visible="true"/>
    <element type="tmtext" name="text2" x="50" y="40" width="300" height="20" visible="true"/>
    <element type="tmbutton" name="btn_yes" x="50" y="200" width="100" height="40" visible="true"/>
    <element type="tmbutton" name="btn_no" x="250" y="200" width="100" height="40" visible="true"/>
  </element>
  <element name="dialogbox_1button" type="tmdialog" x="200" y="150" width="400" height="300">
    <element type="tmbutton" name="btn_yes" x="150" y="200" width="100" height="40" visible="true"/>
  </element>)";

// Builds the main menu book (the main spread, the profile spread, the book parts, the open and
// close tabs and the name card with its edit field), the career book, the help screen with a cover
// and two pages, and the question boxes. The boards and the cases below find each of these by its
// name.
std::string MenuUi()
{
    const std::string menuRight = MenuButton("career", 10) + MenuButton("survival", 50) + MenuButton("scores", 90) +
                                  MenuButton("settings", 130) + MenuButton("help", 170) + MenuButton("quit", 210);
    const std::string profileLeft =
        MenuButton("create", 10) + MenuButton("select", 50) + MenuButton("delete", 90) +
        R"(<element type="tmlist" name="list" x="10" y="130" width="300" height="200" visible="true"/>)";
    return std::string("<root>") +
           R"(<element type="tmdialog" name="main_menu" x="0" y="0" width="800" height="600">)" +
           R"(<element type="tmdialog" name="main_menu_dlg" x="34" y="17" width="732" height="565" visible="true">)" +
           MenuSpread(R"(<element type="tmtext" name="girl_photo" x="10" y="10" width="50" height="50"/>)", menuRight) +
           "</element>" + R"(<element type="tmdialog" name="select_profile" x="34" y="17" width="732" height="565">)" +
           MenuSpread(profileLeft, "") + "</element>" + kBookParts + MenuButton("profile_open", 560) +
           MenuButton("profile_close", 560) +
           R"(<element type="tmdialog" name="create_profile" x="200" y="200" width="400" height="200">)" +
           MenuButton("cancel", 100) + MenuButton("create", 140) +
           R"(<element type="tmedit" name="entername_text" x="10" y="10" width="300" height="30" visible="true"/>)" +
           "</element></element>" +
           R"(<element type="tmdialog" name="career_menu" x="0" y="0" width="800" height="600">)" +
           R"(<element type="tmdialog" name="career_dlg" x="34" y="17" width="732" height="565" visible="true">)" +
           MenuSpread(
               MenuButton("back_button"),
               R"(<element type="tmtext" name="brief_debrief" x="10" y="50" width="200" height="40" visible="true"/>)") +
           "</element>" + kBookParts + MenuButton("reset_button", 524) + "</element>" +
           R"(<element type="tmdialog" name="help" x="0" y="0" width="800" height="600">)" + MenuButton("next_btn") +
           MenuButton("prev_btn") +
           R"(<element type="tmtext" name="cover" x="0" y="0" width="10" height="10" visible="true"/>
              <element type="tmtext" name="page_1" x="0" y="0" width="10" height="10" visible="true"/>
              <element type="tmtext" name="page_2" x="0" y="0" width="10" height="10" visible="true"/>)" +
           "</element>" + kQuestionBox + "</root>";
}

/// Every character 6 pixels wide: what the name field needs to take typed letters.
class TestFont : public Pyxo::Font {
public:
    // Fixed metrics, so that text layout in the name field does not depend on any real font file.
    TestFont()
    {
        mAscent = 10;
        mHeight = 14;
    }
    // "Anna" measures 24 pixels, and the 20-letter name typed below measures 120, well inside the
    // 300-wide field.
    int StringWidth(const std::wstring& text) override { return 6 * static_cast<int>(text.size()); }
    // The copy keeps the fixed metrics, so a duplicate measures text the same way.
    [[nodiscard]] std::unique_ptr<Pyxo::Font> Duplicate() const override { return std::make_unique<TestFont>(*this); }
    TestFont(const TestFont&) = default;
};

class TMBoard_MainMenuTest : public GameFixture {
protected:
    // The real start-up runs first. The boards are built from MenuUi and added to the widget
    // manager, and then the game's board table is pointed at them.
    void SetUp() override
    {
        GameFixture::SetUp();
        WriteGameConfig(mFolder, "");
        // The real start-up, so that the question box runs the engine's loop on posted window messages.
        WriteMinimalContent();
        ASSERT_EQ(InitExitCode(*mGame), -1);
        // Messages deferred during start-up are dropped, so each case begins with an empty queue.
        mGame->mRunning = true;
        mGame->mDeferredMessages.clear();
        mManager = mGame->mWidgetManager.get();
        MakeGameBoard(MenuUi());
        // The question boxes come from "dialogbox_2button" and "dialogbox_1button" in the same
        // root.
        CreateConfirmDialogs(mGame, mUi.child("root"));
        mWatchdog = std::make_unique<Watchdog>(*mGame);
        mGame->mWidgetManager->AddWidget(mWatchdog.get());
        const pugi::xml_node root = mUi.child("root");
        // Menu and help are created with new and owned by the fixture; TearDown removes them from
        // the manager before deleting them.
        mMenu = new TMBoard_MainMenu(mGame, root);
        mHelp = new TMBoard_Help(mGame, root);
        // All three boards start hidden, so each case decides what shows first.
        mMenu->SetVisible(false);
        mHelp->SetVisible(false);
        mCareer->SetVisible(false);
        for (Pyxo::Widget* board : {static_cast<Pyxo::Widget*>(mMenu), static_cast<Pyxo::Widget*>(mHelp),
                                    static_cast<Pyxo::Widget*>(mCareer.get())})
            mManager->AddWidget(board);
        // The board table is copied, changed and set back, so the game's own lookups reach this
        // menu and help.
        TMEngine3::Boards boards = mGame->GetBoards();
        boards.mainMenu = mMenu;
        boards.help = mHelp;
        mGame->SetBoards(boards);
        // Wide characters from KeyChar are taken as they are, which the Cyrillic and accented name
        // below depends on.
        mGame->mUnicodeWindows = true;
        ASSERT_NE(mMenu->mNameEdit, nullptr);
        // Without a font the name field cannot measure text, and per the TestFont comment it would
        // not take typed letters.
        mMenu->mNameEdit->SetTextAttr(2, &mFont, Pyxo::Color(0, 0, 0), Pyxo::Color(255, 255, 255));
    }

    // Steps run in reverse of SetUp. The game stops pointing at the boards, then the manager drops
    // them, and only then are they deleted, so nothing keeps a freed pointer.
    void TearDown() override
    {
        TMEngine3::Boards boards = mGame->GetBoards();
        boards.mainMenu = nullptr;
        boards.help = nullptr;
        mGame->SetBoards(boards);
        for (Pyxo::Widget* board : {static_cast<Pyxo::Widget*>(mMenu), static_cast<Pyxo::Widget*>(mHelp),
                                    static_cast<Pyxo::Widget*>(mCareer.get())})
            mManager->RemoveWidget(board);
        delete mMenu;
        delete mHelp;
        mGame->mWidgetManager->RemoveWidget(mWatchdog.get());
        mWatchdog.reset();
        GameFixture::TearDown();
    }

    /// A first start: the player file holds no profile.
    void EmptyPlayerFile()
    {
        // Removing the single stored profile leaves the file without one, as on a first start.
        ASSERT_TRUE(mGame->GetPref().DeleteProfile(0));
        ASSERT_FALSE(mGame->GetPref().IsProfileLoaded());
    }

    // Sends character input only, with no key-down or key-up, as the edit field receives typed
    // text.
    void Type(const std::wstring& text)
    {
        for (wchar_t c : text)
            mManager->KeyChar(c);
    }

    // A full press, down then up, for keys such as Enter and Escape.
    void Press(uint32_t key)
    {
        mManager->KeyDown(static_cast<int>(key));
        mManager->KeyUp(static_cast<int>(key));
    }

    /// A click of the player at that point of the window, taken by the next loop step.
    void PostClick(int x, int y)
    {
        Platform::PostMessage(mGame->mMainWindow, Platform::WM_LBUTTONDOWN, Platform::MK_LBUTTON,
                              Platform::MakeLParam(x, y));
        Platform::PostMessage(mGame->mMainWindow, Platform::WM_LBUTTONUP, 0, Platform::MakeLParam(x, y));
    }

    // Skips the mouse: the widget's address is handed to OnControl as the control id, as a click
    // on it would be reported.
    void Click(TMCandyWidget* control)
    {
        ASSERT_NE(control, nullptr);
        mMenu->OnControl(reinterpret_cast<intptr_t>(control));
    }

    // Counts the profiles stored in the player file, not the rows in the list widget.
    size_t ProfileCount()
    {
        std::vector<ProfileRecord> all;
        mGame->GetPref().ReadAllProfiles(all);
        return all.size();
    }

    std::wstring Var(const std::string& name) { return mGame->GetTextVars()->Get(name); }

    Pyxo::WidgetManager* mManager = nullptr;
    TMBoard_MainMenu* mMenu = nullptr;
    TMBoard_Help* mHelp = nullptr;
    TestFont mFont;
    std::unique_ptr<Watchdog> mWatchdog;
};

// The expected geometry of one turn frame: both page rects, the right page's horizontal shift, the
// leaf's x, and the leaf's alpha.
struct Frame {
    Pyxo::Rect left;
    Pyxo::Rect right;
    int rightOffsetX;
    int flipX;
    float alpha;
};

ILVANE_THREADED_SUITE(TMBoard_MainMenuTest);

// Each Update advances the turn by mUpdateInterval milliseconds: 0 gives the first frame, 350
// gives the half-way frame, and another 350 reaches 700, the end. At the half-way point going
// forward, each page is 183 wide (half of 366) and the leaf has moved from x 659 to 476, 183 to
// the left.
TEST_F(TMBoard_MainMenuTest, APageTurnLastsSevenTenthsOfASecondAndEndsOnItsTargetAlone)
{
    const struct {
        const char* name;
        bool backwards;
        BookTarget target;
        Frame start;
        Frame half;
    } cases[] = {
        {"forward to the career book",
         false,
         BookTarget::Career,
         {{732, 0, 0, 565}, {732, 0, 0, 565}, -366, 659, 0.0f},
         {{366, 0, 183, 565}, {549, 0, 183, 565}, -183, 476, 1.0f}},
        {"backwards to the main menu",
         true,
         BookTarget::MainMenu,
         {{0, 0, 0, 565}, {0, 0, 0, 565}, -366, -73, 0.0f},
         {{0, 0, 183, 565}, {183, 0, 183, 565}, -183, 110, 1.0f}},
    };
    TMCandyWidget* page = mCareer->FindChild("career_dlg");
    ASSERT_NE(page, nullptr);
    TMCandyWidget* left = page->FindChild("left_page");
    TMCandyWidget* right = page->FindChild("right_page");
    TMCandyWidget* flip = mCareer->FindChild("f_pages");
    TMCandyWidget* cover = mCareer->FindChild("f_cover");
    TMCandyWidget* reset = mCareer->FindChild("reset_button"); // laid over the spread by its screen
    ASSERT_NE(reset, nullptr);
    // What stands on the turning page: its words and its buttons.
    TMCandyWidget* words = right->FindChild("brief_debrief");
    TMCandyWidget* button = left->FindChild("back_button");
    ASSERT_TRUE(words && button);
    // Checks the flag modifier rather than mVisible: during a turn the content keeps its
    // visibility but is not drawn.
    const auto drawn = [](const TMCandyWidget* widget) {
        return (widget->mWidgetFlagsMod.Apply(Pyxo::WidgetFlags::Draw) & Pyxo::WidgetFlags::Draw) != 0;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The turn starts from the screen currently showing: the menu going forward, the career
        // book going backwards.
        mMenu->SetVisible(!c.backwards);
        mCareer->SetVisible(c.backwards);
        mMenu->TurnPage(page, c.backwards, c.target);
        EXPECT_TRUE(mMenu->IsTurning());
        // TurnPage alone changes nothing on screen; the first Update shows the page.
        EXPECT_FALSE(page->mVisible) << "hidden until the first frame";

        for (const auto& [interval, frame] : {std::pair{0, c.start}, std::pair{350, c.half}}) {
            SCOPED_TRACE(interval);
            mGame->mUpdateInterval = interval;
            mMenu->Update();
            EXPECT_TRUE(page->mVisible);
            EXPECT_TRUE(cover->mVisible);
            EXPECT_EQ(left->GetRect(), frame.left);
            EXPECT_EQ(right->GetRect(), frame.right);
            EXPECT_EQ(right->mShiftX, frame.rightOffsetX);
            EXPECT_TRUE(flip->mVisible);
            EXPECT_EQ(flip->mX, frame.flipX);
            EXPECT_EQ(flip->mY, 35);
            EXPECT_NEAR(flip->mAlpha, frame.alpha, 1e-4);
            EXPECT_FALSE(reset->mVisible) << "it would stand on the bare book beside the turning page";
            EXPECT_FALSE(drawn(words) || drawn(button)) << "the leaf and the page it uncovers show paper alone";
        }
        // The visibility is changed during the turn, and the landing must keep whatever the screen
        // set, whether shown or hidden.
        button->SetVisible(c.backwards); // the screen changes its page during the turn

        // The interval is still 350, so this step reaches 700 ms and lands the turn.
        mMenu->Update(); // 0.7 s
        EXPECT_FALSE(mMenu->IsTurning());
        EXPECT_EQ(left->GetRect(), Pyxo::Rect(0, 0, 366, 565));
        EXPECT_EQ(right->GetRect(), Pyxo::Rect(366, 0, 366, 565));
        EXPECT_EQ(right->mShiftX, 0);
        EXPECT_FALSE(flip->mVisible);
        EXPECT_FALSE(cover->mVisible);
        EXPECT_TRUE(reset->mVisible);
        EXPECT_TRUE(drawn(words) && drawn(button)) << "the page's content comes with the landing";
        EXPECT_EQ(button->mVisible, c.backwards) << "as its screen left it";
        EXPECT_EQ(mMenu->mVisible, c.target == BookTarget::MainMenu);
        EXPECT_EQ(mCareer->mVisible, c.target == BookTarget::Career);
        EXPECT_FALSE(mHelp->mVisible);
        EXPECT_EQ(mMenu->GetTargetScreen(), BookTarget::None);
    }
    // Put back to 10, the value the other cases also restore after changing it.
    mGame->mUpdateInterval = 10;
}

// With no profile, the name card is modal: Escape, the tabs and the career button do nothing, and
// only a name with a letter in it makes a profile.
TEST_F(TMBoard_MainMenuTest, TheFirstStartAsksForANameAndEnterMakesTheProfile)
{
    EmptyPlayerFile();
    mMenu->Show();
    ASSERT_TRUE(mMenu->mNameDialog->mVisible);
    EXPECT_TRUE(mMenu->mCancelButton->mDisabled);
    EXPECT_TRUE(mMenu->mProfileOpen->mDisabled);
    EXPECT_TRUE(mMenu->mProfileClose->mDisabled);

    Press(Platform::VK_ESCAPE);
    EXPECT_TRUE(mMenu->mNameDialog->mVisible) << "no way out without a profile";
    // The text variable keeps "unknown" until a profile exists.
    EXPECT_EQ(Var("profile_name"), L"unknown") << "the welcome behind the card names no one";

    // The card takes every click: "career" beside it does nothing, so no day is played without a profile.
    const Pyxo::Point career = mMenu->mCareerButton->GetAbsPos();
    // Real mouse events go through the manager, so the card's capture of every click is what is
    // tested, not OnControl.
    mManager->MouseMove(career.mX + 5, career.mY + 5);
    mManager->MouseDown(career.mX + 5, career.mY + 5, 1);
    mManager->MouseUp(career.mX + 5, career.mY + 5, 1);
    EXPECT_FALSE(mMenu->IsTurning());
    EXPECT_FALSE(mCareer->mVisible);

    // Nothing, and blanks only, are refused: no profile, and the spread stays closed.
    for (const std::wstring& typed : {std::wstring(), std::wstring(L"   ")}) {
        mMenu->mNameEdit->SetText(L"", false);
        Type(typed);
        Press(Platform::VK_RETURN);
        EXPECT_FALSE(mGame->GetPref().IsProfileLoaded());
        EXPECT_TRUE(mMenu->mNameDialog->mVisible);
        EXPECT_TRUE(mMenu->mProfileOpen->mDisabled);
        EXPECT_TRUE(mMenu->mProfileClose->mDisabled);
    }

    mMenu->mNameEdit->SetText(L"", false);
    // The spaces around the name are trimmed, so the stored name is "Anna".
    Type(L" Anna ");
    Press(Platform::VK_RETURN);
    ASSERT_TRUE(mGame->GetPref().IsProfileLoaded());
    EXPECT_EQ(mGame->GetPref().GetProfile()->Name(), L"Anna");
    // 6152 bytes, the same file size the next case writes by hand.
    EXPECT_EQ(fs::file_size(PrefPath()), 6152u);
    EXPECT_FALSE(mMenu->mNameDialog->mVisible);
    EXPECT_FALSE(mMenu->mProfileOpen->mDisabled);
    EXPECT_TRUE(mMenu->mMainSpread->mVisible);
    // The new profile is the only entry in the list, and it is both checked and selected.
    ASSERT_EQ(mMenu->mList->GetItems(), std::vector<std::wstring>{L"Anna"});
    EXPECT_EQ(mMenu->mList->GetCheckedItem(), 0);
    EXPECT_EQ(mMenu->mList->GetSelection(), 0);
    EXPECT_EQ(Var("profile_name"), L"Anna");

    // The dialog is closed now: neither a letter nor Enter makes another profile.
    Type(L"B");
    Press(Platform::VK_RETURN);
    Press('B');
    EXPECT_EQ(ProfileCount(), 1u);
}

TEST_F(TMBoard_MainMenuTest, APlayerFileOfAnotherVersionGivesTheFirstStartAndIsKept)
{
    // A file of the expected size, all zeros except the version byte, which is set to 99.
    std::vector<uint8_t> bytes(6152, 0);
    bytes[16] = 99; // the version after the signature
    WriteBytes(PrefPath(), bytes);
    // Load still succeeds, but the menu then opens the first-start card with no way to cancel, and
    // a copy is left under the ".bad" suffix.
    ASSERT_TRUE(mGame->GetPref().Load());
    mMenu->Show();
    EXPECT_TRUE(mMenu->mNameDialog->mVisible);
    EXPECT_TRUE(mMenu->mCancelButton->mDisabled);
    EXPECT_TRUE(fs::exists(PrefPath().string() + ".bad"));
}

TEST_F(TMBoard_MainMenuTest, TheProfileSpreadMakesSelectsAndKeepsLongAndForeignNames)
{
    mMenu->Show();
    EXPECT_FALSE(mMenu->mNameDialog->mVisible) << "a profile exists: the main spread";
    // One profile already exists, so the main spread opens; the open tab swaps for the close tab.
    Click(mMenu->mProfileOpen);
    EXPECT_TRUE(mMenu->mProfileClose->mVisible);
    EXPECT_FALSE(mMenu->mProfileOpen->mVisible);
    EXPECT_TRUE(mMenu->mDeleteButton->mDisabled) << "a single profile cannot be deleted";

    Click(mMenu->mCreateButton);
    ASSERT_TRUE(mMenu->mNameDialog->mVisible);
    EXPECT_FALSE(mMenu->mCancelButton->mDisabled);
    // Only the first 15 letters are kept.
    Type(L"Abcdefghijklmnopqrst"); // 20 letters
    Press(Platform::VK_RETURN);
    EXPECT_EQ(mGame->GetPref().GetProfile()->Name(), L"Abcdefghijklmno");

    Click(mMenu->mCreateButton);
    Type(L"Анна Éva");
    // Pressing the card's create button does the same as Enter.
    Click(mMenu->mNameCreateButton);
    EXPECT_EQ(mGame->GetPref().GetProfile()->Name(), L"Анна Éva");
    EXPECT_EQ(Var("profile_name"), L"Анна Éva");
    // The list keeps the order of creation, and the check marks the newest entry, index 2, as the
    // current profile.
    EXPECT_EQ(mMenu->mList->GetItems(), (std::vector<std::wstring>{L"Tester", L"Abcdefghijklmno", L"Анна Éva"}));
    EXPECT_EQ(mMenu->mList->GetCheckedItem(), 2);
    EXPECT_FALSE(mMenu->mDeleteButton->mDisabled);

    // Escape cancels a dialog that may be cancelled, and makes nothing.
    Click(mMenu->mCreateButton);
    Type(L"Zed");
    Press(Platform::VK_ESCAPE);
    EXPECT_FALSE(mMenu->mNameDialog->mVisible);
    EXPECT_EQ(ProfileCount(), 3u);

    // Back from a restart, the foreign name is still there.
    TMPref reread(nullptr);
    ASSERT_TRUE(reread.Load());
    std::vector<ProfileRecord> stored;
    reread.ReadAllProfiles(stored);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[2].Name(), L"Анна Éva");

    // Choosing entry 0 makes Tester current again and starts a turn back to the main spread; the
    // career day reads -1 afterwards.
    mMenu->mList->SetSelection(0);
    mCareer->ResetSelectedDay();
    Click(mMenu->mSelectButton);
    EXPECT_EQ(mGame->GetPref().GetProfile()->Name(), L"Tester");
    EXPECT_EQ(Var("profile_name"), L"Tester");
    EXPECT_EQ(mMenu->mList->GetCheckedItem(), 0);
    EXPECT_EQ(mCareer->GetSelectedDay(), -1);
    EXPECT_TRUE(mMenu->IsTurning());

    // The main spread turns in over the profile spread and stays in front of it.
    mGame->mUpdateInterval = 700;
    mMenu->Update();
    mGame->mUpdateInterval = 10;
    ASSERT_FALSE(mMenu->IsTurning());
    // Gives a child's position in the menu's widget order; the main spread sitting later than the
    // profile spread is what the case's comment calls staying in front.
    const auto place = [this](const char* name) {
        const auto& order = mMenu->mWidgets;
        return std::distance(order.begin(), std::find(order.begin(), order.end(), mMenu->FindChild(name)));
    };
    EXPECT_GT(place("main_menu_dlg"), place("select_profile"));
}

// Two profiles make delete possible. The yes answer is posted before the click, because the
// question box's own loop runs inside Click and takes the posted click.
TEST_F(TMBoard_MainMenuTest, DeletingAnsweredYesLeavesTheLastProfileUndeletable)
{
    mMenu->Show();
    Click(mMenu->mProfileOpen);
    Click(mMenu->mCreateButton);
    Type(L"Boris");
    Press(Platform::VK_RETURN);
    ASSERT_EQ(ProfileCount(), 2u);
    EXPECT_FALSE(mMenu->mDeleteButton->mDisabled);

    // Day 1 is loaded for Boris, so the -1 after the deletion shows the career book was refilled
    // for Tester.
    mCareer->LoadFromProfile();
    ASSERT_EQ(mCareer->GetSelectedDay(), 1);
    // The player answers the question box with a click on its yes button.
    PostClick(300, 370);
    Click(mMenu->mDeleteButton);
    EXPECT_EQ(Var("delete_name"), L"Boris") << "the question named the chosen player";
    EXPECT_EQ(ProfileCount(), 1u);
    EXPECT_EQ(mMenu->mList->GetItems(), std::vector<std::wstring>{L"Tester"});
    EXPECT_EQ(Var("profile_name"), L"Tester");
    EXPECT_TRUE(mMenu->mDeleteButton->mDisabled);
    EXPECT_EQ(mCareer->GetSelectedDay(), -1) << "the current profile went: the book refills";

    // No click is posted this time, so the only way the count can stay at 1 is that no question is
    // asked.
    Click(mMenu->mDeleteButton); // refused with one profile, no question asked
    EXPECT_EQ(ProfileCount(), 1u);
}

TEST_F(TMBoard_MainMenuTest, HelpOpensOnItsFirstPageWithTheOthersHidden)
{
    // A page left visible beforehand must be hidden when help opens.
    mHelp->FindChild("page_2")->SetVisible(true);
    mMenu->Show();
    Click(mMenu->mHelpButton);
    EXPECT_TRUE(mHelp->mVisible);
    EXPECT_EQ(mHelp->GetPageIndex(), 0);
    EXPECT_FALSE(mHelp->FindChild("page_2")->mVisible) << "a page left open last time is hidden";
    EXPECT_TRUE(mHelp->FindChild("cover")->mVisible);
}

} // namespace
