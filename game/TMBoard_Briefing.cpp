/*
 * Shows the start-of-level card over the board. The constructor loads the "briefing_dialog"
 * description and logs any controls that did not bind. AddChild binds the start button and three
 * text fields as they are added. On each show, OnShow fills texts, text variables and the picture
 * from the board's rules, then pauses the level. mHoldsPause links OnShow and OnHide, so the card
 * holds at most one pause and resumes only a pause it took. Activate and Deactivate make the card
 * modal and focused, then return the focus to the board; the start button only calls Hide.
 */
#include "game/TMBoard_Briefing.h"

#include "engine/EngineLog.h"
#include "engine/TMEngine.h"
#include "engine/TMLocTable.h"
#include "engine/TMText.h"
#include "engine/TextVars.h"
#include "engine/TextureTable.h"
#include "game/CafeRules.h"
#include "game/CareerCalendar.h"
#include "game/ScreenControls.h"
#include "platform/window/VirtualKeys.h"
#include "shell/WidgetManager.h"

#include <cstdio>

namespace {

std::wstring Localised(const std::string& id)
{
    return TMEngine::GetLocText(id);
}

/// The localised text of the number; the number itself where the localisation has none, so that the HUD's
/// cafe and day never go blank.
std::wstring NumberText(int number)
{
    // The decimal string is the lookup key: 3 looks up "3", and an empty result falls back to
    // L"3".
    std::wstring text = Localised(std::to_string(number));
    return text.empty() ? std::to_wstring(number) : text;
}

/// The texture id of the level's own day picture.
void PictureName(int level, bool survival, char (&name)[32])
{
    // Zero-padded to two digits: level 7 gives "briefing_07", or "ebriefing_07" in survival;
    // snprintf truncates to the 32-byte buffer rather than overrunning it.
    std::snprintf(name, sizeof name, survival ? "ebriefing_%02d" : "briefing_%02d", level);
}

} // namespace

TMBoard_Briefing::TMBoard_Briefing(TMCandyWidget* board, CafeRules& rules, Pyxo::PyxoAppBase* app, pugi::xml_node root)
    : TMDialog(nullptr, app), mBoard(board), mRules(rules)
{
    LoadByName(root, "briefing_dialog");
    // Checked after loading, so members bound while the children were added count as present; each
    // one still null gets its own line.
    ScreenControls::LogMissing("briefing_dialog",
                               {
                                   {"start", mStartButton},
                                   {"goal_text", mGoalText},
                                   {"expert_text", mExpertText},
                                   {"settings_text", mSettingsText},
                               },
                               ScreenControls::MissingLines::PerControl);
}

TMBoard_Briefing::~TMBoard_Briefing() = default;

void TMBoard_Briefing::AddChild(const std::string& name, TMCandyWidget* child)
{
    // A text field whose widget is not a TMText stays null after the cast, and Fill then skips it.
    if (name == "start")
        mStartButton = child;
    else if (name == "goal_text")
        mGoalText = dynamic_cast<TMText*>(child);
    else if (name == "expert_text")
        mExpertText = dynamic_cast<TMText*>(child);
    else if (name == "settings_text")
        mSettingsText = dynamic_cast<TMText*>(child);
    // Every child, bound or not, is still added the usual way.
    TMCandyWidget::AddChild(name, child);
}

void TMBoard_Briefing::OnShow()
{
    TMDialog::OnShow();
    // Fill runs on every show, so the card always reflects the level the rules hold at that
    // moment.
    Fill(mRules);
    // One pause at most: a second Show of the open card must not leave the level paused after it closes.
    if (!mHoldsPause) {
        mRules.PauseLevel();
        mHoldsPause = true;
    }
}

void TMBoard_Briefing::OnHide()
{
    TMDialog::OnHide();
    // Hiding a closed card resumes nothing: the pause it would undo belongs to another screen.
    if (mHoldsPause)
        mRules.ResumeLevel();
    mHoldsPause = false;
}

TextureHandle TMBoard_Briefing::PictureFor(int level, bool survival)
{
    TMEngine* engine = TMEngine::GetEngine();
    // Without an engine or its texture table the result is an empty handle.
    TextureTable* table = engine ? engine->GetTextureTable() : nullptr;
    if (!table)
        return {};
    char name[32];
    PictureName(level, survival, name);
    TextureHandle texture = table->Find(name);
    // A level without its own picture falls back to "briefing_00"; if that is absent too, the
    // handle found is returned as it is.
    if (!texture.GetRecord())
        texture = table->Find("briefing_00");
    return texture;
}

void TMBoard_Briefing::Fill(const CafeRules& rules)
{
    const int level = rules.GetLevel();
    const bool survival = rules.IsSurvival();
    TMCandyWidget* picture = FindChild("picture");

    char pictureName[32];
    char introKey[32];
    PictureName(level, survival, pictureName);
    // Same padding as the picture: career level 12 gives "breif_text_l12".
    std::snprintf(introKey, sizeof introKey, survival ? "ebreif_text_l%02d" : "breif_text_l%02d", level);
    const char* goalKey = survival ? "mn04_endless_goal" : "mn04_goal";
    const char* expertKey = survival ? "mn04_endless_expert" : "mn04_expert";
    const char* settingsKey = survival ? "mn04_endless_ready" : "mn04_ready";
    // A survival cafe has no career day: its card is headed with the cafe's own title.
    char titleKey[32] = "mn04_title";
    // Survival level 3 gives "mn04_endless_title_l03"; career keeps "mn04_title".
    if (survival)
        std::snprintf(titleKey, sizeof titleKey, "mn04_endless_title_l%02d", level);

    if (mGoalText)
        mGoalText->SetText(Localised(goalKey));
    if (mExpertText)
        mExpertText->SetText(Localised(expertKey));
    if (mSettingsText)
        mSettingsText->SetText(Localised(settingsKey));
    if (auto* title = dynamic_cast<TMText*>(FindChild("title")))
        title->SetText(Localised(titleKey));

    TMEngine* engine = TMEngine::GetEngine();
    TextVars* vars = engine ? engine->GetTextVars() : nullptr;
    // The intro goes into the "level_briefing" text variable rather than into a child, so any text
    // that refers to that variable shows it.
    if (vars)
        vars->Set("level_briefing", Localised(introKey));

    // The name is recorded even when no "picture" child exists or no texture is found.
    mPictureName = pictureName;
    if (engine && engine->GetTextureTable()) {
        if (auto* pictureText = dynamic_cast<TMText*>(picture))
            pictureText->SetTextureAll(PictureFor(level, survival));
    }

    // Career: the cafe and its day of the level. Survival: the cafe is the level and the day is the stage reached.
    int cafe = 0;
    int day = 0;
    // Survival level 2 at stage 5 gives cafe 2, day 5; career asks the calendar for both numbers.
    if (survival) {
        cafe = level;
        day = rules.GetStage();
    } else {
        cafe = CareerCalendar::CafeOfLevel(level);
        day = CareerCalendar::DayOfLevel(level);
    }
    if (vars) {
        const std::wstring cafeText = NumberText(cafe);
        const std::wstring dayText = NumberText(day);
        // Each value is published under two variable names, so texts using either name show it.
        vars->Set("currentcafe", cafeText);
        vars->Set("cafe", cafeText);
        vars->Set("currentday", dayText);
        vars->Set("day", dayText);
    }
}

void TMBoard_Briefing::Activate()
{
    TMDialog::Activate();
    if (mParent)
        mParent->BringToFront(this);
    // mModalRegistered keeps a repeated Activate from pushing the card a second time, and
    // Deactivate from popping it when it was never pushed.
    if (!mModalRegistered)
        PushModal();
    if (mWidgetManager)
        mWidgetManager->SetFocus(this);
}

void TMBoard_Briefing::Deactivate()
{
    TMDialog::Deactivate();
    if (mParent)
        mParent->BringToBack(this);
    if (mModalRegistered)
        PopModal();
    // The focus goes back only when the board itself is attached to a widget manager.
    if (mWidgetManager && mBoard && mBoard->mWidgetManager)
        mWidgetManager->SetFocus(mBoard);
}

void TMBoard_Briefing::KeyUp(int key)
{
    TMDialog::KeyUp(key);
    // The mBoard != this check stops the card from handing the key to itself.
    if (key == static_cast<int>(Platform::VK_ESCAPE) && mBoard && mBoard != this)
        mBoard->KeyUp(key);
}

void TMBoard_Briefing::OnControl(intptr_t controlId)
{
    // Control ids are widget addresses; with no start button bound, nothing matches.
    if (mStartButton && controlId == reinterpret_cast<intptr_t>(mStartButton))
        Hide();
}
