/*
 * Keeps a memory image's pixels in several stores and converts between them. GetBits rebuilds the
 * ARGB bits from the palette, the native data or the 3-D textures. GetNativeAlphaData,
 * GetRLAlphaData and GetRLAdditiveData derive cached stores from the bits or the palette, and
 * BitsChanged drops those caches, so every write to the bits is followed by BitsChanged.
 * CommitBits recomputes the transparency flags lazily. PurgeBits, DropBitsHeldByTextures and
 * Palletize drop the bits only once another store holds the pixels. Conversion to and from the
 * display's premultiplied format, and a mirrored nearest-sample stretch, complete it.
 */
#include "graphics/MemoryImage.h"

#include "graphics/D3DInterface.h"
#include "graphics/DDInterface.h"
#include "graphics/MemoryImageGeometry.h"
#include "graphics/NativeDisplay.h"
#include "shell/PyxoAppBase.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace Pyxo {

namespace {

// The entry count of a colour table, and of the native data of a palettised image; one index byte
// reaches each entry.
constexpr int kPaletteSize = 256;

// Returns null instead of throwing when the array cannot be had; elements of a trivial type are
// left unset.
template <typename T>
std::unique_ptr<T[]> Allocate(size_t count)
{
    // A size from a damaged file must not end the program: the caller sees null and reports it.
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]);
}

// A null source gives null; otherwise a fresh array of count elements, or null when allocation
// fails, so the source must hold at least count elements.
template <typename T>
std::unique_ptr<T[]> CopyOf(const std::unique_ptr<T[]>& source, size_t count)
{
    if (!source) {
        return nullptr;
    }
    std::unique_ptr<T[]> copy = Allocate<T>(count);
    if (copy) {
        std::copy(source.get(), source.get() + count, copy.get());
    }
    return copy;
}

// One 8-bit channel premultiplied by alpha and placed in the display's format. Unsigned throughout, so that a
// mask reaching bit 31 never shifts into the sign.
uint32_t PackChannel(uint32_t value, uint32_t alpha, int bits, int shift, uint32_t mask)
{
    // (alpha + 1) lets full alpha keep the value: 255 x 256 >> 8 = 255, while alpha 0 gives 255 x
    // 1 >> 8 = 0. A 5-bit channel then drops three bits, 255 to 31; a bit count below 0, or of 32
    // or more, leaves the value as it is.
    uint32_t premultiplied = (value * (alpha + 1)) >> 8;
    if (bits >= 0 && bits <= 8) {
        premultiplied >>= unsigned(8 - bits);
    } else if (bits > 8 && bits < 32) {
        premultiplied <<= unsigned(bits - 8);
    }
    // A shift outside 0..31 would be undefined for a 32-bit value, so the channel is left out.
    if (shift < 0 || shift >= 32) {
        return 0;
    }
    return (premultiplied << unsigned(shift)) & mask;
}

// The inverse of PackChannel: back to an 8-bit value.
uint32_t UnpackChannel(uint32_t native, uint32_t alpha, int bits, int shift, uint32_t mask)
{
    // down is the bit just past the channel's top in the native word: 8-bit red at shift 16 gives
    // 24. Outside 1..40 the channel reads as 0.
    const int down = shift + bits;
    if (down <= 0 || down > 40) {
        return 0;
    }
    // Undoes the premultiplication by dividing by alpha + 1 with eight more bits, then moves the
    // channel's top bits to bits 0-7. For 8-bit red at shift 16, native red 0xFF and alpha 255:
    // (0xFF0000 << 8) / 256 = 0xFF0000, and (0xFF0000 << 8) >> 24 = 0xFF.
    const uint32_t unpremultiplied = (((native & mask) << 8) / (alpha + 1)) & mask;
    return uint32_t((uint64_t(unpremultiplied) << 8) >> unsigned(down)) & 0xFF;
}

// Run-length bytes of one row: each byte tells how many pixels from it onward (at most 255) share its class.
template <typename ClassOf>
void EncodeRuns(uint8_t* out, int width, int height, ClassOf classOf)
{
    // Each row is scanned from its right end, so every byte already knows the run to its right:
    // classes 0, 0, 1 give bytes 2, 1, 1. A run of 300 equal pixels starts with 46 bytes of 255,
    // then counts down from 254.
    for (int y = 0; y < height; ++y) {
        uint8_t* row = out + size_t(y) * size_t(width);
        int remaining = 0;
        // -1 matches no class, so the rightmost pixel of each row starts a run of 1.
        int nextClass = -1;
        for (int x = width - 1; x >= 0; --x) {
            const int pixelClass = classOf(size_t(y) * size_t(width) + size_t(x));
            remaining = pixelClass == nextClass ? remaining + 1 : 1;
            nextClass = pixelClass;
            row[x] = uint8_t(std::min(remaining, 255));
        }
    }
}

// The application's display, or null when there is no application.
NativeDisplay* DisplayOf(PyxoAppBase* app)
{
    return app != nullptr ? app->mDisplay.get() : nullptr;
}

} // namespace

uint32_t ToNativeColor(uint32_t argb, const NativeDisplay& display)
{
    const uint32_t alpha = argb >> 24;
    return (alpha << 24) |
           PackChannel((argb >> 16) & 0xFF, alpha, display.mRedBits, display.mRedShift, display.mRedMask) |
           PackChannel((argb >> 8) & 0xFF, alpha, display.mGreenBits, display.mGreenShift, display.mGreenMask) |
           PackChannel(argb & 0xFF, alpha, display.mBlueBits, display.mBlueShift, display.mBlueMask);
}

uint32_t FromNativeColor(uint32_t native, const NativeDisplay& display)
{
    const uint32_t alpha = native >> 24;
    return (alpha << 24) | (UnpackChannel(native, alpha, display.mRedBits, display.mRedShift, display.mRedMask) << 16) |
           (UnpackChannel(native, alpha, display.mGreenBits, display.mGreenShift, display.mGreenMask) << 8) |
           UnpackChannel(native, alpha, display.mBlueBits, display.mBlueShift, display.mBlueMask);
}

// Registers with the global application; a null one leaves the image unregistered.
MemoryImage::MemoryImage() : MemoryImage(gPyxoAppBase) {}

// The destructor removes the image again through the same pointer.
MemoryImage::MemoryImage(PyxoAppBase* app) : mApp(app)
{
    if (mApp != nullptr) {
        mApp->AddMemoryImage(this);
    }
}

MemoryImage::MemoryImage(const MemoryImage& other)
    : Image(other), mBitsChangedCount(other.mBitsChangedCount), mD3DFlags(other.mD3DFlags), mHasTrans(other.mHasTrans),
      mHasAlpha(other.mHasAlpha), mIsVolatile(other.mIsVolatile), mPurgeBits(other.mPurgeBits),
      mWantPal(other.mWantPal), mBitsChanged(other.mBitsChanged), mApp(other.mApp)
{
    const size_t pixels = PixelCount();
    // The source changes only while it is copied: bits it lacks are made, copied and dropped
    // again.
    auto& source = const_cast<MemoryImage&>(other);
    // A source whose pixels live only in derived stores lends its bits for the copy.
    const bool madeSourceBits = !source.mBits && !source.mColorTable;
    if (madeSourceBits) {
        source.GetBits();
    }
    if (source.mBits) {
        // pixels + 1 takes in the guard word after the last pixel.
        mBits = CopyOf(source.mBits, pixels + 1);
    }
    mColorTable = CopyOf(source.mColorTable, kPaletteSize);
    mColorIndices = CopyOf(source.mColorIndices, pixels);
    // Native data holds 256 entries for a palettised source and one per pixel otherwise.
    mNativeAlphaData = CopyOf(source.mNativeAlphaData, source.mColorTable ? size_t(kPaletteSize) : pixels);
    mRLAlphaData = CopyOf(source.mRLAlphaData, pixels);
    mRLAdditiveData = CopyOf(source.mRLAdditiveData, pixels);
    if (madeSourceBits) {
        source.mBits.reset();
    }
    if (mApp != nullptr) {
        mApp->AddMemoryImage(this);
    }
}

MemoryImage::~MemoryImage()
{
    if (mApp != nullptr) {
        mApp->RemoveMemoryImage(this);
    }
}

// Zero or negative sizes count as no pixels, so allocations and loops over the stores stay empty;
// the product is taken in size_t so that it does not overflow int.
size_t MemoryImage::PixelCount() const
{
    if (mWidth <= 0 || mHeight <= 0) {
        return 0;
    }
    return size_t(mWidth) * size_t(mHeight);
}

uint32_t* MemoryImage::GetNativeAlphaData(NativeDisplay* display)
{
    // The cached store is returned whichever display is passed now.
    if (mNativeAlphaData) {
        return mNativeAlphaData.get();
    }
    if (display == nullptr) {
        return nullptr;
    }
    // CommitBits runs first so that mHasTrans and mHasAlpha match the pixels the native data is
    // made from.
    CommitBits();
    // A palettised image converts its 256 entries instead of every pixel; its indices still select
    // them.
    if (mColorTable) {
        mNativeAlphaData = Allocate<uint32_t>(kPaletteSize);
        if (mNativeAlphaData) {
            for (int i = 0; i < kPaletteSize; ++i) {
                mNativeAlphaData[size_t(i)] = ToNativeColor(mColorTable[size_t(i)], *display);
            }
        }
        // Null is returned when allocation fails, and the next call tries again.
        return mNativeAlphaData.get();
    }
    const uint32_t* bits = GetBits();
    if (bits == nullptr) {
        return nullptr;
    }
    const size_t pixels = PixelCount();
    mNativeAlphaData = Allocate<uint32_t>(pixels);
    if (mNativeAlphaData) {
        for (size_t i = 0; i < pixels; ++i) {
            mNativeAlphaData[i] = ToNativeColor(bits[i], *display);
        }
    }
    return mNativeAlphaData.get();
}

uint8_t* MemoryImage::GetRLAlphaData()
{
    if (mRLAlphaData) {
        return mRLAlphaData.get();
    }
    CommitBits();
    const size_t pixels = PixelCount();
    // Palettised native data is a palette, not one entry per pixel: the indices come first.
    const uint32_t* palette = mColorIndices ? mColorTable.get() : nullptr;
    const uint8_t* indices = mColorIndices.get();
    const uint32_t* pixelsArgb = nullptr;
    if (palette == nullptr) {
        // Native data keeps alpha unchanged in bits 24-31, so it sorts pixels into the same
        // classes as the bits, and reading it spares rebuilding them.
        pixelsArgb = mNativeAlphaData ? mNativeAlphaData.get() : GetBits();
        if (pixelsArgb == nullptr) {
            return nullptr;
        }
    }
    mRLAlphaData = Allocate<uint8_t>(pixels);
    if (!mRLAlphaData) {
        return nullptr;
    }
    // Class 0 is fully transparent, 1 fully opaque and 2 partial alpha: a row with alphas 0, 255,
    // 255, 128 gives bytes 1, 2, 1, 1.
    EncodeRuns(mRLAlphaData.get(), mWidth, mHeight, [&](size_t i) {
        const uint32_t alpha = (palette != nullptr ? palette[indices[i]] : pixelsArgb[i]) >> 24;
        return alpha == 0 ? 0 : alpha == 255 ? 1 : 2;
    });
    return mRLAlphaData.get();
}

uint8_t* MemoryImage::GetRLAdditiveData(NativeDisplay* display)
{
    if (mRLAdditiveData) {
        return mRLAdditiveData.get();
    }
    // The runs come from the premultiplied native data, so a pixel of alpha 0 counts as black
    // whatever its colour.
    const uint32_t* native = GetNativeAlphaData(display);
    if (native == nullptr) {
        return nullptr;
    }
    // Palettised native data has 256 entries, so each pixel is reached through its index; a
    // palette without indices gives no runs.
    const uint8_t* indices = mColorTable ? mColorIndices.get() : nullptr;
    if (mColorTable && indices == nullptr) {
        return nullptr;
    }
    mRLAdditiveData = Allocate<uint8_t>(PixelCount());
    if (!mRLAdditiveData) {
        return nullptr;
    }
    EncodeRuns(mRLAdditiveData.get(), mWidth, mHeight, [&](size_t i) {
        const uint32_t value = indices != nullptr ? native[indices[i]] : native[i];
        // Class 0 means every colour channel is zero; alpha in bits 24-31 is not looked at.
        return (value & 0xFFFFFF) == 0 ? 0 : 1;
    });
    return mRLAdditiveData.get();
}

void MemoryImage::PurgeBits()
{
    // The request is kept even when the bits stay, so ReInit tries again.
    mPurgeBits = true;
    const bool accelerated = mApp != nullptr && mApp->Is3DAccelerated();
    if (!accelerated) {
        // With no bits and no indices there is nothing to drop.
        if (!mBits && !mColorIndices) {
            return;
        }
        // The native data is what the bits are rebuilt from; without it the pixels would be lost.
        if (GetNativeAlphaData(DisplayOf(mApp)) == nullptr) {
            return;
        }
    } else if (!D3DInterface::TexturesHoldBits(*this)) {
        // Only A8R8G8B8 textures made from the current bits give them back unchanged.
        return;
    }
    mBits.reset();
    // The palette and indices are dropped too only when texture data exists.
    if (mD3DData != nullptr) {
        mColorIndices.reset();
        mColorTable.reset();
    }
}

void MemoryImage::DropBitsHeldByTextures()
{
    if (!mOnlyDrawn || mApp == nullptr || !mApp->Is3DAccelerated() || !D3DInterface::TexturesHoldBits(*this)) {
        return;
    }
    mBits.reset();
    mColorIndices.reset();
    mColorTable.reset();
}

void MemoryImage::DeleteSWBuffers()
{
    // Pixels held only in the native data are turned back into bits before it goes, or they would
    // be lost.
    if (!mBits && !mColorIndices) {
        GetBits();
    }
    mNativeAlphaData.reset();
    mRLAdditiveData.reset();
    mRLAlphaData.reset();
}

void MemoryImage::Delete3DBuffers()
{
    if (mApp != nullptr) {
        mApp->RemoveImageTextures(this);
    }
}

void MemoryImage::DeleteExtraBuffers()
{
    // Software stores go first, while the textures still exist: DeleteSWBuffers may call GetBits,
    // which can read pixels back from the textures.
    DeleteSWBuffers();
    Delete3DBuffers();
}

void MemoryImage::ReInit()
{
    // Palletize reads the bits through GetBits, so it runs before they may be purged.
    if (mWantPal) {
        Palletize();
    }
    if (mPurgeBits) {
        PurgeBits();
    }
}

void MemoryImage::BitsChanged()
{
    // The counter rises on every call, so a stored count that differs shows the bits changed
    // since; the flag defers the alpha scan to CommitBits.
    ++mBitsChangedCount;
    mBitsChanged = true;
    // The derived stores were made from the old bits and are rebuilt on next use.
    mNativeAlphaData.reset();
    mRLAlphaData.reset();
    mRLAdditiveData.reset();
}

void MemoryImage::CommitBits()
{
    // Flags forced by SetImageMode stay, and mBitsChanged stays set with them.
    if (!mBitsChanged || mForcedMode) {
        return;
    }
    const uint32_t* colors = nullptr;
    size_t count = 0;
    // The bits are scanned when present, otherwise all 256 palette entries.
    if (mBits) {
        colors = mBits.get();
        count = PixelCount();
    } else if (mColorTable) {
        colors = mColorTable.get();
        count = kPaletteSize;
    }
    if (colors != nullptr) {
        bool hasTrans = false;
        bool hasAlpha = false;
        // The scan stops once both flags are found: alphas 0, 128, ... set both after two pixels.
        for (size_t i = 0; i < count && !(hasTrans && hasAlpha); ++i) {
            const uint32_t alpha = colors[i] >> 24;
            hasTrans |= alpha == 0;
            hasAlpha |= alpha != 0 && alpha != 255;
        }
        mHasTrans = hasTrans;
        mHasAlpha = hasAlpha;
    } else {
        // With no pixels at all the image counts as transparent without partial alpha.
        mHasTrans = true;
        mHasAlpha = false;
    }
    mBitsChanged = false;
}

void MemoryImage::DeleteNativeData()
{
    if (!mBits && !mColorIndices) {
        GetBits();
    }
    mNativeAlphaData.reset();
    mRLAdditiveData.reset();
}

void MemoryImage::Clear()
{
    // GetBits may first rebuild the bits from other stores, only to be overwritten; zero is
    // transparent black.
    uint32_t* bits = GetBits();
    if (bits != nullptr) {
        std::fill(bits, bits + PixelCount(), 0u);
    }
    // Called even when no bits could be made, so the derived stores still go.
    BitsChanged();
}

void MemoryImage::SetBits(const uint32_t* bits, int width, int height, bool commitBits)
{
    // Copying the image's own bits onto themselves would change nothing.
    if (bits == mBits.get() && bits != nullptr) {
        return;
    }
    if (bits == nullptr || width < 0 || height < 0) {
        return;
    }
    const size_t pixels = size_t(width) * size_t(height);
    // A purged image has no bits even at the same size: they are allocated again.
    if (width != mWidth || height != mHeight || !mBits) {
        // One word past the pixels holds the guard word; when allocation fails, the image keeps
        // its old bits and size.
        std::unique_ptr<uint32_t[]> fresh = Allocate<uint32_t>(pixels + 1);
        if (!fresh) {
            return;
        }
        mBits = std::move(fresh);
        mWidth = width;
        mHeight = height;
    }
    // The caller's array must hold at least width x height words.
    std::copy(bits, bits + pixels, mBits.get());
    TakeNewBits(pixels, commitBits);
}

void MemoryImage::AdoptBits(std::unique_ptr<uint32_t[]> bits, size_t words, int width, int height, bool commitBits)
{
    if (bits == nullptr || width < 0 || height < 0) {
        return;
    }
    const size_t pixels = size_t(width) * size_t(height);
    // Adopting needs room for the guard word past the last pixel: a 2 x 2 image adopts 5 words,
    // while 4 words are copied by SetBits instead and the passed array is freed on return.
    if (words <= pixels) {
        SetBits(bits.get(), width, height, commitBits);
        return;
    }
    // The previous bits are freed as the array is taken over.
    mBits = std::move(bits);
    mWidth = width;
    mHeight = height;
    TakeNewBits(pixels, commitBits);
}

void MemoryImage::TakeNewBits(size_t pixels, bool commitBits)
{
    // Blits read a palettised image through its palette and indices first, so both must go once
    // new bits stand.
    mColorIndices.reset();
    mColorTable.reset();
    // mBits holds pixels + 1 words on both paths: SetBits allocates them, AdoptBits checks its
    // word count.
    mBits[pixels] = kGuardWord;
    BitsChanged();
    if (commitBits) {
        CommitBits();
    }
}

void MemoryImage::Create(int width, int height)
{
    // Only the size is set; GetBits allocates the pixels on first use.
    mBits.reset();
    // The indices belong to the old size; reading them at the new one would run past their end.
    mColorIndices.reset();
    mColorTable.reset();
    mWidth = width;
    mHeight = height;
    // Both flags stay set until CommitBits rescans, since nothing is known of the new pixels.
    mHasTrans = true;
    mHasAlpha = true;
    BitsChanged();
}

uint32_t* MemoryImage::GetBits()
{
    if (mBits) {
        return mBits.get();
    }
    if (mWidth < 0 || mHeight < 0) {
        return nullptr;
    }
    // A zero size still allocates the one guard word.
    const size_t pixels = PixelCount();
    mBits = Allocate<uint32_t>(pixels + 1);
    if (!mBits) {
        return nullptr;
    }
    uint32_t* bits = mBits.get();
    bits[pixels] = kGuardWord;
    const NativeDisplay* display = DisplayOf(mApp);
    // The palette is turned into bits and dropped with its indices; the native data goes too, as a
    // palettised image's native data has 256 entries, not one per pixel.
    if (mColorTable && mColorIndices) {
        for (size_t i = 0; i < pixels; ++i) {
            bits[i] = mColorTable[mColorIndices[i]];
        }
        mColorIndices.reset();
        mColorTable.reset();
        mNativeAlphaData.reset();
    } else if (mNativeAlphaData && display != nullptr) {
        for (size_t i = 0; i < pixels; ++i) {
            bits[i] = FromNativeColor(mNativeAlphaData[i], *display);
        }
    } else {
        // With no other store the pixels start as transparent black; the 3-D display may then fill
        // them from the textures.
        std::fill(bits, bits + pixels, 0u);
        if (mD3DData != nullptr && mApp != nullptr && mApp->mDisplay && mApp->mDisplay->mD3DInterface) {
            // A lost texture reads back as transparent black.
            if (!mApp->mDisplay->mD3DInterface->ReadTextureBits(this)) {
                std::fill(bits, bits + pixels, 0u);
            }
        }
    }
    return bits;
}

void MemoryImage::SetImageMode(bool hasTrans, bool hasAlpha)
{
    // From now on CommitBits leaves both flags as set here.
    mForcedMode = true;
    mHasTrans = hasTrans;
    mHasAlpha = hasAlpha;
}

void MemoryImage::SetVolatile(bool isVolatile)
{
    mIsVolatile = isVolatile;
}

bool MemoryImage::Palletize()
{
    CommitBits();
    // An image already palettised keeps its palette.
    if (mColorTable) {
        return true;
    }
    const size_t pixels = PixelCount();
    if (pixels == 0) {
        return false; // nothing to quantise, and no first pixel to start the palette with
    }
    const uint32_t* bits = GetBits();
    if (bits == nullptr) {
        return false;
    }
    std::unique_ptr<uint8_t[]> indices = Allocate<uint8_t>(pixels);
    std::unique_ptr<uint32_t[]> palette = Allocate<uint32_t>(kPaletteSize);
    if (!indices || !palette) {
        mWantPal = false;
        return false;
    }
    std::fill(palette.get(), palette.get() + kPaletteSize, 0u);

    // The colours found so far, sorted by value, each with its palette index.
    std::vector<std::pair<uint32_t, uint8_t>> found;
    found.reserve(kPaletteSize);
    // The first pixel seeds entry 0, so the search always has an entry to compare with: bits A, B,
    // A give palette A, B and indices 0, 1, 0.
    palette[0] = bits[0];
    found.emplace_back(bits[0], uint8_t(0));
    int used = 1;
    for (size_t i = 0; i < pixels; ++i) {
        const uint32_t color = bits[i];
        // A binary search over the sorted colours keeps each pixel's lookup logarithmic in the
        // colours found.
        auto at = std::lower_bound(
            found.begin(), found.end(), color,
            [](const std::pair<uint32_t, uint8_t>& entry, uint32_t value) { return entry.first < value; });
        if (at != found.end() && at->first == color) {
            indices[i] = at->second;
            continue;
        }
        // A 257th distinct colour ends the attempt; the partial palette and indices are freed on
        // return.
        if (used == kPaletteSize) {
            mWantPal = false; // more colours than a palette holds: the bits stay as they are
            return false;
        }
        palette[size_t(used)] = color;
        // Inserting at the found place keeps the list sorted for the next search.
        found.insert(at, {color, uint8_t(used)});
        indices[i] = uint8_t(used);
        ++used;
    }
    mColorIndices = std::move(indices);
    mColorTable = std::move(palette);
    // The bits go, and so does the native data, which held one entry per pixel and would not fit
    // the palette's indices; GetBits rebuilds the bits from the palette.
    mBits.reset();
    mNativeAlphaData.reset();
    mWantPal = true;
    return true;
}

void MemoryImage::StretchBltMirrored(Image* image, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                                     const Color& color, int drawMode, bool /*fastStretch*/)
{
    if (image == nullptr)
        return;
    image->mDrawn = true;
    // Only a memory image can be sampled; any other source draws nothing.
    auto* source = dynamic_cast<MemoryImage*>(image);
    if (source == nullptr || source->GetWidth() <= 0 || source->GetHeight() <= 0)
        return;
    const std::optional<StretchClip> cut =
        ClipStretchBlt(destRect, srcRect, ClipRectWide(clipRect, Rect(0, 0, mWidth, mHeight)), true);
    if (!cut)
        return;
    source->CommitBits();
    const uint32_t* pixels = source->GetBits();
    if (pixels == nullptr)
        return;

    // Each destination pixel takes the source texel under its centre, as the surfaces' stretch does, into an image
    // of the destination's size, which the plain blit then draws with the colour and the mode.
    const Rect& to = cut->dest;
    // The temporary image registers with the application for its lifetime and is removed again
    // when the method returns.
    MemoryImage samples(mApp);
    samples.Create(to.mWidth, to.mHeight);
    uint32_t* out = samples.GetBits();
    if (out == nullptr)
        return;
    // Sample positions come from the whole rectangles, exactly: the centre of destination pixel j lies at
    // (2j + 1) / 2 x srcSize / destSize, counted from the source's right edge across, as it is mirrored. A centre
    // that falls on a texel edge takes the texel of the pixels before it.
    const int width = source->GetWidth();
    const int height = source->GetHeight();
    const int64_t srcW = srcRect.mWidth;
    const int64_t srcH = srcRect.mHeight;
    const int64_t destW = destRect.mWidth;
    const int64_t destH = destRect.mHeight;
    for (int j = 0; j < to.mHeight; ++j) {
        // y counts from the top of the whole destination rectangle, so a clipped area samples the
        // same texels as an unclipped one.
        const int64_t y = to.mY + j - destRect.mY;
        // ceil((2y + 1) x srcH / (2 destH)) - 1: with srcH 4 and destH 2, rows 0 and 1 read source
        // rows 0 and 2.
        const int64_t row =
            std::clamp<int64_t>(srcRect.mY + ((2 * y + 1) * srcH + 2 * destH - 1) / (2 * destH) - 1, 0, height - 1);
        uint32_t* line = out + size_t(j) * size_t(to.mWidth);
        for (int i = 0; i < to.mWidth; ++i) {
            const int64_t x = to.mX + i - destRect.mX;
            // With srcW 4 and destW 2, columns 0 and 1 give fromRight 1 and 3, so they read source
            // columns srcX + 3 and srcX + 1.
            const int64_t fromRight = ((2 * x + 1) * srcW + 2 * destW - 1) / (2 * destW);
            // The clamp keeps a source rectangle that reaches past the image inside it.
            const int64_t column = std::clamp<int64_t>(srcRect.mX + srcW - fromRight, 0, width - 1);
            line[i] = pixels[size_t(row) * size_t(width) + size_t(column)];
        }
    }
    // BitsChanged and CommitBits give the samples the flags that Blt reads to choose its rule.
    samples.BitsChanged();
    samples.CommitBits();
    // The samples start at the area's origin, so the whole image is drawn at to.mX, to.mY with the
    // caller's colour and mode.
    Blt(&samples, to.mX, to.mY, Rect(0, 0, to.mWidth, to.mHeight), color, drawMode);
}

} // namespace Pyxo
