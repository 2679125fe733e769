/*
 * Keeps the named drawn cursors read from the configuration and the one selected, and mirrors the
 * selection to the shell. Selecting a cursor switches on custom cursors under a number that shows
 * no system pointer; an unknown name goes back to the arrow. Load fills the map and acquires each
 * texture. Set stores a pointer into the map in the atomic mCurrent. Draw, Area and
 * DescribePicture each read that pointer once, together with the widget manager's mouse state.
 * Reset releases the acquired textures, and the destructor runs it.
 */
#include "engine/CursorTable.h"

#include "engine/EngineLog.h"
#include "engine/EngineServices.h"
#include "engine/TextureTable.h"
#include "engine/XmlConfig.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "shell/PyxoAppBase.h"
#include "shell/WidgetManager.h"

namespace {

// The number of the shell's cursor that shows no system pointer, so that only the drawn cursor is seen.
constexpr int kDrawnCursorNumber = 12;
// The shell's arrow cursor, restored whenever no drawn cursor is selected.
constexpr int kArrowCursorNumber = 0;

} // namespace

CursorTable::~CursorTable()
{
    Reset();
}

void CursorTable::Load(pugi::xml_node root)
{
    EngineServices* engine = EngineServices::Get();
    TextureTable* textures = engine ? engine->GetTextureTable() : nullptr;
    // Without an engine or a texture table, Load adds nothing to the map.
    if (!textures)
        return;
    for (pugi::xml_node node : root.children("cursors")) {
        std::string mode;
        std::string image;
        if (!XmlGetAttrString(node, "mode", mode) || !XmlGetAttrString(node, "image", image))
            continue;
        const TextureHandle texture = textures->Find(image);
        // An unknown texture name gives a handle with no record; such a cursor is left out with a
        // content warning.
        if (!texture.GetRecord()) {
            EngineContentWarning("cursor \"%s\": texture \"%s\" is not in cfg\\ui.xml; left out", mode.c_str(),
                                 image.c_str());
            continue;
        }
        // try_emplace keeps the first element of a mode: a later duplicate is skipped before its
        // texture is acquired.
        const auto [it, inserted] = mCursors.try_emplace(mode);
        if (!inserted)
            continue;
        Cursor& cursor = it->second;
        cursor.texture = texture;
        // Acquired now: the cursor's image is read while the game loads, not at its first draw.
        cursor.texture.Acquire();
        XmlGetAttrInt(node, "hot_spot_x", cursor.hotSpotX);
        XmlGetAttrInt(node, "hot_spot_y", cursor.hotSpotY);
    }
}

const CursorTable::Cursor* CursorTable::Find(const std::string& name) const
{
    const auto found = mCursors.find(name);
    return found != mCursors.end() ? &found->second : nullptr;
}

void CursorTable::Set(const std::string& name)
{
    Pyxo::PyxoAppBase* app = Pyxo::gPyxoAppBase;
    const auto found = mCursors.find(name);
    if (found == mCursors.end()) {
        // For an unknown name, nothing is selected and the shell goes back to the arrow, with the
        // image of the drawn-cursor number cleared.
        mCurrent = nullptr;
        if (app) {
            app->EnableCustomCursors(false);
            app->SetCursor(kArrowCursorNumber);
            app->SetCursorImage(kDrawnCursorNumber, nullptr);
        }
        return;
    }
    // A cursor whose texture has no record leaves the previous selection and the shell's state as
    // they were.
    if (!found->second.texture.GetRecord())
        return;
    mCurrent = &found->second;
    if (app) {
        app->EnableCustomCursors(true);
        // Switching to the drawn-cursor number hides the system pointer; its image is set to null,
        // so only what Draw paints is seen.
        app->SetCursor(kDrawnCursorNumber);
        app->SetCursorImage(kDrawnCursorNumber, nullptr);
    }
}

void CursorTable::Draw(Pyxo::Graphics* g)
{
    // mCurrent is read once into a local because the loading thread may change it, so the checks
    // and the draw use the same cursor.
    Cursor* current = mCurrent;
    Pyxo::PyxoAppBase* app = Pyxo::gPyxoAppBase;
    if (!g || !current || !mShown || !current->texture.GetRecord() || !app || !app->mWidgetManager)
        return;
    Pyxo::Image* image = current->texture.GetImage();
    if (!image)
        return;
    const Pyxo::WidgetManager& manager = *app->mWidgetManager;
    // Outside the window the desktop shows its own pointer; ours stays away from the picture.
    if (!manager.mMouseIn)
        return;
    // The hot spot is subtracted so that it lands on the mouse; e.g. mouse (300, 200) with hot
    // spot (4, 2) draws at (296, 198).
    g->DrawImage(image, manager.mLastMouseX - current->hotSpotX, manager.mLastMouseY - current->hotSpotY);
}

Pyxo::Rect CursorTable::Area() const
{
    // These are the same checks as Draw's apart from the graphics, so the rectangle is empty
    // whenever Draw would draw nothing for that reason.
    Cursor* current = mCurrent;
    Pyxo::PyxoAppBase* app = Pyxo::gPyxoAppBase;
    if (!current || !mShown || !current->texture.GetRecord() || !app || !app->mWidgetManager)
        return {};
    const Pyxo::Image* image = current->texture.GetImage();
    if (!image)
        return {};
    const Pyxo::WidgetManager& manager = *app->mWidgetManager;
    if (!manager.mMouseIn)
        return {};
    return {manager.mLastMouseX - current->hotSpotX, manager.mLastMouseY - current->hotSpotY, image->GetWidth(),
            image->GetHeight()};
}

void CursorTable::DescribePicture(PictureKey& key) const
{
    const Cursor* current = mCurrent;
    const bool shown = mShown;
    // The selection and the shown flag go into the key even when null or false, so hiding or
    // deselecting changes the key.
    key.Add(current);
    key.Add(shown);
    Pyxo::PyxoAppBase* app = Pyxo::gPyxoAppBase;
    if (!current || !shown || !app || !app->mWidgetManager)
        return;
    TextureRecord* record = current->texture.GetRecord();
    key.Add(record);
    if (record) {
        // The record's image pointer is read under the record's own lock.
        const std::lock_guard guard(record->lock);
        key.Add(record->image.get());
    }
    key.Add(app->mWidgetManager->mMouseIn);
    // The position is added as drawn, after the hot spot, so a mouse move changes the key.
    key.Add(app->mWidgetManager->mLastMouseX - current->hotSpotX);
    key.Add(app->mWidgetManager->mLastMouseY - current->hotSpotY);
}

void CursorTable::Reset()
{
    // The selection is cleared before the textures are released, so mCurrent no longer names a
    // cursor whose texture is let go.
    mCurrent = nullptr;
    if (Pyxo::PyxoAppBase* app = Pyxo::gPyxoAppBase) {
        app->EnableCustomCursors(false);
        app->SetCursor(kArrowCursorNumber);
        app->SetCursorImage(kDrawnCursorNumber, nullptr);
    }
    // Textures are released but the map entries stay, so Find still returns them after a Reset.
    for (auto& [name, cursor] : mCursors)
        cursor.texture.Release();
}
