/*
 * Checks LetterboxRect, which fits a picture into an area as the largest rectangle of the
 * picture's aspect and centres it, returning left, top, right and bottom. Each table case is run
 * through it and compared as text.
 */
#include "platform/window/Letterbox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Platform::LetterboxRect;
using Platform::WindowRect;

// Compared as text, so that a failure reads as the rectangle.
std::string Text(const WindowRect& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

// Worked example: 800 x 600 in 1280 x 1024 scales by 1280 / 800 to 1280 x 960, and the 64 spare
// rows split 32 above and 32 below. 4 x 3 in 11 x 6 scales to 8 x 6, and the 3 spare columns give
// 1 before and 2 after.
struct LetterboxCase {
    const char* name;
    int pictureWidth, pictureHeight, areaWidth, areaHeight;
    WindowRect expected;
};

// The game's 800 x 600 on the desktops players have, and the edges of the rule.
const LetterboxCase kLetterboxes[] = {
    {"4:3 desktop, scaled whole", 800, 600, 1024, 768, {0, 0, 1024, 768}},
    {"5:4 desktop, bars above and below", 800, 600, 1280, 1024, {0, 32, 1280, 992}},
    {"16:9 desktop, bars beside", 800, 600, 1920, 1080, {240, 0, 1680, 1080}},
    {"21:9 desktop, wide bars beside", 800, 600, 2560, 1080, {560, 0, 2000, 1080}},
    {"21:9 desktop of 1440 rows", 800, 600, 3440, 1440, {760, 0, 2680, 1440}},
    {"the same size", 800, 600, 800, 600, {0, 0, 800, 600}},
    {"a wide picture on a 4:3 desktop", 1920, 1080, 1024, 768, {0, 96, 1024, 672}},
    {"an odd remainder goes to the bar after the picture", 4, 3, 11, 6, {1, 0, 9, 6}},
    {"sizes round down inside the area", 3, 3, 5, 7, {0, 1, 5, 6}},
    {"a picture without pixels fills the area", 0, 600, 1280, 1024, {0, 0, 1280, 1024}},
    {"an area without pixels", 800, 600, 0, 0, {0, 0, 0, 0}},
};

TEST(Letterbox, ThePictureIsTheLargestOfItsAspectThatFitsCentred)
{
    for (const LetterboxCase& c : kLetterboxes) {
        SCOPED_TRACE(c.name);
        const WindowRect shown = LetterboxRect(c.pictureWidth, c.pictureHeight, c.areaWidth, c.areaHeight);
        EXPECT_EQ(Text(shown), Text(c.expected));
    }
}

} // namespace
