#pragma once

#include <pugixml.hpp>

class DeferredImageReleases;
class TMBoard_Game;
class ZOrder;

/// The level's scene items as one whole (gItems and the named slots, published for the game): the level loader
/// and the board run these over them and hand in the collaborators the board owns. The loading functions run on
/// the level-loading thread while the board does not step; the others on the main thread.

/// Creates, loads and registers the items of "objects/object" under the scene's root; each is told the board
/// before it loads (null: none), whose paths the movers among them walk.
void LoadLevelObjects(pugi::xml_node root, TMBoard_Game* board);
/// Applies each item's entry under the level node; an item without one is hidden and absent.
void ApplyLevelObjectStates(pugi::xml_node level);
void ActivateLevelObjects(bool on);
void UpdateLevelObjects();
/// Every present item lets go of its level's sheets into the board's deferred releases.
void ReleaseLevelObjects(DeferredImageReleases& deferred);
/// Hands every part of every item to the board's z-order builder and builds the order: parts named "held_items"
/// are skipped, "zover" parts go to its over layer, the others go in with their item's mover flag.
void RegisterLevelObjectsForDrawing(ZOrder& order);
/// Unloads and deletes every item, empties the registries and clears the named slots.
void ClearLevelObjects();
