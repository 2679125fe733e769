/*
 * Drives the main menu screen and the page-turn animation of the menu book. TurnPage starts a turn
 * toward a page and records a BookTarget. Update then advances the turn time each frame and calls
 * LayoutTurn until kTurnSeconds, when EndTurn restores the page layout and shows only the target's
 * screen. Three lists carry state across a turn: mHeldForTurn holds children kept from drawing,
 * mOverSpread holds widgets that return above the spread, and mHiddenForTurn holds widgets hidden
 * under the turning page. The profile side reads profiles from TMPref into mProfiles and the list,
 * and creates, selects or deletes them through the name card and the profile spread.
 */
#include "game/TMBoard_MainMenu.h"

#include "engine/EngineLog.h"
#include "engine/TMEditWidget.h"
#include "engine/TMEngine.h"
#include "engine/TMList.h"
#include "engine/TMMusicPlayer.h"
#include "engine/TMText.h"
#include "engine/TextVars.h"
#include "engine/TextureTable.h"
#include "game/ConfirmDialogs.h"
#include "game/ScreenControls.h"
#include "platform/window/VirtualKeys.h"
#include "shell/WidgetManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

namespace {

using ScreenControls::ChildOf;
using ScreenControls::IdOf;
using ScreenControls::SetEnabled;
using ScreenControls::SetShown;

/// The parent a page hangs in, which holds the flip sprite and the cover.
TMCandyWidget* PageParent(TMCandyWidget* page)
{
    // Null for a null page, or when the parent is not a TMCandyWidget.
    return page ? dynamic_cast<TMCandyWidget*>(page->mParent) : nullptr;
}

/// A page of the book: its two halves turn.
bool IsSpread(Pyxo::Widget* widget)
{
    auto* candy = dynamic_cast<TMCandyWidget*>(widget);
    // Any widget with a "left_page" or "right_page" child counts as a spread; TurnPage uses this
    // to keep other spreads out of mOverSpread.
    return candy && (ChildOf(candy, "left_page") || ChildOf(candy, "right_page"));
}

void BringToFrontOf(TMCandyWidget* parent, TMCandyWidget* child)
{
    if (parent && child)
        parent->BringToFront(child);
}

/// The screen of a page of the book.
ScreenId BookScreen(BookTarget target)
{
    switch (target) {
    case BookTarget::Help:
        return ScreenId::Help;
    case BookTarget::Career:
        return ScreenId::Career;
    case BookTarget::Survival:
        return ScreenId::Survival;
    case BookTarget::Records:
        return ScreenId::HiScores;
    case BookTarget::None:
    case BookTarget::MainMenu:
        break;
    }
    // None and MainMenu both land here, so BookScreen only ever gives Help, Career, Survival,
    // HiScores or MainMenu.
    return ScreenId::MainMenu;
}

TextVars* TextVarsOfEngine()
{
    TMEngine* engine = TMEngine::GetEngine();
    return engine ? engine->GetTextVars() : nullptr;
}

std::wstring Trimmed(const std::wstring& text)
{
    // Blanks are space, tab, no-break space and ideographic space; line breaks are kept. For "
    // Ann ", first ends at 2 and last at 5, giving "Ann". An all-blank text gives an empty string.
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\u00a0' || c == L'\u3000'; };
    size_t first = 0;
    size_t last = text.size();
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

} // namespace

TMBoard_MainMenu::TMBoard_MainMenu(Pyxo::PyxoAppBase* app, pugi::xml_node root) : TMDialog(nullptr, app)
{
    LoadByName(root, "main_menu");
    if (!root || !root.find_child_by_attribute("element", "name", "main_menu"))
        return; // no screen described at all: the loader has said so
    // The name "create_profile/create" keeps the card's create button apart from the profile
    // spread's "create" in the report.
    ScreenControls::LogMissing("main_menu",
                               {
                                   {"main_menu_dlg", mMainSpread},
                                   {"career", mCareerButton},
                                   {"survival", mSurvivalButton},
                                   {"scores", mScoresButton},
                                   {"settings", mSettingsButton},
                                   {"help", mHelpButton},
                                   {"quit", mQuitButton},
                                   {"profile_open", mProfileOpen},
                                   {"profile_close", mProfileClose},
                                   {"select_profile", mProfileSpread},
                                   {"create", mCreateButton},
                                   {"select", mSelectButton},
                                   {"delete", mDeleteButton},
                                   {"list", mList},
                                   {"create_profile", mNameDialog},
                                   {"cancel", mCancelButton},
                                   {"create_profile/create", mNameCreateButton},
                                   {"entername_text", mNameEdit},
                               },
                               ScreenControls::MissingLines::PerControl);
}

TMBoard_MainMenu::~TMBoard_MainMenu() = default;

void TMBoard_MainMenu::AddChild(const std::string& name, TMCandyWidget* child)
{
    // Sub-controls are looked up while the child is registered, so the named spreads must already
    // hold their children when they arrive here.
    if (name == "main_menu_dlg") {
        mMainSpread = child;
        TMCandyWidget* right = ChildOf(child, "right_page");
        mCareerButton = ChildOf(right, "career");
        mSurvivalButton = ChildOf(right, "survival");
        mScoresButton = ChildOf(right, "scores");
        mSettingsButton = ChildOf(right, "settings");
        mHelpButton = ChildOf(right, "help");
        mQuitButton = ChildOf(right, "quit");
        mGirlPhoto = ChildOf(ChildOf(child, "left_page"), "girl_photo");
    } else if (name == "profile_open") {
        mProfileOpen = child;
    } else if (name == "profile_close") {
        mProfileClose = child;
    } else if (name == "select_profile") {
        // A "select_profile" that is not a TMDialog leaves mProfileSpread null, but its buttons
        // and list are still found through the child.
        mProfileSpread = dynamic_cast<TMDialog*>(child);
        TMCandyWidget* left = ChildOf(child, "left_page");
        mCreateButton = ChildOf(left, "create");
        mSelectButton = ChildOf(left, "select");
        mDeleteButton = ChildOf(left, "delete");
        mList = dynamic_cast<TMList*>(ChildOf(left, "list"));
    } else if (name == "pages") {
        mPages = child;
    } else if (name == "girl_front") {
        mGirlFront = child;
    } else if (name == "create_profile") {
        mNameDialog = child;
        mCancelButton = ChildOf(child, "cancel");
        mNameCreateButton = ChildOf(child, "create");
        mNameEdit = dynamic_cast<TMEditWidget*>(ChildOf(child, "entername_text"));
    }
    TMCandyWidget::AddChild(name, child);
}

// ---- Showing -----------------------------------------------------------------------------------------------------

void TMBoard_MainMenu::OnShow()
{
    TMDialog::OnShow();
    if (TMEngine* engine = TMEngine::GetEngine(); engine && engine->GetMusicPlayer())
        engine->GetMusicPlayer()->Play("main_menu");
    GameScreens* screens = Screens();
    // With no profile loaded, the name card opens with cancel disabled, so a profile must be made
    // before anything else.
    if (screens && screens->GetPref().IsProfileLoaded()) {
        ShowMainPage();
    } else {
        RefreshProfiles(); // the welcome behind the card names the profile held in memory
        ShowCreateProfile(true);
    }
    // The open and close tabs are kept exclusive: the open tab appears only while the close tab is
    // hidden.
    if (mProfileClose && !mProfileClose->mVisible)
        SetShown(mProfileOpen, true);
}

void TMBoard_MainMenu::Activate()
{
    TMDialog::Activate();
}

void TMBoard_MainMenu::Deactivate()
{
    TMDialog::Deactivate();
    // The profile records are dropped while the screen is inactive; RefreshProfiles reads them
    // again.
    mProfiles.clear();
}

void TMBoard_MainMenu::ShowMainPage()
{
    RefreshProfiles();
    // The main spread is not shown over a running level: the whole screen hides instead, and the
    // tabs stay as they were.
    if (GameScreens* screens = Screens(); screens && screens->IsLevelRunning()) {
        SetShown(this, false);
        return;
    }
    SetShown(mMainSpread, true);
    SetShown(mProfileOpen, true);
    SetShown(mProfileClose, false);
    if (mProfileSpread)
        mProfileSpread->SetModal(false);
}

void TMBoard_MainMenu::ShowCreateProfile(bool cancelDisabled)
{
    // Both tabs stay disabled while the card is up; EnableProfileButtons turns them back on after
    // cancel, Escape or a successful create.
    SetEnabled(mProfileOpen, false);
    SetEnabled(mProfileClose, false);
    if (!mNameDialog)
        return;
    // Without a way out the card is the only thing that takes a click or a key, so that no day is played and no
    // record stored under a profile that does not exist.
    if (auto* card = dynamic_cast<TMDialog*>(mNameDialog))
        card->SetModal(cancelDisabled);
    BringToFront(mNameDialog);
    if (mNameEdit)
        mNameEdit->SetText(L"", false);
    mNameDialog->Show();
    SetEnabled(mCancelButton, !cancelDisabled);
    if (mNameEdit && mWidgetManager)
        mWidgetManager->SetFocus(mNameEdit);
}

void TMBoard_MainMenu::RefreshProfiles()
{
    GameScreens* screens = Screens();
    if (!screens)
        return;
    TMPref& pref = screens->GetPref();
    if (mList) {
        // The list is rebuilt from scratch, so its rows and mProfiles share indices, which Select
        // and Delete rely on.
        mProfiles.clear();
        pref.ReadAllProfiles(mProfiles);
        mList->Clear();
        for (const ProfileRecord& profile : mProfiles)
            mList->AddItem(profile.Name());
        const int current = pref.GetHeader().currentProfile;
        // The current profile's index is both checked and selected, so pressing Select without a
        // click re-reads the same profile.
        mList->SetCheckedItem(current);
        mList->SetSelection(current);
        // Delete needs at least two profiles, so the last one can never be removed; OnControl
        // guards the same way.
        SetEnabled(mDeleteButton, mProfiles.size() >= 2);
    }
    if (TextVars* vars = TextVarsOfEngine())
        vars->Set("profile_name", pref.GetProfile()->Name()); // "unknown" until a profile is made
}

void TMBoard_MainMenu::OpenProfiles()
{
    // The turn runs backwards, with MainMenu as its target, so this screen stays shown when the
    // turn ends.
    TurnPage(mProfileSpread, true, BookTarget::MainMenu);
    if (mProfileSpread)
        mProfileSpread->ShowChildren();
    SetShown(mProfileOpen, false);
    SetShown(mProfileClose, true);
    RefreshProfiles();
}

// ---- Profiles ----------------------------------------------------------------------------------------------------

bool TMBoard_MainMenu::CreateProfileStep()
{
    GameScreens* screens = Screens();
    if (!screens || !mNameEdit)
        return false;
    // An empty or all-blank name returns false and leaves the card open with its tabs disabled.
    const std::wstring name = Trimmed(mNameEdit->GetText());
    if (name.empty())
        return false;
    TMPref& pref = screens->GetPref();
    // On the first run no profile is loaded yet, so the main spread is brought up behind the card
    // first.
    if (!pref.IsProfileLoaded())
        ShowMainPage();
    // A failed save is only logged: the card still closes and true is returned.
    if (!pref.CreateProfile(name))
        EngineLog("main menu: the new profile could not be saved");
    if (mNameDialog)
        mNameDialog->Hide();
    RefreshProfiles();
    // The book was filled from the previous profile: the new one starts from its own first day.
    screens->ResetCareerDay();
    return true;
}

void TMBoard_MainMenu::EnableProfileButtons()
{
    SetEnabled(mProfileOpen, true);
    SetEnabled(mProfileClose, true);
}

void TMBoard_MainMenu::KeyDown(int key)
{
    if (key == static_cast<int>(Platform::VK_ESCAPE)) {
        // Escape closes the card only while cancel is enabled, so the forced card of a first run
        // ignores it; Escape never reaches the base.
        if (mNameDialog && mNameDialog->mVisible && mCancelButton && !mCancelButton->mDisabled) {
            mNameDialog->Hide();
            EnableProfileButtons();
        }
        return;
    }
    // Only Enter in the open dialog makes a profile: any other key, or a closed dialog, would make one per key.
    if (key == static_cast<int>(Platform::VK_RETURN)) {
        if (mNameDialog && mNameDialog->mVisible && CreateProfileStep())
            EnableProfileButtons();
        return;
    }
    TMDialog::KeyDown(key);
}

void TMBoard_MainMenu::OnControl(intptr_t controlId)
{
    if (controlId == 0)
        return;
    GameScreens* screens = Screens();
    // Control ids are widget addresses; IdOf gives each stored control's id for the comparison.
    if (controlId == IdOf(mCareerButton)) {
        if (screens)
            screens->ShowScreen(ScreenId::Career);
    } else if (controlId == IdOf(mSurvivalButton)) {
        if (screens)
            screens->ShowScreen(ScreenId::Survival);
    } else if (controlId == IdOf(mScoresButton)) {
        if (screens)
            screens->ShowScreen(ScreenId::HiScores);
    } else if (controlId == IdOf(mSettingsButton)) {
        if (screens)
            screens->ShowScreen(ScreenId::Options);
    } else if (controlId == IdOf(mHelpButton)) {
        if (screens)
            screens->ShowHelpAfresh();
    } else if (controlId == IdOf(mQuitButton)) {
        if (mApp)
            mApp->Shutdown();
    } else if (controlId == IdOf(mProfileOpen)) {
        OpenProfiles();
    } else if (controlId == IdOf(mSelectButton)) {
        if (mList && screens) {
            const int selection = mList->GetSelection();
            // A selection of -1 means no row is chosen: nothing is read, but the list is still
            // refreshed and the career day reset.
            if (selection >= 0)
                screens->GetPref().ReadProfile(selection);
            RefreshProfiles();
            screens->ResetCareerDay();
        }
        ShowMainPage();
        // Both Select and the close tab turn forwards back to the main spread.
        TurnPage(mMainSpread, false, BookTarget::MainMenu);
    } else if (controlId == IdOf(mProfileClose)) {
        ShowMainPage();
        TurnPage(mMainSpread, false, BookTarget::MainMenu);
    } else if (controlId == IdOf(mDeleteButton)) {
        // Returns before any refresh: with one profile or none there is nothing to delete.
        if (!mList || !screens || mProfiles.size() <= 1)
            return;
        // The question names the player it deletes: the chosen one, not always the current one.
        const int chosen = mList->GetSelection();
        if (TextVars* vars = TextVarsOfEngine())
            vars->Set("delete_name", chosen >= 0 && size_t(chosen) < mProfiles.size() ? mProfiles[size_t(chosen)].Name()
                                                                                      : std::wstring());
        // Only an answer of 1 deletes, and the selection is read again after the dialog rather
        // than reusing chosen.
        if (ShowConfirmDialog2("delprof") == 1) {
            const int selection = mList->GetSelection();
            TMPref& pref = screens->GetPref();
            if (selection >= 0) {
                const bool current = selection == pref.GetHeader().currentProfile;
                pref.DeleteProfile(selection);
                // Another profile became current: the book refills from it.
                if (current)
                    screens->ResetCareerDay();
            }
        }
        RefreshProfiles();
    } else if (controlId == IdOf(mCreateButton)) {
        // Opened by this button, the card allows cancel.
        ShowCreateProfile(false);
    } else if (controlId == IdOf(mCancelButton)) {
        if (mNameDialog)
            mNameDialog->Hide();
        EnableProfileButtons();
    } else if (controlId == IdOf(mNameCreateButton)) {
        if (CreateProfileStep())
            EnableProfileButtons();
    }
}

// ---- Page turn ---------------------------------------------------------------------------------------------------

void TMBoard_MainMenu::TurnPage(TMCandyWidget* page, bool backwards, BookTarget target)
{
    mTargetScreen = target;
    // A null page means the main spread, with MainMenu as the target and the profile spread
    // hidden. If there is no main spread either, the turn does not start.
    if (!page) {
        page = mMainSpread;
        mTargetScreen = BookTarget::MainMenu;
        SetShown(mProfileSpread, false);
    } else {
        SetShown(mProfileOpen, false);
    }
    if (!page) {
        EngineLog("main menu: no page to turn to");
        return;
    }
    // A turn that starts over one still running gives back what that one hid.
    for (Pyxo::Widget* widget : mHiddenForTurn)
        widget->SetVisible(true);
    mHiddenForTurn.clear();
    // The previous turn's held children are released before this page's are held, so no child is
    // held by more than one turn.
    ReleasePageContent();
    HoldPageContent(page);
    mTurningPage = page;
    mTurnTime = 0.0f;
    mTurning = true;
    mBackwards = backwards;

    // What the screen lays out over its spread (a close button, the help's arrows, the cafe tabs, the hostess)
    // lies under the turning page and comes back over the spread when the turn ends. Another spread does not: the
    // page turns in over it and stays in front.
    mOverSpread.clear();
    // Only widgets after the page in its parent's list are collected. This happens before the page
    // is moved to the front, while that order still shows what lies over it.
    if (Pyxo::WidgetContainer* screen = page->mParent) {
        const auto at = std::find(screen->mWidgets.begin(), screen->mWidgets.end(), page);
        if (at != screen->mWidgets.end()) {
            std::copy_if(std::next(at), screen->mWidgets.end(), std::back_inserter(mOverSpread),
                         [](Pyxo::Widget* widget) { return !IsSpread(widget); });
        }
    }
    // The page is raised within each ancestor in turn, up to the topmost container.
    for (Pyxo::WidgetContainer* node = page; node->mParent; node = node->mParent) {
        if (auto* widget = dynamic_cast<Pyxo::Widget*>(node))
            node->mParent->BringToFront(widget);
    }

    TMCandyWidget* parent = PageParent(page);
    TMCandyWidget* flip = ChildOf(parent, "f_pages");
    // The flip sprite and the cover are raised in the same parent after the page, so both stay in
    // front of it; the flip texture follows the direction.
    BringToFrontOf(parent, flip);
    if (auto* flipText = dynamic_cast<TMText*>(flip)) {
        TMEngine* engine = TMEngine::GetEngine();
        if (engine && engine->GetTextureTable())
            flipText->SetTextureAll(engine->GetTextureTable()->Find(backwards ? "pages_b" : "pages_f"));
    }
    // The page stays hidden until the first Update, which shows it again together with the cover.
    SetShown(page, false);

    GameScreens* screens = Screens();
    switch (mTargetScreen) {
    case BookTarget::MainMenu:
        SetShown(this, true);
        BringToFrontOf(this, mProfileClose);
        BringToFrontOf(this, mProfileOpen);
        break;
    case BookTarget::Help:
        if (TMCandyWidget* help = screens ? screens->FindScreen(ScreenId::Help) : nullptr) {
            SetShown(help, true);
            // The help arrows stay hidden during the turn; EndTurn shows them again with their
            // animations rewound.
            SetShown(help->FindChild("next_btn"), false);
            SetShown(help->FindChild("prev_btn"), false);
        }
        break;
    case BookTarget::Career:
    case BookTarget::Survival:
    case BookTarget::Records:
        if (screens)
            SetShown(screens->FindScreen(BookScreen(mTargetScreen)), true);
        break;
    default:
        break;
    }
    BringToFrontOf(parent, ChildOf(parent, "f_cover"));

    // The turning page covers only part of the spread: what waits under it on the spread would stand on the bare
    // book beside it, so it waits out the turn hidden. What was brought in front of the page (the bookmark) stays.
    mHiddenForTurn.clear();
    if (Pyxo::WidgetContainer* screen = page->mParent) {
        const Pyxo::Rect spread = page->GetRect();
        // The page was raised to the end of the list above, so this walk covers every other
        // widget. Only widgets that are in mOverSpread, visible, and overlapping the page by a
        // positive width and height are hidden; edges that merely touch do not count.
        for (Pyxo::Widget* widget : screen->mWidgets) {
            if (widget == page)
                break;
            const Pyxo::Rect overlap = spread.Intersection(widget->GetRect());
            if (widget->mVisible && overlap.mWidth > 0 && overlap.mHeight > 0 &&
                std::find(mOverSpread.begin(), mOverSpread.end(), widget) != mOverSpread.end()) {
                widget->SetVisible(false);
                mHiddenForTurn.push_back(widget);
            }
        }
    }
}

void TMBoard_MainMenu::Update()
{
    if (mTurning && mTurningPage) {
        TMCandyWidget* parent = PageParent(mTurningPage);
        SetShown(ChildOf(parent, "f_cover"), true);
        // mUpdateInterval is taken in milliseconds, or 10 when there is no app: at 10 ms, each
        // update adds 0.01 s.
        mTurnTime += static_cast<float>((mApp ? mApp->mUpdateInterval : 10) / 1000.0);
        SetShown(mTurningPage, true);
        if (mTurnTime >= kTurnSeconds) {
            // The update that ends the turn returns before TMDialog::Update.
            EndTurn();
            return;
        }
        LayoutTurn(mTurnTime);
    }
    TMDialog::Update();
}

uint32_t TMBoard_MainMenu::QuietUpdates()
{
    return mTurning && mTurningPage ? 0 : TMDialog::QuietUpdates();
}

void TMBoard_MainMenu::LayoutTurn(float t)
{
    TMCandyWidget* left = ChildOf(mTurningPage, "left_page");
    TMCandyWidget* right = ChildOf(mTurningPage, "right_page");
    TMCandyWidget* parent = PageParent(mTurningPage);
    TMCandyWidget* flip = ChildOf(parent, "f_pages");
    int flipX = 0;
    // The share of the turn first, so that half time falls exactly on the middle of the page.
    const float share = t / kTurnSeconds;
    if (!mBackwards) {
        // Going forwards, c falls from the spread width to 0, and b is half of what c has given
        // up. For a spread width of 800 at share 0.25, c = 600 and b = 100. The left half is then
        // resized at 600 with 100, the right half at 700 with 100, and the flip sprite goes to
        // 627.
        const int c = static_cast<int>(kSpreadWidth - share * kSpreadWidth);
        const int b = (kSpreadWidth - c) / 2;
        if (left)
            left->Resize(c, 0, b, kPageHeight);
        if (right) {
            right->Resize(b + c, 0, kSpreadWidth - b - c, kPageHeight);
            right->SetOffset(kPageWidth - b - c, 0);
        }
        flipX = b + c - 73;
    } else {
        // Going backwards, x grows from 0 to the page width. At share 1, both halves stand at
        // their EndTurn layout with a zero offset.
        const int x = static_cast<int>(share * kPageWidth);
        if (right) {
            right->Resize(x, 0, x, kPageHeight);
            right->SetOffset(x - kPageWidth, 0);
        }
        if (left)
            left->Resize(0, 0, x, kPageHeight);
        flipX = x - 73;
    }
    if (flip) {
        SetShown(flip, true);
        flip->Move(flipX, 35);
        // Alpha rises from 0 at the start to 1 at half time, then falls to 0 at the end; at share
        // 0.25 it is 0.5.
        flip->mAlpha = 1.0f - 2.0f * std::fabs(0.5f - share);
    }
    BringToFrontOf(parent, ChildOf(parent, "f_cover"));
}

void TMBoard_MainMenu::HoldPageContent(TMCandyWidget* page)
{
    // Only the drawing is held back, not the children's shown state, which the page's screen keeps changing
    // during the turn (a result's buttons, a day's words).
    for (const char* name : {"left_page", "right_page"}) {
        TMCandyWidget* half = ChildOf(page, name);
        if (!half)
            continue;
        for (Pyxo::Widget* child : half->mWidgets) {
            // Children already kept from drawing are skipped and not recorded, so the release does
            // not draw what was hidden before the turn.
            if ((child->mWidgetFlagsMod.mRemoveFlags & Pyxo::WidgetFlags::Draw) != 0)
                continue;
            child->mWidgetFlagsMod.mRemoveFlags |= Pyxo::WidgetFlags::Draw;
            mHeldForTurn.emplace_back(half, child);
        }
        half->MarkAllDirty();
    }
}

void TMBoard_MainMenu::ReleasePageContent()
{
    for (const auto& [half, child] : mHeldForTurn) {
        // A child removed from its half during the turn is skipped.
        if (!half->HasWidget(child))
            continue;
        child->mWidgetFlagsMod.mRemoveFlags &= ~Pyxo::WidgetFlags::Draw;
        half->MarkAllDirty();
    }
    mHeldForTurn.clear();
}

void TMBoard_MainMenu::EndTurn()
{
    TMCandyWidget* parent = PageParent(mTurningPage);
    // The halves go back to full pages: left at 0, right at kPageWidth, both with zero offset.
    if (TMCandyWidget* left = ChildOf(mTurningPage, "left_page")) {
        left->Resize(0, 0, kPageWidth, kPageHeight);
        left->SetOffset(0, 0);
    }
    if (TMCandyWidget* right = ChildOf(mTurningPage, "right_page")) {
        right->Resize(kPageWidth, 0, kPageWidth, kPageHeight);
        right->SetOffset(0, 0);
    }
    mTurning = false;
    SetShown(ChildOf(parent, "f_pages"), false);
    SetShown(ChildOf(parent, "f_cover"), false);
    if (parent) {
        // Widgets that lay over the spread are raised again in the recorded order, which keeps
        // their stacking among themselves; any no longer in the parent are skipped.
        for (Pyxo::Widget* widget : mOverSpread) {
            if (parent->HasWidget(widget))
                parent->BringToFront(widget);
        }
    }
    for (Pyxo::Widget* widget : mHiddenForTurn) {
        if (parent && parent->HasWidget(widget))
            widget->SetVisible(true);
    }
    mHiddenForTurn.clear();
    mOverSpread.clear();
    ReleasePageContent();

    // The target is read and cleared before any screen is shown, so each turn's target acts only
    // once.
    const BookTarget target = mTargetScreen;
    mTargetScreen = BookTarget::None;
    GameScreens* screens = Screens();
    SetShown(this, target == BookTarget::MainMenu);
    if (screens) {
        // Each of the four book screens is shown only when it is the target. For Records, HiScores
        // shows while Career, Help and Survival hide.
        for (const BookTarget page : {BookTarget::Career, BookTarget::Help, BookTarget::Records, BookTarget::Survival})
            SetShown(screens->FindScreen(BookScreen(page)), target == page);
    }
    TMCandyWidget* help = screens ? screens->FindScreen(ScreenId::Help) : nullptr;
    if (target == BookTarget::MainMenu) {
        if (mProfileClose && !mProfileClose->mVisible)
            SetShown(mProfileOpen, true);
    } else if (target == BookTarget::Help && help) {
        for (const char* name : {"next_btn", "prev_btn"}) {
            if (TMCandyWidget* button = help->FindChild(name)) {
                button->RewindAnimations();
                button->Show();
            }
        }
    } else if (target == BookTarget::Career && screens) {
        // A turn to the career page ends by showing its cafe.
        screens->ShowCareerCafe();
    }
}
