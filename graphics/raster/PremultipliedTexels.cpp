#include "graphics/raster/PremultipliedTexels.h"

namespace Raster {

const uint32_t* PremultipliedTexels::For(const TriTextureInfo& texture, uint64_t changeCount)
{
    if (texture.texels == nullptr || texture.count <= 0)
        return nullptr;
    if (mSource == texture.texels && mWidth == texture.width && mCount == texture.count && mStride == texture.stride &&
        mChangeCount == changeCount)
        return mTexels.data();
    // Every word, the gaps between rows included: the samplers read on past a row's end into them.
    const auto count = static_cast<std::size_t>(texture.count);
    mTexels.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        mTexels[i] = PremultipliedForAdding(texture.texels[i]);
    mSource = texture.texels;
    mWidth = texture.width;
    mCount = texture.count;
    mStride = texture.stride;
    mChangeCount = changeCount;
    return mTexels.data();
}

void PremultipliedTexels::Clear()
{
    mTexels.clear();
    mTexels.shrink_to_fit();
    mSource = nullptr;
}

} // namespace Raster
