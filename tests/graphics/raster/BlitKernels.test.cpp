// The blit kernels against their per-pixel rules in reference/ReferenceBlit.h: every rule, with each instruction
// set this processor runs, in rows of every length around the vector width, with and without a column map, over
// opaque, transparent and translucent destinations. Nothing outside the rows may change.
#include "graphics/raster/SpanKernels.h"
#include "graphics/raster/reference/ReferenceBlit.h"
#include "tests/graphics/raster/Avx2Kernels.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

using namespace Raster;

namespace {

class Random {
public:
    explicit Random(uint32_t seed) : mEngine(seed) {}
    int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(mEngine); }
    // Alphas and channels bunched at the ends, where the rules take their short ways.
    uint32_t Channel()
    {
        switch (Int(0, 4)) {
        case 0:
            return 0;
        case 1:
            return 255;
        case 2:
            return static_cast<uint32_t>(Int(1, 3));
        default:
            return static_cast<uint32_t>(Int(0, 255));
        }
    }
    uint32_t Pixel(uint32_t alpha) { return (alpha << 24) | (Channel() << 16) | (Channel() << 8) | Channel(); }

private:
    std::mt19937 mEngine;
};

// Every rule, in the order of the enumeration.
constexpr auto kRules = [] {
    std::array<BlitRule, kBlitRuleCount> rules{};
    for (std::size_t i = 0; i < kBlitRuleCount; ++i)
        rules[i] = static_cast<BlitRule>(i);
    return rules;
}();

bool Masked(BlitRule rule)
{
    return rule >= BlitRule::MaskedKeyed && rule != BlitRule::StraightBytes;
}

SpanContext ColourFor(BlitRule rule, Random& random)
{
    SpanContext c;
    if (rule == BlitRule::StraightBytes) {
        // Any order of the three bytes.
        constexpr uint32_t kOrders[][3] = {{16, 8, 0}, {0, 8, 16}, {8, 0, 16}};
        const auto& order = kOrders[random.Int(0, 2)];
        for (int i = 0; i < 3; ++i)
            c.shifts[i] = order[i];
    }
    if (Masked(rule)) {
        // 4-4-4, 5-6-5 with blue on top and 5-5-5 (packed), and 4-4-4 whose additions keep 5 bits.
        struct Layout {
            uint32_t masks[3], shifts[3], limits[3], pack;
        };
        constexpr Layout kLayouts[] = {{{0xF00, 0xF0, 0xF}, {8, 4, 0}, {15, 15, 15}, 0},
                                       {{0x1F, 0x7E0, 0xF800}, {0, 5, 11}, {31, 63, 31}, 0x07E0F81F},
                                       {{0x7C00, 0x3E0, 0x1F}, {10, 5, 0}, {31, 31, 31}, 0x03E07C1F},
                                       {{0xF00, 0xF0, 0xF}, {8, 4, 0}, {31, 31, 31}, 0}};
        const Layout& layout = kLayouts[random.Int(0, 3)];
        for (int i = 0; i < 3; ++i) {
            c.masks[i] = layout.masks[i];
            c.shifts[i] = layout.shifts[i];
            c.limits[i] = layout.limits[i];
        }
        c.pack = layout.pack;
    }
    if (rule == BlitRule::Add || rule == BlitRule::AddKeyed || rule == BlitRule::NativeAdd ||
        rule == BlitRule::NativeAddNonZero || rule == BlitRule::MaskedAdd || rule == BlitRule::MaskedAddNonZero) {
        const auto factor = [&] { return random.Int(0, 3) == 0 ? 256u : static_cast<uint32_t>(random.Int(0, 256)); };
        c.red = factor();
        c.green = factor();
        c.blue = factor();
        return c;
    }
    c.red = random.Channel();
    c.green = rule == BlitRule::OverGrey ? c.red : random.Channel();
    c.blue = rule == BlitRule::OverGrey ? c.red : random.Channel();
    c.alpha = random.Channel();
    return c;
}

void CompareEveryRule(uint32_t seed)
{
    Random random(seed);
    const BlitKernel* kernels = ActiveSpanKernels().blits.data();
    constexpr uint32_t kGuard = 0x5A5A5A5A;
    for (const BlitRule rule : kRules) {
        const BlitKernel kernel = kernels[static_cast<size_t>(rule)];
        ASSERT_NE(kernel, nullptr);
        for (int round = 0; round < 400; ++round) {
            const int width = random.Int(1, 40);
            const int rows = random.Int(1, 3);
            const int pitch = width + random.Int(1, 5);
            const int texelWidth = random.Int(width, width + 9);
            const bool mapped = random.Int(0, 2) == 0;
            // Opaque: the destination is opaque, as the rule requires; else any mixture.
            const int destKind = rule == BlitRule::Opaque ? 0 : random.Int(0, 2);
            const int sourceKind = random.Int(0, 2); // keyed (0 or 255), any alpha, translucent only
            std::vector<uint32_t> texels(size_t(rows) * size_t(texelWidth));
            for (uint32_t& t : texels)
                t = random.Pixel(sourceKind == 0   ? (random.Int(0, 1) != 0 ? 255u : 0u)
                                 : sourceKind == 1 ? random.Channel()
                                                   : static_cast<uint32_t>(random.Int(1, 254)));
            std::vector<uint32_t> dest(size_t(rows) * size_t(pitch) + 1, kGuard);
            for (int r = 0; r < rows; ++r)
                for (int i = 0; i < width; ++i)
                    dest[size_t(r * pitch + i)] = random.Pixel(destKind == 0   ? 255u
                                                               : destKind == 1 ? 0u
                                                                               : random.Channel()) &
                                                  (Masked(rule) ? 0xFFFFu : 0xFFFFFFFFu);
            std::vector<int32_t> columns;
            if (mapped) {
                columns.resize(size_t(width));
                for (int32_t& c : columns)
                    c = random.Int(0, texelWidth - 1);
            }
            const SpanContext context = ColourFor(rule, random);
            std::vector<uint32_t> expected = dest;
            Reference::BlitRows(rule, expected.data(), pitch, rows, width, texels.data(), texelWidth,
                                mapped ? columns.data() : nullptr, context);
            kernel(dest.data(), pitch, rows, width, texels.data(), texelWidth, mapped ? columns.data() : nullptr,
                   context);
            for (size_t k = 0; k < dest.size(); ++k)
                if (dest[k] != expected[k]) {
                    FAIL() << "rule " << int(rule) << ", round " << round << ", width " << width << ", word " << k
                           << ": " << std::hex << dest[k] << " instead of " << expected[k];
                }
        }
    }
}

// Restores the default kernels after a test that switched them.
class BlitKernels : public ::testing::Test {
protected:
    void TearDown() override { SpanKernelTest::UseDefaultKernels(); }
};

TEST_F(BlitKernels, PortableKernelsMatchTheRulesPixelForPixel)
{
    ASSERT_TRUE(SelectSpanKernels(SpanIsa::Portable));
    CompareEveryRule(0xB117);
}

using Avx2BlitKernels = SpanKernelTest::Avx2Kernels;
ILVANE_PLAIN_SUITE(Avx2BlitKernels);

TEST_F(Avx2BlitKernels, KernelsMatchTheRulesPixelForPixel)
{
    CompareEveryRule(0xA1FA);
}

TEST(BlitRules, TranslucentDestinationsKeepTheirComposedAlpha)
{
    // A half-transparent texel over an empty pixel leaves a half-transparent pixel of the texel's colour (each
    // channel times 255 / 256), and over a half-covered one the covers compose: 128 + 127 × 128 / 255 = 191. The
    // converters' 8888 blend would give 127 and 191 here, and 255 from a blend alpha of 240 up.
    const SpanContext white;
    EXPECT_EQ(Reference::BlitPixel(BlitRule::Over, 0x00000000, 0x80FF4020, white), 0x80FE3F1Fu);
    EXPECT_EQ(Reference::BlitPixel(BlitRule::Over, 0x80000000, 0x80FF4020, white) >> 24, 191u);
    EXPECT_EQ(Reference::BlitPixel(BlitRule::Over, 0x00000000, 0xF0FF4020, white) >> 24, 240u);
    // Additive keeps the destination's alpha.
    SpanContext factors;
    factors.red = factors.green = factors.blue = 256;
    EXPECT_EQ(Reference::BlitPixel(BlitRule::AddKeyed, 0x40102030, 0xFFF0F0F0, factors), 0x40FFFFFFu);
}

} // namespace
