/*
 * Clips a triangle to a rectangle by running its polygon through four one-edge passes: left,
 * right, top, then bottom. Each pass keeps the vertices inside its bound and adds a cut vertex
 * wherever an edge crosses the bound. Polygons hold pointers, either to the caller's three
 * vertices or to records in a ClipVertexPool. ClipTriangleToRect empties that pool at its start,
 * so a result's pointers last only until the next clip into the same pool, and only while the
 * caller's vertices live. Cuts that would overflow the pool or a polygon are dropped.
 */
#include "graphics/raster/TriangleClipper.h"

#include <cstdint>

namespace Raster {

namespace {

// Interpolates every field from p toward q by t and stores the result in the pool's next record.
// Returns null once the pool is full, and the passes then add no vertex.
TriVertex* Cut(const TriVertex& p, const TriVertex& q, float t, ClipVertexPool& pool)
{
    if (pool.count >= ClipVertexPool::kCapacity)
        return nullptr;
    TriVertex cut;
    cut.x = p.x + (q.x - p.x) * t;
    cut.y = p.y + (q.y - p.y) * t;
    cut.u = p.u + (q.u - p.u) * t;
    cut.v = p.v + (q.v - p.v) * t;
    // Each channel as a whole number: the difference times t, truncated; t in 0..1 keeps it between p and q.
    uint32_t color = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int pc = static_cast<int>((p.color >> shift) & 0xFF);
        const int qc = static_cast<int>((q.color >> shift) & 0xFF);
        // For example, pc 200, qc 100 and t 0.25 give 200 + (−100 × 0.25) = 175.
        const auto channel = static_cast<int>(static_cast<float>(pc) + static_cast<float>(qc - pc) * t);
        color |= static_cast<uint32_t>(channel & 0xFF) << shift;
    }
    cut.color = color;
    TriVertex& record = pool.records[static_cast<std::size_t>(pool.count++)];
    record = cut;
    return &record;
}

enum class Edge { Left, Right, Top, Bottom };

// The tests are strict, so a vertex lying exactly on the bound counts as inside and keeps the
// pixel centres on it.
template <Edge kEdge>
bool Outside(const TriVertex& vertex, float bound)
{
    switch (kEdge) {
    case Edge::Left:
        return vertex.x < bound;
    case Edge::Right:
        return vertex.x > bound;
    case Edge::Top:
        return vertex.y < bound;
    case Edge::Bottom:
        return vertex.y > bound;
    }
    return false;
}

template <Edge kEdge>
ClipPolygon ClipPass(const ClipPolygon& input, float bound, ClipVertexPool& pool)
{
    ClipPolygon output;
    if (input.count < 3)
        return output;
    const auto emit = [&output](const TriVertex* vertex) {
        if (vertex != nullptr && output.count < ClipPolygon::kCapacity)
            output.vertices[static_cast<std::size_t>(output.count++)] = vertex;
    };
    // The cut always runs from the outside end toward the inside one, so an edge gives the same
    // point whichever way a polygon walks it. One end is strictly beyond the bound and the other
    // is not, so CutEdgeAtX/Y never divide by zero.
    const auto cut = [&](const TriVertex& outside, const TriVertex& inside) {
        return kEdge == Edge::Left || kEdge == Edge::Right ? CutEdgeAtX(outside, inside, bound, pool)
                                                           : CutEdgeAtY(outside, inside, bound, pool);
    };
    // Walks each edge from current to next, wrapping from the last vertex back to vertex 0. An
    // inside vertex is kept, and an edge with exactly one end outside adds its cut point, so a
    // triangle can grow to a pentagon and beyond.
    for (int i = 0; i < input.count; ++i) {
        const TriVertex& current = *input.vertices[static_cast<std::size_t>(i)];
        const TriVertex& next = *input.vertices[static_cast<std::size_t>(i + 1 < input.count ? i + 1 : 0)];
        const bool currentOut = Outside<kEdge>(current, bound);
        const bool nextOut = Outside<kEdge>(next, bound);
        if (!currentOut) {
            emit(&current);
            if (nextOut)
                emit(cut(next, current));
        } else if (!nextOut) {
            emit(cut(current, next));
        }
    }
    return output;
}

} // namespace

// The cut lies on the bound itself: interpolated, a far outside end leaves it a rounding step inside, which would
// lose the row or column of pixel centres on the bound.
const TriVertex* CutEdgeAtX(const TriVertex& p, const TriVertex& q, float bound, ClipVertexPool& pool)
{
    TriVertex* cut = Cut(p, q, (bound - p.x) / (q.x - p.x), pool);
    if (cut != nullptr)
        cut->x = bound;
    return cut;
}

const TriVertex* CutEdgeAtY(const TriVertex& p, const TriVertex& q, float bound, ClipVertexPool& pool)
{
    TriVertex* cut = Cut(p, q, (bound - p.y) / (q.y - p.y), pool);
    if (cut != nullptr)
        cut->y = bound;
    return cut;
}

ClipPolygon ClipPolygonLeft(const ClipPolygon& input, float bound, ClipVertexPool& pool)
{
    return ClipPass<Edge::Left>(input, bound, pool);
}

ClipPolygon ClipPolygonRight(const ClipPolygon& input, float bound, ClipVertexPool& pool)
{
    return ClipPass<Edge::Right>(input, bound, pool);
}

ClipPolygon ClipPolygonTop(const ClipPolygon& input, float bound, ClipVertexPool& pool)
{
    return ClipPass<Edge::Top>(input, bound, pool);
}

ClipPolygon ClipPolygonBottom(const ClipPolygon& input, float bound, ClipVertexPool& pool)
{
    return ClipPass<Edge::Bottom>(input, bound, pool);
}

ClipPolygon ClipTriangleToRect(const TriVertex& a, const TriVertex& b, const TriVertex& c, const ClipBounds& bounds,
                               ClipVertexPool& pool)
{
    // Reusing the pool from record 0 invalidates the cut vertices returned by the previous clip.
    pool.count = 0;
    ClipPolygon polygon;
    polygon.vertices[0] = &a;
    polygon.vertices[1] = &b;
    polygon.vertices[2] = &c;
    polygon.count = 3;
    // Most triangles lie wholly inside, where every pass would hand the three vertices on unchanged.
    if (InsideBounds(a, bounds) && InsideBounds(b, bounds) && InsideBounds(c, bounds))
        return polygon;
    polygon = ClipPolygonLeft(polygon, bounds.left, pool);
    polygon = ClipPolygonRight(polygon, bounds.right, pool);
    polygon = ClipPolygonTop(polygon, bounds.top, pool);
    polygon = ClipPolygonBottom(polygon, bounds.bottom, pool);
    // Fewer than three vertices cover no area, including a polygon left wholly outside one bound,
    // so the result comes back empty.
    if (polygon.count < 3)
        polygon.count = 0;
    return polygon;
}

} // namespace Raster
