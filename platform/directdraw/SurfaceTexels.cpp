/*
 * Builds the TexelView of a texture surface's pixels and keeps it until the caller's change count
 * moves. Rows already in the 8888 format at a positive pitch that is a multiple of four are
 * pointed at where they lie, and any earlier copy is freed. Every other RGB layout of 16 to 32
 * bits is converted texel by texel into ARGB in mCopy. One scan of the view's texels then sets the
 * alpha flags.
 */
#include "platform/directdraw/SurfaceTexels.h"

#include "platform/directdraw/PixelCodec.h"

#include <cstddef>

namespace Platform {

const TexelView& SurfaceTexels::View(const uint8_t* topRow, int32_t pitch, int width, int height,
                                     const PixelFormat& format, uint64_t changeCount)
{
    // A call with the last change count returns the cached view as it is, even if topRow or the
    // size differ.
    if (mMade && changeCount == mChangeCount)
        return mView;
    mMade = true;
    mChangeCount = changeCount;
    mView = TexelView{};
    mView.premultiplied = &mPremultiplied;
    mView.changeCount = changeCount;
    const bool rgb = (format.flags & DDPF_RGB) != 0 && (format.flags & DDPF_PALETTEINDEXED8) == 0 &&
                     format.rgbBitCount >= 16 && format.rgbBitCount <= 32 && format.rgbBitCount % 8 == 0;
    // Null pixels, an empty size, or a palette or non-RGB format leave texels null. The count is
    // still recorded, so a later call with the same count returns this empty view too.
    if (topRow == nullptr || width <= 0 || height <= 0 || !rgb)
        return mView;

    const auto rows = static_cast<std::size_t>(height);
    const auto columns = static_cast<std::size_t>(width);
    if (format == kFormat8888 && pitch > 0 && pitch % 4 == 0) {
        mCopy.clear();
        mCopy.shrink_to_fit();
        mView.texels = reinterpret_cast<const uint32_t*>(topRow);
        mView.pitch = pitch;
    } else {
        const PixelCodec codec(format);
        const int bytes = codec.BytesPerPixel();
        mCopy.resize(rows * columns);
        for (std::size_t y = 0; y < rows; ++y) {
            const uint8_t* in = topRow + static_cast<std::ptrdiff_t>(y) * pitch;
            uint32_t* out = mCopy.data() + y * columns;
            for (std::size_t x = 0; x < columns; ++x, in += bytes)
                out[x] = codec.ToArgb(PixelCodec::Read(in, bytes));
        }
        mView.texels = mCopy.data();
        mView.pitch = width * 4;
    }
    mView.width = width;
    mView.height = height;

    const std::size_t stride = static_cast<std::size_t>(mView.pitch) / 4;
    // The scan stops after the row in which both flags became true, since no later texel can
    // change them.
    for (std::size_t y = 0; y < rows && !(mView.hasAlpha && mView.hasTransparency); ++y) {
        const uint32_t* row = mView.texels + y * stride;
        for (std::size_t x = 0; x < columns; ++x) {
            const uint32_t alpha = row[x] >> 24;
            mView.hasTransparency |= alpha == 0;
            mView.hasAlpha |= alpha != 0 && alpha != 255;
        }
    }
    return mView;
}

} // namespace Platform
