/*
 * Plays the splash pictures in order. AddChild hides every child and queues those with frames,
 * Activate shows the first, and Update watches the current picture, advancing once a shown picture
 * has gone hidden again. A key hides the current picture at once. After the last picture the
 * splash hides, and Deactivate restores the cursor, clears the focus and opens the menu screens.
 */
#include "game/TMBoard_Splash.h"

#include "engine/CursorTable.h"
#include "engine/EngineLog.h"
#include "engine/TMEngine.h"
#include "engine/TMTexture.h"
#include "game/GameScreens.h"
#include "graphics/Graphics.h"
#include "shell/WidgetManager.h"

namespace {

void ShowCursor(bool shown)
{
    // Without an engine or a cursor table, nothing happens.
    TMEngine* engine = TMEngine::GetEngine();
    CursorTable* cursors = engine ? engine->GetCursorTable() : nullptr;
    if (!cursors)
        return;
    if (shown)
        cursors->Show();
    else
        cursors->Hide();
}

} // namespace

TMBoard_Splash::TMBoard_Splash(Pyxo::PyxoAppBase* app, pugi::xml_node root) : TMDialog(nullptr, app)
{
    LoadByName(root, "splash");
}

TMBoard_Splash::~TMBoard_Splash() = default;

void TMBoard_Splash::AddChild(const std::string& name, TMCandyWidget* child)
{
    if (!child)
        return;
    child->SetVisible(false);
    if (const TMTexture* normal = child->GetNormalTextureSet(); normal && !normal->mFrames.empty())
        mPictures.push_back(child);
    TMDialog::AddChild(name, child);
}

void TMBoard_Splash::Draw(Pyxo::Graphics* g)
{
    // The whole dialog is filled black first, so the pictures are drawn on black and nothing
    // behind them shows through.
    g->SetColor(Pyxo::Color(0, 0, 0, 255));
    g->FillRect(0, 0, mWidth, mHeight);
    TMDialog::Draw(g);
}

void TMBoard_Splash::Activate()
{
    TMDialog::Activate();
    ShowCursor(false);
    if (mApp && mApp->mWidgetManager)
        mApp->mWidgetManager->SetFocus(this);
    // Without a picture there is nothing to wait for: the menus take over at once.
    if (mPictureIndex < 0 || mPictureIndex >= static_cast<int>(mPictures.size())) {
        Hide();
        return;
    }
    mPictures[mPictureIndex]->Show();
}

void TMBoard_Splash::Update()
{
    TMDialog::Update();
    if (!mVisible || mPictureIndex < 0 || mPictureIndex >= static_cast<int>(mPictures.size()))
        return;
    const TMCandyWidget* picture = mPictures[mPictureIndex];
    // A picture counts as shown only once an update has seen it visible, so a picture not yet
    // visible right after Show is not skipped at once.
    if (!mPictureShown) {
        mPictureShown = picture->mVisible;
        return;
    }
    if (!picture->mVisible)
        Advance();
}

void TMBoard_Splash::Advance()
{
    if (mPictureIndex + 1 < static_cast<int>(mPictures.size())) {
        ++mPictureIndex;
        mPictures[mPictureIndex]->Show();
        mPictureShown = false;
        return;
    }
    Hide();
}

void TMBoard_Splash::KeyDown(int /*key*/)
{
    if (mPictureIndex < 0 || mPictureIndex >= static_cast<int>(mPictures.size()))
        return;
    mPictures[mPictureIndex]->SetVisible(false);
    // Marking it shown lets the next Update see it hidden and advance.
    mPictureShown = true;
}

void TMBoard_Splash::Deactivate()
{
    TMDialog::Deactivate();
    EngineLog("splash: done, the menus take over");
    ShowCursor(true);
    if (mApp && mApp->mWidgetManager)
        mApp->mWidgetManager->SetFocus(nullptr);
    GameScreens* screens = Screens();
    if (!screens)
        return;
    // The menu backdrop is shown before the main menu.
    screens->ShowScreen(ScreenId::Menu);
    screens->ShowScreen(ScreenId::MainMenu);
}
