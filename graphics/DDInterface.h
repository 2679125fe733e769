#pragma once

#include "graphics/NativeDisplay.h"
#include "graphics/Rect.h"
#include "platform/directdraw/DirectDraw.h"
#include "platform/directx/ComRef.h"
#include "platform/process/StandInLibrary.h"
#include "platform/window/WindowMessage.h"
#include "shell/CritSect.h"
#include "shell/DamageRegion.h"
#include "shell/Ratio.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace Platform {
class DirectDrawSurface;
struct SurfaceDesc;
} // namespace Platform

namespace Pyxo {

class D3DInterface;
class D3DTester;
class DDImage;
class Image;
class MemoryImage;
class PyxoAppBase;

/// 1 when the primary surface's masks order blue < green < red; the surface pixel loops read it.
extern std::atomic<bool> gDisplayRGBOrder;

/// The display back-end: owns the display's surfaces for the application window, presents an off-screen draw
/// surface of the logical screen size once per frame, draws the software cursor over the presented picture and
/// describes the display's pixel format. With 3-D on it hands the draw surface to the D3DInterface as render
/// target. Created once by the application; Init runs again on every change of screen mode.
/// Thread: main thread, except SetCursorPos, which the cursor thread calls. mCritSect guards every surface, the
/// image set, the cursor, the 3-D interface's set of textured images and the application's image sets.
class DDInterface : public NativeDisplay {
public:
    /// Results of Init, shown through ResultToString. RESULT_3D_FAIL (3-D set-up failed) has no name of its own.
    enum Result {
        RESULT_OK = 0,
        RESULT_FAIL = 1,
        RESULT_DD_CREATE_FAIL = 2,
        RESULT_SURFACE_FAIL = 3,
        RESULT_EXCLUSIVE_FAIL = 4,
        RESULT_DISPCHANGE_FAIL = 5,
        RESULT_INVALID_COLORDEPTH = 6,
        RESULT_3D_FAIL = 7,
    };

    explicit DDInterface(PyxoAppBase* app);
    ~DDInterface() override;

    /// Tears down and rebuilds every surface for the window; returns a Result.
    int Init(Platform::WindowHandle window, bool isWindowed);
    /// Presents the frame (or the rectangle); true when the last presenting call succeeded.
    bool Redraw(const Rect* rect = nullptr);
    /// Presents the parts of the frame (draw-surface coordinates; none: the whole frame), together with what the
    /// window lost since the last present and the drawn cursor's old and new place; true when the last presenting
    /// call succeeded. Only the whole frame is split against tearing or flipped.
    bool Present(std::span<const Rect> parts);
    /// The window lost its picture (moved, exposed, restored, its mode or focus changed where the desktop repaints):
    /// the next present sends the area again, in draw-surface coordinates; all of the window without one, which is
    /// the DirectDraw stand-in's to record (Platform::WindowPicture).
    void LosePicture(const Rect* area = nullptr);
    /// Whether the window lacks part of the frame, so that the next present is due even for a frame that changed
    /// nothing.
    [[nodiscard]] bool OwesPicture();
    /// The drawing of damaged regions through the 3-D device, for the widget manager; it draws regions only while
    /// 3-D is on and the device is up (D3DInterface::DrawsRegions). Lives as long as the display.
    [[nodiscard]] D3DInterface* RegionCutter() const { return mD3DInterface.get(); }
    /// Moves the software cursor. Cursor thread.
    void SetCursorPos(int x, int y);
    /// Main thread: shows on screen what the cursor thread drew onto the primary since the last present.
    void ShowScreenChanges();
    /// Makes ready what showing a frame needs (the window's renderer) outside the display lock, so that threads
    /// waiting on the lock (the content loader's images) do not wait for it. Main thread.
    void PrepareScreen();
    /// Stores the drawn cursor image (borrowed; null for none); false when it was that image already.
    bool SetCursorImage(Image* image);
    void SetSurfaceOnlyDraw(bool videoOnlyDraw);
    [[nodiscard]] DDImage* GetScreenImage() const { return mScreenImage.get(); }
    void AddImage(DDImage* image);    // the DDImage constructor
    void RemoveImage(DDImage* image); // the DDImage destructor
    /// Drops the image's 3-D texture data.
    void DropTextureData(MemoryImage* image);
    /// The one way surfaces are made; an HRESULT-style code (negative on failure).
    int32_t CreateSurface(const Platform::SurfaceDesc& desc, Platform::ComRef<Platform::DirectDrawSurface>& surface);
    [[nodiscard]] static std::string ResultToString(int result);
    /// False for a non-negative result; otherwise sets mErrorString to "label: error name" and returns true.
    bool CheckResult(int32_t result, const std::string& label);
    void Cleanup();
    /// Runs the 3-D capability test once, when the application asks for it; true when it ran.
    bool Run3DTest(Platform::WindowHandle window);

    /// What Present sends the draw surface with: the whole surface as source, the primary's rectangle where the
    /// presentation puts it (moved by the window's client origin), and the blit's flags and effects.
    struct PresentBlit {
        Platform::WindowRect source;
        Platform::WindowRect dest;
        uint32_t flags = Platform::DDBLT_WAIT;
        Platform::BltFx fx;
    };
    // The steps of Present, in order, under the display lock.
    /// Sends the 3-D device's pending draws; false when a 3-D error during the frame turned 3-D off.
    bool Finish3DFrame();
    /// The parts with what the window lost and the drawn cursor's old and new place, cut to the draw surface.
    [[nodiscard]] DamageRegion PartsToSend(std::span<const Rect> parts) const;
    /// Each part of `from` onto the primary, unscaled, where the presentation puts the surface.
    Platform::HResult BlitParts(const DamageRegion& region, Platform::DirectDrawSurface* from, const PresentBlit& blit);
    /// The frame (the region's parts unless `whole`) onto the window's primary, with the drawn cursor.
    Platform::HResult PresentWindowed(bool whole, const DamageRegion& region, const PresentBlit& blit);
    /// The whole frame in two halves, each blitted where the beam has passed; false when the beam was not found.
    bool BlitHalvesBehindTheBeam(const PresentBlit& blit, Platform::HResult& result);
    /// The frame onto the back buffer, with the drawn cursor, and flipped.
    Platform::HResult FlipFullScreen(const PresentBlit& blit);

    // The drawn cursor: a 64 x 64 area centred on the cursor position, what lies under it saved in the old
    // cursor area. The window-origin offset moves screen rectangles by the client origin of the window.
    void DrawCursorTo(Platform::DirectDrawSurface* target, bool offset);
    void MoveCursor(Platform::DirectDrawSurface* target, bool offset, int x, int y);
    void RestoreCursorArea(Platform::DirectDrawSurface* target, bool offset);
    /// Zeroes every row of the surface.
    void ClearSurface(Platform::DirectDrawSurface* surface);

    // The steps of Init, in order; each that can fail returns a Result and leaves the reason in mErrorString.
    int CreateDirectDraw(Platform::HResult& createResult); // the older entry's result is checked by the caller
    void ReadSizes(Platform::WindowHandle window, bool isWindowed);
    int CreateWindowedPrimary(Platform::WindowHandle window);              // sizes the window for an aspect override
    int CreateFullScreenPrimary(Platform::WindowHandle window);            // with its back buffer
    int CreateDrawSurface(Platform::WindowHandle window, bool isWindowed); // and the primary's clipper
    void ReadRefreshRate();
    int CreateCursorAreas();
    int ReadPixelFormat(); // the display's channel shapes and tables

    PyxoAppBase* mApp = nullptr;               // owner; its display settings are read, never null in use
    Platform::HMODULE mDDrawLibrary = nullptr; // counted load of the "ddraw" stand-in
    Platform::DirectDrawCreateProc mDirectDrawCreate = nullptr;   // null when the library lacks it
    Platform::DirectDrawCreateProc mDirectDrawCreateEx = nullptr; // null when the library lacks it
    std::unique_ptr<D3DInterface> mD3DInterface;
    std::unique_ptr<D3DTester> mD3DTester; // made by the first Init that tests
    bool mIs3D = true;                     // the 3-D path is in use
    CritSect mCritSect;                    // the display lock
    std::atomic<bool> mInRedraw = false;   // read without the lock by SetCursorPos
    Platform::ComRef<Platform::DirectDraw> mDD;
    bool mIsDD7 = false; // mDD came from DirectDrawCreateEx
    Platform::ComRef<Platform::DirectDrawSurface> mPrimarySurface;
    Platform::ComRef<Platform::DirectDrawSurface> mSecondarySurface;
    Platform::ComRef<Platform::DirectDrawSurface> mDrawSurface; // all drawing goes here
    int mWidth = 0;                                             // draw surface
    int mHeight = 0;
    Ratio mAspect;
    int mDesktopWidth = 0;
    int mDesktopHeight = 0;
    Ratio mDesktopAspect;
    bool mIsWidescreen = false; // presentation differs from the draw surface
    int mDisplayWidth = 0;
    int mDisplayHeight = 0;
    Ratio mDisplayAspect;
    Rect mPresentationRect; // where the draw surface is shown
    int mFullscreenBits = 0;
    int mRefreshRate = 60;                       // Hz
    std::atomic<int> mMillisecondsPerFrame = 16; // set by Init at a mode switch, read by the cursor thread
    int mScanLineFailCount = 0;
    std::vector<int> mRedAddTable; // 2 x max + 1 entries, entry i = min(i, max)
    std::vector<int> mGreenAddTable;
    std::vector<int> mBlueAddTable;
    std::array<int, 256> mRedConvTable{}; // channel value 0..255 placed in the display format
    std::array<int, 256> mGreenConvTable{};
    std::array<int, 256> mBlueConvTable{};
    bool mInitialized = false;
    Platform::WindowHandle mHWnd;
    bool mIsWindowed = true;
    std::unique_ptr<DDImage> mScreenImage;
    std::set<DDImage*> mDDImageSet; // every live surface image of this display, under mImageSetLock
    /// Guards mDDImageSet only, taken after mCritSect when both are: an image made on a helper thread joins the set
    /// while another thread holds the display lock to make textures.
    CritSect mImageSetLock;
    bool mVideoOnlyDraw = false;
    int mCursorWidth = 64; // cursor save areas
    int mCursorHeight = 64;
    std::atomic<int> mNextCursorX = 0; // pending position, written by the cursor thread
    std::atomic<int> mNextCursorY = 0;
    std::atomic<int> mCursorX = 0; // centre of the drawn cursor
    std::atomic<int> mCursorY = 0;
    Image* mCursorImage = nullptr;  // borrowed; null = no software cursor
    bool mHasOldCursorArea = false; // the old area holds what lies under the cursor
    Platform::ComRef<Platform::DirectDrawSurface> mOldCursorArea;
    Platform::ComRef<Platform::DirectDrawSurface> mNewCursorArea;
    std::unique_ptr<DDImage> mOldCursorAreaImage;
    std::unique_ptr<DDImage> mNewCursorAreaImage;
    std::string mErrorString; // "label: error name" of the last failure
    /// What the window lacks, sent with the next present (under mCritSect): all of it (a new primary, a failed
    /// present, or the window lost its picture since mLossesMadeGood), or these parts.
    bool mOwesWhole = true;
    DamageRegion mOwedParts;
    uint64_t mLossesMadeGood = 0; // mDD's count of the window's lost pictures at the last present that took

    bool m3DMayNotHaveWorked = false; // a 3-D failure turned 3-D off during this run; asked about at exit
};

} // namespace Pyxo
