#pragma once

#include "engine/TMDialog.h"
#include "game/CareerCalendar.h"

#include <pugixml.hpp>

#include <array>
#include <string>

class TMButton;

/// The survival screen, a page of the menu book where the player picks one of three cafes for an endless game;
/// the second and third open with the current profile's career progress. A screen of the game, built from the
/// interface description; created hidden on the resource-loading thread and owned by the widget manager once
/// added. Main thread afterwards.
class TMBoard_Survival : public TMDialog {
public:
    [[nodiscard]] const std::type_info& QuietClass() const override { return typeid(TMBoard_Survival); }
    [[nodiscard]] const std::type_info& KeepsToItselfClass() const override { return typeid(TMBoard_Survival); }
    static constexpr int kCafeCount = CareerCalendar::kCafeCount;
    /// The furthest career levels that open the second and the third cafe: their first days.
    static constexpr int kSecondCafeLevel = CareerCalendar::FirstLevelOf(2);
    static constexpr int kThirdCafeLevel = CareerCalendar::FirstLevelOf(3);

    TMBoard_Survival(Pyxo::PyxoAppBase* app, pugi::xml_node root);
    ~TMBoard_Survival() override;

    /// "survival_dlg" is kept with its controls, found on it or on its "right_page" and "left_page".
    void AddChild(const std::string& name, TMCandyWidget* child) override;
    /// Refresh, the sound "briefing_show", and the book turns to the page.
    void OnShow() override;
    void OnControl(intptr_t controlId) override;
    /// Shows the selected cafe and offers the others the profile has opened; a locked selection falls back to
    /// the first cafe.
    void Refresh();
    /// The cafe's level could not be loaded: the page shows, open on the cafe, and says so in place of its
    /// description until a cafe is chosen or played, or the page is left.
    void ShowRefusedCafe(int cafe);

    [[nodiscard]] int GetSelectedCafe() const { return mSelectedCafe; }
    void SetSelectedCafe(int cafe) { mSelectedCafe = cafe; }
    [[nodiscard]] TMCandyWidget* GetDialog() const { return mDialog; }

    TMButton* mCancelButton = nullptr;
    TMButton* mPlayButton = nullptr;
    // One per cafe, cafe n at index n - 1.
    std::array<TMCandyWidget*, kCafeCount> mCafeButtons{};
    std::array<TMCandyWidget*, kCafeCount> mTexts{};
    std::array<TMCandyWidget*, kCafeCount> mHeads{};
    std::array<TMCandyWidget*, kCafeCount> mDescriptions{};
    std::array<TMCandyWidget*, kCafeCount> mPhotos{};
    std::array<TMCandyWidget*, kCafeCount> mSmallPhotos{};

private:
    TMCandyWidget* mDialog = nullptr;
    int mSelectedCafe = 1;
    int mRefusedCafe = 0; // the cafe whose description says it could not be loaded; 0 none
    std::array<std::wstring, kCafeCount> mDescriptionTexts{}; // the descriptions as the content gives them
};
