#pragma once

#include "game/DayScore.h"

#include <optional>

class TMCandyWidget;
class TMPref;
struct ProfileRecord;

/// The game's screens, by what they show.
enum class ScreenId {
    Menu,     // the backdrop behind the book
    MainMenu, // the title screen, which also turns the book
    Options,
    Help,
    HiScores,
    Career,
    Survival,
    Splash,
    LoadScreen,
    Game,       // the game board
    EscapeMenu, // the game board's pause menu
};

/// The screen a turn of the menu book ends on, the only one of the book's screens visible once it lands; None
/// leaves them as the turn found them but for the one it turned away from.
enum class BookTarget { None, MainMenu, Help, Career, Survival, Records };

/// What the screens ask of the application: one another by name, the menu and help books, the career book's day
/// and result, a level to play (a career day or a survival cafe) or refused, the game board and the player file.
/// The screens reach it through Screens() instead of each other, so that a screen made or replaced alone (a
/// harness's, one the content lacks) leaves the others working. Main thread.
class GameScreens {
public:
    /// Shows the screen; nothing when the game has none.
    virtual void ShowScreen(ScreenId screen) = 0;
    /// The screen as a widget, to show, hide or send an effect to; null when the game has none.
    [[nodiscard]] virtual TMCandyWidget* FindScreen(ScreenId screen) const = 0;
    /// Turns the menu book to the page (null: back to the main menu's spread), ending on the target; skipped
    /// without a main menu, which turns it.
    virtual void TurnBook(TMCandyWidget* page, bool backwards, BookTarget target) = 0;
    /// Turns the menu book back to the escape menu's page, which none of the book's screens stays over; nothing
    /// without an escape menu.
    virtual void TurnBookToEscapeMenu() = 0;

    /// Shows the help book with every page hidden first, so that it opens on its first page from a closed book.
    virtual void ShowHelpAfresh() = 0;
    /// The career book refills from the current profile when it is next shown (another profile became current).
    virtual void ResetCareerDay() = 0;
    /// The career book's cafe and tabs, once the book has landed on its page.
    virtual void ShowCareerCafe() = 0;
    /// A finished career day in the career book, which then shows; false without a career book.
    virtual bool ShowCareerResult(const DayResult& day) = 0;
    /// The screen the level was chosen on, open on it, says that it could not be loaded: the career book on the
    /// level's day, the survival page on the cafe (1-3).
    virtual void ShowLevelRefused(int level, bool survival) = 0;
    /// The game board to the front and the career level loading on it; false without a game board.
    virtual bool PlayCareerLevel(int level) = 0;
    /// The same for the survival cafe (1-3): a level is played one way, whichever screen starts it.
    virtual bool PlaySurvivalLevel(int cafe) = 0;
    /// The keyboard focus back to the game board, once a screen over it closes; nothing without a game board.
    virtual void FocusGameBoard() = 0;
    /// A level is being played on the game board.
    [[nodiscard]] virtual bool IsLevelRunning() const = 0;

    [[nodiscard]] virtual TMPref& GetPref() = 0;

protected:
    ~GameScreens() = default;
};

/// The running game's screens; null while no game application runs.
[[nodiscard]] GameScreens* Screens();

/// The current player's profile record; null while no game application runs.
[[nodiscard]] ProfileRecord* CurrentProfile();

/// Turns the menu book through the running game's screens (GameScreens::TurnBook); nothing without them.
inline void TurnMenuBook(TMCandyWidget* page, bool backwards, BookTarget target)
{
    if (GameScreens* screens = Screens())
        screens->TurnBook(page, backwards, target);
}
