// Frames drawn only where something drawn changed: each kind of change an engine widget can make repaints exactly
// its area with the next frame, and a frame in which nothing changed draws nothing. (That a frame drawn so equals a
// full redraw is held by the e2e_play sessions with --check-frames; the board's particles, which no session runs,
// are held here.)
#include "engine/EffectFunctionRegistry.h"
#include "engine/EffectLibrary.h"
#include "engine/TMButton.h"
#include "engine/TMCandyWidget.h"
#include "engine/TMEffect.h"
#include "engine/TMItemPart.h"
#include "engine/TMParticleSystem.h"
#include "engine/TMText.h"
#include "engine/TMTexture.h"
#include "engine/TextureTable.h"
#include "engine/ZOrder.h"
#include "graphics/MemoryImage.h"
#include "shell/WidgetManager.h"
#include "tests/engine/BoardTestKit.h"
#include "tests/engine/ControlTestKit.h"
#include "tests/engine/SceneTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace EngineTest;

class FrameDrawingTest : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        mManager = mEngine->mWidgetManager.get();
        mScreen.Create(800, 600);
        mManager->mImage = &mScreen;

        mRoot = std::make_unique<TMCandyWidget>(nullptr);
        mRoot->Resize(0, 0, 800, 600);
        mRoot->AddTexture(0, Set("blue"));
        auto child = std::make_unique<TMCandyWidget>(mRoot.get());
        child->Resize(10, 10, 100, 100);
        mChildSet = child->AddTexture(0, Set("red"));
        mChildSet->mFrames.push_back(mEngine->GetTextureTable()->Find("green"));
        mChildSet->mFrameCount = 2;
        auto grandchild = std::make_unique<TMCandyWidget>(child.get());
        grandchild->Resize(5, 5, 20, 20);
        mGrandchildSet = grandchild->AddTexture(0, Set("green"));
        auto text = std::make_unique<TMText>(mRoot.get(), mEngine);
        text->Resize(200, 10, 100, 30);
        auto button = std::make_unique<TMButton>(mRoot.get(), 7, nullptr);
        button->Resize(400, 10, 100, 40);
        button->AddTexture(TMButton::kNormal, Set("red"));
        button->AddTexture(TMButton::kOver, Set("green"));
        mChild = child.get();
        mGrandchild = grandchild.get();
        mText = text.get();
        mButton = button.get();
        mChild->AddChild("grandchild", grandchild.release());
        for (TMCandyWidget* widget :
             {mGrandchild, mChild, static_cast<TMCandyWidget*>(mText), static_cast<TMCandyWidget*>(mButton)})
            widget->SetVisible(true);
        mRoot->AddChild("child", child.release());
        mRoot->AddChild("text", text.release());
        mRoot->AddChild("button", button.release());
        mRoot->SetVisible(true);
        mManager->AddWidget(mRoot.get());
    }

    void TearDown() override
    {
        mManager->RemoveWidget(mRoot.get());
        mManager->mImage = nullptr;
        mRoot.reset();
        ControlFixture::TearDown();
    }

    std::unique_ptr<TMTexture> Set(const char* id)
    {
        auto set = std::make_unique<TMTexture>();
        set->SetFrame(mEngine->GetTextureTable()->Find(id));
        return set;
    }

    /// One update and one draw, as the main loop makes them; whether anything was drawn.
    bool Frame()
    {
        mManager->UpdateFrame();
        return !mManager->DrawScreen().IsEmpty();
    }

    /// Frames until one draws nothing; false when the screen never settles.
    bool Settle()
    {
        for (int i = 0; i < 5; ++i) {
            if (!Frame())
                return true;
        }
        return false;
    }

    Pyxo::MemoryImage mScreen;
    Pyxo::WidgetManager* mManager = nullptr;
    std::unique_ptr<TMCandyWidget> mRoot;
    TMCandyWidget* mChild = nullptr;
    TMCandyWidget* mGrandchild = nullptr;
    TMText* mText = nullptr;
    TMButton* mButton = nullptr;
    TMTexture* mChildSet = nullptr;
    TMTexture* mGrandchildSet = nullptr;
};

TEST_F(FrameDrawingTest, AFrameWithoutChangeDrawsNothing)
{
    EXPECT_TRUE(Frame()) << "the widgets just added";
    ASSERT_TRUE(Settle());
    // A pixel the widgets would cover stays as it is over many frames.
    mScreen.GetBits()[0] = 0x12345678;
    mScreen.BitsChanged();
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(Frame()) << "frame " << i;
    EXPECT_EQ(mScreen.GetBits()[0], 0x12345678u);
}

TEST_F(FrameDrawingTest, EachKindOfChangeRepaintsItsAreaInTheNextFrameOnce)
{
    using Pyxo::Rect;
    const Rect child(10, 10, 100, 100);
    const Rect grandchild(15, 15, 20, 20);
    const Rect text(200, 10, 100, 30);
    const Rect button(400, 10, 100, 40);
    const struct {
        const char* kind;
        std::function<void()> change;
        std::vector<Rect> areas; // the old and new areas of what changed, apart
    } cases[] = {
        {"hide", [this] { mChild->SetVisible(false); }, {child}},
        {"show (after a hide)",
         [this] {
             mChild->SetVisible(false);
             Settle();
             mChild->SetVisible(true);
         },
         {child}},
        {"frame advance", [this] { mChildSet->mCurrentFrame = 1; }, {child}},
        {"effect alpha", [this] { mChild->SetAlpha(0.5f); }, {child}},
        {"text", [this] { mText->SetText(L"Other words"); }, {text}},
        {"hover", [this] { mManager->MouseMove(410, 20); }, {button}},
        {"press", [this] { mButton->mIsDown = true; }, {button}},
        {"a child's change", [this] { mGrandchildSet->mSourceRect = Pyxo::Rect(0, 0, 2, 2); }, {grandchild}},
        {"a texture shown", [this] { mGrandchildSet->mShown = false; }, {grandchild}},
        {"taken out", [this] { mRoot->RemoveWidget(mText); }, {text}},
        // A change the description cannot tell: the widget marks itself, and only its own picture is forgotten.
        {"a mark", [this] { mChild->MarkDirty(); }, {child}},
        {"a child's mark", [this] { mGrandchild->MarkDirty(); }, {grandchild}},
        // These two leave the child elsewhere.
        {"effect offset (inside its clip)", [this] { mChild->SetOffsetX(12); }, {child}},
        // The new place, less what the old one holds.
        {"move",
         [this] { mChild->Move(30, 40); },
         {Rect(10, 10, 100, 100), Rect(30, 110, 100, 30), Rect(110, 40, 20, 70)}},
        {"MarkAllDirty", [this] { mManager->MarkAllDirty(); }, {Rect(0, 0, 800, 600)}},
    };
    constexpr uint32_t kUntouched = 0x12345678;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(Settle());
        uint32_t* bits = mScreen.GetBits();
        std::fill(bits, bits + 800 * 600, kUntouched);
        mScreen.BitsChanged();
        c.change();
        EXPECT_TRUE(Frame()) << "the frame after the change is drawn";
        bits = mScreen.GetBits();
        EXPECT_EQ(mManager->LastDamage().Rects(), c.areas);
        bool outsideTouched = false;
        for (int y = 0; y < 600; ++y) {
            for (int x = 0; x < 800; ++x) {
                const bool inside = std::any_of(c.areas.begin(), c.areas.end(), [&](const Rect& area) {
                    return x >= area.mX && x < area.mX + area.mWidth && y >= area.mY && y < area.mY + area.mHeight;
                });
                const bool touched = bits[y * 800 + x] != kUntouched;
                outsideTouched = outsideTouched || (!inside && touched);
            }
        }
        EXPECT_FALSE(outsideTouched) << "only the area is drawn";
        EXPECT_FALSE(Frame()) << "the frame after that is not";
        if (std::string(c.kind) == "taken out")
            mRoot->AddWidget(mText);
    }
}

TEST_F(FrameDrawingTest, AnAnimationRepaintsTheFramesInWhichItsPictureAdvances)
{
    ASSERT_TRUE(Settle());
    // Played once through its two pictures at 100 per second of game time: one step each update.
    mChildSet->mFps = 100;
    mChildSet->mOneShot = 1;
    EXPECT_TRUE(Frame()) << "the second picture";
    EXPECT_FALSE(Frame()) << "a one-shot animation stays on its last picture";
}

TEST_F(FrameDrawingTest, TheFullSwitchDrawsEveryFrame)
{
    ASSERT_TRUE(Settle());
    mManager->mFrameDrawing = Pyxo::WidgetManager::FrameDrawing::Full;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Frame()) << "frame " << i;
}

/// The effect's render message: draws the particles of its first system, where they are, past the part's picture.
int DrawBoardTestParticles(TMEffect* effect)
{
    Pyxo::Graphics* g = effect->Get(kEffectParamGraphics);
    if (TMParticleSystem* system = effect->Get(kEffectParamParticles[0]); g && system)
        system->Draw(g);
    return 1;
}

/// The game board on the screen, showing one item whose part has no picture but an effect that draws particles
/// (red squares of 16 pixels, standing at the middle of the board); the particles run only as the test steps them.
class BoardParticleFrames : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        RegisterEffectFunction("DrawBoardTestParticles", &DrawBoardTestParticles);
        WriteXml(mFolder / "cfg" / "effect.xml", R"(<effects><effect name="puffs"><messages>
            <message name="render_ps" timer_id="DrawBoardTestParticles" command="call"/>
            </messages></effect></effects>)");
        ASSERT_TRUE(LoadEffectLibrary());
        ClearLevelObjects();
        ClearItemHooks();
        RegisterItemFactory("item", [] { return new TMItem(); });
        mManager = mEngine->mWidgetManager.get();
        mScreen.Create(800, 600);
        mManager->mImage = &mScreen;
        mBoard = std::make_unique<RecordingBoard>(mEngine);
        mBoard->SetVisible(true);
        mManager->AddWidget(mBoard.get());
        PlayLevelObjects(R"(<scene><objects><object class="item" name="pot"><part name="pot" effect="puffs"/>
                            </object></objects></scene>)",
                         R"(<level><objects><object name="pot"/></objects></level>)");
        RegisterLevelObjectsForDrawing(*gZOrder);
        mPot = TMItem::FindByName("pot");
        ASSERT_NE(mPot, nullptr);
        TMItemPart* pot = mPot->FindPart("pot");
        ASSERT_NE(pot, nullptr);
        TMEffect* effect = pot->GetEffect();
        ASSERT_NE(effect, nullptr);
        ParticleDescription puff;
        puff.texture = "red";
        puff.rate = 50.0f;
        puff.life = 0.3f;
        puff.startScale = 1.0f;
        puff.endScale = 1.0f;
        puff.x = 400.0f;
        puff.y = 300.0f;
        mParticles = new TMParticleSystem(puff, effect); // the engine's table owns it
        effect->Bind(kEffectParamParticles[0], mParticles);
    }

    void TearDown() override
    {
        mManager->RemoveWidget(mBoard.get());
        mManager->mImage = nullptr;
        mBoard.reset();
        ClearLevelObjects();
        ClearItemHooks();
        FreeEffectLibrary();
        ControlFixture::TearDown();
    }

    /// One update and one draw, the particles stepped 10 ms between them.
    void Frame()
    {
        mManager->UpdateFrame();
        mParticles->Update(0.01f);
        mManager->DrawScreen();
    }

    [[nodiscard]] std::vector<uint32_t> Pixels()
    {
        return std::vector<uint32_t>(mScreen.GetBits(), mScreen.GetBits() + 800 * 600);
    }

    Pyxo::MemoryImage mScreen;
    Pyxo::WidgetManager* mManager = nullptr;
    std::unique_ptr<RecordingBoard> mBoard;
    TMItem* mPot = nullptr;
    TMParticleSystem* mParticles = nullptr; // owned by the engine's table
};

// While its particles run a part cannot tell its picture and the whole board is drawn; the frame after (the part
// tells again, or is gone) must still clear the particles it drew last, wherever they stood.
TEST_F(BoardParticleFrames, TheFrameAfterAPartCouldNotTellItsPictureEqualsAFullRedraw)
{
    const struct {
        const char* kind;
        std::function<void()> change;
    } cases[] = {
        {"the particles run out",
         [this] {
             mParticles->StopEmission();
             for (int i = 0; i < 100 && !mParticles->GetParticles().empty(); ++i)
                 mParticles->Update(0.01f);
         }},
        {"the part hidden", [this] { mPot->SetVisible(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        mPot->SetVisible(true);
        mParticles->SetEmitting(true);
        for (int i = 0; i < 10; ++i)
            Frame();
        ASSERT_EQ(PixelLetter(mScreen.GetBits()[300 * 800 + 400]), 'R') << "the particles are drawn";
        c.change();
        Frame();
        const std::vector<uint32_t> built = Pixels();
        ASSERT_TRUE(mManager->RedrawScreenInFull());
        const std::vector<uint32_t> full = Pixels();
        EXPECT_NE(PixelLetter(full[300 * 800 + 400]), 'R') << "a full redraw leaves nothing where they stood";
        size_t differing = 0;
        for (size_t i = 0; i < full.size(); ++i)
            differing += built[i] != full[i] ? 1 : 0;
        EXPECT_EQ(differing, 0u) << "pixels of the frame that a full redraw draws otherwise";
    }
}

} // namespace
