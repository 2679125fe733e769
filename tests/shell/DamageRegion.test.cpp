// The damaged region: rectangles that cost nothing to join become one, overlaps are cut off, the count stays small,
// every damaged pixel stays inside, and the rectangles never overlap (a pixel drawn twice in one frame would be
// blended twice).
#include "shell/DamageRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>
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

// The region's rules written the plain way: every addition cuts the new rectangle by all kept ones, joins each
// piece with what it makes one rectangle with, merges past the limit, and a clip adds every rectangle again. The
// region must give the same rectangles in the same order (the draw and the present take them in that order).
class ReferenceRegion {
public:
    void Add(const Rect& rect)
    {
        if (Pyxo::IsEmptyRect(rect))
            return;
        std::vector<Rect> pieces{rect};
        for (const Rect& kept : mRects) {
            std::vector<Rect> left;
            for (const Rect& piece : pieces) {
                const Rect common = piece.Intersection(kept);
                if (Pyxo::IsEmptyRect(common)) {
                    left.push_back(piece);
                    continue;
                }
                const int right = piece.mX + piece.mWidth;
                const int bottom = piece.mY + piece.mHeight;
                const int commonRight = common.mX + common.mWidth;
                const int commonBottom = common.mY + common.mHeight;
                if (common.mY > piece.mY)
                    left.emplace_back(piece.mX, piece.mY, piece.mWidth, common.mY - piece.mY);
                if (commonBottom < bottom)
                    left.emplace_back(piece.mX, commonBottom, piece.mWidth, bottom - commonBottom);
                if (common.mX > piece.mX)
                    left.emplace_back(piece.mX, common.mY, common.mX - piece.mX, common.mHeight);
                if (commonRight < right)
                    left.emplace_back(commonRight, common.mY, right - commonRight, common.mHeight);
            }
            pieces.swap(left);
        }
        for (const Rect& piece : pieces) {
            Rect merged = piece;
            for (bool again = true; again;) {
                again = false;
                for (size_t i = 0; i < mRects.size(); ++i) {
                    const Rect box = Pyxo::BoundingBox(mRects[i], merged);
                    if (AreaOf(box) == AreaOf(mRects[i]) + AreaOf(merged)) {
                        merged = box;
                        mRects.erase(mRects.begin() + std::ptrdiff_t(i));
                        again = true;
                        break;
                    }
                }
            }
            mRects.push_back(merged);
        }
        Limit();
    }
    void AddWhole(const Rect& rect)
    {
        if (Pyxo::IsEmptyRect(rect))
            return;
        mRects.push_back(rect);
        TakeInOverlaps(mRects.size() - 1);
        Limit();
    }
    void Clip(const Rect& bounds)
    {
        std::vector<Rect> rects;
        rects.swap(mRects);
        for (const Rect& rect : rects)
            Add(rect.Intersection(bounds));
    }
    const std::vector<Rect>& Rects() const { return mRects; }

private:
    static int64_t AreaOf(const Rect& rect)
    {
        return Pyxo::IsEmptyRect(rect) ? 0 : int64_t{rect.mWidth} * rect.mHeight;
    }
    void TakeInOverlaps(size_t index)
    {
        Rect box = mRects[index];
        mRects.erase(mRects.begin() + std::ptrdiff_t(index));
        for (bool again = true; again;) {
            again = false;
            for (size_t i = 0; i < mRects.size(); ++i) {
                if (!Pyxo::IsEmptyRect(mRects[i].Intersection(box))) {
                    box = Pyxo::BoundingBox(mRects[i], box);
                    mRects.erase(mRects.begin() + std::ptrdiff_t(i));
                    again = true;
                    break;
                }
            }
        }
        mRects.push_back(box);
    }
    void Limit()
    {
        while (mRects.size() > DamageRegion::kMaxRects) {
            size_t bestA = 0;
            size_t bestB = 1;
            int64_t bestCost = std::numeric_limits<int64_t>::max();
            for (size_t a = 0; a < mRects.size(); ++a) {
                for (size_t b = a + 1; b < mRects.size(); ++b) {
                    const int64_t cost =
                        AreaOf(Pyxo::BoundingBox(mRects[a], mRects[b])) - AreaOf(mRects[a]) - AreaOf(mRects[b]);
                    if (cost < bestCost) {
                        bestCost = cost;
                        bestA = a;
                        bestB = b;
                    }
                }
            }
            const Rect box = Pyxo::BoundingBox(mRects[bestA], mRects[bestB]);
            mRects.erase(mRects.begin() + std::ptrdiff_t(bestB));
            mRects[bestA] = box;
            TakeInOverlaps(bestA);
        }
    }

    std::vector<Rect> mRects;
};

enum class Step { Add, AddWhole, Clip, Copy };
struct Operation {
    Step step;
    Rect rect;
};

// Runs the operations on both and compares after each; Copy goes on with a copy of the region.
void ExpectSameAsReference(const std::vector<Operation>& operations)
{
    DamageRegion region;
    ReferenceRegion reference;
    for (size_t n = 0; n < operations.size(); ++n) {
        const Operation& op = operations[n];
        switch (op.step) {
        case Step::Add:
            region.Add(op.rect);
            reference.Add(op.rect);
            break;
        case Step::AddWhole:
            region.AddWhole(op.rect);
            reference.AddWhole(op.rect);
            break;
        case Step::Clip:
            region.Clip(op.rect);
            reference.Clip(op.rect);
            break;
        case Step::Copy: {
            const DamageRegion copy = region;
            region = copy;
            break;
        }
        }
        ASSERT_EQ(region.Rects(), reference.Rects()) << "after operation " << n;
    }
}

TEST(DamageRegion, GivesTheSameRectanglesInTheSameOrderAsThePlainRules)
{
    const Rect screen(0, 0, 800, 600);
    std::vector<Operation> twelveApart;
    for (int i = 0; i < 12; ++i)
        twelveApart.push_back({Step::Add, Rect(i * 60, (i * 37) % 500, 20 + i, 15)});
    std::vector<Operation> gridOfTouching;
    for (int i = 0; i < 16; ++i)
        gridOfTouching.push_back({Step::Add, Rect((i % 4) * 10, (i / 4) * 10, 10, 10)});
    const struct {
        const char* name;
        std::vector<Operation> operations;
    } cases[] = {
        {"identical",
         {{Step::Add, Rect(10, 10, 20, 20)},
          {Step::Add, Rect(10, 10, 20, 20)},
          {Step::AddWhole, Rect(10, 10, 20, 20)}}},
        {"nested either way",
         {{Step::Add, Rect(10, 10, 50, 50)},
          {Step::Add, Rect(20, 20, 5, 5)},
          {Step::Add, Rect(0, 0, 100, 100)},
          {Step::Add, Rect(10, 10, 90, 90)}}},
        {"touching on an edge, a corner and a part of an edge",
         {{Step::Add, Rect(0, 0, 10, 10)},
          {Step::Add, Rect(10, 0, 10, 10)},
          {Step::Add, Rect(20, 10, 5, 5)},
          {Step::Add, Rect(0, 10, 5, 10)},
          {Step::Add, Rect(5, 10, 15, 10)}}},
        {"a piece held by a later rectangle",
         {{Step::Add, Rect(0, 0, 10, 10)}, {Step::Add, Rect(30, 0, 10, 10)}, {Step::Add, Rect(5, 0, 30, 10)}}},
        {"past the limit", twelveApart},
        {"touching ones joined into one", gridOfTouching},
        {"wholes that join only when clipped",
         {{Step::AddWhole, Rect(0, 0, 10, 10)},
          {Step::AddWhole, Rect(10, 0, 10, 10)},
          {Step::Clip, screen},
          {Step::AddWhole, Rect(0, 20, 10, 10)},
          {Step::AddWhole, Rect(0, 30, 10, 10)},
          {Step::Clip, Rect(0, 0, 100, 100)}}},
        {"clips that cut, drop and keep",
         {{Step::Add, Rect(-20, -20, 40, 40)},
          {Step::Add, Rect(790, 590, 40, 40)},
          {Step::Add, Rect(2000, 10, 5, 5)},
          {Step::Clip, screen},
          {Step::Clip, screen},
          {Step::Clip, Rect(5, 5, 10, 10)},
          {Step::Clip, Rect(100, 100, 10, 10)}}},
        {"near the integer limit",
         {{Step::Add, Rect(INT_MAX - 10, 0, 10, 10)},
          {Step::Add, Rect(INT_MAX - 20, 5, 15, 10)},
          {Step::Add, Rect(INT_MAX - 5, 0, 5, 5)}}},
        {"empty ones", {{Step::Add, Rect(5, 5, 0, 10)}, {Step::AddWhole, Rect(5, 5, 10, -1)}, {Step::Clip, Rect()}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameAsReference(c.operations);
    }
    // Random scatters on a small grid, where rectangles touch, nest and repeat often and the limit merges.
    std::mt19937 random(20261213u);
    const auto below = [&random](int bound) { return int(random() % uint32_t(bound)); };
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        std::vector<Operation> operations;
        const int count = 1 + below(60);
        for (int n = 0; n < count; ++n) {
            const Rect r(below(5) * 4 - 4 + below(2), below(5) * 4 - 4 + below(2), below(4) * 4 + below(2),
                         below(4) * 4 + below(2));
            const int kind = below(20);
            const Step step = kind < 14 ? Step::Add : kind < 17 ? Step::AddWhole : kind < 19 ? Step::Clip : Step::Copy;
            operations.push_back({step, step == Step::Clip ? Rect(r.mX, r.mY, r.mWidth * 3, r.mHeight * 3) : r});
        }
        ExpectSameAsReference(operations);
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
