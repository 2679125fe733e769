/*
 * Works out each blit rule's result for one destination pixel and one texel, and applies it across
 * rows of pixels. BlitPixel switches on the rule. The BlitDetail helpers split and pack 0xAARRGGBB
 * channels, and derive the output alpha and source weight used by the Over rules. BlitRows steps
 * the destination by pitch and the texels by stride, and picks each texel through an optional
 * column table.
 */
#pragma once

#include "graphics/raster/SpanKernels.h"

#include <cstddef>
#include <cstdint>

namespace Raster::Reference {

/// The blit rules (BlitRule) one pixel at a time, in the plain form the blit kernels must match: destination d and
/// texel s are 0xAARRGGBB, the colour as the kernels take it in the context. All arithmetic is unsigned 32-bit and
/// truncating.
namespace BlitDetail {

constexpr uint32_t Alpha(uint32_t p)
{
    return p >> 24;
}
constexpr uint32_t Red(uint32_t p)
{
    return (p >> 16) & 0xFF;
}
constexpr uint32_t Green(uint32_t p)
{
    return (p >> 8) & 0xFF;
}
constexpr uint32_t Blue(uint32_t p)
{
    return p & 0xFF;
}
constexpr uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}
constexpr uint32_t Saturate(uint32_t sum)
{
    // Clamps the additive rules' channel sums, for example 200 + 100 = 300 becomes 255.
    return sum < 255 ? sum : 255;
}

struct Weights {
    uint32_t out; // out alpha
    uint32_t w;   // source weight, 0..255
};

// Gives the destination's alpha plus a's share of the coverage that remains, and the source's
// weight within that result. For da 0 and a 128: oa = 128 and w = 255. For da 255 and a 128: oa =
// 255 and w = 128.
constexpr Weights WeightsOf(uint32_t d, uint32_t a)
{
    const uint32_t da = Alpha(d);
    // Every caller returns early when the source alpha is zero, so oa is at least 1 for the
    // division below.
    const uint32_t oa = da + ((255 - da) * a) / 255; // >= a >= 1
    return {oa, (a * 255) / oa};
}

} // namespace BlitDetail

constexpr uint32_t BlitPixel(BlitRule rule, uint32_t d, uint32_t s, const SpanContext& c)
{
    using namespace BlitDetail;
    const uint32_t sa = Alpha(s);
    switch (rule) {
    case BlitRule::Opaque: {
        if (sa == 0)
            return d;
        if (sa == 255)
            return s;
        // The destination is weighted by 256 - sa, so sa 128 over a black destination with a
        // source channel of 255 gives (255 × 128) >> 8 = 127. The result's alpha is always 255.
        const uint32_t red = (Red(d) * (256 - sa) + Red(s) * sa) >> 8;
        const uint32_t green = (Green(d) * (256 - sa) + Green(s) * sa) >> 8;
        // Blue truncates each product on its own before adding, while red and green truncate the
        // sum.
        const uint32_t blue = ((Blue(d) * (256 - sa)) >> 8) + ((Blue(s) * sa) >> 8);
        return Pack(255, red, green, blue);
    }
    case BlitRule::Over: {
        if (sa == 0)
            return d;
        const auto [oa, w] = WeightsOf(d, sa);
        const uint32_t red = (Red(d) * (256 - w) + Red(s) * w) >> 8;
        const uint32_t green = (Green(d) * (256 - w) + Green(s) * w) >> 8;
        const uint32_t blue = ((Blue(d) * (256 - w)) >> 8) + ((Blue(s) * w) >> 8);
        return Pack(oa, red, green, blue);
    }
    case BlitRule::OverGrey: {
        // The texel alpha is faded by the context alpha, for example 255 × 128 / 255 = 128. A
        // product that falls to zero leaves the destination unchanged.
        const uint32_t a = sa * c.alpha / 255;
        if (a == 0)
            return d;
        const auto [oa, w] = WeightsOf(d, a);
        // This rule uses only c.red, as one factor for all three channels.
        const uint32_t k = c.red;
        const uint32_t red = (((Red(s) * k) >> 8) * w + Red(d) * (256 - w)) >> 8;
        const uint32_t green = (((Green(s) * w * k) >> 8) + Green(d) * (256 - w)) >> 8;
        const uint32_t blue = ((((Blue(s) * k) >> 8) * w) >> 8) + ((Blue(d) * (256 - w)) >> 8);
        return Pack(oa, red, green, blue);
    }
    case BlitRule::OverTinted: {
        const uint32_t a = sa * c.alpha / 255;
        if (a == 0)
            return d;
        const auto [oa, w] = WeightsOf(d, a);
        // The texel, its weight and its tint meet in one product with 16 fraction bits. The
        // destination term is shifted up by 8 to match, and both are dropped together.
        const uint32_t red = (Red(s) * w * c.red + ((Red(d) * (256 - w)) << 8)) >> 16;
        const uint32_t green = (((Green(s) * w * c.green) >> 8) + Green(d) * (256 - w)) >> 8;
        const uint32_t blue = ((Blue(s) * w * c.blue) >> 16) + ((Blue(d) * (256 - w)) >> 8);
        return Pack(oa, red, green, blue);
    }
    // Each texel channel is tinted, then scaled by the texel's own alpha, then added with
    // saturation. The destination alpha is kept. With d 200, s 255, factor 255 and sa 255: 254,
    // then 253, then 453, which becomes 255.
    case BlitRule::Add:
        return Pack(Alpha(d), Saturate(Red(d) + ((((Red(s) * c.red) >> 8) * sa) >> 8)),
                    Saturate(Green(d) + ((((Green(s) * c.green) >> 8) * sa) >> 8)),
                    Saturate(Blue(d) + ((((Blue(s) * c.blue) >> 8) * sa) >> 8)));
    // Alpha acts only as a key here: any nonzero alpha adds the full tinted texel.
    case BlitRule::AddKeyed:
        if (sa == 0)
            return d;
        return Pack(Alpha(d), Saturate(Red(d) + ((Red(s) * c.red) >> 8)),
                    Saturate(Green(d) + ((Green(s) * c.green) >> 8)), Saturate(Blue(d) + ((Blue(s) * c.blue) >> 8)));
    case BlitRule::NativeKeyed:
        // The whole texel replaces the pixel, alpha byte included, when its alpha is nonzero.
        return sa == 0 ? d : s;
    case BlitRule::NativeOver:
        if (sa == 0)
            return d;
        // Red and blue are scaled in one multiply under 0xFF00FF, and green under 0xFF00. The
        // masks drop d's alpha byte. The texel is then added unchanged, so the top byte of the
        // result comes from s.
        return ((((d & 0xFF00FF) * (256 - sa)) >> 8) & 0xFF00FF) + ((((d & 0xFF00) * (256 - sa)) >> 8) & 0xFF00) + s;
    case BlitRule::NativeOverTinted: {
        if (sa == 0)
            return d;
        // A fully opaque texel under full context alpha is stored as the tinted texel, with alpha
        // 0.
        if (sa == 255 && c.alpha == 255)
            return Pack(0, (Red(s) * c.red) >> 8, (Green(s) * c.green) >> 8, (Blue(s) * c.blue) >> 8);
        // The destination keeps 256 minus the combined alpha. The texel term is weighted by the
        // tint factor alone, and each channel is cut to 8 bits.
        const uint32_t inverse = 256 - sa * c.alpha / 255;
        const auto byte = [&](uint32_t dv, uint32_t sv, uint32_t k) { return ((dv * inverse + sv * k) >> 8) & 0xFF; };
        return Pack(0, byte(Red(d), Red(s), c.red), byte(Green(d), Green(s), c.green), byte(Blue(d), Blue(s), c.blue));
    }
    case BlitRule::StraightBytes:
    case BlitRule::StraightMasked: {
        const uint32_t channels[3] = {Red(s), Green(s), Blue(s)};
        uint32_t out = 0;
        for (int i = 0; i < 3; ++i) {
            if (rule == BlitRule::StraightBytes) {
                // The destination channel sits at c.shifts[i]. The +127 rounds the result. With an
                // empty field and channel 255 at sa 255: 255 × 254 + 127 = 64897, and 64897 >> 8 =
                // 253.
                const uint32_t field = (d >> c.shifts[i]) & 0xFF;
                out |= (((field * (256 - sa) + 255 * ((channels[i] * sa) >> 8) + 127) >> 8) & 0xFF) << c.shifts[i];
            } else {
                const uint32_t mask = c.masks[i];
                // Works on each field in place under its mask rather than shifting it down. mask
                // >> 1 rounds the result, and the fields are summed because the masks do not
                // overlap.
                out += (((d & mask) * (256 - sa) + ((channels[i] * sa * mask) >> 8) + (mask >> 1)) >> 8) & mask;
            }
        }
        return out;
    }
    case BlitRule::MaskedKeyed:
        // Pixels here are 16-bit, so only the texel's low 16 bits are stored.
        return sa == 0 ? d : s & 0xFFFF;
    case BlitRule::MaskedOver: {
        if (sa == 0)
            return d;
        const uint32_t inverse = 256 - sa;
        if (c.pack != 0) {
            // Copying d into both halves spreads the fields under c.pack apart, which leaves room
            // for one multiply by a 5-bit weight (inverse >> 3, then >> 5). The two halves are
            // then folded back into 16 bits, and the texel is added.
            const uint32_t weighted = ((((d | d << 16) & c.pack) * (inverse >> 3)) >> 5) & c.pack;
            return ((((weighted >> 16) | weighted) & 0xFFFF) + s) & 0xFFFF;
        }
        uint32_t out = s;
        for (int i = 0; i < 3; ++i)
            out += (((d & c.masks[i]) * inverse) >> 8) & c.masks[i];
        return out & 0xFFFF;
    }
    case BlitRule::MaskedOverTinted: {
        if (sa == 0)
            return d;
        const uint32_t factors[3] = {c.red, c.green, c.blue};
        const bool opaque = sa == 255 && c.alpha == 255;
        const uint32_t inverse = 256 - sa * c.alpha / 255;
        uint32_t out = 0;
        for (int i = 0; i < 3; ++i)
            out += (((opaque ? 0 : (d & c.masks[i]) * inverse) + (s & c.masks[i]) * factors[i]) >> 8) & c.masks[i];
        return out;
    }
    case BlitRule::MaskedAdd:
    case BlitRule::MaskedAddNonZero: {
        // MaskedAdd tests only the texel's low 24 bits for zero. MaskedAddNonZero tests all 32
        // bits, so a texel with only alpha set still adds.
        if ((rule == BlitRule::MaskedAdd ? s & 0xFFFFFF : s) == 0)
            return d;
        const uint32_t factors[3] = {c.red, c.green, c.blue};
        uint32_t out = 0;
        for (int i = 0; i < 3; ++i) {
            // Each field is shifted down and the texel's share is tinted. The sum is capped at
            // that field's c.limits entry before it is shifted back.
            const uint32_t sum =
                ((((s & c.masks[i]) >> c.shifts[i]) * factors[i]) >> 8) + ((d & c.masks[i]) >> c.shifts[i]);
            out |= (sum < c.limits[i] ? sum : c.limits[i]) << c.shifts[i];
        }
        return out;
    }
    case BlitRule::NativeAdd:
    case BlitRule::NativeAddNonZero:
        // The same key distinction as the masked adds. The result's alpha byte is 0.
        if ((rule == BlitRule::NativeAdd ? s & 0xFFFFFF : s) == 0)
            return d;
        return Pack(0, Saturate(Red(d) + ((Red(s) * c.red) >> 8)), Saturate(Green(d) + ((Green(s) * c.green) >> 8)),
                    Saturate(Blue(d) + ((Blue(s) * c.blue) >> 8)));
    }
    // A rule not handled above leaves the destination as it is.
    return d;
}

/// The blit kernel's rows, pixel by pixel.
inline void BlitRows(BlitRule rule, uint32_t* pixels, std::ptrdiff_t pitch, int32_t rows, int32_t width,
                     const uint32_t* texels, std::ptrdiff_t stride, const int32_t* columns, const SpanContext& context)
{
    // pitch and stride count uint32_t elements. When columns is given, it maps each output column
    // to a texel index; null reads texels in order.
    for (int32_t row = 0; row < rows; ++row, pixels += pitch, texels += stride)
        for (int32_t i = 0; i < width; ++i)
            pixels[i] = BlitPixel(rule, pixels[i], texels[columns != nullptr ? columns[i] : i], context);
}

} // namespace Raster::Reference
