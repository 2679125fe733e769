#pragma once

#include <cmath>
#include <limits>

namespace Pyxo {

/// A position or size as a whole number, truncated toward zero as a cast does; a value beyond the int range (a
/// glyph offset near the limit, a far translation, an absurd scale) stays at the range's end instead of being
/// undefined, and NaN gives 0.
inline int TruncToInt(double value)
{
    if (!(value > double(std::numeric_limits<int>::min())))
        return std::isnan(value) ? 0 : std::numeric_limits<int>::min();
    if (!(value < double(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    return int(value);
}

} // namespace Pyxo
