/*
 * Tests the JPEG 2000 decoding entry points, looked up by their exported names. Each case encodes
 * a small picture into a vector with the test encoder and opens it through stream callbacks that
 * serve the vector's bytes. It then queries the size and resolution dimensions, decodes into a
 * caller buffer with an option string and a row pitch, and closes the handle. The cases cover the
 * channel byte order, sYCC to RGB conversion, the refusal of tile counts out of proportion to the
 * picture, and the codes returned for bad input.
 */
#include "platform/j2kcodec/J2KCodec.h"

#include "platform/log/Log.h"
#include "tests/platform/j2kcodec/J2KTestEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Platform;

// Casts the untyped address that J2KCodecSymbol returns to the typed function pointer. An unknown
// name gives null, so calling the result then would crash.
template <typename Fn>
Fn Symbol(const char* name)
{
    return reinterpret_cast<Fn>(J2KCodecSymbol(name));
}

// Stream state for the callbacks: the bytes being served, the read position, and whether the codec
// has closed the stream.
struct Reader {
    const std::vector<uint8_t>* data;
    size_t pos = 0;
    bool closed = false;
};

// Treats the offset as absolute from the start and always reports success; any position past the
// end is left for Read to clamp.
int Seek(void* user, int offset)
{
    auto* r = static_cast<Reader*>(user);
    r->pos = size_t(offset);
    return 0;
}

int Read(void* buffer, int count, void* user)
{
    auto* r = static_cast<Reader*>(user);
    // Clamping pos to the size first keeps the subtraction from wrapping. With 13 bytes and pos at
    // 20, n is 0, so the read yields nothing.
    const size_t n = std::min(size_t(count), r->data->size() - std::min(r->pos, r->data->size()));
    std::memcpy(buffer, r->data->data() + r->pos, n);
    r->pos += n;
    return int(n);
}

// Only records the close, so a test can check when the codec gives the stream up.
void Close(void* user)
{
    static_cast<Reader*>(user)->closed = true;
}

const J2KStreamCallbacks kCallbacks{Seek, Read, Close};

TEST(J2KCodec, ExportsItsEntryPointsByName)
{
    // The decorated names follow the Win32 stdcall form, where the number after @ is the argument
    // bytes: GetInfo takes four 4-byte arguments, giving 16. One undecorated name is exported as
    // well.
    for (const char* name : {"_J2K_getVersion@0", "_J2K_OpenCustom@8", "_J2K_OpenFile@4", "_J2K_Close@4",
                             "_J2K_GetInfo@16", "_J2K_GetResolutionDimensions@16", "_J2K_Decode@20",
                             "_J2K_getLastError@0", "_J2K_getErrorStr@4", "J2K_Decode"}) {
        EXPECT_NE(J2KCodecSymbol(name), nullptr) << name;
    }
    EXPECT_EQ(J2KCodecSymbol("_J2K_Encode@20"), nullptr);
    EXPECT_EQ(J2KCodecSymbol(nullptr), nullptr);
    EXPECT_GE(Symbol<J2KGetVersionFn>("_J2K_getVersion@0")(), 0x120000);
}

TEST(J2KCodec, DecodesCodeStreamsAndJp2Files)
{
    auto openCustom = Symbol<J2KOpenCustomFn>("_J2K_OpenCustom@8");
    auto getInfo = Symbol<J2KGetInfoFn>("_J2K_GetInfo@16");
    auto dimensions = Symbol<J2KGetResolutionDimensionsFn>("_J2K_GetResolutionDimensions@16");
    auto decode = Symbol<J2KDecodeFn>("_J2K_Decode@20");
    auto close = Symbol<J2KCloseFn>("_J2K_Close@4");

    struct Case {
        const char* name;
        int components;
        OPJ_CODEC_FORMAT format;
    };
    const Case cases[] = {
        {"rgba code stream", 4, OPJ_CODEC_J2K},
        {"rgb jp2", 3, OPJ_CODEC_JP2},
        {"grey", 1, OPJ_CODEC_J2K},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sum is truncated to a byte, so it wraps. For x 4, y 2 and component 3 it gives 160 +
        // 14 + 150 = 324, which is stored as 68.
        auto sample = [](int x, int y, int component) { return uint8_t(x * 40 + y * 7 + component * 50); };
        const std::vector<uint8_t> file = J2KTest::Encode(5, 3, c.components, sample, c.format);
        ASSERT_FALSE(file.empty());
        Reader reader{&file};
        void* handle = openCustom(&reader, &kCallbacks);
        ASSERT_NE(handle, nullptr);
        // The codec is expected to have closed the stream by the time OpenCustom returns.
        EXPECT_TRUE(reader.closed);
        int width = 0;
        int height = 0;
        int components = 0;
        ASSERT_EQ(getInfo(handle, &width, &height, &components), 0);
        EXPECT_EQ(width, 5);
        EXPECT_EQ(height, 3);
        EXPECT_EQ(components, c.components);
        int halfWidth = 0;
        int halfHeight = 0;
        // Resolution level 1 halves each side, rounding up: 5 becomes 3 and 3 becomes 2.
        ASSERT_EQ(dimensions(handle, 1, &halfWidth, &halfHeight), 0);
        EXPECT_EQ(halfWidth, 3);
        EXPECT_EQ(halfHeight, 2);

        // Rows padded to 24 bytes, to see that the pitch is honoured.
        std::vector<unsigned char> pixels(24 * 3, 0xEE);
        unsigned char* buffer = pixels.data();
        int size = int(pixels.size());
        int pitch = 24;
        ASSERT_EQ(decode(handle, &buffer, &size, "bpp=4,rl=0", &pitch), 0);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                // With bpp=4 each pixel takes four bytes ordered blue, green, red, alpha. A grey
                // picture repeats its one sample in all three colour bytes, and a picture without
                // a fourth component gets alpha 0xFF.
                const unsigned char* p = pixels.data() + y * 24 + x * 4;
                const uint8_t r = sample(x, y, 0);
                EXPECT_EQ(p[2], r);
                EXPECT_EQ(p[1], c.components >= 3 ? sample(x, y, 1) : r);
                EXPECT_EQ(p[0], c.components >= 3 ? sample(x, y, 2) : r);
                EXPECT_EQ(p[3], c.components == 4 ? sample(x, y, 3) : 0xFF);
            }
            // Five pixels fill 20 bytes, so byte 20 is padding within the 24-byte pitch and must
            // keep its 0xEE fill.
            EXPECT_EQ(pixels[size_t(y) * 24 + 20], 0xEE);
        }
        close(handle);
    }
}

TEST(J2KCodec, SyccColourBecomesRgb)
{
    auto openCustom = Symbol<J2KOpenCustomFn>("_J2K_OpenCustom@8");
    auto decode = Symbol<J2KDecodeFn>("_J2K_Decode@20");
    auto close = Symbol<J2KCloseFn>("_J2K_Close@4");

    // Saturated and mixed colours, greys and the extremes, stored as luma and chroma differences.
    const uint8_t rgb[][3] = {{255, 0, 0},     {0, 255, 0},    {0, 0, 255},   {255, 255, 255}, {0, 0, 0},
                              {128, 128, 128}, {200, 120, 40}, {30, 90, 220}, {250, 240, 10},  {12, 200, 180}};
    constexpr int kWidth = 5;
    const auto source = [&](int x, int y) { return rgb[y * kWidth + x]; };
    const auto ycc = [&](int x, int y, int component) {
        const double r = source(x, y)[0], g = source(x, y)[1], b = source(x, y)[2];
        // Full-range BT.601 luma and chroma, with 128 added to each chroma difference. Pure red
        // gives Y 76.2, Cb 85.0 and Cr 255.5.
        const double value = component == 0   ? 0.299 * r + 0.587 * g + 0.114 * b
                             : component == 1 ? -0.168736 * r - 0.331264 * g + 0.5 * b + 128.0
                                              : 0.5 * r - 0.418688 * g - 0.081312 * b + 128.0;
        // Rounds half away from zero and clamps, so red's Cr of 255.5 rounds to 256 and is stored
        // as 255.
        return uint8_t(std::clamp(std::lround(value), 0L, 255L));
    };
    const std::vector<uint8_t> file = J2KTest::Encode(kWidth, 2, 3, ycc, OPJ_CODEC_JP2, OPJ_CLRSPC_SYCC);
    ASSERT_FALSE(file.empty());
    Reader reader{&file};
    void* handle = openCustom(&reader, &kCallbacks);
    ASSERT_NE(handle, nullptr);
    std::vector<unsigned char> pixels(kWidth * 2 * 4);
    unsigned char* buffer = pixels.data();
    int size = int(pixels.size());
    int pitch = kWidth * 4;
    ASSERT_EQ(decode(handle, &buffer, &size, "bpp=4,rl=0", &pitch), 0);
    close(handle);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            SCOPED_TRACE("pixel " + std::to_string(x) + ", " + std::to_string(y));
            const unsigned char* p = pixels.data() + (y * kWidth + x) * 4;
            // A tolerance of 2 allows for rounding both when encoding to 8-bit YCC and when
            // converting back.
            EXPECT_NEAR(p[2], source(x, y)[0], 2);
            EXPECT_NEAR(p[1], source(x, y)[1], 2);
            EXPECT_NEAR(p[0], source(x, y)[2], 2);
            EXPECT_EQ(p[3], 0xFF);
        }
    }
}

// The bytes with their image and tile size marker declaring tiles of that size, the picture itself unchanged.
std::vector<uint8_t> DeclareTiles(std::vector<uint8_t> file, uint32_t tileWidth, uint32_t tileHeight)
{
    static constexpr uint8_t kSiz[] = {0xFF, 0x4F, 0xFF, 0x51};
    const auto siz = std::search(file.begin(), file.end(), std::begin(kSiz), std::end(kSiz));
    EXPECT_NE(siz, file.end());
    // The two 32-bit fields after the four sizes are the tile width and height.
    const size_t at = size_t(siz - file.begin()) + 8 + 4 * 4; // past SOC, SIZ, its length, Rsiz and four sizes
    const uint32_t sizes[] = {tileWidth, tileHeight};
    for (size_t field = 0; field < 2; ++field) {
        for (size_t i = 0; i < 4; ++i) {
            // Writes each field big-endian, most significant byte first: a tile width of 1 becomes
            // 00 00 00 01.
            file[at + 4 * field + i] = uint8_t(sizes[field] >> (24 - 8 * i));
        }
    }
    return file;
}

TEST(J2KCodec, TilesOutOfProportionToThePictureBudgetAreRefusedBeforeTheCodecSetsThemUp)
{
    auto openCustom = Symbol<J2KOpenCustomFn>("_J2K_OpenCustom@8");
    auto getInfo = Symbol<J2KGetInfoFn>("_J2K_GetInfo@16");
    auto decode = Symbol<J2KDecodeFn>("_J2K_Decode@20");
    auto close = Symbol<J2KCloseFn>("_J2K_Close@4");
    const auto grey = [](int x, int y, int c) { return uint8_t(x * 3 + y * 5 + c * 40); };
    // Encoded as a single tile, so only a rewritten marker declares one tile per pixel.
    const std::vector<uint8_t> wide = J2KTest::Encode(49153, 1, 1, grey);
    const std::vector<uint8_t> wideJp2 = J2KTest::Encode(49153, 1, 1, grey, OPJ_CODEC_JP2);
    const std::vector<uint8_t> square = J2KTest::Encode(64, 64, 1, grey);
    const std::vector<uint8_t> eight = J2KTest::Encode(64, 64, 8, grey);
    ASSERT_FALSE(wide.empty() || wideJp2.empty() || square.empty() || eight.empty());
    // The codec set up some kilobytes for each declared tile and component before reading a pixel: 49,153 one-pixel
    // tiles in a picture of 49,153 pixels cost a quarter of a gigabyte. Refused, the codec never sees them.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int result;
    } cases[] = {
        {"one tile", wide, kJ2KOk},
        {"49,153 tiles", DeclareTiles(wide, 1, 1), kJ2KErrorTooLarge},
        {"49,153 tiles in a JP2 file", DeclareTiles(wideJp2, 1, 1), kJ2KErrorTooLarge},
        {"4,096 tiles", DeclareTiles(square, 1, 1), kJ2KOk},
        {"4,160 tiles", DeclareTiles(J2KTest::Encode(65, 64, 1, grey), 1, 1), kJ2KErrorTooLarge},
        {"2,048 tiles of 8 components", DeclareTiles(eight, 2, 1), kJ2KOk},
        {"4,096 tiles of 8 components", DeclareTiles(eight, 1, 1), kJ2KErrorTooLarge},
    };
    // The expected results bracket the limit: 4,096 one-pixel tiles pass and 4,160 are refused,
    // while 2,048 eight-component tiles pass and 4,096 are refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reader reader{&c.bytes};
        void* handle = openCustom(&reader, &kCallbacks);
        ASSERT_NE(handle, nullptr);
        int width = 0;
        // Height and components are passed as null, which GetInfo is expected to accept.
        EXPECT_EQ(getInfo(handle, &width, nullptr, nullptr), c.result);
        // Sized for the widest picture at four bytes a pixel, so any case fits if its decode went
        // ahead.
        std::vector<unsigned char> pixels(49153 * 4);
        unsigned char* buffer = pixels.data();
        int size = int(pixels.size());
        int pitch = 49153 * 4;
        if (c.result != kJ2KOk) {
            // A refusal found while reading the header is returned again by Decode, so the tiles
            // are not set up there either.
            EXPECT_EQ(decode(handle, &buffer, &size, "bpp=4", &pitch), c.result) << "nor when asked to decode";
        }
        close(handle);
    }

    // A picture really made of 4,096 tiles decodes whole.
    const std::vector<uint8_t> tiled = J2KTest::Encode(64, 64, 1, grey, OPJ_CODEC_J2K, OPJ_CLRSPC_UNSPECIFIED, 1);
    ASSERT_FALSE(tiled.empty());
    Reader reader{&tiled};
    void* handle = openCustom(&reader, &kCallbacks);
    ASSERT_NE(handle, nullptr);
    std::vector<unsigned char> pixels(64 * 64 * 3);
    unsigned char* buffer = pixels.data();
    int size = int(pixels.size());
    int pitch = 64 * 3;
    ASSERT_EQ(decode(handle, &buffer, &size, "bpp=3", &pitch), kJ2KOk);
    // Each index is converted to x = at % 64 and y = at / 64. For 64 * 31 + 17, that is x 17 and y
    // 31, and grey gives 51 + 155 = 206.
    for (const int at : {0, 63, 64 * 31 + 17, 64 * 64 - 1}) {
        EXPECT_EQ(pixels[size_t(at) * 3], grey(at % 64, at / 64, 0)) << at;
    }
    close(handle);
}

TEST(J2KCodec, ReportsErrors)
{
    auto openCustom = Symbol<J2KOpenCustomFn>("_J2K_OpenCustom@8");
    auto openFile = Symbol<J2KOpenFileFn>("_J2K_OpenFile@4");
    auto getInfo = Symbol<J2KGetInfoFn>("_J2K_GetInfo@16");
    auto decode = Symbol<J2KDecodeFn>("_J2K_Decode@20");
    auto close = Symbol<J2KCloseFn>("_J2K_Close@4");
    auto lastError = Symbol<J2KGetLastErrorFn>("_J2K_getLastError@0");
    auto errorText = Symbol<J2KGetErrorStrFn>("_J2K_getErrorStr@4");

    const std::vector<uint8_t> notJ2K = {'n', 'o', 'p', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Reader reader{&notJ2K};
    EXPECT_EQ(openCustom(&reader, &kCallbacks), nullptr);
    EXPECT_EQ(lastError(), kJ2KErrorFormat);
    EXPECT_STRNE(errorText(lastError()), "");
    EXPECT_EQ(openFile("/no/such/file.j2k"), nullptr);
    EXPECT_EQ(lastError(), kJ2KErrorFile);

    // The signature of a code stream with nothing valid after it: opens, but has no readable header.
    std::vector<uint8_t> file = J2KTest::Encode(4, 4, 3, [](int, int, int) { return uint8_t(9); });
    // Six bytes keep the opening signature, so OpenCustom accepts the stream, but the header
    // cannot be read and GetInfo returns a nonzero code.
    std::vector<uint8_t> cut(file.begin(), file.begin() + 6);
    Reader cutReader{&cut};
    void* broken = openCustom(&cutReader, &kCallbacks);
    ASSERT_NE(broken, nullptr);
    int width = 0;
    EXPECT_NE(getInfo(broken, &width, nullptr, nullptr), 0);
    close(broken);

    Reader good{&file};
    void* handle = openCustom(&good, &kCallbacks);
    ASSERT_NE(handle, nullptr);
    std::vector<unsigned char> pixels(64);
    unsigned char* buffer = pixels.data();
    // A 4 by 4 picture at four bytes a pixel with a pitch of 16 needs 64 bytes, so 63 is refused
    // before decoding.
    int size = 63; // one byte short
    int pitch = 16;
    EXPECT_EQ(decode(handle, &buffer, &size, "bpp=4,rl=0", &pitch), kJ2KErrorArgument);
    size = 64;
    // bpp=7 is refused, and so is an option string that gives other keys and no bpp.
    EXPECT_EQ(decode(handle, &buffer, &size, "bpp=7", &pitch), kJ2KErrorArgument);
    EXPECT_EQ(decode(handle, &buffer, &size, "colour=1", &pitch), kJ2KErrorArgument);
    EXPECT_EQ(decode(handle, &buffer, &size, "bpp=4,rl=0", &pitch), kJ2KOk);
    close(handle);
}

} // namespace
