// Stretched blits into a surface image: DirectDraw's own stretch, nearest samples of the native pixels, or an
// area-weighted copy drawn by the plain blit; plain and mirrored.
#include "graphics/D3DInterface.h"
#include "graphics/DDImage.h"
#include "graphics/DDImagePixels.h"
#include "graphics/DDInterface.h"
#include "graphics/Matrix3.h"
#include "graphics/MemoryImageGeometry.h"
#include "graphics/MemoryImagePixels.h"
#include "platform/directdraw/DirectDrawSurface.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace Pyxo {
namespace {

using namespace SurfacePixels;

/// Draws the stretch through the 3-D display: the source rectangle scaled onto the destination rectangle.
void StretchThrough3D(D3DInterface& d3d, Image* image, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                      const Color& color, int drawMode, bool fastStretch, bool mirror)
{
    // A zero-width or zero-height source would divide by zero in the scales below, so nothing is
    // drawn.
    if (srcRect.mWidth <= 0 || srcRect.mHeight <= 0)
        return;
    const float scaleX = float(destRect.mWidth) / float(srcRect.mWidth);
    const float scaleY = float(destRect.mHeight) / float(srcRect.mHeight);
    Matrix3 transform(true);
    // Mirrored, the x scale is negated and the matrix also carries a shift by the source width,
    // which brings the flipped picture back onto the destination instead of to its left.
    if (mirror) {
        transform.Translate(float(-srcRect.mWidth), 0.0f);
        transform.Scale(-scaleX, scaleY);
    } else {
        transform.Scale(scaleX, scaleY);
    }
    transform.Translate(float(destRect.mX), float(destRect.mY));
    d3d.BltTransformed(image, &clipRect, color, drawMode, srcRect, transform, !fastStretch, 0.0f, 0.0f);
}

/// Each destination pixel of the cut takes the native pixel at its 16.16 source position (no filtering); mirrored,
/// the destination row is walked from its right end.
template <typename Pixel, typename Source, typename Op>
void NearestRows(const Target& t, const StretchClip& cut, const Source& source, int srcWidth, int srcHeight,
                 bool mirror, Op op)
{
    const Rect& to = cut.dest;
    // Source distance per destination pixel in 16.16 fixed point: a 100-pixel source cut onto 200
    // destination pixels gives 32768, half a source pixel, so each source column is repeated
    // twice.
    const int64_t stepX = int64_t(cut.source.mWidth * 65536.0 / to.mWidth);
    const int64_t stepY = int64_t(cut.source.mHeight * 65536.0 / to.mHeight);
    // The cut's source rectangle is fractional, so its origin is converted to fixed point rather
    // than truncated.
    const int64_t startX = int64_t(cut.source.mX * 65536.0);
    int64_t posY = int64_t(cut.source.mY * 65536.0);
    // The pointer step in bytes is negative when mirrored, so the row is written right to left
    // while the source is still read left to right.
    const ptrdiff_t step = mirror ? -Pixel::kBytes : Pixel::kBytes;
    for (int j = 0; j < to.mHeight; ++j, posY += stepY) {
        // Rounding never carries a sample past the source; the clamp only guards a source rectangle that does.
        const int64_t row = std::clamp<int64_t>(posY >> 16, 0, srcHeight - 1);
        const int firstColumn = mirror ? to.mX + to.mWidth - 1 : to.mX;
        uint8_t* p = t.Row(to.mY + j) + static_cast<ptrdiff_t>(firstColumn) * Pixel::kBytes;
        int64_t posX = startX;
        for (int i = 0; i < to.mWidth; ++i, posX += stepX, p += step) {
            const int64_t column = std::clamp<int64_t>(posX >> 16, 0, srcWidth - 1);
            // The op receives the existing destination pixel and the sampled native pixel and
            // returns what is stored, so skipping a pixel means returning d.
            Pixel::Store(p, op(Pixel::Load(p), source[size_t(row) * size_t(srcWidth) + size_t(column)]));
        }
    }
}

/// The nearest samples of NearestRows through the surface's kernel of a native rule: each row's source columns
/// as a column map, reversed when mirrored.
template <typename Source>
void NearestKernelRows(const Target& t, const StretchClip& cut, const Source& source, int srcWidth, int srcHeight,
                       bool mirror, const SurfaceKernel& surface, Raster::BlitRule rule)
{
    const Rect& to = cut.dest;
    const int64_t stepX = int64_t(cut.source.mWidth * 65536.0 / to.mWidth);
    const int64_t stepY = int64_t(cut.source.mHeight * 65536.0 / to.mHeight);
    // The horizontal sampling is the same for every row, so the column map is built once;
    // mirrored, it is filled from its end, so a kernel walking left to right reads the source
    // right to left.
    std::vector<int32_t> columns(size_t(to.mWidth));
    int64_t posX = int64_t(cut.source.mX * 65536.0);
    for (size_t i = 0; i < columns.size(); ++i, posX += stepX)
        columns[mirror ? columns.size() - 1 - i : i] = int32_t(std::clamp<int64_t>(posX >> 16, 0, srcWidth - 1));
    const Raster::BlitKernel kernel = surface.Of(rule);
    NativeRows rows(source, srcWidth);
    std::vector<uint32_t> wide;
    int64_t posY = int64_t(cut.source.mY * 65536.0);
    for (int j = 0; j < to.mHeight; ++j, posY += stepY) {
        const int row = int(std::clamp<int64_t>(posY >> 16, 0, srcHeight - 1));
        // On a 16-bit surface KernelOnRow widens the row into wide and narrows it back, so wide is
        // kept across rows to reuse its storage.
        KernelOnRow(t, to.mY + j, to.mX, to.mWidth, kernel, rows.Row(row, 0, srcWidth), columns.data(), surface.context,
                    wide);
    }
}

/// The nearest-sample loops of the fast and the mirrored stretch, per draw mode and colour.
void NearestStretch(DDImage& dest, MemoryImage& source, const StretchClip& cut, const Color& color, int drawMode,
                    bool mirror)
{
    // The source's bits are committed before its native pixels are asked for.
    source.CommitBits();
    // These returns come before the unlock at the end, either before locking or when the lock
    // fails.
    if (!source.GetNativeAlphaData(dest.mDDInterface) || !dest.LockSurface())
        return;
    Target t;
    // The cut lies in the clip, which the caller keeps inside the image; the surface is what counts here.
    if (TargetOf(dest, t) && cut.dest.Intersection(Rect(0, 0, t.width, t.height)) == cut.dest) {
        const bool white = IsWhite(color);
        const Rgb k = ScalesOf(color);
        const uint32_t colorAlpha = uint32_t(Clamp255(color.mAlpha));
        const int width = source.GetWidth();
        const int height = source.GetHeight();
        WithNative(source, dest.mDDInterface, [&](const auto& native) {
            // A nonzero draw mode adds and skips zero pixels; mode 0 draws over, plainly for white
            // and tinted for any other colour.
            const Raster::BlitRule rule = drawMode != 0 ? Raster::BlitRule::NativeAddNonZero
                                          : white       ? Raster::BlitRule::NativeOver
                                                        : Raster::BlitRule::NativeOverTinted;
            // A white additive draw passes factors of 256 per channel; every other draw passes the
            // alpha-scaled colour scales k.
            const Rgb factors = drawMode != 0 && white ? Rgb{{256, 256, 256}} : k;
            // When no kernel rule takes the surface's layout or the host is big-endian, the
            // per-pixel loops below draw the same three cases.
            if (SurfaceKernel surface; SurfaceKernelOf(t, factors, colorAlpha, surface)) {
                NearestKernelRows(t, cut, native, width, height, mirror, surface, rule);
                return;
            }
            ForPixelSize(t, [&]<typename Pixel>() {
                if (drawMode != 0) {
                    NearestRows<Pixel>(t, cut, native, width, height, mirror, [&](uint32_t d, uint32_t n) {
                        // A zero native pixel leaves the destination unchanged, as the NonZero
                        // rule does on the kernel path.
                        return n == 0 ? d : AddNative(t, d, n, k, white);
                    });
                } else if (white) {
                    NearestRows<Pixel>(t, cut, native, width, height, mirror, [&](uint32_t d, uint32_t n) {
                        return (n >> 24) == 0 ? d : OverNative<Pixel>(t, d, n);
                    });
                } else {
                    NearestRows<Pixel>(t, cut, native, width, height, mirror, [&](uint32_t d, uint32_t n) {
                        const uint32_t a = n >> 24;
                        if (a == 0)
                            return d;
                        // An opaque sample drawn with an opaque colour replaces the pixel with its
                        // scaled colour; any partial alpha blends with the combined alpha.
                        return a == 255 && colorAlpha == 255 ? ScaleNative(t, n, k)
                                                             : OverNativeColored(t, d, n, k, colorAlpha);
                    });
                }
            });
        });
    }
    dest.UnlockSurface();
}

} // namespace

void DDImage::StretchBlt(Image* image, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                         const Color& color, int drawMode, bool fastStretch)
{
    if (!image)
        return;
    image->mDrawn = true;
    CommitBits();
    if (Uses3D()) {
        StretchThrough3D(*mDDInterface->mD3DInterface, image, destRect, srcRect, clipRect, color, drawMode, fastStretch,
                         false);
        return;
    }
    // Images that do not draw into their surface take the memory-image stretch for every mode,
    // fast or not.
    if (!DrawsIntoSurface()) {
        // Fast stretches too: an image with partial alpha has no surface, and a keyed one would blend over its key.
        MemoryImage::StretchBlt(image, destRect, srcRect, clipRect, color, drawMode, fastStretch);
        return;
    }
    const Rect clip = ClipRectWide(clipRect, Rect(0, 0, mWidth, mHeight));
    // The destination and fractional source rectangles left after clipping; nullopt when nothing
    // is visible.
    const std::optional<StretchClip> cut = ClipStretchBlt(destRect, srcRect, clip, false);
    if (!cut)
        return;
    const Rect& to = cut->dest;
    const FRect& from = cut->source;
    auto* source = dynamic_cast<MemoryImage*>(image);
    // At scale 1 a stretch is the plain blit, filtered or not: the rasterizer's quad, as in 3-D. So is the fast
    // stretch, sampled at pixel centres.
    const bool unscaled = destRect.mWidth == srcRect.mWidth && destRect.mHeight == srcRect.mHeight;
    auto* surfaceSource = dynamic_cast<DDImage*>(image);
    // The DirectDraw stretch applies only to a scaled, white, mode-0 draw from a surface image
    // that has a surface and no alpha.
    const bool directDrawCopy = fastStretch && surfaceSource && surfaceSource->mSurface && IsWhite(color) &&
                                drawMode == 0 && !source->mHasAlpha && !unscaled;
    // Other unscaled or fast draws in modes 0 and 1 try the rasterizer's quad; when it declines,
    // control falls through to the paths below.
    if ((unscaled || fastStretch) && !directDrawCopy && (drawMode == 0 || drawMode == 1) && !mNoLock &&
        DrawImageQuad(image, destRect, srcRect, clip, color, drawMode, false))
        return;
    if (fastStretch) {
        if (surfaceSource && surfaceSource->mSurface && IsWhite(color) && drawMode == 0 && !source->mHasAlpha) {
            // DirectDraw stretches opaque surfaces itself.
            if (GetSurface()) {
                // The surface's own Blt is called with the surface unlocked: a lock the caller
                // holds is released around it and taken again into mLockDesc.
                const bool wasLocked = mLockCount > 0;
                if (wasLocked)
                    mSurface->Unlock();
                const Platform::WindowRect fromRect{int(from.mX), int(from.mY), int(from.mX + from.mWidth),
                                                    int(from.mY + from.mHeight)};
                const Platform::WindowRect toRect{to.mX, to.mY, to.mX + to.mWidth, to.mY + to.mHeight};
                const Platform::BltFx fx;
                // A source with transparency is blitted with its colour key, so keyed pixels leave
                // the destination as it was.
                const uint32_t flags = Platform::DDBLT_WAIT | (surfaceSource->mHasTrans ? Platform::DDBLT_KEYSRC : 0);
                mSurface->Blt(&toRect, surfaceSource->mSurface.Get(), &fromRect, flags, &fx);
                if (wasLocked)
                    mSurface->Lock(nullptr, &mLockDesc, Platform::DDLOCK_WAIT);
            }
        } else if (source) {
            NearestStretch(*this, *source, *cut, color, drawMode, false);
        }
        // Both fast paths end by freeing the destination's non-surface data.
        FreeNonSurfaceData();
        return;
    }
    if (!source)
        return;
    // The filtered stretch goes through an image of the destination's size, drawn by the plain blit.
    source->CommitBits();
    const uint32_t* bits = source->GetBits();
    // The source rectangle clipped to the source image: the area sampling never reads beyond it.
    const Rect bounds = ClipRectWide(srcRect, Rect(0, 0, source->GetWidth(), source->GetHeight()));
    if (!bits || bounds.mWidth <= 0 || bounds.mHeight <= 0)
        return;
    const Pixels::SourceBounds sampled{bounds.mX, bounds.mY, bounds.mX + bounds.mWidth, bounds.mY + bounds.mHeight};
    MemoryImage stretched(mApp);
    stretched.Create(to.mWidth, to.mHeight);
    uint32_t* out = stretched.GetBits();
    if (!out)
        return;
    // Source pixels per destination pixel: halving 200 pixels onto 100 gives rx 2, so destination
    // column 3 samples the source area from from.mX + 6 to from.mX + 8.
    const double rx = double(srcRect.mWidth) / double(destRect.mWidth);
    const double ry = double(srcRect.mHeight) / double(destRect.mHeight);
    for (int j = 0; j < to.mHeight; ++j) {
        const double y0 = from.mY + double(j) * ry;
        for (int i = 0; i < to.mWidth; ++i) {
            const double x0 = from.mX + double(i) * rx;
            out[size_t(j) * size_t(to.mWidth) + size_t(i)] =
                Pixels::AreaSample(bits, source->GetWidth(), sampled, x0, x0 + rx, y0, y0 + ry);
        }
    }
    stretched.BitsChanged();
    stretched.CommitBits();
    // The whole intermediate image goes through the plain blit at the cut's corner, which applies
    // the colour and draw mode.
    Blt(&stretched, to.mX, to.mY, Rect(0, 0, to.mWidth, to.mHeight), color, drawMode);
}

void DDImage::StretchBltMirrored(Image* image, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                                 const Color& color, int drawMode, bool fastStretch)
{
    if (!image)
        return;
    image->mDrawn = true;
    CommitBits();
    if (Uses3D()) {
        StretchThrough3D(*mDDInterface->mD3DInterface, image, destRect, srcRect, clipRect, color, drawMode, fastStretch,
                         true);
        return;
    }
    const Rect clip = ClipRectWide(clipRect, Rect(0, 0, mWidth, mHeight));
    // Clipped as mirrored, so the part of the source that is kept matches the flipped destination.
    const std::optional<StretchClip> cut = ClipStretchBlt(destRect, srcRect, clip, true);
    if (!cut)
        return;
    // Unlike StretchBlt, the mirrored draw tries the quad at any scale and has no DirectDraw or
    // area-filtered path: if the quad declines, nearest samples are drawn whatever fastStretch
    // says.
    if ((drawMode == 0 || drawMode == 1) && !mNoLock &&
        DrawImageQuad(image, destRect, srcRect, clip, color, drawMode, true))
        return;
    if (auto* source = dynamic_cast<MemoryImage*>(image))
        NearestStretch(*this, *source, *cut, color, drawMode, true);
    FreeNonSurfaceData();
}

} // namespace Pyxo
