/*
 * Emulates the DirectDraw 7 object: it handles the cooperative level, display mode changes,
 * surface and clipper creation, display queries and timed scan-line and vertical-blank answers,
 * and it presents the primary surface to a window through a ScreenPresenter. Most calls first
 * return any failure injected for them through TakeInjectedFailure. CreateSurface, CreateClipper
 * and the two create functions first check their out pointer and set it to null, so it is null on
 * every failure. The primary surface sits in mPrimaryLink under its mutex: CreateSurface fills it
 * and ShowScreen reads it. A display mode that this object set is put back when the level returns
 * to normal, on RestoreDisplayMode, and when the object is destroyed.
 */
#include "platform/directdraw/DirectDraw.h"

#include "platform/direct3d/Direct3D.h"
#include "platform/directdraw/DirectDrawClipper.h"
#include "platform/directdraw/DirectDrawEmulation.h"
#include "platform/directdraw/DirectDrawSurface.h"
#include "platform/directdraw/ScreenPresenter.h"
#include "platform/process/MainThread.h"
#include "platform/process/StandInLibrary.h"
#include "platform/time/Clock.h"
#include "platform/window/WindowSystem.h"

#include <new>
#include <string_view>
#include <vector>

namespace Platform {
namespace {

// Largest side accepted for a display mode or a surface; kMaxSurfaceBytes caps one surface buffer
// at 512 MiB (512 << 20), and CreateSurface reports anything larger as DDERR_OUTOFMEMORY.
constexpr int kMaxSurfaceSide = 16384;
constexpr int64_t kMaxSurfaceBytes = int64_t{512} << 20;
// How far one read of the scan line moves the emulated beam on: about what the call costs on real hardware.
constexpr int64_t kScanLineReadMicros = 20;

// An 8-bit mode is always palette-indexed and has no masks. Other depths take the mode's masks,
// and when all three are zero they fall back to 565 for 16 bits and to X888 for any other depth.
PixelFormat FormatOfMode(const DisplayMode& mode)
{
    PixelFormat format;
    format.rgbBitCount = static_cast<uint32_t>(mode.bitsPerPixel);
    if (mode.bitsPerPixel == 8) {
        format.flags = DDPF_RGB | DDPF_PALETTEINDEXED8;
        return format;
    }
    format.flags = DDPF_RGB;
    format.redMask = mode.redMask;
    format.greenMask = mode.greenMask;
    format.blueMask = mode.blueMask;
    if (format.redMask == 0 && format.greenMask == 0 && format.blueMask == 0) {
        const PixelFormat fallback = mode.bitsPerPixel == 16 ? kFormat565 : kFormatX888;
        format.redMask = fallback.redMask;
        format.greenMask = fallback.greenMask;
        format.blueMask = fallback.blueMask;
    }
    return format;
}

// Accepts RGB formats of 16, 24 or 32 bits, and 8 bits only when palette-indexed; the masks are
// not checked.
bool IsSupportedFormat(const PixelFormat& format)
{
    if ((format.flags & DDPF_RGB) == 0)
        return false;
    switch (format.rgbBitCount) {
    case 8:
        return (format.flags & DDPF_PALETTEINDEXED8) != 0;
    case 16:
    case 24:
    case 32:
        return true;
    default:
        return false;
    }
}

// Falls back to GetTickCount milliseconds when the counter has no positive frequency. Example of
// the split: counter 2'500'000 at 1'000'000 Hz gives 2 * 1'000'000 + 500'000 * 1'000'000 /
// 1'000'000 = 2'500'000 µs.
int64_t NowMicros()
{
    const int64_t counter = QueryPerformanceCounter();
    const int64_t frequency = QueryPerformanceFrequency();
    if (frequency <= 0)
        return int64_t{GetTickCount()} * 1000;
    // Split so that a nanosecond counter never overflows the product.
    return counter / frequency * 1'000'000 + counter % frequency * 1'000'000 / frequency;
}

// Blank lines counted after the visible ones: a 480-line mode gets 480 / 20 + 1 = 25, so 505 lines
// per refresh.
int VerticalBlankLines(int height)
{
    return height / 20 + 1;
}

ProcAddress LookUpDirectDraw(std::string_view symbol)
{
    if (symbol == "DirectDrawCreate")
        return reinterpret_cast<ProcAddress>(&DirectDrawCreate);
    if (symbol == "DirectDrawCreateEx")
        return reinterpret_cast<ProcAddress>(&DirectDrawCreateEx);
    return nullptr;
}

// Whenever the display is linked in, ddraw is there before the application first looks for it.
[[maybe_unused]] const bool gDirectDrawRegistered = RegisterDirectDrawLibrary();

} // namespace

// The link is made here and later shared with the primary surface, so the surface and this object
// see the same slot.
DirectDraw::DirectDraw() : mPrimaryLink(std::make_shared<PrimaryLink>())
{
    CountDirectDraw(1);
}

// Uses the same restoring call as RestoreDisplayMode, so a mode this object set does not outlive
// it.
DirectDraw::~DirectDraw()
{
    if (mModeChanged)
        SetCurrentDisplayMode({}, true);
    CountDirectDraw(-1);
}

uint32_t DirectDraw::AddRef()
{
    return ++mRefCount;
}

// The returned count is read before the delete, so it stays valid; at zero the caller must not use
// the object again.
uint32_t DirectDraw::Release()
{
    const uint32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

HResult DirectDraw::QueryInterface(const InterfaceId& id, void** object)
{
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::QueryInterface); Failed(injected))
        return injected;
    if (!object)
        return DDERR_INVALIDPARAMS;
    *object = nullptr;
    // IDirectDraw7 hands back this object with one more reference, while IDirect3D7 builds a new
    // Direct3D on it on every request.
    if (id == IID_IDirectDraw7) {
        AddRef();
        *object = this;
        return DD_OK;
    }
    if (id == IID_IDirect3D7) {
        *object = new Direct3D(this);
        return DD_OK;
    }
    return E_NOINTERFACE;
}

HResult DirectDraw::SetCooperativeLevel(WindowHandle window, uint32_t flags)
{
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::SetCooperativeLevel); Failed(injected))
        return injected;
    // Exactly two flag sets pass: DDSCL_NORMAL alone, or DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN; any
    // extra bit is refused.
    const bool exclusive = flags == (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
    if (flags != DDSCL_NORMAL && !exclusive)
        return DDERR_INVALIDPARAMS;
    // Going back to the normal level restores the desktop mode if this object changed it.
    if (!exclusive && mModeChanged) {
        SetCurrentDisplayMode({}, true);
        mModeChanged = false;
    }
    mWindow = window;
    mCooperativeLevel = flags;
    return DD_OK;
}

HResult DirectDraw::SetDisplayMode(int width, int height, int bitsPerPixel)
{
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::SetDisplayMode); Failed(injected))
        return injected;
    // A mode can only be set at the exclusive level; the size limit matches the one for surfaces.
    if ((mCooperativeLevel & DDSCL_EXCLUSIVE) == 0)
        return DDERR_NOEXCLUSIVEMODE;
    if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide)
        return DDERR_INVALIDMODE;
    const DisplayMode desktop = EmulatedDesktop();
    DisplayMode mode;
    mode.width = width;
    mode.height = height;
    mode.bitsPerPixel = bitsPerPixel;
    // The mode keeps the desktop's refresh rate, which GetMonitorFrequency and the beam timing
    // then use.
    mode.refreshRate = desktop.refreshRate;
    switch (bitsPerPixel) {
    case 8:
        break;
    case 16: {
        // A 16-bit desktop that has masks lends them (a 555 desktop gives 555); otherwise 565 is
        // used. A zero green mask marks a desktop without masks.
        const bool desktop16 = desktop.bitsPerPixel == 16 && desktop.greenMask != 0;
        mode.redMask = desktop16 ? desktop.redMask : kFormat565.redMask;
        mode.greenMask = desktop16 ? desktop.greenMask : kFormat565.greenMask;
        mode.blueMask = desktop16 ? desktop.blueMask : kFormat565.blueMask;
        break;
    }
    case 24:
    case 32:
        // 24 and 32 bits both get the X888 masks.
        mode.redMask = kFormatX888.redMask;
        mode.greenMask = kFormatX888.greenMask;
        mode.blueMask = kFormatX888.blueMask;
        break;
    default:
        return DDERR_INVALIDMODE;
    }
    SetCurrentDisplayMode(mode, false);
    // Marks the mode for restoring on a return to the normal level, on RestoreDisplayMode or on
    // destruction.
    mModeChanged = true;
    return DD_OK;
}

HResult DirectDraw::RestoreDisplayMode()
{
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::RestoreDisplayMode); Failed(injected))
        return injected;
    if (mModeChanged) {
        SetCurrentDisplayMode({}, true);
        mModeChanged = false;
    }
    return DD_OK;
}

HResult DirectDraw::CreateSurface(const SurfaceDesc& desc, DirectDrawSurface** surface)
{
    if (!surface)
        return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::CreateSurface); Failed(injected))
        return injected;
    // Either of the two descriptor sizes is accepted, and the caps must be given.
    if ((desc.size != kSurfaceDescSize1 && desc.size != kSurfaceDescSize2) || (desc.flags & DDSD_CAPS) == 0)
        return DDERR_INVALIDPARAMS;
    const DisplayMode mode = CurrentDisplayMode();
    const SurfaceLayout layout = CurrentSurfaceLayout();
    const uint32_t caps = desc.caps.caps;

    int width = 0;
    int height = 0;
    PixelFormat format;
    const bool primary = (caps & DDSCAPS_PRIMARYSURFACE) != 0;
    const bool flipChain = primary && (caps & DDSCAPS_FLIP) != 0;
    // A primary takes its size and format from the current mode, so the descriptor may not give
    // width, height or pixel format, and only one primary may exist per object.
    if (primary) {
        if (mCooperativeLevel == 0)
            return DDERR_NOCOOPERATIVELEVELSET;
        if (desc.flags & (DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT))
            return DDERR_INVALIDPARAMS;
        {
            std::lock_guard lock(mPrimaryLink->mutex);
            if (mPrimaryLink->primary)
                return DDERR_PRIMARYSURFACEALREADYEXISTS;
        }
        // A flip chain needs the exclusive level, DDSCAPS_COMPLEX and exactly one back buffer.
        if (flipChain) {
            if ((mCooperativeLevel & DDSCL_EXCLUSIVE) == 0)
                return DDERR_NOEXCLUSIVEMODE;
            if ((caps & DDSCAPS_COMPLEX) == 0 || (desc.flags & DDSD_BACKBUFFERCOUNT) == 0 || desc.backBufferCount != 1)
                return DDERR_INVALIDPARAMS;
        }
        width = mode.width;
        height = mode.height;
        format = FormatOfMode(mode);
    } else {
        if ((desc.flags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT) || desc.width <= 0 ||
            desc.height <= 0)
            return DDERR_INVALIDPARAMS;
        if (desc.width > kMaxSurfaceSide || desc.height > kMaxSurfaceSide)
            return DDERR_TOOBIGSIZE;
        width = desc.width;
        height = desc.height;
        // An offscreen surface without DDSD_PIXELFORMAT takes the display mode's format.
        format = (desc.flags & DDSD_PIXELFORMAT) ? desc.pixelFormat : FormatOfMode(mode);
    }
    if (!IsSupportedFormat(format))
        return DDERR_INVALIDPIXELFORMAT;
    // Bytes = (width × bytes per pixel + row padding) × height; for 640×480 at 16 bits with no
    // padding that is 1280 × 480 = 614400. The size test repeated below also catches a primary
    // taken from a mode of zero size.
    const int64_t bytes = (int64_t{width} * (format.rgbBitCount / 8) + layout.rowPadding) * height;
    if (width <= 0 || height <= 0 || bytes > kMaxSurfaceBytes)
        return DDERR_OUTOFMEMORY;

    ComRef<DirectDrawSurface> made;
    // An allocation failure becomes DDERR_OUTOFMEMORY; if the back buffer fails, `made` still
    // releases the front one.
    try {
        SurfaceCaps madeCaps = desc.caps;
        if (flipChain)
            madeCaps.caps |= DDSCAPS_FRONTBUFFER;
        made = ComRef<DirectDrawSurface>::Adopt(new DirectDrawSurface(width, height, format, madeCaps, layout));
        if (flipChain) {
            // The back buffer drops PRIMARYSURFACE and FRONTBUFFER, gains BACKBUFFER and keeps the
            // other caps, such as FLIP and COMPLEX.
            const SurfaceCaps backCaps{(caps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER)) | DDSCAPS_BACKBUFFER,
                                       desc.caps.caps2};
            made->mBackBuffer =
                ComRef<DirectDrawSurface>::Adopt(new DirectDrawSurface(width, height, format, backCaps, layout));
        }
    } catch (const std::bad_alloc&) {
        return DDERR_OUTOFMEMORY;
    }
    // Recorded as the primary only once both buffers exist, so a failed creation leaves no primary
    // for ShowScreen to find.
    if (primary) {
        made->mPrimaryLink = mPrimaryLink;
        std::lock_guard lock(mPrimaryLink->mutex);
        mPrimaryLink->primary = made;
    }
    *surface = made.Detach();
    return DD_OK;
}

HResult DirectDraw::CreateClipper(uint32_t /*flags*/, DirectDrawClipper** clipper)
{
    if (!clipper)
        return DDERR_INVALIDPARAMS;
    *clipper = nullptr;
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::CreateClipper); Failed(injected))
        return injected;
    *clipper = new DirectDrawClipper();
    return DD_OK;
}

HResult DirectDraw::GetDisplayMode(SurfaceDesc* desc)
{
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::GetDisplayMode); Failed(injected))
        return injected;
    if (!desc || (desc->size != kSurfaceDescSize1 && desc->size != kSurfaceDescSize2))
        return DDERR_INVALIDPARAMS;
    const DisplayMode mode = CurrentDisplayMode();
    // The caller's size is kept across the reset. The pitch is computed from width and depth
    // alone, with no row padding.
    const uint32_t size = desc->size;
    *desc = SurfaceDesc{};
    desc->size = size;
    desc->flags = DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->width = mode.width;
    desc->height = mode.height;
    desc->pixelFormat = FormatOfMode(mode);
    desc->pitch = mode.width * (mode.bitsPerPixel / 8);
    return DD_OK;
}

HResult DirectDraw::GetMonitorFrequency(uint32_t* frequency)
{
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::GetMonitorFrequency); Failed(injected))
        return injected;
    if (!frequency)
        return DDERR_INVALIDPARAMS;
    const int rate = CurrentDisplayMode().refreshRate;
    // A mode without a refresh rate has no frequency to report.
    if (rate <= 0)
        return DDERR_UNSUPPORTED;
    *frequency = static_cast<uint32_t>(rate);
    return DD_OK;
}

HResult DirectDraw::GetAvailableVidMem(const SurfaceCaps& caps, uint32_t* total, uint32_t* free)
{
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::GetAvailableVidMem); Failed(injected))
        return injected;
    // Only video memory can be queried; either output pointer may be null.
    if ((caps.caps & DDSCAPS_VIDEOMEMORY) == 0)
        return DDERR_INVALIDPARAMS;
    const VideoMemory memory = EmulatedVideoMemory();
    if (total)
        *total = memory.total;
    if (free)
        *free = memory.free;
    return DD_OK;
}

HResult DirectDraw::GetDeviceIdentifier(DeviceIdentifier* identifier, uint32_t flags)
{
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::GetDeviceIdentifier); Failed(injected))
        return injected;
    // Flags must be zero.
    if (!identifier || flags != 0)
        return DDERR_INVALIDPARAMS;
    *identifier = EmulatedAdapter();
    return DD_OK;
}

// Gives the beam's place in the refresh period in µs, using 60 Hz when the mode has no rate (a
// period of 16666 µs). mBeamOffset shifts the clock, and a negative remainder is folded back into
// the range 0 to period - 1.
void DirectDraw::BeamPosition(int64_t& intoPeriod, int64_t& period) const
{
    const int rate = CurrentDisplayMode().refreshRate;
    period = 1'000'000 / (rate > 0 ? rate : 60);
    intoPeriod = (NowMicros() + mBeamOffset) % period;
    if (intoPeriod < 0)
        intoPeriod += period;
}

HResult DirectDraw::GetScanLine(uint32_t* line)
{
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::GetScanLine); Failed(injected))
        return injected;
    if (!line)
        return DDERR_INVALIDPARAMS;
    const int height = CurrentDisplayMode().height;
    int64_t intoPeriod = 0;
    int64_t period = 1;
    BeamPosition(intoPeriod, period);
    // Each read moves the emulated beam on by kScanLineReadMicros, so a polling loop sees it
    // advance as a real read would.
    mBeamOffset += kScanLineReadMicros;
    const int64_t totalLines = int64_t{height} + VerticalBlankLines(height);
    const int64_t current = intoPeriod * totalLines / period;
    if (current >= height)
        return DDERR_VERTICALBLANKINPROGRESS;
    *line = static_cast<uint32_t>(current);
    return DD_OK;
}

HResult DirectDraw::WaitForVerticalBlank(uint32_t flags)
{
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::WaitForVerticalBlank); Failed(injected))
        return injected;
    // Only waiting for the start of the blank is emulated.
    if (flags != DDWAITVB_BLOCKBEGIN)
        return DDERR_UNSUPPORTED;
    const int height = CurrentDisplayMode().height;
    int64_t intoPeriod = 0;
    int64_t period = 1;
    BeamPosition(intoPeriod, period);
    // Blank start for 480 lines at 60 Hz: 16666 × 480 / 505 = 15840 µs. From 16000 µs the wait is
    // -160 + 16666 = 16506 µs, so it sleeps 17 ms.
    const int64_t blankStart = period * height / (int64_t{height} + VerticalBlankLines(height));
    int64_t wait = blankStart - intoPeriod;
    if (wait <= 0)
        wait += period;
    // Never longer than one refresh period, rounded up to whole milliseconds.
    Sleep(static_cast<uint32_t>((wait + 999) / 1000));
    return DD_OK;
}

HResult DirectDraw::FlipToGDISurface()
{
    // Does nothing but return what TakeInjectedFailure gives for this call.
    return TakeInjectedFailure(DirectDrawCall::FlipToGDISurface);
}

bool DirectDraw::ShowScreen(bool onlyIfChanged)
{
    // Presenting happens only on the main thread; elsewhere it returns false without drawing.
    if (!IsMainThread())
        return false;
    ComRef<DirectDrawSurface> primary;
    {
        std::lock_guard lock(mPrimaryLink->mutex);
        // Takes its own reference under the lock, so the surface stays alive while it is drawn.
        primary = ComRef<DirectDrawSurface>::Share(mPrimaryLink->primary);
    }
    if (!primary)
        return false;
    const uint64_t changes = primary->ChangeCount();
    // Skips the work when the same surface is shown and its change count has not moved, and
    // reports that as shown.
    if (onlyIfChanged && primary == mShownSurface && changes == mShownChangeCount)
        return true;
    std::vector<WindowRect> changed = primary->TakeChangedAreas();
    // A surface that was not the one shown last time is sent whole instead of as its changed
    // areas.
    if (primary != mShownSurface)
        changed.assign(1, WindowRect{0, 0, primary->Width(), primary->Height()});
    const bool fullScreen = (mCooperativeLevel & DDSCL_EXCLUSIVE) != 0;
    WindowRect region{0, 0, primary->Width(), primary->Height()};
    // In a window the picture fills the client area in screen coordinates; at the exclusive level
    // it covers the surface's own size.
    if (!fullScreen) {
        WindowPoint origin{0, 0};
        ClientToScreen(mWindow, origin);
        const WindowRect client = GetClientRect(mWindow);
        region = {origin.x, origin.y, origin.x + client.Width(), origin.y + client.Height()};
    }
    // The presenter is made on the first show or prepare and shares mPicture.
    if (!mPresenter)
        mPresenter = std::make_unique<ScreenPresenter>(mPicture);
    const bool shown = mPresenter->Show(mWindow, primary->TopRow(), primary->Pitch(), primary->Width(),
                                        primary->Height(), primary->Format(), region, fullScreen, changed);
    // A picture that did not reach the window is not taken for shown: the next check presents it whole.
    mShownSurface = shown ? primary.Get() : nullptr;
    // The count is kept even after a failed show; the cleared mShownSurface above still forces a
    // full redraw next time.
    mShownChangeCount = changes;
    return shown;
}

bool DirectDraw::PrepareScreen()
{
    // Like ShowScreen, this works only on the main thread.
    if (!IsMainThread())
        return false;
    if (!mPresenter)
        mPresenter = std::make_unique<ScreenPresenter>(mPicture);
    return mPresenter->Prepare(mWindow);
}

uint64_t DirectDraw::PresentCount() const
{
    return mPresenter ? mPresenter->PresentCount() : 0;
}

// The device GUID is ignored and aggregation is refused; DirectDrawCreateEx behaves the same way.
HResult DirectDrawCreate(const void* /*deviceGuid*/, DirectDraw** directDraw, void* outer)
{
    if (!directDraw)
        return DDERR_INVALIDPARAMS;
    *directDraw = nullptr;
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::DirectDrawCreate); Failed(injected))
        return injected;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    *directDraw = new DirectDraw();
    return DD_OK;
}

HResult DirectDrawCreateEx(const void* /*deviceGuid*/, DirectDraw** directDraw, void* outer)
{
    if (!directDraw)
        return DDERR_INVALIDPARAMS;
    *directDraw = nullptr;
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::DirectDrawCreateEx); Failed(injected))
        return injected;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    *directDraw = new DirectDraw();
    return DD_OK;
}

// Run once by the static gDirectDrawRegistered, so ddraw can be looked up before any code asks for
// it.
bool RegisterDirectDrawLibrary()
{
    return RegisterStandInLibrary("ddraw", &LookUpDirectDraw);
}

} // namespace Platform
