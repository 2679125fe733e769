#include "tests/e2e/PickPoint.h"

#include <algorithm>
#include <limits>

namespace PickPoint {

std::optional<Point> Nearest(Point low, Point high, Point origin, Point screen, int32_t step,
                             const std::function<bool(Point)>& picks)
{
    if (step < 1 || low.x > high.x || low.y > high.y)
        return std::nullopt;
    // In 64 bits: corners and origins anywhere in the 32-bit range neither overflow nor wrap the scan.
    const int64_t middleX = (int64_t{low.x} + high.x) / 2;
    const int64_t middleY = (int64_t{low.y} + high.y) / 2;
    // The grid's first point on the screen in each direction, keeping the grid's phase from the box's corner.
    const auto first = [step](int64_t corner, int64_t from) {
        return corner >= from ? corner : corner + (from - corner + step - 1) / step * step;
    };
    const int64_t startX = first(low.x, -int64_t{origin.x});
    const int64_t startY = first(low.y, -int64_t{origin.y});
    const int64_t endX = std::min<int64_t>(high.x, int64_t{screen.x} - 1 - origin.x);
    const int64_t endY = std::min<int64_t>(high.y, int64_t{screen.y} - 1 - origin.y);
    std::optional<Point> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int64_t y = startY; y <= endY; y += step) {
        for (int64_t x = startX; x <= endX; x += step) {
            const Point point{static_cast<int32_t>(x), static_cast<int32_t>(y)};
            if (!picks(point))
                continue;
            // A middle far off the screen may lie 2^32 away: its square does not fit 64 bits.
            const double dx = static_cast<double>(x - middleX);
            const double dy = static_cast<double>(y - middleY);
            const double distance = dx * dx + dy * dy;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = Point{static_cast<int32_t>(x + origin.x), static_cast<int32_t>(y + origin.y)};
            }
        }
    }
    return best;
}

} // namespace PickPoint
