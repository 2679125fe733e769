// The rasterizer against the two libraries a user would reach for instead, on the same five scenes: pixman
// (compositing with affine transforms) and SDL2's software renderer (SDL_RenderGeometry into a surface). The
// same scenes also go through the 3-D device of the platform layer alone ("device"), driven here with whole-pixel
// corners and point sampling: it costs the device's state mapping and vertex set-up on top of the rasterizer. The
// game's own path (Graphics, with the framework's corners and filter states) is measured in
// bench/graphics/GamePath.bench.cpp.
// Every benchmark reports "Mpixel/s": the scene's destination area drawn per second, the same area for all
// three, so ratios compare like with like. ratio_table.py turns a --benchmark_out file into ours / peer.
#include "graphics/raster/PremultipliedTexels.h"
#include "graphics/raster/SoftwareTriangle.h"
#include "platform/direct3d/Direct3D.h"
#include "platform/direct3d/Direct3DDevice.h"
#include "platform/directdraw/DirectDraw.h"
#include "platform/directdraw/DirectDrawSurface.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Raster::PixelFormat;

// The screen size fixes the frame-buffer pitch (3200 bytes in 8888, 1600 in 565), the opaque
// quad's area of 480,000 pixels, and the mesh's cell size of 32 × 30.
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
// The sprite is square, so a sprite scene covers 200 × 64 × 64 = 819,200 destination pixels per
// frame, overlaps counted once per sprite.
constexpr int kSpriteSize = 64;
constexpr int kSpriteCount = 200;
constexpr int kImageSize = 256;
// Used twice: once for the corners our renderer, SDL and the device draw, and once for pixman's
// inverse transform. Both derive from this one constant, so the rotated scenes agree.
constexpr double kRotationDegrees = 30.0;
constexpr int kMeshColumns = 25; // 25 × 20 cells of two triangles: 1,000 triangles
constexpr int kMeshRows = 20;

// ---------------------------------------------------------------------------------------------------------
// Scene content, shared by the three renderers. Textures are straight (not premultiplied) ARGB; pixman gets a
// premultiplied copy, which is what its OVER and ADD expect.

uint32_t Hash(uint32_t x)
{
    // An integer mixer: neighbouring inputs give unrelated outputs, so the noise added to the
    // pictures has no visible pattern. Only its low bits per channel are used.
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> texels;
};

// Makes an opaque ARGB picture: a gradient per channel plus a little noise. With the noise, pixels
// are not uniform, so a renderer cannot gain from runs of equal texels.
Image OpaquePicture(int width, int height, uint32_t seed)
{
    Image image{width, height, std::vector<uint32_t>(static_cast<std::size_t>(width) * height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The 0x1F1F1F mask keeps 0..31 per channel. The ramp peaks below 200 in red and green
            // and below 100 in blue, so ramp + noise is at most 230 per byte and the addition
            // never carries into the next channel.
            const uint32_t noise = Hash(static_cast<uint32_t>(y * width + x) ^ seed) & 0x1F1F1F;
            // Red rises with x and green with y. For example, at x = 400 on an 800-wide picture
            // red is 400 × 200 / 800 = 100. Blue follows the diagonal.
            const uint32_t ramp = (static_cast<uint32_t>(x * 200 / width) << 16) |
                                  (static_cast<uint32_t>(y * 200 / height) << 8) |
                                  static_cast<uint32_t>((x + y) * 100 / (width + height));
            // Alpha is forced to 0xFF, so this picture is the same straight or premultiplied; that
            // is why pixman can take it without conversion.
            image.texels[static_cast<std::size_t>(y * width + x)] = 0xFF000000u | (ramp + noise);
        }
    return image;
}

// A soft disc: opaque in the middle, an alpha ramp at the rim, transparent corners.
Image Sprite()
{
    Image image{kSpriteSize, kSpriteSize, std::vector<uint32_t>(kSpriteSize * kSpriteSize)};
    // The centre lies between pixels, at 31.5, so the disc is symmetric over the 64 pixel indices.
    const double centre = (kSpriteSize - 1) / 2.0;
    for (int y = 0; y < kSpriteSize; ++y)
        for (int x = 0; x < kSpriteSize; ++x) {
            const double r = std::hypot(x - centre, y - centre);
            // Coverage falls over 8 pixels of radius. At r ≤ 23.5 it is 1, at r ≥ 31.5 it is 0,
            // and at r = 27.5 it is 0.5, giving alpha 128. The corners, at r ≈ 44.5, come out
            // fully transparent.
            const double cover = std::clamp((31.5 - r) / 8.0, 0.0, 1.0);
            const auto alpha = static_cast<uint32_t>(cover * 255.0 + 0.5);
            // The colour channels stay in range for every pixel: red reaches 40 + 189 = 229, green
            // 60 + 126 = 186, and blue falls to 200 − 126 = 74.
            const uint32_t colour = (static_cast<uint32_t>(40 + 3 * x) << 16) |
                                    (static_cast<uint32_t>(60 + 2 * y) << 8) | static_cast<uint32_t>(200 - x - y);
            image.texels[static_cast<std::size_t>(y * kSpriteSize + x)] = (alpha << 24) | colour;
        }
    return image;
}

// Multiplies each colour channel by its alpha, rounding to nearest through the +127 before
// dividing by 255. For example, 200 at alpha 128 gives (25,600 + 127) / 255 = 100.
std::vector<uint32_t> Premultiplied(const Image& image)
{
    std::vector<uint32_t> out(image.texels.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        const uint32_t t = image.texels[i];
        const uint32_t a = t >> 24;
        const auto scale = [&](int shift) { return ((((t >> shift) & 0xFF) * a + 127) / 255) << shift; };
        out[i] = (a << 24) | scale(16) | scale(8) | scale(0);
    }
    return out;
}

struct Point {
    int x;
    int y;
};

std::vector<Point> SpritePositions()
{
    // A fixed seed gives every renderer, and every run, the same 200 positions, so the blended
    // results and the timings compare the same work.
    std::mt19937 random(20261210);
    // The upper bounds are 736 and 536, so every sprite lies wholly on screen. No renderer then
    // spends time clipping, and the reported area is what is actually drawn.
    std::uniform_int_distribution<int> x(0, kScreenWidth - kSpriteSize);
    std::uniform_int_distribution<int> y(0, kScreenHeight - kSpriteSize);
    std::vector<Point> positions(kSpriteCount);
    for (Point& p : positions)
        p = {x(random), y(random)};
    return positions;
}

// The rotated image: corners in the order top-left, top-right, bottom-left, bottom-right, around the screen's
// centre. The destination area is the image's own, 256 × 256, whatever the peers cover around it.
struct Corner {
    float x;
    float y;
};

// Rotates the image's square about its own centre, then moves that centre to the screen's centre
// (400, 300). At 30°, with h = 128, the top-left corner (−128, −128) lands near (353.2, 125.2).
std::vector<Corner> RotatedCorners()
{
    const double angle = kRotationDegrees * M_PI / 180.0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double h = kImageSize / 2.0;
    // The corner order matches the vertex order of Quad and of SDL's addQuad. The loops that copy
    // these corners into the first four vertices rely on that, so each texture corner keeps its
    // texel.
    const Corner local[4] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    std::vector<Corner> corners;
    for (const Corner& l : local) {
        const double x = l.x * h;
        const double y = l.y * h;
        corners.push_back({static_cast<float>(kScreenWidth / 2.0 + x * c - y * s),
                           static_cast<float>(kScreenHeight / 2.0 + x * s + y * c)});
    }
    return corners;
}

// Mesh vertices (kMeshColumns + 1) × (kMeshRows + 1) over the screen, jittered inside, opaque random colours.
struct MeshVertex {
    float x;
    float y;
    uint32_t color;
};

// Builds 26 × 21 = 546 vertices in row-major order. MeshAt and SDL's index arithmetic both assume
// this order.
std::vector<MeshVertex> Mesh()
{
    std::mt19937 random(4242);
    std::uniform_real_distribution<float> jitter(-6.0f, 6.0f);
    std::vector<MeshVertex> mesh;
    for (int row = 0; row <= kMeshRows; ++row)
        for (int column = 0; column <= kMeshColumns; ++column) {
            // Cells are 32 × 30 pixels. Jitter of at most 6 each way keeps neighbouring vertices
            // at least 20 pixels apart, so no cell folds over.
            float x = static_cast<float>(column * kScreenWidth) / kMeshColumns;
            float y = static_cast<float>(row * kScreenHeight) / kMeshRows;
            // Border vertices are not jittered, so the mesh covers the screen exactly and the
            // reported area of the whole screen is what is drawn.
            if (column > 0 && column < kMeshColumns)
                x += jitter(random);
            if (row > 0 && row < kMeshRows)
                y += jitter(random);
            // The jitter and the colour draw from the same generator in a fixed order. Reordering
            // these calls would change the mesh every renderer sees.
            mesh.push_back({x, y, 0xFF000000u | (static_cast<uint32_t>(random()) & 0xFFFFFF)});
        }
    return mesh;
}

const MeshVertex& MeshAt(const std::vector<MeshVertex>& mesh, int column, int row)
{
    // The row stride is kMeshColumns + 1 vertices, because each row has one more vertex than
    // cells.
    return mesh[static_cast<std::size_t>(row * (kMeshColumns + 1) + column)];
}

struct Content {
    Image picture = OpaquePicture(kScreenWidth, kScreenHeight, 1);
    Image sprite = Sprite();
    Image image = OpaquePicture(kImageSize, kImageSize, 2);
    std::vector<Point> positions = SpritePositions();
    std::vector<Corner> corners = RotatedCorners();
    std::vector<MeshVertex> mesh = Mesh();
};

const Content& Scenes()
{
    // Built once, on the first call to Scenes. Every Run function calls Scenes before its timing
    // loop, so this construction is never timed, and all the benchmarks share one copy.
    static const Content content;
    return content;
}

enum class Scene { OpaqueQuad = 1, AlphaSprites, RotatedImage, ColourMesh, AdditiveSprites };

// The area credited to each frame is the same for every renderer of a scene: 480,000 for the
// full-screen scenes, 819,200 for the sprites and 65,536 for the rotated image.
int64_t DestinationArea(Scene scene)
{
    switch (scene) {
    case Scene::OpaqueQuad:
    case Scene::ColourMesh:
        return int64_t{kScreenWidth} * kScreenHeight;
    case Scene::AlphaSprites:
    case Scene::AdditiveSprites:
        return int64_t{kSpriteCount} * kSpriteSize * kSpriteSize;
    case Scene::RotatedImage:
        return int64_t{kImageSize} * kImageSize;
    }
    return 0;
}

// The background every scene draws over: opaque, so that blends do real work in every format.
std::vector<uint32_t> Background()
{
    return OpaquePicture(kScreenWidth, kScreenHeight, 3).texels;
}

uint16_t To565(uint32_t c)
{
    // Keeps the top 5, 6 and 5 bits of red, green and blue, truncating without rounding. For
    // example, 0xFFFF8040 becomes 0xF800 | 0x400 | 0x08 = 0xFC08.
    return static_cast<uint16_t>(((c >> 8) & 0xF800) | ((c >> 5) & 0x7E0) | ((c >> 3) & 0x1F));
}

// A screen-sized frame buffer in 8888 or 565, filled with the background.
struct Screen {
    // Each renderer gets its own fresh copy of the same background, so every benchmark starts from
    // identical pixels.
    explicit Screen(bool is565) : is565(is565), pitch(kScreenWidth * (is565 ? 2 : 4))
    {
        bytes.resize(static_cast<std::size_t>(pitch) * kScreenHeight);
        const std::vector<uint32_t> background = Background();
        for (std::size_t i = 0; i < background.size(); ++i) {
            // Pixel i is written at element i, which is valid only because the pitch has no
            // padding beyond the width.
            if (is565)
                reinterpret_cast<uint16_t*>(bytes.data())[i] = To565(background[i]);
            else
                reinterpret_cast<uint32_t*>(bytes.data())[i] = background[i];
        }
    }
    bool is565;
    int pitch;
    std::vector<uint8_t> bytes;
};

void Report(benchmark::State& state, Scene scene)
{
    // kIsRate makes the library divide by elapsed time. Area × iterations / 10⁶ then reads as
    // millions of destination pixels per second.
    state.counters["Mpixel/s"] =
        benchmark::Counter(static_cast<double>(DestinationArea(scene)) * static_cast<double>(state.iterations()) / 1e6,
                           benchmark::Counter::kIsRate);
}

// ---------------------------------------------------------------------------------------------------------
// Ours.

Raster::TriTexture TextureOf(const Image& image, bool hasAlpha)
{
    // Texels are passed straight, not premultiplied. The hasAlpha flag fills both of the two flag
    // positions.
    return {image.texels.data(), image.width, image.height, 0, hasAlpha, hasAlpha};
}

// Writes four vertices in strip order, covering texture coordinates 0..1, with white so the
// texture is unmodulated. As a strip they form two triangles.
void Quad(float x0, float y0, float x1, float y1, Raster::TriVertex* out)
{
    out[0] = {x0, y0, 0, 0, 0xFFFFFFFF};
    out[1] = {x1, y0, 1, 0, 0xFFFFFFFF};
    out[2] = {x0, y1, 0, 1, 0xFFFFFFFF};
    out[3] = {x1, y1, 1, 1, 0xFFFFFFFF};
}

void RunOurs(benchmark::State& state, Scene scene, bool is565)
{
    const Content& content = Scenes();
    Screen screen(is565);
    const Raster::TriDestination destination{screen.bytes.data(), kScreenWidth, kScreenHeight, screen.pitch,
                                             is565 ? PixelFormat::Rgb565 : PixelFormat::Argb8888};
    const Raster::TriClipRect clip{0, 0, kScreenWidth, kScreenHeight};
    const Raster::TriTexture picture = TextureOf(content.picture, false);
    // The sprite keeps its premultiplied copy beside it, as a program's textures do: made on the first additive
    // draw, outside the timing (pixman's premultiplied copies are made before it too).
    Raster::PremultipliedTexels premultipliedSprite;
    Raster::TriTexture sprite = TextureOf(content.sprite, true);
    sprite.premultiplied = &premultipliedSprite;
    const Raster::TriTexture image = TextureOf(content.image, false);

    std::vector<std::vector<Raster::TriVertex>> strips;
    // Each quad becomes its own 4-vertex strip, so the sprite scenes issue 200 draw calls, one per
    // sprite.
    const auto addQuad = [&](float x0, float y0, float x1, float y1) {
        strips.emplace_back(4);
        Quad(x0, y0, x1, y1, strips.back().data());
    };
    switch (scene) {
    case Scene::OpaqueQuad:
        addQuad(0, 0, kScreenWidth, kScreenHeight);
        break;
    case Scene::AlphaSprites:
    case Scene::AdditiveSprites:
        for (const Point& p : content.positions)
            addQuad(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.x + kSpriteSize),
                    static_cast<float>(p.y + kSpriteSize));
        break;
    case Scene::RotatedImage: {
        strips.emplace_back(4);
        // A unit quad supplies the texture coordinates. Its positions are then overwritten with
        // the rotated corners, which are in the same order.
        Quad(0, 0, 1, 1, strips.back().data());
        for (int i = 0; i < 4; ++i) {
            strips.back()[static_cast<std::size_t>(i)].x = content.corners[static_cast<std::size_t>(i)].x;
            strips.back()[static_cast<std::size_t>(i)].y = content.corners[static_cast<std::size_t>(i)].y;
        }
        break;
    }
    case Scene::ColourMesh:
        // One strip per row of cells: top and bottom vertex of each column in turn.
        for (int row = 0; row < kMeshRows; ++row) {
            strips.emplace_back();
            // Each strip has 26 × 2 = 52 vertices, which make 50 triangles. The 20 strips together
            // give the 1,000 triangles of the mesh.
            for (int column = 0; column <= kMeshColumns; ++column)
                for (int r : {row, row + 1}) {
                    const MeshVertex& m = MeshAt(content.mesh, column, r);
                    strips.back().push_back({m.x, m.y, 0, 0, m.color});
                }
        }
        break;
    }

    // The mesh draws untextured, with its colour taken only from the vertices. Both sprite scenes
    // share the alpha sprite.
    const Raster::TriTexture* texture = scene == Scene::OpaqueQuad     ? &picture
                                        : scene == Scene::RotatedImage ? &image
                                        : scene == Scene::ColourMesh   ? nullptr
                                                                       : &sprite;
    // Half alpha for the rotated image matches pixman's 0x8000 mask, SDL's vertex alpha of 128 and
    // the device's diffuse colour.
    const uint32_t color = scene == Scene::RotatedImage ? 0x80FFFFFFu : 0xFFFFFFFFu;
    const auto mode = scene == Scene::AdditiveSprites ? Raster::DrawMode::Additive : Raster::DrawMode::Normal;
    const bool filter = scene == Scene::RotatedImage;
    const bool vertexColours = scene == Scene::ColourMesh;

    const auto drawScene = [&] {
        for (const auto& strip : strips)
            Raster::SoftwareDrawTriangleStrip(strip.data(), static_cast<int>(strip.size()), texture, color, mode, clip,
                                              destination, filter, vertexColours);
    };
    // One untimed frame first, so the first timed iteration does the same work as the rest.
    drawScene();
    for (auto _ : state) {
        drawScene();
        // Marks the frame buffer as used and its memory as changed, so the compiler cannot drop
        // the drawing or hoist it out of the loop.
        benchmark::DoNotOptimize(screen.bytes.data());
        benchmark::ClobberMemory();
    }
    Report(state, scene);
}

// ---------------------------------------------------------------------------------------------------------
// pixman: SRC for the opaque quad, OVER for sprites, OVER through a solid mask of alpha 0.5 for the rotated
// image (bilinear, its inverse transform on the source), ADD for additive sprites. It has no Gouraud shading.

struct PixmanImage {
    // Owns one reference. With copying deleted, each image is unreffed exactly once, when its
    // holder goes out of scope.
    pixman_image_t* image = nullptr;
    PixmanImage() = default;
    explicit PixmanImage(pixman_image_t* i) : image(i) {}
    PixmanImage(const PixmanImage&) = delete;
    PixmanImage& operator=(const PixmanImage&) = delete;
    ~PixmanImage()
    {
        if (image != nullptr)
            pixman_image_unref(image);
    }
};

pixman_fixed_t Fixed(double v)
{
    // Converts to pixman's 16.16 fixed point, rounding to nearest. For example, 0.5 becomes 32,768
    // and sin 30° ≈ 0.5 becomes 32,768 as well.
    return static_cast<pixman_fixed_t>(std::lround(v * 65536.0));
}

void RunPixman(benchmark::State& state, Scene scene, bool is565)
{
    const Content& content = Scenes();
    Screen screen(is565);
    // The destination wraps the same screen bytes in place. The screen is declared first, so it
    // outlives this image.
    PixmanImage destination(pixman_image_create_bits(is565 ? PIXMAN_r5g6b5 : PIXMAN_a8r8g8b8, kScreenWidth,
                                                     kScreenHeight, reinterpret_cast<uint32_t*>(screen.bytes.data()),
                                                     screen.pitch));
    // Mutable copies, because pixman takes a non-const pixel pointer. They are declared before the
    // images that wrap them, so each image is unreffed before its pixels are freed.
    std::vector<uint32_t> picture = content.picture.texels;
    // The sprite alone needs premultiplying, since its alpha varies. The other two sources are
    // opaque.
    std::vector<uint32_t> sprite = Premultiplied(content.sprite);
    std::vector<uint32_t> image = content.image.texels;
    PixmanImage pictureImage(
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kScreenWidth, kScreenHeight, picture.data(), kScreenWidth * 4));
    PixmanImage spriteImage(
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kSpriteSize, kSpriteSize, sprite.data(), kSpriteSize * 4));
    PixmanImage imageImage(
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kImageSize, kImageSize, image.data(), kImageSize * 4));
    pixman_image_set_filter(pictureImage.image, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_set_filter(spriteImage.image, PIXMAN_FILTER_NEAREST, nullptr, 0);

    // The rotated image: destination pixels map back into the source through the inverse rotation.
    const double angle = kRotationDegrees * M_PI / 180.0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double half = kImageSize / 2.0;
    // Half the side of the rotated square's bounding box: 128 × (0.866 + 0.5) ≈ 174.9.
    const double extent = half * (std::abs(c) + std::abs(s));
    const int boxX = static_cast<int>(std::floor(kScreenWidth / 2.0 - extent));
    const int boxY = static_cast<int>(std::floor(kScreenHeight / 2.0 - extent));
    // At 30° the box starts at (225, 125) and is 351 pixels wide, so pixman composites 123,201
    // pixels. The benchmark still reports only the image's 65,536.
    const int boxSize = static_cast<int>(std::ceil(2 * extent)) + 1;
    // Source = R⁻¹ (dest − centre) + half, with dest measured from the box's origin.
    const double tx = -(c * (kScreenWidth / 2.0 - boxX) + s * (kScreenHeight / 2.0 - boxY)) + half;
    const double ty = -(-s * (kScreenWidth / 2.0 - boxX) + c * (kScreenHeight / 2.0 - boxY)) + half;
    pixman_transform_t transform = {
        {{Fixed(c), Fixed(s), Fixed(tx)}, {Fixed(-s), Fixed(c), Fixed(ty)}, {0, 0, pixman_fixed_1}}};
    pixman_image_set_transform(imageImage.image, &transform);
    pixman_image_set_filter(imageImage.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // Outside the source the fetch is transparent, so OVER leaves the background untouched in the
    // box's corners.
    pixman_image_set_repeat(imageImage.image, PIXMAN_REPEAT_NONE);
    // pixman colours carry 16 bits per channel, so 0x8000 is half alpha. As a solid mask it scales
    // every source pixel by one half.
    const pixman_color_t half_alpha = {0, 0, 0, 0x8000};
    PixmanImage mask(pixman_image_create_solid_fill(&half_alpha));

    for (auto _ : state) {
        switch (scene) {
        case Scene::OpaqueQuad:
            // SRC copies without blending, the same outcome as blending an opaque texture.
            pixman_image_composite32(PIXMAN_OP_SRC, pictureImage.image, nullptr, destination.image, 0, 0, 0, 0, 0, 0,
                                     kScreenWidth, kScreenHeight);
            break;
        case Scene::AlphaSprites:
        case Scene::AdditiveSprites: {
            const pixman_op_t op = scene == Scene::AlphaSprites ? PIXMAN_OP_OVER : PIXMAN_OP_ADD;
            for (const Point& p : content.positions)
                pixman_image_composite32(op, spriteImage.image, nullptr, destination.image, 0, 0, 0, 0, p.x, p.y,
                                         kSpriteSize, kSpriteSize);
            break;
        }
        case Scene::RotatedImage:
            pixman_image_composite32(PIXMAN_OP_OVER, imageImage.image, mask.image, destination.image, 0, 0, 0, 0, boxX,
                                     boxY, boxSize, boxSize);
            break;
        case Scene::ColourMesh:
            // pixman has no shaded triangles, and this case is never registered for it.
            break;
        }
        benchmark::DoNotOptimize(screen.bytes.data());
        benchmark::ClobberMemory();
    }
    Report(state, scene);
}

// ---------------------------------------------------------------------------------------------------------
// SDL2's software renderer: all of a scene's triangles in one SDL_RenderGeometry call, then a flush.

void RunSdl(benchmark::State& state, Scene scene, bool is565)
{
    const Content& content = Scenes();
    Screen screen(is565);
    // The surface draws straight into the screen's bytes, so the renderer writes the same frame
    // buffer the other renderers use.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(screen.bytes.data(), kScreenWidth, kScreenHeight, is565 ? 16 : 32,
                                           screen.pitch, is565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (renderer == nullptr) {
        state.SkipWithError(SDL_GetError());
        SDL_FreeSurface(surface);
        return;
    }
    // SDL's BLEND and ADD modes take straight alpha, so the texels are uploaded unconverted.
    const auto makeTexture = [&](const Image& image, SDL_BlendMode mode) {
        SDL_Texture* texture =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
        SDL_UpdateTexture(texture, nullptr, image.texels.data(), image.width * 4);
        SDL_SetTextureBlendMode(texture, mode);
        return texture;
    };

    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    const SDL_Color white{255, 255, 255, 255};
    const auto addQuad = [&](float x0, float y0, float x1, float y1, SDL_Color colour) {
        const int base = static_cast<int>(vertices.size());
        vertices.push_back({{x0, y0}, colour, {0, 0}});
        vertices.push_back({{x1, y0}, colour, {1, 0}});
        vertices.push_back({{x0, y1}, colour, {0, 1}});
        vertices.push_back({{x1, y1}, colour, {1, 1}});
        // The same two triangles as a 4-vertex strip, expressed as indices. All quads go into one
        // vertex array and one index array, so the scene needs a single call.
        for (int i : {0, 1, 2, 1, 3, 2})
            indices.push_back(base + i);
    };

    SDL_Texture* texture = nullptr;
    switch (scene) {
    case Scene::OpaqueQuad:
        texture = makeTexture(content.picture, SDL_BLENDMODE_NONE);
        addQuad(0, 0, kScreenWidth, kScreenHeight, white);
        break;
    case Scene::AlphaSprites:
    case Scene::AdditiveSprites:
        texture = makeTexture(content.sprite, scene == Scene::AlphaSprites ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_ADD);
        for (const Point& p : content.positions)
            addQuad(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.x + kSpriteSize),
                    static_cast<float>(p.y + kSpriteSize), white);
        break;
    case Scene::RotatedImage:
        texture = makeTexture(content.image, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        // The quad's vertex alpha of 128 modulates the texture, halving it. The positions are then
        // replaced by the corners, in matching order.
        addQuad(0, 0, 1, 1, {255, 255, 255, 128});
        for (int i = 0; i < 4; ++i) {
            vertices[static_cast<std::size_t>(i)].position = {content.corners[static_cast<std::size_t>(i)].x,
                                                              content.corners[static_cast<std::size_t>(i)].y};
        }
        break;
    case Scene::ColourMesh:
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        for (const MeshVertex& m : content.mesh)
            vertices.push_back({{m.x, m.y},
                                {static_cast<uint8_t>(m.color >> 16), static_cast<uint8_t>(m.color >> 8),
                                 static_cast<uint8_t>(m.color), 255},
                                {0, 0}});
        for (int row = 0; row < kMeshRows; ++row)
            for (int column = 0; column < kMeshColumns; ++column) {
                // Six indices per cell, three per triangle, give 25 × 20 × 6 = 3,000 indices over
                // the shared 546 vertices.
                const int tl = row * (kMeshColumns + 1) + column;
                const int bl = tl + kMeshColumns + 1;
                for (int i : {tl, bl, tl + 1, tl + 1, bl, bl + 1})
                    indices.push_back(i);
            }
        break;
    }

    for (auto _ : state) {
        if (SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                               static_cast<int>(indices.size())) != 0 ||
            SDL_RenderFlush(renderer) != 0) {
            state.SkipWithError(SDL_GetError());
            // After an error the loop stops. Report still runs, and the cleanup below frees the
            // texture, renderer and surface.
            break;
        }
        benchmark::DoNotOptimize(screen.bytes.data());
        benchmark::ClobberMemory();
    }
    Report(state, scene);
    if (texture != nullptr)
        SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

// ---------------------------------------------------------------------------------------------------------
// The 3-D device: the scene's quads and strips as pre-transformed vertices, with the states the display's 3-D
// path sets (alpha blending, additive as source alpha over one, texture times diffuse, point or linear filter).

/// A stand-in surface: the 800 x 600 render target in 8888 or 565, or an 8888 texture.
Platform::DirectDrawSurface* MakeSurface(Platform::DirectDraw& directDraw, int width, int height, bool texture,
                                         bool is565, const std::vector<uint32_t>& pixels)
{
    // Only the render target takes the 565 format. Textures are always 8888, matching the straight
    // ARGB texels.
    Platform::SurfaceDesc desc;
    desc.flags = Platform::DDSD_CAPS | Platform::DDSD_WIDTH | Platform::DDSD_HEIGHT | Platform::DDSD_PIXELFORMAT;
    desc.width = width;
    desc.height = height;
    desc.caps.caps =
        texture ? Platform::DDSCAPS_TEXTURE : Platform::DDSCAPS_OFFSCREENPLAIN | Platform::DDSCAPS_3DDEVICE;
    desc.pixelFormat = texture || !is565 ? Platform::kFormat8888 : Platform::kFormat565;
    Platform::DirectDrawSurface* surface = nullptr;
    if (Platform::Failed(directDraw.CreateSurface(desc, &surface)))
        return nullptr;
    Platform::SurfaceDesc locked;
    // Rows are addressed through the locked pitch, which need not equal width × bytes per pixel.
    // If the lock fails, the surface is returned unfilled.
    if (Platform::Succeeded(surface->Lock(nullptr, &locked, Platform::DDLOCK_WAIT | Platform::DDLOCK_WRITEONLY))) {
        for (int y = 0; y < height; ++y) {
            uint8_t* row = locked.surface + static_cast<std::ptrdiff_t>(y) * locked.pitch;
            for (int x = 0; x < width; ++x) {
                const uint32_t c = pixels[static_cast<std::size_t>(y * width + x)];
                if (is565 && !texture) {
                    const uint16_t narrow = To565(c);
                    // memcpy stores the pixel without an unaligned or aliasing write into the byte
                    // row.
                    std::memcpy(row + x * 2, &narrow, 2);
                } else {
                    std::memcpy(row + x * 4, &c, 4);
                }
            }
        }
        surface->Unlock();
    }
    return surface;
}

Platform::TLVertex Tl(float x, float y, float u, float v, uint32_t color)
{
    // Only position, texture coordinates and diffuse colour are set. Every vertex is
    // pre-transformed, so no transform stage runs.
    Platform::TLVertex vertex;
    vertex.sx = x;
    vertex.sy = y;
    vertex.tu = u;
    vertex.tv = v;
    vertex.color = color;
    return vertex;
}

void RunThreeD(benchmark::State& state, Scene scene, bool is565)
{
    const Content& content = Scenes();
    Platform::DirectDraw* directDraw = nullptr;
    if (Platform::Failed(Platform::DirectDrawCreateEx(nullptr, &directDraw, nullptr))) {
        state.SkipWithError("no DirectDraw stand-in");
        return;
    }
    Platform::DirectDrawSurface* target =
        MakeSurface(*directDraw, kScreenWidth, kScreenHeight, false, is565, Background());
    const Image& source = scene == Scene::OpaqueQuad     ? content.picture
                          : scene == Scene::RotatedImage ? content.image
                                                         : content.sprite;
    // The mesh has no texture, so texture stage 0 is set to null below and colour comes from the
    // vertices alone.
    Platform::DirectDrawSurface* texture =
        scene == Scene::ColourMesh ? nullptr
                                   : MakeSurface(*directDraw, source.width, source.height, true, false, source.texels);
    void* object = nullptr;
    Platform::Direct3DDevice* device = nullptr;
    if (target == nullptr || Platform::Failed(directDraw->QueryInterface(Platform::IID_IDirect3D7, &object)) ||
        Platform::Failed(static_cast<Platform::Direct3D*>(object)->CreateDevice(Platform::IID_IDirect3DHALDevice,
                                                                                target, &device))) {
        state.SkipWithError("no 3-D device");
        return;
    }
    // Once the device exists, the Direct3D interface obtained by QueryInterface is no longer
    // needed.
    static_cast<Platform::Direct3D*>(object)->Release();
    device->SetRenderState(Platform::D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    device->SetRenderState(Platform::D3DRENDERSTATE_SRCBLEND, Platform::D3DBLEND_SRCALPHA);
    // Normal drawing blends source alpha over its inverse. Additive keeps the destination at full
    // weight, giving source × alpha + destination.
    device->SetRenderState(Platform::D3DRENDERSTATE_DESTBLEND,
                           scene == Scene::AdditiveSprites ? Platform::D3DBLEND_ONE : Platform::D3DBLEND_INVSRCALPHA);
    // Culling is off, so triangles draw whatever their winding, as they do with the other
    // renderers.
    device->SetRenderState(Platform::D3DRENDERSTATE_CULLMODE, Platform::D3DCULL_NONE);
    // Texture alpha is multiplied by diffuse alpha. That is how the 0x80 colour halves the rotated
    // image.
    device->SetTextureStageState(0, Platform::D3DTSS_ALPHAOP, Platform::D3DTOP_MODULATE);
    const bool filter = scene == Scene::RotatedImage;
    device->SetTextureStageState(0, Platform::D3DTSS_MINFILTER,
                                 filter ? Platform::D3DTFN_LINEAR : Platform::D3DTFN_POINT);
    device->SetTextureStageState(0, Platform::D3DTSS_MAGFILTER,
                                 filter ? Platform::D3DTFG_LINEAR : Platform::D3DTFG_POINT);
    device->SetTexture(0, texture);

    const uint32_t color = scene == Scene::RotatedImage ? 0x80FFFFFFu : 0xFFFFFFFFu;
    std::vector<std::vector<Platform::TLVertex>> strips;
    const auto addQuad = [&](float x0, float y0, float x1, float y1) {
        strips.push_back(
            {Tl(x0, y0, 0, 0, color), Tl(x1, y0, 1, 0, color), Tl(x0, y1, 0, 1, color), Tl(x1, y1, 1, 1, color)});
    };
    switch (scene) {
    case Scene::OpaqueQuad:
        addQuad(0, 0, kScreenWidth, kScreenHeight);
        break;
    case Scene::AlphaSprites:
    case Scene::AdditiveSprites:
        for (const Point& p : content.positions)
            addQuad(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.x + kSpriteSize),
                    static_cast<float>(p.y + kSpriteSize));
        break;
    case Scene::RotatedImage:
        addQuad(0, 0, 1, 1);
        for (std::size_t i = 0; i < 4; ++i) {
            strips.back()[i].sx = content.corners[i].x;
            strips.back()[i].sy = content.corners[i].y;
        }
        break;
    case Scene::ColourMesh:
        for (int row = 0; row < kMeshRows; ++row) {
            strips.emplace_back();
            for (int column = 0; column <= kMeshColumns; ++column)
                for (int r : {row, row + 1}) {
                    const MeshVertex& m = MeshAt(content.mesh, column, r);
                    strips.back().push_back(Tl(m.x, m.y, 0, 0, m.color));
                }
        }
        break;
    }
    for (auto _ : state) {
        device->BeginScene();
        // One DrawPrimitive per strip: 200 in the sprite scenes, 20 in the mesh and one otherwise,
        // the same batching as our renderer.
        for (const auto& strip : strips)
            device->DrawPrimitive(Platform::D3DPT_TRIANGLESTRIP, Platform::D3DFVF_TLVERTEX, strip.data(),
                                  static_cast<uint32_t>(strip.size()), Platform::D3DDP_WAIT);
        device->EndScene();
        benchmark::DoNotOptimize(target);
        benchmark::ClobberMemory();
    }
    Report(state, scene);
    // Objects are released in reverse order of creation: device, texture, target, then the
    // DirectDraw object.
    device->Release();
    if (texture != nullptr)
        texture->Release();
    target->Release();
    directDraw->Release();
}

// ---------------------------------------------------------------------------------------------------------
// Names: <scene>/<format>/<renderer>, which ratio_table.py splits.

const char* SceneName(Scene scene)
{
    // The numeric prefix keeps the scenes in a fixed order in the output, and ratio_table.py
    // splits each name at its slashes.
    switch (scene) {
    case Scene::OpaqueQuad:
        return "1_OpaqueQuad";
    case Scene::AlphaSprites:
        return "2_AlphaSprites";
    case Scene::RotatedImage:
        return "3_RotatedBilinearHalfAlpha";
    case Scene::ColourMesh:
        return "4_VertexColourMesh";
    case Scene::AdditiveSprites:
        return "5_AdditiveSprites";
    }
    return "?";
}

// Runs during static initialisation, so the benchmarks exist before the benchmark runner starts.
// That gives 5 scenes × 2 formats × 3 renderers, plus pixman for 4 scenes, for 38 benchmarks in
// all.
[[maybe_unused]] const bool kRegistered = [] {
    for (Scene scene :
         {Scene::OpaqueQuad, Scene::AlphaSprites, Scene::RotatedImage, Scene::ColourMesh, Scene::AdditiveSprites})
        for (bool is565 : {false, true}) {
            const std::string prefix = std::string(SceneName(scene)) + (is565 ? "/565/" : "/8888/");
            benchmark::RegisterBenchmark((prefix + "ours").c_str(),
                                         [=](benchmark::State& state) { RunOurs(state, scene, is565); });
            if (scene != Scene::ColourMesh)
                benchmark::RegisterBenchmark((prefix + "pixman").c_str(),
                                             [=](benchmark::State& state) { RunPixman(state, scene, is565); });
            benchmark::RegisterBenchmark((prefix + "sdl2").c_str(),
                                         [=](benchmark::State& state) { RunSdl(state, scene, is565); });
            benchmark::RegisterBenchmark((prefix + "device").c_str(),
                                         [=](benchmark::State& state) { RunThreeD(state, scene, is565); });
        }
    return true;
}();

} // namespace
