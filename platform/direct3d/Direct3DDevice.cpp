/*
 * Implements a Direct3D device in software on top of the emulated DirectDraw surfaces. The setters
 * check each render state and stage-0 texture state against the few values the rasterizer can
 * follow, then store them in mRenderStates and mStageStates. DrawPrimitive reads those arrays,
 * mTexture and mViewport to fill a Batch, converts the vertices into the reused mVertices buffer,
 * and hands triangles or line quads to Raster::SoftwareDrawTriangleStrip. Targets in a pixel
 * format the rasterizer cannot write are drawn through mScratch, an ARGB copy of the touched area
 * that is written back afterwards. DrawPrimitive refuses to draw until BeginScene has opened a
 * scene, and an injected failure is taken at the start of each call, before any argument check.
 */
#include "platform/direct3d/Direct3DDevice.h"

#include "platform/direct3d/Direct3D.h"
#include "platform/direct3d/Direct3DEmulation.h"
#include "platform/direct3d/LineRuns.h"
#include "platform/directdraw/DirectDrawEmulation.h"
#include "platform/directdraw/DirectDrawSurface.h"
#include "platform/directdraw/PixelCodec.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Platform {
namespace {

// More vertices than this in one call are refused, so that every index fits an int.
constexpr uint32_t kMaxVertices = 1u << 24;

// Maps the four surface formats the rasterizer writes in place; any other target format sends
// DrawPrimitive through the ARGB scratch copy.
bool RasterFormatOf(const PixelFormat& format, Raster::PixelFormat& raster)
{
    if (format == kFormat8888)
        raster = Raster::PixelFormat::Argb8888;
    else if (format == kFormatX888)
        raster = Raster::PixelFormat::Rgb888;
    else if (format == kFormat565)
        raster = Raster::PixelFormat::Rgb565;
    else if (format == kFormat555)
        raster = Raster::PixelFormat::Rgb555;
    else
        return false;
    return true;
}

// A texture is accepted only as direct RGB of 16, 24 or 32 bits; palettised and non-RGB surfaces
// fail here, and SetTexture then returns D3DERR_TEXTURE_NO_SUPPORT.
bool IsSampledFormat(const PixelFormat& format)
{
    return (format.flags & DDPF_RGB) != 0 && (format.flags & DDPF_PALETTEINDEXED8) == 0 &&
           (format.rgbBitCount == 16 || format.rgbBitCount == 24 || format.rgbBitCount == 32);
}

// Interpolates each of the four bytes separately, rounding to nearest and clamping to 0..255. For
// example, a byte going from 0xFF to 0x00 at t = 0.5 gives 255 - 127.5 + 0.5 = 128, so 0x80; equal
// colours return at once.
uint32_t LerpColour(uint32_t from, uint32_t to, float t)
{
    if (from == to)
        return from;
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float a = static_cast<float>((from >> shift) & 0xFF);
        const float b = static_cast<float>((to >> shift) & 0xFF);
        const float channel = std::clamp(a + (b - a) * t + 0.5f, 0.0f, 255.0f);
        result |= static_cast<uint32_t>(channel) << shift;
    }
    return result;
}

// Only reorders the arguments for the rasterizer, so that every draw path passes the fields of one
// Batch in the same order.
void Rasterize(const Raster::TriVertex* vertices, int count, const Raster::TriClipRect& clip,
               const Raster::TriClipRect& cut, const Raster::TriDestination& destination,
               const Raster::TriTexture* texture, uint32_t color, Raster::DrawMode mode, bool filter,
               bool vertexColours)
{
    Raster::SoftwareDrawTriangleStrip(vertices, count, texture, color, mode, clip, cut, destination, filter,
                                      vertexColours);
}

} // namespace

// The device keeps its Direct3D object and its target through ComRef; the viewport starts as the
// size of the whole target.
Direct3DDevice::Direct3DDevice(Direct3D* direct3D, DirectDrawSurface* target)
    : mDirect3D(ComRef<Direct3D>::Share(direct3D)), mTarget(ComRef<DirectDrawSurface>::Share(target))
{
    mViewport.width = static_cast<uint32_t>(target->Width());
    mViewport.height = static_cast<uint32_t>(target->Height());

    // A new device has no depth buffer, culls counter-clockwise triangles, copies its source without blending,
    // and takes stage 0's colour as texture times diffuse and its alpha from the texture.
    mRenderStates[D3DRENDERSTATE_ZENABLE] = 0;
    mRenderStates[D3DRENDERSTATE_ZWRITEENABLE] = 1;
    mRenderStates[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
    mRenderStates[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
    mRenderStates[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
    mRenderStates[D3DRENDERSTATE_LIGHTING] = 1;
    mStageStates[D3DTSS_COLOROP] = D3DTOP_MODULATE;
    mStageStates[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    mStageStates[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    mStageStates[D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
    mStageStates[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    mStageStates[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Textures wrap in both directions and sample with point filtering and no mipmaps until a
    // stage state changes that.
    mStageStates[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
    mStageStates[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
    mStageStates[D3DTSS_MAGFILTER] = D3DTFG_POINT;
    mStageStates[D3DTSS_MINFILTER] = D3DTFN_POINT;
    mStageStates[D3DTSS_MIPFILTER] = D3DTFP_NONE;
    // The live-device count goes up here and down again in the destructor.
    CountDirect3DDevice(1);
}

Direct3DDevice::~Direct3DDevice()
{
    CountDirect3DDevice(-1);
}

uint32_t Direct3DDevice::AddRef()
{
    return ++mRefCount;
}

// The device deletes itself when the last reference goes, so a caller must not touch it after a
// Release that returned 0.
uint32_t Direct3DDevice::Release()
{
    const uint32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

// A state outside the array reads as 0 instead of indexing past the end.
uint32_t Direct3DDevice::RenderState(uint32_t state) const
{
    return state < mRenderStates.size() ? mRenderStates[state] : 0;
}

uint32_t Direct3DDevice::TextureStageState(uint32_t state) const
{
    return state < mStageStates.size() ? mStageStates[state] : 0;
}

// Copies the fixed emulated capabilities; a null pointer is rejected only after any injected
// failure has been taken.
HResult Direct3DDevice::GetCaps(DeviceDesc7* desc)
{
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::GetCaps); Failed(injected))
        return injected;
    if (!desc)
        return DDERR_INVALIDPARAMS;
    *desc = EmulatedDeviceCaps();
    return D3D_OK;
}

// Each format reaches the callback as a pointer to a loop-local copy, so the callback cannot
// change the emulated list; D3DENUMRET_CANCEL stops the enumeration, yet the call still succeeds.
HResult Direct3DDevice::EnumTextureFormats(EnumTextureFormatsCallback callback, void* context)
{
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::EnumTextureFormats); Failed(injected))
        return injected;
    if (!callback)
        return DDERR_INVALIDPARAMS;
    for (PixelFormat format : EmulatedTextureFormats()) {
        if (callback(&format, context) == D3DENUMRET_CANCEL)
            break;
    }
    return D3D_OK;
}

// The viewport is stored as given, even when it reaches beyond the target; ClipRect trims it to
// the target at draw time.
HResult Direct3DDevice::SetViewport(const Viewport7* viewport)
{
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::SetViewport); Failed(injected))
        return injected;
    if (!viewport || viewport->width == 0 || viewport->height == 0)
        return DDERR_INVALIDPARAMS;
    mViewport = *viewport;
    return D3D_OK;
}

// Clamps the viewport to the target in 64 bits, so that x + width cannot overflow. For example, a
// viewport at x 600 with width 400 on a 640-wide target gives left 600 and width 40; at x 700 both
// edges become 640 and the width is 0, so draws and clears touch nothing.
Raster::TriClipRect Direct3DDevice::ClipRect() const
{
    const int64_t left = std::min<int64_t>(mViewport.x, mTarget->Width());
    const int64_t top = std::min<int64_t>(mViewport.y, mTarget->Height());
    const int64_t right = std::min<int64_t>(int64_t{mViewport.x} + mViewport.width, mTarget->Width());
    const int64_t bottom = std::min<int64_t>(int64_t{mViewport.y} + mViewport.height, mTarget->Height());
    return {static_cast<int32_t>(left), static_cast<int32_t>(top),
            static_cast<int32_t>(std::max<int64_t>(right - left, 0)),
            static_cast<int32_t>(std::max<int64_t>(bottom - top, 0))};
}

HResult Direct3DDevice::Clear(uint32_t count, const ClearRect* rects, uint32_t flags, uint32_t color, float /*z*/,
                              uint32_t /*stencil*/)
{
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::Clear); Failed(injected))
        return injected;
    // Depth and stencil clears fail as if the buffer were absent, before the target flag is looked
    // at.
    if (flags & D3DCLEAR_ZBUFFER)
        return D3DERR_ZBUFFER_NOTPRESENT;
    if (flags & D3DCLEAR_STENCIL)
        return D3DERR_STENCILBUFFER_NOTPRESENT;
    if (count > 0 && !rects)
        return DDERR_INVALIDPARAMS;
    // Without D3DCLEAR_TARGET nothing is cleared, yet a call with valid arguments still succeeds.
    if ((flags & D3DCLEAR_TARGET) == 0)
        return D3D_OK;
    if (mTarget->LockCount() > 0)
        return DDERR_SURFACEBUSY;

    const Raster::TriClipRect clip = ClipRect();
    const PixelCodec codec(mTarget->Format());
    const int bytes = codec.BytesPerPixel();
    // The ARGB colour is converted once into the target's pixel value, then written at the
    // target's pixel size.
    const uint32_t value = codec.FromArgb(color);
    uint8_t* top = mTarget->DrawingTopRow();
    const int32_t pitch = mTarget->Pitch();
    // Each rectangle is clipped to the viewport's clip rectangle, with right and bottom exclusive;
    // a rectangle whose edges cross after clipping leaves both loops empty.
    const auto fill = [&](int64_t left, int64_t upper, int64_t right, int64_t lower) {
        left = std::max<int64_t>(left, clip.x);
        upper = std::max<int64_t>(upper, clip.y);
        right = std::min<int64_t>(right, int64_t{clip.x} + clip.width);
        lower = std::min<int64_t>(lower, int64_t{clip.y} + clip.height);
        for (int64_t y = upper; y < lower; ++y) {
            uint8_t* pixel = top + y * pitch + left * bytes;
            for (int64_t x = left; x < right; ++x, pixel += bytes)
                PixelCodec::Write(pixel, bytes, value);
        }
    };
    // With no rectangles, the whole clipped viewport is cleared.
    if (count == 0) {
        fill(clip.x, clip.y, int64_t{clip.x} + clip.width, int64_t{clip.y} + clip.height);
    } else {
        for (uint32_t i = 0; i < count; ++i)
            fill(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
    }
    // Reports the write to the target, as DrawPrimitive also does after drawing.
    mTarget->NoteDrawn();
    return D3D_OK;
}

HResult Direct3DDevice::SetRenderTarget(DirectDrawSurface* target, uint32_t /*flags*/)
{
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::SetRenderTarget); Failed(injected))
        return injected;
    if (!target)
        return DDERR_INVALIDPARAMS;
    // Only a surface created with the 3D-device capability can be drawn into; the viewport is
    // kept, and ClipRect re-clamps it to the new target's size.
    if ((target->Caps() & DDSCAPS_3DDEVICE) == 0)
        return DDERR_INVALIDCAPS;
    mTarget = ComRef<DirectDrawSurface>::Share(target);
    return D3D_OK;
}

HResult Direct3DDevice::BeginScene()
{
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::BeginScene); Failed(injected))
        return injected;
    // Scenes do not nest: a second BeginScene fails and leaves the open scene as it is.
    if (mInScene)
        return D3DERR_SCENE_IN_SCENE;
    mInScene = true;
    return D3D_OK;
}

HResult Direct3DDevice::EndScene()
{
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::EndScene); Failed(injected))
        return injected;
    if (!mInScene)
        return D3DERR_SCENE_NOT_IN_SCENE;
    mInScene = false;
    return D3D_OK;
}

HResult Direct3DDevice::SetRenderState(uint32_t state, uint32_t value)
{
    // The call is recorded before the injected failure and validation, so a recording also shows
    // calls that end up refused.
    if (RecordingDeviceCalls())
        RecordDeviceCall({RecordedDeviceCall::Kind::SetRenderState, state, value, nullptr, 0, {}});
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::SetRenderState); Failed(injected))
        return injected;
    // Only the states listed here can be set, and every other state fails, so the array is written
    // only at these indices; the enable states take any value unchecked.
    switch (state) {
    case D3DRENDERSTATE_ZENABLE:
    case D3DRENDERSTATE_ZWRITEENABLE:
    case D3DRENDERSTATE_DITHERENABLE:
    case D3DRENDERSTATE_ALPHABLENDENABLE:
    case D3DRENDERSTATE_SPECULARENABLE:
    case D3DRENDERSTATE_LIGHTING:
        break;
    case D3DRENDERSTATE_SRCBLEND:
    case D3DRENDERSTATE_DESTBLEND:
        if (value < D3DBLEND_ZERO || value > 13)
            return DDERR_INVALIDPARAMS;
        break;
    // The cull mode must lie in the range from D3DCULL_NONE to D3DCULL_CCW.
    case D3DRENDERSTATE_CULLMODE:
        if (value < D3DCULL_NONE || value > D3DCULL_CCW)
            return DDERR_INVALIDPARAMS;
        break;
    default:
        return DDERR_INVALIDPARAMS;
    }
    mRenderStates[state] = value;
    return D3D_OK;
}

HResult Direct3DDevice::SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value)
{
    if (RecordingDeviceCalls())
        RecordDeviceCall({RecordedDeviceCall::Kind::SetTextureStageState, state, value, nullptr, 0, {}});
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::SetTextureStageState); Failed(injected))
        return injected;
    // Only stage 0 exists; a request for any other stage fails before the state is looked at.
    if (stage != 0)
        return DDERR_INVALIDPARAMS;
    // Each state takes only the values the draw code follows, and an unsupported one fails with
    // its own error code; the value is stored only after it passes.
    switch (state) {
    case D3DTSS_COLOROP:
        if (value != D3DTOP_MODULATE && value != D3DTOP_SELECTARG1)
            return D3DERR_UNSUPPORTEDCOLOROPERATION;
        break;
    case D3DTSS_ALPHAOP:
        if (value != D3DTOP_MODULATE && value != D3DTOP_SELECTARG1)
            return D3DERR_UNSUPPORTEDALPHAOPERATION;
        break;
    case D3DTSS_COLORARG1:
    case D3DTSS_ALPHAARG1:
        // The first argument must be the texture, and the second the current or diffuse colour,
        // which is the combination ConvertVertices and the rasterizer produce.
        if (value != D3DTA_TEXTURE)
            return state == D3DTSS_COLORARG1 ? D3DERR_UNSUPPORTEDCOLORARG : D3DERR_UNSUPPORTEDALPHAARG;
        break;
    case D3DTSS_COLORARG2:
    case D3DTSS_ALPHAARG2:
        if (value != D3DTA_CURRENT && value != D3DTA_DIFFUSE)
            return state == D3DTSS_COLORARG2 ? D3DERR_UNSUPPORTEDCOLORARG : D3DERR_UNSUPPORTEDALPHAARG;
        break;
    case D3DTSS_ADDRESSU:
    case D3DTSS_ADDRESSV:
        if (value < D3DTADDRESS_WRAP || value > D3DTADDRESS_CLAMP)
            return DDERR_INVALIDPARAMS;
        break;
    // Only point and linear filters are accepted; DrawPrimitive turns on filtered sampling when
    // either the magnification or the minification filter is linear.
    case D3DTSS_MAGFILTER:
    case D3DTSS_MINFILTER:
        if (value != D3DTFG_POINT && value != D3DTFG_LINEAR)
            return D3DERR_UNSUPPORTEDTEXTUREFILTER;
        break;
    case D3DTSS_MIPFILTER:
        if (value < D3DTFP_NONE || value > D3DTFP_LINEAR)
            return D3DERR_UNSUPPORTEDTEXTUREFILTER;
        break;
    default:
        return DDERR_INVALIDPARAMS;
    }
    mStageStates[state] = value;
    return D3D_OK;
}

HResult Direct3DDevice::SetTexture(uint32_t stage, DirectDrawSurface* texture)
{
    if (RecordingDeviceCalls())
        RecordDeviceCall({RecordedDeviceCall::Kind::SetTexture, 0, 0, texture, 0, {}});
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::SetTexture); Failed(injected))
        return injected;
    if (stage != 0)
        return DDERR_INVALIDPARAMS;
    // A null texture is accepted and unbinds the current one, so later draws use vertex colours
    // only.
    if (texture) {
        if ((texture->Caps() & DDSCAPS_TEXTURE) == 0)
            return DDERR_INVALIDCAPS;
        if (!IsSampledFormat(texture->Format()))
            return D3DERR_TEXTURE_NO_SUPPORT;
    }
    mTexture = ComRef<DirectDrawSurface>::Share(texture);
    return D3D_OK;
}

// Returns false for any blend pair that has no raster mode, which DrawPrimitive reports as
// D3DERR_UNSUPPORTEDFACTORVALUE; SRCBLEND and DESTBLEND are consulted only while blending is on.
bool Direct3DDevice::BlendMode(Raster::DrawMode& mode) const
{
    // Without blending the source is copied, which is the normal mode for every opaque source.
    if (mRenderStates[D3DRENDERSTATE_ALPHABLENDENABLE] == 0) {
        mode = Raster::DrawMode::Normal;
        return true;
    }
    const uint32_t source = mRenderStates[D3DRENDERSTATE_SRCBLEND];
    const uint32_t dest = mRenderStates[D3DRENDERSTATE_DESTBLEND];
    // Source alpha over inverse source alpha maps to the same normal mode as drawing without
    // blending.
    if (source == D3DBLEND_SRCALPHA && dest == D3DBLEND_INVSRCALPHA) {
        mode = Raster::DrawMode::Normal;
        return true;
    }
    // One or source alpha added onto the destination is additive: ONE with ONE and SRCALPHA with
    // ONE both give Additive.
    if ((source == D3DBLEND_SRCALPHA || source == D3DBLEND_ONE) && dest == D3DBLEND_ONE) {
        mode = Raster::DrawMode::Additive;
        return true;
    }
    return false;
}

// Needs a count of at least 1, since vertices[0] is read; DrawPrimitive calls it only with 2 or
// more vertices. Returns whether every converted colour is the same.
bool Direct3DDevice::ConvertVertices(const TLVertex* vertices, uint32_t count)
{
    // SELECTARG1 takes the texture's own colour or alpha: the diffuse then multiplies by white or opaque.
    const bool textured = mTexture != nullptr;
    uint32_t forced = 0;
    // Example: a vertex colour of 0x80FF0000 with COLOROP set to SELECTARG1 becomes 0x80FFFFFF, so
    // the modulation keeps the texture's colour and only the vertex alpha applies.
    if (textured && mStageStates[D3DTSS_COLOROP] == D3DTOP_SELECTARG1)
        forced |= 0x00FFFFFFu;
    if (textured && mStageStates[D3DTSS_ALPHAOP] == D3DTOP_SELECTARG1)
        forced |= 0xFF000000u;
    // mVertices is reused across draws and resized to this call's count; every draw path reads its
    // vertices from here.
    mVertices.resize(count);
    const uint32_t first = vertices[0].color | forced;
    bool uniform = true;
    for (uint32_t i = 0; i < count; ++i) {
        const TLVertex& in = vertices[i];
        const uint32_t color = in.color | forced;
        mVertices[i] = Raster::TriVertex{in.sx, in.sy, in.tu, in.tv, color};
        // Uniformity is judged after the forced bits are set, so vertices that differ only in
        // forced channels count as one colour.
        uniform = uniform && color == first;
    }
    return uniform;
}

// Draws without culling, reshaping fans and lists into the strips the rasterizer takes.
void Direct3DDevice::DrawTriangles(uint32_t primitiveType, const Raster::TriVertex* vertices, int count,
                                   const Batch& batch)
{
    const auto draw = [&](const Raster::TriVertex* strip, int length) {
        Rasterize(strip, length, batch.clip, batch.cut, batch.destination, batch.texture, batch.color, batch.mode,
                  batch.filter, batch.vertexColours);
    };
    switch (primitiveType) {
    case D3DPT_TRIANGLESTRIP:
        // The rasterizer's strip order, (0, 1, 2), (1, 3, 2), (2, 3, 4), ..., is the device's.
        draw(vertices, count);
        break;
    case D3DPT_TRIANGLEFAN:
        // Fan triangles (0, k, k + 1) and (0, k + 1, k + 2) are the strip k, 0, k + 1, k + 2: a fan of four, as
        // clipped quads come, is one strip, which the rasterizer fills as a pair.
        for (int k = 1; k + 1 < count; k += 2) {
            if (k + 2 < count) {
                const Raster::TriVertex quad[4] = {vertices[k], vertices[0], vertices[k + 1], vertices[k + 2]};
                draw(quad, 4);
            } else {
                const Raster::TriVertex triangle[3] = {vertices[0], vertices[k], vertices[k + 1]};
                draw(triangle, 3);
            }
        }
        break;
    default: // D3DPT_TRIANGLELIST; spare vertices after the last whole triangle are ignored
        for (int k = 0; k + 2 < count; k += 3)
            draw(vertices + k, 3);
        break;
    }
}

// Splits every primitive into single triangles, so that the winding of each one can be tested
// against the cull mode.
void Direct3DDevice::DrawCulledTriangles(uint32_t primitiveType, const Raster::TriVertex* vertices, int count,
                                         const Batch& batch)
{
    const uint32_t cull = mRenderStates[D3DRENDERSTATE_CULLMODE];
    // Triangles keep the winding their vertices are given in; with y growing downwards a positive cross product
    // runs clockwise on screen.
    const auto drawUnlessCulled = [&](const Raster::TriVertex& a, const Raster::TriVertex& b,
                                      const Raster::TriVertex& c) {
        const double cross = (double{b.x} - a.x) * (double{c.y} - a.y) - (double{b.y} - a.y) * (double{c.x} - a.x);
        // A degenerate triangle, with a cross product of zero, is never culled and goes on to the
        // rasterizer.
        if ((cull == D3DCULL_CW && cross > 0) || (cull == D3DCULL_CCW && cross < 0))
            return;
        const Raster::TriVertex triangle[3] = {a, b, c};
        Rasterize(triangle, 3, batch.clip, batch.cut, batch.destination, batch.texture, batch.color, batch.mode,
                  batch.filter, batch.vertexColours);
    };
    switch (primitiveType) {
    case D3DPT_TRIANGLESTRIP:
        for (int j = 0; j + 2 < count; ++j) {
            // Odd strip triangles swap their first two vertices, so that every triangle keeps the
            // winding of the first; for example, j = 1 tests v2, v1, v3.
            if (j % 2 == 0)
                drawUnlessCulled(vertices[j], vertices[j + 1], vertices[j + 2]);
            else
                drawUnlessCulled(vertices[j + 1], vertices[j], vertices[j + 2]);
        }
        break;
    case D3DPT_TRIANGLEFAN:
        for (int j = 1; j + 1 < count; ++j)
            drawUnlessCulled(vertices[0], vertices[j], vertices[j + 1]);
        break;
    default:
        for (int k = 0; k + 2 < count; k += 3)
            drawUnlessCulled(vertices[k], vertices[k + 1], vertices[k + 2]);
        break;
    }
}

void Direct3DDevice::DrawLineRun(const Raster::TriVertex& from, const Raster::TriVertex& to, const LineRun& run,
                                 const Batch& batch)
{
    // The run's pixels as a quad from edge to edge, its attributes taken where the line crosses those edges, so
    // that the rasterizer's interpolation gives each pixel the line's value at the pixel's centre.
    const auto at = [&](float t) {
        Raster::TriVertex vertex;
        vertex.u = from.u + (to.u - from.u) * t;
        vertex.v = from.v + (to.v - from.v) * t;
        vertex.color = LerpColour(from.color, to.color, t);
        return vertex;
    };
    const Raster::TriVertex start = at(run.tFirst);
    const Raster::TriVertex end = at(run.tLast);
    const auto corner = [](Raster::TriVertex vertex, float major, float minor, bool xMajor) {
        vertex.x = xMajor ? major : minor;
        vertex.y = xMajor ? minor : major;
        return vertex;
    };
    // Example: an x-major run with first 3, last 7 and minor 5 becomes the quad spanning x 2.5 to
    // 7.5 and y 4.5 to 5.5, which covers exactly the centres of pixels 3 to 7 in row 5.
    const float low = static_cast<float>(run.first) - 0.5f;
    const float high = static_cast<float>(run.last) + 0.5f;
    const float inner = static_cast<float>(run.minor) - 0.5f;
    const float outer = static_cast<float>(run.minor) + 0.5f;
    // Top-left, top-right, bottom-left, bottom-right: the rasterizer's quad order.
    const Raster::TriVertex quad[4] = {
        corner(start, low, inner, run.xMajor),
        run.xMajor ? corner(end, high, inner, true) : corner(start, low, outer, false),
        run.xMajor ? corner(start, low, outer, true) : corner(end, high, inner, false),
        corner(end, high, outer, run.xMajor),
    };
    Rasterize(quad, 4, batch.clip, batch.cut, batch.destination, batch.texture, batch.color, batch.mode, batch.filter,
              batch.vertexColours);
}

// Every segment is split into runs clipped to the batch's clip rectangle; neighbouring segments
// share a vertex, but each segment's runs are drawn separately.
void Direct3DDevice::DrawLineStrip(const Raster::TriVertex* vertices, int count, const Batch& batch)
{
    const Raster::TriClipRect& clip = batch.clip;
    for (int i = 0; i + 1 < count; ++i) {
        const Raster::TriVertex& from = vertices[i];
        const Raster::TriVertex& to = vertices[i + 1];
        ForEachLineRun(from.x, from.y, to.x, to.y, clip.x, clip.y, clip.x + clip.width, clip.y + clip.height,
                       [&](const LineRun& run) { DrawLineRun(from, to, run, batch); });
    }
}

// Bounds the finite vertices of mVertices, widened by one pixel before and two after, then clamped
// to clip. For example, x from 10.3 to 20.7 gives 9 and 23, a width of 14, before clamping.
Raster::TriClipRect Direct3DDevice::AreaTouched(const Raster::TriClipRect& clip) const
{
    double left = std::numeric_limits<double>::infinity();
    double top = left;
    double right = -left;
    double bottom = -left;
    for (const Raster::TriVertex& vertex : mVertices) {
        if (!std::isfinite(vertex.x) || !std::isfinite(vertex.y))
            continue;
        left = std::min<double>(left, vertex.x);
        right = std::max<double>(right, vertex.x);
        top = std::min<double>(top, vertex.y);
        bottom = std::max<double>(bottom, vertex.y);
    }
    // left > right only when no finite vertex updated the bounds, and the empty rectangle makes
    // DrawPrimitive return without drawing.
    if (left > right)
        return {};
    const auto within = [](double value, int32_t low, int32_t high) {
        return static_cast<int32_t>(std::clamp(value, static_cast<double>(low), static_cast<double>(high)));
    };
    const int32_t clipRight = clip.x + clip.width;
    const int32_t clipBottom = clip.y + clip.height;
    const int32_t x0 = within(std::floor(left) - 1, clip.x, clipRight);
    const int32_t y0 = within(std::floor(top) - 1, clip.y, clipBottom);
    const int32_t x1 = within(std::ceil(right) + 2, clip.x, clipRight);
    const int32_t y1 = within(std::ceil(bottom) + 2, clip.y, clipBottom);
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

// mScratch holds one 32-bit ARGB value per target pixel, in rows as wide as the target; only the
// rectangle area is converted, into the scratch when back is false and from it to the target when
// back is true.
void Direct3DDevice::CopyTargetToScratch(const Raster::TriClipRect& area, bool back)
{
    const PixelCodec codec(mTarget->Format());
    const int bytes = codec.BytesPerPixel();
    const auto width = static_cast<size_t>(mTarget->Width());
    uint8_t* top = mTarget->DrawingTopRow();
    const int32_t pitch = mTarget->Pitch();
    for (int32_t y = area.y; y < area.y + area.height; ++y) {
        uint8_t* pixel = top + static_cast<ptrdiff_t>(y) * pitch + static_cast<ptrdiff_t>(area.x) * bytes;
        uint32_t* copy = mScratch.data() + static_cast<size_t>(y) * width + static_cast<size_t>(area.x);
        for (int32_t x = 0; x < area.width; ++x, pixel += bytes) {
            if (back)
                PixelCodec::Write(pixel, bytes, codec.FromArgb(copy[x]));
            else
                copy[x] = codec.ToArgb(PixelCodec::Read(pixel, bytes));
        }
    }
}

HResult Direct3DDevice::DrawPrimitive(uint32_t primitiveType, uint32_t vertexFormat, const TLVertex* vertices,
                                      uint32_t count, uint32_t /*flags*/)
{
    // Vertices are copied into the record only when the pointer is set and the count is within the
    // limit, so a call that is refused later still records without reading a bad array.
    if (RecordingDeviceCalls()) {
        RecordedDeviceCall call{RecordedDeviceCall::Kind::DrawPrimitive, 0, 0, nullptr, primitiveType, {}};
        if (vertices && count <= kMaxVertices)
            call.vertices.assign(vertices, vertices + count);
        RecordDeviceCall(std::move(call));
    }
    if (const HResult injected = TakeInjectedFailure(DirectDrawCall::DrawPrimitive); Failed(injected))
        return injected;
    if (!mInScene)
        return D3DERR_SCENE_NOT_IN_SCENE;
    if (vertexFormat != D3DFVF_TLVERTEX)
        return D3DERR_INVALIDVERTEXTYPE;
    if (primitiveType != D3DPT_LINESTRIP && primitiveType != D3DPT_TRIANGLELIST &&
        primitiveType != D3DPT_TRIANGLESTRIP && primitiveType != D3DPT_TRIANGLEFAN)
        return D3DERR_INVALIDPRIMITIVETYPE;
    if ((count > 0 && !vertices) || count > kMaxVertices)
        return DDERR_INVALIDPARAMS;
    Batch batch;
    if (!BlendMode(batch.mode))
        return D3DERR_UNSUPPORTEDFACTORVALUE;
    // Locked surfaces are checked after all the argument checks, so a bad call reports its
    // argument error first.
    if (mTarget->LockCount() > 0 || (mTexture && mTexture->LockCount() > 0))
        return DDERR_SURFACEBUSY;
    // Too few vertices for one line or triangle counts as a successful draw of nothing;
    // ConvertVertices depends on this return happening before it is called.
    if (count < (primitiveType == D3DPT_LINESTRIP ? 2u : 3u))
        return D3D_OK;
    const Raster::TriClipRect cut = ClipRect();
    if (cut.width <= 0 || cut.height <= 0)
        return D3D_OK;
    // The geometry is clipped to the whole target and only the pixels are cut to the viewport, so a pixel inside
    // a narrower viewport comes out as a draw into the whole target gives it.
    const Raster::TriClipRect whole{0, 0, mTarget->Width(), mTarget->Height()};

    Raster::TriTexture texture;
    if (mTexture) {
        const TexelView& view = mTexture->Texels();
        // A texture without texel data makes the draw succeed without drawing anything.
        if (!view.texels)
            return D3D_OK;
        texture = {view.texels, view.width, view.height, view.pitch, view.hasAlpha, view.hasTransparency};
        texture.premultiplied = view.premultiplied;
        texture.changeCount = view.changeCount;
        batch.texture = &texture;
        const uint32_t magnify = mStageStates[D3DTSS_MAGFILTER];
        const uint32_t minify = mStageStates[D3DTSS_MINFILTER];
        batch.filter = magnify == D3DTFG_LINEAR || minify == D3DTFN_LINEAR;
    }
    // One colour for the whole primitive multiplies as the global colour, which gives the vertex-colour
    // converters' pixels at less cost; opaque white then multiplies by nothing.
    const bool uniform = ConvertVertices(vertices, count);
    if (batch.texture && uniform) {
        batch.color = mVertices[0].color;
        batch.vertexColours = false;
    } else {
        batch.color = 0xFFFFFFFF;
        batch.vertexColours = true;
    }

    const PixelFormat& format = mTarget->Format();
    Raster::PixelFormat rasterFormat = Raster::PixelFormat::Argb8888;
    const int bytes = static_cast<int>(format.rgbBitCount / 8);
    // Drawing goes straight into the target's memory only for the four raster formats and only
    // when the pitch is a whole number of pixels; otherwise the scratch path below runs.
    const bool direct = RasterFormatOf(format, rasterFormat) && bytes > 0 && mTarget->Pitch() % bytes == 0;
    Raster::TriClipRect area = cut;
    batch.clip = whole;
    if (direct) {
        batch.destination = {mTarget->DrawingTopRow(), mTarget->Width(), mTarget->Height(), mTarget->Pitch(),
                             rasterFormat};
    } else {
        // Both the cut and the clip shrink to the area the vertices touch, so only that part of
        // the target is converted to ARGB and back.
        area = AreaTouched(cut);
        batch.clip = AreaTouched(whole);
        if (area.width <= 0 || area.height <= 0)
            return D3D_OK;
        mScratch.resize(static_cast<size_t>(mTarget->Width()) * static_cast<size_t>(mTarget->Height()));
        CopyTargetToScratch(area, false);
        const bool alpha = (format.flags & DDPF_ALPHAPIXELS) != 0 && format.alphaMask != 0;
        batch.destination = {mScratch.data(), mTarget->Width(), mTarget->Height(), mTarget->Width() * 4,
                             alpha ? Raster::PixelFormat::Argb8888 : Raster::PixelFormat::Rgb888};
    }
    batch.cut = area;

    const auto length = static_cast<int>(count);
    // Line strips ignore the cull mode; triangles go through the per-triangle culling path unless
    // culling is off.
    if (primitiveType == D3DPT_LINESTRIP)
        DrawLineStrip(mVertices.data(), length, batch);
    else if (mRenderStates[D3DRENDERSTATE_CULLMODE] != D3DCULL_NONE)
        DrawCulledTriangles(primitiveType, mVertices.data(), length, batch);
    else
        DrawTriangles(primitiveType, mVertices.data(), length, batch);

    // The scratch path writes back only the touched area, converting from ARGB to the target's
    // format.
    if (!direct)
        CopyTargetToScratch(area, true);
    mTarget->NoteDrawn();
    return D3D_OK;
}

} // namespace Platform
