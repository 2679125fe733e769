/*
 * Splits an image of mWidth × mHeight pixels into a row-major grid of texture pieces and maps an
 * image point to the piece that holds it. CreateTextureDimensions must run first: it sizes every
 * piece through D3DInterface::GetTextureSize, giving the right column, bottom row and corner
 * pieces their own sizes for the leftover pixels. GetTexture then finds the piece for a point,
 * clips the requested size to that piece and returns texture coordinates as fractions of the
 * piece's own size. ReleaseTextures drops the surfaces but keeps the grid.
 */
#include "graphics/TextureData.h"

#include "graphics/D3DInterface.h"
#include "platform/directdraw/DirectDrawSurface.h"

#include <algorithm>

namespace Pyxo {

TextureData::~TextureData()
{
    ReleaseTextures();
}

void TextureData::ReleaseTextures()
{
    for (TexturePiece& piece : mTextures)
        piece.mTexture.Reset();
    // The piece records stay in place with null textures, so the grid layout still holds after a
    // release.
    mTexMemSize = 0;
}

void TextureData::CreateTextureDimensions(int width, int height)
{
    // Released before clear() so every texture is reset through ReleaseTextures before its record
    // is destroyed.
    ReleaseTextures();
    mTextures.clear();
    mWidth = std::max(width, 0);
    mHeight = std::max(height, 0);

    int tileWidth = mWidth;
    int tileHeight = mHeight;
    D3DInterface::GetTextureSize(tileWidth, tileHeight, false, true, mImageFlags);
    // Kept at 1 or more so the modulo and division below never divide by zero.
    mTexPieceWidth = std::max(tileWidth, 1);
    mTexPieceHeight = std::max(tileHeight, 1);

    // The right column and the bottom row hold what is left over, in pieces of their own size.
    int rightWidth = mTexPieceWidth;
    int rightHeight = mTexPieceHeight;
    if (mWidth % mTexPieceWidth > 0) {
        rightWidth = mWidth % mTexPieceWidth;
        D3DInterface::GetTextureSize(rightWidth, rightHeight, true, true, mImageFlags);
    }
    int bottomWidth = mTexPieceWidth;
    int bottomHeight = mTexPieceHeight;
    if (mHeight % mTexPieceHeight > 0) {
        bottomHeight = mHeight % mTexPieceHeight;
        D3DInterface::GetTextureSize(bottomWidth, bottomHeight, true, true, mImageFlags);
    }
    int cornerWidth = rightWidth;
    int cornerHeight = bottomHeight;
    D3DInterface::GetTextureSize(cornerWidth, cornerHeight, true, true, mImageFlags);

    // Rounded-up piece counts: a 300-pixel width with 256-pixel pieces gives 2 columns, the second
    // holding 44 pixels; a width of 0 gives 0 columns and an empty grid.
    mTexVecWidth = (mWidth + mTexPieceWidth - 1) / mTexPieceWidth;
    mTexVecHeight = (mHeight + mTexPieceHeight - 1) / mTexPieceHeight;
    mTextures.assign(static_cast<size_t>(mTexVecWidth) * static_cast<size_t>(mTexVecHeight),
                     TexturePiece{nullptr, mTexPieceWidth, mTexPieceHeight});
    // An empty grid would make mTexVecWidth - 1 negative, so the edge pass is skipped.
    if (!mTextures.empty()) {
        const auto at = [&](int column, int row) -> TexturePiece& {
            return mTextures[static_cast<size_t>(row) * static_cast<size_t>(mTexVecWidth) +
                             static_cast<size_t>(column)];
        };
        for (int row = 0; row < mTexVecHeight; ++row) {
            at(mTexVecWidth - 1, row).mWidth = rightWidth;
            at(mTexVecWidth - 1, row).mHeight = rightHeight;
        }
        // Runs after the right-column pass and overwrites its bottom entry, which is why the
        // corner is set last.
        for (int column = 0; column < mTexVecWidth; ++column) {
            at(column, mTexVecHeight - 1).mWidth = bottomWidth;
            at(column, mTexVecHeight - 1).mHeight = bottomHeight;
        }
        at(mTexVecWidth - 1, mTexVecHeight - 1).mWidth = cornerWidth;
        at(mTexVecWidth - 1, mTexVecHeight - 1).mHeight = cornerHeight;
    }
    // Above 1 when the image spans several pieces, for example 300 / 256 ≈ 1.17.
    mMaxTotalU = static_cast<float>(mWidth) / static_cast<float>(mTexPieceWidth);
    mMaxTotalV = static_cast<float>(mHeight) / static_cast<float>(mTexPieceHeight);
}

const TexturePiece* TextureData::PieceAt(int column, int row) const
{
    if (column < 0 || row < 0 || column >= mTexVecWidth || row >= mTexVecHeight)
        return nullptr;
    return &mTextures[static_cast<size_t>(row) * static_cast<size_t>(mTexVecWidth) + static_cast<size_t>(column)];
}

Platform::DirectDrawSurface* TextureData::GetTexture(int x, int y, int& width, int& height, float& u1, float& v1,
                                                     float& u2, float& v2) const
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return nullptr;
    // Most draws lie in the first piece (images no larger than a piece): no division for those.
    const int column = x < mTexPieceWidth ? 0 : x / mTexPieceWidth;
    const int row = y < mTexPieceHeight ? 0 : y / mTexPieceHeight;
    const TexturePiece* piece = PieceAt(column, row);
    if (piece == nullptr || piece->mWidth <= 0 || piece->mHeight <= 0)
        return nullptr;
    // The point's offset inside its piece.
    const int left = x - column * mTexPieceWidth;
    const int top = y - row * mTexPieceHeight;
    // Width and height are clipped at the piece's edge, so they can come back smaller than asked.
    // For example, with left 44 in a 64-wide piece and width 100, right becomes 64 and width
    // becomes 20, giving u1 = 44/64 and u2 = 1.
    const int right = std::min(left + width, piece->mWidth);
    const int bottom = std::min(top + height, piece->mHeight);
    width = right - left;
    height = bottom - top;
    u1 = static_cast<float>(left) / static_cast<float>(piece->mWidth);
    v1 = static_cast<float>(top) / static_cast<float>(piece->mHeight);
    u2 = static_cast<float>(right) / static_cast<float>(piece->mWidth);
    v2 = static_cast<float>(bottom) / static_cast<float>(piece->mHeight);
    return piece->mTexture.Get();
}

} // namespace Pyxo
