#pragma once

#include "graphics/raster/ScanConverter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Raster {

/// A texel as an additive draw of texture alpha adds it: each colour channel c becomes (c × a) >> 8 and the alpha
/// a stays in the top byte; 0 where a is 8 or less, which such draws leave out. A word with a top byte of 0 adds
/// nothing, so a kernel needs no other test.
constexpr uint32_t PremultipliedForAdding(uint32_t texel)
{
    const uint32_t alpha = texel >> 24;
    if (alpha <= 8)
        return 0;
    const auto scaled = [&](int shift) { return ((((texel >> shift) & 0xFFu) * alpha) >> 8) << shift; };
    return (alpha << 24) | scaled(16) | scaled(8) | scaled(0);
}

/// A texture's texels premultiplied for additive draws (PremultipliedForAdding, word by word in the texture's own
/// layout), so that those draws only add. Kept by the texture's owner beside the texture and handed to the
/// rasterizer with it (TriTexture::premultiplied); the rasterizer makes the copy on the first draw that adds the
/// texture's alpha, so a texture never drawn so costs no memory, and makes it again once the texels have changed:
/// a new change count (TriTexture::changeCount), address, size or stride. Not locked: used by one thread at a time,
/// as its texture is.
class PremultipliedTexels {
public:
    /// The copy of the texels that texture reads, count words at its stride, made again when they have changed
    /// since the last call.
    const uint32_t* For(const TriTextureInfo& texture, uint64_t changeCount);
    /// Frees the copy; the next draw that needs it makes it again.
    void Clear();
    /// The memory the copy holds.
    [[nodiscard]] std::size_t Bytes() const { return mTexels.capacity() * sizeof(uint32_t); }

private:
    std::vector<uint32_t> mTexels;
    const uint32_t* mSource = nullptr; // the texels the copy was made from, or null when there is none
    int32_t mWidth = 0;
    int32_t mCount = 0;
    int32_t mStride = 0;
    uint64_t mChangeCount = 0;
};

} // namespace Raster
