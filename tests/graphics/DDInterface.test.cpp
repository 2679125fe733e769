/*
 * These tests drive the display interface through the fixture's emulated DirectDraw desktop and
 * read back results on several fronts: the pixel format and colour tables it derives, the result
 * code and error text for each failing set-up step, the 3-D fallbacks, refresh-rate limits,
 * aspect-corrected presentation and window sizing. They then check what each present does:
 * windowed blits, full-screen flips, the vsync split, and the repair of areas owed after loss.
 * Failures are injected per call, and the checks use emulated call counts, surface pixels and the
 * interface's own public fields. Many tests restart the interface with Init on a new emulated
 * desktop, so every check reflects one fresh start.
 */
#include "graphics/DDInterface.h"

#include "graphics/D3DInterface.h"
#include "graphics/D3DTester.h"
#include "graphics/DDImage.h"
#include "graphics/MemoryImage.h"
#include "platform/window/WindowSystem.h"
#include "tests/graphics/DisplayTestKit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

namespace {

using namespace Platform;
using DisplayTest::Desktop;
using Pyxo::DDInterface;
using Pyxo::Rect;

class DDInterfaceTest : public DisplayTest::DisplayFixture {};

TEST_F(DDInterfaceTest, PixelFormatAndTablesFollowTheDesktop)
{
    struct Case {
        const char* name;
        PixelFormat format;
        int shifts[3];
        int bits[3];
        int red255;
        int red128;
        bool rgbOrder;
    };
    const Case cases[] = {
        {"x888", kFormatX888, {16, 8, 0}, {8, 8, 8}, 0xFF0000, 0x800000, true},
        {"565", kFormat565, {11, 5, 0}, {5, 6, 5}, 0xF800, 0x7800, true},
        {"555", kFormat555, {10, 5, 0}, {5, 5, 5}, 0x7C00, 0x3C00, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(StartWindowed(c.format), DDInterface::RESULT_OK) << mDisplay->mErrorString;
        EXPECT_EQ(mDisplay->mRGBBits, static_cast<int>(c.format.rgbBitCount));
        EXPECT_EQ(mDisplay->mRedShift, c.shifts[0]);
        EXPECT_EQ(mDisplay->mGreenShift, c.shifts[1]);
        EXPECT_EQ(mDisplay->mBlueShift, c.shifts[2]);
        EXPECT_EQ(mDisplay->mRedBits, c.bits[0]);
        EXPECT_EQ(mDisplay->mGreenBits, c.bits[1]);
        EXPECT_EQ(mDisplay->mBlueBits, c.bits[2]);
        // An add table has an entry for every sum of two channel values. For example, 5 bits gives
        // 2 · 31 + 1 = 63 entries. Its last entry is the channel's maximum, so sums past the
        // maximum saturate.
        EXPECT_EQ(mDisplay->mRedAddTable.size(), size_t(2 * ((1 << c.bits[0]) - 1) + 1));
        EXPECT_EQ(mDisplay->mGreenAddTable.back(), (1 << c.bits[1]) - 1);
        // The 8-bit value is scaled to the channel and truncated: 128 · 31 / 255 gives 15, hence
        // 0x7800 in 5-6-5 (15 << 11) and 0x3C00 in 5-5-5 (15 << 10).
        EXPECT_EQ(mDisplay->mRedConvTable[255], c.red255);
        EXPECT_EQ(mDisplay->mRedConvTable[128], c.red128);
        EXPECT_EQ(Pyxo::gDisplayRGBOrder.load(), c.rgbOrder);
        ASSERT_NE(mDisplay->GetScreenImage(), nullptr);
        // The screen image is 800 pixels wide whatever the desktop's format.
        EXPECT_EQ(mDisplay->GetScreenImage()->GetWidth(), 800);
        EXPECT_TRUE(mDisplay->mInitialized);
    }
}

// Every set-up step that can fail gives its result code and names the step and the error.
TEST_F(DDInterfaceTest, SetUpFailuresGiveTheirResultCodes)
{
    // Each case names the call that fails, how many earlier calls of that kind succeed first, the
    // result code expected and the exact error text.
    struct Case {
        const char* name;
        bool windowed;
        DirectDrawCall call;
        int skip;
        int expected;
        const char* text;
    };
    // Surface creations are counted in start-up order. Windowed, that is the primary (0), the draw
    // surface (1) and the two cursor areas (2, 3); full screen, the primary (0) and then the draw
    // surface (1).
    const Case cases[] = {
        {"create", true, DirectDrawCall::DirectDrawCreateEx, 0, 2, "DirectDrawCreateEx: DDERR_NODIRECTDRAWHW"},
        {"windowed primary", true, DirectDrawCall::CreateSurface, 0, 3,
         "CreateSurface Windowed Primary: DDERR_NODIRECTDRAWHW"},
        {"windowed draw surface", true, DirectDrawCall::CreateSurface, 1, 3,
         "CreateSurface Windowed DrawSurface: DDERR_NODIRECTDRAWHW"},
        {"windowed clipper", true, DirectDrawCall::CreateClipper, 0, 1, "CreateClipper Windowed: DDERR_NODIRECTDRAWHW"},
        {"old cursor area", true, DirectDrawCall::CreateSurface, 2, 3,
         "CreateSurface OldCursorArea: DDERR_NODIRECTDRAWHW"},
        {"new cursor area", true, DirectDrawCall::CreateSurface, 3, 3,
         "CreateSurface NewCursorArea: DDERR_NODIRECTDRAWHW"},
        {"exclusive", false, DirectDrawCall::SetCooperativeLevel, 0, 4,
         "SetCooperativeLevel FullScreen: DDERR_NODIRECTDRAWHW"},
        {"display mode", false, DirectDrawCall::SetDisplayMode, 0, 5,
         "SetDisplayMode FullScreen: DDERR_NODIRECTDRAWHW"},
        {"full-screen primary", false, DirectDrawCall::CreateSurface, 0, 3,
         "CreateSurface FullScreen Primary: DDERR_NODIRECTDRAWHW"},
        {"back buffer", false, DirectDrawCall::GetAttachedSurface, 0, 3, "GetAttachedSurface: DDERR_NODIRECTDRAWHW"},
        {"full-screen draw surface", false, DirectDrawCall::CreateSurface, 1, 3,
         "CreateSurface FullScreen DrawSurface: DDERR_NODIRECTDRAWHW"},
        {"full-screen clipper", false, DirectDrawCall::CreateClipper, 0, 1,
         "CreateClipper FullScreen: DDERR_NODIRECTDRAWHW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The interface is cleaned up before the emulation is reset, so releases from the last
        // start are not counted against this one.
        mDisplay->Cleanup(); // so that the calls counted are those of the start
        ResetDirectDrawEmulation();
        SetEmulatedDesktop(Desktop(1024, 768, kFormatX888));
        InjectDirectDrawFailure(c.call, DDERR_NODIRECTDRAWHW, c.skip, 1);
        EXPECT_EQ(mDisplay->Init(WindowHandle{}, c.windowed), c.expected);
        EXPECT_EQ(mDisplay->mErrorString, c.text);
        EXPECT_FALSE(mDisplay->mInitialized);
        // After a failed start there is nothing to present, so Redraw reports failure.
        EXPECT_FALSE(mDisplay->Redraw());
    }
    // Each failed start left surfaces behind; the next start releases them all before it makes new ones.
    ResetDirectDrawEmulation();
    SetEmulatedDesktop(Desktop(1024, 768, kFormatX888));
    ASSERT_EQ(mDisplay->Init(WindowHandle{}, true), DDInterface::RESULT_OK);
    const int live = LiveDirectDrawSurfaceCount();
    ASSERT_EQ(mDisplay->Init(WindowHandle{}, true), DDInterface::RESULT_OK);
    EXPECT_EQ(LiveDirectDrawSurfaceCount(), live);
    EXPECT_EQ(LiveDirectDrawCount(), 1);
}

TEST_F(DDInterfaceTest, ColourDepthsThatCannotBeShownGiveResultSixWithAReason)
{
    for (int bits : {8, 24}) {
        SCOPED_TRACE(bits);
        // An 8-bit palettised desktop and a 24-bit desktop are both rejected with the
        // invalid-colour-depth code. The error text names the windowed primary's creation.
        PixelFormat format = bits == 8 ? PixelFormat{DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0, 0}
                                       : PixelFormat{DDPF_RGB, 24, 0xFF0000, 0xFF00, 0xFF, 0};
        SetEmulatedDesktop(Desktop(1024, 768, format));
        EXPECT_EQ(mDisplay->Init(WindowHandle{}, true), DDInterface::RESULT_INVALID_COLORDEPTH);
        EXPECT_EQ(DDInterface::ResultToString(DDInterface::RESULT_INVALID_COLORDEPTH), "RESULT_INVALID_COLORDEPTH");
        EXPECT_EQ(mDisplay->mErrorString, "CreateSurface Windowed Primary: DDERR_INVALIDPIXELFORMAT");
    }
}

TEST_F(DDInterfaceTest, ThreeDSetUpFailureIsCodeSevenWithoutAName)
{
    // The capability test and automatic 3-D are turned off, so the forced 3-D start reaches device
    // creation, which then fails.
    mApp->mTest3D = false;
    mApp->mAutoEnable3D = false;
    mDisplay->mIs3D = true;
    InjectDirectDrawFailure(DirectDrawCall::CreateDevice, DDERR_OUTOFVIDEOMEMORY, 0, 1);
    EXPECT_EQ(StartWindowed(), DDInterface::RESULT_3D_FAIL);
    EXPECT_EQ(mDisplay->mErrorString, "3D init error: CreateDevice IID_IDirect3DHALDevice: DDERR_OUTOFVIDEOMEMORY");
    // The 3-D failure code has no name of its own in ResultToString.
    EXPECT_EQ(DDInterface::ResultToString(DDInterface::RESULT_3D_FAIL), "RESULT_UNKNOWN");
    // The injected failure is used up by the first start, so the second start creates the device.
    EXPECT_EQ(StartWindowed(), DDInterface::RESULT_OK) << "the device comes up once it can be made";

    // A capability test that fails switches 3-D off before the set-up; the display keeps its tester.
    mApp->mTest3D = true;
    // The emulated video memory is made too small for the capability test, which then turns 3-D
    // off before the set-up runs; the start still succeeds.
    SetEmulatedVideoMemory({1u << 20, 1u << 20});
    SetEmulatedDesktop(Desktop(640, 480, kFormat565));
    EXPECT_EQ(mDisplay->Init(WindowHandle{}, true), DDInterface::RESULT_OK);
    EXPECT_FALSE(mDisplay->mIs3D);
    ASSERT_NE(mDisplay->mD3DTester, nullptr);
    EXPECT_EQ(mDisplay->mD3DTester->mFailureReason, "Not enough video memory.");
    EXPECT_FALSE(mApp->Is3DSupported());
    EXPECT_FALSE(mApp->Is3DRecommended());
}

TEST_F(DDInterfaceTest, RefreshRateIsKeptWithinSixtyToOneHundred)
{
    struct Case {
        int reported;
        int rate;
        int period;
        bool substituted;
    };
    // Reported rates are clamped to 60..100, and the period is 1000 divided by the rate,
    // truncated. So 0 and 59 become 60 with a period of 16, 120 becomes 100 with 10, and 75 is
    // kept with 13 and no substitution.
    const Case cases[] = {{0, 60, 16, true}, {59, 60, 16, true}, {120, 100, 10, true}, {75, 75, 13, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reported);
        // The substitution flag is cleared before each start, so that each case shows only its own
        // start's result.
        mApp->mRefreshRateSubstituted = false;
        SetEmulatedDesktop(Desktop(1024, 768, kFormatX888, c.reported));
        ASSERT_EQ(mDisplay->Init(WindowHandle{}, true), DDInterface::RESULT_OK);
        EXPECT_EQ(mDisplay->mRefreshRate, c.rate);
        EXPECT_EQ(mDisplay->mMillisecondsPerFrame.load(), c.period);
        EXPECT_EQ(mApp->mRefreshRateSubstituted, c.substituted);
    }
}

TEST_F(DDInterfaceTest, AspectCorrectionPlacesThePresentation)
{
    // A 16:9 window over an 800 x 600 screen, centred or stretched.
    mApp->mEnableWindowAspect = true;
    mApp->mWindowAspect = Pyxo::Ratio(16, 9);
    ASSERT_EQ(StartWindowed(), DDInterface::RESULT_OK);
    // A 16:9 window 600 high is 600 · 16 / 9 = 1066 wide, and the 800-wide picture is centred at
    // (1066 − 800) / 2 = 133.
    EXPECT_EQ(mDisplay->mDisplayWidth, 1066);
    EXPECT_EQ(mDisplay->mPresentationRect, Rect(133, 0, 800, 600));
    // When widescreen-aware, the logical screen itself widens to 1066 and the presentation fills
    // the window.
    mApp->mWidescreenAware = true;
    ASSERT_EQ(StartWindowed(), DDInterface::RESULT_OK);
    EXPECT_EQ(mDisplay->mWidth, 1066);
    EXPECT_EQ(mDisplay->mPresentationRect, Rect(0, 0, 1066, 600));

    // Full screen with 3-D: the mode is the desktop's, and the whole picture shows in it, with bars at the sides
    // of a wide desktop and above and below on a 5:4 one (at full height it would be wider than the screen).
    mApp->mEnableWindowAspect = false;
    mApp->mWidescreenAware = false;
    mApp->mTest3D = false;
    mDisplay->mIs3D = true;
    SetEmulatedDesktop(Desktop(1920, 1080, kFormatX888));
    EXPECT_EQ(mDisplay->Init(WindowHandle{}, false), DDInterface::RESULT_OK);
    // A 4:3 picture at full height on 1080 is 1440 wide, which leaves bars of (1920 − 1440) / 2 =
    // 240 at each side.
    EXPECT_EQ(mDisplay->mPresentationRect, Rect(240, 0, 1440, 1080));
    SetEmulatedDesktop(Desktop(1280, 1024, kFormatX888));
    EXPECT_EQ(mDisplay->Init(WindowHandle{}, false), DDInterface::RESULT_OK);
    EXPECT_EQ(mDisplay->mDisplayWidth, 1280);
    // On 1280 × 1024, full height would need 1365 columns. The picture is therefore 1280 wide and
    // 960 high, with bars of (1024 − 960) / 2 = 32 above and below.
    EXPECT_EQ(mDisplay->mPresentationRect, Rect(0, 32, 1280, 960));
    // The frame reaches the screen: every present of it succeeds.
    EXPECT_TRUE(mDisplay->Redraw(nullptr));
    mApp->mWidescreenAware = true;
    EXPECT_EQ(mDisplay->Init(WindowHandle{}, false), DDInterface::RESULT_OK);
    // Widescreen-aware on 5:4, the logical width becomes 600 · 1280 / 1024 = 750 and the
    // presentation fills the screen.
    EXPECT_EQ(mDisplay->mWidth, 750);
    EXPECT_EQ(mDisplay->mPresentationRect, Rect(0, 0, 1280, 1024));
}

// The window grows to the wider aspect around its client area, so that it shows the whole presentation.
TEST_F(DDInterfaceTest, AspectCorrectionResizesTheWindow)
{
    // A window class whose procedure does nothing, so that only the display's resize moves the
    // window.
    RegisterWindowClass("AspectTest", [](WindowHandle, uint32_t, uintptr_t, intptr_t) -> intptr_t { return 0; });
    struct Case {
        const char* name;
        int x;
        int y;
        WindowPoint expected; // client origin afterwards
    };
    // An 800-wide client widens to 1066, adding 266 columns, or 133 on each side. So x = 300 moves
    // to 167, while x = 50 would go to −83 and is held at the desktop's edge, 0.
    const Case cases[] = {
        {"grown evenly on both sides", 300, 100, {167, 100}},
        {"kept on the desktop", 50, 0, {0, 0}},
    };
    mApp->mEnableWindowAspect = true;
    mApp->mWindowAspect = Pyxo::Ratio(16, 9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowCreateInfo info;
        info.className = "AspectTest";
        info.x = c.x;
        info.y = c.y;
        info.width = 800;
        info.height = 600;
        const WindowHandle window = CreateWindow(info);
        ASSERT_TRUE(window);
        SetEmulatedDesktop(Desktop(1920, 1080, kFormatX888));
        ASSERT_EQ(mDisplay->Init(window, true), DDInterface::RESULT_OK) << mDisplay->mErrorString;
        EXPECT_EQ(GetClientRect(window), (WindowRect{0, 0, 1066, 600}));
        WindowPoint origin{0, 0};
        ASSERT_TRUE(ClientToScreen(window, origin));
        EXPECT_EQ(origin.x, c.expected.x);
        EXPECT_EQ(origin.y, c.expected.y);
        EXPECT_EQ(mDisplay->mPresentationRect, Rect(133, 0, 800, 600));
        mDisplay->Cleanup();
        DestroyWindow(window);
    }
}

TEST_F(DDInterfaceTest, RedrawPresentsTheDrawSurfaceOnThePrimary)
{
    EXPECT_FALSE(mDisplay->Redraw()) << "nothing to present before the set-up";
    ASSERT_EQ(StartWindowed(), DDInterface::RESULT_OK);
    Platform::DirectDrawSurface* draw = mDisplay->mDrawSurface.Get();
    Platform::DirectDrawSurface* primary = mDisplay->mPrimarySurface.Get();
    // The corner pixel lies outside the part presented next. It reaches the primary only because
    // the first present sends the whole frame.
    draw->SetPixelAt(799, 599, 0x445566);
    draw->SetPixelAt(10, 10, 0x778899);
    const Rect part(0, 0, 5, 5);
    ASSERT_TRUE(mDisplay->Redraw(&part));
    EXPECT_EQ(primary->PixelAt(799, 599), 0x445566u) << "a new window lacks the whole frame: it goes whole first";

    // Then only the parts given, and with them whatever the window lost since: all of it, or the area named. The
    // whole window's loss is one record, whether the application told it or the stand-in heard it from the window.
    struct Step {
        const char* what;
        const Rect* lost; // null: the whole window
        bool loses;
        uint32_t atPart, atTen, atCorner; // (0, 0), (10, 10), (799, 599) on the window afterwards
        bool heardByStandIn = false;
    };
    const Rect ten(10, 10, 1, 1);
    // Each step writes the value atPart into all three pixels. Only the 5 × 5 part and whatever
    // was lost get presented, so the expected values show which areas went out.
    const Step steps[] = {
        {"the part alone", nullptr, false, 0x000001, 0x778899, 0x445566},
        {"an area lost", &ten, true, 0x000002, 0x000002, 0x445566},
        {"the window lost", nullptr, true, 0x000003, 0x000003, 0x000003},
        {"paid: the part alone again", nullptr, false, 0x000004, 0x000003, 0x000003},
        {"the window lost, heard by the stand-in", nullptr, true, 0x000005, 0x000005, 0x000005, true},
        {"paid again", nullptr, false, 0x000006, 0x000005, 0x000005},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        draw->SetPixelAt(0, 0, step.atPart);
        draw->SetPixelAt(10, 10, step.atPart);
        draw->SetPixelAt(799, 599, step.atPart);
        if (step.heardByStandIn)
            mDisplay->mDD->LosePicture();
        else if (step.loses)
            mDisplay->LosePicture(step.lost);
        // A loss makes the interface owe a picture, and the next present clears the debt whether
        // the loss named an area or the whole window.
        EXPECT_EQ(mDisplay->OwesPicture(), step.loses);
        ASSERT_TRUE(mDisplay->Redraw(&part));
        EXPECT_FALSE(mDisplay->OwesPicture());
        EXPECT_EQ(primary->PixelAt(0, 0), step.atPart);
        EXPECT_EQ(primary->PixelAt(10, 10), step.atTen);
        EXPECT_EQ(primary->PixelAt(799, 599), step.atCorner);
    }

    // The present's blit fails with a lost surface. Redraw reports it, records the step in the
    // error text and owes the whole frame again.
    InjectDirectDrawFailure(DirectDrawCall::Blt, DDERR_SURFACELOST, 0, 1);
    EXPECT_FALSE(mDisplay->Redraw());
    EXPECT_EQ(mDisplay->mErrorString, "Redraw Windowed: DDERR_SURFACELOST");
    EXPECT_TRUE(mDisplay->OwesPicture()) << "a failed present owes the whole frame";
}

TEST_F(DDInterfaceTest, FullScreenFlipsOrBlitsTheFrame)
{
    SetEmulatedDesktop(Desktop(1024, 768, kFormat565));
    mApp->mColorDepth = 16;
    ASSERT_EQ(mDisplay->Init(WindowHandle{}, false), DDInterface::RESULT_OK) << mDisplay->mErrorString;
    // Full screen sets the display mode to the 800-wide logical screen, not the desktop's 1024.
    EXPECT_EQ(CurrentDisplayMode().width, 800) << "the mode is the logical screen";
    EXPECT_EQ(mDisplay->mRGBBits, 16);
    mDisplay->mDrawSurface->SetPixelAt(3, 4, 0xF800);
    ASSERT_TRUE(mDisplay->Redraw());
    EXPECT_EQ(mDisplay->mPrimarySurface->PixelAt(3, 4), 0xF800u);
    // With flipping allowed, the frame reaches the primary through one Flip.
    EXPECT_EQ(DirectDrawCallCount(DirectDrawCall::Flip), 1);

    // With mNoFlip set, the frame still reaches the primary, but the flip count stays at 1.
    mApp->mNoFlip = true;
    mDisplay->mDrawSurface->SetPixelAt(3, 4, 0x001F);
    ASSERT_TRUE(mDisplay->Redraw());
    EXPECT_EQ(mDisplay->mPrimarySurface->PixelAt(3, 4), 0x001Fu);
    EXPECT_EQ(DirectDrawCallCount(DirectDrawCall::Flip), 1);

    mDisplay->Cleanup();
    EXPECT_EQ(CurrentDisplayMode().width, 1024) << "leaving full screen restores the desktop";
}

TEST_F(DDInterfaceTest, WindowedVSyncSplitsTheBlitAndFallsBackAfterThreeFailures)
{
    // Windowed vsync with waiting allowed makes the present poll the scan line and split the blit
    // in two.
    mApp->mWaitForVSync = true;
    mApp->mNoVSyncWait = false;
    ASSERT_EQ(StartWindowed(), DDInterface::RESULT_OK);
    mDisplay->mDrawSurface->SetPixelAt(1, 1, 0x010101);
    mDisplay->mDrawSurface->SetPixelAt(1, 598, 0x020202);
    // The frozen clock: only the reads move the emulated beam, and both polls still end.
    ASSERT_TRUE(mDisplay->Redraw());
    EXPECT_EQ(mDisplay->mScanLineFailCount, 0);
    // The frame goes out as two blits, and the checks at rows 1 and 598 show that both halves
    // arrived.
    EXPECT_EQ(DirectDrawCallCount(DirectDrawCall::Blt), 2) << "two halves";
    EXPECT_EQ(mDisplay->mPrimarySurface->PixelAt(1, 1), 0x010101u);
    EXPECT_EQ(mDisplay->mPrimarySurface->PixelAt(1, 598), 0x020202u);

    // A scan line that is never usable ends the poll by its bound; three such presents in a row switch to a
    // plain wait for the vertical blank.
    InjectDirectDrawFailure(DirectDrawCall::GetScanLine, DDERR_VERTICALBLANKINPROGRESS);
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(mDisplay->Redraw());
        EXPECT_EQ(mDisplay->mScanLineFailCount, i);
    }
    const int reads = DirectDrawCallCount(DirectDrawCall::GetScanLine);
    const int waits = DirectDrawCallCount(DirectDrawCall::WaitForVerticalBlank);
    // Each of the three failed polls was followed by one wait for the vertical blank.
    EXPECT_EQ(waits, 3);
    ASSERT_TRUE(mDisplay->Redraw());
    // From the fourth present on, the scan line is not read at all; one more wait is all that
    // happens.
    EXPECT_EQ(DirectDrawCallCount(DirectDrawCall::GetScanLine), reads) << "no more polling";
    EXPECT_EQ(DirectDrawCallCount(DirectDrawCall::WaitForVerticalBlank), waits + 1);
}

// The drawn cursor saves what lies under it on the primary and puts it back when it moves away.
TEST_F(DDInterfaceTest, DrawnCursorSavesAndRestoresThePrimary)
{
    ASSERT_EQ(StartWindowed(), DDInterface::RESULT_OK);
    DirectDrawSurface* primary = mDisplay->mPrimarySurface;
    // Each primary pixel holds x << 8 | y, so any saved or restored value tells where it came
    // from.
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x)
            primary->SetPixelAt(x, y, uint32_t(x << 8 | y));
    }
    Pyxo::MemoryImage cursor(mApp.get());
    cursor.Create(8, 8);
    ASSERT_TRUE(mDisplay->SetCursorImage(&cursor));
    // Setting the same image again returns false.
    EXPECT_FALSE(mDisplay->SetCursorImage(&cursor));

    mDisplay->SetCursorPos(100, 50);
    ASSERT_TRUE(mDisplay->mHasOldCursorArea);
    // The saved area is 64 × 64 and starts 32 pixels up and left of the position. For the cursor
    // at (100, 50) it spans (68, 18) to (131, 81).
    EXPECT_EQ(mDisplay->mOldCursorArea->PixelAt(0, 0), uint32_t(68 << 8 | 18)) << "area origin = position - 32";
    EXPECT_EQ(mDisplay->mOldCursorArea->PixelAt(63, 63), uint32_t(131 << 8 | 81));

    // Whatever the cursor drew there, moving it away must bring the background back.
    for (int y = 18; y < 82; ++y) {
        for (int x = 68; x < 132; ++x)
            primary->SetPixelAt(x, y, 0xDEAD);
    }
    // The new area starts at (88, 18). The old area is restored before the new one is saved: (88,
    // 18) was overwritten, yet the new saved copy holds its original value.
    mDisplay->SetCursorPos(120, 50); // overlapping move
    EXPECT_EQ(primary->PixelAt(68, 18), uint32_t(68 << 8 | 18));
    // Column 87 lies outside the new area, so the old area's restore is all that brings back (87,
    // 81).
    EXPECT_EQ(primary->PixelAt(87, 81), uint32_t(87 << 8 | 81));
    EXPECT_EQ(mDisplay->mCursorX.load(), 120);
    EXPECT_EQ(mDisplay->mOldCursorArea->PixelAt(0, 0), uint32_t(88 << 8 | 18)) << "background at the new place";

    // A cursor near the edge saves the part that lies on screen.
    mDisplay->SetCursorPos(5, 5);
    EXPECT_TRUE(mDisplay->mHasOldCursorArea);

    // A present draws the cursor into the frame and leaves the draw surface as it was.
    mDisplay->mDrawSurface->SetPixelAt(5, 5, 0x123456);
    ASSERT_TRUE(mDisplay->Redraw());
    EXPECT_TRUE(mDisplay->mHasOldCursorArea);
    EXPECT_EQ(mDisplay->mDrawSurface->PixelAt(5, 5), 0x123456u);
    EXPECT_EQ(primary->PixelAt(5, 5), 0x123456u);
}

// The arrow drawn on the window stays there until something puts back what lies under it. Once its picture is gone
// a move has no arrow to take off, so the present that follows owes the old place, whatever parts it sends.
TEST_F(DDInterfaceTest, ThePresentAfterTheCursorPictureGoesSendsItsOldPlace)
{
    ASSERT_EQ(StartWindowed(), DDInterface::RESULT_OK);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x)
            mDisplay->mDrawSurface->SetPixelAt(x, y, uint32_t(x << 8 | y));
    }
    ASSERT_TRUE(mDisplay->Present({}));
    DirectDrawSurface* primary = mDisplay->mPrimarySurface;
    ASSERT_EQ(primary->PixelAt(100, 50), uint32_t(100 << 8 | 50));

    Pyxo::MemoryImage arrow(mApp.get());
    // A fully opaque white 8 × 8 arrow, so its drawing is sure to change the pixels under the
    // pointer.
    std::vector<uint32_t> white(8 * 8, 0xFFFFFFFFu);
    arrow.SetBits(white.data(), 8, 8, true);
    ASSERT_TRUE(mDisplay->SetCursorImage(&arrow));
    mDisplay->SetCursorPos(100, 50);
    ASSERT_NE(primary->PixelAt(100, 50), uint32_t(100 << 8 | 50)) << "the arrow is drawn on the window";

    // Once the arrow image is removed, the next move has no arrow to take off the window.
    ASSERT_TRUE(mDisplay->SetCursorImage(nullptr));
    mDisplay->SetCursorPos(300, 300);
    const Rect elsewhere(500, 500, 10, 10);
    // This present names only an area far from the arrow, yet the arrow's old place is sent with
    // it.
    ASSERT_TRUE(mDisplay->Present(std::span<const Rect>(&elsewhere, 1)));
    EXPECT_EQ(primary->PixelAt(100, 50), uint32_t(100 << 8 | 50)) << "no arrow is left where the pointer was";
    // A pixel 3 up and left of the pointer is restored too, so more than the pointer's own pixel
    // goes back.
    EXPECT_EQ(primary->PixelAt(97, 47), uint32_t(97 << 8 | 47));
}

TEST_F(DDInterfaceTest, ScreenImageFollowsTheVideoOnlyChoice)
{
    ASSERT_EQ(StartWindowed(), DDInterface::RESULT_OK);
    // By default the screen image draws on the draw surface.
    EXPECT_EQ(mDisplay->GetScreenImage()->mSurface, mDisplay->mDrawSurface);
    // Video-only drawing moves the screen image to the secondary surface. That surface is not
    // locked, so the image has no bits to read.
    mDisplay->SetSurfaceOnlyDraw(true);
    Pyxo::DDImage* screen = mDisplay->GetScreenImage();
    EXPECT_EQ(screen->mSurface, mDisplay->mSecondarySurface);
    EXPECT_TRUE(screen->mNoLock);
    EXPECT_EQ(screen->GetBits(), nullptr) << "a video-only screen cannot be read back";
    mDisplay->mSecondarySurface->SetPixelAt(2, 2, 0xABCDEF);
    // What is drawn on the secondary surface reaches the primary through Redraw.
    ASSERT_TRUE(mDisplay->Redraw());
    EXPECT_EQ(mDisplay->mPrimarySurface->PixelAt(2, 2), 0xABCDEFu);

    // The next surface creation fails, so video-only drawing can have no secondary surface and the
    // flag is cleared.
    InjectDirectDrawFailure(DirectDrawCall::CreateSurface, DDERR_OUTOFVIDEOMEMORY, 0, 1);
    mDisplay->Cleanup();
    mDisplay->SetSurfaceOnlyDraw(true);
    EXPECT_FALSE(mDisplay->mVideoOnlyDraw) << "without a secondary surface the flag is cleared";
}

} // namespace
