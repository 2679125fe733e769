/*
 * Clips double-precision rectangles against each other, and prints points and rectangles as "(x,
 * y)" or "(x, y, w, h)" in test failure messages.
 */
#include "graphics/Rect.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <ostream>

namespace Pyxo {

FRect FRect::Intersection(const FRect& other) const
{
    const double x = std::max(mX, other.mX);
    const double width = std::min(mX + mWidth, other.mX + other.mWidth) - x;
    // Only a negative overlap empties the result. Touching rectangles keep their shared edge:
    // (0,0,2,2) with (2,0,2,2) gives (2,0,0,2).
    if (width < 0.0) {
        return FRect();
    }
    const double y = std::max(mY, other.mY);
    const double height = std::min(mY + mHeight, other.mY + other.mHeight) - y;
    if (height < 0.0) {
        return FRect();
    }
    return FRect(x, y, width, height);
}

void PrintTo(const Point& point, std::ostream* os)
{
    *os << "(" << point.mX << ", " << point.mY << ")";
}

void PrintTo(const Rect& rect, std::ostream* os)
{
    *os << "(" << rect.mX << ", " << rect.mY << ", " << rect.mWidth << ", " << rect.mHeight << ")";
}

void PrintTo(const FRect& rect, std::ostream* os)
{
    *os << "(" << rect.mX << ", " << rect.mY << ", " << rect.mWidth << ", " << rect.mHeight << ")";
}

} // namespace Pyxo
