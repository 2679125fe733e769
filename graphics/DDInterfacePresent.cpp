// Frame presentation and the drawn cursor of the display.
#include "graphics/D3DInterface.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "graphics/Graphics.h"
#include "platform/directdraw/DirectDrawEmulation.h"
#include "platform/directdraw/DirectDrawSurface.h"
#include "platform/time/Clock.h"
#include "platform/window/WindowSystem.h"
#include "shell/PyxoAppBase.h"

#include <algorithm>

namespace Pyxo {
namespace {

using Platform::HResult;
using Platform::WindowRect;

// Both scan-line polls of a windowed present end after this long, or after this many reads when the clock does
// not move, so that a display whose scan line never comes right cannot hold the present.
constexpr uint32_t kScanLinePollMs = 200;
constexpr int kMaxScanLineReads = 100000;

WindowRect ToWindowRect(const Rect& r)
{
    return {r.mX, r.mY, r.mX + r.mWidth, r.mY + r.mHeight};
}

WindowRect Offset(const WindowRect& r, int dx, int dy)
{
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

/// The client origin of the display's window in screen coordinates; (0, 0) for a window without one.
Platform::WindowPoint ClientOrigin(Platform::WindowHandle window)
{
    Platform::WindowPoint origin{0, 0};
    Platform::ClientToScreen(window, origin);
    return origin;
}

} // namespace

bool DDInterface::Redraw(const Rect* rect)
{
    return Present(rect ? std::span<const Rect>(rect, 1) : std::span<const Rect>());
}

void DDInterface::LosePicture(const Rect* area)
{
    AutoCrit lock(mCritSect);
    if (area)
        mOwedParts.Add(*area);
    else if (mDD)
        mDD->LosePicture();
    else
        mOwesWhole = true;
}

bool DDInterface::OwesPicture()
{
    AutoCrit lock(mCritSect);
    return mOwesWhole || !mOwedParts.IsEmpty() || (mDD && mDD->PictureLosses() != mLossesMadeGood);
}

bool DDInterface::Present(std::span<const Rect> parts)
{
    AutoCrit lock(mCritSect);
    if (!mInitialized || !mDD || !mPrimarySurface || !mDrawSurface)
        return false;
    mInRedraw = true;

    if (mIs3D && !Finish3DFrame()) {
        mInRedraw = false;
        return false;
    }

    // The parts go to the window alone only where they land unscaled; what the window lost and the drawn cursor's
    // old place (on the window now) and new place go with them.
    const uint64_t losses = mDD->PictureLosses();
    const bool whole = parts.empty() || mOwesWhole || losses != mLossesMadeGood || mIsWidescreen;
    const DamageRegion region = whole ? DamageRegion() : PartsToSend(parts);

    PresentBlit blit;
    blit.source = WindowRect{0, 0, mWidth, mHeight};
    if (mIsWidescreen) {
        blit.fx.ddfx = Platform::DDBLTFX_ARITHSTRETCHY;
        blit.flags |= Platform::DDBLT_DDFX;
    }
    const Platform::WindowPoint origin = ClientOrigin(mHWnd);
    blit.dest = Offset(ToWindowRect(mPresentationRect), origin.x, origin.y);

    // Finishes whatever drawing is still pending on the draw surface.
    Platform::SurfaceDesc pending;
    if (Platform::Succeeded(mDrawSurface->Lock(nullptr, &pending, Platform::DDLOCK_WAIT | Platform::DDLOCK_READONLY)))
        mDrawSurface->Unlock();

    HResult result = Platform::DD_OK;
    const char* label = nullptr;
    if (mIsWindowed) {
        label = "Redraw Windowed";
        result = PresentWindowed(whole, region, blit);
    } else if (mApp && !mApp->mNoFlip && mApp->mFullScreenPageFlip && mSecondarySurface) {
        label = "Redraw FullScreen Flip";
        result = FlipFullScreen(blit);
    } else {
        label = "Redraw FullScreen Blt";
        result = whole ? mPrimarySurface->Blt(&blit.dest, mDrawSurface.Get(), &blit.source, blit.flags, &blit.fx)
                       : BlitParts(region, mDrawSurface.Get(), blit);
    }
    mInRedraw = false;
    const bool failed = CheckResult(result, label);
    if (!failed) {
        // The window holds the whole frame again; a failed present owes all of it to the next.
        mOwesWhole = false;
        mOwedParts.Clear();
        mLossesMadeGood = losses;
    } else {
        mOwesWhole = true;
    }
    mDD->ShowScreen(false);
    return !failed;
}

bool DDInterface::Finish3DFrame()
{
    if (mD3DInterface->CollectError()) {
        // A 3-D error during the frame: report failure so that the application starts the display again.
        mIs3D = false;
        m3DMayNotHaveWorked = true;
        return false;
    }
    mD3DInterface->Flush();
    return true;
}

DamageRegion DDInterface::PartsToSend(std::span<const Rect> parts) const
{
    const auto cursorArea = [&](int x, int y) {
        return Rect(x - mCursorWidth / 2, y - mCursorHeight / 2, mCursorWidth, mCursorHeight);
    };
    DamageRegion region;
    for (const Rect& part : parts)
        region.Add(part);
    for (const Rect& owed : mOwedParts.Rects())
        region.Add(owed);
    if (mHasOldCursorArea)
        region.Add(cursorArea(mCursorX, mCursorY));
    if (mCursorImage)
        region.Add(cursorArea(mNextCursorX, mNextCursorY));
    region.Clip(Rect(0, 0, mWidth, mHeight));
    return region;
}

HResult DDInterface::BlitParts(const DamageRegion& region, Platform::DirectDrawSurface* from, const PresentBlit& blit)
{
    HResult partResult = Platform::DD_OK;
    for (const Rect& part : region.Rects()) {
        const WindowRect partSource = ToWindowRect(part);
        const WindowRect partDest = Offset(partSource, blit.dest.left, blit.dest.top);
        partResult = mPrimarySurface->Blt(&partDest, from, &partSource, blit.flags, &blit.fx);
        if (Platform::Failed(partResult))
            break;
    }
    return partResult;
}

HResult DDInterface::PresentWindowed(bool whole, const DamageRegion& region, const PresentBlit& blit)
{
    const bool waitForVSync = mApp && mApp->mWaitForVSync && !mApp->mNoVSyncWait;
    if (mVideoOnlyDraw && mSecondarySurface) {
        if (waitForVSync)
            mDD->WaitForVerticalBlank(Platform::DDWAITVB_BLOCKBEGIN);
        mCursorX = mNextCursorX.load();
        mCursorY = mNextCursorY.load();
        DrawCursorTo(mSecondarySurface.Get(), true);
        return whole ? mPrimarySurface->Blt(&blit.dest, mSecondarySurface.Get(), &blit.source, blit.flags, &blit.fx)
                     : BlitParts(region, mSecondarySurface.Get(), blit);
    }
    mCursorX = mNextCursorX.load();
    mCursorY = mNextCursorY.load();
    DrawCursorTo(mDrawSurface.Get(), false);
    HResult result = Platform::DD_OK;
    bool presented = false;
    // Parts of the frame are blitted at once: only the whole frame is split against tearing.
    if (!whole) {
        if (waitForVSync)
            mDD->WaitForVerticalBlank(Platform::DDWAITVB_BLOCKBEGIN);
        result = BlitParts(region, mDrawSurface.Get(), blit);
        presented = true;
    } else if (waitForVSync && mScanLineFailCount < 3) {
        presented = BlitHalvesBehindTheBeam(blit, result);
    }
    if (!presented) {
        if (waitForVSync)
            mDD->WaitForVerticalBlank(Platform::DDWAITVB_BLOCKBEGIN);
        result = mPrimarySurface->Blt(&blit.dest, mDrawSurface.Get(), &blit.source, blit.flags, &blit.fx);
    }
    if (mHasOldCursorArea) {
        // The cursor is on screen now; the draw surface gets its background back for the next frame.
        RestoreCursorArea(mDrawSurface.Get(), false);
        mHasOldCursorArea = true;
    }
    return result;
}

bool DDInterface::BlitHalvesBehindTheBeam(const PresentBlit& blit, HResult& result)
{
    // Against tearing: blit the top half once the beam has passed the middle of the window, the bottom half once
    // it has wrapped or passed the window's bottom.
    const WindowRect& dest = blit.dest;
    const WindowRect& source = blit.source;
    const int logicalHeight = mApp ? mApp->mHeight : mHeight;
    const int half = logicalHeight / 2;
    const int middle = dest.top + half;
    const int bottom = dest.top + logicalHeight;
    const int screenHeight = Platform::CurrentDisplayMode().height;
    bool found = false;
    uint32_t line = 0;
    const uint32_t start = Platform::GetTickCount();
    for (int reads = 0; reads < kMaxScanLineReads && Platform::GetTickCount() - start < kScanLinePollMs; ++reads) {
        const HResult scan = mDD->GetScanLine(&line);
        if (scan == Platform::DDERR_VERTICALBLANKINPROGRESS)
            continue;
        if (Platform::Failed(scan))
            break;
        if (static_cast<int64_t>(line) > middle && static_cast<int64_t>(line) < screenHeight) {
            found = true;
            break;
        }
    }
    if (!found) {
        ++mScanLineFailCount;
        return false;
    }
    mScanLineFailCount = 0;
    const WindowRect topDest{dest.left, dest.top, dest.right, middle};
    const WindowRect topSource{source.left, source.top, source.right, source.top + half};
    result = mPrimarySurface->Blt(&topDest, mDrawSurface.Get(), &topSource, blit.flags, &blit.fx);
    const uint32_t previous = line;
    const uint32_t wrapStart = Platform::GetTickCount();
    for (int reads = 0; reads < kMaxScanLineReads && Platform::GetTickCount() - wrapStart < kScanLinePollMs; ++reads) {
        const HResult scan = mDD->GetScanLine(&line);
        if (Platform::Failed(scan) || line < previous || static_cast<int64_t>(line) >= bottom)
            break;
    }
    const WindowRect bottomDest{dest.left, middle, dest.right, dest.bottom};
    const WindowRect bottomSource{source.left, source.top + half, source.right, source.bottom};
    if (Platform::Succeeded(result))
        result = mPrimarySurface->Blt(&bottomDest, mDrawSurface.Get(), &bottomSource, blit.flags, &blit.fx);
    return true;
}

HResult DDInterface::FlipFullScreen(const PresentBlit& blit)
{
    HResult result = Platform::DD_OK;
    if (!mVideoOnlyDraw)
        result = mSecondarySurface->Blt(&blit.dest, mDrawSurface.Get(), &blit.source, blit.flags, &blit.fx);
    // A frame that did not reach the back buffer is not flipped and reported as a failure.
    if (Platform::Succeeded(result)) {
        mCursorX = mNextCursorX.load();
        mCursorY = mNextCursorY.load();
        DrawCursorTo(mSecondarySurface.Get(), true);
        result = mPrimarySurface->Flip(nullptr, Platform::DDFLIP_WAIT);
    }
    return result;
}

void DDInterface::ShowScreenChanges()
{
    AutoCrit lock(mCritSect);
    if (mInitialized && mDD)
        mDD->ShowScreen(true);
}

void DDInterface::PrepareScreen()
{
    Platform::ComRef<Platform::DirectDraw> dd;
    {
        AutoCrit lock(mCritSect);
        if (!mInitialized || !mDD)
            return;
        dd = Platform::ComRef<Platform::DirectDraw>::Share(mDD.Get());
    }
    // The renderer touches only the cooperative window, which the main thread alone sets.
    dd->PrepareScreen();
}

void DDInterface::SetCursorPos(int x, int y)
{
    mNextCursorX = x;
    mNextCursorY = y;
    if (mInRedraw)
        return;
    AutoCrit lock(mCritSect);
    if (!mInitialized)
        return;
    if (!mHasOldCursorArea) {
        mCursorX = x;
        mCursorY = y;
        DrawCursorTo(mPrimarySurface.Get(), true);
    } else {
        MoveCursor(mPrimarySurface.Get(), true, x, y);
    }
}

namespace {

/// Saves the part of `target` under the cursor area at `area` into `into` (a cursor-area surface). The visible part
/// is the area's intersection with `bounds`; a save that fails is tried once more with the screen rectangle also
/// cut to the primary. Returns whether the save succeeded.
bool SaveArea(Platform::DirectDrawSurface* into, Platform::DirectDrawSurface* target,
              Platform::DirectDrawSurface* primary, const WindowRect& area, const WindowRect& bounds,
              Platform::WindowPoint offset)
{
    const WindowRect visible = area.Intersection(bounds);
    if (visible.IsEmpty())
        return false;
    WindowRect screen = Offset(visible, offset.x, offset.y);
    WindowRect local = Offset(visible, -area.left, -area.top);
    if (Platform::Succeeded(into->Blt(&local, target, &screen, Platform::DDBLT_WAIT, nullptr)))
        return true;
    Platform::SurfaceDesc desc;
    desc.flags = Platform::DDSD_WIDTH | Platform::DDSD_HEIGHT;
    if (Platform::Failed(primary->GetSurfaceDesc(&desc)))
        return false;
    screen = screen.Intersection(WindowRect{0, 0, desc.width, desc.height});
    if (screen.IsEmpty())
        return false;
    local = Offset(screen, -offset.x - area.left, -offset.y - area.top);
    return Platform::Succeeded(into->Blt(&local, target, &screen, Platform::DDBLT_WAIT, nullptr));
}

} // namespace

void DDInterface::DrawCursorTo(Platform::DirectDrawSurface* target, bool offset)
{
    if (!mCursorImage || !mPrimarySurface || !target || !mOldCursorArea || !mNewCursorArea) {
        mHasOldCursorArea = false;
        return;
    }
    const Platform::WindowPoint shift = offset ? ClientOrigin(mHWnd) : Platform::WindowPoint{0, 0};
    const int cursorX = mCursorX;
    const int cursorY = mCursorY;
    const WindowRect area{cursorX - mCursorWidth / 2, cursorY - mCursorHeight / 2,
                          cursorX - mCursorWidth / 2 + mCursorWidth, cursorY - mCursorHeight / 2 + mCursorHeight};
    mHasOldCursorArea =
        SaveArea(mOldCursorArea.Get(), target, mPrimarySurface.Get(), area, ToWindowRect(mPresentationRect), shift);
    // Without a saved background the cursor could not be taken off again; the next move draws it afresh.
    if (!mHasOldCursorArea)
        return;

    const int imageWidth = mCursorImage->GetWidth();
    const int imageHeight = mCursorImage->GetHeight();
    if (target == mDrawSurface && !mIs3D && mScreenImage) {
        Graphics g(mScreenImage.get());
        g.DrawImage(mCursorImage, cursorX - imageWidth / 2, cursorY - imageHeight / 2);
        return;
    }
    mNewCursorArea->Blt(nullptr, mOldCursorArea.Get(), nullptr, Platform::DDBLT_WAIT, nullptr);
    {
        Graphics g(mNewCursorAreaImage.get());
        g.DrawImage(mCursorImage, mCursorWidth / 2 - imageWidth / 2, mCursorHeight / 2 - imageHeight / 2);
    }
    const WindowRect visible = area.Intersection(ToWindowRect(mPresentationRect));
    const WindowRect screen = Offset(visible, shift.x, shift.y);
    const WindowRect local = Offset(visible, -area.left, -area.top);
    target->Blt(&screen, mNewCursorArea.Get(), &local, Platform::DDBLT_WAIT, nullptr);
}

void DDInterface::MoveCursor(Platform::DirectDrawSurface* target, bool offset, int x, int y)
{
    if (!mCursorImage || !mPrimarySurface || !target || !mOldCursorArea || !mNewCursorArea) {
        mHasOldCursorArea = false;
        return;
    }
    const Platform::WindowPoint shift = offset ? ClientOrigin(mHWnd) : Platform::WindowPoint{0, 0};
    const WindowRect bounds = ToWindowRect(mPresentationRect);
    const int oldX = mCursorX;
    const int oldY = mCursorY;
    const WindowRect oldArea{oldX - mCursorWidth / 2, oldY - mCursorHeight / 2, oldX - mCursorWidth / 2 + mCursorWidth,
                             oldY - mCursorHeight / 2 + mCursorHeight};
    const WindowRect newArea{x - mCursorWidth / 2, y - mCursorHeight / 2, x - mCursorWidth / 2 + mCursorWidth,
                             y - mCursorHeight / 2 + mCursorHeight};
    const int imageWidth = mCursorImage->GetWidth();
    const int imageHeight = mCursorImage->GetHeight();

    const bool saved = SaveArea(mNewCursorArea.Get(), target, mPrimarySurface.Get(), newArea, bounds, shift);
    const WindowRect overlap = oldArea.Intersection(newArea);
    if (saved && !overlap.IsEmpty()) {
        // Where the areas overlap the screen shows the old cursor; the old saved background is the truth there.
        const WindowRect fromOld = Offset(overlap, -oldArea.left, -oldArea.top);
        const WindowRect intoNew = Offset(overlap, -newArea.left, -newArea.top);
        mNewCursorArea->Blt(&intoNew, mOldCursorArea.Get(), &fromOld, Platform::DDBLT_WAIT, nullptr);
        Graphics g(mOldCursorAreaImage.get());
        g.DrawImage(mCursorImage, x - oldX + mCursorWidth / 2 - imageWidth / 2,
                    y - oldY + mCursorHeight / 2 - imageHeight / 2);
    }
    // Erases the old cursor (and, where they overlap, shows part of the new one).
    const WindowRect oldVisible = oldArea.Intersection(bounds);
    if (!oldVisible.IsEmpty()) {
        const WindowRect screen = Offset(oldVisible, shift.x, shift.y);
        const WindowRect local = Offset(oldVisible, -oldArea.left, -oldArea.top);
        target->Blt(&screen, mOldCursorArea.Get(), &local, Platform::DDBLT_WAIT, nullptr);
    }
    mCursorX = x;
    mCursorY = y;
    mHasOldCursorArea = saved;
    if (!saved)
        return;
    mOldCursorArea->Blt(nullptr, mNewCursorArea.Get(), nullptr, Platform::DDBLT_WAIT, nullptr);
    {
        Graphics g(mNewCursorAreaImage.get());
        g.DrawImage(mCursorImage, mCursorWidth / 2 - imageWidth / 2, mCursorHeight / 2 - imageHeight / 2);
    }
    const WindowRect newVisible = newArea.Intersection(bounds);
    const WindowRect screen = Offset(newVisible, shift.x, shift.y);
    const WindowRect local = Offset(newVisible, -newArea.left, -newArea.top);
    target->Blt(&screen, mNewCursorArea.Get(), &local, Platform::DDBLT_WAIT, nullptr);
}

void DDInterface::RestoreCursorArea(Platform::DirectDrawSurface* target, bool offset)
{
    if (!mHasOldCursorArea || !mPrimarySurface || !target || !mOldCursorArea)
        return;
    const Platform::WindowPoint shift = offset ? ClientOrigin(mHWnd) : Platform::WindowPoint{0, 0};
    const int cursorX = mCursorX;
    const int cursorY = mCursorY;
    const WindowRect area{cursorX - mCursorWidth / 2, cursorY - mCursorHeight / 2,
                          cursorX - mCursorWidth / 2 + mCursorWidth, cursorY - mCursorHeight / 2 + mCursorHeight};
    const WindowRect visible = area.Intersection(WindowRect{0, 0, mWidth, mHeight});
    if (!visible.IsEmpty()) {
        const WindowRect screen = Offset(visible, shift.x, shift.y);
        const WindowRect local = Offset(visible, -area.left, -area.top);
        target->Blt(&screen, mOldCursorArea.Get(), &local, Platform::DDBLT_WAIT, nullptr);
    }
    mHasOldCursorArea = false;
}

} // namespace Pyxo
