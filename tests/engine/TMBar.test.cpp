// The segmented bar: fill and empty segments from value / maximum, its scale, and the descriptions that give it
// nothing to divide by.
#include "engine/TMBar.h"

#include "graphics/Graphics.h"
#include "tests/engine/ControlTestKit.h"

#include <gtest/gtest.h>

namespace {

using namespace EngineTest;

// Runs on ControlFixture, which supplies Load, Target, PixelRow and the content-warning counters
// used below; each case loads a fresh bar, so no state carries between cases.
class TMBarTest : public ControlFixture {};

// The shared bar is 100 pixels wide with 10-pixel segments, so at scale 1 it has ten segments: red
// fill on the left and blue empty on the right.
constexpr const char* kBar = R"(<element type="tmbar" name="bar" width="100" height="4" seg_width="10">
    <texture id="fill" texture="red"/><texture id="empty" texture="blue"/></element>)";

TEST_F(TMBarTest, SegmentsFollowValueOverMaximum)
{
    struct Case {
        const char* name;
        const char* element;
        int maximum, value;
        float scale;
        // Sampling every 10 pixels from x = 5 lands each letter in the middle of a 10-pixel
        // segment. R is the fill colour, B the empty colour and . no pixel. At scale 1 only the
        // first ten letters fall on the 100-pixel bar.
        std::string segments;       // one letter every 10 pixels, from x = 5
        bool unusableWidth = false; // told as a content warning
    };
    // Worked case "a third fills four of ten": 1 / 3 of ten segments is 3.33, and the expected row
    // shows four filled, so a partly filled segment is drawn as fill. At scale 2 each segment is
    // 20 pixels, two letters each: three filled segments give six R, and ten segments give 20
    // letters.
    const Case cases[] = {
        {"three of ten", kBar, 10, 3, 1.0f, "RRRBBBBBBB...................."},
        {"value 0 is all empty", kBar, 10, 0, 1.0f, "BBBBBBBBBB...................."},
        {"value at the maximum is all fill", kBar, 10, 10, 1.0f, "RRRRRRRRRR...................."},
        {"a third fills four of ten", kBar, 3, 1, 1.0f, "RRRRBBBBBB...................."},
        // Segments sit side by side at twice the width, not at twice their scaled place.
        {"scale 2", kBar, 10, 3, 2.0f, "RRRRRRBBBBBBBBBBBBBB.........."},
        {"maximum 0 is all empty", kBar, 0, 5, 1.0f, "BBBBBBBBBB...................."},
        {"segment width 0 draws nothing",
         R"(<element type="tmbar" width="100" height="4" seg_width="0">
              <texture id="fill" texture="red"/><texture id="empty" texture="blue"/></element>)",
         10, 3, 1.0f, "..............................", true},
        {"segment width missing draws nothing",
         R"(<element type="tmbar" width="100" height="4">
              <texture id="fill" texture="red"/><texture id="empty" texture="blue"/></element>)",
         10, 3, 1.0f, "..............................", true},
        {"a negative segment width draws nothing",
         R"(<element type="tmbar" width="100" height="4" seg_width="-10">
              <texture id="fill" texture="red"/><texture id="empty" texture="blue"/></element>)",
         10, 3, 1.0f, "..............................", true},
        {"no empty texture draws nothing",
         R"(<element type="tmbar" width="100" height="4" seg_width="10"><texture id="fill" texture="red"/></element>)",
         10, 3, 1.0f, ".............................."},
    };
    // The exact warning text is matched, so a different wording would fail the three cases that
    // expect it.
    constexpr std::string_view kUnusableWidth = "bar: \"seg_width\" is missing or not above 0; the bar draws nothing";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count is read before Load and compared after it, so warnings from earlier cases do
        // not count; the case must add exactly one warning or none.
        const int told = ContentWarningCount(kUnusableWidth);
        auto bar = Load<TMBar>(c.element);
        EXPECT_EQ(ContentWarningCount(kUnusableWidth) - told, c.unusableWidth ? 1 : 0);
        bar->SetMax(c.maximum);
        bar->SetValue(c.value);
        bar->SetScale(c.scale);
        // 300 pixels holds the 200-pixel bar at scale 2 and all 30 samples (x = 5 to 295).
        auto target = Target(300, 8);
        Pyxo::Graphics g(target.get());
        bar->Draw(&g);
        EXPECT_EQ(PixelRow(*target, 2, 5, 10, 30), c.segments);
    }
}

/// A target that counts the stretched blits drawn into it.
class CountingTarget : public Pyxo::MemoryImage {
public:
    using MemoryImage::MemoryImage;
    // Counts every stretched blit and then forwards it, so pixels still reach the image for
    // PixelRow.
    void StretchBlt(Pyxo::Image* image, const Pyxo::Rect& destRect, const Pyxo::Rect& srcRect,
                    const Pyxo::Rect& clipRect, const Pyxo::Color& color, int drawMode, bool fastStretch) override
    {
        ++blits;
        MemoryImage::StretchBlt(image, destRect, srcRect, clipRect, color, drawMode, fastStretch);
    }
    int blits = 0;
};

// With seg_width 1 and a width near INT32_MAX, the bar has about two billion segments. The blit
// count proves that a draw only visits segments near the 30-pixel clip rather than looping over
// all of them.
TEST_F(TMBarTest, AHugeSegmentCountDrawsAtMostTheClipWidthPlusFourSegments)
{
    auto bar = Load<TMBar>(R"(<element type="tmbar" name="huge" width="2147483647" height="4" seg_width="1">
        <texture id="fill" texture="red"/><texture id="empty" texture="blue"/></element>)");
    EXPECT_TRUE(ContentWarningHas("width=\"2147483647\" is outside 0 to 4096")) << "a file cannot make it that wide";
    // The file's width was rejected, so Resize sets the huge width directly.
    bar->Resize(0, 0, INT32_MAX, 4); // code can
    bar->SetMax(2);
    // Maximum 2 and value 1 fill the first half, about 1073741823 segments. At translate 0 all 30
    // visible pixels fall in the fill.
    bar->SetValue(1); // the first half filled
    CountingTarget target(mEngine);
    target.Create(30, 4);
    target.Clear();
    // Far from the origin the float translation blurs where segments land: only the near cases show pixels.
    const struct {
        const char* name;
        int translate;
        const char* pixels;
    } cases[] = {
        {"at its start", 0, "RRRRRRRRRRRRRRRRRRRRRRRRRRRRRR"},
        {"scrolled to its middle", -(1 << 30), nullptr},
        {"scrolled past its end", INT32_MIN, ".............................."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        target.Clear();
        target.blits = 0;
        Pyxo::Graphics g(&target);
        g.Translate(c.translate, 0);
        bar->Draw(&g);
        // At most one blit per visible pixel column plus four extra segments around the clip
        // edges.
        EXPECT_LE(target.blits, 30 + 4);
        if (c.pixels) {
            EXPECT_EQ(PixelRow(target, 2, 0, 1, 30), c.pixels);
        }
    }
}

TEST_F(TMBarTest, AlphaIsTheProductOfTheAncestors)
{
    // The parent's alpha of 0.5 multiplies the bar's own 0.5, which is what the expected colour
    // checks.
    TMCandyWidget parent(nullptr);
    parent.SetAlpha(0.5f);
    auto bar = Load<TMBar>(kBar, &parent);
    bar->SetAlpha(0.5f);
    auto target = Target(100, 4);
    Pyxo::Graphics g(target.get());
    bar->Draw(&g);
    EXPECT_EQ(g.GetColor(), Pyxo::Color(255, 255, 255, 63)); // 255 x 0.5 x 0.5, truncated
    EXPECT_TRUE(g.GetColorize());
}

} // namespace
