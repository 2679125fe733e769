// Damaged regions drawn on the 2-D path in one pass over the widgets: a context holding several regions makes each
// draw call once inside each region, which must leave the pixels a pass a region would have left, for every kind of
// call (fills, outlines, blits, stretched, mirrored and turned pictures, boxes, text), pictures reaching several
// regions included; and the manager walks its widgets once a frame however many regions it draws.
#include "graphics/Color.h"
#include "graphics/DDImage.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Matrix3.h"
#include "graphics/MemoryImage.h"
#include "shell/Widget.h"
#include "shell/WidgetManager.h"
#include "tests/graphics/DisplayTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pyxo::Color;
using Pyxo::Graphics;
using Pyxo::Rect;

/// Glyphs are solid cells of 8 x 12 pixels, 4 of them below the baseline, 10 apart. Like the system fonts it cuts
/// its cells to the clip it is handed, and draws straight into the destination.
class RegionCellFont : public Pyxo::Font {
public:
    RegionCellFont()
    {
        mAscent = 8;
        mHeight = 12;
    }
    int StringWidth(const std::wstring& text) override { return 10 * static_cast<int>(text.size()); }
    void DrawString(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                    const Rect& clipRect) override
    {
        for (size_t i = 0; i < text.size(); ++i) {
            const Rect cell(static_cast<int>(g->mTransX) + x + 10 * static_cast<int>(i),
                            static_cast<int>(g->mTransY) + y - mAscent, 8, mHeight);
            g->mDestImage->FillRect(cell.Intersection(clipRect), color, g->mDrawMode);
        }
    }
    [[nodiscard]] std::unique_ptr<Pyxo::Font> Duplicate() const override
    {
        return std::make_unique<RegionCellFont>(*this);
    }
};

/// A picture of texels that differ from their neighbours, some half transparent, so that any shifted sample shows.
std::unique_ptr<Pyxo::MemoryImage> MakeNoisyPicture(Pyxo::PyxoAppBase* app, int width, int height)
{
    auto picture = std::make_unique<Pyxo::MemoryImage>(app);
    std::vector<uint32_t> texels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = 0xFF000000u | static_cast<uint32_t>((i * 2654435761u) >> 8);
    for (size_t i = 0; i < texels.size(); i += 5)
        texels[i] &= 0x80FFFFFFu;
    picture->SetBits(texels.data(), width, height, true);
    return picture;
}

/// Draws what it is given and counts its draws; tells its picture's changes itself (mChanged).
class CountingPictureWidget : public Pyxo::Widget {
public:
    CountingPictureWidget(int x, int y, int width, int height, std::function<void(Graphics*)> draw,
                          bool wholeOnly = false)
        : mDrawPicture(std::move(draw)), mWholeOnly(wholeOnly)
    {
        Resize(x, y, width, height);
        mVisible = true;
    }
    void Draw(Graphics* g) override
    {
        ++mDraws;
        mDrawPicture(g);
    }
    bool PictureChanged() override { return std::exchange(mChanged, false); }
    bool DrawsWholeOnly() override { return mWholeOnly; }
    bool mChanged = false;
    int mDraws = 0;

private:
    std::function<void(Graphics*)> mDrawPicture;
    bool mWholeOnly;
};

class Regions2DTest : public DisplayTest::DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        ASSERT_EQ(StartWindowed(), Pyxo::DDInterface::RESULT_OK) << mDisplay->mErrorString;
        ASSERT_FALSE(mApp->Is3DAccelerated());
        mScreen = mDisplay->GetScreenImage();
        mPicture = MakeNoisyPicture(mApp.get(), 37, 29);
    }
    void TearDown() override
    {
        for (auto& widget : mWidgets)
            mApp->mWidgetManager->RemoveWidget(widget.get());
        mWidgets.clear();
        mApp->mWidgetManager->mImage = nullptr;
        mPicture.reset();
        DisplayFixture::TearDown();
    }

    /// The screen after a backdrop and then the scene drawn by `draw`, which gets a fresh context each call.
    std::vector<uint32_t> Drawn(const std::function<void()>& draw)
    {
        Graphics backdrop(mScreen);
        backdrop.SetColor(Color(40, 80, 120));
        backdrop.FillRect(0, 0, mScreen->GetWidth(), mScreen->GetHeight());
        draw();
        return mApp->CopyScreenPixels();
    }

    CountingPictureWidget* Add(std::unique_ptr<CountingPictureWidget> widget)
    {
        mWidgets.push_back(std::move(widget));
        mApp->mWidgetManager->AddWidget(mWidgets.back().get());
        return mWidgets.back().get();
    }

    Pyxo::Image* mScreen = nullptr;
    std::unique_ptr<Pyxo::MemoryImage> mPicture;
    std::vector<std::unique_ptr<CountingPictureWidget>> mWidgets;
};

size_t DifferingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    size_t differing = a.size() == b.size() ? 0 : a.size() + b.size();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        differing += a[i] != b[i] ? 1 : 0;
    return differing;
}

TEST_F(Regions2DTest, EachCallInSeveralRegionsLeavesThePixelsOfARegionByRegionDraw)
{
    Pyxo::MemoryImage* picture = mPicture.get();
    RegionCellFont font;
    // Every scene draws at (100, 100) after a translation, over the seams of the regions below; each case is drawn
    // twice in a row, so that what a region's calls leave is under the next call in the same region.
    const std::map<std::string, std::function<void(Graphics&)>> scenes = {
        {"fill, alpha and additive",
         [](Graphics& g) {
             g.SetColor(Color(200, 30, 30, 128));
             g.FillRect(-20, -20, 140, 90);
             g.SetDrawMode(1);
             g.SetColor(Color(30, 90, 30, 200));
             g.FillRect(10, 5, 60, 60);
         }},
        {"outline, whole and cut",
         [](Graphics& g) {
             g.SetColor(Color(250, 250, 20, 160));
             g.DrawRect(-5, -5, 90, 50);
             g.DrawRect(50, 10, 8, 8);
         }},
        {"blits, colourised",
         [picture](Graphics& g) {
             g.DrawImage(picture, -10, -10);
             g.DrawImageSrcRect(picture, 20, 5, Rect(5, 3, 30, 20));
             g.SetColor(Color(255, 128, 64, 180));
             g.SetColorize(true);
             g.DrawImage(picture, 40, 20);
         }},
        {"stretched, filtered and nearest, mirrored",
         [picture](Graphics& g) {
             g.DrawImageStretched(picture, -15, -12, 81, 57);
             g.SetFastStretch(true);
             g.DrawImageStretchedSrcRect(picture, Rect(30, 8, 70, 40), Rect(2, 2, 30, 20));
             g.DrawImageMirror(picture, Rect(5, 25, 60, 30), Rect(0, 0, 37, 29), true);
         }},
        {"scaled by the context",
         [picture](Graphics& g) {
             g.mScaleX = 1.7f;
             g.mScaleY = 1.3f;
             g.mScaleOrigX = 100.0f;
             g.mScaleOrigY = 100.0f;
             g.DrawImage(picture, -3, -2);
         }},
        {"turned and scaled through a matrix",
         [picture](Graphics& g) {
             g.SetLinearBlend(true);
             Pyxo::Matrix3 turn(true);
             turn.Rotate(0.4f);
             turn.Scale(1.6f, 1.6f);
             turn.Translate(125.5f, 110.25f);
             g.DrawImageMatrix(picture, turn, Rect(0, 0, 37, 29), 0.0f, 0.0f);
         }},
        {"nine-part box", [picture](Graphics& g) { g.DrawImageTiledBox(Rect(-12, -8, 95, 61), picture); }},
        {"text and wrapped text",
         [&font](Graphics& g) {
             g.SetFont(&font);
             g.SetColor(Color(10, 240, 240, 200));
             g.DrawString(L"abcdefgh", -10, 2);
             g.WriteString(L"ab^FF0000^cd", 0, 22);
             // Lines whose cells hang below their baseline into the region under them.
             int widest = 0;
             int offset = 7;
             g.DrawWrappedText(Rect(-6, -17, 70, 90), L"one two three four five six", 9, -1, &widest, -1, &offset);
         }},
    };
    // Apart, each crossing the scenes; one is outside the screen and one reaches nothing.
    const std::vector<Rect> regions = {Rect(70, 80, 60, 32), Rect(130, 95, 45, 80), Rect(90, 112, 40, 50),
                                       Rect(600, 10, 30, 30), Rect(-50, -50, 20, 20)};
    const Rect clip(80, 88, 150, 150); // a widget's own clip, cutting into the regions
    for (const auto& entry : scenes) {
        SCOPED_TRACE(entry.first);
        const auto& scene = entry.second; // a lambda cannot capture a structured binding here
        const auto drawScene = [&](Graphics& g) {
            g.ClipRect(clip.mX, clip.mY, clip.mWidth, clip.mHeight);
            g.Translate(100, 100);
            g.PushState();
            scene(g);
            g.PopState();
            scene(g);
        };
        const std::vector<uint32_t> oneByOne = Drawn([&] {
            for (const Rect& region : regions) {
                Graphics g(mScreen);
                g.ClipRect(region.mX, region.mY, region.mWidth, region.mHeight);
                drawScene(g);
            }
        });
        const std::vector<uint32_t> together = Drawn([&] {
            Graphics g(mScreen);
            g.mRegions = &regions;
            drawScene(g);
        });
        const std::vector<uint32_t> nothing = Drawn([] {});
        ASSERT_FALSE(oneByOne.empty());
        EXPECT_NE(DifferingPixels(oneByOne, nothing), 0u) << "the scene shows in the regions";
        EXPECT_EQ(DifferingPixels(together, oneByOne), 0u);
    }
}

TEST_F(Regions2DTest, AFrameOfSeveralRegionsWalksTheWidgetsOnceAndDrawsAsTheFullRedraw)
{
    Pyxo::WidgetManager* manager = mApp->mWidgetManager.get();
    manager->mImage = mScreen;
    Pyxo::MemoryImage* picture = mPicture.get();
    std::vector<CountingPictureWidget*> all;
    all.push_back(Add(std::make_unique<CountingPictureWidget>(0, 0, 800, 600, [](Graphics* g) {
        g->SetColor(Color(40, 80, 120));
        g->FillRect(0, 0, 800, 600);
    })));
    // One picture under two badges; a stretched and a turned one, whose regions take all of them.
    const std::unique_ptr<Pyxo::MemoryImage> wide = MakeNoisyPicture(mApp.get(), 150, 29);
    all.push_back(Add(std::make_unique<CountingPictureWidget>(
        100, 100, 150, 29, [&wide](Graphics* g) { g->DrawImage(wide.get(), 0, 0); })));
    all.push_back(Add(std::make_unique<CountingPictureWidget>(
        300, 100, 63, 38, [picture](Graphics* g) { g->DrawImageStretched(picture, 0, 0, 63, 38); }, true)));
    all.push_back(Add(std::make_unique<CountingPictureWidget>(
        400, 100, 60, 60,
        [picture](Graphics* g) {
            Pyxo::Matrix3 turn(true);
            turn.Rotate(0.4f);
            turn.Translate(415.0f, 105.0f);
            g->DrawImageMatrix(picture, turn, Rect(0, 0, 37, 29), 0.0f, 0.0f);
        },
        true)));
    Color badgeColour(200, 30, 30, 128);
    std::vector<CountingPictureWidget*> badges;
    for (int x : {110, 200, 320, 420}) {
        badges.push_back(Add(std::make_unique<CountingPictureWidget>(x, 108, 13, 9, [&badgeColour](Graphics* g) {
            g->SetColor(badgeColour);
            g->FillRect(-1, -1, 15, 11); // overhangs: the widget's own clip cuts it
        })));
        all.push_back(badges.back());
    }
    for (CountingPictureWidget* widget : all)
        widget->mClip = true;
    ASSERT_FALSE(manager->DrawScreen().IsEmpty());

    badgeColour = Color(30, 200, 30, 96);
    for (CountingPictureWidget* badge : badges)
        badge->mChanged = true;
    for (CountingPictureWidget* widget : all)
        widget->mDraws = 0;
    ASSERT_FALSE(manager->DrawScreen().IsEmpty());
    EXPECT_EQ(manager->LastDamage().Rects().size(), 4u) << "each badge, two grown to the pictures they may not cut";
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i]->mDraws, 1) << "widget " << i << " is drawn once, whatever regions it reaches";
    const std::vector<uint32_t> built = mApp->CopyScreenPixels();
    ASSERT_TRUE(manager->RedrawScreenInFull());
    EXPECT_EQ(DifferingPixels(built, mApp->CopyScreenPixels()), 0u);
    ASSERT_TRUE(manager->DrawScreen().IsEmpty()) << "nothing changed since";
}

/// The picture turned and scaled with filtering, centred near (x, y) of the screen: cut by a region's edge, it
/// samples other texels along the cut than its whole draw does.
void DrawTurnedPicture(Graphics* g, Pyxo::Image* picture, float x, float y)
{
    g->SetLinearBlend(true);
    Pyxo::Matrix3 turn(true);
    turn.Rotate(0.4f);
    turn.Scale(1.6f, 1.6f);
    turn.Translate(x, y);
    g->DrawImageMatrix(picture, turn, Rect(0, 0, 37, 29), 0.0f, 0.0f);
}

/// Tells a part of itself (its own coordinates) that a region takes whole or not at all.
class PartlyWholeWidget : public CountingPictureWidget {
public:
    PartlyWholeWidget(int x, int y, int width, int height, std::function<void(Graphics*)> draw, const Rect& part)
        : CountingPictureWidget(x, y, width, height, std::move(draw)), mPart(part)
    {
    }
    void WholeOnlyAreas(std::vector<Rect>& areas) override { areas.push_back(mPart); }

private:
    Rect mPart;
};

// A damaged region that reaches a picture drawn scaled or turned takes all of it, and what it takes in may reach
// another such picture, which it takes too: a frame drawn in regions then shows what the full redraw shows.
TEST_F(Regions2DTest, ARegionReachingAPictureThatMayNotBeCutTakesAllOfIt)
{
    Pyxo::WidgetManager* manager = mApp->mWidgetManager.get();
    manager->mImage = mScreen;
    Pyxo::MemoryImage* picture = mPicture.get();
    const auto turned = [picture](float x, float y) {
        return [picture, x, y](Graphics* g) { DrawTurnedPicture(g, picture, x, y); };
    };
    const struct {
        const char* name;
        std::function<void()> addPictures;
        std::vector<Rect> wholes; // each taken whole by one rectangle of the frame's damage
    } cases[] = {
        {"a widget drawn whole only",
         [&] { Add(std::make_unique<CountingPictureWidget>(80, 60, 100, 100, turned(125.5f, 110.25f), true)); },
         {Rect(80, 60, 100, 100)}},
        {"a part of a widget",
         [&] {
             Add(std::make_unique<PartlyWholeWidget>(40, 30, 300, 250, turned(125.5f, 110.25f),
                                                     Rect(40, 30, 100, 100)));
         },
         {Rect(80, 60, 100, 100)}},
        {"a picture that the one taken in reaches",
         [&] {
             // Met first in the walk, when nothing reaches it yet.
             Add(std::make_unique<CountingPictureWidget>(20, 10, 100, 100, turned(85.5f, 70.25f), true));
             Add(std::make_unique<CountingPictureWidget>(80, 60, 100, 100, turned(125.5f, 110.25f), true));
         },
         {Rect(80, 60, 100, 100), Rect(20, 10, 100, 100)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& widget : mWidgets)
            manager->RemoveWidget(widget.get());
        mWidgets.clear();
        Add(std::make_unique<CountingPictureWidget>(0, 0, 800, 600, [](Graphics* g) {
            g->SetColor(Color(40, 80, 120));
            g->FillRect(0, 0, 800, 600);
        }));
        c.addPictures();
        // A badge across the middle of the picture at (80, 60), reaching no other.
        Color badgeColour(200, 30, 30, 128);
        CountingPictureWidget* badge =
            Add(std::make_unique<CountingPictureWidget>(125, 112, 30, 20, [&badgeColour](Graphics* g) {
                g->SetColor(badgeColour);
                g->FillRect(0, 0, 30, 20);
            }));
        for (auto& widget : mWidgets)
            widget->mClip = true;
        ASSERT_TRUE(manager->RedrawScreenInFull());
        manager->DrawScreen();
        ASSERT_TRUE(manager->DrawScreen().IsEmpty());

        badgeColour = Color(30, 200, 30, 96);
        badge->mChanged = true;
        ASSERT_FALSE(manager->DrawScreen().IsEmpty());
        const std::vector<Rect>& damage = manager->LastDamage().Rects();
        for (const Rect& whole : c.wholes) {
            EXPECT_TRUE(std::any_of(damage.begin(), damage.end(),
                                    [&](const Rect& region) { return region.Intersection(whole) == whole; }))
                << "no region holds all of " << testing::PrintToString(whole);
        }
        const std::vector<uint32_t> built = mApp->CopyScreenPixels();
        ASSERT_TRUE(manager->RedrawScreenInFull());
        EXPECT_EQ(DifferingPixels(built, mApp->CopyScreenPixels()), 0u);
    }
}

} // namespace
