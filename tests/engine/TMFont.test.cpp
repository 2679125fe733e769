// The engine's named fonts: system fonts with the defaults of a sparse element, image fonts with their scale,
// elements that are left out, and a second font of a name replacing the first only until fonts are looked up.
#include "engine/TMFont.h"

#include "graphics/FontData.h"
#include "graphics/ImageFont.h"
#include "graphics/SysFont.h"
#include "tests/engine/EngineTestKit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace EngineTest;

// Writes three descriptor files into the fonts folder before the engine is made, so every test can
// load image fonts from them.
class TMFontTest : public EngineFixture {
protected:
    void SetUp() override
    {
        // The base SetUp runs first because the files below are written into mFolder.
        EngineFixture::SetUp();
        // A descriptor as the game stores them: UTF-16LE without a byte-order mark.
        std::vector<uint8_t> bytes;
        // Each ASCII character becomes two bytes, its code and then 0, which is UTF-16LE; 'S'
        // becomes 0x53 0x00. The std::string built from the literal holds no terminator, so none
        // is written.
        for (const char c :
             std::string("SetDefaultPointSize 12;\nCreateLayer Main;\nLayerSetCharWidths Main ('a') (7);\n")) {
            bytes.push_back(static_cast<uint8_t>(c));
            bytes.push_back(0);
        }
        WriteBytes(mFolder / "fonts" / "plain.txt", bytes);
        // A descriptor cut to one byte, and one that reads but shows nothing.
        WriteBytes(mFolder / "fonts" / "cut.txt", {'x'});
        // The same UTF-16LE encoding spelled out byte by byte: a descriptor that parses but gives
        // no character any width.
        WriteBytes(mFolder / "fonts" / "blank.txt", {'C', 0, 'r', 0, 'e', 0, 'a', 0, 't', 0, 'e', 0, 'L', 0,
                                                     'a', 0, 'y', 0, 'e', 0, 'r', 0, ' ', 0, 'M', 0, ';', 0});
        mEngine = &MakeEngine();
        // The font table is built over the engine, which the system fonts then keep in mApp.
        mFonts = std::make_unique<TMFont>(mEngine);
    }

    void TearDown() override
    {
        // The fonts are destroyed before the base TearDown, so they go before the engine they were
        // made with.
        mFonts.reset();
        EngineFixture::TearDown();
    }

    // Parses the text and hands the root element to the font table; the ASSERT returns from this
    // helper only, so a malformed literal skips the Load.
    void Load(const char* xml)
    {
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(xml)) << xml;
        mFonts->Load(document.child("root"));
    }

    // Returns null both for a name that is not defined and for a font that is not a system font.
    Pyxo::SysFont* System(const char* name) { return dynamic_cast<Pyxo::SysFont*>(mFonts->Find(name)); }

    EngineApp* mEngine = nullptr;
    std::unique_ptr<TMFont> mFonts;
};

TEST_F(TMFontTest, ASystemFontWithoutSizeOrStyleIsTwelvePointsPlain)
{
    Load(R"(<root>
        <font name="sparse" type="System" face="DejaVu Sans"/>
        <font name="explicit" type="System" face="DejaVu Sans" size="12" bold="false" italic="false" underline="false"/>
        <font name="bold" type="System" face="DejaVu Sans" size="12" bold="true"/>
        <font name="small" type="System" face="DejaVu Sans" size="8"/>
    </root>)");
    Pyxo::SysFont* sparse = System("sparse");
    Pyxo::SysFont* explicitly = System("explicit");
    ASSERT_NE(sparse, nullptr);
    ASSERT_NE(explicitly, nullptr);
    // Without the face installed the height and file comparisons below prove nothing, hence this
    // guard.
    ASSERT_TRUE(explicitly->IsValid()) << "the test needs the DejaVu fonts";
    // A font with no size or style attributes must match one declared as 12 points and plain in
    // height and in font file.
    EXPECT_EQ(sparse->GetHeight(), explicitly->GetHeight());
    EXPECT_GT(sparse->GetHeight(), System("small")->GetHeight());
    EXPECT_EQ(sparse->GetFontFile(), explicitly->GetFontFile());
    // Turning on bold alone must select a different font file.
    EXPECT_NE(sparse->GetFontFile(), System("bold")->GetFontFile());
    EXPECT_EQ(sparse->mApp, mEngine);
}

TEST_F(TMFontTest, AnImageFontTakesItsScaleAndOneThatShowsNoTextGivesWayToASystemFont)
{
    // The upper-case face path of "unscaled" names the same descriptor as "scaled", so the face
    // lookup ignores case.
    Load(R"(<root>
        <font name="scaled" type="Image" face="fonts\plain.txt" scale="1.5"/>
        <font name="unscaled" type="Image" face="FONTS\PLAIN.TXT"/>
        <font name="missing" type="Image" face="fonts\none.txt"/>
        <font name="cut" type="Image" face="fonts\cut.txt"/>
        <font name="blank" type="Image" face="fonts\blank.txt"/>
    </root>)");
    auto* scaled = dynamic_cast<Pyxo::ImageFont*>(mFonts->Find("scaled"));
    auto* unscaled = dynamic_cast<Pyxo::ImageFont*>(mFonts->Find("unscaled"));
    ASSERT_NE(scaled, nullptr);
    ASSERT_NE(unscaled, nullptr);
    EXPECT_DOUBLE_EQ(scaled->mScale, 1.5);
    // mActiveListValid shows the font was prepared as it loaded, not only when first drawn.
    EXPECT_TRUE(scaled->mActiveListValid) << "prepared";
    EXPECT_DOUBLE_EQ(unscaled->mScale, 1.0);

    // Text in a font that shows nothing is no text at all: a name card's edit would take no letter.
    const struct {
        const char* name;
        const char* told;
    } broken[] = {
        {"missing", "font \"missing\": descriptor fonts\\none.txt did not load"},
        {"cut", "font \"cut\": descriptor fonts\\cut.txt shows no letter or digit"},
        {"blank", "font \"blank\": descriptor fonts\\blank.txt shows no letter or digit"},
    };
    // For each broken descriptor a system font takes the name, can measure the letter a, and a
    // content warning names the font, the cause and the face that stands in.
    for (const auto& c : broken) {
        SCOPED_TRACE(c.name);
        Pyxo::SysFont* standIn = System(c.name);
        ASSERT_NE(standIn, nullptr);
        EXPECT_TRUE(standIn->IsValid());
        EXPECT_GT(standIn->CharWidth(L'a'), 0);
        EXPECT_TRUE(
            ContentWarningHas(std::string("(an XML document): ") + c.told + "; the system font DejaVu Sans stands in"));
    }
}

TEST_F(TMFontTest, ElementsWithoutNameOrKnownTypeAreLeftOut)
{
    // Elements left out: one without a name, one without a type, a type in lower case, an unknown
    // type, and an element not named font.
    Load(R"(<root>
        <font type="System" face="DejaVu Sans" size="10"/>
        <font name="typeless" face="DejaVu Sans" size="10"/>
        <font name="lower" type="system" face="DejaVu Sans" size="10"/>
        <font name="other" type="Vector" face="DejaVu Sans"/>
        <fonts name="wrong element" type="System" face="DejaVu Sans"/>
    </root>)");
    // The empty name and a name defined nowhere must also find nothing.
    for (const char* name : {"", "typeless", "lower", "other", "wrong element", "never defined"})
        EXPECT_EQ(mFonts->Find(name), nullptr) << name;
    // The element without a name and the one without a type give the same warning, counted twice.
    EXPECT_EQ(ContentWarningCount("font without a name or a type; left out"), 2);
    // "system" is rejected, so the type match is case-sensitive.
    EXPECT_TRUE(ContentWarningHas("font \"lower\": type \"system\" is neither \"System\" nor \"Image\"; left out"));
    EXPECT_TRUE(ContentWarningHas("font \"other\": type \"Vector\" is neither \"System\" nor \"Image\"; left out"));
}

TEST_F(TMFontTest, ASecondFontOfANameReplacesTheFirstUntilFontsAreLookedUp)
{
    Load(R"(<root>
        <font name="title" type="System" face="DejaVu Sans" size="8"/>
        <font name="title" type="System" face="DejaVu Sans" size="20"/>
    </root>)");
    Pyxo::SysFont* title = System("title");
    ASSERT_NE(title, nullptr);
    const int height = title->GetHeight();
    // The height in pixels exceeds 20 only for the 20-point definition, so the later definition
    // has replaced the 8-point one.
    EXPECT_GT(height, 20) << "the later definition";

    // Whoever looked the font up keeps it: a later definition does not delete it under them.
    Load(R"(<root><font name="title" type="System" face="DejaVu Sans" size="8"/>
                  <font name="body" type="System" face="DejaVu Sans" size="8"/></root>)");
    EXPECT_EQ(System("title"), title);
    EXPECT_EQ(title->GetHeight(), height);
    EXPECT_NE(System("body"), nullptr) << "new names still enter";
    EXPECT_TRUE(ContentWarningHas("font \"title\" defined again after fonts were looked up; the first stays"));
    EXPECT_FALSE(ContentWarningHas("font \"body\""));
}

} // namespace
