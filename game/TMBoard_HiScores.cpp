/*
 * Shows the two record tables on a spread of the menu book. Loading finds the close button and,
 * inside "hiscores_dlg", the name and score texts of each row on the left and right pages. Each
 * showing rewrites those texts from the player file before the book turns to the spread. Only the
 * close button is answered, and it turns the book back with no target.
 */
#include "game/TMBoard_HiScores.h"

#include "engine/TMButton.h"
#include "engine/TMText.h"
#include "game/GameScreens.h"
#include "game/ScreenControls.h"
#include "game/TMPref.h"
#include "shell/WidgetManager.h"

#include <string>
#include <utility>
#include <vector>

namespace {

/// "line<table><row>" or "score<table><row>".
std::string RowName(const char* kind, int table, int row)
{
    // For example, RowName("score", 1, 3) gives "score13"; with kRows at 10, every row is a single
    // digit.
    return kind + std::to_string(table) + std::to_string(row);
}

} // namespace

TMBoard_HiScores::TMBoard_HiScores(Pyxo::PyxoAppBase* app, pugi::xml_node root) : TMDialog(nullptr, app)
{
    LoadByName(root, "hiscores");
    std::vector<std::pair<std::string, const void*>> table = {{"close", mCloseButton}, {"hiscores_dlg", mDialog}};
    // The right page comes first, so the missing-control report lists the survival rows before the
    // career rows.
    for (int side = 1; side >= 0; --side) {
        for (int row = 0; row < kRows; ++row) {
            table.emplace_back(RowName("line", side, row), mNames[side][row]);
            table.emplace_back(RowName("score", side, row), mScores[side][row]);
        }
    }
    ScreenControls::LogMissing("hiscores", table);
}

TMBoard_HiScores::~TMBoard_HiScores() = default;

void TMBoard_HiScores::AddChild(const std::string& name, TMCandyWidget* child)
{
    TMDialog::AddChild(name, child);
    if (!child)
        return;
    if (name == "close") {
        mCloseButton = dynamic_cast<TMButton*>(child);
        return;
    }
    if (name != "hiscores_dlg")
        return;
    mDialog = child;
    // A top-level "close" wins; a "close" inside the dialog is used only if none arrived before
    // it.
    if (!mCloseButton)
        mCloseButton = dynamic_cast<TMButton*>(child->FindChild("close"));
    const std::pair<TMCandyWidget*, int> pages[] = {{child->FindChild("left_page"), 0},
                                                    {child->FindChild("right_page"), 1}};
    for (const auto& [page, side] : pages) {
        // A missing page leaves its rows null, and every later use of the row pointers checks for
        // null.
        if (!page)
            continue;
        for (int row = 0; row < kRows; ++row) {
            mNames[side][row] = dynamic_cast<TMText*>(page->FindChild(RowName("line", side, row)));
            mScores[side][row] = dynamic_cast<TMText*>(page->FindChild(RowName("score", side, row)));
        }
    }
}

void TMBoard_HiScores::OnShow()
{
    if (GameScreens* screens = Screens()) {
        const std::wstring profile = screens->GetPref().GetProfile()->Name();
        for (int side = 0; side < 2; ++side) {
            // Side 1 asks for the table with true, which fills the right page.
            const TMPref::HiScoreTable& records = screens->GetPref().GetHiScoreTable(side == 1);
            for (int row = 0; row < kRows; ++row) {
                const HiScoreRecord& record = records[static_cast<size_t>(row)];
                const std::wstring name = record.Name();
                if (TMText* text = mNames[side][row]) {
                    text->SetText(name);
                    // Rows with any name other than the current profile's are disabled, which
                    // leaves the player's own rows standing out.
                    text->SetDisabled(name != profile);
                }
                // A score of 0 shows as blank text rather than "0".
                if (TMText* text = mScores[side][row])
                    text->SetText(record.score == 0 ? std::wstring() : std::to_wstring(record.score));
            }
        }
    }
    TurnMenuBook(mDialog, false, BookTarget::Records);
    if (mApp && mApp->mWidgetManager)
        mApp->mWidgetManager->SetFocus(this);
    ScreenControls::PlaySound("window_open");
}

void TMBoard_HiScores::OnControl(intptr_t controlId)
{
    if (controlId != 0 && reinterpret_cast<const TMCandyWidget*>(controlId) == mCloseButton)
        TurnMenuBook(nullptr, true, BookTarget::None);
}
