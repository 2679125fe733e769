// The damaged region: rectangles that cost nothing to join become one, overlaps are cut off, the count stays small,
// every damaged pixel stays inside, and the rectangles never overlap (a pixel drawn twice in one frame would be
// blended twice).
#include "shell/DamageRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Pyxo::DamageRegion;
using Pyxo::Rect;

bool Holds(const DamageRegion& region, int x, int y)
{
    for (const Rect& r : region.Rects()) {
        if (x >= r.mX && x < r.mX + r.mWidth && y >= r.mY && y < r.mY + r.mHeight)
            return true;
    }
    return false;
}

TEST(DamageRegion, MergesWhatCostsNothingCutsWhatOverlapsAndKeepsWhatLiesApart)
{
    const struct {
        const char* name;
        std::vector<Rect> added;
        std::vector<Rect> rects;
        bool whole; // added with AddWhole
    } cases[] = {
        {"empty ones are ignored", {Rect(5, 5, 0, 10), Rect(5, 5, 10, -1)}, {}, false},
        {"apart", {Rect(0, 0, 10, 10), Rect(100, 100, 10, 10)}, {Rect(0, 0, 10, 10), Rect(100, 100, 10, 10)}, false},
        {"overlapping",
         {Rect(0, 0, 10, 10), Rect(5, 5, 10, 10)},
         {Rect(0, 0, 10, 10), Rect(5, 10, 10, 5), Rect(10, 5, 5, 5)},
         false},
        {"side by side", {Rect(0, 0, 10, 10), Rect(10, 0, 10, 10)}, {Rect(0, 0, 20, 10)}, false},
        {"inside", {Rect(0, 0, 100, 100), Rect(10, 10, 5, 5)}, {Rect(0, 0, 100, 100)}, false},
        {"around", {Rect(10, 10, 5, 5), Rect(0, 0, 100, 100)}, {Rect(0, 0, 100, 100)}, false},
        {"a cross is cut",
         {Rect(0, 40, 100, 20), Rect(40, 0, 20, 100)},
         {Rect(0, 40, 100, 20), Rect(40, 0, 20, 40), Rect(40, 60, 20, 40)},
         false},
        {"a cross added whole", {Rect(0, 40, 100, 20), Rect(40, 0, 20, 100)}, {Rect(0, 0, 100, 100)}, true},
        {"a whole one's box reaches a third",
         {Rect(0, 0, 10, 10), Rect(30, 30, 10, 10), Rect(5, 5, 30, 30)},
         {Rect(0, 0, 40, 40)},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DamageRegion region;
        for (const Rect& r : c.added) {
            if (c.whole)
                region.AddWhole(r);
            else
                region.Add(r);
        }
        EXPECT_EQ(region.Rects(), c.rects);
    }
}

TEST(DamageRegion, StaysFewApartRectanglesHoldingEveryDamagedPixel)
{
    DamageRegion region;
    std::vector<Rect> added;
    // A scatter of small figures over a screen, as a busy level moves them.
    for (int i = 0; i < 40; ++i) {
        const Rect r((i * 137) % 760, (i * 71) % 560, 12 + i % 30, 10 + (i * 7) % 40);
        added.push_back(r);
        region.Add(r);
        ASSERT_LE(region.Rects().size(), DamageRegion::kMaxRects);
    }
    for (const Rect& r : added) {
        for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
            for (int x = r.mX; x < r.mX + r.mWidth; ++x)
                ASSERT_TRUE(Holds(region, x, y)) << x << "," << y;
        }
    }
    const std::vector<Rect>& rects = region.Rects();
    for (size_t a = 0; a < rects.size(); ++a) {
        for (size_t b = a + 1; b < rects.size(); ++b) {
            const Rect common = rects[a].Intersection(rects[b]);
            EXPECT_TRUE(common.mWidth <= 0 || common.mHeight <= 0) << a << " and " << b << " overlap";
        }
    }
}

// Random scatters on a small grid, where rectangles meet often and the count limit forces merges of rectangles
// apart: after every addition no two rectangles overlap, none is empty, there are at most kMaxRects, every pixel
// added so far is held, and every rectangle added whole lies in one. Seeded, so that a failing trial comes back the
// same.
TEST(DamageRegion, RandomAdditionsStayApartAndCoverEverything)
{
    // Rectangles start in [-4, 44) and reach up to 13 pixels on: the grid holds every pixel they can take.
    constexpr int kLow = -4;
    constexpr int kSide = 62;
    std::mt19937 random(20261213u);
    const auto below = [&random](int bound) { return int(random() % uint32_t(bound)); };
    for (int trial = 0; trial < 400; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        DamageRegion region;
        std::vector<bool> added(kSide * kSide, false);
        std::vector<Rect> wholes;
        const int count = 1 + below(40);
        for (int n = 0; n < count; ++n) {
            const Rect r(kLow + below(48), kLow + below(48), below(14), below(14));
            if (below(4) == 0) {
                region.AddWhole(r);
                if (!Pyxo::IsEmptyRect(r))
                    wholes.push_back(r);
            } else {
                region.Add(r);
            }
            for (int y = r.mY; y < r.mY + r.mHeight; ++y)
                for (int x = r.mX; x < r.mX + r.mWidth; ++x)
                    added[size_t((y - kLow) * kSide + x - kLow)] = true;

            const std::vector<Rect>& rects = region.Rects();
            ASSERT_LE(rects.size(), DamageRegion::kMaxRects);
            for (size_t a = 0; a < rects.size(); ++a) {
                ASSERT_FALSE(Pyxo::IsEmptyRect(rects[a])) << "rectangle " << a;
                for (size_t b = a + 1; b < rects.size(); ++b) {
                    ASSERT_TRUE(Pyxo::IsEmptyRect(rects[a].Intersection(rects[b])))
                        << "after " << n + 1 << " additions, " << a << " and " << b << " overlap";
                }
            }
            for (const Rect& whole : wholes) {
                ASSERT_TRUE(std::any_of(rects.begin(), rects.end(),
                                        [&](const Rect& held) { return held.Intersection(whole) == whole; }))
                    << "a rectangle added whole is split, after " << n + 1 << " additions";
            }
            for (int y = 0; y < kSide; ++y) {
                for (int x = 0; x < kSide; ++x) {
                    if (added[size_t(y * kSide + x)]) {
                        ASSERT_TRUE(Holds(region, x + kLow, y + kLow))
                            << x + kLow << "," << y + kLow << " after " << n + 1 << " additions";
                    }
                }
            }
        }
    }
}

TEST(DamageRegion, ClipKeepsWhatLiesInsideTheBounds)
{
    DamageRegion region;
    region.Add(Rect(-20, -20, 40, 40));
    region.Add(Rect(790, 590, 40, 40));
    region.Add(Rect(2000, 10, 5, 5));
    region.Clip(Rect(0, 0, 800, 600));
    EXPECT_EQ(region.Rects(), (std::vector<Rect>{Rect(0, 0, 20, 20), Rect(790, 590, 10, 10)}));
    EXPECT_EQ(region.Area(), 500);
    EXPECT_EQ(region.Bounds(), Rect(0, 0, 800, 600));
}

} // namespace
