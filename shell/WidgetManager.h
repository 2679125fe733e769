#pragma once

#include "graphics/Rect.h"
#include "shell/DamageRegion.h"
#include "shell/WidgetContainer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <utility>
#include <vector>

namespace Pyxo {

class D3DInterface;
class Graphics;
class Image;
class PyxoAppBase;
class Widget;

/// The state saved by one PushModal, restored by the matching PopModal.
struct PreModalInfo {
    Widget* mBaseModalWidget = nullptr;     // the widget that was pushed
    Widget* mPrevBaseModalWidget = nullptr; // the base modal widget before the push
    Widget* mPrevFocusWidget = nullptr;     // the focus widget before the push
    FlagsMod mPrevBelowModalFlagsMod;       // the below-modal modifier before the push
};

/// Root of the widget tree and the only way input reaches widgets: finds the widget under the pointer, keeps the
/// mouse on the pressed widget until every button is up, sends enter and leave notices, keeps the key-down array,
/// routes keys to the focus widget, enforces modal widgets through a stack of saved states, and draws the dirty
/// top-level widgets. Created and deleted by the application; borrows every widget (its destructor only detaches
/// them). Its manager field points to itself; its rectangle is the logical screen. Main thread only
/// (Platform::IsMainThread), except QueueChange.
class WidgetManager : public WidgetContainer {
public:
    static constexpr int kNumKeys = 255;                  // key codes 0..254 are recorded
    static constexpr int kNoOverlayPriority = 0x7FFFFFFF; // lowest overlay priority when none is pending

    /// Mouse-button bits of mDownButtons and mActualDownButtons.
    static constexpr int kLeftButtonBit = 1;
    static constexpr int kRightButtonBit = 2;
    static constexpr int kMiddleButtonBit = 4;

    explicit WidgetManager(PyxoAppBase* app);
    ~WidgetManager() override; // frees the records and overlays; deletes no widget

    void DisableWidget(Widget* widget) override;
    void SetFocus(Widget* widget) override;

    /// The widget flags, with the lost-focus modifier applied while the window lacks the focus.
    [[nodiscard]] uint32_t GetWidgetFlags() const;
    /// Hit test from the top; the local coordinates are written only when a widget is found.
    Widget* FindAnyWidgetAt(int x, int y, int* widgetX, int* widgetY);
    /// FindAnyWidgetAt, but null when the widget found is disabled.
    Widget* FindWidgetAt(int x, int y, int* widgetX, int* widgetY);

    /// Size becomes dest width + 2 x dest x by dest height + 2 x dest y.
    void SetPointerMapping(const Rect& destRect, const Rect& sourceRect);
    /// Window coordinates to screen coordinates, integer division truncating toward zero.
    void MapPointerToScreen(int& x, int& y) const;

    // Input, from the application's queued messages. clickCount is encoded (DecodeClickCount, shell/Widget.h).
    bool MouseMove(int x, int y);
    bool MouseDown(int x, int y, int clickCount);
    bool MouseUp(int x, int y, int clickCount);
    bool MouseDrag(int x, int y);
    bool MouseExit(int x, int y);
    void MouseWheel(int delta);
    bool KeyChar(wchar_t character); // one UTF-16 unit
    bool KeyDown(int key);
    bool KeyUp(int key);
    void AppGotFocus();
    void AppLostFocus();
    /// Delivers the mouse-ups for the buttons held on the last down widget.
    void ReleaseCapture();

    void SetBaseModal(Widget* widget, const FlagsMod& belowFlagsMod);
    void PushModal(Widget* widget, const FlagsMod& belowFlagsMod);
    void PushModal(Widget* widget); // with mDefaultBelowModalFlagsMod
    /// Restores the state saved when the widget was pushed, only when it is the newest record.
    void PopModal(Widget* widget);

    /// How the frames are drawn. Changes draws only the damaged regions: the old and new areas of what changed
    /// (a widget's picture or place, shown or hidden, added or removed, a node marked dirty that does not describe
    /// its picture, MarkAllDirty, the application's overlay), clipped to the screen and merged into a few
    /// rectangles; each region is drawn as the whole screen would be, clipped to it (on the 3-D path the whole screen
    /// is drawn when anything changed). One pass over the tree draws all the regions: each draw call is cut to every
    /// region it reaches, by the context (Graphics::mRegions) or by the 3-D device. A frame in which nothing changed
    /// draws nothing. Full draws the whole screen every frame: a switch for tests, which compare the two.
    enum class FrameDrawing { Changes, Full };

    /// One fixed update of the tree. What it changed is found by the next DrawScreen, not reported here.
    void UpdateFrame();
    void UpdateFrameFraction(float fraction);
    /// How many coming UpdateFrame calls would only advance what SkipUpdateFrames makes up for (0: the next is due).
    [[nodiscard]] uint32_t QuietUpdateFrames();
    /// Leaves the tree where `count` quiet UpdateFrame calls would have left it.
    void SkipUpdateFrames(uint32_t count);
    /// Makes up every parked subtree and puts it back into the walk.
    void WakeAllParked();
    /// Draws the damaged regions of mImage (see FrameDrawing), then the application's overlay over them, and
    /// returns them in the screen image's coordinates: what the present sends to the window. Empty when nothing
    /// changed. Widgets under an opaque widget that covers the whole screen are not drawn. The region stays valid
    /// until the next DrawScreen.
    const DamageRegion& DrawScreen();
    /// Tests: the frame that DrawScreen just made, drawn again as FrameDrawing::Full would have drawn it.
    bool RedrawScreenInFull();
    /// Tests and benchmarks: what the last DrawScreen returned. The frame path takes it from DrawScreen.
    [[nodiscard]] const DamageRegion& LastDamage() const { return mDrawn; }
    /// The display's drawing of damaged regions through its 3-D device (borrowed; null for none), given by the
    /// application with the screen image whenever the display is set up. Used only while the screen image is that
    /// device's render target and the device draws regions (D3DInterface::DrawsRegions).
    void SetRegionCutter(D3DInterface* cutter) { mRegionCutter = cutter; }
    /// The part of the widgets' plane that lands on the screen image; empty without one.
    [[nodiscard]] Rect ScreenArea() const;
    /// An area of the widgets' plane to draw again with the next frame (what a widget taken out or reordered drew).
    void AddDamage(const Rect& area);
    /// The topmost visible widget that is opaque (neither alpha nor transparencies) and covers the whole screen.
    [[nodiscard]] const Widget* OpaqueScreenCover() const;
    void FlushOverlays(int maxPriority);
    /// Re-checks what lies under the pointer after the tree changed.
    void RecheckPointer();
    /// Moves the pointer to (x, y) and sends leave, enter and move notices.
    void TrackPointer(int x, int y);

    /// Any thread: a change of the tree to be made on the main thread at the start of the next UpdateFrame. The
    /// widgets it names must stay alive until then.
    void QueueChange(std::function<void()> change);
    /// Main thread: makes the queued changes in the order they were asked for.
    void ApplyQueuedChanges();

    Widget* mDefaultTab = nullptr; // borrowed; gets Tab typed with Ctrl held
    Graphics* mCurG = nullptr;     // the screen context while DrawScreen runs
    /// While mCurG is set: the region drawn, in the screen image's coordinates, nothing to be drawn past it; where
    /// one pass draws several regions, all of the image (the 3-D device cuts them, D3DInterface::BeginRegions) or
    /// their bounding box (mCurG's regions cut them).
    Rect mDrawingRegion;
    PyxoAppBase* mApp = nullptr;                                  // owner
    Image* mImage = nullptr;                                      // borrowed screen image, set by the application
    Widget* mPopupCommandWidget = nullptr;                        // removed by a press outside it
    std::vector<std::pair<Widget*, int>> mDeferredOverlayWidgets; // (widget, priority)
    int mMinDeferredOverlayPriority = kNoOverlayPriority;
    bool mHasFocus = true; // the application window has the input focus
    Widget* mFocusWidget = nullptr;
    Widget* mLastDownWidget = nullptr; // keeps the mouse until all buttons are up
    Widget* mOverWidget = nullptr;
    Widget* mBaseModalWidget = nullptr;
    FlagsMod mLostFocusFlagsMod;
    FlagsMod mBelowModalFlagsMod;
    FlagsMod mDefaultBelowModalFlagsMod{0, WidgetFlags::AllowMouse | WidgetFlags::AllowFocus};
    std::list<PreModalInfo> mPreModalInfoList; // newest last
    Rect mMouseDestRect;                       // where the screen lies inside the window
    Rect mMouseSourceRect;                     // the window area that maps onto it
    bool mMouseIn = false;
    int mLastMouseX = 0; // screen coordinates
    int mLastMouseY = 0;
    int mDownButtons = 0;       // buttons pressed on the last down widget
    int mActualDownButtons = 0; // buttons physically down
    int mLastInputUpdateCnt = 0;
    std::array<bool, kNumKeys> mKeyDown{};
    int mLastDownButtonId = 0; // -1 right, 1 left, 2 middle
    FrameDrawing mFrameDrawing = FrameDrawing::Changes;
    /// Hidden subtrees whose updates only count are left out of the update walk (see
    /// WidgetContainer::UpdatesOnlyCount); off, every node is walked on every update.
    bool mParkQuietSubtrees = true;
    std::vector<WidgetContainer*> mParkedNodes; // the tops of the parked subtrees
    uint32_t mWidgetFlags =
        WidgetFlags::Update | WidgetFlags::Draw | WidgetFlags::Clip | WidgetFlags::AllowMouse | WidgetFlags::AllowFocus;

private:
    /// The flags in force for a subtree, over and under the base modal widget.
    struct SubtreeFlags {
        uint32_t mOver = 0;
        uint32_t mUnder = 0;
    };

    void FillModalFlags(ModalFlags& flags) const;
    Widget* FindWidgetIn(WidgetContainer* container, int x, int y, uint32_t flags, int* widgetX, int* widgetY);
    void LeaveWidget(Widget* widget);
    void EnterWidget(Widget* widget);
    /// Mouse-ups at the last pointer position, in the widget's own coordinates, for each button bit given.
    void SendMouseUps(Widget* widget, int buttons);
    void RecordInput() { mLastInputUpdateCnt = mUpdateCnt; }
    /// Finds what changed since the last draw into mDamage, and keeps each node's drawn area current. `is3D` and
    /// `cutter` (RegionCutter on the 3-D path, else null) are the frame's drawing path, as DrawRegions takes it.
    void FindDamage(bool is3D, D3DInterface* cutter);
    /// The damage of the node's children: `origin` is the node's place in the widgets' plane, `clipIn` where its
    /// children can draw, `cover` the top-level opaque screen cover (below it nothing is drawn).
    void CollectDamage(WidgetContainer& node, const Point& origin, const Rect& clipIn, bool shown,
                       const SubtreeFlags& flags, const Widget* cover);
    /// Draws the regions and the overlay over each; true when any widget was drawn. With `foundDamage` they are
    /// what FindDamage just found, and each pass's context carries them (Graphics::mDamageRegions).
    bool DrawRegions(const std::vector<Rect>& regions, bool is3D, D3DInterface* cutter, bool foundDamage);
    /// The 3-D display's drawing when the screen image is drawn through a device that cuts damaged regions
    /// (D3DInterface::BeginRegions); null otherwise.
    [[nodiscard]] D3DInterface* RegionCutter() const;

    DamageRegion mDamage;                  // of the last draw, in the widgets' plane
    DamageRegion mDrawn;                   // the same in the screen image's coordinates, as DrawScreen returns it
    D3DInterface* mRegionCutter = nullptr; // borrowed from the display; see SetRegionCutter
    DamageRegion mPendingDamage;           // what widgets taken out or reordered drew, for the next draw
    std::vector<Rect> mChangedAreas;       // scratch of CollectDamage
    std::vector<Rect> mPassRegions;        // while DrawRegions runs: the regions of the current pass
    std::vector<Rect> mWholeOnlyAreas;     // of the shown nodes: see WidgetContainer::DrawsWholeOnly
    Rect mOverlayArea;                     // where the overlay drew last
    bool mOverlayAreaKnown = false;        // it told
    uint32_t mLastDrawnFlags[2] = {0, 0};  // the modal flags of the last draw (over, under)
    const Widget* mLastDrawnBaseModal = nullptr;

    std::mutex mQueuedChangesLock;
    std::vector<std::function<void()>> mQueuedChanges; // guarded by mQueuedChangesLock
};

} // namespace Pyxo
