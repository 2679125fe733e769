// Screen modes against a display that answers with scripted start-up results: Alt+Enter and maximising switch
// modes, each failing start falls back as far as it can, and a display that cannot start at all ends the
// program with a non-zero status after saying why.
#include "platform/window/MessageBox.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/WindowSystem.h"
#include "shell/WidgetManager.h"
#include "tests/shell/PyxoAppBaseTestApp.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace PyxoTest;
using namespace Platform;
using Pyxo::DDInterface;

// Adds two helpers to AppFixture's mApp: one presses Alt+Enter the way the window system delivers
// it, and one reads back the screen modes the display was started in.
class AppDisplay : public AppFixture {
protected:
    // Sends WM_SYSKEYDOWN for VK_RETURN with the Alt-down flag through the window procedure. It
    // then runs ProcessDeferredMessage, so that anything the procedure put off is carried out
    // before the caller checks the mode.
    void AltEnter()
    {
        mApp->WindowProc(mApp->mMainWindow, WM_SYSKEYDOWN, VK_RETURN, kKeyAltDown);
        mApp->ProcessDeferredMessage(false);
    }

    // Lists the windowed flag of every recorded display start, in order. For example, starting
    // windowed and then toggling twice gives {true, false, true}.
    std::vector<bool> StartedWindowed() const
    {
        std::vector<bool> modes;
        for (const auto& start : mApp->mStarts)
            modes.push_back(start.windowed);
        return modes;
    }
};

TEST_F(AppDisplay, AltEnterTogglesTheScreenMode)
{
    TestApp& app = MakeApp();
    app.Init();
    EXPECT_TRUE(app.mIsWindowed);
    AltEnter();
    EXPECT_FALSE(app.mIsWindowed);
    // The switch changes the requested mode too, not only the current one.
    EXPECT_FALSE(app.mWindowedRequested);
    AltEnter();
    EXPECT_TRUE(app.mIsWindowed);
    // Each Alt+Enter restarts the display, so two toggles after Init make three starts in all.
    EXPECT_EQ(StartedWindowed(), (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(IsWindow(app.mMainWindow));
}

TEST_F(AppDisplay, MaximisingSwitchesToFullScreen)
{
    TestApp& app = MakeApp();
    app.Init();
    // A maximise arrives as WM_SIZE with SIZE_MAXIMIZED. It only takes effect once deferred
    // messages are processed.
    app.WindowProc(app.mMainWindow, WM_SIZE, SIZE_MAXIMIZED, MakeLParam(800, 600));
    app.ProcessDeferredMessage(false);
    EXPECT_FALSE(app.mIsWindowed);
}

TEST_F(AppDisplay, ThePointerLandsWhereTheLetterboxedPictureShowsIt)
{
    TestApp& app = MakeApp();
    // The 800 x 600 picture is scaled by 1.6 both ways, 1280/800 and 960/600. It is centred
    // vertically with a (1024 - 960) / 2 = 32 pixel band above it.
    app.mFullScreenPresentation = Pyxo::Rect(0, 32, 1280, 960); // 800 x 600 on a 1280 x 1024 desktop
    app.Init();
    AltEnter();
    ASSERT_FALSE(app.mIsWindowed);
    // Mapping takes off the 32-pixel band and divides by 1.6. So (640, 512) becomes (400, 300),
    // the band's corner (0, 32) becomes the origin, and (1279, 991) lands on (799, 599), the last
    // logical pixel.
    for (const auto& [screen, logical] : {std::pair{Pyxo::Point(640, 512), Pyxo::Point(400, 300)},
                                          {Pyxo::Point(0, 32), Pyxo::Point(0, 0)},
                                          {Pyxo::Point(1279, 991), Pyxo::Point(799, 599)}}) {
        int x = screen.mX;
        int y = screen.mY;
        app.mWidgetManager->MapPointerToScreen(x, y);
        EXPECT_EQ(Pyxo::Point(x, y), logical);
    }
    // Back in a window, the picture is not scaled, so mapping leaves the point as it is.
    AltEnter();
    int x = 640;
    int y = 512;
    app.mWidgetManager->MapPointerToScreen(x, y);
    EXPECT_EQ(Pyxo::Point(x, y), Pyxo::Point(640, 512)) << "a window shows the screen unscaled";
}

TEST_F(AppDisplay, ADesktopTooSmallForAWindowGivesFullScreenForGood)
{
    TestApp& app = MakeApp();
    // The work area is no larger than the 800 x 600 screen, so Init starts full screen and marks
    // windowed mode as impossible.
    app.mWorkArea = {0, 0, 800, 600};
    app.Init();
    EXPECT_FALSE(app.mIsWindowed);
    EXPECT_TRUE(app.mWindowedImpossible);
    AltEnter();
    EXPECT_FALSE(app.mIsWindowed);
    // Alt+Enter does nothing once a window is impossible: only the first start is ever recorded.
    EXPECT_EQ(StartedWindowed(), (std::vector<bool>{false}));
}

// A window system that cannot say yet (its server still starting) is no desktop too small for a window.
TEST_F(AppDisplay, AnUnknownWorkAreaKeepsTheWindowOnTheDesktop)
{
    TestApp& app = MakeApp();
    app.mWorkArea = std::nullopt;
    app.Init();
    EXPECT_TRUE(app.mIsWindowed);
    EXPECT_FALSE(app.mWindowedImpossible);
    // With no work area to place it in, the window must still get a normal position with no
    // negative coordinate.
    const std::optional<WindowPlacement> placement = GetWindowPlacement(app.mMainWindow);
    ASSERT_TRUE(placement.has_value());
    EXPECT_GE(placement->normalPosition.left, 0) << "placed off the screen";
    EXPECT_GE(placement->normalPosition.top, 0) << "placed off the screen";
    AltEnter();
    EXPECT_FALSE(app.mIsWindowed);
    AltEnter();
    EXPECT_TRUE(app.mIsWindowed);
}

// One scripted start-up scenario: the display answers each start with the next entry of results.
// The case then checks the windowed flag of every start made, and either the final mode or the
// exit code and message.
struct FallbackCase {
    const char* name;
    bool windowed;                // the mode asked for
    bool is3D;                    // the display's 3-D switch at the start
    std::vector<int> results;     // what the display's starts answer, in order
    std::vector<bool> starts;     // the modes it was started in
    bool endsWindowed;            // when the program runs on
    std::optional<int> exitCode;  // when it ends instead
    const wchar_t* message = L""; // the start of the message shown before it ends
};

TEST_F(AppDisplay, FailedStartsFallBackOrEndTheProgram)
{
    // For example, in "full screen refused" the first start is full screen and gets
    // RESULT_EXCLUSIVE_FAIL. The second start, in a window, has no scripted answer left and the
    // program runs on windowed. In the 3-D rows, the second start keeps the same mode but runs
    // without 3-D.
    const FallbackCase cases[] = {
        {"colour depth unusable in a window",
         true,
         false,
         {DDInterface::RESULT_INVALID_COLORDEPTH},
         {true, false},
         false,
         std::nullopt},
        {"full screen refused", false, false, {DDInterface::RESULT_EXCLUSIVE_FAIL}, {false, true}, true, std::nullopt},
        {"mode change refused", false, false, {DDInterface::RESULT_DISPCHANGE_FAIL}, {false, true}, true, std::nullopt},
        {"full screen refused, then the window's depth",
         false,
         false,
         {DDInterface::RESULT_EXCLUSIVE_FAIL, DDInterface::RESULT_INVALID_COLORDEPTH},
         {false, true},
         false,
         1,
         L"Please set your desktop color depth"},
        {"3-D fails: on without it", true, true, {DDInterface::RESULT_3D_FAIL}, {true, true}, true, std::nullopt},
        {"any failure with 3-D: on without it",
         true,
         true,
         {DDInterface::RESULT_SURFACE_FAIL},
         {true, true},
         true,
         std::nullopt},
        {"3-D fails with 3-D already off",
         true,
         false,
         {DDInterface::RESULT_3D_FAIL},
         {true},
         false,
         1,
         L"Failed to initialize DirectDraw: "},
        {"no display at all",
         true,
         false,
         {DDInterface::RESULT_DD_CREATE_FAIL},
         {true},
         false,
         1,
         L"Failed to initialize DirectDraw: "},
        {"without 3-D it fails too",
         true,
         true,
         {DDInterface::RESULT_3D_FAIL, DDInterface::RESULT_FAIL},
         {true, true},
         false,
         1,
         L"Failed to initialize DirectDraw: "},
    };
    // All cases share the fixture's mApp, so each case first destroys the previous application.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The previous case's application goes first, with its question at exit answered.
            MessageBoxScript exitBoxes({IDYES});
            mApp.reset();
        }
        // The script is created before MakeApp so that it records every box shown during Init.
        MessageBoxScript boxes;
        TestApp& app = MakeApp();
        app.mRegKey.clear(); // the cases must not see each other's saved screen mode
        app.mWindowedRequested = c.windowed;
        app.mInitial3D = c.is3D;
        app.mStartResults.assign(c.results.begin(), c.results.end());
        std::optional<int> exitCode;
        // The program's end surfaces as an ExitCalled exception carrying the status, so the test
        // can keep running after it.
        try {
            app.Init();
        } catch (const ExitCalled& exit) {
            exitCode = exit.code;
        }
        EXPECT_EQ(StartedWindowed(), c.starts);
        EXPECT_EQ(exitCode, c.exitCode);
        if (c.exitCode) {
            ASSERT_EQ(boxes.Calls().size(), 1u);
            // rfind(message, 0) returns 0 only when the box's text begins with the expected
            // message.
            EXPECT_EQ(boxes.Calls()[0].text.rfind(c.message, 0), 0u);
            EXPECT_EQ(boxes.Calls()[0].flags, MB_ICONERROR);
        } else {
            EXPECT_EQ(app.mIsWindowed, c.endsWindowed);
            EXPECT_TRUE(boxes.Calls().empty());
        }
        // When 3-D was dropped as a fall-back and the program ran on, 3-D must be off and not
        // recorded as the player's switch. The display must also be flagged so that the exit
        // question is asked.
        if (c.is3D && !c.exitCode) {
            EXPECT_FALSE(app.Is3DAccelerated());
            EXPECT_FALSE(app.mThreeDSwitchedOn) << "a fall-back, not the player's switch";
            EXPECT_TRUE(app.mDisplay->m3DMayNotHaveWorked) << "asked about at exit";
        }
    }
    // The last case's application is destroyed here, with a Yes scripted for the question it may
    // ask at exit.
    MessageBoxScript exitBoxes({IDYES});
    mApp.reset();
}

TEST_F(AppDisplay, AtTheEndOneQuestionAboutHardwareAcceleration)
{
    // One end-of-run situation: the two 3-D flags, the scripted answer, the expected question
    // prefix, and what "Is3D" reads afterwards.
    struct Case {
        const char* name;
        bool switchedOn; // 3-D was switched on during the run, no choice stored
        bool failed;     // the display recorded that 3-D may not have worked
        int answer;
        const wchar_t* question;    // the start of the text asked, null: nothing asked
        std::optional<bool> stored; // "Is3D" afterwards
    };
    const Case cases[] = {
        {"failed, answered No", false, true, IDNO, L"Hardware Acceleration may not have been working", false},
        {"failed, answered Yes", false, true, IDYES, L"Hardware Acceleration may not have been working", std::nullopt},
        {"switched on and failed: the first question only", true, true, IDNO, L"Hardware Acceleration was switched on",
         std::nullopt},
        {"neither", false, false, IDNO, nullptr, std::nullopt},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestApp& app = MakeApp();
        // Each case gets its own registry key, so a value stored by one case cannot be read by the
        // next.
        app.mRegKey = "Ilvane Tests\\Question " + std::to_string(++number);
        app.Init();
        // The display is forced into 3-D after Init, so that the question depends only on the two
        // flags set below.
        app.mDisplay->mIs3D = true;
        app.mThreeDSwitchedOn = c.switchedOn;
        app.mDisplay->m3DMayNotHaveWorked = c.failed;
        // The single scripted answer is given to whichever box AskHardwareAccelerationQuestions
        // shows.
        MessageBoxScript boxes({c.answer});
        app.AskHardwareAccelerationQuestions();
        if (c.question == nullptr) {
            EXPECT_TRUE(boxes.Calls().empty());
        } else {
            ASSERT_EQ(boxes.Calls().size(), 1u);
            EXPECT_EQ(boxes.Calls()[0].text.rfind(c.question, 0), 0u);
            EXPECT_EQ(boxes.Calls()[0].caption, L" Hardware Acceleration Confirmation");
            EXPECT_EQ(boxes.Calls()[0].flags, MB_YESNO | MB_ICONQUESTION);
        }
        // A failed read turns into nullopt. Only "failed, answered No" expects a stored false;
        // every other case expects no value written.
        bool value = true;
        const bool read = app.RegistryReadBoolean("Is3D", &value);
        EXPECT_EQ(read ? std::optional<bool>(value) : std::nullopt, c.stored);
    }
}

// A full-screen start that is refused falls back to a window and marks full screen as failed.
// After that, Alt+Enter keeps the window and does not start the display again, so there are still
// two starts.
TEST_F(AppDisplay, AfterAFailedFullScreenAltEnterStaysPut)
{
    TestApp& app = MakeApp();
    app.mWindowedRequested = false;
    app.mStartResults = {DDInterface::RESULT_EXCLUSIVE_FAIL};
    app.Init();
    ASSERT_TRUE(app.mFullScreenFailed);
    AltEnter();
    EXPECT_TRUE(app.mIsWindowed);
    EXPECT_EQ(app.mStarts.size(), 2u);
}

TEST_F(AppDisplay, FullScreenFailingWhereNoWindowFitsEndsTheProgram)
{
    MessageBoxScript boxes;
    TestApp& app = MakeApp();
    // Full screen is refused, and the 800 x 600 work area leaves no window to fall back to. Init
    // must end the program with status 1 and exactly one message box.
    app.mWorkArea = {0, 0, 800, 600};
    app.mStartResults = {DDInterface::RESULT_EXCLUSIVE_FAIL};
    try {
        app.Init();
        FAIL() << "a display that never started passed for one";
    } catch (const ExitCalled& exit) {
        EXPECT_EQ(exit.code, 1);
    }
    EXPECT_EQ(boxes.Calls().size(), 1u);
}

TEST_F(AppDisplay, LostSurfacesAreRestoredOnlyWhileActive)
{
    TestApp& app = MakeApp();
    app.Init();
    mClock.Advance(5000);
    app.mActive = false;
    // Two failing presents: the first Redraw while inactive restarts the display (start 2). The
    // second only leaves the surfaces marked lost, without another start.
    app.mPresentResults = {false, false};
    app.Redraw(nullptr); // inactive: the first attempt restarts the display, then it waits to be activated
    app.Redraw(nullptr);
    EXPECT_EQ(app.mStarts.size(), 2u);
    EXPECT_TRUE(app.mSurfacesLost);
    app.mActive = true;
    // Once active, a further failing present restarts the display again (start 3). The next Redraw
    // succeeds and clears the lost flag. mPresents counts all four attempts.
    app.mPresentResults = {false};
    app.Redraw(nullptr);
    EXPECT_EQ(app.mStarts.size(), 3u);
    app.Redraw(nullptr);
    EXPECT_FALSE(app.mSurfacesLost);
    EXPECT_EQ(app.mPresents, 4);
}

// A preferred window position and where an 800 x 600 window should end up for it.
struct PlaceCase {
    const char* name;
    int preferredX;
    int preferredY;
    Platform::WindowPoint expected;
};

TEST_F(AppDisplay, WindowsAreCentredOrPulledInsideTheWorkArea)
{
    const Platform::WindowRect workArea{0, 30, 1280, 1024}; // 1280 x 994 below a panel
    // Centring: x = (1280 - 800) / 2 = 240. The free height is 994 - 600 = 394, and 38.2 % of it
    // is 150, so y = 30 + 150. A position outside is pulled in to a 4-pixel margin. For example,
    // the bottom-right limit is x = 1280 - 4 - 800 = 476, which is why 477 comes back as 476.
    const PlaceCase cases[] = {
        {"centred, at 38.2 % of the free height", -1, -1, {240, 30 + 150}},
        {"inside stays", 100, 200, {100, 200}},
        {"off the top left", -50, 0, {4, 34}},
        {"off the bottom right", 900, 900, {1280 - 4 - 800, 1024 - 4 - 600}},
        {"touching the margin", 476, 100, {476, 100}},
        {"one pixel into it", 477, 100, {476, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The arguments are the preferred position, the window's 800 x 600 size and the work area.
        // A preferred position of -1, -1 asks for centring, as the first case shows.
        EXPECT_EQ(Pyxo::PyxoAppBase::PlaceWindow(c.preferredX, c.preferredY, 800, 600, workArea), c.expected);
    }
}

} // namespace
