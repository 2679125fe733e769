#pragma once

#include "platform/window/WindowMessage.h"

namespace Platform {

/// Where a picture of pictureWidth x pictureHeight is shown on an area of areaWidth x areaHeight (pixels): scaled
/// to the largest size of its own aspect that fits, centred, the rest left to black bars (beside a picture
/// narrower than the area, above and below a wider one). In the area's coordinates; the whole area for a picture
/// or an area without pixels. The one rule for full screen: the display's picture and the pointer's mapping
/// follow it alike.
[[nodiscard]] WindowRect LetterboxRect(int pictureWidth, int pictureHeight, int areaWidth, int areaHeight);

} // namespace Platform
