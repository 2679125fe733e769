#pragma once

#include "engine/TMEngine.h"
#include "game/GameScreens.h"
#include "game/TMPref.h"

#include <filesystem>

class TMBoard_Career;
class TMBoard_Game3;
class TMBoard_Help;
class TMBoard_HiScores;
class TMBoard_LoadScreen;
class TMBoard_MainMenu;
class TMBoard_Menu;
class TMBoard_Options;
class TMBoard_Splash;
class TMBoard_Survival;

/// The cafe game's application object: the product's identity, the player file, and the ten screens, created by
/// the content loading and shown as the game goes (the splash once loading has finished, the load screen around
/// each level load). The program's entry makes the one instance, runs it and deletes it.
class TMEngine3 : public TMEngine, public GameScreens {
public:
    explicit TMEngine3(const std::filesystem::path& workingFolder = Platform::ExecutableFolder());
    /// Waits for the content-loading thread before anything it builds is torn down. A class derived from this one
    /// waits in its own destructor first, since the loader makes virtual calls on the application.
    ~TMEngine3() override;

    /// Localisation and the window title from "app_title", the player file, then the engine's start-up.
    void Init() override;
    /// The engine's content, then the confirmation boxes and the boards, which join the widget tree on the main
    /// thread in their stacking order (the splash on top). Resource-loading thread.
    void LoadContent() override;
    /// Shows the splash, once the boards the loader queued stand in the tree.
    void OnLoadingFinished() override;
    void ShowLoadingScreen() override;
    void HideLoadingScreen() override;

    /// The boards: null until the content loading made them; borrowed, handed over to the widget manager.
    struct Boards {
        TMBoard_Game3* game = nullptr;
        TMBoard_Menu* menu = nullptr;
        TMBoard_MainMenu* mainMenu = nullptr;
        TMBoard_Options* options = nullptr;
        TMBoard_Help* help = nullptr;
        TMBoard_HiScores* hiScores = nullptr;
        TMBoard_Career* career = nullptr;
        TMBoard_Survival* survival = nullptr;
        TMBoard_Splash* splash = nullptr;
        TMBoard_LoadScreen* loadScreen = nullptr;
    };
    [[nodiscard]] const Boards& GetBoards() const { return mBoards; }
    /// Puts these boards in place of the content loading's, for a harness that builds some screens of its own.
    void SetBoards(const Boards& boards) { mBoards = boards; }

    // GameScreens
    void ShowScreen(ScreenId screen) override;
    [[nodiscard]] TMCandyWidget* FindScreen(ScreenId screen) const override;
    void TurnBook(TMCandyWidget* page, bool backwards, BookTarget target) override;
    void TurnBookToEscapeMenu() override;
    void ShowHelpAfresh() override;
    void ResetCareerDay() override;
    void ShowCareerCafe() override;
    bool ShowCareerResult(const DayResult& day) override;
    void ShowLevelRefused(int level, bool survival) override;
    bool PlayCareerLevel(int level) override;
    bool PlaySurvivalLevel(int cafe) override;
    void FocusGameBoard() override;
    [[nodiscard]] bool IsLevelRunning() const override;
    [[nodiscard]] TMPref& GetPref() override { return mPref; }

private:
    /// The game board to the front and the level loading on it; false without a game board.
    bool PlayLevel(int level, bool survival);

    TMPref mPref;
    Boards mBoards;
};

/// The object the program's entry made; only the entry reads it.
extern TMEngine3* gApp;
