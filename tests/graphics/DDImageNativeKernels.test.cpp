// The surface image's blits and nearest stretches into surfaces the rasterizer has no format for (32-bit with blue
// in the high byte, 16-bit 4-4-4 and 5-6-5 with blue on top), drawn by the blit kernels' native and masked rules
// with each kernel set, against the per-pixel rules of the loops they replace (SurfacePixels' own forms): opaque,
// keyed, alpha, colourised, translucent colour, additive, mirrored, stretched, a volatile source's straight
// pixels, from bits and from a palette, over destinations whose unused bits hold anything.
#include "graphics/DDImagePixels.h"
#include "graphics/raster/SpanKernels.h"
#include "tests/graphics/DDImageDrawTestKit.h"
#include "tests/graphics/raster/Avx2Kernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using Pyxo::Color;
using Pyxo::Rect;
using namespace Pyxo::SurfacePixels;
using namespace SurfaceDrawTest;

// The draw calls compared. The stretch forms change which texels additive mode skips, and the
// volatile form is checked against VolatilePixel rather than LoopPixel.
enum class Call { Blit, Mirror, Stretch, StretchMirror, Volatile };

/// One pixel as the per-pixel loops drew it: native texel n onto surface pixel d.
uint32_t LoopPixel(const Target& t, Call call, int mode, const Color& color, uint32_t d, uint32_t n)
{
    // The stretch loops and the plain blit loops skip different texels in additive mode, so the
    // rule depends on which kind of call drew the pixel.
    const bool stretch = call == Call::Stretch || call == Call::StretchMirror;
    if (mode == 1) {
        // A blit skips a texel whose colour bits are zero, whatever its alpha. A stretch skips
        // only a texel that is zero in every bit. For example, n = 0x80000000 is skipped by a blit
        // but added by a stretch.
        const bool skipped = stretch ? n == 0 : (n & 0xFFFFFF) == 0;
        return skipped ? d : AddNative(t, d, n, ScalesOf(color), IsWhite(color));
    }
    // In the blending modes the texel's alpha alone decides whether anything is drawn; alpha 0
    // leaves the destination pixel untouched, unused bits included.
    const uint32_t a = n >> 24;
    if (a == 0)
        return d;
    if (IsWhite(color)) // n itself where a is 255
        return t.bytes == 4 ? OverNative<Pixel32>(t, d, n) : OverNative<Pixel16>(t, d, n);
    // The tint's alpha, clamped by Clamp255. Together with the texel's alpha, it picks between
    // scaling the texel alone and blending it over d.
    const uint32_t colorAlpha = uint32_t(Clamp255(color.mAlpha));
    // When both the texel and the tint are fully opaque, the destination plays no part and the
    // texel's channels are just scaled by the tint. Any lower alpha blends the tinted texel over
    // d.
    return a == 255 && colorAlpha == 255 ? ScaleNative(t, n, ScalesOf(color))
                                         : OverNativeColored(t, d, n, ScalesOf(color), colorAlpha);
}

/// One pixel of the volatile-source blit as its loop drew it: the straight ARGB texel s onto surface pixel d.
uint32_t VolatilePixel(const Target& t, uint32_t d, uint32_t s)
{
    // The volatile path reads the straight ARGB pixel, not the native texel, so its own blend is
    // written out here channel by channel.
    const uint32_t a = s >> 24;
    // The channels are held in 64 bits because the 16-bit form multiplies value, alpha and mask
    // together. For example, 255 · 255 · 0xF800 is larger than 32 bits can hold.
    const uint64_t channels[3] = {(s >> 16) & 0xFF, (s >> 8) & 0xFF, s & 0xFF};
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
        const uint64_t m = t.rgb[i].mask;
        // Multiplying an 8-bit value by the channel's mask and shifting right by 8 scales it into
        // that channel's field. The 32-bit form drops the low bits of value·alpha before scaling;
        // the 16-bit form keeps them until the final shift.
        const uint64_t add = t.bytes == 4 ? ((channels[i] * a) >> 8) * m : (channels[i] * a * m) >> 8;
        // The destination's field is weighted by 256 − a, and m >> 1 rounds the result. The mask
        // then clears whatever spilled outside the field, so bits of d outside the three channels
        // come out zero. For example, at a = 0 each field of d is kept unchanged.
        out += static_cast<uint32_t>(((d & m) * (256 - a) + add + (m >> 1)) >> 8) & t.rgb[i].mask;
    }
    return out;
}

// One row of the comparison table: the call, the draw mode (1 is additive, 0 blends) and the
// colour passed to the draw.
struct Case {
    Call call;
    int mode;
    Color color;
};

// A 5-6-5 layout with red in the low five bits and blue in the top five; the masks are given in
// red, green, blue order.
const Format kBgr565{"bgr565", Platform::PixelFormat{Platform::DDPF_RGB, 16, 0x001F, 0x07E0, 0xF800, 0}};

class DDImageNativeKernels : public Fixture {
protected:
    // The kernel selection is put back to the default before the fixture's own teardown, so the
    // portable or AVX2 choice does not carry into later tests.
    void TearDown() override
    {
        SpanKernelTest::UseDefaultKernels();
        Fixture::TearDown();
    }

    void CompareEveryCase()
    {
        const std::vector<Case> cases = {
            {Call::Blit, 0, Color::White},
            {Call::Blit, 0, Color(90, 90, 90)},
            {Call::Blit, 0, Color(255, 128, 0, 200)},
            {Call::Blit, 1, Color::White},
            {Call::Blit, 1, Color(10, 200, 255, 160)},
            {Call::Mirror, 0, Color::White},
            {Call::Mirror, 0, Color(200, 40, 90, 255)},
            {Call::Mirror, 1, Color(255, 128, 64, 200)},
            {Call::Stretch, 0, Color::White},
            {Call::Stretch, 0, Color(30, 160, 220, 120)},
            {Call::Stretch, 1, Color::White},
            {Call::StretchMirror, 0, Color(90, 90, 90)},
            {Call::StretchMirror, 1, Color(255, 0, 128, 255)},
            {Call::Volatile, 0, Color::White},
        };
        // A fixed seed makes every run draw the same sources and destinations. The one generator
        // is passed on to each format and source kind, so its sequence continues across them.
        std::mt19937 random(0x5EB6);
        // Source colours are drawn only from these 30 entries, which keeps each source to few
        // distinct colours.
        std::vector<uint32_t> palette(30);
        for (uint32_t& p : palette)
            p = random();
        // Each of the three layouts with each of the three source kinds; every combination goes
        // through every case.
        for (const Format* format : {&kBgr, &k444, &kBgr565})
            for (int sourceKind = 0; sourceKind < 3; ++sourceKind) // opaque, keyed, any alpha
                CompareCases(*format, sourceKind, random, palette, cases);
    }

    void CompareCases(const Format& format, int sourceKind, std::mt19937& random, const std::vector<uint32_t>& palette,
                      const std::vector<Case>& cases)
    {
        // The draws are placed so that they cross the target's edges. For example, the blit at x =
        // 28 spans 12 columns up to x = 39, past the width of 36, and its 7 rows from y = 15 pass
        // the height of 20.
        constexpr int kWidth = 36, kHeight = 20, kSourceWidth = 13, kSourceHeight = 7;
        {
            std::vector<uint32_t> pixels(size_t(kSourceWidth * kSourceHeight));
            for (uint32_t& p : pixels) {
                // Few alphas and colours, so that every source can be palettised.
                constexpr uint32_t kAlphas[] = {0, 255, 1, 64, 128, 254, 0};
                // Kind 0 is fully opaque. Kind 1 is fully transparent one time in three and opaque
                // otherwise. Kind 2 takes any entry of kAlphas, which lists 0 twice and includes
                // the near-edge values 1 and 254.
                const uint32_t alpha = sourceKind == 0   ? 255u
                                       : sourceKind == 1 ? (random() % 3 == 0 ? 0u : 255u)
                                                         : kAlphas[random() % 7];
                p = alpha << 24 | (palette[random() % palette.size()] & 0xFFFFFF);
                // About one pixel in nine keeps only its alpha. This exercises the two additive
                // skip rules, which differ just on a black texel with nonzero alpha.
                if (random() % 9 == 0)
                    p &= 0xFF000000; // black: additive skips it, or not, by its alpha
            }
            // Each source is drawn once from its bits and once after palettising, with the same
            // pixels both times.
            for (bool palettised : {false, true}) {
                for (const Case& c : cases) {
                    SCOPED_TRACE(testing::Message()
                                 << format.name << ", source " << sourceKind << (palettised ? " palette" : "")
                                 << ", call " << int(c.call) << ", mode " << c.mode << ", colour " << std::hex
                                 << c.color.ToInt());
                    // A fresh target for each case, filled with random values including the bits
                    // that no channel uses. The same values are kept in raw as the starting point
                    // of the expected frame.
                    MakeTarget(format, kWidth, kHeight);
                    std::vector<uint32_t> raw(size_t(kWidth * kHeight));
                    for (int y = 0; y < kHeight; ++y)
                        for (int x = 0; x < kWidth; ++x)
                            mTarget->mSurface->SetPixelAt(x, y,
                                                          raw[size_t(y * kWidth + x)] = format.format.rgbBitCount == 16
                                                                                            ? random() & 0xFFFF
                                                                                            : random());
                    auto source = Source(kSourceWidth, kSourceHeight, pixels);
                    // Palettising has to succeed here; the few alphas and palette colours are what
                    // make that possible.
                    ASSERT_TRUE(!palettised || source->Palletize());
                    // The target is locked only long enough to read its layout into t; the draws
                    // below run on the unlocked surface.
                    ASSERT_TRUE(mTarget->LockSurface());
                    Target t;
                    ASSERT_TRUE(TargetOf(*mTarget, t));
                    mTarget->UnlockSurface();
                    // The source's pixels in the target's native form. When palettised they are
                    // reached through mColorIndices, and otherwise by position.
                    const uint32_t* native = source->GetNativeAlphaData(mDisplay);
                    ASSERT_NE(native, nullptr);
                    const auto texel = [&](int x, int y) {
                        const size_t at = size_t(y * kSourceWidth + x);
                        return palettised ? native[source->mColorIndices[at]] : native[at];
                    };

                    // Pixels that no draw reaches keep their raw values, unused bits included, so
                    // the comparison also catches writes outside the drawn area.
                    std::vector<uint32_t> expected = raw;
                    const auto put = [&](int x, int y, uint32_t n) {
                        uint32_t& d = expected[size_t(y * kWidth + x)];
                        d = LoopPixel(t, c.call, c.mode, c.color, d, n);
                    };
                    // Only the columns that fit are expected: i runs 0 to 7, placing source
                    // columns 1 to 8 at x 28 to 35, and rows 15 to 19 take source rows 0 to 4.
                    if (c.call == Call::Volatile) {
                        // Straight from the ARGB pixels, changed every frame: no derived stores.
                        for (int j = 0; j < kSourceHeight && 15 + j < kHeight; ++j)
                            for (int i = 0; 28 + i < kWidth; ++i) {
                                uint32_t& d = expected[size_t((15 + j) * kWidth + 28 + i)];
                                // The expected value is built from the straight ARGB pixels, not
                                // the native texels, matching how the volatile path reads its
                                // source.
                                d = VolatilePixel(t, d, pixels[size_t(j * kSourceWidth + 1 + i)]);
                            }
                        // The volatile flag is set before the blit so that the draw takes the
                        // straight-pixel route.
                        source->mIsVolatile = true;
                        mTarget->Blt(source.get(), 28, 15, Rect(1, 0, 12, 7), c.color, c.mode);
                    } else if (c.call == Call::Blit || c.call == Call::Mirror) {
                        // Source columns 1 .. 12 to (28, 15): cut at the right and the bottom.
                        const bool mirror = c.call == Call::Mirror;
                        // A mirrored blit writes source column 1 + i at x = 39 − i. So i = 0 falls
                        // off the target and only i = 4 to 11 land, at x 35 down to 28.
                        for (int j = 0; j < kSourceHeight && 15 + j < kHeight; ++j)
                            for (int i = 0; i < 12; ++i) {
                                const int x = mirror ? 28 + 11 - i : 28 + i;
                                if (x < kWidth)
                                    put(x, 15 + j, texel(1 + i, j));
                            }
                        if (mirror)
                            mTarget->BltMirrored(source.get(), 28, 15, Rect(1, 0, 12, 7), c.color, c.mode);
                        else
                            mTarget->Blt(source.get(), 28, 15, Rect(1, 0, 12, 7), c.color, c.mode);
                    } else {
                        // Source columns 1 .. 12 onto 29 x 15 at (2, 1), sampled at the loop's 16.16 steps.
                        const bool mirror = c.call == Call::StretchMirror;
                        // The stretch maps 12 × 7 source texels onto a 29 × 15 rectangle at (2,
                        // 1), which lies wholly inside the target.
                        const Rect to(2, 1, 29, 15);
                        // The 16.16 steps truncate. For example, 12 · 65536 / 29 gives 27118, and
                        // 7 · 65536 / 15 gives 30583.
                        const auto stepX = int64_t(12 * 65536.0 / to.mWidth);
                        const auto stepY = int64_t(7 * 65536.0 / to.mHeight);
                        // The 65536 term adds the source rectangle's left column 1. So i = 0
                        // samples column 1 and i = 28 samples (65536 + 28 · 27118) >> 16 = 12.
                        // Rows run from 0 up to (14 · 30583) >> 16 = 6.
                        for (int j = 0; j < to.mHeight; ++j)
                            for (int i = 0; i < to.mWidth; ++i)
                                put(mirror ? to.mX + to.mWidth - 1 - i : to.mX + i, to.mY + j,
                                    texel(int((65536 + i * stepX) >> 16), int((j * stepY) >> 16)));
                        // The clip passed to the stretch is the whole target, so only the
                        // destination rectangle bounds the draw.
                        const Rect all(0, 0, kWidth, kHeight);
                        if (mirror)
                            mTarget->StretchBltMirrored(source.get(), to, Rect(1, 0, 12, 7), all, c.color, c.mode,
                                                        true);
                        else
                            mTarget->StretchBlt(source.get(), to, Rect(1, 0, 12, 7), all, c.color, c.mode, true);
                    }
                    // The frame is compared row by row, so a failure names its row and stops at
                    // the first row that differs.
                    for (int y = 0; y < kHeight; ++y)
                        ASSERT_EQ(Row(y), std::vector<uint32_t>(expected.begin() + y * kWidth,
                                                                expected.begin() + (y + 1) * kWidth))
                            << "row " << y;
                }
            }
        }
    }
};

TEST_F(DDImageNativeKernels, PortableKernelsDrawTheLoopsPixels)
{
    // This run uses the portable kernel set.
    ASSERT_TRUE(Raster::SelectSpanKernels(Raster::SpanIsa::Portable));
    CompareEveryCase();
}

class Avx2DDImageNativeKernels : public DDImageNativeKernels {
protected:
    // The AVX2 kernels are put in only once the base set-up has passed without a fatal failure.
    void SetUp() override
    {
        DDImageNativeKernels::SetUp();
        if (!HasFatalFailure())
            SpanKernelTest::UseAvx2Kernels();
    }
};
ILVANE_PLAIN_SUITE(Avx2DDImageNativeKernels);

// The same comparisons as the portable run, now through the AVX2 kernel set.
TEST_F(Avx2DDImageNativeKernels, KernelsDrawTheLoopsPixels)
{
    CompareEveryCase();
}

} // namespace
