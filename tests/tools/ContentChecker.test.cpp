// The content checker on a small built fixture: every kind of miss reported at once, named with the source file
// and line of the element at fault.
#include "tools/content/ContentChecker.h"

#include "tests/tools/ToolsTestKit.h"
#include "tools/anm/AnmFile.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Fixture in which each test writes source XML into a temporary folder, builds it into data/ and
// origins/, and hands those two folders to a ContentChecker, so reported problems name the source
// file and line.
class ContentCheckerTest : public ::testing::Test {
protected:
    /// Builds data/<target> from the sources as the content build does, origins kept.
    void Build(const std::string& target, const fs::path& main, const std::vector<fs::path>& fragments)
    {
        // Assemble merges the main file and its fragments under a "root" element; a failure stops
        // the test with the text it left in error.
        XmlConvert::Assembled assembled;
        std::string error;
        ASSERT_TRUE(XmlConvert::Assemble(main, "root", fragments, assembled, error)) << error;
        // The origins file sits under Origins() with the target's name plus ".origins", which is
        // how fonts.xml lines stay traceable after being merged into cfg/cfg.xml.
        ASSERT_TRUE(XmlConvert::WriteAssembled(assembled, Data() / target, Origins() / (target + ".origins"), error))
            << error;
    }
    fs::path Data() const { return mFolder.Path() / "data"; }
    fs::path Origins() const { return mFolder.Path() / "origins"; }

    // Owns every file of a test; Write returns the full path, which the expected messages embed.
    ToolsTest::TempFolder mFolder;
};

// Problems() keeps the order of the Require calls, then of the elements each call meets, so the
// expected list below follows the calls one by one.
TEST_F(ContentCheckerTest, EveryKindOfMissIsNamedWithItsSource)
{
    const fs::path cfg = mFolder.Write("src/cfg/cfg.xml", "<root>\n"
                                                          "  <texture id=\"TEX_BUTTON\"/>\n"
                                                          "  <sound name=\"click\"/>\n"
                                                          "</root>\n");
    const fs::path fonts = mFolder.Write("src/cfg/cfg.d/fonts.xml", "<root>\n"
                                                                    "  <font id=\"big\" line_spacing=\"2\"/>\n"
                                                                    "  <font id=\"flat\" line_spacing=\"0\"/>\n"
                                                                    "  <font id=\"none\"/>\n"
                                                                    "</root>\n");
    const fs::path ui = mFolder.Write("src/cfg/ui.xml", "<root>\n"
                                                        "  <repeat counter=\"i\" from=\"1\" to=\"2\">\n"
                                                        "    <button id=\"b{i}\" texture=\"TEX_BUTTON\" "
                                                        "sound=\"click\" text=\"app_title\"/>\n"
                                                        "  </repeat>\n"
                                                        "  <button id=\"odd\" texture=\"TEX_NONE\" sound=\"boom\"\n"
                                                        "          text=\"no_text\"/>\n"
                                                        "  <part name=\"body\"/>\n"
                                                        "</root>\n");
    // No trailing newline here; the line numbers reported for loc.xml are unaffected.
    const fs::path loc = mFolder.Write("src/cfg/loc.xml", "<root>\n  <loc id=\"app_title\" text=\"Cafe\"/>\n</root>");
    Build("cfg/cfg.xml", cfg, {fonts});
    Build("cfg/ui.xml", ui, {});
    Build("cfg/loc.xml", loc, {});
    std::vector<uint8_t> anm;
    std::string error;
    // The walk sequence is stored as "bodyredbrwalk01", yet the check for "bodyredbrwalk" below
    // passes: a name is also tried with "01" appended, as the message for "bodyredbrrun" shows.
    ASSERT_TRUE(AnmTool::BuildAnm({{"images\\w.png", "bodyredbrwalk01", 8, 0, 10, {{0, 0, 8, 8, 0, 0}}},
                                   {"images\\w.png", "bodyredbridle", 8, 0, 10, {{0, 0, 8, 8, 0, 0}}}},
                                  anm, error));
    mFolder.Write("data/anm/body.anm", std::string(anm.begin(), anm.end()));

    ContentChecker checker(Data(), Origins());
    checker.RequireNamed("cfg/loc.xml", "//loc", "id", {"app_title", "day_title"});
    // The repeat from 1 to 2 yields b1 and b2, plus "odd", so 3 buttons are found: the minimum of
    // 24 fails and the minimum of 3 on the next line passes.
    checker.RequireCount("cfg/ui.xml", "//button", 24);
    checker.RequireCount("cfg/ui.xml", "//button", 3);
    // A lower bound of 1e-9 excludes 0, so "big" (2) passes, "flat" (0) is out of range and "none"
    // is reported as lacking the attribute.
    checker.RequireRange("cfg/cfg.xml", "//font", "line_spacing", 1e-9, 100);
    checker.RequireReferences("cfg/ui.xml", "//button", "texture", "cfg/cfg.xml", "//texture", "id");
    checker.RequireReferences("cfg/ui.xml", "//button", "sound", "cfg/cfg.xml", "//sound", "name");
    checker.RequireReferences("cfg/ui.xml", "//button", "text", "cfg/loc.xml", "//loc", "id");
    const pugi::xml_node part = checker.Document("cfg/ui.xml")->select_node("//part").node();
    checker.RequireAnmSequence("anm/body.anm", "bodyredbrwalk", "cfg/ui.xml", part);
    checker.RequireAnmSequence("anm/body.anm", "bodyredbridle", "cfg/ui.xml", part);
    checker.RequireAnmSequence("anm/body.anm", "bodyredbrrun", "cfg/ui.xml", part);
    // An absent anm file is a single problem placed at the part's line.
    checker.RequireAnmSequence("anm/tray.anm", "tray", "cfg/ui.xml", part);
    // A document that was never built has no source to name, so only its data path appears.
    checker.RequireCount("cfg/effect.xml", "//effect", 1);

    const std::string l = loc.string(), u = ui.string(), f = fonts.string();
    const std::vector<std::string> expected = {
        l + ":1: no //loc with id=\"day_title\"",
        u + ":1: //button: 3 found, at least 24 needed",
        f + ":3: line_spacing=\"0\" is outside 1e-09 to 100",
        f + ":4: <font> has no line_spacing",
        u + ":5: texture=\"TEX_NONE\" is not declared in cfg/cfg.xml (//texture/@id)",
        u + ":5: sound=\"boom\" is not declared in cfg/cfg.xml (//sound/@name)",
        u + ":5: text=\"no_text\" is not declared in cfg/loc.xml (//loc/@id)",
        u + ":7: anm/body.anm has no sequence \"bodyredbrrun\" (nor \"bodyredbrrun01\")",
        u + ":7: anm/tray.anm: missing from the data folder",
        "cfg/effect.xml: missing from the data folder",
    };
    // ReportText is printed only when the comparison fails.
    EXPECT_EQ(checker.Problems(), expected) << checker.ReportText();
}

// Texture "a" is found despite different case and backslashes, and "b" with forward slashes; "d"
// names a folder, "e" (empty) and "f" (absent) both count as having no file, while "g" climbs out
// with ".." and "h" is absolute, so both are outside the data folder.
TEST_F(ContentCheckerTest, FilesAreFoundAsTheGameFindsThem)
{
    const fs::path ui = mFolder.Write("src/cfg/ui.xml", "<root>\n"
                                                        "  <texture id=\"a\" file=\"Images\\Ground.PNG\"/>\n"
                                                        "  <texture id=\"b\" file=\"images/ground.png\"/>\n"
                                                        "  <texture id=\"c\" file=\"images\\missing.png\"/>\n"
                                                        "  <texture id=\"d\" file=\"images\"/>\n"
                                                        "  <texture id=\"e\" file=\"\"/>\n"
                                                        "  <texture id=\"f\"/>\n"
                                                        "  <texture id=\"g\" file=\"..\\data\\images\\ground.png\"/>\n"
                                                        "  <texture id=\"h\" file=\"/etc/hostname\"/>\n"
                                                        "</root>\n");
    Build("cfg/ui.xml", ui, {});
    // Only the file's existence matters; its contents are never read as an image.
    mFolder.Write("data/images/ground.png", "png");

    ContentChecker checker(Data(), Origins());
    checker.RequireFiles("cfg/ui.xml", "//texture", "file");
    // A missing document gives one problem and no per-element checks.
    checker.RequireFiles("cfg/nothing.xml", "//texture", "file");

    const std::string u = ui.string();
    const std::vector<std::string> expected = {
        u + ":4: file=\"images\\missing.png\" is not a file of the data folder",
        u + ":5: file=\"images\" is not a file of the data folder",
        u + ":6: <texture> has no file",
        u + ":7: <texture> has no file",
        u + ":8: file=\"..\\data\\images\\ground.png\" is not a path inside the data folder",
        u + ":9: file=\"/etc/hostname\" is not a path inside the data folder",
        "cfg/nothing.xml: missing from the data folder",
    };
    EXPECT_EQ(checker.Problems(), expected) << checker.ReportText();
}

TEST_F(ContentCheckerTest, AnimationSheetsAreListedOnceAndFoundAsTheGameFindsThem)
{
    const fs::path ui = mFolder.Write("src/cfg/ui.xml", "<root>\n  <part name=\"body\"/>\n</root>\n");
    Build("cfg/ui.xml", ui, {});
    mFolder.Write("data/images/body.png", "png");
    std::vector<uint8_t> anm;
    std::string error;
    const AnmTool::AnmFrame frame{0, 0, 8, 8, 0, 0};
    // Two sequences share "images\gone.png", and "Images\Body.PNG" and "images\body.png" differ
    // only in case.
    ASSERT_TRUE(AnmTool::BuildAnm({{"Images\\Body.PNG", "bodyidle", 8, 0, 10, {frame}},
                                   {"images\\gone.png", "bodywalk", 8, 0, 10, {frame}},
                                   {"images\\body.png", "bodyrun", 8, 0, 10, {frame}},
                                   {"..\\images\\body.png", "bodysit", 8, 0, 10, {frame}},
                                   {"images\\gone.png", "bodystand", 8, 0, 10, {frame}}},
                                  anm, error));
    mFolder.Write("data/anm/body.anm", std::string(anm.begin(), anm.end()));

    ContentChecker checker(Data(), Origins());
    const pugi::xml_node part = checker.Document("cfg/ui.xml")->select_node("//part").node();
    // Identical sheet names are listed once in order of first use, while names differing only in
    // case stay separate entries.
    const std::vector<std::string> sheets = {"Images\\Body.PNG", "images\\gone.png", "images\\body.png",
                                             "..\\images\\body.png"};
    EXPECT_EQ(checker.AnmSheets("anm/body.anm", "cfg/ui.xml", part), sheets);
    // "Images\Body.PNG" resolves to data/images/body.png, so only the gone and the ".." sheets are
    // reported, gone.png once despite two sequences using it.
    checker.RequireAnmSheets("anm/body.anm", "cfg/ui.xml", part);
    checker.RequireAnmSheets("anm/tray.anm", "cfg/ui.xml", part);
    // Even though the sheets of both files are listed as well as required, the expected list holds
    // one problem for each miss.
    EXPECT_TRUE(checker.AnmSheets("anm/tray.anm", "cfg/ui.xml", part).empty());

    const std::string u = ui.string();
    const std::vector<std::string> expected = {
        u + ":2: anm/body.anm: sheet \"images\\gone.png\" is not a file of the data folder",
        u + ":2: anm/body.anm: sheet \"..\\images\\body.png\" is not a path inside the data folder",
        u + ":2: anm/tray.anm: missing from the data folder",
    };
    EXPECT_EQ(checker.Problems(), expected) << checker.ReportText();
}

TEST_F(ContentCheckerTest, WithoutOriginsTheBuiltFileIsNamed)
{
    Build("cfg/loc.xml", mFolder.Write("src/loc.xml", "<root/>"), {});
    ContentChecker checker(Data(), "");
    checker.RequireCount("cfg/loc.xml", "//loc", 1);
    // A malformed query is reported as a problem of its own rather than stopping the checker; only
    // the start of that message is checked.
    checker.RequireCount("cfg/loc.xml", "//loc[", 1);
    ASSERT_EQ(checker.Problems().size(), 2u);
    EXPECT_EQ(checker.Problems()[0], "cfg/loc.xml:0: //loc: 0 found, at least 1 needed");
    EXPECT_NE(checker.Problems()[1].find("cfg/loc.xml: query \"//loc[\""), std::string::npos);
}

} // namespace
