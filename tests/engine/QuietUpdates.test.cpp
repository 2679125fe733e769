// Updates skipped while a screen stands still: a timer, an effect and a widget told how many coming updates are quiet
// and then skipped over that many end exactly where as many single updates end, and the first update past them is
// the one that does something.
#include "engine/TMCandyWidget.h"
#include "engine/TMEffect.h"
#include "engine/TMTexture.h"
#include "engine/TMTimer.h"
#include "tests/engine/EngineTestKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace EngineTest;

constexpr double kDt = 0.01; // one update of 10 ms
constexpr uint32_t kLimit = 5000;

int gCalls = 0;
int CountCall(EffectCallRecord*)
{
    ++gCalls;
    return 1;
}

struct TimerCase {
    const char* name;
    float duration;
    int32_t type;
    int32_t direction;
    std::vector<TimerControlRecord> controls;
    int warm; // updates run on both before the question
};

TimerControlRecord Control(uint32_t kind, float start, float end)
{
    TimerControlRecord control;
    control.kind = kind | TimerControlRecord::kHasFunction;
    control.id = 1;
    control.startTime = start;
    control.endTime = end;
    control.function = &CountCall;
    return control;
}

void SetUpTimer(TMTimer& timer, const TimerCase& c)
{
    TimerSetupRecord setup;
    setup.flags = TimerSetupRecord::kDuration | TimerSetupRecord::kType | TimerSetupRecord::kDirection;
    setup.duration = c.duration;
    setup.type = c.type;
    setup.direction = c.direction;
    setup.running = true;
    timer.Setup(setup);
    for (const TimerControlRecord& control : c.controls)
        timer.AddControl(control);
    for (int i = 0; i < c.warm; ++i)
        timer.Update(kDt);
}

TEST(QuietUpdates, ATimerSkippedOverItsQuietUpdatesEndsWhereSingleUpdatesEnd)
{
    constexpr uint32_t kPoint = 1;
    constexpr uint32_t kRange = 2;
    const TimerCase cases[] = {
        {"usual, a point ahead", 1.0f, TMTimer::Usual, TMTimer::Forward, {Control(kPoint, 0.5f, 0.0f)}, 3},
        {"usual, to its end", 0.4f, TMTimer::Usual, TMTimer::Forward, {}, 0},
        {"backward, a range ahead", 1.0f, TMTimer::Usual, TMTimer::Backward, {Control(kRange, 0.2f, 0.3f)}, 5},
        {"cycle, to its wrap", 0.3f, TMTimer::Cycle, TMTimer::Forward, {}, 40},
        {"ping-pong, to its turn", 0.25f, TMTimer::PingPong, TMTimer::Forward, {}, 30},
        {"ping-pong past a range, coming back",
         1.0f,
         TMTimer::PingPong,
         TMTimer::Forward,
         {Control(kRange, 0.0f, 0.1f)},
         130},
    };
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.name);
        TMEffect owner;
        TMTimer skipped(&owner);
        TMTimer stepped(&owner);
        SetUpTimer(skipped, c);
        SetUpTimer(stepped, c);
        const uint32_t quiet = skipped.QuietUpdates(kDt, kLimit);
        ASSERT_GT(quiet, 0u);
        ASSERT_LT(quiet, kLimit);

        skipped.SkipUpdates(quiet, kDt);
        gCalls = 0;
        for (uint32_t i = 0; i < quiet; ++i)
            stepped.Update(kDt);
        EXPECT_EQ(gCalls, 0) << "a quiet update called a control";
        EXPECT_EQ(skipped.GetClock(), stepped.GetClock());
        EXPECT_EQ(skipped.IsFinished(), stepped.IsFinished());
        EXPECT_EQ(skipped.IsPingForward(), stepped.IsPingForward());

        // The next update is the one that does something: a call, the end, a wrap or a turn.
        const double clock = stepped.GetClock();
        const bool ping = stepped.IsPingForward();
        stepped.Update(kDt);
        const bool wrapped = c.direction == TMTimer::Forward ? stepped.GetClock() < clock : stepped.GetClock() > clock;
        EXPECT_TRUE(gCalls > 0 || stepped.IsFinished() || stepped.IsPingForward() != ping || wrapped)
            << "the first update past the quiet ones did nothing";
    }
}

TEST(QuietUpdates, ATimerThatNeverReachesAnythingIsQuietForAnyNumber)
{
    TMEffect owner;
    TMTimer endless(&owner);
    SetUpTimer(endless, {"endless", -1.0f, TMTimer::Usual, TMTimer::Forward, {Control(1, 500.0f, 0.0f)}, 0});
    EXPECT_EQ(endless.QuietUpdates(kDt, kLimit), kLimit);
    TMTimer stopped(&owner);
    SetUpTimer(stopped, {"stopped", 0.1f, TMTimer::Usual, TMTimer::Forward, {}, 0});
    stopped.SetRunning(false);
    EXPECT_EQ(stopped.QuietUpdates(kDt, kLimit), kLimit);
    stopped.SkipUpdates(100, kDt);
    EXPECT_EQ(stopped.GetClock(), 0.0) << "a stopped timer's clock stands";
}

/// A widget whose effect the test gives it.
class EffectWidget : public TMCandyWidget {
public:
    using TMCandyWidget::TMCandyWidget;
    TMTimer& GiveCyclingEffect(float duration)
    {
        mEffect = std::make_unique<TMEffect>();
        mEffect->AddTimer(0);
        TMTimer& timer = *mEffect->GetTimer(0);
        SetUpTimer(timer, {"cycle", duration, TMTimer::Cycle, TMTimer::Forward, {}, 0});
        return timer;
    }
};

class QuietWidgets : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        mEngine = &MakeEngine();
        mEngine->mUpdateInterval = 10;
    }

    /// A widget with a still picture and an animation of four frames at `fps`, laid out by its first update.
    static std::unique_ptr<EffectWidget> Widget(int fps)
    {
        auto widget = std::make_unique<EffectWidget>(nullptr);
        widget->Resize(0, 0, 40, 30);
        auto still = std::make_unique<TMTexture>();
        still->mFps = 25;
        still->mFrameCount = 1;
        widget->AddTexture(0, std::move(still));
        auto animation = std::make_unique<TMTexture>();
        animation->mFps = fps;
        animation->mFrameCount = 4;
        animation->mOneShot = 0;
        widget->AddTexture(1, std::move(animation));
        widget->Update();
        return widget;
    }

    static void ExpectSame(EffectWidget& a, EffectWidget& b)
    {
        EXPECT_EQ(a.mUpdateCnt, b.mUpdateCnt);
        for (int id : {0, 1}) {
            EXPECT_EQ(a.GetTexture(id, 0)->mCurrentFrame, b.GetTexture(id, 0)->mCurrentFrame) << "set " << id;
            EXPECT_EQ(a.GetTexture(id, 0)->mAccumulator, b.GetTexture(id, 0)->mAccumulator) << "set " << id;
        }
    }

    EngineApp* mEngine = nullptr;
};

TEST_F(QuietWidgets, AWidgetSkippedOverItsQuietUpdatesEndsWhereSingleUpdatesEnd)
{
    auto skipped = Widget(7);
    auto stepped = Widget(7);
    const uint32_t quiet = skipped->QuietUpdates();
    ASSERT_GT(quiet, 0u);
    ASSERT_LT(quiet, TMCandyWidget::kQuietLimit) << "the animation's next frame bounds it";
    skipped->SkipUpdates(quiet);
    for (uint32_t i = 0; i < quiet; ++i)
        stepped->Update();
    ExpectSame(*skipped, *stepped);

    const int frame = stepped->GetTexture(1, 0)->mCurrentFrame;
    stepped->Update();
    EXPECT_NE(stepped->GetTexture(1, 0)->mCurrentFrame, frame) << "the update past the quiet ones shows a new frame";

    // A one-shot run to its last frame stands still for good, and so does a widget of still pictures.
    auto ended = Widget(7);
    ended->GetTexture(1, 0)->mOneShot = 1;
    ended->GetTexture(1, 0)->mCurrentFrame = 3;
    EXPECT_EQ(ended->QuietUpdates(), TMCandyWidget::kQuietLimit);
}

TEST_F(QuietWidgets, AnEffectsTimerBoundsItsWidgetsQuietUpdates)
{
    auto skipped = Widget(0);
    auto stepped = Widget(0);
    TMTimer& skippedTimer = skipped->GiveCyclingEffect(0.37f);
    TMTimer& steppedTimer = stepped->GiveCyclingEffect(0.37f);
    const uint32_t quiet = skipped->QuietUpdates();
    EXPECT_EQ(quiet, skippedTimer.QuietUpdates(static_cast<float>(kDt), kLimit));
    ASSERT_GT(quiet, 0u);
    skipped->SkipUpdates(quiet);
    for (uint32_t i = 0; i < quiet; ++i)
        stepped->Update();
    ExpectSame(*skipped, *stepped);
    EXPECT_EQ(skippedTimer.GetClock(), steppedTimer.GetClock());
    EXPECT_EQ(skipped->QuietUpdates(), 0u) << "the cycle's wrap is due next";

    // Stopped, the effect no longer bounds the widget.
    skippedTimer.SetRunning(false);
    EXPECT_EQ(skipped->QuietUpdates(), TMCandyWidget::kQuietLimit);
}

} // namespace
