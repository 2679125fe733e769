/*
 * The pause menu shown over a running level. Showing it pauses the level through the cafe rules
 * and takes focus. Hiding it gives focus back to the board and resumes only a pause it took
 * itself. Its buttons are found inside the dialog's "right_page" as children are added. Restart
 * and quit ask a yes/no question and act only on answer 1, settings and help open other screens,
 * and Escape hides the menu.
 */
#include "game/TMBoard_EscapeMenu.h"

#include "engine/TMButton.h"
#include "game/CafeRules.h"
#include "game/ConfirmDialogs.h"
#include "game/GameScreens.h"
#include "game/ScreenControls.h"
#include "platform/window/VirtualKeys.h"
#include "shell/WidgetManager.h"

TMBoard_EscapeMenu::TMBoard_EscapeMenu(TMCandyWidget* board, CafeRules& rules, Pyxo::PyxoAppBase* app,
                                       pugi::xml_node root)
    : TMDialog(nullptr, app), mBoard(board), mRules(rules)
{
    LoadByName(root, "escape_menu");
    // The log runs after loading, so it names each of these controls that stayed null.
    ScreenControls::LogMissing("escape_menu", {{"escape_dlg", mDialog},
                                               {"restart", mRestartButton},
                                               {"resume", mResumeButton},
                                               {"settings", mSettingsButton},
                                               {"help", mHelpButton},
                                               {"quit", mQuitButton}});
}

TMBoard_EscapeMenu::~TMBoard_EscapeMenu() = default;

void TMBoard_EscapeMenu::AddChild(const std::string& name, TMCandyWidget* child)
{
    TMDialog::AddChild(name, child);
    // Only the "escape_dlg" child carries the buttons; any other child, or a null one, leaves the
    // bindings as they are.
    if (name != "escape_dlg" || !child)
        return;
    mDialog = child;
    TMCandyWidget* page = child->FindChild("right_page");
    if (!page)
        return;
    // The cast leaves a field null when the found child is not a TMButton, so a control of the
    // wrong kind counts as missing.
    mRestartButton = dynamic_cast<TMButton*>(page->FindChild("restart"));
    mResumeButton = dynamic_cast<TMButton*>(page->FindChild("resume"));
    mSettingsButton = dynamic_cast<TMButton*>(page->FindChild("settings"));
    mHelpButton = dynamic_cast<TMButton*>(page->FindChild("help"));
    mQuitButton = dynamic_cast<TMButton*>(page->FindChild("quit"));
}

void TMBoard_EscapeMenu::OnShow()
{
    // A second Show of the open menu must not pause again: one Hide ends the menu's pause.
    if (!mHoldsPause) {
        mRules.PauseLevel();
        mHoldsPause = true;
    }
    ScreenControls::PlaySound("window_open");
    if (mApp && mApp->mWidgetManager)
        mApp->mWidgetManager->SetFocus(this);
}

void TMBoard_EscapeMenu::OnHide()
{
    // With a null board the focus is left where it is.
    if (mApp && mApp->mWidgetManager && mBoard)
        mApp->mWidgetManager->SetFocus(mBoard);
    // A surplus Resume would end a pause another screen holds.
    if (mHoldsPause)
        mRules.ResumeLevel();
    mHoldsPause = false;
}

void TMBoard_EscapeMenu::Activate()
{
    TMDialog::Activate();
    ScreenControls::BringForward(this);
}

void TMBoard_EscapeMenu::KeyUp(int key)
{
    // Only Escape, on key release, closes the menu; other keys are ignored.
    if (key == static_cast<int>(Platform::VK_ESCAPE))
        Hide();
}

void TMBoard_EscapeMenu::OnControl(intptr_t controlId)
{
    // The control id is the address of the widget that sent it; a null id does nothing.
    const auto* control = reinterpret_cast<const TMCandyWidget*>(controlId);
    GameScreens* screens = Screens();
    if (!control)
        return;
    if (control == mRestartButton) {
        if (ShowConfirmDialog2("restlvl") != 1)
            return;
        // Hiding first ends the menu's pause before the level restarts.
        Hide();
        mRules.RestartLevel();
    } else if (control == mResumeButton) {
        Hide();
    } else if (control == mSettingsButton) {
        if (screens)
            screens->ShowScreen(ScreenId::Options);
    } else if (control == mHelpButton) {
        // The menu and the help book slide together.
        SendEffectMessage("onshiftright");
        if (TMCandyWidget* help = screens ? screens->FindScreen(ScreenId::Help) : nullptr) {
            help->Show();
            help->SendEffectMessage("onshiftright");
        }
    } else if (control == mQuitButton) {
        if (ShowConfirmDialog2("exitmenu") != 1)
            return;
        // Hiding first ends the menu's pause before the level is left.
        Hide();
        mRules.LeaveLevel();
    }
}
