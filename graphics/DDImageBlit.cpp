// Blits of memory images into a surface image's locked surface, plain and mirrored.
#include "graphics/D3DInterface.h"
#include "graphics/DDImage.h"
#include "graphics/DDImagePixels.h"
#include "graphics/DDInterface.h"
#include "graphics/Matrix3.h"
#include "platform/directdraw/DirectDrawSurface.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <type_traits>
#include <vector>

namespace Pyxo {
namespace {

using namespace SurfacePixels;

/// A blit cut to the source image and the surface: source pixels i0..i1 - 1 of rows j0..j1 - 1 of the source
/// rectangle are drawn. Source pixel i of a row lands on column x + i, or x + width - 1 - i when mirrored.
struct BlitArea {
    // x and y are the destination's top-left corner for source pixel 0 of row 0 of the source
    // rectangle, before any clipping.
    int x = 0;
    int y = 0;
    int width = 0; // of the source rectangle
    int srcX = 0;
    int srcY = 0;
    // Half-open ranges of source-rectangle pixels and rows that survive clipping. Pixel i and row
    // j are counted from the rectangle's own corner (srcX, srcY), not from the image's.
    int i0 = 0, i1 = 0;
    int j0 = 0, j1 = 0;
    // This is the row length used to index both the source pixels and the run-length bytes, which
    // share one layout.
    int srcPitch = 0; // source image width

    // Mirroring reverses the order inside the rectangle's full width, not just the clipped part.
    // With x = 5 and width = 10, pixel 0 lands on column 14 and pixel 9 on column 5.
    [[nodiscard]] int ColumnOf(int i, bool mirror) const { return mirror ? x + width - 1 - i : x + i; }
};

/// Cuts the source rectangle to a source of srcWidth x srcHeight and its destination to a target of
/// destWidth x destHeight, together.
std::optional<BlitArea> ClipBlit(int x, int y, const Rect& src, int srcWidth, int srcHeight, int destWidth,
                                 int destHeight, bool mirror)
{
    // The bounds are worked in 64 bits, so sums such as x + w or srcWidth - src.mX cannot overflow
    // int for extreme rectangles.
    const int64_t w = src.mWidth, h = src.mHeight;
    // A rectangle starting left of the image skips its first pixels: src.mX = -3 gives i0 = 3. A
    // rectangle running past the right edge stops early: srcWidth 100, src.mX 95 and w 10 give i1
    // = 5.
    int64_t i0 = std::max<int64_t>(0, -int64_t{src.mX});
    int64_t i1 = std::min<int64_t>(w, int64_t{srcWidth} - src.mX);
    // When mirrored, pixel i lands on x + w - 1 - i, which must lie in [0, destWidth). With x =
    // -2, w = 10 and destWidth = 100, i1 becomes 8, so pixels 8 and 9 (columns -1 and -2) are cut.
    if (mirror) {
        i0 = std::max<int64_t>(i0, int64_t{x} + w - destWidth);
        i1 = std::min<int64_t>(i1, int64_t{x} + w);
    } else {
        // When unmirrored, column x + i must lie in [0, destWidth), so pixels left of column 0 or
        // past destWidth are cut.
        i0 = std::max<int64_t>(i0, -int64_t{x});
        i1 = std::min<int64_t>(i1, int64_t{destWidth} - x);
    }
    // Rows are never mirrored. Row j lands on y + j and is cut by the source rectangle, the image
    // rows and the target rows together.
    const int64_t j0 = std::max<int64_t>({0, -int64_t{src.mY}, -int64_t{y}});
    const int64_t j1 = std::min<int64_t>({h, int64_t{srcHeight} - src.mY, int64_t{destHeight} - y});
    // An empty range in either direction means nothing is visible. Callers then return without
    // drawing.
    if (i0 >= i1 || j0 >= j1)
        return std::nullopt;
    return BlitArea{x,
                    y,
                    src.mWidth,
                    src.mX,
                    src.mY,
                    static_cast<int>(i0),
                    static_cast<int>(i1),
                    static_cast<int>(j0),
                    static_cast<int>(j1),
                    srcWidth};
}

// This overload clips against the memory image's size and the locked target's size.
std::optional<BlitArea> ClipBlit(int x, int y, const Rect& src, const MemoryImage& source, const Target& t, bool mirror)
{
    return ClipBlit(x, y, src, source.GetWidth(), source.GetHeight(), t.width, t.height, mirror);
}

enum class RunKind { Skip, Opaque, Blend };

/// Walks each row run by run: the run-length byte at a pixel tells how many pixels from it on share its class,
/// and the run's first pixel decides what is done with all of them.
template <typename Pixel, typename Source, typename Decide, typename OpaqueOp, typename BlendOp>
void BlitRuns(const Target& t, const BlitArea& a, bool mirror, const Source& source, const uint8_t* runs, Decide decide,
              OpaqueOp opaque, BlendOp blend)
{
    // A mirrored run walks leftwards through the target, because consecutive source pixels land on
    // decreasing columns.
    const ptrdiff_t step = mirror ? -Pixel::kBytes : Pixel::kBytes;
    for (int j = a.j0; j < a.j1; ++j) {
        uint8_t* row = t.Row(a.y + j);
        // This is the index of the rectangle row's first pixel in both the native pixels and the
        // run bytes.
        const size_t rowStart = size_t(a.srcY + j) * size_t(a.srcPitch) + size_t(a.srcX);
        int i = a.i0;
        while (i < a.i1) {
            const size_t s = rowStart + size_t(i);
            // A run byte of 0 is treated as 1 so the loop always advances. A run is cut at i1, so
            // a run reaching past the clip stops at its edge. Because each byte counts from its
            // own pixel onward, starting mid-run at i0 is still exact.
            const int run = std::clamp(int(runs[s]), 1, a.i1 - i);
            // Only the run's first pixel is classified. All run pixels share its class, so Skip
            // leaves the whole run's destination untouched.
            const RunKind kind = decide(source[s]);
            uint8_t* p = row + static_cast<ptrdiff_t>(a.ColumnOf(i, mirror)) * Pixel::kBytes;
            if (kind == RunKind::Opaque) {
                for (int k = 0; k < run; ++k, p += step)
                    Pixel::Store(p, opaque(Pixel::Load(p), source[s + size_t(k)]));
            } else if (kind == RunKind::Blend) {
                for (int k = 0; k < run; ++k, p += step)
                    Pixel::Store(p, blend(Pixel::Load(p), source[s + size_t(k)]));
            }
            i += run;
        }
    }
}

/// Applies op(d, s) to every pixel of the area.
template <typename Pixel, typename Source, typename Op>
void BlitEach(const Target& t, const BlitArea& a, const Source& source, Op op)
{
    for (int j = a.j0; j < a.j1; ++j) {
        // BlitEach is only used unmirrored, so the first column is x + i0 and p steps rightwards.
        uint8_t* p = t.Row(a.y + j) + static_cast<ptrdiff_t>(a.ColumnOf(a.i0, false)) * Pixel::kBytes;
        const size_t rowStart = size_t(a.srcY + j) * size_t(a.srcPitch) + size_t(a.srcX);
        for (int i = a.i0; i < a.i1; ++i, p += Pixel::kBytes)
            Pixel::Store(p, op(Pixel::Load(p), source[rowStart + size_t(i)]));
    }
}

/// The blit's rows through the surface's kernel of a native rule: source pixels i0 .. i1 - 1 of each row onto their
/// columns, a mirrored blit through a reversed column map.
template <typename Source>
void KernelBlit(const Target& t, const BlitArea& a, bool mirror, const Source& source, Raster::BlitKernel kernel,
                const Raster::SpanContext& context)
{
    const int width = a.i1 - a.i0;
    // The leftmost destination column of a mirrored blit holds the last kept source pixel. With x
    // = 5, width 10, i0 = 0 and i1 = 10, left is 5 either way.
    const int left = mirror ? a.ColumnOf(a.i1 - 1, true) : a.ColumnOf(a.i0, false);
    NativeRows rows(source, a.srcPitch);
    // For an unmirrored 32-bit target with plain ARGB bits, one kernel call covers every row. It
    // takes the pitch in pixels (t.pitch / 4) and the row count.
    if (!mirror && t.bytes == 4 && std::is_same_v<Source, PixelsAt>) {
        kernel(reinterpret_cast<uint32_t*>(t.Row(a.y + a.j0)) + left, t.pitch / 4, a.j1 - a.j0, width,
               rows.Row(a.srcY + a.j0, a.srcX + a.i0, width), a.srcPitch, nullptr, context);
        return;
    }
    // The column map is only built when mirrored. It holds width - 1 down to 0, for example {3, 2,
    // 1, 0} for width 4.
    std::vector<int32_t> columns;
    if (mirror) {
        columns.resize(size_t(width));
        std::iota(columns.rbegin(), columns.rend(), 0);
    }
    // This buffer is shared by every row's KernelOnRow call, so it is allocated once per blit.
    std::vector<uint32_t> wide;
    for (int j = a.j0; j < a.j1; ++j)
        KernelOnRow(t, a.y + j, left, width, kernel, rows.Row(a.srcY + j, a.srcX + a.i0, width),
                    mirror ? columns.data() : nullptr, context, wide);
}

// Normal blit through the alpha path (run-length alpha data over the native pixels); also the mirrored form.
void AlphaPathBlt(DDImage& dest, MemoryImage& source, int x, int y, const Rect& srcRect, const Color& color,
                  bool mirror)
{
    Target t;
    // A surface that cannot be described as a target is left undrawn.
    if (!TargetOf(dest, t))
        return;
    const std::optional<BlitArea> area = ClipBlit(x, y, srcRect, source, t, mirror);
    if (!area)
        return;
    const bool white = IsWhite(color);
    const Rgb k = ScalesOf(color);
    // The colour's alpha is clamped to 0..255. At 255 with a non-white colour, opaque runs are
    // copied scaled instead of blended.
    const uint32_t colorAlpha = uint32_t(Clamp255(color.mAlpha));
    WithNative(source, dest.mDDInterface, [&](const auto& native) {
        // When the surface has a kernel, it draws every pixel and the run-length data is never
        // needed. White selects the untinted rule.
        if (SurfaceKernel surface; SurfaceKernelOf(t, k, colorAlpha, surface)) {
            KernelBlit(t, *area, mirror, native,
                       surface.Of(white ? Raster::BlitRule::NativeOver : Raster::BlitRule::NativeOverTinted),
                       surface.context);
            return;
        }
        const uint8_t* runs = source.GetRLAlphaData();
        // Without run-length alpha data, the loop path cannot run and nothing is drawn.
        if (!runs)
            return;
        auto decide = [&](uint32_t n) {
            // The top byte of a native pixel carries its alpha. Alpha 0 skips the run; full alpha
            // copies it when no partial colour alpha applies; anything else blends.
            const uint32_t a = n >> 24;
            if (a == 0)
                return RunKind::Skip;
            return a == 255 && (white || colorAlpha == 255) ? RunKind::Opaque : RunKind::Blend;
        };
        ForPixelSize(t, [&]<typename Pixel>() {
            if (white) {
                // A 16-bit surface keeps only the low 16 bits of the native value, which drops the
                // alpha byte above.
                constexpr uint32_t keep = Pixel::kBytes == 2 ? 0xFFFF : 0xFFFFFFFF;
                BlitRuns<Pixel>(
                    t, *area, mirror, native, runs, decide, [](uint32_t, uint32_t n) { return n & keep; },
                    [&](uint32_t d, uint32_t n) { return OverNative<Pixel>(t, d, n); });
            } else {
                // A tinted colour scales opaque runs by the colour's channels and blends partial
                // ones with the colour alpha as well.
                BlitRuns<Pixel>(
                    t, *area, mirror, native, runs, decide, [&](uint32_t, uint32_t n) { return ScaleNative(t, n, k); },
                    [&](uint32_t d, uint32_t n) { return OverNativeColored(t, d, n, k, colorAlpha); });
            }
        });
    });
}

// Additive blit: runs of the run-length additive data; runs without colour are skipped.
void AdditivePathBlt(DDImage& dest, MemoryImage& source, int x, int y, const Rect& srcRect, const Color& color,
                     bool mirror)
{
    Target t;
    if (!TargetOf(dest, t))
        return;
    const std::optional<BlitArea> area = ClipBlit(x, y, srcRect, source, t, mirror);
    if (!area)
        return;
    const bool white = IsWhite(color);
    const Rgb k = ScalesOf(color);
    WithNative(source, dest.mDDInterface, [&](const auto& native) {
        // The source's bits are committed before its additive runs are read. The surface lock here
        // nests inside AdditiveBlt's and locks the surface only once.
        source.CommitBits();
        if (!dest.LockSurface())
            return;
        // White passes 256 for every channel instead of the colour's scales. The kernel is asked
        // for full alpha, since additive drawing has no colour alpha.
        if (SurfaceKernel surface; SurfaceKernelOf(t, white ? Rgb{{256, 256, 256}} : k, 255, surface))
            KernelBlit(t, *area, mirror, native, surface.Of(Raster::BlitRule::NativeAdd), surface.context);
        else if (const uint8_t* runs = source.GetRLAdditiveData(dest.mDDInterface)) {
            // A run whose first pixel has no colour adds nothing, so it is skipped. Every other
            // run is added.
            auto decide = [](uint32_t n) { return (n & 0xFFFFFF) == 0 ? RunKind::Skip : RunKind::Blend; };
            // The same add is used for the opaque and blend cases, because additive drawing has no
            // plain copy.
            auto add = [&](uint32_t d, uint32_t n) { return AddNative(t, d, n, k, white); };
            ForPixelSize(t,
                         [&]<typename Pixel>() { BlitRuns<Pixel>(t, *area, mirror, native, runs, decide, add, add); });
        }
        // This unlock pairs with the lock taken in this lambda.
        dest.UnlockSurface();
    });
}

} // namespace

void DDImage::NormalBlt(Image* image, int x, int y, const Rect& srcRect, const Color& color)
{
    if (!image)
        return;
    // The image is marked drawn even when it is not a memory image and nothing is drawn.
    image->mDrawn = true;
    auto* source = image->AsMemoryImage();
    if (!source)
        return;
    const bool white = IsWhite(color);
    // Only where a surface's own way could follow: a volatile source, or an opaque one drawn white.
    DDImage* surfaceSource = source->mIsVolatile ? image->AsSurfaceImage() : nullptr;
    // The bits count as volatile only when the volatile source has no surface of its own. Only
    // then are they left uncommitted and blended straight.
    const bool volatileBits = source->mIsVolatile && !(surfaceSource && surfaceSource->mSurface);
    if (!volatileBits)
        source->CommitBits();
    // An opaque, white-drawn, non-volatile source that is itself a surface image can also be
    // copied surface to surface.
    if (!source->mIsVolatile && !source->mHasAlpha && white)
        surfaceSource = image->AsSurfaceImage();
    const bool sourceHasSurface = surfaceSource && surfaceSource->mSurface;

    // Copies between two surfaces are DirectDraw's own; every other blit is the rasterizer's quad, the 3-D path's
    // pixels.
    const bool directDrawCopy = !volatileBits && !source->mHasAlpha && white && sourceHasSurface &&
                                !(surfaceSource->mVideoMemory && !mVideoMemory);
    // Every blit except a DirectDraw copy tries the rasterizer quad first, in normal mode, clipped
    // to the whole image. Only a false result falls through to the paths below.
    if (!directDrawCopy && !mNoLock &&
        DrawImageQuad(image, Rect(x, y, srcRect.mWidth, srcRect.mHeight), srcRect, Rect(0, 0, mWidth, mHeight), color,
                      0, false))
        return;

    if (volatileBits && !mNoLock && white) {
        // A volatile source changes every frame: its ARGB pixels are blended straight, with no derived stores.
        if (!LockSurface())
            return;
        Target t;
        std::optional<BlitArea> area;
        if (TargetOf(*this, t))
            area = ClipBlit(x, y, srcRect, *source, t, false);
        // A palette image is read through its colour table and indices. Its bits are not fetched.
        const uint32_t* bits = source->mColorTable ? nullptr : source->GetBits();
        const uint32_t* palette = source->mColorTable.get();
        const uint8_t* indices = source->mColorIndices.get();
        // The loop's own lerps of the channel-order flag's layouts stay; the others are a straight-texel rule.
        const bool orderedLerp = t.rgbOrder && (t.bytes == 4 || t.pack != 0);
        if (SurfaceKernel surface; area && !orderedLerp && SurfaceKernelOf(t, Rgb{}, 255, surface)) {
            if (bits)
                KernelBlit(t, *area, false, PixelsAt{bits}, surface.Straight(), surface.context);
            else if (palette && indices)
                KernelBlit(t, *area, false, PaletteAt{palette, indices}, surface.Straight(), surface.context);
        } else if (area && (bits || (palette && indices))) {
            ForPixelSize(t, [&]<typename Pixel>() {
                // This blends the ARGB source over the destination by the source's alpha a, so a =
                // 0 keeps the destination and a = 255 nearly replaces it.
                auto direct = [&](uint32_t d, uint32_t s) {
                    const uint32_t a = s >> 24;
                    if constexpr (Pixel::kBytes == 4) {
                        if (t.rgbOrder) {
                            // Red and blue are blended together in one multiply, and green
                            // separately. With d = 0, s = 0x80FF0000 and a = 128, the red field
                            // comes out as 0x7F0000.
                            const uint32_t rb =
                                ((((s & 0xFF00FF) - (d & 0xFF00FF)) * a >> 8) + (d & 0xFF00FF)) & 0xFF00FF;
                            const uint32_t g = ((((s & 0xFF00) - (d & 0xFF00)) * a >> 8) + (d & 0xFF00)) & 0xFF00;
                            return rb | g;
                        }
                    } else {
                        if (t.rgbOrder && t.pack != 0) {
                            // The destination is spread into the pack layout. The source is
                            // converted into the same layout, with the shifts chosen by the pack
                            // value. The lerp uses a five-bit alpha, s >> 27 (0..31), and then
                            // shifts right by 5.
                            const uint32_t d32 = Spread16(d, t.pack);
                            const uint32_t s32 = t.pack == 0x07E0F81F
                                                     ? ((s & 0xFC00) << 11) + ((s >> 3) & 0x1F) + ((s >> 8) & 0xF800)
                                                     : ((s & 0xF800) << 10) + ((s >> 9) & 0x7C00) + ((s >> 3) & 0x1F);
                            return Fold16(((((s32 - d32) * (s >> 27)) >> 5) + d32) & t.pack);
                        }
                    }
                    // In the general case, each channel's destination field is weighted by 256 -
                    // a, and the source channel is weighted by a and scaled into the field by
                    // multiplying with its mask. Adding m >> 1 rounds, and the result is masked
                    // back into the field.
                    const uint32_t sc[3] = {(s >> 16) & 0xFF, (s >> 8) & 0xFF, s & 0xFF};
                    uint32_t out = 0;
                    for (int i = 0; i < 3; ++i) {
                        const uint64_t m = t.rgb[i].mask;
                        const uint64_t add = Pixel::kBytes == 4 ? ((sc[i] * a) >> 8) * m : (sc[i] * a * m) >> 8;
                        out += static_cast<uint32_t>(((d & m) * (256 - a) + add + (m >> 1)) >> 8) & t.rgb[i].mask;
                    }
                    return out;
                };
                if (bits)
                    BlitEach<Pixel>(t, *area, PixelsAt{bits}, direct);
                else
                    BlitEach<Pixel>(t, *area, PaletteAt{palette, indices}, direct);
            });
        }
        // The volatile path always ends here, with or without drawing, so such a source never
        // reaches the copies below.
        UnlockSurface();
        return;
    }

    // This point is also reached by volatile sources drawn tinted or with locking refused, so
    // their bits are committed here.
    source->CommitBits();
    // This matches directDrawCopy. Volatile bits here imply the source has no surface, so the
    // volatile test is not needed.
    if (!source->mHasAlpha && white && sourceHasSurface && !(surfaceSource->mVideoMemory && !mVideoMemory)) {
        // Opaque surfaces are copied by DirectDraw itself.
        if (!GetSurface())
            return;
        // The copy is clipped to both surfaces' sizes, not to the images' sizes.
        const std::optional<BlitArea> area =
            ClipBlit(x, y, srcRect, surfaceSource->mSurface->Width(), surfaceSource->mSurface->Height(),
                     mSurface->Width(), mSurface->Height(), false);
        if (!area)
            return;
        // With x = -3, srcRect.mX = 10 and i0 = 3, the copy goes to column 0 from source column
        // 13.
        const Rect to(x + area->i0, y + area->j0, area->i1 - area->i0, area->j1 - area->j0);
        const Rect from(srcRect.mX + area->i0, srcRect.mY + area->j0, to.mWidth, to.mHeight);
        // The DirectDraw blit needs the destination unlocked. A surface locked by a caller is
        // relocked afterwards, refreshing mLockDesc, since the locked memory may have moved.
        const bool wasLocked = mLockCount > 0;
        if (wasLocked)
            mSurface->Unlock();
        const Platform::WindowRect fromRect{from.mX, from.mY, from.mX + from.mWidth, from.mY + from.mHeight};
        const Platform::WindowRect toRect{to.mX, to.mY, to.mX + to.mWidth, to.mY + to.mHeight};
        const Platform::BltFx fx;
        // A source with transparency uses its colour key, so keyed pixels leave the destination as
        // it is.
        const uint32_t flags = Platform::DDBLT_WAIT | (surfaceSource->mHasTrans ? Platform::DDBLT_KEYSRC : 0);
        mSurface->Blt(&toRect, surfaceSource->mSurface.Get(), &fromRect, flags, &fx);
        if (wasLocked)
            mSurface->Lock(nullptr, &mLockDesc, Platform::DDLOCK_WAIT);
        return;
    }

    // When software drawing into the surface is refused, the blit ends with nothing drawn.
    if (mNoLock || !LockSurface())
        return;
    if (!source->mHasAlpha && white) {
        // Opaque pixels are copied; transparent ones (native alpha 0) leave the surface as it is.
        Target t;
        std::optional<BlitArea> area;
        if (TargetOf(*this, t))
            area = ClipBlit(x, y, srcRect, *source, t, false);
        if (area) {
            const bool keyed = source->mHasTrans;
            WithNative(*source, mDDInterface, [&](const auto& native) {
                if (SurfaceKernel surface; SurfaceKernelOf(t, Rgb{}, 255, surface)) {
                    if (keyed) {
                        KernelBlit(t, *area, false, native, surface.Of(Raster::BlitRule::NativeKeyed), surface.context);
                        return;
                    }
                    // Copied, cut to the pixel's size.
                    NativeRows rows(native, area->srcPitch);
                    const int width = area->i1 - area->i0;
                    for (int j = area->j0; j < area->j1; ++j) {
                        const uint32_t* from = rows.Row(area->srcY + j, area->srcX + area->i0, width);
                        uint8_t* to = t.Row(area->y + j);
                        if (t.bytes == 4)
                            std::copy_n(from, width, reinterpret_cast<uint32_t*>(to) + area->x + area->i0);
                        else
                            std::copy_n(from, width, reinterpret_cast<uint16_t*>(to) + area->x + area->i0);
                    }
                    return;
                }
                ForPixelSize(t, [&]<typename Pixel>() {
                    const uint32_t keep = Pixel::kBytes == 2 ? 0xFFFF : 0xFFFFFFFF;
                    BlitEach<Pixel>(t, *area, native,
                                    [&](uint32_t d, uint32_t n) { return keyed && (n >> 24) == 0 ? d : n & keep; });
                });
            });
        }
    } else {
        // Partial alpha or a tint goes through the run-length alpha path, inside this method's
        // lock.
        AlphaPathBlt(*this, *source, x, y, srcRect, color, false);
    }
    UnlockSurface();
}

void DDImage::AdditiveBlt(Image* image, int x, int y, const Rect& srcRect, const Color& color)
{
    if (!image)
        return;
    image->mDrawn = true;
    // AdditiveBlt finds the memory image by dynamic_cast, where NormalBlt uses AsMemoryImage.
    auto* source = dynamic_cast<MemoryImage*>(image);
    // With locking refused, nothing is drawn, not even through the quad.
    if (!source || mNoLock)
        return;
    // The quad's mode 1 draws additively. If it draws, no lock is taken.
    if (DrawImageQuad(image, Rect(x, y, srcRect.mWidth, srcRect.mHeight), srcRect, Rect(0, 0, mWidth, mHeight), color,
                      1, false))
        return;
    if (!LockSurface())
        return;
    AdditivePathBlt(*this, *source, x, y, srcRect, color, false);
    UnlockSurface();
}

namespace {

// The mirrored blits' shared frame: the source marked drawn and committed, the surface locked around the path.
// The rasterizer's quad draws the blit unless the surface's layout is one it does not draw; the path's loops do
// then.
template <typename Path, typename Quad>
void MirroredBlt(DDImage& dest, Image* image, Path path, Quad quad)
{
    if (!image)
        return;
    image->mDrawn = true;
    auto* source = dynamic_cast<MemoryImage*>(image);
    if (!source)
        return;
    source->CommitBits();
    // The checks run in order: refused locking draws nothing, a successful quad ends the blit, and
    // a failed lock draws nothing.
    if (dest.mNoLock || quad() || !dest.LockSurface())
        return;
    path(*source);
    dest.UnlockSurface();
}

} // namespace

void DDImage::NormalBltMirror(Image* image, int x, int y, const Rect& srcRect, const Color& color)
{
    MirroredBlt(
        *this, image, [&](MemoryImage& source) { AlphaPathBlt(*this, source, x, y, srcRect, color, true); },
        [&] {
            return DrawImageQuad(image, Rect(x, y, srcRect.mWidth, srcRect.mHeight), srcRect,
                                 Rect(0, 0, mWidth, mHeight), color, 0, true);
        });
}

void DDImage::AdditiveBltMirror(Image* image, int x, int y, const Rect& srcRect, const Color& color)
{
    MirroredBlt(
        *this, image, [&](MemoryImage& source) { AdditivePathBlt(*this, source, x, y, srcRect, color, true); },
        [&] {
            return DrawImageQuad(image, Rect(x, y, srcRect.mWidth, srcRect.mHeight), srcRect,
                                 Rect(0, 0, mWidth, mHeight), color, 1, true);
        });
}

void DDImage::BltMirrored(Image* image, int x, int y, const Rect& srcRect, const Color& color, int drawMode)
{
    // This image's own bits are committed before either path draws over them.
    CommitBits();
    if (Uses3D()) {
        if (!image)
            return;
        image->mDrawn = true;
        // The steps move the rectangle left by its width, flip it horizontally and place it at x,
        // y, so it occupies columns x to x + width, mirrored.
        Matrix3 transform(true);
        transform.Translate(static_cast<float>(-srcRect.mWidth), 0.0f);
        transform.Scale(-1.0f, 1.0f);
        transform.Translate(static_cast<float>(x), static_cast<float>(y));
        mDDInterface->mD3DInterface->BltTransformed(image, nullptr, color, drawMode, srcRect, transform, false, 0.0f,
                                                    0.0f);
        return;
    }
    // In 2-D, only modes 0 and 1 draw. Any other mode draws nothing.
    if (drawMode == 0)
        NormalBltMirror(image, x, y, srcRect, color);
    else if (drawMode == 1)
        AdditiveBltMirror(image, x, y, srcRect, color);
    // After software drawing into the surface, the surface holds the pixels, so the memory stores
    // are let go.
    FreeNonSurfaceData();
}

} // namespace Pyxo
