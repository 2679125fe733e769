// The damaged region: rectangles that cost nothing to join become one, overlaps are cut off, the count stays small,
// every damaged pixel stays inside, and the rectangles never overlap (a pixel drawn twice in one frame would be
// blended twice).
#include "shell/DamageRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <utility>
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

// What a region must hold, pixel by pixel, over a window of the plane: the pixels added, less what a clip cut off.
// Edges are summed in 64 bits, so that a window near the integer limit needs no care.
class DamageMask {
public:
    explicit DamageMask(const Rect& window) : mWindow(window), mPixels(size_t(window.mWidth) * size_t(window.mHeight))
    {
    }
    void Paint(const Rect& rect)
    {
        EXPECT_TRUE(Rows(rect, mPixels, [](uint8_t* row, size_t width) { std::fill_n(row, width, uint8_t{1}); }));
    }
    void Keep(const Rect& bounds)
    {
        std::vector<uint8_t> kept(mPixels.size());
        const Rect inside = bounds.Intersection(mWindow);
        Rows(inside, kept,
             [&](uint8_t* row, size_t width) { std::copy_n(mPixels.data() + (row - kept.data()), width, row); });
        mPixels.swap(kept);
    }
    [[nodiscard]] const Rect& Window() const { return mWindow; }
    [[nodiscard]] const std::vector<uint8_t>& Pixels() const { return mPixels; }
    /// Calls `row` with the start and width of each row the rectangle takes in `pixels`, laid out as the window;
    /// false when the rectangle leaves the window.
    template <class Row>
    bool Rows(const Rect& rect, std::vector<uint8_t>& pixels, Row row) const
    {
        if (Pyxo::IsEmptyRect(rect))
            return true;
        const int64_t left = int64_t{rect.mX} - mWindow.mX;
        const int64_t top = int64_t{rect.mY} - mWindow.mY;
        if (left < 0 || top < 0 || left + rect.mWidth > mWindow.mWidth || top + rect.mHeight > mWindow.mHeight)
            return false;
        for (int64_t y = top; y < top + rect.mHeight; ++y)
            row(pixels.data() + y * mWindow.mWidth + left, size_t(rect.mWidth));
        return true;
    }

private:
    Rect mWindow;
    std::vector<uint8_t> mPixels; // 1 where damaged, row by row
};

int64_t PixelsOf(const Rect& rect)
{
    return Pyxo::IsEmptyRect(rect) ? 0 : int64_t{rect.mWidth} * rect.mHeight;
}

/// Whether the two make one rectangle: their bounding box holds no pixel of neither.
bool MakeOneRectangle(const Rect& a, const Rect& b)
{
    const int64_t width = std::max(int64_t{a.mX} + a.mWidth, int64_t{b.mX} + b.mWidth) - std::min(a.mX, b.mX);
    const int64_t height = std::max(int64_t{a.mY} + a.mHeight, int64_t{b.mY} + b.mHeight) - std::min(a.mY, b.mY);
    return width * height == PixelsOf(a) + PixelsOf(b);
}

enum class Fit {
    Covers, // every damaged pixel is held; a forced merge or a rectangle added whole may hold more
    Exact,  // the damaged pixels and no other, in rectangles no two of which make one rectangle
};

// The region's rules, read off its rectangles: at most kMaxRects, none empty, none outside the window, no pixel in
// two of them; every damaged pixel held and each rectangle added whole inside one; Area the pixels held.
testing::AssertionResult FollowsTheRules(const DamageRegion& region, const DamageMask& damaged,
                                         const std::vector<Rect>& wholes, Fit fit)
{
    const std::vector<Rect>& rects = region.Rects();
    if (rects.size() > DamageRegion::kMaxRects)
        return testing::AssertionFailure() << rects.size() << " rectangles";
    std::vector<uint8_t> held(damaged.Pixels().size());
    int64_t area = 0;
    for (size_t i = 0; i < rects.size(); ++i) {
        if (Pyxo::IsEmptyRect(rects[i]))
            return testing::AssertionFailure() << "rectangle " << i << " is empty";
        if (!damaged.Rows(rects[i], held, [](uint8_t* row, size_t width) {
                for (size_t x = 0; x < width; ++x)
                    ++row[x];
            }))
            return testing::AssertionFailure() << "rectangle " << i << " leaves the window";
        area += PixelsOf(rects[i]);
    }
    const Rect& window = damaged.Window();
    const uint8_t* must = damaged.Pixels().data();
    const uint8_t* has = held.data();
    for (size_t at = 0; at < held.size(); ++at) {
        if (has[at] == must[at] || (has[at] == 1 && fit == Fit::Covers))
            continue;
        const int64_t x = int64_t{window.mX} + int64_t(at % size_t(window.mWidth));
        const int64_t y = int64_t{window.mY} + int64_t(at / size_t(window.mWidth));
        if (has[at] > 1)
            return testing::AssertionFailure() << x << "," << y << " is held twice";
        if (has[at] == 0)
            return testing::AssertionFailure() << "damaged " << x << "," << y << " is not held";
        return testing::AssertionFailure() << "undamaged " << x << "," << y << " is held";
    }
    if (region.Area() != area)
        return testing::AssertionFailure() << "Area " << region.Area() << ", held " << area;
    for (const Rect& whole : wholes) {
        if (std::none_of(rects.begin(), rects.end(), [&](const Rect& r) { return r.Intersection(whole) == whole; }))
            return testing::AssertionFailure() << "a rectangle added whole is split";
    }
    if (fit == Fit::Exact) {
        for (size_t a = 0; a < rects.size(); ++a) {
            for (size_t b = a + 1; b < rects.size(); ++b) {
                if (MakeOneRectangle(rects[a], rects[b]))
                    return testing::AssertionFailure() << a << " and " << b << " make one rectangle, kept as two";
            }
        }
    }
    return testing::AssertionSuccess();
}

enum class Step { Add, AddWhole, Clip, Copy };

/// Applies the step to the region and to what it must hold; Copy goes on with a copy of the region.
void ApplyStep(Step step, const Rect& rect, DamageRegion& region, DamageMask& damaged, std::vector<Rect>& wholes)
{
    switch (step) {
    case Step::Add:
        region.Add(rect);
        damaged.Paint(rect);
        break;
    case Step::AddWhole:
        region.AddWhole(rect);
        damaged.Paint(rect);
        if (!Pyxo::IsEmptyRect(rect))
            wholes.push_back(rect);
        break;
    case Step::Clip: {
        region.Clip(rect);
        damaged.Keep(rect);
        std::vector<Rect> kept;
        for (const Rect& whole : wholes) {
            if (const Rect inside = whole.Intersection(rect); !Pyxo::IsEmptyRect(inside))
                kept.push_back(inside);
        }
        wholes.swap(kept);
        break;
    }
    case Step::Copy: {
        const DamageRegion copy = region;
        region = DamageRegion();
        region = copy;
        break;
    }
    }
}

/// Runs `count` steps, each as `next` gives it (a step and its rectangle), checking the rules after every one.
template <class Next>
void RunSteps(int count, const Rect& window, Fit fit, Next next)
{
    DamageRegion region;
    DamageMask damaged(window);
    std::vector<Rect> wholes;
    for (int n = 0; n < count; ++n) {
        const auto [step, rect] = next();
        ApplyStep(step, rect, region, damaged, wholes);
        ASSERT_TRUE(FollowsTheRules(region, damaged, wholes, fit)) << "after step " << n;
    }
}

// Random scatters on a small grid, where rectangles meet, nest and repeat often and the count limit forces merges
// of rectangles apart; clips cut them and copies carry them on. The rules hold after every step. Seeded, so that a
// failing trial comes back the same.
TEST(DamageRegion, RandomStepsKeepEveryDamagedPixelInFewApartRectangles)
{
    // Rectangles start in [-4, 44) and reach up to 13 pixels on; clips start there and reach up to 40 on.
    const Rect window(-4, -4, 88, 88);
    std::mt19937 random(20261213u);
    const auto below = [&random](int bound) { return int(random() % uint32_t(bound)); };
    for (int trial = 0; trial < 400; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        ASSERT_NO_FATAL_FAILURE(RunSteps(1 + below(50), window, Fit::Covers, [&below] {
            const int kind = below(20);
            const Step step = kind < 13 ? Step::Add : kind < 17 ? Step::AddWhole : kind < 19 ? Step::Clip : Step::Copy;
            const int reach = step == Step::Clip ? 41 : 14;
            return std::pair(step, Rect(-4 + below(48), -4 + below(48), below(reach), below(reach)));
        }));
    }
}

// Rectangles and clips whose edges lie on a lattice of three by three cells: whatever is added, the rectangles are
// made of whole cells and number at most nine, so the limit never merges and the region holds exactly the damaged
// pixels, each pair apart and no two that would make one rectangle.
TEST(DamageRegion, BelowTheLimitHoldsExactlyTheDamagedPixelsInRectanglesThatCannotJoin)
{
    const Rect window(0, 0, 40, 40);
    std::mt19937 random(20261214u);
    const auto below = [&random](int bound) { return int(random() % uint32_t(bound)); };
    for (int trial = 0; trial < 600; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        // Lines at 0 and 40 and two between, at least a pixel apart: cells from one pixel to 38 wide.
        std::vector<int> xs{0, 1 + below(37), 0, 40};
        xs[2] = xs[1] + 1 + below(39 - xs[1]);
        std::vector<int> ys{0, 1 + below(37), 0, 40};
        ys[2] = ys[1] + 1 + below(39 - ys[1]);
        const auto latticeRect = [&] {
            const int left = below(4);
            const int top = below(4);
            const int right = left + below(4 - left);
            const int bottom = top + below(4 - top);
            return Rect(xs[size_t(left)], ys[size_t(top)], xs[size_t(right)] - xs[size_t(left)],
                        ys[size_t(bottom)] - ys[size_t(top)]);
        };
        ASSERT_NO_FATAL_FAILURE(RunSteps(1 + below(30), window, Fit::Exact, [&] {
            const int kind = below(10);
            return std::pair(kind < 8 ? Step::Add : kind < 9 ? Step::Clip : Step::Copy, latticeRect());
        }));
    }
}

std::vector<Rect> Sorted(std::vector<Rect> rects)
{
    std::sort(rects.begin(), rects.end(), [](const Rect& a, const Rect& b) {
        return std::tie(a.mY, a.mX, a.mHeight, a.mWidth) < std::tie(b.mY, b.mX, b.mHeight, b.mWidth);
    });
    return rects;
}

// One rectangle past the limit merges the pair whose bounding box holds the fewest pixels of neither, and that box
// takes in whatever it reaches; the rest stay as they were.
TEST(DamageRegion, PastTheLimitMergesTheCheapestPairAndWhatItsBoxReaches)
{
    std::vector<Rect> rowOfEleven;
    std::vector<Rect> rowMerged;
    for (int i = 0; i < 10; ++i) {
        rowOfEleven.emplace_back(i * 30, 0, 10, 10);
        if (i < 9)
            rowMerged.emplace_back(i * 30, 0, 10, 10);
    }
    // Two pixels past the last: the box of the two adds 20 pixels, any other pair's at least 200.
    rowOfEleven.emplace_back(282, 0, 10, 10);
    rowMerged.emplace_back(270, 0, 22, 10);

    // Two squares two rows apart (a box that adds 20 pixels) with a small piece in the gap that each square's box
    // with it adds 38: the two merge, and their box reaches the piece.
    std::vector<Rect> gapReached{Rect(0, 0, 10, 10), Rect(9, 10, 3, 2), Rect(0, 12, 10, 10)};
    std::vector<Rect> gapMerged{Rect(0, 0, 12, 22)};
    for (int i = 0; i < 8; ++i) {
        gapReached.emplace_back(100 + i * 30, 100, 10, 10);
        gapMerged.emplace_back(100 + i * 30, 100, 10, 10);
    }
    const struct {
        const char* name;
        std::vector<Rect> added;
        std::vector<Rect> rects;
    } cases[] = {
        {"the nearest pair of a row", rowOfEleven, rowMerged},
        {"a box that reaches a third", gapReached, gapMerged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DamageRegion region;
        for (size_t i = 0; i < c.added.size(); ++i) {
            region.Add(c.added[i]);
            if (i + 1 < c.added.size()) {
                ASSERT_EQ(Sorted(region.Rects()), Sorted({c.added.begin(), c.added.begin() + std::ptrdiff_t(i) + 1}))
                    << "within the limit, kept as added";
            }
        }
        EXPECT_EQ(Sorted(region.Rects()), Sorted(c.rects));
    }
}

// Rectangles whose right edges reach the greatest int: cutting and joining them neither overflows nor loses a pixel.
TEST(DamageRegion, RectanglesAtTheIntegerLimitAreCutAndHeldExactly)
{
    const Rect window(INT_MAX - 30, 0, 30, 20);
    DamageRegion region;
    DamageMask damaged(window);
    const std::vector<Rect> wholes;
    for (const Rect& r : {Rect(INT_MAX - 10, 0, 10, 10), Rect(INT_MAX - 20, 5, 15, 10), Rect(INT_MAX - 5, 0, 5, 5),
                          Rect(INT_MAX - 30, 15, 30, 5)}) {
        region.Add(r);
        damaged.Paint(r);
        ASSERT_TRUE(FollowsTheRules(region, damaged, wholes, Fit::Exact));
    }
    region.Clip(Rect(INT_MAX - 25, 2, 25, 16));
    damaged.Keep(Rect(INT_MAX - 25, 2, 25, 16));
    EXPECT_TRUE(FollowsTheRules(region, damaged, wholes, Fit::Exact));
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

    // Rectangles added whole stay apart from what they touch; a clip joins those that make one rectangle.
    region.Clear();
    region.AddWhole(Rect(0, 0, 10, 10));
    region.AddWhole(Rect(10, 0, 10, 10));
    ASSERT_EQ(region.Rects().size(), 2u);
    region.Clip(Rect(0, 0, 800, 600));
    EXPECT_EQ(region.Rects(), (std::vector<Rect>{Rect(0, 0, 20, 10)}));
}

} // namespace
