/*
 * Drives the survival page of the menu book. When the "survival_dlg" spread arrives, AddChild
 * finds its controls and keeps each description's own text. Refresh sets which cafe's photo, head,
 * text and description show, and which cafes can be chosen, from the profile's furthest level.
 * OnControl picks a cafe, turns the book back on cancel, or hides the page and starts the chosen
 * cafe. mRefusedCafe makes one description show the refusal text until any choice clears it.
 */
#include "game/TMBoard_Survival.h"

#include "engine/EngineLog.h"
#include "engine/TMButton.h"
#include "engine/TMText.h"
#include "game/GameScreens.h"
#include "game/ScreenControls.h"
#include "game/TMPref.h"

#include <string>
#include <utility>
#include <vector>

using ScreenControls::SetEnabled;
using ScreenControls::SetShown;

TMBoard_Survival::TMBoard_Survival(Pyxo::PyxoAppBase* app, pugi::xml_node root) : TMDialog(nullptr, app)
{
    LoadByName(root, "survival_menu");
    // The table is built after loading, so it holds the pointers that AddChild filled. Each cafe
    // adds six names, from "cafe1_button" to "cafe1_small_photo" for the first.
    std::vector<std::pair<std::string, const void*>> table = {
        {"survival_dlg", mDialog}, {"cancel_button", mCancelButton}, {"play_button", mPlayButton}};
    for (int i = 0; i < kCafeCount; ++i) {
        const std::string cafe = "cafe" + std::to_string(i + 1);
        table.insert(table.end(), {{cafe + "_button", mCafeButtons[i]},
                                   {cafe + "_text", mTexts[i]},
                                   {cafe + "_head", mHeads[i]},
                                   {cafe + "_desc", mDescriptions[i]},
                                   {cafe + "_photo", mPhotos[i]},
                                   {cafe + "_small_photo", mSmallPhotos[i]}});
    }
    ScreenControls::LogMissing("survival_menu", table);
}

TMBoard_Survival::~TMBoard_Survival() = default;

void TMBoard_Survival::AddChild(const std::string& name, TMCandyWidget* child)
{
    TMDialog::AddChild(name, child);
    if (name != "survival_dlg" || !child)
        return;
    mDialog = child;
    // The buttons are the spread's own children; what they choose between stands on its two pages.
    TMCandyWidget* pages[] = {child->FindChild("right_page"), child->FindChild("left_page")};
    // Looks on the right page first, then the left. A missing page is skipped, and a name found on
    // neither gives null.
    auto onPage = [&pages](const std::string& control) -> TMCandyWidget* {
        for (TMCandyWidget* page : pages) {
            if (TMCandyWidget* found = page ? page->FindChild(control) : nullptr)
                return found;
        }
        return nullptr;
    };
    mCancelButton = dynamic_cast<TMButton*>(child->FindChild("cancel_button"));
    mPlayButton = dynamic_cast<TMButton*>(child->FindChild("play_button"));
    for (int i = 0; i < kCafeCount; ++i) {
        const std::string cafe = "cafe" + std::to_string(i + 1);
        mCafeButtons[i] = child->FindChild(cafe + "_button");
        mTexts[i] = onPage(cafe + "_text");
        mHeads[i] = onPage(cafe + "_head");
        mDescriptions[i] = onPage(cafe + "_desc");
        // Only a text widget's words are kept. Refresh brings them back once a refusal message is
        // no longer due.
        if (const auto* text = dynamic_cast<TMText*>(mDescriptions[i]))
            mDescriptionTexts[i] = text->GetText();
        mPhotos[i] = onPage(cafe + "_photo");
        mSmallPhotos[i] = onPage(cafe + "_small_photo");
    }
}

void TMBoard_Survival::OnShow()
{
    Refresh();
    ScreenControls::PlaySound("briefing_show");
    TurnMenuBook(mDialog, false, BookTarget::Survival);
}

void TMBoard_Survival::OnControl(intptr_t controlId)
{
    const auto* control = reinterpret_cast<const TMCandyWidget*>(controlId);
    if (!control)
        return;
    if (control == mCancelButton) {
        // Leaving by cancel clears the refusal, so the next show has the normal description.
        mRefusedCafe = 0;
        TurnMenuBook(nullptr, true, BookTarget::None);
        return;
    }
    if (control == mPlayButton) {
        // The page hides before the level starts; mSelectedCafe is passed as the 1-based cafe
        // number.
        mRefusedCafe = 0;
        Hide();
        GameScreens* screens = Screens();
        if (!screens || !screens->PlaySurvivalLevel(mSelectedCafe))
            EngineLog("survival: no game board to play cafe %d on", mSelectedCafe);
        return;
    }
    for (int i = 0; i < kCafeCount; ++i) {
        if (control == mCafeButtons[i] || control == mSmallPhotos[i]) {
            mSelectedCafe = i + 1;
            mRefusedCafe = 0;
            Refresh();
            return;
        }
    }
}

void TMBoard_Survival::Refresh()
{
    // Refresh starts from the locked state. Only cafe 1's small photo is shown and enabled, only
    // cafe 1's button is enabled, and every large photo, text, head, description and cafe button
    // is hidden.
    for (int i = 0; i < kCafeCount; ++i) {
        SetShown(mSmallPhotos[i], i == 0);
        SetEnabled(mSmallPhotos[i], i == 0);
        SetShown(mPhotos[i], false);
        SetShown(mTexts[i], false);
        SetShown(mHeads[i], false);
        SetShown(mDescriptions[i], false);
        SetShown(mCafeButtons[i], false);
        SetEnabled(mCafeButtons[i], i == 0);
    }

    GameScreens* screens = Screens();
    // Without screens the profile counts as at level 1, which opens only the first cafe.
    const int furthest = screens ? screens->GetPref().GetProfile()->furthestLevel : 1;
    // Below the second cafe's first level the choice is forced to cafe 1, whatever was selected
    // before.
    if (furthest < kSecondCafeLevel) {
        mSelectedCafe = 1;
    } else {
        SetEnabled(mCafeButtons[1], true);
        SetShown(mSmallPhotos[1], true);
        SetEnabled(mSmallPhotos[1], true);
    }
    // A locked third cafe falls back to 1. Example: with furthest between the two thresholds and
    // cafe 3 selected, the selection becomes 1, while a selection of 2 stays.
    if (furthest < kThirdCafeLevel) {
        if (mSelectedCafe == 3)
            mSelectedCafe = 1;
    } else {
        SetEnabled(mCafeButtons[2], true);
        SetShown(mSmallPhotos[2], true);
        SetEnabled(mSmallPhotos[2], true);
    }
    // Anything else a caller stored falls back to the first cafe.
    if (mSelectedCafe < 1 || mSelectedCafe > kCafeCount)
        mSelectedCafe = 1;

    const int selected = mSelectedCafe - 1;
    SetShown(mPhotos[selected], true);
    SetShown(mHeads[selected], true);
    SetShown(mDescriptions[selected], true);
    SetShown(mTexts[selected], true);
    // Every cafe button except the selected one is shown, including locked ones, which stay
    // disabled.
    for (int i = 0; i < kCafeCount; ++i) {
        if (i != selected)
            SetShown(mCafeButtons[i], true);
        auto* description = dynamic_cast<TMText*>(mDescriptions[i]);
        // The refusal text replaces the selected description only while the refused cafe is still
        // selected; otherwise the content's own words return.
        const std::wstring words = i == selected && mRefusedCafe == mSelectedCafe
                                       ? ScreenControls::RefusedLevelText(mSelectedCafe, true)
                                       : mDescriptionTexts[i];
        // The text is set only when it actually differs.
        if (description && description->GetText() != words)
            description->SetText(words);
    }
}

void TMBoard_Survival::ShowRefusedCafe(int cafe)
{
    // The selection and the refusal are set before Show, so the page opens already on this cafe.
    mSelectedCafe = cafe;
    mRefusedCafe = cafe;
    Show();
}
