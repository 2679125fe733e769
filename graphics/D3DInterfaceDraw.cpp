// The drawing operations of the 3-D path: textured rectangles, transformed rectangles, textured triangle lists,
// lines, filled rectangles and polygons, all sent to the device as pre-transformed vertices. Clipping to a
// rectangle is done here on polygons, before they are drawn as fans; a damaged region is cut by the device's
// viewport instead (BeginRegions), which leaves every picture's corners as a full draw sends them.
#include "graphics/D3DInterface.h"
#include "graphics/D3DPolygon.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "graphics/TextureData.h"
#include "platform/direct3d/Direct3DDevice.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Pyxo {

namespace {

using Platform::TLVertex;

// Triangles of one DrawPrimitive call of a single-piece triangle list.
constexpr int kTrianglesPerBatch = 100;

// Builds one pre-transformed vertex for the device: depth 0, rhw 1 and no specular colour.
// Untextured draws (lines, fills) leave u and v at 0.
TLVertex Vertex(float x, float y, uint32_t color, float u = 0, float v = 0)
{
    TLVertex vertex;
    vertex.sx = x;
    vertex.sy = y;
    vertex.sz = 0;
    vertex.rhw = 1.0f;
    vertex.color = color;
    vertex.specular = 0;
    vertex.tu = u;
    vertex.tv = v;
    return vertex;
}

// Turns a plain (x, y) offset into matrix form, so that a blit under the transform stack can go
// through BltTransformed like any other transformed quad.
Matrix3 Translation(float x, float y)
{
    Matrix3 transform(true);
    transform.Translate(x, y);
    return transform;
}

// Inclusive on all four edges: a corner lying exactly on the right or bottom edge counts as
// inside. BltTransformed uses this to decide whether a quad needs no polygon clipping at all.
bool InsideClip(const TLVertex& vertex, const Rect& clip)
{
    const auto left = static_cast<float>(clip.mX);
    const auto top = static_cast<float>(clip.mY);
    const auto right = static_cast<float>(clip.mX + clip.mWidth);
    const auto bottom = static_cast<float>(clip.mY + clip.mHeight);
    return vertex.sx >= left && vertex.sx <= right && vertex.sy >= top && vertex.sy <= bottom;
}

/// The pieces a texture-coordinate range in tile units touches: floor(low) up to, not including, ceil(high),
/// within 0 .. count - 1. A range of no width, lying on a piece boundary, still takes the piece it starts.
void PiecesTouched(float low, float high, int count, int& first, int& last)
{
    // Example: low 0.5, high 1.5 gives first 0 and ceil 2 − 1 = 1, so pieces 0 and 1. For low =
    // high = 1.0, ceil gives 1 − 1 = 0, and the max with first lifts last to 1.
    first = static_cast<int>(std::floor(low));
    last = std::max(static_cast<int>(std::ceil(high)) - 1, first);
    // Coordinates below 0 fall to piece 0, and those past the end fall to the last piece. A
    // triangle that wraps outside 0..1 is therefore drawn from the edge pieces only.
    first = std::clamp(first, 0, count - 1);
    last = std::clamp(last, 0, count - 1);
}

/// Whether a float range converts to int without overflow; NaN is not.
bool Representable(float low, float high)
{
    // Every comparison with NaN is false, so a NaN bound fails here. The ±1e9 limits keep the
    // later floor and ceil casts to int well inside the int range.
    return low >= -1.0e9f && high <= 1.0e9f;
}

} // namespace

void D3DInterface::SetBlendMode(int drawMode)
{
    // Draw mode 1 is additive; every other value takes the normal inverse-source-alpha blend.
    const uint32_t destBlend = drawMode == 1 ? Platform::D3DBLEND_ONE : Platform::D3DBLEND_INVSRCALPHA;
    if (mBlendKnown && destBlend == mDestBlend)
        return;
    // The destination factor is sent only if the source factor call succeeded. The factors count
    // as known only when both calls succeed, so after any failure the next draw sends both again.
    const bool set = Platform::Succeeded(
                         mD3DDevice->SetRenderState(Platform::D3DRENDERSTATE_SRCBLEND, Platform::D3DBLEND_SRCALPHA)) &&
                     Platform::Succeeded(mD3DDevice->SetRenderState(Platform::D3DRENDERSTATE_DESTBLEND, destBlend));
    mBlendKnown = set;
    mDestBlend = destBlend;
}

bool D3DInterface::BindTexture(Platform::DirectDrawSurface* texture, const char* label)
{
    // Returns false, meaning no failure, when the same texture is already known to be bound, and
    // skips the device call.
    if (mTextureKnown && texture == mBoundTexture)
        return false;
    const int32_t result = mD3DDevice->SetTexture(0, texture);
    // A failed SetTexture leaves the binding unknown, so the next BindTexture calls the device
    // again even for the same pointer.
    mTextureKnown = result >= 0;
    mBoundTexture = texture;
    return CheckResult(result, label);
}

void D3DInterface::ForgetDeviceStates()
{
    mBlendKnown = false;
    mTextureKnown = false;
    mBoundTexture = nullptr;
}

void D3DInterface::SetLinearFilter(bool on)
{
    // The filter state is cached in the process-wide sLinearFilter, which ForgetDeviceStates does
    // not reset. It is updated even when one of the three calls below fails; such a failure is
    // recorded through CheckResult.
    if (on == sLinearFilter)
        return;
    const char* label = on ? "SetTextureStageState LINEAR" : "SetTextureStageState Point";
    CheckResult(mD3DDevice->SetTextureStageState(0, Platform::D3DTSS_MINFILTER,
                                                 on ? Platform::D3DTFN_LINEAR : Platform::D3DTFN_POINT),
                label);
    CheckResult(mD3DDevice->SetTextureStageState(0, Platform::D3DTSS_MAGFILTER,
                                                 on ? Platform::D3DTFG_LINEAR : Platform::D3DTFG_POINT),
                label);
    // Linear sampling also takes point mip filtering; nearest sampling turns mip filtering off.
    CheckResult(mD3DDevice->SetTextureStageState(0, Platform::D3DTSS_MIPFILTER,
                                                 on ? Platform::D3DTFP_POINT : Platform::D3DTFP_NONE),
                label);
    sLinearFilter = on;
}

bool D3DInterface::BltTexturedQuad(Image* image, float x, float y, const Rect& srcRect, const Color& color,
                                   int drawMode, bool linear)
{
    // With transformed drawing on, the linear argument is ignored and filtering is forced on. True
    // is returned without checking whether Blt drew anything.
    if (mTransformedDraw) {
        // A translation needs no matrix: Blt puts the same corners (and takes the transform stack when there is
        // one), with the filter on as for any transformed quad.
        Blt(image, x, y, srcRect, color, drawMode, true);
        return true;
    }
    auto* source = image ? image->AsMemoryImage() : nullptr;
    if (!Setup() || !PrepareTexture(source))
        return false;
    Blt(image, x, y, srcRect, color, drawMode, linear);
    return true;
}

void D3DInterface::Blt(Image* image, float x, float y, const Rect& srcRect, const Color& color, int drawMode,
                       bool linear)
{
    if (!Setup())
        return;
    // Under a transform the offset becomes a translation matrix, and BltTransformed applies the
    // top of the stack after it. Filtering is forced on and the linear argument is dropped.
    if (!mTransformStack.empty()) {
        BltTransformed(image, nullptr, color, drawMode, srcRect, Translation(x, y), true, 0.0f, 0.0f);
        return;
    }
    auto* source = image ? image->AsMemoryImage() : nullptr;
    if (!PrepareTexture(source))
        return;
    SetBlendMode(drawMode);
    SetLinearFilter(linear);
    // PrepareTexture returned true just above, so the image's texture data is taken to be present
    // here.
    const TextureData& data = *source->mD3DData;
    const uint32_t argb = color.ToInt();
    const int right = srcRect.mX + srcRect.mWidth;
    const int bottom = srcRect.mY + srcRect.mHeight;
    // The source rectangle is walked tile by tile. GetTexture narrows width and height to what the
    // piece holding (srcX, srcY) covers and gives that part's texture coordinates. Each row
    // advances by the height of its last piece.
    for (int srcY = srcRect.mY; srcY < bottom;) {
        int rowHeight = 0;
        for (int srcX = srcRect.mX; srcX < right;) {
            int width = right - srcX;
            int height = bottom - srcY;
            float u1 = 0, v1 = 0, u2 = 0, v2 = 0;
            Platform::DirectDrawSurface* piece = data.GetTexture(srcX, srcY, width, height, u1, v1, u2, v2);
            // A source rectangle reaching outside the image ends where the image does.
            if (piece == nullptr || width <= 0 || height <= 0)
                break;
            // The half-pixel shift lines texel centres up with pixel centres. For example, x = 10
            // at the first source column puts the left edge at 9.5.
            const float left = x + static_cast<float>(srcX - srcRect.mX) - 0.5f;
            const float top = y + static_cast<float>(srcY - srcRect.mY) - 0.5f;
            const float w = static_cast<float>(width);
            const float h = static_cast<float>(height);
            // The corner order top-left, top-right, bottom-left, bottom-right lets a triangle
            // strip cover the quad with two triangles.
            const TLVertex strip[4] = {Vertex(left, top, argb, u1, v1), Vertex(left + w, top, argb, u2, v1),
                                       Vertex(left, top + h, argb, u1, v2), Vertex(left + w, top + h, argb, u2, v2)};
            // A piece that reaches no damaged region is neither bound nor drawn, so the bound
            // texture is left as it was.
            if (!OutsideRegions(strip, 4)) {
                BindTexture(piece, "SetTexture gTexture");
                CheckResult(DrawCut(Platform::D3DPT_TRIANGLESTRIP, strip, 4), "DrawPrimitive (Tri) 1");
            }
            srcX += width;
            rowHeight = height;
        }
        // A row whose first piece could not be had leaves rowHeight at 0. Stopping here keeps srcY
        // from standing still in an endless loop.
        if (rowHeight <= 0)
            break;
        srcY += rowHeight;
    }
}

void D3DInterface::BltTransformed(Image* image, const Rect* clipRect, const Color& color, int drawMode,
                                  const Rect& srcRect, const Matrix3& transform, bool linear, float x, float y)
{
    if (!Setup())
        return;
    auto* source = image ? image->AsMemoryImage() : nullptr;
    if (!PrepareTexture(source))
        return;
    SetBlendMode(drawMode);
    SetLinearFilter(linear);

    // With a transform stack the result is top × translation(x, y) × transform. x and y are then
    // zeroed so that the corner lambda does not add them a second time; without a stack they are
    // added after the transform as a plain offset.
    Matrix3 matrix = transform;
    if (!mTransformStack.empty()) {
        if (x != 0 || y != 0)
            matrix = Translation(x, y) * matrix;
        matrix = mTransformStack.back() * matrix;
        x = 0;
        y = 0;
    }
    const TextureData& data = *source->mD3DData;
    const uint32_t argb = color.ToInt();
    const int right = srcRect.mX + srcRect.mWidth;
    const int bottom = srcRect.mY + srcRect.mHeight;
    for (int srcY = srcRect.mY; srcY < bottom;) {
        int rowHeight = 0;
        for (int srcX = srcRect.mX; srcX < right;) {
            int width = right - srcX;
            int height = bottom - srcY;
            float u1 = 0, v1 = 0, u2 = 0, v2 = 0;
            Platform::DirectDrawSurface* piece = data.GetTexture(srcX, srcY, width, height, u1, v1, u2, v2);
            if (piece == nullptr || width <= 0 || height <= 0)
                break;
            const auto left = static_cast<float>(srcX - srcRect.mX);
            const auto top = static_cast<float>(srcY - srcRect.mY);
            const float w = static_cast<float>(width);
            const float h = static_cast<float>(height);
            // Each corner is given in the piece's position within the source rectangle, mapped
            // through the matrix, then offset and shifted by half a pixel.
            const auto corner = [&](float cx, float cy, float u, float v) {
                const Vector2 p = matrix * Vector2(cx, cy);
                return Vertex(p.x + x - 0.5f, p.y + y - 0.5f, argb, u, v);
            };
            const TLVertex strip[4] = {corner(left, top, u1, v1), corner(left + w, top, u2, v1),
                                       corner(left, top + h, u1, v2), corner(left + w, top + h, u2, v2)};
            // A skipped piece must still advance srcX and the row height, or the loop would take
            // the same piece again.
            if (OutsideRegions(strip, 4)) {
                srcX += width;
                rowHeight = height;
                continue;
            }
            BindTexture(piece, "SetTexture gTexture");
            // When all four corners lie in the clip, the quad goes as a strip. Otherwise it is cut
            // as a polygon, which costs clipping passes.
            if (clipRect == nullptr || std::all_of(std::begin(strip), std::end(strip), [&](const TLVertex& vertex) {
                    return InsideClip(vertex, *clipRect);
                })) {
                CheckResult(DrawCut(Platform::D3DPT_TRIANGLESTRIP, strip, 4), "DrawPrimitive (Tri) 3");
            } else {
                D3DPolygon polygon;
                // The order 0, 1, 3, 2 turns the strip's zigzag order into the perimeter order a
                // polygon needs.
                for (const int i : {0, 1, 3, 2})
                    polygon.Add(strip[i]);
                DrawClippedPolygon(polygon, *clipRect);
            }
            srcX += width;
            rowHeight = height;
        }
        if (rowHeight <= 0)
            break;
        srcY += rowHeight;
    }
}

void D3DInterface::DrawClippedPolygon(const D3DPolygon& polygon, const Rect& clipRect)
{
    const auto left = static_cast<float>(clipRect.mX);
    const auto top = static_cast<float>(clipRect.mY);
    const auto right = static_cast<float>(clipRect.mX + clipRect.mWidth);
    const auto bottom = static_cast<float>(clipRect.mY + clipRect.mHeight);
    // A bound that every vertex lies inside would give the polygon back as it is: that pass is left out (a picture
    // reaching past its clip mostly does so on one side).
    D3DPolygon buffers[2];
    const D3DPolygon* current = &polygon;
    size_t next = 0;
    // Each pass reads current and writes into the buffer that current is not, then flips next. The
    // caller's polygon is read only on the first pass that cuts, and an output never overwrites
    // its own input.
    const auto pass = [&](VertexComponent component, float bound, bool atLeast) {
        if (atLeast ? PolygonWithinMin(component, bound, *current) : PolygonWithinMax(component, bound, *current))
            return;
        D3DPolygon& out = buffers[next];
        if (atLeast)
            ClipPolygonMin(component, bound, *current, out);
        else
            ClipPolygonMax(component, bound, *current, out);
        current = &out;
        next ^= 1;
    };
    pass(VertexComponent::X, left, true);
    pass(VertexComponent::Y, top, true);
    pass(VertexComponent::X, right, false);
    pass(VertexComponent::Y, bottom, false);
    // A polygon cut down to two or fewer vertices lies outside the clip and draws nothing.
    if (current->Size() > 2)
        CheckResult(DrawCut(Platform::D3DPT_TRIANGLEFAN, current->Data(), static_cast<uint32_t>(current->Size())),
                    "DrawPrimitive (Tri) 2");
}

void D3DInterface::DrawTrianglesTex(Image* image, const TriVertex (*vertices)[3], int numTriangles, const Color& color,
                                    int drawMode, float tx, float ty, bool linear)
{
    if (!Setup())
        return;
    auto* source = image ? image->AsMemoryImage() : nullptr;
    if (!PrepareTexture(source) || vertices == nullptr || numTriangles <= 0)
        return;
    SetBlendMode(drawMode);
    SetLinearFilter(linear);
    const TextureData& data = *source->mD3DData;
    const uint32_t argb = color.ToInt();
    const auto vertexOf = [&](const TriVertex& in, float u, float v) {
        // A vertex colour of 0 stands for "use the draw colour".
        return Vertex(in.x + tx, in.y + ty, in.color != 0 ? in.color : argb, u, v);
    };

    // When the whole texture fits one piece, u and v are only scaled into that piece. Triangles
    // are batched 100 at a time: 250 triangles go as draws of 100, 100 and 50.
    if (data.mMaxTotalU <= 1.0f && data.mMaxTotalV <= 1.0f) {
        BindTexture(data.mTextures[0].mTexture, "SetTexture gTexture");
        std::array<TLVertex, kTrianglesPerBatch * 3> batch;
        uint32_t collected = 0;
        for (int i = 0; i < numTriangles; ++i) {
            for (const TriVertex& in : vertices[i])
                batch[collected++] = vertexOf(in, in.u * data.mMaxTotalU, in.v * data.mMaxTotalV);
            if (collected == batch.size() || i == numTriangles - 1) {
                CheckResult(DrawCut(Platform::D3DPT_TRIANGLELIST, batch.data(), collected), "DrawPrimitive (TriList)");
                collected = 0;
            }
        }
        return;
    }

    // Several pieces: each triangle is copied into every piece its texture coordinates touch, in that piece's
    // own coordinates, and cut to the piece.
    for (int i = 0; i < numTriangles; ++i) {
        const TriVertex(&triangle)[3] = vertices[i];
        float u[3];
        float v[3];
        for (int k = 0; k < 3; ++k) {
            // Scaling by mMaxTotalU and mMaxTotalV turns the image-relative coordinates into tile
            // units, where piece n spans n to n + 1.
            u[k] = triangle[k].u * data.mMaxTotalU;
            v[k] = triangle[k].v * data.mMaxTotalV;
        }
        const auto [uLow, uHigh] = std::minmax({u[0], u[1], u[2]});
        const auto [vLow, vHigh] = std::minmax({v[0], v[1], v[2]});
        // Triangles whose coordinates are NaN or too large to convert are skipped before
        // PiecesTouched casts them to int.
        if (!Representable(uLow, uHigh) || !Representable(vLow, vHigh))
            continue;
        int firstColumn = 0, lastColumn = 0, firstRow = 0, lastRow = 0;
        PiecesTouched(uLow, uHigh, data.mTexVecWidth, firstColumn, lastColumn);
        PiecesTouched(vLow, vHigh, data.mTexVecHeight, firstRow, lastRow);
        for (int row = firstRow; row <= lastRow; ++row) {
            for (int column = firstColumn; column <= lastColumn; ++column) {
                const TexturePiece* piece = data.PieceAt(column, row);
                if (piece == nullptr || piece->mWidth <= 0 || piece->mHeight <= 0)
                    continue;
                // The last column and row hold smaller pieces: their coordinates are stretched to the piece.
                const float uScale = column == data.mTexVecWidth - 1
                                         ? static_cast<float>(data.mTexPieceWidth) / static_cast<float>(piece->mWidth)
                                         : 1.0f;
                const float vScale = row == data.mTexVecHeight - 1
                                         ? static_cast<float>(data.mTexPieceHeight) / static_cast<float>(piece->mHeight)
                                         : 1.0f;
                D3DPolygon polygon;
                for (int k = 0; k < 3; ++k)
                    polygon.Add(vertexOf(triangle[k], (u[k] - static_cast<float>(column)) * uScale,
                                         (v[k] - static_cast<float>(row)) * vScale));
                // What survives ClipToTextureSpace is drawn. Two or fewer vertices mean the
                // triangle has no area within this piece.
                ClipToTextureSpace(polygon);
                if (polygon.Size() <= 2)
                    continue;
                BindTexture(piece->mTexture, "SetTexture gTexture");
                CheckResult(DrawCut(Platform::D3DPT_TRIANGLEFAN, polygon.Data(), static_cast<uint32_t>(polygon.Size())),
                            "DrawPrimitive (Tri) 4");
            }
        }
    }
}

void D3DInterface::DrawLine(double startX, double startY, double endX, double endY, const Color& color, int drawMode)
{
    if (!Setup())
        return;
    SetBlendMode(drawMode);
    Vector2 start(static_cast<float>(startX), static_cast<float>(startY));
    Vector2 end(static_cast<float>(endX), static_cast<float>(endY));
    // Lines take no half-pixel shift, unlike quads and filled rectangles.
    if (!mTransformStack.empty()) {
        start = mTransformStack.back() * start;
        end = mTransformStack.back() * end;
    }
    const uint32_t argb = color.ToInt();
    // The third vertex draws the line's last pixel, which a strip leaves out.
    const TLVertex line[3] = {Vertex(start.x, start.y, argb), Vertex(end.x, end.y, argb),
                              Vertex(end.x + 0.5f, end.y + 0.5f, argb)};
    // Lines and fills draw untextured, so the texture is unbound; this is skipped when the binding
    // is already known to be none.
    BindTexture(nullptr, "SetTexture NULL");
    CheckResult(DrawCut(Platform::D3DPT_LINESTRIP, line, 3), "DrawPrimitive (Line)");
}

void D3DInterface::FillRect(const Rect& rect, const Color& color, int drawMode)
{
    if (!Setup())
        return;
    SetBlendMode(drawMode);
    // The edges sit half a pixel back, so that the rectangle covers exactly the pixels from mX to
    // mX + mWidth − 1.
    const float left = static_cast<float>(rect.mX) - 0.5f;
    const float top = static_cast<float>(rect.mY) - 0.5f;
    const float right = static_cast<float>(rect.mX + rect.mWidth) - 0.5f;
    const float bottom = static_cast<float>(rect.mY + rect.mHeight) - 0.5f;
    const uint32_t argb = color.ToInt();
    TLVertex strip[4] = {Vertex(left, top, argb), Vertex(right, top, argb), Vertex(left, bottom, argb),
                         Vertex(right, bottom, argb)};
    if (!mTransformStack.empty()) {
        // Deliberate: under a transform the half-pixel offset is taken a second time.
        for (TLVertex& vertex : strip) {
            const Vector2 p = mTransformStack.back() * Vector2(vertex.sx, vertex.sy);
            vertex.sx = p.x - 0.5f;
            vertex.sy = p.y - 0.5f;
        }
    }
    // A rectangle outside every damaged region returns before any texture change or draw call.
    if (OutsideRegions(strip, 4))
        return;
    BindTexture(nullptr, "SetTexture NULL");
    CheckResult(DrawCut(Platform::D3DPT_TRIANGLESTRIP, strip, 4), "DrawPrimitive (Rect)");
}

void D3DInterface::FillPolygon(const Point* points, int count, const Rect* clipRect, const Color& color, int drawMode,
                               int tx, int ty)
{
    // Fewer than three points make no area and draw nothing.
    if (points == nullptr || count <= 2 || !Setup())
        return;
    SetBlendMode(drawMode);
    BindTexture(nullptr, "SetTexture NULL");
    const uint32_t argb = color.ToInt();
    D3DPolygon polygon;
    for (int i = 0; i < count; ++i) {
        // The (tx, ty) offset is added before the transform, so it is transformed along with the
        // points.
        Vector2 p(static_cast<float>(points[i].mX + tx), static_cast<float>(points[i].mY + ty));
        if (!mTransformStack.empty())
            p = mTransformStack.back() * p;
        polygon.Add(Vertex(p.x, p.y, argb));
    }
    // A clipped polygon goes through DrawClippedPolygon, which leaves out the passes whose bound
    // the polygon already lies within.
    if (clipRect != nullptr) {
        DrawClippedPolygon(polygon, *clipRect);
        return;
    }
    CheckResult(DrawCut(Platform::D3DPT_TRIANGLEFAN, polygon.Data(), static_cast<uint32_t>(polygon.Size())),
                "DrawPrimitive (FillPoly)");
}

} // namespace Pyxo
