// The two drawing paths of the screen image, held to each other: the same calls through Graphics, with the
// widget manager's states for each path, give the same pixels with 3-D on (the device's quads) and off (the
// surface's own drawing), in 16 and 32 bits, for blits that map one texel onto one pixel: plain, translucent,
// tinted, additive, mirrored, and stretches at scale 1; and on each path, a matrix draw that is a whole-pixel
// translation gives the pixels of the matching blit.
#include "graphics/D3DInterface.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "graphics/Graphics.h"
#include "graphics/Matrix3.h"
#include "graphics/MemoryImage.h"
#include "platform/directdraw/DirectDrawSurface.h"
#include "tests/graphics/DisplayTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Pyxo::Color;
using Pyxo::Graphics;
using Pyxo::MemoryImage;
using Pyxo::Rect;

constexpr int kWidth = 160;
constexpr int kHeight = 120;

/// A channel of bits bits widened to eight the way the 16-bit surfaces and textures widen it, so that an opaque
/// image (kept as a 5-6-5 texture in 3-D) has the same colours on either path.
uint32_t Widened(uint32_t value, int bits)
{
    uint32_t wide = 0;
    int filled = 0;
    while (filled < 8) {
        wide = (wide << bits) | value;
        filled += bits;
    }
    return (wide >> (filled - 8)) & 0xFF;
}

struct Sources {
    std::vector<std::unique_ptr<MemoryImage>> images;
    MemoryImage* background = nullptr; // opaque, the whole region
    MemoryImage* opaque = nullptr;     // opaque, odd sizes
    MemoryImage* sprite = nullptr;     // soft alpha rim, transparent corners
    MemoryImage* keyed = nullptr;      // opaque with transparent holes
};

class DDImageDrawPaths : public DisplayTest::DisplayFixture {
protected:
    MemoryImage* Make(Sources& sources, int width, int height, const std::function<uint32_t(int, int)>& pixel)
    {
        std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[static_cast<std::size_t>(y * width + x)] = pixel(x, y);
        sources.images.push_back(std::make_unique<MemoryImage>(mApp.get()));
        sources.images.back()->SetBits(pixels.data(), width, height, true);
        return sources.images.back().get();
    }

    Sources MakeSources()
    {
        Sources sources;
        std::mt19937 random(47);
        const auto bits = [&](int count) { return static_cast<uint32_t>(random()) & ((1u << count) - 1); };
        const auto opaquePixel = [&](int, int) {
            return 0xFF000000u | (Widened(bits(5), 5) << 16) | (Widened(bits(6), 6) << 8) | Widened(bits(5), 5);
        };
        sources.background = Make(sources, kWidth, kHeight, opaquePixel);
        sources.opaque = Make(sources, 37, 23, opaquePixel);
        sources.sprite = Make(sources, 40, 30, [&](int x, int y) {
            const double r = std::hypot(x - 19.5, y - 14.5);
            const auto alpha = static_cast<uint32_t>(std::clamp((15.0 - r) / 6.0, 0.0, 1.0) * 255.0 + 0.5);
            return (alpha << 24) | (static_cast<uint32_t>(random()) & 0xFFFFFF);
        });
        sources.keyed =
            Make(sources, 21, 19, [&](int x, int y) { return (x + y) % 5 == 0 ? 0x00000000u : opaquePixel(x, y); });
        return sources;
    }

    /// The display started in format with 3-D on or off, the scene drawn into its screen image, and the draw
    /// surface's pixels of the region read back (raw).
    std::vector<uint32_t> Frame(const Platform::PixelFormat& format, bool threeD,
                                const std::function<void(Graphics&, const Sources&)>& scene)
    {
        TearDown();
        SetUp();
        mDisplay->mIs3D = threeD;
        EXPECT_EQ(StartWindowed(format), Pyxo::DDInterface::RESULT_OK) << mDisplay->mErrorString;
        Pyxo::DDImage* screen = mDisplay->GetScreenImage();
        EXPECT_EQ(screen->Uses3D(), threeD);
        if (threeD) {
            EXPECT_TRUE(mDisplay->mD3DInterface->Setup());
        }
        const Sources sources = MakeSources();
        {
            Graphics g(screen);
            // As the widget manager sets them for each path.
            g.SetFastStretch(!threeD);
            g.SetLinearBlend(threeD);
            g.DrawImage(sources.background, 0, 0);
            scene(g, sources);
        }
        if (threeD)
            mDisplay->mD3DInterface->Flush();
        std::vector<uint32_t> pixels;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels.push_back(mDisplay->mDrawSurface->PixelAt(x, y));
        return pixels;
    }

    /// Where the raw pixels of two frames differ, up to three reported; the count of differing pixels.
    static int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, uint32_t mask,
                         const char* first, const char* second)
    {
        EXPECT_EQ(a.size(), b.size());
        int differing = 0;
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            if ((a[i] & mask) != (b[i] & mask) && differing++ < 3)
                ADD_FAILURE() << "pixel " << i % kWidth << ", " << i / kWidth << std::hex << ": " << first << " 0x"
                              << (a[i] & mask) << ", " << second << " 0x" << (b[i] & mask);
        return differing;
    }

    void ExpectSamePixels(const std::function<void(Graphics&, const Sources&)>& scene)
    {
        for (const Platform::PixelFormat& format : {Platform::kFormatX888, Platform::kFormat565}) {
            SCOPED_TRACE(format.rgbBitCount == 16 ? "565" : "x888");
            const std::vector<uint32_t> twoD = Frame(format, false, scene);
            const std::vector<uint32_t> threeD = Frame(format, true, scene);
            const uint32_t mask = format.rgbBitCount == 16 ? 0xFFFF : 0xFFFFFF;
            EXPECT_EQ(Differing(twoD, threeD, mask, "2-D", "3-D"), 0);
        }
    }
};

TEST_F(DDImageDrawPaths, PlainBlitsAreTheSame)
{
    ExpectSamePixels([](Graphics& g, const Sources& s) {
        g.DrawImage(s.opaque, 5, 7);
        g.DrawImage(s.opaque, kWidth - 20, kHeight - 10); // cut by the screen
        g.DrawImage(s.keyed, 60, 3);
        g.DrawImage(s.sprite, 30, 40);
        g.DrawImage(s.sprite, -12, 90); // cut on the left
        g.DrawImageSrcRect(s.sprite, 100, 50, Rect(10, 5, 25, 20));
        g.ClipRect(70, 60, 30, 25);
        g.DrawImage(s.sprite, 65, 55); // cut by the clip rectangle
    });
}

TEST_F(DDImageDrawPaths, TintedAndAdditiveBlitsAreTheSame)
{
    ExpectSamePixels([](Graphics& g, const Sources& s) {
        g.SetColorize(true);
        g.SetColor(Color(255, 160, 64, 200));
        g.DrawImage(s.opaque, 5, 7);
        g.DrawImage(s.sprite, 30, 40);
        g.SetColor(Color(255, 255, 255, 90));
        g.SetDrawMode(1);
        g.DrawImage(s.sprite, 70, 20);
        g.SetColorize(false);
        g.DrawImage(s.keyed, 120, 80);
        g.DrawImage(s.sprite, 100, 60);
    });
}

TEST_F(DDImageDrawPaths, MirroredBlitsAndStretchesAtScaleOneAreTheSame)
{
    // The engine's sprites and textures: DrawImageMirror and DrawImageStretchedSrcRect at their own size.
    ExpectSamePixels([](Graphics& g, const Sources& s) {
        g.DrawImageMirror(s.sprite, Rect(10, 10, 40, 30), Rect(0, 0, 40, 30), true);
        g.DrawImageMirror(s.opaque, Rect(60, 10, 37, 23), Rect(0, 0, 37, 23), true);
        g.DrawImageMirror(s.keyed, Rect(100, 5, 21, 19), Rect(0, 0, 21, 19), false);
        g.DrawImageStretchedSrcRect(s.sprite, Rect(5, 60, 30, 20), Rect(8, 6, 30, 20));
        g.DrawImageMirror(s.sprite, Rect(kWidth - 15, 70, 40, 30), Rect(0, 0, 40, 30), true); // cut by the screen
        g.SetDrawMode(1);
        g.DrawImageMirror(s.sprite, Rect(50, 70, 40, 30), Rect(0, 0, 40, 30), true);
        g.SetDrawMode(0);
        g.SetColorize(true);
        g.SetColor(Color(128, 255, 200, 160));
        g.DrawImageMirror(s.sprite, Rect(90, 80, 40, 30), Rect(0, 0, 40, 30), true);
        g.DrawImageStretchedSrcRect(s.opaque, Rect(120, 40, 37, 23), Rect(0, 0, 37, 23));
    });
}

// A matrix draw whose matrix is a whole-pixel translation, mirrored across or not, as the engine's textures
// draw through their widget's world matrix with the clip in screen coordinates: on either path, in either
// format, exactly the pixels of the plain or mirrored blit of the same source rectangle at that place (the 3-D
// path filters matrix draws, and at texel centres the filter gives the texel itself).
TEST_F(DDImageDrawPaths, WholePixelMatrixDrawsAreTheMatchingBlits)
{
    struct Case {
        const char* name;
        MemoryImage* Sources::*image;
        int x, y;
        Rect source;
        bool mirrored;
        Rect clip; // in screen coordinates; empty for the whole screen
        Color colour;
        int drawMode;
    };
    const Color white = Color::White;
    const Case cases[] = {
        {"opaque inside", &Sources::opaque, 5, 7, Rect(0, 0, 37, 23), false, Rect(), white, 0},
        {"sprite inside", &Sources::sprite, 30, 40, Rect(0, 0, 40, 30), false, Rect(), white, 0},
        {"keyed, source part", &Sources::keyed, 60, 3, Rect(2, 3, 15, 12), false, Rect(), white, 0},
        {"clip is the draw's bounds", &Sources::sprite, 20, 30, Rect(0, 0, 40, 30), false, Rect(20, 30, 40, 30), white,
         0},
        {"cut by the clip on every side", &Sources::sprite, 65, 55, Rect(0, 0, 40, 30), false, Rect(70, 60, 30, 20),
         white, 0},
        {"cut by the screen's left and top", &Sources::sprite, -12, -9, Rect(0, 0, 40, 30), false, Rect(), white, 0},
        {"cut by the screen's right and bottom", &Sources::opaque, kWidth - 20, kHeight - 10, Rect(0, 0, 37, 23), false,
         Rect(), white, 0},
        {"mirrored", &Sources::sprite, 10, 10, Rect(0, 0, 40, 30), true, Rect(), white, 0},
        {"mirrored opaque, clipped", &Sources::opaque, 60, 10, Rect(0, 0, 37, 23), true, Rect(62, 12, 30, 15), white,
         0},
        {"tinted", &Sources::sprite, 90, 80, Rect(0, 0, 40, 30), false, Rect(), Color(255, 160, 64, 200), 0},
        {"additive", &Sources::sprite, 50, 70, Rect(0, 0, 40, 30), false, Rect(), Color(255, 255, 255, 90), 1},
        {"the whole region", &Sources::background, 0, 0, Rect(0, 0, kWidth, kHeight), false, Rect(), white, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto prepare = [&](Graphics& g) {
            if (c.clip.mWidth > 0)
                g.mClipRect = g.mClipRect.Intersection(c.clip);
            g.SetColorize(c.colour != white);
            g.SetColor(c.colour);
            g.SetDrawMode(c.drawMode);
        };
        const auto throughMatrix = [&](Graphics& g, const Sources& s) {
            prepare(g);
            Pyxo::Matrix3 matrix(true);
            if (c.mirrored) {
                matrix.Scale(-1.0f, 1.0f);
                matrix.Translate(static_cast<float>(c.x + c.source.mWidth), static_cast<float>(c.y));
            } else {
                matrix.Translate(static_cast<float>(c.x), static_cast<float>(c.y));
            }
            g.DrawImageMatrix(s.*c.image, matrix, c.source, 0.0f, 0.0f);
        };
        const auto asBlit = [&](Graphics& g, const Sources& s) {
            prepare(g);
            g.DrawImageMirror(s.*c.image, Rect(c.x, c.y, c.source.mWidth, c.source.mHeight), c.source, c.mirrored);
        };
        for (const Platform::PixelFormat& format : {Platform::kFormatX888, Platform::kFormat565}) {
            const uint32_t mask = format.rgbBitCount == 16 ? 0xFFFF : 0xFFFFFF;
            for (const bool threeD : {false, true}) {
                SCOPED_TRACE(std::string(format.rgbBitCount == 16 ? "565" : "x888") + (threeD ? ", 3-D" : ", 2-D"));
                const std::vector<uint32_t> matrix = Frame(format, threeD, throughMatrix);
                const std::vector<uint32_t> blit = Frame(format, threeD, asBlit);
                EXPECT_EQ(Differing(matrix, blit, mask, "matrix", "blit"), 0);
            }
        }
    }
}

} // namespace
