#include "platform/window/Letterbox.h"

#include <cstdint>

namespace Platform {

WindowRect LetterboxRect(int pictureWidth, int pictureHeight, int areaWidth, int areaHeight)
{
    const WindowRect area{0, 0, areaWidth, areaHeight};
    if (pictureWidth <= 0 || pictureHeight <= 0 || areaWidth <= 0 || areaHeight <= 0)
        return area;
    // Sizes round down, so the picture never leaves the area; an odd remainder puts the extra pixel in the bar
    // after it.
    if (int64_t{areaWidth} * pictureHeight > int64_t{areaHeight} * pictureWidth) {
        const int width = static_cast<int>(int64_t{areaHeight} * pictureWidth / pictureHeight);
        const int left = (areaWidth - width) / 2;
        return {left, 0, left + width, areaHeight};
    }
    const int height = static_cast<int>(int64_t{areaWidth} * pictureHeight / pictureWidth);
    const int top = (areaHeight - height) / 2;
    return {0, top, areaWidth, top + height};
}

} // namespace Platform
