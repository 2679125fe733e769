/*
 * Runs the paged help screen: loading collects the arrows, the close button and every page child,
 * and each showing restarts at page 0. The arrows step mPageIndex through ShowPage, which turns
 * the menu book and leaves each arrow enabled only where a page lies beyond it. mBackwards is set
 * before every ShowPage so that the turn runs in the arrow's direction. Closing turns the book
 * either to the escape menu or to no target, and moves the focus with it.
 */
#include "game/TMBoard_Help.h"

#include "engine/TMButton.h"
#include "game/GameScreens.h"
#include "game/ScreenControls.h"
#include "shell/WidgetManager.h"

TMBoard_Help::TMBoard_Help(Pyxo::PyxoAppBase* app, pugi::xml_node root) : TMDialog(nullptr, app)
{
    LoadByName(root, "help");
    // Checked after loading, so it reports the three buttons that AddChild has left null.
    ScreenControls::LogMissing("help", {{"prev_btn", mPrevButton}, {"next_btn", mNextButton}, {"close", mCloseButton}});
}

TMBoard_Help::~TMBoard_Help() = default;

void TMBoard_Help::AddChild(const std::string& name, TMCandyWidget* child)
{
    TMDialog::AddChild(name, child);
    // Null children stop here after the base has had them, so mPages never holds a null entry and
    // HideAllPages can call through each one.
    if (!child)
        return;
    if (name == "prev_btn")
        mPrevButton = dynamic_cast<TMButton*>(child);
    else if (name == "next_btn")
        mNextButton = dynamic_cast<TMButton*>(child);
    else if (name == "close")
        mCloseButton = dynamic_cast<TMButton*>(child);
    // A match anywhere in the name counts, not just a prefix, and pages are numbered in the order
    // they arrive.
    if (name.find("page_") != std::string::npos)
        mPages.push_back(child);
}

void TMBoard_Help::OnShow()
{
    if (mApp && mApp->mWidgetManager) {
        mApp->mWidgetManager->BringToFront(this);
        mApp->mWidgetManager->SetFocus(this);
    }
    // Reset so that reopening always turns forwards, whatever the last arrow was.
    mBackwards = false;
    ShowPage(0);
    ScreenControls::PlaySound("window_open");
}

void TMBoard_Help::OnHide()
{
    if (GameScreens* screens = Screens())
        screens->FocusGameBoard();
}

void TMBoard_Help::ShowPage(int index)
{
    mPageIndex = index;
    const int count = static_cast<int>(mPages.size());
    // With three pages, index 0 enables only next, index 1 enables both, and index 2 enables only
    // prev.
    const bool onPage = index >= 0 && index < count;
    if (onPage)
        TurnMenuBook(mPages[static_cast<size_t>(index)], mBackwards, BookTarget::Help);
    for (TMButton* button : {mPrevButton, mNextButton, mCloseButton})
        ScreenControls::BringForward(button);
    // Off the pages (none at all, or an index past either end) neither arrow leads anywhere.
    ScreenControls::SetEnabled(mPrevButton, onPage && index > 0);
    ScreenControls::SetEnabled(mNextButton, onPage && index < count - 1);
}

void TMBoard_Help::OnControl(intptr_t controlId)
{
    // The id is the clicked widget's address and is only compared, never dereferenced.
    const auto* control = reinterpret_cast<const TMCandyWidget*>(controlId);
    if (!control)
        return;
    if (control == mPrevButton) {
        // The direction is set before ShowPage, which passes it on to the book turn.
        mBackwards = true;
        ShowPage(mPageIndex - 1);
    } else if (control == mNextButton) {
        mBackwards = false;
        ShowPage(mPageIndex + 1);
    } else if (control == mCloseButton) {
        GameScreens* screens = Screens();
        TMCandyWidget* menu = screens ? screens->FindScreen(ScreenId::EscapeMenu) : nullptr;
        Pyxo::WidgetManager* manager = mApp ? mApp->mWidgetManager.get() : nullptr;
        // The turn hides this screen without OnHide, and keys reach the focus even when it is hidden: the focus
        // goes where the book lands.
        if (menu && screens->IsLevelRunning()) {
            screens->TurnBookToEscapeMenu();
            SendEffectMessage("onshiftleft");
            menu->SendEffectMessage("onshiftleft");
            if (manager)
                manager->SetFocus(menu);
        } else {
            TurnMenuBook(nullptr, true, BookTarget::None);
            if (manager)
                manager->SetFocus(nullptr);
        }
    }
}

void TMBoard_Help::HideAllPages()
{
    for (TMCandyWidget* page : mPages)
        page->SetVisible(false);
}
