// Updates skipped while a screen stands still: a timer, an effect and a widget told how many coming updates are quiet
// and then skipped over that many end exactly where as many single updates end, and the first update past them is
// the one that does something.
#include "engine/TMButton.h"
#include "engine/TMCandyWidget.h"
#include "engine/TMEffect.h"
#include "engine/TMText.h"
#include "engine/TMTexture.h"
#include "engine/TMTimer.h"
#include "shell/ButtonListener.h"
#include "shell/WidgetManager.h"
#include "tests/engine/EngineTestKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace EngineTest;

constexpr double kDt = 0.01; // one update of 10 ms
constexpr uint32_t kLimit = 5000;

int gQuietCalls = 0;
int CountCall(EffectCallRecord*)
{
    ++gQuietCalls;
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

TimerControlRecord QuietControl(uint32_t kind, float start, float end)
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
        {"usual, a point ahead", 1.0f, TMTimer::Usual, TMTimer::Forward, {QuietControl(kPoint, 0.5f, 0.0f)}, 3},
        {"usual, to its end", 0.4f, TMTimer::Usual, TMTimer::Forward, {}, 0},
        {"backward, a range ahead", 1.0f, TMTimer::Usual, TMTimer::Backward, {QuietControl(kRange, 0.2f, 0.3f)}, 5},
        {"cycle, to its wrap", 0.3f, TMTimer::Cycle, TMTimer::Forward, {}, 40},
        {"ping-pong, to its turn", 0.25f, TMTimer::PingPong, TMTimer::Forward, {}, 30},
        {"ping-pong past a range, coming back",
         1.0f,
         TMTimer::PingPong,
         TMTimer::Forward,
         {QuietControl(kRange, 0.0f, 0.1f)},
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
        gQuietCalls = 0;
        for (uint32_t i = 0; i < quiet; ++i)
            stepped.Update(kDt);
        EXPECT_EQ(gQuietCalls, 0) << "a quiet update called a control";
        EXPECT_EQ(skipped.GetClock(), stepped.GetClock());
        EXPECT_EQ(skipped.IsFinished(), stepped.IsFinished());
        EXPECT_EQ(skipped.IsPingForward(), stepped.IsPingForward());

        // The next update is the one that does something: a call, the end, a wrap or a turn.
        const double clock = stepped.GetClock();
        const bool ping = stepped.IsPingForward();
        stepped.Update(kDt);
        const bool wrapped = c.direction == TMTimer::Forward ? stepped.GetClock() < clock : stepped.GetClock() > clock;
        EXPECT_TRUE(gQuietCalls > 0 || stepped.IsFinished() || stepped.IsPingForward() != ping || wrapped)
            << "the first update past the quiet ones did nothing";
    }
}

TEST(QuietUpdates, ATimerThatNeverReachesAnythingIsQuietForAnyNumber)
{
    TMEffect owner;
    TMTimer endless(&owner);
    SetUpTimer(endless, {"endless", -1.0f, TMTimer::Usual, TMTimer::Forward, {QuietControl(1, 500.0f, 0.0f)}, 0});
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
    /// Its Update is the base class's.
    [[nodiscard]] const std::type_info& QuietClass() const override { return typeid(EffectWidget); }
    TMTimer& GiveCyclingEffect(float duration)
    {
        SetEffect(std::make_unique<TMEffect>());
        mEffect->AddTimer(0);
        TMTimer& timer = *mEffect->GetTimer(0);
        SetUpTimer(timer, {"cycle", duration, TMTimer::Cycle, TMTimer::Forward, {}, 0});
        return timer;
    }
    /// As a widget's own effect is: bound to the widget, so that what it does wakes a parked subtree.
    TMTimer& GiveStillBoundEffect(float duration)
    {
        TMTimer& timer = GiveCyclingEffect(duration);
        mEffect->Bind(kEffectParamWidget, this);
        timer.SetRunning(false);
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

/// Hidden, and due on every update (QuietClass does not name it): its Update hands a tally to something outside it,
/// which made up later, all at once, would arrive late. Whether it vouches that its updates keep to themselves is the
/// test's to say.
class TallyingWidget : public TMCandyWidget {
public:
    TallyingWidget(int& tally, bool vouches) : TMCandyWidget(nullptr), mTally(tally), mVouches(vouches) {}
    void Update() override
    {
        TMCandyWidget::Update();
        ++mTally;
    }
    [[nodiscard]] const std::type_info& KeepsToItselfClass() const override
    {
        return mVouches ? typeid(TallyingWidget) : TMCandyWidget::KeepsToItselfClass();
    }

private:
    int& mTally;
    bool mVouches;
};

class HeldTicks : public Pyxo::ButtonListener {
public:
    void ButtonHeldTick(intptr_t /*id*/) override { ++mTicks; }
    int mTicks = 0;
};

TEST_F(QuietWidgets, AHiddenWidgetDueOnItsNextUpdateIsMadeUpLaterOnlyWhereItsClassVouchesForIt)
{
    enum class Subject { Tallying, VouchedTallying, LetGoButton, HeldButton };
    struct Case {
        const char* name;
        Subject subject;
        bool madeUpLater;
    };
    const Case cases[] = {
        {"its class does not vouch: the inherited answer is not its own", Subject::Tallying, false},
        {"its class vouches", Subject::VouchedTallying, true},
        {"a button held under the pointer tells its listener on every update", Subject::HeldButton, false},
        {"a button let go", Subject::LetGoButton, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pyxo::WidgetManager manager(nullptr);
        int tally = 0;
        HeldTicks listener;
        std::unique_ptr<TMCandyWidget> widget;
        if (c.subject == Subject::HeldButton || c.subject == Subject::LetGoButton) {
            auto button = std::make_unique<TMButton>(nullptr, 1, &listener);
            button->mIsDown = c.subject == Subject::HeldButton;
            button->mIsOver = c.subject == Subject::HeldButton;
            widget = std::move(button);
        } else {
            widget = std::make_unique<TallyingWidget>(tally, c.subject == Subject::VouchedTallying);
        }
        widget->Resize(0, 0, 40, 30);
        ASSERT_FALSE(widget->mVisible);
        manager.AddWidget(widget.get());
        manager.UpdateFrame();
        const int tallied = tally;
        const int ticked = listener.mTicks;

        if (!c.madeUpLater) {
            EXPECT_EQ(manager.QuietUpdateFrames(), 0u) << "the still screen would sleep through its next update";
        } else {
            EXPECT_GT(manager.QuietUpdateFrames(), 0u);
            manager.SkipUpdateFrames(5);
            EXPECT_EQ(widget->mUpdateCnt, 6) << "its skipped updates run when made up";
            EXPECT_EQ(tally - tallied, c.subject == Subject::VouchedTallying ? 5 : 0);
            EXPECT_EQ(listener.mTicks, ticked);
        }
        manager.RemoveWidget(widget.get());
    }
}

/// Two managers holding the same hidden dialog (a text and a widget with a still effect), one leaving quiet hidden
/// subtrees out of its walk, the other walking every node: a touch given to both must leave both the same.
class ParkedSubtrees : public QuietWidgets {
protected:
    struct Screen {
        Pyxo::WidgetManager manager{nullptr};
        TMCandyWidget* dialog = nullptr;
        TMCandyWidget* page = nullptr; // hidden, inside the dialog, with a line of its own
        TMText* line = nullptr;
        TMText* text = nullptr;
        EffectWidget* animated = nullptr;
        TMTimer* timer = nullptr;
    };

    void SetUp() override
    {
        QuietWidgets::SetUp();
        mWalked.manager.mParkQuietSubtrees = false;
        for (Screen* screen : {&mParked, &mWalked}) {
            auto dialog = std::make_unique<TMCandyWidget>(nullptr);
            dialog->Resize(0, 0, 200, 100);
            auto text = std::make_unique<TMText>(dialog.get(), nullptr);
            text->Resize(10, 10, 100, 20);
            text->SetText(L"ready");
            auto animated = std::make_unique<EffectWidget>(dialog.get());
            animated->Resize(20, 40, 40, 30);
            screen->timer = &animated->GiveStillBoundEffect(0.37f);
            screen->text = text.get();
            screen->animated = animated.get();
            auto page = std::make_unique<TMCandyWidget>(dialog.get());
            page->Resize(0, 60, 200, 40);
            auto line = std::make_unique<TMText>(page.get(), nullptr);
            line->Resize(5, 5, 100, 20);
            line->SetText(L"line");
            line->SetVisible(true);
            screen->line = line.get();
            screen->page = page.get();
            page->AddChild("line", line.release());
            screen->dialog = dialog.get();
            dialog->AddChild("page", page.release());
            dialog->AddChild("text", text.release());
            dialog->AddChild("animated", animated.release());
            screen->manager.AddWidget(dialog.release());
        }
    }

    void TearDown() override
    {
        for (Screen* screen : {&mParked, &mWalked})
            screen->manager.RemoveAllWidgets(true, true);
        QuietWidgets::TearDown();
    }

    void Update(int count)
    {
        for (int i = 0; i < count; ++i) {
            mParked.manager.UpdateFrame();
            mWalked.manager.UpdateFrame();
        }
    }

    /// Every count made up (the parked screen is woken first: what a look at its state does).
    void ExpectSame()
    {
        mParked.manager.WakeAllParked();
        std::function<void(Pyxo::WidgetContainer&, Pyxo::WidgetContainer&)> same = [&](Pyxo::WidgetContainer& a,
                                                                                       Pyxo::WidgetContainer& b) {
            EXPECT_EQ(a.mUpdateCnt, b.mUpdateCnt) << typeid(a).name();
            EXPECT_EQ(a.mLastWMUpdateCount, b.mLastWMUpdateCount) << typeid(a).name();
            ASSERT_EQ(a.mWidgets.size(), b.mWidgets.size());
            for (auto ia = a.mWidgets.begin(), ib = b.mWidgets.begin(); ia != a.mWidgets.end(); ++ia, ++ib)
                same(**ia, **ib);
        };
        same(*mParked.dialog, *mWalked.dialog);
        EXPECT_EQ(mParked.timer->GetClock(), mWalked.timer->GetClock());
        EXPECT_EQ(mParked.text->GetExpandedText(), mWalked.text->GetExpandedText());
        EXPECT_EQ(mParked.line->GetExpandedText(), mWalked.line->GetExpandedText());
        EXPECT_EQ(mParked.animated->GetScreenBounds(), mWalked.animated->GetScreenBounds());
        EXPECT_EQ(mParked.dialog->mVisible, mWalked.dialog->mVisible);
    }

    Screen mParked;
    Screen mWalked;
};

TEST_F(ParkedSubtrees, ASubtreeShownOrTouchedAfterSkippedUpdatesEndsWhereSingleUpdatesEnd)
{
    struct Touch {
        const char* name;
        std::function<void(Screen&)> apply;
    };
    const Touch touches[] = {
        {"shown", [](Screen& s) { s.dialog->SetVisible(true); }},
        {"its text set", [](Screen& s) { s.text->SetText(L"changed"); }},
        {"its effect's timer started", [](Screen& s) { s.timer->SetRunning(true); }},
        {"a child moved", [](Screen& s) { s.animated->Move(25, 45); }},
        {"a child placed by an effect call", [](Screen& s) { s.animated->SetOffsetX(3); }},
        {"disabled", [](Screen& s) { s.text->SetDisabled(true); }},
        {"taken out", [](Screen& s) { s.manager.RemoveWidget(s.dialog); }},
    };
    for (const Touch& touch : touches) {
        SCOPED_TRACE(touch.name);
        TearDown();
        SetUp();
        Update(3);
        ASSERT_TRUE(mParked.dialog->IsParked()) << "a hidden screen whose updates only count leaves the walk";
        ASSERT_FALSE(mWalked.dialog->IsParked());
        const int counted = mParked.text->mUpdateCnt;
        Update(40);
        EXPECT_EQ(mParked.text->mUpdateCnt, counted) << "its updates are not run while parked";
        touch.apply(mParked);
        touch.apply(mWalked);
        EXPECT_FALSE(mParked.dialog->IsParked()) << "a touch wakes it";
        Update(25);
        ExpectSame();
        if (mParked.dialog->mWidgetManager == nullptr) {
            // Back into the trees, which delete their widgets.
            mParked.manager.AddWidget(mParked.dialog);
            mWalked.manager.AddWidget(mWalked.dialog);
        }
    }
}

TEST_F(ParkedSubtrees, ASubtreeParkedInsideALaterParkedOneIsWokenWithIt)
{
    for (Screen* screen : {&mParked, &mWalked})
        screen->timer->SetRunning(true);
    Update(5);
    ASSERT_TRUE(mParked.page->IsParked()) << "the page's updates only count";
    ASSERT_FALSE(mParked.dialog->IsParked()) << "a stepping timer in the dialog keeps it in the walk";
    for (Screen* screen : {&mParked, &mWalked})
        screen->timer->SetRunning(false);
    Update(Pyxo::WidgetContainer::kParkRetryAfter + 5);
    ASSERT_TRUE(mParked.dialog->IsParked());
    EXPECT_FALSE(mParked.page->IsParked()) << "parking the dialog makes up the page inside it";
    Update(30);
    for (Screen* screen : {&mParked, &mWalked})
        screen->line->SetText(L"changed");
    EXPECT_FALSE(mParked.dialog->IsParked()) << "a change deep inside wakes the top";
    Update(1);
    EXPECT_EQ(mParked.line->GetExpandedText(), L"changed");
    Update(20);
    ExpectSame();
}

TEST_F(ParkedSubtrees, AParkedSubtreeIsMadeUpBeforeTheStillScreenSkipsAndWhenItsLookIsDue)
{
    Update(10);
    ASSERT_TRUE(mParked.dialog->IsParked());
    mParked.manager.SkipUpdateFrames(7);
    mWalked.manager.SkipUpdateFrames(7);
    EXPECT_FALSE(mParked.dialog->IsParked());
    Update(Pyxo::WidgetContainer::kParkedLookEvery + 60);
    EXPECT_TRUE(mParked.dialog->IsParked()) << "parked again after the periodic look";
    ExpectSame();
}

TEST_F(ParkedSubtrees, AScreenThatMovesOrIsShownIsNotParked)
{
    mParked.timer->SetRunning(true);
    mWalked.timer->SetRunning(true);
    Update(60);
    EXPECT_FALSE(mParked.dialog->IsParked()) << "a stepping timer's updates do more than count";
    mParked.timer->SetRunning(false);
    mWalked.timer->SetRunning(false);
    mParked.dialog->SetVisible(true);
    mWalked.dialog->SetVisible(true);
    Update(60);
    EXPECT_FALSE(mParked.dialog->IsParked()) << "only hidden subtrees are parked";
    ExpectSame();
}

} // namespace
