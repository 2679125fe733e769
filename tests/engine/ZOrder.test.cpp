// The back-to-front order of the level's parts: base lines lower on the screen stand in front, movers go after the
// part whose base line lies nearest above their feet, z-parent chains, cycles, links and the over layer.
#include "engine/ZOrder.h"

#include "engine/LevelObjects.h"
#include "engine/TMItem.h"
#include "engine/TMItemPart.h"
#include "tests/SuiteLabels.h"
#include "tests/engine/ContentWarningLog.h"
#include "tests/engine/SceneTestKit.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace EngineTest;

class MoverItem : public TMItem {
public:
    [[nodiscard]] bool IsMoveItem() const override { return true; }
};

/// One part element; its three order points, or none.
std::string Part(const std::string& name, std::vector<std::pair<int, int>> points = {}, const std::string& extra = "")
{
    std::string xml = "<part name=\"" + name + "\" " + extra;
    for (size_t i = 0; i < points.size(); ++i) {
        xml += " order" + std::to_string(i) + "_x=\"" + std::to_string(points[i].first) + "\" order" +
               std::to_string(i) + "_y=\"" + std::to_string(points[i].second) + "\"";
    }
    return xml + "/>";
}

/// A static item of one part, named like the item, with a horizontal base line over the columns x0..x1 - 1.
std::string Line(const std::string& name, int x0, int x1, int y)
{
    return "<object class=\"item\" name=\"" + name + "\">" + Part(name, {{x0, y}, {(x0 + x1) / 2, y}, {x1, y}}) +
           "</object>";
}

class ZOrderTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        RegisterItemFactory("mover", []() -> TMItem* { return new MoverItem(); });
        gZOrder = &mZOrder;
    }
    void TearDown() override
    {
        mZOrder.Clear();
        gZOrder = nullptr;
        SceneFixture::TearDown();
    }

    /// Loads the scene's objects and registers them for drawing.
    void Load(const std::string& objects)
    {
        const XmlText scene(("<scene><objects>" + objects + "</objects></scene>").c_str());
        LoadLevelObjects(scene.Root(), gCurrentBoard);
        RegisterLevelObjectsForDrawing(mZOrder);
    }

    /// Stands the figure with its feet at (x, y), as a walking mover does.
    static void PlaceMover(const std::string& name, int x, int y)
    {
        for (const auto& part : TMItem::FindByName(name)->GetParts())
            part->mOrderPoints = {EffectPoint{x - 20, y}, EffectPoint{x, y}, EffectPoint{x + 20, y}};
    }

    static TMItemPart* PartOf(const std::string& item, const std::string& part)
    {
        return TMItem::FindByName(item)->FindPart(part);
    }

    std::vector<std::string> DrawNames(bool force = true)
    {
        std::vector<std::string> names;
        for (const TMItemPart* part : mZOrder.GetDrawList(force))
            names.push_back(part->GetName());
        return names;
    }

    /// The builder's diagnostics are content warnings: the scene's order points are at fault, not the program.
    bool ContentWarningHas(const std::string& text) { return mWarnings.Has(text); }

    ZOrder mZOrder;
    ContentWarningLog mWarnings;
};

using Names = std::vector<std::string>;

TEST_F(ZOrderTest, LowerBaseLinesStandInFrontAndAMoverStandsByItsFeet)
{
    // "top" lies across the whole top of the screen, so a wrong cell read under a figure below the screen (the
    // next column's top rows) would find it.
    Load(Line("near", 0, 200, 400) + Line("top", 0, 799, 10) + Line("far", 0, 200, 300) +
         R"(<object class="mover" name="walker"><part name="walker"/></object>)");
    const ZOrder::Cell cell = mZOrder.GetCell(100, 350);
    EXPECT_EQ(cell.owner, PartOf("far", "far"));
    EXPECT_EQ(cell.depth, 51);

    struct Case {
        const char* name;
        int x;
        int y;
        Names expected;
    };
    const Case cases[] = {
        {"between the lines", 100, 350, {"top", "far", "walker", "near"}},
        {"in front of both", 100, 450, {"top", "far", "near", "walker"}},
        {"feet reaching past the left edge", 5, 350, {"top", "far", "walker", "near"}},
        {"feet reaching past the right edge", 790, 50, {"top", "walker", "far", "near"}},
        {"below the screen", 100, 620, {"top", "far", "near", "walker"}},
        {"left of the screen", -100, 350, {"top", "far", "near", "walker"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaceMover("walker", c.x, c.y);
        EXPECT_EQ(DrawNames(), c.expected);
    }
}

/// While it lives, the C library hands out blocks of the grid's size from its heap, each filled with a byte
/// pattern as a block another owner has just freed would hold, instead of fresh pages the kernel has zeroed. (A
/// sanitizer's allocator ignores these settings and fills the first bytes of every new block itself: the plain
/// build runs the suite.)
class DirtyAllocations {
public:
    DirtyAllocations()
    {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_PERTURB, 0x5A);
    }
    ~DirtyAllocations()
    {
        mallopt(M_PERTURB, 0);
        mallopt(M_MMAP_THRESHOLD, 128 << 10);
    }
    DirtyAllocations(const DirtyAllocations&) = delete;
    DirtyAllocations& operator=(const DirtyAllocations&) = delete;
};

class ZOrderReusedBuffer : public ZOrderTest {};
ILVANE_PLAIN_SUITE(ZOrderReusedBuffer);

TEST_F(ZOrderReusedBuffer, TheGridStartsEmpty)
{
    {
        const DirtyAllocations dirty;
        Load(Line("far", 0, 200, 300) + Line("near", 300, 400, 400));
    }
    // Only the columns under a base line belong to a part, from the line down.
    struct Case {
        int x;
        int y;
        const char* owner; // null: nobody's
        int depth;
    };
    const Case cases[] = {{0, 0, nullptr, 0},    {0, 5, nullptr, 0},      {100, 299, nullptr, 0},
                          {100, 300, "far", 1},  {100, 350, "far", 51},   {250, 500, nullptr, 0},
                          {350, 400, "near", 1}, {350, 599, "near", 200}, {799, 599, nullptr, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const ZOrder::Cell cell = mZOrder.GetCell(c.x, c.y);
        EXPECT_EQ(cell.owner, c.owner ? PartOf(c.owner, c.owner) : nullptr);
        EXPECT_EQ(cell.depth, c.depth);
    }
}

TEST_F(ZOrderTest, MoversLinksAndOverPartsMergeIntoTheDrawList)
{
    Load(Line("far", 0, 400, 300) + Line("near", 0, 400, 400) +
         R"(<object class="mover" name="boss"><part name="body"/><part name="head"/><part name="held_items"/></object>
            <object class="mover" name="client"><part name="client"/></object>
            <object class="item" name="cloud"><part name="cloud" zover="1"/></object>)");
    PlaceMover("boss", 100, 360);
    PlaceMover("client", 200, 340);

    // The figure nearer the front is drawn later; a figure's parts keep their order; "held_items" is drawn only
    // through a link, and the over layer comes last.
    EXPECT_EQ(DrawNames(), (Names{"far", "client", "body", "head", "near", "cloud"}));

    TMItemPart* head = PartOf("boss", "head");
    TMItemPart* held = PartOf("boss", "held_items");
    mZOrder.AddPartLink(head, held);
    mZOrder.AddPartLink(head, held);
    EXPECT_EQ(DrawNames(false), (Names{"far", "client", "body", "head", "near", "cloud"}))
        << "an unforced request keeps the list";
    EXPECT_EQ(DrawNames(), (Names{"far", "client", "body", "head", "held_items", "near", "cloud"}))
        << "a pair linked twice is drawn once";
    EXPECT_EQ(DrawNames(), (Names{"far", "client", "body", "head", "near", "cloud"})) << "links hold for one build";
}

TEST_F(ZOrderTest, ZParentChainsAreDrawnInTheirParentsPlace)
{
    Load(Line("stool", 0, 200, 400) + Line("counter", 0, 200, 300) + "<object class=\"item\" name=\"deco\">" +
         Part("sign", {}, "parent_z=\"counter:counter\"") + Part("lamp", {}, "parent_z=\"counter:counter\"") +
         Part("bulb", {}, "parent_z=\"deco:lamp\"") + Part("left", {}, "parent_z=\"deco:right\"") +
         Part("right", {}, "parent_z=\"deco:left\"") +
         Part("stray", {{10, 500}, {20, 500}, {30, 500}}, "parent_z=\"nothing:here\"") + "</object>" +
         R"(<object class="mover" name="walker"><part name="walker"/></object>)");
    PlaceMover("walker", 100, 350);

    // A part whose parent names nothing keeps its own base line; two parts naming each other are left out.
    EXPECT_EQ(DrawNames(), (Names{"counter", "sign", "lamp", "bulb", "walker", "stool", "stray"}));
    EXPECT_TRUE(ContentWarningHas("Note: Crossparent part: part: <deco:lamp>, parent: <counter:counter>"));
    EXPECT_TRUE(ContentWarningHas(" ---primary part: <counter:counter>"));
    EXPECT_TRUE(ContentWarningHas("Error! Isolated parts (no zorder, no zparent):"));
    EXPECT_TRUE(ContentWarningHas("   --- part: <deco:left>"));
    EXPECT_TRUE(ContentWarningHas("   --- part: <deco:right>"));
    const std::vector<std::string> lines = mWarnings.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(44, '-')), lines.end()) << "the list is opened";
    EXPECT_TRUE(ContentWarningHas("-end----------------------------------------")) << "and closed";
}

TEST_F(ZOrderTest, APartWithoutABaseLineIsLoggedAndOrdersNothing)
{
    Load(Line("near", 0, 200, 400) +
         R"(<object class="item" name="floor"><part name="rug" order0_x="50" order0_y="350" order1_x="50"
                order1_y="350" order2_x="50" order2_y="350"/></object>)" +
         Line("far", 0, 200, 300));

    EXPECT_TRUE(ContentWarningHas("Invalid part (no zorder, no zparent): <floor:rug>"));
    // Standing behind nothing, it is drawn with the parts at the back.
    EXPECT_EQ(DrawNames(), (Names{"rug", "far", "near"}));
}

TEST_F(ZOrderTest, PartsBeyondTheGridsOwnersAreToldOnceAndStandBehind)
{
    ZOrder limited(2);
    const XmlText scene(("<scene><objects>" + Line("near", 0, 200, 400) + Line("far", 0, 200, 300) +
                         Line("late", 0, 200, 350) + Line("later", 0, 200, 380) + "</objects></scene>")
                            .c_str());
    LoadLevelObjects(scene.Root(), gCurrentBoard);
    RegisterLevelObjectsForDrawing(limited);
    limited.Build();

    const std::vector<std::string> lines = mWarnings.Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("Too many parts") != std::string::npos; }),
              1)
        << "told once for the level";
    EXPECT_TRUE(ContentWarningHas("Too many parts with a base line; <late:late> and those after it stand behind"));
    EXPECT_EQ(limited.GetCell(100, 390).owner, PartOf("far", "far")) << "the later lines take no cell";
    limited.Clear();
}

/// Two base lines crossing at x = 100: each stands in front of the other on one side.
const std::string kCrossing = "<object class=\"item\" name=\"a\">" + Part("a", {{0, 100}, {100, 200}, {200, 300}}) +
                              "</object><object class=\"item\" name=\"b\">" +
                              Part("b", {{0, 300}, {100, 200}, {200, 100}}) + "</object>";

TEST_F(ZOrderTest, ACycleWithNoRootLeavesOnlyTheMoversAndOverParts)
{
    Load(kCrossing + R"(<object class="mover" name="walker"><part name="walker"/></object>
                        <object class="item" name="cloud"><part name="cloud" zover="1"/></object>)");
    PlaceMover("walker", 50, 500);

    EXPECT_EQ(DrawNames(), (Names{"walker", "cloud"}));
    EXPECT_TRUE(ContentWarningHas("!!!Critical Error: Can't find root object, remake z-order"));
    EXPECT_TRUE(ContentWarningHas(" <a> "));
    EXPECT_TRUE(ContentWarningHas("   -- <b>"));
}

TEST_F(ZOrderTest, PartsOfACycleThatNoRootReachesAreStillDrawnAndLogged)
{
    Load(kCrossing + Line("shelf", 400, 600, 200));

    EXPECT_EQ(DrawNames(), (Names{"shelf", "a", "b"}));
    EXPECT_TRUE(ContentWarningHas("Error! Parts in a z-order cycle, drawn last (remake z-order):"));
    EXPECT_TRUE(ContentWarningHas("   --- part: <a:a>"));
    EXPECT_TRUE(ContentWarningHas("   --- part: <b:b>"));
    EXPECT_FALSE(ContentWarningHas("Can't find root object"));
}

TEST_F(ZOrderTest, TheDumpListsTheDrawOrderAndClearDropsTheLevel)
{
    Load(Line("near", 0, 200, 400) + Line("far", 0, 200, 300));
    mZOrder.GetDrawList(true);
    ASSERT_TRUE(mZOrder.DumpToFile());
    std::ifstream file(mScratch.Path() / "debug_z.log");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), "============================================\n"
                          " ZOrder\n"
                          "Object: <far>\n"
                          "Object: <near>\n");

    mZOrder.Clear();
    EXPECT_TRUE(mZOrder.GetDrawList(true).empty());
    EXPECT_EQ(mZOrder.GetCell(100, 350).owner, nullptr);
    EXPECT_EQ(mZOrder.GetCell(100, 350).depth, 0);
}

} // namespace
