// The 3-D path's device and texture side: the texture size rule and the piece layout, the format choice, the
// conversions and their read-backs, piece lookup, refills and rebuilds, recorded failures, purged images across a
// display restart, and the release of every stand-in object.
#include "graphics/D3DInterface.h"

#include "graphics/DDInterface.h"
#include "graphics/MemoryImage.h"
#include "graphics/TextureData.h"
#include "platform/direct3d/Direct3DDevice.h"
#include "platform/direct3d/Direct3DEmulation.h"
#include "tests/SuiteLabels.h"
#include "tests/graphics/DisplayTestKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Platform;
using Pyxo::D3DInterface;
using Pyxo::DDInterface;
using Pyxo::MemoryImage;
using Pyxo::TextureData;

/// Sets the process-wide texture limits for a scope and puts the old ones back.
class TextureLimits {
public:
    // Copies the five process-wide limits into mSaved before overwriting them, so the destructor
    // puts back whatever held when this scope began, including limits set by an enclosing
    // TextureLimits.
    TextureLimits(int minWidth, int minHeight, int maxWidth, int maxHeight, int aspect)
        : mSaved{D3DInterface::sMinTextureWidth, D3DInterface::sMinTextureHeight, D3DInterface::sMaxTextureWidth,
                 D3DInterface::sMaxTextureHeight, D3DInterface::sMaxTextureAspectRatio}
    {
        Set({minWidth, minHeight, maxWidth, maxHeight, aspect});
    }
    ~TextureLimits() { Set(mSaved); }
    // Copying is barred because each copy would write the same saved limits back once more when it
    // is destroyed.
    TextureLimits(const TextureLimits&) = delete;
    TextureLimits& operator=(const TextureLimits&) = delete;

private:
    struct Limits {
        int minWidth, minHeight, maxWidth, maxHeight, aspect;
    };
    // Writes all five statics together. Every test that reads texture sizes or layouts sees these
    // values until the restore.
    static void Set(const Limits& limits)
    {
        D3DInterface::sMinTextureWidth = limits.minWidth;
        D3DInterface::sMinTextureHeight = limits.minHeight;
        D3DInterface::sMaxTextureWidth = limits.maxWidth;
        D3DInterface::sMaxTextureHeight = limits.maxHeight;
        D3DInterface::sMaxTextureAspectRatio = limits.aspect;
    }
    Limits mSaved;
};

TEST(D3DInterfaceSizes, SubdivisionTableWastesLittleAndLeavesPowersOfTwo)
{
    // Each pair is an image side and the texture side SubdivisionSize picks for it. 600 gives 64
    // and 800 gives 256, the tiles of the 800 x 600 layouts below, while 1000 and 1023 both round
    // up to one 1024 texture.
    const int cases[][2] = {{0, 1},     {1, 1},     {63, 64},   {64, 64},  {65, 128},  {100, 128},   {129, 128},
                            {192, 256}, {200, 256}, {300, 256}, {600, 64}, {800, 256}, {1000, 1024}, {1023, 1024}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        EXPECT_EQ(D3DInterface::SubdivisionSize(c[0]), c[1]);
    }
}

TEST(D3DInterfaceSizes, TextureSizeFollowsTheFlagsAndTheDeviceLimits)
{
    struct Case {
        const char* name;
        int limits[5]; // minimum width, height, maximum width, height, aspect
        int width, height;
        bool exact, fit;
        int flags;
        int expectedWidth, expectedHeight;
    };
    // Traced from the rows: with aspect limit 4, a 256 x 16 request has its height raised to 256 /
    // 4 = 64, and an exact 2 x 64 has its width raised to 64 / 4 = 16. Flag 1 rounds 600 x 300 up
    // to 1024 x 512. Exact sizing turns 33 x 3 into 64 x 4.
    const Case cases[] = {
        {"subdivided", {1, 1, 1024, 1024, 65536}, 800, 600, false, true, 0, 256, 64},
        {"at the maximum", {1, 1, 1024, 1024, 65536}, 2000, 1024, false, true, 0, 1024, 1024},
        {"exact powers of two", {1, 1, 1024, 1024, 65536}, 33, 3, true, true, 0, 64, 4},
        {"powers of two by flag", {1, 1, 1024, 1024, 65536}, 600, 300, false, true, 1, 1024, 512},
        {"forced 64 x 64", {1, 1, 1024, 1024, 65536}, 800, 600, false, true, 2, 64, 64},
        {"not fitted", {1, 1, 1024, 1024, 65536}, 800, 600, false, false, 0, 800, 600},
        {"aspect limit 4", {1, 1, 1024, 1024, 4}, 256, 16, false, true, 0, 256, 64},
        {"aspect limit 4, tall", {1, 1, 1024, 1024, 4}, 2, 64, true, true, 0, 16, 64},
        {"minimum width 8", {8, 1, 1024, 1024, 65536}, 1, 1, true, true, 0, 8, 1},
        {"device maximum width 0", {64, 64, 64, 64, 1}, 800, 600, false, true, 0, 64, 64},
        {"device maximum width 0, small", {64, 64, 64, 64, 1}, 10, 3, true, true, 0, 64, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextureLimits limits(c.limits[0], c.limits[1], c.limits[2], c.limits[3], c.limits[4]);
        int width = c.width;
        int height = c.height;
        // GetTextureSize writes its result back into width and height, so they are reset from the
        // case on each pass.
        D3DInterface::GetTextureSize(width, height, c.exact, c.fit, c.flags);
        EXPECT_EQ(width, c.expectedWidth);
        EXPECT_EQ(height, c.expectedHeight);
    }
}

TEST(D3DInterfaceSizes, PieceLayoutOfAnImageTooLargeForOneTexture)
{
    struct Case {
        const char* name;
        int limits[5];
        int flags;
        int tile[2];
        int across, down;
        int right[2], bottom[2], corner[2];
    };
    // For 800 x 600 with 256 x 64 tiles, 3 x 256 = 768 leaves 32 columns, so there are 4 pieces
    // across and the right ones are 32 wide. 9 x 64 = 576 leaves 24 rows, so there are 10 pieces
    // down and the bottom ones are 32 high. Where every limit is 64, the rest pieces stay 64 x 64.
    const Case cases[] = {
        {"800 x 600", {1, 1, 1024, 1024, 65536}, 0, {256, 64}, 4, 10, {32, 64}, {256, 32}, {32, 32}},
        {"device maximum width 0", {64, 64, 64, 64, 1}, 0, {64, 64}, 13, 10, {64, 64}, {64, 64}, {64, 64}},
        {"forced 64 x 64", {1, 1, 1024, 1024, 65536}, 2, {64, 64}, 13, 10, {64, 64}, {64, 64}, {64, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextureLimits limits(c.limits[0], c.limits[1], c.limits[2], c.limits[3], c.limits[4]);
        TextureData data;
        data.mImageFlags = c.flags;
        data.CreateTextureDimensions(800, 600);
        EXPECT_EQ(data.mTexPieceWidth, c.tile[0]);
        EXPECT_EQ(data.mTexPieceHeight, c.tile[1]);
        ASSERT_EQ(data.mTexVecWidth, c.across);
        ASSERT_EQ(data.mTexVecHeight, c.down);
        ASSERT_EQ(data.mTextures.size(), size_t(c.across * c.down));
        // The whole image in piece units, for example 800 / 256 = 3.125 across and 600 / 64 =
        // 9.375 down.
        EXPECT_FLOAT_EQ(data.mMaxTotalU, 800.0f / float(c.tile[0]));
        EXPECT_FLOAT_EQ(data.mMaxTotalV, 600.0f / float(c.tile[1]));
        // Reads one piece's texture size by column and row. Only the four corners are checked,
        // since every inner piece is a full tile.
        const auto size = [&](int column, int row) {
            const Pyxo::TexturePiece* piece = data.PieceAt(column, row);
            return std::vector<int>{piece->mWidth, piece->mHeight};
        };
        EXPECT_EQ(size(0, 0), (std::vector<int>{c.tile[0], c.tile[1]}));
        EXPECT_EQ(size(c.across - 1, 0), (std::vector<int>{c.right[0], c.right[1]}));
        EXPECT_EQ(size(0, c.down - 1), (std::vector<int>{c.bottom[0], c.bottom[1]}));
        EXPECT_EQ(size(c.across - 1, c.down - 1), (std::vector<int>{c.corner[0], c.corner[1]}));
    }
}

/// A display with its 3-D device up, on the stand-ins, writing its registry under a test key.
class D3DInterfaceTest : public DisplayTest::DisplayFixture {
protected:
    // Saves the format mask before the 3-D start, because the start and several tests overwrite
    // that static. mD3D points into the display, which owns it.
    void SetUp() override
    {
        DisplayFixture::SetUp();
        mSavedFormats = D3DInterface::sSupportedTextureFormats;
        ASSERT_EQ(StartWindowed3D("Ilvane Tests\\Direct3D"), DDInterface::RESULT_OK) << mDisplay->mErrorString;
        mD3D = mDisplay->mD3DInterface.get();
    }
    void TearDown() override
    {
        // The images go first, while the display that made their textures is still up. Then the
        // display is torn down and the shared statics are put back so the next test starts with no
        // error text.
        mImages.clear();
        DisplayFixture::TearDown();
        D3DInterface::sSupportedTextureFormats = mSavedFormats;
        D3DInterface::sErrorString.clear();
    }

    /// An image of the application with these pixels and 3-D flags.
    MemoryImage& Image(const std::vector<uint32_t>& pixels, int width, int height, int flags)
    {
        // Each image lives behind its own pointer, so the reference handed back stays valid when
        // later calls grow mImages.
        mImages.push_back(std::make_unique<MemoryImage>(mApp.get()));
        MemoryImage& image = *mImages.back();
        image.SetBits(pixels.data(), width, height, true);
        image.mD3DFlags = flags;
        return image;
    }
    /// The raw texel at (x, y) of a piece.
    static uint32_t Texel(const Pyxo::TexturePiece& piece, int x, int y) { return piece.mTexture->PixelAt(x, y); }
    /// Two pictures' textures hold the same pieces, texel for texel.
    static void ExpectSameTexels(const Pyxo::TextureData& mine, const Pyxo::TextureData& twin)
    {
        // A failed ASSERT here returns only from this helper, not from the calling test. Pieces
        // are compared in index order, so both pictures must have the same layout.
        ASSERT_EQ(mine.mTextures.size(), twin.mTextures.size());
        for (size_t p = 0; p < mine.mTextures.size(); ++p) {
            const Pyxo::TexturePiece& a = mine.mTextures[p];
            const Pyxo::TexturePiece& b = twin.mTextures[p];
            ASSERT_EQ(a.mWidth, b.mWidth);
            ASSERT_EQ(a.mHeight, b.mHeight);
            for (int y = 0; y < a.mHeight; ++y)
                for (int x = 0; x < a.mWidth; ++x)
                    ASSERT_EQ(Texel(a, x, y), Texel(b, x, y)) << "piece " << p << " at " << x << ", " << y;
        }
    }
    std::string RegistryError() const
    {
        // The buffer is zeroed and the read may fill at most 255 bytes, so the text is always
        // terminated. "(none)" tells a missing value apart from an empty one.
        char text[256] = {};
        uint32_t length = sizeof text - 1;
        uint32_t type = 0;
        if (!mApp->RegistryRead("Test3D\\RuntimeError", &type, reinterpret_cast<uint8_t*>(text), &length))
            return "(none)";
        return text;
    }

    D3DInterface* mD3D = nullptr; // owned by the display
    uint32_t mSavedFormats = 0;
    std::vector<std::unique_ptr<MemoryImage>> mImages;
};

TEST_F(D3DInterfaceTest, TheDeviceTakesItsLimitsAndFormatsFromTheCard)
{
    // With the default emulated card, a 2048 maximum is lowered to 1024, and all three formats are
    // supported (mask 7).
    EXPECT_EQ(D3DInterface::sMinTextureWidth, 1);
    EXPECT_EQ(D3DInterface::sMaxTextureWidth, 1024) << "2048 is lowered to 1024";
    EXPECT_EQ(D3DInterface::sMaxTextureAspectRatio, 65536) << "no limit";
    EXPECT_EQ(D3DInterface::sSupportedTextureFormats, 7u);

    // The card's caps and formats apply at the next start, so StartWindowed runs after them. A
    // maximum width of 0 forces every limit to 64 and the aspect limit to 1.
    DeviceDesc7 caps;
    caps.triCaps.textureCaps = D3DPTEXTURECAPS_ALPHAPALETTE;
    caps.minTextureWidth = 8;
    caps.maxTextureWidth = 0;
    caps.maxTextureAspectRatio = 4;
    SetEmulatedDeviceCaps(caps);
    SetEmulatedTextureFormats({kFormat565, PixelFormat{DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0, 0},
                               PixelFormat{DDPF_RGB, 16, 0xF800, 0x7E0, 0x1F, 0xF}});
    ASSERT_EQ(StartWindowed(), DDInterface::RESULT_OK);
    EXPECT_EQ(D3DInterface::sMinTextureWidth, 64) << "a maximum width of 0 makes every limit 64";
    EXPECT_EQ(D3DInterface::sMaxTextureHeight, 64);
    EXPECT_EQ(D3DInterface::sMaxTextureAspectRatio, 1);
    EXPECT_EQ(D3DInterface::sSupportedTextureFormats, 4u) << "no palettised textures, no half-matching format";
}

TEST_F(D3DInterfaceTest, FormatChoiceFollowsTheImageTheFlagsAndTheDevice)
{
    // The supported value is a format mask, and each case's value clears one bit of all = 7 to
    // take one format off the card.
    const uint32_t all = 7;
    const struct {
        const char* name;
        uint32_t pixel;
        int flags;
        uint32_t supported;
        int format;
    } cases[] = {
        {"opaque", 0xFF102030, 0, all, Pyxo::kTextureFormatR5G6B5},
        {"opaque, no 565 by flag", 0xFF102030, Pyxo::kD3DImageFlagNo565, all, Pyxo::kTextureFormatA8R8G8B8},
        {"opaque, no 565 on the card", 0xFF102030, 0, 3, Pyxo::kTextureFormatA8R8G8B8},
        {"translucent", 0x80102030, 0, all, Pyxo::kTextureFormatA8R8G8B8},
        {"transparent", 0x00102030, 0, all, Pyxo::kTextureFormatA8R8G8B8},
        {"translucent, 4444 asked for", 0x80102030, Pyxo::kD3DImageFlagPrefer4444, all, Pyxo::kTextureFormatA4R4G4B4},
        {"4444 asked for, not on the card", 0x80102030, Pyxo::kD3DImageFlagPrefer4444, 5, Pyxo::kTextureFormatA8R8G8B8},
        {"no 8888 on the card", 0x80102030, 0, 6, Pyxo::kTextureFormatA4R4G4B4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        D3DInterface::sSupportedTextureFormats = c.supported;
        // The second pixel is opaque black, so the first pixel alone decides whether the image has
        // any alpha.
        MemoryImage& image = Image({c.pixel, 0xFF000000}, 2, 1, c.flags);
        ASSERT_TRUE(mD3D->PrepareTexture(&image));
        EXPECT_EQ(image.mD3DData->mPixelFormat, c.format);
        // The format recorded in the texture data must match the surface actually created for
        // piece (0, 0).
        EXPECT_EQ(image.mD3DData->PieceAt(0, 0)->mTexture->Format(),
                  c.format == Pyxo::kTextureFormatA8R8G8B8   ? kFormat8888
                  : c.format == Pyxo::kTextureFormatA4R4G4B4 ? kFormat4444
                                                             : kFormat565);
    }
}

// The three conversions into texels and back, as written: A4R4G4B4 reads back opaque without its alpha, R5G6B5
// with its low bits zero.
TEST_F(D3DInterfaceTest, ConversionsAndReadBacks)
{
    // Worked through for 0x80FF8040: A4R4G4B4 keeps the top nibble of each channel, giving 0x8F84,
    // and reads back with alpha forced to FF as 0xFFF08040. For 0xFFFF8040, R5G6B5 packs 11111
    // 100000 01000 = 0xFC08, which reads back as 0xFFF88040.
    const struct {
        const char* name;
        uint32_t pixel;
        int flags;
        uint32_t texel;
        uint32_t readBack;
    } cases[] = {
        {"A8R8G8B8", 0x80FF8040, Pyxo::kD3DImageFlagNo565, 0x80FF8040, 0x80FF8040},
        {"A4R4G4B4", 0x80FF8040, Pyxo::kD3DImageFlagPrefer4444, 0x8F84, 0xFFF08040},
        {"R5G6B5", 0xFFFF8040, 0, 0xFC08, 0xFFF88040},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryImage& image = Image({c.pixel}, 1, 1, c.flags);
        ASSERT_TRUE(mD3D->PrepareTexture(&image));
        EXPECT_EQ(Texel(*image.mD3DData->PieceAt(0, 0), 0, 0), c.texel);
        // Clearing the pixel first proves the compared value came from the texture, not from bits
        // left in place.
        image.mBits[0] = 0;
        ASSERT_TRUE(mD3D->ReadTextureBits(&image));
        EXPECT_EQ(image.mBits[0], c.readBack);
    }
    // BitsChanged after PrepareTexture leaves the texture older than the pixels, so
    // ReadTextureBits refuses it.
    MemoryImage& changed = Image({0xFF000000}, 1, 1, 0);
    ASSERT_TRUE(mD3D->PrepareTexture(&changed));
    changed.BitsChanged();
    EXPECT_FALSE(mD3D->ReadTextureBits(&changed)) << "textures of older pixels are not read back";
}

TEST_F(D3DInterfaceTest, PiecesRepeatTheirLastColumnAndRow)
{
    // 3 x 3 pixels in a 4 x 4 texture.
    MemoryImage& image = Image({1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, 3, Pyxo::kD3DImageFlagNo565);
    // The 3 x 3 image gets one 4 x 4 piece. The fourth column repeats the third, and the fourth
    // row repeats the third row.
    ASSERT_TRUE(mD3D->PrepareTexture(&image));
    const Pyxo::TexturePiece& piece = *image.mD3DData->PieceAt(0, 0);
    ASSERT_EQ(piece.mWidth, 4);
    ASSERT_EQ(piece.mHeight, 4);
    std::vector<uint32_t> texels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            texels.push_back(Texel(piece, x, y));
    EXPECT_EQ(texels, (std::vector<uint32_t>{1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 7, 8, 9, 9}));
}

TEST_F(D3DInterfaceTest, GetTextureFindsThePieceAndItsCoordinates)
{
    // Each pixel carries its own x and y, so a texel read from a piece shows which image point it
    // holds.
    std::vector<uint32_t> pixels(800 * 600, 0xFF000000);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            pixels[size_t(y * 800 + x)] |= uint32_t(x) << 8 | uint32_t(y);
    MemoryImage& image = Image(pixels, 800, 600, Pyxo::kD3DImageFlagNo565);
    ASSERT_TRUE(mD3D->PrepareTexture(&image));
    const TextureData& data = *image.mD3DData;
    ASSERT_EQ(data.mTexVecWidth, 4);
    ASSERT_EQ(data.mTexVecHeight, 10);
    // Piece widths sum to 3 x 256 + 32 = 800, and heights to 9 x 64 + 32 = 608, at 4 bytes a texel
    // with No565.
    EXPECT_EQ(data.mTexMemSize, int64_t{800} * (9 * 64 + 32) * 4) << "the bottom row's pieces are 32 high";

    // Case one traced: x 300 is column 1 at local 44, so u1 = 44/256. The 500 wide request is
    // clipped to 256 - 44 = 212, ending at u2 = 1. y 70 is row 1 at local 6, 10 high, ending at
    // 16/64. In case two, 12 + 20 = 32 and 14 + 18 = 32: the bottom row's piece is 32 high
    // although it holds 24 image rows.
    const struct {
        int x, y, width, height;
        int column, row;
        int partWidth, partHeight;
        float u1, v1, u2, v2;
    } cases[] = {
        {300, 70, 500, 10, 1, 1, 212, 10, 44 / 256.0f, 6 / 64.0f, 1.0f, 16 / 64.0f},
        {780, 590, 100, 100, 3, 9, 20, 18, 12 / 32.0f, 14 / 32.0f, 1.0f, 1.0f}, // to the piece's edges
        {0, 0, 1, 1, 0, 0, 1, 1, 0.0f, 0.0f, 1 / 256.0f, 1 / 64.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        int width = c.width;
        int height = c.height;
        float u1 = -1, v1 = -1, u2 = -1, v2 = -1;
        DirectDrawSurface* surface = data.GetTexture(c.x, c.y, width, height, u1, v1, u2, v2);
        EXPECT_EQ(surface, data.PieceAt(c.column, c.row)->mTexture);
        EXPECT_EQ(width, c.partWidth);
        EXPECT_EQ(height, c.partHeight);
        EXPECT_FLOAT_EQ(u1, c.u1);
        EXPECT_FLOAT_EQ(v1, c.v1);
        EXPECT_FLOAT_EQ(u2, c.u2);
        EXPECT_FLOAT_EQ(v2, c.v2);
        ASSERT_NE(surface, nullptr);
        // Turns u1 and v1 back into texel coordinates inside the piece, to read the point the
        // request started at.
        const int localX = int(u1 * float(data.PieceAt(c.column, c.row)->mWidth));
        const int localY = int(v1 * float(data.PieceAt(c.column, c.row)->mHeight));
        EXPECT_EQ(surface->PixelAt(localX, localY), pixels[size_t(c.y * 800 + c.x)]) << "the piece holds the point";
    }
    int width = 1;
    int height = 1;
    float u1 = 0, v1 = 0, u2 = 0, v2 = 0;
    // A point just past the right edge, or above the top, finds no piece.
    EXPECT_EQ(data.GetTexture(800, 0, width, height, u1, v1, u2, v2), nullptr);
    EXPECT_EQ(data.GetTexture(0, -1, width, height, u1, v1, u2, v2), nullptr);
}

// Current textures are kept; a change of the pixels refills the same surfaces; a change of size rebuilds them.
TEST_F(D3DInterfaceTest, RefillWhenOnlyThePixelsChangedRebuildWhenTheSizeDid)
{
    // After the first PrepareTexture the texture is current, so a second one must lock nothing.
    MemoryImage& image = Image({0xFF000001, 0xFF000002}, 2, 1, Pyxo::kD3DImageFlagNo565);
    ASSERT_TRUE(mD3D->PrepareTexture(&image));
    DirectDrawSurface* first = image.mD3DData->PieceAt(0, 0)->mTexture;
    // The surface and lock counts taken here are the baseline for the refill and rebuild checks
    // below.
    const int surfaces = LiveDirectDrawSurfaceCount();
    const int locks = DirectDrawCallCount(DirectDrawCall::Lock);
    ASSERT_TRUE(mD3D->PrepareTexture(&image));
    EXPECT_EQ(DirectDrawCallCount(DirectDrawCall::Lock), locks) << "up to date: nothing filled";

    // Changing a pixel and calling BitsChanged makes the texture stale at the same size. It is
    // refilled into the same surface, with no new one made.
    image.mBits[1] = 0xFF0000FF;
    image.BitsChanged();
    ASSERT_TRUE(mD3D->PrepareTexture(&image));
    EXPECT_EQ(image.mD3DData->PieceAt(0, 0)->mTexture, first);
    EXPECT_EQ(LiveDirectDrawSurfaceCount(), surfaces);
    EXPECT_EQ(first->PixelAt(1, 0), 0xFF0000FFu);
    // After the refill, the data's change count matches the image's, which is what marks the
    // texture current.
    EXPECT_EQ(image.mD3DData->mBitsChangedCount, image.mBitsChangedCount);

    // A 300-wide image takes a 256 tile, and the 44 columns left over go into a 64-wide piece.
    const std::vector<uint32_t> wider(300, 0xFF00FF00);
    image.SetBits(wider.data(), 300, 1, true);
    ASSERT_TRUE(mD3D->PrepareTexture(&image));
    const TextureData& data = *image.mD3DData;
    EXPECT_EQ(data.mWidth, 300);
    EXPECT_EQ(data.mTexVecWidth, 2) << "tiles of 256 and a 64-wide rest";
    EXPECT_EQ(data.PieceAt(1, 0)->mWidth, 64);
    // Column 43 of the second piece is image column 256 + 43 = 299, the last one.
    EXPECT_EQ(data.PieceAt(1, 0)->mTexture->PixelAt(43, 0), 0xFF00FF00u);
    EXPECT_EQ(LiveDirectDrawSurfaceCount(), surfaces + 1) << "the old surface went, two new ones came";

    // Only the flags change here. Tile64 makes 300 columns into 5 pieces (4 x 64 = 256, plus 44).
    image.mD3DFlags = Pyxo::kD3DImageFlagTile64;
    ASSERT_TRUE(mD3D->PrepareTexture(&image));
    EXPECT_EQ(image.mD3DData->mTexVecWidth, 5) << "other flags, another layout";
}

// A texture that cannot be made is no 3-D error: nothing is drawn with it, and the next request tries again.
TEST_F(D3DInterfaceTest, ATextureThatCannotBeMadeIsTriedAgain)
{
    MemoryImage& image = Image({0xFF102030}, 1, 1, 0);
    // The next CreateSurface fails with out of video memory. The texture is left formatless and no
    // 3-D error is set, so a later PrepareTexture builds it again.
    InjectDirectDrawFailure(DirectDrawCall::CreateSurface, DDERR_OUTOFVIDEOMEMORY, 0, 1);
    EXPECT_FALSE(mD3D->PrepareTexture(&image));
    EXPECT_EQ(image.mD3DData->mPixelFormat, Pyxo::kTextureFormatNone);
    EXPECT_EQ(D3DInterface::sErrorString, "");
    EXPECT_TRUE(mD3D->PrepareTexture(&image));
    // The rebuilt R5G6B5 texel for 0xFF102030: 00010 001000 00110 = 0x1106.
    EXPECT_EQ(Texel(*image.mD3DData->PieceAt(0, 0), 0, 0), 0x1106u);
}

// Every failing device call leaves "label: error name" as the 3-D error text and in the registry; a failure
// while the device is made fails the display's start with code 7.
TEST_F(D3DInterfaceTest, FailuresAreRecordedWithTheirLabels)
{
    const struct {
        DirectDrawCall call;
        int skip;
        const char* text;
    } starts[] = {
        {DirectDrawCall::QueryInterface, 0, "Query DrawSurface: DDERR_OUTOFCAPS"},
        {DirectDrawCall::QueryInterface, 1, "QueryInterface IID_IDirect3D7: DDERR_OUTOFCAPS"},
        {DirectDrawCall::CreateDevice, 0, "CreateDevice IID_IDirect3DHALDevice: DDERR_OUTOFCAPS"},
        {DirectDrawCall::GetCaps, 0, ": DDERR_OUTOFCAPS"},
    };
    // Each case fails one device call during a fresh start. The two QueryInterface rows show the
    // third argument choosing which call of that kind fails, and the GetCaps failure is recorded
    // with an empty label.
    for (const auto& c : starts) {
        SCOPED_TRACE(c.text);
        InjectDirectDrawFailure(c.call, DDERR_OUTOFCAPS, c.skip, 1);
        EXPECT_EQ(StartWindowed(), DDInterface::RESULT_3D_FAIL);
        EXPECT_EQ(mDisplay->mErrorString, std::string("3D init error: ") + c.text);
        EXPECT_EQ(D3DInterface::sErrorString, c.text);
        EXPECT_EQ(RegistryError(), c.text);
    }

    // A start that succeeds clears the error text left by the failed starts above.
    ASSERT_EQ(StartWindowed(), DDInterface::RESULT_OK);
    EXPECT_EQ(D3DInterface::sErrorString, "") << "a start clears the text";
    MemoryImage& image = Image({0xFF102030}, 1, 1, 0);
    // A failed Lock makes PrepareTexture return false and records the error text and registry
    // value. 3-D stays on until the next present.
    InjectDirectDrawFailure(DirectDrawCall::Lock, DDERR_SURFACELOST, 0, 1);
    EXPECT_FALSE(mD3D->PrepareTexture(&image)) << "a piece left unfilled stands for no pixels";
    EXPECT_EQ(D3DInterface::sErrorString, "Lock Texture: DDERR_SURFACELOST");
    EXPECT_EQ(RegistryError(), "Lock Texture: DDERR_SURFACELOST");
    // m3DMayNotHaveWorked is set only when the present turns 3-D off, not when the lock fails.
    EXPECT_FALSE(mDisplay->m3DMayNotHaveWorked);
    EXPECT_FALSE(mDisplay->Redraw()) << "the next present turns 3-D off";
    EXPECT_FALSE(mDisplay->mIs3D);
    EXPECT_TRUE(mDisplay->m3DMayNotHaveWorked) << "remembered for the question at exit";
}

TEST_F(D3DInterfaceTest, SetupBeginsTheSceneWithTheFramesStatesAndFlushEndsIt)
{
    // The device is owned by the interface. The full 800 viewport shows that the window's
    // off-screen place does not shrink the target.
    Direct3DDevice* device = mD3D->mD3DDevice;
    EXPECT_EQ(device->Viewport().width, 800u) << "a window off screen leaves the whole target";
    ASSERT_TRUE(mD3D->Setup());
    EXPECT_TRUE(device->InScene());
    EXPECT_EQ(device->RenderTarget(), mDisplay->mDrawSurface);
    EXPECT_EQ(device->RenderState(D3DRENDERSTATE_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(device->RenderState(D3DRENDERSTATE_SRCBLEND), D3DBLEND_SRCALPHA);
    EXPECT_EQ(device->RenderState(D3DRENDERSTATE_DESTBLEND), D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(device->RenderState(D3DRENDERSTATE_CULLMODE), D3DCULL_NONE);
    EXPECT_EQ(device->TextureStageState(D3DTSS_ALPHAOP), D3DTOP_MODULATE);
    EXPECT_EQ(device->TextureStageState(D3DTSS_ADDRESSU), D3DTADDRESS_CLAMP);
    // A second Setup inside an open scene succeeds without ending it. Flush ends the scene and
    // also clears the error text.
    EXPECT_TRUE(mD3D->Setup()) << "within the scene";
    D3DInterface::sErrorString = "left over";
    mD3D->Flush();
    EXPECT_FALSE(device->InScene());
    EXPECT_EQ(D3DInterface::sErrorString, "");

    // A minimised application makes Setup refuse to begin a scene.
    mApp->mMinimized = true;
    EXPECT_FALSE(mD3D->Setup());
    mApp->mMinimized = false;
    // A failed SetRenderTarget sets sRenderTargetFailed but leaves no 3-D error. The next Setup
    // that succeeds clears the flag.
    InjectDirectDrawFailure(DirectDrawCall::SetRenderTarget, DDERR_SURFACELOST, 0, 1);
    EXPECT_FALSE(mD3D->Setup());
    EXPECT_TRUE(D3DInterface::sRenderTargetFailed);
    EXPECT_EQ(D3DInterface::sErrorString, "") << "no 3-D error for the render target";
    EXPECT_TRUE(mD3D->Setup());
    EXPECT_FALSE(D3DInterface::sRenderTargetFailed);
    mD3D->Flush();
}

// An image whose memory bits were purged holds its pixels in its textures alone. Only A8R8G8B8 textures give them
// back exactly, so only those let the bits go; and a restart of the display reads them back before the textures
// are deleted.
TEST_F(D3DInterfaceTest, PurgedImagesKeepTheirPixelsAcrossARestart)
{
    // The pixels hold alpha values other than FF and low bits that R5G6B5 or A4R4G4B4 would lose.
    const std::vector<uint32_t> translucent = {0x80FF8040, 0x00000000, 0xFF123456, 0x01020304};
    const std::vector<uint32_t> opaque = {0xFFFF8047, 0xFF000001, 0xFF123456, 0xFFFFFFFF};
    MemoryImage& argb = Image(translucent, 2, 2, Pyxo::kD3DImageFlagNo565);
    MemoryImage& rgb = Image(opaque, 2, 2, 0);
    MemoryImage& nibbles = Image(translucent, 2, 2, Pyxo::kD3DImageFlagPrefer4444);
    for (MemoryImage* image : {&argb, &rgb, &nibbles}) {
        image->PurgeBits(); // asks for it; there are no textures yet
        ASSERT_NE(image->mBits, nullptr);
        ASSERT_TRUE(mD3D->PrepareTexture(image));
    }
    // The purge asked for before the textures existed is carried out by PrepareTexture, but only
    // for the A8R8G8B8 image.
    EXPECT_EQ(argb.mBits, nullptr) << "A8R8G8B8 reads back exactly";
    EXPECT_NE(rgb.mBits, nullptr) << "R5G6B5 would lose the low bits";
    EXPECT_NE(nibbles.mBits, nullptr) << "A4R4G4B4 would lose the alpha";
    // GetBits on a purged image returns its pixels from the textures.
    EXPECT_EQ(std::vector<uint32_t>(argb.GetBits(), argb.GetBits() + 4), translucent);
    argb.PurgeBits();
    ASSERT_EQ(argb.mBits, nullptr);

    // The restart recreates the display. RecreateImageSurfaces drops every image's texture data,
    // after the purged image's pixels have been read back into mBits.
    ASSERT_EQ(StartWindowed(), DDInterface::RESULT_OK);
    mApp->RecreateImageSurfaces();
    for (MemoryImage* image : {&argb, &rgb, &nibbles})
        EXPECT_EQ(image->mD3DData, nullptr);
    ASSERT_NE(argb.mBits, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(argb.mBits.get(), argb.mBits.get() + 4), translucent);
    EXPECT_EQ(std::vector<uint32_t>(rgb.mBits.get(), rgb.mBits.get() + 4), opaque);
    EXPECT_EQ(std::vector<uint32_t>(nibbles.mBits.get(), nibbles.mBits.get() + 4), translucent);

    // Because the image asked to be purged, its new A8R8G8B8 textures drop the bits once more.
    ASSERT_TRUE(mD3D->PrepareTexture(&argb));
    EXPECT_EQ(argb.mBits, nullptr) << "the purge is asked for again with the new textures";
}

TEST_F(D3DInterfaceTest, NoStandInObjectOutlivesTheCleanup)
{
    // A 300 x 70 picture needs more than one piece, and together with Setup this leaves several
    // live surfaces.
    MemoryImage& image = Image(std::vector<uint32_t>(300 * 70, 0x80808080), 300, 70, 0);
    ASSERT_TRUE(mD3D->PrepareTexture(&image));
    ASSERT_TRUE(mD3D->Setup());
    EXPECT_GT(LiveDirectDrawSurfaceCount(), 4);
    // RemoveTextureData clears the image's data and takes it out of mImageSet. It is then made
    // again, so Cleanup has textures to release.
    mD3D->RemoveTextureData(&image);
    EXPECT_EQ(image.mD3DData, nullptr);
    EXPECT_TRUE(mD3D->mImageSet.empty());
    ASSERT_TRUE(mD3D->PrepareTexture(&image));

    // Cleanup must release the device and every emulated object; the live counts are the check.
    mDisplay->Cleanup();
    EXPECT_EQ(image.mD3DData, nullptr);
    EXPECT_TRUE(mD3D->mImageSet.empty());
    EXPECT_EQ(mD3D->mD3DDevice, nullptr);
    EXPECT_EQ(LiveDirect3DDeviceCount(), 0);
    EXPECT_EQ(LiveDirect3DCount(), 0);
    EXPECT_EQ(LiveDirectDrawCount(), 0);
    EXPECT_EQ(LiveDirectDrawSurfaceCount(), 0);
}

// ---- Textures made ahead on other threads -------------------------------------------------------------------------

class D3DTexturesAhead : public D3DInterfaceTest {};

ILVANE_THREADED_SUITE(D3DTexturesAhead);

// Pictures read on helper threads get their textures there, while the main thread makes and draws its own; each set
// holds the texels the main thread would have made, and the first draw uses it as it is.
TEST_F(D3DTexturesAhead, HelpersMakeTheTexelsTheDrawWouldAndTheDrawKeepsThem)
{
    // Limits of 64 split each picture into several pieces, so threads make many surfaces at once.
    const TextureLimits limits(1, 1, 64, 64, 65536); // several pieces a picture
    // Odd seeds give opaque pixels and even seeds half alpha. The seed sits above bit 16 and the
    // index below it, so every picture differs.
    const auto pixels = [](int seed, int width, int height) {
        std::vector<uint32_t> out(size_t(width) * size_t(height));
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = (seed % 2 ? 0xFF000000u : 0x80000000u) | uint32_t(seed) << 16 | uint32_t(i);
        return out;
    };
    constexpr int kPictures = 12;
    std::vector<MemoryImage*> ahead;
    std::vector<MemoryImage*> twins;
    for (int i = 0; i < kPictures; ++i) {
        const int width = 50 + 13 * i;
        const int height = 30 + 7 * i;
        // Every third picture uses No565, so both A8R8G8B8 and R5G6B5 textures are made ahead.
        const int flags = i % 3 == 0 ? Pyxo::kD3DImageFlagNo565 : 0;
        ahead.push_back(&Image(pixels(i, width, height), width, height, flags));
        twins.push_back(&Image(pixels(i, width, height), width, height, flags));
    }
    MemoryImage& own = Image(pixels(99, 40, 40), 40, 40, 0);

    std::vector<std::thread> helpers;
    for (int h = 0; h < 3; ++h)
        helpers.emplace_back([&, h] {
            for (int i = h; i < kPictures; i += 3)
                EXPECT_TRUE(mD3D->PrepareTextureAhead(ahead[size_t(i)]));
        });
    for (int round = 0; round < 20; ++round) {
        // Bumping the change count makes the texture stale, so every round rebuilds it while the
        // helpers run.
        ++own.mBitsChangedCount; // the main thread's own picture changes and is made again meanwhile
        ASSERT_TRUE(mD3D->PrepareTexture(&own));
    }
    for (std::thread& helper : helpers)
        helper.join();

    for (int i = 0; i < kPictures; ++i) {
        SCOPED_TRACE(i);
        MemoryImage& made = *ahead[size_t(i)];
        ASSERT_NE(made.mD3DData, nullptr);
        // The pieces are copied before the first draw, so the check below can show whether
        // PrepareTexture kept the helper's surfaces.
        const std::vector<Pyxo::TexturePiece> pieces = made.mD3DData->mTextures;
        ASSERT_TRUE(mD3D->PrepareTexture(&made));
        ASSERT_TRUE(mD3D->PrepareTexture(twins[size_t(i)]));
        const Pyxo::TextureData& twin = *twins[size_t(i)]->mD3DData;
        ASSERT_EQ(made.mD3DData->mPixelFormat, twin.mPixelFormat);
        ASSERT_EQ(made.mD3DData->mTextures.size(), pieces.size());
        for (size_t p = 0; p < pieces.size(); ++p)
            EXPECT_EQ(made.mD3DData->mTextures[p].mTexture.Get(), pieces[p].mTexture.Get()) << "made again";
        ExpectSameTexels(*made.mD3DData, twin);
    }
}

// Helpers make their textures aside while the display is set up again: what they made for a display that is gone is
// not taken in (the picture makes its textures at its first draw), and every picture that holds textures is in the
// display's set and draws the texels it would have made at once.
TEST_F(D3DTexturesAhead, TexturesMadeAsideForADisplaySetUpAgainAreNotTakenIn)
{
    const TextureLimits limits(1, 1, 64, 64, 65536);
    constexpr int kPictures = 24;
    std::vector<MemoryImage*> ahead;
    std::vector<MemoryImage*> twins;
    for (int i = 0; i < kPictures; ++i) {
        // Widths 40 to 63 and a height of 30 give each picture its own layout at the 64 limit.
        std::vector<uint32_t> pixels(size_t(40 + i) * 30);
        for (size_t p = 0; p < pixels.size(); ++p)
            pixels[p] = 0x80000000u | uint32_t(i) << 16 | uint32_t(p);
        ahead.push_back(&Image(pixels, 40 + i, 30, 0));
        twins.push_back(&Image(pixels, 40 + i, 30, 0));
    }
    std::vector<std::thread> helpers;
    for (int h = 0; h < 3; ++h)
        helpers.emplace_back([&, h] {
            // The result is ignored: a set-up in between may legitimately leave a picture without
            // textures.
            for (int i = h; i < kPictures; i += 3)
                (void)mD3D->PrepareTextureAhead(ahead[size_t(i)]);
        });
    // Set up again as it was (3-D, the same window): only the display's own set-up runs, under its lock.
    for (int round = 0; round < 4; ++round)
        ASSERT_EQ(mDisplay->Init(Platform::WindowHandle{}, true), DDInterface::RESULT_OK) << mDisplay->mErrorString;
    for (std::thread& helper : helpers)
        helper.join();

    for (int i = 0; i < kPictures; ++i) {
        SCOPED_TRACE(i);
        MemoryImage& made = *ahead[size_t(i)];
        // Only pictures that ended up holding textures must be in the display's set. The rest make
        // theirs at PrepareTexture below.
        if (made.mD3DData != nullptr) {
            EXPECT_EQ(mD3D->mImageSet.count(&made), 1u) << "textures held outside the display's set";
        }
        ASSERT_TRUE(mD3D->PrepareTexture(&made));
        ASSERT_TRUE(mD3D->PrepareTexture(twins[size_t(i)]));
        ExpectSameTexels(*made.mD3DData, *twins[size_t(i)]->mD3DData);
    }
}

// The two steps of a texture made ahead, ordered by hand around a new set-up of the display: what was made for the
// display that went is not taken in, and the picture makes its textures at its first draw; made after the set-up,
// they are taken in.
TEST_F(D3DTexturesAhead, TexturesMadeForTheDisplayThatWentAreNotTakenIn)
{
    const TextureLimits limits(1, 1, 64, 64, 65536);
    std::vector<uint32_t> pixels(size_t(100) * 40);
    for (size_t p = 0; p < pixels.size(); ++p)
        pixels[p] = 0xFF000000u | uint32_t(p * 2654435761u >> 8);
    MemoryImage& late = Image(pixels, 100, 40, 0);
    MemoryImage& twin = Image(pixels, 100, 40, 0);

    // The two steps of PrepareTextureAhead, run by hand: textures made aside before Init belong to
    // the old set-up and are refused by TakeInTextures.
    D3DInterface::TexturesAside aside = mD3D->MakeTexturesAside(&late);
    ASSERT_NE(aside.mData, nullptr);
    ASSERT_EQ(mDisplay->Init(Platform::WindowHandle{}, true), DDInterface::RESULT_OK) << mDisplay->mErrorString;
    EXPECT_FALSE(mD3D->TakeInTextures(late, std::move(aside)));
    EXPECT_EQ(late.mD3DData, nullptr);
    EXPECT_EQ(mD3D->mImageSet.count(&late), 0u);

    // Made after the set-up, the same textures are taken in and enter mImageSet.
    aside = mD3D->MakeTexturesAside(&late);
    ASSERT_NE(aside.mData, nullptr);
    EXPECT_TRUE(mD3D->TakeInTextures(late, std::move(aside)));
    EXPECT_EQ(mD3D->mImageSet.count(&late), 1u);
    ASSERT_TRUE(mD3D->PrepareTexture(&twin));
    ExpectSameTexels(*late.mD3DData, *twin.mD3DData);
}

// A texture that cannot be locked on a helper: the helper writes no shared state (the 3-D error text and the
// registry are the main thread's, which reads the text meanwhile), the picture keeps its pixels rather than
// textures that do not hold them, and the failure is recorded by the main thread at the next present, which turns
// 3-D off. A failure handed on for a display that was set up again is dropped.
TEST_F(D3DTexturesAhead, AHelpersFailureReachesTheMainThreadAtTheNextPresent)
{
    std::vector<uint32_t> pixels(size_t(30) * 20);
    for (size_t p = 0; p < pixels.size(); ++p)
        pixels[p] = 0xFF000000u | uint32_t(p);
    MemoryImage& image = Image(pixels, 30, 20, Pyxo::kD3DImageFlagNo565);
    // With both flags set, the bits would be dropped once textures hold them. A lock failure must
    // therefore leave the bits in place.
    image.mOnlyDrawn = true; // its bits go once textures hold them
    image.mPurgeBits = true;

    // The registry value is blanked first, so reading "" afterwards shows the helper wrote
    // nothing.
    mApp->RegistryWriteString("Test3D\\RuntimeError", "");
    InjectDirectDrawFailure(DirectDrawCall::Lock, DDERR_SURFACELOST, 0, 1);
    std::atomic<bool> done{false};
    std::thread helper([&] {
        EXPECT_FALSE(mD3D->PrepareTextureAhead(&image));
        done = true;
    });
    bool seen = false;
    // Polls the error text for as long as the helper runs, to catch the helper writing it at any
    // moment.
    while (!done) {
        seen = seen || !D3DInterface::sErrorString.empty();
        std::this_thread::yield();
    }
    helper.join();
    EXPECT_FALSE(seen) << "written by the helper";
    EXPECT_EQ(D3DInterface::sErrorString, "");
    EXPECT_EQ(RegistryError(), "");
    ASSERT_NE(image.mBits, nullptr) << "the pixels went with textures that do not hold them";
    EXPECT_EQ(std::vector<uint32_t>(image.mBits.get(), image.mBits.get() + pixels.size()), pixels);

    // Redraw on the main thread collects the helper's handed-on failure, records it and turns 3-D
    // off.
    EXPECT_FALSE(mDisplay->Redraw()) << "the next present turns 3-D off";
    EXPECT_FALSE(mDisplay->mIs3D);
    EXPECT_EQ(D3DInterface::sErrorString, "Lock Texture: DDERR_SURFACELOST");
    EXPECT_EQ(RegistryError(), "Lock Texture: DDERR_SURFACELOST");

    // The restart makes a new interface, so mD3D has to be read again.
    ASSERT_EQ(StartWindowed3D("Ilvane Tests\\Direct3D"), DDInterface::RESULT_OK) << mDisplay->mErrorString;
    mD3D = mDisplay->mD3DInterface.get();
    EXPECT_TRUE(mD3D->PrepareTexture(&image)) << "made again at its first draw";
    MemoryImage& late = Image(pixels, 30, 20, 0);
    InjectDirectDrawFailure(DirectDrawCall::Lock, DDERR_SURFACELOST, 0, 1);
    // The failure stays in the aside result's mFailure. TakeInTextures refuses it, and a set-up in
    // between makes CollectError drop it.
    D3DInterface::TexturesAside aside = mD3D->MakeTexturesAside(&late);
    ASSERT_EQ(aside.mFailure, "Lock Texture: DDERR_SURFACELOST");
    EXPECT_FALSE(mD3D->TakeInTextures(late, std::move(aside)));
    ASSERT_EQ(mDisplay->Init(Platform::WindowHandle{}, true), DDInterface::RESULT_OK) << mDisplay->mErrorString;
    EXPECT_FALSE(mD3D->CollectError()) << "the display it failed for is gone";
}

TEST_F(D3DTexturesAhead, NothingIsMadeAheadWithoutThe3DPath)
{
    MemoryImage& image = Image({1, 2, 3, 4}, 2, 2, 0);
    // With mIs3D off, PrepareTextureAhead makes nothing and leaves mD3DData null.
    mDisplay->mIs3D = false;
    std::thread helper([&] { EXPECT_FALSE(mD3D->PrepareTextureAhead(&image)); });
    helper.join();
    EXPECT_EQ(image.mD3DData, nullptr);
}

} // namespace
