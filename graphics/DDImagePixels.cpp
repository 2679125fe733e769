/*
 * Describes a locked surface as a Target and, from that, a span kernel setup. TargetOf reads the
 * image's lock descriptor, so it only gives a usable result while the surface is locked; on
 * refusal it leaves the target unwritten. SurfaceKernelOf takes such a Target plus per-channel
 * factors and fills a Raster::SpanContext, returning false for any layout the kernel does not
 * take.
 */
#include "graphics/DDImagePixels.h"

#include "graphics/DDInterface.h"

namespace Pyxo::SurfacePixels {
namespace {

/// Shift and bit count of a mask, for a surface whose image has no display to take them from.
Channel ChannelOfMask(uint32_t mask)
{
    Channel c;
    c.mask = mask;
    // A zero mask returns with shift and bits left as the Channel defaults.
    if (mask == 0)
        return c;
    c.shift = std::countr_zero(mask);
    c.bits = std::popcount(mask);
    return c;
}

} // namespace

bool TargetOf(const DDImage& image, Target& target)
{
    const Platform::SurfaceDesc& desc = image.mLockDesc;
    const Platform::PixelFormat& format = desc.pixelFormat;
    // Only 16- and 32-bit surfaces with pixels and a positive size are described.
    if (!desc.surface || desc.width <= 0 || desc.height <= 0 || (format.rgbBitCount != 16 && format.rgbBitCount != 32))
        return false;
    target.top = desc.surface;
    target.pitch = desc.pitch;
    target.width = desc.width;
    target.height = desc.height;
    target.bytes = static_cast<int>(format.rgbBitCount / 8);
    const uint32_t masks[3] = {format.redMask, format.greenMask, format.blueMask};
    for (int i = 0; i < 3; ++i)
        target.rgb[i] = ChannelOfMask(masks[i]);
    // The display's shifts and bits are used only when it reports a nonzero mRGBBits; otherwise
    // those derived from the masks stay.
    if (const NativeDisplay* display = image.mDDInterface; display && display->mRGBBits != 0) {
        // Conversions follow the display's format; the surface's own masks cut the results.
        target.rgb[0].shift = display->mRedShift;
        target.rgb[0].bits = display->mRedBits;
        target.rgb[1].shift = display->mGreenShift;
        target.rgb[1].bits = display->mGreenBits;
        target.rgb[2].shift = display->mBlueShift;
        target.rgb[2].bits = display->mBlueBits;
    }
    target.pack = 0;
    if (target.bytes == 2) {
        const uint32_t redBlue = format.redMask | format.blueMask;
        // For example 565, green 0x07E0 with red|blue 0xF81F, gives pack 0x07E0F81F; any other
        // layout keeps pack 0, so callers take the per-channel path.
        if (format.greenMask == 0x07E0 && redBlue == 0xF81F)
            target.pack = 0x07E0F81F;
        else if (format.greenMask == 0x03E0 && redBlue == 0x7C1F)
            target.pack = 0x03E07C1F;
    }
    target.rgbOrder = gDisplayRGBOrder;
    return true;
}

bool SurfaceKernelOf(const Target& t, const Rgb& k, uint32_t alpha, SurfaceKernel& kernel)
{
    // Pixels must be read as little-endian words, and each row must start on a whole pixel.
    if (std::endian::native != std::endian::little || (t.bytes != 4 && t.bytes != 2) || t.pitch % t.bytes != 0)
        return false;
    Raster::SpanContext& context = kernel.context;
    context.alpha = alpha;
    kernel.masked = t.bytes == 2;
    if (kernel.masked) {
        context.red = k.v[0];
        context.green = k.v[1];
        context.blue = k.v[2];
        context.pack = t.pack;
        for (int i = 0; i < 3; ++i) {
            const Channel& c = t.rgb[i];
            // Fields of at most 8 bits: the loops' opaque copy and their blend at alpha 255 then agree.
            const int low = c.mask == 0 ? 0 : std::countr_zero(c.mask);
            // For example a 565 red mask 0xF800 has low 11, and 0xF800 >> 11 = 0x1F, within 8
            // bits.
            if (c.mask > 0xFFFF || (c.mask >> low) > 0xFF || c.shift < 0 || c.shift > 31 || c.bits < 0)
                return false;
            context.masks[i] = c.mask;
            context.shifts[i] = uint32_t(c.shift);
            // Five bits give a limit of 31.
            context.limits[i] = c.bits >= 32 ? 0xFFFFFFFFu : (1u << c.bits) - 1;
        }
        return true;
    }
    uint32_t factors[3] = {0, 0, 0}; // of bytes 2, 1, 0
    unsigned seen = 0;
    for (int i = 0; i < 3; ++i) {
        const Channel& c = t.rgb[i];
        if (c.bits != 8 || (c.shift != 0 && c.shift != 8 && c.shift != 16) || c.mask != 0xFFu << c.shift)
            return false;
        // Factors go by byte position, not channel: shift 16 fills factors[0], which becomes
        // context.red.
        factors[2 - c.shift / 8] = k.v[i];
        seen |= 1u << (c.shift / 8);
        context.masks[i] = c.mask;
        context.shifts[i] = uint32_t(c.shift);
    }
    // Three bits set means each channel took its own byte; two channels on one byte are refused.
    if (seen != 7)
        return false;
    context.red = factors[0];
    context.green = factors[1];
    context.blue = factors[2];
    return true;
}

} // namespace Pyxo::SurfacePixels
