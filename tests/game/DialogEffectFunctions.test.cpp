// The dialog and window effect functions: the values they write into a widget host at given progress, the names
// they are found under, and hosts they cannot act on (no widget, no "girl_front" child, a widget larger than
// the screen) left alone.
#include "game/DialogEffectFunctions.h"

#include "engine/EffectFunctionRegistry.h"
#include "engine/EffectTargetList.h"
#include "engine/TMCandyWidget.h"
#include "engine/TMDialog.h"
#include "engine/TMEffect.h"
#include "engine/TMEngine.h"
#include "engine/TMText.h"
#include "engine/TMTimer.h"
#include "shell/MersenneTwister.h"
#include "tests/engine/EngineTestKit.h"
#include "tests/game/DialogEffectNames.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

namespace {

/// A widget with an effect whose slots point at it, as a widget read from the interface description has.
class HostWidget : public TMCandyWidget {
public:
    // Binds each of its effect's slots to the widget's own fields and makes the widget the
    // effect's target, so the functions can find it through the call record's owner.
    HostWidget(int x, int y, int width, int height) : TMCandyWidget(nullptr)
    {
        Resize(x, y, width, height);
        SetEffect(std::make_unique<TMEffect>());
        mEffect->Bind(kEffectParamWidgetOffset, &mOffsetX);
        mEffect->Bind(kEffectParamWidgetScalePoint, &mScalePointX);
        mEffect->Bind(kEffectParamWidget, this);
        mEffect->Bind(kEffectParamWidgetTargets, &mEffectTargets);
        mEffect->SetTarget(this);
    }
};

// Builds the call record a dialog function reads: its owner effect and the progress t. The
// functions return 1 in every case these tests check.
int CallDialogFunction(EffectFunction function, TMEffect* owner, float t)
{
    EffectCallRecord record;
    record.kind = 2;
    record.owner = owner;
    record.t = t;
    return function(&record);
}

// Registers the dialog functions before each lookup, so a test can call it in any order and as
// often as needed. A missing name is reported as a failure and comes back null.
EffectFunction Named(const char* name)
{
    RegisterDialogEffectFunctions();
    const EffectFunction function = FindEffectFunction(name);
    EXPECT_NE(function, nullptr) << name;
    return function;
}

/// Some functions draw from the shared generator; each test leaves it as it found it.
class DialogEffectFunctions : public ::testing::Test {
protected:
    // Restores the copy of the shared generator taken when the fixture was built, so a seeded test
    // cannot change the draws seen by later tests.
    void TearDown() override { Pyxo::gRandom = mPreviousRandom; }

private:
    Pyxo::MersenneTwister mPreviousRandom = Pyxo::gRandom;
};

// The widget sits at (10, 20), yet every expected offset ignores the position and depends only on
// the 400 by 300 size. For example, DlgSlideFromRightAccel at 0.5 gives 400 * (1 - 0.5)^2 = 100,
// DlgShiftToRight at 0.75 gives -200 + 400 * 0.75 = 100, and DlgSlideDownAccel485 starts at -485 /
// 2 truncated to -242.
TEST_F(DialogEffectFunctions, OffsetsOfA400By300Dialog)
{
    const struct {
        const char* name;
        float t;
        int x;
        int y;
    } cases[] = {
        {"DlgSlideFromRightAccel", 0.0f, 400, 0},
        {"DlgSlideFromRightAccel", 0.5f, 100, 0},
        {"DlgSlideFromRightAccel", 1.0f, 0, 0},
        {"DlgSlideFromBottomAccel", 0.5f, 0, 75},
        {"DlgSlideFromLeftAccel", 0.0f, -400, 0},
        {"DlgSlideFromLeftAccel", 0.5f, -300, 0},
        {"DlgSlideFromLeftAccel", 1.0f, 0, 0},
        {"DlgSlideRightAccel", 0.5f, 100, 0},
        {"DlgSlideLeftAccel", 0.5f, -100, 0},
        {"DlgSlideDownAccel", 0.5f, 0, 75},
        {"DlgShiftDown", 0.5f, 0, 30},
        {"DlgShiftDown", 1.0f, 0, 60},
        {"DlgShiftDownAccel", 0.5f, 0, 15},
        {"DlgShiftToRight", 0.0f, -200, 0},
        {"DlgShiftToRight", 0.75f, 100, 0},
        {"DlgSlideUp20", 0.5f, 0, -10},
        {"DlgSlideUp20", 0.33f, 0, -6}, // -6.6 toward zero
        {"DlgSlideDown20", 0.0f, 0, -20},
        {"DlgSlideDown20", 1.0f, 0, 0},
        {"DlgSlideLeftAccel400", 0.0f, 400, 0},
        {"DlgSlideLeftAccel400", 0.5f, 300, 0},
        {"DlgSlideLeftAccel400M", 0.5f, -100, 0},
        {"DlgSlideFromLeftAccel400", 0.5f, 100, 0},
        {"DlgSlideFromLeftAccel400M", 0.0f, -400, 0},
        {"DlgSlideFromLeftAccel400M", 0.5f, -300, 0},
        {"DlgSlideFromLeftAccel400M", 1.0f, 0, 0},
        {"DlgSlideDownAccel485", 0.0f, 0, -242},
        {"DlgSlideDownAccel485", 0.5f, 0, 0},
        {"DlgSlideDownAccel485", 1.0f, 0, 0},
        {"DlgSlideFromBottomAccel485", 0.0f, 0, 0},
        {"DlgSlideFromBottomAccel485", 0.5f, 0, -242},
        {"DlgSlideFromBottomAccel485", 1.0f, 0, -242},
        {"DlgReset", 0.5f, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " at " << c.t);
        HostWidget widget(10, 20, 400, 300);
        // DlgReset is started from offsets of 7 so that its return to 0 can be seen; the other
        // functions start from the widget's own offsets.
        if (std::string(c.name) == "DlgReset") {
            widget.mOffsetX = 7;
            widget.mOffsetY = 7;
        }
        EXPECT_EQ(CallDialogFunction(Named(c.name), widget.GetEffect(), c.t), 1);
        EXPECT_EQ(widget.mOffsetX, c.x);
        EXPECT_EQ(widget.mOffsetY, c.y);
    }
}

TEST_F(DialogEffectFunctions, AlphaScaleAndRotation)
{
    const struct {
        const char* name;
        float t;
        // A pointer to a member picks which float of the widget each case checks, so one table
        // covers alpha, scale and rotation.
        float TMCandyWidget::*field;
        float expected;
    } cases[] = {
        {"DlgFadeIn", 0.3f, &TMCandyWidget::mAlpha, 0.3f},
        {"DlgFadeOut", 0.25f, &TMCandyWidget::mAlpha, 0.75f},
        {"DlgScaleUpRecoil", 0.0f, &TMCandyWidget::mScale, 0.0f},
        {"DlgScaleUpRecoil", 0.85f, &TMCandyWidget::mScale, 1.05f},
        {"DlgScaleUpRecoil", 1.0f, &TMCandyWidget::mScale, 1.0f},
        {"DlgScaleUpEaseOut", 0.0f, &TMCandyWidget::mScale, 1.0f},
        {"DlgScaleUpEaseOut", 0.5f, &TMCandyWidget::mScale, 1.8f},
        {"DlgScaleUpEaseOut", 1.0f, &TMCandyWidget::mScale, 2.0f},
        {"DlgSmallScaleUpAccel", 0.0f, &TMCandyWidget::mScale, 1.1f},
        {"DlgSmallScaleUpAccel", 1.0f, &TMCandyWidget::mScale, 1.0f},
        {"DlgSmallScaleDownAccel", 1.0f, &TMCandyWidget::mScale, 0.9f},
        {"DlgBigScaleDownAccel", 0.0f, &TMCandyWidget::mScale, 4.0f},
        {"DlgBigScaleDownAccel", 1.0f, &TMCandyWidget::mScale, 1.0f},
        {"DlgStampSplash", 0.0f, &TMCandyWidget::mAlpha, 0.0f},
        {"DlgStampSplash", 0.0f, &TMCandyWidget::mScale, 4.0f},
        {"DlgStampSplash", 0.5f, &TMCandyWidget::mAlpha, 0.35f},
        {"DlgStampSplash", 0.5f, &TMCandyWidget::mScale, 1.9f},
        {"DlgStampSplash", 0.6f, &TMCandyWidget::mAlpha, 0.412f},
        {"DlgStampSplash", 0.6f, &TMCandyWidget::mScale, 1.48f},
        {"DlgStampSplash", 1.0f, &TMCandyWidget::mAlpha, 1.0f},
        {"DlgStampSplash", 1.0f, &TMCandyWidget::mScale, 1.0f},
        {"DlgUpgradeBtnBlink", 0.0f, &TMCandyWidget::mAlpha, 1.0f},
        {"DlgUpgradeBtnBlink", 0.1f, &TMCandyWidget::mAlpha, 0.5f},
        {"DlgUpgradeBtnBlink", 0.25f, &TMCandyWidget::mAlpha, 1.0f},
        {"DlgUpgradeBtnBlink", 0.4f, &TMCandyWidget::mAlpha, 0.5f},
        {"DlgUpgradeBtnBlink", 0.6f, &TMCandyWidget::mAlpha, 1.0f},
        {"DlgReset", 0.5f, &TMCandyWidget::mAlpha, 1.0f},
        {"DlgReset", 0.5f, &TMCandyWidget::mScale, 1.0f},
        {"Rotate360", 0.25f, &TMCandyWidget::mRotation, 90.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " at " << c.t);
        HostWidget widget(10, 20, 400, 300);
        // Both fields start at 7, a value no case expects, so a function that leaves a field
        // untouched fails its check. DlgScaleUpRecoil passes 1 (1.05 at 0.85) before settling at
        // 1, and Rotate360 at 0.25 is 360 * 0.25 = 90 degrees.
        widget.mAlpha = 7.0f;
        widget.mScale = 7.0f;
        EXPECT_EQ(CallDialogFunction(Named(c.name), widget.GetEffect(), c.t), 1);
        EXPECT_NEAR(widget.*c.field, c.expected, 1e-6f);
    }
}

TEST_F(DialogEffectFunctions, TypeInShowsTheTextCharacterByCharacter)
{
    TMText text(nullptr, nullptr);
    text.SetText(L"Hello");
    text.Update(); // expands the text
    // A bare effect whose widget slot and target are the text itself. It is deleted after the
    // loop, while the text still exists.
    TMEffect* effect = new TMEffect();
    effect->Bind(kEffectParamWidget, &text);
    effect->SetTarget(&text);
    const struct {
        float t;
        int length;
    } cases[] = {{0.0f, 0}, {0.01f, 1}, {0.2f, 1}, {0.21f, 2}, {0.5f, 3}, {1.0f, 5}};
    // The visible length of "Hello" matches 5 * t rounded up: 0.2 gives exactly 1, 0.21 gives 1.05
    // and so 2, and 0.5 gives 2.5 and so 3. Each call also sets alpha to 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        text.mAlpha = 0.0f;
        EXPECT_EQ(CallDialogFunction(DlgTypeIn, effect, c.t), 1);
        EXPECT_EQ(text.GetVisibleLength(), c.length);
        EXPECT_EQ(text.mAlpha, 1.0f);
    }
    delete effect;

    // Any other widget is left alone.
    HostWidget widget(0, 0, 10, 10);
    // The host here is not a text widget, and DlgTypeIn is expected to leave its alpha at 0.
    widget.mAlpha = 0.0f;
    CallDialogFunction(DlgTypeIn, widget.GetEffect(), 0.5f);
    EXPECT_EQ(widget.mAlpha, 0.0f);
}

// At 0.1 the blink would drop alpha to 0.5, as in the alpha table, but with the pointer over the
// widget it stays at 1.
TEST_F(DialogEffectFunctions, BlinkHoldsStillUnderThePointer)
{
    HostWidget widget(0, 0, 10, 10);
    widget.mIsOver = true;
    CallDialogFunction(DlgUpgradeBtnBlink, widget.GetEffect(), 0.1f);
    EXPECT_EQ(widget.mAlpha, 1.0f);
}

// Show is called at t 0 and hide at t 1. The item names must return the very same functions as the
// dialog names, which the pointer comparisons check.
TEST_F(DialogEffectFunctions, VisibilityAndTheItemNames)
{
    for (const char* show : {"DlgShow", "EffectItemShow"}) {
        SCOPED_TRACE(show);
        HostWidget widget(0, 0, 10, 10);
        CallDialogFunction(Named(show), widget.GetEffect(), 0.0f);
        EXPECT_TRUE(widget.mVisible);
        CallDialogFunction(Named(show == std::string("DlgShow") ? "DlgHide" : "EffectItemHide"), widget.GetEffect(),
                           1.0f);
        EXPECT_FALSE(widget.mVisible);
    }
    EXPECT_EQ(Named("EffectItemShow"), &DlgShow);
    EXPECT_EQ(Named("EffectItemHide"), &DlgHide);
}

// An odd size shows that the centre uses the half size truncated: 401 / 2 = 200 and 301 / 2 = 150.
TEST_F(DialogEffectFunctions, ScalePointAtTheLayoutCentre)
{
    HostWidget widget(10, 20, 401, 301);
    CallDialogFunction(DlgSetCenterScalePoint, widget.GetEffect(), 0.5f);
    EXPECT_EQ(widget.mScalePointX, 10 + 200);
    EXPECT_EQ(widget.mScalePointY, 20 + 150);
}

// The dialog moves by the same 100 that DlgSlideRightAccel gives at 0.5, and the child
// "girl_front" gets the opposite offset, so on screen it stays put. Its alpha is also set to 1.
TEST_F(DialogEffectFunctions, GirlStaysInPlaceWhileTheDialogSlides)
{
    for (const EffectFunction function : {DlgSlideRightAccelGirl, DlgSlideFromRightAccelGirl}) {
        HostWidget widget(0, 0, 400, 300);
        auto* girl = new TMCandyWidget(&widget);
        widget.AddChild("girl_front", girl);
        girl->mAlpha = 0.0f;
        CallDialogFunction(function, widget.GetEffect(), 0.5f);
        EXPECT_EQ(widget.mOffsetX, 100);
        EXPECT_EQ(girl->mOffsetX, -100);
        EXPECT_EQ(girl->mAlpha, 1.0f);

        // Without the child the dialog is left where it is.
        HostWidget alone(0, 0, 400, 300);
        // A child under another name does not count, and the dialog keeps offset 0.
        alone.AddChild("girl_back", new TMCandyWidget(&alone));
        CallDialogFunction(function, alone.GetEffect(), 0.5f);
        EXPECT_EQ(alone.mOffsetX, 0);
    }
}

// A fixed seed makes the 50 jumps repeatable. Each offset stays within 0..760 by 0..580, which is
// 800 by 600 less the 40 by 20 star, and the scale point lands at the star's centre.
TEST_F(DialogEffectFunctions, SparklingStarJumpsOnScreenAndAnOversizedOneStaysInTheCorner)
{
    Pyxo::SeedRandom(3);
    for (int i = 0; i < 50; ++i) {
        HostWidget star(0, 0, 40, 20);
        CallDialogFunction(SparklingStar, star.GetEffect(), 0.0f);
        EXPECT_GE(star.mOffsetX, 0);
        EXPECT_LE(star.mOffsetX, 760);
        EXPECT_GE(star.mOffsetY, 0);
        EXPECT_LE(star.mOffsetY, 580);
        EXPECT_EQ(star.mScalePointX, star.mOffsetX + 20);
        EXPECT_EQ(star.mScalePointY, star.mOffsetY + 10);
    }
    // A star larger than 800 by 600 gets offset 0 and a scale point at half its own size, 450 by
    // 350.
    HostWidget wide(0, 0, 900, 700);
    CallDialogFunction(SparklingStar, wide.GetEffect(), 0.0f);
    EXPECT_EQ(wide.mOffsetX, 0);
    EXPECT_EQ(wide.mOffsetY, 0);
    EXPECT_EQ(wide.mScalePointX, 450);
    EXPECT_EQ(wide.mScalePointY, 350);
}

/// What an item host's target receives.
class RecordingTarget : public TMIEffect {
public:
    // Each setter appends one string; floats go through std::to_string, which prints six decimals,
    // hence "alpha 1.000000" below.
    void SetAlpha(float a) override { calls.push_back("alpha " + std::to_string(a)); }
    void SetScale(float s) override { calls.push_back("scale " + std::to_string(s)); }
    void SetVisible(bool v) override { calls.push_back(v ? "shown" : "hidden"); }
    void SetScalePointX(int) override { calls.push_back("point"); }
    void SetScalePointY(int) override { calls.push_back("point"); }
    void SetOffsetX(int x) override { calls.push_back("x " + std::to_string(x)); }
    void SetOffsetY(int y) override { calls.push_back("y " + std::to_string(y)); }
    std::vector<std::string> calls;
};

TEST_F(DialogEffectFunctions, AHostThatIsNoWidgetIsOnlyReachedThroughItsTarget)
{
    // An animation player's effect: the number of the widget offset slot holds its end flag, not an offset block.
    bool ended = false;
    // The effect has no widget slot bound, so a function can only reach the host through this
    // target.
    RecordingTarget target;
    TMEffect effect;
    effect.Bind(kEffectParamAnimEnded, &ended);
    effect.SetTarget(&target);
    // Each function is run at 0.5. The end flag must stay false, so no function wrote through that
    // slot. The target may receive only alpha, scale, visibility and zero offsets; any scale point
    // call or nonzero offset fails.
    for (const char* name : kDialogEffectNames) {
        // rfind with position 0 tests for a prefix.
        if (std::string(name).rfind("Widgets", 0) == 0)
            continue; // the engine's overlay, not the host
        SCOPED_TRACE(name);
        target.calls.clear();
        EXPECT_EQ(CallDialogFunction(Named(name), &effect, 0.5f), 1);
        EXPECT_FALSE(ended);
        for (const std::string& call : target.calls)
            EXPECT_TRUE(call.rfind("alpha", 0) == 0 || call.rfind("scale ", 0) == 0 || call == "shown" ||
                        call == "hidden" || call == "x 0" || call == "y 0")
                << call;
    }
    target.calls.clear();
    // DlgReset must send exactly these four calls in this order.
    CallDialogFunction(DlgReset, &effect, 0.0f);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"alpha 1.000000", "scale 1.000000", "x 0", "y 0"}));
}

// Every listed name must be found, and each function must return 1 both with a record that has no
// owner effect and with no record at all.
TEST_F(DialogEffectFunctions, EveryFunctionIsRegisteredAndSurvivesARecordWithoutOwner)
{
    for (const char* name : kDialogEffectNames) {
        SCOPED_TRACE(name);
        const EffectFunction function = Named(name);
        ASSERT_NE(function, nullptr);
        EXPECT_EQ(CallDialogFunction(function, nullptr, 0.5f), 1);
        EXPECT_EQ(function(nullptr), 1);
    }
}

TEST_F(DialogEffectFunctions, WindowFadeOutAndResetOverTheTargetList)
{
    struct Part {
        float alpha = 1.0f;
        bool visible = true;
    } parts[2];
    EffectTargetList list;
    for (Part& part : parts) {
        EffectTarget target;
        target.alpha = &part.alpha;
        target.visible = &part.visible;
        list.Register(target);
    }
    bool hostVisible = false;
    TMEffect effect;
    // Only the target list is bound, so the window functions reach the parts through it and
    // nothing else.
    effect.Bind(kEffectParamTargetList, &list);

    // At 0.75 each part's alpha is 1 - 0.75 = 0.25. Parts are hidden only once t reaches 1.
    CallDialogFunction(WindowFadeOut, &effect, 0.75f);
    for (const Part& part : parts) {
        EXPECT_FLOAT_EQ(part.alpha, 0.25f);
        EXPECT_TRUE(part.visible) << "shown until the end";
    }
    CallDialogFunction(WindowFadeOut, &effect, 1.0f);
    for (const Part& part : parts) {
        EXPECT_FLOAT_EQ(part.alpha, 0.0f);
        EXPECT_FALSE(part.visible);
    }

    // WindowReset brings every part back to alpha 1 and visible. It sets the host's own visibility
    // only once kEffectParamVisible is bound.
    CallDialogFunction(WindowReset, &effect, 0.0f);
    for (const Part& part : parts) {
        EXPECT_FLOAT_EQ(part.alpha, 1.0f);
        EXPECT_TRUE(part.visible);
    }
    EXPECT_FALSE(hostVisible) << "no visibility slot yet";
    effect.Bind(kEffectParamVisible, &hostVisible);
    CallDialogFunction(WindowReset, &effect, 0.0f);
    EXPECT_TRUE(hostVisible);
}

using DialogEffectEngine = EngineTest::EngineFixture;

// The lock overlay exists only after MakeEngine. WidgetsLock shows it and WidgetsUnlock hides it,
// even with no owner effect.
TEST_F(DialogEffectEngine, WidgetsLockAndUnlockAsControlsAndAsCalls)
{
    MakeEngine();
    RegisterDialogEffectFunctions();
    TMDialog* overlay = TMEngine::GetLockOverlay();
    ASSERT_NE(overlay, nullptr);

    EXPECT_EQ(CallDialogFunction(FindEffectFunction("WidgetsLock"), nullptr, 0.0f), 1);
    EXPECT_TRUE(overlay->mVisible);
    EXPECT_EQ(CallDialogFunction(FindEffectFunction("WidgetsUnlock"), nullptr, 1.0f), 1);
    EXPECT_FALSE(overlay->mVisible);

    // The same two functions are reached by messages whose command is "call" and whose timer_id
    // names the function. SendMessage reports whether a message was handled.
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(R"(<effect><messages>
        <message name="lock" timer_id="WidgetsLock" command="call"/>
        <message name="unlock" timer_id="WidgetsUnlock" command="call"/>
    </messages></effect>)"));
    TMEffect effect;
    effect.Load(document.child("effect"));
    ASSERT_TRUE(effect.SendMessage("lock"));
    EXPECT_TRUE(overlay->mVisible);
    ASSERT_TRUE(effect.SendMessage("unlock"));
    EXPECT_FALSE(overlay->mVisible);
}

} // namespace
