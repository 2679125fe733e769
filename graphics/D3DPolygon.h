#pragma once

#include "platform/direct3d/Direct3DTypes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace Pyxo {

static_assert(std::is_trivially_copyable_v<Platform::TLVertex> && std::is_trivially_destructible_v<Platform::TLVertex>);

/// A polygon of pre-transformed vertices, as the 3-D path clips and draws it: up to 100 vertices in place, more
/// on the heap. Plain value type. The places in place are not filled until a vertex goes there: every clipped
/// picture makes three of these.
class D3DPolygon {
public:
    static constexpr size_t kInPlace = 100;

    D3DPolygon() = default;
    D3DPolygon(const D3DPolygon& other) : mHeap(other.mHeap), mCount(other.mCount)
    {
        std::memcpy(mInPlace, other.mInPlace, std::min(mCount, kInPlace) * sizeof(Platform::TLVertex));
    }
    D3DPolygon& operator=(const D3DPolygon& other)
    {
        if (this != &other) {
            mHeap = other.mHeap;
            mCount = other.mCount;
            std::memcpy(mInPlace, other.mInPlace, std::min(mCount, kInPlace) * sizeof(Platform::TLVertex));
        }
        return *this;
    }

    void Clear()
    {
        mCount = 0;
        mHeap.clear();
    }
    void Add(const Platform::TLVertex& vertex)
    {
        if (mCount < kInPlace) {
            std::construct_at(reinterpret_cast<Platform::TLVertex*>(mInPlace) + mCount, vertex);
            ++mCount;
            return;
        }
        AddOnHeap(vertex);
    }
    [[nodiscard]] size_t Size() const { return mCount; }
    [[nodiscard]] const Platform::TLVertex* Data() const { return mCount > kInPlace ? mHeap.data() : InPlace(); }
    [[nodiscard]] const Platform::TLVertex& operator[](size_t i) const { return Data()[i]; }

private:
    void AddOnHeap(const Platform::TLVertex& vertex);

    // Vertices are trivially copyable: the bytes hold them once written (std::construct_at, memcpy).
    [[nodiscard]] const Platform::TLVertex* InPlace() const
    {
        return reinterpret_cast<const Platform::TLVertex*>(mInPlace);
    }

    alignas(Platform::TLVertex) std::byte mInPlace[kInPlace * sizeof(Platform::TLVertex)];
    std::vector<Platform::TLVertex> mHeap; // all vertices, once there are more than kInPlace
    size_t mCount = 0;
};

/// Vertex components a clipping pass can look at.
enum class VertexComponent { X = 0, Y = 1, Z = 2, U = 3, V = 4 };

/// One clipping pass: `out` becomes the part of `in` whose component is at least `bound` (Min) or at most `bound`
/// (Max); a vertex on the bound is inside for both ends of an edge, so nothing on the bound is lost and no
/// intersection divides by zero. Fewer than 2 vertices in give none out.
void ClipPolygonMin(VertexComponent component, float bound, const D3DPolygon& in, D3DPolygon& out);
void ClipPolygonMax(VertexComponent component, float bound, const D3DPolygon& in, D3DPolygon& out);
/// Whether every vertex lies inside the bound (at least it for Min, at most it for Max) in a polygon of 2 or more:
/// the clipping pass would give the polygon back as it is.
[[nodiscard]] bool PolygonWithinMin(VertexComponent component, float bound, const D3DPolygon& polygon);
[[nodiscard]] bool PolygonWithinMax(VertexComponent component, float bound, const D3DPolygon& polygon);
/// a + (b - a) t in position and texture coordinates; each colour channel likewise, truncated, when the colours
/// differ; depth, reciprocal w and specular stay a's.
[[nodiscard]] Platform::TLVertex InterpolateVertex(const Platform::TLVertex& a, const Platform::TLVertex& b, float t);
/// Cuts the polygon to 0 <= u <= 1 and 0 <= v <= 1.
void ClipToTextureSpace(D3DPolygon& polygon);

} // namespace Pyxo
