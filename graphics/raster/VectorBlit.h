// The blit kernels (BlitRule in SpanKernels.h), over the lanes of VectorSpan.h: include right after it, in the
// same namespace set-up. Every kernel gives exactly the pixels of reference/ReferenceBlit.h, lane by lane.
#ifndef RASTER_SPAN_NAMESPACE
#error "include VectorSpan.h before VectorBlit.h"
#endif

namespace Raster::RASTER_SPAN_NAMESPACE {

// Both macros are defined again here because VectorSpan.h undefines them at its end.
#define RASTER_INLINE inline __attribute__((always_inline))
#define RASTER_INLINE_LAMBDA __attribute__((always_inline))

/// A 16-bit surface's layout in lanes, for the masked rules.
struct MaskedLayout {
    // One entry per colour channel, in the order red, green, blue, matching the factors in
    // MaskedBlend. masks[i] picks channel i's field out of a 16-bit pixel, shifts[i] moves that
    // field down to bit 0, and limits[i] is its largest value, which the Add rules clamp to.
    V masks[3];
    V shifts[3];
    V limits[3];
    // A mask over the pixel spread as d | (d << 16). When it is nonzero, MaskedOver weighs all
    // fields with one multiply; when it is zero, MaskedOver falls back to a loop over the three
    // masks.
    uint32_t pack;
};

/// The colour of a blit in lanes: channels and alpha for the Over rules, factors for the Add rules; and the
/// masked rules' layout.
struct BlitColour {
    V red;
    V green;
    V blue;
    V alpha;
    MaskedLayout layout;
};

/// The out alpha of a straight "over" with blend alpha a (lanes where a is 0 are dropped by the caller) onto
/// destination alpha da, and the source's weight in the out colour, 0..255.
struct OverWeights {
    V out;
    V weight;
};

// Example with da 0 and a 128: out = 0 + 255 × 128 / 255 = 128 and weight = 128 × 255 / 128 = 255,
// so the source fully replaces a transparent destination. Over da 255, out is 255 and the weight
// is a itself.
RASTER_INLINE OverWeights WeightsOf(V da, V a)
{
    const V out = da + DivideByCover((255 - da) * a, Splat(255));
    // out >= a >= 1 where the lane counts; the others divide by 1.
    const V divisor = Select(Equal(out, 0), Splat(1), out);
    return {out, DivideByCover(a * 255, divisor)};
}

// s holds a ready 16-bit source pixel in its low bits and its alpha in the top byte; d is the
// 16-bit destination pixel.
template <BlitRule kRule>
RASTER_INLINE V MaskedBlend(V d, V s, const BlitColour& colour)
{
    const MaskedLayout& layout = colour.layout;
    const V sa = s >> 24;
    const V factors[3] = {colour.red, colour.green, colour.blue};
    V out = V{};
    if constexpr (kRule == BlitRule::MaskedOver) {
        const V inverse = 256 - sa;
        if (layout.pack != 0) {
            // Spreading the pixel puts alternate fields in the two halves, so each field has empty
            // bits above it for the product. inverse >> 3 (0..32) then >> 5 scales every field at
            // once: sa 0 leaves it unchanged, and sa 255 gives 0 and drops the destination.
            const V spread = (d | (d << 16)) & layout.pack;
            const V weighted = (((spread * (inverse >> 3)) >> 5) & layout.pack);
            out = (((weighted >> 16) | weighted) & 0xFFFFu) + s;
        } else {
            out = s;
            for (int i = 0; i < 3; ++i)
                out += (((d & layout.masks[i]) * inverse) >> 8) & layout.masks[i];
        }
        // Masking to 16 bits strips the source alpha byte that was added in with s.
        return Select(Equal(sa, 0), d, out & 0xFFFFu);
    } else if constexpr (kRule == BlitRule::MaskedOverTinted) {
        // When sa and colour.alpha are both 255, inverse is 1, not 0, so the opaque mask on the
        // next line removes the destination term exactly.
        const V inverse = 256 - DivideByCover(sa * colour.alpha, Splat(255));
        const V opaque = Equal(sa, 255) & Equal(colour.alpha, 255);
        for (int i = 0; i < 3; ++i) {
            const V kept = Select(opaque, V{}, (d & layout.masks[i]) * inverse);
            out += ((kept + (s & layout.masks[i]) * factors[i]) >> 8) & layout.masks[i];
        }
        return Select(Equal(sa, 0), d, out);
    } else {
        for (int i = 0; i < 3; ++i) {
            // Example for a 5-bit field: 20 + 15 = 35 is clamped to 31 and then shifted back into
            // place.
            const V sum = ((((s & layout.masks[i]) >> layout.shifts[i]) * factors[i]) >> 8) +
                          ((d & layout.masks[i]) >> layout.shifts[i]);
            out |= Min(sum, layout.limits[i]) << layout.shifts[i];
        }
        // MaskedAdd skips lanes whose colour bits are all zero, whatever their alpha.
        // MaskedAddNonZero skips only texels that are 0 as a whole word.
        return Select(Equal(kRule == BlitRule::MaskedAdd ? s & 0xFFFFFFu : s, 0), d, out);
    }
}

// Applies one lane-wise rule to destination word d and texel s. Lanes that a rule skips come back
// as d.
template <BlitRule kRule>
RASTER_INLINE V BlendBlit(V d, V s, const BlitColour& colour)
{
    const V sa = s >> 24;
    const V sR = Channel(s, 16), sG = Channel(s, 8), sB = Channel(s, 0);
    const V dR = Channel(d, 16), dG = Channel(d, 8), dB = Channel(d, 0);
    if constexpr (kRule == BlitRule::Opaque) {
        const V inverse = 256 - sa;
        const V red = (dR * inverse + sR * sa) >> 8;
        const V green = (dG * inverse + sG * sa) >> 8;
        // Blue shifts its two products separately, unlike red and green; the results can differ by
        // one, and the header requires exact reference pixels.
        const V blue = ((dB * inverse) >> 8) + ((sB * sa) >> 8);
        const V blend = 0xFF000000u | Pack(red, green, blue);
        // Alpha 0 keeps d; alpha 255 copies s, alpha byte included; any other alpha gives the
        // blend with alpha 255.
        return Select(Equal(sa, 0), d, Select(Equal(sa, 255), s, blend));
    } else if constexpr (kRule == BlitRule::Over) {
        // The weight from WeightsOf (0..255) stands in for sa, and w.out becomes the stored alpha.
        const OverWeights w = WeightsOf(d >> 24, sa);
        const V rest = 256 - w.weight;
        const V red = (dR * rest + sR * w.weight) >> 8;
        const V green = (dG * rest + sG * w.weight) >> 8;
        const V blue = ((dB * rest) >> 8) + ((sB * w.weight) >> 8);
        return Select(Equal(sa, 0), d, (w.out << 24) | Pack(red, green, blue));
    } else if constexpr (kRule == BlitRule::NativeKeyed) {
        return Select(Equal(sa, 0), d, s);
    } else if constexpr (kRule == BlitRule::NativeOver) {
        const V inverse = 256 - sa;
        // Red and blue are scaled in one product and green in another, each masked after the shift
        // so that no field spills into its neighbour. The destination alpha is dropped, and s is
        // added whole, so the result carries the texel's alpha.
        const V kept = ((((d & 0xFF00FFu) * inverse) >> 8) & 0xFF00FFu) + ((((d & 0xFF00u) * inverse) >> 8) & 0xFF00u);
        return Select(Equal(sa, 0), d, kept + s);
    } else if constexpr (kRule == BlitRule::NativeOverTinted) {
        const V inverse = 256 - DivideByCover(sa * colour.alpha, Splat(255));
        // Each sum is masked to a byte. Pack leaves the alpha byte 0 here and on the opaque path.
        const V blend =
            Pack(((dR * inverse + sR * colour.red) >> 8) & 0xFF, ((dG * inverse + sG * colour.green) >> 8) & 0xFF,
                 ((dB * inverse + sB * colour.blue) >> 8) & 0xFF);
        const V opaque = Pack((sR * colour.red) >> 8, (sG * colour.green) >> 8, (sB * colour.blue) >> 8);
        return Select(Equal(sa, 0), d, Select(Equal(sa, 255) & Equal(colour.alpha, 255), opaque, blend));
    } else if constexpr (kRule == BlitRule::NativeAdd || kRule == BlitRule::NativeAddNonZero) {
        // Clearing the destination alpha makes the sum's alpha byte 0.
        const V sum = AddBytesSaturated(
            d & 0xFFFFFFu, Pack((sR * colour.red) >> 8, (sG * colour.green) >> 8, (sB * colour.blue) >> 8));
        return Select(Equal(kRule == BlitRule::NativeAdd ? s & 0xFFFFFFu : s, 0), d, sum);
    } else if constexpr (kRule == BlitRule::StraightBytes || kRule == BlitRule::StraightMasked) {
        // No lane is selected away: at sa 0, inverse is 256 and the source term is 0, so each
        // field comes back unchanged. Bits outside the three fields come out 0.
        const V inverse = 256 - sa;
        const V channels[3] = {sR, sG, sB};
        const MaskedLayout& layout = colour.layout;
        V out = V{};
        for (int i = 0; i < 3; ++i) {
            if constexpr (kRule == BlitRule::StraightBytes) {
                const V field = (d >> layout.shifts[i]) & 0xFFu;
                // Example with field 100, channel 200 and sa 128: (100 × 128 + 255 × 100 + 127) >>
                // 8 = 38427 >> 8 = 150.
                out |= (((field * inverse + 255 * ((channels[i] * sa) >> 8) + 127) >> 8) & 0xFFu) << layout.shifts[i];
            } else {
                const V mask = layout.masks[i];
                out += (((d & mask) * inverse + ((channels[i] * sa * mask) >> 8) + (mask >> 1)) >> 8) & mask;
            }
        }
        return out;
    } else if constexpr (kRule == BlitRule::MaskedKeyed) {
        // Keyed: any nonzero alpha stores the texel's low 16 bits.
        return Select(Equal(sa, 0), d, s & 0xFFFFu);
    } else if constexpr (kRule == BlitRule::MaskedOver || kRule == BlitRule::MaskedOverTinted ||
                         kRule == BlitRule::MaskedAdd || kRule == BlitRule::MaskedAddNonZero) {
        return MaskedBlend<kRule>(d, s, colour);
    } else if constexpr (kRule == BlitRule::OverGrey || kRule == BlitRule::OverTinted) {
        // Texel alpha is scaled by the global alpha, e.g. 255 and 128 give 128. Lanes where the
        // result is 0 keep d.
        const V a = DivideByCover(sa * colour.alpha, Splat(255));
        const OverWeights w = WeightsOf(d >> 24, a);
        const V rest = 256 - w.weight;
        V red, green, blue;
        if constexpr (kRule == BlitRule::OverGrey) {
            // OverGrey scales all three channels by the single factor colour.red; the order of the
            // products differs per channel, as each reference formula has it.
            const V k = colour.red;
            red = (((sR * k) >> 8) * w.weight + dR * rest) >> 8;
            green = (((sG * w.weight * k) >> 8) + dG * rest) >> 8;
            blue = ((((sB * k) >> 8) * w.weight) >> 8) + ((dB * rest) >> 8);
        } else {
            red = (sR * w.weight * colour.red + ((dR * rest) << 8)) >> 16;
            green = (((sG * w.weight * colour.green) >> 8) + dG * rest) >> 8;
            blue = ((sB * w.weight * colour.blue) >> 16) + ((dB * rest) >> 8);
        }
        return Select(Equal(a, 0), d, (w.out << 24) | Pack(red, green, blue));
    } else {
        // Add scales by sa as well as by the factors; only AddKeyed skips texels of alpha 0.
        V red = (sR * colour.red) >> 8;
        V green = (sG * colour.green) >> 8;
        V blue = (sB * colour.blue) >> 8;
        if constexpr (kRule == BlitRule::Add) {
            red = (red * sa) >> 8;
            green = (green * sa) >> 8;
            blue = (blue * sa) >> 8;
        }
        // Each term is at most 255, so the bytes saturate on their own; the alpha byte adds 0.
        const V sum = AddBytesSaturated(d, Pack(red, green, blue));
        if constexpr (kRule == BlitRule::AddKeyed)
            return Select(Equal(sa, 0), d, sum);
        else
            return sum;
    }
}

// Blends rows × width pixels. Each row moves pixels by pitch and texels by stride. With kColumns,
// each pixel's texel is gathered through its index in columns; otherwise texels are read in step
// with the pixels.
template <BlitRule kRule, bool kColumns>
void BlitRows(uint32_t* pixels, __PTRDIFF_TYPE__ pitch, int32_t rows, int32_t width, const uint32_t* texels,
              __PTRDIFF_TYPE__ stride, const int32_t* columns, const SpanContext& context)
{
    if (width <= 0)
        return;
    // The lane constants are built once, before any row is drawn.
    BlitColour colour{Splat(context.red), Splat(context.green), Splat(context.blue), Splat(context.alpha), {}};
    for (int i = 0; i < 3; ++i) {
        colour.layout.masks[i] = Splat(context.masks[i]);
        colour.layout.shifts[i] = Splat(context.shifts[i]);
        colour.layout.limits[i] = Splat(context.limits[i]);
    }
    colour.layout.pack = context.pack;
    const auto* indices = reinterpret_cast<const uint32_t*>(columns);
    for (int32_t row = 0; row < rows; ++row, pixels += pitch, texels += stride) {
        // DrawStretch calls this for each group; first is the pixel of lane 0, counted from the
        // start of the row.
        const auto draw = [&]<class Group>(const Group& group, int32_t first) RASTER_INLINE_LAMBDA {
            V s;
            if constexpr (kColumns) {
                V index;
                // A short group reads only its first count indices, so nothing past width is read.
                if constexpr (Group::kStoresLiveOnly)
                    index = LoadPixels(indices + first, group.count);
                else
                    index = LoadGroup(indices + first);
                s = Gather(texels, index, group.live);
            } else if constexpr (Group::kStoresLiveOnly) {
                s = LoadPixels(texels + first, group.count);
            } else {
                s = LoadGroup(texels + first);
            }
            if constexpr (kRule == BlitRule::Opaque) {
                // Whole groups of opaque texels are copies, and never read the destination.
                const V opaque = Equal(s >> 24, 255);
                // If every live lane is opaque, the group is a plain copy. A whole group whose
                // other lanes belong to a neighbour writes those lanes back as loaded, unless they
                // are opaque too.
                if (All(opaque | ~group.live)) {
                    if constexpr (Group::kStoresLiveOnly)
                        group.Store(s);
                    else
                        group.Store(All(opaque) ? s : Select(group.live, s, group.Load()));
                    return;
                }
                // If every live lane has alpha 0, nothing changes, and the group is neither loaded
                // nor stored.
                if (None(~Equal(s >> 24, 0) & group.live))
                    return;
            }
            const V d = group.Load();
            const V out = BlendBlit<kRule>(d, s, colour);
            // A whole group writes its dead lanes back as d; a short group stores only its live
            // lanes.
            if constexpr (Group::kStoresLiveOnly)
                group.Store(out);
            else
                group.Store(Select(group.live, out, d));
        };
        DrawStretch(pixels, 0, width, draw);
    }
}

template <BlitRule kRule>
void BlitKernelOf(uint32_t* pixels, __PTRDIFF_TYPE__ pitch, int32_t rows, int32_t width, const uint32_t* texels,
                  __PTRDIFF_TYPE__ stride, const int32_t* columns, const SpanContext& context)
{
    // A null columns array selects the kernel that loads texels directly instead of gathering
    // them.
    if (columns != nullptr)
        BlitRows<kRule, true>(pixels, pitch, rows, width, texels, stride, columns, context);
    else
        BlitRows<kRule, false>(pixels, pitch, rows, width, texels, stride, nullptr, context);
}

#undef RASTER_INLINE
#undef RASTER_INLINE_LAMBDA

} // namespace Raster::RASTER_SPAN_NAMESPACE
