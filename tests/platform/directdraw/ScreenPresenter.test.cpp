#include "platform/directdraw/ScreenPresenter.h"

#include "platform/directdraw/DirectDraw.h"
#include "platform/directdraw/DirectDrawEmulation.h"
#include "platform/directdraw/DirectDrawSurface.h"
#include "platform/time/Clock.h"
#include "platform/window/SdlWindowAccess.h"
#include "platform/window/WindowSystem.h"
#include "tests/platform/directdraw/StandInRef.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace Platform;
using StandInTest::Ref;

constexpr const char* kClass = "ScreenPresenterTest";
constexpr int kWidth = 64;
constexpr int kHeight = 48;

/// The display's path on the headless back-end: a window at the screen's corner, a primary covering the emulated
/// desktop, and a draw surface blitted onto the primary before each show, as the display presents a frame.
class ScreenPresenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDirectDrawEmulation();
        DisplayMode desktop;
        desktop.width = 320;
        desktop.height = 200;
        desktop.bitsPerPixel = 32;
        desktop.refreshRate = 60;
        desktop.redMask = kFormatX888.redMask;
        desktop.greenMask = kFormatX888.greenMask;
        desktop.blueMask = kFormatX888.blueMask;
        SetEmulatedDesktop(desktop);
        mPreviousClock = SetClock(&mClock);
        RegisterWindowClass(kClass, [](WindowHandle, uint32_t, uintptr_t, intptr_t) -> intptr_t { return 0; });
        WindowCreateInfo info;
        info.className = kClass;
        info.title = L"Screen";
        info.x = 0;
        info.y = 0;
        info.width = kWidth;
        info.height = kHeight;
        info.visible = true;
        mWindow = CreateWindow(info);
        ASSERT_TRUE(mWindow);

        DirectDraw* made = nullptr;
        ASSERT_EQ(DirectDrawCreateEx(nullptr, &made, nullptr), DD_OK);
        mDD.reset(made);
        ASSERT_EQ(mDD->SetCooperativeLevel(mWindow, DDSCL_NORMAL), DD_OK);
        SurfaceDesc desc;
        desc.flags = DDSD_CAPS;
        desc.caps.caps = DDSCAPS_PRIMARYSURFACE;
        DirectDrawSurface* surface = nullptr;
        ASSERT_EQ(mDD->CreateSurface(desc, &surface), DD_OK);
        mPrimary.reset(surface);
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.width = kWidth;
        desc.height = kHeight;
        desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        ASSERT_EQ(mDD->CreateSurface(desc, &surface), DD_OK);
        mDraw.reset(surface);
        const WindowPoint origin = Origin();
        mDest = {origin.x, origin.y, origin.x + kWidth, origin.y + kHeight};
    }

    void TearDown() override
    {
        mDraw.reset();
        mPrimary.reset();
        mDD.reset();
        DestroyWindow(mWindow);
        WindowMessage m;
        while (PeekMessage(m)) {
        }
        SetClock(mPreviousClock == &SystemClock() ? nullptr : mPreviousClock);
        ResetDirectDrawEmulation();
    }

    WindowPoint Origin() const
    {
        WindowPoint origin{0, 0};
        ClientToScreen(mWindow, origin);
        return origin;
    }

    /// One frame as the display presents it: the draw surface (or the part of it that changed) onto the primary
    /// under the window, then shown.
    bool Present(const WindowRect* part = nullptr)
    {
        const WindowRect source = part ? *part : WindowRect{0, 0, kWidth, kHeight};
        const WindowRect dest{mDest.left + source.left, mDest.top + source.top, mDest.left + source.right,
                              mDest.top + source.bottom};
        EXPECT_EQ(mPrimary->Blt(&dest, mDraw.get(), &source, DDBLT_WAIT, nullptr), DD_OK);
        return mDD->ShowScreen(false);
    }

    /// What the window shows, read back from the renderer, as 0xRRGGBB.
    std::vector<uint32_t> Shown() const
    {
        std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
        SDL_Renderer* renderer = SDL_GetRenderer(SdlWindowOf(mWindow));
        EXPECT_NE(renderer, nullptr);
        if (renderer) {
            EXPECT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), kWidth * 4), 0)
                << SDL_GetError();
        }
        for (uint32_t& pixel : pixels)
            pixel &= 0xFFFFFF;
        return pixels;
    }

    std::vector<uint32_t> Drawn() const
    {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels.push_back(mDraw->PixelAt(x, y) & 0xFFFFFF);
        return pixels;
    }

    void PushWindowEvent(SDL_WindowEventID kind) const
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(SdlWindowOf(mWindow));
        e.window.event = static_cast<uint8_t>(kind);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    ManualClock mClock{1000};
    Clock* mPreviousClock = nullptr;
    WindowHandle mWindow;
    Ref<DirectDraw> mDD;
    Ref<DirectDrawSurface> mPrimary;
    Ref<DirectDrawSurface> mDraw;
    WindowRect mDest;
};

TEST_F(ScreenPresenterTest, AStillScreenIsNotPresentedAgainAndEveryChangeIs)
{
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            mDraw->SetPixelAt(x, y, static_cast<uint32_t>(x * 4 << 16 | y * 5 << 8 | 0x40));
    ASSERT_TRUE(Present());
    EXPECT_EQ(mDD->PresentCount(), 1u);
    EXPECT_EQ(Shown(), Drawn());

    // Nothing sent to the primary: the window is not presented again.
    const uint64_t changes = mPrimary->ChangeCount();
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_TRUE(mDD->ShowScreen(false));
    EXPECT_EQ(mPrimary->ChangeCount(), changes);
    EXPECT_EQ(mDD->PresentCount(), 1u);
    EXPECT_TRUE(mDD->ShowScreen(true));
    EXPECT_EQ(mDD->PresentCount(), 1u);

    // A pixel here and there, each sent as the part that changed: each is presented, and the window shows the
    // whole frame.
    struct Change {
        int x;
        int y;
        uint32_t value;
    };
    for (const Change& change : {Change{0, 0, 0xFF0000u}, Change{kWidth - 1, kHeight - 1, 0x00FF00u},
                                 Change{kWidth / 2, kHeight / 2, 0x0000FFu}}) {
        const uint64_t before = mDD->PresentCount();
        mDraw->SetPixelAt(change.x, change.y, change.value);
        const WindowRect part{change.x, change.y, change.x + 1, change.y + 1};
        ASSERT_TRUE(Present(&part));
        EXPECT_EQ(mDD->PresentCount(), before + 1) << "change at " << change.x << ", " << change.y;
        EXPECT_EQ(Shown(), Drawn()) << "change at " << change.x << ", " << change.y;
    }

    // What draws onto the primary directly (the cursor between frames) is shown by the loop's check.
    const uint64_t before = mDD->PresentCount();
    mPrimary->SetPixelAt(mDest.left + 3, mDest.top + 3, 0xFFFFFF);
    EXPECT_TRUE(mDD->ShowScreen(true));
    EXPECT_EQ(mDD->PresentCount(), before + 1);
    EXPECT_EQ(Shown()[3 * kWidth + 3], 0xFFFFFFu);
}

TEST_F(ScreenPresenterTest, AnExposedOrResizedWindowIsPresentedWholeAgain)
{
    mDraw->SetPixelAt(1, 1, 0x123456);
    ASSERT_TRUE(Present());
    ASSERT_EQ(mDD->PresentCount(), 1u);

    for (SDL_WindowEventID kind : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SIZE_CHANGED, SDL_WINDOWEVENT_RESTORED}) {
        const uint64_t before = mDD->PresentCount();
        PushWindowEvent(kind);
        ASSERT_TRUE(Present());
        EXPECT_EQ(mDD->PresentCount(), before + 1) << "window event " << kind;
        EXPECT_EQ(Shown(), Drawn()) << "window event " << kind;
        ASSERT_TRUE(mDD->ShowScreen(false));
        EXPECT_EQ(mDD->PresentCount(), before + 1) << "once only, after window event " << kind;
    }
    // Another window's events change nothing here.
    SDL_Event other{};
    other.type = SDL_WINDOWEVENT;
    other.window.windowID = SDL_GetWindowID(SdlWindowOf(mWindow)) + 1000;
    other.window.event = SDL_WINDOWEVENT_EXPOSED;
    ASSERT_EQ(SDL_PushEvent(&other), 1);
    const uint64_t before = mDD->PresentCount();
    ASSERT_TRUE(mDD->ShowScreen(false));
    EXPECT_EQ(mDD->PresentCount(), before);
}

TEST_F(ScreenPresenterTest, AFailedPresentIsShownAgainByTheNextCheck)
{
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            mDraw->SetPixelAt(x, y, 0x203040);
    ASSERT_TRUE(Present());
    uint32_t colour = 0x102030;
    for (DirectDrawCall step : {DirectDrawCall::ScreenCopy, DirectDrawCall::ScreenPresent}) {
        SCOPED_TRACE(static_cast<int>(step));
        const uint64_t before = mDD->PresentCount();
        InjectDirectDrawFailure(step, DDERR_GENERIC, 0, 1);
        mDraw->SetPixelAt(5, 6, colour += 0x111111);
        EXPECT_FALSE(Present()) << "a failed step is no shown frame";
        EXPECT_EQ(mDD->PresentCount(), before);
        // The screen stands still from now on: the loop's check shows it, whole, and once.
        EXPECT_TRUE(mDD->ShowScreen(true));
        EXPECT_EQ(mDD->PresentCount(), before + 1);
        EXPECT_EQ(Shown(), Drawn());
        EXPECT_TRUE(mDD->ShowScreen(true));
        EXPECT_TRUE(mDD->ShowScreen(false));
        EXPECT_EQ(mDD->PresentCount(), before + 1);
    }
}

TEST_F(ScreenPresenterTest, TheBarsBesideALetterboxedPictureAreShownAgainAfterAFailedClear)
{
    // A 32 x 48 picture in the 64 x 48 window: 16 black columns each side.
    constexpr int kPicture = 32;
    const std::vector<uint32_t> pixels(static_cast<size_t>(kPicture) * kHeight, 0xFF8040u);
    const WindowRect whole{0, 0, kPicture, kHeight};
    WindowPicture picture;
    ScreenPresenter presenter(picture);
    InjectDirectDrawFailure(DirectDrawCall::ScreenClear, DDERR_GENERIC, 0, 1);
    const auto show = [&](const std::vector<WindowRect>& changed) {
        return presenter.Show(mWindow, reinterpret_cast<const uint8_t*>(pixels.data()), kPicture * 4, kPicture, kHeight,
                              kFormatX888, whole, true, changed);
    };
    EXPECT_FALSE(show({whole}));
    EXPECT_EQ(presenter.PresentCount(), 0u);
    EXPECT_TRUE(show({})) << "nothing changed, but nothing was shown either";
    EXPECT_EQ(presenter.PresentCount(), 1u);
    const std::vector<uint32_t> shown = Shown();
    for (int x : {0, 15, 16, 47, 48, 63}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(shown[static_cast<size_t>(kHeight / 2 * kWidth + x)], x >= 16 && x < 48 ? 0xFF8040u : 0u);
    }
}

TEST_F(ScreenPresenterTest, OnlyTheChangedPartsReachTheWindowUntilItMayHaveLostItsPicture)
{
    // The window's own surface is the renderer's picture here: a pixel set in it stands for what the window shows
    // apart from us, kept by a present of other parts and gone after a whole one.
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint32_t>(i * 0x010203u) & 0xFFFFFFu;
    const WindowRect whole{0, 0, kWidth, kHeight};
    WindowPicture picture;
    ScreenPresenter presenter(picture);
    const auto show = [&](const std::vector<WindowRect>& changed) {
        return presenter.Show(mWindow, reinterpret_cast<const uint8_t*>(pixels.data()), kWidth * 4, kWidth, kHeight,
                              kFormatX888, whole, false, changed);
    };
    constexpr uint64_t kAll = uint64_t{kWidth} * kHeight;
    constexpr size_t kStray = 20 * kWidth + 20;
    const auto stray = [&] {
        SDL_Surface* surface = SDL_GetWindowSurface(SdlWindowOf(mWindow));
        ASSERT_NE(surface, nullptr) << SDL_GetError();
        static_cast<uint32_t*>(surface->pixels)[kStray] = 0xABCDEF;
    };
    ASSERT_TRUE(show({whole}));
    EXPECT_EQ(presenter.PushedPixels(), kAll);
    EXPECT_EQ(Shown(), pixels);

    // Two parts changed, one of them partly outside the picture: those pixels alone are written and pushed.
    stray();
    pixels[6 * kWidth + 5] = 0x112233;
    pixels[47 * kWidth + 63] = 0x445566;
    ASSERT_TRUE(show({{5, 6, 6, 7}, {62, 46, 70, 50}}));
    EXPECT_EQ(presenter.PushedPixels(), kAll + 1 + 4);
    std::vector<uint32_t> expected = pixels;
    expected[kStray] = 0xABCDEF;
    EXPECT_EQ(Shown(), expected);

    // After any event that may have cost the window its picture, the next present is whole.
    for (SDL_WindowEventID kind : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_RESTORED,
                                   SDL_WINDOWEVENT_MAXIMIZED, SDL_WINDOWEVENT_SIZE_CHANGED}) {
        SCOPED_TRACE(static_cast<int>(kind));
        stray();
        const uint64_t before = presenter.PushedPixels();
        PushWindowEvent(kind);
        ASSERT_TRUE(show({}));
        EXPECT_EQ(presenter.PushedPixels(), before + kAll);
        EXPECT_EQ(Shown(), pixels);
    }
    // The application's word for it (its window messages) reaches the presenter through the same record.
    stray();
    const uint64_t beforeTold = presenter.PushedPixels();
    picture.Lose();
    ASSERT_TRUE(show({}));
    EXPECT_EQ(presenter.PushedPixels(), beforeTold + kAll);
    EXPECT_EQ(Shown(), pixels);

    // A failed step leaves the picture unsure: the next present is whole, even with nothing changed.
    uint32_t colour = 0x102030;
    for (DirectDrawCall step : {DirectDrawCall::ScreenCopy, DirectDrawCall::ScreenPresent}) {
        SCOPED_TRACE(static_cast<int>(step));
        stray();
        pixels[3 * kWidth + 2] = colour += 0x111111;
        InjectDirectDrawFailure(step, DDERR_GENERIC, 0, 1);
        const uint64_t before = presenter.PushedPixels();
        const uint64_t presents = presenter.PresentCount();
        EXPECT_FALSE(show({{2, 3, 3, 4}}));
        EXPECT_EQ(presenter.PushedPixels(), before);
        ASSERT_TRUE(show({}));
        EXPECT_EQ(presenter.PushedPixels(), before + kAll);
        EXPECT_EQ(presenter.PresentCount(), presents + 1);
        EXPECT_EQ(Shown(), pixels);
    }
}

TEST_F(ScreenPresenterTest, AChangedPartOfAWindowHangingOffThePixelsShowsBlackThere)
{
    // The window's region starts 8 pixels left of the pixels and 4 above: those columns and rows show black.
    constexpr int kLeft = -8;
    constexpr int kTop = -4;
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight, 0x336699u);
    const WindowRect region{kLeft, kTop, kLeft + kWidth, kTop + kHeight};
    WindowPicture picture;
    ScreenPresenter presenter(picture);
    const auto show = [&](const std::vector<WindowRect>& changed) {
        return presenter.Show(mWindow, reinterpret_cast<const uint8_t*>(pixels.data()), kWidth * 4, kWidth, kHeight,
                              kFormatX888, region, false, changed);
    };
    const auto expected = [&] {
        std::vector<uint32_t> shown(pixels.size());
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const int px = x + kLeft;
                const int py = y + kTop;
                shown[static_cast<size_t>(y * kWidth + x)] =
                    px >= 0 && py >= 0 ? pixels[static_cast<size_t>(py * kWidth + px)] : 0u;
            }
        return shown;
    };
    ASSERT_TRUE(show({{0, 0, kWidth, kHeight}}));
    EXPECT_EQ(Shown(), expected());
    // A change at the pixels' corner, sent as a part reaching over their edges; the window's stray pixel in that
    // part, outside the pixels, turns black again.
    SDL_Surface* surface = SDL_GetWindowSurface(SdlWindowOf(mWindow));
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    static_cast<uint32_t*>(surface->pixels)[4 * kWidth + 6] = 0xABCDEF;
    pixels[0] = 0xFF0000;
    pixels[1] = 0x00FF00;
    const uint64_t before = presenter.PushedPixels();
    ASSERT_TRUE(show({{-2, -2, 2, 1}}));
    EXPECT_EQ(presenter.PushedPixels(), before + 4 * 3);
    EXPECT_EQ(Shown(), expected());
}

TEST_F(ScreenPresenterTest, TheRendererIsMadeAheadOfTheFirstFrame)
{
    EXPECT_EQ(SDL_GetRenderer(SdlWindowOf(mWindow)), nullptr);
    ASSERT_TRUE(mDD->PrepareScreen());
    SDL_Renderer* made = SDL_GetRenderer(SdlWindowOf(mWindow));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(mDD->PresentCount(), 0u) << "nothing is shown before the first frame";
    ASSERT_TRUE(Present());
    EXPECT_EQ(SDL_GetRenderer(SdlWindowOf(mWindow)), made) << "the first frame keeps the renderer made ahead";
    EXPECT_EQ(mDD->PresentCount(), 1u);
}

} // namespace
