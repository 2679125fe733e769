// The adapter from the framework's types to the software rasterizer: it must draw exactly what the rasterizer
// draws for the same strip, and translate what the plain entry does not know (clamped colours, the texture's
// flags, unusable modes and textures).
#include "graphics/SoftwareTriangleAdapter.h"

#include "graphics/MemoryImage.h"
#include "graphics/raster/SoftwareTriangle.h"
#include "tests/graphics/MemoryImageTestKit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using Pyxo::Color;
using Pyxo::MemoryImage;
using Pyxo::Rect;
using Pyxo::TriTarget;
using Pyxo::TriVertex;

using MemoryImageTestKit::ImageOf;

// A 4 x 4 texture with opaque, partly transparent and transparent texels.
std::unique_ptr<MemoryImage> Texture()
{
    // Builds the 16 texels in row order as alpha << 24 | red << 16 | green << 8 | blue. Texel 7,
    // for example, gives alpha 0, red 0x70, green 0x8F and blue 280 % 256 = 0x18, which is
    // 0x00708F18.
    std::vector<uint32_t> texels;
    for (uint32_t i = 0; i < 16; ++i) {
        // Multiples of 5 (0, 5, 10, 15) are half transparent. 7 and 14 are fully transparent.
        // Every other texel is opaque. The % 5 test runs first, so texel 0 gets 0x80 rather than
        // 0.
        const uint32_t alpha = i % 5 == 0 ? 0x80 : i % 7 == 0 ? 0 : 0xFF;
        texels.push_back(alpha << 24 | (i * 16) << 16 | (255 - i * 16) << 8 | (i * 40 % 256));
    }
    return ImageOf(texels, 4, 4);
}

// A frame buffer of width x height pixels with guard rows above and below and guard columns to the right.
struct Frame {
    static constexpr int kGuard = 3;
    int width;
    int height;
    std::vector<uint32_t> pixels;

    // Each row holds width + kGuard words, and there are kGuard rows above and below the drawn
    // area. A 10 x 10 frame therefore holds 13 x 16 = 208 words, all set to fill.
    Frame(int w, int h, uint32_t fill) : width(w), height(h), pixels(size_t((w + kGuard) * (h + 2 * kGuard)), fill) {}
    // The pitch is in bytes, four per 32-bit word. A 10-wide frame has a pitch of 13 x 4 = 52.
    int Pitch() const { return (width + kGuard) * 4; }
    // Skips the top guard rows (3 x 13 = 39 words for width 10), so drawing starts at the first
    // visible row.
    uint32_t* Origin() { return pixels.data() + size_t(kGuard * (width + kGuard)); }
    TriTarget Target(int format = Pyxo::kTriFormat8888) { return TriTarget{Origin(), width, height, Pitch(), format}; }
    // Gives the same origin, size and pitch as Target, so both entry points write to identically
    // placed pixels.
    Raster::TriDestination Destination(Raster::PixelFormat format = Raster::PixelFormat::Argb8888)
    {
        return Raster::TriDestination{Origin(), width, height, Pitch(), format};
    }
};

// Copies each vertex field for field (x, y, u, v, colour), so both entries get the same geometry.
std::vector<Raster::TriVertex> ToRaster(const std::vector<TriVertex>& vertices)
{
    std::vector<Raster::TriVertex> out;
    for (const TriVertex& v : vertices) {
        out.push_back({v.x, v.y, v.u, v.v, v.color});
    }
    return out;
}

// Some vertices lie outside a 10 x 10 frame (y = -1, x = -0.6, y = 12), and one has texture
// coordinates beyond 1. Their alphas differ, so clipping, coordinate handling and per-vertex
// colour are all exercised.
const std::vector<TriVertex> kStrip = {
    {0.3f, -1.0f, 0.0f, 0.0f, 0xFF20FF40}, {9.7f, 0.8f, 1.0f, 0.0f, 0x80FF0000},  {-0.6f, 7.2f, 0.0f, 1.0f, 0xFF0000FF},
    {8.4f, 8.9f, 1.0f, 1.0f, 0x40FFFFFF},  {4.0f, 12.0f, 0.5f, 1.5f, 0xFF808080},
};

TEST(SoftwareTriangleAdapter, DrawsWhatTheRasterizerDrawsForTheSameStrip)
{
    struct Case {
        const char* name;
        bool textured;
        Color color;
        uint32_t packed;
        int mode;
        bool filter;
        bool vertexColours;
    };
    // packed is the Color written as alpha << 24 | red << 16 | green << 8 | blue. Color(255, 128,
    // 0, 200) therefore becomes 0xC8FF8000. The int mode is cast to Raster::DrawMode for the
    // reference call.
    const Case cases[] = {
        {"textured", true, Color::White, 0xFFFFFFFF, 0, false, false},
        {"filtered additive", true, Color::White, 0xFFFFFFFF, 1, true, false},
        {"tinted", true, Color(255, 128, 0, 200), 0xC8FF8000, 0, false, false},
        {"tinted additive with vertex colours", true, Color(10, 200, 30, 255), 0xFF0AC81E, 1, false, true},
        {"untextured vertex colours", false, Color(128, 128, 128, 128), 0x80808080, 0, false, true},
    };
    const Rect clip(1, 0, 8, 9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto texture = Texture();
        // The fill colour is translucent, so blending shows up in the compared pixels, guard words
        // included.
        Frame expected(10, 10, 0x80402010);
        // The texture's alpha and transparency flags are passed on as the adapter would have to
        // derive them.
        const Raster::TriTexture rasterTexture{texture->GetBits(), 4, 4, 0, texture->mHasAlpha, texture->mHasTrans};
        const std::vector<Raster::TriVertex> vertices = ToRaster(kStrip);
        Raster::SoftwareDrawTriangleStrip(vertices.data(), int(vertices.size()), c.textured ? &rasterTexture : nullptr,
                                          c.packed, static_cast<Raster::DrawMode>(c.mode), {1, 0, 8, 9},
                                          expected.Destination(), c.filter, c.vertexColours);
        Frame actual(10, 10, 0x80402010);
        Pyxo::SoftwareDrawTriangleStrip(kStrip.data(), int(kStrip.size()), c.textured ? texture.get() : nullptr,
                                        c.color, c.mode, clip, actual.Target(), c.filter, c.vertexColours);
        EXPECT_EQ(actual.pixels, expected.pixels);
        // Guards against a vacuous pass where neither call drew anything.
        EXPECT_NE(actual.pixels, Frame(10, 10, 0x80402010).pixels); // something was drawn
    }
}

TEST(SoftwareTriangleAdapter, LongStripsAndSixteenBitTargetsPassThrough)
{
    std::vector<TriVertex> strip;
    // Forty vertices zig-zag between x = 0 and x = 9 while y climbs 0.25 per vertex, giving 38
    // thin triangles down the frame.
    for (int i = 0; i < 40; ++i) {
        strip.push_back({float(i % 2 == 0 ? 0 : 9), float(i) * 0.25f, float(i % 2), float(i) / 40.0f, 0});
    }
    auto texture = Texture();
    // The same int selects the adapter's format and, cast, the rasterizer's PixelFormat. The two
    // numberings must therefore agree.
    for (int format : {Pyxo::kTriFormat8888, Pyxo::kTriFormat565}) {
        SCOPED_TRACE(format);
        Frame expected(10, 10, 0x12345678);
        const Raster::TriTexture rasterTexture{texture->GetBits(), 4, 4, 0, texture->mHasAlpha, texture->mHasTrans};
        const std::vector<Raster::TriVertex> vertices = ToRaster(strip);
        Raster::SoftwareDrawTriangleStrip(vertices.data(), int(vertices.size()), &rasterTexture, 0xFFFFFFFF,
                                          Raster::DrawMode::Normal, {0, 0, 10, 10},
                                          expected.Destination(static_cast<Raster::PixelFormat>(format)), false, false);
        Frame actual(10, 10, 0x12345678);
        Pyxo::SoftwareDrawTriangleStrip(strip.data(), int(strip.size()), texture.get(), Color::White, 0,
                                        Rect(0, 0, 10, 10), actual.Target(format), false, false);
        EXPECT_EQ(actual.pixels, expected.pixels);
    }
}

TEST(SoftwareTriangleAdapter, ColourComponentsAreClampedBeforePacking)
{
    auto texture = Texture();
    Frame clamped(10, 10, 0xFF000000);
    // Out-of-range components must clamp to 0..255: 300 becomes 255, -5 becomes 0 and 999 becomes
    // 255, which gives exactly the second call's colour.
    Pyxo::SoftwareDrawTriangleStrip(kStrip.data(), 4, texture.get(), Color(300, -5, 255, 999), 0, Rect(0, 0, 10, 10),
                                    clamped.Target(), false, false);
    Frame plain(10, 10, 0xFF000000);
    Pyxo::SoftwareDrawTriangleStrip(kStrip.data(), 4, texture.get(), Color(255, 0, 255, 255), 0, Rect(0, 0, 10, 10),
                                    plain.Target(), false, false);
    EXPECT_EQ(clamped.pixels, plain.pixels);
}

TEST(SoftwareTriangleAdapter, CommitsTheTextureEvenWhenNothingIsDrawn)
{
    // The texture starts with mBitsChanged set. Its second texel has alpha 0x80, so committing it
    // must set mHasAlpha.
    auto texture = ImageOf({0xFF000000, 0x80000000}, 2, 1, false);
    ASSERT_TRUE(texture->mBitsChanged);
    Frame frame(4, 4, 0);
    // Two vertices make no triangle, yet the texture must still be committed while the frame stays
    // untouched.
    Pyxo::SoftwareDrawTriangleStrip(kStrip.data(), 2, texture.get(), Color::White, 0, Rect(0, 0, 4, 4), frame.Target(),
                                    false, false);
    EXPECT_FALSE(texture->mBitsChanged);
    EXPECT_TRUE(texture->mHasAlpha);
    EXPECT_EQ(frame.pixels, Frame(4, 4, 0).pixels);
}

TEST(SoftwareTriangleAdapter, UnusableInputDrawsNothingAndNothingOutsideTheTarget)
{
    auto texture = Texture();
    MemoryImage empty(nullptr);
    empty.Create(0, 0);
    const std::vector<TriVertex> huge = {{-500, -500, 0, 0, 0xFFFFFFFF},
                                         {500, -500, 1, 0, 0xFFFFFFFF},
                                         {-500, 500, 0, 1, 0xFFFFFFFF},
                                         {500, 500, 1, 1, 0xFFFFFFFF}};
    const Frame untouched(6, 5, 0x11223344);

    Frame frame(6, 5, 0x11223344);
    // Three calls that must each draw nothing: mode 2, a 0 x 0 texture, and a null vertex array.
    Pyxo::SoftwareDrawTriangleStrip(kStrip.data(), 4, texture.get(), Color::White, 2, Rect(0, 0, 6, 5), frame.Target(),
                                    false, false);
    Pyxo::SoftwareDrawTriangleStrip(kStrip.data(), 4, &empty, Color::White, 0, Rect(0, 0, 6, 5), frame.Target(), false,
                                    false);
    Pyxo::SoftwareDrawTriangleStrip(nullptr, 4, texture.get(), Color::White, 0, Rect(0, 0, 6, 5), frame.Target(), false,
                                    false);
    EXPECT_EQ(frame.pixels, untouched.pixels);

    // A clip far larger than the target covers the target only: the guard rows and columns stay.
    Pyxo::SoftwareDrawTriangleStrip(huge.data(), 4, texture.get(), Color::White, 1, Rect(-100, -100, 300, 300),
                                    frame.Target(), true, false);
    for (size_t i = 0; i < frame.pixels.size(); ++i) {
        // Maps a word index back to frame coordinates. With width 6 each row has 9 words, so word
        // 30 is row 30 / 9 - 3 = 0, column 30 % 9 = 3. Negative rows are the top guard, rows from
        // height upward are the bottom guard, and columns from width upward are the right guard.
        const int row = int(i) / (frame.width + Frame::kGuard) - Frame::kGuard;
        const int column = int(i) % (frame.width + Frame::kGuard);
        if (row < 0 || row >= frame.height || column >= frame.width) {
            EXPECT_EQ(frame.pixels[i], 0x11223344u) << "row " << row << " column " << column;
        }
    }
    // The huge quad with a clip covering the target must have changed visible pixels.
    EXPECT_NE(frame.pixels, untouched.pixels);
}

} // namespace
