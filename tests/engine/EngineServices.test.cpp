// A control built and run on the engine's tables without an application object: this file includes neither the
// engine nor the framework's application, and the tables come from a set the test makes.

#include "engine/EngineServices.h"

#include "engine/TMText.h"
#include "engine/TextVars.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

/// Text variables only; every other table is absent.
class TextVarsOnly : public EngineServices {
public:
    CursorTable* GetCursorTable() const override { return nullptr; }
    ParticleSystemTable* GetParticleSystems() const override { return nullptr; }
    TMSoundManager* GetSoundRegistry() const override { return nullptr; }
    TMMusicPlayer* GetMusicPlayer() const override { return nullptr; }
    TextureTable* GetTextureTable() const override { return nullptr; }
    TMFont* GetFontTable() const override { return nullptr; }
    TMLocTable* GetLocTable() const override { return nullptr; }
    TextVars* GetTextVars() const override { return mVariables.get(); }
    int GetUpdateInterval() const override { return 10; }

    std::unique_ptr<TextVars> mVariables = std::make_unique<TextVars>();
};

TEST(EngineServices, ATextShowsVariablesOfTheCurrentSetWithoutAnApplication)
{
    TMText text(nullptr, nullptr);
    text.SetVisible(true);
    text.SetText(L"Day %day%");
    {
        TextVarsOnly services;
        ASSERT_EQ(EngineServices::Get(), &services);
        services.mVariables->Set("day", L"7");
        text.Update();
        EXPECT_EQ(text.GetExpandedText(), L"Day 7");
        services.mVariables->Set("day", L"8");
        text.Update();
        EXPECT_EQ(text.GetExpandedText(), L"Day 8");
        EXPECT_EQ(EngineServices::GetLocText("title"), L"") << "an absent table reads as empty";
        EXPECT_EQ(EngineServices::GetFont("any"), nullptr);
    }
    // Gone with its set: the text reads the variable as empty, as it does before any engine exists.
    EXPECT_EQ(EngineServices::Get(), nullptr);
    text.Update();
    EXPECT_EQ(text.GetExpandedText(), L"Day ");
}

} // namespace
