#include "shell/DamageRegion.h"

#include <algorithm>
#include <limits>

namespace Pyxo {

namespace {

int64_t AreaOf(const Rect& rect)
{
    return IsEmptyRect(rect) ? 0 : int64_t{rect.mWidth} * rect.mHeight;
}

bool Overlap(const Rect& a, const Rect& b)
{
    return !IsEmptyRect(a.Intersection(b));
}

/// `outer` holds every pixel of `inner`, which is not empty.
bool Holds(const Rect& outer, const Rect& inner)
{
    return outer.Intersection(inner) == inner;
}

/// The area of the bounding box of two rectangles that are not empty, as BoundingBox gives it (at most int's
/// greatest width and height): the region's rectangles never are, and this is asked for every pair.
int64_t BoxArea(const Rect& a, const Rect& b)
{
    constexpr int64_t kMax = std::numeric_limits<int>::max();
    const int64_t width = std::max(int64_t{a.mX} + a.mWidth, int64_t{b.mX} + b.mWidth) - std::min(a.mX, b.mX);
    const int64_t height = std::max(int64_t{a.mY} + a.mHeight, int64_t{b.mY} + b.mHeight) - std::min(a.mY, b.mY);
    return std::min(width, kMax) * std::min(height, kMax);
}

/// The two, apart and not empty, make one rectangle: their bounding box holds nothing else.
bool Join(const Rect& a, const Rect& b)
{
    return BoxArea(a, b) == int64_t{a.mWidth} * a.mHeight + int64_t{b.mWidth} * b.mHeight;
}

} // namespace

Rect BoundingBox(const Rect& a, const Rect& b)
{
    if (IsEmptyRect(a)) {
        return b;
    }
    if (IsEmptyRect(b)) {
        return a;
    }
    const int64_t left = std::min(a.mX, b.mX);
    const int64_t top = std::min(a.mY, b.mY);
    const int64_t right = std::max(int64_t{a.mX} + a.mWidth, int64_t{b.mX} + b.mWidth);
    const int64_t bottom = std::max(int64_t{a.mY} + a.mHeight, int64_t{b.mY} + b.mHeight);
    constexpr int64_t kMax = std::numeric_limits<int>::max();
    return Rect(int(left), int(top), int(std::min(right - left, kMax)), int(std::min(bottom - top, kMax)));
}

void DamageRegion::Add(const Rect& rect)
{
    if (IsEmptyRect(rect)) {
        return;
    }
    // Held whole already: cutting would leave nothing, and the count is within the limit.
    for (const Rect& kept : mRects) {
        if (Holds(kept, rect)) {
            return;
        }
    }
    // What the others already hold is cut off: the rest is up to four pieces around each part they share. The
    // rectangles there stay whole, so that one added whole is never split.
    std::vector<Rect>& pieces = mPieces;
    std::vector<Rect>& left = mLeft;
    pieces.assign(1, rect);
    for (const Rect& kept : mRects) {
        left.clear();
        for (const Rect& piece : pieces) {
            const Rect common = piece.Intersection(kept);
            if (IsEmptyRect(common)) {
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
        JoinAndKeep(piece);
    }
    Limit();
}

void DamageRegion::JoinAndKeep(const Rect& piece)
{
    // A piece joins a rectangle whose bounding box with it holds nothing else; the box may then join another.
    Rect merged = piece;
    for (bool again = true; again;) {
        again = false;
        for (size_t i = 0; i < mRects.size(); ++i) {
            if (Join(mRects[i], merged)) {
                merged = BoundingBox(mRects[i], merged);
                mRects.erase(mRects.begin() + static_cast<std::ptrdiff_t>(i));
                again = true;
                break;
            }
        }
    }
    mRects.push_back(merged);
}

void DamageRegion::AddWhole(const Rect& rect)
{
    if (IsEmptyRect(rect)) {
        return;
    }
    mRects.push_back(rect);
    TakeInOverlaps(mRects.size() - 1);
    Limit();
}

void DamageRegion::TakeInOverlaps(size_t index)
{
    // The box may reach rectangles the rectangle did not: go on until none overlaps it.
    Rect box = mRects[index];
    mRects.erase(mRects.begin() + static_cast<std::ptrdiff_t>(index));
    for (bool again = true; again;) {
        again = false;
        for (size_t i = 0; i < mRects.size(); ++i) {
            if (Overlap(mRects[i], box)) {
                box = BoundingBox(mRects[i], box);
                mRects.erase(mRects.begin() + static_cast<std::ptrdiff_t>(i));
                again = true;
                break;
            }
        }
    }
    mRects.push_back(box);
}

void DamageRegion::Limit()
{
    while (mRects.size() > kMaxRects) {
        size_t bestA = 0;
        size_t bestB = 1;
        int64_t bestCost = std::numeric_limits<int64_t>::max();
        for (size_t a = 0; a < mRects.size(); ++a) {
            for (size_t b = a + 1; b < mRects.size(); ++b) {
                const int64_t cost = BoxArea(mRects[a], mRects[b]) - AreaOf(mRects[a]) - AreaOf(mRects[b]);
                if (cost < bestCost) {
                    bestCost = cost;
                    bestA = a;
                    bestB = b;
                }
            }
        }
        const Rect box = BoundingBox(mRects[bestA], mRects[bestB]);
        mRects.erase(mRects.begin() + static_cast<std::ptrdiff_t>(bestB));
        mRects[bestA] = box;
        TakeInOverlaps(bestA);
    }
}

void DamageRegion::Clip(const Rect& bounds)
{
    // All inside and no two that join: adding them again in order would give them back as they are.
    bool same = true;
    for (size_t a = 0; a < mRects.size() && same; ++a) {
        same = Holds(bounds, mRects[a]);
        for (size_t b = a + 1; b < mRects.size() && same; ++b) {
            same = !Join(mRects[a], mRects[b]);
        }
    }
    if (same) {
        return;
    }
    mClipped.swap(mRects);
    mRects.clear();
    for (const Rect& rect : mClipped) {
        Add(rect.Intersection(bounds));
    }
}

Rect DamageRegion::Bounds() const
{
    Rect bounds;
    for (const Rect& rect : mRects) {
        bounds = BoundingBox(bounds, rect);
    }
    return bounds;
}

int64_t DamageRegion::Area() const
{
    int64_t area = 0;
    for (const Rect& rect : mRects) {
        area += AreaOf(rect);
    }
    return area;
}

} // namespace Pyxo
