#pragma once

#include "graphics/Rect.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <typeinfo>
#include <vector>

namespace Pyxo {

class Graphics;
class Widget;
class WidgetManager;

/// Bits of the widget flags that the traversals carry down the tree; every node may add and remove bits for its
/// own subtree through its FlagsMod.
struct WidgetFlags {
    static constexpr uint32_t Update = 1;      // the update passes call the node's Update / UpdateFraction
    static constexpr uint32_t MarkDirty = 2;   // the update pass marks the node dirty on every update
    static constexpr uint32_t Draw = 4;        // the draw pass calls the node's Draw
    static constexpr uint32_t Clip = 8;        // the draw pass clips the node to its bounds (when mClip is on)
    static constexpr uint32_t AllowMouse = 16; // the node and its subtree take part in the mouse hit test
    static constexpr uint32_t AllowFocus = 32; // the node may keep the focus while a base modal widget is above it
};

/// A modifier of the widget flags: applied to F it gives (F | add) & ~remove.
struct FlagsMod {
    uint32_t mAddFlags = 0;
    uint32_t mRemoveFlags = 0;

    [[nodiscard]] constexpr uint32_t Apply(uint32_t flags) const { return (flags | mAddFlags) & ~mRemoveFlags; }
};

/// The flags that a traversal passes by reference through the whole tree. The flags in force are the over flags
/// once the traversal has reached the manager's base modal widget (mIsOver), the under flags before it.
struct ModalFlags {
    uint32_t mOverFlags = 0;
    uint32_t mUnderFlags = 0;
    bool mIsOver = false;

    [[nodiscard]] constexpr uint32_t GetFlags() const { return mIsOver ? mOverFlags : mUnderFlags; }
};

/// Base of everything on screen: an ordered list of child widgets sorted by ascending z-order (the first drawn
/// first, the last on top), its rectangle in the parent's coordinates, its place in the tree, dirty and update
/// bookkeeping, and the update, fractional-update and draw traversals. A container never deletes its children
/// unless RemoveAllWidgets is asked to; it borrows them. Main thread only: a change of the tree's structure (add,
/// remove, reorder) asked for on another thread while the container is managed is queued for the main thread,
/// which makes it at the start of the manager's next UpdateFrame.
class WidgetContainer {
public:
    using WidgetList = std::list<Widget*>;

    WidgetContainer();
    virtual ~WidgetContainer(); // frees only the list; the children forget this parent
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;

    [[nodiscard]] virtual Rect GetRect() const { return Rect(mX, mY, mWidth, mHeight); }
    /// True when the two rectangles overlap with positive area; rectangles that only touch do not intersect.
    [[nodiscard]] virtual bool Intersects(const WidgetContainer* other) const;
    /// Adds the widget on top of its z-order equals, unless it is a child already. Borrowed.
    virtual void AddWidget(Widget* widget);
    virtual void RemoveWidget(Widget* widget);
    [[nodiscard]] virtual bool HasWidget(const Widget* widget) const;
    virtual void DisableWidget(Widget* /*widget*/) {} // the manager overrides it
    /// Removes every child; with recursive it then empties each removed child, with doDelete it deletes it.
    virtual void RemoveAllWidgets(bool doDelete, bool recursive);
    virtual void SetFocus(Widget* /*widget*/) {} // the manager overrides it
    /// True when a depth-first walk in list order meets a before b.
    [[nodiscard]] virtual bool IsBelow(const Widget* a, const Widget* b) const;
    virtual void MarkAllDirty();
    virtual void BringToFront(Widget* widget);
    virtual void BringToBack(Widget* widget);
    virtual void MoveBehind(Widget* widget, Widget* other);
    virtual void MoveInFront(Widget* widget, Widget* other);
    [[nodiscard]] virtual Point GetAbsPos() const;
    virtual void MarkDirtyChild(WidgetContainer* child);
    /// The node's own picture changed: marked, and repainted with the next frame. A node that describes its
    /// picture (PictureChanged compares it) forgets the description instead, so that the next comparison repaints
    /// it.
    virtual void MarkDirty();
    virtual void MarkDirtyOverlaps(WidgetContainer* child);
    virtual void MarkDirtyFull();
    virtual void AddedToManager(WidgetManager* manager);
    virtual void RemovedFromManager(WidgetManager* manager);
    virtual void Update(); // counts the call
    virtual void UpdateAll(ModalFlags& flags);

    /// A still screen lets updates pass unrun. QuietUpdates answers how many coming Update calls would change
    /// nothing of the node but what SkipUpdates makes up for them (kQuietAlways: any number; 0: the next one is
    /// due). It is trusted only where QuietClass names the node's own class, so a class that overrides Update without
    /// answering for it counts as due on every update.
    static constexpr uint32_t kQuietAlways = UINT32_MAX;
    [[nodiscard]] virtual uint32_t QuietUpdates() { return kQuietAlways; }
    [[nodiscard]] virtual const std::type_info& QuietClass() const { return typeid(WidgetContainer); }
    /// Likewise UpdatesKeepToItself is trusted only where this names the node's own class: a class whose Update (or
    /// what it calls) was not looked at for it stays due.
    [[nodiscard]] virtual const std::type_info& KeepsToItselfClass() const { return typeid(WidgetContainer); }
    /// Leaves the node where `count` quiet Update calls would have left it.
    virtual void SkipUpdates(uint32_t count) { mUpdateCnt += static_cast<int>(count); }
    /// The node's inputs are about to change: a parked subtree holding it is made up and walked again.
    static void WakeParkedAround(WidgetContainer* node);
    /// As WakeParkedAround, and also for every parked subtree below the node.
    static void WakeParkedWithin(WidgetContainer* node);
    [[nodiscard]] bool IsParked() const { return mParked; }
    /// Whether any subtree of any manager is parked (the wake hooks do nothing while none is).
    [[nodiscard]] static bool AnyParked() { return sParkedCount.load(std::memory_order_relaxed) != 0; }
    /// A parked subtree is looked at again after this many passed updates; one that does not qualify, after
    /// kParkRetryAfter updates (the look walks the subtree once).
    static constexpr uint32_t kParkedLookEvery = 1000;
    static constexpr int kParkRetryAfter = 50;
    /// Does nothing here, and notes that it does nothing: an override need not (and must not) call it.
    virtual void UpdateFraction(float /*fraction*/) { mIgnoresFractions = true; }
    virtual void UpdateFractionAll(ModalFlags& flags, float fraction);
    /// g arrives translated to this node's origin and is never null.
    virtual void Draw(Graphics* /*g*/) {}
    virtual void DrawAll(ModalFlags& flags, Graphics* g);
    virtual void SystemColorsChangedAll();
    virtual void SystemColorsChanged() {}
    /// Asked by the manager before each draw, for every node of the shown tree: whether what this node's own Draw
    /// shows differs from what it showed when last asked. A node that does not describe its picture tells it by its
    /// mark (MarkDirty, MarkAllDirty), which the manager clears once asked.
    virtual bool PictureChanged() { return mDirty; }
    /// Told instead, for every node of the hidden tree: shown again, the node counts as changed.
    virtual void PictureHidden() {}
    /// Whether the node draws a picture scaled, turned or off whole pixels: such a draw cut by a region's edge may
    /// sample other texels along the cut than the whole draw does, so a region takes the node whole or not at all.
    virtual bool DrawsWholeOnly() { return false; }
    /// Parts of the node (its own coordinates) that a region takes whole or not at all, for the same reason.
    virtual void WholeOnlyAreas(std::vector<Rect>& /*areas*/) {}
    /// Where the node's own Draw may draw past its clip, in the screen image's coordinates; empty when nowhere.
    virtual Rect UnclippedArea() { return Rect(); }
    /// Asked after PictureChanged answered true: the node may narrow its change to these rectangles, in its own
    /// coordinates, by answering true; false repaints all of it.
    virtual bool ChangedAreas(std::vector<Rect>& /*areas*/) { return false; }

    WidgetList mWidgets;                     // borrowed children, ascending z-order
    WidgetManager* mWidgetManager = nullptr; // null while detached; the manager points to itself
    WidgetContainer* mParent = nullptr;      // null for a node that is not a child
    int mLastWMUpdateCount = 0;              // the manager's update count at this node's last Update
    int mUpdateCnt = 0;                      // number of Update calls
    bool mDirty = false;
    int mX = 0; // rectangle in the parent's coordinates
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    bool mHasAlpha = false;   // not opaque: marking it dirty uses full overlap marking
    bool mClip = true;        // the draw pass may clip the node to its bounds
    FlagsMod mWidgetFlagsMod; // applied for this node and its subtree
    int mPriority = 0;        // deferred-overlay priority
    int mZOrder = 0;          // sort key of the parent's child list
    /// Where the subtree could draw in the last frame, in the manager's coordinates (its clipped bounds; its
    /// parent's where it does not clip); empty while it was not shown. Kept by the manager's draw.
    Rect mDrawnArea;
    /// The last QuietUpdatesAll found the node due but keeping to itself: skipped updates run its Update instead.
    bool mCatchesUpByUpdating = false;
    /// MarkAllDirty reached it: repainted whole with the next frame.
    bool mMarkedAll = false;
    /// The structure stamp at which the manager's damage walk last went through the subtree as hidden (every node
    /// of it then holds no drawn area and no shown picture); 0 once it was walked shown.
    uint64_t mHiddenSettledAt = 0;

    /// A number that changes with every change of any container's children (add, remove, reorder): what was
    /// learnt about a subtree at one stamp holds while the stamp stays.
    [[nodiscard]] static uint64_t StructureStamp() { return sStructureStamp.load(std::memory_order_relaxed); }

protected:
    /// Asked of a node due on the next update: whether its updates touch nothing outside itself and nothing seen
    /// (hidden, only repeating its own animations), so that they may run later, all at once, when the tree's
    /// skipped updates are made up.
    [[nodiscard]] virtual bool UpdatesKeepToItself() { return false; }
    /// A subtree in which every update would only count (hidden, for the engine's widgets) stays out of the update
    /// walk ("parked") until something could change that: a wake hook (WakeParkedAround, WakeParkedWithin) called
    /// by what changes the inputs of a node's Update, a change of the modal flags over it, or a periodic look.
    /// Waking makes up the skipped counts, so the subtree stands where single updates would have left it. A node
    /// answers here whether its next updates only count and every input of its Update is watched by wake hooks; it
    /// is asked only where QuietClass names its class. `isRoot`: the node would be the parked subtree's top.
    [[nodiscard]] virtual bool UpdatesOnlyCount(bool /*isRoot*/) { return false; }
    /// Whether the node's own updates may move the nodes below it (an effect that places its children).
    [[nodiscard]] virtual bool MovesItsSubtree() { return false; }
    [[nodiscard]] WidgetList::iterator FindChild(const WidgetContainer* child);
    /// Marks the node and its ancestors for the damage walk without telling of a change of its own picture: what
    /// the tree's bookkeeping marks (a child's mark, a sibling under a translucent one, children added).
    void MarkDirtyUp();
    /// Queues the change for the manager's main thread when called on another thread; true when queued.
    bool QueueIfOffMainThread(std::function<void()> change);

private:
    friend class WidgetManager; // counts the quiet updates, and wakes every parked subtree before they are skipped
    /// Over the subtree, as UpdateAll walks it: the fewest quiet updates of any node it would update.
    [[nodiscard]] uint32_t QuietUpdatesAll(ModalFlags& flags);
    /// Skips `count` quiet updates over the subtree, as that many UpdateAll passes of the manager would have run.
    void SkipUpdatesAll(ModalFlags& flags, uint32_t count);
    enum class ReorderStart { End, Front, AtOther, AfterOther };

    /// One running update pass over the children. Passes nest (a widget's update may run a loop of its own that
    /// updates the tree again), so each keeps its own position; taking a child out moves every pass that stands
    /// on it on to its successor.
    struct UpdateWalk {
        WidgetList::iterator mPos;    // the child the pass visits
        bool mModified = false;       // the child under mPos was taken out; mPos already stands on its successor
        UpdateWalk* mOuter = nullptr; // the pass this one interrupted, or null
    };
    UpdateWalk* mUpdateWalks = nullptr; // the innermost running pass; lives on the stack of its UpdateAll
    /// Parking: see UpdatesOnlyCount. Kept on the parked subtree's top only.
    bool mParked = false;
    uint32_t mParkedSkips = 0;            // updates the walk passed the parked subtree by
    int mParkedLastSkip = 0;              // the manager's update count at the last of them
    ModalFlags mParkedFlags;              // the flags the walk reached the subtree with when it was parked
    const Widget* mParkedModal = nullptr; // the manager's base modal widget then
    FlagsMod mParkedMod;                  // its own flags modifier then
    int mParkRetryAt = 0;                 // the manager's update count from which parking is looked at again
    static std::atomic<int> sParkedCount; // parked subtrees of every manager
    /// Looks whether the child, just updated, may be parked; parks it if so.
    void TryPark(Widget* child, const ModalFlags& flags);
    /// Whether the subtree, reached with these flags, qualifies for parking (see UpdatesOnlyCount).
    [[nodiscard]] bool ParkableAll(ModalFlags& flags, bool isRoot);
    /// Marks the top unparked and takes it out of the manager's list, making nothing up.
    void LeaveParked();
    /// Makes up the skipped updates of the parked subtree and puts it back into the walk.
    void Unpark();
    /// Unparks every parked subtree strictly below the node (of a managed node).
    static void UnparkBelow(const WidgetContainer* node);
    /// Adds the skipped updates' counts over the subtree, as that many UpdateAll passes would have.
    void AddSkippedCounts(ModalFlags& flags, uint32_t count, int lastCount);
    bool mIgnoresFractions = false; // this node's UpdateFraction is the one above, which does nothing
    /// The structure stamp at which no node of the subtree was found to take fractions: the fractional pass
    /// leaves the subtree out while the stamp stays.
    uint64_t mFractionFreeAt = 0;
    static std::atomic<uint64_t> sStructureStamp; // containers are built on loading threads too

    /// Visits the children in list order for UpdateAll (no fraction) or UpdateFractionAll, safe against children
    /// added, removed or reordered during the visit and against nested passes.
    void UpdateChildren(ModalFlags& flags, const float* fraction);

    /// Inserts by ascending z-order, starting the search at where (see the reordering operations).
    WidgetList::iterator InsertByZOrder(WidgetList::iterator where, Widget* widget);
    /// Erases the entry, moving a running update pass on to its successor.
    void TakeOut(WidgetList::iterator it);
    void Reorder(Widget* widget, Widget* other, ReorderStart start);
};

} // namespace Pyxo
