// The memory image's blits drawn by the blit kernels, with each kernel set, against the per-pixel rules they
// replace (written out here as the loops drew them): plain blits in every mode, colour and kind of destination,
// from bits and from a palette, and the nearest stretch.
#include "graphics/MemoryImage.h"
#include "graphics/MemoryImagePixels.h"
#include "graphics/raster/SpanKernels.h"
#include "tests/graphics/MemoryImageTestKit.h"
#include "tests/graphics/raster/Avx2Kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using Pyxo::Color;
using Pyxo::Rect;
using namespace Pyxo::Pixels;
using namespace MemoryImageTestKit;

/// One pixel of a blit as the per-pixel loops drew it.
uint32_t RuleOf(int mode, const DrawColor& c, bool destOpaque, bool sourceHasAlpha, uint32_t d, uint32_t s)
{
    // Mode 1 adds. Each source channel is scaled by the colour's factor (256 for white, which
    // leaves it unchanged), then by source alpha when the source has alpha. It is then added to
    // the destination with saturation, and the destination alpha is kept.
    if (mode == 1) {
        const bool white = c.IsWhite();
        const uint32_t kr = white ? 256 : c.FactorR(), kg = white ? 256 : c.FactorG(), kb = white ? 256 : c.FactorB();
        const uint32_t sa = AlphaOf(s);
        if (sourceHasAlpha)
            return Pack(AlphaOf(d), Saturate(RedOf(d) + ((((RedOf(s) * kr) >> 8) * sa) >> 8)),
                        Saturate(GreenOf(d) + ((((GreenOf(s) * kg) >> 8) * sa) >> 8)),
                        Saturate(BlueOf(d) + ((((BlueOf(s) * kb) >> 8) * sa) >> 8)));
        // Without source alpha, a pixel of alpha 0 is skipped and any other is added at full
        // strength.
        return sa == 0 ? d
                       : Pack(AlphaOf(d), Saturate(RedOf(d) + ((RedOf(s) * kr) >> 8)),
                              Saturate(GreenOf(d) + ((GreenOf(s) * kg) >> 8)),
                              Saturate(BlueOf(d) + ((BlueOf(s) * kb) >> 8)));
    }
    // A white colour draws the source as it is. Alpha 0 keeps the destination, and on an opaque
    // destination alpha 255 copies the source while other values blend over it.
    if (c.IsWhite()) {
        const uint32_t a = AlphaOf(s);
        if (destOpaque)
            return a == 0 ? d : a == 255 ? s : OverOpaque(d, s, a);
        return a == 0 ? d : Over(d, RedOf(s), GreenOf(s), BlueOf(s), a);
    }
    // A tinted colour scales the source alpha by its own: source 255 with colour alpha 130 gives a
    // = 130.
    const uint32_t a = AlphaOf(s) * c.a / 255;
    if (a == 0)
        return d;
    const uint32_t da = AlphaOf(d);
    // Output alpha is source over destination: with destination alpha 128 and a = 130, oa = 128 +
    // 127 x 130 / 255 = 192. The source weight w is 130 x 255 / 192 = 172 out of 256.
    const uint32_t oa = da + ((255 - da) * a) / 255;
    const uint32_t w = (a * 255) / oa;
    // Grey colours use one factor, and each channel has its own rounding order. The rounding is
    // kept exactly as written, because the kernels must match it bit for bit.
    if (c.r == c.g && c.g == c.b) {
        const uint32_t k = c.r;
        return Pack(oa, (((RedOf(s) * k) >> 8) * w + RedOf(d) * (256 - w)) >> 8,
                    (((GreenOf(s) * w * k) >> 8) + GreenOf(d) * (256 - w)) >> 8,
                    ((((BlueOf(s) * k) >> 8) * w) >> 8) + ((BlueOf(d) * (256 - w)) >> 8));
    }
    return Pack(oa, (RedOf(s) * w * c.r + ((RedOf(d) * (256 - w)) << 8)) >> 16,
                (((GreenOf(s) * w * c.g) >> 8) + GreenOf(d) * (256 - w)) >> 8,
                ((BlueOf(s) * w * c.b) >> 16) + ((BlueOf(d) * (256 - w)) >> 8));
}

// alphaKind 0 gives only alpha 0 or 255 and 1 gives only 255. Any other value gives random alpha,
// with about a third of pixels forced to 0 or 255 so the extremes mix with partial values.
std::vector<uint32_t> RandomPixels(std::mt19937& random, size_t count, int alphaKind)
{
    std::vector<uint32_t> pixels(count);
    for (uint32_t& p : pixels) {
        uint32_t a = random() & 0xFF;
        if (alphaKind == 0)
            a = (random() & 1) != 0 ? 255 : 0;
        else if (alphaKind == 1)
            a = 255;
        else if (random() % 3 == 0)
            a = (random() & 1) != 0 ? 255 : 0;
        p = (a << 24) | (random() & 0xFFFFFF);
    }
    return pixels;
}

class MemoryImageBltKernels : public ::testing::Test {
protected:
    // Restores the default kernel set so the set a test selected does not carry into later tests.
    void TearDown() override { SpanKernelTest::UseDefaultKernels(); }

    static void CompareBlits()
    {
        std::mt19937 random(0xB1E7);
        const Color colors[] = {Color::White, Color(90, 90, 90, 255), Color(90, 90, 90, 130), Color(255, 128, 0, 200),
                                Color(10, 200, 255, 255)};
        constexpr int kWidth = 37, kHeight = 5;
        // Every combination of source kind, palette or bits, destination kind, mode and colour is
        // drawn once and compared whole against the per-pixel result.
        for (int sourceKind = 0; sourceKind < 3; ++sourceKind) { // keyed, opaque, any alpha
            const std::vector<uint32_t> sourcePixels = RandomPixels(random, kWidth * kHeight, sourceKind);
            for (bool palettised : {false, true}) {
                auto source = ImageOf(sourcePixels, kWidth, kHeight);
                // When Palletize refuses, the bits pass has already covered this source, so the
                // palette pass is skipped.
                if (palettised && !source->Palletize())
                    continue;                                      // more than 256 colours: the bits stay
                for (int destKind = 0; destKind < 3; ++destKind) { // opaque, transparent, any alpha
                    // Destination kind 1 is fully transparent, so every blend starts from alpha 0
                    // and oa equals a.
                    const std::vector<uint32_t> destPixels = destKind == 1
                                                                 ? std::vector<uint32_t>(40 * 8, 0u)
                                                                 : RandomPixels(random, 40 * 8, destKind == 0 ? 1 : 2);
                    for (int mode : {0, 1}) {
                        for (const Color& color : colors) {
                            SCOPED_TRACE(testing::Message()
                                         << "source " << sourceKind << (palettised ? " palette" : "") << ", dest "
                                         << destKind << ", mode " << mode << ", colour " << color.ToInt());
                            auto dest = ImageOf(destPixels, 40, 8);
                            std::vector<uint32_t> expected = BitsOf(*dest);
                            // RuleOf takes the opaque path only when the destination has neither
                            // flag set.
                            const bool destOpaque = !dest->mHasAlpha && !dest->mHasTrans;
                            // From column 2 of the source to (8, 4): clipped at the right and the bottom.
                            for (int y = 0; y < kHeight && y + 4 < 8; ++y)
                                for (int x = 0; x < 35 && x + 8 < 40; ++x) {
                                    uint32_t& d = expected[size_t((y + 4) * 40 + x + 8)];
                                    d = RuleOf(mode, DrawColor::Of(color), destOpaque, source->mHasAlpha, d,
                                               sourcePixels[size_t(y * kWidth + x + 2)]);
                                }
                            // Only 4 of the 5 source rows land (destination rows 4 to 7), and only
                            // 32 of the 35 columns (8 to 39). The rectangle's height of 6 reaches
                            // past the 5-row source.
                            dest->Blt(source.get(), 8, 4, Rect(2, 0, 35, 6), color, mode);
                            ASSERT_EQ(BitsOf(*dest), expected);
                        }
                    }
                }
            }
        }
    }

    static void CompareNearestStretch()
    {
        std::mt19937 random(0x57E7);
        const std::vector<uint32_t> sourcePixels = RandomPixels(random, 13 * 7, 2);
        auto source = ImageOf(sourcePixels, 13, 7);
        // The destination alpha is set to 255 and then to 0x80, since Over depends on the
        // destination's alpha.
        for (uint32_t destAlpha : {255u, 0x80u}) {
            std::vector<uint32_t> destPixels = RandomPixels(random, 50 * 20, 1);
            for (uint32_t& p : destPixels)
                p = (p & 0xFFFFFF) | destAlpha << 24;
            auto dest = ImageOf(destPixels, 50, 20);
            // 13 x 7 onto 45 x 17 at (3, 2): the loop's positions, stepped in doubles from the source corner.
            const double rx = 13.0 / 45.0, ry = 7.0 / 17.0;
            std::vector<uint32_t> expected = destPixels;
            // Source positions start at 0 and grow by 13/45 per column and 7/17 per row. They are
            // truncated to ints and clamped to the source edges.
            double sy = 0;
            for (int j = 0; j < 17; ++j, sy += ry) {
                double sx = 0;
                for (int i = 0; i < 45; ++i, sx += rx) {
                    const uint32_t p =
                        sourcePixels[size_t(std::clamp(int(sy), 0, 6) * 13 + std::clamp(int(sx), 0, 12))];
                    uint32_t& d = expected[size_t((j + 2) * 50 + i + 3)];
                    // Pixels of alpha 0 leave the destination; the others blend with Over.
                    if (AlphaOf(p) != 0)
                        d = Over(d, RedOf(p), GreenOf(p), BlueOf(p), AlphaOf(p));
                }
            }
            dest->StretchBlt(source.get(), Rect(3, 2, 45, 17), Rect(0, 0, 13, 7), Rect(0, 0, 50, 20), Color::White, 0,
                             true);
            EXPECT_EQ(BitsOf(*dest), expected) << "destination alpha " << destAlpha;
        }
    }
};

TEST_F(MemoryImageBltKernels, PortableKernelsDrawWhatThePerPixelRulesDrew)
{
    // Forces the portable kernels; the assertion fails if that set cannot be selected.
    ASSERT_TRUE(Raster::SelectSpanKernels(Raster::SpanIsa::Portable));
    CompareBlits();
    CompareNearestStretch();
}

class Avx2MemoryImageBltKernels : public MemoryImageBltKernels {
protected:
    // Reruns the same comparisons with the AVX2 kernels installed, and the inherited TearDown
    // restores the defaults.
    void SetUp() override { SpanKernelTest::UseAvx2Kernels(); }
};
ILVANE_PLAIN_SUITE(Avx2MemoryImageBltKernels);

TEST_F(Avx2MemoryImageBltKernels, KernelsDrawWhatThePerPixelRulesDrew)
{
    CompareBlits();
    CompareNearestStretch();
}

} // namespace
