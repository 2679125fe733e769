/*
 * Tests the picture readers and writers of ImageLib: TGA, PNG, JPEG and JPEG 2000 decoding and
 * encoding, the choice of reader in GetImage and its merging of a separate alpha picture, reading
 * through the pack layer, and the shared pixel budget counted by PixelCharge. Helpers build inputs
 * in memory: Tga and AssemblePng lay out headers and chunks byte by byte, PngVariant drives the
 * libpng writer for a chosen colour type, depth and interlacing, and Pixels flattens a decoded
 * image for comparison. The PNG tests hold the decoder to DecodePNGWithLibpng as reference.
 * Several tests change library-wide settings, such as gAlphaComposeColor, gAutoLoadAlpha,
 * gIgnoreJPEG2000Alpha, the loaded JPEG 2000 codec and the refused-picture list, and set them back
 * afterwards.
 */
#include "graphics/ImageLib.h"

#include "graphics/JpegCodec.h"
#include "graphics/PakInterface.h"
#include "graphics/PngCodec.h"
#include "graphics/TgaDecoder.h"
#include "platform/log/Log.h"
#include "tests/TestHelpers.h"
#include "tests/platform/j2kcodec/J2KTestEncoder.h"
#include "tools/pak/PakWriter.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <csetjmp>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ImageLib::Image;
using TestHelpers::QuietLog;
using TestHelpers::ScratchFolder;

// Pixels are 32-bit words with alpha in the top byte, row by row; the count is taken in size_t so
// width times height does not overflow int.
std::vector<uint32_t> Pixels(const Image& image)
{
    return std::vector<uint32_t>(image.GetBits(), image.GetBits() + size_t(image.GetWidth()) * image.GetHeight());
}

// Fills in row-major order, index y * width + x, the layout Pixels reads back.
std::unique_ptr<Image> MakeImage(int width, int height, const std::function<uint32_t(int, int)>& pixel)
{
    auto image = std::make_unique<Image>(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image->GetBits()[y * width + x] = pixel(x, y);
        }
    }
    return image;
}

// Builds an 18-byte TGA header followed by four bytes per pixel; the declared depth does not size
// the pixel area, so headers can disagree with their data.
std::vector<uint8_t> Tga(int width, int height, uint8_t depth, uint8_t descriptor, const std::vector<uint32_t>& pixels)
{
    std::vector<uint8_t> out(18, 0);
    // Image type 2 is uncompressed true colour in the TGA format.
    out[2] = 2;
    // Width and height are little-endian 16-bit fields, so 0xFFFF is the largest either can state.
    out[12] = uint8_t(width);
    out[13] = uint8_t(width >> 8);
    out[14] = uint8_t(height);
    out[15] = uint8_t(height >> 8);
    out[16] = depth;
    // Descriptor 0x28 sets bit 5 for a top-left origin and declares 8 alpha bits; 0x08 clears the
    // top-left bit.
    out[17] = descriptor;
    for (uint32_t p : pixels) {
        for (int i = 0; i < 4; ++i) {
            // Lowest byte first turns 0xAARRGGBB into B, G, R, A, the TGA byte order for 32-bit
            // pixels.
            out.push_back(uint8_t(p >> (8 * i)));
        }
    }
    return out;
}

std::vector<uint8_t> Png(const Image& image)
{
    std::vector<uint8_t> out;
    // A failed encode is reported here, but the helper still returns, handing the caller an empty
    // buffer.
    EXPECT_TRUE(ImageLib::EncodePNG(image, out));
    return out;
}

// A PNG in a layout of libpng's choosing: colour type, bit depth and interlacing, from 8-bit RGBA pixels.
std::vector<uint8_t> PngVariant(const Image& image, int colourType, int bitDepth, bool interlaced,
                                int filters = PNG_ALL_FILTERS, size_t idatBytes = 8192)
{
    struct Context {
        std::vector<uint8_t> out;
        std::vector<std::vector<uint8_t>> rows;
        std::vector<png_bytep> pointers;
    } c;
    // libpng reports errors by longjmp back to this setjmp, where the write struct is freed and an
    // empty file returned.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng failed";
        return {};
    }
    // Appends each block libpng writes to c.out, reached through the I/O pointer.
    png_set_write_fn(
        png, &c.out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            out->insert(out->end(), data, data + n);
        },
        nullptr);
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), bitDepth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
    // A small compression buffer makes libpng flush many short IDAT chunks; a size of 64 is passed
    // for that below.
    png_set_compression_buffer_size(png, idatBytes);
    std::map<uint32_t, int> paletteIndex;
    // Each distinct ARGB value gets a palette index in first-seen order, and tRNS carries its
    // alpha.
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> palette;
        std::vector<png_byte> alpha;
        for (uint32_t p : Pixels(image)) {
            if (paletteIndex.emplace(p, int(palette.size())).second) {
                palette.push_back(png_color{png_byte(p >> 16), png_byte(p >> 8), png_byte(p)});
                alpha.push_back(png_byte(p >> 24));
            }
        }
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
        png_set_tRNS(png, info, alpha.data(), int(alpha.size()), nullptr);
    }
    png_write_info(png, info);
    const int channels = colourType == PNG_COLOR_TYPE_RGB_ALPHA    ? 4
                         : colourType == PNG_COLOR_TYPE_RGB        ? 3
                         : colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                   : 1;
    for (int y = 0; y < h; ++y) {
        std::vector<uint8_t> row;
        int bits = 0;
        for (int x = 0; x < w; ++x) {
            const uint32_t p = image.GetBits()[y * w + x];
            // Samples are taken from the ARGB word in R, G, B, A order.
            const uint8_t rgba[4] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)};
            std::vector<uint8_t> samples;
            if (colourType == PNG_COLOR_TYPE_PALETTE) {
                samples = {uint8_t(paletteIndex[p])};
            } else if (channels >= 3) {
                samples.assign(rgba, rgba + channels);
            } else {
                // Grey samples take the red byte, so grey inputs need equal channels to
                // round-trip.
                samples = {rgba[0]};
                if (channels == 2) {
                    samples.push_back(rgba[3]);
                }
            }
            for (uint8_t s : samples) {
                if (bitDepth == 16) {
                    // PNG stores 16-bit samples high byte first, so the real 8-bit sample goes
                    // there.
                    row.push_back(s);
                    row.push_back(0x5A); // low byte: dropped when stripped to 8 bits
                } else if (bitDepth == 8) {
                    row.push_back(s);
                } else {
                    // Samples under 8 bits are packed from the high bit down and bits counts those
                    // used in the row; with depth 4 the first sample lands in the high nibble
                    // (shift 4) and the second in the low one (shift 0).
                    if (bits % 8 == 0) {
                        row.push_back(0);
                    }
                    row.back() |= uint8_t((s >> (8 - bitDepth)) << (8 - bitDepth - bits % 8));
                    bits += bitDepth;
                }
            }
        }
        c.rows.push_back(row);
    }
    // Row pointers are collected only once every row is stored.
    for (auto& row : c.rows) {
        c.pointers.push_back(row.data());
    }
    png_write_image(png, c.pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return c.out;
}

// A PNG put together chunk by chunk, for the layouts no writer makes.
struct PngChunk {
    std::string type;
    std::vector<uint8_t> body;
    bool badCrc = false;
};

// PNG lengths and CRCs are big-endian.
void PutBigEndian(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(uint8_t(value >> shift));
    }
}

// After the fixed PNG signature each chunk is its length, type, body and a CRC-32 over type and
// body; badCrc stores the complement so the checksum fails.
std::vector<uint8_t> AssemblePng(const std::vector<PngChunk>& chunks)
{
    std::vector<uint8_t> out = {137, 'P', 'N', 'G', 13, 10, 26, 10};
    for (const PngChunk& chunk : chunks) {
        PutBigEndian(out, uint32_t(chunk.body.size()));
        const size_t start = out.size();
        out.insert(out.end(), chunk.type.begin(), chunk.type.end());
        out.insert(out.end(), chunk.body.begin(), chunk.body.end());
        const uint32_t crc = uint32_t(crc32(0, out.data() + start, uInt(out.size() - start)));
        PutBigEndian(out, chunk.badCrc ? ~crc : crc);
    }
    return out;
}

PngChunk Ihdr(uint32_t width, uint32_t height)
{
    PngChunk chunk{"IHDR", {}};
    PutBigEndian(chunk.body, width);
    PutBigEndian(chunk.body, height);
    // Bit depth 8, colour type RGBA, compression 0, filter method 0, no interlace.
    chunk.body.insert(chunk.body.end(), {8, PNG_COLOR_TYPE_RGB_ALPHA, 0, 0, PNG_INTERLACE_NONE});
    return chunk;
}

// zlib at level 9; compressBound gives room for the worst case, and the buffer is cut down to the
// bytes written.
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& raw)
{
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> out(size);
    EXPECT_EQ(compress2(out.data(), &size, raw.data(), uLong(raw.size()), 9), Z_OK);
    out.resize(size);
    return out;
}

TEST(ImageLib, TgaReadsOnlyUncompressedTopLeft32Bit)
{
    QuietLog quiet;
    const std::vector<uint32_t> pixels = {0x80112233, 0xFF445566, 0x00778899, 0x12345678, 0, 0xFFFFFFFF};
    // A 32-bit depth with descriptor 0x28 is the layout expected to be read, and the pixels come
    // back exactly as written.
    const auto image = ImageLib::DecodeTGA(Tga(3, 2, 32, 0x28, pixels));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 3);
    EXPECT_EQ(image->GetHeight(), 2);
    EXPECT_EQ(Pixels(*image), pixels);

    // Dropping the last byte leaves the pixel area one byte short.
    std::vector<uint8_t> shortPixels = Tga(3, 2, 32, 0x28, pixels);
    shortPixels.pop_back();
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    };
    // Each case differs from the accepted file in one respect: depth, origin, length or
    // dimensions, zero or 65535 x 65535 with six pixels of data.
    const Case refused[] = {
        {"24-bit", Tga(3, 2, 24, 0x28, pixels)},
        {"bottom-left origin", Tga(3, 2, 32, 0x08, pixels)},
        {"short pixel area", shortPixels},
        {"short header", std::vector<uint8_t>(17, 0)},
        {"empty", {}},
        {"zero width", Tga(0, 2, 32, 0x28, {})},
        {"huge", Tga(0xFFFF, 0xFFFF, 32, 0x28, pixels)},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImageLib::DecodeTGA(c.file), nullptr);
    }
}

TEST(ImageLib, PngLayoutsBecomeArgb)
{
    // Alpha steps of 0x40 keep colours distinct in the palette and show that alpha survives.
    const auto source = MakeImage(9, 7, [](int x, int y) {
        const uint32_t alpha = uint32_t((x + y) % 4) * 0x40 + 0x3F;
        return alpha << 24 | uint32_t(x * 20) << 16 | uint32_t(y * 30) << 8 | uint32_t(x * y);
    });
    const auto opaque = [&source] {
        // The same colours forced opaque, for the RGB layout, which has no alpha.
        auto copy = MakeImage(9, 7, [&](int x, int y) { return source->GetBits()[y * 9 + x] | 0xFF000000u; });
        return copy;
    }();
    const auto grey = MakeImage(9, 7, [&](int x, int y) {
        // Grey from the red byte, as PngVariant writes grey samples, with alpha kept for the
        // grey-alpha case.
        const uint32_t g = (source->GetBits()[y * 9 + x] >> 16) & 0xFF;
        return (source->GetBits()[y * 9 + x] & 0xFF000000u) | g << 16 | g << 8 | g;
    });
    const auto greyOpaque = MakeImage(9, 7, [&](int x, int y) { return grey->GetBits()[y * 9 + x] | 0xFF000000u; });
    const auto fourBitGrey = MakeImage(9, 7, [](int x, int y) {
        // Multiples of 0x11 survive 4-bit storage: the top nibble N widens back to 0xNN, so the
        // decoded image equals the input.
        const uint32_t g = uint32_t((x + y) % 16) * 0x11;
        return 0xFF000000u | g << 16 | g << 8 | g;
    });

    struct Case {
        const char* name;
        const Image& input;
        int colourType;
        int bitDepth;
        bool interlaced;
    };
    // In the 16-bit cases the 0x5A low bytes must be dropped for the decoded pixels to equal the
    // 8-bit input.
    const Case cases[] = {
        {"rgba 8", *source, PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
        {"rgba 16", *source, PNG_COLOR_TYPE_RGB_ALPHA, 16, false},
        {"rgba interlaced", *source, PNG_COLOR_TYPE_RGB_ALPHA, 8, true},
        {"rgba 16 interlaced", *source, PNG_COLOR_TYPE_RGB_ALPHA, 16, true},
        {"rgb", *opaque, PNG_COLOR_TYPE_RGB, 8, false},
        {"palette with tRNS", *source, PNG_COLOR_TYPE_PALETTE, 8, true},
        {"grey", *greyOpaque, PNG_COLOR_TYPE_GRAY, 8, false},
        {"grey 4-bit", *fourBitGrey, PNG_COLOR_TYPE_GRAY, 4, false},
        {"grey alpha 16", *grey, PNG_COLOR_TYPE_GRAY_ALPHA, 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = PngVariant(c.input, c.colourType, c.bitDepth, c.interlaced);
        const auto image = ImageLib::DecodePNG(file);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetWidth(), 9);
        EXPECT_EQ(image->GetHeight(), 7);
        EXPECT_EQ(Pixels(*image), Pixels(c.input));
    }
}

// Plain files are read without libpng: whatever the layout of a file, the picture, or the refusal, is libpng's.
TEST(ImageLib, PngReadsAsLibpngDoes)
{
    QuietLog quiet;
    // Flat patches beside noise, so that every filter meets equal and unequal neighbours.
    const auto source = MakeImage(37, 23, [](int x, int y) {
        uint32_t noise = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
        noise = (noise ^ (noise >> 13)) * 1274126177u;
        return (x / 5 + y / 3) % 2 == 0 ? 0xC0336699u : noise ^ (noise >> 16);
    });
    // Picture and Refusal also pin what libpng does with the file; AsLibpng only requires
    // agreement with it.
    enum class Expect { Picture, Refusal, AsLibpng };
    struct Case {
        std::string name;
        std::vector<uint8_t> file;
        Expect expect;
    };
    std::vector<Case> cases;
    const std::pair<const char*, int> filters[] = {{"none", PNG_FILTER_NONE},   {"sub", PNG_FILTER_SUB},
                                                   {"up", PNG_FILTER_UP},       {"average", PNG_FILTER_AVG},
                                                   {"paeth", PNG_FILTER_PAETH}, {"any", PNG_ALL_FILTERS}};
    for (const auto& [name, filter] : filters) {
        cases.push_back({std::string("filter ") + name, PngVariant(*source, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, filter),
                         Expect::Picture});
    }
    // A compression buffer of 64 spreads the same data across many IDAT chunks.
    cases.push_back({"many IDAT chunks", PngVariant(*source, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, PNG_ALL_FILTERS, 64),
                     Expect::Picture});

    // Four rows of 100 pixels alike, unfiltered: the stream repeats the row 401 bytes back.
    constexpr uint32_t kWidth = 100;
    constexpr uint32_t kHeight = 4;
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < kHeight; ++y) {
        // Filter byte 0 starts each row, followed by 100 RGBA pixels, 401 bytes per row.
        raw.push_back(0);
        for (uint32_t x = 0; x < kWidth * 4; ++x) {
            raw.push_back(uint8_t(x * 37 + (x >> 3)));
        }
    }
    const std::vector<uint8_t> stream = Deflate(raw);
    const PngChunk header = Ihdr(kWidth, kHeight);
    const PngChunk end{"IEND", {}};
    const PngChunk idat{"IDAT", stream};
    const PngChunk sbit{"sBIT", {8, 8, 8, 8}};
    const auto piece = [&](size_t from, size_t to) {
        return PngChunk{"IDAT", std::vector<uint8_t>(stream.begin() + long(from), stream.begin() + long(to))};
    };
    // Split points for cutting the stream across three IDAT chunks.
    const size_t third = stream.size() / 3;
    std::vector<uint8_t> badFilter = raw;
    // Byte 802 is the filter byte of the third row; 5 lies past the PNG filter types 0 to 4.
    badFilter[401 * 2] = 5;
    // One row fewer and one row more than the four the header declares.
    std::vector<uint8_t> shortRaw(raw.begin(), raw.end() - 401);
    std::vector<uint8_t> longRaw = raw;
    longRaw.insert(longRaw.end(), raw.begin(), raw.begin() + 401);
    std::vector<uint8_t> trailing = stream;
    trailing.insert(trailing.end(), {1, 2, 3});
    // The header names a window of 256 bytes, which the stream's repeats reach past.
    std::vector<uint8_t> smallWindow = stream;
    // CMF 0x08 keeps deflate (method 8) and sets the window to 2^8 = 256 bytes, less than the
    // 401-byte repeats.
    smallWindow[0] = 0x08;
    // FLG keeps its top three bits and takes check bits that make CMF * 256 + FLG a multiple of
    // 31; with 0xC0 kept, 2048 + 192 = 2240 leaves 8, so 23 is added, giving 0xD7.
    smallWindow[1] =
        uint8_t((smallWindow[1] & 0xE0) + (31 - ((smallWindow[0] * 256 + (smallWindow[1] & 0xE0)) % 31)) % 31);
    std::vector<uint8_t> afterEnd = AssemblePng({header, idat, end});
    // A chunk after IEND that declares 9 bytes but ends after its type.
    afterEnd.insert(afterEnd.end(), {0, 0, 0, 9, 'j', 'u', 'n', 'k'});
    // CrIt is critical by its uppercase first letter, a PLTE in an RGBA file is only a suggested
    // palette, and a width of 1000001 is one past the default libpng width limit of 1000000.
    const std::vector<Case> crafted = {
        {"one IDAT", AssemblePng({header, idat, end}), Expect::Picture},
        {"split IDAT, ancillary chunk first",
         AssemblePng({header, sbit, piece(0, third), piece(third, 2 * third), piece(2 * third, stream.size()), end}),
         Expect::Picture},
        {"bytes after IEND", afterEnd, Expect::Picture},
        {"filter 5", AssemblePng({header, {"IDAT", Deflate(badFilter)}, end}), Expect::Refusal},
        {"a row missing", AssemblePng({header, {"IDAT", Deflate(shortRaw)}, end}), Expect::Refusal},
        {"a row too many", AssemblePng({header, {"IDAT", Deflate(longRaw)}, end}), Expect::AsLibpng},
        {"bytes after the stream", AssemblePng({header, {"IDAT", trailing}, end}), Expect::AsLibpng},
        {"IDAT checksum", AssemblePng({header, {"IDAT", stream, true}, end}), Expect::Refusal},
        {"IHDR checksum", AssemblePng({{"IHDR", header.body, true}, idat, end}), Expect::Refusal},
        {"unknown critical chunk", AssemblePng({header, {"CrIt", {1, 2}}, idat, end}), Expect::Refusal},
        {"no IEND", AssemblePng({header, idat}), Expect::Refusal},
        {"no IDAT", AssemblePng({header, end}), Expect::Refusal},
        {"window smaller than the stream's reach", AssemblePng({header, {"IDAT", smallWindow}, end}), Expect::Refusal},
        {"ancillary chunk between IDATs",
         AssemblePng({header, piece(0, third), sbit, piece(third, stream.size()), end}), Expect::AsLibpng},
        {"suggested palette", AssemblePng({header, {"PLTE", {1, 2, 3}}, idat, end}), Expect::AsLibpng},
        {"too wide for libpng", AssemblePng({Ihdr(1000001, 1), idat, end}), Expect::Refusal},
    };
    cases.insert(cases.end(), crafted.begin(), crafted.end());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reference = ImageLib::DecodePNGWithLibpng(c.file);
        const auto image = ImageLib::DecodePNG(c.file);
        if (c.expect != Expect::AsLibpng) {
            EXPECT_EQ(reference != nullptr, c.expect == Expect::Picture);
        }
        // In every case the decoder must accept exactly when libpng does and then match it pixel
        // for pixel.
        ASSERT_EQ(image != nullptr, reference != nullptr);
        if (image != nullptr) {
            ASSERT_EQ(image->GetWidth(), reference->GetWidth());
            ASSERT_EQ(image->GetHeight(), reference->GetHeight());
            EXPECT_EQ(Pixels(*image), Pixels(*reference));
        }
    }
}

TEST(ImageLib, DamagedPngIsRefused)
{
    QuietLog quiet;
    const auto source = MakeImage(4, 4, [](int x, int y) { return 0xFF000000u | uint32_t(x * 16 + y); });
    const std::vector<uint8_t> good = Png(*source);
    // Half the file: the data stops mid-stream.
    std::vector<uint8_t> cut(good.begin(), good.begin() + long(good.size() / 2));
    std::vector<uint8_t> flipped = good;
    flipped[good.size() / 2] ^= 0x10; // breaks a checksum
    // Refused at the signature.
    std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'p', 'n', 'g'};
    for (const std::vector<uint8_t>* bad : {&cut, &flipped, &text}) {
        EXPECT_EQ(ImageLib::DecodePNG(*bad), nullptr);
    }
}

TEST(ImageLib, PicturesPastTheirSharedBudgetAreRefusedFromTheHeaderOnce)
{
    ScratchFolder folder("image");
    folder.Write("big.png", Png(Image(4096, 4096))); // zeros: some kilobytes for sixty-four megabytes of pixels
    folder.Write("small.png", Png(Image(100, 100)));
    ImageLib::ForgetRefusedPictures();
    const std::string big = (folder.Path() / "big.png").string();
    // Other pictures may already be charged; before lets the expectations stand apart from them.
    const uint64_t before = ImageLib::PixelCharge::Charged();
    // Stands for the pictures already held: room left for less than the big one.
    ImageLib::PixelCharge held;
    // Worked numbers: before + held is the budget - 4096 * 4096 + 1, leaving 16777215 pixels of
    // room, one short of the big picture's 16777216.
    ASSERT_TRUE(ImageLib::PixelCharge::Take(ImageLib::kPictureBudgetPixels - before - 4096 * 4096 + 1, held));
    {
        TestHelpers::LogCapture log;
        const uint64_t allocations = Image::PixelAllocations();
        // The size in the header alone decides; an unchanged PixelAllocations count shows no pixel
        // buffer was made.
        EXPECT_EQ(ImageLib::GetImage(big, false), nullptr);
        EXPECT_EQ(Image::PixelAllocations(), allocations) << "refused from its header: no pixel decoded";
        EXPECT_EQ(log.Count("big.png: 4096 x 4096 pixels would pass the 33554432 all pictures may hold together; "
                            "refused"),
                  1);
        // A second request is refused again, but the log line is not repeated.
        EXPECT_EQ(ImageLib::GetImage(big, false), nullptr);
        EXPECT_EQ(log.Count("big.png: 4096 x 4096"), 1) << "a refused picture is told once";
        const std::unique_ptr<Image> small = ImageLib::GetImage((folder.Path() / "small.png").string(), false);
        ASSERT_NE(small, nullptr) << "what fits is read";
        // The small picture's 10000 pixels are charged on top of before and held while it is
        // alive.
        EXPECT_EQ(ImageLib::PixelCharge::Charged(), ImageLib::kPictureBudgetPixels - 4096 * 4096 + 1 + 100 * 100);
    }
    // Replacing held with an empty charge returns its pixels; the small picture's share went back
    // when it left scope.
    held = ImageLib::PixelCharge();
    EXPECT_EQ(ImageLib::PixelCharge::Charged(), before) << "pictures that go give their share back";
    EXPECT_EQ(ImageLib::GetImage(big, false), nullptr) << "refused until the refusals are forgotten";
    ImageLib::ForgetRefusedPictures();
    std::unique_ptr<Image> read = ImageLib::GetImage(big, false);
    ASSERT_NE(read, nullptr);
    // Moving mCharge out of the image keeps the pixels charged after the image is freed: the
    // charge, not the image, holds the share.
    ImageLib::PixelCharge moved = std::move(read->mCharge);
    read.reset();
    EXPECT_EQ(ImageLib::PixelCharge::Charged(), before + 4096 * 4096) << "the share goes with the pixels' owner";
}

TEST(ImageLib, JpegRoundTripAndDamage)
{
    QuietLog quiet;
    // Alpha 0x80 is set so the test can see that it is not kept.
    const auto source = MakeImage(
        64, 64, [](int x, int y) { return 0x80000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 0x40; });
    std::vector<uint8_t> file;
    ASSERT_TRUE(ImageLib::EncodeJPEG(*source, 80, file));
    const auto image = ImageLib::DecodeJPEG(file);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->GetWidth(), 64);
    ASSERT_EQ(image->GetHeight(), 64);
    for (int i = 0; i < 64 * 64; ++i) {
        const uint32_t got = image->GetBits()[i];
        const uint32_t want = source->GetBits()[i];
        EXPECT_EQ(got >> 24, 0xFFu); // alpha is not stored
        for (int shift : {0, 8, 16}) {
            // Each colour channel may drift by up to 12 at quality 80.
            EXPECT_NEAR(int(got >> shift & 0xFF), int(want >> shift & 0xFF), 12) << i;
        }
    }

    // A premature end keeps the picture; garbage and an empty input do not.
    std::vector<uint8_t> cut(file.begin(), file.end() - 100);
    // Cutting 100 bytes ends the data early, yet the top-left pixel still matches the full decode.
    const auto partial = ImageLib::DecodeJPEG(cut);
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(partial->GetBits()[0], image->GetBits()[0]);
    EXPECT_EQ(ImageLib::DecodeJPEG(std::vector<uint8_t>{}), nullptr);
    EXPECT_EQ(ImageLib::DecodeJPEG(std::vector<uint8_t>(100, 0x42)), nullptr);
    std::vector<uint8_t> headerOnly(file.begin(), file.begin() + 20);
    // Twenty bytes of header with no image data are refused.
    EXPECT_EQ(ImageLib::DecodeJPEG(headerOnly), nullptr);

    Image empty;
    // An image with no pixels cannot be encoded.
    EXPECT_FALSE(ImageLib::EncodeJPEG(empty, 80, file));

    // A one-component file comes out grey and opaque.
    const auto grey = ImageLib::GetJPEGImage(std::string(ILVANE_TEST_DATA) + "/fuzz/jpeg/grey.jpg");
    ASSERT_NE(grey, nullptr);
    for (uint32_t p : Pixels(*grey)) {
        EXPECT_EQ(p >> 24, 0xFFu);
        EXPECT_EQ(p >> 16 & 0xFF, p & 0xFF);
        EXPECT_EQ(p >> 8 & 0xFF, p & 0xFF);
    }
}

TEST(ImageLib, WritersReplaceFilesThatReadBack)
{
    QuietLog quiet;
    ScratchFolder folder("image");
    // Alpha x * 50 varies along the row, so the PNG round trip checks that alpha is stored
    // exactly.
    const auto source = MakeImage(5, 3, [](int x, int y) { return uint32_t(x * 50) << 24 | uint32_t(y) << 8 | 7; });
    const std::string png = folder.Name("shots/a.png");
    ASSERT_TRUE(ImageLib::WritePNGImage(png, *source));
    const auto back = ImageLib::GetPNGImage(png);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Pixels(*back), Pixels(*source));

    const std::string jpeg = folder.Name("thumb.jpg");
    ASSERT_TRUE(ImageLib::WriteJPEGImage(jpeg, *source));
    const auto jpegBack = ImageLib::GetJPEGImage(jpeg);
    ASSERT_NE(jpegBack, nullptr);
    EXPECT_EQ(jpegBack->GetWidth(), 5);

    Image pair(2, 1);
    pair.GetBits()[0] = 0xFF0000FF;
    pair.GetBits()[1] = 0xFF00FF00;
    EXPECT_TRUE(ImageLib::WritePNGImage(folder.Name("pair.png"), pair));

    Image empty;
    EXPECT_FALSE(ImageLib::WritePNGImage(folder.Name("empty.png"), empty));
    // A failed write leaves no file behind.
    EXPECT_FALSE(fs::exists(folder.Name("empty.png")));
    fs::create_directories(folder.Name("taken.png"));
    // A directory already at the path blocks the write.
    EXPECT_FALSE(ImageLib::WritePNGImage(folder.Name("taken.png"), *source));
}

TEST(ImageLib, GetImageChoosesReadersAndMergesAlphaImages)
{
    QuietLog quiet;
    ScratchFolder folder("image");
    const auto colour =
        MakeImage(2, 2, [](int x, int y) { return 0xFF000000u | uint32_t(x + 1) << 16 | uint32_t(y + 1); });
    // The alpha image's blue byte becomes the merged alpha: at (0, 0) colour 0xFF010001 and alpha
    // source 0xFF000003 merge to 0x03010001.
    const auto alpha = MakeImage(2, 2, [](int x, int y) { return 0xFF000000u | uint32_t(x * 16 + y * 64 + 3); });
    const auto small = MakeImage(1, 1, [](int, int) { return 0xFF000099u; });

    folder.Write("pic.png", Png(*colour));
    folder.Write("_pic.png", Png(*alpha));
    folder.Write("dir/pic.tga", Tga(2, 2, 32, 0x28, Pixels(*colour)));
    folder.Write("dir/_pic.tga", Tga(2, 2, 32, 0x28, Pixels(*alpha)));
    folder.Write("odd.gif", Png(*colour)); // a PNG under a GIF name is no GIF
    folder.Write("other.png", Png(*colour));
    folder.Write("_other.png", Png(*small)); // a size that does not match: dropped
    folder.Write("only.bmp", Png(*colour));

    auto expectMerged = [&](const Image& image) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(image.GetBits()[i], (colour->GetBits()[i] & 0xFFFFFF) | (alpha->GetBits()[i] & 0xFF) << 24);
        }
    };
    // No extension: TGA and JPEG are tried, the PNG is found; "_pic" supplies the alpha.
    auto image = ImageLib::GetImage(folder.Name("pic"));
    ASSERT_NE(image, nullptr);
    expectMerged(*image);
    // The extension picks the reader whatever its case; the alpha image keeps the extension as given.
    image = ImageLib::GetImage(folder.Name("dir/pic.TGA"));
    ASSERT_NE(image, nullptr);
    expectMerged(*image);
    // false turns alpha loading off, so the colour image comes back alone.
    image = ImageLib::GetImage(folder.Name("pic.png"), false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(*image), Pixels(*colour));

    // _other.png is 1 x 1 against a 2 x 2 picture, so the colour comes back unmerged.
    image = ImageLib::GetImage(folder.Name("other.png"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(*image), Pixels(*colour));

    // Names decide the reader: PNG bytes under .gif or .bmp are refused, and missing has no file
    // under any extension.
    EXPECT_EQ(ImageLib::GetImage(folder.Name("odd.gif")), nullptr);
    EXPECT_EQ(ImageLib::GetImage(folder.Name("only.bmp")), nullptr);
    EXPECT_EQ(ImageLib::GetImage(folder.Name("missing")), nullptr);
}

TEST(ImageLib, AlphaImageAloneIsRecoloured)
{
    QuietLog quiet;
    ScratchFolder folder("image");
    // A GIF of two pixels, indices 0 and 1, palette black and (0, 0, 0x80).
    const std::vector<uint8_t> gif = {'G',  'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0, 0,    0,    0, 0,  0,
                                      0x80, ',', 0,   0,   0,   0,   2, 0, 1, 0, 0,    2, 2, 0x44, 0x0A, 0, ';'};
    folder.Write("_pic.gif", gif);
    // With only _pic.gif present, the colour comes from gAlphaComposeColor and alpha from the
    // GIF's blue byte, 0 and 0x80; the global is set back straight after.
    ImageLib::gAlphaComposeColor = 0x123456;
    const auto image = ImageLib::GetImage(folder.Name("pic.gif"));
    ImageLib::gAlphaComposeColor = 0xFFFFFF;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(*image), (std::vector<uint32_t>{0x00123456, 0x80123456}));

    ImageLib::gAutoLoadAlpha = false;
    // With alpha loading off, nothing stands in for the missing pic.gif.
    EXPECT_EQ(ImageLib::GetImage(folder.Name("pic.gif")), nullptr);
    ImageLib::gAutoLoadAlpha = true;
}

TEST(ImageLib, ReadsThroughThePackLayer)
{
    const auto colour = MakeImage(3, 1, [](int x, int) { return 0xFF000000u | uint32_t(x); });
    std::vector<uint8_t> archive;
    std::string error;
    // Stored with a backslash and in lower case; the lookup below uses a slash, other case and no
    // extension.
    ASSERT_TRUE(PakTool::BuildPak({{"images\\pic.png", Png(*colour), 0}}, archive, error));
    PakInterface pak;
    ASSERT_TRUE(pak.AddPakBytes("data.pak", archive));
    const auto image = ImageLib::GetImage("Images/Pic");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(*image), Pixels(*colour));
}

TEST(ImageLib, Jpeg2000ThroughTheCodec)
{
    QuietLog quiet;
    ScratchFolder folder("image");
    // Component 3 is alpha, fixed at 0x20; colour samples differ by pixel and channel.
    auto sample = [](int x, int y, int c) { return uint8_t(c == 3 ? 0x20 : x * 60 + y * 5 + c); };
    // A JP2 file with four components and a raw codestream with three.
    folder.Write("pic.jp2", J2KTest::Encode(4, 3, 4, sample, OPJ_CODEC_JP2));
    folder.Write("pic.j2k", J2KTest::Encode(4, 3, 3, sample));

    ImageLib::LoadJ2KCodec();
    auto image = ImageLib::GetImage(folder.Name("pic.jp2"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 4);
    EXPECT_EQ(image->GetHeight(), 3);
    // Index 5 is pixel (1, 1) in a 4-wide image; with gIgnoreJPEG2000Alpha on, alpha reads 0xFF.
    EXPECT_EQ(image->GetBits()[5], 0xFF000000u | uint32_t(sample(1, 1, 0)) << 16 | uint32_t(sample(1, 1, 1)) << 8 |
                                       sample(1, 1, 2)); // alpha ignored
    // With the setting off, the stored alpha 0x20 comes through; it is set back straight after.
    ImageLib::gIgnoreJPEG2000Alpha = false;
    image = ImageLib::GetJPEG2000Image(folder.Name("pic.jp2"));
    ImageLib::gIgnoreJPEG2000Alpha = true;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetBits()[0] >> 24, 0x20u);
    EXPECT_NE(ImageLib::GetImage(folder.Name("pic")), nullptr); // found as pic.j2k
    // junk.j2k was never written.
    EXPECT_EQ(ImageLib::GetImage(folder.Name("junk.j2k")), nullptr);

    // Without the codec JPEG-2000 reads as nothing; other formats are unaffected; loading again restores it.
    ImageLib::FreeJ2KCodec();
    // With the codec freed, the same file that read above now yields nothing.
    EXPECT_EQ(ImageLib::GetImage(folder.Name("pic.jp2")), nullptr);
    folder.Write("ok.png", Png(*MakeImage(1, 1, [](int, int) { return 0xFFFFFFFFu; })));
    EXPECT_NE(ImageLib::GetImage(folder.Name("ok.png")), nullptr);
    ImageLib::LoadJ2KCodec();
    EXPECT_NE(ImageLib::GetImage(folder.Name("pic.jp2")), nullptr);
}

} // namespace
