/*
 * Tests the text side of Graphics: colour codes, justification and character ranges in
 * WriteString, and how DrawWrappedText and GetWrappedTextHeight break, place and measure lines.
 * FakeFont gives fixed widths and records every string it is asked to draw as a Drawn, so the
 * tests read exact positions, texts and colours. The GraphicsText fixture declares image and font
 * before g, so both exist when g is built around the image and given the font and the starting
 * colour kStart. Descent, height 12 minus ascent 8, is 4, which every returned height adds below
 * its last baseline.
 */
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Pyxo::Color;
using Pyxo::Graphics;
using Pyxo::Rect;

struct Drawn {
    int x;
    int y;
    std::wstring text;
    Color color = Color();
    friend bool operator==(const Drawn&, const Drawn&) = default;
};

// Lets gtest print a Drawn in failure messages; the wide text is narrowed element by element,
// which reads right for the ASCII strings used here.
void PrintTo(const Drawn& d, std::ostream* os)
{
    *os << "(" << d.x << ", " << d.y << ", \"" << std::string(d.text.begin(), d.text.end()) << "\", ";
    Pyxo::PrintTo(d.color, os);
    *os << ")";
}

// Every character is 10 pixels wide, except 'i' (4) and a space (5); records what it draws.
struct FakeFont : Pyxo::Font {
    std::vector<Drawn> drawn;
    FakeFont()
    {
        mAscent = 8;
        mAscentPadding = 1;
        mHeight = 12;
        mLineSpacingOffset = 2;
    }
    // Carets, digits and line feeds all fall to 10, so with colour codes off ^FF0000^ measures 8 x
    // 10 = 80.
    static int Width(wchar_t c) { return c == L'i' ? 4 : c == L' ' ? 5 : 10; }
    int StringWidth(const std::wstring& text) override
    {
        int width = 0;
        for (const wchar_t c : text) {
            width += Width(c);
        }
        return width;
    }
    void DrawString(Graphics*, int x, int y, const std::wstring& text, const Color& color, const Rect&) override
    {
        drawn.push_back({x, y, text, color});
    }
    // Copies the whole fake, recorded calls included.
    std::unique_ptr<Font> Duplicate() const override { return std::make_unique<FakeFont>(*this); }
};

struct TextSizedImage : Pyxo::Image {
    TextSizedImage()
    {
        mWidth = 400;
        mHeight = 400;
    }
};

class GraphicsText : public ::testing::Test {
protected:
    // g is built from image, which member declaration order guarantees is already constructed.
    GraphicsText() : g(&image)
    {
        g.SetFont(&font);
        g.SetColor(Color(1, 2, 3, 200));
    }
    TextSizedImage image;
    FakeFont font;
    Graphics g;
};

// Colour codes replace only red, green and blue, so every coloured result below keeps this alpha
// of 200.
const Color kStart(1, 2, 3, 200);

TEST_F(GraphicsText, ColourCodesSwitchColourAndAreNotMeasured)
{
    // Only a and b are measured, 10 each; b starts at 5 + 10 = 15 in the colour the code set.
    EXPECT_EQ(g.WriteString(L"a^FF0000^b", 5, 7), 20);
    EXPECT_EQ(font.drawn, (std::vector<Drawn>{{5, 7, L"a", kStart}, {15, 7, L"b", Color(255, 0, 0, 200)}}));
    EXPECT_EQ(g.GetColor(), Color(255, 0, 0, 200)) << "the last code's colour stays";
}

TEST_F(GraphicsText, CodeForms)
{
    struct Case {
        const char* name;
        std::wstring text;
        int width;
        std::vector<Drawn> drawn;
    };
    // Widths count only drawn characters: a^b measures 30, and text cut short by an incomplete
    // code measures what came before it.
    const Case cases[] = {
        {"doubled caret is one caret", L"a^^b", 30, {{0, 0, L"a^b", kStart}}},
        {"short code ends the text", L"ab^12", 20, {{0, 0, L"ab", kStart}}},
        {"lower-case digits, bad digits count as 0", L"^a0Zb0c^x", 10, {{0, 0, L"x", Color(0xA0, 0x0B, 0x0C, 200)}}},
        {"oldclr restores", L"^00ff00^a^oldclr^b", 20, {{0, 0, L"a", Color(0, 255, 0, 200)}, {10, 0, L"b", kStart}}},
        {"o that is not oldclr is black", L"^ozzzzz^a", 10, {{0, 0, L"a", Color(0, 0, 0, 200)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        font.drawn.clear();
        g.SetColor(kStart);
        EXPECT_EQ(g.WriteString(c.text, 0, 0), c.width);
        EXPECT_EQ(font.drawn, c.drawn);
    }
}

TEST_F(GraphicsText, CodesOffDrawEveryCharacter)
{
    g.mWriteColoredString = false;
    // With codes off the whole string is drawn as plain text in the starting colour.
    EXPECT_EQ(g.WriteString(L"^FF0000^", 0, 0), 80);
    EXPECT_EQ(font.drawn, (std::vector<Drawn>{{0, 0, L"^FF0000^", kStart}}));
}

TEST_F(GraphicsText, Justification)
{
    struct Case {
        int justification;
        int x;
    };
    // Within 100 pixels from x 100, the 30-wide text centres at 100 + (100 - 30) / 2 = 135 for 0
    // and sits at 100 + 70 for 1; any other value, 2 included, leaves it at the left.
    const Case cases[] = {{0, 100 + 35}, {1, 100 + 70}, {-1, 100}, {2, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.justification);
        font.drawn.clear();
        EXPECT_EQ(g.WriteString(L"abc", 100, 0, 100, c.justification), 30);
        ASSERT_EQ(font.drawn.size(), 1u);
        EXPECT_EQ(font.drawn[0].x, c.x);
    }
    font.drawn.clear();
    // Passing false for the draw flag returns the width alone.
    EXPECT_EQ(g.WriteString(L"abc", 0, 0, 100, 0, false), 30);
    EXPECT_TRUE(font.drawn.empty()) << "measuring draws nothing";
}

TEST_F(GraphicsText, RangeAndLimit)
{
    // Start 2 and length 3 take cde; a length running past the end, as 4 and 10, stops at the last
    // character.
    EXPECT_EQ(g.WriteString(L"abcdef", 0, 0, -1, -1, true, 2, 3), 30);
    EXPECT_EQ(font.drawn.back().text, L"cde");
    EXPECT_EQ(g.WriteString(L"abcdef", 0, 0, -1, -1, true, 4, 10), 20);
    EXPECT_EQ(font.drawn.back().text, L"ef");

    // The last argument is an end index: starting at 2 with 3 characters, index 4 stops after cd;
    // starting at the limit, as with 4 and 4, draws nothing and returns -1.
    EXPECT_EQ(g.WriteStringLimited(L"abcdef", 0, 0, -1, -1, true, 2, 3, -1, 4), 20);
    EXPECT_EQ(font.drawn.back().text, L"cd");
    font.drawn.clear();
    EXPECT_EQ(g.WriteStringLimited(L"abcdef", 0, 0, -1, -1, true, 4, 2, -1, 4), -1);
    EXPECT_EQ(g.WriteStringLimited(L"abcdef", 0, 0, -1, -1, true, 1, -1, -1, 3), 20) << "to the end, then limited";
    EXPECT_EQ(font.drawn.back().text, L"bc");
}

// Lines as (x, baseline, text) in drawing order.
std::vector<Drawn> Lines(const FakeFont& font)
{
    std::vector<Drawn> lines = font.drawn;
    for (Drawn& d : lines) {
        d.color = Color();
    }
    return lines;
}

TEST_F(GraphicsText, WrapsAtSpacesAndLineFeeds)
{
    int widest = -1;
    // Baselines start at y + ascent - padding = 10 + 7; line spacing 14.
    const int height = g.DrawWrappedText(Rect(20, 10, 60, 100), L"abc def ghi\njk", -1, -1, &widest);
    EXPECT_EQ(Lines(font), (std::vector<Drawn>{{20, 17, L"abc"}, {20, 31, L"def ghi"}, {20, 45, L"jk"}}));
    EXPECT_EQ(height, 4 + 45 - 10); // descent + last baseline - top
    // The candidate for the widest line counts on to the character that broke it ("abc de" and "f").
    EXPECT_EQ(widest, 69);
    EXPECT_EQ(g.GetColor(), kStart);
}

TEST_F(GraphicsText, CutsAWordWiderThanTheLine)
{
    int widest = 0;
    int lastWidth = 0;
    // The word alone exceeds 25: two characters (20) fit and three (30) do not, so it is cut every
    // two. The 10 passed here sets line spacing, giving baselines 7, 17, 27 and 37, and the last
    // pointer receives the last line's width, 10 for g.
    g.DrawWrappedText(Rect(0, 0, 25, 100), L"abcdefg", 10, -1, &widest, -1, &lastWidth);
    EXPECT_EQ(Lines(font), (std::vector<Drawn>{{0, 7, L"ab"}, {0, 17, L"cd"}, {0, 27, L"ef"}, {0, 37, L"g"}}));
    EXPECT_EQ(widest, 20);
    EXPECT_EQ(lastWidth, 10);
}

TEST_F(GraphicsText, NarrowerThanOneCharacterStillProgresses)
{
    // With no room at all each line still takes one character, so wrapping ends.
    g.DrawWrappedText(Rect(0, 0, 0, 100), L"ab", 10);
    EXPECT_EQ(Lines(font), (std::vector<Drawn>{{0, 7, L"a"}, {0, 17, L"b"}}));
}

TEST_F(GraphicsText, CharacterLimitStopsTheText)
{
    // The limit counts characters from the start of the text, spaces included, so 7 stops after
    // abcd ef.
    g.DrawWrappedText(Rect(0, 0, 60, 100), L"abcd efgh ijkl", 10, -1, nullptr, 7);
    EXPECT_EQ(Lines(font), (std::vector<Drawn>{{0, 7, L"abcd"}, {0, 17, L"ef"}}));

    font.drawn.clear();
    const int height = g.DrawWrappedText(Rect(0, 0, 25, 100), L"abcdefg", 10, -1, nullptr, 3);
    EXPECT_EQ(Lines(font), (std::vector<Drawn>{{0, 7, L"ab"}, {0, 17, L"c"}}));
    EXPECT_EQ(height, 4 + 27 - 10 - 0) << "the limit ends the walk where it is reached";
}

TEST_F(GraphicsText, ColourCodesCarryAcrossLinesAndAreRestoredAtTheEnd)
{
    // The red set on the first line is still in force when c starts the second line, and oldclr
    // brings back kStart for d.
    g.DrawWrappedText(Rect(0, 0, 35, 100), L"a^FF0000^b c^oldclr^d", 10);
    ASSERT_EQ(font.drawn.size(), 4u);
    EXPECT_EQ(font.drawn[0], (Drawn{0, 7, L"a", kStart}));
    EXPECT_EQ(font.drawn[1], (Drawn{10, 7, L"b", Color(255, 0, 0, 200)}));
    EXPECT_EQ(font.drawn[2], (Drawn{0, 17, L"c", Color(255, 0, 0, 200)}));
    EXPECT_EQ(font.drawn[3], (Drawn{10, 17, L"d", kStart}));
    EXPECT_EQ(g.GetColor(), kStart);
}

TEST_F(GraphicsText, LinesOutsideTheClipAreSkipped)
{
    g.SetClipRect(0, 20, 400, 10); // baselines 7, 17, 27, 37: visible from 20 to 20 + 10 + 10
    // Each letter takes its own line because a b is 25 wide; a and b lie above the clip and are
    // skipped.
    g.DrawWrappedText(Rect(0, 0, 15, 400), L"a b c d e", 10);
    std::vector<std::wstring> texts;
    for (const Drawn& d : font.drawn) {
        texts.push_back(d.text);
    }
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"c", L"d", L"e"})) << "the last line is always written";
}

TEST_F(GraphicsText, LineOffsetContinuesAParagraph)
{
    int offset = 30;
    // The offset starts the first line at x 30 and comes back as where the last line ends, 30 + 20
    // = 50.
    g.DrawWrappedText(Rect(0, 0, 100, 100), L"ab", 10, -1, nullptr, -1, &offset);
    EXPECT_EQ(Lines(font), (std::vector<Drawn>{{30, 7, L"ab"}}));
    EXPECT_EQ(offset, 50);

    font.drawn.clear();
    offset = 90;
    // x fits from 90 to 100; yz does not, so it starts a new line at 0 and the offset returns 20.
    g.DrawWrappedText(Rect(0, 0, 100, 100), L"x yz", 10, -1, nullptr, -1, &offset);
    EXPECT_EQ(Lines(font), (std::vector<Drawn>{{90, 7, L"x"}, {0, 17, L"yz"}}));
    EXPECT_EQ(offset, 20);
}

TEST_F(GraphicsText, EmptyTextAndTrailingLineFeed)
{
    int offset = 77;
    // With no text the height is descent plus first baseline, less one spacing and the top: 4 + 17
    // - 14 - 10 = -3.
    EXPECT_EQ(g.DrawWrappedText(Rect(0, 10, 100, 100), L"", 14), 4 + 17 - 14 - 10);
    EXPECT_TRUE(font.drawn.empty());

    // The trailing line feed opens an empty line whose baseline 31 counts in the height, 4 + 31 -
    // 10 = 25, and the offset comes back as that empty line's end, 0.
    EXPECT_EQ(g.DrawWrappedText(Rect(0, 10, 100, 100), L"ab\n", 14, -1, nullptr, -1, &offset), 4 + 17 + 14 - 10);
    EXPECT_EQ(Lines(font), (std::vector<Drawn>{{77, 17, L"ab"}}));
    EXPECT_EQ(offset, 0);
}

TEST_F(GraphicsText, WrappedHeightMeasuresWithoutDrawing)
{
    int widest = 0;
    g.SetFont(nullptr);
    EXPECT_EQ(g.GetWrappedTextHeight(60, L"abc", -1, &widest), 0) << "no font, no text";
    g.SetFont(&font);
    const int height = g.GetWrappedTextHeight(60, L"abc def ghi", -1, &widest);
    EXPECT_EQ(height, 4 + 35 - 14); // baselines 7 and 21
    EXPECT_EQ(widest, 65);
    EXPECT_EQ(g.GetColor(), kStart);
}

} // namespace
