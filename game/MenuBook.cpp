/*
 * Forwards a page turn to the main menu board of the running engine, when that engine is a
 * TMEngine3.
 */
#include "game/MenuBook.h"

#include "game/TMBoard_MainMenu.h"
#include "game/TMEngine3.h"

void TurnMenuBook(TMCandyWidget* page, bool backwards, int target)
{
    auto* game = dynamic_cast<TMEngine3*>(TMEngine::GetEngine());
    if (game && game->mMainMenuBoard)
        game->mMainMenuBoard->TurnPage(page, backwards, target);
}
