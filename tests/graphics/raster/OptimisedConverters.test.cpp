// The vector span kernels against the plain per-pixel converters in reference/: every table entry, in every
// format and draw mode, with each instruction set this processor runs, must give the same pixels; so must
// the pair table, which draws two triangles row by row together, against the reference drawing one after
// the other; and so must the additive kernels that add a texture's premultiplied copy.
#include "graphics/raster/PremultipliedTexels.h"
#include "graphics/raster/SpanKernels.h"
#include "graphics/raster/reference/ReferenceConverters.h"
#include "tests/graphics/raster/Avx2Kernels.h"
#include "tests/graphics/raster/RasterTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

using namespace RasterTest;

namespace {

TEST(OptimisedConverters, ReciprocalDivisionIsExactForEveryBlendInput)
{
    // The 8888 blend divides numerators below 2^17 by covers 1..256.
    int64_t wrong = 0;
    uint32_t firstN = 0, firstCover = 0;
    for (uint32_t cover = 1; cover <= 256; ++cover)
        for (uint32_t n = 0; n < (1u << 17); ++n)
            if (DivideByCover(n, cover) != n / cover && wrong++ == 0) {
                firstN = n;
                firstCover = cover;
            }
    EXPECT_EQ(wrong, 0) << "first at " << firstN << " / " << firstCover;
}

class Random {
public:
    explicit Random(uint32_t seed) : mEngine(seed) {}
    int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(mEngine); }
    uint32_t Bits() { return static_cast<uint32_t>(mEngine()); }
    bool Chance(int percent) { return Int(0, 99) < percent; }

    // Alphas and channels bunched around the limits the converters test (8, 240) and the ends.
    uint32_t Channel()
    {
        switch (Int(0, 5)) {
        case 0:
            return static_cast<uint32_t>(Int(0, 10));
        case 1:
            return static_cast<uint32_t>(Int(236, 255));
        case 2:
            return 255;
        default:
            return static_cast<uint32_t>(Int(0, 255));
        }
    }
    uint32_t Colour() { return (Channel() << 24) | (Channel() << 16) | (Channel() << 8) | Channel(); }

private:
    std::mt19937 mEngine;
};

struct Texture {
    std::vector<uint32_t> texels;
    TriTextureInfo info;
};

Texture MakeTexture(Random& random)
{
    const int width = random.Int(1, 40);
    const int height = random.Int(1, 30);
    const int stride = width + (random.Chance(30) ? random.Int(1, 5) : 0);
    Texture texture;
    texture.texels.resize(static_cast<std::size_t>(stride * (height - 1) + width));
    const int kind = random.Int(0, 2); // opaque, with transparent holes, anything
    for (uint32_t& texel : texture.texels) {
        texel = random.Colour();
        if (kind == 0)
            texel |= 0xFF000000u;
        else if (kind == 1 && random.Chance(70))
            texel |= 0xFF000000u;
    }
    texture.info = {texture.texels.data(), width, static_cast<int32_t>(texture.texels.size()), stride};
    return texture;
}

// Triangles over a canvas of up to 48 × 20 pixels, partly off it. Texture coordinates either follow the
// pixels one texel each (as an unscaled image does, sometimes a hair off), or are anything.
std::vector<TriVertexFx> MakeTriangle(Random& random, const Texture& texture)
{
    std::vector<TriVertexFx> triangle(3);
    const int mapping = random.Int(0, 3);
    const int32_t offsetU = random.Int(-3 * 65536, 30 * 65536);
    const int32_t offsetV = random.Int(-3 * 65536, 20 * 65536);
    const int32_t nudge = random.Chance(50) ? 0 : random.Int(-80, 80);
    for (TriVertexFx& vertex : triangle) {
        const int32_t x = random.Int(-6 * 65536, 54 * 65536);
        const int32_t y = random.Int(-4 * 65536, 24 * 65536);
        const uint32_t colour = random.Colour();
        vertex = Fx(0, 0, colour);
        vertex.x = x;
        vertex.y = y;
        if (random.Chance(5)) { // a carried channel a little out of range
            vertex.g = random.Int(-70000, 0);
            vertex.a = 0xFFFFFF + random.Int(0, 70000);
        }
        if (mapping == 0) {
            vertex.u = random.Int(-2 * 65536, (texture.info.width + 2) * 65536);
            vertex.v = random.Int(-2 * 65536, (texture.info.count / texture.info.stride + 2) * 65536);
        } else {
            // u = x + offset, v = y + offset: one texel per pixel across, the same row along a span.
            vertex.u = x + offsetU + (mapping == 2 ? static_cast<int32_t>((static_cast<int64_t>(x) * nudge) >> 16) : 0);
            vertex.v = mapping == 3 ? offsetV + random.Int(0, 3) : y + offsetV;
        }
    }
    if (random.Chance(30)) { // axis-aligned right triangle, as quads give
        triangle[1].y = triangle[0].y;
        triangle[2].x = triangle[0].x;
    }
    return triangle;
}

// Two triangles: the halves of a quad (corners top-left, top-right, bottom-left, bottom-right, as a strip
// cuts them) mapped one texel per pixel, or two triangles anywhere, which may overlap.
std::vector<TriVertexFx> MakePair(Random& random, const Texture& texture)
{
    if (random.Chance(50)) {
        std::vector<TriVertexFx> pair = MakeTriangle(random, texture);
        const std::vector<TriVertexFx> second = MakeTriangle(random, texture);
        pair.insert(pair.end(), second.begin(), second.end());
        return pair;
    }
    // Corners on whole pixels, half a pixel up and left of them (texel centres on pixel centres, as images are
    // drawn), or anywhere.
    const int place = random.Int(0, 9);
    const auto fraction = [&] { return place < 5 ? 0 : place < 8 ? -32768 : random.Int(0, 65535); };
    const int32_t left = random.Int(-6, 30) * 65536 + fraction();
    const int32_t top = random.Int(-4, 14) * 65536 + fraction();
    const int32_t width = random.Int(1, 40) * 65536;
    const int32_t height = random.Int(1, 16) * 65536;
    const int32_t u = random.Int(-2, texture.info.width) * 65536 + (random.Chance(70) ? 0 : random.Int(0, 65535));
    const int32_t v = random.Int(-2, texture.info.count / texture.info.stride) * 65536 +
                      (random.Chance(80) ? 0 : random.Int(0, 65535));
    const int32_t stretch = random.Chance(70) ? 0 : random.Int(-3, 3) * 65536;
    // Mostly one texel per pixel; else mirrored, halved or doubled along one axis.
    const int scaleKind = random.Int(0, 9);
    const auto scaled = [&](int32_t d, bool alongV) {
        if (scaleKind < 6 || alongV != (scaleKind % 2 == 0))
            return d;
        return scaleKind < 8 ? -d : scaleKind == 8 ? d / 2 : 2 * d;
    };
    // Mirrored across, the image mostly starts from its right edge, inside the texture.
    const int32_t mirrorShift = scaleKind == 6 && random.Chance(70) ? width : 0;
    const auto corner = [&](int32_t dx, int32_t dy) {
        TriVertexFx vertex = Fx(0, 0, random.Chance(80) ? 0xFFFFFFFFu : random.Colour());
        vertex.x = left + dx;
        vertex.y = top + dy;
        vertex.u = u + mirrorShift + scaled(dx, false) + (dx != 0 ? stretch : 0);
        vertex.v = v + scaled(dy, true);
        return vertex;
    };
    const TriVertexFx tl = corner(0, 0), tr = corner(width, 0), bl = corner(0, height), br = corner(width, height);
    return {tl, tr, bl, tr, br, bl};
}

void CompareEveryEntry(uint32_t seed, bool pairs)
{
    Random random(seed);
    constexpr int kRounds = 40;
    for (std::size_t index = 0; index < kTriConverterCount; ++index) {
        const PixelFormat format = Detail::kBlockFormats[index / 32 % 4];
        for (int round = 0; round < kRounds; ++round) {
            const Texture texture = MakeTexture(random);
            const std::vector<TriVertexFx> triangle = pairs ? MakePair(random, texture) : MakeTriangle(random, texture);
            const TriGlobalColor color = random.Chance(10)
                                             ? TriGlobalColor{random.Int(-5, 300), random.Int(-5, 300), 255, 255}
                                             : Global(random.Colour());
            Canvas expected(format, random.Int(1, 48), random.Int(1, 20));
            const int pixelKind = random.Int(0, 2); // opaque, transparent or anything under the triangle
            for (int y = 0; y < expected.Height(); ++y)
                for (int x = 0; x < expected.Width(); ++x) {
                    const uint32_t d = random.Colour();
                    expected.Set(x, y, pixelKind == 0 ? (d | 0xFF000000u) : pixelKind == 1 ? (d & 0xFFFFFF) : d);
                }
            TriFrameBuffer frame = expected.Frame();
            if (random.Chance(30)) {
                frame.left = random.Int(0, expected.Width() - 1);
                frame.right = random.Int(frame.left, expected.Width());
            }
            if (random.Chance(20)) {
                frame.top = random.Int(0, expected.Height() - 1);
                frame.bottom = random.Int(frame.top, expected.Height());
            }

            const Canvas before = expected;
            Reference::gTriScanConverters[index](triangle.data(), frame, texture.info, color);
            if (pairs)
                Reference::gTriScanConverters[index](triangle.data() + 3, frame, texture.info, color);

            // The additive entries of texture alpha draw a second time from the texture's premultiplied copy, which
            // must give the same pixels with the kernels that only add.
            std::vector<uint32_t> premultiplied;
            if (index >= kTriAdditiveOffset && index % 32 == (TriFeature::T | TriFeature::A)) {
                for (const uint32_t texel : texture.texels)
                    premultiplied.push_back(PremultipliedForAdding(texel));
            }
            for (const bool fromCopy : {false, true}) {
                if (fromCopy && premultiplied.empty())
                    break;
                TriTextureInfo info = texture.info;
                info.premultiplied = fromCopy ? premultiplied.data() : nullptr;
                Canvas actual = before;
                TriFrameBuffer actualFrame = frame;
                actualFrame.bits = actual.Bits();
                (pairs ? gTriPairConverters : gTriScanConverters)[index](triangle.data(), actualFrame, info, color);

                const char* const source = fromCopy ? " (premultiplied copy)" : "";
                for (int y = 0; y < expected.Height(); ++y)
                    for (int x = 0; x < expected.Width(); ++x)
                        if (actual.At(x, y) != expected.At(x, y)) {
                            ADD_FAILURE()
                                << "entry " << index << source << ", round " << round << ": pixel " << x << ", " << y
                                << std::hex << " is 0x" << actual.At(x, y) << ", reference 0x" << expected.At(x, y);
                            return;
                        }
                ASSERT_TRUE(actual.GuardsIntact()) << "entry " << index << source << ", round " << round;
            }
        }
    }
}

// Restores the default kernels after a test that switched them.
class KernelChoice : public ::testing::Test {
protected:
    void TearDown() override { SpanKernelTest::UseDefaultKernels(); }
};

// Groups of pixels whose texels lie within eight of each other read them with loads in place of gathers: rows
// drawn unscaled, a hair off unscaled (as clipped images are), magnified, and minified as far as eight texels
// reach and a little further; sampled on texel centres, half-way between them and just off them; over the
// texture's last row and right edge, where a filter's lower and right neighbours fall outside the texture or in
// the next row, and past every edge. Every entry, with the kernels in use, against the reference.
void CompareRowsOfNearbyTexels()
{
    struct Mapping {
        int32_t du; // u per pixel across; v steps a texel per row down
        int32_t dv; // v per pixel across
        int32_t u;  // the fractions at the first pixel
        int32_t v;
    };
    const Mapping mappings[] = {
        {0x10000, 0, 0x8000, 0x8000}, {0xFFFF, -1, 0x8088, 0x8029}, {0xFFFF, 0, 0x8059, 0x7FC6},
        {0x10000, 0, 0x0000, 0x0000}, {0x8000, 0, 0x4000, 0x8000},  {0x4E0C, 0, 0x1234, 0x5678},
        {0x12492, 0, 0x8000, 0x8000}, {0x12500, 0, 0x8000, 0x8000},
    };
    // Where the quad's first pixel samples, in whole texels: before the texture, at its start, and so that the
    // rows reach its last row and the columns its right edge; and at the lowest coordinate, where the first
    // column less half a texel wraps to the highest and the next lanes wrap back, in a row whose index, by the
    // same wrap, lies inside the texture.
    const int32_t starts[][2] = {{-1, -1}, {0, 0}, {6, 4}, {12, 9}, {-32768, -1415}};
    Random random(0xC0FFEE);
    Texture texture;
    const int width = 20, height = 12, stride = 23;
    texture.texels.resize(static_cast<std::size_t>(stride * (height - 1) + width));
    for (uint32_t& texel : texture.texels)
        texel = random.Colour();
    texture.info = {texture.texels.data(), width, static_cast<int32_t>(texture.texels.size()), stride};

    for (std::size_t index = 0; index < kTriConverterCount; ++index) {
        if ((index % 32 & TriFeature::T) == 0)
            continue;
        const PixelFormat format = Detail::kBlockFormats[index / 32 % 4];
        for (const Mapping& mapping : mappings) {
            for (const auto& start : starts) {
                // A quad 32 x 16 pixels from (3, 2): gradients over powers of two come out exact.
                const auto corner = [&](int32_t dx, int32_t dy) {
                    TriVertexFx vertex = Fx(3 + dx, 2 + dy, random.Chance(70) ? 0xFFFFFFFFu : random.Colour());
                    vertex.u = start[0] * 65536 + mapping.u + mapping.du * dx;
                    vertex.v = start[1] * 65536 + mapping.v + mapping.dv * dx + 65536 * dy;
                    return vertex;
                };
                const TriVertexFx tl = corner(0, 0), tr = corner(32, 0), bl = corner(0, 16), br = corner(32, 16);
                const TriVertexFx pair[6] = {tl, tr, bl, tr, br, bl};
                const TriGlobalColor color = Global(random.Colour());
                Canvas expected(format, 40, 20);
                for (int y = 0; y < expected.Height(); ++y)
                    for (int x = 0; x < expected.Width(); ++x)
                        expected.Set(x, y, random.Colour());
                TriFrameBuffer frame = expected.Frame();
                if (random.Chance(30))
                    frame = {frame.bits,       frame.pitch,        random.Int(0, 10),
                             random.Int(0, 6), random.Int(20, 40), random.Int(10, 20)};
                const Canvas before = expected;
                Reference::gTriScanConverters[index](pair, frame, texture.info, color);
                Reference::gTriScanConverters[index](pair + 3, frame, texture.info, color);
                for (const bool joined : {false, true}) {
                    Canvas actual = before;
                    TriFrameBuffer actualFrame = frame;
                    actualFrame.bits = actual.Bits();
                    if (joined) {
                        gTriPairConverters[index](pair, actualFrame, texture.info, color);
                    } else {
                        gTriScanConverters[index](pair, actualFrame, texture.info, color);
                        gTriScanConverters[index](pair + 3, actualFrame, texture.info, color);
                    }
                    for (int y = 0; y < expected.Height(); ++y)
                        for (int x = 0; x < expected.Width(); ++x)
                            ASSERT_EQ(actual.At(x, y), expected.At(x, y))
                                << "entry " << index << ", du 0x" << std::hex << mapping.du << ", start " << std::dec
                                << start[0] << ", " << start[1] << (joined ? ", as a pair" : "") << ": pixel " << x
                                << ", " << y;
                    ASSERT_TRUE(actual.GuardsIntact());
                }
            }
        }
    }
}

// Filtered groups whose texels are all nearly transparent keep the destination without weighing them: bands of
// texels of alpha 0, of alphas just under the filter's cut at 8, and of alphas just over it, which blend faintly,
// beside visible texels, magnified and unscaled. Every filtered entry, with the kernels in use.
void CompareFaintFilteredTexels()
{
    constexpr int kBand = 8, kWidth = 4 * kBand, kHeight = 4;
    const uint32_t alphaLow[] = {0, 1, 8, 0};    // per band: the lowest alpha and the span above it
    const uint32_t alphaSpan[] = {0, 6, 7, 255}; // alpha 0; 1..7; 8..15; anything
    Random random(0xFA1A7);
    Texture texture;
    texture.texels.resize(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int band = (x / kBand + y) % 4;
            const auto alpha = alphaLow[band] + static_cast<uint32_t>(random.Int(0, static_cast<int>(alphaSpan[band])));
            texture.texels[y * kWidth + x] = (alpha << 24) | (random.Bits() & 0xFFFFFFu);
        }
    texture.info = {texture.texels.data(), kWidth, kWidth * kHeight, kWidth};
    const int32_t scales[] = {0x10000, 0x6666, 0x4000}; // texels per pixel, both ways

    for (std::size_t index = 0; index < kTriConverterCount; ++index) {
        if ((index % 32 & (TriFeature::T | TriFeature::F)) != (TriFeature::T | TriFeature::F))
            continue;
        const PixelFormat format = Detail::kBlockFormats[index / 32 % 4];
        for (const int32_t scale : scales) {
            const auto corner = [&](int32_t dx, int32_t dy) {
                TriVertexFx vertex = Fx(2 + dx, 1 + dy, random.Chance(50) ? 0xFFFFFFFFu : random.Colour());
                vertex.u = 0x3000 + scale * dx;
                vertex.v = 0x5000 + scale * dy;
                return vertex;
            };
            const TriVertexFx tl = corner(0, 0), tr = corner(96, 0), bl = corner(0, 12), br = corner(96, 12);
            const TriVertexFx pair[6] = {tl, tr, bl, tr, br, bl};
            const TriGlobalColor color = Global(random.Chance(50) ? 0xFFFFFFFFu : random.Colour());
            Canvas expected(format, 100, 14);
            for (int y = 0; y < expected.Height(); ++y)
                for (int x = 0; x < expected.Width(); ++x)
                    expected.Set(x, y, random.Colour());
            const TriFrameBuffer frame = expected.Frame();
            Canvas actual = expected;
            TriFrameBuffer actualFrame = frame;
            actualFrame.bits = actual.Bits();
            Reference::gTriScanConverters[index](pair, frame, texture.info, color);
            Reference::gTriScanConverters[index](pair + 3, frame, texture.info, color);
            gTriScanConverters[index](pair, actualFrame, texture.info, color);
            gTriScanConverters[index](pair + 3, actualFrame, texture.info, color);
            for (int y = 0; y < expected.Height(); ++y)
                for (int x = 0; x < expected.Width(); ++x)
                    ASSERT_EQ(actual.At(x, y), expected.At(x, y)) << "entry " << index << ", scale 0x" << std::hex
                                                                  << scale << std::dec << ": pixel " << x << ", " << y;
        }
    }
}

TEST_F(KernelChoice, PortableKernelsMatchTheReferenceInEveryEntry)
{
    ASSERT_TRUE(SelectSpanKernels(SpanIsa::Portable));
    CompareEveryEntry(0x0DDBA11, false);
    CompareEveryEntry(0x5EAF00D, true);
}

TEST_F(KernelChoice, PortableRowsOfNearbyTexelsMatchTheReference)
{
    ASSERT_TRUE(SelectSpanKernels(SpanIsa::Portable));
    CompareRowsOfNearbyTexels();
}

TEST_F(KernelChoice, PortableFaintFilteredTexelsMatchTheReference)
{
    ASSERT_TRUE(SelectSpanKernels(SpanIsa::Portable));
    CompareFaintFilteredTexels();
}

using Avx2KernelChoice = SpanKernelTest::Avx2Kernels;
ILVANE_PLAIN_SUITE(Avx2KernelChoice);

TEST_F(Avx2KernelChoice, KernelsMatchTheReferenceInEveryEntry)
{
    CompareEveryEntry(0xFACADE, false);
    CompareEveryEntry(0xB0A710AD, true);
}

TEST_F(Avx2KernelChoice, RowsOfNearbyTexelsMatchTheReference)
{
    CompareRowsOfNearbyTexels();
}

TEST_F(Avx2KernelChoice, FaintFilteredTexelsMatchTheReference)
{
    CompareFaintFilteredTexels();
}

} // namespace
