/*
 * Runs the 3-D drawing path over a display's DirectDraw objects. InitFromDisplay creates the
 * device and stores its texture limits and formats in static fields, and Setup and Flush bracket
 * each scene with fixed render states. BeginRegions, DrawCut and EndRegions repeat a primitive in
 * each clip region through the viewport. Images become grids of texture pieces through
 * MakeTextures on the main thread, or through MakeTexturesAside on helpers followed by
 * TakeInTextures, where mGeneration (bumped by Cleanup) rejects textures made for an earlier
 * display. mImageSet lists every image with texture data, so Cleanup can read purged pixels back
 * and free it.
 */
#include "graphics/D3DInterface.h"

#include "graphics/DDInterface.h"
#include "graphics/DirectXErrors.h"
#include "graphics/MemoryImage.h"
#include "graphics/TextureData.h"
#include "platform/direct3d/Direct3D.h"
#include "platform/direct3d/Direct3DDevice.h"
#include "platform/directdraw/DirectDraw.h"
#include "platform/directdraw/DirectDrawSurface.h"
#include "platform/window/WindowSystem.h"
#include "shell/PyxoAppBase.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace Pyxo {

// These static fields are shared by every instance: InitDevice rewrites them, and GetTextureSize
// and FillTextures read them.
int D3DInterface::sMinTextureWidth = 64;
int D3DInterface::sMinTextureHeight = 64;
int D3DInterface::sMaxTextureWidth = 64;
int D3DInterface::sMaxTextureHeight = 64;
int D3DInterface::sMaxTextureAspectRatio = 1;
uint32_t D3DInterface::sSupportedTextureFormats = 0;
bool D3DInterface::sLinearFilter = false;
bool D3DInterface::sRenderTargetFailed = false;
std::string D3DInterface::sErrorString;

namespace {

using Platform::HResult;

constexpr int kSubdivisionTableSize = 1024;
constexpr int kMaxTextureSide = 1024;
constexpr int kNoAspectLimit = 65536;
// Device limits beyond any surface the stand-in makes are cut here, so that they convert to int safely.
constexpr uint32_t kLargestLimit = 1u << 16;

bool IsPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// Smallest power of two not below value, capped at 1 << 30 so the doubling cannot overflow int;
// values up to 1 give 1.
int NextPowerOfTwo(int value)
{
    int power = 1;
    while (power < value && power < (1 << 30))
        power *= 2;
    return power;
}

// Built once on first use. For each size v below 1024, the entry is the smallest power of two >=
// v, unless that wastes more than 64 texels. In that case it is halved until the remainder v %
// entry is below 64 or is itself a power of two. For example 200 gives 256 (56 wasted), 300 gives
// 256 (remainder 44), and 400 gives 128 (400 % 256 = 144 is too large, 400 % 128 = 16 is not).
const std::array<int, kSubdivisionTableSize>& SubdivisionTable()
{
    static const std::array<int, kSubdivisionTableSize> table = [] {
        std::array<int, kSubdivisionTableSize> entries{};
        for (int v = 0; v < kSubdivisionTableSize; ++v) {
            int power = 1;
            while (v > power)
                power *= 2;
            int entry = power;
            if (power - v > 64) {
                entry = power / 2;
                while (v % entry >= 64 && !IsPowerOfTwo(v % entry))
                    entry /= 2;
            }
            entries[static_cast<size_t>(v)] = entry;
        }
        return entries;
    }();
    return table;
}

/// The device formats of the texture format bits.
Platform::PixelFormat DeviceFormatOf(int format)
{
    switch (format) {
    case kTextureFormatA4R4G4B4:
        return Platform::kFormat4444;
    case kTextureFormatR5G6B5:
        return Platform::kFormat565;
    case kTextureFormatPalettized:
        // For this format ClassifyTextureFormat compares only the flags and the bit count.
        return Platform::PixelFormat{Platform::DDPF_RGB | Platform::DDPF_PALETTEINDEXED8, 8, 0, 0, 0, 0};
    default:
        return Platform::kFormat8888;
    }
}

// LoadTexel and StoreTexel take the 2 and 4 byte widths returned here.
int BytesPerTexel(int format)
{
    switch (format) {
    case kTextureFormatPalettized:
        return 1;
    case kTextureFormatA4R4G4B4:
    case kTextureFormatR5G6B5:
        return 2;
    default:
        return 4;
    }
}

// Packs ARGB8888 by keeping the high bits of each channel. 4444 keeps the top nibble of alpha,
// red, green and blue, while 565 drops alpha and keeps 5, 6 and 5 bits. For example 0xFF8040C0
// becomes 0x8218 in 565, and 8888 passes through unchanged.
uint32_t ToTexel(uint32_t c, int format)
{
    switch (format) {
    case kTextureFormatA4R4G4B4:
        return ((c >> 16) & 0xF000) | ((c >> 12) & 0x0F00) | ((c >> 8) & 0x00F0) | ((c >> 4) & 0x000F);
    case kTextureFormatR5G6B5:
        return ((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F);
    default:
        return c;
    }
}

// Widens back to ARGB8888 with the dropped low bits zero and alpha forced to 0xFF. So 0x8218
// returns 0xFF8040C0, while a colour whose low bits were set comes back slightly lower.
uint32_t FromTexel(uint32_t t, int format)
{
    switch (format) {
    case kTextureFormatA4R4G4B4:
        // The alpha nibble is not read back.
        return 0xFF000000 | ((t & 0x0F00) << 12) | ((t & 0x00F0) << 8) | ((t & 0x000F) << 4);
    case kTextureFormatR5G6B5:
        return 0xFF000000 | ((t & 0xF800) << 8) | ((t & 0x07E0) << 5) | ((t & 0x001F) << 3);
    default:
        return t;
    }
}

// memcpy reads a texel from pitch-laid surface memory without a typed, aligned load. Width 2 gives
// a 16-bit value, and any other width reads four bytes.
uint32_t LoadTexel(const uint8_t* at, int bytes)
{
    if (bytes == 2) {
        uint16_t value = 0;
        std::memcpy(&value, at, 2);
        return value;
    }
    uint32_t value = 0;
    std::memcpy(&value, at, 4);
    return value;
}

void StoreTexel(uint8_t* at, int bytes, uint32_t value)
{
    if (bytes == 2) {
        const auto narrow = static_cast<uint16_t>(value);
        std::memcpy(at, &narrow, 2);
    } else {
        std::memcpy(at, &value, 4);
    }
}

// Callback for EnumTextureFormats: ORs each reported format's bit into the uint32 behind context,
// leaving a mask of every recognised format. Returning OK keeps the enumeration going.
HResult CollectTextureFormat(Platform::PixelFormat* format, void* context)
{
    if (format != nullptr)
        *static_cast<uint32_t*>(context) |= static_cast<uint32_t>(D3DInterface::ClassifyTextureFormat(*format));
    return Platform::D3DENUMRET_OK;
}

// Caps at 65536 before the cast, so a huge unsigned limit cannot turn into a negative int, then
// raises the result to low. For example 0xFFFFFFFF gives 65536, and 0 with low 1 gives 1.
int ClampLimit(uint32_t value, int low)
{
    return std::max(static_cast<int>(std::min(value, kLargestLimit)), low);
}

/// The ARGB pixels of an image, from its bits or its palette and colour indices.
struct ImagePixels {
    const uint32_t* bits = nullptr;
    const uint32_t* palette = nullptr;
    const uint8_t* indices = nullptr;
    int width = 0;

    // Row-major index y * width + x, computed in size_t. The palette path looks the colour index
    // up in the table.
    [[nodiscard]] uint32_t At(int x, int y) const
    {
        const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
        return bits != nullptr ? bits[i] : palette[indices[i]];
    }
};

/// Whether a call of a texture fill failed: on the main thread recorded as the 3-D error, ahead kept in `aside`
/// for the main thread (a helper writes nothing that another thread reads).
bool FillFailed(D3DInterface& d3d, D3DInterface::TexturesAside* aside, int32_t result, const char* label)
{
    // A null aside means the caller is the main thread.
    if (aside == nullptr)
        return d3d.CheckResult(result, label);
    if (result >= 0)
        return false;
    aside->mFailure = std::string(label) + ": " + GetDirectXErrorString(result);
    return true;
}

/// Fills a piece from the image: the part of the image it holds, then its last texel and row over the rest of
/// the piece. False when the piece could not be locked: it holds no pixels of the image.
bool FillPiece(D3DInterface& d3d, D3DInterface::TexturesAside* aside, const TextureData& data,
               const TexturePiece& piece, int column, int row, const ImagePixels& pixels)
{
    // Example: in an image 300 wide cut into pieces 256 wide, column 1 starts at x = 256. It
    // copies min(256, 300 - 256) = 44 texels per row, and the other 212 repeat texel 43.
    Platform::SurfaceDesc desc;
    if (FillFailed(d3d, aside, piece.mTexture->Lock(nullptr, &desc, Platform::DDLOCK_WAIT | Platform::DDLOCK_WRITEONLY),
                   "Lock Texture"))
        return false;
    const int format = data.mPixelFormat;
    const int bytes = BytesPerTexel(format);
    const int x = column * data.mTexPieceWidth;
    const int y = row * data.mTexPieceHeight;
    const int copiedWidth = std::min(piece.mWidth, data.mWidth - x);
    const int copiedHeight = std::min(piece.mHeight, data.mHeight - y);
    if (copiedWidth >= 1 && copiedHeight >= 1) {
        // 32-bit texels from bits are the pixels themselves: whole rows are copied.
        const bool rowCopy = pixels.bits != nullptr && format == kTextureFormatA8R8G8B8 && bytes == 4;
        for (int j = 0; j < copiedHeight; ++j) {
            uint8_t* texel = desc.surface + static_cast<ptrdiff_t>(j) * desc.pitch;
            if (rowCopy) {
                std::memcpy(texel, &pixels.bits[static_cast<size_t>(y + j) * static_cast<size_t>(pixels.width) + x],
                            static_cast<size_t>(copiedWidth) * 4);
                texel += static_cast<ptrdiff_t>(copiedWidth) * 4;
            } else {
                for (int i = 0; i < copiedWidth; ++i, texel += bytes)
                    StoreTexel(texel, bytes, ToTexel(pixels.At(x + i, y + j), format));
            }
            // Filtered drawing next to the image's edge finds the edge texel repeated, not undefined texels; and
            // the texture holds no transparency or alpha that the image does not, so that its draws need not
            // weigh alpha.
            for (int i = copiedWidth; i < piece.mWidth; ++i, texel += bytes)
                std::memcpy(texel, texel - bytes, static_cast<size_t>(bytes));
        }
        // The last copied row, already padded sideways, is repeated down to the piece's bottom at
        // full piece width.
        const uint8_t* last = desc.surface + static_cast<ptrdiff_t>(copiedHeight - 1) * desc.pitch;
        for (int j = copiedHeight; j < piece.mHeight; ++j)
            std::memcpy(desc.surface + static_cast<ptrdiff_t>(j) * desc.pitch, last,
                        static_cast<size_t>(piece.mWidth) * static_cast<size_t>(bytes));
    }
    // An unlock failure is recorded, but the piece still counts as filled.
    FillFailed(d3d, aside, piece.mTexture->Unlock(nullptr), "Texture Unlock");
    return true;
}

/// Holds the display's lock for a scope, when there is a display.
class DisplayLock {
public:
    // Locks the display's mCritSect for the scope, or nothing without a display. Copying is
    // deleted, so the lock is released exactly once.
    explicit DisplayLock(DDInterface* display) : mLock(display != nullptr ? &display->mCritSect : nullptr)
    {
        if (mLock != nullptr)
            mLock->Lock();
    }
    ~DisplayLock()
    {
        if (mLock != nullptr)
            mLock->Unlock();
    }
    DisplayLock(const DisplayLock&) = delete;
    DisplayLock& operator=(const DisplayLock&) = delete;

private:
    CritSect* mLock; // borrowed, or null
};

} // namespace

D3DInterface::D3DInterface() = default;

D3DInterface::~D3DInterface()
{
    Cleanup();
}

// Returns true on failure (a negative result) after recording the labelled message, so callers
// read it as "failed".
bool D3DInterface::CheckResult(int32_t result, const std::string& label)
{
    if (result >= 0)
        return false;
    RecordError(label + ": " + GetDirectXErrorString(result));
    return true;
}

// The last error goes into the static sErrorString, shared by all instances. When the display has
// an app, it is also written to the registry under Test3D\RuntimeError.
void D3DInterface::RecordError(const std::string& text)
{
    sErrorString = text;
    if (mDisplay != nullptr && mDisplay->mApp != nullptr)
        mDisplay->mApp->RegistryWriteString("Test3D\\RuntimeError", text);
}

// Cleanup runs first, so the previous display's textures and device are released (and purged
// pixels read back) before this display's objects are taken. Returns false for a null display or a
// failed step, with the reason in sErrorString.
bool D3DInterface::InitFromDisplay(DDInterface* display)
{
    sErrorString.clear();
    if (display == nullptr)
        return false;
    Cleanup();
    // Written only when it changes: helpers making textures ahead find the display's lock through it.
    if (mDisplay != display)
        mDisplay = display;
    mDD = display->mDD.Get();
    mHWnd = display->mHWnd;
    mWidth = display->mWidth;
    mHeight = display->mHeight;
    void* surface = nullptr;
    const HResult queried = display->mDrawSurface != nullptr
                                ? display->mDrawSurface->QueryInterface(Platform::IID_IDirectDrawSurface7, &surface)
                                : Platform::DDERR_NOTINITIALIZED;
    if (CheckResult(queried, "Query DrawSurface"))
        return false;
    // Adopt takes over the reference that QueryInterface returned, rather than adding one.
    mDDSDrawSurface =
        Platform::ComRef<Platform::DirectDrawSurface>::Adopt(static_cast<Platform::DirectDrawSurface*>(surface));
    mIsWindowed = display->mIsWindowed;
    // While the device is up every quad is drawn through it, so no surface copy lands between its triangles.
    mTransformedDraw = InitDevice();
    return mTransformedDraw;
}

bool D3DInterface::InitDevice()
{
    // Order matters: the Direct3D object comes from the DirectDraw object, and the HAL device is
    // made on the draw surface. Caps, formats and viewport are then read from that device.
    void* direct3D = nullptr;
    const HResult queried =
        mDD != nullptr ? mDD->QueryInterface(Platform::IID_IDirect3D7, &direct3D) : Platform::DDERR_NOTINITIALIZED;
    if (CheckResult(queried, "QueryInterface IID_IDirect3D7"))
        return false;
    mD3D = Platform::ComRef<Platform::Direct3D>::Adopt(static_cast<Platform::Direct3D*>(direct3D));
    if (CheckResult(mD3D->CreateDevice(Platform::IID_IDirect3DHALDevice, mDDSDrawSurface.Get(), mD3DDevice.Put()),
                    "CreateDevice IID_IDirect3DHALDevice"))
        return false;
    Platform::DeviceDesc7 desc;
    if (CheckResult(mD3DDevice->GetCaps(&desc), ""))
        return false;

    // A zero maximum width is taken as missing caps: all limits fall back to 64 by 64 with a
    // square aspect.
    if (desc.maxTextureWidth == 0) {
        sMinTextureWidth = sMinTextureHeight = sMaxTextureWidth = sMaxTextureHeight = 64;
        sMaxTextureAspectRatio = 1;
    } else {
        // Maximum sides are capped at 1024, the top of the subdivision table, and minimum sides
        // are at least 1. An aspect of 0 means no limit.
        sMaxTextureWidth = std::min(ClampLimit(desc.maxTextureWidth, 0), kMaxTextureSide);
        sMaxTextureHeight = std::min(ClampLimit(desc.maxTextureHeight, 0), kMaxTextureSide);
        sMinTextureWidth = ClampLimit(desc.minTextureWidth, 1);
        sMinTextureHeight = ClampLimit(desc.minTextureHeight, 1);
        sMaxTextureAspectRatio =
            desc.maxTextureAspectRatio == 0 ? kNoAspectLimit : ClampLimit(desc.maxTextureAspectRatio, 1);
    }
    sLinearFilter = false;

    uint32_t formats = 0;
    mD3DDevice->EnumTextureFormats(&CollectTextureFormat, &formats);
    // Palettised textures need a palette object, which the display's DirectDraw does not offer: they are never
    // chosen, whatever the device reports.
    formats &= ~static_cast<uint32_t>(kTextureFormatPalettized);
    sSupportedTextureFormats = formats;

    // A window without a client area (one not on screen) leaves the device's own viewport: all of its target.
    const Platform::WindowRect client = Platform::GetClientRect(mHWnd);
    // mViewport keeps the client rectangle for BeginRegions and EndRegions.
    mViewport = Rect(0, 0, client.Width(), client.Height());
    Platform::Viewport7 viewport;
    viewport.width = static_cast<uint32_t>(std::max(client.Width(), 0));
    viewport.height = static_cast<uint32_t>(std::max(client.Height(), 0));
    mD3DDevice->SetViewport(&viewport);
    // Starts the target as opaque black.
    mD3DDevice->Clear(0, nullptr, Platform::D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    return true;
}

// Begins one scene: repeated calls while mSceneBegun return true without touching states, until
// Flush ends it. A minimised app or a missing device returns false. A failed SetRenderTarget also
// returns false and sets sRenderTargetFailed.
bool D3DInterface::Setup()
{
    if (mDisplay != nullptr && mDisplay->mApp != nullptr && mDisplay->mApp->mMinimized)
        return false;
    if (mSceneBegun)
        return true;
    if (mD3DDevice == nullptr)
        return false;
    if (Platform::Failed(mD3DDevice->SetRenderTarget(mDDSDrawSurface.Get(), 0))) {
        sRenderTargetFailed = true;
        return false;
    }
    sRenderTargetFailed = false;
    mD3DDevice->BeginScene();
    // Fixed states of every scene: source-alpha blending, no lighting, and point filtering without
    // mipmaps. Texture alpha is modulated, addresses are clamped, and there is no dithering,
    // specular, depth test or culling.
    mD3DDevice->SetRenderState(Platform::D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    mD3DDevice->SetRenderState(Platform::D3DRENDERSTATE_SRCBLEND, Platform::D3DBLEND_SRCALPHA);
    mD3DDevice->SetRenderState(Platform::D3DRENDERSTATE_DESTBLEND, Platform::D3DBLEND_INVSRCALPHA);
    mD3DDevice->SetRenderState(Platform::D3DRENDERSTATE_LIGHTING, 0);
    mD3DDevice->SetTextureStageState(0, Platform::D3DTSS_MINFILTER, Platform::D3DTFN_POINT);
    mD3DDevice->SetTextureStageState(0, Platform::D3DTSS_MAGFILTER, Platform::D3DTFG_POINT);
    mD3DDevice->SetTextureStageState(0, Platform::D3DTSS_MIPFILTER, Platform::D3DTFP_NONE);
    mD3DDevice->SetTextureStageState(0, Platform::D3DTSS_ALPHAOP, Platform::D3DTOP_MODULATE);
    mD3DDevice->SetTextureStageState(0, Platform::D3DTSS_ADDRESSU, Platform::D3DTADDRESS_CLAMP);
    mD3DDevice->SetTextureStageState(0, Platform::D3DTSS_ADDRESSV, Platform::D3DTADDRESS_CLAMP);
    mD3DDevice->SetRenderState(Platform::D3DRENDERSTATE_DITHERENABLE, 0);
    mD3DDevice->SetRenderState(Platform::D3DRENDERSTATE_SPECULARENABLE, 0);
    mD3DDevice->SetRenderState(Platform::D3DRENDERSTATE_ZWRITEENABLE, 0);
    mD3DDevice->SetRenderState(Platform::D3DRENDERSTATE_ZENABLE, 0);
    mD3DDevice->SetRenderState(Platform::D3DRENDERSTATE_CULLMODE, Platform::D3DCULL_NONE);
    ForgetDeviceStates();
    mSceneBegun = true;
    // Point filtering was just set, so the linear-filter flag is reset to match it.
    sLinearFilter = false;
    return true;
}

void D3DInterface::Flush()
{
    if (!mSceneBegun)
        return;
    if (mD3DDevice != nullptr)
        mD3DDevice->EndScene();
    mSceneBegun = false;
    // Errors recorded during a scene are cleared once it ends.
    sErrorString.clear();
}

namespace {

// Negative positions and sizes are raised to 0 before the conversion to unsigned.
Platform::Viewport7 ViewportOf(const Rect& rect)
{
    Platform::Viewport7 viewport;
    viewport.x = static_cast<uint32_t>(std::max(rect.mX, 0));
    viewport.y = static_cast<uint32_t>(std::max(rect.mY, 0));
    viewport.width = static_cast<uint32_t>(std::max(rect.mWidth, 0));
    viewport.height = static_cast<uint32_t>(std::max(rect.mHeight, 0));
    return viewport;
}

} // namespace

// Returns false, with region drawing left off, when regions are not drawn or none overlaps the
// target. Each kept region is clipped to the target, and its edges are stored with a one-pixel
// margin on the left and top. For example, x 10 and width 5 give left 9 and right 15, so a corner
// at 9.5 still reaches it.
bool D3DInterface::BeginRegions(const std::vector<Rect>& regions)
{
    if (!DrawsRegions())
        return false;
    // A window without a client area left the device's viewport on all of its target.
    const Rect all = mViewport.mWidth > 0 && mViewport.mHeight > 0 ? mViewport : Rect(0, 0, mWidth, mHeight);
    mRegions.clear();
    mRegionEdges.clear();
    for (const Rect& region : regions) {
        const Rect cut = region.Intersection(all);
        if (cut.mWidth > 0 && cut.mHeight > 0) {
            mRegions.push_back(cut);
            mRegionEdges.push_back({static_cast<float>(cut.mX - 1), static_cast<float>(cut.mY - 1),
                                    static_cast<float>(cut.mX + cut.mWidth), static_cast<float>(cut.mY + cut.mHeight)});
        }
    }
    if (mRegions.empty())
        return false;
    // The viewport starts on the first region, and mViewportRegion tracks which region it shows,
    // so DrawCut changes it only when needed.
    const Platform::Viewport7 viewport = ViewportOf(mRegions.front());
    if (CheckResult(mD3DDevice->SetViewport(&viewport), "SetViewport Region"))
        return false;
    mViewportRegion = 0;
    mInRegions = true;
    return true;
}

void D3DInterface::EndRegions()
{
    // Does nothing unless BeginRegions succeeded. Otherwise the viewport goes back to the whole
    // target.
    if (!mInRegions)
        return;
    mInRegions = false;
    if (mD3DDevice == nullptr)
        return;
    const Rect all = mViewport.mWidth > 0 && mViewport.mHeight > 0 ? mViewport : Rect(0, 0, mWidth, mHeight);
    const Platform::Viewport7 viewport = ViewportOf(all);
    CheckResult(mD3DDevice->SetViewport(&viewport), "SetViewport");
}

namespace {

/// Bounds of corners: (left, top) .. (right, bottom).
struct CornerBounds {
    float left, top, right, bottom;
};

/// Whether corners of these bounds may take a pixel of the region of these edges: a pixel is taken when its centre,
/// on whole coordinates, lies inside; a pixel's margin keeps rounding out. Any comparison with NaN is false, so such
/// corners reach every region and the device decides. Without a branch, so that a walk over many regions is
/// straight-line work.
bool Reaches(const CornerBounds& corners, const D3DInterface::RegionEdges& region)
{
    return !(corners.right < region.left) & !(corners.left > region.right) & !(corners.bottom < region.top) &
           !(corners.top > region.bottom);
}

CornerBounds BoundsOf(const Platform::TLVertex* vertices, int count)
{
    // Vertex 0 seeds the bounds, so count must be at least 1, which both callers check first.
    CornerBounds bounds{vertices[0].sx, vertices[0].sy, vertices[0].sx, vertices[0].sy};
    for (int i = 1; i < count; ++i) {
        bounds.left = std::min(bounds.left, vertices[i].sx);
        bounds.right = std::max(bounds.right, vertices[i].sx);
        bounds.top = std::min(bounds.top, vertices[i].sy);
        bounds.bottom = std::max(bounds.bottom, vertices[i].sy);
    }
    return bounds;
}

} // namespace

// True only while regions are active and the primitive's box reaches none of them. With no regions
// or no vertices it returns false.
bool D3DInterface::OutsideRegions(const Platform::TLVertex* vertices, int count) const
{
    if (!mInRegions || count <= 0)
        return false;
    const CornerBounds bounds = BoundsOf(vertices, count);
    bool reached = false;
    for (const RegionEdges& region : mRegionEdges)
        reached |= Reaches(bounds, region);
    return !reached;
}

// Outside regions this is one plain draw. In regions the same primitive is drawn once for each
// region its box reaches, each time under that region's viewport, so the device clips every copy
// to its region.
int32_t D3DInterface::DrawCut(uint32_t primitiveType, const Platform::TLVertex* vertices, uint32_t count)
{
    if (!mInRegions || count == 0 || vertices == nullptr)
        return mD3DDevice->DrawPrimitive(primitiveType, Platform::D3DFVF_TLVERTEX, vertices, count,
                                         Platform::D3DDP_WAIT);
    const CornerBounds bounds = BoundsOf(vertices, static_cast<int>(count));
    int32_t result = 0;
    // The regions reached, 64 at a time, found without a branch each: most primitives reach one or two of many.
    constexpr size_t kGroup = 64;
    for (size_t first = 0; first < mRegionEdges.size(); first += kGroup) {
        const size_t end = std::min(mRegionEdges.size(), first + kGroup);
        uint64_t reached = 0;
        for (size_t i = first; i < end; ++i)
            reached |= static_cast<uint64_t>(Reaches(bounds, mRegionEdges[i])) << (i - first);
        // Visits set bits from the lowest, since reached & (reached - 1) clears it. For example,
        // 0b1010 in the group starting at 64 draws in regions 65 and then 67.
        for (; reached != 0; reached &= reached - 1) {
            const size_t i = first + static_cast<size_t>(std::countr_zero(reached));
            if (i != mViewportRegion) {
                const Platform::Viewport7 viewport = ViewportOf(mRegions[i]);
                // A failed viewport change returns at once, because drawing would land in the
                // wrong region. A failed draw is kept as the result while the remaining regions
                // are still drawn.
                if (const int32_t set = mD3DDevice->SetViewport(&viewport); set < 0)
                    return set;
                mViewportRegion = i;
            }
            if (const int32_t drawn = mD3DDevice->DrawPrimitive(primitiveType, Platform::D3DFVF_TLVERTEX, vertices,
                                                                count, Platform::D3DDP_WAIT);
                drawn < 0)
                result = drawn;
        }
    }
    return result;
}

void D3DInterface::Cleanup()
{
    // Runs under the display's lock, so helpers cannot touch mImageSet or mGeneration meanwhile.
    DisplayLock lock(mDisplay);
    Flush();
    ForgetDeviceStates();
    mTransformedDraw = false;
    mInRegions = false;
    // A purged image keeps its pixels only in its textures: they come back into its memory bits before the
    // textures go, so that a restart of the display (or a switch to 2-D) finds them.
    for (MemoryImage* image : mImageSet) {
        // Images that still have bits or a palette need no read-back, and neither do images with
        // no pixels.
        if (image->mBits || (image->mColorTable && image->mColorIndices) || image->PixelCount() == 0)
            continue;
        const bool readsThroughUs =
            image->mApp != nullptr && image->mApp->mDisplay && image->mApp->mDisplay->mD3DInterface.get() == this;
        if (image->GetBits() != nullptr && !readsThroughUs)
            ReadTextureBits(image);
    }
    // Every image's texture data is freed and its pointer cleared, so a later draw makes textures
    // again.
    for (MemoryImage* image : mImageSet) {
        delete image->mD3DData;
        image->mD3DData = nullptr;
    }
    mImageSet.clear();
    // Textures made aside meanwhile are not taken in, and a failure handed on belonged to the display that goes.
    ++mGeneration;
    {
        const std::lock_guard<std::mutex> handedOn(mHandedOnLock);
        mHandedOnError.clear();
    }
    // The device goes before the Direct3D object and the surface it draws on. mDD belongs to the
    // display and is only forgotten.
    mD3DDevice.Reset();
    mD3D.Reset();
    mDDSDrawSurface.Reset();
    mDD = nullptr;
}

// Sizes outside 0..1023 are clamped into the table, so 5000 gives the entry of 1023, which is
// 1024.
int D3DInterface::SubdivisionSize(int v)
{
    return SubdivisionTable()[static_cast<size_t>(std::clamp(v, 0, kSubdivisionTableSize - 1))];
}

// Tile64 images always get 64 by 64. With fit, a side at or past the device maximum takes that
// maximum. Otherwise it takes the subdivision table, unless exact or PowerOfTwo asks for the next
// power of two. Minimums then apply, and the shorter side doubles until the aspect limit holds:
// 256 by 16 with aspect 8 gives height 32.
void D3DInterface::GetTextureSize(int& width, int& height, bool exact, bool fit, int imageFlags)
{
    if (imageFlags & kD3DImageFlagTile64) {
        width = 64;
        height = 64;
        return;
    }
    if (fit) {
        const bool table = !exact && (imageFlags & kD3DImageFlagPowerOfTwo) == 0;
        const auto fitted = [table](int size, int maximum) {
            if (size >= maximum)
                return maximum;
            return table ? SubdivisionSize(size) : NextPowerOfTwo(size);
        };
        width = fitted(width, sMaxTextureWidth);
        height = fitted(height, sMaxTextureHeight);
    }
    width = std::max(width, sMinTextureWidth);
    height = std::max(height, sMinTextureHeight);
    // Doubling stops once the aspect holds; sizes below 1 would never get there.
    width = std::max(width, 1);
    height = std::max(height, 1);
    // int64_t keeps aspect * height from overflowing with the no-limit value 65536.
    const int64_t aspect = std::max(sMaxTextureAspectRatio, 1);
    if (height < width) {
        while (width > aspect * height)
            height *= 2;
    } else if (width < height) {
        while (height > aspect * width)
            width *= 2;
    }
}

int D3DInterface::ClassifyTextureFormat(const Platform::PixelFormat& format)
{
    for (const int bit : {kTextureFormatA8R8G8B8, kTextureFormatA4R4G4B4, kTextureFormatR5G6B5}) {
        if (format == DeviceFormatOf(bit))
            return bit;
    }
    const Platform::PixelFormat palettised = DeviceFormatOf(kTextureFormatPalettized);
    if (format.flags == palettised.flags && format.rgbBitCount == palettised.rgbBitCount)
        return kTextureFormatPalettized;
    return kTextureFormatNone;
}

// Purging needs textures that keep the pixels exactly. That means 8888 only, since ToTexel drops
// bits for the other formats, with matching size and change count and every piece present.
bool D3DInterface::TexturesHoldBits(const MemoryImage& image)
{
    const TextureData* data = image.mD3DData;
    if (data == nullptr || data->mPixelFormat != kTextureFormatA8R8G8B8 ||
        data->mBitsChangedCount != image.mBitsChangedCount || data->mWidth != image.GetWidth() ||
        data->mHeight != image.GetHeight())
        return false;
    return std::all_of(data->mTextures.begin(), data->mTextures.end(),
                       [](const TexturePiece& piece) { return piece.mTexture != nullptr; });
}

bool D3DInterface::PrepareTexture(MemoryImage* image)
{
    return MakeTextures(image);
}

// The helper path in one call. When the image already had texture data, MakeTexturesAside made its
// textures in place, and mPrepared is the answer.
bool D3DInterface::PrepareTextureAhead(MemoryImage* image)
{
    TexturesAside aside = MakeTexturesAside(image);
    if (aside.mData == nullptr)
        return aside.mPrepared;
    return TakeInTextures(*image, std::move(aside));
}

// Returns textures made for the image but not attached. An empty result (null mData, mPrepared
// false) means a missing image, an empty size or no 3-D display. The generation recorded here lets
// TakeInTextures refuse textures made across a Cleanup.
D3DInterface::TexturesAside D3DInterface::MakeTexturesAside(MemoryImage* image)
{
    TexturesAside aside;
    if (image == nullptr || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return aside;
    uint32_t formats = 0;
    {
        DisplayLock lock(mDisplay);
        if (mDisplay == nullptr || !mDisplay->mInitialized || !mDisplay->mIs3D || mDD == nullptr)
            return aside;
        aside.mGeneration = mGeneration;
        if (image->mD3DData != nullptr) {
            // The image already has data, so its textures are refilled in place under the lock.
            // Failures go to aside and are handed on at once.
            aside.mPrepared = MakeTextures(image, &aside);
            HandOn(aside);
            return aside;
        }
        // The mask is copied under the lock, so the fill below uses one value even if the display
        // is set up again.
        formats = sSupportedTextureFormats;
    }
    // Made aside, without the display's lock (no other thread reaches the image yet): the load's helpers make
    // their textures side by side.
    aside.mData = std::make_unique<TextureData>();
    aside.mPurge = image->mPurgeBits;
    if (!FillTextures(*image, *aside.mData, formats, &aside)) {
        aside.mData.reset();
        aside.mPrepared = false;
    }
    return aside;
}

bool D3DInterface::TakeInTextures(MemoryImage& image, TexturesAside aside)
{
    DisplayLock lock(mDisplay);
    // Made for a display that was set up again meanwhile: the image makes its textures at its first draw.
    if (aside.mData == nullptr || aside.mGeneration != mGeneration)
        return false;
    HandOn(aside);
    image.mD3DData = aside.mData.release();
    // Registered so Cleanup reads back and frees these textures like any other.
    mImageSet.insert(&image);
    FinishTextures(image, aside.mPurge);
    return image.mD3DData->mPixelFormat != kTextureFormatNone;
}

void D3DInterface::HandOn(const TexturesAside& aside)
{
    // Only the latest failure is kept: an earlier one not yet collected is overwritten.
    if (aside.mFailure.empty())
        return;
    const std::lock_guard<std::mutex> handedOn(mHandedOnLock);
    mHandedOnError = aside.mFailure;
}

// Called on the main thread: moves a failure handed on by helpers into the recorded error, with
// the swap emptying the shared string under its mutex. Returns true when any error is recorded,
// one recorded directly included.
bool D3DInterface::CollectError()
{
    std::string handedOn;
    {
        const std::lock_guard<std::mutex> guard(mHandedOnLock);
        handedOn.swap(mHandedOnError);
    }
    if (!handedOn.empty())
        RecordError(handedOn);
    return !sErrorString.empty();
}

// Creates and registers texture data on an image's first request. It returns early while that data
// still matches the image's size, bits change count and flags. Purging is decided only on that
// first creation, from mPurgeBits.
bool D3DInterface::MakeTextures(MemoryImage* image, TexturesAside* aside)
{
    // An image without pixels has no texture to draw from: its drawings draw nothing, as on the 2-D path.
    if (image == nullptr || mDD == nullptr || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return false;
    TextureData* data = image->mD3DData;
    bool purge = false;
    if (data == nullptr) {
        data = new TextureData();
        image->mD3DData = data;
        purge = image->mPurgeBits;
        // The lock is held only for the set insertion.
        DisplayLock lock(mDisplay);
        mImageSet.insert(image);
    }
    if (data->mPixelFormat != kTextureFormatNone && data->mWidth == image->GetWidth() &&
        data->mHeight == image->GetHeight() && data->mBitsChangedCount == image->mBitsChangedCount &&
        data->mImageFlags == image->mD3DFlags)
        return true;
    if (!FillTextures(*image, *data, sSupportedTextureFormats, aside))
        return false;
    FinishTextures(*image, purge);
    return data->mPixelFormat != kTextureFormatNone;
}

// Picks a format, lays the pieces out again when size, format or flags changed, creates missing
// pieces and fills each one. Returns false only when the image has no pixels. A failed create or
// lock instead leaves mPixelFormat at kTextureFormatNone, which callers test.
bool D3DInterface::FillTextures(MemoryImage& image, TextureData& data, uint32_t formats, TexturesAside* aside)
{
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    const int flags = image.mD3DFlags;
    image.CommitBits();
    int format = kTextureFormatA8R8G8B8;
    // An image without transparency or alpha takes 565 where supported and not flagged No565.
    // Otherwise it takes 8888, unless Prefer4444 is set with 4444 supported, or 8888 is
    // unsupported; either case yields 4444.
    if (!image.mHasTrans && !image.mHasAlpha && (formats & kTextureFormatR5G6B5) != 0 &&
        (flags & kD3DImageFlagNo565) == 0)
        format = kTextureFormatR5G6B5;
    if (format == kTextureFormatA8R8G8B8) {
        const bool supports4444 = (formats & kTextureFormatA4R4G4B4) != 0;
        if (((flags & kD3DImageFlagPrefer4444) != 0 && supports4444) || (formats & kTextureFormatA8R8G8B8) == 0)
            format = kTextureFormatA4R4G4B4;
    }

    // The pixels are taken before any texture goes: a purged image reads them back from its textures.
    ImagePixels pixels;
    pixels.width = width;
    if (image.mColorTable && image.mColorIndices) {
        pixels.palette = image.mColorTable.get();
        pixels.indices = image.mColorIndices.get();
    } else {
        pixels.bits = image.GetBits();
    }
    if (pixels.bits == nullptr && pixels.indices == nullptr) {
        data.mPixelFormat = kTextureFormatNone;
        return false;
    }

    // Only a change of these inputs releases the pieces. A change of bits alone refills the
    // existing textures.
    if (width != data.mWidth || height != data.mHeight || format != data.mPixelFormat || flags != data.mImageFlags) {
        data.ReleaseTextures();
        data.mPixelFormat = format;
        data.mImageFlags = flags;
        // The device's texture limits are read under the display's lock: setting the display up writes them.
        DisplayLock lock(mDisplay);
        data.CreateTextureDimensions(width, height);
    }

    const int bytes = BytesPerTexel(format);
    bool made = true;
    // Once a piece fails, the inner break is followed by this loop stopping too.
    for (int row = 0; row < data.mTexVecHeight && made; ++row) {
        for (int column = 0; column < data.mTexVecWidth; ++column) {
            TexturePiece& piece = data.mTextures[static_cast<size_t>(row) * static_cast<size_t>(data.mTexVecWidth) +
                                                 static_cast<size_t>(column)];
            if (piece.mTexture == nullptr) {
                // On the main thread with a device, the bound texture is cleared before a surface
                // is made; a helper never touches the device.
                if (aside == nullptr && mD3DDevice != nullptr)
                    BindTexture(nullptr, "SetTexture NULL");
                Platform::SurfaceDesc desc;
                desc.flags =
                    Platform::DDSD_CAPS | Platform::DDSD_HEIGHT | Platform::DDSD_WIDTH | Platform::DDSD_PIXELFORMAT;
                desc.caps.caps = Platform::DDSCAPS_TEXTURE;
                desc.caps.caps2 = Platform::DDSCAPS2_D3DTEXTUREMANAGE;
                desc.width = piece.mWidth;
                desc.height = piece.mHeight;
                desc.pixelFormat = DeviceFormatOf(format);
                HResult created = Platform::DDERR_NOTINITIALIZED;
                {
                    DisplayLock lock(mDisplay);
                    // Made aside: a display set up again meanwhile has another device, or none.
                    if (mDD != nullptr && (aside == nullptr || aside->mGeneration == mGeneration))
                        created = mDD->CreateSurface(desc, piece.mTexture.Put());
                }
                if (Platform::Failed(created) || piece.mTexture == nullptr) {
                    // Not a 3-D error: the drawing that asked draws nothing, and the next request tries again.
                    data.mPixelFormat = kTextureFormatNone;
                    made = false;
                    break;
                }
                // Adds each new piece's bytes: 256 by 256 at 565 adds 131072.
                data.mTexMemSize += int64_t{piece.mWidth} * piece.mHeight * bytes;
            }
            if (!FillPiece(*this, aside, data, piece, column, row, pixels)) {
                // Its texels are not the image's: the textures must not stand for its pixels.
                data.mPixelFormat = kTextureFormatNone;
                made = false;
                break;
            }
        }
    }

    // Size and change count are stored even after a failed piece; mPixelFormat alone tells whether
    // the data can be used.
    data.mWidth = width;
    data.mHeight = height;
    data.mBitsChangedCount = image.mBitsChangedCount;
    return true;
}

void D3DInterface::FinishTextures(MemoryImage& image, bool purge)
{
    // The image's own bits are freed only when purging was asked for and TexturesHoldBits proves
    // the textures keep them exactly.
    if (purge && TexturesHoldBits(image))
        image.PurgeBits();
    else
        image.DropBitsHeldByTextures();
}

void D3DInterface::RemoveTextureData(MemoryImage* image)
{
    if (image == nullptr)
        return;
    // Under the display's lock, since Cleanup and texture creation also change mImageSet.
    DisplayLock lock(mDisplay);
    delete image->mD3DData;
    image->mD3DData = nullptr;
    mImageSet.erase(image);
}

// Copies texture pixels into the image's existing mBits and returns false when the data is stale
// or a piece is missing or will not lock. Pieces read before that failure stay written. Rows use
// the image width as stride, and only the image's part of each piece is read. 8888 comes back
// exactly, while 565 and 4444 come back with reduced colour and opaque alpha.
bool D3DInterface::ReadTextureBits(MemoryImage* image)
{
    if (image == nullptr || image->mD3DData == nullptr || !image->mBits)
        return false;
    const TextureData& data = *image->mD3DData;
    if (data.mBitsChangedCount != image->mBitsChangedCount || data.mPixelFormat == kTextureFormatNone ||
        data.mWidth != image->GetWidth() || data.mHeight != image->GetHeight())
        return false;
    const int format = data.mPixelFormat;
    const int bytes = BytesPerTexel(format);
    uint32_t* bits = image->mBits.get();
    for (int row = 0; row < data.mTexVecHeight; ++row) {
        for (int column = 0; column < data.mTexVecWidth; ++column) {
            const TexturePiece& piece = *data.PieceAt(column, row);
            if (piece.mTexture == nullptr)
                return false;
            Platform::SurfaceDesc desc;
            if (CheckResult(piece.mTexture->Lock(nullptr, &desc, Platform::DDLOCK_WAIT | Platform::DDLOCK_READONLY),
                            "Lock Texture"))
                return false;
            const int x = column * data.mTexPieceWidth;
            const int y = row * data.mTexPieceHeight;
            const int readWidth = std::min(piece.mWidth, data.mWidth - x);
            const int readHeight = std::min(piece.mHeight, data.mHeight - y);
            for (int j = 0; j < readHeight; ++j) {
                const uint8_t* texel = desc.surface + static_cast<ptrdiff_t>(j) * desc.pitch;
                uint32_t* out =
                    bits + static_cast<size_t>(y + j) * static_cast<size_t>(data.mWidth) + static_cast<size_t>(x);
                for (int i = 0; i < readWidth; ++i, texel += bytes)
                    out[i] = FromTexel(LoadTexel(texel, bytes), format);
            }
            // An unlock failure is recorded, and the read goes on.
            CheckResult(piece.mTexture->Unlock(nullptr), "Texture Unlock");
        }
    }
    return true;
}

} // namespace Pyxo
