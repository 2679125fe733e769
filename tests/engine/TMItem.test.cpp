// Scene items: made by class name through the factory, kept by name and in the named slots, given their level
// state, stepped (delayed events, idle holds) and torn down with the slots cleared.
#include "engine/TMItem.h"

#include "engine/EngineLog.h"
#include "engine/GameClock.h"
#include "engine/LevelObjects.h"
#include "engine/TMItemPart.h"
#include "platform/log/Log.h"
#include "tests/engine/BoardTestKit.h"
#include "tests/engine/SceneTestKit.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace EngineTest;

// Tests set the global frame delta; resetting it in TearDown keeps one test's value from reaching
// the next.
class TMItemTest : public SceneFixture {
protected:
    void TearDown() override
    {
        gFrameDelta = 0.0f;
        SceneFixture::TearDown();
    }
};

/// Records the delayed events and interactions it receives.
class RecordingItem : public TMItem {
public:
    // Keeps each delayed event code in the order it arrives.
    void OnDelayedEvent(int code) override { mEvents.push_back(code); }
    // Records the caller and the check-only flag, bumps the shared word when one is given, and
    // always accepts.
    bool Interact(TMItem* by, bool checkOnly, int32_t* extra) override
    {
        mInteractions.push_back({by, checkOnly});
        if (extra)
            ++*extra;
        return true;
    }
    std::vector<int> mEvents;
    std::vector<std::pair<TMItem*, bool>> mInteractions;
};

/// Notes the board it is told, and whether it knew it when it loaded.
class BoardNotingItem : public TMItem {
public:
    // Keeps the board it is given so the test can compare it with the board the level was loaded
    // on.
    void SetBoard(TMBoard_Game* board) override { mBoard = board; }
    void Load(pugi::xml_node node) override
    {
        // Read before the base Load runs, so it shows whether SetBoard was called before loading.
        mBoardAtLoad = mBoard;
        TMItem::Load(node);
    }
    TMBoard_Game* mBoard = nullptr;
    TMBoard_Game* mBoardAtLoad = nullptr;
};

// Five objects: a table with position, offsets, orientation and two parts; an unknown class; a
// second table1 of class pickable; a boss of class item; and a pickable bonus.
constexpr const char* kScene = R"(<scene><objects>
    <object class="item" name="table1" pos_x="100" pos_y="-20" offs_x="3" offs_y="4" orient="tl">
        <part name="top"/><part name="leg"/>
    </object>
    <object class="nonsense" name="ghost"/>
    <object class="pickable" name="table1"/>
    <object class="item" name="boss"/>
    <object class="pickable" name="bonus"/>
</objects></scene>)";

TEST_F(TMItemTest, EveryItemLearnsTheBoardItIsLoadedOnBeforeItLoads)
{
    // Registers the test class under a new class name so the loader can make it.
    RegisterItemFactory("noting", []() -> TMItem* { return new BoardNotingItem(); });
    RecordingBoard board(nullptr);
    const XmlText scene(R"(<scene><objects><object class="noting" name="plain"/></objects></scene>)");
    LoadLevelObjects(scene.Root(), &board);
    ASSERT_EQ(gItems.size(), 1u);
    const auto* item = dynamic_cast<const BoardNotingItem*>(gItems.front());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->mBoard, &board) << "not only the movers: every object keeps what it needs of its board";
    EXPECT_EQ(item->mBoardAtLoad, &board);
    // Clears the registries so later tests start with no items.
    ClearLevelObjects();
}

TEST_F(TMItemTest, TheFactoryMakesKnownClassesAndFillsTheRegistriesAndSlots)
{
    const XmlText scene(kScene);
    LoadLevelObjects(scene.Root(), gCurrentBoard);

    // Four of the five objects are made; "ghost" names an unregistered class and is dropped.
    ASSERT_EQ(gItems.size(), 4u) << "the unknown class is skipped";
    std::vector<std::string> names;
    for (const TMItem* item : gItems)
        names.push_back(item->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"table1", "table1", "boss", "bonus"}));

    TMItem* first = gItems.front();
    // With two items named table1, the name lookup returns the one loaded first.
    EXPECT_EQ(TMItem::FindByName("table1"), first) << "the first item of a name stays";
    EXPECT_EQ(TMItem::FindByName("ghost"), nullptr);
    EXPECT_EQ(first->mPosX, 100);
    EXPECT_EQ(first->mPosY, -20);
    EXPECT_EQ(first->mOffsX, 3);
    EXPECT_EQ(first->mOffsY, 4);
    EXPECT_EQ(first->GetOrientation(), "tl");
    ASSERT_EQ(first->GetParts().size(), 2u);
    EXPECT_EQ(first->FindPart("leg")->GetName(), "leg");
    // Asking for "leg" with 1 as the second argument finds nothing on an item that has one leg.
    EXPECT_EQ(first->FindPart("leg", 1), nullptr);
    // Two parts give two effect targets.
    EXPECT_EQ(first->GetEffectTargets().count, 2);

    // A "boss" of class "item" is the boss all the same.
    ASSERT_NE(gBoss, nullptr);
    EXPECT_EQ(gBoss->GetName(), "boss");
    // The boss slot is filled by the name alone, though this item is not a pick item.
    EXPECT_EQ(dynamic_cast<TMPickItem*>(gBoss), nullptr);
    ASSERT_NE(gBonusItem, nullptr);
    EXPECT_EQ(gBonusItem->GetName(), "bonus");
    // Both pickable objects, the second table1 and bonus, enter the pick list.
    EXPECT_EQ(gPickItems.size(), 2u);

    ClearLevelObjects();
    EXPECT_TRUE(gItems.empty());
    EXPECT_TRUE(gItemsByName.empty());
    EXPECT_TRUE(gPickItems.empty());
    EXPECT_EQ(gBoss, nullptr) << "no slot is left pointing at a deleted item";
    EXPECT_EQ(gBonusItem, nullptr);
}

TEST_F(TMItemTest, LevelStatesSetSkinPresenceAndVisibility)
{
    const XmlText scene(kScene);
    LoadLevelObjects(scene.Root(), gCurrentBoard);
    TMItem* table = gItems.front();
    // A skin is set first so the level entry can be seen clearing it.
    table->SetSkin("old", true);
    const XmlText level(R"(<level><objects>
        <object name="table1"/>
        <group><object name="boss" skin="gold"/></group>
        <object name="bonus" skin="x" stop="true"/>
    </objects></level>)");
    ApplyLevelObjectStates(level.Root());

    // The entry without a skin clears the skin of the item and of every part.
    EXPECT_TRUE(table->IsPresent());
    EXPECT_TRUE(table->IsVisible());
    EXPECT_EQ(table->GetSkin(), "");
    for (const auto& part : table->GetParts())
        EXPECT_EQ(part->GetSkin(), "");

    EXPECT_EQ(gBoss->GetSkin(), "gold") << "entries are found at any depth under objects";
    EXPECT_TRUE(gBoss->IsPresent());
    EXPECT_FALSE(gBonusItem->IsPresent()) << "stopped";
    EXPECT_FALSE(gBonusItem->IsVisible());
    // The second table1 shares its name with the first, so the same entry makes it present.
    TMItem* second = *std::next(gItems.begin());
    EXPECT_TRUE(second->IsPresent()) << "its name's entry applies to it too";
}

TEST_F(TMItemTest, AnItemWithoutLevelEntryIsHiddenAndAbsent)
{
    const XmlText scene(kScene);
    LoadLevelObjects(scene.Root(), gCurrentBoard);
    const XmlText level(R"(<level><objects><object name="boss"/></objects></level>)");
    ApplyLevelObjectStates(level.Root());
    EXPECT_FALSE(gItems.front()->IsPresent());
    EXPECT_FALSE(gItems.front()->IsVisible());
    EXPECT_TRUE(gBoss->IsPresent());

    // Only present items are stepped and switched on.
    gItems.front()->PostDelayedEvent(0.01f, 1);
    gFrameDelta = 1.0f;
    UpdateLevelObjects();
    EXPECT_TRUE(gItems.front()->IsDelayPending());
}

TEST_F(TMItemTest, DelayedEventsFireOnceAndOnlyForAPositiveDelay)
{
    RecordingItem item;
    item.mPresent = true;
    // Each Update advances by 0.05 seconds.
    gFrameDelta = 0.05f;

    item.PostDelayedEvent(0.0f, 7);
    for (int i = 0; i < 5; ++i)
        item.Update();
    EXPECT_TRUE(item.mEvents.empty()) << "a delay of 0 never fires";

    // At 0.05 per update, two updates reach 0.10, short of 0.12; the third reaches 0.15 and fires
    // code 3.
    item.PostDelayedEvent(0.12f, 3);
    item.Update();
    item.Update();
    EXPECT_TRUE(item.mEvents.empty());
    EXPECT_TRUE(item.IsDelayPending());
    item.Update();
    EXPECT_EQ(item.mEvents, std::vector<int>{3});
    EXPECT_FALSE(item.IsDelayPending());
    // Once fired, the event does not fire again.
    item.Update();
    EXPECT_EQ(item.mEvents.size(), 1u);

    // A hidden item does not count its delay down.
    item.PostDelayedEvent(0.01f, 4);
    item.SetVisible(false);
    item.Update();
    EXPECT_EQ(item.mEvents.size(), 1u);
}

TEST_F(TMItemTest, HidingClearsTheMouseOverAndShowingReachesTheParts)
{
    const XmlText scene(kScene);
    LoadLevelObjects(scene.Root(), gCurrentBoard);
    TMItem* table = gItems.front();
    // Sets the mouse-over so hiding can be seen clearing it.
    table->SetMouseOver({1, 1}, true);
    EXPECT_TRUE(table->IsMouseOver());
    table->SetVisible(false);
    EXPECT_FALSE(table->IsMouseOver());

    // Without an effect, Show sets the visibility of the item and of every part.
    table->Show(false);
    for (const auto& part : table->GetParts())
        EXPECT_FALSE(part->mVisible);
    // Activating shows the item again and, as the loop checks, each of its parts.
    table->Activate(true);
    EXPECT_TRUE(table->IsVisible());
    for (const auto& part : table->GetParts())
        EXPECT_TRUE(part->IsVisible());
}

TEST_F(TMItemTest, AHoldWhoseRecordWasRemovedWaitsForItsRecordToReturn)
{
    TMItem item;
    item.mPresent = true;
    item.SetAnimationPause("idle", 2, 0.5f, 0.5f);
    // Two records share the name idle; the check of 0.4 below shows the second replaced the first.
    item.SetAnimationPause("idle", 3, 0.4f, 0.4f); // replaces the record of that name
    // An animation end for a name with no record starts no hold.
    item.OnAnimationEnd(nullptr, "walk");
    EXPECT_FALSE(item.IsPauseActive()) << "no record for walk";

    item.OnAnimationEnd(nullptr, "idle");
    EXPECT_TRUE(item.IsPauseActive());
    EXPECT_FLOAT_EQ(item.GetPauseTime(), 0.4f);
    EXPECT_EQ(item.GetPauseAnimation(), "idle");

    // Removing the record leaves the running hold in place; four updates of 0.25 pass a full
    // second, well beyond the 0.4 countdown, yet the hold stays active.
    item.RemoveAnimationPause("idle");
    gFrameDelta = 0.25f;
    for (int i = 0; i < 4; ++i)
        item.Update();
    EXPECT_TRUE(item.IsPauseActive()) << "the countdown ran out without a record: nothing fires";

    // Restoring a record for the name lets the next update end the hold.
    item.SetAnimationPause("idle", 1, 5.0f, 5.0f);
    item.Update();
    EXPECT_FALSE(item.IsPauseActive()) << "fires at the first update once its record is back";
}

TEST_F(TMItemTest, InteractGoesToThePlaceOccupant)
{
    // Static storage lets the lambda below reach these without capturing anything; clearing the
    // log keeps a repeated run of the test from seeing old entries.
    static RecordingItem occupant;
    static TMItem* answer = nullptr;
    occupant.mInteractions.clear();
    // The lookup returns whatever answer holds, so each step below picks the occupant by setting
    // answer.
    SetPlaceOccupantLookup([](TMItem*) { return answer; });
    TMItem place;
    TMItem boss;
    int32_t extra = 0;

    // With no occupant, Interact refuses.
    EXPECT_FALSE(place.Interact(&boss, true, &extra)) << "no occupant";
    answer = &occupant;
    EXPECT_TRUE(place.Interact(&boss, true, &extra));
    ASSERT_EQ(occupant.mInteractions.size(), 1u);
    EXPECT_EQ(occupant.mInteractions[0].first, &boss);
    EXPECT_TRUE(occupant.mInteractions[0].second);
    // The occupant incremented extra from 0 to 1 through the pointer place passed along.
    EXPECT_EQ(extra, 1) << "the shared word reaches the occupant";

    // When the place is its own occupant, Interact returns false rather than handing the call to
    // itself.
    answer = &place;
    EXPECT_FALSE(place.Interact(&boss, false, &extra)) << "a place that occupies itself ends there";
    // Reset so the installed lookup finds no occupant afterwards.
    answer = nullptr;
}

TEST_F(TMItemTest, TheTargetListKeepsFifteenEntries)
{
    std::string parts;
    // Seventeen parts, two more than the target list holds.
    for (int i = 0; i < 17; ++i)
        parts += "<part name=\"p" + std::to_string(i) + "\"/>";
    const std::string text =
        "<scene><objects><object class=\"item\" name=\"many\">" + parts + "</object></objects></scene>";
    const XmlText scene(text.c_str());
    LoadLevelObjects(scene.Root(), gCurrentBoard);
    const TMItem* item = gItems.front();
    EXPECT_EQ(item->GetParts().size(), 17u) << "every part is kept";
    EXPECT_EQ(item->GetEffectTargets().count, 15) << "the 16th entry is never filled";
    // The target list also points at the item's own presence flag.
    EXPECT_EQ(item->GetEffectTargets().present, &item->mPresent);
}

TEST_F(TMItemTest, AnObjectLoadsAtMostItsBoundOfPartsAndSaysSo)
{
    std::vector<std::string> warnings;
    // Collects content-area warnings into the local vector; the previous sink is put back right
    // after loading so the sink never outlives the vector it writes to.
    const Platform::LogSink previous =
        Platform::SetLogSink([&warnings](Platform::LogLevel level, const char* area, const std::string& text) {
            if (level == Platform::LogLevel::Warning && std::string(area) == kContentLogArea)
                warnings.push_back(text);
        });
    std::string parts;
    // Ten thousand parts, all with the same name, so one missing animation file would be reported
    // again by every part if it were named per part.
    for (int i = 0; i < 10000; ++i)
        parts += "<part name=\"held_beyond_bound\"/>";
    const std::string text =
        "<scene><objects><object class=\"item\" name=\"boss\">" + parts + "</object></objects></scene>";
    const XmlText scene(text.c_str());
    LoadLevelObjects(scene.Root(), gCurrentBoard);
    Platform::SetLogSink(previous);
    ASSERT_EQ(gItems.size(), 1u);
    // Exactly kMaxParts parts are kept; the rest are dropped.
    EXPECT_EQ(gItems.front()->GetParts().size(), size_t(TMItem::kMaxParts));
    EXPECT_EQ(warnings,
              (std::vector<std::string>{
                  "anm\\held_beyond_bound.anm: missing or cannot be opened; the part it animates draws nothing",
                  "(an XML document): <objects>/<object name=\"boss\">: more than 64 parts; the others are "
                  "left out"}))
        << "the missing file is named once, not by each part";
}

} // namespace
