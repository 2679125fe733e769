#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Pyxo {

/// Pixels of the source, straight or through the colour indices of a palettised image.
struct PixelsAt {
    const uint32_t* pixels;
    uint32_t operator[](size_t i) const { return pixels[i]; }
};
struct PaletteAt {
    const uint32_t* palette; // 256 entries
    const uint8_t* indices;
    uint32_t operator[](size_t i) const { return palette[indices[i]]; }
};

/// A source's native pixels a row at a time, for the blit kernels: straight from the native data, or looked up
/// through a palettised image's colour indices into a row of its own.
class NativeRows {
public:
    NativeRows(const PixelsAt& source, int pitch) : mPixels(source.pixels), mPitch(pitch) {}
    NativeRows(const PaletteAt& source, int pitch) : mPalette(source.palette), mIndices(source.indices), mPitch(pitch)
    {
    }

    /// Pixels 0 .. count - 1 from (x, y) of the source.
    const uint32_t* Row(int y, int x, int count)
    {
        const size_t at = size_t(y) * size_t(mPitch) + size_t(x);
        if (mPixels)
            return mPixels + at;
        mRow.resize(size_t(count));
        std::transform(mIndices + at, mIndices + at + count, mRow.begin(),
                       [palette = mPalette](uint8_t index) { return palette[index]; });
        return mRow.data();
    }

private:
    const uint32_t* mPixels = nullptr;
    const uint32_t* mPalette = nullptr;
    const uint8_t* mIndices = nullptr;
    int mPitch = 0;
    std::vector<uint32_t> mRow;
};

} // namespace Pyxo
