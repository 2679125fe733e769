/*
 * Keeps an image's pixels in a DirectDraw surface as well as, or instead of, the memory stores it
 * inherits, and sends each drawing call down one of three paths. When the image holds the
 * display's 3-D draw surface, calls go to the 3-D interface. When the image has neither alpha nor
 * transparency and 3-D is off, it draws straight into its locked surface and then drops the memory
 * copies. Otherwise the memory image draws. GenerateDDSurface builds the surface from the bits and
 * GetBits reads them back through ReadSurfaceRows, so either store can be rebuilt from the other.
 * Locks are counted, and mSurfaceSet marks a surface handed in by SetSurface, which PurgeBits,
 * DeleteExtraBuffers, DeleteNativeData and BitsChanged then leave in place.
 */
#include "graphics/DDImage.h"

#include "graphics/D3DInterface.h"
#include "graphics/DDImagePixels.h"
#include "graphics/DDInterface.h"
#include "graphics/Matrix3.h"
#include "graphics/raster/SoftwareTriangle.h"
#include "platform/directdraw/DirectDrawSurface.h"
#include "shell/Defaults.h"
#include "shell/PyxoAppBase.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace Pyxo {
namespace {

using Platform::Failed;
using SurfacePixels::ShiftLeft;
using SurfacePixels::ShiftRight;

/// An ARGB colour in the surface's format: the display's bit counts and shifts place each channel, the
/// surface's own masks cut it; low bits are dropped.
uint32_t ToSurfaceColor(uint32_t argb, const NativeDisplay& display, const Platform::PixelFormat& format)
{
    // Worked for 5-6-5 (red 5 bits at shift 11, mask 0xF800): 0xFFFF8040 shifted right by 19 ends
    // in 0x1F, which shifted left by 11 and masked gives 0xF800; green 0x80 gives 0x0400 and blue
    // 0x40 gives 0x0008, so the result is 0xFC08. The alpha byte is never placed.
    return (ShiftLeft(ShiftRight(argb, 24 - display.mRedBits), display.mRedShift) & format.redMask) |
           (ShiftLeft(ShiftRight(argb, 16 - display.mGreenBits), display.mGreenShift) & format.greenMask) |
           (ShiftLeft(ShiftRight(argb, 8 - display.mBlueBits), display.mBlueShift) & format.blueMask);
}

/// One 8-bit channel read back from a surface pixel, so that a 5-bit 31 becomes 248.
uint32_t ChannelOf(uint32_t pixel, int shift, int bits)
{
    const uint32_t value = ShiftRight(pixel, shift);
    // Channels wider than 8 bits keep their top 8; a 6-bit green of 32 becomes 128.
    return (bits <= 8 ? ShiftLeft(value, 8 - bits) : ShiftRight(value, bits - 8)) & 0xFF;
}

/// The rasterizer's frame-buffer format for a locked surface; nullopt for a layout it has no code for.
bool RasterFormatOf(const Platform::PixelFormat& format, Raster::PixelFormat& out)
{
    // Any 32-bit layout is taken as Rgb888 whatever its masks; only ExactRasterFormatOf checks
    // them.
    if (format.rgbBitCount == 32) {
        out = Raster::PixelFormat::Rgb888;
        return true;
    }
    // 16-bit layouts must match these masks exactly; any other layout or depth gives false and
    // leaves out untouched.
    if (format.rgbBitCount == 16 && format.redMask == 0xF800 && format.greenMask == 0x07E0 &&
        format.blueMask == 0x001F) {
        out = Raster::PixelFormat::Rgb565;
        return true;
    }
    if (format.rgbBitCount == 16 && format.redMask == 0x7C00 && format.greenMask == 0x03E0 &&
        format.blueMask == 0x001F) {
        out = Raster::PixelFormat::Rgb555;
        return true;
    }
    return false;
}

/// The rasterizer's format for a surface layout whose pixels it writes exactly as the surface's own loops do:
/// 32-bit red, green and blue from the high byte down, 5-6-5 and 5-5-5.
bool ExactRasterFormatOf(const Platform::PixelFormat& format, Raster::PixelFormat& out)
{
    // Rejects 32-bit layouts with channels elsewhere, which RasterFormatOf alone would accept.
    if (format.rgbBitCount == 32 &&
        (format.redMask != 0xFF0000 || format.greenMask != 0xFF00 || format.blueMask != 0xFF))
        return false;
    return RasterFormatOf(format, out);
}

/// The source of a software transformed blit or textured triangles as the rasterizer takes it; false when the
/// image has no pixels to give.
bool TextureOf(Image* image, Raster::TriTexture& texture)
{
    // Only a memory image can serve as the source; null or any other image gives false.
    auto* source = image ? image->AsMemoryImage() : nullptr;
    if (!source)
        return false;
    // Committed first, so the alpha and transparency flags copied below are brought up to date
    // with the bits.
    source->CommitBits();
    const uint32_t* bits = source->GetBits();
    if (!bits || source->GetWidth() <= 0 || source->GetHeight() <= 0)
        return false;
    texture.texels = bits;
    texture.width = source->GetWidth();
    texture.height = source->GetHeight();
    texture.pitch = 0;
    texture.hasAlpha = source->mHasAlpha;
    texture.hasTransparency = source->mHasTrans;
    return true;
}

} // namespace

// A null display falls back to the global app; the image registers with the display here, and the
// destructor unregisters it.
DDImage::DDImage(DDInterface* display) : MemoryImage(display ? display->mApp : gPyxoAppBase), mDDInterface(display)
{
    if (mDDInterface)
        mDDInterface->AddImage(this);
}

DDImage::~DDImage()
{
    // The surface is released, and unlocked if still locked, before the image leaves the display's
    // list.
    ReleaseSurface();
    if (mDDInterface)
        mDDInterface->RemoveImage(this);
}

bool DDImage::Uses3D() const
{
    // True only while the image holds the display's own draw surface in 3-D mode; that surface is
    // never locked here, and drawing on it goes through the 3-D interface.
    return mDDInterface && mDDInterface->mIs3D && mSurface && mSurface == mDDInterface->mDrawSurface;
}

bool DDImage::Check3D(Image* image)
{
    // Null, or any image that is not a DDImage, counts as not 3-D.
    const auto* surfaceImage = dynamic_cast<const DDImage*>(image);
    return surfaceImage && surfaceImage->Uses3D();
}

bool DDImage::IsScreenImage() const
{
    return mDDInterface && mDDInterface->mScreenImage.get() == this;
}

Platform::DirectDrawSurface* DDImage::GetSurface()
{
    // Made on demand from the bits; stays null when GenerateDDSurface fails, as it does for an
    // image with alpha.
    if (!mSurface)
        GenerateDDSurface();
    return mSurface.Get();
}

void DDImage::SetSurface(Platform::DirectDrawSurface* surface)
{
    // Shared first: the surface handed in may be the one held now.
    Platform::ComRef<Platform::DirectDrawSurface> shared =
        Platform::ComRef<Platform::DirectDrawSurface>::Share(surface);
    // Releasing first unlocks the old surface if it was locked, so a nested lock count never
    // carries over to the new one.
    ReleaseSurface();
    mSurface = std::move(shared);
    // From here on the purge and delete methods keep this surface rather than dropping or
    // rebuilding it.
    mSurfaceSet = true;
    mNoLock = false;
    if (!mSurface)
        return;
    Platform::SurfaceDesc desc;
    desc.size = Platform::kSurfaceDescSize1;
    desc.flags = Platform::DDSD_WIDTH | Platform::DDSD_HEIGHT;
    // When the description cannot be read, the old width and height stay.
    if (!Failed(mSurface->GetSurfaceDesc(&desc))) {
        mWidth = desc.width;
        mHeight = desc.height;
    }
}

bool DDImage::LockSurface()
{
    // The 3-D draw surface is never locked here, so GetBits returns null for it.
    if (Uses3D())
        return false;
    // Nested locks share one real lock: only the first call locks, and mLockDesc holds its
    // pointer, pitch and format until the count falls to 0. Example: Lock, Lock, Unlock leaves the
    // surface locked with a count of 1.
    if (mLockCount == 0) {
        mLockDesc = Platform::SurfaceDesc{};
        mLockDesc.size = Platform::kSurfaceDescSize1;
        // GetSurface may create the surface here; GenerateDDSurface locks and unlocks it once to
        // fill it before this lock is taken.
        if (!GetSurface() || Failed(mSurface->Lock(nullptr, &mLockDesc, Platform::DDLOCK_WAIT)))
            return false;
    }
    ++mLockCount;
    return true;
}

bool DDImage::UnlockSurface()
{
    // An unbalanced call returns false without touching the count.
    if (Uses3D() || mLockCount <= 0)
        return false;
    if (--mLockCount == 0 && mSurface)
        mSurface->Unlock();
    return true;
}

void DDImage::DeleteDDSurface()
{
    if (!mSurface)
        return;
    // With no colour table, bits or 3-D data, the surface is the only copy, so it is read back
    // into bits before it goes.
    if (!mColorTable && !mBits && !mD3DData)
        GetBits();
    ReleaseSurface();
}

void DDImage::ReleaseSurface()
{
    // A surface shared with the display must not stay locked behind us.
    if (mSurface && mLockCount > 0)
        mSurface->Unlock();
    mLockCount = 0;
    mSurface.Reset();
}

void DDImage::FreeNonSurfaceData()
{
    // Until a surface holds the pixels, the memory stores are their only copy.
    if (!mSurface)
        return;
    // Runs after drawing into the surface, when these stores no longer match it.
    mBits.reset();
    mNativeAlphaData.reset();
    mRLAdditiveData.reset();
    mRLAlphaData.reset();
    mColorTable.reset();
    mColorIndices.reset();
}

void DDImage::PurgeBits()
{
    // A handed-in surface is kept with its pixels as they are.
    if (mSurfaceSet)
        return;
    mPurgeBits = true;
    CommitBits();
    // With a 3-D accelerated app the surface is given up: its pixels are read back into bits and
    // the memory image's purge deals with them.
    if (mApp && mApp->Is3DAccelerated()) {
        if (mSurface) {
            GetBits();
            DeleteDDSurface();
        }
        MemoryImage::PurgeBits();
        return;
    }
    // Otherwise, when a surface is wanted and can be made, it becomes the only store; if it cannot
    // be made, the memory purge runs as usual.
    if (mWantDDSurface && GenerateDDSurface()) {
        // The surface alone holds the pixels now.
        mBits.reset();
        mColorIndices.reset();
        mColorTable.reset();
        return;
    }
    MemoryImage::PurgeBits();
}

void DDImage::DropBitsHeldByTextures()
{
    // A surface is a store of its own, which the bits are read back from first.
    if (mSurfaceSet || mSurface)
        return;
    MemoryImage::DropBitsHeldByTextures();
}

void DDImage::DeleteExtraBuffers()
{
    if (mSurfaceSet)
        return;
    // The surface goes too, read back first when nothing else holds the pixels.
    MemoryImage::DeleteExtraBuffers();
    DeleteDDSurface();
}

void DDImage::ReInit()
{
    MemoryImage::ReInit();
    // A surface wanted before ReInit is made again afterwards.
    if (mWantDDSurface)
        GenerateDDSurface();
}

void DDImage::BitsChanged()
{
    MemoryImage::BitsChanged();
    // The surface is made again from the new bits; a screen image keeps the surface it was given.
    if (mSurface && !mSurfaceSet)
        ReleaseSurface();
}

void DDImage::CommitBits()
{
    // With a surface the transparency flags stay as they are: the bits may be gone.
    if (!mSurface)
        MemoryImage::CommitBits();
}

void DDImage::DeleteNativeData()
{
    if (mSurfaceSet)
        return;
    MemoryImage::DeleteNativeData();
    DeleteDDSurface();
}

void DDImage::Create(int width, int height)
{
    mBits.reset();
    // A palette of the old size would be read with the new one.
    mColorTable.reset();
    mColorIndices.reset();
    // Negative sizes become 0; BitsChanged then drops any surface of the old size.
    mWidth = std::max(width, 0);
    mHeight = std::max(height, 0);
    BitsChanged();
}

bool ReadSurfaceRows(const Platform::SurfaceDesc& locked, const NativeDisplay& display, int width, int height,
                     size_t outStride, uint32_t* out)
{
    // Reads width x height pixels of a locked surface into out, rows outStride pixels apart, as
    // opaque 0xAARRGGBB; false, with out untouched, for no pointer or a depth other than 16 or 32.
    // Channels are placed by the display's shifts and bit counts, not by the surface's masks.
    const uint32_t bitCount = locked.pixelFormat.rgbBitCount;
    if (!locked.surface || (bitCount != 16 && bitCount != 32))
        return false;
    // The display's usual layout is read a row at a time, which the compiler turns into a vector copy.
    const bool plainRgb = bitCount == 32 && display.mRedShift == 16 && display.mRedBits == 8 &&
                          display.mGreenShift == 8 && display.mGreenBits == 8 && display.mBlueShift == 0 &&
                          display.mBlueBits == 8;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = locked.surface + static_cast<ptrdiff_t>(y) * locked.pitch;
        uint32_t* target = out + size_t(y) * outStride;
        if (plainRgb) {
            // In this layout each surface pixel already is 0x00RRGGBB, so only the alpha byte is
            // added. Example: bytes 40 80 FF 00 read as 0x00FF8040 and become 0xFFFF8040.
            std::memcpy(target, row, size_t(std::max(width, 0)) * sizeof(uint32_t));
            for (int x = 0; x < width; ++x)
                target[x] |= 0xFF000000;
            continue;
        }
        for (int x = 0; x < width; ++x) {
            uint32_t p = 0;
            if (bitCount == 16) {
                // Pixels are assembled little-endian byte by byte, so the row pointer needs no
                // alignment.
                p = uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8;
            } else {
                const uint8_t* q = row + 4 * x;
                p = uint32_t(q[0]) | uint32_t(q[1]) << 8 | uint32_t(q[2]) << 16 | uint32_t(q[3]) << 24;
            }
            // Example: a 5-6-5 pixel 0xF800 gives red 248, green 0 and blue 0, so 0xFFF80000.
            target[x] = 0xFF000000 | ChannelOf(p, display.mRedShift, display.mRedBits) << 16 |
                        ChannelOf(p, display.mGreenShift, display.mGreenBits) << 8 |
                        ChannelOf(p, display.mBlueShift, display.mBlueBits);
        }
    }
    return true;
}

uint32_t* DDImage::GetBits()
{
    // Bits made once stay cached, and later calls neither lock nor read the surface again; drawing
    // into the surface therefore drops them through FreeNonSurfaceData.
    if (mBits)
        return mBits.get();
    if (!mSurface)
        return MemoryImage::GetBits();
    // mNoLock blocks reading back; SetSurface clears it.
    if (mNoLock || !LockSurface())
        return nullptr;
    const size_t pixels = size_t(std::max(mWidth, 0)) * size_t(std::max(mHeight, 0));
    // One word past the pixels holds kGuardWord, and the rest starts at 0. Example: 100 x 50
    // allocates 5001 words.
    mBits.reset(new (std::nothrow) uint32_t[pixels + 1]());
    if (!mBits) {
        UnlockSurface();
        return nullptr;
    }
    mBits[pixels] = kGuardWord;
    const NativeDisplay fallback;
    // Without a display, a default NativeDisplay gives the channel layout.
    const NativeDisplay& display = mDDInterface ? static_cast<const NativeDisplay&>(*mDDInterface) : fallback;
    // Only what both the image and the surface cover is read; the rest stays 0.
    ReadSurfaceRows(mLockDesc, display, std::min(mWidth, mLockDesc.width), std::min(mHeight, mLockDesc.height),
                    size_t(mWidth), mBits.get());
    // The bits stay after the unlock, so surface and bits now hold the same pixels.
    UnlockSurface();
    return mBits.get();
}

bool DDImage::Palletize()
{
    const bool palletized = MemoryImage::Palletize();
    // The palette becomes the store; GenerateDDSurface expands it back into bits if a surface is
    // wanted later.
    if (palletized)
        DeleteDDSurface();
    return palletized;
}

void DDImage::SetVideoMemory(bool videoMemory)
{
    // The same setting does nothing; a change reads the pixels back and drops the surface so the
    // next one is created in the other memory.
    if (videoMemory == mVideoMemory)
        return;
    mVideoMemory = videoMemory;
    GetBits();
    DeleteDDSurface();
}

bool DDImage::GenerateDDSurface()
{
    if (mSurface)
        return true;
    if (!mDDInterface)
        return false;
    CommitBits();
    // A surface holds no partial alpha, so an image with alpha never gets one.
    if (mHasAlpha)
        return false;
    // Set before any step can fail, so ReInit tries again even after a failure.
    mWantDDSurface = true;
    // The fill reads only mBits, so a palette or other store is expanded into bits first.
    if (mColorTable || (!mBits && (mNativeAlphaData || mD3DData)))
        MemoryImage::GetBits(); // the pixels of the other stores, as bits

    Platform::SurfaceDesc desc;
    desc.flags = Platform::DDSD_CAPS | Platform::DDSD_HEIGHT | Platform::DDSD_WIDTH;
    desc.width = mWidth;
    desc.height = mHeight;
    // Video or system memory, as chosen through SetVideoMemory.
    desc.caps.caps = mVideoMemory ? Platform::DDSCAPS_VIDEOMEMORY : Platform::DDSCAPS_SYSTEMMEMORY;

    // Surface creation runs under the display's critical section, held to the end of the fill.
    AutoCrit lock(mDDInterface->mCritSect);
    if (Failed(mDDInterface->CreateSurface(desc, mSurface)) || !mSurface)
        return false;
    if (!LockSurface()) {
        // A surface that was never filled must not pass for this image's pixels.
        ReleaseSurface();
        return false;
    }
    bool generated = true;
    // A lock that yields no pixel pointer leaves the surface as created, and it still counts as
    // made.
    if (!mLockDesc.surface) {
        // Nothing to fill.
    } else if (mLockDesc.pixelFormat.rgbBitCount == 16) {
        FillSurface16();
    } else if (mLockDesc.pixelFormat.rgbBitCount == 32) {
        FillSurface32();
    } else {
        // Any depth other than 16 or 32 drops the new surface and reports failure.
        generated = false;
    }
    UnlockSurface();
    if (!generated)
        ReleaseSurface();
    return generated;
}

DDImage::SurfaceSource DDImage::SourceForSurface() const
{
    // Only the part that both the image and the locked surface cover is filled, read with the
    // image's own stride. Example: a 100 x 80 image on a 128 x 64 surface fills 100 x 64 pixels,
    // rows 100 apart in the bits.
    return {mBits.get(), size_t(mWidth), std::min(mWidth, mLockDesc.width), std::min(mHeight, mLockDesc.height)};
}

void DDImage::FillSurface16()
{
    // Without bits nothing is written, and the surface keeps the contents it was created with.
    const SurfaceSource source = SourceForSurface();
    if (!source.bits)
        return;
    const Platform::PixelFormat format = mLockDesc.pixelFormat;
    const NativeDisplay& display = *mDDInterface;
    const size_t count = size_t(source.width) * size_t(source.height);
    std::vector<uint16_t> converted(count);
    // The first pixel that is not fully opaque gives the candidate key in surface format; when
    // there is none, the candidate stays 0.
    uint16_t key = 0;
    bool keyFound = false;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t c = source.At(i);
        converted[i] = static_cast<uint16_t>(ToSurfaceColor(c, display, format));
        if (!keyFound && (c >> 24) < 255) {
            key = converted[i];
            keyFound = true;
        }
    }
    if (mHasTrans) {
        // ColorKey16 keeps the candidate unless an opaque pixel converts to the same value.
        key = ColorKey16(source, converted, key);
        for (size_t i = 0; i < count; ++i) {
            // Every pixel with alpha below 255 becomes the key, so a blit with the source key
            // skips partly visible pixels too.
            if ((source.At(i) >> 24) != 255)
                converted[i] = key;
        }
    }
    for (int y = 0; y < source.height; ++y) {
        uint8_t* row = mLockDesc.surface + static_cast<ptrdiff_t>(y) * mLockDesc.pitch;
        for (int x = 0; x < source.width; ++x) {
            const uint16_t v = converted[size_t(y) * size_t(source.width) + size_t(x)];
            // Low byte first, the order ReadSurfaceRows reads back.
            row[2 * x] = static_cast<uint8_t>(v);
            row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
        }
    }
    if (mHasTrans) {
        const Platform::ColorKey colorKey{key, key};
        // Low and high bounds are equal, so exactly one value is transparent; Blt uses it through
        // DDBLT_KEYSRC when the source has mHasTrans.
        mSurface->SetColorKey(Platform::DDCKEY_SRCBLT, &colorKey);
    }
}

uint16_t DDImage::ColorKey16(const SurfaceSource& source, const std::vector<uint16_t>& converted, uint16_t key)
{
    bool keyTaken = false;
    // The candidate stands unless some fully opaque pixel has the same converted value.
    for (size_t i = 0; i < converted.size() && !keyTaken; ++i)
        keyTaken = (source.At(i) >> 24) == 255 && converted[i] == key;
    if (!keyTaken)
        return key;
    // Every value an opaque or partly visible pixel uses; the last block of 32 values with a free one gives the
    // key.
    auto used = std::make_unique<std::bitset<65536>>();
    for (size_t i = 0; i < converted.size(); ++i) {
        // Fully transparent pixels do not count as used.
        if ((source.At(i) >> 24) > 0)
            used->set(converted[i]);
    }
    // Each block with a free value overwrites key with its first free value, so the last such
    // block wins. Example: with only 5 and 40 free, block 0 gives 5 and block 1 then gives 40.
    // When all 65536 values are used, the candidate stays.
    for (uint32_t word = 0; word < 2048; ++word) {
        for (uint32_t bit = 0; bit < 32; ++bit) {
            if (!used->test(word * 32 + bit)) {
                key = static_cast<uint16_t>(word * 32 + bit);
                break;
            }
        }
    }
    return key;
}

void DDImage::FillSurface32()
{
    const SurfaceSource source = SourceForSurface();
    if (!source.bits)
        return;
    const Platform::PixelFormat format = mLockDesc.pixelFormat;
    const NativeDisplay& display = *mDDInterface;
    // The key is found before the fill, so every non-opaque pixel gets the same value.
    const uint32_t key = mHasTrans ? ColorKey32(source) : 0;
    for (int y = 0; y < source.height; ++y) {
        uint8_t* row = mLockDesc.surface + static_cast<ptrdiff_t>(y) * mLockDesc.pitch;
        for (int x = 0; x < source.width; ++x) {
            const uint32_t c = source.At(x, y);
            // Non-opaque pixels are written as the key value itself, without conversion.
            const uint32_t v = mHasTrans && (c >> 24) != 255 ? key : ToSurfaceColor(c, display, format);
            uint8_t* q = row + 4 * x;
            // Low byte first, the order ReadSurfaceRows reads back.
            q[0] = static_cast<uint8_t>(v);
            q[1] = static_cast<uint8_t>(v >> 8);
            q[2] = static_cast<uint8_t>(v >> 16);
            q[3] = static_cast<uint8_t>(v >> 24);
        }
    }
    if (mHasTrans) {
        const Platform::ColorKey colorKey{key, key};
        mSurface->SetColorKey(Platform::DDCKEY_SRCBLT, &colorKey);
    }
}

uint32_t DDImage::ColorKey32(const SurfaceSource& source)
{
    // The first pixel that is not opaque gives the key, unless an opaque pixel has its colour; then the first
    // colour no visible pixel uses.
    uint32_t key = 0;
    bool found = false;
    for (int y = 0; y < source.height && !found; ++y) {
        for (int x = 0; x < source.width && !found; ++x) {
            if ((source.At(x, y) >> 24) < 255) {
                key = source.At(x, y);
                found = true;
            }
        }
    }
    bool keyTaken = false;
    for (int y = 0; y < source.height && !keyTaken; ++y) {
        for (int x = 0; x < source.width && !keyTaken; ++x)
            keyTaken = (source.At(x, y) >> 24) == 255 && (source.At(x, y) & 0xFFFFFF) == key;
    }
    if (!keyTaken)
        return key;
    // 2^24 bits, about 2 MB, so it lives on the heap.
    auto used = std::make_unique<std::bitset<(1u << 24)>>();
    for (int y = 0; y < source.height; ++y) {
        for (int x = 0; x < source.width; ++x) {
            // Fully transparent pixels do not count as used.
            if ((source.At(x, y) >> 24) > 0)
                used->set(source.At(x, y) & 0xFFFFFF);
        }
    }
    // The lowest free value wins; when every one of the 2^24 values is used, the first candidate
    // stays.
    for (uint32_t value = 0; value < (1u << 24); ++value) {
        if (!used->test(value))
            return value;
    }
    return key;
}

bool DDImage::FillPolygon3D(const Point* points, int count, const Rect* clipRect, const Color& color, int drawMode,
                            int tx, int ty, bool /*convex*/)
{
    // False outside 3-D, so the polygon is left to the caller.
    if (!Uses3D())
        return false;
    mDDInterface->mD3DInterface->FillPolygon(points, count, clipRect, color, drawMode, tx, ty);
    return true;
}

// Whether this image draws into its own surface: a surface holds neither partial alpha nor a transparent pixel,
// and with 3-D on every drawing goes through the 3-D display instead.
bool DDImage::DrawsIntoSurface() const
{
    return !mHasAlpha && !mHasTrans && !(mDDInterface && mDDInterface->mIs3D);
}

void DDImage::FillRect(const Rect& rect, const Color& color, int drawMode)
{
    if (Uses3D()) {
        mDDInterface->mD3DInterface->FillRect(rect, color, drawMode);
        return;
    }
    CommitBits();
    if (DrawsIntoSurface()) {
        // Only modes 0 (normal) and 1 (additive) draw into the surface.
        if (drawMode == 0)
            NormalFillRect(rect, color);
        else if (drawMode == 1)
            AdditiveFillRect(rect, color);
        // The surface now differs from the memory stores, which are dropped.
        FreeNonSurfaceData();
        return;
    }
    MemoryImage::FillRect(rect, color, drawMode);
}

// A horizontal or vertical line is a rectangle fill; true when it was one.
bool DDImage::DrawStraightLine(double startX, double startY, double endX, double endY, const Color& color, int drawMode)
{
    // Coordinates are truncated to int. Example: (2, 5) to (7, 5) fills Rect(2, 5, 6, 1); a
    // vertical line from (3, 9) to (3, 4) fills Rect(3, 4, 1, 6).
    if (startY == endY) {
        const int x = static_cast<int>(std::min(startX, endX));
        const int y = static_cast<int>(startY);
        FillRect(Rect(x, y, static_cast<int>(std::max(startX, endX)) - x + 1, static_cast<int>(endY - startY + 1)),
                 color, drawMode);
        return true;
    }
    if (startX == endX) {
        const int x = static_cast<int>(startX);
        const int y = static_cast<int>(std::min(startY, endY));
        FillRect(Rect(x, y, static_cast<int>(endX - startX + 1), static_cast<int>(std::max(startY, endY)) - y + 1),
                 color, drawMode);
        return true;
    }
    // Diagonal lines are left to the caller.
    return false;
}

void DDImage::DrawLine(double startX, double startY, double endX, double endY, const Color& color, int drawMode)
{
    DrawAnyLine(startX, startY, endX, endY, color, drawMode, false);
}

void DDImage::DrawLineAA(double startX, double startY, double endX, double endY, const Color& color, int drawMode)
{
    DrawAnyLine(startX, startY, endX, endY, color, drawMode, true);
}

void DDImage::DrawAnyLine(double startX, double startY, double endX, double endY, const Color& color, int drawMode,
                          bool antiAliased)
{
    if (Uses3D()) {
        mDDInterface->mD3DInterface->DrawLine(startX, startY, endX, endY, color, drawMode);
        return;
    }
    if (DrawsIntoSurface()) {
        // Straight lines become rectangle fills, which commit the bits themselves.
        if (DrawStraightLine(startX, startY, endX, endY, color, drawMode))
            return;
        CommitBits();
        // Modes other than 0 and 1 draw nothing here.
        if (drawMode == 0 && antiAliased)
            NormalDrawLineAA(startX, startY, endX, endY, color);
        else if (drawMode == 0)
            NormalDrawLine(startX, startY, endX, endY, color);
        else if (drawMode == 1 && antiAliased)
            AdditiveDrawLineAA(startX, startY, endX, endY, color);
        else if (drawMode == 1)
            AdditiveDrawLine(startX, startY, endX, endY, color);
        FreeNonSurfaceData();
        return;
    }
    // Deliberate: an anti-aliased line too is a plain line here, not the memory image's anti-aliased one.
    MemoryImage::DrawLine(startX, startY, endX, endY, color, drawMode);
}

void DDImage::Blt(Image* image, int x, int y, const Rect& srcRect, const Color& color, int drawMode)
{
    if (!image)
        return;
    // Marked as drawn on every path, before any early return.
    image->mDrawn = true;
    CommitBits();
    if (Uses3D()) {
        D3DInterface& d3d = *mDDInterface->mD3DInterface;
        // The surface-to-surface copy is taken only for a normal draw in white, outside the 3-D
        // interface's transformed mode, from a surface image with no alpha; anything else becomes
        // a textured quad.
        auto* source = drawMode == 0 && color == kWhite && !d3d.mTransformedDraw ? image->AsSurfaceImage() : nullptr;
        if (source && source->mSurface && !source->mHasAlpha) {
            // Opaque copies between two surfaces need no texture.
            const bool wasLocked = mLockCount > 0;
            // The destination is unlocked for the blit and locked again after, which also
            // refreshes mLockDesc with the new lock's pointer and pitch.
            if (wasLocked)
                mSurface->Unlock();
            const Platform::WindowRect from{srcRect.mX, srcRect.mY, srcRect.mX + srcRect.mWidth,
                                            srcRect.mY + srcRect.mHeight};
            const Platform::WindowRect to{x, y, x + srcRect.mWidth, y + srcRect.mHeight};
            const Platform::BltFx fx;
            // A transparent source is blitted with its colour key, so its key pixels are skipped.
            const uint32_t flags = Platform::DDBLT_WAIT | (source->mHasTrans ? Platform::DDBLT_KEYSRC : 0);
            mSurface->Blt(&to, source->mSurface.Get(), &from, flags, &fx);
            if (wasLocked)
                mSurface->Lock(nullptr, &mLockDesc, Platform::DDLOCK_WAIT);
        } else {
            d3d.BltTexturedQuad(image, static_cast<float>(x), static_cast<float>(y), srcRect, color, drawMode, false);
        }
        return;
    }
    // Unlike fills and lines, a screen image still draws into its surface when 3-D is on.
    if (!mHasAlpha && !mHasTrans && (!(mDDInterface && mDDInterface->mIs3D) || IsScreenImage())) {
        if (drawMode == 0)
            NormalBlt(image, x, y, srcRect, color);
        else if (drawMode == 1)
            AdditiveBlt(image, x, y, srcRect, color);
        FreeNonSurfaceData();
        return;
    }
    MemoryImage::Blt(image, x, y, srcRect, color, drawMode);
}

void DDImage::BltF(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect, const Color& color,
                   int drawMode)
{
    if (!image)
        return;
    image->mDrawn = true;
    if (!Uses3D()) {
        // Without 3-D, a float blit is a rotated blit with no angle.
        BltRotated(image, x, y, srcRect, clipRect, color, drawMode, 0.0, 0.0f, 0.0f);
        return;
    }
    D3DInterface& d3d = *mDDInterface->mD3DInterface;
    const FRect area(x, y, srcRect.mWidth, srcRect.mHeight);
    const FRect clipped = area.Intersection(FRect(clipRect.mX, clipRect.mY, clipRect.mWidth, clipRect.mHeight));
    // Example: x = 10, a 20-wide source and a clip from 0, 25 wide, clip to 15 wide, so the
    // transformed path runs with the clip rectangle; a source fully outside the clip draws
    // nothing.
    if (clipped.mWidth == srcRect.mWidth && clipped.mHeight == srcRect.mHeight) {
        d3d.BltTexturedQuad(image, x, y, srcRect, color, drawMode, true);
    } else if (clipped.mWidth > 0 && clipped.mHeight > 0) {
        Matrix3 transform(true);
        transform.Translate(x, y);
        d3d.BltTransformed(image, &clipRect, color, drawMode, srcRect, transform, true, 0.0f, 0.0f);
    }
}

void DDImage::BltTransformed(Image* image, const Rect* clipRect, const Color& color, int drawMode, const Rect& srcRect,
                             const Matrix3& transform, bool linearFilter, float x, float y, bool /*center*/)
{
    if (!image)
        return;
    image->mDrawn = true;
    if (Uses3D()) {
        mDDInterface->mD3DInterface->BltTransformed(image, clipRect, color, drawMode, srcRect, transform, linearFilter,
                                                    x, y);
        return;
    }
    Raster::TriTexture texture;
    // A source without pixels or an empty rectangle draws nothing.
    if (!TextureOf(image, texture) || srcRect.mWidth <= 0 || srcRect.mHeight <= 0)
        return;
    // The corners of the source rectangle through the matrix, moved by (x - 0.5, y - 0.5), as one strip.
    const float w = static_cast<float>(srcRect.mWidth);
    const float h = static_cast<float>(srcRect.mHeight);
    const float corners[4][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    // Texture coordinates are in 0 to 1 of the whole image. Example: srcRect (16, 0, 32, 32) in a
    // 64 x 64 texture gives u 0.25 to 0.75 and v 0 to 0.5.
    const float left = static_cast<float>(srcRect.mX) / static_cast<float>(texture.width);
    const float top = static_cast<float>(srcRect.mY) / static_cast<float>(texture.height);
    const float right = static_cast<float>(srcRect.mX + srcRect.mWidth) / static_cast<float>(texture.width);
    const float bottom = static_cast<float>(srcRect.mY + srcRect.mHeight) / static_cast<float>(texture.height);
    const float uv[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
    // Corners in the order top-left, top-right, bottom-left, bottom-right, so the strip makes the
    // two triangles of the quad.
    Raster::TriVertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        const Vector2 p = transform * Vector2(corners[i][0], corners[i][1]);
        // White vertex colour, with vertex colours off below, so only the call's colour tints.
        vertices[i] = {p.x + x - 0.5f, p.y + y - 0.5f, uv[i][0], uv[i][1], 0xFFFFFFFF};
    }
    DrawTrianglesIntoSurface(vertices, 4, &texture, clipRect, color, drawMode, linearFilter, false);
}

void DDImage::BltTexturedTriangles(Image* image, const TriVertex (*vertices)[3], int numTriangles, const Rect& clipRect,
                                   const Color& color, int drawMode, float tx, float ty, bool blend)
{
    if (!image)
        return;
    image->mDrawn = true;
    if (Uses3D()) {
        mDDInterface->mD3DInterface->DrawTrianglesTex(image, vertices, numTriangles, color, drawMode, tx, ty, blend);
        return;
    }
    if (!vertices || numTriangles < 1)
        return;
    Raster::TriTexture texture;
    const bool textured = TextureOf(image, texture);
    for (int i = 0; i < numTriangles; ++i) {
        Raster::TriVertex triangle[3];
        // Vertex colours are used only when some vertex has a non-zero colour.
        bool vertexColours = false;
        for (int k = 0; k < 3; ++k) {
            const TriVertex& v = vertices[i][k];
            triangle[k] = {v.x + tx, v.y + ty, v.u, v.v, v.color};
            vertexColours = vertexColours || v.color != 0;
        }
        // blend goes in as the filter flag; each triangle is its own strip, so each one locks,
        // draws, unlocks and drops the memory stores.
        DrawTrianglesIntoSurface(triangle, 3, textured ? &texture : nullptr, &clipRect, color, drawMode, blend,
                                 vertexColours);
    }
}

bool DDImage::DrawImageQuad(Image* image, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                            const Color& color, int drawMode, bool mirror)
{
    // False when it cannot draw: no surface, a layout the rasterizer does not write exactly, or no
    // source pixels. True means the quad was handled, even when nothing lay inside the image.
    Raster::PixelFormat format = Raster::PixelFormat::Rgb888;
    Raster::TriTexture texture;
    if (!GetSurface() || !ExactRasterFormatOf(mSurface->Format(), format) || !TextureOf(image, texture))
        return false;
    Rect from = srcRect;
    Rect to = destRect;
    const bool unscaled = srcRect.mWidth == destRect.mWidth && srcRect.mHeight == destRect.mHeight;
    const Rect inside = srcRect.Intersection(Rect(0, 0, texture.width, texture.height));
    // Example: srcRect (-4, 0, 20, 10) in a 16 x 10 texture gives inside (0, 0, 16, 10), cutLeft 4
    // and cutRight 0; the destination moves 4 right, or 0 when mirrored, because mirroring puts
    // the right cut on the left.
    if (!(inside == srcRect)) {
        // Only the image's own texels are drawn; a stretch past them is left to the caller's loops.
        if (!unscaled)
            return false;
        if (inside.mWidth <= 0 || inside.mHeight <= 0)
            return true;
        const int cutLeft = inside.mX - srcRect.mX;
        const int cutRight = srcRect.mX + srcRect.mWidth - (inside.mX + inside.mWidth);
        to = Rect(destRect.mX + (mirror ? cutRight : cutLeft), destRect.mY + inside.mY - srcRect.mY, inside.mWidth,
                  inside.mHeight);
        from = inside;
    }
    if (from.mWidth <= 0 || from.mHeight <= 0 || to.mWidth <= 0 || to.mHeight <= 0)
        return true;
    // Corners half a pixel up and left of the destination's: texel centres fall on pixel centres.
    const float left = static_cast<float>(to.mX) - 0.5f;
    const float top = static_cast<float>(to.mY) - 0.5f;
    const float right = left + static_cast<float>(to.mWidth);
    const float bottom = top + static_cast<float>(to.mHeight);
    float u0 = static_cast<float>(from.mX) / static_cast<float>(texture.width);
    float u1 = static_cast<float>(from.mX + from.mWidth) / static_cast<float>(texture.width);
    if (mirror)
        std::swap(u0, u1);
    const float v0 = static_cast<float>(from.mY) / static_cast<float>(texture.height);
    const float v1 = static_cast<float>(from.mY + from.mHeight) / static_cast<float>(texture.height);
    const Raster::TriVertex quad[4] = {{left, top, u0, v0, 0xFFFFFFFF},
                                       {right, top, u1, v0, 0xFFFFFFFF},
                                       {left, bottom, u0, v1, 0xFFFFFFFF},
                                       {right, bottom, u1, v1, 0xFFFFFFFF}};
    DrawTrianglesIntoSurface(quad, 4, &texture, &clipRect, color, drawMode, false, false);
    return true;
}

void DDImage::DrawTrianglesIntoSurface(const Raster::TriVertex* vertices, int count, const Raster::TriTexture* texture,
                                       const Rect* clipRect, const Color& color, int drawMode, bool filter,
                                       bool vertexColours)
{
    // Without a surface or a lock, nothing is drawn and the memory stores are kept.
    if (!GetSurface() || !LockSurface())
        return;
    Raster::PixelFormat format = Raster::PixelFormat::Rgb888;
    // A layout the rasterizer does not know draws nothing, yet the lock is still released and the
    // memory stores are still dropped.
    if (mLockDesc.surface && RasterFormatOf(mLockDesc.pixelFormat, format)) {
        Raster::TriDestination destination;
        destination.bits = mLockDesc.surface;
        destination.width = mLockDesc.width;
        destination.height = mLockDesc.height;
        destination.pitch = mLockDesc.pitch;
        destination.format = format;
        // Without a clip rectangle, the whole locked surface is the clip.
        const Raster::TriClipRect clip =
            clipRect ? Raster::TriClipRect{clipRect->mX, clipRect->mY, clipRect->mWidth, clipRect->mHeight}
                     : Raster::TriClipRect{0, 0, mLockDesc.width, mLockDesc.height};
        Raster::SoftwareDrawTriangleStrip(vertices, count, texture, color.ToInt(),
                                          static_cast<Raster::DrawMode>(drawMode), clip, destination, filter,
                                          vertexColours);
    }
    UnlockSurface();
    FreeNonSurfaceData();
}

} // namespace Pyxo
