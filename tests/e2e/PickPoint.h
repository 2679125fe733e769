#pragma once

// Where the player clicks an object of the cafe: the point of its outline nearest the outline's middle at which
// the cafe would pick that object, searched on a grid over the part of the outline's box that lies on the screen.
// The search is bounded by the screen whatever the outline's corners are.

#include <cstdint>
#include <functional>
#include <optional>

namespace PickPoint {

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const Point&) const = default;
};

/// An outline's bounding box (inclusive corners) in the board's coordinates; the board's origin on the screen; the
/// screen's size. `picks` says whether a point of the board picks the object. The grid steps `step` pixels from
/// the box's corner; the answer is in screen coordinates, or nothing when no point on the screen picks it.
[[nodiscard]] std::optional<Point> Nearest(Point low, Point high, Point origin, Point screen, int32_t step,
                                           const std::function<bool(Point)>& picks);

} // namespace PickPoint
