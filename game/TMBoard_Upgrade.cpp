/*
 * Shows the between-days upgrade offer. When shown, it asks the rules for offers, fills one tray
 * per offer, previews the first and holds one pause of the level until it closes. AddChild binds
 * the widgets while the layout loads, so trays, tray buttons and select markers share one index
 * with mOffers. A tray click reverts the current preview and applies another; the accept button
 * only hides the screen. OnHide gives back the pause and, outside survival, finishes the level;
 * with no offers the screen closes on the next Update without pausing.
 */
#include "game/TMBoard_Upgrade.h"

#include "engine/ControlDrawing.h"
#include "engine/EngineLog.h"
#include "engine/TMButton.h"
#include "engine/TMEngine.h"
#include "engine/TMLocTable.h"
#include "engine/TMText.h"
#include "engine/TMTexture.h"
#include "engine/TextureTable.h"
#include "game/CafeRules.h"
#include "game/ScreenControls.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* kTrayPrefix = "upgrade_tray";

// Warns when the layout lacks the child and returns null as is, so every user of a bound widget
// checks it before use.
TMCandyWidget* Bind(TMCandyWidget* parent, const std::string& parentName, const char* name)
{
    TMCandyWidget* child = parent->FindChild(name);
    if (!child)
        EngineContentWarning("upgrade_menu: \"%s\" has no child \"%s\"; its use is left out", parentName.c_str(), name);
    return child;
}

// Writes up to two strings into a 512-byte buffer and cuts longer results. b defaults to empty for
// formats with one placeholder. With object "x" and name "y", "mn09_char_small_%s_%s" gives
// "mn09_char_small_x_y".
std::string Format(const char* format, const std::string& a, const std::string& b = std::string())
{
    char text[512];
    std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
    return text;
}

} // namespace

TMBoard_Upgrade::TMBoard_Upgrade(CafeRules& rules, Pyxo::PyxoAppBase* app, pugi::xml_node root)
    : TMDialog(nullptr, app), mRules(rules)
{
    // Only AddChild sets mInner, so a null here after loading means the layout had no
    // "upgrade_dialog".
    LoadByName(root, "upgrade_menu");
    if (!mInner)
        EngineContentWarning("upgrade_menu: no child \"upgrade_dialog\"; the offer's picture and text are left out");
}

TMBoard_Upgrade::~TMBoard_Upgrade() = default;

void TMBoard_Upgrade::AddChild(const std::string& name, TMCandyWidget* child)
{
    if (child && name == "upgrade_dialog") {
        mInner = child;
        mAccept = Bind(child, name, "upgrade");
        mDescription = Bind(child, name, "upgrade_description");
        mPhoto = Bind(child, name, "upgrade_photo");
        mMedal = Bind(child, name, "upgrade_medal");
    } else if (child && name.rfind(kTrayPrefix, 0) == 0) {
        // Tray, button and select are pushed together, nulls included, so index i names the same
        // tray in all three lists.
        mTrays.push_back(child);
        mTrayButtons.push_back(Bind(child, name, "button"));
        mTraySelects.push_back(Bind(child, name, "select"));
    }
    TMDialog::AddChild(name, child);
}

void TMBoard_Upgrade::Update()
{
    TMDialog::Update();
    // Opened with nothing to offer: it closes as it opens.
    if (mCloseAtOnce && (mVisible || mShowing)) {
        mCloseAtOnce = false;
        Hide();
    }
}

void TMBoard_Upgrade::OnShow()
{
    // Show runs this whatever the state: an open screen is not offered again (survival would spend a pending
    // upgrade) and takes no second pause.
    if (mOpen)
        return;
    mOpen = true;
    mSelected = -1;
    mSelectedOffer = nullptr;
    if (mInner)
        mInner->Show();
    mRules.OfferUpgrades(mOffers);
    if (mOffers.size() > mTrays.size()) {
        EngineContentWarning("upgrade_menu: %zu offers and %zu trays; the rest are not offered", mOffers.size(),
                             mTrays.size());
        // Extra offers are dropped so each kept offer has a tray: six offers and four trays keep
        // the first four.
        mOffers.resize(mTrays.size());
    }
    for (size_t i = 0; i < mTrays.size(); ++i) {
        if (i >= mOffers.size()) {
            mTrays[i]->Hide();
            continue;
        }
        const UpgradeEntry& offer = *mOffers[i];
        if (TMCandyWidget* button = mTrayButtons[i]) {
            ControlDrawing::SetTexture(
                button, ScreenControls::EngineTexture(Format("mn09_char_small_%s_%s", offer.object, offer.name)));
            button->Show();
        }
        if (TMCandyWidget* select = mTraySelects[i])
            select->Hide();
        mTrays[i]->Show();
    }
    if (mOffers.empty()) {
        // No pause is taken and nothing is selected; Update hides the screen next frame, and
        // OnHide then has no pause to give back.
        mCloseAtOnce = true;
        return;
    }
    Select(0);
    mRules.PauseLevel();
    // Recorded so OnHide resumes only a pause this screen took.
    mPaused = true;
    if (mParent)
        mParent->BringToFront(this);
}

void TMBoard_Upgrade::Select(int index)
{
    if (index < 0 || index >= static_cast<int>(mOffers.size()))
        return;
    mSelected = index;
    mSelectedOffer = mOffers[size_t(index)];
    const UpgradeEntry& offer = *mSelectedOffer;
    // true applies the entry as a preview; OnControl passes false to take the old preview back
    // before another is selected.
    mRules.ApplyUpgradeEntry(*mSelectedOffer, true);
    if (mPhoto)
        ControlDrawing::SetTexture(mPhoto, ScreenControls::EngineTexture(Format("mn09_char_%s", offer.object)));
    if (auto* description = dynamic_cast<TMText*>(mDescription)) {
        TMEngine* engine = TMEngine::GetEngine();
        if (engine && engine->GetLocTable())
            description->SetText(engine->GetLocTable()->GetText(Format("mn09_desc_%s_%s", offer.name, offer.object)));
    }
    if (mMedal)
        ControlDrawing::SetTexture(mMedal, ScreenControls::EngineTexture(Format("mn09_medal_%s", offer.name)));
    if (TMCandyWidget* select = mTraySelects[size_t(index)])
        select->Show();
}

void TMBoard_Upgrade::OnControl(intptr_t controlId)
{
    const auto* control = reinterpret_cast<const TMCandyWidget*>(controlId);
    if (!control)
        return;
    if (control == mAccept) {
        // Accepting only hides: the selected preview stays applied, since the hide path reverts
        // nothing.
        Hide();
        return;
    }
    for (size_t i = 0; i < mOffers.size(); ++i) {
        if (control != mTrayButtons[i])
            continue;
        // The old preview is taken back before Select applies the new one, so one offer is applied
        // at a time; clicking the selected tray reverts and re-applies it.
        if (mSelectedOffer)
            mRules.ApplyUpgradeEntry(*mSelectedOffer, false);
        if (mSelected >= 0 && mTraySelects[size_t(mSelected)])
            mTraySelects[size_t(mSelected)]->Hide();
        Select(static_cast<int>(i));
        return;
    }
}

void TMBoard_Upgrade::OnHide()
{
    // Hide runs this whatever the state: a closed screen gives back no pause and ends no level.
    if (!mOpen)
        return;
    mOpen = false;
    mCloseAtOnce = false;
    if (mInner)
        mInner->Hide();
    for (size_t i = 0; i < mOffers.size(); ++i) {
        if (mTrayButtons[i])
            mTrayButtons[i]->Hide();
        mTrays[i]->Hide();
    }
    if (mPaused) {
        mPaused = false;
        mRules.ResumeLevel();
    }
    // Also runs when the screen closed at once with no offers, so a career level still finishes
    // then.
    if (!mRules.IsSurvival())
        mRules.FinishLevel();
}
