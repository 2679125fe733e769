// Timers and effect instances: how a timer's clock passes its point and range controls forward, backward, in
// cycles and ping-pong, the calls it makes and when, and effects read from the library whose messages drive them.
#include "engine/TMEffect.h"

#include "engine/EffectLibrary.h"
#include "engine/GameClock.h"
#include "engine/TMItem.h"
#include "engine/TMItemPart.h"
#include "engine/TMTimer.h"
#include "tests/engine/EngineTestKit.h"
#include "tests/engine/SceneTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace EngineTest;

// One call a control made: its id and the t it was given. The defaulted == lets whole call lists
// be compared.
struct Call {
    int32_t id;
    float t;
    friend bool operator==(const Call&, const Call&) = default;
};

// Lets gtest print calls by their fields in failure messages.
void PrintTo(const Call& call, std::ostream* os)
{
    *os << "{" << call.id << ", " << call.t << "}";
}

// Global because the callbacks are plain function pointers; each test clears it before the calls
// it checks.
std::vector<Call> gCalls;

// Records every call in order, which is what the expected call lists compare against.
int Record(EffectCallRecord* call)
{
    gCalls.push_back({call->id, call->t});
    return 1;
}

int gMessageCalls = 0;
int CountMessage(TMEffect*)
{
    ++gMessageCalls;
    return 1;
}

// kHasFunction is set only when a function is given. Passing nullptr leaves a control that keeps
// no function and makes no calls.
TimerControlRecord Control(uint32_t kind, int32_t id, float start, float end, EffectFunction function = &Record)
{
    TimerControlRecord control;
    control.kind = kind | (function ? TimerControlRecord::kHasFunction : 0);
    control.id = id;
    control.startTime = start;
    control.endTime = end;
    control.function = function;
    return control;
}

// Sets the duration, type and direction flags. The no-catch-up bit goes in extra only on request,
// and running is true, so Setup starts the timer.
TimerSetupRecord SetupFor(float duration, int32_t type, int32_t direction = TMTimer::Forward, bool noCatchUp = false)
{
    TimerSetupRecord setup;
    setup.flags = TimerSetupRecord::kDuration | TimerSetupRecord::kType | TimerSetupRecord::kDirection;
    setup.extra = noCatchUp ? TimerSetupRecord::kNoCatchUp : 0;
    setup.duration = duration;
    setup.type = type;
    setup.direction = direction;
    setup.running = true;
    return setup;
}

/// Steps the timer n times by dt and returns the calls made.
std::vector<Call> StepCalls(TMTimer& timer, int n, double dt)
{
    gCalls.clear();
    for (int i = 0; i < n; ++i)
        timer.Update(dt);
    return gCalls;
}

TEST(TMTimer, RangesCallBeginInsideAndEndInEachDirection)
{
    struct Case {
        const char* name;
        int32_t type;
        int32_t direction;
        int steps;
        std::vector<Call> calls;
    };
    // Range 0.25..0.75 (id 1) stepped by 0.25: begin and end come once each, inside calls carry the progress.
    const Case kCases[] = {
        {"forward: begin t 0, end t 1", TMTimer::Usual, TMTimer::Forward, 5, {{1, 0}, {1, 0}, {1, 0.5f}, {1, 1}}},
        {"backward: begin t 1, end t 0", TMTimer::Usual, TMTimer::Backward, 5, {{1, 1}, {1, 1}, {1, 0.5f}, {1, 0}}},
        {"ping-pong runs back with t 1 first, then forward again",
         TMTimer::PingPong,
         TMTimer::Forward,
         9,
         {{1, 0}, {1, 0}, {1, 0.5f}, {1, 1}, {1, 1}, {1, 1}, {1, 0.5f}, {1, 0}, {1, 0}, {1, 0}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TMTimer timer(nullptr);
        // Controls are added before Setup here and after it in the next test; both orders are
        // used.
        timer.AddControl(Control(2, 1, 0.25f, 0.75f));
        timer.Setup(SetupFor(1.0f, c.type, c.direction));
        EXPECT_EQ(StepCalls(timer, c.steps, 0.25), c.calls);
    }

    TMTimer range(nullptr);
    range.AddControl(Control(2, 1, 0.25f, 0.5f));
    range.Setup(SetupFor(1.0f, TMTimer::Usual));
    // A range entered and left within one step still gets its begin call (t 0) and its end call (t
    // 1).
    EXPECT_EQ(StepCalls(range, 1, 0.75), (std::vector<Call>{{1, 0}, {1, 1}})) << "a range inside one step";
}

TEST(TMTimer, TheCallsOfOneStepRunInTheOrderOfTheirControlsHoweverMany)
{
    // The 2-second timer stepped once by 1.0 reaches clock 1.0. It passes the range 0.2 to 0.8
    // entirely, the eight points at 0.5, and goes into the range at 0.9.
    TMTimer timer(nullptr);
    timer.Setup(SetupFor(2.0f, TMTimer::Usual));
    timer.AddControl(Control(TimerControlRecord::kRange, 0, 0.2f, 0.8f));
    for (int32_t id = 1; id <= 8; ++id)
        timer.AddControl(Control(TimerControlRecord::kPoint, id, 0.5f, 0.0f));
    timer.AddControl(Control(TimerControlRecord::kRange, 9, 0.9f, 1.5f));
    std::vector<Call> expected = {{0, 0.0f}, {0, 1.0f}};
    for (int32_t id = 1; id <= 8; ++id)
        expected.push_back({id, 1.0f});
    expected.push_back({9, 0.0f});
    // The last range is entered at 0.9 and the clock stands at 1.0: t = (1.0 - 0.9) / (1.5 - 0.9),
    // about 0.167.
    expected.push_back({9, (1.0f - 0.9f) / (1.5f - 0.9f)});
    EXPECT_EQ(StepCalls(timer, 1, 1.0), expected);
}

TEST(TMTimer, PingPongTurnsAtBothEnds)
{
    TMTimer timer(nullptr);
    timer.Setup(SetupFor(1.0f, TMTimer::PingPong));
    // 0.75 + 0.5 passes the end at 1.0 by 0.25, so the clock turns back to 0.75 and runs backward.
    timer.Update(0.75);
    timer.Update(0.5);
    EXPECT_DOUBLE_EQ(timer.GetClock(), 0.75);
    EXPECT_FALSE(timer.IsPingForward());
    // Going back from 0.75 by 1.0 reaches 0 with 0.25 left over, so it turns again and runs
    // forward to 0.25.
    timer.Update(1.0);
    EXPECT_DOUBLE_EQ(timer.GetClock(), 0.25);
    EXPECT_TRUE(timer.IsPingForward());
    // Restart sets the direction forward and clears the finished state.
    timer.Restart();
    EXPECT_TRUE(timer.IsPingForward());
    EXPECT_FALSE(timer.IsFinished());
}

TEST(TMTimer, ALongFrameStepsEveryWholeCycle)
{
    struct Case {
        const char* name;
        bool noCatchUp;
        size_t callsPerPoint;
        double clock;
    };
    // A 2.5-second step on a 1-second cycle passes the points at 0.25 and 0.5 in three cycles.
    // Catching up calls each point three times, and no catch-up calls it once; the clock ends at
    // 0.5 either way.
    const Case kCases[] = {{"catching up", false, 3, 0.5}, {"no catch-up", true, 1, 0.5}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TMTimer timer(nullptr);
        timer.AddControl(Control(1, 1, 0.25f, 0));
        timer.AddControl(Control(1, 2, 0.5f, 0));
        timer.Setup(SetupFor(1.0f, TMTimer::Cycle, TMTimer::Forward, c.noCatchUp));
        const std::vector<Call> calls = StepCalls(timer, 1, 2.5);
        // count_if returns a difference type, so the expected count is cast to long.
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const Call& x) { return x.id == 1; }),
                  static_cast<long>(c.callsPerPoint));
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const Call& x) { return x.id == 2; }),
                  static_cast<long>(c.callsPerPoint));
        EXPECT_DOUBLE_EQ(timer.GetClock(), c.clock);
    }
}

TEST(TMTimer, WholeCyclesWithoutADueControlPassAtOnceAndLeaveTheSameState)
{
    // A timer with a due control steps every cycle; one without passes them, yet both end alike.
    const struct {
        const char* name;
        int32_t type;
        double dt;
    } cases[] = {
        {"cycle", TMTimer::Cycle, 10.3},
        {"ping-pong, an even count", TMTimer::PingPong, 10.3},
        {"ping-pong, an odd count", TMTimer::PingPong, 10.55},
        {"ping-pong, a whole number of cycles", TMTimer::PingPong, 10.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMTimer stepped(nullptr);
        // The point at 0.1 is due in every 0.25-second cycle, so this timer must walk each cycle;
        // the other timer has no control and may pass the cycles together.
        stepped.AddControl(Control(1, 1, 0.1f, 0));
        TMTimer passed(nullptr);
        for (TMTimer* timer : {&stepped, &passed}) {
            timer->Setup(SetupFor(0.25f, c.type));
            timer->Update(0.1);
            timer->Update(c.dt);
        }
        // About 41 cycles pass in the 10.3-second step, so more than 30 are walked one by one.
        EXPECT_GT(stepped.GetCyclesStepped(), 30);
        EXPECT_LE(passed.GetCyclesStepped(), 3);
        // Passing the cycles together must leave the same clock and the same ping-pong direction
        // as walking them.
        EXPECT_NEAR(passed.GetClock(), stepped.GetClock(), 1e-9);
        EXPECT_EQ(passed.IsPingForward(), stepped.IsPingForward());
    }
}

TEST(TMTimer, ATinyDurationStepsAtMostAThousandCyclesPerUpdate)
{
    // A duration of 1e-10 s: one 16 ms update holds 160 million cycles.
    const struct {
        const char* name;
        bool control;
        bool noCatchUp;
        int maxCycles;
        size_t maxCalls;
    } cases[] = {
        {"no control", false, false, 3, 0},
        {"no catch-up", true, true, 0, 1},
        {"a point control", true, false, TMTimer::kMaxCatchUpCycles + 3, TMTimer::kMaxCatchUpCycles + 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMTimer timer(nullptr);
        if (c.control)
            timer.AddControl(Control(1, 1, 0.0f, 0));
        timer.Setup(SetupFor(1e-10f, TMTimer::Cycle, TMTimer::Forward, c.noCatchUp));
        const std::vector<Call> calls = StepCalls(timer, 1, 0.016);
        EXPECT_LE(timer.GetCyclesStepped(), c.maxCycles);
        EXPECT_LE(calls.size(), c.maxCalls);
        EXPECT_TRUE(timer.IsRunning());
        // The clock stays within one duration, with 1e-15 of slack for rounding.
        EXPECT_LE(timer.GetClock(), 1e-10 + 1e-15);
    }
}

TEST(TMTimer, AUsualTimerFinishesOnceAtItsEnd)
{
    TMTimer timer(nullptr);
    // The point stands at the very end of the 1-second timer, and the 3.5-second step overshoots
    // that end.
    timer.AddControl(Control(1, 1, 1.0f, 0));
    timer.Setup(SetupFor(1.0f, TMTimer::Usual));
    EXPECT_EQ(StepCalls(timer, 1, 3.5).size(), 2u)
        << "the point at the end acts on reaching it and on passing it, and not again past the end";
    EXPECT_TRUE(timer.IsFinished());
}

TEST(TMTimer, ControlsWithoutAFunctionStillTrackTheirRange)
{
    TMTimer timer(nullptr);
    // This range keeps no function, so it makes no calls, but it still tracks whether the clock is
    // inside it.
    timer.AddControl(Control(2, 1, 0.25f, 0.75f, nullptr));
    TimerControlRecord dropped = Control(1, 2, 0.0f, 0.0f);
    dropped.kind = 1; // a function given without its flag is not kept
    timer.AddControl(dropped);
    timer.Setup(SetupFor(1.0f, TMTimer::Usual));
    // Two 0.25 steps bring the clock to 0.5, inside 0.25 to 0.75; the third step to 0.75 takes it
    // out again.
    EXPECT_TRUE(StepCalls(timer, 2, 0.25).empty());
    EXPECT_TRUE(timer.GetControls().front().inRange);
    EXPECT_EQ(timer.GetControls().back().function, nullptr);
    EXPECT_EQ(timer.GetControls().back().kind, 1u);
    StepCalls(timer, 1, 0.25);
    EXPECT_FALSE(timer.GetControls().front().inRange);
    // Removal by id succeeds once and then finds nothing; activating an unknown id also reports
    // false.
    EXPECT_TRUE(timer.RemoveControl(2));
    EXPECT_FALSE(timer.RemoveControl(2));
    EXPECT_FALSE(timer.SetControlActive(9, false));
}

TEST(TMTimer, SetupRefusesToRunWithoutADuration)
{
    TMTimer timer(nullptr);
    timer.Setup(SetupFor(0.0f, TMTimer::Cycle));
    EXPECT_FALSE(timer.IsRunning());
    timer.Setup(SetupFor(2.0f, TMTimer::Usual, TMTimer::Backward));
    EXPECT_TRUE(timer.IsRunning());
    // A backward timer starts at its end, so the clock reads the full 2.0 seconds.
    EXPECT_DOUBLE_EQ(timer.GetClock(), 2.0) << "a backward timer starts at its end";
}

// The timer the callback below stops; set by the test and cleared at its end.
TMTimer* gSelfStopping = nullptr;
// Stops and rewinds its own timer from inside its call.
int StopOwnTimer(EffectCallRecord* call)
{
    gCalls.push_back({call->id, call->t});
    gSelfStopping->SetRunning(false);
    gSelfStopping->Restart();
    return 1;
}

TEST(TMTimer, AFunctionMayStopItsOwnTimerDuringAnEvaluation)
{
    TMTimer timer(nullptr);
    gSelfStopping = &timer;
    timer.AddControl(Control(1, 1, 0.5f, 0, &StopOwnTimer));
    timer.AddControl(Control(1, 2, 0.5f, 0));
    timer.AddControl(Control(1, 3, 0.75f, 0));
    timer.Setup(SetupFor(1.0f, TMTimer::Cycle));
    // The 2.5-second step on the 1-second cycle is expected to make only the first cycle's three
    // calls, each with t 1. The evaluation in progress finishes, and the two remaining cycles do
    // not run.
    EXPECT_EQ(StepCalls(timer, 1, 2.5), (std::vector<Call>{{1, 1}, {2, 1}, {3, 1}}))
        << "the evaluation in progress ends; no further cycle runs";
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_DOUBLE_EQ(timer.GetClock(), 0.0);
    gSelfStopping = nullptr;
}

TEST(TMTimer, ARestartEntersAnInterruptedRangeAgain)
{
    TMTimer timer(nullptr);
    timer.AddControl(Control(2, 1, 0.25f, 0.75f));
    timer.Setup(SetupFor(1.0f, TMTimer::Usual));
    StepCalls(timer, 2, 0.25);
    // Stopped with the clock at 0.5, inside the range, then rewound and started again.
    timer.SetRunning(false); // "stop" inside the range
    timer.Restart();
    timer.SetRunning(true); // "start"
    // One 0.25 step brings the clock into the range again, so the begin call comes again before
    // the inside call.
    EXPECT_EQ(StepCalls(timer, 1, 0.25), (std::vector<Call>{{1, 0}, {1, 0}})) << "the begin call comes again";
}

TEST(TMEffect, UpdateStepsEveryRunningTimerThroughEachChangeOfItsState)
{
    // The effect passes over its timers while none runs: each way of starting, stopping, finishing and restarting
    // one must leave it stepping exactly the ones that run.
    // A host passes its effect by on the mirrored flag, which must follow each of these changes too.
    TMEffect effect;
    // Starts true although nothing runs, so the first check shows that MirrorStepping writes the
    // flag at once.
    bool mirrored = true;
    effect.MirrorStepping(&mirrored);
    effect.AddTimer(0);
    effect.AddTimer(1);
    TMTimer& first = *effect.GetTimer(0);
    TMTimer& second = *effect.GetTimer(1);
    // Checks the mirrored flag before and after one 0.25 update, and reports whether the timer's
    // clock moved.
    const auto stepped = [&](TMTimer& timer) {
        EXPECT_EQ(mirrored, effect.IsStepping());
        const double before = timer.GetClock();
        effect.Update(0.25f);
        EXPECT_EQ(mirrored, effect.IsStepping());
        return timer.GetClock() != before;
    };
    EXPECT_FALSE(stepped(first)) << "a new timer stands still";
    first.Setup(SetupFor(1.0f, TMTimer::Usual));
    EXPECT_TRUE(stepped(first)) << "set up running";
    // From 0.25, a 1.0 step passes the 1-second end, so the timer finishes.
    effect.Update(1.0f);
    ASSERT_TRUE(first.IsFinished());
    first.Restart();
    EXPECT_TRUE(stepped(first)) << "restarted after its end";
    first.SetRunning(false);
    EXPECT_FALSE(stepped(first)) << "stopped";
    // A second stop in a row must not confuse the count of running timers: one start still makes
    // it step again.
    first.SetRunning(false);
    first.SetRunning(true);
    EXPECT_TRUE(stepped(first)) << "started again, after a second stop";
    first.Setup(SetupFor(0.0f, TMTimer::Usual));
    EXPECT_FALSE(stepped(first)) << "set up without a duration";
    first.Setup(SetupFor(2.0f, TMTimer::Cycle, TMTimer::Backward));
    EXPECT_TRUE(stepped(first)) << "set up backward";
    // Starts backward at 0.5, so two 0.25 steps bring it to 0, where it finishes.
    second.Setup(SetupFor(0.5f, TMTimer::Usual, TMTimer::Backward));
    first.SetRunning(false);
    EXPECT_TRUE(stepped(second)) << "the other timer runs on";
    EXPECT_TRUE(stepped(second)) << "to its start, where it finishes";
    ASSERT_TRUE(second.IsFinished());
    second.SetRunning(false);
    second.Restart();
    EXPECT_FALSE(stepped(second)) << "restarted while stopped";
    effect.SetEnabled(false);
    second.SetRunning(true);
    EXPECT_FALSE(stepped(second)) << "a disabled effect steps nothing";
    effect.SetEnabled(true);
    EXPECT_TRUE(stepped(second));
}

// Bind, Get and Unbind work per slot; binding a null value is the same as unbinding.
TEST(TMEffect, SlotsReadBackWhatWasBoundLast)
{
    TMEffect effect;
    int32_t frame = 0;
    int32_t other = 0;
    bool ended = false;
    EXPECT_EQ(effect.Get(kEffectParamAnimFrame), nullptr) << "never bound";
    effect.Bind(kEffectParamAnimEnded, &ended);
    effect.Bind(kEffectParamAnimFrame, &frame);
    effect.Bind(kEffectParamAnchorX, &other);
    EXPECT_EQ(effect.Get(kEffectParamAnimFrame), &frame);
    EXPECT_EQ(effect.Get(kEffectParamAnimEnded), &ended);
    effect.Bind(kEffectParamAnimFrame, &other);
    EXPECT_EQ(effect.Get(kEffectParamAnimFrame), &other) << "bound again: the new value replaces the old";
    effect.Unbind(kEffectParamAnimEnded);
    EXPECT_EQ(effect.Get(kEffectParamAnimEnded), nullptr);
    EXPECT_EQ(effect.Get(kEffectParamAnchorX), &other) << "the other slots stay";
    effect.Bind(kEffectParamAnchorX, nullptr);
    EXPECT_EQ(effect.Get(kEffectParamAnchorX), nullptr) << "a null value reads back as unbound";
    effect.Bind(kEffectParamAnimEnded, &ended);
    EXPECT_EQ(effect.Get(kEffectParamAnimEnded), &ended) << "bound again after its unbinding";
}

// Only the first call sends the message, so the nested evaluation does not send it again.
int gReentered = 0;
int RestartOwnEffect(EffectCallRecord* call)
{
    gCalls.push_back({call->id, call->t});
    // The message restarts this timer, and the timer is evaluated while its own calls are still
    // running.
    if (gReentered++ == 0)
        call->owner->SendMessage("again"); // restarts this timer and evaluates it while its calls run
    return 1;
}

TEST(TMEffect, AFunctionMayRestartItsOwnTimerThroughAMessage)
{
    TMEffect effect;
    effect.AddTimer(0);
    TMTimer* timer = effect.GetTimer(0);
    TimerControlRecord first = Control(1, 1, 0.5f, 0, &RestartOwnEffect);
    // The owner is what the callback reaches through call->owner to send the message.
    first.owner = &effect;
    timer->AddControl(first);
    timer->AddControl(Control(1, 2, 0.5f, 0));
    timer->AddControl(Control(1, 3, 0.0f, 0));
    timer->Setup(SetupFor(1.0f, TMTimer::Usual));
    effect.AddMessage("again", {timer, TMEffect::Start, true, nullptr});
    gReentered = 0;
    gCalls.clear();
    effect.Update(0.5f);
    // Point 1 at 0.5 sends "again". The restarted timer, at clock 0, runs point 3 with t 0. The
    // outer list then goes on at 0.5 with points 2 and 3, and the restart leaves the clock at 0.
    EXPECT_EQ(gCalls, (std::vector<Call>{{1, 0.5f}, {3, 0.0f}, {2, 0.5f}, {3, 0.5f}}))
        << "the nested evaluation runs its own calls; the outer list runs on undisturbed";
    EXPECT_DOUBLE_EQ(timer->GetClock(), 0.0);
}

class TMEffectTest : public EngineFixture {
protected:
    void SetUp() override
    {
        // The functions are registered before the library is loaded, so the names in the XML find
        // them.
        EngineFixture::SetUp();
        RegisterEffectFunction("TestRecord", &Record);
        RegisterEffectFunction("TestCountMessage", &CountMessage);
        gCalls.clear();
        gMessageCalls = 0;
        // The library holds deliberate faults: an unknown function, a message function named on a
        // control, a control function named in a call command, a message naming no timer, and an
        // unknown command. The "forever" timer has a duration of -1.
        WriteXml(mFolder / "cfg" / "effect.xml", R"(<effects>
  <effect name="fade">
    <timers>
      <timer name="show" type="usual" ftime="1" direction="forward">
        <control id="1" type="point" starttime="0" function="TestRecord" active="true"/>
        <control id="2" type="point" starttime="0" function="NoSuchFunction"/>
        <control id="3" type="point" starttime="0" function="TestCountMessage"/>
        <control id="4" type="range" starttime="0.5" endtime="1" function="TestRecord" active="0"/>
      </timer>
      <timer name="forever" ftime="-1" type="cycle">
        <control id="5" type="point" starttime="500" function="TestRecord"/>
      </timer>
    </timers>
    <messages>
      <message name="onshow" timer_id="show" command="start"/>
      <message name="onshow" timer_id="TestCountMessage" command="call"/>
      <message name="onshow" timer_id="TestRecord" command="call"/>
      <message name="onshow" timer_id="Nope" command="call"/>
      <message name="halt" timer_id="show" command="stop"/>
      <message name="cont" timer_id="show" command="resume"/>
      <message name="hold" timer_id="show" command="pause"/>
      <message name="endless" timer_id="forever" command="start"/>
      <message name="broken" timer_id="missing" command="start"/>
      <message name="garbled" timer_id="show" command="rewind"/>
    </messages>
  </effect>
</effects>)");
        // LoadEffectLibrary is called after moving into the folder that holds cfg/effect.xml.
        fs::current_path(mFolder);
        ASSERT_TRUE(LoadEffectLibrary());
    }
    void TearDown() override
    {
        // Frees the loaded library before the engine fixture tears down.
        FreeEffectLibrary();
        EngineFixture::TearDown();
    }
};

TEST_F(TMEffectTest, OnShowReachesFunctionsByNameInTheirOwnShape)
{
    std::unique_ptr<TMEffect> effect(CreateEffect("fade"));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(CreateEffect("unknown"), nullptr);

    EXPECT_TRUE(effect->SendMessage("onshow"));
    // Sending "onshow" starts "show" and evaluates it at once, so the point at 0 acts with t 0
    // before any Update.
    EXPECT_EQ(gCalls, (std::vector<Call>{{1, 0}})) << "the point at 0 acts in the message's own evaluation";
    EXPECT_EQ(gMessageCalls, 1) << "the call command runs; names of the wrong shape or unknown call nothing";
    // Faults of the content, each a content warning.
    EXPECT_TRUE(ContentWarningHas("effect: unknown function \"NoSuchFunction\""));
    EXPECT_TRUE(ContentWarningHas("effect: \"TestCountMessage\" is a message function"));
    EXPECT_TRUE(ContentWarningHas("effect: \"TestRecord\" is a control function"));
    EXPECT_TRUE(ContentWarningHas("effect: unknown function \"Nope\""));
    EXPECT_TRUE(ContentWarningHas("effect: message \"broken\" names no timer \"missing\""));
    EXPECT_FALSE(effect->HasMessage("broken")) << "a command naming no timer is dropped";
    EXPECT_TRUE(ContentWarningHas("effect: message \"garbled\" has an unknown command \"rewind\"; dropped"));
    EXPECT_FALSE(effect->HasMessage("garbled"));

    gCalls.clear();
    effect->Update(0.75f);
    // The first Update by 0.75 runs the point at 0 again with t 0.75; the range at 0.5 is inactive
    // and never calls.
    EXPECT_EQ(gCalls, (std::vector<Call>{{1, 0.75f}}))
        << "the point at 0 acts again in the first frame; the inactive range never acts";

    EXPECT_FALSE(effect->SendMessage("nothing"));
    effect->SetMessageEnabled("onshow", false);
    EXPECT_FALSE(effect->IsMessageEnabled("onshow"));
    EXPECT_TRUE(effect->SendMessage("onshow")) << "a disabled message is still known";
    EXPECT_EQ(gMessageCalls, 1);
    EXPECT_FALSE(effect->IsMessageEnabled("nothing"));
    // Timer index 0 already exists, so adding it again fails, while index 10 is new.
    EXPECT_FALSE(effect->AddTimer(0));
    EXPECT_TRUE(effect->AddTimer(10));
    ASSERT_NE(effect->GetTimer(10), nullptr);
}

// Records which of the two draw commands ran and in what order.
std::vector<int> gDrawMessageOrder;
int FirstDrawCommand(TMEffect*)
{
    gDrawMessageOrder.push_back(1);
    return 1;
}
int SecondDrawCommand(TMEffect*)
{
    gDrawMessageOrder.push_back(2);
    return 1;
}

// The draw message is passed by on a flag: the flag must follow every command filed under that name, and only those.
TEST_F(TMEffectTest, TheDrawMessageReachesExactlyTheEffectsThatHoldIt)
{
    RegisterEffectFunction("TestFirstDrawCommand", &FirstDrawCommand);
    RegisterEffectFunction("TestSecondDrawCommand", &SecondDrawCommand);
    struct Case {
        const char* what;
        const char* messages; // the effect's "messages" element
        bool holds;
        std::vector<int> order; // the commands the draw message runs
    };
    const Case cases[] = {
        {"no messages", "<messages/>", false, {}},
        {"other names only, one a longer name",
         R"(<messages><message name="onshow" timer_id="TestFirstDrawCommand" command="call"/>
            <message name="render_psx" timer_id="TestFirstDrawCommand" command="call"/>
            <message name="render" timer_id="TestFirstDrawCommand" command="call"/></messages>)",
         false,
         {}},
        {"its only command dropped (no such timer)",
         R"(<messages><message name="render_ps" timer_id="missing" command="start"/></messages>)",
         false,
         {}},
        {"its only command dropped (unknown command)",
         R"(<messages><message name="render_ps" timer_id="TestFirstDrawCommand" command="rewind"/></messages>)",
         false,
         {}},
        {"two commands among others, in library order",
         R"(<messages><message name="render_ps" timer_id="TestSecondDrawCommand" command="call"/>
            <message name="onshow" timer_id="TestFirstDrawCommand" command="call"/>
            <message name="render_ps" timer_id="TestFirstDrawCommand" command="call"/></messages>)",
         true,
         {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case's messages are wrapped in an effect element with no timers.
        const std::string text = std::string("<effect>") + c.messages + "</effect>";
        const XmlText xml(text.c_str());
        TMEffect effect;
        effect.Load(xml.Root());
        gDrawMessageOrder.clear();
        EXPECT_EQ(effect.HasMessage(kEffectRenderMessage), c.holds);
        EXPECT_EQ(effect.SendRenderMessage(), c.holds);
        EXPECT_EQ(gDrawMessageOrder, c.order);
        // SendRenderMessage must give the same answer as sending kEffectRenderMessage by name.
        EXPECT_EQ(effect.SendRenderMessage(), effect.SendMessage(kEffectRenderMessage)) << "the same answer";

        // Filed later, the command runs after those there; disabled, the message is known but runs nothing.
        effect.AddMessage(kEffectRenderMessage, {nullptr, TMEffect::Call, true, &SecondDrawCommand});
        gDrawMessageOrder.clear();
        EXPECT_TRUE(effect.SendRenderMessage());
        std::vector<int> order = c.order;
        order.push_back(2);
        EXPECT_EQ(gDrawMessageOrder, order);
        effect.SetMessageEnabled(kEffectRenderMessage, false);
        gDrawMessageOrder.clear();
        EXPECT_TRUE(effect.SendRenderMessage());
        EXPECT_TRUE(gDrawMessageOrder.empty());
    }
    std::unique_ptr<TMEffect> fade(CreateEffect("fade"));
    ASSERT_NE(fade, nullptr);
    // The "fade" effect from the library files no draw message, so the flag is off.
    EXPECT_FALSE(fade->SendRenderMessage()) << "an effect of the library without it";
}

TEST_F(TMEffectTest, StopReturnsToTheStartAndResumeContinues)
{
    std::unique_ptr<TMEffect> effect(CreateEffect("fade"));
    TMTimer* timer = effect->GetTimer(0);
    // "onshow" starts "show"; pausing keeps the clock, and resuming goes on from it.
    effect->SendMessage("onshow");
    effect->Update(0.5f);
    EXPECT_DOUBLE_EQ(timer->GetClock(), 0.5);
    effect->SendMessage("hold");
    effect->Update(0.25f);
    EXPECT_DOUBLE_EQ(timer->GetClock(), 0.5) << "paused";
    effect->SendMessage("cont");
    effect->Update(0.25f);
    EXPECT_DOUBLE_EQ(timer->GetClock(), 0.75);
    // Stopping also rewinds the clock to 0, and a stopped timer does not advance.
    effect->SendMessage("halt");
    EXPECT_FALSE(timer->IsRunning());
    EXPECT_DOUBLE_EQ(timer->GetClock(), 0.0);
    effect->Update(0.25f);
    EXPECT_DOUBLE_EQ(timer->GetClock(), 0.0);
    // Resuming a stopped timer starts it from 0.
    effect->SendMessage("cont");
    effect->Update(0.25f);
    EXPECT_DOUBLE_EQ(timer->GetClock(), 0.25) << "resumed from the start";

    effect->SetEnabled(false);
    effect->Update(0.25f);
    EXPECT_DOUBLE_EQ(timer->GetClock(), 0.25) << "a disabled effect does not advance";
}

TEST_F(TMEffectTest, ItemsAndTheirPartsStepTheirEffectsWhileTheyRun)
{
    // The item and its part each get their own "fade" effect.
    const XmlText scene(R"(<object name="lamp" effect="fade"><part name="bulb" effect="fade"/></object>)");
    TMItem item;
    item.Load(scene.Root());
    // The item is marked present before any Update, and the expectations rely on it.
    item.mPresent = true;
    ASSERT_EQ(item.GetParts().size(), 1u);
    TMEffect* own = item.GetEffect();
    TMEffect* part = item.GetParts().front()->GetEffect();
    ASSERT_NE(own, nullptr);
    ASSERT_NE(part, nullptr);
    const auto clocks = [&] {
        return std::vector<double>{own->GetTimer(0)->GetClock(), part->GetTimer(0)->GetClock()};
    };
    // Item updates step their effects by the global frame delta, which is set back to 0 at the
    // end.
    gFrameDelta = 0.25f;
    item.Update();
    EXPECT_EQ(clocks(), (std::vector<double>{0.0, 0.0})) << "not started";
    item.SendEffectMessage("onshow");
    item.Update();
    EXPECT_EQ(clocks(), (std::vector<double>{0.25, 0.25}));
    item.SendEffectMessage("hold");
    item.Update();
    EXPECT_EQ(clocks(), (std::vector<double>{0.25, 0.25})) << "paused";
    item.SendEffectMessage("cont");
    item.Update();
    EXPECT_EQ(clocks(), (std::vector<double>{0.5, 0.5})) << "resumed";
    own->SetEnabled(false);
    item.Update();
    // Disabling the item's own effect stops its clock at 0.5, while the part's effect goes on to
    // 0.75.
    EXPECT_EQ(clocks(), (std::vector<double>{0.5, 0.75})) << "only the part's effect is enabled";
    own->SetEnabled(true);
    item.Update();
    EXPECT_EQ(clocks(), (std::vector<double>{0.75, 1.0}));
    gFrameDelta = 0.0f;
}

TEST_F(TMEffectTest, AnEndlessTimerTakesALargeStepWhole)
{
    std::unique_ptr<TMEffect> effect(CreateEffect("fade"));
    TMTimer* timer = effect->GetTimer(1);
    // A duration of -1 marks the endless timer.
    EXPECT_FLOAT_EQ(timer->GetDuration(), -1.0f);
    effect->SendMessage("endless");
    gCalls.clear();
    effect->Update(1000.0f);
    EXPECT_DOUBLE_EQ(timer->GetClock(), 1000.0);
    // The point at 500 is passed once in the 1000-second step and acts once, with t 1000.
    EXPECT_EQ(gCalls, (std::vector<Call>{{5, 1000.0f}}));
}

} // namespace
