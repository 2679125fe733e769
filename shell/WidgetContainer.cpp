#include "shell/WidgetContainer.h"

#include "graphics/Graphics.h"
#include "platform/process/MainThread.h"
#include "shell/Widget.h"
#include "shell/WidgetManager.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

namespace Pyxo {

namespace {

// The flags of one node's subtree: the modifier applied to both words; the caller puts the words back.
struct SavedFlags {
    uint32_t mOver;
    uint32_t mUnder;
};

SavedFlags ApplyFlagsMod(ModalFlags& flags, const FlagsMod& mod)
{
    const SavedFlags saved{flags.mOverFlags, flags.mUnderFlags};
    flags.mOverFlags = mod.Apply(flags.mOverFlags);
    flags.mUnderFlags = mod.Apply(flags.mUnderFlags);
    return saved;
}

void RestoreFlags(ModalFlags& flags, const SavedFlags& saved)
{
    flags.mOverFlags = saved.mOver;
    flags.mUnderFlags = saved.mUnder;
}

// Whether the manager's base modal widget is the node or below it.
bool HoldsBaseModal(const WidgetContainer& node)
{
    if (node.mWidgetManager == nullptr) {
        return false;
    }
    for (const WidgetContainer* up = node.mWidgetManager->mBaseModalWidget; up != nullptr; up = up->mParent) {
        if (up == &node) {
            return true;
        }
    }
    return false;
}

// Withdraws the manager from a widget's subtree, deepest first, so that the manager drops every pointer it
// holds into the subtree before the widget leaves the tree.
void RemoveFromManager(Widget* widget)
{
    WidgetManager* manager = widget->mWidgetManager;
    if (manager == nullptr) {
        return;
    }
    for (Widget* child : std::vector<Widget*>(widget->mWidgets.begin(), widget->mWidgets.end())) {
        RemoveFromManager(child);
    }
    manager->DisableWidget(widget);
    for (PreModalInfo& info : manager->mPreModalInfoList) {
        if (info.mPrevBaseModalWidget == widget) {
            info.mPrevBaseModalWidget = nullptr;
        }
        if (info.mPrevFocusWidget == widget) {
            info.mPrevFocusWidget = nullptr;
        }
    }
    widget->RemovedFromManager(manager);
    // What it drew is drawn over with the next frame.
    manager->AddDamage(widget->mDrawnArea);
    widget->mDrawnArea = Rect();
    widget->MarkDirtyOverlaps(widget);
    widget->mWidgetManager = nullptr;
}

// IsBelow's walk: 1 when a is met first, -1 when b is, 0 when neither.
int FindFirst(const WidgetContainer& node, const Widget* a, const Widget* b)
{
    for (const Widget* child : node.mWidgets) {
        if (child == a) {
            return 1;
        }
        if (child == b) {
            return -1;
        }
        if (const int found = FindFirst(*child, a, b); found != 0) {
            return found;
        }
    }
    return 0;
}

} // namespace

WidgetContainer::WidgetContainer() = default;

WidgetContainer::~WidgetContainer()
{
    if (mParked) {
        LeaveParked(); // going: nothing is made up
    }
    // The children outlive their list; they must not reach back into a container that is gone.
    for (Widget* child : mWidgets) {
        if (child->mParent == this) {
            child->mParent = nullptr;
        }
    }
}

bool WidgetContainer::Intersects(const WidgetContainer* other) const
{
    const Rect a = GetRect();
    const Rect b = other->GetRect();
    return a.mX < b.mX + b.mWidth && b.mX < a.mX + a.mWidth && a.mY < b.mY + b.mHeight && b.mY < a.mY + a.mHeight;
}

WidgetContainer::WidgetList::iterator WidgetContainer::FindChild(const WidgetContainer* child)
{
    return std::find_if(mWidgets.begin(), mWidgets.end(),
                        [child](const Widget* w) { return static_cast<const WidgetContainer*>(w) == child; });
}

std::atomic<uint64_t> WidgetContainer::sStructureStamp{1};

WidgetContainer::WidgetList::iterator WidgetContainer::InsertByZOrder(WidgetList::iterator where, Widget* widget)
{
    WakeParkedAround(this);
    WakeParkedAround(widget);
    sStructureStamp.fetch_add(1, std::memory_order_relaxed);
    const int z = widget->mZOrder;
    while (where != mWidgets.end() && (*where)->mZOrder < z) {
        ++where;
    }
    if (where != mWidgets.end() && (where == mWidgets.begin() || (*where)->mZOrder == z)) {
        return mWidgets.insert(where, widget);
    }
    while (where != mWidgets.begin() && (*std::prev(where))->mZOrder > z) {
        --where;
    }
    return mWidgets.insert(where, widget);
}

void WidgetContainer::TakeOut(WidgetList::iterator it)
{
    WakeParkedAround(this);
    WakeParkedAround(*it);
    for (UpdateWalk* walk = mUpdateWalks; walk != nullptr; walk = walk->mOuter) {
        if (walk->mPos == it) {
            ++walk->mPos;
            walk->mModified = true;
        }
    }
    mWidgets.erase(it);
    sStructureStamp.fetch_add(1, std::memory_order_relaxed);
}

bool WidgetContainer::QueueIfOffMainThread(std::function<void()> change)
{
    if (mWidgetManager == nullptr || Platform::IsMainThread()) {
        return false;
    }
    mWidgetManager->QueueChange(std::move(change));
    return true;
}

void WidgetContainer::AddWidget(Widget* widget)
{
    if (widget == nullptr || QueueIfOffMainThread([this, widget] { AddWidget(widget); })) {
        return;
    }
    if (HasWidget(widget)) {
        return;
    }
    InsertByZOrder(mWidgets.end(), widget);
    widget->mWidgetManager = mWidgetManager;
    widget->mParent = this;
    if (mWidgetManager != nullptr) {
        widget->AddedToManager(mWidgetManager);
        widget->MarkDirtyFull();
        mWidgetManager->RecheckPointer();
    }
    MarkDirty();
}

void WidgetContainer::RemoveWidget(Widget* widget)
{
    if (widget == nullptr || QueueIfOffMainThread([this, widget] { RemoveWidget(widget); })) {
        return;
    }
    if (!HasWidget(widget)) {
        return;
    }
    // Made up while the subtree still has its manager.
    WakeParkedWithin(widget);
    RemoveFromManager(widget);
    widget->mParent = nullptr;
    // The manager's callbacks may have moved the widget already.
    if (const auto it = FindChild(widget); it != mWidgets.end()) {
        TakeOut(it);
    }
}

bool WidgetContainer::HasWidget(const Widget* widget) const
{
    return std::find(mWidgets.begin(), mWidgets.end(), widget) != mWidgets.end();
}

void WidgetContainer::RemoveAllWidgets(bool doDelete, bool recursive)
{
    if (QueueIfOffMainThread([this, doDelete, recursive] { RemoveAllWidgets(doDelete, recursive); })) {
        return;
    }
    while (!mWidgets.empty()) {
        Widget* child = mWidgets.front();
        RemoveWidget(child);
        if (!mWidgets.empty() && mWidgets.front() == child) {
            // A child that put itself back would keep this loop going for ever.
            child->mParent = nullptr;
            TakeOut(mWidgets.begin());
        }
        if (recursive) {
            child->RemoveAllWidgets(doDelete, recursive);
        }
        if (doDelete) {
            delete child;
        }
    }
}

bool WidgetContainer::IsBelow(const Widget* a, const Widget* b) const
{
    return FindFirst(*this, a, b) > 0;
}

void WidgetContainer::MarkAllDirty()
{
    MarkDirty();
    mMarkedAll = true;
    for (Widget* child : mWidgets) {
        child->mDirty = true;
        child->MarkAllDirty();
    }
}

void WidgetContainer::Reorder(Widget* widget, Widget* other, ReorderStart start)
{
    const auto it = FindChild(widget);
    if (it == mWidgets.end()) {
        return;
    }
    TakeOut(it);
    WidgetList::iterator where = mWidgets.end();
    switch (start) {
    case ReorderStart::End:
        break;
    case ReorderStart::Front:
        where = mWidgets.begin();
        break;
    case ReorderStart::AtOther:
        where = FindChild(other);
        break;
    case ReorderStart::AfterOther:
        where = FindChild(other);
        if (where != mWidgets.end()) {
            ++where;
        }
        break;
    }
    InsertByZOrder(where, widget);
    // Its place among what overlaps it changed.
    if (mWidgetManager != nullptr) {
        mWidgetManager->AddDamage(widget->mDrawnArea);
    }
    widget->OnOrderChanged();
}

void WidgetContainer::BringToFront(Widget* widget)
{
    if (!QueueIfOffMainThread([this, widget] { BringToFront(widget); })) {
        Reorder(widget, nullptr, ReorderStart::End);
    }
}

void WidgetContainer::BringToBack(Widget* widget)
{
    if (!QueueIfOffMainThread([this, widget] { BringToBack(widget); })) {
        Reorder(widget, nullptr, ReorderStart::Front);
    }
}

void WidgetContainer::MoveBehind(Widget* widget, Widget* other)
{
    if (!QueueIfOffMainThread([this, widget, other] { MoveBehind(widget, other); })) {
        Reorder(widget, other, ReorderStart::AtOther);
    }
}

void WidgetContainer::MoveInFront(Widget* widget, Widget* other)
{
    if (!QueueIfOffMainThread([this, widget, other] { MoveInFront(widget, other); })) {
        Reorder(widget, other, ReorderStart::AfterOther);
    }
}

Point WidgetContainer::GetAbsPos() const
{
    if (mParent == nullptr) {
        return Point(mX, mY);
    }
    const Point parent = mParent->GetAbsPos();
    return Point(mX + parent.mX, mY + parent.mY);
}

void WidgetContainer::MarkDirtyChild(WidgetContainer* child)
{
    if (child->mDirty) {
        return;
    }
    // A child's mark is no change of this node's own picture.
    MarkDirtyUp();
    child->mDirty = true;
    if (mParent != nullptr) {
        return;
    }
    // At the top: whatever lies above the child and overlaps it is drawn over it, so it is drawn again.
    if (child->mHasAlpha) {
        MarkDirtyOverlaps(child);
        return;
    }
    auto it = FindChild(child);
    if (it == mWidgets.end()) {
        return;
    }
    for (++it; it != mWidgets.end(); ++it) {
        Widget* above = *it;
        if (above->mVisible && above->Intersects(child)) {
            MarkDirtyChild(above);
        }
    }
}

void WidgetContainer::MarkDirty()
{
    MarkDirtyUp();
}

void WidgetContainer::MarkDirtyUp()
{
    if (mParent != nullptr) {
        mParent->MarkDirtyChild(this);
    } else {
        mDirty = true;
    }
}

void WidgetContainer::MarkDirtyOverlaps(WidgetContainer* child)
{
    MarkDirtyFull();
    child->mDirty = true;
    if (mParent != nullptr) {
        return;
    }
    const auto at = FindChild(child);
    if (at == mWidgets.end()) {
        return;
    }
    const Rect visible = child->GetRect().Intersection(Rect(0, 0, mWidth, mHeight));
    const int right = visible.mX + visible.mWidth - 1;
    const int bottom = visible.mY + visible.mHeight - 1;
    for (auto it = at; it != mWidgets.begin();) {
        Widget* below = *--it;
        if (!below->mVisible) {
            continue;
        }
        if (!below->mHasAlpha && !below->mHasTransparencies && below->Contains(visible.mX, visible.mY) &&
            below->Contains(right, bottom)) {
            // Nothing below an opaque cover shows through.
            below->MarkDirtyUp();
            break;
        }
        if (below->Intersects(child)) {
            MarkDirtyChild(below);
        }
    }
    for (auto it = std::next(at); it != mWidgets.end(); ++it) {
        Widget* above = *it;
        if (above->mVisible && above->Intersects(child)) {
            MarkDirtyChild(above);
        }
    }
}

void WidgetContainer::MarkDirtyFull()
{
    if (mParent != nullptr) {
        mParent->MarkDirtyOverlaps(this);
    } else {
        mDirty = true;
    }
}

void WidgetContainer::AddedToManager(WidgetManager* manager)
{
    // A copy: a child's handler may add widgets (a dialog adds its buttons to the manager).
    for (Widget* child : std::vector<Widget*>(mWidgets.begin(), mWidgets.end())) {
        child->mWidgetManager = manager;
        child->AddedToManager(manager);
        MarkDirtyUp();
    }
}

void WidgetContainer::RemovedFromManager(WidgetManager* manager)
{
    for (Widget* child : std::vector<Widget*>(mWidgets.begin(), mWidgets.end())) {
        manager->DisableWidget(child);
        child->RemovedFromManager(manager);
        child->mWidgetManager = nullptr;
    }
    if (static_cast<WidgetContainer*>(manager->mPopupCommandWidget) == this) {
        manager->mPopupCommandWidget = nullptr;
    }
}

void WidgetContainer::Update()
{
    ++mUpdateCnt;
}

void WidgetContainer::UpdateAll(ModalFlags& flags)
{
    const SavedFlags saved = ApplyFlagsMod(flags, mWidgetFlagsMod);
    if ((flags.GetFlags() & WidgetFlags::MarkDirty) != 0) {
        MarkDirty();
    }
    WidgetManager* manager = mWidgetManager;
    if (manager == nullptr) {
        RestoreFlags(flags, saved);
        return;
    }
    // Reached twice in one manager update (a child moved during the pass), a node still updates once.
    if ((flags.GetFlags() & WidgetFlags::Update) != 0 && mLastWMUpdateCount != manager->mUpdateCnt) {
        mLastWMUpdateCount = manager->mUpdateCnt;
        Update();
    }
    UpdateChildren(flags, nullptr);
    RestoreFlags(flags, saved);
}

void WidgetContainer::UpdateChildren(ModalFlags& flags, const float* fraction)
{
    WidgetManager* manager = mWidgetManager;
    UpdateWalk walk{mWidgets.begin(), false, mUpdateWalks};
    mUpdateWalks = &walk;
    // The pass leaves the list of running passes however it ends, a throwing update included.
    struct Leave {
        WidgetContainer& container;
        UpdateWalk& walk;
        ~Leave() { container.mUpdateWalks = walk.mOuter; }
    } leave{*this, walk};
    while (walk.mPos != mWidgets.end()) {
        walk.mModified = false;
        Widget* child = *walk.mPos;
        if (manager != nullptr && child == manager->mBaseModalWidget) {
            flags.mIsOver = true;
        }
        if (fraction != nullptr) {
            child->UpdateFractionAll(flags, *fraction);
        } else if (child->mParked && manager != nullptr) {
            // A parked subtree is passed by while nothing that its updates read has changed.
            const bool flagsHold = child->mParkedFlags.mIsOver == flags.mIsOver &&
                                   child->mParkedFlags.mOverFlags == flags.mOverFlags &&
                                   child->mParkedFlags.mUnderFlags == flags.mUnderFlags &&
                                   child->mParkedModal == manager->mBaseModalWidget &&
                                   child->mParkedMod.mAddFlags == child->mWidgetFlagsMod.mAddFlags &&
                                   child->mParkedMod.mRemoveFlags == child->mWidgetFlagsMod.mRemoveFlags;
            if (flagsHold && child->mParkedSkips < kParkedLookEvery) {
                if (child->mParkedLastSkip != manager->mUpdateCnt) {
                    child->mParkedLastSkip = manager->mUpdateCnt;
                    ++child->mParkedSkips;
                }
            } else {
                const bool look = flagsHold; // only the periodic look: parked again at once if it still qualifies
                child->Unpark();
                child->UpdateAll(flags);
                if (look && !walk.mModified) {
                    child->mParkRetryAt = manager->mUpdateCnt;
                    TryPark(child, flags);
                }
            }
        } else {
            child->UpdateAll(flags);
            if (manager != nullptr && !walk.mModified && manager->mParkQuietSubtrees &&
                manager->mUpdateCnt >= child->mParkRetryAt) {
                TryPark(child, flags);
            }
        }
        // A removed child has already moved the position on to its successor.
        if (!walk.mModified) {
            ++walk.mPos;
        }
    }
}

std::atomic<int> WidgetContainer::sParkedCount{0};

void WidgetContainer::TryPark(Widget* child, const ModalFlags& flags)
{
    WidgetManager* manager = mWidgetManager;
    child->mParkRetryAt = manager->mUpdateCnt + kParkRetryAfter;
    if (child->mWidgets.empty() || HoldsBaseModal(*child)) {
        return; // a leaf saves nothing; the walk must pass the base modal widget to set the flags after it
    }
    // An ancestor whose updates place its subtree may move the child on any update.
    for (WidgetContainer* up = this; up != nullptr; up = up->mParent) {
        if (up->MovesItsSubtree()) {
            return;
        }
    }
    ModalFlags probe = flags;
    if (!child->ParkableAll(probe, true)) {
        return;
    }
    // Subtrees parked inside it are made up first: one top per parked subtree, so that a wake reaches the top.
    UnparkBelow(child);
    child->mParked = true;
    child->mParkedSkips = 0;
    child->mParkedLastSkip = manager->mUpdateCnt;
    child->mParkedFlags = flags;
    child->mParkedModal = manager->mBaseModalWidget;
    child->mParkedMod = child->mWidgetFlagsMod;
    manager->mParkedNodes.push_back(child);
    sParkedCount.fetch_add(1, std::memory_order_relaxed);
}

bool WidgetContainer::ParkableAll(ModalFlags& flags, bool isRoot)
{
    const SavedFlags saved = ApplyFlagsMod(flags, mWidgetFlagsMod);
    const uint32_t inForce = flags.GetFlags();
    bool parkable =
        (inForce & WidgetFlags::MarkDirty) == 0 &&
        ((inForce & WidgetFlags::Update) == 0 || (typeid(*this) == QuietClass() && UpdatesOnlyCount(isRoot)));
    for (auto it = mWidgets.begin(); parkable && it != mWidgets.end(); ++it) {
        if (*it == mWidgetManager->mBaseModalWidget) {
            flags.mIsOver = true;
        }
        parkable = (*it)->ParkableAll(flags, false);
    }
    RestoreFlags(flags, saved);
    return parkable;
}

void WidgetContainer::LeaveParked()
{
    mParked = false;
    sParkedCount.fetch_sub(1, std::memory_order_relaxed);
    if (mWidgetManager != nullptr) {
        auto& parked = mWidgetManager->mParkedNodes;
        parked.erase(std::remove(parked.begin(), parked.end(), this), parked.end());
    }
}

void WidgetContainer::Unpark()
{
    LeaveParked();
    if (mWidgetManager != nullptr) {
        // Looked at again after its next update: a subtree woken by a passing touch is parked again at once.
        mParkRetryAt = mWidgetManager->mUpdateCnt;
    }
    if (mParkedSkips > 0) {
        ModalFlags flags = mParkedFlags;
        AddSkippedCounts(flags, mParkedSkips, mParkedLastSkip);
    }
    mParkedSkips = 0;
}

void WidgetContainer::AddSkippedCounts(ModalFlags& flags, uint32_t count, int lastCount)
{
    const SavedFlags saved = ApplyFlagsMod(flags, mWidgetFlagsMod);
    if ((flags.GetFlags() & WidgetFlags::Update) != 0) {
        // Every node only counted: what the base class's SkipUpdates makes up, whatever the node's own adds.
        WidgetContainer::SkipUpdates(count);
        mLastWMUpdateCount = lastCount;
    }
    for (Widget* child : mWidgets) {
        if (mWidgetManager != nullptr && child == mWidgetManager->mBaseModalWidget) {
            flags.mIsOver = true;
        }
        child->AddSkippedCounts(flags, count, lastCount);
    }
    RestoreFlags(flags, saved);
}

void WidgetContainer::WakeParkedAround(WidgetContainer* node)
{
    // Nodes outside a manager's tree (built on a loading thread, say) are never in a parked subtree.
    if (node == nullptr || node->mWidgetManager == nullptr || sParkedCount.load(std::memory_order_relaxed) == 0) {
        return;
    }
    for (WidgetContainer* up = node; up != nullptr; up = up->mParent) {
        if (up->mParked) {
            up->Unpark();
        }
    }
}

void WidgetContainer::WakeParkedWithin(WidgetContainer* node)
{
    WakeParkedAround(node);
    if (node == nullptr || node->mWidgetManager == nullptr || sParkedCount.load(std::memory_order_relaxed) == 0) {
        return;
    }
    UnparkBelow(node);
}

void WidgetContainer::UnparkBelow(const WidgetContainer* node)
{
    auto& parked = node->mWidgetManager->mParkedNodes;
    for (size_t i = 0; i < parked.size();) {
        bool below = false;
        for (const WidgetContainer* up = parked[i]->mParent; up != nullptr && !below; up = up->mParent) {
            below = up == node;
        }
        if (below) {
            parked[i]->Unpark(); // takes it out of the list
        } else {
            ++i;
        }
    }
}

uint32_t WidgetContainer::QuietUpdatesAll(ModalFlags& flags)
{
    const SavedFlags saved = ApplyFlagsMod(flags, mWidgetFlagsMod);
    WidgetManager* manager = mWidgetManager;
    uint32_t quiet = kQuietAlways;
    if ((flags.GetFlags() & WidgetFlags::MarkDirty) != 0) {
        quiet = 0; // every update marks the node dirty
    } else if (manager != nullptr) {
        // The manager's own node is never updated by its pass (it notes the pass's count first).
        if ((flags.GetFlags() & WidgetFlags::Update) != 0 && this != static_cast<WidgetContainer*>(manager)) {
            quiet = typeid(*this) == QuietClass() ? QuietUpdates() : 0;
            mCatchesUpByUpdating = quiet == 0 && typeid(*this) == KeepsToItselfClass() && UpdatesKeepToItself();
            if (mCatchesUpByUpdating) {
                quiet = kQuietAlways;
            }
        }
        for (auto it = mWidgets.begin(); quiet > 0 && it != mWidgets.end(); ++it) {
            if (*it == manager->mBaseModalWidget) {
                flags.mIsOver = true;
            }
            quiet = std::min(quiet, (*it)->QuietUpdatesAll(flags));
        }
    }
    RestoreFlags(flags, saved);
    return quiet;
}

void WidgetContainer::SkipUpdatesAll(ModalFlags& flags, uint32_t count)
{
    const SavedFlags saved = ApplyFlagsMod(flags, mWidgetFlagsMod);
    WidgetManager* manager = mWidgetManager;
    if (manager != nullptr) {
        if ((flags.GetFlags() & WidgetFlags::Update) != 0 && mLastWMUpdateCount != manager->mUpdateCnt) {
            mLastWMUpdateCount = manager->mUpdateCnt;
            if (mCatchesUpByUpdating) {
                for (uint32_t i = 0; i < count; ++i) {
                    Update();
                }
            } else {
                SkipUpdates(count);
            }
        }
        for (Widget* child : mWidgets) {
            if (child == manager->mBaseModalWidget) {
                flags.mIsOver = true;
            }
            child->SkipUpdatesAll(flags, count);
        }
    }
    RestoreFlags(flags, saved);
}

void WidgetContainer::UpdateFractionAll(ModalFlags& flags, float fraction)
{
    // A subtree in which no node takes fractions is left out while it stays as it is, unless the base modal widget
    // is in it: the pass notes reaching that one in the flags, for the nodes after it.
    const uint64_t stamp = StructureStamp();
    if (mFractionFreeAt == stamp && !HoldsBaseModal(*this)) {
        return;
    }
    const SavedFlags saved = ApplyFlagsMod(flags, mWidgetFlagsMod);
    if ((flags.GetFlags() & WidgetFlags::Update) != 0) {
        UpdateFraction(fraction);
    }
    UpdateChildren(flags, &fraction);
    RestoreFlags(flags, saved);
    bool free = mIgnoresFractions && stamp == StructureStamp();
    for (auto it = mWidgets.begin(); free && it != mWidgets.end(); ++it) {
        free = static_cast<const WidgetContainer*>(*it)->mFractionFreeAt == stamp;
    }
    mFractionFreeAt = free ? stamp : 0;
}

void WidgetContainer::DrawAll(ModalFlags& flags, Graphics* g)
{
    WidgetManager* manager = mWidgetManager;
    if (manager != nullptr && mPriority > manager->mMinDeferredOverlayPriority) {
        manager->FlushOverlays(mPriority);
    }
    const SavedFlags saved = ApplyFlagsMod(flags, mWidgetFlagsMod);
    const uint32_t inForce = flags.GetFlags();
    if (mClip && (inForce & WidgetFlags::Clip) != 0) {
        g->ClipRect(0, 0, mWidth, mHeight);
    }
    if (mWidgets.empty()) {
        if ((inForce & WidgetFlags::Draw) != 0) {
            Draw(g);
        }
        RestoreFlags(flags, saved);
        return;
    }
    if ((inForce & WidgetFlags::Draw) != 0) {
        g->PushState();
        Draw(g);
        g->PopState();
    }
    for (Widget* child : mWidgets) {
        if (!child->mVisible) {
            continue;
        }
        if (manager != nullptr && child == manager->mBaseModalWidget) {
            flags.mIsOver = true;
        }
        Graphics childG(*g);
        childG.Translate(child->mX, child->mY);
        child->DrawAll(flags, &childG);
        child->mDirty = false;
    }
    RestoreFlags(flags, saved);
}

void WidgetContainer::SystemColorsChangedAll()
{
    SystemColorsChanged();
    for (Widget* child : mWidgets) {
        child->SystemColorsChangedAll();
    }
}

} // namespace Pyxo
