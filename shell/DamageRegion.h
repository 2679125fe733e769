#pragma once

#include "graphics/Rect.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Pyxo {

/// The parts of the screen to draw again: a few rectangles, pairwise apart, that hold every damaged pixel.
/// Rectangles that overlap, or whose bounding box costs no more than the two of them, are merged; past kMaxRects
/// the pair whose bounding box adds the least area is. Merging only ever adds area. Plain value type.
class DamageRegion {
public:
    static constexpr size_t kMaxRects = 6;

    /// Adds the rectangle; an empty one is ignored.
    void Add(const Rect& rect);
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
    std::vector<Rect> mRects;
};

/// The bounding box of two rectangles; an empty one adds nothing.
Rect BoundingBox(const Rect& a, const Rect& b);
/// Width or height not positive.
[[nodiscard]] constexpr bool IsEmptyRect(const Rect& rect)
{
    return rect.mWidth <= 0 || rect.mHeight <= 0;
}

} // namespace Pyxo
