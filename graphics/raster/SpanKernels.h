#pragma once

#include "graphics/raster/ScanConverter.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace Raster {

/// What a span kernel reads besides the carried values: the texture, and the global colour's channels cut to
/// 0..255.
struct SpanContext {
    const uint32_t* texels = nullptr;
    uint32_t count = 0;
    uint32_t stride = 0;
    uint32_t red = 255;
    uint32_t green = 255;
    uint32_t blue = 255;
    uint32_t alpha = 255;
    /// The masked rules' surface layout (BlitRule::Masked...): each colour channel's mask, the shift of its
    /// value and the largest value an addition keeps, red, green, blue; pack is 0x07E0F81F or 0x03E07C1F where
    /// the packed 5-6-5 or 5-5-5 arithmetic applies, else 0.
    uint32_t masks[3] = {0, 0, 0};
    uint32_t shifts[3] = {0, 0, 0};
    uint32_t limits[3] = {0, 0, 0};
    uint32_t pack = 0;
};

/// Shades count pixels from pixels rightward, the inner loop of every converter. values[i] is carried value i
/// at the first pixel and steps[i] its step per pixel (wrapping), in the order the converter's stage loads
/// them: u, v, then a, r, g, b for textured converters; a, r, g, b for untextured ones.
using SpanKernel = void (*)(void* pixels, int32_t count, const int32_t* values, const int32_t* steps,
                            const SpanContext& context);

/// Two adjacent spans of one row, the second starting right after the first, each with its own values and
/// steps (two triangles of a strip): the pixels of two SpanKernel calls, which the kernel may draw as one run.
using SpanPairKernel = void (*)(void* pixels, int32_t countA, const int32_t* valuesA, const int32_t* stepsA,
                                int32_t countB, const int32_t* valuesB, const int32_t* stepsB,
                                const SpanContext& context);

/// A stretch of a row drawn from texels that lie in a row of the texture, one texel per pixel: length pixels
/// from offset, from texels column .. column + length − 1.
struct TexelRun {
    int32_t offset;
    int32_t length;
    uint32_t column;
};

/// rows rows of the same runs: row r's pixels start at pixels + r × pitch and its texels at texels + r × stride,
/// both counted in words. The pixels a span kernel gives when a span's coordinates step one texel across and
/// stay in one texel row.
using SpanRunKernel = void (*)(void* pixels, std::ptrdiff_t pitch, int32_t rows, const uint32_t* texels,
                               std::ptrdiff_t stride, const TexelRun* runs, int32_t runCount,
                               const SpanContext& context);

/// The blend rules of blits between 32-bit ARGB images that keep their straight alpha (the memory images'): a
/// translucent destination's alpha is composed with the source's, as the converters' 8888 blend (which stores
/// alpha 255 from a blend alpha of 240 up and skips 8 and below) does not. The colour comes in the context:
/// red, green, blue and alpha of 0..255 for the Over rules, per-channel factors of 0..256 (256 leaves the
/// channel as it is) for the Add rules.
enum class BlitRule : uint8_t {
    Opaque,     // onto an opaque destination: alpha 0 skipped, 255 copied, the rest blended, the result opaque
    Over,       // straight over any destination: out alpha da + (255 − da) × a / 255, alpha 0 skipped
    OverGrey,   // Over with the colour's alpha and its one channel value (red = green = blue)
    OverTinted, // Over with the colour's alpha and channels
    Add,        // adds the colour times the factors, times the texel's alpha; the destination keeps its alpha
    AddKeyed,   // adds the colour times the factors where the texel's alpha is not 0 (no partial alpha)
    // The rules of a surface's own 32-bit pixels with a byte per channel, in any channel order: the texel is a
    // native pixel (the channels premultiplied by its alpha, in the surface's order, the alpha on top), and red,
    // green and blue of the context are the factors of bytes 2, 1 and 0.
    NativeKeyed, // the texel, where its alpha is not 0
    NativeOver,  // alpha 0 skipped; else ((d & 0xFF00FF) × (256 − a) >> 8 & 0xFF00FF) + (the same for 0xFF00) + n
    NativeOverTinted, // alpha 0 skipped; opaque (a and the context's alpha 255): each byte × its factor >> 8; else
                      // each byte (d × (256 − a × alpha / 255) + n × factor) >> 8; the alpha byte 0
    NativeAdd, // each byte min(255, d + (n × factor >> 8)), the alpha byte 0; skipped where n's bytes 0..2 are 0
    NativeAddNonZero, // NativeAdd skipped only where the whole texel is 0
    // The same for a 16-bit surface's pixels in the low half of each word, channel by channel through the
    // context's masks (the factors are red, green and blue's): the results are cut to 16 bits.
    MaskedKeyed,      // the texel, where its alpha is not 0
    MaskedOver,       // alpha 0 skipped; else n + each channel's (d & mask) × (256 − a) >> 8, or the packed form
    MaskedOverTinted, // as NativeOverTinted, channel by channel
    MaskedAdd,        // each channel min(limit, d + (n × factor >> 8)) at its shift; skipped as NativeAdd
    MaskedAddNonZero, // MaskedAdd skipped only where the whole texel is 0
    // A straight ARGB texel over a surface pixel, channel c of the texel (red, green, blue) into channel c of the
    // context's layout, with the texel's alpha a, rounded: on 32-bit pixels with a byte per channel each byte
    // (d × (256 − a) + 255 × (c × a >> 8) + 127) >> 8; on 16-bit ones each channel
    // ((d & mask) × (256 − a) + (c × a × mask >> 8) + mask / 2) >> 8 & mask. The alpha byte comes out 0.
    StraightBytes,
    StraightMasked,
};
inline constexpr std::size_t kBlitRuleCount = 18;

/// rows rows of width pixels of a blit: row r's pixels start at pixels + r × pitch and its texels at
/// texels + r × stride, both counted in words. Without columns pixel i takes texel i of its row; with them,
/// texel columns[i] (a nearest stretch's samples along the row), each within the row.
using BlitKernel = void (*)(uint32_t* pixels, std::ptrdiff_t pitch, int32_t rows, int32_t width, const uint32_t* texels,
                            std::ptrdiff_t stride, const int32_t* columns, const SpanContext& context);

/// A kernel feature bit beyond the converters' five: the texels come premultiplied for adding
/// (PremultipliedForAdding), so an additive kernel of texture alpha only adds them.
inline constexpr unsigned kPremultipliedFeature = 32;

/// The additive kernels of texture alpha without filter or colour (features T and A) that read texels
/// premultiplied for adding, of one format block.
struct PremultipliedAddKernels {
    SpanKernel span = nullptr;
    SpanPairKernel pair = nullptr;
    SpanRunKernel run = nullptr;
};

/// One kernel per format, feature set and draw mode, at 128 × additive + 32 × format block + features, the
/// untextured ones keeping only the V and G bits. Slots of untextured feature sets without V are null, and
/// pair kernels exist only where joining can pay (unfiltered texels whose shading needs nothing else per
/// pixel); run kernels exist where pair kernels do.
struct SpanKernelTable {
    std::array<SpanKernel, kTriConverterCount> spans;
    std::array<SpanPairKernel, kTriConverterCount> pairs;
    std::array<SpanRunKernel, kTriConverterCount> runs;
    std::array<BlitKernel, kBlitRuleCount> blits;             // by BlitRule
    std::array<PremultipliedAddKernels, 4> premultipliedAdds; // by format block (TriFormatBlock)
};

constexpr std::size_t SpanKernelIndex(PixelFormat format, unsigned features, bool additive)
{
    return (additive ? kTriAdditiveOffset : 0) + 32 * static_cast<std::size_t>(TriFormatBlock(format)) + features;
}

/// n / cover, truncated, for the 8888 blend: n below 2^17 and cover 1..256. A reciprocal nudged one step up,
/// so that it is never below 1 / cover, and one multiply give the exact quotient over that whole range (a test
/// checks every pair); the kernels do the same, lane by lane, in place of three divisions per pixel.
inline uint32_t DivideByCover(uint32_t n, uint32_t cover)
{
    const float reciprocal = std::bit_cast<float>(std::bit_cast<uint32_t>(1.0f / static_cast<float>(cover)) + 1);
    return static_cast<uint32_t>(static_cast<float>(n) * reciprocal);
}

/// Instruction sets the kernels are built for. Portable is plain C++ with the compiler's generic vectors (no
/// processor-specific instruction), so it runs everywhere; Avx2 exists on x86-64 only.
enum class SpanIsa { Portable, Avx2 };

/// The kernels in use: AVX2 where the processor has it, else the portable ones.
const SpanKernelTable& ActiveSpanKernels();

/// Switches every converter to the kernels of isa, so that tests can hold each set against the reference.
/// Returns false, and changes nothing, when this build or processor lacks them. Not while drawing.
bool SelectSpanKernels(SpanIsa isa);

namespace Detail {

const SpanKernelTable& PortableSpanKernels();
/// The portable kernels compile in eight sources at once, one per draw mode and format block: part p fills
/// the table entries 32p .. 32p + 31.
template <std::size_t kPart>
void FillPortableSpanKernels(SpanKernelTable& table);
/// The blit kernels of each set, compiled in a source of their own.
void FillPortableBlitKernels(SpanKernelTable& table);
void FillAvx2BlitKernels(SpanKernelTable& table);
const SpanKernelTable* Avx2SpanKernels(); // null where not built for x86-64
/// The same for the AVX2 kernels, where they are built.
template <std::size_t kPart>
void FillAvx2SpanKernels(SpanKernelTable& table);

} // namespace Detail

} // namespace Raster
