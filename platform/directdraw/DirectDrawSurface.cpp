/*
 * An in-memory surface: a zeroed pixel buffer whose pitch may include padding or be negative for
 * bottom-up rows, freed when its reference count reaches zero. Pixels are written through
 * Lock/Unlock, Blt (copy, stretch, colour key, colour fill), Flip and SetPixelAt. Each of these
 * calls NoteChanged, which raises a change counter and keeps a short list of changed rectangles
 * that TakeChangedAreas hands over and empties. Texels builds its view lazily from the current
 * change count. A primary shares a PrimaryLink with its DirectDraw object, and the destructor
 * clears the link's pointer if it still names this surface.
 */
#include "platform/directdraw/DirectDrawSurface.h"

#include "platform/directdraw/DirectDrawClipper.h"
#include "platform/directdraw/PixelCodec.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace Platform {
namespace {

// Right and bottom are exclusive, so a rectangle equal to the outer one counts as enclosed.
bool Encloses(const WindowRect& outer, const WindowRect& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

} // namespace

DirectDrawSurface::DirectDrawSurface(int width, int height, const PixelFormat& format, const SurfaceCaps& caps,
                                     const SurfaceLayout& layout)
    : mWidth(width), mHeight(height), mFormat(format), mCaps(caps)
{
    // Example: 640 wide at 2 bytes with 8 bytes of padding gives 1288-byte rows, so 480 rows take
    // 618240 bytes. calloc zeroes them, and a bottom-up layout stores the pitch as -1288.
    const int32_t rowBytes = width * BytesPerPixel() + layout.rowPadding;
    mMemorySize = static_cast<size_t>(rowBytes) * static_cast<size_t>(height);
    mMemory.reset(static_cast<uint8_t*>(std::calloc(mMemorySize, 1)));
    if (!mMemory && mMemorySize != 0)
        throw std::bad_alloc();
    mPitch = layout.bottomUp ? -rowBytes : rowBytes;
    CountDirectDrawSurface(1);
}

DirectDrawSurface::~DirectDrawSurface()
{
    if (mPrimaryLink) {
        // Cleared under the link's mutex, so the DirectDraw side never sees a pointer to a
        // destroyed primary.
        std::lock_guard lock(mPrimaryLink->mutex);
        if (mPrimaryLink->primary == this)
            mPrimaryLink->primary = nullptr;
    }
    CountDirectDrawSurface(-1);
}

uint32_t DirectDrawSurface::AddRef()
{
    return ++mRefCount;
}

uint32_t DirectDrawSurface::Release()
{
    const uint32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

HResult DirectDrawSurface::QueryInterface(const InterfaceId& id, void** object)
{
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::QueryInterface); Failed(injected))
        return injected;
    if (!object)
        return DDERR_INVALIDPARAMS;
    *object = nullptr;
    // Both surface interfaces give this same object, with one more reference.
    if (id != IID_IDirectDrawSurface7 && id != IID_IDirectDrawSurface)
        return E_NOINTERFACE;
    AddRef();
    *object = this;
    return DD_OK;
}

const TexelView& DirectDrawSurface::Texels()
{
    // Made on the first call and kept; each call passes the current top row, pitch, size, format
    // and change count.
    if (!mTexels)
        mTexels = std::make_unique<SurfaceTexels>();
    return mTexels->View(TopRow(), mPitch, mWidth, mHeight, mFormat, mChangeCount.load());
}

void DirectDrawSurface::NoteChanged(const WindowRect& area)
{
    // The count rises even when the clipped area is empty, so every write call is seen as a
    // change.
    ++mChangeCount;
    const WindowRect changed = area.Intersection(WholeSurface());
    if (changed.IsEmpty())
        return;
    // An area that lies wholly inside one already recorded (its intersection with it is itself)
    // adds nothing.
    for (const WindowRect& known : mChangedAreas) {
        if (known.Intersection(changed) == changed)
            return;
    }
    if (mChangedAreas.size() < kMaxChangedAreas) {
        mChangedAreas.push_back(changed);
        return;
    }
    // Once the list is full, the new area and every recorded one merge into their common bounding
    // rectangle. For example, {0,0,10,10} and {20,20,30,30} become {0,0,30,30}.
    WindowRect all = changed;
    for (const WindowRect& known : mChangedAreas)
        all = all.Union(known);
    mChangedAreas.assign(1, all);
}

std::vector<WindowRect> DirectDrawSurface::TakeChangedAreas()
{
    // Hands the list to the caller and leaves an empty list behind.
    return std::exchange(mChangedAreas, {});
}

uint8_t* DirectDrawSurface::DrawingTopRow()
{
    return const_cast<uint8_t*>(TopRow());
}

const uint8_t* DirectDrawSurface::TopRow() const
{
    if (!mMemory)
        return nullptr;
    // With a negative pitch the top row is the last row in memory. Example: 4 rows of 1288 bytes
    // make 5152 bytes, the top row starts at 3864, and row y starts at 3864 - y * 1288.
    return mPitch >= 0 ? mMemory.get() : mMemory.get() + mMemorySize + mPitch;
}

uint8_t* DirectDrawSurface::PixelAddress(int x, int y)
{
    return const_cast<uint8_t*>(std::as_const(*this).PixelAddress(x, y));
}

const uint8_t* DirectDrawSurface::PixelAddress(int x, int y) const
{
    // No bounds check: callers check x and y against the surface first.
    return TopRow() + static_cast<ptrdiff_t>(y) * mPitch + static_cast<ptrdiff_t>(x) * BytesPerPixel();
}

uint32_t DirectDrawSurface::PixelAt(int x, int y) const
{
    // Reads outside the surface, or of a surface without memory, give 0.
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight || !mMemory)
        return 0;
    return PixelCodec::Read(PixelAddress(x, y), BytesPerPixel());
}

void DirectDrawSurface::SetPixelAt(int x, int y, uint32_t value)
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight || !mMemory)
        return;
    PixelCodec::Write(PixelAddress(x, y), BytesPerPixel(), value);
    // Records only this one pixel as changed.
    NoteChanged({x, y, x + 1, y + 1});
}

HResult DirectDrawSurface::Lock(const WindowRect* rect, SurfaceDesc* desc, uint32_t /*flags*/)
{
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::Lock); Failed(injected))
        return injected;
    // Either of the two descriptor sizes is accepted; any other size is refused.
    if (!desc || (desc->size != kSurfaceDescSize1 && desc->size != kSurfaceDescSize2))
        return DDERR_INVALIDPARAMS;
    const WindowRect whole{0, 0, mWidth, mHeight};
    const WindowRect area = rect ? *rect : whole;
    if (area.IsEmpty() || !Encloses(whole, area))
        return DDERR_INVALIDRECT;
    // Only one lock at a time: a second Lock fails with DDERR_SURFACEBUSY until Unlock.
    if (mLockCount > 0)
        return DDERR_SURFACEBUSY;
    // Counts as a GetSurfaceDesc call too, so a fault injected there also fails Lock.
    if (const HResult described = GetSurfaceDesc(desc); Failed(described))
        return described;
    desc->flags |= DDSD_LPSURFACE;
    // Points at the rectangle's top-left pixel; the caller steps rows by the descriptor's pitch,
    // which is negative for bottom-up rows.
    desc->surface = PixelAddress(area.left, area.top);
    ++mLockCount;
    return DD_OK;
}

HResult DirectDrawSurface::Unlock(const WindowRect* /*rect*/)
{
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::Unlock); Failed(injected))
        return injected;
    // The rectangle passed to Unlock is ignored; the whole surface is marked changed.
    if (mLockCount == 0)
        return DDERR_NOTLOCKED;
    --mLockCount;
    // Whoever held the lock may have written anything.
    NoteChanged(WholeSurface());
    return DD_OK;
}

HResult DirectDrawSurface::GetSurfaceDesc(SurfaceDesc* desc) const
{
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::GetSurfaceDesc); Failed(injected))
        return injected;
    if (!desc || (desc->size != kSurfaceDescSize1 && desc->size != kSurfaceDescSize2))
        return DDERR_INVALIDPARAMS;
    // The size the caller set is kept, and every other field is cleared before it is filled.
    const uint32_t size = desc->size;
    *desc = SurfaceDesc{};
    desc->size = size;
    desc->flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->width = mWidth;
    desc->height = mHeight;
    desc->pitch = mPitch;
    desc->pixelFormat = mFormat;
    desc->caps = mCaps;
    if (mBackBuffer) {
        desc->flags |= DDSD_BACKBUFFERCOUNT;
        desc->backBufferCount = 1;
    }
    if (mHasSrcKey) {
        desc->flags |= DDSD_CKSRCBLT;
        desc->srcBltKey = mSrcKey;
    }
    return DD_OK;
}

HResult DirectDrawSurface::SetColorKey(uint32_t which, const ColorKey* key)
{
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::SetColorKey); Failed(injected))
        return injected;
    if (which != DDCKEY_SRCBLT)
        return DDERR_UNSUPPORTED;
    // A null key removes the source key.
    mHasSrcKey = key != nullptr;
    mSrcKey = key ? *key : ColorKey{};
    return DD_OK;
}

HResult DirectDrawSurface::GetColorKey(uint32_t which, ColorKey* key) const
{
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::GetColorKey); Failed(injected))
        return injected;
    // Any key kind other than the source-blit key is refused here as an invalid parameter.
    if (which != DDCKEY_SRCBLT || !key)
        return DDERR_INVALIDPARAMS;
    if (!mHasSrcKey)
        return DDERR_NOCOLORKEY;
    *key = mSrcKey;
    return DD_OK;
}

HResult DirectDrawSurface::GetAttachedSurface(const SurfaceCaps& caps, DirectDrawSurface** surface)
{
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::GetAttachedSurface); Failed(injected))
        return injected;
    if (!surface)
        return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    // Found only when the caps name DDSCAPS_BACKBUFFER and this surface has a back buffer.
    if (!mBackBuffer || (caps.caps & DDSCAPS_BACKBUFFER) == 0)
        return DDERR_NOTFOUND;
    *surface = ComRef<DirectDrawSurface>(mBackBuffer).Detach();
    return DD_OK;
}

HResult DirectDrawSurface::SetClipper(DirectDrawClipper* clipper)
{
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::SetClipper); Failed(injected))
        return injected;
    // Replaces any clipper set before.
    mClipper = ComRef<DirectDrawClipper>::Share(clipper);
    return DD_OK;
}

HResult DirectDrawSurface::Flip(DirectDrawSurface* target, uint32_t /*flags*/)
{
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::Flip); Failed(injected))
        return injected;
    // Needs both a back buffer and the DDSCAPS_FLIP capability.
    if (!mBackBuffer || (mCaps.caps & DDSCAPS_FLIP) == 0)
        return DDERR_NOTFLIPPABLE;
    if (target && target != mBackBuffer)
        return DDERR_INVALIDPARAMS;
    if (mLockCount > 0 || mBackBuffer->mLockCount > 0)
        return DDERR_SURFACEBUSY;
    // Only the buffers trade places. Each object keeps its own width, pitch and format, and
    // mBackBuffer still names the same object, so drawing to the back buffer after a flip writes
    // the memory that was shown before.
    std::swap(mMemory, mBackBuffer->mMemory);
    std::swap(mMemorySize, mBackBuffer->mMemorySize);
    NoteChanged(WholeSurface());
    mBackBuffer->NoteChanged(mBackBuffer->WholeSurface());
    return DD_OK;
}

// Without a clipper, or when its window is gone, this is the whole surface. Example: a 640 x 480
// client area at screen point (100, 50) on a 1024 x 768 primary gives {100, 50, 740, 530}.
WindowRect DirectDrawSurface::ClipBounds() const
{
    WindowRect bounds{0, 0, mWidth, mHeight};
    if (mClipper) {
        const WindowHandle window = mClipper->GetHWnd();
        if (window && IsWindow(window)) {
            // The primary covers the screen: the window's client area in screen coordinates is what it may reach.
            WindowPoint origin{0, 0};
            ClientToScreen(window, origin);
            const WindowRect client = GetClientRect(window);
            bounds = bounds.Intersection(
                WindowRect{origin.x, origin.y, origin.x + client.Width(), origin.y + client.Height()});
        }
    }
    return bounds;
}

HResult DirectDrawSurface::ColorFill(const WindowRect& dest, uint32_t value)
{
    // The value is written raw at the surface's pixel size, with no conversion.
    const WindowRect visible = dest.Intersection(ClipBounds());
    if (visible.IsEmpty())
        return DD_OK;
    const int bytes = BytesPerPixel();
    for (int y = visible.top; y < visible.bottom; ++y) {
        uint8_t* row = PixelAddress(visible.left, y);
        for (int x = visible.left; x < visible.right; ++x, row += bytes)
            PixelCodec::Write(row, bytes, value);
    }
    NoteChanged(visible);
    return DD_OK;
}

HResult DirectDrawSurface::Blt(const WindowRect* destRect, DirectDrawSurface* source, const WindowRect* srcRect,
                               uint32_t flags, const BltFx* fx)
{
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::Blt); Failed(injected))
        return injected;
    if (mLockCount > 0 || (source && source->mLockCount > 0))
        return DDERR_SURFACEBUSY;
    const WindowRect whole{0, 0, mWidth, mHeight};
    const WindowRect dest = destRect ? *destRect : whole;
    // With a clipper the destination may reach past the surface, because ClipBounds trims it;
    // without one it must lie inside.
    if (dest.IsEmpty() || (!mClipper && !Encloses(whole, dest)))
        return DDERR_INVALIDRECT;

    if (flags & DDBLT_COLORFILL) {
        if (!fx)
            return DDERR_INVALIDPARAMS;
        return ColorFill(dest, fx->fillColor);
    }
    if (!source)
        return DDERR_INVALIDPARAMS;
    const WindowRect src = srcRect ? *srcRect : WindowRect{0, 0, source->mWidth, source->mHeight};
    if (src.IsEmpty() || !Encloses(WindowRect{0, 0, source->mWidth, source->mHeight}, src))
        return DDERR_INVALIDRECT;
    // Only the bit counts are compared, so pixels are copied raw even between formats with
    // different masks.
    if (source->mFormat.rgbBitCount != mFormat.rgbBitCount)
        return DDERR_INVALIDPIXELFORMAT;
    const bool keyed = (flags & DDBLT_KEYSRC) != 0;
    if (keyed && !source->mHasSrcKey)
        return DDERR_NOCOLORKEY;

    const WindowRect visible = dest.Intersection(ClipBounds());
    if (visible.IsEmpty())
        return DD_OK;

    // A blit within one surface reads a copy, so overlapping rectangles see the old pixels.
    const int bytes = BytesPerPixel();
    const int srcWidth = src.Width();
    const int srcHeight = src.Height();
    std::vector<uint8_t> copy;
    const uint8_t* srcTop = source->PixelAddress(src.left, src.top);
    ptrdiff_t srcPitch = source->mPitch;
    // Same-surface blits copy the source rectangle into packed rows, and the loops below read from
    // that copy.
    if (source == this) {
        const size_t rowBytes = static_cast<size_t>(srcWidth) * static_cast<size_t>(bytes);
        copy.resize(rowBytes * static_cast<size_t>(srcHeight));
        for (int y = 0; y < srcHeight; ++y)
            std::memcpy(copy.data() + rowBytes * static_cast<size_t>(y), srcTop + y * srcPitch, rowBytes);
        srcTop = copy.data();
        srcPitch = static_cast<ptrdiff_t>(rowBytes);
    }

    // Nearest sample of the unclipped mapping, so that clipping never shifts the picture.
    const int64_t destWidth = dest.Width();
    const int64_t destHeight = dest.Height();
    // A plain copy happens only when the sizes match and no colour key applies.
    if (!keyed && destWidth == srcWidth && destHeight == srcHeight) {
        // A plain copy: whole rows.
        const size_t rowBytes = static_cast<size_t>(visible.Width()) * static_cast<size_t>(bytes);
        // Skips, in the source, whatever clipping cut from the top and left of the destination.
        const uint8_t* in = srcTop + (visible.top - dest.top) * srcPitch + (visible.left - dest.left) * bytes;
        for (int y = visible.top; y < visible.bottom; ++y, in += srcPitch)
            std::memcpy(PixelAddress(visible.left, y), in, rowBytes);
        NoteChanged(visible);
        return DD_OK;
    }
    // Each visible column's source offset, worked out once rather than per pixel.
    std::vector<ptrdiff_t> columns(static_cast<size_t>(visible.Width()));
    for (int x = visible.left; x < visible.right; ++x)
        columns[static_cast<size_t>(x - visible.left)] =
            static_cast<ptrdiff_t>((int64_t{x - dest.left} * srcWidth) / destWidth) * bytes;
    for (int y = visible.top; y < visible.bottom; ++y) {
        const auto sy = static_cast<ptrdiff_t>((int64_t{y - dest.top} * srcHeight) / destHeight);
        const uint8_t* srcRow = srcTop + sy * srcPitch;
        uint8_t* out = PixelAddress(visible.left, y);
        for (size_t i = 0; i < columns.size(); ++i, out += bytes) {
            const uint8_t* in = srcRow + columns[i];
            if (keyed) {
                const uint32_t value = PixelCodec::Read(in, bytes);
                // The key range is inclusive. Source pixels inside it are skipped and leave the
                // destination pixel as it was.
                if (value >= source->mSrcKey.low && value <= source->mSrcKey.high)
                    continue;
            }
            std::memcpy(out, in, static_cast<size_t>(bytes));
        }
    }
    NoteChanged(visible);
    return DD_OK;
}

} // namespace Platform
