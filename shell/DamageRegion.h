#pragma once

#include "graphics/Rect.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Pyxo {

/// The parts of the screen to draw again: a few rectangles, pairwise apart, that hold every damaged pixel.
/// A rectangle added loses what those already there hold (so that overlapping damage is drawn once, without what
/// lies between), and what is left joins a rectangle beside it where the two make one rectangle. Past kMaxRects the
/// pair whose bounding box adds the least area is merged, taking in whatever that box reaches. Plain value type (a
/// copy takes the rectangles, not the working memory).
class DamageRegion {
public:
    static constexpr size_t kMaxRects = 10;

    DamageRegion() = default;
    DamageRegion(const DamageRegion& other) : mRects(other.mRects) {}
    DamageRegion& operator=(const DamageRegion& other)
    {
        mRects = other.mRects;
        return *this;
    }
    DamageRegion(DamageRegion&&) noexcept = default;
    DamageRegion& operator=(DamageRegion&&) noexcept = default;

    /// Adds the rectangle; an empty one is ignored.
    void Add(const Rect& rect);
    /// Adds the rectangle so that one of the rectangles holds all of it (for what must be drawn in one piece).
    void AddWhole(const Rect& rect);
    /// Keeps only what lies inside the bounds.
    void Clip(const Rect& bounds);
    void Clear() { mRects.clear(); }
    [[nodiscard]] bool IsEmpty() const { return mRects.empty(); }
    [[nodiscard]] const std::vector<Rect>& Rects() const { return mRects; }
    /// The bounding box of every rectangle; empty for an empty region.
    [[nodiscard]] Rect Bounds() const;
    /// The pixels the rectangles hold.
    [[nodiscard]] int64_t Area() const;

private:
    /// Keeps a rectangle apart from the others, joined with each it makes one rectangle with.
    void JoinAndKeep(const Rect& piece);
    /// Replaces the rectangle at `index` by the bounding box of it and every rectangle that box reaches.
    void TakeInOverlaps(size_t index);
    /// Merges the cheapest pairs until at most kMaxRects are left.
    void Limit();

    std::vector<Rect> mRects;
    // Working memory of Add and Clip, kept for its capacity: adding allocates nothing once it has grown.
    std::vector<Rect> mPieces;
    std::vector<Rect> mLeft;
    std::vector<Rect> mClipped;
};

/// The bounding box of two rectangles; an empty one adds nothing.
Rect BoundingBox(const Rect& a, const Rect& b);
/// Width or height not positive.
[[nodiscard]] constexpr bool IsEmptyRect(const Rect& rect)
{
    return rect.mWidth <= 0 || rect.mHeight <= 0;
}

} // namespace Pyxo
