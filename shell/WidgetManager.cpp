/*
 * Routes the platform's pointer, keyboard and focus events into the widget tree, keeps the modal
 * stack, drives the update passes and repaints only the changed parts of the screen. A pointer
 * event finds its target through FindWidgetIn, which applies each node's flags modifier and, under
 * mBaseModalWidget, the below-modal modifier. The handlers track three widgets: the hovered one
 * (mOverWidget), the one holding pressed buttons (mLastDownWidget) and the focused one; each
 * handler wakes the parked subtrees around a widget before calling into it. UpdateFrame first runs
 * changes queued by other threads, then counts the frame and walks the tree; QuietUpdateFrames and
 * SkipUpdateFrames let a still screen pass frames unrun. DrawScreen has FindDamage compare each
 * node's drawn area and picture with the last frame, then DrawRegions draws the damaged regions
 * bottom to top, with the application's overlay and the deferred widget overlays on top.
 */
#include "shell/WidgetManager.h"

#include "graphics/D3DInterface.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "graphics/Graphics.h"
#include "platform/window/VirtualKeys.h"
#include "shell/DamageRegion.h"
#include "shell/PyxoAppBase.h"
#include "shell/Widget.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Pyxo {

namespace {

// The button bit and the last-down-button id of an encoded click count.
int ButtonBit(int clickCount)
{
    // A click count of 3 encodes the middle button, a negative one the right button, any other the
    // left; for example, -2 (a right double click) gives kRightButtonBit.
    if (clickCount == 3) {
        return WidgetManager::kMiddleButtonBit;
    }
    return clickCount < 0 ? WidgetManager::kRightButtonBit : WidgetManager::kLeftButtonBit;
}

// Same encoding, as the id kept in mLastDownButtonId: 2 for the middle button, -1 for the right
// and 1 for the left.
int ButtonId(int clickCount)
{
    if (clickCount == 3) {
        return 2;
    }
    return clickCount < 0 ? -1 : 1;
}

// Turns every empty rectangle into a default Rect, so that two empty areas with different origins
// compare equal in CollectDamage's test of a child's area against its mDrawnArea.
Rect NonEmpty(const Rect& rect)
{
    return IsEmptyRect(rect) ? Rect() : rect;
}

// Clears the manager pointer of every node below the given one, depth first; parent links are left
// alone.
void Detach(WidgetContainer& node)
{
    for (Widget* child : node.mWidgets) {
        child->mWidgetManager = nullptr;
        Detach(*child);
    }
}

} // namespace

WidgetManager::WidgetManager(PyxoAppBase* app) : mApp(app)
{
    // The manager is the root of its own tree, so its own mWidgetManager points to itself, as
    // every managed node's does.
    mWidgetManager = this;
}

WidgetManager::~WidgetManager()
{
    // The widgets outlive the manager (the application deletes its dialogs afterwards): they must not reach it.
    WakeAllParked();
    // Detach clears the manager pointer of every descendant, but only the top-level children's
    // parent links are cut below; deeper nodes keep their widget parents.
    Detach(*this);
    for (Widget* child : mWidgets) {
        child->mParent = nullptr;
    }
    mWidgets.clear();
}

// Runs on any thread; the lock guards only the vector, and the change runs later on the main
// thread.
void WidgetManager::QueueChange(std::function<void()> change)
{
    const std::lock_guard<std::mutex> lock(mQueuedChangesLock);
    mQueuedChanges.push_back(std::move(change));
}

// The changes are swapped out under the lock and run after it is released. A running change may
// therefore queue another change without deadlock, and that change waits for the next call.
void WidgetManager::ApplyQueuedChanges()
{
    std::vector<std::function<void()>> changes;
    {
        const std::lock_guard<std::mutex> lock(mQueuedChangesLock);
        changes.swap(mQueuedChanges);
    }
    for (const std::function<void()>& change : changes) {
        change();
    }
}

// Drops every reference the manager holds to the widget, sending the leave, the mouse-ups and the
// focus loss it would otherwise never get. Each pointer is cleared before its handler runs, so a
// handler that calls back into the manager already finds the widget released.
void WidgetManager::DisableWidget(Widget* widget)
{
    if (widget == nullptr) {
        return;
    }
    if (widget == mOverWidget) {
        mOverWidget = nullptr;
        LeaveWidget(widget);
    }
    if (widget == mLastDownWidget) {
        mLastDownWidget = nullptr;
        // Read before it is zeroed, so that SendMouseUps sends one up for each button still held.
        const int buttons = mDownButtons;
        mDownButtons = 0;
        SendMouseUps(widget, buttons);
    }
    if (widget == mFocusWidget) {
        mFocusWidget = nullptr;
        widget->LostFocus();
    }
    if (widget == mBaseModalWidget) {
        mBaseModalWidget = nullptr;
    }
}

void WidgetManager::SetFocus(Widget* widget)
{
    // Focusing the focused widget again sends neither LostFocus nor GotFocus.
    if (widget == mFocusWidget) {
        return;
    }
    Widget* old = mFocusWidget;
    // Focus is an input of both widgets' updates, so their parked subtrees are woken before it
    // changes.
    WakeParkedAround(old);
    WakeParkedAround(widget);
    // Cleared before LostFocus runs, so the old widget's handler sees no focus widget.
    mFocusWidget = nullptr;
    if (old != nullptr) {
        old->LostFocus();
    }
    // A widget outside this manager's tree is refused, and the focus stays null. While the
    // application lacks focus, GotFocus is held back until AppGotFocus sends it.
    if (widget != nullptr && widget->mWidgetManager == this) {
        mFocusWidget = widget;
        if (mHasFocus) {
            widget->GotFocus();
        }
    }
}

uint32_t WidgetManager::GetWidgetFlags() const
{
    // While the application lacks focus, mLostFocusFlagsMod changes the flags that every traversal
    // and hit test starts from.
    return mHasFocus ? mWidgetFlags : mLostFocusFlagsMod.Apply(mWidgetFlags);
}

// Hit-tests topmost first by walking the children from the end of the list. A child's subtree is
// searched before the child itself, so a nested widget wins over its parent, and the coordinates
// are made local at each level. An invisible child, or one without AllowMouse, is skipped together
// with its subtree. The local point of the hit goes to widgetX and widgetY when they are non-null.
Widget* WidgetManager::FindWidgetIn(WidgetContainer* container, int x, int y, uint32_t flags, int* widgetX,
                                    int* widgetY)
{
    flags = container->mWidgetFlagsMod.Apply(flags);
    bool belowModal = false;
    for (auto it = container->mWidgets.rbegin(); it != container->mWidgets.rend(); ++it) {
        Widget* child = *it;
        uint32_t childFlags = child->mWidgetFlagsMod.Apply(flags);
        // belowModal is set only after the base modal widget has been tested. The modal widget
        // therefore keeps the plain flags, while every later child in this reverse walk, together
        // with its subtree through the recursion, gets the below-modal modifier.
        if (belowModal) {
            childFlags = mBelowModalFlagsMod.Apply(childFlags);
        }
        if ((childFlags & WidgetFlags::AllowMouse) != 0 && child->mVisible) {
            const int localX = x - child->mX;
            const int localY = y - child->mY;
            if (Widget* found = FindWidgetIn(child, localX, localY, childFlags, widgetX, widgetY)) {
                return found;
            }
            // The inset rectangle is in the parent's coordinates and half-open: a rectangle at x
            // 10 with width 20 takes x from 10 to 29. IsPointVisible then gets the child's last
            // say, in its own coordinates.
            const Rect hit = child->GetInsetRect();
            if (child->mMouseVisible && x >= hit.mX && x < hit.mX + hit.mWidth && y >= hit.mY &&
                y < hit.mY + hit.mHeight && child->IsPointVisible(localX, localY)) {
                if (widgetX != nullptr) {
                    *widgetX = localX;
                }
                if (widgetY != nullptr) {
                    *widgetY = localY;
                }
                return child;
            }
        }
        // Children earlier in the list lie below the base modal widget.
        if (child == mBaseModalWidget) {
            belowModal = true;
        }
    }
    return nullptr;
}

Widget* WidgetManager::FindAnyWidgetAt(int x, int y, int* widgetX, int* widgetY)
{
    return FindWidgetIn(this, x, y, GetWidgetFlags(), widgetX, widgetY);
}

Widget* WidgetManager::FindWidgetAt(int x, int y, int* widgetX, int* widgetY)
{
    // A disabled widget still takes the hit, so the point does not fall through to what lies
    // beneath it; the caller simply gets null.
    Widget* widget = FindAnyWidgetAt(x, y, widgetX, widgetY);
    return widget != nullptr && widget->mDisabled ? nullptr : widget;
}

void WidgetManager::SetPointerMapping(const Rect& destRect, const Rect& sourceRect)
{
    mMouseDestRect = destRect;
    mMouseSourceRect = sourceRect;
    // The plane has the destination rectangle's size plus an equal margin on each side: a
    // destination at (10, 5) sized 800x600 gives a manager of 820x610.
    mWidth = destRect.mWidth + 2 * destRect.mX;
    mHeight = destRect.mHeight + 2 * destRect.mY;
}

void WidgetManager::MapPointerToScreen(int& x, int& y) const
{
    // An empty source area has no mapping; the point stays as it is.
    if (mMouseSourceRect.mWidth != 0) {
        // Scales from the source area to the destination area in 64-bit arithmetic, so a large
        // coordinate times a large width cannot overflow int. Example: source (0,0,400,300),
        // destination (10,5,800,600), x 100 gives 100*800/400+10 = 210.
        x = static_cast<int>(int64_t(x - mMouseSourceRect.mX) * mMouseDestRect.mWidth / mMouseSourceRect.mWidth +
                             mMouseDestRect.mX);
    }
    if (mMouseSourceRect.mHeight != 0) {
        y = static_cast<int>(int64_t(y - mMouseSourceRect.mY) * mMouseDestRect.mHeight / mMouseSourceRect.mHeight +
                             mMouseDestRect.mY);
    }
}

void WidgetManager::LeaveWidget(Widget* widget)
{
    // The subtree is woken and mIsOver cleared before MouseLeave, so the handler already sees the
    // widget as left. The finger cursor is switched only for widgets that set mDoFinger.
    WakeParkedAround(widget);
    widget->mIsOver = false;
    widget->MouseLeave();
    if (widget->mDoFinger) {
        widget->ShowFinger(false);
    }
}

void WidgetManager::EnterWidget(Widget* widget)
{
    WakeParkedAround(widget);
    widget->mIsOver = true;
    widget->MouseEnter();
    if (widget->mDoFinger) {
        widget->ShowFinger(true);
    }
}

void WidgetManager::SendMouseUps(Widget* widget, int buttons)
{
    // Maps each held-button bit to the encoded click count that MouseUpClicks takes: 1 for left,
    // -1 for right, 3 for middle.
    static constexpr struct {
        int mBit;
        int mClickCount;
    } kUps[] = {{kLeftButtonBit, 1}, {kRightButtonBit, -1}, {kMiddleButtonBit, 3}};
    // The ups are sent at the last known pointer position, made local to the widget, since no new
    // event position exists.
    const Point origin = widget->GetAbsPos();
    for (const auto& up : kUps) {
        if ((buttons & up.mBit) != 0) {
            WakeParkedAround(widget);
            widget->mIsDown = false;
            widget->MouseUpClicks(mLastMouseX - origin.mX, mLastMouseY - origin.mY, up.mClickCount);
        }
    }
}

void WidgetManager::TrackPointer(int x, int y)
{
    // Compared before the position is stored. An unmoved pointer over the same widget sends no
    // MouseMove, as happens when RecheckPointer finds nothing changed.
    const bool moved = x != mLastMouseX || y != mLastMouseY;
    mLastMouseX = x;
    mLastMouseY = y;
    int widgetX = 0;
    int widgetY = 0;
    Widget* widget = FindWidgetAt(x, y, &widgetX, &widgetY);
    if (widget == mOverWidget) {
        if (moved && widget != nullptr) {
            WakeParkedAround(widget);
            widget->MouseMove(widgetX, widgetY);
        }
        return;
    }
    if (Widget* old = mOverWidget) {
        // Cleared before the leave handler runs, so that a handler which re-enters the tracking
        // does not leave the widget twice.
        mOverWidget = nullptr;
        LeaveWidget(old);
    }
    mOverWidget = widget;
    if (widget != nullptr) {
        EnterWidget(widget);
        // The enter handler may have taken the widget out of the tree.
        if (widget == mOverWidget) {
            WakeParkedAround(widget);
            widget->MouseMove(widgetX, widgetY);
        }
    }
}

// Re-checks the hover at the last position after the tree changed, without new input; with no
// button held this happens only while the pointer is inside. While a widget holds the mouse, the
// hover can only end here: the held widget is left when the point no longer hits it, and MouseDrag
// enters it again.
void WidgetManager::RecheckPointer()
{
    if (mLastDownWidget == nullptr) {
        if (mMouseIn) {
            TrackPointer(mLastMouseX, mLastMouseY);
        }
        return;
    }
    if (mOverWidget != nullptr && FindWidgetAt(mLastMouseX, mLastMouseY, nullptr, nullptr) != mLastDownWidget) {
        Widget* old = mOverWidget;
        mOverWidget = nullptr;
        LeaveWidget(old);
    }
}

bool WidgetManager::MouseMove(int x, int y)
{
    RecordInput();
    // With buttons held a move is a drag, so the hover stays tied to the widget that holds the
    // mouse.
    if (mDownButtons == 0) {
        mMouseIn = true;
        TrackPointer(x, y);
    } else {
        MouseDrag(x, y);
    }
    return true;
}

bool WidgetManager::MouseDown(int x, int y, int clickCount)
{
    RecordInput();
    const int bit = ButtonBit(clickCount);
    // mActualDownButtons follows the buttons physically down. mDownButtons follows the ones held
    // against mLastDownWidget, which ReleaseCapture and SetBaseModal can drop.
    mActualDownButtons |= bit;
    // Tracked first, so that the hovered widget gets its enter before the press.
    TrackPointer(x, y);

    // A press outside the popup removes it before the hit test, so the press reaches whatever lay
    // beneath.
    if (mPopupCommandWidget != nullptr && !mPopupCommandWidget->Contains(x, y)) {
        Widget* popup = mPopupCommandWidget;
        RemoveWidget(popup);
        mPopupCommandWidget = nullptr;
    }

    int widgetX = x;
    int widgetY = y;
    Widget* widget = FindWidgetAt(x, y, &widgetX, &widgetY);
    if (mLastDownWidget != nullptr) {
        // A further press goes to the widget that holds the mouse, in that widget's own coordinates.
        widget = mLastDownWidget;
        const Point origin = widget->GetAbsPos();
        widgetX = x - origin.mX;
        widgetY = y - origin.mY;
    }
    mDownButtons |= bit;
    mLastDownButtonId = ButtonId(clickCount);
    mLastDownWidget = widget;
    if (widget != nullptr) {
        // Focus moves before MouseDownClicks, so the press handler already runs focused.
        if (widget->WantsFocus()) {
            SetFocus(widget);
        }
        WakeParkedAround(widget);
        widget->mIsDown = true;
        widget->MouseDownClicks(widgetX, widgetY, clickCount);
    }
    return true;
}

bool WidgetManager::MouseUp(int x, int y, int clickCount)
{
    RecordInput();
    const int bit = ButtonBit(clickCount);
    mActualDownButtons &= ~bit;
    // A release that no widget holds (a button dropped by ReleaseCapture, or pressed before the
    // manager saw it) only clears its bit. The capture lasts until the last held button goes up:
    // press left, press right, release left, and the widget still holds the mouse.
    if (mLastDownWidget != nullptr && (mDownButtons & bit) != 0) {
        Widget* widget = mLastDownWidget;
        mDownButtons &= ~bit;
        if (mDownButtons == 0) {
            mLastDownWidget = nullptr;
        }
        WakeParkedAround(widget);
        widget->mIsDown = false;
        // Its own coordinates: the position of a nested widget is relative to its parent.
        const Point origin = widget->GetAbsPos();
        widget->MouseUpClicks(x - origin.mX, y - origin.mY, clickCount);
    } else {
        mDownButtons &= ~bit;
    }
    // The hover is tracked again after the up, so a widget released away from the pointer loses
    // the hover to the one now under it.
    TrackPointer(x, y);
    return true;
}

bool WidgetManager::MouseDrag(int x, int y)
{
    RecordInput();
    mMouseIn = true;
    mLastMouseX = x;
    mLastMouseY = y;
    // During a drag the hover can only name the held widget; any other hovered widget is left at
    // once.
    if (mOverWidget != nullptr && mOverWidget != mLastDownWidget) {
        Widget* old = mOverWidget;
        mOverWidget = nullptr;
        LeaveWidget(old);
    }
    Widget* down = mLastDownWidget;
    if (down == nullptr) {
        return true;
    }
    const Point origin = down->GetAbsPos();
    WakeParkedAround(down);
    down->MouseDrag(x - origin.mX, y - origin.mY);
    if (down != mLastDownWidget) {
        return true; // the handler took the widget out of the tree
    }
    // The held widget regains the hover when the pointer comes back over it, and loses it when the
    // pointer moves off.
    Widget* under = FindWidgetAt(x, y, nullptr, nullptr);
    if (under == down && mOverWidget == nullptr) {
        mOverWidget = down;
        EnterWidget(down);
    } else if (under != down && mOverWidget != nullptr) {
        Widget* old = mOverWidget;
        mOverWidget = nullptr;
        LeaveWidget(old);
    }
    return true;
}

bool WidgetManager::MouseExit(int /*x*/, int /*y*/)
{
    RecordInput();
    mMouseIn = false;
    if (Widget* old = mOverWidget) {
        mOverWidget = nullptr;
        LeaveWidget(old);
    }
    return true;
}

void WidgetManager::MouseWheel(int delta)
{
    RecordInput();
    // The wheel goes to the focus widget, not to the widget under the pointer.
    if (mFocusWidget != nullptr) {
        WakeParkedAround(mFocusWidget);
        mFocusWidget->MouseWheel(delta);
    }
}

bool WidgetManager::KeyChar(wchar_t character)
{
    RecordInput();
    // The Control state comes from mKeyDown, which KeyDown and KeyUp keep.
    if (character == static_cast<wchar_t>(Platform::VK_TAB) && mKeyDown[Platform::VK_CONTROL]) {
        if (mDefaultTab != nullptr) {
            WakeParkedAround(mDefaultTab);
            mDefaultTab->KeyChar(character);
        }
        return true;
    }
    if (mFocusWidget != nullptr) {
        WakeParkedAround(mFocusWidget);
        mFocusWidget->KeyChar(character);
    }
    return true;
}

bool WidgetManager::KeyDown(int key)
{
    RecordInput();
    // Keys outside the table still reach the focus widget; only their down state is not kept.
    if (key >= 0 && key < kNumKeys) {
        mKeyDown[static_cast<size_t>(key)] = true;
    }
    if (mFocusWidget != nullptr) {
        WakeParkedAround(mFocusWidget);
        mFocusWidget->KeyDown(key);
    }
    return true;
}

bool WidgetManager::KeyUp(int key)
{
    RecordInput();
    if (key >= 0 && key < kNumKeys) {
        mKeyDown[static_cast<size_t>(key)] = false;
    }
    // Ctrl+Tab went to the default tab widget as a character; its release goes nowhere.
    if (key == static_cast<int>(Platform::VK_TAB) && mKeyDown[Platform::VK_CONTROL]) {
        return true;
    }
    if (mFocusWidget != nullptr) {
        WakeParkedAround(mFocusWidget);
        mFocusWidget->KeyUp(key);
    }
    return true;
}

void WidgetManager::AppGotFocus()
{
    // Repeated calls send GotFocus once.
    if (mHasFocus) {
        return;
    }
    mHasFocus = true;
    if (mFocusWidget != nullptr) {
        mFocusWidget->GotFocus();
    }
}

void WidgetManager::AppLostFocus()
{
    if (!mHasFocus) {
        return;
    }
    // Only mActualDownButtons is cleared: a widget that holds the mouse keeps it until the ups
    // arrive or ReleaseCapture runs.
    mActualDownButtons = 0;
    // The window will not see these keys go up.
    for (int key = 0; key < kNumKeys; ++key) {
        if (mKeyDown[static_cast<size_t>(key)]) {
            // The key-ups reach the focus widget before its LostFocus, while mHasFocus is still
            // set.
            KeyUp(key);
        }
    }
    mHasFocus = false;
    if (mFocusWidget != nullptr) {
        mFocusWidget->LostFocus();
    }
}

void WidgetManager::ReleaseCapture()
{
    // Acts as if every held button were released over the holding widget.
    if (mLastDownWidget == nullptr || mDownButtons == 0) {
        return;
    }
    Widget* widget = mLastDownWidget;
    const int buttons = mDownButtons;
    mDownButtons = 0;
    mLastDownWidget = nullptr;
    SendMouseUps(widget, buttons);
}

void WidgetManager::SetBaseModal(Widget* widget, const FlagsMod& belowFlagsMod)
{
    // Only when the below-modal modifier removes AllowMouse do the hover and the capture under the
    // new modal widget end, and only when it removes AllowFocus does focus under it end. IsBelow
    // decides by the tree's walk order.
    mBaseModalWidget = widget;
    mBelowModalFlagsMod = belowFlagsMod;
    if ((belowFlagsMod.mRemoveFlags & WidgetFlags::AllowMouse) != 0) {
        if (mOverWidget != nullptr && IsBelow(mOverWidget, widget)) {
            Widget* old = mOverWidget;
            mOverWidget = nullptr;
            LeaveWidget(old);
        }
        if (mLastDownWidget != nullptr && IsBelow(mLastDownWidget, widget)) {
            Widget* down = mLastDownWidget;
            const int buttons = mDownButtons;
            mLastDownWidget = nullptr;
            mDownButtons = 0;
            SendMouseUps(down, buttons);
        }
    }
    if ((belowFlagsMod.mRemoveFlags & WidgetFlags::AllowFocus) != 0 && mFocusWidget != nullptr &&
        IsBelow(mFocusWidget, widget)) {
        Widget* old = mFocusWidget;
        mFocusWidget = nullptr;
        old->LostFocus();
    }
}

void WidgetManager::PushModal(Widget* widget, const FlagsMod& belowFlagsMod)
{
    // The record keeps the modal widget, the focus and the modifier in force before the push, so
    // that PopModal can restore them. The focus is left as it is here unless SetBaseModal drops
    // it.
    mPreModalInfoList.push_back(PreModalInfo{widget, mBaseModalWidget, mFocusWidget, mBelowModalFlagsMod});
    SetBaseModal(widget, belowFlagsMod);
}

void WidgetManager::PushModal(Widget* widget)
{
    PushModal(widget, mDefaultBelowModalFlagsMod);
}

void WidgetManager::PopModal(Widget* widget)
{
    // Nothing is popped unless the newest record belongs to this widget. Example: push A, then B;
    // PopModal(A) does nothing, and PopModal(B) restores A. If DisableWidget had cleared A's modal
    // before B was pushed, B's record holds a null previous widget, and popping B also pops A's
    // record.
    bool first = true;
    while (!mPreModalInfoList.empty()) {
        const auto newest = std::prev(mPreModalInfoList.end());
        if (first && newest->mBaseModalWidget != widget) {
            return;
        }
        first = false;
        const PreModalInfo info = *newest;
        SetBaseModal(info.mPrevBaseModalWidget, info.mPrevBelowModalFlagsMod);
        // Focus is restored only where none is set now, so a widget focused during the modal keeps
        // it.
        if (mFocusWidget == nullptr && info.mPrevFocusWidget != nullptr) {
            mFocusWidget = info.mPrevFocusWidget;
            mFocusWidget->GotFocus();
        }
        mPreModalInfoList.erase(newest);
        // A pop that uncovers no modal widget also discards the record beneath it.
        if (info.mPrevBaseModalWidget != nullptr || mPreModalInfoList.empty()) {
            return;
        }
    }
}

void WidgetManager::FillModalFlags(ModalFlags& flags) const
{
    // With no modal widget everything is over it from the start; otherwise a traversal sets
    // mIsOver once it reaches the modal widget, as DrawRegions does.
    flags.mIsOver = mBaseModalWidget == nullptr;
    flags.mOverFlags = GetWidgetFlags();
    flags.mUnderFlags = mBelowModalFlagsMod.Apply(flags.mOverFlags);
}

void WidgetManager::UpdateFrame()
{
    // Queued changes run first, so the walk sees the tree they leave. The count is raised before
    // the walk, so each node's mLastWMUpdateCount can be compared with it.
    ApplyQueuedChanges();
    ModalFlags flags;
    FillModalFlags(flags);
    ++mUpdateCnt;
    mLastWMUpdateCount = mUpdateCnt;
    UpdateAll(flags);
}

uint32_t WidgetManager::QuietUpdateFrames()
{
    {
        const std::lock_guard<std::mutex> lock(mQueuedChangesLock);
        // Any queued change makes the next frame due (0), since only UpdateFrame applies them.
        if (!mQueuedChanges.empty()) {
            return 0;
        }
    }
    ModalFlags flags;
    FillModalFlags(flags);
    return QuietUpdatesAll(flags);
}

void WidgetManager::WakeAllParked()
{
    // Wakes from the back of the list until no subtree is parked.
    while (!mParkedNodes.empty()) {
        mParkedNodes.back()->Unpark();
    }
}

void WidgetManager::SkipUpdateFrames(uint32_t count)
{
    if (count == 0) {
        return;
    }
    // The skip below counts every node itself.
    WakeAllParked();
    ModalFlags flags;
    FillModalFlags(flags);
    // The count jumps by count at once, matching what that many UpdateFrame calls would have left.
    // Queued changes are not run here; QuietUpdateFrames answers 0 while any is queued.
    mUpdateCnt += static_cast<int>(count);
    mLastWMUpdateCount = mUpdateCnt;
    SkipUpdatesAll(flags, count);
}

// The fractional pass takes the same flags but does not advance the update count.
void WidgetManager::UpdateFrameFraction(float fraction)
{
    ModalFlags flags;
    FillModalFlags(flags);
    UpdateFractionAll(flags, fraction);
}

// Finds the topmost visible top-level widget that is opaque (no alpha, no transparencies) and
// contains both the first and the last pixel of the screen area. Everything earlier in the list
// lies beneath it and need not be drawn.
const Widget* WidgetManager::OpaqueScreenCover() const
{
    if (mImage == nullptr) {
        return nullptr;
    }
    // The part of the widgets' plane that lands on the screen image.
    const Rect screen(mMouseDestRect.mX, mMouseDestRect.mY, mImage->GetWidth(), mImage->GetHeight());
    if (screen.mWidth <= 0 || screen.mHeight <= 0) {
        return nullptr;
    }
    for (auto it = mWidgets.rbegin(); it != mWidgets.rend(); ++it) {
        const Widget* child = *it;
        if (child->mVisible && !child->mHasAlpha && !child->mHasTransparencies &&
            child->Contains(screen.mX, screen.mY) &&
            child->Contains(screen.mX + screen.mWidth - 1, screen.mY + screen.mHeight - 1)) {
            return child;
        }
    }
    return nullptr;
}

Rect WidgetManager::ScreenArea() const
{
    // The part of the widgets' plane that lands on the screen image.
    if (mImage == nullptr) {
        return Rect();
    }
    return NonEmpty(Rect(mMouseDestRect.mX, mMouseDestRect.mY, mImage->GetWidth(), mImage->GetHeight()));
}

D3DInterface* WidgetManager::RegionCutter() const
{
    // Gives the device only when the screen image is 3-D and the device says it draws regions;
    // null makes the callers cut by the context or by separate passes.
    if (mRegionCutter == nullptr || !DDImage::Check3D(mImage))
        return nullptr;
    return mRegionCutter->DrawsRegions() ? mRegionCutter : nullptr;
}

void WidgetManager::AddDamage(const Rect& area)
{
    // Damage added between frames is held here, and FindDamage starts the next frame's damage from
    // it.
    mPendingDamage.Add(area);
}

// Walks the children bottom to top in the manager's coordinates. It clears their marks and
// records, in each child's mDrawnArea, where the subtree may draw this frame. A shown child
// damages its old and new areas when they differ, and otherwise its changed parts when its picture
// changed. A hidden child gets PictureHidden and damages its old area. Only the top level is
// covered, since the recursion passes no cover.
void WidgetManager::CollectDamage(WidgetContainer& node, const Point& origin, const Rect& clipIn, bool shown,
                                  const SubtreeFlags& flags, const Widget* cover)
{
    // Children before the cover in the list lie beneath it, so covered holds until the walk meets
    // the cover.
    bool covered = shown && cover != nullptr;
    const uint64_t stamp = StructureStamp();
    for (Widget* child : node.mWidgets) {
        if (child == cover) {
            covered = false;
        }
        // What lies under an opaque cover of the screen is not drawn: it counts as hidden.
        const bool childShown = shown && child->mVisible && !covered;
        if (!childShown && child->mHiddenSettledAt == stamp) {
            // Walked hidden before, and no node has come or gone since: nothing in it drew or holds a picture.
            continue;
        }
        const SubtreeFlags childFlags{child->mWidgetFlagsMod.Apply(flags.mOver),
                                      child->mWidgetFlagsMod.Apply(flags.mUnder)};
        const Rect bounds(origin.mX + child->mX, origin.mY + child->mY, child->mWidth, child->mHeight);
        // The draw pass may reach the child under either the over or the under flags, so clipping
        // counts only when Clip is set in both.
        const bool clips = child->mClip && (childFlags.mOver & childFlags.mUnder & WidgetFlags::Clip) != 0;
        Rect area;      // where the subtree may draw
        Rect childClip; // where its children may draw
        if (!childShown) {
            child->PictureHidden();
        } else {
            // Example: clipIn (0,0,800,600) and a clipping child at (700,500) sized 200x200 give
            // the area (700,500,100,100). UnclippedArea comes in image coordinates, so it is moved
            // by the destination origin into the plane and cut to the screen.
            area = clips ? NonEmpty(clipIn.Intersection(bounds)) : clipIn;
            if (const Rect beyond = child->UnclippedArea(); !IsEmptyRect(beyond)) {
                area = BoundingBox(area, NonEmpty(Rect(beyond.mX + mMouseDestRect.mX, beyond.mY + mMouseDestRect.mY,
                                                       beyond.mWidth, beyond.mHeight)
                                                      .Intersection(ScreenArea())));
            }
            childClip = clips ? NonEmpty(clipIn.Intersection(bounds)) : clipIn;
            const bool changed = child->PictureChanged();
            // The marks are cleared once asked, as PictureChanged's contract says.
            child->mMarkedAll = false;
            child->mDirty = false;
            // A moved, resized or newly shown or hidden area damages both its old and its new
            // place; the changed parts are then not needed.
            if (area != child->mDrawnArea) {
                mDamage.Add(child->mDrawnArea);
                mDamage.Add(area);
            } else if (changed) {
                mChangedAreas.clear();
                if (child->ChangedAreas(mChangedAreas)) {
                    for (const Rect& changedArea : mChangedAreas) {
                        // The changed parts come in the child's own coordinates: they are moved by
                        // its bounds' origin and cut to where it may draw.
                        mDamage.Add(Rect(changedArea.mX + bounds.mX, changedArea.mY + bounds.mY, changedArea.mWidth,
                                         changedArea.mHeight)
                                        .Intersection(area));
                    }
                } else {
                    mDamage.Add(area);
                }
            }
        }
        if (!childShown) {
            // What it drew is drawn over; a hidden widget stays marked until it is shown.
            mDamage.Add(child->mDrawnArea);
        }
        // Whole-only areas are gathered only from shown children that may draw somewhere.
        if (childShown && !IsEmptyRect(area)) {
            if (child->DrawsWholeOnly()) {
                mWholeOnlyAreas.push_back(area);
            }
            mChangedAreas.clear();
            child->WholeOnlyAreas(mChangedAreas);
            for (const Rect& part : mChangedAreas) {
                mWholeOnlyAreas.push_back(NonEmpty(
                    Rect(part.mX + bounds.mX, part.mY + bounds.mY, part.mWidth, part.mHeight).Intersection(area)));
            }
        }
        // A hidden child's area is empty, so once shown again it differs and damages its new
        // place.
        child->mDrawnArea = area;
        CollectDamage(*child, Point(bounds.mX, bounds.mY), childClip, childShown, childFlags, nullptr);
        // The settled stamp is kept only when the stamp did not move during this child's walk,
        // since PictureHidden or the recursion may change the tree; a shown child resets it to 0.
        child->mHiddenSettledAt = !childShown && stamp == StructureStamp() ? stamp : 0;
    }
}

void WidgetManager::FindDamage(bool is3D, D3DInterface* cutter)
{
    // Starts from the damage added between frames, which is used up here.
    mDamage = mPendingDamage;
    mPendingDamage.Clear();
    const Rect screen = ScreenArea();
    mWholeOnlyAreas.clear();
    ModalFlags flags;
    FillModalFlags(flags);
    CollectDamage(*this, Point(0, 0), screen, true, SubtreeFlags{flags.mOverFlags, flags.mUnderFlags},
                  OpaqueScreenCover());
    // A modal widget pushed or popped changes the flags the draw pass applies.
    bool all = mMarkedAll || mFrameDrawing == FrameDrawing::Full;
    mMarkedAll = false;
    // mLastDrawnFlags holds the over and under flags last drawn with.
    if (flags.mOverFlags != mLastDrawnFlags[0] || flags.mUnderFlags != mLastDrawnFlags[1] ||
        mBaseModalWidget != mLastDrawnBaseModal) {
        mLastDrawnFlags[0] = flags.mOverFlags;
        mLastDrawnFlags[1] = flags.mUnderFlags;
        mLastDrawnBaseModal = mBaseModalWidget;
        all = true;
    }
    if (mApp != nullptr && mApp->OverlayChanged()) {
        // The overlay's old and new places; all of the screen where it cannot tell.
        Rect overlay;
        const bool known = mApp->OverlayArea(overlay);
        if (known && mOverlayAreaKnown) {
            mDamage.Add(mOverlayArea);
            mDamage.Add(overlay);
        } else {
            all = true;
        }
        mOverlayArea = overlay;
        mOverlayAreaKnown = known;
    }
    // The 3-D path cuts a picture that crosses its clip into a polygon whose corners sample the texture afresh, so
    // a region is cut by the device (its viewport), which leaves every picture as the whole frame's draw sends it.
    // Where the device cannot, any change draws the whole screen.
    const bool cutByDevice = cutter != nullptr;
    if (all || (is3D && !cutByDevice && !mDamage.IsEmpty())) {
        mDamage.Clear();
        mDamage.Add(screen);
    }
    mDamage.Clip(screen);
    // A region whose clip reaches into a picture drawn scaled or turned takes all of it; the device's cut changes
    // no picture.
    for (bool grown = !cutByDevice; grown;) {
        grown = false;
        for (const Rect& whole : mWholeOnlyAreas) {
            bool reached = false;
            bool holds = false;
            for (const Rect& region : mDamage.Rects()) {
                const Rect common = region.Intersection(whole);
                reached = reached || !IsEmptyRect(common);
                holds = holds || common == whole;
            }
            if (reached && !holds && !IsEmptyRect(whole)) {
                mDamage.AddWhole(whole);
                grown = true;
            }
        }
    }
}

const DamageRegion& WidgetManager::DrawScreen()
{
    // The search and the draw take one drawing path, asked once a frame.
    const bool is3D = mApp != nullptr && mApp->Is3DAccelerated();
    D3DInterface* cutter = is3D ? RegionCutter() : nullptr;
    FindDamage(is3D, cutter);
    // The manager's own mark is cleared with the frame.
    mDirty = false;
    mDrawn.Clear();
    if (mDamage.IsEmpty()) {
        // The screen already shows this frame.
        return mDrawn;
    }
    DrawRegions(mDamage.Rects(), is3D, cutter, true);
    // The regions are apart in the plane, and stay so moved by the mapping's origin and cut to the image.
    const Rect image = mImage != nullptr ? Rect(0, 0, mImage->GetWidth(), mImage->GetHeight()) : Rect();
    // mDrawn returns the drawn regions in the screen image's coordinates; it stays valid until the
    // next call and is empty when nothing changed.
    for (const Rect& region : mDamage.Rects()) {
        mDrawn.Add(Rect(region.mX - mMouseDestRect.mX, region.mY - mMouseDestRect.mY, region.mWidth, region.mHeight)
                       .Intersection(image));
    }
    return mDrawn;
}

bool WidgetManager::RedrawScreenInFull()
{
    // Draws the whole screen without the damage search: the node marks and drawn areas stay, and
    // no damage regions are handed to the graphics.
    const Rect screen = ScreenArea();
    if (IsEmptyRect(screen)) {
        return false;
    }
    const bool is3D = mApp != nullptr && mApp->Is3DAccelerated();
    return DrawRegions({screen}, is3D, is3D ? RegionCutter() : nullptr, false);
}

// Draws the regions, given in the plane's coordinates, into the screen image, locking the surface
// for the whole draw when it is a DDImage. It answers whether any top-level widget was drawn.
bool WidgetManager::DrawRegions(const std::vector<Rect>& regions, bool is3D, D3DInterface* cutter, bool foundDamage)
{
    Graphics g(mImage);
    DDImage* surface = dynamic_cast<DDImage*>(mImage);
    const bool locked = surface != nullptr && surface->LockSurface();
    const Widget* cover = OpaqueScreenCover();

    // Through 3-D the device cuts the regions: one pass draws them all, every call as the whole screen's draw
    // makes it, each sent to the regions it reaches.
    std::vector<Rect> inImage;
    for (const Rect& region : regions) {
        inImage.push_back(
            Rect(region.mX - mMouseDestRect.mX, region.mY - mMouseDestRect.mY, region.mWidth, region.mHeight)
                .Intersection(g.mClipRect));
    }
    // A single region that fills the image needs no cutting by the device.
    const bool whole = inImage.size() == 1 && inImage.front() == g.mClipRect;
    // BeginRegions may refuse, and the context or separate passes then take over.
    const bool cutByDevice = cutter != nullptr && !whole && cutter->BeginRegions(inImage);
    // Elsewhere the context cuts each draw call to every region in turn: one pass draws them all, and within each
    // region the calls come in the order its own pass would make them. The regions are apart, so no region's
    // pixels see another's calls.
    const bool cutByContext = !cutByDevice && regions.size() > 1;
    // The box around every region becomes the clip of the context's cut.
    Rect bounds;
    for (const Rect& region : inImage) {
        bounds = BoundingBox(bounds, region);
    }

    bool drewSomething = false;
    // One pass when the device or the context cuts, otherwise one per region; a single region
    // never takes the context's cut, so it still gets one pass.
    for (size_t pass = 0; pass < (cutByDevice || cutByContext ? 1 : regions.size()); ++pass) {
        // Each region is drawn as the whole screen would be, clipped to it: every widget that reaches into it,
        // bottom to top, then the overlay.
        Graphics regionG(g);
        if (cutByContext) {
            regionG.mClipRect = bounds;
            regionG.mRegions = &mPassRegions;
        } else if (!cutByDevice) {
            const Rect& region = regions[pass];
            regionG.ClipRect(region.mX - mMouseDestRect.mX, region.mY - mMouseDestRect.mY, region.mWidth,
                             region.mHeight);
        }
        // Compares plane rectangles: a top-level child's GetRect against the regions this pass
        // draws. A child that does not clip is drawn whatever it reaches.
        const auto reaches = [&](const Rect& area) {
            if (!cutByDevice && !cutByContext)
                return !IsEmptyRect(area.Intersection(regions[pass]));
            return std::any_of(regions.begin(), regions.end(),
                               [&](const Rect& region) { return !IsEmptyRect(area.Intersection(region)); });
        };
        mDrawingRegion = regionG.mClipRect;
        if (cutByDevice || cutByContext)
            mPassRegions = inImage;
        else
            mPassRegions.assign(1, regionG.mClipRect);
        if (foundDamage)
            regionG.mDamageRegions = &mPassRegions;
        mCurG = &regionG;
        // Deferred overlays are gathered anew for each pass and flushed at its end.
        mMinDeferredOverlayPriority = kNoOverlayPriority;
        mDeferredOverlayWidgets.clear();
        ModalFlags flags;
        FillModalFlags(flags);
        Graphics screen(regionG);
        // Widgets sit in the plane, whose destination origin lands on the image's corner.
        screen.Translate(-mMouseDestRect.mX, -mMouseDestRect.mY);
        screen.SetFastStretch(!is3D);
        screen.SetLinearBlend(is3D);
        bool covered = cover != nullptr;
        for (Widget* child : mWidgets) {
            // Set on reaching the modal widget, so it and everything above it draw with the over
            // flags.
            if (child == mBaseModalWidget) {
                flags.mIsOver = true;
            }
            if (child == cover) {
                covered = false;
            }
            if (!child->mVisible || covered || (child->mClip && !reaches(child->GetRect()))) {
                continue;
            }
            Graphics childG(screen);
            childG.Translate(child->mX, child->mY);
            child->DrawAll(flags, &childG);
            drewSomething = true;
        }
        if (mApp != nullptr) {
            mApp->DrawOverlay(&screen);
        }
        FlushOverlays(kNoOverlayPriority);
    }
    if (cutByDevice) {
        cutter->EndRegions();
    }
    if (locked) {
        surface->UnlockSurface();
    }
    mCurG = nullptr;
    mPassRegions.clear();
    return drewSomething;
}

// Draws the deferred overlays in ascending priority, until the next lowest pending priority
// reaches maxPriority. Example: pending 2, 5 and 9 with maxPriority 6 draws 2 and 5 and leaves 9.
// Drawn entries are nulled rather than erased, so the loop does not shift the list, which is
// cleared once nothing is pending.
void WidgetManager::FlushOverlays(int maxPriority)
{
    while (!mDeferredOverlayWidgets.empty()) {
        const int priority = mMinDeferredOverlayPriority;
        int nextLowest = kNoOverlayPriority;
        bool pending = false;
        for (std::pair<Widget*, int>& entry : mDeferredOverlayWidgets) {
            Widget* widget = entry.first;
            if (widget == nullptr) {
                continue;
            }
            if (entry.second == priority) {
                // Outside a draw (no mCurG) the entry is dropped without being drawn.
                if (mCurG != nullptr) {
                    Graphics overlayG(*mCurG);
                    overlayG.Translate(widget->mX - mMouseDestRect.mX, widget->mY - mMouseDestRect.mY);
                    overlayG.SetFastStretch(!overlayG.mLinearBlend);
                    widget->DrawOverlayPriority(&overlayG, priority);
                }
                entry.first = nullptr;
            } else {
                pending = true;
                if (entry.second < nextLowest) {
                    nextLowest = entry.second;
                }
            }
        }
        if (!pending) {
            mDeferredOverlayWidgets.clear();
            mMinDeferredOverlayPriority = kNoOverlayPriority;
            return;
        }
        // mMinDeferredOverlayPriority now names the lowest priority still pending, where the next
        // round starts.
        mMinDeferredOverlayPriority = nextLowest;
        if (nextLowest >= maxPriority) {
            return;
        }
    }
}

} // namespace Pyxo
