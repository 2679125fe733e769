#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iosfwd>

namespace Pyxo {

/// An integer point.
struct Point {
    int mX = 0;
    int mY = 0;

    constexpr Point() = default;
    constexpr Point(int x, int y) : mX(x), mY(y) {}
    friend constexpr bool operator==(const Point& a, const Point& b) = default;
};

/// An integer rectangle: top-left corner (x, y), width and height; the right edge x + width is exclusive.
/// Plain value type.
struct Rect {
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;

    constexpr Rect() = default;
    constexpr Rect(int x, int y, int width, int height) : mX(x), mY(y), mWidth(width), mHeight(height) {}

    /// The overlap of the two rectangles. A negative overlap in either axis gives (0, 0, 0, 0); an overlap of
    /// zero width or height keeps its position, so rectangles that only touch give an empty rectangle at the
    /// touching edge.
    /// Inline: the damage search and the draw ask it for many pairs each frame.
    [[nodiscard]] constexpr Rect Intersection(const Rect& other) const
    {
        // Edges are summed in 64 bits, so that rectangles near the integer limits (a glyph moved far off by a
        // font's offset) cannot overflow; the right and bottom edges of the result are kept within int.
        const int64_t x = std::max(mX, other.mX);
        const int64_t right = std::min({int64_t(mX) + mWidth, int64_t(other.mX) + other.mWidth, int64_t(INT_MAX)});
        if (right < x) {
            return Rect();
        }
        const int64_t y = std::max(mY, other.mY);
        const int64_t bottom = std::min({int64_t(mY) + mHeight, int64_t(other.mY) + other.mHeight, int64_t(INT_MAX)});
        if (bottom < y) {
            return Rect();
        }
        return Rect(int(x), int(y), int(std::min<int64_t>(right - x, INT_MAX)),
                    int(std::min<int64_t>(bottom - y, INT_MAX)));
    }

    friend constexpr bool operator==(const Rect& a, const Rect& b) = default;
};

/// Rect in double precision, for clipping fractional blits. Its intersection follows the same steps; a negative
/// width or height gives all four fields 0.0.
struct FRect {
    double mX = 0.0;
    double mY = 0.0;
    double mWidth = 0.0;
    double mHeight = 0.0;

    constexpr FRect() = default;
    constexpr FRect(double x, double y, double width, double height) : mX(x), mY(y), mWidth(width), mHeight(height) {}

    [[nodiscard]] FRect Intersection(const FRect& other) const;

    friend constexpr bool operator==(const FRect& a, const FRect& b) = default;
};

/// Readable values in test failure messages.
void PrintTo(const Point& point, std::ostream* os);
void PrintTo(const Rect& rect, std::ostream* os);
void PrintTo(const FRect& rect, std::ostream* os);

} // namespace Pyxo
