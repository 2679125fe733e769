/*
 * Decodes JPEG 2000 pictures, bare code streams or JP2 files, through openjpeg behind a table of
 * C-style entry points found by name. Opening reads the whole input into memory and checks its
 * signature. GetInfo first checks the tile counts in the main header, then reads that header once
 * in a Session and caches the full size. Decode runs a fresh Session at the asked resolution level
 * and writes BGR or BGRA rows into the caller's buffer. The entry points that can fail record
 * their result as the calling thread's last error.
 */
#include "platform/j2kcodec/J2KCodec.h"

#include "platform/files/FileSystem.h"
#include "platform/log/Log.h"

#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {
namespace {

// Limits that keep a hostile header from asking for gigabytes.
constexpr size_t kMaxStreamBytes = size_t(256) << 20;
// 2^24 pixels, the size of a 4096 x 4096 picture, counted at the resolution being decoded.
constexpr uint64_t kMaxPixels = uint64_t(1) << 24;

// The codec sets up several kilobytes of state for each tile, and for each component of each, as it reads the main
// header, before a pixel is decoded: a 60-byte header declaring tens of thousands of one-pixel tiles cost hundreds of
// megabytes. The counts are held to what a picture of kMaxPixels holds in 64 x 64 tiles of four components.
constexpr uint64_t kMaxTiles = kMaxPixels / (64 * 64);
// With kMaxPixels at 2^24, kMaxTiles is 2^24 / 4096 = 4096 tiles, and kMaxTileComponents is 16384.
constexpr uint64_t kMaxTileComponents = kMaxTiles * 4;

// Kept per thread, so a call on one thread never overwrites the code another thread is about to
// read.
thread_local int tLastError = kJ2KOk;

// Stores the code and returns it, so an entry point can record and return its result in one
// statement.
int SetError(int code)
{
    tLastError = code;
    return code;
}

// The input's bytes and detected format, plus the full-resolution size and component count once
// GetInfo has read the header. The void* handed out by the open functions points at one of these.
struct CodecHandle {
    std::vector<uint8_t> data;
    OPJ_CODEC_FORMAT format = OPJ_CODEC_UNKNOWN;
    bool haveInfo = false;
    int width = 0; // full resolution
    int height = 0;
    int components = 0;
};

// A cursor over the handle's bytes for openjpeg's stream callbacks; the callbacks keep pos at or
// below size.
struct MemoryStream {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

OPJ_SIZE_T StreamRead(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* stream = static_cast<MemoryStream*>(user);
    // At or past the end, openjpeg gets (OPJ_SIZE_T)-1, which it takes as the end of the stream.
    // Otherwise it gets as many bytes as remain, up to count.
    if (stream->pos >= stream->size) {
        return OPJ_SIZE_T(-1);
    }
    const size_t n = std::min<size_t>(count, stream->size - stream->pos);
    std::memcpy(buffer, stream->data + stream->pos, n);
    stream->pos += n;
    return n;
}

OPJ_OFF_T StreamSkip(OPJ_OFF_T count, void* user)
{
    auto* stream = static_cast<MemoryStream*>(user);
    // A backward skip stops at the start and returns the negative distance actually moved; a
    // forward skip stops at the end.
    if (count < 0) {
        const size_t back = std::min<size_t>(size_t(-count), stream->pos);
        stream->pos -= back;
        return -OPJ_OFF_T(back);
    }
    const size_t n = std::min<size_t>(size_t(count), stream->size - stream->pos);
    stream->pos += n;
    return OPJ_OFF_T(n);
}

OPJ_BOOL StreamSeek(OPJ_OFF_T offset, void* user)
{
    auto* stream = static_cast<MemoryStream*>(user);
    // Seeking to exactly size is allowed; the next read then reports the end of the stream.
    if (offset < 0 || uint64_t(offset) > stream->size) {
        return OPJ_FALSE;
    }
    stream->pos = size_t(offset);
    return OPJ_TRUE;
}

void OpjMessage(const char* message, void*)
{
    // Trailing line breaks are stripped so that each openjpeg message logs as one debug line.
    std::string text(message != nullptr ? message : "");
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    Log(LogLevel::Debug, "j2k", "%s", text.c_str());
}

OPJ_CODEC_FORMAT DetectFormat(const std::vector<uint8_t>& data)
{
    static constexpr uint8_t kJp2Signature[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
    static constexpr uint8_t kCodeStream[] = {0xFF, 0x4F, 0xFF, 0x51};
    // The JP2 signature is tried first, then the markers that open a bare code stream. Any other
    // input is unknown, and OpenBytes refuses it before any decoding.
    if (data.size() >= sizeof(kJp2Signature) && std::memcmp(data.data(), kJp2Signature, sizeof(kJp2Signature)) == 0) {
        return OPJ_CODEC_JP2;
    }
    if (data.size() >= sizeof(kCodeStream) && std::memcmp(data.data(), kCodeStream, sizeof(kCodeStream)) == 0) {
        return OPJ_CODEC_J2K;
    }
    return OPJ_CODEC_UNKNOWN;
}

// Reads `bytes` bytes (1 to 4) at `at` as one big-endian unsigned value. Callers check first that
// the bytes lie inside data.
uint32_t ReadBigEndian(const std::vector<uint8_t>& data, size_t at, size_t bytes)
{
    uint32_t value = 0;
    for (size_t i = 0; i < bytes; ++i) {
        value = (value << 8) | data[at + i];
    }
    return value;
}

// Where the code stream starts: at 0, or in a JP2 file, inside its contiguous code stream box ("jp2c"); npos when
// the boxes do not lead to one.
size_t CodeStreamStart(const std::vector<uint8_t>& data, OPJ_CODEC_FORMAT format)
{
    if (format == OPJ_CODEC_J2K) {
        return 0;
    }
    size_t at = 0;
    // `at` only ever moves past a box whose length fits in the data, so data.size() - at cannot
    // wrap.
    while (data.size() - at >= 8) {
        uint64_t length = ReadBigEndian(data, at, 4);
        const uint32_t type = ReadBigEndian(data, at + 4, 4);
        size_t header = 8;
        if (length == 1) { // the length follows in 64 bits
            if (data.size() - at < 16) {
                return std::string::npos;
            }
            length = uint64_t(ReadBigEndian(data, at + 8, 4)) << 32 | ReadBigEndian(data, at + 12, 4);
            header = 16;
        }
        if (type == 0x6A703263) { // "jp2c"
            return at + header;
        }
        if (length == 0 || length < header || length > data.size() - at) {
            return std::string::npos; // the last box, or a damaged one
        }
        at += size_t(length);
    }
    return std::string::npos;
}

// False when the image and tile size marker that opens the code stream declares more tiles, or tile components,
// than the budget allows. A stream whose marker cannot be read is left to the codec, which refuses it.
bool HeaderCountsWithinBudget(const std::vector<uint8_t>& data, OPJ_CODEC_FORMAT format)
{
    // SOC, then SIZ: its length, Rsiz, Xsiz, Ysiz, XOsiz, YOsiz, XTsiz, YTsiz, XTOsiz, YTOsiz, Csiz.
    constexpr size_t kSizBytes = 2 + 2 + 2 + 2 + 8 * 4 + 2;
    // kSizBytes is 42: 8 bytes of markers, length and Rsiz, then eight 4-byte fields from offset
    // 8, then the 2-byte Csiz at offset 40.
    const size_t at = CodeStreamStart(data, format);
    if (at == std::string::npos || data.size() - at < kSizBytes || ReadBigEndian(data, at, 4) != 0xFF4FFF51) {
        return true;
    }
    const auto field = [&](size_t index) { return uint64_t(ReadBigEndian(data, at + 8 + 4 * index, 4)); };
    const uint64_t width = field(0), height = field(1);
    const uint64_t tileWidth = field(4), tileHeight = field(5);
    const uint64_t tileLeft = field(6), tileTop = field(7);
    const uint64_t components = ReadBigEndian(data, at + kSizBytes - 2, 2);
    // A zero tile size, or an image that ends before the tile grid's origin, is left to the codec
    // like an unreadable marker.
    if (tileWidth == 0 || tileHeight == 0 || width <= tileLeft || height <= tileTop) {
        return true;
    }
    // Columns and rows of tiles are rounded up: a width of 1000 with origin 0 and 64-wide tiles
    // gives (1000 + 63) / 64 = 16 columns.
    const uint64_t across = (width - tileLeft + tileWidth - 1) / tileWidth;
    const uint64_t down = (height - tileTop + tileHeight - 1) / tileHeight;
    // Each factor is below 2^32, so the product of two is exact; the tile count is bounded before it is multiplied.
    const uint64_t tiles = across * down;
    return tiles <= kMaxTiles && tiles * components <= kMaxTileComponents;
}

// One decoding session over the handle's bytes; openjpeg's objects are freed with it.
class Session {
public:
    // mStream is filled before the body runs, because openjpeg is handed its address. Session
    // cannot be copied, so that address stays valid for the whole session.
    Session(const CodecHandle& handle, int reduce) : mStream{handle.data.data(), handle.data.size(), 0}
    {
        mCodec = opj_create_decompress(handle.format);
        mOpjStream = opj_stream_create(64 * 1024, OPJ_TRUE);
        // If either object cannot be made, the session stays not Ready, and the destructor frees
        // whichever one was made.
        if (mCodec == nullptr || mOpjStream == nullptr) {
            return;
        }
        opj_set_error_handler(mCodec, OpjMessage, nullptr);
        opj_set_warning_handler(mCodec, OpjMessage, nullptr);
        opj_stream_set_read_function(mOpjStream, StreamRead);
        opj_stream_set_skip_function(mOpjStream, StreamSkip);
        opj_stream_set_seek_function(mOpjStream, StreamSeek);
        // A null free function leaves mStream owned by the session; the declared length tells
        // openjpeg how long the stream is.
        opj_stream_set_user_data(mOpjStream, &mStream, nullptr);
        opj_stream_set_user_data_length(mOpjStream, mStream.size);
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        // cp_reduce drops the top `reduce` resolution levels, halving each side once per level.
        parameters.cp_reduce = OPJ_UINT32(reduce);
        // Ready once the main header is read and the image exists with its size and components,
        // but no samples yet.
        mReady =
            opj_setup_decoder(mCodec, &parameters) && opj_read_header(mOpjStream, mCodec, &mImage) && mImage != nullptr;
    }
    ~Session()
    {
        if (mImage != nullptr) {
            opj_image_destroy(mImage);
        }
        if (mCodec != nullptr) {
            opj_destroy_codec(mCodec);
        }
        if (mOpjStream != nullptr) {
            opj_stream_destroy(mOpjStream);
        }
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool Ready() const { return mReady; }
    opj_image_t* Image() const { return mImage; }
    // Only meaningful on a Ready session; it fails if decoding or the end of decompression fails.
    bool Decode() { return opj_decode(mCodec, mOpjStream, mImage) && opj_end_decompress(mCodec, mOpjStream); }

private:
    MemoryStream mStream;
    opj_codec_t* mCodec = nullptr;
    opj_stream_t* mOpjStream = nullptr;
    opj_image_t* mImage = nullptr;
    bool mReady = false;
};

// Takes ownership of the bytes; the handle is a plain heap object that Close deletes.
void* OpenBytes(std::vector<uint8_t> data)
{
    const OPJ_CODEC_FORMAT format = DetectFormat(data);
    if (format == OPJ_CODEC_UNKNOWN) {
        SetError(kJ2KErrorFormat);
        return nullptr;
    }
    auto* handle = new CodecHandle;
    handle->data = std::move(data);
    handle->format = format;
    SetError(kJ2KOk);
    return handle;
}

// 8-bit value of one component sample, whatever its precision and sign.
uint8_t Sample(const opj_image_comp_t& comp, uint32_t x, uint32_t y)
{
    // A subsampled component (dx or dy above 1) is read at x / dx and y / dy. Indices clamp to the
    // last column and row, so a component smaller than the picture repeats its edge. w and h must
    // be nonzero, which Decode checks first.
    const uint32_t cx = std::min(comp.dx > 1 ? x / comp.dx : x, comp.w - 1);
    const uint32_t cy = std::min(comp.dy > 1 ? y / comp.dy : y, comp.h - 1);
    int64_t value = comp.data[size_t(cy) * comp.w + cx];
    const uint32_t precision = std::clamp<uint32_t>(comp.prec, 1, 31);
    // Signed samples are shifted up by half their range: in 8 bits, -128 becomes 0 and 127 becomes
    // 255.
    if (comp.sgnd) {
        value += int64_t(1) << (precision - 1);
    }
    // Wider samples keep their top 8 bits (12-bit 4095 >> 4 = 255). Narrower ones are stretched to
    // the full range: 1-bit 1 gives 255, and 4-bit 7 gives 7 * 255 / 15 = 119.
    if (precision > 8) {
        value >>= (precision - 8);
    } else if (precision < 8) {
        value = value * 255 / ((int64_t(1) << precision) - 1);
    }
    return uint8_t(std::clamp<int64_t>(value, 0, 255));
}

/// sYCC (luma and two chroma differences centred on 128, full range) to sRGB, rounded and clamped.
void YccToRgb(uint8_t y, uint8_t cb, uint8_t cr, uint8_t& r, uint8_t& g, uint8_t& b)
{
    const double luma = y;
    const double blue = double(cb) - 128.0;
    const double red = double(cr) - 128.0;
    // Each channel is rounded to the nearest integer and clamped to 0..255, so the neutral (128,
    // 128, 128) stays (128, 128, 128).
    const auto channel = [](double value) { return uint8_t(std::clamp(std::lround(value), 0L, 255L)); };
    r = channel(luma + 1.402 * red);
    g = channel(luma - 0.344136 * blue - 0.714136 * red);
    b = channel(luma + 1.772 * blue);
}

// Options are comma-separated key=value items, such as "bpp=3,rl=2" for 3 bytes a pixel at level
// 2. Null or empty options give 4 and 0. Empty items are skipped. An unknown key, a missing '=',
// or a value that is not a whole decimal from 0 to 32 refuses the whole string.
bool ParseOptions(const char* options, int& bytesPerPixel, int& level)
{
    bytesPerPixel = 4;
    level = 0;
    std::string_view rest(options != nullptr ? options : "");
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view option = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (option.empty()) {
            continue;
        }
        const size_t equals = option.find('=');
        if (equals == std::string_view::npos) {
            return false;
        }
        const std::string_view key = option.substr(0, equals);
        const std::string value(option.substr(equals + 1));
        char* end = nullptr;
        const long number = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end != 0 || number < 0 || number > 32) {
            return false;
        }
        if (key == "bpp") {
            bytesPerPixel = int(number);
        } else if (key == "rl") {
            level = int(number);
        } else {
            return false;
        }
    }
    // Only 3 (BGR) or 4 (BGRA) bytes per pixel pass, so a well-formed "bpp=2" is still refused
    // here.
    return bytesPerPixel == 3 || bytesPerPixel == 4;
}

int GetVersion()
{
    return kJ2KCodecVersion;
}

void* OpenCustom(void* user, const J2KStreamCallbacks* callbacks)
{
    if (callbacks == nullptr || callbacks->read == nullptr) {
        SetError(kJ2KErrorArgument);
        return nullptr;
    }
    // A stream that can seek is rewound first; a nonzero result from its seek counts as a file
    // error.
    if (callbacks->seek != nullptr && callbacks->seek(user, 0) != 0) {
        SetError(kJ2KErrorFile);
        return nullptr;
    }
    // The whole stream is taken in at once: the decoder seeks back and forth in it.
    std::vector<uint8_t> data;
    uint8_t chunk[64 * 1024];
    for (;;) {
        // Reads until the callback returns 0 or less; a count above the chunk size is capped to
        // the chunk.
        const int got = callbacks->read(chunk, int(sizeof(chunk)), user);
        if (got <= 0) {
            break;
        }
        data.insert(data.end(), chunk, chunk + std::min<int>(got, int(sizeof(chunk))));
        // Checked as the data grows, so at most one chunk beyond kMaxStreamBytes is ever held.
        if (data.size() > kMaxStreamBytes) {
            SetError(kJ2KErrorTooLarge);
            return nullptr;
        }
    }
    // The stream is closed once it is fully read, before its signature is checked.
    if (callbacks->close != nullptr) {
        callbacks->close(user);
    }
    return OpenBytes(std::move(data));
}

void* OpenFile(const char* fileName)
{
    std::vector<uint8_t> data;
    if (fileName == nullptr || !ReadWholeFile(fileName, data)) {
        SetError(kJ2KErrorFile);
        return nullptr;
    }
    // The same size limit as for a custom stream, applied after the whole file has been read.
    if (data.size() > kMaxStreamBytes) {
        SetError(kJ2KErrorTooLarge);
        return nullptr;
    }
    return OpenBytes(std::move(data));
}

// Deleting a null pointer does nothing, so the result of a failed open can be passed here.
void Close(void* handle)
{
    delete static_cast<CodecHandle*>(handle);
}

int GetInfo(void* opaque, int* width, int* height, int* components)
{
    auto* handle = static_cast<CodecHandle*>(opaque);
    if (handle == nullptr) {
        return SetError(kJ2KErrorArgument);
    }
    // The header is read once per handle; later calls return the cached values without a session.
    if (!handle->haveInfo) {
        if (!HeaderCountsWithinBudget(handle->data, handle->format)) {
            return SetError(kJ2KErrorTooLarge);
        }
        Session session(*handle, 0);
        if (!session.Ready()) {
            return SetError(kJ2KErrorDecode);
        }
        const opj_image_t& image = *session.Image();
        // The image must be non-empty, have at least one component, and fit in an int on each
        // side, since the size is returned as int.
        if (image.x1 <= image.x0 || image.y1 <= image.y0 || image.numcomps == 0 ||
            image.x1 - image.x0 > uint32_t(std::numeric_limits<int>::max()) ||
            image.y1 - image.y0 > uint32_t(std::numeric_limits<int>::max())) {
            return SetError(kJ2KErrorDecode);
        }
        handle->width = int(image.x1 - image.x0);
        handle->height = int(image.y1 - image.y0);
        handle->components = int(image.numcomps);
        handle->haveInfo = true;
    }
    if (width != nullptr) {
        *width = handle->width;
    }
    if (height != nullptr) {
        *height = handle->height;
    }
    if (components != nullptr) {
        *components = handle->components;
    }
    return SetError(kJ2KOk);
}

int GetResolutionDimensions(void* handle, int level, int* width, int* height)
{
    int fullWidth = 0;
    int fullHeight = 0;
    if (level < 0 || level > 31) {
        return SetError(kJ2KErrorArgument);
    }
    if (const int error = GetInfo(handle, &fullWidth, &fullHeight, nullptr); error != kJ2KOk) {
        return error;
    }
    // Each level halves both sides, rounding up: 1000 x 750 at level 3 gives (1000 + 7) / 8 = 125
    // by (750 + 7) / 8 = 94.
    const int64_t scale = int64_t(1) << level;
    if (width != nullptr) {
        *width = int((fullWidth + scale - 1) / scale);
    }
    if (height != nullptr) {
        *height = int((fullHeight + scale - 1) / scale);
    }
    return SetError(kJ2KOk);
}

int Decode(void* opaque, unsigned char** buffer, int* size, const char* options, int* pitch)
{
    auto* handle = static_cast<CodecHandle*>(opaque);
    int bytesPerPixel = 4;
    int level = 0;
    // *buffer must already point at the caller's memory; Decode writes into it and never
    // allocates.
    if (handle == nullptr || buffer == nullptr || *buffer == nullptr || size == nullptr || pitch == nullptr ||
        !ParseOptions(options, bytesPerPixel, level)) {
        return SetError(kJ2KErrorArgument);
    }
    int width = 0;
    int height = 0;
    if (const int error = GetResolutionDimensions(handle, level, &width, &height); error != kJ2KOk) {
        return error;
    }
    // The pixel limit applies to the reduced size, so a large picture can still be decoded at a
    // higher level.
    if (uint64_t(width) * uint64_t(height) > kMaxPixels) {
        return SetError(kJ2KErrorTooLarge);
    }
    // A row must fit in the pitch, and pitch times height must fit in *size. For example, 100
    // pixels at 4 bytes need a pitch of at least 400, and 50 rows at that pitch need a size of at
    // least 20000.
    if (*pitch < width * bytesPerPixel || *size < 0 || int64_t(*pitch) * height > int64_t(*size)) {
        return SetError(kJ2KErrorArgument);
    }

    // A new session reads the header again at the asked level, then decodes the whole picture.
    Session session(*handle, level);
    if (!session.Ready() || !session.Decode()) {
        return SetError(kJ2KErrorDecode);
    }
    const opj_image_t& image = *session.Image();
    const uint32_t count = image.numcomps;
    if (count == 0) {
        return SetError(kJ2KErrorDecode);
    }
    // Every component must have samples and a nonzero size, which Sample relies on.
    for (uint32_t c = 0; c < count; ++c) {
        if (image.comps[c].data == nullptr || image.comps[c].w == 0 || image.comps[c].h == 0) {
            return SetError(kJ2KErrorDecode);
        }
    }
    // Grey, grey + alpha, colour, colour + alpha. Colour stored as sYCC becomes RGB here.
    const bool colour = count >= 3;
    const bool ycc = colour && image.color_space == OPJ_CLRSPC_SYCC;
    // Alpha is the second of two components, or the fourth when there are four or more; three
    // components carry no alpha.
    const int alphaIndex = count == 2 ? 1 : count >= 4 ? 3 : -1;
    for (int y = 0; y < height; ++y) {
        // Rows are pitch bytes apart and pixels bytesPerPixel apart, in blue, green, red order,
        // followed by alpha when there are 4 bytes.
        unsigned char* row = *buffer + size_t(y) * size_t(*pitch);
        for (int x = 0; x < width; ++x) {
            uint8_t r = Sample(image.comps[0], uint32_t(x), uint32_t(y));
            // A grey picture copies its one component into all three channels.
            uint8_t g = colour ? Sample(image.comps[1], uint32_t(x), uint32_t(y)) : r;
            uint8_t b = colour ? Sample(image.comps[2], uint32_t(x), uint32_t(y)) : r;
            if (ycc) {
                YccToRgb(r, g, b, r, g, b);
            }
            unsigned char* pixel = row + size_t(x) * size_t(bytesPerPixel);
            pixel[0] = b;
            pixel[1] = g;
            pixel[2] = r;
            if (bytesPerPixel == 4) {
                // Without an alpha component, the fourth byte is written as opaque 255.
                pixel[3] = alphaIndex >= 0 ? Sample(image.comps[alphaIndex], uint32_t(x), uint32_t(y)) : 0xFF;
            }
        }
    }
    return SetError(kJ2KOk);
}

// The code recorded by the last entry point this thread called that records one.
int GetLastError()
{
    return tLastError;
}

const char* GetErrorStr(int code)
{
    // Fixed text for each known code; any other code gets "unknown error".
    switch (code) {
    case kJ2KOk:
        return "no error";
    case kJ2KErrorArgument:
        return "invalid argument";
    case kJ2KErrorFormat:
        return "not a JPEG-2000 file";
    case kJ2KErrorDecode:
        return "the JPEG-2000 data cannot be decoded";
    case kJ2KErrorTooLarge:
        return "the JPEG-2000 picture is too large";
    case kJ2KErrorFile:
        return "the file cannot be read";
    default:
        return "unknown error";
    }
}

// Casts a function of the given type to void* so that it can be stored in the export table.
template <typename Fn>
void* Entry(Fn fn)
{
    return reinterpret_cast<void*>(fn);
}

struct Export {
    const char* decorated;
    const char* plain;
    void* entry;
};

} // namespace

// Returns the entry point listed under the given name, matching either its decorated or its plain
// form; returns null for a null or unlisted name.
void* J2KCodecSymbol(const char* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    // Built once, on the first call.
    static const Export kExports[] = {
        {"_J2K_getVersion@0", "J2K_getVersion", Entry<J2KGetVersionFn>(GetVersion)},
        {"_J2K_OpenCustom@8", "J2K_OpenCustom", Entry<J2KOpenCustomFn>(OpenCustom)},
        {"_J2K_OpenFile@4", "J2K_OpenFile", Entry<J2KOpenFileFn>(OpenFile)},
        {"_J2K_Close@4", "J2K_Close", Entry<J2KCloseFn>(Close)},
        {"_J2K_GetInfo@16", "J2K_GetInfo", Entry<J2KGetInfoFn>(GetInfo)},
        {"_J2K_GetResolutionDimensions@16", "J2K_GetResolutionDimensions",
         Entry<J2KGetResolutionDimensionsFn>(GetResolutionDimensions)},
        {"_J2K_Decode@20", "J2K_Decode", Entry<J2KDecodeFn>(Decode)},
        {"_J2K_getLastError@0", "J2K_getLastError", Entry<J2KGetLastErrorFn>(GetLastError)},
        {"_J2K_getErrorStr@4", "J2K_getErrorStr", Entry<J2KGetErrorStrFn>(GetErrorStr)},
    };
    const std::string_view wanted(name);
    for (const Export& e : kExports) {
        if (wanted == e.decorated || wanted == e.plain) {
            return e.entry;
        }
    }
    return nullptr;
}

} // namespace Platform
