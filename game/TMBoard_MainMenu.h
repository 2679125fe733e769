#pragma once

#include "engine/TMDialog.h"
#include "game/GameScreens.h"
#include "game/TMPref.h"

#include <pugixml.hpp>

#include <string>
#include <utility>
#include <vector>

class TMEditWidget;
class TMList;

/// The title screen: profiles, and the book whose pages lead to the other screens. A screen of the game, built from the
/// interface description; created hidden on the resource-loading thread and owned by the widget manager once
/// added. Main thread afterwards. It also turns the book's pages for the screens shown in it: the turn ends with
/// exactly the target screen visible.
class TMBoard_MainMenu : public TMDialog {
public:
    // The book: one page, a spread of two, and how long a turn lasts.
    static constexpr int kPageWidth = 366;
    static constexpr int kPageHeight = 565;
    static constexpr int kSpreadWidth = 732;
    static constexpr float kTurnSeconds = 0.7f;

    TMBoard_MainMenu(Pyxo::PyxoAppBase* app, pugi::xml_node root);
    ~TMBoard_MainMenu() override;

    void Update() override;
    /// Due on every update while a page turns.
    [[nodiscard]] uint32_t QuietUpdates() override;
    [[nodiscard]] const std::type_info& QuietClass() const override { return typeid(TMBoard_MainMenu); }
    [[nodiscard]] const std::type_info& KeepsToItselfClass() const override { return typeid(TMBoard_MainMenu); }
    /// Enter while the name dialog is open makes the profile; Escape closes the dialog when it may be cancelled.
    void KeyDown(int key) override;
    void OnShow() override;
    void Activate() override;
    void Deactivate() override;
    void AddChild(const std::string& name, TMCandyWidget* child) override;
    void OnControl(intptr_t controlId) override;

    /// Turns to the page (the main spread when null, which also ends on the main menu) and shows the target
    /// screen when the turn ends.
    void TurnPage(TMCandyWidget* page, bool backwards, BookTarget target);
    void ShowMainPage();
    void ShowCreateProfile(bool cancelDisabled);
    void RefreshProfiles();
    void OpenProfiles();

    [[nodiscard]] bool IsTurning() const { return mTurning; }
    [[nodiscard]] BookTarget GetTargetScreen() const { return mTargetScreen; }
    [[nodiscard]] const std::vector<ProfileRecord>& GetProfiles() const { return mProfiles; }

    // Borrowed controls of the binding table; null when the content lacks them.
    TMCandyWidget* mMainSpread = nullptr;
    TMCandyWidget* mCareerButton = nullptr;
    TMCandyWidget* mSurvivalButton = nullptr;
    TMCandyWidget* mScoresButton = nullptr;
    TMCandyWidget* mSettingsButton = nullptr;
    TMCandyWidget* mHelpButton = nullptr;
    TMCandyWidget* mQuitButton = nullptr;
    TMCandyWidget* mGirlPhoto = nullptr;
    TMCandyWidget* mProfileOpen = nullptr;
    TMCandyWidget* mProfileClose = nullptr;
    TMDialog* mProfileSpread = nullptr;
    TMCandyWidget* mCreateButton = nullptr;
    TMCandyWidget* mSelectButton = nullptr;
    TMCandyWidget* mDeleteButton = nullptr;
    TMList* mList = nullptr;
    TMCandyWidget* mPages = nullptr;
    TMCandyWidget* mGirlFront = nullptr;
    TMCandyWidget* mNameDialog = nullptr;
    TMCandyWidget* mCancelButton = nullptr;
    TMCandyWidget* mNameCreateButton = nullptr;
    TMEditWidget* mNameEdit = nullptr;

protected:
    /// Its page turn is started by calls that do not wake a parked subtree: never parked.
    [[nodiscard]] bool UpdatesOnlyCount(bool /*isRoot*/) override { return false; }
    /// Hidden, it still turns the book's pages on the screen it turns to: while a page turns, its updates are seen.
    [[nodiscard]] bool UpdatesKeepToItself() override { return !mTurning && TMDialog::UpdatesKeepToItself(); }

private:
    /// Makes a profile of the typed name, blanks at either end dropped; false, with the dialog left open, for a
    /// name that is empty then.
    bool CreateProfileStep();
    void EnableProfileButtons();
    /// The turn's frame: page rectangles, the right page's offset and the flip sprite at time t.
    void LayoutTurn(float t);
    void EndTurn();
    /// What stands on the turning page's two halves (words, pictures, buttons) is not drawn until the turn lands:
    /// the leaf and the part of the page it uncovers show their paper alone.
    void HoldPageContent(TMCandyWidget* page);
    /// Draws again what HoldPageContent held back.
    void ReleasePageContent();

    std::vector<ProfileRecord> mProfiles;
    bool mTurning = false;
    bool mBackwards = false;
    TMCandyWidget* mTurningPage = nullptr;
    std::vector<Pyxo::Widget*> mOverSpread;    // what the page's screen lays over it, in front again when the turn ends
    std::vector<Pyxo::Widget*> mHiddenForTurn; // of those, the ones shown again when the turn ends
    std::vector<std::pair<Pyxo::Widget*, Pyxo::Widget*>> mHeldForTurn; // (half page, its child) not drawn meanwhile
    BookTarget mTargetScreen = BookTarget::None;
    float mTurnTime = 0.0f;
};
