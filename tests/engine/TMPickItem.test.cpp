// Pick items: the click polygon and its edges, blockers in front (also when they name each other), shared
// highlights, pick points, the two checkmarks, and the name registry.
#include "engine/TMPickItem.h"

#include "engine/EngineLog.h"
#include "engine/LevelObjects.h"
#include "engine/TMItemPart.h"
#include "platform/log/Log.h"
#include "tests/engine/ContentWarningLog.h"
#include "tests/engine/SceneTestKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace EngineTest;

class TMPickItemTest : public SceneFixture {};

/// A pick item loaded from the text of its object element.
std::unique_ptr<TMPickItem> LoadPick(const std::string& element)
{
    // The item is loaded but not unloaded here. Each caller calls Unload, which removes the item's
    // entry in the name registry.
    const XmlText xml(element.c_str());
    auto item = std::make_unique<TMPickItem>();
    item->Load(xml.Root());
    return item;
}

TEST_F(TMPickItemTest, TheRegionIsNumberPairsOrRefusedWithTheLevel)
{
    // told is matched after the place prefix the loader gives an element read from text; fault is
    // the change in EngineLevelFaultCount.
    const struct {
        const char* rgn;
        size_t points;
        bool region;
        const char* told; // the warning after the element's place, or nullptr
        bool fault;       // the level cannot be played
    } cases[] = {
        {"0 0 10 0 0 10", 3, true, nullptr, false},
        {"  -3\t4\n5 -6 0 9", 3, true, nullptr, false},
        {"0 0 10 0 0 10 7", 3, true, "rgn holds 7 numbers; the last, without a partner, is left out", false},
        // A bow tie's halves wind opposite ways, yet both are inside.
        {"0 0 10 10 10 0 0 10", 4, true, nullptr, false},
        {"", 0, false, "rgn holds 0 points, and a region needs three; the object cannot be clicked", true},
        {"370 96", 1, false, "rgn holds 1 point, and a region needs three; the object cannot be clicked", true},
        {"1 2 3", 1, false, "rgn holds 1 point, and a region needs three", true},
        {"0 0 10 10", 2, true, "rgn holds 2 points, and a region needs three", true},
        {"0 0 0 0 0 0 0 0", 4, true, "rgn's 4 points lie on one line and enclose nothing; the object cannot be clicked",
         true},
        {"5 5 5 5 15 15 25 25 -5 -5", 5, true, "rgn's 5 points lie on one line and enclose nothing", true},
        {"2147483647 -2147483648 -2147483648 2147483647 0 -1", 3, true,
         "rgn's 3 points lie on one line and enclose nothing", true},
        {"70 9x6 190 96 190 235", 0, false, R"(rgn: "9x6" (number 2) is not a number; the object cannot be clicked)",
         true},
        {"10, 20 30 40 50 60", 0, false, R"(rgn: "10," (number 1) is not a number)", true},
        {"5 5 x 7 7 7", 0, false, R"(rgn: "x" (number 3) is not a number)", true},
        {"0 0 2147483648 0 0 10", 0, false, R"(rgn: "2147483648" (number 3) is beyond any number the game holds)",
         true},
    };
    // Each case gets a fresh ContentWarningLog and a fault count taken just before loading, so
    // only that case's warnings and faults are counted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rgn);
        const ContentWarningLog warnings;
        const unsigned faults = EngineLevelFaultCount();
        // Worked cases: 7 numbers make 3 pairs with one number left over, which warns but keeps a
        // clickable region. "1 2 3" gives one point. The extreme triple lies on the line x + y =
        // −1 (2147483647 − 2147483648 = −1), so it encloses nothing. A bad or out-of-range token
        // refuses the whole attribute: no vertices are kept.
        const auto item = LoadPick(std::string("<object name=\"t\" rgn=\"") + c.rgn + "\"/>");
        EXPECT_EQ(item->GetRegion().Vertices().size(), c.points);
        EXPECT_EQ(!item->GetRegion().IsEmpty(), c.region);
        EXPECT_EQ(warnings.Lines().size(), c.told ? 1u : 0u);
        if (c.told && !warnings.Lines().empty()) {
            EXPECT_TRUE(warnings.Has(std::string("(an XML document): <object>: ") + c.told))
                << warnings.Lines().front();
        }
        // Fewer than three points, collinear points and unparsable numbers each add one level
        // fault; a dropped odd number adds none.
        EXPECT_EQ(EngineLevelFaultCount() - faults, c.fault ? 1u : 0u) << "an unclickable object refuses the level";
        item->Unload();
    }
    // With no rgn at all, even a present item never reports a hit.
    const auto item = LoadPick(R"(<object name="t"/>)");
    item->mPresent = true;
    EXPECT_FALSE(item->HitTest({0, 0})) << "no region: never hit";
    item->Unload();
}

TEST_F(TMPickItemTest, LeftAndTopEdgesAreInsideRightAndBottomEdgesOutside)
{
    // Edges are half-open: left and top are in, right and bottom are out. The 10..20 square
    // therefore holds pixels 10 through 19 on each axis, (19, 19) being its last.
    const PolygonRegion square({{10, 10}, {20, 10}, {20, 20}, {10, 20}});
    const struct {
        const char* name;
        Pyxo::Point point;
        bool inside;
    } cases[] = {
        {"left edge", {10, 15}, true},   {"top edge", {15, 10}, true},     {"top-left corner", {10, 10}, true},
        {"right edge", {20, 15}, false}, {"bottom edge", {15, 20}, false}, {"last pixel", {19, 19}, true},
        {"left of it", {9, 15}, false},  {"above it", {15, 9}, false},     {"inside", {12, 17}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(square.Contains(c.point), c.inside);
    }
    // Listed the other way round, the same pixels.
    const PolygonRegion reversed({{10, 20}, {20, 20}, {20, 10}, {10, 10}});
    for (const auto& c : cases)
        EXPECT_EQ(reversed.Contains(c.point), c.inside) << c.name;

    // A five-pointed star drawn in one stroke: its centre is wound twice, inside by the non-zero rule.
    const PolygonRegion star({{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}});
    // The star's centre is wound twice. The non-zero rule counts it inside, where an even-odd rule
    // would leave it out.
    EXPECT_TRUE(star.Contains({50, 50}));
    EXPECT_TRUE(star.Contains({50, 10}));
    EXPECT_FALSE(star.Contains({5, 80}));
    EXPECT_FALSE(PolygonRegion({{0, 0}, {10, 10}}).Contains({0, 0})) << "two points enclose nothing";
}

TEST_F(TMPickItemTest, ARegionSpanningTheWholeCoordinateRangeIsTestedExactly)
{
    // Doubled, these coordinates need 33 bits and their cross products 67.
    const PolygonRegion huge(
        {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}});
    // The sliver runs along the diagonal to a point one unit below its end. At x = 0 it spans y
    // from about −0.5 to 0, and at x = 1 from about 0.5 to 1, so (0, 1) and (1, 0) both fall just
    // outside it.
    const PolygonRegion sliver({{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MAX - 1}});
    const struct {
        const char* name;
        const PolygonRegion& region;
        Pyxo::Point point;
        bool inside;
    } cases[] = {
        {"the origin", huge, {0, 0}, true},
        {"the top-left corner", huge, {INT32_MIN, INT32_MIN}, true},
        {"the last pixel", huge, {INT32_MAX - 1, INT32_MAX - 1}, true},
        {"the right edge", huge, {INT32_MAX, 0}, false},
        {"beside the sliver's diagonal", sliver, {0, 1}, false},
        {"under the sliver's diagonal", sliver, {1, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.region.Contains(c.point), c.inside);
    }
}

TEST_F(TMPickItemTest, ABlockerInFrontTakesTheClickAndACycleEnds)
{
    const XmlText scene(R"(<scene><objects>
        <object class="pickable" name="table" rgn="0 0 100 0 100 100 0 100"><picks pick="tray"/><picks pick="nobody"/></object>
        <object class="pickable" name="tray" rgn="50 50 150 50 150 150 50 150"><picks pick="table"/></object>
    </objects></scene>)");
    // The scene defines both items and their blockers; the level state below makes them present,
    // which hit tests need.
    LoadLevelObjects(scene.Root(), gCurrentBoard);
    const XmlText level(R"(<level><objects><object name="table"/><object name="tray"/></objects></level>)");
    ApplyLevelObjectStates(level.Root());
    TMPickItem* table = TMPickItem::FindPickItem("table");
    TMPickItem* tray = TMPickItem::FindPickItem("tray");
    ASSERT_NE(table, nullptr);
    ASSERT_NE(tray, nullptr);
    // "nobody" names no loaded item and is dropped, leaving only tray as the table's blocker.
    ASSERT_EQ(table->GetBlockerItems().size(), 1u) << "names of absent items are skipped";

    // (10, 10) lies only in the table's square, so the table takes it and the tray does not.
    EXPECT_TRUE(table->HitTest({10, 10}));
    EXPECT_FALSE(tray->HitTest({10, 10}));
    // Inside both, and each names the other: the tests end, and the item asked keeps the click.
    EXPECT_TRUE(table->HitTest({60, 60}));
    EXPECT_TRUE(tray->HitTest({60, 60}));

    // A one-way blocker takes the click away.
    tray->ReleaseLevelState(nullptr);
    EXPECT_TRUE(tray->GetBlockerItems().empty());
    EXPECT_FALSE(table->HitTest({60, 60}));
    EXPECT_TRUE(tray->HitTest({60, 60}));
    // A hidden blocker takes nothing.
    tray->SetVisible(false);
    EXPECT_TRUE(table->HitTest({60, 60}));
}

TEST_F(TMPickItemTest, HighlightsReachPairsAndTheOccupantButNotItself)
{
    // occupant is static so the lambda below can read it without capturing. It is reset to null at
    // the end, because the lookup stays installed.
    static TMItem* occupant = nullptr;
    const XmlText scene(R"(<scene><objects>
        <object class="pickable" name="counter"><select_block pair_item="counter"/><select_block pair_item="sign"/><select_block pair_item=""/></object>
        <object class="item" name="sign"/>
        <object class="item" name="clerk"/>
    </objects></scene>)");
    // counter's three select_block entries name itself, sign and an empty name; two pair items
    // result.
    LoadLevelObjects(scene.Root(), gCurrentBoard);
    const XmlText level(
        R"(<level><objects><object name="counter"/><object name="sign"/><object name="clerk"/></objects></level>)");
    ApplyLevelObjectStates(level.Root());
    TMPickItem* counter = TMPickItem::FindPickItem("counter");
    occupant = TMItem::FindByName("clerk");
    SetPlaceOccupantLookup([](TMItem*) { return occupant; });

    ASSERT_EQ(counter->GetPairItems().size(), 2u);
    // Hovering counter highlights sign and the place's occupant, clerk; leaving clears both again.
    counter->SetMouseOver({0, 0}, true);
    EXPECT_TRUE(counter->IsMouseOver());
    EXPECT_TRUE(TMItem::FindByName("sign")->IsMouseOver());
    EXPECT_TRUE(occupant->IsMouseOver());
    counter->SetMouseOver({0, 0}, false);
    EXPECT_FALSE(TMItem::FindByName("sign")->IsMouseOver());
    EXPECT_FALSE(occupant->IsMouseOver());
    occupant = nullptr;
}

TEST_F(TMPickItemTest, PickPointsAreFoundByOwnerFirstOneWins)
{
    // Two points share the owner "boss", and the first listed is the one found; worker1's point
    // has no offsets and reads as 0.
    const auto item = LoadPick(R"(<object name="t">
        <point owner="boss" direction="tl" offs_x="5" offs_y="-6"/>
        <point owner="boss" direction="br" offs_x="50" offs_y="60"/>
        <point owner="worker1" direction="r"/>
    </object>)");
    Pyxo::Point at;
    std::string direction;
    ASSERT_TRUE(item->GetPickPoint("boss", at, direction));
    EXPECT_EQ(at.mX, 5);
    EXPECT_EQ(at.mY, -6);
    EXPECT_EQ(direction, "tl");
    ASSERT_TRUE(item->GetPickPoint("worker1", at, direction));
    EXPECT_EQ(at.mX, 0);
    // An owner with no point returns false.
    EXPECT_FALSE(item->GetPickPoint("client", at, direction));
    item->Unload();
}

TEST_F(TMPickItemTest, TwoCheckmarksShowPendingWalksAndAThirdClickIsLogged)
{
    std::vector<std::string> log;
    // The fixture has no animation files: the content warnings that name them are not what is looked for.
    const Platform::LogSink previous =
        Platform::SetLogSink([&](Platform::LogLevel, const char* area, const std::string& text) {
            if (std::string(area) != kContentLogArea)
                log.push_back(text);
        });
    const auto item =
        LoadPick(R"(<object name="oven"><part name="body"/><part name="checkmark"/><part name="checkmark"/></object>)");
    // Activation turns the two "checkmark" parts into checkmarks 0 and 1, distinct and both
    // hidden.
    item->Activate(true);
    ASSERT_NE(item->GetCheckmark(0), nullptr);
    ASSERT_NE(item->GetCheckmark(1), nullptr);
    EXPECT_NE(item->GetCheckmark(0), item->GetCheckmark(1));
    EXPECT_FALSE(item->GetCheckmark(0)->IsVisible()) << "hidden at activation";
    EXPECT_FALSE(item->GetCheckmark(1)->IsVisible());

    item->ShowNextCheckmark();
    EXPECT_TRUE(item->GetCheckmark(0)->IsVisible());
    EXPECT_FALSE(item->GetCheckmark(1)->IsVisible());
    item->ShowNextCheckmark();
    EXPECT_TRUE(item->GetCheckmark(1)->IsVisible());
    EXPECT_TRUE(log.empty());
    // A third show while both are up logs the over-click warning; it is the only line that reaches
    // log.
    item->ShowNextCheckmark();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "Warning: object <oven> is over clicked... oh... slowly, please!");

    // Releases hide the checkmarks in reverse order, second first. A third release with none shown
    // leaves neither in use.
    item->ReleaseCheckmark();
    EXPECT_FALSE(item->GetCheckmark(1)->IsVisible()) << "the second goes first";
    EXPECT_TRUE(item->GetCheckmark(0)->IsVisible());
    item->ReleaseCheckmark();
    EXPECT_FALSE(item->GetCheckmark(0)->IsVisible());
    item->ReleaseCheckmark();
    EXPECT_FALSE(item->IsCheckmarkInUse(0));
    Platform::SetLogSink(previous);
    item->Unload();
}

TEST_F(TMPickItemTest, UnloadRemovesOnlyItsOwnRegistryEntry)
{
    // Two items load under the same name; lookup returns the first.
    const auto first = LoadPick(R"(<object name="tray"/>)");
    const auto second = LoadPick(R"(<object name="tray"/>)");
    EXPECT_EQ(TMPickItem::FindPickItem("tray"), first.get());
    // The second's Unload leaves the first's registry entry in place; only the first's own Unload
    // removes the name.
    second->Unload();
    EXPECT_EQ(TMPickItem::FindPickItem("tray"), first.get()) << "the earlier item keeps its entry";
    first->Unload();
    EXPECT_EQ(TMPickItem::FindPickItem("tray"), nullptr);
}

TEST_F(TMPickItemTest, ClicksAreCountedAndPickabilityNeedsPresenceAndVisibility)
{
    const auto item = LoadPick(R"(<object name="bin"/>)");
    // Clicks count up by one and reset to 0.
    item->IncClickCount();
    item->IncClickCount();
    EXPECT_EQ(item->GetClickCount(), 2);
    item->ResetClickCount();
    EXPECT_EQ(item->GetClickCount(), 0);
    // An item is pickable only once mPresent is set (the level state does this) and while it is
    // visible. With the argument false, even a present, visible item is not pickable.
    EXPECT_FALSE(item->IsPickable(true)) << "not present before its level state";
    item->mPresent = true;
    EXPECT_TRUE(item->IsPickable(true));
    EXPECT_FALSE(item->IsPickable(false));
    item->SetVisible(false);
    EXPECT_FALSE(item->IsPickable(true));
    item->Unload();
}

} // namespace
