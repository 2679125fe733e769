/*
 * Exercises the Graphics drawing context against fake destination images that record each drawing
 * call instead of changing pixels, so each test can compare the exact rectangles, positions and
 * colours Graphics passes on. DrawRecorder turns each overridden draw into a DrawCall, and
 * SizedImage only carries a size so it can serve as a source. Every test builds a 100 x 100
 * recorder and wraps it in a Graphics. It then changes state through setters or the public fields
 * such as mTransX, mScaleX and mClipRect, draws, and inspects the recorded calls or the fields.
 */
#include "graphics/Graphics.h"

#include "graphics/Image.h"
#include "graphics/Matrix3.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Pyxo::Color;
using Pyxo::Graphics;
using Pyxo::Image;
using Pyxo::Rect;

// A destination that records the operations the context hands it.
struct DrawCall {
    // Name of the override that recorded the call; fields that override does not fill stay at
    // their defaults, so whole-call equality still holds.
    std::string op;
    Rect rect; // FillRect / DrawRect rectangle, Blt source rectangle, StretchBlt destination
    int x = 0; // Blt position
    int y = 0;
    Rect src; // StretchBlt source
    Color color = Color();
    // Defaulted equality compares every field, which is why the recorder writes zeros and an empty
    // Rect into the slots an operation does not use.
    friend bool operator==(const DrawCall&, const DrawCall&) = default;
};

// The size set here is what Graphics takes as its destination bounds, giving the initial clip of
// (0, 0, 100, 100) checked later.
struct DrawRecorder : Image {
    std::vector<DrawCall> calls;
    DrawRecorder(int width, int height)
    {
        mWidth = width;
        mHeight = height;
    }
    void FillRect(const Rect& rect, const Color& color, int) override
    {
        calls.push_back({"FillRect", rect, 0, 0, {}, color});
    }
    void DrawRect(const Rect& rect, const Color& color, int) override
    {
        calls.push_back({"DrawRect", rect, 0, 0, {}, color});
    }
    // Records the source rectangle and the destination position; the source image pointer and the
    // trailing int argument are dropped.
    void Blt(Image*, int x, int y, const Rect& srcRect, const Color& color, int) override
    {
        calls.push_back({"Blt", srcRect, x, y, {}, color});
    }
    void StretchBlt(Image*, const Rect& destRect, const Rect& srcRect, const Rect&, const Color& color, int,
                    bool) override
    {
        calls.push_back({"StretchBlt", destRect, 0, 0, srcRect, color});
    }
    // The float position is truncated to int when recorded, so matrix draws can be compared with
    // Blt positions.
    void BltTransformed(Image*, const Rect*, const Color& color, int, const Rect& srcRect, const Pyxo::Matrix3&, bool,
                        float x, float y, bool) override
    {
        calls.push_back({"BltTransformed", srcRect, int(x), int(y), {}, color});
    }
};

// Source image that carries only a size, for tests where its dimensions decide the clipping.
struct SizedImage : Image {
    SizedImage(int width, int height)
    {
        mWidth = width;
        mHeight = height;
    }
};

TEST(Graphics, FillsAreTranslatedAndClipped)
{
    DrawRecorder dest(100, 100);
    Graphics g(&dest);
    // Alpha 0 makes the colour invisible, so the fill is expected to be dropped before it reaches
    // the destination.
    g.SetColor(Color(10, 20, 30, 0));
    g.FillRect(0, 0, 10, 10);
    EXPECT_TRUE(dest.calls.empty()) << "an invisible colour does not reach the destination";

    g.SetColor(Color(10, 20, 30, 40));
    // Worked case: the fill at (0, 0, 10, 10) moves to (95, -5, 10, 10), and clipping to the 100 x
    // 100 destination leaves (95, 0, 5, 5).
    g.Translate(95, -5);
    g.FillRect(0, 0, 10, 10);
    ASSERT_EQ(dest.calls.size(), 1u);
    EXPECT_EQ(dest.calls[0].rect, Rect(95, 0, 5, 5));
    EXPECT_EQ(dest.calls[0].color, Color(10, 20, 30, 40));
}

TEST(Graphics, OutlineInsideTheClipIsOneCallElseFourFills)
{
    DrawRecorder dest(100, 100);
    Graphics g(&dest);
    // An outline of width 10 covers columns 0 to 10, one more than a fill of the same size; inside
    // the clip it goes out as a single DrawRect.
    g.DrawRect(0, 0, 10, 10);
    ASSERT_EQ(dest.calls.size(), 1u);
    EXPECT_EQ(dest.calls[0].op, "DrawRect");
    EXPECT_EQ(dest.calls[0].rect, Rect(0, 0, 10, 10));

    dest.calls.clear();
    g.SetClipRect(0, 0, 10, 100); // the outline covers 11 columns: one sticks out
    g.DrawRect(0, 0, 10, 10);
    std::vector<Rect> fills;
    for (const DrawCall& call : dest.calls) {
        EXPECT_EQ(call.op, "FillRect");
        fills.push_back(call.rect);
    }
    // Expected order is top, bottom, left; each piece is cut to the 10 visible columns, and the
    // left side spans rows 1 to 9 between them.
    EXPECT_EQ(fills, (std::vector<Rect>{{0, 0, 10, 1}, {0, 10, 10, 1}, {0, 1, 1, 9}})) << "the right side is cut away";
}

TEST(Graphics, DrawImageClipsTheSourceToTheClip)
{
    DrawRecorder dest(100, 100);
    SizedImage image(10, 10);
    Graphics g(&dest);
    // Placing the image at (-5, -5) keeps its lower-right quarter: source (5, 5, 5, 5) drawn at
    // the origin, in White because colourizing is off.
    g.DrawImage(&image, -5, -5);
    ASSERT_EQ(dest.calls.size(), 1u);
    EXPECT_EQ(dest.calls[0], (DrawCall{"Blt", {5, 5, 5, 5}, 0, 0, {}, Color::White}));

    dest.calls.clear();
    g.DrawImage(&image, 100, 0);                         // outside
    // Source rectangles that reach outside the image are refused rather than trimmed.
    g.DrawImageSrcRect(&image, 0, 0, Rect(5, 0, 6, 10)); // ends past the image
    g.DrawImageSrcRect(&image, 0, 0, Rect(-1, 0, 5, 5)); // starts before it
    EXPECT_TRUE(dest.calls.empty());
}

TEST(Graphics, ColorizeDrawsImagesInTheCurrentColour)
{
    DrawRecorder dest(100, 100);
    SizedImage image(4, 4);
    Graphics g(&dest);
    g.SetColor(Color(1, 2, 3, 4));
    // With colourizing on, the current colour, alpha included, replaces White as the blit colour.
    g.SetColorize(true);
    g.DrawImageSrcRect(&image, 10, 20, Rect(1, 1, 2, 2));
    ASSERT_EQ(dest.calls.size(), 1u);
    EXPECT_EQ(dest.calls[0], (DrawCall{"Blt", {1, 1, 2, 2}, 10, 20, {}, Color(1, 2, 3, 4)}));
}

TEST(Graphics, TranslationIsTruncatedAfterTheAddition)
{
    DrawRecorder dest(100, 100);
    SizedImage image(4, 4);
    Graphics g(&dest);
    // 0 + 0.7 truncates to 0, so the fraction is dropped only after the translation has been
    // added.
    g.mTransX = 0.7f;
    g.DrawImage(&image, 0, 0);
    ASSERT_EQ(dest.calls.size(), 1u);
    EXPECT_EQ(dest.calls[0].x, 0);

    // The recorder truncates the float position, so 3.0 arrives as 3.
    g.DrawImageMatrix(&image, Pyxo::Matrix3(true), Rect(0, 0, 4, 4), 3.0f, 4.0f);
    EXPECT_EQ(dest.calls.back().x, 3) << "matrix draws take their position as it is";
    EXPECT_EQ(g.mTransX, 0.0f);
}

TEST(Graphics, ScaledImagesAreStretchedAboutTheOrigin)
{
    DrawRecorder dest(100, 100);
    SizedImage image(10, 10);
    Graphics g(&dest);
    g.mScaleX = 2.0f;
    g.mScaleY = 0.5f;
    g.mScaleOrigX = 10.0f;
    g.mScaleOrigY = 10.0f;
    // Worked case: x = 10 + (15 - 10) * 2 = 20, y = 10 + (20 - 10) * 0.5 = 15, and the size is 10
    // * 2 by 10 * 0.5, giving (20, 15, 20, 5) with the whole image as source.
    g.DrawImage(&image, 15, 20);
    ASSERT_EQ(dest.calls.size(), 1u);
    EXPECT_EQ(dest.calls[0].op, "StretchBlt");
    EXPECT_EQ(dest.calls[0].rect, Rect(20, 15, 20, 5));
    EXPECT_EQ(dest.calls[0].src, Rect(0, 0, 10, 10));
}

TEST(Graphics, StateStackRestoresAndIgnoresAnEmptyPop)
{
    DrawRecorder dest(100, 100);
    Graphics g(&dest);
    // Popping with nothing pushed is expected to leave the state untouched.
    g.PopState();
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 100, 100));

    g.PushState();
    g.Translate(10, 10);
    // ClipRect is translated first, so (0, 0, 20, 20) becomes (10, 10, 20, 20), and is then
    // intersected with the current clip.
    g.ClipRect(0, 0, 20, 20);
    g.ClipRect(-100, -100, 1000, 1000); // only ever shrinks
    g.SetColor(Color(1, 2, 3));
    EXPECT_EQ(g.mClipRect, Rect(10, 10, 20, 20));
    g.PopState();
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 100, 100));
    EXPECT_EQ(g.mTransX, 0.0f);
    EXPECT_EQ(g.GetColor(), Color());

    Graphics copy(g);
    copy.PopState(); // a copy starts with an empty stack
    g.SetClipRect(50, 50, 100, 100);
    // SetClipRect replaces the clip but is still bounded by the destination: (50, 50, 100, 100)
    // becomes (50, 50, 50, 50).
    EXPECT_EQ(g.mClipRect, Rect(50, 50, 50, 50));
}

TEST(Graphics, WithoutADestinationNothingIsVisible)
{
    Graphics g(nullptr);
    // A null destination is expected to be replaced by an image with a zero clip, so the draws
    // below must return without effect or crash.
    ASSERT_NE(g.mDestImage, nullptr);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 0, 0));
    EXPECT_FALSE(g.mIs3D);
    g.FillRect(0, 0, 10, 10);
    g.DrawString(L"no font", 0, 0);
}

TEST(Graphics, TiledBoxCoversTheDestinationExactly)
{
    DrawRecorder dest(100, 100);
    SizedImage image(3, 3);
    Graphics g(&dest);
    // A 3 x 3 image splits into one-pixel corners, edges and middle; the corners stay fixed while
    // the edges and middle repeat to fill the box.
    g.DrawImageTiledBox(Rect(0, 0, 10, 4), &image);

    std::vector<std::vector<int>> covered(4, std::vector<int>(10, 0));
    int corners = 0;
    int edges = 0;
    int middles = 0;
    for (const DrawCall& call : dest.calls) {
        ASSERT_EQ(call.op, "Blt");
        ASSERT_EQ(call.rect.mWidth, 1);
        ASSERT_EQ(call.rect.mHeight, 1);
        covered[size_t(call.y)][size_t(call.x)] += 1;
        // Source column or row 1 is the middle strip of the 3 x 3 image, so a source with neither
        // coordinate at 1 is a corner.
        const bool cornerSource = call.rect.mX != 1 && call.rect.mY != 1;
        const bool middleSource = call.rect.mX == 1 && call.rect.mY == 1;
        (cornerSource ? corners : middleSource ? middles : edges) += 1;
    }
    // Box 10 x 4: top and bottom edges repeat over 10 - 2 = 8 columns each, left and right over 4
    // - 2 = 2 rows, and the middle over 8 x 2 = 16 cells, 40 blits for 40 pixels.
    EXPECT_EQ(corners, 4);
    EXPECT_EQ(edges, 8 + 8 + 2 + 2);
    EXPECT_EQ(middles, 16);
    for (const auto& row : covered) {
        EXPECT_EQ(row, std::vector<int>(10, 1));
    }
}

TEST(Graphics, TiledBoxCutsTheLastTileAtTheBox)
{
    DrawRecorder dest(100, 100);
    SizedImage image(9, 9); // 3 x 3 corners, 3 x 3 middle
    Graphics g(&dest);
    g.DrawImageTiledBox(Rect(0, 0, 10, 10), &image);
    int covered = 0;
    // With a 10-wide box and 3-pixel corners the middle span is 4, so a 3-pixel tile repeats once
    // and a 1-pixel cut ends it at the box edge.
    for (const DrawCall& call : dest.calls) {
        EXPECT_LE(call.x + call.rect.mWidth, 10);
        EXPECT_LE(call.y + call.rect.mHeight, 10);
        covered += call.rect.mWidth * call.rect.mHeight;
    }
    // No call reaches past the box, and the areas add up to exactly its 100 pixels.
    EXPECT_EQ(covered, 100);
}

} // namespace
