#pragma once

#include "graphics/ImageLib.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace ImageLib {

/// Any PNG: palette, grey, 16-bit and interlaced files become 8-bit 0xAARRGGBB, opaque where the file has no
/// alpha. Null, with the reason logged, on a damaged file. A plain file (8-bit RGBA, not interlaced, nothing but
/// ancillary chunks beside its image data) is inflated whole by libdeflate and unfiltered in the picture's own
/// memory; anything else, or anything that file does not hold as expected, is read by libpng, so both give the
/// same pixels and refuse the same files.
std::unique_ptr<Image> DecodePNG(std::span<const uint8_t> data);

/// The same through libpng alone: the reference the plain reader is held to.
std::unique_ptr<Image> DecodePNGWithLibpng(std::span<const uint8_t> data);

/// An 8-bit RGBA PNG of the picture, alpha kept. False for an empty picture or a library error.
bool EncodePNG(const Image& image, std::vector<uint8_t>& out);

} // namespace ImageLib
