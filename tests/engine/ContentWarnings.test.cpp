// Faults of the content are logged as content warnings (warning level, area "content"), so that a check can ask
// for a run without any; the engine's other diagnostics stay at the debug level.
#include "engine/CursorTable.h"
#include "engine/EffectLibrary.h"
#include "engine/EngineLog.h"
#include "engine/TMDialog.h"
#include "engine/TMEngine.h"
#include "engine/TMFont.h"
#include "engine/TextureTable.h"
#include "engine/XmlConfig.h"
#include "tests/SuiteLabels.h"
#include "tests/engine/EngineTestKit.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace EngineTest;

// Collects every log entry with its level and area, so a test can check both which lines became
// content warnings and which stayed at the debug level.
class ContentWarningsTest : public EngineFixture {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so this sink sits beside the fixture's own collection;
        // SetLogSink returns the sink it replaces, and that one is kept in mInner.
        EngineFixture::SetUp();
        // Every entry with its level, beside the fixture's own collection.
        mInner = Platform::SetLogSink([this](Platform::LogLevel level, const char* area, const std::string& text) {
            // Pushes and reads share mLevelsLock, so an entry logged from another thread cannot
            // race with Warnings() or a test's reads.
            const std::lock_guard lock(mLevelsLock);
            mEntries.push_back({level, area, text});
        });
    }
    void TearDown() override
    {
        // The replaced sink goes back before the base tears down, so no later log call reaches the
        // lambda, which captures this and writes into members that are about to be destroyed.
        Platform::SetLogSink(mInner);
        EngineFixture::TearDown();
    }

    // One log call as received; the area is copied out of the C string it came as.
    struct Entry {
        Platform::LogLevel level;
        std::string area;
        std::string text;
    };
    // Keeps only warning-level entries whose area is kContentLogArea, in the order they were
    // logged; debug entries and warnings of other areas are dropped.
    std::vector<std::string> Warnings()
    {
        const std::lock_guard lock(mLevelsLock);
        std::vector<std::string> texts;
        for (const Entry& entry : mEntries) {
            if (entry.level == Platform::LogLevel::Warning && entry.area == kContentLogArea)
                texts.push_back(entry.text);
        }
        return texts;
    }

    std::mutex mLevelsLock;
    std::vector<Entry> mEntries;
    // The sink that was in place before SetUp, restored in TearDown.
    Platform::LogSink mInner;
};

ILVANE_THREADED_SUITE(ContentWarningsTest);

TEST_F(ContentWarningsTest, AreWarningsOfTheContentAreaBesideTheDebugLog)
{
    // The format is filled in as for printf: "%s" with "hud" gives the text the check expects.
    EngineContentWarning("texture \"%s\" is missing", "hud");
    EngineLog("not built yet: %s", "Something");
    EXPECT_EQ(Warnings(), std::vector<std::string>{"texture \"hud\" is missing"});
    // The lock is held to the end of the test, so mEntries is read under the same lock its writers
    // take.
    const std::lock_guard lock(mLevelsLock);
    // Exactly two entries: index 0 is the content warning, and index 1 is the EngineLog call, kept
    // at the debug level in area "engine".
    ASSERT_EQ(mEntries.size(), 2u);
    EXPECT_EQ(mEntries[1].level, Platform::LogLevel::Debug);
    EXPECT_EQ(mEntries[1].area, "engine");
}

TEST_F(ContentWarningsTest, NameEveryMissingPictureFontEffectAndCursor)
{
    WriteMinimalContent();
    WriteXml(mFolder / "cfg" / "ui.xml", R"(<root>
  <texture id="ground" file="images\ground.png"/>
  <texture id="gone" file="images\gone.png"/>
  <font name="sheet" type="Image" face="fonts\none.txt"/>
  <cursors mode="normal" image="gone"/>
  <element type="tmdialog" name="screen" width="100" height="100">
    <element type="tmtext" name="picture" effect="no_such_effect">
      <texture id="normal" texture="gone"/>
      <textattr id="normal" color="ff000000" font="sheet"/>
    </element>
    <element type="tmtext" name="fine">
      <texture id="normal" texture="ground"/>
    </element>
  </element>
</root>)");
    EngineApp& engine = MakeEngine();
    ASSERT_EQ(InitExitCode(engine), -1);
    engine.LoadContent();
    const std::unique_ptr<pugi::xml_document> interface = XmlOpenDocument("cfg\\ui.xml");
    ASSERT_TRUE(interface);
    TMDialog screen(nullptr, &engine);
    screen.LoadByName(XmlSelectNode(*interface, "root"), "screen");

    // The vectors are compared in order, so the warnings must arrive in this sequence; the element
    // "fine", whose texture "ground" is known, adds none.
    const std::vector<std::string> expected = {
        // This folder has neither an effect library nor an actor configuration.
        "cfg\\effect.xml: missing or cannot be opened; no effects",
        "cfg\\cfg.xml: missing or cannot be opened; its tables stay empty",
        "texture \"gone\": images\\gone.png cannot be read; the id stays unknown",
        "cfg\\ui.xml: font \"sheet\": descriptor fonts\\none.txt did not load; the system font DejaVu Sans stands in",
        "cursor \"normal\": texture \"gone\" is not in cfg\\ui.xml; left out",
        "effect \"no_such_effect\" is not in cfg\\effect.xml; the widget shows and hides at once",
        "texture \"gone\" is not in cfg\\ui.xml; the frame draws nothing",
    };
    // Warnings() returns a copy taken under the lock, so the comparison runs without holding it.
    const std::vector<std::string> warnings = Warnings();
    EXPECT_EQ(warnings, expected);
}

TEST_F(ContentWarningsTest, ControlSizesAreHeldToTheScreenAndTogetherToABudgetAndNamed)
{
    WriteMinimalContent();
    // Two controls of the largest size fit the budget with the rest; the third would pass it.
    std::string bigOnes;
    // Three controls of the largest size, big0 to big2, follow "fine" in the document, so they are
    // charged after every other control.
    for (int i = 0; i < 3; ++i)
        bigOnes += "<element type=\"tmtext\" name=\"big" + std::to_string(i) + "\" width=\"4096\" height=\"4096\"/>";
    WriteXml(mFolder / "cfg" / "ui.xml", R"(<root>
  <element type="tmdialog" name="name_dialog" width="400" height="300">
    <element type="tmtext" name="hint" width="10000000" height="24"/>
    <element type="tmbutton" name="ok" width="80" height="2147483647"/>
    <element type="tmtext" name="wrapped" width="4294967295" height="-1"/>
    <element type="tmtext" name="fine" width="800" height="600"/>)" +
                                             bigOnes + R"(
  </element>
</root>)");
    EngineApp& engine = MakeEngine();
    ASSERT_EQ(InitExitCode(engine), -1);
    // Charged pixels are counted across all widgets, so the test reads a baseline here and checks
    // after the dialog is gone that the count is back to it.
    const int64_t before = TMCandyWidget::GetChargedPixels();
    const std::unique_ptr<pugi::xml_document> interface = XmlOpenDocument("cfg\\ui.xml");
    ASSERT_TRUE(interface);
    {
        TMDialog screen(nullptr, &engine);
        screen.LoadByName(XmlSelectNode(*interface, "root"), "name_dialog");
        ASSERT_TRUE(screen.FindChild("hint") && screen.FindChild("ok") && screen.FindChild("fine"));
        EXPECT_EQ(screen.FindChild("hint")->mWidth, TMCandyWidget::kMaxSide);
        EXPECT_EQ(screen.FindChild("hint")->mHeight, 24);
        EXPECT_EQ(screen.FindChild("ok")->mHeight, TMCandyWidget::kMaxSide);
        // 4294967295 does not fit in an int; the width keeps its starting value of 0 instead of
        // turning into -1.
        EXPECT_EQ(screen.FindChild("wrapped")->mWidth, 0) << "never passed on wrapped to -1";
        EXPECT_EQ(screen.FindChild("wrapped")->mHeight, 0);
        EXPECT_EQ(screen.FindChild("fine")->mWidth, 800);
        EXPECT_EQ(screen.FindChild("big1")->mWidth, TMCandyWidget::kMaxSide);
        // Worked numbers: hint 4096 x 24 = 98304, ok 80 x 4096 = 327680 and fine 800 x 600 =
        // 480000 make 905984. Adding big0 and big1, at 16777216 each, gives 34460416. big2 would
        // bring the total to 51237632, past the budget of 50331648 (3 x 16777216), so it is taken
        // as 0 x 0.
        EXPECT_EQ(screen.FindChild("big2")->mWidth, 0) << "past the budget";
        EXPECT_LE(TMCandyWidget::GetChargedPixels(), TMCandyWidget::kPixelBudget);
    }
    EXPECT_EQ(TMCandyWidget::GetChargedPixels(), before) << "controls that go give their share back";

    // Each size warning starts with the file and the dialog's element path, then names the
    // control.
    const std::string dialog = "cfg\\ui.xml: <element name=\"name_dialog\">/";
    const std::vector<std::string> expected = {
        dialog + "<element name=\"hint\">: width=\"10000000\" is outside 0 to 4096; read as 4096",
        dialog + "<element name=\"ok\">: height=\"2147483647\" is outside 0 to 4096; read as 4096",
        dialog +
            "<element name=\"wrapped\">: width=\"4294967295\" is beyond any number the game holds; the value stays",
        dialog + "<element name=\"wrapped\">: height=\"-1\" is outside 0 to 4096; read as 0",
        dialog + "<element name=\"big2\">: size 4096 x 4096 passes the 50331648 pixels all controls may take; taken "
                 "as 0 x 0",
    };
    std::vector<std::string> sizes;
    for (const std::string& warning : Warnings()) {
        if (warning.starts_with("cfg\\ui.xml"))
            sizes.push_back(warning);
    }
    EXPECT_EQ(sizes, expected);
}

} // namespace

// For each case effect.xml is replaced, LoadEffectLibrary must fail, and exactly one new warning
// must begin with the case's text; the not-XML case checks only the file prefix.
TEST_F(ContentWarningsTest, AnEffectLibraryThatCannotBeReadOrHoldsNoEffectsIsNamed)
{
    // The library is read through the relative path cfg\effect.xml, so the working folder is set
    // to the test folder where the cases write it.
    fs::current_path(mFolder);
    const struct {
        const char* name;
        const char* text; // nullptr: no file
        const char* warning;
    } cases[] = {
        {"no file", nullptr, "cfg\\effect.xml: missing or cannot be opened; no effects"},
        {"not XML", "<effects>", "cfg\\effect.xml: "},
        {"another root", "<root><effect name=\"fade\"/></root>", "cfg\\effect.xml: no \"effects\" element; no effects"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed first, so the "no file" case really has no file and each later case starts
        // without the file left by the one before; removing a missing file is not an error.
        fs::remove(mFolder / "cfg" / "effect.xml");
        if (c.text)
            WriteXml(mFolder / "cfg" / "effect.xml", c.text);
        // The count before the load, so only the warning told by this load is checked, whatever
        // earlier cases told.
        const size_t told = Warnings().size();
        EXPECT_FALSE(LoadEffectLibrary());
        const std::vector<std::string> warnings = Warnings();
        ASSERT_EQ(warnings.size(), told + 1);
        EXPECT_TRUE(warnings.back().starts_with(c.warning)) << warnings.back();
    }
    FreeEffectLibrary();
}
