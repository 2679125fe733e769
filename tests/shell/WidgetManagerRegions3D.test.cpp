// Damaged regions drawn through the 3-D display: the device cuts each region (its viewport), so pictures that cross
// a region's edge, drawn whole-pixel, scaled and filtered, turned, or cut by their widget's own clip, come out as in
// the full redraw, and no region grows to take a scaled picture whole.
#include "graphics/Color.h"
#include "graphics/DDImage.h"
#include "graphics/Graphics.h"
#include "graphics/Matrix3.h"
#include "graphics/MemoryImage.h"
#include "shell/Widget.h"
#include "shell/WidgetManager.h"
#include "tests/graphics/DisplayTestKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

using Pyxo::Graphics;
using Pyxo::Rect;

/// Draws what it is given; tells its picture's changes itself (mChanged), as the engine's widgets do.
class PictureWidget : public Pyxo::Widget {
public:
    PictureWidget(int x, int y, int width, int height, std::function<void(Graphics*)> draw, bool wholeOnly = false)
        : mDrawPicture(std::move(draw)), mWholeOnly(wholeOnly)
    {
        Resize(x, y, width, height);
        mVisible = true;
    }
    void Draw(Graphics* g) override { mDrawPicture(g); }
    bool PictureChanged() override { return std::exchange(mChanged, false); }
    bool DrawsWholeOnly() override { return mWholeOnly; }
    bool mChanged = false;

private:
    std::function<void(Graphics*)> mDrawPicture;
    bool mWholeOnly;
};

class Regions3DTest : public DisplayTest::DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        ASSERT_EQ(StartWindowed3D("Ilvane Tests\\3-D regions"), Pyxo::DDInterface::RESULT_OK) << mDisplay->mErrorString;
        mManager = mApp->mWidgetManager.get();
        mManager->mImage = mDisplay->GetScreenImage();
        mManager->SetRegionCutter(mDisplay->RegionCutter());
        // A picture of texels that differ from their neighbours, so that any shift of a sample shows.
        mPicture = std::make_unique<Pyxo::MemoryImage>(mApp.get());
        std::vector<uint32_t> texels(size_t{37} * 29);
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = 0xFF000000u | static_cast<uint32_t>((i * 2654435761u) >> 8);
        for (size_t i = 0; i < texels.size(); i += 5)
            texels[i] &= 0x80FFFFFFu; // some texels half transparent
        mPicture->SetBits(texels.data(), 37, 29, true);
    }
    void TearDown() override
    {
        for (auto& widget : mWidgets)
            mManager->RemoveWidget(widget.get());
        mWidgets.clear();
        mManager->mImage = nullptr;
        mPicture.reset();
        DisplayFixture::TearDown();
    }
    PictureWidget* Add(std::unique_ptr<PictureWidget> widget)
    {
        mWidgets.push_back(std::move(widget));
        mManager->AddWidget(mWidgets.back().get());
        return mWidgets.back().get();
    }

    Pyxo::WidgetManager* mManager = nullptr;
    std::unique_ptr<Pyxo::MemoryImage> mPicture;
    std::vector<std::unique_ptr<PictureWidget>> mWidgets;
};

TEST_F(Regions3DTest, PicturesCrossingARegionsEdgeDrawAsInTheFullRedraw)
{
    ASSERT_TRUE(mApp->Is3DAccelerated());
    Pyxo::MemoryImage* picture = mPicture.get();
    Add(std::make_unique<PictureWidget>(0, 0, 800, 600, [](Graphics* g) {
        g->SetColor(Pyxo::Color(40, 80, 120));
        g->FillRect(0, 0, 800, 600);
    }));
    // Whole-pixel, scaled and filtered (a picture the 2-D path's regions take whole), turned, and one that
    // overhangs its widget, whose own clip cuts it into a polygon.
    Add(std::make_unique<PictureWidget>(100, 100, 37, 29, [picture](Graphics* g) { g->DrawImage(picture, 0, 0); }));
    Add(std::make_unique<PictureWidget>(
        200, 100, 63, 38, [picture](Graphics* g) { g->DrawImageStretched(picture, 0, 0, 63, 38); }, true));
    Add(std::make_unique<PictureWidget>(
        300, 100, 60, 60,
        [picture](Graphics* g) {
            Pyxo::Matrix3 turn(true);
            turn.Rotate(0.4f);
            turn.Translate(315.0f, 105.0f);
            g->DrawImageMatrix(picture, turn, Rect(0, 0, 37, 29), 0.0f, 0.0f);
        },
        true));
    Add(std::make_unique<PictureWidget>(400, 100, 30, 20, [picture](Graphics* g) {
        Pyxo::Matrix3 scale(true);
        scale.Scale(1.5f, 1.5f);
        scale.Translate(395.0f, 96.0f);
        g->DrawImageMatrix(picture, scale, Rect(0, 0, 37, 29), 0.0f, 0.0f);
    }));
    Pyxo::Color badgeColour(200, 30, 30, 128);
    // Over the middle of every picture: each region edge crosses them.
    std::vector<PictureWidget*> badges;
    for (int x : {110, 220, 320, 405}) {
        badges.push_back(Add(std::make_unique<PictureWidget>(x, 112, 13, 9, [&badgeColour](Graphics* g) {
            g->SetColor(badgeColour);
            g->FillRect(0, 0, 13, 9);
        })));
    }
    ASSERT_FALSE(mManager->DrawScreen().IsEmpty());
    ASSERT_TRUE(mManager->DrawScreen().IsEmpty()) << "a frame with no change draws nothing";

    badgeColour = Pyxo::Color(30, 200, 30, 96);
    for (PictureWidget* badge : badges)
        badge->mChanged = true;
    ASSERT_FALSE(mManager->DrawScreen().IsEmpty());
    std::vector<Rect> expected;
    for (const PictureWidget* badge : badges)
        expected.push_back(badge->GetRect());
    EXPECT_EQ(mManager->LastDamage().Rects(), expected) << "the badges alone, none grown to a picture";
    const std::vector<uint32_t> built = mApp->CopyScreenPixels();
    ASSERT_TRUE(mManager->RedrawScreenInFull());
    const std::vector<uint32_t> full = mApp->CopyScreenPixels();
    ASSERT_EQ(built.size(), full.size());
    ASSERT_FALSE(built.empty());
    size_t differing = 0;
    for (size_t i = 0; i < built.size(); ++i)
        differing += built[i] != full[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u);

    ASSERT_TRUE(mManager->DrawScreen().IsEmpty()) << "nothing changed since";
}

} // namespace
