#include "game/TMEngine3.h"

#include "engine/EngineLog.h"
#include "engine/ItemFactory.h"
#include "engine/TMLocTable.h"
#include "engine/TMPickItem.h"
#include "engine/XmlConfig.h"
#include "game/ConfirmDialogs.h"
#include "game/DialogEffectFunctions.h"
#include "game/ItemEffectFunctions.h"
#include "game/ParticleEffectFunctions.h"
#include "game/StatusIndicators.h"
#include "game/TMBoard_Career.h"
#include "game/TMBoard_EscapeMenu.h"
#include "game/TMBoard_Game3.h"
#include "game/TMBoard_Help.h"
#include "game/TMBoard_HiScores.h"
#include "game/TMBoard_LoadScreen.h"
#include "game/TMBoard_MainMenu.h"
#include "game/TMBoard_Menu.h"
#include "game/TMBoard_Options.h"
#include "game/TMBoard_Splash.h"
#include "game/TMBoard_Survival.h"
#include "game/TMBoss.h"
#include "game/TMClient.h"
#include "game/TMItemBonus.h"
#include "game/TMPeriodItem.h"
#include "game/TMTrash.h"
#include "game/TMTray.h"
#include "game/TMWorker.h"
#include "shell/WidgetManager.h"

#include <memory>

TMEngine3* gApp = nullptr;

namespace {

/// A new board, with a view of it in the member.
template <typename Board>
std::unique_ptr<Board> MakeBoard(Board*& view, Pyxo::PyxoAppBase* app, pugi::xml_node root)
{
    // The unique_ptr owns the board until LoadContent releases it to the widget manager, while the
    // view kept in mBoards stays a borrowed pointer that is valid as long as the tree holds the
    // board.
    auto board = std::make_unique<Board>(app, root);
    view = board.get();
    return board;
}

} // namespace

GameScreens* Screens()
{
    // The cast yields null both when no engine exists and when the engine is not a TMEngine3, so
    // callers must check the result.
    return dynamic_cast<TMEngine3*>(TMEngine::GetEngine());
}

ProfileRecord* CurrentProfile()
{
    GameScreens* screens = Screens();
    // Null without a screens object, so this is usable before the engine exists.
    return screens ? screens->GetPref().GetProfile() : nullptr;
}

TMEngine3::TMEngine3(const std::filesystem::path& workingFolder) : TMEngine(workingFolder), mPref(this)
{
    mProductName = "Ilvane Cafe";
    mTitle.clear(); // the localised "app_title" once Init has run
    mProductVersion = "1.0";
    mRegKey = "Ostrel Games\\Ilvane Cafe";
    // In a window until the player file's screen setting decides.
    mWindowedRequested = true;

    // The game's named effect functions, its item factory rows, its named item slots and its place-occupant
    // lookup are registered here, before Init reads the effect library.
    RegisterDialogEffectFunctions();
    RegisterItemEffectFunctions();
    RegisterParticleEffectFunctions();
    RegisterItemFactory("item", [] { return new TMItem(); });
    RegisterItemFactory("pickable", []() -> TMItem* { return new TMPickItem(); });
    RegisterItemFactory("boss", []() -> TMItem* { return new TMBoss(); });
    RegisterItemFactory("worker", []() -> TMItem* { return new TMWorker(); });
    RegisterItemFactory("tray", []() -> TMItem* { return new TMTray(); });
    RegisterItemFactory("status_bubble", []() -> TMItem* { return new TMStatus_Bubble(); });
    RegisterItemFactory("trash_bin", []() -> TMItem* { return new TMTrash(); });
    RegisterItemFactory("status_hp_worker", []() -> TMItem* { return new TMStatus_HP_Worker(); });
    RegisterItemFactory("status_hp_client", []() -> TMItem* { return new TMStatus_HP_Client(); });
    RegisterItemFactory("period_item", []() -> TMItem* { return new TMPeriodItem(); });
    RegisterItemFactory("client", []() -> TMItem* { return new TMClientStand(); });
    RegisterItemFactory("client_sit", []() -> TMItem* { return new TMClientSit(); });
    RegisterItemFactory("item_bonus", []() -> TMItem* { return new TMItemBonus(); });
    RegisterNamedItemSlot("boss", &gBoss);
    RegisterNamedItemSlot("bonus", &gBonusItem);
    SetPlaceOccupantLookup(&FindGamePlaceOccupant);
}

TMEngine3::~TMEngine3()
{
    // ReleaseLevel runs while the game board still exists. Clearing mBoards only forgets the
    // borrowed pointers; the boards themselves belong to the widget manager.
    WaitForLoadingThread();
    if (mBoards.game)
        mBoards.game->ReleaseLevel();
    mBoards = {};
}

void TMEngine3::Init()
{
    mAutoEnable3D = true;
    mVSyncUpdates = true;
    // The localisation table must load before the title is read from it. The player file loads
    // before TMEngine::Init so that its screen setting can replace the windowed default the
    // constructor set.
    GetLocTable()->Load();
    mTitle = GetLocTable()->GetText("app_title");
    mPref.Load();
    TMEngine::Init();
    mPref.TellIfInUse();
}

void TMEngine3::LoadContent()
{
    TMEngine::LoadContent();

    std::string why;
    const auto document = XmlOpenDocument("cfg\\ui.xml", &why);
    pugi::xml_node root;
    // Without the document, root stays an empty pugi node and every board is still built from it.
    // Every mBoards pointer is therefore set either way, and the screens merely have no content.
    if (document)
        root = XmlSelectNode(*document, "root");
    else
        EngineContentWarning("cfg\\ui.xml: %s; the screens stay empty", why.c_str());

    CreateConfirmDialogs(this, root);
    auto game = MakeBoard(mBoards.game, this, root);
    mBoards.game->LoadConfig();
    auto loadScreen = MakeBoard(mBoards.loadScreen, this, root);
    auto menu = MakeBoard(mBoards.menu, this, root);
    auto mainMenu = MakeBoard(mBoards.mainMenu, this, root);
    auto options = MakeBoard(mBoards.options, this, root);
    auto help = MakeBoard(mBoards.help, this, root);
    auto hiScores = MakeBoard(mBoards.hiScores, this, root);
    auto career = MakeBoard(mBoards.career, this, root);
    auto survival = MakeBoard(mBoards.survival, this, root);
    auto splash = MakeBoard(mBoards.splash, this, root);

    // Off the main thread the tree queues these and the main thread adds them at its next update, in this order:
    // the later a board is added, the higher it stands.
    std::unique_ptr<Pyxo::Widget> boards[] = {
        std::move(menu),     std::move(loadScreen), std::move(mainMenu), std::move(options), std::move(help),
        std::move(hiScores), std::move(career),     std::move(survival), std::move(game),    std::move(splash)};
    // Releasing leaves each unique_ptr null, so the array deletes nothing at scope end. Given the
    // queue order, menu ends at the bottom, game just under the splash, and splash on top.
    for (std::unique_ptr<Pyxo::Widget>& board : boards)
        mWidgetManager->AddWidget(board.release());
}

void TMEngine3::OnLoadingFinished()
{
    TMEngine::OnLoadingFinished();
    // The boards the loader queued join the tree at the next update; the splash takes the focus as it shows, which
    // a board outside the tree cannot hold.
    mWidgetManager->ApplyQueuedChanges();
    if (mBoards.splash)
        mBoards.splash->Show();
}

void TMEngine3::ShowLoadingScreen()
{
    if (!mBoards.loadScreen)
        return;
    // The load screen takes focus and comes to the front before showing, so it covers whatever
    // board was on top, such as the game board during a level load.
    mWidgetManager->SetFocus(mBoards.loadScreen);
    mWidgetManager->BringToFront(mBoards.loadScreen);
    mBoards.loadScreen->Show();
}

void TMEngine3::HideLoadingScreen()
{
    if (mBoards.loadScreen)
        mBoards.loadScreen->Hide();
}

// ---- Screens -----------------------------------------------------------------------------------------------------

TMCandyWidget* TMEngine3::FindScreen(ScreenId screen) const
{
    switch (screen) {
    case ScreenId::Menu:
        return mBoards.menu;
    case ScreenId::MainMenu:
        return mBoards.mainMenu;
    case ScreenId::Options:
        return mBoards.options;
    case ScreenId::Help:
        return mBoards.help;
    case ScreenId::HiScores:
        return mBoards.hiScores;
    case ScreenId::Career:
        return mBoards.career;
    case ScreenId::Survival:
        return mBoards.survival;
    case ScreenId::Splash:
        return mBoards.splash;
    case ScreenId::LoadScreen:
        return mBoards.loadScreen;
    case ScreenId::Game:
        return mBoards.game;
    case ScreenId::EscapeMenu:
        // The escape menu is not one of the ten boards but one held by the game board, so it is
        // null whenever the game board is.
        return mBoards.game ? mBoards.game->GetEscapeMenu() : nullptr;
    }
    // Reached for a value outside the listed enumerators.
    return nullptr;
}

void TMEngine3::ShowScreen(ScreenId screen)
{
    if (TMCandyWidget* board = FindScreen(screen))
        board->Show();
}

void TMEngine3::TurnBook(TMCandyWidget* page, bool backwards, BookTarget target)
{
    // Page turns belong to the main menu board, so without it no page turns.
    if (mBoards.mainMenu)
        mBoards.mainMenu->TurnPage(page, backwards, target);
}

void TMEngine3::TurnBookToEscapeMenu()
{
    if (TMBoard_EscapeMenu* menu = mBoards.game ? mBoards.game->GetEscapeMenu() : nullptr)
        TurnBook(menu->GetDialog(), true, BookTarget::None);
}

void TMEngine3::ShowHelpAfresh()
{
    if (!mBoards.help)
        return;
    // Hiding every page first means the help opens without the page that was left open last time.
    mBoards.help->HideAllPages();
    mBoards.help->Show();
}

void TMEngine3::ResetCareerDay()
{
    if (mBoards.career)
        mBoards.career->ResetSelectedDay();
}

void TMEngine3::ShowCareerCafe()
{
    if (!mBoards.career)
        return;
    mBoards.career->ShowCafe(false);
    mBoards.career->ShowCafeTabs();
}

bool TMEngine3::ShowCareerResult(const DayResult& day)
{
    if (!mBoards.career)
        return false;
    mBoards.career->ShowLevelResult(day);
    mBoards.career->Show();
    return true;
}

void TMEngine3::ShowLevelRefused(int level, bool survival)
{
    // A request whose own board is missing does nothing; the other mode's board is never used as a
    // fallback. Only the career path shows its board before marking the level.
    if (survival && mBoards.survival) {
        mBoards.survival->ShowRefusedCafe(level);
    } else if (!survival && mBoards.career) {
        mBoards.career->Show();
        mBoards.career->ShowRefusedLevel(level);
    }
}

bool TMEngine3::PlayCareerLevel(int level)
{
    return PlayLevel(level, false);
}

bool TMEngine3::PlaySurvivalLevel(int cafe)
{
    return PlayLevel(cafe, true);
}

bool TMEngine3::PlayLevel(int level, bool survival)
{
    if (!mBoards.game)
        return false;
    // The screen that starts the level may stand above the board, as the career book does after a day's result.
    if (mWidgetManager && mBoards.game->mWidgetManager)
        mWidgetManager->BringToFront(mBoards.game);
    // True means the load thread was started, not that the level is loaded or running.
    mBoards.game->StartLoadThread(level, survival);
    return true;
}

void TMEngine3::FocusGameBoard()
{
    if (mBoards.game && mWidgetManager)
        mWidgetManager->SetFocus(mBoards.game);
}

bool TMEngine3::IsLevelRunning() const
{
    // False without a game board, as well as before or after a level runs.
    return mBoards.game && mBoards.game->mRunning;
}
