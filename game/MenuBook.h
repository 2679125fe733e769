#pragma once

class TMCandyWidget;

/// Turns the menu book to the page (null: back to the main menu's spread) through the main menu board's animated
/// turn, which leaves the target screen (TMBoard_MainMenu::kTarget...) the only visible one of the five book screens
/// when it lands. Skipped when the game has no main menu board. Main thread.
void TurnMenuBook(TMCandyWidget* page, bool backwards, int target);
