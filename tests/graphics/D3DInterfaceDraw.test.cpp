// The 3-D path's drawing operations, seen through a recording of the device's calls: the polygon clipper and its
// edge cases on the bound, the piece and texture-coordinate split of a wide image, batching, the line's third
// vertex, blend and filter states, and the pixels additive drawing leaves.
#include "graphics/D3DInterface.h"
#include "graphics/D3DPolygon.h"
#include "graphics/DDInterface.h"
#include "graphics/Image.h"
#include "graphics/Matrix3.h"
#include "graphics/MemoryImage.h"
#include "graphics/TextureData.h"
#include "platform/direct3d/Direct3DDevice.h"
#include "platform/direct3d/Direct3DEmulation.h"
#include "tests/graphics/DisplayTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Platform;
using Pyxo::Color;
using Pyxo::D3DInterface;
using Pyxo::DDInterface;
using Pyxo::MemoryImage;
using Pyxo::Point;
using Pyxo::Rect;
using Kind = RecordedDeviceCall::Kind;

// Each test starts with a windowed 3-D display whose interface is set up, and with the device's
// calls being recorded; images made through Image live until TearDown.
class D3DDraw : public DisplayTest::DisplayFixture {
protected:
    // The order matters: the display must exist before its interface is taken, and Setup runs
    // before recording starts, so the calls Setup makes are not in any test's record.
    void SetUp() override
    {
        DisplayFixture::SetUp();
        ASSERT_EQ(StartWindowed3D("Ilvane Tests\\Direct3D drawing"), DDInterface::RESULT_OK) << mDisplay->mErrorString;
        mD3D = mDisplay->mD3DInterface.get();
        ASSERT_TRUE(mD3D->Setup());
        RecordDeviceCalls(true);
    }
    // Recording stops first, and the images go before the display they were made for; the static
    // error string is cleared so that a failure in one test cannot meet another test's expectation
    // of an empty string.
    void TearDown() override
    {
        RecordDeviceCalls(false);
        mImages.clear();
        DisplayFixture::TearDown();
        D3DInterface::sErrorString.clear();
    }

    // Fills a new image of the given size with one pixel value; the reference stays valid as more
    // images are added, because each image lives in its own unique_ptr rather than in the vector
    // itself.
    MemoryImage& Image(int width, int height, uint32_t pixel)
    {
        mImages.push_back(std::make_unique<MemoryImage>(mApp.get()));
        MemoryImage& image = *mImages.back();
        const std::vector<uint32_t> pixels(size_t(width) * size_t(height), pixel);
        image.SetBits(pixels.data(), width, height, true);
        return image;
    }

    // Keeps only the recorded calls of one kind, in the order they were made; tests that call
    // RecordDeviceCalls(true) beforehand see only what followed.
    static std::vector<RecordedDeviceCall> Calls(Kind kind)
    {
        std::vector<RecordedDeviceCall> calls;
        for (RecordedDeviceCall& call : RecordedDeviceCalls())
            if (call.kind == kind)
                calls.push_back(std::move(call));
        return calls;
    }
    // The primitives sent to the device; every test counts these to tell how many pieces, batches
    // or regions were drawn.
    static std::vector<RecordedDeviceCall> Draws() { return Calls(Kind::DrawPrimitive); }

    D3DInterface* mD3D = nullptr; // owned by the display
    std::vector<std::unique_ptr<MemoryImage>> mImages;
};

// True only when the screen position and texture coordinates are all finite; colour and the other
// fields are not looked at.
bool Finite(const TLVertex& v)
{
    return std::isfinite(v.sx) && std::isfinite(v.sy) && std::isfinite(v.tu) && std::isfinite(v.tv);
}

// Compares exactly, so only vertices that come through unchanged, or land on exactly these
// coordinates, are found.
bool HasVertexAt(const std::vector<TLVertex>& vertices, float x, float y)
{
    for (const TLVertex& v : vertices)
        if (v.sx == x && v.sy == y)
            return true;
    return false;
}

// Clipping to the rectangle (0, 0, 100, 100): what is left is drawn as one fan, every vertex inside and finite.
TEST_F(D3DDraw, ClippedPolygonsKeepWhatLiesInside)
{
    const Rect clip(0, 0, 100, 100);
    struct Case {
        const char* name;
        std::vector<Point> points;
        size_t expectedVertices; // 0: nothing drawn
        std::vector<Point> kept; // vertices that must come through as they are
    };
    // Worked example, crossing the left edge: x = 0 cuts the edge from (-20, 50) to (40, 10) a
    // third of the way along, at y ≈ 36.67, and the edge to (40, 90) at y ≈ 63.33; those two cuts
    // and the two vertices inside make 4. In the on-bound case the edge from (50, 50) back to
    // (120, 10) meets x = 100 at y ≈ 21.43.
    const Case cases[] = {
        {"inside", {{10, 10}, {90, 10}, {90, 90}, {10, 90}}, 4, {{10, 10}, {90, 10}, {90, 90}, {10, 90}}},
        {"crossing the left edge", {{-20, 50}, {40, 10}, {40, 90}}, 4, {{40, 10}, {40, 90}}},
        {"wholly outside", {{-30, 10}, {-5, 10}, {-5, 50}}, 0, {}},
        {"wholly below", {{10, 120}, {50, 150}, {90, 101}}, 0, {}},
        // The vertex on the bound follows one outside: it must not be dropped.
        {"vertex on the right bound after an outside vertex",
         {{120, 10}, {100, 30}, {50, 50}},
         4,
         {{100, 30}, {50, 50}}},
        // An edge along the bound: both its ends stay, and no intersection divides zero by zero.
        {"edge lying on the right bound", {{100, 10}, {100, 50}, {50, 30}}, 3, {{100, 10}, {100, 50}, {50, 30}}},
        {"edge lying on the bottom bound", {{10, 100}, {60, 100}, {30, 40}}, 3, {{10, 100}, {60, 100}, {30, 40}}},
    };
    // Recording restarts for each case, so each case's draws are counted alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordDeviceCalls(true);
        mD3D->FillPolygon(c.points.data(), int(c.points.size()), &clip, Color(255, 0, 0), 0, 0, 0);
        const auto draws = Draws();
        // An expected count of 0 means no primitive at all may reach the device, not even an empty
        // one.
        if (c.expectedVertices == 0) {
            EXPECT_TRUE(draws.empty());
            continue;
        }
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].primitiveType, D3DPT_TRIANGLEFAN);
        const std::vector<TLVertex>& out = draws[0].vertices;
        EXPECT_EQ(out.size(), c.expectedVertices);
        // The bound is closed on both sides: vertices on x or y = 0 or 100 are inside, which the
        // on-bound cases depend on.
        for (const TLVertex& v : out) {
            ASSERT_TRUE(Finite(v));
            EXPECT_TRUE(v.sx >= 0 && v.sx <= 100 && v.sy >= 0 && v.sy <= 100) << v.sx << ", " << v.sy;
        }
        for (const Point& p : c.kept)
            EXPECT_TRUE(HasVertexAt(out, float(p.mX), float(p.mY))) << p.mX << ", " << p.mY;
    }

    // Only two points, and no clip rectangle at all: still nothing may be drawn.
    RecordDeviceCalls(true);
    const Point two[] = {{1, 1}, {50, 50}};
    mD3D->FillPolygon(two, 2, nullptr, Color(255, 0, 0), 0, 0, 0);
    EXPECT_TRUE(Draws().empty()) << "two points make no polygon";
}

// Clipping leaves out the passes of bounds that every vertex lies inside: each case gives, bit for bit, the vertices
// the four passes give in turn, or nothing where they leave no polygon.
TEST_F(D3DDraw, ClippingSkipsNoBoundThatCutsAndGivesTheFourPassesVertices)
{
    // One input vertex: screen position, texture coordinates and packed colour.
    struct Corner {
        float x, y, u, v;
        uint32_t color;
    };
    struct Case {
        const char* name;
        std::vector<Corner> corners; // as pictures come: top-left, top-right, bottom-right, bottom-left
    };
    const uint32_t white = 0xFFFFFFFF;
    // Mirrored u, colours and alpha by corner let the comparison cover interpolated texture
    // coordinates and colours as well as positions; the quarter-pixel case checks that a cut
    // smaller than a pixel is still made.
    const Case cases[] = {
        {"inside", {{10, 10, 0, 0, white}, {40, 10, 1, 0, white}, {40, 30, 1, 1, white}, {10, 30, 0, 1, white}}},
        {"on the clip's edges",
         {{0, 0, 0, 0, white}, {100, 0, 1, 0, white}, {100, 100, 1, 1, white}, {0, 100, 0, 1, white}}},
        {"past the left",
         {{-10.5f, 10, 0, 0, white}, {40, 10, 1, 0, white}, {40, 30, 1, 1, white}, {-10.5f, 30, 0, 1, white}}},
        {"a quarter pixel past the left",
         {{-0.25f, 10, 0, 0, white}, {40, 10, 1, 0, white}, {40, 30, 1, 1, white}, {-0.25f, 30, 0, 1, white}}},
        {"past the right and the bottom",
         {{80, 90, 0, 0, white}, {120.25f, 90, 1, 0, white}, {120.25f, 130, 1, 1, white}, {80, 130, 0, 1, white}}},
        {"past every side",
         {{-10, -10, 0, 0, white}, {110, -10, 1, 0, white}, {110, 110, 1, 1, white}, {-10, 110, 0, 1, white}}},
        {"mirrored, past the left",
         {{40, 10, 0, 0, white}, {-20, 10, 1, 0, white}, {-20, 30, 1, 1, white}, {40, 30, 0, 1, white}}},
        {"tinted by corner, past the top",
         {{10, -15, 0, 0, 0xFF0000FF}, {40, -15, 1, 0, 0xFF00FF00}, {40, 30, 1, 1, 0xFFFF0000}, {10, 30, 0, 1, white}}},
        {"alpha by corner, past the bottom",
         {{10, 60, 0, 0, 0x10FFFFFF},
          {40, 60, 1, 0, 0x80FFFFFF},
          {40, 130, 1, 1, 0xFF204060},
          {10, 130, 0, 1, 0x00000000}}},
        {"turned, past two sides",
         {{50, -20, 0, 0, white}, {120, 50, 1, 0, white}, {50, 120, 1, 1, white}, {-20, 50, 0, 1, white}}},
        {"wholly outside",
         {{-40, 10, 0, 0, white}, {-10, 10, 1, 0, white}, {-10, 30, 1, 1, white}, {-40, 30, 0, 1, white}}},
    };
    const Rect clip(0, 0, 100, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pyxo::D3DPolygon polygon;
        for (const Corner& corner : c.corners) {
            TLVertex vertex;
            vertex.sx = corner.x;
            vertex.sy = corner.y;
            vertex.tu = corner.u;
            vertex.tv = corner.v;
            vertex.color = corner.color;
            polygon.Add(vertex);
        }
        // The reference result: the two polygons are used in turn as output and input, min X into
        // first, min Y into second, max X back into first, max Y into second, so second ends with
        // all four passes applied in that order. DrawClippedPolygon must give the same, so any
        // pass it leaves out must be one that changes nothing, and the passes it runs must keep
        // this order.
        Pyxo::D3DPolygon first, second;
        Pyxo::ClipPolygonMin(Pyxo::VertexComponent::X, 0, polygon, first);
        Pyxo::ClipPolygonMin(Pyxo::VertexComponent::Y, 0, first, second);
        Pyxo::ClipPolygonMax(Pyxo::VertexComponent::X, 100, second, first);
        Pyxo::ClipPolygonMax(Pyxo::VertexComponent::Y, 100, first, second);

        RecordDeviceCalls(true);
        mD3D->DrawClippedPolygon(polygon, clip);
        const auto draws = Draws();
        // Two vertices or fewer make no polygon, and then nothing may be sent.
        if (second.Size() <= 2) {
            EXPECT_TRUE(draws.empty());
            continue;
        }
        ASSERT_EQ(draws.size(), 1u);
        ASSERT_EQ(draws[0].vertices.size(), second.Size());
        for (size_t i = 0; i < second.Size(); ++i) {
            SCOPED_TRACE(i);
            // Every byte of each vertex is compared, so values that are equal under == but differ
            // in their bits, such as 0 and -0, still fail.
            EXPECT_EQ(std::memcmp(&draws[0].vertices[i], &second[i], sizeof(TLVertex)), 0)
                << draws[0].vertices[i].sx << ", " << draws[0].vertices[i].sy << " against " << second[i].sx << ", "
                << second[i].sy;
        }
    }
}

// A polygon keeps its vertices in place up to its in-place count and on the heap beyond; a copy holds the same.
TEST(D3DPolygonStore, KeepsEveryVertexInOrderInPlaceAndOnTheHeap)
{
    // The counts cover empty, a few, exactly the in-place count, and past it, so both kinds of
    // storage and the move from one to the other are used.
    for (const size_t count : {size_t(0), size_t(4), Pyxo::D3DPolygon::kInPlace, Pyxo::D3DPolygon::kInPlace + 50}) {
        SCOPED_TRACE(count);
        Pyxo::D3DPolygon polygon;
        for (size_t i = 0; i < count; ++i) {
            TLVertex vertex;
            vertex.sx = float(i);
            vertex.color = uint32_t(i) * 3;
            polygon.Add(vertex);
        }
        Pyxo::D3DPolygon copy(polygon);
        Pyxo::D3DPolygon assigned;
        // The assigned polygon already holds one vertex, so assignment must replace what is there
        // rather than add to it; with a count of 0 it must end empty.
        assigned.Add(TLVertex{});
        assigned = polygon;
        for (const Pyxo::D3DPolygon* held : {&polygon, &copy, &assigned}) {
            ASSERT_EQ(held->Size(), count);
            for (size_t i = 0; i < count; ++i) {
                // Both Data() and operator[] are checked, on the original, the copy and the
                // assigned one.
                EXPECT_EQ(held->Data()[i].sx, float(i));
                EXPECT_EQ((*held)[i].color, uint32_t(i) * 3);
            }
        }
    }
}

// An 800-pixel-wide image lies in pieces of 256, 256, 256 and 32 texels. A triangle whose texture coordinates end
// exactly on the image's right edge touches pieces 1 to 3, never a fourth past the end, and its edge on u = 1
// comes through the clipper whole.
TEST_F(D3DDraw, WideImagesAreDrawnPieceByPieceInEachPiecesCoordinates)
{
    // Worked numbers: 800 texels are 3 × 256 = 768 plus 32, so four pieces across, the last 32
    // wide.
    MemoryImage& image = Image(800, 64, 0xFF336699);
    ASSERT_TRUE(mD3D->PrepareTexture(&image));
    const Pyxo::TextureData& data = *image.mD3DData;
    ASSERT_EQ(data.mTexVecWidth, 4);
    ASSERT_EQ(data.PieceAt(3, 0)->mWidth, 32);

    // The triangle spans x 400 to 800 and u 0.5 to 1, that is texels 400 to 800, which start
    // inside piece 1 (texels 256 to 511).
    const Pyxo::TriVertex triangle[1][3] = {{{400, 0, 0.5f, 0, 0}, {800, 0, 1.0f, 0, 0}, {800, 64, 1.0f, 1.0f, 0}}};
    RecordDeviceCalls(true);
    // The offset moves every vertex by 10 in x and 20 in y, as the spans and the corners checked
    // below show.
    mD3D->DrawTrianglesTex(&image, triangle, 1, Color::White, 0, 10, 20, false);
    const auto draws = Draws();
    const auto textures = Calls(Kind::SetTexture);
    ASSERT_EQ(draws.size(), 3u);
    ASSERT_EQ(textures.size(), 3u);
    // Screen spans of the pieces: u 0.5 .. 1 over x 400 .. 800 (moved by 10), cut where the pieces meet.
    const float spans[3][2] = {{410, 522}, {522, 778}, {778, 810}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Piece 0 is never reached, so draw i uses piece i + 1's texture.
        EXPECT_EQ(textures[size_t(i)].texture, data.PieceAt(i + 1, 0)->mTexture);
        EXPECT_EQ(draws[size_t(i)].primitiveType, D3DPT_TRIANGLEFAN);
        float low = 1e9f, high = -1e9f;
        for (const TLVertex& v : draws[size_t(i)].vertices) {
            ASSERT_TRUE(Finite(v));
            // Each piece's vertices are in that piece's own coordinates, inside 0 to 1, not in the
            // whole image's.
            EXPECT_GE(v.tu, 0.0f);
            EXPECT_LE(v.tu, 1.0f);
            EXPECT_GE(v.tv, 0.0f);
            EXPECT_LE(v.tv, 1.0f);
            low = std::min(low, v.sx);
            high = std::max(high, v.sx);
        }
        EXPECT_NEAR(low, spans[i][0], 0.01);
        EXPECT_NEAR(high, spans[i][1], 0.01);
    }
    // The last piece holds 32 texels: the image's right edge is its u = 1, and both ends of that edge are there.
    EXPECT_TRUE(HasVertexAt(draws[2].vertices, 810, 20));
    EXPECT_TRUE(HasVertexAt(draws[2].vertices, 810, 84));
}

// 250 triangles in batches of 100 give lists of 300, 300 and 150 vertices. Each triangle's first
// vertex has colour 0 and its second has green; x repeats over 20 columns.
TEST_F(D3DDraw, TrianglesOnOneTextureGoInBatchesOfAHundred)
{
    MemoryImage& image = Image(64, 64, 0xFFFFFFFF);
    std::vector<Pyxo::TriVertex> vertices;
    for (int i = 0; i < 250; ++i) {
        const float x = float(i % 20) * 10;
        vertices.push_back({x, 0, 0, 0, 0});
        vertices.push_back({x + 10, 0, 1, 0, 0xFF00FF00});
        vertices.push_back({x, 10, 0, 1, 0});
    }
    // The flat vector is read as arrays of three vertices; this holds because the vertices are
    // stored next to each other, three per triangle.
    const auto* triangles = reinterpret_cast<const Pyxo::TriVertex(*)[3]>(vertices.data());
    // Color(1, 2, 3, 4) packs to 0x04010203 below, so its fourth part is alpha and takes the top
    // byte.
    mD3D->DrawTrianglesTex(&image, triangles, 250, Color(1, 2, 3, 4), 0, 0.5f, 0, false);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(draws[i].primitiveType, D3DPT_TRIANGLELIST);
        EXPECT_EQ(draws[i].vertices.size(), i < 2 ? 300u : 150u);
    }
    const TLVertex& first = draws[0].vertices[0];
    EXPECT_EQ(first.color, 0x04010203u) << "a vertex colour of 0 takes the operation's colour";
    EXPECT_EQ(draws[0].vertices[1].color, 0xFF00FF00u);
    EXPECT_EQ(first.sx, 0.5f) << "moved by the offset, with no half-pixel";
}

// Each of the four drawing calls must send nothing for an image that has no width or no height,
// and must not report an error.
TEST_F(D3DDraw, AnImageWithoutPixelsDrawsNothing)
{
    for (const auto& [width, height] : {std::pair{0, 0}, std::pair{0, 5}, std::pair{5, 0}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        MemoryImage& image = Image(width, height, 0xFFFFFFFF);
        // The image does have a pixel buffer, so what is tested is the zero size, not a missing
        // buffer.
        ASSERT_NE(image.GetBits(), nullptr);
        const Pyxo::TriVertex triangle[1][3] = {{{0, 0, 0, 0, 0}, {10, 0, 1, 0, 0}, {0, 10, 0, 1, 0}}};
        mD3D->DrawTrianglesTex(&image, triangle, 1, Color(255, 255, 255), 0, 0, 0, false);
        mD3D->Blt(&image, 0, 0, Rect(0, 0, 4, 4), Color(255, 255, 255), 0, false);
        mD3D->BltTransformed(&image, nullptr, Color(255, 255, 255), 0, Rect(0, 0, 4, 4), Pyxo::Matrix3(true), true, 0,
                             0);
        mD3D->BltTexturedQuad(&image, 0, 0, Rect(0, 0, 4, 4), Color(255, 255, 255), 0, false);
        EXPECT_TRUE(Draws().empty());
        EXPECT_EQ(D3DInterface::sErrorString, "");
    }
}

// The line's end gains a third vertex half a pixel on in both x and y: (20, 10) is followed by
// (20.5, 10.5).
TEST_F(D3DDraw, ALineEndsWithAThirdVertexHalfAPixelOn)
{
    mD3D->DrawLine(10, 10, 20, 10, Color(255, 255, 255), 0);
    const auto calls = RecordedDeviceCalls();
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].primitiveType, D3DPT_LINESTRIP);
    ASSERT_EQ(draws[0].vertices.size(), 3u);
    const float expected[3][2] = {{10, 10}, {20, 10}, {20.5f, 10.5f}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(draws[0].vertices[i].sx, expected[i][0]);
        EXPECT_EQ(draws[0].vertices[i].sy, expected[i][1]);
    }
    // The line's one SetTexture call is to no texture at all.
    const auto textures = Calls(Kind::SetTexture);
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0].texture, nullptr) << "lines are drawn untextured";
}

// Worked example: the first piece's top-left is (10 - 0.5, 20 - 0.5) and its fourth vertex, the
// bottom-right, is (10 + 256 - 0.5, 20 + 64 - 0.5) = (265.5, 83.5); the fourth piece starts at 10
// + 768 - 0.5 = 777.5, and its right edge is u = 1.
TEST_F(D3DDraw, BlitsArePiecesOfFourVerticesHalfAPixelUpAndLeft)
{
    MemoryImage& image = Image(800, 64, 0xFF102030);
    mD3D->Blt(&image, 10, 20, Rect(0, 0, 800, 64), Color::White, 0, false);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0].primitiveType, D3DPT_TRIANGLESTRIP);
    ASSERT_EQ(draws[0].vertices.size(), 4u);
    EXPECT_EQ(draws[0].vertices[0].sx, 9.5f);
    EXPECT_EQ(draws[0].vertices[0].sy, 19.5f);
    EXPECT_EQ(draws[0].vertices[3].sx, 265.5f);
    EXPECT_EQ(draws[0].vertices[3].sy, 83.5f);
    EXPECT_EQ(draws[3].vertices[0].sx, 777.5f) << "the last piece starts where the third ends";
    EXPECT_EQ(draws[3].vertices[3].tu, 1.0f);

    // A transformed blit of a part cut by the clip rectangle becomes a clipped fan.
    RecordDeviceCalls(true);
    // Moving by -5 puts the part's left 5 pixels past the clip's left edge at x = 0, so the quad
    // is cut into a fan and no vertex may lie left of 0.
    Pyxo::Matrix3 transform(true);
    transform.Translate(-5, 0);
    const Rect clip(0, 0, 50, 50);
    mD3D->BltTransformed(&image, &clip, Color::White, 0, Rect(0, 0, 40, 40), transform, false, 0, 0);
    const auto clipped = Draws();
    ASSERT_EQ(clipped.size(), 1u);
    EXPECT_EQ(clipped[0].primitiveType, D3DPT_TRIANGLEFAN);
    for (const TLVertex& v : clipped[0].vertices)
        EXPECT_GE(v.sx, 0.0f);
}

// Regions drawn through the device: each primitive goes once to every region it reaches, with the viewport on that
// region, and with the corners a full draw sends (a clip rectangle still cuts its polygon); one that reaches no
// region is not sent. After them the viewport is all of the display again.
TEST_F(D3DDraw, RegionsAreViewportsAndKeepTheFullDrawsCorners)
{
    // drawAll makes four draws: blits at (10, 20) and (300, 300), a moved blit clipped to 50 × 50,
    // and a 5 × 5 fill at (400, 10). Their primitives, drawn with no regions, are the reference.
    MemoryImage& image = Image(40, 40, 0xFF102030);
    Pyxo::Matrix3 transform(true);
    transform.Translate(-5, 3);
    const Rect clip(0, 0, 50, 50);
    const auto drawAll = [&] {
        mD3D->Blt(&image, 10, 20, Rect(0, 0, 40, 40), Color::White, 0, false);
        mD3D->Blt(&image, 300, 300, Rect(0, 0, 40, 40), Color::White, 0, false);
        mD3D->BltTransformed(&image, &clip, Color::White, 0, Rect(0, 0, 40, 40), transform, true, 0, 0);
        mD3D->FillRect(Rect(400, 10, 5, 5), Color(255, 0, 0), 0);
    };
    drawAll();
    const auto full = Draws();
    ASSERT_EQ(full.size(), 4u);

    Direct3DDevice& device = *mD3D->mD3DDevice;
    // Reads the device's current viewport as a Rect of position and size.
    const auto viewport = [&device] {
        const Viewport7& v = device.Viewport();
        return Rect(int(v.x), int(v.y), int(v.width), int(v.height));
    };
    RecordDeviceCalls(true);
    // Worked example: the blit at (10, 20) covers x 10 to 50 and y 20 to 60, so it reaches both
    // (30, 30, 20, 20) and (0, 55, 12, 5); the moved blit covers y 3 to 43 and reaches only the
    // first; the blit at (300, 300) and the fill at (400, 10) reach neither. That gives the three
    // primitives below, copies of full draws 0, 0 and 2.
    ASSERT_TRUE(mD3D->BeginRegions({Rect(30, 30, 20, 20), Rect(0, 55, 12, 5)}));
    EXPECT_EQ(viewport(), Rect(30, 30, 20, 20));
    mD3D->Blt(&image, 10, 20, Rect(0, 0, 40, 40), Color::White, 0, false);
    // After a primitive, the viewport is the last region it was sent with.
    EXPECT_EQ(viewport(), Rect(0, 55, 12, 5)) << "the first picture reaches both regions";
    mD3D->Blt(&image, 300, 300, Rect(0, 0, 40, 40), Color::White, 0, false);
    mD3D->BltTransformed(&image, &clip, Color::White, 0, Rect(0, 0, 40, 40), transform, true, 0, 0);
    EXPECT_EQ(viewport(), Rect(30, 30, 20, 20)) << "the turned one reaches the first only";
    mD3D->FillRect(Rect(400, 10, 5, 5), Color(255, 0, 0), 0);
    mD3D->EndRegions();
    // EndRegions puts the viewport back to the whole 800 × 600 display.
    EXPECT_EQ(viewport(), Rect(0, 0, 800, 600));
    const auto inRegions = Draws();
    ASSERT_EQ(inRegions.size(), 3u) << "the picture at (300, 300) and the fill reach no region";
    const size_t fullOf[] = {0, 0, 2};
    for (size_t i = 0; i < inRegions.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& expected = full[fullOf[i]];
        EXPECT_EQ(inRegions[i].primitiveType, expected.primitiveType);
        ASSERT_EQ(inRegions[i].vertices.size(), expected.vertices.size());
        for (size_t k = 0; k < expected.vertices.size(); ++k) {
            EXPECT_EQ(inRegions[i].vertices[k].sx, expected.vertices[k].sx);
            EXPECT_EQ(inRegions[i].vertices[k].sy, expected.vertices[k].sy);
            EXPECT_EQ(inRegions[i].vertices[k].tu, expected.vertices[k].tu);
        }
    }

    // Regions outside the display are none: the viewport stays, and so does every call.
    EXPECT_FALSE(mD3D->BeginRegions({Rect(900, 0, 10, 10)}));
    EXPECT_EQ(viewport(), Rect(0, 0, 800, 600));
    RecordDeviceCalls(true);
    drawAll();
    EXPECT_EQ(Draws().size(), 4u);
}

// Whether corners reach a region at its margins: a pixel's margin on every side (the left and top one whole, the
// right and bottom edges themselves), NaN reaching every region so that the device decides. The test whether a
// primitive is sent and the sending agree.
TEST_F(D3DDraw, CornersReachARegionWithinAPixelsMargin)
{
    // Worked example for (100, 100) .. (110, 110): the left margin is a whole pixel, so a right
    // side at 99 reaches it and 98.99 does not; the right edge is 110 itself, so a left side at
    // 110 reaches it and 110.01 does not. The same holds for top and bottom.
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        float left, top, right, bottom;
        int regionsReached;
    };
    // Regions (100, 100) .. (110, 110) and (300, 50) .. (305, 55).
    const Case cases[] = {
        {"right on the left margin", 90, 102, 99, 104, 1}, {"right short of it", 90, 102, 98.99f, 104, 0},
        {"left on the right edge", 110, 102, 120, 104, 1}, {"left past it", 110.01f, 102, 120, 104, 0},
        {"bottom on the top margin", 102, 90, 104, 99, 1}, {"bottom short of it", 102, 90, 104, 98.99f, 0},
        {"top on the bottom edge", 102, 110, 104, 120, 1}, {"top past it", 102, 110.01f, 104, 120, 0},
        {"between the regions", 120, 60, 290, 90, 0},      {"across both", 0, 0, 400, 400, 2},
        {"a NaN first corner", nan, nan, 104, 104, 2},
    };
    ASSERT_TRUE(mD3D->BeginRegions({Rect(100, 100, 10, 10), Rect(300, 50, 5, 5)}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The corners go top-left, top-right, bottom-left, bottom-right, the order a triangle
        // strip needs for one rectangle.
        TLVertex strip[4] = {};
        const float xs[4] = {c.left, c.right, c.left, c.right};
        const float ys[4] = {c.top, c.top, c.bottom, c.bottom};
        for (int i = 0; i < 4; ++i) {
            strip[i].sx = xs[i];
            strip[i].sy = ys[i];
            strip[i].rhw = 1;
            strip[i].color = 0xFFFFFFFF;
        }
        // The test whether a primitive is sent must agree with what DrawCut sends: outside only
        // where no region is reached.
        EXPECT_EQ(mD3D->OutsideRegions(strip, 4), c.regionsReached == 0);
        RecordDeviceCalls(true);
        mD3D->DrawCut(D3DPT_TRIANGLESTRIP, strip, 4);
        // One primitive goes out for each region reached, so the count of draws is the count of
        // regions.
        EXPECT_EQ(Draws().size(), size_t(c.regionsReached));
    }
    mD3D->EndRegions();

    // More regions than one group of the search: 70 apart from each other along a row, reached from either end.
    std::vector<Rect> row;
    for (int i = 0; i < 70; ++i)
        row.emplace_back(10 * i, 300, 5, 5);
    ASSERT_TRUE(mD3D->BeginRegions(row));
    const auto drawAcross = [&](float left, float right) {
        TLVertex strip[4] = {};
        const float xs[4] = {left, right, left, right};
        for (int i = 0; i < 4; ++i) {
            strip[i].sx = xs[i];
            strip[i].sy = i < 2 ? 301.0f : 303.0f;
            strip[i].rhw = 1;
        }
        RecordDeviceCalls(true);
        mD3D->DrawCut(D3DPT_TRIANGLESTRIP, strip, 4);
        return Draws().size();
    };
    // 0 to 800 covers every region up to the last, at 690 to 695.
    EXPECT_EQ(drawAcross(0, 800), 70u);
    // 651 to 653 is inside the region at 650 to 655 (i = 65); the one before ends at 645 and the
    // one after has its margin at 659, so neither is reached.
    EXPECT_EQ(drawAcross(651, 653), 1u) << "the 66th region alone";
    const Viewport7& viewport = mD3D->mD3DDevice->Viewport();
    EXPECT_EQ(Rect(int(viewport.x), int(viewport.y), int(viewport.width), int(viewport.height)), Rect(650, 300, 5, 5));
    // 2 to 3 lies in the region at 0 to 5 only.
    EXPECT_EQ(drawAcross(2, 3), 1u) << "the first region alone";
    mD3D->EndRegions();
}

// One normal fill and then two additive fills of the same grey, all on the same 8 × 8 square.
TEST_F(D3DDraw, DrawModesSetTheBlendFactorsAndAdditiveBrightens)
{
    const Color grey(0x40, 0x40, 0x40);
    mD3D->FillRect(Rect(0, 0, 8, 8), grey, 0);
    mD3D->FillRect(Rect(0, 0, 8, 8), grey, 1);
    mD3D->FillRect(Rect(0, 0, 8, 8), grey, 1);
    std::vector<uint32_t> destBlend;
    // The source factor is source alpha for both modes; only the destination factor changes.
    for (const RecordedDeviceCall& call : Calls(Kind::SetRenderState)) {
        if (call.state == D3DRENDERSTATE_SRCBLEND) {
            EXPECT_EQ(call.value, D3DBLEND_SRCALPHA);
        }
        if (call.state == D3DRENDERSTATE_DESTBLEND)
            destBlend.push_back(call.value);
    }
    // The second additive fill needs the same factors, so only two destination-factor calls are
    // recorded.
    EXPECT_EQ(destBlend, (std::vector<uint32_t>{D3DBLEND_INVSRCALPHA, D3DBLEND_ONE}))
        << "the same factors again are not set again";
    // The pixel is read only after Flush.
    mD3D->Flush();
    const uint32_t added = mDisplay->mDrawSurface->PixelAt(3, 3);
    // Worked numbers: the normal fill leaves 0x40, and each additive fill adds 0x40, giving 0xC0
    // in each colour byte, within 3.
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(int(added >> shift & 0xFF), 0xC0, 3) << "grey over grey, added twice";
    // The square covers pixels 0 to 7, so pixel (8, 8) keeps no colour; the alpha byte is masked
    // off.
    EXPECT_EQ(mDisplay->mDrawSurface->PixelAt(8, 8) & 0xFFFFFF, 0u) << "the rectangle ends at its size";
}

TEST_F(D3DDraw, FilterStatesChangeOnlyWhenTheWantedOneDiffers)
{
    MemoryImage& image = Image(16, 16, 0xFFFFFFFF);
    // Takes the values of the texture stage state calls made since the last check, then restarts
    // recording so that the next check starts empty.
    const auto filterCalls = [] {
        std::vector<uint32_t> values;
        for (const RecordedDeviceCall& call : Calls(Kind::SetTextureStageState))
            values.push_back(call.value);
        RecordDeviceCalls(true);
        return values;
    };
    mD3D->Blt(&image, 0, 0, Rect(0, 0, 16, 16), Color::White, 0, false);
    EXPECT_TRUE(filterCalls().empty()) << "the scene starts with point sampling";
    mD3D->Blt(&image, 0, 0, Rect(0, 0, 16, 16), Color::White, 0, true);
    // Smoothing sets the min and mag filters to linear and the mip filter to point, in that order.
    EXPECT_EQ(filterCalls(), (std::vector<uint32_t>{D3DTFN_LINEAR, D3DTFG_LINEAR, D3DTFP_POINT}));
    mD3D->Blt(&image, 0, 0, Rect(0, 0, 16, 16), Color::White, 0, true);
    EXPECT_TRUE(filterCalls().empty()) << "cached";
    mD3D->Blt(&image, 0, 0, Rect(0, 0, 16, 16), Color::White, 0, false);
    // Leaving smoothing sets point, point and no mip filter again.
    EXPECT_EQ(filterCalls(), (std::vector<uint32_t>{D3DTFN_POINT, D3DTFG_POINT, D3DTFP_NONE}));
}

// The device keeps its texture and blend factors from draw to draw: they are set again only when they change, when a
// new scene starts, or after a call that set them failed.
TEST_F(D3DDraw, TexturesAndBlendFactorsAreSetOnlyWhenTheyChange)
{
    MemoryImage& first = Image(16, 16, 0xFFFFFFFF);
    MemoryImage& second = Image(16, 16, 0xFF102030);
    ASSERT_TRUE(mD3D->PrepareTexture(&first));
    ASSERT_TRUE(mD3D->PrepareTexture(&second));
    // Each 16 × 16 image fits one texture, so the first entry of each is the texture a draw uses.
    const void* firstTexture = first.mD3DData->mTextures[0].mTexture.Get();
    const void* secondTexture = second.mD3DData->mTextures[0].mTexture.Get();
    const auto draw = [&](MemoryImage& image, int drawMode) {
        mD3D->BltTransformed(&image, nullptr, Color::White, drawMode, Rect(0, 0, 16, 16), Pyxo::Matrix3(true), false, 0,
                             0);
    };
    const auto textures = [] {
        std::vector<const void*> set;
        for (const RecordedDeviceCall& call : Calls(Kind::SetTexture))
            set.push_back(call.texture);
        return set;
    };

    // Worked sequence: first sets the first texture; first again sets nothing; second sets the
    // second; second in mode 1 changes only the destination factor to one; the fill sets no
    // texture but keeps that factor; second in mode 1 sets the second texture again after the
    // fill; first in mode 0 sets the first texture and inverse source alpha again. That is the two
    // lists below, with seven primitives in all.
    RecordDeviceCalls(true);
    draw(first, 0);
    draw(first, 0);
    draw(second, 0);
    draw(second, 1);
    mD3D->FillRect(Rect(0, 0, 4, 4), Color::White, 1);
    draw(second, 1);
    draw(first, 0);
    std::vector<const void*> set;
    std::vector<uint32_t> destBlend;
    size_t drawn = 0;
    for (const RecordedDeviceCall& call : RecordedDeviceCalls()) {
        if (call.kind == Kind::SetTexture)
            set.push_back(call.texture);
        if (call.kind == Kind::SetRenderState && call.state == D3DRENDERSTATE_DESTBLEND)
            destBlend.push_back(call.value);
        drawn += call.kind == Kind::DrawPrimitive ? 1 : 0;
    }
    EXPECT_EQ(drawn, 7u);
    EXPECT_EQ(set, (std::vector<const void*>{firstTexture, secondTexture, nullptr, secondTexture, firstTexture}));
    EXPECT_EQ(destBlend, (std::vector<uint32_t>{D3DBLEND_INVSRCALPHA, D3DBLEND_ONE, D3DBLEND_INVSRCALPHA}));

    // A failed SetTexture leaves the device's texture unknown: the next draw sets it again.
    InjectDirectDrawFailure(DirectDrawCall::SetTexture, DDERR_SURFACELOST, 0, 1);
    draw(second, 0);
    EXPECT_EQ(D3DInterface::sErrorString, "SetTexture gTexture: DDERR_SURFACELOST");
    RecordDeviceCalls(true);
    // After the failure, the same texture is set again on the next draw, once.
    draw(second, 0);
    EXPECT_EQ(textures(), (std::vector<const void*>{secondTexture}));

    // A new scene tells the device again.
    mD3D->Flush();
    ASSERT_TRUE(mD3D->Setup());
    RecordDeviceCalls(true);
    draw(second, 0);
    EXPECT_EQ(textures(), (std::vector<const void*>{secondTexture}));
}

TEST_F(D3DDraw, AFailingCallIsRecordedUnderItsLabelAndDrawingGoesOn)
{
    MemoryImage& image = Image(800, 64, 0xFF102030);
    // Makes a DrawPrimitive call fail while an 800-wide image is blitted in four pieces.
    InjectDirectDrawFailure(DirectDrawCall::DrawPrimitive, DDERR_SURFACELOST, 0, 1);
    mD3D->Blt(&image, 0, 0, Rect(0, 0, 800, 64), Color::White, 0, false);
    EXPECT_EQ(D3DInterface::sErrorString, "DrawPrimitive (Tri) 1: DDERR_SURFACELOST");
    // The failed call is still among the recorded primitives, and the other three pieces are still
    // sent, so four are recorded.
    EXPECT_EQ(Draws().size(), 4u) << "the other pieces are still drawn";

    // A failing SetTexture for an untextured line reports NULL as the texture in its label.
    InjectDirectDrawFailure(DirectDrawCall::SetTexture, DDERR_SURFACELOST, 0, 1);
    mD3D->DrawLine(0, 0, 5, 5, Color::White, 0);
    EXPECT_EQ(D3DInterface::sErrorString, "SetTexture NULL: DDERR_SURFACELOST");
}

} // namespace
