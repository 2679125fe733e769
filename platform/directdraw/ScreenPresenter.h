#pragma once

#include "platform/directdraw/DirectDrawEmulation.h"
#include "platform/directdraw/DirectDrawTypes.h"
#include "platform/directdraw/WindowPicture.h"
#include "platform/window/WindowMessage.h"

#include <cstdint>
#include <vector>

struct SDL_Rect;
struct SDL_Renderer;
union SDL_Event;
struct SDL_Texture;
struct SDL_Window;

namespace Platform {

/// Shows the stand-in's screen memory in one of our windows: an SDL renderer with vertical sync (SDL's software
/// renderer where OpenGL itself draws on the processor) and a streaming texture of the shown size, scaled to the
/// window's client area, letterboxed with black bars where asked. Stands
/// in for the scan-out of the display. Only what changed is sent to the texture, straight from the pixels; a
/// picture the window already shows is not presented again, unless the window was exposed or resized since. Where
/// the renderer draws into the window's own surface and the picture fills it unscaled, the changed parts are
/// written into that surface straight from the pixels and only they are pushed to the screen. It watches SDL's
/// events of its window for those that cost the window its picture and tells `picture` (borrowed, outliving the
/// presenter), which it asks before each present.
/// Main thread only; an SDL window that went away is never touched again.
class ScreenPresenter {
public:
    explicit ScreenPresenter(WindowPicture& picture);
    ~ScreenPresenter();
    ScreenPresenter(const ScreenPresenter&) = delete;
    ScreenPresenter& operator=(const ScreenPresenter&) = delete;

    /// Makes the window's renderer ahead of the first picture, so that the first present does not pay for it.
    /// False where Show would fail for the window.
    bool Prepare(WindowHandle window);

    /// Shows `region` of the pixels (width x height, rows `pitch` bytes apart from the top row, 16 or 32 bits);
    /// parts of the region outside the pixels show black. `changed` holds every pixel that changed since the
    /// last call (rectangles in the pixels' coordinates); nothing is presented when none of the region did and the
    /// window shows it already (it lost no picture since, WindowPicture); only the changed parts are sent to the
    /// window. False off the main thread, for
    /// a window without screen presence, a format SDL cannot show, or an SDL failure (logged once per cause); after a
    /// failure the next call presents the region whole. In full screen (`letterbox`) the region is placed by
    /// LetterboxRect.
    bool Show(WindowHandle window, const uint8_t* topRow, int32_t pitch, int width, int height,
              const PixelFormat& format, const WindowRect& region, bool letterbox,
              const std::vector<WindowRect>& changed);

    /// Pictures handed to SDL so far.
    [[nodiscard]] uint64_t PresentCount() const { return mPresentCount; }
    /// Window pixels pushed to the screen so far.
    [[nodiscard]] uint64_t PushedPixels() const { return mPushedPixels; }

private:
    /// Our renderer for the window, made when the window is new; null when none can be made.
    SDL_Renderer* RendererFor(WindowHandle handle, SDL_Window* window);
    void Forget();
    /// Whether a step of the present took (the SDL call's result and the failure tests inject); logs the first
    /// failure.
    bool Took(DirectDrawCall step, const char* what, bool succeeded);
    /// The streaming texture of the shown size and format, made anew (the window then shows none of it) when either
    /// changed; false when none can be made.
    bool TextureFor(SDL_Renderer* renderer, uint32_t sdlFormat, int width, int height);
    /// Sends the part of the region in `area` (region coordinates) to the texture; parts outside the pixels black.
    bool Upload(const uint8_t* topRow, int32_t pitch, int width, int height, int bytes, const WindowRect& region,
                const WindowRect& area);
    /// Writes the parts in mDirty into the window's own surface and pushes only them to the screen. False where
    /// the surface is not the renderer's picture of this region (`handled` false: the caller presents through the
    /// texture) or a step failed (`handled` true).
    bool WriteToWindow(SDL_Window* window, const uint8_t* topRow, int32_t pitch, int width, int height,
                       uint32_t sdlFormat, int bytes, const WindowRect& region, bool& handled);
    static int WatchWindowEvents(void* presenter, SDL_Event* event);

    // The window is known by its handle (never reused), its SDL window and the video generation together: SDL may
    // give a later window the address of one it freed.
    WindowHandle mHandle;
    SDL_Window* mWindow = nullptr; // borrowed; alive while SdlWindowOf(mHandle) still gives it
    uint32_t mGeneration = 0;
    SDL_Renderer* mRenderer = nullptr; // owned while mWindow lives
    // The renderer draws into the window's own surface, which keeps the last picture from one present to the next.
    bool mKeepsPicture = false;
    SDL_Texture* mTexture = nullptr; // owned by mRenderer
    int mTextureWidth = 0;
    int mTextureHeight = 0;
    uint32_t mTextureFormat = 0;
    // Parts were written into the window's surface past the texture: its next use sends it whole.
    bool mTextureBehind = false;
    bool mFailureLogged = false;
    bool mPresentFailureLogged = false;
    WindowPicture& mPicture;
    // What the window shows: valid, with the window's losses counted when it was shown, until a present fails or
    // the window or its texture is new.
    bool mShownValid = false;
    uint64_t mShownLosses = 0;
    WindowRect mShownRegion;
    bool mShownLetterbox = false;
    int mShownOutputWidth = 0;
    int mShownOutputHeight = 0;
    uint32_t mSdlWindowId = 0;
    bool mWatching = false;
    std::vector<uint8_t> mScratch;  // rows of a region partly outside the pixels
    std::vector<WindowRect> mDirty; // scratch of Show: the texture's parts to send
    std::vector<SDL_Rect> mPushed;  // scratch of WriteToWindow: the window's parts to push
    uint64_t mPresentCount = 0;
    uint64_t mPushedPixels = 0;
};

} // namespace Platform
