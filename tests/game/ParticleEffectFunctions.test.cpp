// The game's particle effect functions: the star bursts made once per effect and restarted, the worker's smoke
// turned by orientation and mirror, and the draw and stop calls that need the graphics of a draw.
#include "game/ParticleEffectFunctions.h"

#include "engine/EffectFunctionRegistry.h"
#include "engine/ParticleSystemTable.h"
#include "engine/TMEffect.h"
#include "engine/TMParticleSystem.h"
#include "engine/TMTimer.h"
#include "graphics/Graphics.h"
#include "tests/engine/EngineTestKit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace EngineTest;

using ParticleEffectFunctionsTest = EngineFixture;

// Returns whatever the effect holds in that slot; the tests treat a null result as "the function
// never filled the slot", so they assert non-null before using it.
TMParticleSystem* Slot(TMEffect& effect, EffectSlot<TMParticleSystem> slot)
{
    return effect.Get(slot);
}

// Wraps the effect and the time t in a call record and returns the function's own result. Only the
// effect and t change between calls here; the other record fields are the same for every call in
// these tests.
int CallParticleFunction(EffectFunction function, TMEffect& effect, float t)
{
    EffectCallRecord record{2, 0, &effect, 0, t};
    return function(&record);
}

TEST_F(ParticleEffectFunctionsTest, TheStarSystemsAreMadeOnceAndRestarted)
{
    MakeEngine();
    TMEffect effect;
    // At t 0 the function makes both star systems on an empty effect and starts them, returning 1.
    EXPECT_EQ(CallParticleFunction(&FuncOnGoalExpertPSEffect, effect, 0.0f), 1);
    TMParticleSystem* small = Slot(effect, kEffectParamParticles[0]);
    TMParticleSystem* big = Slot(effect, kEffectParamParticles[1]);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(small->GetDescription().texture, "fx_goal_star_small");
    EXPECT_EQ(big->GetDescription().texture, "fx_goal_star_big");
    EXPECT_FLOAT_EQ(big->GetDescription().life, 0.8f);
    EXPECT_EQ(small->GetMaxParticles(), 30);
    EXPECT_TRUE(small->IsEmitting());
    EXPECT_TRUE(big->IsEmitting());

    // A middle time leaves the running bursts alone. Only t 1 stops them, and it stops both the
    // small and the big system.
    CallParticleFunction(&FuncOnGoalExpertPSEffect, effect, 0.5f);
    EXPECT_TRUE(small->IsEmitting()) << "only t 0 and t 1 act";
    CallParticleFunction(&FuncOnGoalExpertPSEffect, effect, 1.0f);
    EXPECT_FALSE(small->IsEmitting());
    EXPECT_FALSE(big->IsEmitting());

    // A second start at t 0 must find the same two pointers in the slots. The particle system
    // table counting 2 for this effect shows that no extra systems were registered on the restart.
    CallParticleFunction(&FuncOnGoalExpertPSEffect, effect, 0.0f);
    EXPECT_EQ(Slot(effect, kEffectParamParticles[0]), small) << "a second goal message reuses the systems";
    EXPECT_EQ(Slot(effect, kEffectParamParticles[1]), big);
    EXPECT_TRUE(small->IsEmitting());
    EXPECT_EQ(mApp->GetParticleSystems()->Count(&effect), 2u);
}

TEST_F(ParticleEffectFunctionsTest, SmokeFollowsTheOrientationAndMirror)
{
    MakeEngine();
    struct Case {
        const char* orientation;
        bool mirror;
        float x, y, angle;
    };
    // Each case anchors at (100, 200). Unmirrored "tr" expects x 125 and mirrored expects 75, so
    // the offset of 25 is reflected about the anchor. "br" gives 124 and 76, each with y 202. "bl"
    // expects the anchor itself with angle 0.
    const Case kCases[] = {
        {"tr", false, 125, 195, 228}, {"br", false, 124, 202, -60}, {"tr", true, 75, 195, 139},
        {"br", true, 76, 202, 20},    {"bl", false, 100, 200, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.orientation) + (c.mirror ? " mirrored" : ""));
        TMEffect effect;
        int32_t x = 100;
        int32_t y = 200;
        std::string orientation = c.orientation;
        bool mirror = c.mirror;
        // The bindings point at these locals, so changing x later changes what the function would
        // read.
        effect.Bind(kEffectParamAnchorX, &x);
        effect.Bind(kEffectParamAnchorY, &y);
        effect.Bind(kEffectParamOrientation, &orientation);
        effect.Bind(kEffectParamMirror, &mirror);
        EXPECT_EQ(CallParticleFunction(&FuncOnWorkerWorkingPSEffect, effect, 0.3f), 1);
        TMParticleSystem* smoke = Slot(effect, kEffectParamParticles[0]);
        ASSERT_NE(smoke, nullptr);
        EXPECT_TRUE(smoke->IsEmitting());
        const ParticleDescription& d = smoke->GetDescription();
        EXPECT_EQ(d.texture, "fx_work_smoke");
        EXPECT_FLOAT_EQ(d.x, c.x);
        EXPECT_FLOAT_EQ(d.y, c.y);
        EXPECT_FLOAT_EQ(d.angle, c.angle);
        EXPECT_EQ(d.keyCount, 4);

        smoke->StopEmission();
        // Moving the anchor to 0 and restarting must leave the expected x unchanged. This shows
        // the placement is fixed when the system is first made, not worked out again on a later
        // call.
        x = 0;
        CallParticleFunction(&FuncOnWorkerWorkingPSEffect, effect, 0.0f);
        EXPECT_EQ(Slot(effect, kEffectParamParticles[0]), smoke) << "the system is kept, its place too";
        EXPECT_FLOAT_EQ(smoke->GetDescription().x, c.x);
        EXPECT_TRUE(smoke->IsEmitting());
    }
}

TEST_F(ParticleEffectFunctionsTest, DrawAndStopNeedTheGraphicsOfADraw)
{
    MakeEngine();
    // Registration is what lets the name lookups below find both the message functions and the
    // effect functions.
    RegisterParticleEffectFunctions();
    EXPECT_EQ(FindEffectMessageFunction("RenderPSFunc"), &RenderPSFunc);
    EXPECT_EQ(FindEffectMessageFunction("StopPSFunc"), &StopPSFunc);
    EXPECT_EQ(FindEffectFunction("FuncOnGoalExpertPSEffect"), &FuncOnGoalExpertPSEffect);
    EXPECT_EQ(FindEffectFunction("FuncOnWorkerWorkingPSEffect"), &FuncOnWorkerWorkingPSEffect);

    TMEffect effect;
    CallParticleFunction(&FuncOnGoalExpertPSEffect, effect, 0.0f);
    TMParticleSystem* big = Slot(effect, kEffectParamParticles[1]);
    // Clearing slot 0 leaves only the big system, which is why the draw below is expected to
    // report 1.
    effect.Bind(kEffectParamParticles[0], nullptr);
    // With no graphics bound, both calls return 0 and leave the big burst running.
    EXPECT_EQ(RenderPSFunc(&effect), 0);
    EXPECT_EQ(StopPSFunc(&effect), 0);
    EXPECT_TRUE(big->IsEmitting()) << "nothing stops without the graphics";

    // Once graphics are bound, drawing reaches the one remaining system, and the stop call halts
    // it.
    Pyxo::Graphics g;
    effect.Bind(kEffectParamGraphics, &g);
    EXPECT_EQ(RenderPSFunc(&effect), 1) << "only the system in 259 is drawn";
    EXPECT_EQ(StopPSFunc(&effect), 1);
    EXPECT_FALSE(big->IsEmitting());
}

} // namespace
