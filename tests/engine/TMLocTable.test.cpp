// Localisation from cfg\loc.xml and the text variables.
#include "engine/TMLocTable.h"

#include "engine/TextVars.h"
#include "tests/engine/EngineTestKit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace EngineTest;

using TMLocTableTest = EngineFixture;

// The file holds a duplicate id, an empty text, an entry without text, one without id, an
// oversized text, an entry after that one and a non-loc element, and only "title", "longest" and
// "after" are expected to be kept.
TEST_F(TMLocTableTest, LoadsTheFirstDefinitionOfEachTextThatFits)
{
    // A text of kTextCapacity - 1 characters is the largest the table accepts, and one more
    // character makes it too long.
    const std::string longest(TMLocTable::kTextCapacity - 1, 'a');
    const std::string tooLong(TMLocTable::kTextCapacity, 'b');
    WriteXml(mFolder / "cfg" / "loc.xml", "<root>\n"
                                          "  <loc id=\"title\" text=\"Caf\xC3\xA9\"/>\n"
                                          "  <loc id=\"title\" text=\"second\"/>\n"
                                          "  <loc id=\"empty\" text=\"\"/>\n"
                                          "  <loc id=\"no_text\"/>\n"
                                          "  <loc text=\"no id\"/>\n"
                                          "  <loc id=\"longest\" text=\"" +
                                              longest +
                                              "\"/>\n"
                                              "  <loc id=\"too_long\" text=\"" +
                                              tooLong +
                                              "\"/>\n"
                                              "  <loc id=\"after\" text=\"still read\"/>\n"
                                              "  <other id=\"other\" text=\"not a loc\"/>\n"
                                              "</root>");
    // Load reads cfg\loc.xml relative to the working directory, so the test first moves into its
    // temporary folder.
    fs::current_path(mFolder);
    TMLocTable table;
    ASSERT_TRUE(table.Load());
    // The two UTF-8 bytes in the file come back as one wide character, and the first "title" wins
    // over "second".
    EXPECT_EQ(table.GetText("title"), L"Caf\u00E9");
    EXPECT_EQ(table.GetText("longest").size(), longest.size());
    EXPECT_EQ(table.GetText("after"), L"still read");
    EXPECT_EQ(table.Size(), 3u) << "the empty, incomplete, too long and foreign entries are skipped";
    EXPECT_TRUE(ContentWarningHas("\"too_long\" is too long")) << "a text the table cannot hold is reported";

    // An unknown id yields an empty text instead of failing.
    EXPECT_TRUE(table.GetText("unknown").empty());
    EXPECT_EQ(table.Size(), 3u) << "a lookup adds nothing";
}

TEST_F(TMLocTableTest, AMissingFileLeavesTheTableEmptyAndIsReported)
{
    // No cfg\loc.xml is written here, so Load finds nothing to read.
    fs::current_path(mFolder);
    TMLocTable table;
    EXPECT_FALSE(table.Load());
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_TRUE(ContentWarningHas("cfg\\loc.xml"));
}

// SetNumber stores the decimal text of the number, Set overwrites it, and Get on a missing name
// creates that name with an empty value.
TEST(TextVars, NumbersAndMissingVariables)
{
    TextVars vars;
    vars.SetNumber("day", -12);
    EXPECT_EQ(vars.Get("day"), L"-12");
    vars.Set("day", L"Tuesday");
    EXPECT_EQ(vars.Get("day"), L"Tuesday");
    EXPECT_FALSE(vars.Has("unknown"));
    EXPECT_TRUE(vars.Get("unknown").empty());
    EXPECT_TRUE(vars.Has("unknown")) << "reading a missing variable creates it";
    vars.Clear();
    EXPECT_FALSE(vars.Has("day"));
}

} // namespace
