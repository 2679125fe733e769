/*
 * Tests a DirectDraw emulation through its public calls, checking results with the emulation's
 * pixel accessors and live-object counters. Each test starts from a reset emulation with a 320x200
 * X888 desktop, a manual clock in place of the previous one, and a fresh DirectDraw object from
 * DirectDrawCreateEx. Surfaces come from a fixture helper that builds offscreen system-memory
 * surfaces. TearDown releases the object before restoring the clock and resetting the emulation,
 * undoing SetUp in reverse order.
 */
#include "platform/directdraw/DirectDraw.h"

#include "platform/directdraw/DirectDrawClipper.h"
#include "platform/directdraw/DirectDrawEmulation.h"
#include "platform/directdraw/DirectDrawSurface.h"
#include "platform/process/StandInLibrary.h"
#include "platform/time/Clock.h"
#include "tests/platform/directdraw/StandInRef.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Platform;

using StandInTest::Ref;

// Takes bit depth and channel masks from a pixel format, so a desktop can be set from the same
// format constants that surfaces use. The default refresh of 60 is what the monitor frequency test
// expects back.
DisplayMode Desktop(int width, int height, const PixelFormat& format, int refreshRate = 60)
{
    DisplayMode mode;
    mode.width = width;
    mode.height = height;
    mode.bitsPerPixel = static_cast<int>(format.rgbBitCount);
    mode.refreshRate = refreshRate;
    mode.redMask = format.redMask;
    mode.greenMask = format.greenMask;
    mode.blueMask = format.blueMask;
    return mode;
}

class DirectDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resetting first means failures, layouts or desktops set by an earlier test cannot carry
        // into this one.
        ResetDirectDrawEmulation();
        SetEmulatedDesktop(Desktop(320, 200, kFormatX888));
        // SetClock returns the clock it replaces, which TearDown puts back.
        mPreviousClock = SetClock(&mClock);
        DirectDraw* made = nullptr;
        ASSERT_EQ(DirectDrawCreateEx(nullptr, &made, nullptr), DD_OK);
        mDD.reset(made);
    }
    void TearDown() override
    {
        // The DirectDraw reference is dropped while the manual clock and emulation state it was
        // made under are still in place.
        mDD.reset();
        SetClock(mPreviousClock);
        ResetDirectDrawEmulation();
    }

    // DDSD_PIXELFORMAT is set only when a format is given. EXPECT is used because gtest's ASSERT
    // cannot return from a function with a value. On failure a null Ref comes back, and callers
    // check it with ASSERT_TRUE.
    Ref<DirectDrawSurface> Offscreen(int width, int height, const PixelFormat* format = nullptr)
    {
        SurfaceDesc desc;
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | (format ? DDSD_PIXELFORMAT : 0);
        desc.width = width;
        desc.height = height;
        desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        if (format)
            desc.pixelFormat = *format;
        DirectDrawSurface* surface = nullptr;
        EXPECT_EQ(mDD->CreateSurface(desc, &surface), DD_OK);
        return Ref<DirectDrawSurface>(surface);
    }

    // Starts at tick 1000. The vertical blank test measures elapsed ticks from its reading of this
    // clock.
    ManualClock mClock{1000};
    Clock* mPreviousClock = nullptr;
    Ref<DirectDraw> mDD;
};

TEST_F(DirectDrawTest, LockGivesTheTopRowAndTheSignedPitchOfEveryFormatAndLayout)
{
    struct Case {
        const char* name;
        PixelFormat format;
        SurfaceLayout layout;
        int bytes;
    };
    // Each layout is {rowPadding, bottomUp}. For "565 padded" a row is 3*2+6 = 12 bytes. For "555
    // padded bottom-up" it is 3*2+2 = 8, so the expected pitch is -8.
    const Case cases[] = {
        {"8888 packed", kFormat8888, {0, false}, 4},
        {"x888 bottom-up", kFormatX888, {0, true}, 4},
        {"565 padded", kFormat565, {6, false}, 2},
        {"555 padded bottom-up", kFormat555, {2, true}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetSurfaceLayout(c.layout);
        Ref<DirectDrawSurface> surface = Offscreen(3, 2, &c.format);
        ASSERT_TRUE(surface);
        SurfaceDesc desc;
        desc.size = kSurfaceDescSize1;
        ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT), DD_OK);
        const int rowBytes = 3 * c.bytes + c.layout.rowPadding;
        // A bottom-up surface reports a negative pitch, so desc.surface still points at the top
        // row and adding the pitch steps down one row.
        EXPECT_EQ(desc.pitch, c.layout.bottomUp ? -rowBytes : rowBytes);
        EXPECT_EQ(desc.pixelFormat, c.format);
        EXPECT_EQ(surface->LockCount(), 1);
        // Pixel (2, 1) through the pitch, little-endian like the system's memory.
        uint8_t* p = desc.surface + desc.pitch + 2 * c.bytes;
        // Writing the low byte first makes PixelAt read 0x1234 in both 2- and 4-byte formats. The
        // upper bytes of 4-byte pixels stay zero on a fresh surface, as the zero neighbour check
        // also relies on.
        p[0] = 0x34;
        p[1] = 0x12;
        SurfaceDesc again;
        EXPECT_EQ(surface->Lock(nullptr, &again, 0), DDERR_SURFACEBUSY) << "a surface is locked once at a time";
        ASSERT_EQ(surface->Unlock(), DD_OK);
        // Each Unlock matches exactly one Lock; a second Unlock is refused.
        EXPECT_EQ(surface->Unlock(), DDERR_NOTLOCKED);
        EXPECT_EQ(surface->PixelAt(2, 1), 0x1234u);
        EXPECT_EQ(surface->PixelAt(1, 1), 0u);
    }
}

TEST_F(DirectDrawTest, BltStretchesByNearestSampleAndSkipsTheSourceColourKey)
{
    Ref<DirectDrawSurface> source = Offscreen(2, 2, &kFormat565);
    Ref<DirectDrawSurface> dest = Offscreen(4, 4, &kFormat565);
    source->SetPixelAt(0, 0, 0x1111);
    source->SetPixelAt(1, 0, 0x2222);
    source->SetPixelAt(0, 1, 0x3333);
    source->SetPixelAt(1, 1, 0xF81F); // the key
    // No key is set yet, so the 2x2 source scales to 4x4 by nearest sample. Dest x=1 maps to 1*2/4
    // = 0 and x=2 to 1. The magenta pixel 0xF81F is copied like any other.
    ASSERT_EQ(dest->Blt(nullptr, source.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(dest->PixelAt(1, 1), 0x1111u);
    EXPECT_EQ(dest->PixelAt(2, 1), 0x2222u);
    EXPECT_EQ(dest->PixelAt(3, 3), 0xF81Fu);

    BltFx fill;
    fill.fillColor = 0x0707;
    // A colour fill takes no source surface; the whole destination becomes 0x0707.
    ASSERT_EQ(dest->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fill), DD_OK);
    // DDBLT_KEYSRC fails until the source has a key set with SetColorKey.
    EXPECT_EQ(dest->Blt(nullptr, source.get(), nullptr, DDBLT_KEYSRC, nullptr), DDERR_NOCOLORKEY);
    const ColorKey key{0xF81F, 0xF81F};
    ASSERT_EQ(source->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    const WindowRect at{1, 1, 3, 3};
    // The destination rectangle is 2x2, so there is no scaling. The keyed source pixel (1,1) would
    // land on dest (2,2) and is skipped, leaving the fill colour.
    ASSERT_EQ(dest->Blt(&at, source.get(), nullptr, DDBLT_KEYSRC | DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(dest->PixelAt(1, 1), 0x1111u);
    EXPECT_EQ(dest->PixelAt(2, 2), 0x0707u) << "keyed pixel left alone";
    EXPECT_EQ(dest->PixelAt(0, 0), 0x0707u);
}

TEST_F(DirectDrawTest, BltRefusesWhatTheSystemRefuses)
{
    Ref<DirectDrawSurface> small = Offscreen(2, 2, &kFormatX888);
    Ref<DirectDrawSurface> dest = Offscreen(4, 4, &kFormatX888);
    Ref<DirectDrawSurface> other = Offscreen(4, 4, &kFormat565);
    const WindowRect outside{3, 3, 5, 5};
    const WindowRect badSource{1, 1, 3, 3};
    // The rectangle 3..5 runs past the 4x4 destination. badSource runs past the 2x2 source.
    EXPECT_EQ(dest->Blt(&outside, small.get(), nullptr, 0, nullptr), DDERR_INVALIDRECT) << "no clipper";
    EXPECT_EQ(dest->Blt(nullptr, small.get(), &badSource, 0, nullptr), DDERR_INVALIDRECT);
    // X888 to 565 is refused rather than converted.
    EXPECT_EQ(dest->Blt(nullptr, other.get(), nullptr, 0, nullptr), DDERR_INVALIDPIXELFORMAT);
    SurfaceDesc desc;
    ASSERT_EQ(small->Lock(nullptr, &desc, 0), DD_OK);
    // A locked source blocks the blit until it is unlocked.
    EXPECT_EQ(dest->Blt(nullptr, small.get(), nullptr, 0, nullptr), DDERR_SURFACEBUSY);
    ASSERT_EQ(small->Unlock(), DD_OK);

    // With a clipper the same rectangle is cut to the surface instead.
    DirectDrawClipper* clipper = nullptr;
    ASSERT_EQ(mDD->CreateClipper(0, &clipper), DD_OK);
    ASSERT_EQ(clipper->SetHWnd(0, WindowHandle{}), DD_OK);
    ASSERT_EQ(dest->SetClipper(clipper), DD_OK);
    // The blits below still clip after this release, so the surface keeps its own reference to the
    // clipper.
    clipper->Release();
    small->SetPixelAt(0, 0, 0xABCDEF);
    // Clipped to the single pixel (3,3), which takes the source's (0,0).
    EXPECT_EQ(dest->Blt(&outside, small.get(), nullptr, 0, nullptr), DD_OK);
    EXPECT_EQ(dest->PixelAt(3, 3), 0xABCDEFu);
    // Cut on the top left, the picture keeps its place: the pixel at (0, 0) comes from the source's (1, 1).
    const WindowRect aboveLeft{-1, -1, 1, 1};
    small->SetPixelAt(1, 1, 0x123456);
    // Clipped to (0,0)-(1,1) with the source offset by the cut. Dest (1,1) lies outside the
    // rectangle and keeps its zero.
    EXPECT_EQ(dest->Blt(&aboveLeft, small.get(), nullptr, 0, nullptr), DD_OK);
    EXPECT_EQ(dest->PixelAt(0, 0), 0x123456u);
    EXPECT_EQ(dest->PixelAt(1, 1), 0u);
}

TEST_F(DirectDrawTest, BltWithinOneSurfaceReadsTheOldPixels)
{
    Ref<DirectDrawSurface> surface = Offscreen(4, 1, &kFormatX888);
    for (int x = 0; x < 4; ++x)
        surface->SetPixelAt(x, 0, 10 + x);
    const WindowRect from{0, 0, 3, 1};
    const WindowRect to{1, 0, 4, 1};
    // The rectangles overlap one pixel apart. A naive left-to-right copy would smear 10 across the
    // row, so 10, 11, 12 shows the old pixels were read.
    ASSERT_EQ(surface->Blt(&to, surface.get(), &from, 0, nullptr), DD_OK);
    EXPECT_EQ(surface->PixelAt(1, 0), 10u);
    EXPECT_EQ(surface->PixelAt(2, 0), 11u);
    EXPECT_EQ(surface->PixelAt(3, 0), 12u);
}

TEST_F(DirectDrawTest, PrimaryTakesTheDesktopFormatAndFlipChainsNeedFullScreen)
{
    // The desktop changes after the DirectDraw object exists; the primary takes the desktop's
    // format when the primary is created.
    SetEmulatedDesktop(Desktop(320, 200, kFormat555));
    SurfaceDesc desc;
    desc.flags = DDSD_CAPS;
    desc.caps.caps = DDSCAPS_PRIMARYSURFACE;
    DirectDrawSurface* primary = nullptr;
    // A primary needs a cooperative level first.
    EXPECT_EQ(mDD->CreateSurface(desc, &primary), DDERR_NOCOOPERATIVELEVELSET);
    ASSERT_EQ(mDD->SetCooperativeLevel(WindowHandle{}, DDSCL_NORMAL), DD_OK);
    ASSERT_EQ(mDD->CreateSurface(desc, &primary), DD_OK);
    EXPECT_EQ(primary->Width(), 320);
    EXPECT_EQ(primary->Format(), kFormat555);
    DirectDrawSurface* second = nullptr;
    // Only one primary may exist at a time.
    EXPECT_EQ(mDD->CreateSurface(desc, &second), DDERR_PRIMARYSURFACEALREADYEXISTS);
    primary->Release();

    SurfaceDesc chain;
    chain.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    chain.backBufferCount = 1;
    chain.caps.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    // Both a flip chain and a mode change need exclusive full-screen mode.
    EXPECT_EQ(mDD->CreateSurface(chain, &primary), DDERR_NOEXCLUSIVEMODE);
    EXPECT_EQ(mDD->SetDisplayMode(800, 600, 16), DDERR_NOEXCLUSIVEMODE);
    ASSERT_EQ(mDD->SetCooperativeLevel(WindowHandle{}, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(mDD->SetDisplayMode(800, 600, 16), DD_OK);
    // Either 555 or 565 could serve 16 bits; the emulation keeps the desktop's 555 masks.
    EXPECT_EQ(CurrentDisplayMode().greenMask, kFormat555.greenMask) << "a 16-bit mode keeps the desktop's layout";
    const int before = LiveDirectDrawSurfaceCount();
    ASSERT_EQ(mDD->CreateSurface(chain, &primary), DD_OK);
    EXPECT_EQ(primary->Width(), 800);
    // One back buffer requested means two new surfaces: the primary and its back buffer.
    EXPECT_EQ(LiveDirectDrawSurfaceCount(), before + 2);

    DirectDrawSurface* back = nullptr;
    ASSERT_EQ(primary->GetAttachedSurface({DDSCAPS_BACKBUFFER, 0}, &back), DD_OK);
    back->SetPixelAt(5, 5, 0x7FFF);
    // Flip swaps contents. The front gets the back's pixel, and the back gets the old front's
    // zero.
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(primary->PixelAt(5, 5), 0x7FFFu);
    EXPECT_EQ(back->PixelAt(5, 5), 0u);
    back->Release();
    primary->Release();
    EXPECT_EQ(LiveDirectDrawSurfaceCount(), before) << "the back buffer goes with its primary";

    ASSERT_EQ(mDD->SetCooperativeLevel(WindowHandle{}, DDSCL_NORMAL), DD_OK);
    EXPECT_EQ(CurrentDisplayMode().width, 320) << "leaving full screen restores the desktop";
}

TEST_F(DirectDrawTest, ScanLinePollingEndsAndVerticalBlankWaitsAtMostOnePeriod)
{
    // A frozen clock: only reads of the scan line move the beam, so a poll that waits for the wrap still ends.
    uint32_t line = 0;
    uint32_t previous = 0;
    bool wrapped = false;
    bool blank = false;
    // The 5000-read cap makes a beam that never wraps fail the test instead of hanging it. Blank
    // reads are skipped without updating previous, so a wrap is a drop between two visible lines.
    for (int reads = 0; reads < 5000 && !wrapped; ++reads) {
        const HResult result = mDD->GetScanLine(&line);
        if (result == DDERR_VERTICALBLANKINPROGRESS) {
            blank = true;
            continue;
        }
        ASSERT_EQ(result, DD_OK);
        EXPECT_LT(line, 200u);
        wrapped = reads > 0 && line < previous;
        previous = line;
    }
    EXPECT_TRUE(blank);
    EXPECT_TRUE(wrapped);

    const uint32_t start = mClock.TickCount();
    ASSERT_EQ(mDD->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN), DD_OK);
    // 17 is 1000/60 ≈ 16.7 rounded up: one period at the desktop's 60 Hz in millisecond ticks.
    EXPECT_LE(mClock.TickCount() - start, 17u);
    EXPECT_EQ(mDD->GetScanLine(&line), DDERR_VERTICALBLANKINPROGRESS) << "the wait ends in the blank";
}

TEST_F(DirectDrawTest, MonitorFrequencyComesFromTheDesktopAndFailsWithoutOne)
{
    uint32_t hz = 0;
    ASSERT_EQ(mDD->GetMonitorFrequency(&hz), DD_OK);
    EXPECT_EQ(hz, 60u);
    // A refresh rate of 0 leaves no frequency to report.
    SetEmulatedDesktop(Desktop(320, 200, kFormatX888, 0));
    EXPECT_TRUE(Failed(mDD->GetMonitorFrequency(&hz)));
}

TEST_F(DirectDrawTest, VideoMemoryIsWhatTheEmulationSets)
{
    // 64 << 20 and 40 << 20 are 64 MiB total and 40 MiB free.
    SetEmulatedVideoMemory({64u << 20, 40u << 20});
    uint32_t total = 0;
    uint32_t free = 0;
    ASSERT_EQ(mDD->GetAvailableVidMem({DDSCAPS_VIDEOMEMORY, 0}, &total, &free), DD_OK);
    EXPECT_EQ(total, 64u << 20);
    EXPECT_EQ(free, 40u << 20);
    EXPECT_TRUE(Failed(mDD->GetAvailableVidMem({DDSCAPS_SYSTEMMEMORY, 0}, &total, &free)))
        << "the emulation has video memory only";
    // An injected failure overrides a call that would otherwise succeed.
    InjectDirectDrawFailure(DirectDrawCall::GetAvailableVidMem, DDERR_GENERIC);
    EXPECT_EQ(mDD->GetAvailableVidMem({DDSCAPS_VIDEOMEMORY, 0}, &total, &free), DDERR_GENERIC);
}

TEST_F(DirectDrawTest, InjectedFailuresSkipThenFailTheGivenNumberOfCalls)
{
    // Skip one call, then fail two. Calls 1 and 4 succeed and calls 2 and 3 fail, and the call
    // count of 4 includes the failures.
    InjectDirectDrawFailure(DirectDrawCall::CreateClipper, DDERR_OUTOFCAPS, 1, 2);
    DirectDrawClipper* clipper = nullptr;
    ASSERT_EQ(mDD->CreateClipper(0, &clipper), DD_OK);
    clipper->Release();
    EXPECT_EQ(mDD->CreateClipper(0, &clipper), DDERR_OUTOFCAPS);
    // A failed creation leaves the out pointer null.
    EXPECT_EQ(clipper, nullptr);
    EXPECT_EQ(mDD->CreateClipper(0, &clipper), DDERR_OUTOFCAPS);
    ASSERT_EQ(mDD->CreateClipper(0, &clipper), DD_OK);
    clipper->Release();
    EXPECT_EQ(DirectDrawCallCount(DirectDrawCall::CreateClipper), 4);

    // Without counts, the next call fails.
    InjectDirectDrawFailure(DirectDrawCall::DirectDrawCreateEx, DDERR_NODIRECTDRAWHW);
    DirectDraw* made = nullptr;
    EXPECT_EQ(DirectDrawCreateEx(nullptr, &made, nullptr), DDERR_NODIRECTDRAWHW);
    EXPECT_EQ(made, nullptr);
}

TEST_F(DirectDrawTest, TheLibraryTableFindsTheEntryPoints)
{
    HMODULE ddraw = LoadLibraryA("DDRAW.DLL");
    ASSERT_NE(ddraw, nullptr);
    auto create = reinterpret_cast<DirectDrawCreateProc>(GetProcAddress(ddraw, "DirectDrawCreateEx"));
    ASSERT_NE(create, nullptr);
    EXPECT_NE(GetProcAddress(ddraw, "DirectDrawCreate"), nullptr);
    // Names not in the library table resolve to null.
    EXPECT_EQ(GetProcAddress(ddraw, "DirectDrawEnumerate"), nullptr);
    const int live = LiveDirectDrawCount();
    DirectDraw* made = nullptr;
    ASSERT_EQ(create(nullptr, &made, nullptr), DD_OK);
    // An object made through the looked-up pointer counts as live just like one from the direct
    // call.
    EXPECT_EQ(LiveDirectDrawCount(), live + 1);
    made->Release();
    EXPECT_EQ(LiveDirectDrawCount(), live);
    FreeLibrary(ddraw);
}

} // namespace
