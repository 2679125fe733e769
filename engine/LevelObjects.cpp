/*
 * Runs the level's scene items as one collection. LoadLevelObjects creates them from the scene's
 * object elements into gItems, gItemsByName and the named slots. ApplyLevelObjectStates then marks
 * the items the level does not mention as absent. The per-frame and release calls touch only
 * present items, and ClearLevelObjects deletes them all.
 */
#include "engine/LevelObjects.h"

#include "engine/DeferredImageReleases.h"
#include "engine/ItemFactory.h"
#include "engine/NamedRegistry.h"
#include "engine/TMItem.h"
#include "engine/TMItemPart.h"
#include "engine/XmlConfig.h"
#include "engine/ZOrder.h"

#include <memory>
#include <string>

void LoadLevelObjects(pugi::xml_node root, TMBoard_Game* board)
{
    for (const pugi::xpath_node& selected : XmlSelectNodes(root, "objects/object")) {
        const pugi::xml_node element = selected.node();
        const std::string className = XmlReadString(element, "class");
        const std::string name = XmlReadString(element, "name");
        // An element whose class CreateItemOfClass does not make (null) is skipped without
        // registering anything.
        TMItem* item = CreateItemOfClass(className);
        if (!item)
            continue;
        // Stored before loading, so that the item's own loading can already find itself there.
        if (TMItem** slot = FindNamedItemSlot(name))
            *slot = item;
        item->SetBoard(board);
        item->Load(element);
        // gItemsByName keeps the first item of a name while the slot above is overwritten, so with
        // duplicate names the two can point at different items.
        RegisterNamed(gItemsByName, name, item);
        gItems.push_back(item);
    }
}

void ApplyLevelObjectStates(pugi::xml_node level)
{
    for (TMItem* item : gItems) {
        // Searches at any depth under objects, with the name bound as an XPath variable.
        const pugi::xml_node entry = XmlSelectNode(level, "objects//object[@name=$name]", {{"name", item->GetName()}});
        if (entry) {
            item->LoadLevelState(entry);
        } else {
            item->SetVisible(false);
            // ActivateLevelObjects, UpdateLevelObjects and ReleaseLevelObjects skip absent items;
            // nothing here sets the flag back when an entry exists.
            item->mPresent = false;
        }
    }
}

void ActivateLevelObjects(bool on)
{
    for (TMItem* item : gItems) {
        if (item->mPresent)
            item->Activate(on);
    }
}

void UpdateLevelObjects()
{
    for (TMItem* item : gItems) {
        if (item->mPresent)
            item->Update();
    }
}

void ReleaseLevelObjects(DeferredImageReleases& deferred)
{
    for (TMItem* item : gItems) {
        if (item->mPresent)
            item->ReleaseLevelState(&deferred);
    }
}

void RegisterLevelObjectsForDrawing(ZOrder& order)
{
    // Absent items are registered too; only the part's name and mOwnDepth decide where a part
    // goes.
    for (TMItem* item : gItems) {
        for (const std::unique_ptr<TMItemPart>& part : item->GetParts()) {
            // Carried things are drawn through the carrier's part links instead.
            if (part->GetName() == "held_items")
                continue;
            if (part->mOwnDepth)
                order.AddOverPart(part.get());
            else
                order.AddPart(part.get(), item->IsMoveItem());
        }
    }
    order.Build();
}

void ClearLevelObjects()
{
    for (TMItem* item : gItems) {
        // Unload runs before delete, and the registries are emptied only after every item is gone.
        item->Unload();
        delete item;
    }
    gItemsByName.clear();
    gItems.clear();
    // The slots would otherwise point at deleted items until a level that has them loads.
    for (const NamedItemSlot& slot : NamedItemSlots()) {
        if (slot.global)
            *slot.global = nullptr;
    }
    gBoss = nullptr;
    gBonusItem = nullptr;
}
