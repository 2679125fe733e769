// The container's child order, its update pass that survives changes to the list, dirty marking up to the top
// level, and the draw pass.
#include "shell/WidgetContainer.h"

#include "graphics/Graphics.h"
#include "shell/WidgetManager.h"
#include "tests/SuiteLabels.h"
#include "tests/shell/WidgetTestKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace Pyxo;
using WidgetTestKit::Log;
using WidgetTestKit::ProbeWidget;

// The children's x positions in list order.
std::string Order(const WidgetContainer& container)
{
    // Each x is a single digit, so the string reads as the list order from first to last, that is,
    // from bottom to top.
    std::string order;
    for (const Widget* child : container.mWidgets) {
        order += std::to_string(child->mX);
    }
    return order;
}

// Children numbered by their x in the order they were made, so that the order reads as "123".
struct Tree {
    Log log;
    WidgetContainer root;
    std::vector<std::unique_ptr<ProbeWidget>> kids;

    // The kids vector owns every child. The name and x are the child's 1-based place in creation
    // order. With add false the widget is never put into root, which makes it a stranger for the
    // reordering calls.
    ProbeWidget* Add(int z, bool add = true)
    {
        kids.push_back(std::make_unique<ProbeWidget>(log, std::to_string(kids.size() + 1), int(kids.size()) + 1));
        kids.back()->mZOrder = z;
        if (add) {
            root.AddWidget(kids.back().get());
        }
        return kids.back().get();
    }
};

ILVANE_THREADED_SUITE(WidgetContainer);

TEST(WidgetContainer, ChildrenStaySortedByZOrderWhateverTheStartOfTheInsertion)
{
    {
        Tree t;
        ProbeWidget* a = t.Add(0);
        t.Add(0);
        ProbeWidget* c = t.Add(0);
        // Equal z-orders keep insertion order: the first child added is first in the list.
        EXPECT_EQ(Order(t.root), "123") << "equals in the order of the calls";
        // BringToBack moves c to the start of the list, "312"; BringToFront then moves a to the
        // end, "321".
        t.root.BringToBack(c);
        EXPECT_EQ(Order(t.root), "312");
        t.root.BringToFront(a);
        EXPECT_EQ(Order(t.root), "321");
        // Adding a child that is already present leaves the list as it was.
        t.root.AddWidget(a);
        EXPECT_EQ(t.root.mWidgets.size(), 3u) << "a child is added once";
    }
    {
        Tree t;
        ProbeWidget* top = t.Add(1);
        t.Add(0);
        t.Add(0);
        // Child 1 has z 1, so it stays after both z-0 children: "231".
        EXPECT_EQ(Order(t.root), "231");
        t.root.BringToBack(top);
        EXPECT_EQ(Order(t.root), "231") << "z-order wins over BringToBack";
        // Child 4 has z -1, so it goes before every z-0 child, and BringToFront cannot lift it
        // past them.
        ProbeWidget* low = t.Add(-1);
        t.root.BringToFront(low);
        EXPECT_EQ(Order(t.root), "4231") << "and over BringToFront";
    }
    {
        Tree t;
        ProbeWidget* a = t.Add(0);
        ProbeWidget* b = t.Add(0);
        ProbeWidget* c = t.Add(0);
        // Starting from "123", c is put directly before a, giving "312"; MoveInFront then puts it
        // directly after a, giving "132".
        t.root.MoveBehind(c, a);
        EXPECT_EQ(Order(t.root), "312") << "directly before the other";
        t.root.MoveInFront(c, a);
        EXPECT_EQ(Order(t.root), "132") << "directly after the other";
        ProbeWidget* stranger = t.Add(0, false);
        // With an other that is not in the list, a goes to the end: "132" becomes "321"; then b
        // goes to the end: "321" becomes "312".
        t.root.MoveBehind(a, stranger);
        EXPECT_EQ(Order(t.root), "321") << "an unknown other puts it on top";
        t.root.MoveInFront(b, stranger);
        EXPECT_EQ(Order(t.root), "312");
        t.root.BringToFront(stranger);
        EXPECT_EQ(t.root.mWidgets.size(), 3u) << "reordering a stranger does nothing";
    }
}

TEST(WidgetContainer, IntersectsNeedsAPositiveOverlap)
{
    Log log;
    struct Case {
        const char* name;
        Rect other;
        bool expected;
    };
    // Widget a covers 0..10 on both axes. A rectangle that starts at x or y 10 only touches its
    // edge, so an overlap needs at least one shared pixel.
    const Case cases[] = {
        {"overlap", {5, 5, 10, 10}, true},
        {"edge right", {10, 0, 5, 10}, false},
        {"edge below", {0, 10, 10, 5}, false},
        {"inside", {2, 2, 1, 1}, true},
    };
    ProbeWidget a(log, "a", 0, 0, 10, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeWidget b(log, "b", c.other.mX, c.other.mY, c.other.mWidth, c.other.mHeight);
        EXPECT_EQ(a.Intersects(&b), c.expected);
        // Each case is checked in both directions, so the test also shows that the result is
        // symmetric.
        EXPECT_EQ(b.Intersects(&a), c.expected);
    }
}

TEST(WidgetContainer, IsBelowWalksDepthFirstInListOrder)
{
    Log log;
    WidgetContainer root;
    ProbeWidget bottom(log, "bottom"), nested(log, "nested"), top(log, "top"), stranger(log, "stranger");
    root.AddWidget(&bottom);
    bottom.AddWidget(&nested);
    root.AddWidget(&top);
    // The walk is depth-first in list order: bottom, then its child nested, then top.
    EXPECT_TRUE(root.IsBelow(&bottom, &nested)) << "a node comes before its children";
    EXPECT_TRUE(root.IsBelow(&nested, &top)) << "children before the next sibling";
    EXPECT_FALSE(root.IsBelow(&top, &nested));
    EXPECT_FALSE(root.IsBelow(&stranger, &top));
    // The walk meets top first and answers true without ever finding the stranger; with the
    // arguments the other way round it never meets the stranger first, so it answers false.
    EXPECT_TRUE(root.IsBelow(&top, &stranger)) << "meeting a alone is enough";
}

// A child that takes itself, or another, out of the list during its own update.
class SelfRemover : public ProbeWidget {
public:
    using ProbeWidget::ProbeWidget;
    void Update() override
    {
        // The base call logs the update before the list changes, so the log shows the update even
        // when the child then leaves.
        ProbeWidget::Update();
        if (mAction == "remove") {
            mParent->RemoveWidget(this);
        } else if (mAction == "front") {
            mParent->BringToFront(this);
        }
        // The action is cleared, so a later pass does not repeat it.
        mAction.clear();
    }
    std::string mAction;
};

TEST(WidgetContainer, UpdatePassSurvivesAChildLeavingOrMovingDuringItsUpdate)
{
    for (const std::string action : {"remove", "front"}) {
        SCOPED_TRACE(action);
        Log log;
        WidgetManager manager(nullptr);
        SelfRemover a(log, "a");
        ProbeWidget b(log, "b"), c(log, "c");
        manager.AddWidget(&a);
        manager.AddWidget(&b);
        manager.AddWidget(&c);
        a.mAction = action;
        manager.UpdateFrame();
        // With "remove" the list shrinks under the pass, and with "front" a moves to the end where
        // the pass would meet it again; either way b and c are each updated once and a is not
        // updated twice.
        EXPECT_EQ(log, (Log{"a:update", "b:update", "c:update"})) << "each once, none skipped";
    }
}

/// Runs a loop of its own inside its first update, as a modal dialog's wait does: the tree is updated again
/// (whole frames, or fractions) before this update returns.
class NestingWidget : public ProbeWidget {
public:
    using ProbeWidget::ProbeWidget;
    void Update() override
    {
        ProbeWidget::Update();
        // std::exchange lets only the first call nest. The nested frames call this Update again,
        // which would otherwise recurse without end.
        if (std::exchange(mNest, false)) {
            mWidgetManager->UpdateFrame();
            mWidgetManager->UpdateFrame();
        }
    }
    void UpdateFraction(float /*fraction*/) override
    {
        Add("fraction");
        if (std::exchange(mNestFraction, false)) {
            mWidgetManager->UpdateFrameFraction(0.5f);
        }
    }
    bool mNest = false;
    bool mNestFraction = false;
};

class FractionProbe : public SelfRemover {
public:
    using SelfRemover::SelfRemover;
    void UpdateFraction(float /*fraction*/) override { Add("fraction"); }
};

TEST(WidgetContainer, UpdatePassesNestedInAnUpdateLeaveTheOuterPassInPlace)
{
    Log log;
    WidgetManager manager(nullptr);
    NestingWidget a(log, "a");
    FractionProbe b(log, "b"), c(log, "c");
    manager.AddWidget(&a);
    manager.AddWidget(&b);
    manager.AddWidget(&c);

    a.mNestFraction = true;
    manager.UpdateFrameFraction(0.25f);
    // Outer pass: a logs, then the nested pass logs a, b and c, and the outer pass then goes on to
    // b and c.
    EXPECT_EQ(log, (Log{"a:fraction", "a:fraction", "b:fraction", "c:fraction", "b:fraction", "c:fraction"}))
        << "the outer pass goes on after a, once over each child";

    // The child after the one that nests leaves during the nested frames; the outer pass still ends at the end.
    log.clear();
    a.mNest = true;
    b.mAction = "remove";
    manager.UpdateFrame();
    // The outer update of a runs the first nested frame (a, b, which leaves, then c) and the
    // second (a, c); after these the outer pass adds nothing more, as the log shows.
    EXPECT_EQ(log, (Log{"a:update", "a:update", "b:update", "c:update", "a:update", "c:update"}));
    EXPECT_FALSE(manager.HasWidget(&b));
    log.clear();
    // b stays gone: the next frame updates only a and c.
    manager.UpdateFrame();
    EXPECT_EQ(log, (Log{"a:update", "c:update"}));
}

// The fractional pass leaves out subtrees in which no node takes fractions, but reaches every node that does: one
// added deep in such a subtree, one whose updates were switched off and on again, and one after a base modal widget
// inside such a subtree, which still gets the flags above the modal widget.
TEST(WidgetContainer, TheFractionalPassReachesEveryNodeThatTakesFractions)
{
    Log log;
    WidgetManager manager(nullptr);
    ProbeWidget board(log, "board"), panel(log, "panel"), other(log, "other");
    board.AddWidget(&panel);
    manager.AddWidget(&board);
    manager.AddWidget(&other);
    manager.UpdateFrameFraction(0.5f);
    manager.UpdateFrameFraction(0.5f);
    // Plain ProbeWidgets log no fractions, so no node here takes them and nothing is logged.
    EXPECT_TRUE(log.empty());

    FractionProbe late(log, "late");
    // late is added below two plain nodes, and two fractional passes still reach it.
    panel.AddWidget(&late);
    manager.UpdateFrameFraction(0.5f);
    manager.UpdateFrameFraction(0.5f);
    EXPECT_EQ(log, (Log{"late:fraction", "late:fraction"})) << "added below a subtree that took none";

    log.clear();
    // Removing Update on board turns off its subtree, late included, for the fractional pass;
    // clearing the removal turns it on again.
    board.mWidgetFlagsMod.mRemoveFlags = WidgetFlags::Update;
    manager.UpdateFrameFraction(0.5f);
    EXPECT_TRUE(log.empty());
    board.mWidgetFlagsMod.mRemoveFlags = 0;
    manager.UpdateFrameFraction(0.5f);
    EXPECT_EQ(log, (Log{"late:fraction"})) << "updates switched on again, with no change to the tree";

    log.clear();
    // With late gone the subtree takes no fractions again.
    panel.RemoveWidget(&late);
    manager.UpdateFrameFraction(0.5f);
    EXPECT_TRUE(log.empty());

    // Below the modal widget nothing updates; "after" comes after it, so it gets the flags above it.
    ProbeWidget modal(log, "modal");
    panel.AddWidget(&modal);
    FractionProbe after(log, "after");
    manager.AddWidget(&after);
    // In FlagsMod the first value is added and the second removed (compare MarkDirty as the added
    // flag below), so Update is removed for what lies below modal in the walk. after was added to
    // the manager after board, so it comes after modal and keeps Update.
    manager.SetBaseModal(&modal, FlagsMod{0, WidgetFlags::Update});
    manager.UpdateFrameFraction(0.5f);
    manager.UpdateFrameFraction(0.5f);
    EXPECT_EQ(log, (Log{"after:fraction", "after:fraction"}));
    // The base modal is cleared while modal still exists, and the widgets are taken out before
    // their stack storage ends.
    manager.SetBaseModal(nullptr, FlagsMod{});
    panel.RemoveWidget(&modal);
    manager.RemoveWidget(&after);
    manager.RemoveWidget(&other);
    manager.RemoveWidget(&board);
}

TEST(WidgetContainer, DetachedNodesAreNotUpdated)
{
    Log log;
    WidgetContainer detached;
    ProbeWidget child(log, "child");
    detached.AddWidget(&child);
    // The flags include Update, yet neither the detached container nor its child updates, and the
    // container's update count stays at 0.
    ModalFlags flags{WidgetFlags::Update, WidgetFlags::Update, true};
    detached.UpdateAll(flags);
    child.UpdateAll(flags);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(detached.mUpdateCnt, 0);
}

// Top-level children of a 100 x 100 manager, bottom to top.
struct DirtyScene {
    Log log;
    WidgetManager manager{nullptr};
    // With a see-through mark, a widget below that overlaps is marked too, and the marking stops
    // at the first opaque widget below that covers the marked one.
    ProbeWidget back{log, "back", 0, 0, 100, 100};     // opaque, under everything
    ProbeWidget cover{log, "cover", 10, 10, 50, 50};   // opaque, covers the marked widget
    ProbeWidget glass{log, "glass", 20, 20, 10, 10};   // has alpha, intersects
    ProbeWidget hidden{log, "hidden", 0, 0, 100, 100}; // not visible
    ProbeWidget marked{log, "marked", 15, 15, 20, 20};
    ProbeWidget above{log, "above", 30, 30, 20, 20};
    ProbeWidget apart{log, "apart", 80, 80, 10, 10};

    // Adding widgets can leave flags set, so the constructor ends with Clean and each case starts
    // with nothing dirty.
    DirtyScene()
    {
        manager.SetPointerMapping(Rect(0, 0, 100, 100), Rect(0, 0, 100, 100));
        glass.mHasAlpha = true;
        hidden.mVisible = false;
        for (ProbeWidget* w : All()) {
            manager.AddWidget(w);
        }
        Clean();
    }
    std::vector<ProbeWidget*> All() { return {&back, &cover, &glass, &hidden, &marked, &above, &apart}; }
    void Clean()
    {
        manager.mDirty = false;
        for (ProbeWidget* w : All()) {
            w->mDirty = false;
        }
    }
    // Names are listed in All() order, from bottom to top, separated by spaces.
    std::string Dirty()
    {
        std::string names;
        for (ProbeWidget* w : All()) {
            if (w->mDirty) {
                names += (names.empty() ? "" : " ") + std::string(w == &back     ? "back"
                                                                  : w == &cover  ? "cover"
                                                                  : w == &glass  ? "glass"
                                                                  : w == &hidden ? "hidden"
                                                                  : w == &marked ? "marked"
                                                                  : w == &above  ? "above"
                                                                                 : "apart");
            }
        }
        return names;
    }
};

TEST(WidgetContainer, DirtyMarkingRepaintsWhatOverlapsAndStopsBelowAnOpaqueCover)
{
    {
        DirtyScene s;
        s.marked.MarkDirty();
        // marked spans 15..35. above (30..50) overlaps it and is marked; apart at 80..90 does not
        // overlap; the widgets below stay clean because marked is opaque.
        EXPECT_EQ(s.Dirty(), "marked above") << "an opaque widget repaints only what lies above it";
        EXPECT_TRUE(s.manager.mDirty);
        s.Clean();
        // The widget is already dirty, so MarkDirty stops at once and above is not marked this
        // time.
        s.marked.mDirty = true;
        s.marked.MarkDirty();
        EXPECT_EQ(s.Dirty(), "marked") << "marking a dirty widget again does nothing";
    }
    {
        DirtyScene s;
        s.marked.mHasAlpha = true;
        s.marked.MarkDirty();
        // Going down from marked: glass at 20..30 overlaps and is marked but has alpha; cover at
        // 10..60 overlaps, is opaque and contains 15..35, so the walk stops there. hidden and back
        // stay clean.
        EXPECT_EQ(s.Dirty(), "cover glass marked above") << "see-through: below it too, down to the opaque cover";
    }
    {
        DirtyScene s;
        // A height change from 20 to 21 marks the old area like a see-through mark, so cover,
        // glass and above are marked as well.
        s.marked.Resize(15, 15, 20, 21);
        EXPECT_EQ(s.Dirty(), "cover glass marked above") << "resizing repaints the old area";
        s.Clean();
        s.marked.Resize(15, 15, 20, 21);
        EXPECT_EQ(s.Dirty(), "") << "resizing to the same rectangle marks nothing";
    }
}

TEST(WidgetContainer, NestedMarksTravelToTheTopLevelChild)
{
    Log log;
    WidgetManager manager(nullptr);
    ProbeWidget board(log, "board", 0, 0, 50, 50);
    ProbeWidget control(log, "control", 5, 5, 10, 10);
    board.AddWidget(&control);
    manager.AddWidget(&board);
    // The flags are cleared after adding, so the marks checked below come only from this one
    // MarkDirty.
    board.mDirty = control.mDirty = manager.mDirty = false;
    control.MarkDirty();
    EXPECT_TRUE(control.mDirty);
    EXPECT_TRUE(board.mDirty);
    EXPECT_TRUE(manager.mDirty);
}

TEST(WidgetContainer, DrawPassTranslatesEachChildAndDrawsBottomToTop)
{
    Log log;
    WidgetManager manager(nullptr);
    // Positions add up along the parents: low 100+10,50+20 gives 110,70; high gives 130,90; inner
    // 130+1,90+2 gives 131,92.
    ProbeWidget board(log, "board", 100, 50, 200, 200);
    ProbeWidget low(log, "low", 10, 20, 5, 5), high(log, "high", 30, 40, 5, 5), gone(log, "gone", 0, 0, 5, 5);
    ProbeWidget inner(log, "inner", 1, 2, 1, 1);
    high.AddWidget(&inner);
    board.AddWidget(&high);
    board.AddWidget(&low);
    board.AddWidget(&gone);
    // high was added first, and moving it to the end makes low draw before it. gone is invisible
    // and is left out of the log.
    board.BringToFront(&high);
    gone.mVisible = false;
    manager.AddWidget(&board);
    log.clear();

    WidgetTestKit::RecordingImage screen(800, 600);
    manager.mImage = &screen;
    EXPECT_FALSE(manager.DrawScreen().IsEmpty());
    EXPECT_EQ(log, (Log{"board:draw@100,50", "low:draw@110,70", "high:draw@130,90", "inner:draw@131,92"}));
    // Drawing clears the dirty flags, which is why the second DrawScreen draws nothing.
    EXPECT_FALSE(board.mDirty);
    EXPECT_FALSE(high.mDirty);

    log.clear();
    EXPECT_TRUE(manager.DrawScreen().IsEmpty()) << "nothing dirty, nothing drawn";
    EXPECT_TRUE(log.empty());
}

// An opaque widget over the whole screen hides what lies under it: that is not drawn until the cover goes. A cover
// with alpha, with transparencies or short of an edge hides nothing.
TEST(WidgetContainer, DrawPassSkipsWhatAnOpaqueScreenCoverHides)
{
    struct Case {
        const char* name;
        int coverX;
        int coverWidth;
        bool alpha;
        bool transparencies;
        bool hidesBackdrop;
    };
    const Case cases[] = {
        {"opaque over the screen", 0, 100, false, false, true},
        {"larger than the screen", -10, 120, false, false, true},
        {"with alpha", 0, 100, true, false, false},
        {"with transparencies", 0, 100, false, true, false},
        {"one column short", 1, 99, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        WidgetManager manager(nullptr);
        // The screen is 100 x 100. A cover at -10 with width 120 spans -10..110 and still covers
        // it all, while one at 1 with width 99 leaves column 0 open.
        ProbeWidget backdrop(log, "backdrop", 0, 0, 100, 100), cover(log, "cover", c.coverX, 0, c.coverWidth, 100);
        ProbeWidget badge(log, "badge", 5, 5, 10, 10);
        cover.mHasAlpha = c.alpha;
        cover.mHasTransparencies = c.transparencies;
        manager.AddWidget(&backdrop);
        manager.AddWidget(&cover);
        manager.AddWidget(&badge);
        WidgetTestKit::RecordingImage screen(100, 100);
        manager.mImage = &screen;
        log.clear();
        backdrop.MarkDirty();
        cover.MarkDirty();
        badge.MarkDirty();
        manager.DrawScreen();
        // cover and badge are drawn in every case, since both are at or above the cover; only the
        // backdrop depends on the case.
        const Log shown{"cover:draw@" + std::to_string(c.coverX) + ",0", "badge:draw@5,5"};
        if (c.hidesBackdrop) {
            EXPECT_EQ(log, shown);
            // The skipped backdrop keeps its dirty flag, so hiding the cover draws it on the next
            // frame.
            EXPECT_TRUE(backdrop.mDirty) << "drawn once uncovered";
            log.clear();
            cover.SetVisible(false);
            manager.DrawScreen();
            EXPECT_EQ(log.front(), "backdrop:draw@0,0");
        } else {
            Log all{"backdrop:draw@0,0"};
            all.insert(all.end(), shown.begin(), shown.end());
            EXPECT_EQ(log, all);
        }
    }
}

/// Fills its rectangle, so that the screen image records each draw cut to its clip. It tells the changes of its
/// picture itself (mChanged), as the engine's widgets do, so that dirty marks do not repaint it.
class FillingWidget : public ProbeWidget {
public:
    using ProbeWidget::ProbeWidget;
    void Draw(Graphics* g) override
    {
        // SetColor and FillRect come after the base draw, so each draw logs first and then leaves
        // one fill op in the screen image.
        ProbeWidget::Draw(g);
        g->SetColor(Color(1, 2, 3, 255));
        g->FillRect(0, 0, mWidth, mHeight);
    }
    // std::exchange reports a change once and resets it, so the next frame sees no change.
    bool PictureChanged() override { return std::exchange(mChanged, false); }
    bool mChanged = false;
};

// Only the damaged regions are drawn: the old and new areas of what changed, each drawn from the bottom with every
// widget that reaches into it, cut to it; what lies apart is not drawn, and a frame without change draws nothing.
TEST(WidgetContainer, DrawPassDrawsOnlyTheDamagedRegions)
{
    Log log;
    WidgetManager manager(nullptr);
    FillingWidget backdrop(log, "backdrop", 0, 0, 100, 100), badge(log, "badge", 10, 10, 10, 10),
        far(log, "far", 70, 70, 10, 10);
    manager.AddWidget(&backdrop);
    manager.AddWidget(&badge);
    manager.AddWidget(&far);
    WidgetTestKit::RecordingImage screen(100, 100);
    manager.mImage = &screen;
    // The first frame draws the whole screen, a single rectangle of 100 x 100.
    EXPECT_FALSE(manager.DrawScreen().IsEmpty());
    EXPECT_EQ(manager.LastDamage().Rects(), (std::vector<Rect>{Rect(0, 0, 100, 100)})) << "all of it, once";

    // Collects the rectangles of the fill ops recorded so far and clears the ops, so each call
    // sees only the frames since the last one.
    const auto fills = [&screen] {
        std::vector<Rect> rects;
        for (const auto& op : screen.mOps) {
            if (op.mKind == "fill")
                rects.push_back(op.mRect);
        }
        screen.mOps.clear();
        return rects;
    };
    fills();
    log.clear();
    EXPECT_TRUE(manager.DrawScreen().IsEmpty());
    EXPECT_TRUE(log.empty());

    badge.mChanged = true;
    EXPECT_FALSE(manager.DrawScreen().IsEmpty());
    // Only the badge's area is damaged: the backdrop under it and the badge are drawn, and far is
    // not.
    EXPECT_EQ(log, (Log{"backdrop:draw@0,0", "badge:draw@10,10"}));
    // Both fills, the backdrop's and the badge's, are cut to the badge's 10 x 10 area.
    EXPECT_EQ(fills(), (std::vector<Rect>{Rect(10, 10, 10, 10), Rect(10, 10, 10, 10)})) << "cut to the badge";

    log.clear();
    badge.Resize(30, 10, 10, 10);
    EXPECT_FALSE(manager.DrawScreen().IsEmpty());
    EXPECT_EQ(manager.LastDamage().Rects(), (std::vector<Rect>{Rect(10, 10, 10, 10), Rect(30, 10, 10, 10)}))
        << "the old area and the new";
    EXPECT_EQ(log, (Log{"backdrop:draw@0,0", "badge:draw@30,10"})) << "one pass draws both regions";
    // The backdrop draws once and its fill is recorded once per damaged region, old and new; the
    // badge draws only in its new place.
    EXPECT_EQ(fills(), (std::vector<Rect>{Rect(10, 10, 10, 10), Rect(30, 10, 10, 10), Rect(30, 10, 10, 10)}));

    log.clear();
    manager.RemoveWidget(&far);
    EXPECT_FALSE(manager.DrawScreen().IsEmpty());
    // Removing far damages the area far occupied, and only the backdrop reaches into it.
    EXPECT_EQ(log, (Log{"backdrop:draw@0,0"})) << "what it covered is drawn over";
    EXPECT_EQ(fills(), (std::vector<Rect>{Rect(70, 70, 10, 10)}));

    // A widget that does not tell its picture is repainted whenever it is marked.
    ProbeWidget plain(log, "plain", 50, 10, 5, 5);
    manager.AddWidget(&plain);
    // The first draw after adding plain clears its marks, so the frame traced below comes only
    // from MarkDirty.
    manager.DrawScreen();
    log.clear();
    plain.MarkDirty();
    EXPECT_FALSE(manager.DrawScreen().IsEmpty());
    // ProbeWidget does not override PictureChanged, so the mark alone repaints plain's 5 x 5 area.
    EXPECT_EQ(manager.LastDamage().Rects(), (std::vector<Rect>{Rect(50, 10, 5, 5)}));
    EXPECT_EQ(log, (Log{"backdrop:draw@0,0", "plain:draw@50,10"}));
    manager.RemoveWidget(&plain);
    manager.RemoveWidget(&badge);
    manager.RemoveWidget(&backdrop);
}

// A change of order changes what shows where two widgets overlap, though neither picture changed: the moved
// widget's area is drawn again, from the bottom, in the new order.
TEST(WidgetContainer, AChangeOfOrderRedrawsTheMovedWidgetsArea)
{
    // low spans 10..40 and high 20..50, so they overlap at 20..40. Only the moved widget's area is
    // damaged. In that area the backdrop, and low or high, are drawn from the bottom in the new
    // order.
    const struct {
        const char* name;
        void (*reorder)(WidgetContainer&, Widget& low, Widget& high);
        Rect area; // the moved widget's
        Log drawn; // in the frame after the change
    } cases[] = {
        {"to the front",
         [](WidgetContainer& c, Widget& low, Widget&) { c.BringToFront(&low); },
         Rect(10, 10, 30, 30),
         {"backdrop:draw@0,0", "high:draw@20,20", "low:draw@10,10"}},
        {"to the back",
         [](WidgetContainer& c, Widget&, Widget& high) { c.BringToBack(&high); },
         Rect(20, 20, 30, 30),
         {"high:draw@20,20", "backdrop:draw@0,0", "low:draw@10,10"}},
        {"in front of the other",
         [](WidgetContainer& c, Widget& low, Widget& high) { c.MoveInFront(&low, &high); },
         Rect(10, 10, 30, 30),
         {"backdrop:draw@0,0", "high:draw@20,20", "low:draw@10,10"}},
        {"behind the other",
         [](WidgetContainer& c, Widget& low, Widget& high) { c.MoveBehind(&high, &low); },
         Rect(20, 20, 30, 30),
         {"backdrop:draw@0,0", "high:draw@20,20", "low:draw@10,10"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        WidgetManager manager(nullptr);
        FillingWidget backdrop(log, "backdrop", 0, 0, 100, 100), low(log, "low", 10, 10, 30, 30),
            high(log, "high", 20, 20, 30, 30);
        manager.AddWidget(&backdrop);
        manager.AddWidget(&low);
        manager.AddWidget(&high);
        // Larger than the backdrop, which thus hides nothing under it.
        WidgetTestKit::RecordingImage screen(200, 200);
        manager.mImage = &screen;
        manager.DrawScreen();
        // Once the first frame is drawn nothing is left dirty; this confirms that the frame traced
        // after the reorder comes only from the reorder.
        ASSERT_TRUE(manager.DrawScreen().IsEmpty());
        log.clear();

        c.reorder(manager, low, high);
        EXPECT_FALSE(manager.DrawScreen().IsEmpty());
        EXPECT_EQ(manager.LastDamage().Rects(), (std::vector<Rect>{c.area}));
        EXPECT_EQ(log, c.drawn);
        EXPECT_TRUE(manager.DrawScreen().IsEmpty()) << "once";
        // The widgets live on the stack, so they are taken out without being deleted before the
        // next case.
        manager.RemoveAllWidgets(false, false);
    }
}

// A hidden subtree is drawn over once; while it stays hidden the walk for damage passes it by, and each time it is
// shown and hidden again its area is repainted and drawn over again.
TEST(WidgetContainer, HiddenSubtreesAreDrawnOverOnceAndRepaintedWhenShownAgain)
{
    Log log;
    WidgetManager manager(nullptr);
    FillingWidget backdrop(log, "backdrop", 0, 0, 100, 100), dialog(log, "dialog", 10, 10, 50, 50),
        label(log, "label", 5, 5, 10, 10);
    dialog.AddWidget(&label);
    manager.AddWidget(&backdrop);
    manager.AddWidget(&dialog);
    WidgetTestKit::RecordingImage screen(100, 100);
    manager.mImage = &screen;
    manager.DrawScreen();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        log.clear();
        // Hiding damages the dialog's 50 x 50 area, and only the backdrop is drawn over it; the
        // label is not walked.
        dialog.SetVisible(false);
        EXPECT_FALSE(manager.DrawScreen().IsEmpty());
        EXPECT_EQ(manager.LastDamage().Rects(), (std::vector<Rect>{Rect(10, 10, 50, 50)}));
        EXPECT_EQ(log, (Log{"backdrop:draw@0,0"})) << "what it drew is drawn over";
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_TRUE(manager.DrawScreen().IsEmpty()) << "nothing changes while it is hidden";
        }
        log.clear();
        dialog.SetVisible(true);
        EXPECT_FALSE(manager.DrawScreen().IsEmpty());
        EXPECT_EQ(manager.LastDamage().Rects(), (std::vector<Rect>{Rect(10, 10, 50, 50)}));
        // Showing it again damages the same area and draws the label at 10+5, 10+5.
        EXPECT_EQ(log, (Log{"backdrop:draw@0,0", "dialog:draw@10,10", "label:draw@15,15"}));
    }
    manager.RemoveWidget(&dialog);
    manager.RemoveWidget(&backdrop);
}

TEST(WidgetContainer, ModifierFlagsReachTheSubtree)
{
    Log log;
    WidgetManager manager(nullptr);
    ProbeWidget board(log, "board", 0, 0, 10, 10), child(log, "child", 0, 0, 5, 5);
    board.AddWidget(&child);
    manager.AddWidget(&board);
    // board removes Update and Draw for itself and its subtree; child adds Draw back for itself
    // alone.
    board.mWidgetFlagsMod.mRemoveFlags = WidgetFlags::Update | WidgetFlags::Draw;
    child.mWidgetFlagsMod.mAddFlags = WidgetFlags::Draw;
    log.clear();
    manager.UpdateFrame();
    WidgetTestKit::RecordingImage screen(100, 100);
    manager.mImage = &screen;
    // The manager's image is set only after the update, and the explicit mark makes this
    // DrawScreen draw the subtree.
    board.MarkDirty();
    manager.DrawScreen();
    EXPECT_EQ(log, (Log{"child:draw@0,0"})) << "the child adds Draw back for itself only";

    log.clear();
    // MarkDirty as an added flag makes every UpdateFrame mark board, with nothing else changed.
    board.mWidgetFlagsMod = FlagsMod{WidgetFlags::MarkDirty, 0};
    board.mDirty = false;
    manager.UpdateFrame();
    EXPECT_TRUE(board.mDirty) << "MarkDirty in force marks on every update";
}

TEST(WidgetContainer, RemovingAllChildrenDeletesThemWhenAsked)
{
    Log log;
    WidgetManager manager(nullptr);
    // Both widgets are on the heap, since RemoveAllWidgets(true, true) deletes board and nested.
    auto* board = new ProbeWidget(log, "board");
    auto* nested = new ProbeWidget(log, "nested");
    board->AddWidget(nested);
    manager.AddWidget(board);
    manager.SetFocus(nested);
    manager.RemoveAllWidgets(true, true); // leaks, or frees twice, under the sanitizer if wrong
    EXPECT_TRUE(manager.mWidgets.empty());
    // The focus pointed at the deleted nested, so removing it must also clear the focus.
    EXPECT_EQ(manager.mFocusWidget, nullptr);
}

TEST(WidgetContainer, DeletingAManagedWidgetTakesItOutOfTheTree)
{
    Log log;
    WidgetManager manager(nullptr);
    ProbeWidget board(log, "board", 0, 0, 50, 50);
    auto* control = new ProbeWidget(log, "control", 0, 0, 10, 10);
    board.AddWidget(control);
    manager.AddWidget(&board);
    manager.SetFocus(control);
    // Point 5,5 lies inside control, so the manager records control as the widget under the
    // pointer.
    manager.MouseMove(5, 5);
    ASSERT_EQ(manager.mOverWidget, control);
    delete control;
    // The destructor of a widget detaches it from its parent and clears the manager's pointers to
    // it.
    EXPECT_TRUE(board.mWidgets.empty());
    EXPECT_EQ(manager.mOverWidget, nullptr);
    EXPECT_EQ(manager.mFocusWidget, nullptr);
    manager.MouseMove(6, 6); // would touch freed memory otherwise
}

TEST(WidgetContainer, WidgetsOutliveTheManagerDetached)
{
    Log log;
    ProbeWidget board(log, "board"), control(log, "control");
    board.AddWidget(&control);
    {
        WidgetManager manager(nullptr);
        manager.AddWidget(&board);
    }
    // Destroying the manager detaches only board, the top-level child. control keeps board as its
    // parent and only loses the manager.
    EXPECT_EQ(board.mParent, nullptr);
    EXPECT_EQ(board.mWidgetManager, nullptr);
    EXPECT_EQ(control.mWidgetManager, nullptr);
    EXPECT_EQ(control.mParent, &board);
}

TEST(WidgetContainer, ChangesFromAnotherThreadWaitForTheNextUpdate)
{
    Log log;
    WidgetManager manager(nullptr);
    ProbeWidget board(log, "board"), other(log, "other");
    manager.AddWidget(&other);
    std::thread loader([&] {
        manager.AddWidget(&board);
        manager.BringToBack(&board);
    });
    loader.join();
    // Calls from another thread are held back and applied at the next UpdateFrame in the order
    // they were made, so board is added and then moved to the front of the list.
    EXPECT_FALSE(manager.HasWidget(&board)) << "the tree is the main thread's";
    manager.UpdateFrame();
    ASSERT_TRUE(manager.HasWidget(&board));
    EXPECT_EQ(manager.mWidgets.front(), &board);
    EXPECT_EQ(board.mWidgetManager, &manager);
}

} // namespace
