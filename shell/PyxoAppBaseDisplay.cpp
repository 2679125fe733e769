/*
 * Creates and restarts the main window and its display, choosing between full screen and a window
 * and between the 3-D and plain paths, and recovers from display failures. CreateMainWindow starts
 * the display through StartDisplay and, on a failure it can answer, asks SetScreenMode or
 * FallBackFrom3D for another mode; these come back into CreateMainWindow or StartDisplay. Each
 * successful start ends in AdoptDisplaySurfaces, which hands the display's screen image, region
 * cutter and pointer mapping to the widget manager. RedrawParts presents frames and restarts the
 * display when presenting fails. Failures that leave no display show a popup and end the process
 * through RestoreDisplayAndExit.
 */
#include "graphics/D3DInterface.h"
#include "graphics/D3DTester.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "platform/log/Log.h"
#include "platform/time/Clock.h"
#include "platform/window/DesktopDisplay.h"
#include "platform/window/VideoSystem.h"
#include "platform/window/WindowSystem.h"
#include "shell/ProcessExit.h"
#include "shell/PyxoAppBase.h"
#include "shell/SoundManager.h"
#include "shell/StringHelpers.h"
#include "shell/WidgetManager.h"

#include <cmath>

namespace Pyxo {

namespace {

// Gap kept between a window placed by PlaceWindow and each edge of the work area.
constexpr int kWorkAreaMargin = 4;
// Id of the timer CreateMainWindow sets on the main window, ticking once per update interval.
constexpr uintptr_t kUpdateTimerId = 100;
constexpr uint32_t kRecoveryRetryTime = 1001; // ms between attempts to restart the display while inactive

} // namespace

std::unique_ptr<DDInterface> PyxoAppBase::CreateDisplay()
{
    return std::make_unique<DDInterface>(this);
}

int PyxoAppBase::StartDisplay(Platform::WindowHandle window, bool isWindowed)
{
    // Without a display object the result is RESULT_FAIL; otherwise it is Init's result code, on
    // which CreateMainWindow, Set3DAcceleration and RedrawParts branch.
    return mDisplay ? mDisplay->Init(window, isWindowed) : DDInterface::RESULT_FAIL;
}

bool PyxoAppBase::PresentDisplay(std::span<const Rect> parts)
{
    // False without a display; RedrawParts takes any false as lost surfaces.
    return mDisplay && mDisplay->Present(parts);
}

std::optional<Platform::WindowRect> PyxoAppBase::DesktopWorkArea()
{
    return Platform::GetWorkArea();
}

bool PyxoAppBase::WindowFitsDesktop()
{
    const std::optional<Platform::WindowRect> workArea = DesktopWorkArea();
    // With no known work area the window counts as fitting. The test is strict: an 800-wide window
    // does not fit an 800-wide work area.
    return !workArea || (mWidth < workArea->Width() && mHeight < workArea->Height());
}

Platform::WindowPoint PyxoAppBase::PlaceWindow(int preferredX, int preferredY, int width, int height,
                                               const Platform::WindowRect& workArea)
{
    // A preferred x of -1 means no preferred place: centred across, and placed down at 0.382 of
    // the free height. Example: work area left 0, width 1920, top 0, height 1000, window 800 by
    // 600: x = 560, y = trunc(0.382 * 400) = 152.
    if (preferredX == -1) {
        const int x = workArea.left + (workArea.Width() - width) / 2;
        const int y = workArea.top + static_cast<int>(std::trunc(0.382 * (workArea.Height() - height)));
        return {x, y};
    }
    // Otherwise the position is clamped inside the margins. Example: right edge 1024, width 800,
    // preferred x 300: x stays 300, but 300 + 800 >= 1020, so x = 220. The right and bottom clamps
    // come last, so they win for a window larger than the area.
    int x = std::max(preferredX, workArea.left + kWorkAreaMargin);
    int y = std::max(preferredY, workArea.top + kWorkAreaMargin);
    if (x + width >= workArea.right - kWorkAreaMargin)
        x = workArea.right - kWorkAreaMargin - width;
    if (y + height >= workArea.bottom - kWorkAreaMargin)
        y = workArea.bottom - kWorkAreaMargin - height;
    return {x, y};
}

void PyxoAppBase::CreateMainWindow()
{
    // The old window's user data, the cursor thread's window id and the widget manager's screen
    // image are cleared before the old window goes, so nothing still reaches them through it.
    if (mMainWindow) {
        Platform::SetWindowUserData(mMainWindow, nullptr);
        Platform::DestroyWindow(mMainWindow);
        mMainWindow = {};
        mCursorWindowId = 0;
        mWidgetManager->mImage = nullptr;
    }

    Platform::WindowCreateInfo info;
    info.className = "MainWindow";
    info.title = mTitle;
    info.width = mWidth;
    info.height = mHeight;
    if (!mWindowedRequested) {
        info.mode = Platform::WindowMode::FullScreen;
        info.x = 0;
        info.y = 0;
        info.visible = true;
        mMainWindow = Platform::CreateWindow(info);
        mIsWindowed = false;
    } else {
        info.mode = Platform::WindowMode::Windowed;
        info.resizable = mAllowMaximize;
        const Platform::WindowPoint position =
            PlaceWindow(mPreferredX, mPreferredY, mWidth, mHeight,
                        DesktopWorkArea().value_or(Platform::WindowRect{0, 0, mWidth, mHeight}));
        info.x = position.x;
        info.y = position.y;
        mMainWindow = Platform::CreateWindow(info);
        mIsWindowed = true;
    }
    if (!mMainWindow) {
        // Without a window nothing can be shown; the program cannot run.
        PopupW(L"Failed to create the main window: " + ToWideString(Platform::VideoError()));
        RestoreDisplayAndExit(1);
    }
    Platform::SetWindowUserData(mMainWindow, this);
    // The cursor thread reads this id to find the window it follows the pointer in.
    mCursorWindowId = mMainWindow.id;

    // The display object is made only once and outlives each recreated window. The stored Is3D
    // choice is applied only when the registry holds one; mTest3D is then set when it is on or
    // mAutoEnable3D asks for it.
    if (!mDisplay) {
        mDisplay = CreateDisplay();
        bool is3D = false;
        if (mDisplay && RegistryReadBoolean("Is3D", &is3D)) {
            mDisplay->mIs3D = is3D;
            if (is3D || mAutoEnable3D)
                mTest3D = true;
        }
    }
    if (!mDisplay) {
        PopupW(GetString("FAILED_INIT_DIRECTDRAW", L"Failed to initialize DirectDraw: "));
        RestoreDisplayAndExit(1);
    }

    // Kept in a member because a nested SetScreenMode runs CreateMainWindow again and leaves its
    // own result there, which the full-screen branch below reads.
    const int result = StartDisplay(mMainWindow, mIsWindowed);
    mDisplayStartResult = result;
    // A 3-D device that could not take its render target leaves no choice worth keeping.
    if (D3DInterface::sRenderTargetFailed)
        RegistryEraseValue(L"Is3D");

    // A window at the wrong colour depth tries full screen instead, unless full screen has already
    // failed and no mode is left; mWindowedImpossible makes SetScreenModeEx refuse windows from
    // then on.
    if (mIsWindowed && result == DDInterface::RESULT_INVALID_COLORDEPTH) {
        if (mFullScreenFailed) {
            PopupW(GetString("PLEASE_SET_COLOR_DEPTH", L"Please set your desktop color depth to 16 bit."));
            RestoreDisplayAndExit(1);
        }
        mWindowedImpossible = true;
        SetScreenMode(false);
        return;
    }
    if (!mIsWindowed &&
        (result == DDInterface::RESULT_EXCLUSIVE_FAIL || result == DDInterface::RESULT_DISPCHANGE_FAIL)) {
        // Full screen could not take the screen or change the mode: a window is tried, and the
        // nested call makes its own checks.
        mFullScreenFailed = true;
        SetScreenMode(true);
        // When a window is impossible too, the request above changed nothing: nothing runs, and that must not
        // pass for success.
        if (mDisplayStartResult != DDInterface::RESULT_OK) {
            ShowDisplayFailure(mDisplayStartResult);
            RestoreDisplayAndExit(1);
        }
    } else if (result == DDInterface::RESULT_3D_FAIL || (result != DDInterface::RESULT_OK && mDisplay->mIs3D)) {
        if (!mDisplay->mIs3D) {
            // Already without 3-D: starting again without it would change nothing and leave no display.
            ShowDisplayFailure(result);
            RestoreDisplayAndExit(1);
        }
        FallBackFrom3D();
        return;
    } else if (result != DDInterface::RESULT_OK) {
        ShowDisplayFailure(result);
        RestoreDisplayAndExit(1);
    }

    // A new window resets the focus state: a minimised state is cleared, unmuting sound if it was
    // muted when focus went.
    mActive = Platform::GetActiveWindow() == mMainWindow;
    mSizeMinimized = false;
    if (mMinimized) {
        if (mMuteOnFocusLoss)
            Unmute(true);
        mMinimized = false;
    }
    if ((mActive && !mMinimized) != mHasFocus)
        UpdateFocus();
    AdoptDisplaySurfaces();
    if (mLoadingFinishedHandled)
        Platform::AllowScreenSaver(mIsWindowed); // the screen saver may run only in a window
    // At least 1 ms, so a zero or negative update interval never sets a zero-period timer.
    Platform::SetTimer(mMainWindow, kUpdateTimerId, static_cast<uint32_t>(std::max(mUpdateInterval, 1)));
}

void PyxoAppBase::AdoptDisplaySurfaces()
{
    // Every registered memory image is reinitialised before the new screen image is handed out.
    RecreateImageSurfaces();
    // The loop paces its frames by the rate the display measured, so that it draws no faster than it shows.
    if (mDisplay)
        mRefreshRate = mDisplay->mRefreshRate;
    mWidgetManager->mImage = mDisplay ? mDisplay->GetScreenImage() : nullptr;
    mWidgetManager->SetRegionCutter(mDisplay ? mDisplay->RegionCutter() : nullptr);
    // The pointer lands where the picture is shown: scaled and moved with it where the display letterboxes it.
    if (mDisplay && mDisplay->mPresentationRect.mWidth > 0 && mDisplay->mPresentationRect.mHeight > 0)
        mWidgetManager->SetPointerMapping(Rect(0, 0, mDisplay->mWidth, mDisplay->mHeight), mDisplay->mPresentationRect);
    // Everything is marked dirty so that the next draw repaints the whole new screen image.
    mWidgetManager->MarkAllDirty();
}

void PyxoAppBase::ShowDisplayFailure(int result)
{
    std::wstring text = GetString("FAILED_INIT_DIRECTDRAW", L"Failed to initialize DirectDraw: ");
    text += ToWideString(DDInterface::ResultToString(result));
    if (mDisplay) {
        text += L" ";
        text += ToWideString(mDisplay->mErrorString);
    }
    PopupW(text);
}

void PyxoAppBase::SetScreenModeEx(bool windowed, bool is3D, bool force)
{
    if (mWindowedImpossible)
        windowed = false;
    // Same mode and no force: only the 3-D switch is made, restarting the display in place.
    // Otherwise the flag is set without a restart, since CreateMainWindow starts the display
    // anyway.
    if (windowed == mWindowedRequested && !force) {
        Set3DAcceleration(is3D, true);
        return;
    }
    Set3DAcceleration(is3D, false);
    mWindowedRequested = windowed;
    CreateMainWindow();
    if (mIsOpeningURL) {
        // While a URL opens, the window is shown without being activated.
        Platform::ShowWindow(mMainWindow, Platform::SW_SHOWNOACTIVATE);
    } else {
        Platform::ShowWindow(mMainWindow, Platform::SW_SHOWNORMAL);
        Platform::SetForegroundWindow(mMainWindow);
    }
    if (mSoundManager)
        mSoundManager->SetCooperativeWindow(mMainWindow, mIsWindowed);
    mLastActivityTime = Platform::GetTickCount();
}

void PyxoAppBase::SetScreenMode(bool windowed)
{
    SetScreenModeEx(windowed, Is3DAccelerated(), false);
}

void PyxoAppBase::ReapplyScreenMode()
{
    SetScreenModeEx(mWindowedRequested, Is3DAccelerated(), true);
}

void PyxoAppBase::SetSurfaceOnlyDraw(bool surfaceOnly)
{
    if (surfaceOnly == mSurfaceOnlyDraw)
        return;
    mSurfaceOnlyDraw = surfaceOnly;
    if (!mDisplay)
        return;
    mDisplay->SetSurfaceOnlyDraw(surfaceOnly);
    mWidgetManager->mImage = mDisplay->GetScreenImage();
    mWidgetManager->SetRegionCutter(mDisplay->RegionCutter());
    mWidgetManager->MarkAllDirty();
}

void PyxoAppBase::Set3DAcceleration(bool is3D, bool restart)
{
    if (!mDisplay || mDisplay->mIs3D == is3D)
        return;
    // Set on any switch; FallBackFrom3D puts back its earlier value.
    mThreeDSwitchedOn = true;
    mDisplay->mIs3D = is3D;
    if (!restart)
        return;
    const int result = StartDisplay(mMainWindow, mIsWindowed);
    mDisplayStartResult = result;
    // A failed 3-D restart falls back to the plain path; a failed plain restart ends the process.
    // FallBackFrom3D calls back here with false, so the fall-back happens at most once per
    // request.
    if (result != DDInterface::RESULT_OK) {
        if (!is3D) {
            ShowDisplayFailure(result);
            RestoreDisplayAndExit(1);
        }
        FallBackFrom3D();
        return;
    }
    AdoptDisplaySurfaces();
}

void PyxoAppBase::FallBackFrom3D()
{
    // The fall-back is not the player's switch: the stored choice stays as it was unless the player answers the
    // question at exit with No.
    const bool switchedOn = mThreeDSwitchedOn;
    mDisplay->m3DMayNotHaveWorked = true;
    Set3DAcceleration(false, true);
    mThreeDSwitchedOn = switchedOn;
}

bool PyxoAppBase::Is3DAccelerated() const
{
    return mDisplay && mDisplay->mIs3D;
}

bool PyxoAppBase::Is3DSupported() const
{
    // Supported only when the tester exists and recorded no failure reason; Is3DRecommended also
    // needs no warning.
    return mDisplay && mDisplay->mD3DTester && mDisplay->mD3DTester->mFailureReason.empty();
}

bool PyxoAppBase::Is3DRecommended() const
{
    return Is3DSupported() && mDisplay->mD3DTester->mWarning.empty();
}

void PyxoAppBase::Redraw(const Rect* rect)
{
    // A null rect becomes an empty span, the same span DrawDirty passes when all of the screen
    // goes out.
    RedrawParts(rect ? std::span<const Rect>(rect, 1) : std::span<const Rect>());
}

void PyxoAppBase::RedrawParts(std::span<const Rect> parts)
{
    if (mInDraw || mShutdown || mScreenSaverActive || !mDisplay)
        return;
    ++mRedrawCount;
    // A success after a loss clears the recovery stamp, so the next loss may retry at once.
    if (PresentDisplay(parts)) {
        if (mSurfacesLost) {
            mSurfacesLost = false;
            mLastRecoveryTime = 0;
        }
        return;
    }

    mSurfacesLost = true;
    const auto placement = Platform::GetWindowPlacement(mMainWindow);
    const uint32_t now = Platform::GetTickCount();
    // While inactive, full screen never retries, and a window retries no sooner than
    // kRecoveryRetryTime after the last attempt: last attempt at 5000, now 5500 waits; at 6100 it
    // retries. Unsigned subtraction keeps this right across a tick wrap.
    if (!mActive && (now - mLastRecoveryTime < kRecoveryRetryTime || !mIsWindowed)) {
        ++mRedrawFailCount; // wait to be activated
        return;
    }
    const bool minimized = placement && placement->showCommand == Platform::SW_SHOWMINIMIZED;
    if (minimized || mMinimized)
        return;

    mLastRecoveryTime = now;
    // The widget manager loses its image so that DrawDirty draws nothing into the lost surfaces
    // and comes back here through Redraw.
    mWidgetManager->mImage = nullptr;
    // A requested window that no longer fits the desktop goes to full screen, or, when full screen
    // has failed too, the program shuts down.
    if (mWindowedRequested && !WindowFitsDesktop()) {
        if (!mFullScreenFailed) {
            mWindowedImpossible = true;
            SetScreenMode(false);
        } else {
            PopupW(GetString("PLEASE_SET_COLOR_DEPTH", L"Please set your desktop color depth to 16 bit."));
            Shutdown();
        }
        return;
    }
    const int result = StartDisplay(mMainWindow, mIsWindowed);
    mDisplayStartResult = result;
    // Only while active; an inactive window at the wrong depth just retries later.
    if (result == DDInterface::RESULT_INVALID_COLORDEPTH && mWindowedRequested && mActive) {
        SetScreenMode(false);
        mWindowedImpossible = true;
    } else if (result == DDInterface::RESULT_3D_FAIL) {
        FallBackFrom3D();
    } else if (result == DDInterface::RESULT_OK) {
        AdoptDisplaySurfaces();
        mLastRecoveryTime = now;
    }
    // Any other failure: try again on a later frame.
}

void PyxoAppBase::RestoreDisplayMode()
{
    // Nothing here changes the desktop's mode (full screen scales into a desktop-sized window), so there is
    // never a mode to restore.
    mDisplayModeChanged = false;
}

void PyxoAppBase::RestoreDisplayAndExit(int exitCode)
{
    RestoreDisplayMode();
    ExitProcess(exitCode);
}

} // namespace Pyxo
