/*
 * Clickable scene objects. Load reads the pair and blocker names, the pick points where a named
 * walker stands, and the polygon click region, and registers the item in gPickItems by name.
 * LoadLevelState then turns the names into items. HitTest uses the region and the blockers that
 * are present and visible, and checkmarks are shown and taken back in stack order.
 */
#include "engine/TMPickItem.h"

#include "engine/EngineLog.h"
#include "engine/EngineServices.h"
#include "engine/ItemFactory.h"
#include "engine/TMItemPart.h"
#include "engine/XmlConfig.h"

#include <vector>

NamedRegistry<TMPickItem> gPickItems;

namespace {

/// The longest click region the scene may write, in bytes.
constexpr size_t kRegionSize = 2048;

// Any result other than Read skips the area check below and returns whatever points were read.
PolygonRegion ReadPolygon(pugi::xml_node node)
{
    // Whole numbers in (x, y) pairs. A region with a word among its numbers, or one that encloses nothing, leaves
    // the object unclickable, and whatever waits for a click on it waits for good: the level is refused.
    constexpr const char* kUnclickable = "the object cannot be clicked and the day cannot be played";
    std::vector<int32_t> numbers;
    const XmlNumber read = XmlReadNumberList(node, "rgn", numbers, kRegionSize, {}, kUnclickable);
    if (read == XmlNumber::Refused)
        EngineNoteLevelFault(XmlFileOf(node));
    std::vector<Pyxo::Point> points;
    // Numbers are paired in order; an odd last number is dropped. Example: "0 0 10 10" makes two
    // points, too few for an area.
    for (size_t i = 0; i + 1 < numbers.size(); i += 2)
        points.push_back({numbers[i], numbers[i + 1]});
    PolygonRegion region(std::move(points));
    if (read != XmlNumber::Read)
        return region;
    if (!region.HasArea()) {
        const size_t count = region.Vertices().size();
        if (count < 3)
            EngineContentWarning("%s: rgn holds %zu point%s, and a region needs three; %s",
                                 XmlElementPath(node).c_str(), count, count == 1 ? "" : "s", kUnclickable);
        else
            EngineContentWarning("%s: rgn's %zu points lie on one line and enclose nothing; %s",
                                 XmlElementPath(node).c_str(), count, kUnclickable);
        EngineNoteLevelFault(XmlFileOf(node));
    } else if (numbers.size() % 2 != 0) {
        EngineContentWarning("%s: rgn holds %zu numbers; the last, without a partner, is left out",
                             XmlElementPath(node).c_str(), numbers.size());
    }
    return region;
}

} // namespace

void TMPickItem::Activate(bool on)
{
    TMItem::Activate(on);
    if (!on)
        return;
    // The part at each index is looked up afresh; a missing part leaves a null slot that the
    // checkmark methods skip.
    for (size_t i = 0; i < mCheckmarks.size(); ++i) {
        mCheckmarks[i] = FindPart("checkmark", static_cast<int>(i));
        mCheckmarkInUse[i] = false;
        if (mCheckmarks[i]) {
            mCheckmarks[i]->SetVisible(false);
            mCheckmarks[i]->PlayAnimation("idle", false);
        }
    }
}

void TMPickItem::SetMouseOver(Pyxo::Point point, bool over)
{
    TMItem::SetMouseOver(point, over);
    TMItem* occupant = FindPlaceOccupant(this);
    if (occupant && occupant != this)
        occupant->SetMouseOver(point, over);
    // The item itself and the occupant are skipped so they are not told twice.
    for (TMItem* pair : mPairItems) {
        if (pair != this && pair != occupant)
            pair->SetMouseOver(point, over);
    }
}

void TMPickItem::LoadLevelState(pugi::xml_node node)
{
    TMItem::LoadLevelState(node);
    // Names with no item at this point are dropped silently. Items are appended without clearing,
    // so each call needs a ReleaseLevelState in between.
    for (const std::string& name : mPairNames) {
        if (TMItem* item = TMItem::FindByName(name))
            mPairItems.push_back(item);
    }
    for (const std::string& name : mBlockerNames) {
        if (TMPickItem* item = FindPickItem(name))
            mBlockerItems.push_back(item);
    }
}

void TMPickItem::ReleaseLevelState(DeferredImageReleases* deferred)
{
    TMItem::ReleaseLevelState(deferred);
    // The names read by Load are cleared too, so a later LoadLevelState resolves nothing until
    // Load runs again.
    mPairNames.clear();
    mPairItems.clear();
    mBlockerNames.clear();
    mBlockerItems.clear();
}

void TMPickItem::Load(pugi::xml_node node)
{
    TMItem::Load(node);
    RegisterNamed(gPickItems, mName, this);

    for (pugi::xml_node child = node.child("select_block"); child; child = child.next_sibling("select_block")) {
        std::string pair = XmlReadString(child, "pair_item");
        if (!pair.empty())
            mPairNames.push_back(std::move(pair));
    }
    for (pugi::xml_node child = node.child("picks"); child; child = child.next_sibling("picks")) {
        std::string blocker = XmlReadString(child, "pick", 260);
        if (!blocker.empty())
            mBlockerNames.push_back(std::move(blocker));
    }
    for (pugi::xml_node child = node.child("point"); child; child = child.next_sibling("point")) {
        PickPoint pick;
        pick.owner = XmlReadString(child, "owner");
        pick.direction = XmlReadString(child, "direction");
        // A pick point has no default place: one off the scene is off every walk, and what it serves is never reached.
        constexpr const char* kLeftOut = "the pick point is left out and the day cannot be played";
        const XmlNumber x = XmlReadNumber(child, "offs_x", pick.x, EngineServices::kSceneLeft,
                                          EngineServices::kSceneRight, {}, XmlOutside::Refuse, kLeftOut);
        // y is read only when x was accepted; either refusal drops the point and marks the level
        // as faulty.
        const XmlNumber y = x == XmlNumber::Refused
                                ? x
                                : XmlReadNumber(child, "offs_y", pick.y, EngineServices::kSceneTop,
                                                EngineServices::kSceneBottom, {}, XmlOutside::Refuse, kLeftOut);
        if (x == XmlNumber::Refused || y == XmlNumber::Refused) {
            EngineNoteLevelFault(XmlFileOf(child));
            continue;
        }
        mPicks.push_back(std::move(pick));
    }
    mRegion = ReadPolygon(node);
}

void TMPickItem::Unload()
{
    // Unregistered before the base unload, while mName still holds the registered name.
    UnregisterNamed(gPickItems, mName, this);
    TMItem::Unload();
    mCheckmarks = {};
    mCheckmarkInUse = {};
}

bool TMPickItem::HitTest(Pyxo::Point point) const
{
    std::vector<const TMPickItem*> asked;
    return HitTest(point, asked);
}

bool TMPickItem::HitTest(Pyxo::Point point, std::vector<const TMPickItem*>& asked) const
{
    if (!mRegion.Contains(point))
        return false;
    // Blockers that name each other would ask each other without end. An item met again is already known to
    // hold the point, and counts as taking the click, so the item first asked keeps it.
    if (std::find(asked.begin(), asked.end(), this) != asked.end())
        return true;
    asked.push_back(this);
    // Example: A and B block each other. A asks B, B asks A, and A is already asked, so B counts
    // as blocked and A keeps the click.
    for (const TMPickItem* blocker : mBlockerItems) {
        if (blocker->mPresent && blocker->mVisible && blocker->HitTest(point, asked))
            return false;
    }
    return true;
}

void TMPickItem::ShowNextCheckmark()
{
    // The first existing hidden checkmark is shown. When all are visible, only the warning is
    // logged.
    for (size_t i = 0; i < mCheckmarks.size(); ++i) {
        if (mCheckmarks[i] && !mCheckmarks[i]->IsVisible()) {
            mCheckmarks[i]->Show(true);
            mCheckmarkInUse[i] = true;
            return;
        }
    }
    EngineLog("Warning: object <%s> is over clicked... oh... slowly, please!", mName.c_str());
}

void TMPickItem::ReleaseCheckmark()
{
    // Searched from the back, so the latest checkmark shown by ShowNextCheckmark goes first; one
    // made visible elsewhere is never taken back here.
    for (size_t i = mCheckmarks.size(); i-- > 0;) {
        if (mCheckmarks[i] && mCheckmarkInUse[i]) {
            mCheckmarks[i]->Show(false);
            mCheckmarkInUse[i] = false;
            return;
        }
    }
}

bool TMPickItem::GetPickPoint(const std::string& owner, Pyxo::Point& position, std::string& direction) const
{
    // The first point of that owner wins; on false, position and direction are left untouched.
    for (const PickPoint& pick : mPicks) {
        if (pick.owner == owner) {
            position = {pick.x, pick.y};
            direction = pick.direction;
            return true;
        }
    }
    return false;
}

TMPickItem* TMPickItem::FindPickItem(const std::string& name)
{
    return FindNamed(gPickItems, name);
}
