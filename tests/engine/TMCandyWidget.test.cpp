// The engine widget base: placement through the world matrix and the cached screen bounds, activation of the
// texture sets along the visible tree, showing and hiding through the effect, and drawing the normal set.
#include "engine/TMCandyWidget.h"

#include "engine/EffectLibrary.h"
#include "engine/TMEffect.h"
#include "engine/TMTexture.h"
#include "engine/TMTimer.h"
#include "engine/TextureTable.h"
#include "graphics/Graphics.h"
#include "graphics/ImageLib.h"
#include "graphics/MemoryImage.h"
#include "tests/engine/EngineTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace EngineTest;

/// Counts its hooks and what they saw.
class ProbeWidget : public TMCandyWidget {
public:
    using TMCandyWidget::TMCandyWidget;
    // Counts each call, so the effect test can check that a second Show while the effect is
    // showing does not run the hook again.
    void OnShow() override { ++shows; }
    void OnHide() override
    {
        ++hides;
        // Records the flag at the moment the hook runs, so a test can tell whether OnHide came
        // before or after the widget was hidden.
        visibleAtHide = mVisible;
    }
    int shows = 0;
    int hides = 0;
    bool visibleAtHide = false;
};

// Registered below as "TestMakeVisible" and named by the point control of the "in" timer, so the
// effect owner's target becomes visible only when that timer reaches its start time.
int MakeVisible(EffectCallRecord* call)
{
    call->owner->GetTarget()->SetVisible(true);
    return 1;
}

// The counterpart for the "out" timer: its point control hides the effect's target when the timer
// reaches its start time.
int MakeHidden(EffectCallRecord* call)
{
    call->owner->GetTarget()->SetVisible(false);
    return 1;
}

/// Writes a size x size PNG of one colour.

class TMCandyWidgetTest : public EngineFixture {
protected:
    // The two functions are registered before LoadEffectLibrary reads effect.xml, which refers to
    // them by name.
    void SetUp() override
    {
        EngineFixture::SetUp();
        RegisterEffectFunction("TestMakeVisible", &MakeVisible);
        RegisterEffectFunction("TestMakeHidden", &MakeHidden);
        WritePng(mFolder / "images" / "red.png", 8, 0xFFFF0000);
        WritePng(mFolder / "images" / "blue.png", 8, 0xFF0000FF);
        // In "slide", onshow starts the "in" timer and stops "out", and onhide does the reverse;
        // each timer fires its point control at 0.5 s. "showonly" has no onhide message, so Hide
        // cannot go through it.
        WriteXml(mFolder / "cfg" / "effect.xml", R"(<effects>
  <effect name="slide">
    <timers>
      <timer name="in" type="usual" ftime="0.5"><control id="1" type="point" starttime="0.5" function="TestMakeVisible"/></timer>
      <timer name="out" type="usual" ftime="0.5"><control id="1" type="point" starttime="0.5" function="TestMakeHidden"/></timer>
    </timers>
    <messages>
      <message name="onshow" timer_id="in" command="start"/>
      <message name="onshow" timer_id="out" command="stop"/>
      <message name="onhide" timer_id="out" command="start"/>
      <message name="onhide" timer_id="in" command="stop"/>
    </messages>
  </effect>
  <effect name="showonly">
    <timers><timer name="in" type="usual" ftime="1"/></timers>
    <messages><message name="onshow" timer_id="in" command="start"/></messages>
  </effect>
</effects>)");
        mEngine = &MakeEngine();
        // At 0.25 s per update, a point control at 0.5 s fires on the second Update after the
        // timer starts, which the show and hide test relies on.
        mEngine->mUpdateInterval = 250; // a quarter second per update
        ASSERT_TRUE(LoadEffectLibrary());
        pugi::xml_document textures;
        // Maps the ids red and blue to the two PNGs written above; Texture() and the widget tests
        // look sets up by these ids.
        ASSERT_TRUE(textures.load_string(R"(<root>
            <texture id="red" file="images\red.png"/><texture id="blue" file="images\blue.png"/></root>)"));
        mEngine->GetTextureTable()->Load(textures.child("root"));
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp: the effect library goes before the
        // fixture's own state.
        FreeEffectLibrary();
        EngineFixture::TearDown();
    }

    /// A widget read from one element of the interface description.
    template <class W = ProbeWidget>
    std::unique_ptr<W> Load(const char* element, TMCandyWidget* parent = nullptr)
    {
        pugi::xml_document document;
        // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(document.load_string(element));
        auto widget = std::make_unique<W>(parent);
        // LoadCommon receives the parsed element itself, which is the document's first child.
        widget->LoadCommon(document.first_child());
        return widget;
    }

    /// A frame set of one texture, not acquired.
    std::unique_ptr<TMTexture> Texture(const char* id, int size = 8)
    {
        // The frame comes straight from the texture table and nothing acquires it here, so its
        // reference count stays 0 until the widget activates the set.
        auto texture = std::make_unique<TMTexture>();
        texture->SetFrame(mEngine->GetTextureTable()->Find(id));
        texture->SetRect(0, 0, size, size);
        return texture;
    }

    // The reference count of the first frame's record shows whether the widget currently holds the
    // set: 1 while active, 0 while released.
    static uint32_t Count(TMTexture* texture) { return texture->mFrames[0].GetRecord()->referenceCount; }

    EngineApp* mEngine = nullptr;
};

TEST_F(TMCandyWidgetTest, LoadCommonReadsTheSharedAttributes)
{
    auto widget = Load(R"(<w x="1" y="2" width="30" height="40" visible="true" has_alpha="0" mousevisible="0"
                             effect="slide" scalepointx="7"/>)");
    // The rect from the attributes is kept twice: as the current rect and as the layout rect.
    EXPECT_EQ(widget->GetRect(), Pyxo::Rect(1, 2, 30, 40));
    EXPECT_EQ(widget->mLayoutRect, Pyxo::Rect(1, 2, 30, 40));
    EXPECT_TRUE(widget->mVisible);
    EXPECT_FALSE(widget->mHasAlpha);
    EXPECT_FALSE(widget->mMouseVisible);
    EXPECT_EQ(widget->mScalePointX, 7);
    // Only scalepointx is given, so the y part stays at its default of 0.
    EXPECT_EQ(widget->mScalePointY, 0);
    TMEffect* effect = widget->GetEffect();
    ASSERT_NE(effect, nullptr);
    // The effect's parameters are bound to the widget's own fields, the offset to mOffsetX and the
    // scale point to mScalePointX, and the effect's target is the widget itself.
    EXPECT_EQ(effect->Get(kEffectParamWidgetOffset), &widget->mOffsetX);
    EXPECT_EQ(effect->Get(kEffectParamWidgetScalePoint), &widget->mScalePointX);
    EXPECT_EQ(effect->Get(kEffectParamWidget), static_cast<TMCandyWidget*>(widget.get()));
    EXPECT_EQ(effect->GetTarget(), static_cast<TMIEffect*>(widget.get()));

    // An effect name missing from the library leaves the widget with no effect, so
    // SendEffectMessage has nothing to deliver and returns false.
    auto plain = Load(R"(<w effect="no_such_effect"/>)");
    EXPECT_FALSE(plain->mVisible) << "engine widgets start hidden";
    EXPECT_TRUE(plain->mHasAlpha);
    EXPECT_EQ(plain->GetEffect(), nullptr);
    EXPECT_FALSE(plain->SendEffectMessage("onshow"));
}

TEST_F(TMCandyWidgetTest, ScreenBoundsFollowTheWorldMatrixAndTheParent)
{
    struct Case {
        const char* name;
        Pyxo::Rect parent;
        Pyxo::Rect child;
        float scale;
        Pyxo::Point scalePoint;
        Pyxo::Rect expected;
    };
    // First case, scaling by 2 about (400, 300): left 400 + (300 - 400) x 2 = 200, top 300 + (250
    // - 300) x 2 = 200, size 400 by 200. Cut case: the right edge 90 + 20 = 110 and the bottom 80
    // + 40 = 120 are held at 100, leaving 10 by 20. A child wholly outside its parent gets the
    // empty rect.
    const Case kCases[] = {
        {"scaled about its scale point",
         {0, 0, 800, 600},
         {300, 250, 200, 100},
         2.0f,
         {400, 300},
         {200, 200, 400, 200}},
        {"placed in its parent", {100, 100, 200, 200}, {10, 10, 50, 50}, 1.0f, {0, 0}, {110, 110, 50, 50}},
        {"cut by its parent", {0, 0, 100, 100}, {90, 80, 20, 40}, 1.0f, {0, 0}, {90, 80, 10, 20}},
        {"outside its parent", {0, 0, 100, 100}, {200, 200, 10, 10}, 1.0f, {0, 0}, {0, 0, 0, 0}},
        {"half size", {0, 0, 800, 600}, {0, 0, 100, 50}, 0.5f, {0, 0}, {0, 0, 50, 25}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TMCandyWidget parent(nullptr);
        parent.Resize(c.parent.mX, c.parent.mY, c.parent.mWidth, c.parent.mHeight);
        // The child is handed to the parent through AddChild and is not deleted here.
        auto* child = new TMCandyWidget(&parent);
        parent.AddChild("child", child);
        child->Resize(c.child.mX, c.child.mY, c.child.mWidth, c.child.mHeight);
        child->SetScale(c.scale);
        child->SetScalePointX(c.scalePoint.mX);
        child->SetScalePointY(c.scalePoint.mY);
        EXPECT_EQ(child->GetScreenBounds(), c.expected);
    }

    TMCandyWidget corner(nullptr);
    corner.Resize(700, 500, 200, 200);
    // The widget reaches to (900, 700), and the result stops at (800, 600), keeping 100 by 100.
    EXPECT_EQ(corner.GetClippedScreenRect(nullptr), Pyxo::Rect(700, 500, 100, 100));
    const Pyxo::Rect given(-10, -10, 20, 20);
    // With a rect given, that rect is clipped instead of the widget's bounds: (-10, -10, 20, 20)
    // loses the part above and left of the origin and becomes (0, 0, 10, 10).
    EXPECT_EQ(corner.GetClippedScreenRect(&given), Pyxo::Rect(0, 0, 10, 10));

    corner.SetOffsetX(50); // an effect moves the widget: the cache holds until the layout is invalidated
    EXPECT_EQ(corner.GetScreenBounds(), Pyxo::Rect(700, 500, 200, 200));
    corner.InvalidateLayout();
    // After the invalidation the offset is counted: 700 + 50 = 750.
    EXPECT_EQ(corner.GetScreenBounds(), Pyxo::Rect(750, 500, 200, 200));
    corner.Move(10, 20);
    // Move sets the position to (10, 20) and the offset of 50 still applies, giving x = 60.
    EXPECT_EQ(corner.GetScreenBounds(), Pyxo::Rect(60, 20, 200, 200)) << "Move keeps the size and re-lays out";
}

TEST_F(TMCandyWidgetTest, AMovedPlacementIsLaidOutAgainAtTheNextUpdate)
{
    TMCandyWidget parent(nullptr);
    parent.Resize(0, 0, 400, 300);
    auto* child = new TMCandyWidget(&parent);
    parent.AddChild("child", child);
    child->Resize(10, 20, 50, 40);
    TMTexture* set = child->AddTexture(0, Texture("red"));
    const auto update = [&] {
        parent.Update(); // a parent updates before its children
        child->Update();
    };
    const auto placedAt = [](const TMTexture* texture) {
        // The placement is read from the translation column of the set's transform.
        return Pyxo::Point(int(texture->mTransform.m[0][2]), int(texture->mTransform.m[1][2]));
    };
    update();
    EXPECT_EQ(child->GetScreenBounds(), Pyxo::Rect(10, 20, 50, 40));
    EXPECT_EQ(placedAt(set), Pyxo::Point(10, 20));

    child->mOffsetX = 5; // as an effect function moves a child of its host
    update();
    // No InvalidateLayout is called here; the update notices the changed offset on its own and
    // moves the bounds from 10 to 15.
    EXPECT_EQ(child->GetScreenBounds(), Pyxo::Rect(15, 20, 50, 40));
    EXPECT_EQ(placedAt(set), Pyxo::Point(15, 20));

    parent.SetOffsetY(30);
    parent.SetScale(2.0f);
    update();
    // The parent's offset applies before its scale of 2 about (0, 0): x = 15 x 2 = 30, y = (20 +
    // 30) x 2 = 100, and the size doubles to 100 by 80.
    EXPECT_EQ(child->GetScreenBounds(), Pyxo::Rect(30, 100, 100, 80)) << "the parent's move reaches the child";
    EXPECT_EQ(placedAt(set), Pyxo::Point(30, 100));
    EXPECT_FLOAT_EQ(set->mTransform.m[0][0], 2.0f);

    parent.SetScale(1.0f);
    parent.SetOffsetY(0);
    update();
    EXPECT_EQ(child->GetScreenBounds(), Pyxo::Rect(15, 20, 50, 40)) << "and its way back";

    TMTexture* late = child->AddTexture(1, Texture("blue"));
    update();
    EXPECT_EQ(placedAt(late), Pyxo::Point(15, 20)) << "a set added after the layout is placed with the widget";
    // The late set also receives the same clip as the set that was present before.
    EXPECT_EQ(late->mClipRect, set->mClipRect);
}

TEST_F(TMCandyWidgetTest, TexturesAreHeldWhileTheWidgetAndItsAncestorsAreVisible)
{
    TMCandyWidget parent(nullptr);
    auto* child = new TMCandyWidget(&parent);
    parent.AddChild("child", child);
    TMTexture* parentSet = parent.AddTexture(0, Texture("red"));
    TMTexture* childSet = child->AddTexture(0, Texture("blue"));

    // The child's own flag turns on, but its sets are not acquired while an ancestor is hidden.
    child->Show();
    EXPECT_TRUE(child->mVisible);
    EXPECT_EQ(Count(childSet), 0u) << "a hidden parent keeps the child inactive";
    parent.Show();
    EXPECT_EQ(Count(parentSet), 1u);
    EXPECT_EQ(Count(childSet), 1u) << "showing the parent activates its visible child";
    child->Hide();
    EXPECT_EQ(Count(childSet), 0u);
    EXPECT_EQ(Count(parentSet), 1u);
    child->Show();
    EXPECT_EQ(Count(childSet), 1u);
    parent.Hide();
    EXPECT_EQ(Count(parentSet), 0u);
    EXPECT_EQ(Count(childSet), 0u) << "hiding the parent releases the subtree";
    EXPECT_TRUE(child->mVisible) << "the child keeps its own flag";
    // The parent is already hidden, so this changes nothing, and the child's count stays at 0.
    parent.SetVisible(false);
    EXPECT_EQ(Count(childSet), 0u) << "no second release";
}

TEST_F(TMCandyWidgetTest, ShowAndHideGoThroughTheEffectWhenItHasTheMessage)
{
    auto animated = Load(R"(<w effect="slide"/>)");
    // With an onshow message the widget only sends it to the effect; the flag turns on when the
    // "in" timer's point control runs.
    animated->Show();
    EXPECT_FALSE(animated->mVisible) << "the effect shows the widget in its own time";
    EXPECT_TRUE(animated->IsShowing());
    animated->Show();
    EXPECT_EQ(animated->shows, 1) << "a second Show while showing does nothing";
    // The first quarter second is not enough; the second Update brings the timer to 0.5 s and
    // TestMakeVisible runs.
    animated->Update();
    EXPECT_FALSE(animated->mVisible);
    animated->Update();
    EXPECT_TRUE(animated->mVisible);
    EXPECT_FALSE(animated->IsShowing());

    // Hide sends onhide, which starts "out" and stops "in"; the widget stays visible for two more
    // updates.
    animated->Hide();
    EXPECT_TRUE(animated->mVisible);
    EXPECT_TRUE(animated->IsHiding());
    animated->Update();
    animated->Update();
    EXPECT_FALSE(animated->mVisible);
    EXPECT_FALSE(animated->IsHiding());

    auto showOnly = Load(R"(<w effect="showonly" visible="1"/>)");
    showOnly->Hide();
    // Hide falls back to hiding at once when the effect has no onhide message.
    EXPECT_FALSE(showOnly->mVisible) << "an effect without \"onhide\" hides at once";

    auto plain = Load(R"(<w visible="1"/>)");
    plain->Hide();
    EXPECT_EQ(plain->hides, 1);
    EXPECT_TRUE(plain->visibleAtHide) << "OnHide runs first";
    EXPECT_FALSE(plain->mVisible);
    // Without an effect, Show sets the flag directly.
    plain->Show();
    EXPECT_TRUE(plain->mVisible);
}

TEST_F(TMCandyWidgetTest, TextureSetsByIdAndIndex)
{
    TMCandyWidget widget(nullptr);
    // Sets are kept per id in the order they were added; index 0 under id 0 is the normal set.
    TMTexture* normal = widget.AddTexture(0, Texture("red"));
    TMTexture* three = widget.AddTexture(3, Texture("blue"));
    TMTexture* second = widget.AddTexture(0, Texture("red"));
    widget.AddTexture(1, nullptr);
    EXPECT_EQ(widget.GetNormalTextureSet(), normal);
    EXPECT_EQ(widget.GetTexture(0, 1), second);
    // Id 0 holds only two sets, so index 2 finds nothing.
    EXPECT_EQ(widget.GetTexture(0, 2), nullptr);
    EXPECT_EQ(widget.GetTexture(3, 0), three);
    EXPECT_EQ(widget.GetTexture(2, 0), nullptr);
    EXPECT_EQ(widget.GetTexture(1, 0), nullptr) << "a null texture is ignored";
    TMTexture* secondThree = widget.AddTexture(3, Texture("blue"));
    // Adding id 7 after id 3 works without the ids in between having been used.
    TMTexture* seven = widget.AddTexture(7, Texture("red"));
    EXPECT_EQ(widget.GetTexture(3, 0), three) << "the first under its id stays first";
    EXPECT_EQ(widget.GetTexture(3, 1), secondThree);
    EXPECT_EQ(widget.GetTexture(7, 0), seven);
    EXPECT_EQ(widget.GetTexture(-1, 0), nullptr);
    // Negative ids and indexes return null rather than any set.
    EXPECT_EQ(widget.GetTexture(0, -1), nullptr);

    // Each update reaches every set: each takes the widget's placement.
    widget.Resize(5, 7, 20, 10);
    // One Update places every set at the widget's position (5, 7) and clips it to the widget's
    // rect, whatever its id or index.
    widget.Update();
    for (const TMTexture* set : {normal, three, second, secondThree, seven}) {
        EXPECT_EQ(set->mTransform.m[0][2], 5.0f);
        EXPECT_EQ(set->mTransform.m[1][2], 7.0f);
        EXPECT_EQ(set->mClipRect, Pyxo::Rect(5, 7, 20, 10));
    }
}

TEST_F(TMCandyWidgetTest, TheNormalSetDrawsThroughTheScaledMatrixInsideItsClip)
{
    TMCandyWidget parent(nullptr);
    parent.Resize(0, 0, 12, 12);
    auto* widget = new TMCandyWidget(&parent);
    parent.AddChild("picture", widget);
    widget->Resize(4, 4, 8, 8);
    widget->SetScalePointX(4);
    widget->SetScalePointY(4);
    // With scale 2 about (4, 4), the point (12, 12) maps to 4 + (12 - 4) x 2 = 20, so only the
    // part from 4 to 12 survives the parent's clip.
    widget->SetScale(2.0f); // would cover (4, 4) to (20, 20); the parent cuts it at 12
    widget->AddTexture(0, Texture("red"));
    parent.SetVisible(true);
    widget->SetVisible(true);
    widget->Update();

    Pyxo::MemoryImage target(mEngine);
    target.Create(24, 24);
    target.Clear();
    Pyxo::Graphics g(&target);
    g.SetColorize(true);
    g.SetColor(Pyxo::Color(255, 255, 255, 255));
    widget->Draw(&g);

    std::string rows;
    const uint32_t* bits = target.GetBits();
    // Samples every second pixel from 2 to 14. Red shows at x and y 4, 6, 8 and 10, which are
    // sample columns and rows 1 to 4; 12 and 14 lie past the parent's clip.
    for (int y = 2; y < 16; y += 2) {
        for (int x = 2; x < 16; x += 2)
            rows += (bits[y * 24 + x] & 0x00FFFFFF) == 0xFF0000 ? '#' : '.';
        rows += '\n';
    }
    EXPECT_EQ(rows, ".......\n"
                    ".####..\n"
                    ".####..\n"
                    ".####..\n"
                    ".####..\n"
                    ".......\n"
                    ".......\n");
    // Draw restores the clip rect to the whole 24 by 24 target and puts the draw mode back to 0.
    EXPECT_EQ(g.mClipRect, Pyxo::Rect(0, 0, 24, 24)) << "the clip is restored";
    EXPECT_EQ(g.GetDrawMode(), 0);
}

} // namespace
