#pragma once

#include "graphics/Color.h"
#include "graphics/Matrix3.h"
#include "graphics/Rect.h"
#include "platform/directx/ComRef.h"
#include "platform/window/WindowMessage.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Platform {
class Direct3D;
class Direct3DDevice;
class DirectDraw;
class DirectDrawSurface;
struct PixelFormat;
struct TLVertex;
} // namespace Platform

namespace Pyxo {

class D3DPolygon;
class DDInterface;
class Image;
class MemoryImage;
struct TriVertex;

/// The per-image texture set of the 3-D path; owned by its image, deleted through RemoveTextureData.
class TextureData;

/// The optional 3-D path of the display: a device whose render target is the display's draw surface, textures
/// made from images on demand (tiled when an image is larger than the device allows), and the drawing operations
/// of surface images that are the 3-D draw surface. A failing device call is recorded as the 3-D error text
/// (mErrorString), which makes the display turn 3-D off at the next present, and is written to the registry as
/// "Test3D\RuntimeError". Owned by the display. Main thread, except that the set of textured images changes
/// under the display lock and that textures are made ahead on any thread (PrepareTextureAhead).
class D3DInterface {
public:
    /// Textures made ahead of the first draw, on any thread, by PrepareTextureAhead, before they are taken in. Made
    /// so, they leave the device's bound texture alone and keep a failing call here for the main thread, which
    /// records it at the next present.
    struct TexturesAside {
        std::unique_ptr<TextureData> mData; // null when nothing was made aside
        uint64_t mGeneration = 0;           // the display set-up they were made for
        bool mPurge = false;                // the image asked for its bits to go
        bool mPrepared = false;             // without data: whether the image's own textures were made in place
        std::string mFailure;               // a failing call, "label: error name"; empty when none failed
    };

    D3DInterface();
    virtual ~D3DInterface();
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;

    /// Takes the device, window and size of the display and creates the device; false with mErrorString set.
    bool InitFromDisplay(DDInterface* display);
    bool InitDevice();
    /// Prepares the frame for drawing; every drawing operation draws nothing when it is false.
    bool Setup();
    /// Ends the scene; the display calls it before each present.
    void Flush();
    /// Drops every texture and releases the device.
    void Cleanup();
    /// Makes sure the image has current textures; true when they have a format. The image must leave through
    /// RemoveTextureData before it is destroyed, as the application's image set sees to.
    bool PrepareTexture(MemoryImage* image);
    /// Makes the textures of an image that no other thread can reach yet (one being read on a helper thread), so
    /// that its first draw only draws. Any thread: the textures are made aside without the display's lock, so that
    /// helpers make theirs side by side, and taken in under it unless the display was set up again meanwhile (the
    /// image then makes them at its first draw); the device's bound texture is left alone. False when the display
    /// does not draw through the 3-D device or the textures were not taken in.
    bool PrepareTextureAhead(MemoryImage* image);
    /// PrepareTextureAhead's two steps, apart so that a test can set the display up again between them. The first
    /// makes the textures aside (or, for an image that has textures already, makes them in place under the lock);
    /// the second takes them in, and hands a failure on to the main thread, unless the display was set up again.
    TexturesAside MakeTexturesAside(MemoryImage* image);
    bool TakeInTextures(MemoryImage& image, TexturesAside aside);
    /// Main thread: records a failure that helpers handed on as the 3-D error text (and in the registry), then
    /// whether that text is set. The present asks it before it shows a 3-D frame.
    bool CollectError();
    /// Any thread, under the display's lock for the aside's generation: keeps its failure for CollectError.
    void HandOn(const TexturesAside& aside);
    /// Deletes the image's texture data and takes it out of the set.
    void RemoveTextureData(MemoryImage* image);
    /// Copies the textures back into the image's bits; false when they do not hold its current pixels.
    bool ReadTextureBits(MemoryImage* image);
    /// False for a non-negative result; otherwise records "label: error name" and returns true.
    bool CheckResult(int32_t result, const std::string& label);
    /// Main thread: sets the 3-D error text and writes it to the registry.
    void RecordError(const std::string& text);
    /// The same for a label in static text, made into a string only on failure: every draw checks its calls.
    bool CheckResult(int32_t result, const char* label)
    {
        return result < 0 && CheckResult(result, std::string(label));
    }
    /// The texture size rule: the device limits, the subdivision table and the aspect limit.
    static void GetTextureSize(int& width, int& height, bool exact, bool fit, int imageFlags);
    /// Entry v of the subdivision table (0 <= v < 1024): the largest tile size that wastes at most 64 texels and
    /// leaves as remainder less than 64 texels or a whole power of two.
    [[nodiscard]] static int SubdivisionSize(int v);
    /// The texture format bit of a device format (kTextureFormat*, graphics/TextureData.h), 0 for none: flags, bit
    /// count and every mask must match (the palettised format checks flags and bit count).
    [[nodiscard]] static int ClassifyTextureFormat(const Platform::PixelFormat& format);
    /// True when the image's textures hold exactly its current pixels, so that its memory bits may go: every piece
    /// made, A8R8G8B8 (the other formats read back changed), and made from the bits as they are now.
    [[nodiscard]] static bool TexturesHoldBits(const MemoryImage& image);

    // Drawing, in the display's draw surface. Draw mode 0 normal, 1 additive; a null clip means none.
    /// The source rectangle as one textured quad at (x, y); false when the device is not ready or the source
    /// cannot become a texture.
    bool BltTexturedQuad(Image* image, float x, float y, const Rect& srcRect, const Color& color, int drawMode,
                         bool linear);
    void Blt(Image* image, float x, float y, const Rect& srcRect, const Color& color, int drawMode, bool linear);
    void BltTransformed(Image* image, const Rect* clipRect, const Color& color, int drawMode, const Rect& srcRect,
                        const Matrix3& transform, bool linear, float x, float y);
    void DrawTrianglesTex(Image* image, const TriVertex (*vertices)[3], int numTriangles, const Color& color,
                          int drawMode, float tx, float ty, bool linear);
    void DrawLine(double startX, double startY, double endX, double endY, const Color& color, int drawMode);
    void FillRect(const Rect& rect, const Color& color, int drawMode);
    void FillPolygon(const Point* points, int count, const Rect* clipRect, const Color& color, int drawMode, int tx,
                     int ty);
    /// The blend factors of the draw mode: source alpha over the inverse (normal) or over one (additive); the device
    /// is told only when they differ from the last ones set in this scene.
    void SetBlendMode(int drawMode);
    /// The device's texture for the next draws, told only when it differs from the last one set in this scene (the
    /// device holds the one bound, so no other texture can come at its address meanwhile). True on failure, as
    /// CheckResult.
    bool BindTexture(Platform::DirectDrawSurface* texture, const char* label);
    /// Forgets the blend factors and texture last set: the next draw tells the device again.
    void ForgetDeviceStates();
    /// Bilinear or nearest sampling; the device is told only when the wanted state differs from the last one set.
    void SetLinearFilter(bool on);
    /// Cuts the polygon to the rectangle and draws what is left as a fan.
    void DrawClippedPolygon(const D3DPolygon& polygon, const Rect& clipRect);
    /// PrepareTexture. Without `aside`, for the main thread's draws: the device's bound texture is let go before a
    /// piece is made and a failing call is recorded as the 3-D error. With it, ahead under the display's lock.
    bool MakeTextures(MemoryImage* image, TexturesAside* aside = nullptr);
    /// Makes or refills the data's textures from the image's pixels in a format of the given set; false when the
    /// image has no pixels. A piece that cannot be made or filled leaves the data without a format. Ahead, a piece is
    /// made only while the display is still of the generation in `aside`, and a failing call goes to its mFailure.
    bool FillTextures(MemoryImage& image, TextureData& data, uint32_t formats, TexturesAside* aside);
    /// After the textures hold the image's pixels: the bits they hold are dropped, or purged when asked for.
    static void FinishTextures(MemoryImage& image, bool purge);

    /// Whether a frame may be drawn in damaged regions through BeginRegions: the device is up.
    [[nodiscard]] bool DrawsRegions() const { return mD3DDevice != nullptr && mTransformedDraw; }
    /// Until EndRegions, draws only into the regions (draw-surface coordinates, apart from each other) as the parts
    /// of a frame drawn in damaged regions: each primitive is sent once for every region its corners reach, with
    /// the device's viewport on that region. The viewport cuts the pixels written but not the primitive, so every
    /// pixel inside a region comes out as the whole frame's draw gives it; a primitive that reaches no region is
    /// not sent. False, leaving the viewport as it was, when the device is not up or no region is left within the
    /// display.
    bool BeginRegions(const std::vector<Rect>& regions);
    /// The viewport back to all of the display.
    void EndRegions();
    /// Whether the corners reach none of the regions being drawn, so that no pixel of them can take them.
    [[nodiscard]] bool OutsideRegions(const Platform::TLVertex* vertices, int count) const;
    /// DrawPrimitive of pre-transformed vertices, once for each region they reach while regions are drawn; the
    /// last failing result, or success.
    int32_t DrawCut(uint32_t primitiveType, const Platform::TLVertex* vertices, uint32_t count);

    DDInterface* mDisplay = nullptr; // borrowed; set by InitFromDisplay, the display outlives us
    Platform::WindowHandle mHWnd;
    int mWidth = 800;
    int mHeight = 600;
    Platform::DirectDraw* mDD = nullptr;                           // borrowed from the display
    Platform::ComRef<Platform::DirectDrawSurface> mDDSDrawSurface; // the render target
    Platform::ComRef<Platform::Direct3D> mD3D;
    Platform::ComRef<Platform::Direct3DDevice> mD3DDevice;
    Rect mViewport{0, 0, 800, 600};
    std::vector<Rect> mRegions; // while mInRegions: the regions drawn
    /// Each region's edges as the corner test compares them: left − 1, top − 1, right, bottom, in float.
    struct RegionEdges {
        float left, top, right, bottom;
    };
    std::vector<RegionEdges> mRegionEdges; // one for each of mRegions
    size_t mViewportRegion = 0;            // the one the device's viewport is on
    bool mInRegions = false;               // between BeginRegions and EndRegions
    bool mSceneBegun = false;
    // What the device was last told in this scene, while known (a failed or outside call makes it unknown).
    bool mBlendKnown = false;
    uint32_t mDestBlend = 0;
    bool mTextureKnown = false;
    Platform::DirectDrawSurface* mBoundTexture = nullptr; // compared only, never reached through
    bool mIsWindowed = true;
    /// Every quad goes through BltTransformed and surface images make no surface-to-surface copies; clear while
    /// there is no 3-D device.
    bool mTransformedDraw = false;
    std::set<MemoryImage*> mImageSet;     // every image that holds texture data
    uint64_t mGeneration = 0;             // counts Cleanup calls, under the display's lock
    std::mutex mHandedOnLock;             // guards mHandedOnError
    std::string mHandedOnError;           // a helper's failure for the current display, until CollectError
    std::vector<Matrix3> mTransformStack; // drawing maps positions through the last one

    // Process-wide values of the 3-D path, set from the device.
    static int sMinTextureWidth;
    static int sMinTextureHeight;
    static int sMaxTextureWidth;
    static int sMaxTextureHeight;
    static int sMaxTextureAspectRatio;
    static uint32_t sSupportedTextureFormats; // bit set: 1 A8R8G8B8, 2 A4R4G4B4, 4 R5G6B5, 8 palettised
    static bool sLinearFilter;
    static bool sRenderTargetFailed; // the last SetRenderTarget failed
    static std::string sErrorString; // the 3-D error text: the last failing call and its error name
};

} // namespace Pyxo
