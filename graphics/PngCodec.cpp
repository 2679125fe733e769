#include "graphics/PngCodec.h"

#include "platform/log/Log.h"

#include <libdeflate.h>
#include <png.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace ImageLib {
namespace {

// libpng reports errors by longjmp. Everything the error path must free lives in these contexts, outside the
// frame that calls setjmp, so no automatic object of that frame changes between setjmp and a longjmp.
struct ReadContext {
    std::span<const uint8_t> data;
    size_t pos = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::unique_ptr<Image> image;
    std::vector<png_bytep> rows;
};

struct WriteContext {
    std::vector<uint8_t>* out = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_bytep> rows;
};

void PngError(png_structp png, png_const_charp message)
{
    Platform::Log(Platform::LogLevel::Warning, "image", "PNG: %s", message);
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp message)
{
    Platform::Log(Platform::LogLevel::Debug, "image", "PNG: %s", message);
}

void PNGReadCallback(png_structp png, png_bytep buffer, png_size_t length)
{
    auto* context = static_cast<ReadContext*>(png_get_io_ptr(png));
    if (context->data.size() - context->pos < length) {
        png_error(png, "Read Error");
    }
    std::memcpy(buffer, context->data.data() + context->pos, length);
    context->pos += length;
}

void PNGWriteCallback(png_structp png, png_bytep buffer, png_size_t length)
{
    auto* context = static_cast<WriteContext*>(png_get_io_ptr(png));
    context->out->insert(context->out->end(), buffer, buffer + length);
}

void PNGFlushCallback(png_structp) {}

// On a little-endian machine B, G, R, A bytes are the pixel 0xAARRGGBB already.
void BytesToPixels(Image& image)
{
    if constexpr (std::endian::native == std::endian::big) {
        const size_t count = size_t(image.mWidth) * size_t(image.mHeight);
        for (size_t i = 0; i < count; ++i) {
            image.mBits[i] = __builtin_bswap32(image.mBits[i]);
        }
    }
}

// The bound both readers keep to: a picture that is not empty and not larger than the readers accept. The plain
// reader leaves a file outside it to libpng, which refuses it here.
bool UsableSize(uint64_t width, uint64_t height)
{
    return width != 0 && height != 0 && width * height <= kMaxPixels;
}

// The plain reader. Files it does not take, for any reason, go to libpng, which then decides; so every check
// below is one that libpng would also pass, and none of them is the last word on a file.
constexpr uint8_t kSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
constexpr size_t kChunkFrame = 12;                // length, type, CRC
constexpr uint32_t kLibpngLargestSide = 1000000;  // libpng refuses wider or taller pictures
constexpr uint32_t kLargestOtherChunk = 1u << 20; // far below libpng's own limit on a chunk it reads
constexpr size_t kRgbaBytes = 4;

enum class Filter : uint8_t { None, Sub, Up, Average, Paeth, Count };

uint32_t BigEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

bool IsChunkName(const uint8_t* type)
{
    for (int i = 0; i < 4; ++i) {
        const uint8_t letter = type[i] | 0x20;
        if (letter < 'a' || letter > 'z') {
            return false;
        }
    }
    return true;
}

bool IsCritical(const uint8_t* type)
{
    return (type[0] & 0x20) == 0;
}

bool IsChunk(const uint8_t* type, const char* name)
{
    return std::memcmp(type, name, 4) == 0;
}

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};

// One per thread: a decompressor may not be shared, and making one costs more than a small picture's inflate.
libdeflate_decompressor* ThreadDecompressor()
{
    thread_local std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(
        libdeflate_alloc_decompressor());
    return decompressor.get();
}

// libpng's bound on one IDAT chunk of a picture whose filtered rows take rawBytes (rows of rowBytes).
uint64_t LibpngIdatLimit(uint64_t rawBytes, uint64_t rowBytes)
{
    const uint64_t rowFactor = std::min<uint64_t>(rowBytes, 32566);
    return rawBytes + 6 + 5 * (rawBytes / rowFactor + 1);
}

uint8_t Paeth(uint8_t left, uint8_t up, uint8_t upLeft)
{
    const int estimate = int(left) + int(up) - int(upLeft);
    const int toLeft = std::abs(estimate - int(left));
    const int toUp = std::abs(estimate - int(up));
    const int toUpLeft = std::abs(estimate - int(upLeft));
    if (toLeft <= toUp && toLeft <= toUpLeft) {
        return left;
    }
    return toUp <= toUpLeft ? up : upLeft;
}

// Where a pixel's R, G, B and A bytes lie in its memory, the pixel being the word 0xAARRGGBB. The filters work on
// each channel alone, so they are undone as well in the pixels' order as in the file's.
constexpr std::array<size_t, kRgbaBytes> kChannelPlace = std::endian::native == std::endian::little
                                                             ? std::array<size_t, kRgbaBytes>{2, 1, 0, 3}
                                                             : std::array<size_t, kRgbaBytes>{1, 2, 3, 0};

// Undoes one row's filter from `in` (the file's filtered R, G, B, A bytes after the filter's own) into the pixels
// `out`; `prior` is the row of pixels above, or null for the first row. `out` may start before `in` in the same
// memory: each pixel, or block of pixels, is read before anything at or after it is written. The plain loop,
// a byte at a time.
void UnfilterBytes(Filter filter, const uint8_t* in, uint8_t* out, const uint8_t* prior, size_t bytes)
{
    constexpr size_t bpp = kRgbaBytes;
    for (size_t i = 0; i < bytes; i += bpp) {
        uint8_t raw[bpp];
        for (size_t channel = 0; channel < bpp; ++channel) {
            raw[kChannelPlace[channel]] = in[i + channel];
        }
        for (size_t k = 0; k < bpp; ++k) {
            const uint8_t left = i >= bpp ? out[i + k - bpp] : 0;
            const uint8_t up = prior != nullptr ? prior[i + k] : 0;
            const uint8_t upLeft = prior != nullptr && i >= bpp ? prior[i + k - bpp] : 0;
            uint8_t predicted = 0;
            switch (filter) {
            case Filter::Sub:
                predicted = left;
                break;
            case Filter::Up:
                predicted = up;
                break;
            case Filter::Average:
                predicted = uint8_t((unsigned(left) + unsigned(up)) >> 1);
                break;
            case Filter::Paeth:
                predicted = Paeth(left, up, upLeft);
                break;
            case Filter::None:
            case Filter::Count:
                break;
            }
            out[i + k] = uint8_t(raw[k] + predicted);
        }
    }
}

#if defined(__SSE2__)
// The same, a pixel's four bytes at a time (sixteen for None and Up), as libpng's own SSE2 filters do it.
__m128i Load4(const uint8_t* bytes)
{
    int32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return _mm_cvtsi32_si128(word);
}

void Store4(uint8_t* bytes, __m128i value)
{
    const int32_t word = _mm_cvtsi128_si32(value);
    std::memcpy(bytes, &word, sizeof word);
}

// R, G, B, A bytes into B, G, R, A: the pixel 0xAARRGGBB on this little-endian machine.
__m128i SwapRedBlue(__m128i bytes)
{
    const __m128i greenAlpha = _mm_set1_epi32(int32_t(0xFF00FF00u));
    const __m128i red = _mm_set1_epi32(0x000000FF);
    const __m128i blue = _mm_set1_epi32(0x00FF0000);
    return _mm_or_si128(_mm_and_si128(bytes, greenAlpha), _mm_or_si128(_mm_slli_epi32(_mm_and_si128(bytes, red), 16),
                                                                       _mm_srli_epi32(_mm_and_si128(bytes, blue), 16)));
}

__m128i Select(__m128i mask, __m128i ifSet, __m128i otherwise)
{
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, otherwise));
}

__m128i Abs16(__m128i value)
{
    return _mm_max_epi16(value, _mm_sub_epi16(_mm_setzero_si128(), value));
}

void Unfilter(Filter filter, const uint8_t* in, uint8_t* out, const uint8_t* prior, size_t bytes)
{
    const __m128i zero = _mm_setzero_si128();
    if (prior == nullptr && filter != Filter::Sub && filter != Filter::None) {
        UnfilterBytes(filter, in, out, prior, bytes); // the first row only
        return;
    }
    switch (filter) {
    case Filter::None:
    case Filter::Up: {
        size_t i = 0;
        for (; i + 16 <= bytes; i += 16) {
            __m128i pixels = SwapRedBlue(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
            if (filter == Filter::Up) {
                pixels = _mm_add_epi8(pixels, _mm_loadu_si128(reinterpret_cast<const __m128i*>(prior + i)));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), pixels);
        }
        for (; i < bytes; i += kRgbaBytes) {
            const __m128i pixel = SwapRedBlue(Load4(in + i));
            Store4(out + i, filter == Filter::Up ? _mm_add_epi8(pixel, Load4(prior + i)) : pixel);
        }
        break;
    }
    case Filter::Sub: {
        __m128i left = zero;
        for (size_t i = 0; i < bytes; i += kRgbaBytes) {
            left = _mm_add_epi8(SwapRedBlue(Load4(in + i)), left);
            Store4(out + i, left);
        }
        break;
    }
    case Filter::Average: {
        __m128i left = zero;
        for (size_t i = 0; i < bytes; i += kRgbaBytes) {
            const __m128i up = Load4(prior + i);
            // The rounded-up average, less the half that rounded it up.
            const __m128i average =
                _mm_sub_epi8(_mm_avg_epu8(left, up), _mm_and_si128(_mm_xor_si128(left, up), _mm_set1_epi8(1)));
            left = _mm_add_epi8(SwapRedBlue(Load4(in + i)), average);
            Store4(out + i, left);
        }
        break;
    }
    case Filter::Paeth: {
        // Widened to 16 bits: the distances need nine.
        __m128i left = zero;
        __m128i upLeft = zero;
        for (size_t i = 0; i < bytes; i += kRgbaBytes) {
            const __m128i up = _mm_unpacklo_epi8(Load4(prior + i), zero);
            const __m128i toLeft = _mm_sub_epi16(up, upLeft); // estimate - left = up - upLeft
            const __m128i toUp = _mm_sub_epi16(left, upLeft); // estimate - up = left - upLeft
            const __m128i nearUpLeft = Abs16(_mm_add_epi16(toLeft, toUp));
            const __m128i nearLeft = Abs16(toLeft);
            const __m128i nearUp = Abs16(toUp);
            const __m128i smallest = _mm_min_epi16(nearUpLeft, _mm_min_epi16(nearLeft, nearUp));
            // Ties go to the left, then up.
            const __m128i predicted = Select(_mm_cmpeq_epi16(smallest, nearLeft), left,
                                             Select(_mm_cmpeq_epi16(smallest, nearUp), up, upLeft));
            const __m128i filtered =
                _mm_shufflelo_epi16(_mm_unpacklo_epi8(Load4(in + i), zero), _MM_SHUFFLE(3, 0, 1, 2));
            left = _mm_and_si128(_mm_add_epi16(filtered, predicted), _mm_set1_epi16(0xFF));
            Store4(out + i, _mm_packus_epi16(left, left));
            upLeft = up;
        }
        break;
    }
    case Filter::Count:
        break;
    }
}
#else
void Unfilter(Filter filter, const uint8_t* in, uint8_t* out, const uint8_t* prior, size_t bytes)
{
    UnfilterBytes(filter, in, out, prior, bytes);
}
#endif

std::unique_ptr<Image> ReadPlainPng(std::span<const uint8_t> data)
{
    if (data.size() < sizeof kSignature || std::memcmp(data.data(), kSignature, sizeof kSignature) != 0) {
        return nullptr;
    }
    size_t pos = sizeof kSignature;
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t rowBytes = 0;
    uint64_t rawBytes = 0;
    std::vector<std::span<const uint8_t>> idat;
    size_t idatBytes = 0;
    bool idatEnded = false;
    for (bool header = true;; header = false) {
        if (data.size() - pos < kChunkFrame) {
            return nullptr;
        }
        const uint32_t length = BigEndian32(&data[pos]);
        if (length > uint32_t(INT32_MAX) || data.size() - pos - kChunkFrame < length) {
            return nullptr;
        }
        const uint8_t* type = &data[pos + 4];
        const uint8_t* body = type + 4;
        if (!IsChunkName(type)) {
            return nullptr;
        }
        if (IsCritical(type) && libdeflate_crc32(0, type, length + 4) != BigEndian32(body + length)) {
            return nullptr;
        }
        pos += kChunkFrame + length;
        if (header) {
            if (!IsChunk(type, "IHDR") || length != 13) {
                return nullptr;
            }
            width = BigEndian32(body);
            height = BigEndian32(body + 4);
            const bool plain = body[8] == 8 && body[9] == PNG_COLOR_TYPE_RGB_ALPHA && body[10] == 0 && body[11] == 0 &&
                               body[12] == PNG_INTERLACE_NONE;
            if (!plain || !UsableSize(width, height) || width > kLibpngLargestSide || height > kLibpngLargestSide) {
                return nullptr;
            }
            if (!AdmitPicture(int(width), int(height))) {
                return nullptr;
            }
            rowBytes = uint64_t(width) * kRgbaBytes + 1;
            rawBytes = rowBytes * height;
        } else if (IsChunk(type, "IDAT")) {
            if (idatEnded || length > LibpngIdatLimit(rawBytes, rowBytes)) {
                return nullptr;
            }
            idat.emplace_back(body, length);
            idatBytes += length;
        } else if (IsChunk(type, "IEND")) {
            if (idat.empty() || length != 0) {
                return nullptr;
            }
            break;
        } else if (IsCritical(type) || length > kLargestOtherChunk) {
            return nullptr;
        } else {
            idatEnded = !idat.empty();
        }
    }
    // The stream in one piece: most files hold it in one IDAT chunk, the rest in a few.
    std::vector<uint8_t> joined;
    std::span<const uint8_t> stream = idat.front();
    if (idat.size() > 1) {
        joined.reserve(idatBytes);
        for (const std::span<const uint8_t> piece : idat) {
            joined.insert(joined.end(), piece.begin(), piece.end());
        }
        stream = joined;
    }
    // zlib, through libpng, refuses a distance beyond the window the stream's header names; libdeflate allows
    // any up to 32 KB. A window that covers the whole image, or the largest one, leaves no difference.
    if (stream.size() < 2 || ((stream[0] >> 4) != 7 && (uint64_t(1) << ((stream[0] >> 4) + 8)) < rawBytes)) {
        return nullptr;
    }
    // The filtered rows are inflated into the picture's own memory, each one byte longer than a row of pixels;
    // every row is then undone in place, into the place its pixels keep.
    const size_t pixelBytes = size_t(width) * size_t(height) * kRgbaBytes;
    const size_t workingWords = (size_t(rawBytes) - pixelBytes + 3) / 4;
    auto image = Image::ForDecoder(int(width), int(height), workingWords);
    if (image == nullptr) {
        return nullptr;
    }
    auto* bytes = reinterpret_cast<uint8_t*>(image->mBits.get());
    libdeflate_decompressor* decompressor = ThreadDecompressor();
    size_t streamUsed = 0;
    size_t inflated = 0;
    if (decompressor == nullptr ||
        libdeflate_zlib_decompress_ex(decompressor, stream.data(), stream.size(), bytes, size_t(rawBytes), &streamUsed,
                                      &inflated) != LIBDEFLATE_SUCCESS ||
        streamUsed != stream.size() || inflated != rawBytes) {
        return nullptr;
    }
    const size_t pixelRowBytes = size_t(width) * kRgbaBytes;
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* in = bytes + y * size_t(rowBytes);
        const auto filter = Filter(in[0]);
        if (filter >= Filter::Count) {
            return nullptr;
        }
        uint8_t* out = bytes + y * pixelRowBytes;
        Unfilter(filter, in + 1, out, y > 0 ? out - pixelRowBytes : nullptr, pixelRowBytes);
    }
    return image;
}

bool ReadPng(ReadContext& c)
{
    if (setjmp(png_jmpbuf(c.png))) {
        return false;
    }
    png_set_read_fn(c.png, &c, PNGReadCallback);
    png_read_info(c.png, c.info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    int interlace = 0;
    png_get_IHDR(c.png, c.info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    if (!UsableSize(width, height)) {
        png_error(c.png, "unusable image size");
    }
    if (!AdmitPicture(int(width), int(height))) {
        return false;
    }
    png_set_expand(c.png);
    png_set_filler(c.png, 0xFF, PNG_FILLER_AFTER);
    png_set_expand(c.png);
    png_set_gray_to_rgb(c.png);
    png_set_bgr(c.png);
    // Without these, 16-bit rows are twice as long as a pixel row and interlaced files come out scrambled.
    png_set_strip_16(c.png);
    png_set_interlace_handling(c.png);
    png_read_update_info(c.png, c.info);
    if (png_get_rowbytes(c.png, c.info) != png_size_t(width) * 4) {
        png_error(c.png, "unexpected row layout");
    }
    // libpng writes every pixel of every row (an interlaced file's passes together cover them all), and a file
    // that ends early is an error that discards the picture: nothing unwritten is ever kept.
    c.image = Image::ForDecoder(int(width), int(height));
    c.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        c.rows[y] = reinterpret_cast<png_bytep>(c.image->mBits.get() + size_t(y) * width);
    }
    png_read_image(c.png, c.rows.data());
    png_read_end(c.png, nullptr);
    return true;
}

bool WritePng(WriteContext& c, const Image& image)
{
    if (setjmp(png_jmpbuf(c.png))) {
        return false;
    }
    png_set_write_fn(c.png, &c, PNGWriteCallback, PNGFlushCallback);
    png_color_8 significant{};
    significant.red = significant.green = significant.blue = significant.alpha = 8;
    png_set_sBIT(c.png, c.info, &significant);
    png_set_IHDR(c.png, c.info, png_uint_32(image.mWidth), png_uint_32(image.mHeight), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(c.png, c.info);
    png_set_bgr(c.png);
    png_write_rows(c.png, c.rows.data(), png_uint_32(c.rows.size()));
    png_write_end(c.png, c.info);
    return true;
}

} // namespace

std::unique_ptr<Image> DecodePNG(std::span<const uint8_t> data)
{
    if (auto image = ReadPlainPng(data)) {
        return image;
    }
    return DecodePNGWithLibpng(data);
}

std::unique_ptr<Image> DecodePNGWithLibpng(std::span<const uint8_t> data)
{
    ReadContext context;
    context.data = data;
    // The version of the library we link, so that libpng accepts the structures.
    context.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (context.png == nullptr) {
        return nullptr;
    }
    context.info = png_create_info_struct(context.png);
    bool ok = context.info != nullptr && ReadPng(context);
    png_destroy_read_struct(&context.png, context.info != nullptr ? &context.info : nullptr, nullptr);
    if (!ok) {
        return nullptr;
    }
    BytesToPixels(*context.image);
    return std::move(context.image);
}

bool EncodePNG(const Image& image, std::vector<uint8_t>& out)
{
    out.clear();
    if (image.mWidth <= 0 || image.mHeight <= 0 || image.mBits == nullptr) {
        return false;
    }
    // libpng reads B, G, R, A bytes; on a big-endian machine the pixels are swapped into a copy first.
    std::vector<uint32_t> swapped;
    const uint32_t* pixels = image.mBits.get();
    if constexpr (std::endian::native == std::endian::big) {
        const size_t count = size_t(image.mWidth) * size_t(image.mHeight);
        swapped.resize(count);
        for (size_t i = 0; i < count; ++i) {
            swapped[i] = __builtin_bswap32(image.mBits[i]);
        }
        pixels = swapped.data();
    }
    WriteContext context;
    context.out = &out;
    context.rows.resize(size_t(image.mHeight));
    for (int y = 0; y < image.mHeight; ++y) {
        context.rows[size_t(y)] =
            reinterpret_cast<png_bytep>(const_cast<uint32_t*>(pixels + size_t(y) * size_t(image.mWidth)));
    }
    context.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (context.png == nullptr) {
        return false;
    }
    context.info = png_create_info_struct(context.png);
    const bool ok = context.info != nullptr && WritePng(context, image);
    png_destroy_write_struct(&context.png, context.info != nullptr ? &context.info : nullptr);
    if (!ok) {
        out.clear();
    }
    return ok;
}

} // namespace ImageLib
