#include "platform/directdraw/ScreenPresenter.h"

#include "platform/directdraw/DirectDrawEmulation.h"
#include "platform/log/Log.h"
#include "platform/process/MainThread.h"
#include "platform/window/Letterbox.h"
#include "platform/window/SdlWindowAccess.h"
#include "platform/window/VideoSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace Platform {
namespace {

Uint32 SdlFormatOf(const PixelFormat& format)
{
    if (format.rgbBitCount != 16 && format.rgbBitCount != 32)
        return SDL_PIXELFORMAT_UNKNOWN;
    // The alpha mask is left out: the screen shows every pixel opaque.
    return SDL_MasksToPixelFormatEnum(static_cast<int>(format.rgbBitCount), format.redMask, format.greenMask,
                                      format.blueMask, 0);
}

// Pointer positions in the window follow the picture: where the region is stretched onto part of the window, the
// window reports them in the region's pixels, as a screen of that size would.
void PublishPointerPicture(WindowHandle window, SDL_Window* sdl, const SDL_Rect& target, int outputWidth,
                           int outputHeight, int regionWidth, int regionHeight)
{
    int windowWidth = outputWidth;
    int windowHeight = outputHeight;
    SDL_GetWindowSize(sdl, &windowWidth, &windowHeight);
    // The renderer may count more pixels than the window does (high-density displays).
    const auto toWindow = [](int value, int window, int output) {
        return output > 0 ? static_cast<int>(int64_t{value} * window / output) : value;
    };
    const int left = toWindow(target.x, windowWidth, outputWidth);
    const int top = toWindow(target.y, windowHeight, outputHeight);
    const WindowRect shown{left, top, toWindow(target.x + target.w, windowWidth, outputWidth),
                           toWindow(target.y + target.h, windowHeight, outputHeight)};
    SetPointerPicture(window, shown, regionWidth, regionHeight);
}

// Whether the renderer draws through an OpenGL that runs on the processor (Mesa's llvmpipe or softpipe, as under a
// virtual X server): its worker threads, texture upload and draw cost more each present than SDL's own software
// renderer, which copies the changed pixels straight into the window.
bool DrawsGlOnProcessor(SDL_Renderer* renderer)
{
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0 ||
        !SDL_GL_GetCurrentContext())
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const auto* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    if (!name)
        return false;
    return std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") || std::strstr(name, "Software Rasterizer");
}

/// Writes `area` of the region (region coordinates) to `out`, rows `outPitch` bytes apart, straight from the pixels
/// (`width` x `height`, rows `pitch` bytes apart from the top row); parts outside the pixels black.
void CopyArea(const uint8_t* topRow, int32_t pitch, int width, int height, int bytes, const WindowRect& region,
              const WindowRect& area, uint8_t* out, ptrdiff_t outPitch)
{
    const WindowRect wanted{region.left + area.left, region.top + area.top, region.left + area.right,
                            region.top + area.bottom};
    const WindowRect inside = wanted.Intersection(WindowRect{0, 0, width, height});
    const size_t rowBytes = static_cast<size_t>(area.Width()) * static_cast<size_t>(bytes);
    const size_t before =
        inside.IsEmpty() ? 0 : static_cast<size_t>(inside.left - wanted.left) * static_cast<size_t>(bytes);
    const size_t within = inside.IsEmpty() ? 0 : static_cast<size_t>(inside.Width()) * static_cast<size_t>(bytes);
    for (int y = wanted.top; y < wanted.bottom; ++y) {
        uint8_t* row = out + static_cast<ptrdiff_t>(y - wanted.top) * outPitch;
        if (within == 0 || y < inside.top || y >= inside.bottom) {
            std::memset(row, 0, rowBytes);
            continue;
        }
        std::memset(row, 0, before);
        std::memcpy(row + before,
                    topRow + static_cast<ptrdiff_t>(y) * pitch + static_cast<ptrdiff_t>(inside.left) * bytes, within);
        std::memset(row + before + within, 0, rowBytes - before - within);
    }
}

} // namespace

ScreenPresenter::ScreenPresenter(WindowPicture& picture) : mPicture(picture) {}

ScreenPresenter::~ScreenPresenter()
{
    Forget();
}

int ScreenPresenter::WatchWindowEvents(void* presenter, SDL_Event* event)
{
    auto* self = static_cast<ScreenPresenter*>(presenter);
    if (event->type != SDL_WINDOWEVENT || event->window.windowID != self->mSdlWindowId)
        return 1;
    switch (event->window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // The window's picture may be gone or of another size: the next present shows it whole.
        self->mPicture.Lose();
        break;
    default:
        break;
    }
    return 1;
}

void ScreenPresenter::Forget()
{
    if (mWatching && IsMainThread()) {
        SDL_DelEventWatch(&ScreenPresenter::WatchWindowEvents, this);
        mWatching = false;
    }
    // A renderer whose window SDL already destroyed is not ours to touch any more.
    if (mRenderer && IsMainThread() && VideoGeneration() == mGeneration && SdlWindowOf(mHandle) == mWindow &&
        SDL_GetRenderer(mWindow) == mRenderer) {
        SDL_DestroyRenderer(mRenderer);
    }
    mHandle = {};
    mWindow = nullptr;
    mRenderer = nullptr;
    mKeepsPicture = false;
    mTexture = nullptr;
    mTextureWidth = mTextureHeight = 0;
    mTextureFormat = 0;
    mTextureBehind = false;
    mShownValid = false;
    mSdlWindowId = 0;
}

SDL_Renderer* ScreenPresenter::RendererFor(WindowHandle handle, SDL_Window* window)
{
    if (handle == mHandle && window == mWindow && mGeneration == VideoGeneration() && mRenderer &&
        SDL_GetRenderer(window) == mRenderer)
        return mRenderer;
    Forget();
    mHandle = handle;
    mWindow = window;
    mGeneration = VideoGeneration();
    mRenderer = SDL_GetRenderer(window);
    if (!mRenderer) {
        mRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (mRenderer && DrawsGlOnProcessor(mRenderer)) {
            Log(LogLevel::Debug, "display",
                "OpenGL draws on the processor: the screen goes through SDL's software renderer");
            SDL_DestroyRenderer(mRenderer);
            // The window's own surface, not one more texture of that OpenGL under it.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            mRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    if (!mRenderer)
        mRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!mRenderer && !mFailureLogged) {
        PLATFORM_LOG_ERROR("display", "cannot make a renderer for the window: %s", SDL_GetError());
        mFailureLogged = true;
    }
    if (mRenderer) {
        // Other renderers may lose their back buffer at each present, so they are always given the whole picture.
        SDL_RendererInfo info{};
        mKeepsPicture = SDL_GetRendererInfo(mRenderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        // Made after the renderer: SDL may have replaced the window's system window for it.
        mSdlWindowId = SDL_GetWindowID(window);
        SDL_AddEventWatch(&ScreenPresenter::WatchWindowEvents, this);
        mWatching = true;
    }
    return mRenderer;
}

bool ScreenPresenter::Prepare(WindowHandle window)
{
    if (!IsMainThread() || !VideoRunning())
        return false;
    SDL_Window* sdl = SdlWindowOf(window);
    return sdl && RendererFor(window, sdl);
}

bool ScreenPresenter::Took(DirectDrawCall step, const char* what, bool succeeded)
{
    if (succeeded && Succeeded(TakeInjectedFailure(step)))
        return true;
    if (!mPresentFailureLogged) {
        PLATFORM_LOG_ERROR("display", "cannot show the screen, the %s failed: %s", what,
                           succeeded ? "injected failure" : SDL_GetError());
        mPresentFailureLogged = true;
    }
    return false;
}

bool ScreenPresenter::Upload(const uint8_t* topRow, int32_t pitch, int width, int height, int bytes,
                             const WindowRect& region, const WindowRect& area)
{
    // `area` in the region's coordinates; the pixels' part of it goes to SDL straight from the pixels.
    const WindowRect pixels{0, 0, width, height};
    const WindowRect wanted{region.left + area.left, region.top + area.top, region.left + area.right,
                            region.top + area.bottom};
    const WindowRect inside = wanted.Intersection(pixels);
    if (inside == wanted && pitch > 0) {
        const SDL_Rect rect{area.left, area.top, area.Width(), area.Height()};
        const uint8_t* first =
            topRow + static_cast<ptrdiff_t>(inside.top) * pitch + static_cast<ptrdiff_t>(inside.left) * bytes;
        return SDL_UpdateTexture(mTexture, &rect, first, pitch) == 0;
    }
    // Partly outside the pixels (or rows bottom-up): the rows are put together first, the outside black.
    const int rowBytes = area.Width() * bytes;
    mScratch.resize(static_cast<size_t>(rowBytes) * static_cast<size_t>(area.Height()));
    CopyArea(topRow, pitch, width, height, bytes, region, area, mScratch.data(), rowBytes);
    const SDL_Rect rect{area.left, area.top, area.Width(), area.Height()};
    return SDL_UpdateTexture(mTexture, &rect, mScratch.data(), rowBytes) == 0;
}

bool ScreenPresenter::WriteToWindow(SDL_Window* window, const uint8_t* topRow, int32_t pitch, int width, int height,
                                    uint32_t sdlFormat, int bytes, const WindowRect& region, bool& handled)
{
    // The software renderer draws into the window's surface, so the surface holds the picture shown: the changed
    // parts go into it as they are, and only they go to the screen.
    handled = false;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || !surface->pixels || SDL_MUSTLOCK(surface) || surface->w != region.Width() ||
        surface->h != region.Height() || surface->format->format != sdlFormat)
        return false;
    handled = true;
    // Whatever the renderer still holds queued lands first, not over the new parts.
    if (!Took(DirectDrawCall::ScreenCopy, "copy", SDL_RenderFlush(mRenderer) == 0))
        return false;
    mPushed.clear();
    for (const WindowRect& dirty : mDirty) {
        uint8_t* out = static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(dirty.top) * surface->pitch +
                       static_cast<ptrdiff_t>(dirty.left) * bytes;
        CopyArea(topRow, pitch, width, height, bytes, region, dirty, out, surface->pitch);
        mPushed.push_back(SDL_Rect{dirty.left, dirty.top, dirty.Width(), dirty.Height()});
    }
    mTextureBehind = true;
    if (!Took(DirectDrawCall::ScreenPresent, "present",
              SDL_UpdateWindowSurfaceRects(window, mPushed.data(), static_cast<int>(mPushed.size())) == 0))
        return false;
    for (const SDL_Rect& part : mPushed)
        mPushedPixels += static_cast<uint64_t>(part.w) * static_cast<uint64_t>(part.h);
    return true;
}

bool ScreenPresenter::TextureFor(SDL_Renderer* renderer, uint32_t sdlFormat, int width, int height)
{
    if (mTexture && mTextureWidth == width && mTextureHeight == height && mTextureFormat == sdlFormat)
        return true;
    if (mTexture)
        SDL_DestroyTexture(mTexture);
    mShownValid = false;
    mTexture = SDL_CreateTexture(renderer, sdlFormat, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!mTexture) {
        PLATFORM_LOG_ERROR("display", "cannot make a %d x %d screen texture: %s", width, height, SDL_GetError());
        mTextureWidth = mTextureHeight = 0;
        return false;
    }
    // The screen is opaque: the copy replaces what the window showed.
    SDL_SetTextureBlendMode(mTexture, SDL_BLENDMODE_NONE);
    mTextureBehind = false;
    mTextureWidth = width;
    mTextureHeight = height;
    mTextureFormat = sdlFormat;
    return true;
}

bool ScreenPresenter::Show(WindowHandle window, const uint8_t* topRow, int32_t pitch, int width, int height,
                           const PixelFormat& format, const WindowRect& region, bool letterbox,
                           const std::vector<WindowRect>& changed)
{
    if (!IsMainThread() || !VideoRunning() || !topRow)
        return false;
    SDL_Window* sdl = SdlWindowOf(window);
    if (!sdl)
        return false;
    const Uint32 sdlFormat = SdlFormatOf(format);
    const int regionWidth = region.Width();
    const int regionHeight = region.Height();
    if (sdlFormat == SDL_PIXELFORMAT_UNKNOWN || regionWidth <= 0 || regionHeight <= 0)
        return false;
    SDL_Renderer* renderer = RendererFor(window, sdl);
    if (!renderer)
        return false;

    if (!TextureFor(renderer, sdlFormat, regionWidth, regionHeight))
        return false;

    int outputWidth = 0;
    int outputHeight = 0;
    if (SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight) != 0 || outputWidth <= 0 ||
        outputHeight <= 0) {
        mShownValid = false;
        return false;
    }

    const uint64_t losses = mPicture.Losses();
    const bool same = mShownValid && losses == mShownLosses && region == mShownRegion && letterbox == mShownLetterbox &&
                      outputWidth == mShownOutputWidth && outputHeight == mShownOutputHeight;
    // The changed pixels in the texture's coordinates: all of it unless the window shows this region already.
    const WindowRect texture{0, 0, regionWidth, regionHeight};
    mDirty.clear();
    if (same) {
        for (const WindowRect& area : changed) {
            const WindowRect moved{area.left - region.left, area.top - region.top, area.right - region.left,
                                   area.bottom - region.top};
            if (const WindowRect dirty = moved.Intersection(texture); !dirty.IsEmpty())
                mDirty.push_back(dirty);
        }
        if (mDirty.empty())
            return true; // the window shows this picture already
    } else {
        mDirty.push_back(texture);
    }
    mShownValid = false;
    const auto shown = [&] {
        ++mPresentCount;
        mShownValid = true;
        mShownLosses = losses;
        mShownRegion = region;
        mShownLetterbox = letterbox;
        mShownOutputWidth = outputWidth;
        mShownOutputHeight = outputHeight;
        return true;
    };

    SDL_Rect target{0, 0, outputWidth, outputHeight};
    if (letterbox) {
        const WindowRect shownRect = LetterboxRect(regionWidth, regionHeight, outputWidth, outputHeight);
        target = {shownRect.left, shownRect.top, shownRect.Width(), shownRect.Height()};
    }
    PublishPointerPicture(window, sdl, target, outputWidth, outputHeight, regionWidth, regionHeight);
    const bool bars = target.x != 0 || target.y != 0 || target.w != outputWidth || target.h != outputHeight;
    const bool unscaled = target.x == 0 && target.y == 0 && target.w == regionWidth && target.h == regionHeight;
    // Where the window keeps the last picture and this one covers it unscaled, only the changed parts are sent.
    const bool partial = same && mKeepsPicture && unscaled && !bars;
    const int bytes = static_cast<int>(format.rgbBitCount / 8);
    if (partial) {
        bool handled = false;
        const bool written = WriteToWindow(sdl, topRow, pitch, width, height, sdlFormat, bytes, region, handled);
        if (handled)
            return written && shown();
    }

    // A texture that missed parts written straight to the window is sent whole.
    if (mTextureBehind) {
        if (!Upload(topRow, pitch, width, height, bytes, region, texture))
            return false;
        mTextureBehind = false;
    } else {
        for (const WindowRect& dirty : mDirty) {
            if (!Upload(topRow, pitch, width, height, bytes, region, dirty))
                return false;
        }
    }
    // Black bars only where the picture leaves part of the window; an opaque copy over all of it needs no clear.
    // A step that fails leaves the picture unshown, so the next frame presents it whole again.
    if (bars && !Took(DirectDrawCall::ScreenClear, "clear",
                      SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255) == 0 && SDL_RenderClear(renderer) == 0))
        return false;
    if (partial) {
        for (const WindowRect& dirty : mDirty) {
            const SDL_Rect part{dirty.left, dirty.top, dirty.Width(), dirty.Height()};
            if (!Took(DirectDrawCall::ScreenCopy, "copy", SDL_RenderCopy(renderer, mTexture, &part, &part) == 0))
                return false;
        }
    } else if (!Took(DirectDrawCall::ScreenCopy, "copy", SDL_RenderCopy(renderer, mTexture, nullptr, &target) == 0)) {
        return false;
    }
    // SDL's present reports nothing; an injected failure stands for a present that did not reach the screen.
    if (!Took(DirectDrawCall::ScreenPresent, "present", true))
        return false;
    SDL_RenderPresent(renderer);
    // The renderer pushes the whole window.
    mPushedPixels += static_cast<uint64_t>(outputWidth) * static_cast<uint64_t>(outputHeight);
    return shown();
}

} // namespace Platform
