/*
 * Builds small lossless JPEG-2000 images in memory with openjpeg. Encode fills an openjpeg image
 * from a per-sample callback and configures a single-layer, single-resolution encode. It
 * compresses through a stream whose write, skip and seek callbacks move a cursor over an
 * OutStream's byte vector. The stream must not outlive that OutStream. Any failing stage yields an
 * empty vector.
 */
#pragma once

// Writes small JPEG-2000 files with openjpeg, for tests of the codec stand-in and the image reader.

#include <openjpeg.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace J2KTest {

// Byte sink shared by the three stream callbacks. pos is the cursor, and bytes always covers at
// least pos. Skip or Seek past the end zero-fills the gap through resize.
struct OutStream {
    std::vector<uint8_t> bytes;
    size_t pos = 0;
};

// Grows the vector only when the write reaches past its end. For example, pos 10 and count 6 on 12
// bytes resizes to 16, and 4 existing bytes are overwritten. It always reports the full count as
// written.
inline OPJ_SIZE_T Write(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* out = static_cast<OutStream*>(user);
    if (out->bytes.size() < out->pos + count) {
        out->bytes.resize(out->pos + count);
    }
    std::memcpy(out->bytes.data() + out->pos, buffer, count);
    out->pos += count;
    return count;
}

// Moves the cursor relative to its current place and returns the requested count unchanged.
inline OPJ_OFF_T Skip(OPJ_OFF_T count, void* user)
{
    auto* out = static_cast<OutStream*>(user);
    out->pos = size_t(OPJ_OFF_T(out->pos) + count);
    if (out->bytes.size() < out->pos) {
        out->bytes.resize(out->pos);
    }
    return count;
}

// Absolute move; it reports success for every position.
inline OPJ_BOOL Seek(OPJ_OFF_T position, void* user)
{
    auto* out = static_cast<OutStream*>(user);
    out->pos = size_t(position);
    if (out->bytes.size() < out->pos) {
        out->bytes.resize(out->pos);
    }
    return OPJ_TRUE;
}

/// A lossless file of width × height with `components` 8-bit components; sample(x, y, c) gives each value. A
/// colour space other than the default (sRGB for colour, grey otherwise) is stored as given, without the
/// component transform.
inline std::vector<uint8_t> Encode(int width, int height, int components,
                                   const std::function<uint8_t(int, int, int)>& sample,
                                   OPJ_CODEC_FORMAT format = OPJ_CODEC_J2K,
                                   OPJ_COLOR_SPACE space = OPJ_CLRSPC_UNSPECIFIED, int tileSize = 0)
{
    // One entry per component, each zeroed first so unset fields are 0, then made full-size,
    // unsigned and 8 bits deep.
    std::vector<opj_image_cmptparm_t> parameters(static_cast<size_t>(components));
    for (auto& p : parameters) {
        std::memset(&p, 0, sizeof(p));
        p.dx = p.dy = 1;
        p.w = OPJ_UINT32(width);
        p.h = OPJ_UINT32(height);
        p.prec = 8;
        p.sgnd = 0;
    }
    // An unspecified space becomes sRGB for three or more components and grey for one or two;
    // ownSpace remembers which case applies for tcp_mct below.
    const bool ownSpace = space != OPJ_CLRSPC_UNSPECIFIED;
    if (!ownSpace) {
        space = components >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY;
    }
    opj_image_t* image = opj_image_create(OPJ_UINT32(components), parameters.data(), space);
    image->x0 = image->y0 = 0;
    image->x1 = OPJ_UINT32(width);
    image->y1 = OPJ_UINT32(height);
    for (int c = 0; c < components; ++c) {
        // The fourth component, or the second of exactly two, is flagged as alpha.
        if (c == 3 || (components == 2 && c == 1)) {
            image->comps[c].alpha = 1;
        }
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Samples are stored row-major: with width 4, pixel (1, 2) lands at index 9.
                image->comps[c].data[y * width + x] = sample(x, y, c);
            }
        }
    }
    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    settings.numresolution = 1;
    settings.tcp_numlayers = 1;
    // A zero rate for the only layer, with distortion allocation on, requests no rate limit.
    settings.tcp_rates[0] = 0;
    settings.cp_disto_alloc = 1;
    // The component transform stays off for an explicit colour space or more than four components.
    if (ownSpace || components > 4) {
        settings.tcp_mct = 0;
    }
    if (tileSize > 0) { // square tiles of that side; one tile otherwise
        settings.tile_size_on = OPJ_TRUE;
        settings.cp_tdx = settings.cp_tdy = tileSize;
    }
    opj_codec_t* codec = opj_create_compress(format);
    OutStream out;
    opj_stream_t* stream = opj_stream_create(4096, OPJ_FALSE);
    opj_stream_set_write_function(stream, Write);
    opj_stream_set_skip_function(stream, Skip);
    opj_stream_set_seek_function(stream, Seek);
    opj_stream_set_user_data(stream, &out, nullptr);
    // The && chain stops at the first failing stage, so later stages never run on a broken codec.
    const bool ok = opj_setup_encoder(codec, &settings, image) && opj_start_compress(codec, image, stream) &&
                    opj_encode(codec, stream) && opj_end_compress(codec, stream);
    // Stream, codec and image are released on both paths. out is still alive here because the
    // stream only borrowed its address.
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    // Bytes from a failed encode are dropped, so callers can test for an empty result.
    if (!ok) {
        out.bytes.clear();
    }
    return out.bytes;
}

} // namespace J2KTest
