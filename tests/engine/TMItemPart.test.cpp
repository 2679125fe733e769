// Item parts: sequence names from part, skin, orientation and animation; the mirror rule; and what a part draws,
// checked by pixels on a surface image of the DirectDraw stand-in (mirrored frames, scaling about a point, the
// fill level, the highlight, captions), plus afterimages and the z-order data it reads.
#include "engine/TMItemPart.h"

#include "engine/EffectLibrary.h"
#include "engine/LevelObjects.h"
#include "engine/PictureKey.h"
#include "engine/TMItem.h"
#include "engine/TMParticleSystem.h"
#include "graphics/Graphics.h"
#include "tests/engine/EngineTestKit.h"
#include "tests/engine/SceneTestKit.h"
#include "tests/graphics/DDImageDrawTestKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace EngineTest;

/// One item at (0, 0) with one part loaded from the element, on a display whose target the part draws into.
class TMItemPartDraw : public SurfaceDrawTest::Fixture {
protected:
    // Only after the parts are gone is mItem reset, since each part was built with a pointer to
    // it.
    void TearDown() override
    {
        // Parts hold images of the application, which the display fixture deletes.
        mParts.clear();
        mItem.reset();
        SurfaceDrawTest::Fixture::TearDown();
    }

    // Each call makes a new item and a part bound to it. Every part stays in mParts until
    // TearDown, and mPart always points at the newest, which Play, Draw and the tests use.
    TMItemPart& MakePart(const char* element)
    {
        const XmlText xml(element);
        mItem = std::make_unique<TMItem>();
        mItem->mPresent = true;
        auto part = std::make_unique<TMItemPart>(mItem.get());
        part->Load(xml.Root());
        mPart = part.get();
        mParts.push_back(std::move(part));
        return *mPart;
    }

    /// Starts the animation and gives every sequence the sheet: the pixels row after row.
    void Play(const std::string& animation, int width, int height, const std::vector<uint32_t>& pixels)
    {
        // A part whose name matches no .anm file in the scratch folder has no player, and this
        // assertion stops the helper early.
        ASSERT_NE(mPart->GetPlayer(), nullptr);
        ASSERT_TRUE(mPart->PlayAnimation(animation, false));
        for (AnimPlayer::Sheet& sheet : mPart->GetPlayer()->GetSheets()) {
            // Each sheet gets its own image of the given pixels and is marked requested, the state
            // AcquireSkinImages leaves a sheet in.
            sheet.image = Source(width, height, pixels).release();
            sheet.requested = true;
        }
    }

    void Draw()
    {
        Pyxo::Graphics g(mTarget.get());
        // Every drawing test stretches the fast way, and the scaled rows expected in
        // ScalingIsAboutThePointAndIgnoresTinyChanges are the pixels this gives.
        g.SetFastStretch(true);
        mPart->Draw(&g);
    }

    /// The target's pixel without the unused top byte.
    [[nodiscard]] uint32_t Pixel(int x, int y) const { return At(x, y) & 0xFFFFFF; }
    // One row of the target, left to right, with the top byte masked off, so whole rows compare
    // against plain colour lists.
    [[nodiscard]] std::vector<uint32_t> Colors(int y) const
    {
        std::vector<uint32_t> row;
        for (int x = 0; x < mTarget->GetWidth(); ++x)
            row.push_back(Pixel(x, y));
        return row;
    }

    // Holds the .anm files that WriteAnm writes; a part loads the one named after its name
    // attribute.
    ScratchFolder mScratch;
    std::unique_ptr<TMItem> mItem;
    std::vector<std::unique_ptr<TMItemPart>> mParts;
    TMItemPart* mPart = nullptr;
};

TEST_F(TMItemPartDraw, MirroredFramesLandAtSequenceWidthLessOffsetLessFrameWidth)
{
    // Frame 4 x 1 drawn 1 to the right in a sequence 10 wide: plain at x 1..4, mirrored at 10 - 1 - 4 = 5.
    mScratch.WriteAnm("body", {{"sheet", "bodyrwalk", 10, 0, 0, {{0, 0, 4, 1, 1, 0}}}});
    const struct {
        const char* orientation;
        std::vector<uint32_t> row;
    } cases[] = {
        {"r", {0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0}},
        {"mr", {0, 0, 0, 0, 0, 4, 3, 2, 1, 0, 0, 0}},
    };
    // Both cases play sequence bodyrwalk, since the leading m is stripped from the orientation and
    // only sets the mirror. The mirrored frame is also laid right to left, so its pixels read 4,
    // 3, 2, 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        MakeTarget(SurfaceDrawTest::kX888, 12, 1, 0);
        MakePart(R"(<part name="body"/>)");
        mPart->SetOrientation(c.orientation, false);
        Play("walk", 4, 1, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004});
        Draw();
        EXPECT_EQ(Colors(0), c.row);
    }
}

TEST_F(TMItemPartDraw, AMirroredFrameBeyondTheCoordinateRangeDrawsNothing)
{
    // Mirrored, the frame lands at 2147483647 - (-2147483647) - 4, beyond 32 bits: held at the limit, far off the
    // target, rather than wrapped.
    mScratch.WriteAnm("body", {{"sheet", "bodyrwalk", INT32_MAX, 0, 0, {{0, 0, 4, 1, -INT32_MAX, 0}}}});
    MakeTarget(SurfaceDrawTest::kX888, 12, 1, 0);
    MakePart(R"(<part name="body"/>)");
    mPart->SetOrientation("mr", false);
    Play("walk", 4, 1, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004});
    Draw();
    // A wrapped coordinate could land on the 12 pixels; every pixel still being 0 shows the
    // position was clamped.
    EXPECT_EQ(Colors(0), std::vector<uint32_t>(12, 0));
}

TEST_F(TMItemPartDraw, ScalingIsAboutThePointAndIgnoresTinyChanges)
{
    // A 2 x 2 frame at x 4; the scale point is the part's (2, 0) plus the effect's (1, 0).
    mScratch.WriteAnm("lid", {{"sheet", "lidopen", 2, 0, 0, {{0, 0, 2, 2, 4, 0}}}});
    const struct {
        float scale;
        std::vector<uint32_t> row;
    } cases[] = {
        {1.0f, {0, 0, 0, 0, 9, 9, 0, 0, 0, 0}},
        {1.005f, {0, 0, 0, 0, 9, 9, 0, 0, 0, 0}}, // below the threshold: drawn unscaled
        // x' = trunc(4 + 3 x (1 - 2)) = 1, width 4.
        {2.0f, {0, 9, 9, 9, 9, 0, 0, 0, 0, 0}},
        // x' = trunc(4 + 3 x 0.5) = 5, width and height trunc(2 x 0.5) = 1.
        {0.5f, {0, 0, 0, 0, 0, 9, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        MakeTarget(SurfaceDrawTest::kX888, 10, 2, 0);
        MakePart(R"(<part name="lid" scale_point_x="2"/>)");
        mPart->mEffectScalePoint = {1, 0};
        mPart->SetScale(c.scale);
        // All four pixels have the same colour, so only where the frame lands and how wide it is
        // get checked, on row 0.
        Play("open", 2, 2, std::vector<uint32_t>(4, 0xFF000009));
        Draw();
        EXPECT_EQ(Colors(0), c.row);
    }
}

TEST_F(TMItemPartDraw, TheFillLevelDrawsOnlyTheBottomRowsInTheirPlace)
{
    mScratch.WriteAnm("cup", {{"sheet", "cupfull", 1, 0, 0, {{0, 0, 1, 4, 0, 0}}}});
    // A disabled fill ignores the level, and a level above 1 draws the whole frame. Otherwise the
    // frame's 4 rows times the level are rounded: 0.4 gives round(1.6) = 2 rows, 0.3 gives
    // round(1.2) = 1, and 0 gives none.
    const struct {
        bool enabled;
        float level;
        std::vector<uint32_t> column;
    } cases[] = {
        {false, 0.0f, {1, 2, 3, 4}}, {true, 1.0f, {1, 2, 3, 4}}, {true, 0.4f, {0, 0, 3, 4}}, // round(1.6) rows
        {true, 0.3f, {0, 0, 0, 4}},  {true, 0.0f, {0, 0, 0, 0}}, {true, 7.0f, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        MakeTarget(SurfaceDrawTest::kX888, 1, 4, 0);
        MakePart(R"(<part name="cup"/>)");
        mPart->mFillEnabled = c.enabled;
        mPart->mFillLevel = c.level;
        Play("full", 1, 4, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004});
        Draw();
        // The kept rows stay at y 2 and 3 rather than moving to the top, so the column also shows
        // that they are drawn in place.
        EXPECT_EQ((std::vector<uint32_t>{Pixel(0, 0), Pixel(0, 1), Pixel(0, 2), Pixel(0, 3)}), c.column);
    }
}

TEST_F(TMItemPartDraw, TheMouseOverDrawsTheFrameAgainBrighter)
{
    mScratch.WriteAnm("box", {{"sheet", "boxidle", 1, 0, 0, {{0, 0, 1, 1, 0, 0}}}});
    MakeTarget(SurfaceDrawTest::kX888, 1, 1, 0);
    MakePart(R"(<part name="box"/>)");
    Play("idle", 1, 1, {0xFF101010});
    Draw();
    EXPECT_EQ(Pixel(0, 0), 0x101010u);

    // A blank target again, so the second draw shows the plain frame plus the brighter pass under
    // the pointer.
    MakeTarget(SurfaceDrawTest::kX888, 1, 1, 0);
    mItem->SetMouseOver({0, 0}, true);
    Pyxo::Graphics g(mTarget.get());
    // This odd colour is set before the draw, so the checks below can see that the lit pass puts
    // the graphics state back as it found it.
    g.SetColor(Pyxo::Color(1, 2, 3, 4));
    mPart->Draw(&g);
    const uint32_t lit = Pixel(0, 0);
    EXPECT_GT(lit & 0xFF, 0x10u);
    // Red equal to blue means the brightening added the same amount to each channel.
    EXPECT_EQ((lit >> 16) & 0xFF, lit & 0xFF) << "white light";
    EXPECT_EQ(g.GetColor().mAlpha, 4) << "colour, mode and colourising restored";
    EXPECT_EQ(g.GetDrawMode(), 0);
    EXPECT_FALSE(g.GetColorize());
}

TEST_F(TMItemPartDraw, AnEmptyCaptionGivesTheAnimationBack)
{
    mScratch.WriteAnm("cash", {{"sheet", "cashidle", 1, 0, 0, {{0, 0, 1, 1, 0, 0}}}});
    MakeTarget(SurfaceDrawTest::kX888, 2, 1, 0);
    MakePart(R"(<part name="cash"/>)");
    Play("idle", 1, 1, {0xFF000005});
    // While the part has a caption it draws the caption instead of the animation frame.
    mPart->SetText(L"12$", 2, 1);
    EXPECT_TRUE(mPart->HasCaption());
    Draw();
    EXPECT_EQ(Pixel(0, 0), 0u) << "the caption (no font: an empty image) instead of the frame";

    // Empty text removes the caption, so the frame with value 5 is drawn again.
    mPart->SetText(L"", 0, 0);
    EXPECT_FALSE(mPart->HasCaption());
    Draw();
    EXPECT_EQ(Pixel(0, 0), 5u);
}

TEST_F(TMItemPartDraw, AfterimagesAgeOutAndAHiddenPartDrawsNothing)
{
    mScratch.WriteAnm("boss", {{"sheet", "bosswalk", 1, 0, 0, {{0, 0, 1, 1, 0, 0}}}});
    MakeTarget(SurfaceDrawTest::kX888, 3, 1, 0);
    MakePart(R"(<part name="boss"/>)");
    Play("walk", 1, 1, {0xFF0000FF});
    // The trail is recorded at x 2, then the item moves to 0, so the part itself and its
    // afterimage land on different pixels.
    mItem->mPosX = 2;
    mPart->RecordAfterimage();
    ASSERT_EQ(mPart->GetAfterimages().size(), 1u);
    EXPECT_EQ(mPart->GetAfterimages().front().x, 2);
    EXPECT_EQ(mPart->GetAfterimages().front().life, 70.0f);
    mItem->mPosX = 0;
    Draw();
    EXPECT_EQ(Pixel(0, 0), 0xFFu);
    // The trail's alpha is life / 255, here 70 / 255; drawn over black, the blue of 0xFF becomes
    // about 0x46, between the two bounds.
    EXPECT_GT(Pixel(2, 0), 0x40u) << "the trail at alpha life / 255";
    EXPECT_LT(Pixel(2, 0), 0x50u);

    // Aged by 600 per second: still there after 0.11 seconds, gone after 0.12.
    for (int i = 0; i < 11; ++i)
        mPart->AgeAfterimages(600.0f * 0.01f);
    EXPECT_EQ(mPart->GetAfterimages().size(), 1u);
    mPart->AgeAfterimages(600.0f * 0.01f);
    EXPECT_TRUE(mPart->GetAfterimages().empty());

    MakeTarget(SurfaceDrawTest::kX888, 3, 1, 0);
    // The item, not the part, is hidden here. Its part draws nothing; the trail has already aged
    // out.
    mItem->SetVisible(false);
    Draw();
    EXPECT_EQ(Colors(0), (std::vector<uint32_t>{0, 0, 0}));
}

// What the board compares frame to frame: each change a part can show changes its key, an unchanged part keeps it,
// every pixel it draws lies inside its bounds, and a picture drawn at another size than its own says so.
TEST_F(TMItemPartDraw, ItsDescriptionChangesWithWhatItShowsAndItsBoundsHoldWhatItDraws)
{
    // Two 2 x 2 frames, at x 0 and x 2 of a 4 x 2 sheet, both drawn 3 right and 2 down.
    mScratch.WriteAnm("pot", {{"sheet", "potboil", 2, 0, 0, {{0, 0, 2, 2, 3, 2}, {2, 0, 2, 2, 3, 2}}}});
    const struct {
        const char* change;
        std::function<void(TMItemPart&, TMItem&)> apply;
        bool scaled;
        // Only the cases that leave nothing to draw set draws to false: a missing sequence and a
        // hidden part.
        bool draws = true;
    } cases[] = {
        {"moved", [](TMItemPart&, TMItem& item) { item.mPosX = 4; }, false},
        {"next frame", [](TMItemPart& part, TMItem&) { part.PlayToFrame(1); }, false},
        {"scaled", [](TMItemPart& part, TMItem&) { part.SetScale(2.0f); }, true},
        {"another orientation (a sequence the file lacks)",
         [](TMItemPart& part, TMItem&) { part.SetOrientation("mtl", false); }, false, false},
        {"faded", [](TMItemPart& part, TMItem&) { part.SetAlpha(0.5f); }, false},
        {"tinted", [](TMItemPart& part, TMItem&) { part.mTint = 0xFF808080; }, false},
        {"filled",
         [](TMItemPart& part, TMItem&) {
             part.mFillEnabled = true;
             part.mFillLevel = 0.5f;
         },
         false},
        {"under the pointer",
         [](TMItemPart&, TMItem& item) {
             item.SetMouseOver({0, 0}, true);
         },
         false},
        {"a trail",
         [](TMItemPart& part, TMItem& item) {
             part.RecordAfterimage();
             item.mPosX = 6;
         },
         false},
        {"hidden", [](TMItemPart& part, TMItem&) { part.SetVisible(false); }, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        MakeTarget(SurfaceDrawTest::kX888, 16, 8, 0);
        MakePart(R"(<part name="pot" scale_point_x="4"/>)");
        Play("boil", 4, 2, std::vector<uint32_t>(8, 0xFF0000FF));
        PictureKey before;
        Pyxo::Rect bounds;
        // Starts true so the check after it proves DescribePicture writes false.
        bool scaled = true;
        ASSERT_TRUE(mPart->DescribePicture(before, bounds, scaled));
        EXPECT_FALSE(scaled);
        // Describing twice with no change must give equal keys, or the board would see a change
        // every frame.
        PictureKey again;
        ASSERT_TRUE(mPart->DescribePicture(again, bounds, scaled));
        EXPECT_TRUE(again == before) << "nothing changed";

        c.apply(*mPart, *mItem);
        PictureKey after;
        ASSERT_TRUE(mPart->DescribePicture(after, bounds, scaled));
        // The bounds checked below are those of this description, taken after the change.
        EXPECT_FALSE(after == before);
        EXPECT_EQ(scaled, c.scaled);
        Draw();
        bool drawn = false;
        // Every lit pixel on the fresh target must lie inside the bounds, and a case that draws
        // must light at least one.
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 16; ++x) {
                if (Pixel(x, y) != 0) {
                    drawn = true;
                    EXPECT_TRUE(x >= bounds.mX && x < bounds.mX + bounds.mWidth && y >= bounds.mY &&
                                y < bounds.mY + bounds.mHeight)
                        << "(" << x << ", " << y << ") drawn outside the bounds";
                }
            }
        }
        EXPECT_EQ(drawn, c.draws);
    }
}

class TMItemPartTest : public SceneFixture {};

TEST_F(TMItemPartTest, OrientationsStartingWithMAreMirrored)
{
    TMItem item;
    TMItemPart part(&item);
    const struct {
        const char* given;
        const char* stored;
        bool mirror;
    } cases[] = {
        {"mtl", "tl", true}, {"mbr", "br", true}, {"mtr", "tr", true}, {"mbl", "bl", true},
        {"mr", "r", true},   {"ml", "ml", true},  {"tl", "tl", false}, {"", "", false},
    };
    // One part is reused, so the "" case shows false only because "tl" before it cleared the
    // mirror. The m is stripped from every mirrored orientation except ml, which is stored whole
    // yet still mirrored.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        part.SetOrientation(c.given, false);
        EXPECT_EQ(part.GetOrientation(), c.stored);
        EXPECT_EQ(part.IsMirrored(), c.mirror);
    }
    part.SetOrientation("mtl", false);
    part.SetOrientation("", false);
    EXPECT_TRUE(part.IsMirrored()) << "an empty orientation leaves the mirror as it was";
}

TEST_F(TMItemPartTest, SequenceNamesJoinPartSkinOrientationAndAnimation)
{
    // The sequence names here are those the joins below must produce, so the animation can only
    // start if they match.
    mScratch.WriteAnm("tray", {{"s", "traygoldtlidle", 1, 0, 0, {{0, 0, 1, 1, 0, 0}}}});
    mScratch.WriteAnm("checkmark", {{"s", "checkmarkgoldidle", 1, 0, 0, {{0, 0, 1, 1, 0, 0}}}});
    // The object's orientation mtl reaches the tray as tl, mirrored. Silver has two exchanges, and
    // the tray takes the later one, gold.
    const XmlText scene(R"(<scene><objects><object class="item" name="t" orient="mtl">
        <part name="tray"><exchange_skin from="silver" to="none"/><exchange_skin from="silver" to="gold"/></part>
        <part name="checkmark"/>
    </object></objects></scene>)");
    LoadLevelObjects(scene.Root(), gCurrentBoard);
    TMItem* item = gItems.front();
    // The item keeps silver as its skin while the tray maps it through its exchange to gold.
    item->SetSkin("silver", true);
    EXPECT_EQ(item->GetSkin(), "silver");
    EXPECT_EQ(item->FindPart("tray")->GetSkin(), "gold") << "the later exchange of a skin wins";
    item->SetSkin("gold", false);
    EXPECT_TRUE(item->ApplyAnimation("idle", nullptr));
    EXPECT_EQ(item->GetCurrentAnimation(), "idle");

    TMItemPart* tray = item->FindPart("tray");
    TMItemPart* checkmark = item->FindPart("checkmark");
    // Part name, skin, orientation and animation joined: tray + gold + tl + idle.
    EXPECT_EQ(tray->SequenceName("idle"), "traygoldtlidle");
    EXPECT_TRUE(tray->IsMirrored());
    EXPECT_EQ(checkmark->SequenceName("idle"), "checkmarkgoldidle") << "a checkmark has no orientation";
    EXPECT_EQ(checkmark->GetCurrentAnimation(), "idle");
    EXPECT_EQ(tray->GetPlayer()->GetState(), AnimPlayer::Playing);

    // An animation no part has: nothing starts, the item keeps its animation.
    EXPECT_FALSE(item->ApplyAnimation("dance", nullptr));
    EXPECT_EQ(item->GetCurrentAnimation(), "idle");
    // An empty animation name is refused by the part itself.
    EXPECT_FALSE(tray->PlayAnimation("", false));
}

TEST_F(TMItemPartTest, DepthDataAndTheParentPart)
{
    const XmlText scene(R"(<scene><objects>
        <object class="item" name="desk" pos_x="10" offs_x="1" pos_y="20" offs_y="2">
            <part name="top" offs_x="5" offs_y="6" parent_z="chair:seat" order0_x="1" order0_y="2" order2_x="5" order2_y="-6"/>
            <part name="lamp" zover="1" parent_z="chair:seat" order0_x="1"/>
            <part name="bad" parent_z="chair"/>
        </object>
        <object class="item" name="chair"><part name="seat"/></object>
    </objects></scene>)");
    LoadLevelObjects(scene.Root(), gCurrentBoard);
    TMItem* desk = TMItem::FindByName("desk");
    TMItemPart* top = desk->FindPart("top");
    TMItemPart* lamp = desk->FindPart("lamp");
    // The position adds the object's pos and offs to the part's offs: 10 + 1 + 5 = 16 and 20 + 2 +
    // 6 = 28.
    EXPECT_EQ(top->GetPosition().x, 16);
    EXPECT_EQ(top->GetPosition().y, 28);
    EXPECT_FALSE(top->mOwnDepth);
    EXPECT_EQ(top->mOrderPoints[0].x, 1);
    EXPECT_EQ(top->mOrderPoints[0].y, 2);
    // order1 is absent from the element and reads 0; order0 and order2 are read.
    EXPECT_EQ(top->mOrderPoints[1].x, 0);
    EXPECT_EQ(top->mOrderPoints[2].y, -6);
    // chair is declared after desk, yet chair:seat is found as the parent.
    EXPECT_EQ(top->GetParentPart(), TMItem::FindByName("chair")->FindPart("seat"));

    // With zover the part keeps its own depth, and neither parent_z nor the order points are read.
    EXPECT_TRUE(lamp->mOwnDepth);
    EXPECT_EQ(lamp->mParentZ, "") << "a part placed by itself reads no parent";
    EXPECT_EQ(lamp->mOrderPoints[0].x, 0);
    EXPECT_EQ(lamp->GetParentPart(), nullptr);
    // parent_z without a part after the item name gives no parent.
    EXPECT_EQ(desk->FindPart("bad")->GetParentPart(), nullptr);
}

TEST_F(TMItemPartTest, ReleasedImagesAreRequestedAgain)
{
    // Both sequences use the same image file; every sheet the player holds must follow acquire and
    // release.
    mScratch.WriteAnm("sign", {{"images\\sign.png", "signon", 1, 0, 0, {{0, 0, 1, 1, 0, 0}}},
                               {"images\\sign.png", "signoff", 1, 0, 0, {{0, 0, 1, 1, 0, 0}}}});
    TMItem item;
    TMItemPart part(&item);
    const XmlText xml(R"(<part name="sign"/>)");
    part.Load(xml.Root());
    ASSERT_TRUE(part.AcquireSkinImages());
    for (const AnimPlayer::Sheet& sheet : part.GetPlayer()->GetSheets())
        EXPECT_TRUE(sheet.requested);
    part.ReleaseImages(nullptr);
    for (const AnimPlayer::Sheet& sheet : part.GetPlayer()->GetSheets())
        EXPECT_FALSE(sheet.requested);

    // No .anm file matches this name, so the part gets no player, and acquiring images or playing
    // fails rather than crashing.
    TMItemPart missing(&item);
    const XmlText none(R"(<part name="nofile"/>)");
    missing.Load(none.Root());
    EXPECT_EQ(missing.GetPlayer(), nullptr);
    EXPECT_FALSE(missing.AcquireSkinImages());
    EXPECT_FALSE(missing.PlayAnimation("on", false));
}

using TMItemPartEffect = EngineFixture;

// A part's effect draws only the particles it runs, and the board leaves a part that tells its picture out of the
// regions it does not reach: so a part cannot tell while its particles are born or live, and tells again once the
// last has run out.
TEST_F(TMItemPartEffect, APartCannotTellItsPictureWhileItsParticlesRun)
{
    // A library with one effect, puffs, which the part below names in its effect attribute.
    WriteXml(mFolder / "cfg" / "effect.xml", R"(<effects><effect name="puffs"><messages/></effect></effects>)");
    MakeEngine();
    ASSERT_TRUE(LoadEffectLibrary());
    {
        TMItem item;
        item.mPresent = true;
        TMItemPart part(&item);
        part.Load(XmlText(R"(<part name="pot" effect="puffs"/>)").Root());
        ASSERT_NE(part.GetEffect(), nullptr);
        const auto tells = [&part] {
            PictureKey key;
            Pyxo::Rect bounds;
            bool scaled = false;
            return part.DescribePicture(key, bounds, scaled);
        };
        EXPECT_TRUE(tells()) << "no particles yet";

        ParticleDescription puff;
        puff.rate = 50.0f;
        puff.life = 0.3f;
        // Built on the part's effect, the system counts as that part's particles from this point
        // on.
        auto* system = new TMParticleSystem(puff, part.GetEffect()); // the engine's table owns it
        system->SetEmitting(true);
        // Emitting counts even before any update has made a particle.
        EXPECT_FALSE(tells()) << "being born";
        // Ten steps of 0.01 s at 50 a second give about 5 particles.
        for (int i = 0; i < 10; ++i)
            system->Update(0.01f);
        ASSERT_FALSE(system->GetParticles().empty());
        system->StopEmission();
        EXPECT_FALSE(tells()) << "living on";
        // With a life of 0.3 s, the loop allows up to 1 s for the last particle to run out.
        for (int i = 0; i < 100 && !system->GetParticles().empty(); ++i)
            system->Update(0.01f);
        ASSERT_TRUE(system->GetParticles().empty());
        EXPECT_TRUE(tells()) << "run out";
    }
    // The inner block destroys the part and item before the library they use is freed.
    FreeEffectLibrary();
}

} // namespace
