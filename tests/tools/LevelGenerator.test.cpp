// The level generator: a small table makes the expected level files and origins byte for byte and the same bytes on
// a second run; a faulty row is named with the table and its line, and nothing is written then.
#include "tools/levels/LevelGenerator.h"

#include "tests/tools/ToolsTestKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace ToolsTest;

constexpr const char* kTable = R"(<levels>
  <pay kind="walker" green="10"/>
  <setup name="base" doc="scenes\s.xml">
    <repeat counter="o" values="floor boss"><object name="{o}"/></repeat>
    <worker num="1" type="cook"/>
    <stand num="2"/>
    <ach freeze="2"/>
    <parts speed="120"><weights stage="1" coin="3" happy="1"/></parts>
  </setup>
  <day num="2" setup="base" normal="40%" expert="25" upgrade="vis" boss_speed="250">
    <override_worker name="cook" work_time="2"/>
    <client time="1.5" type="walker" order="1000,sit,0100"/>
    <clients start="10" every="5 7" count="3" types="walker" orders="0110 1000"/>
  </day>
  <survival num="1" setup="base" normal="100" expert="200">
    <template name="t" stand="1" sit="0.5">
      <stand_list prob="1" orders="1000 0100:2"/>
      <sit_list prob="2" orders="1000"/>
    </template>
    <stage points="50"><arrival prob="1" type="walker" template="t" min="4" max="6"/></stage>
    <unlock num="2" upgrade="func"><seat num="1"/></unlock>
  </survival>
</levels>
)";

// The day: 1000, 0100, 0110, 1000, 0110 paid at 10 each = 50; 40 % of it is 20.
constexpr const char* kDay = R"(<level doc="scenes\s.xml" upgrade="vis" override_boss_speed="250">
  <params normal="20" expert="25"/>
  <achparams freeze="2"/>
  <partparams speed="120" bonus0101="3" bonus0401="1"/>
  <override_workers>
    <worker name="cook" work_time="2"/>
  </override_workers>
  <objects>
    <object name="floor" skin="" anim="" stop="false"/>
    <object name="boss" skin="" anim="" stop="false"/>
    <object name="table01" skin="" anim="idle" stop="false"/>
    <object name="worker01" skin="cook" anim="" stop="false"/>
    <object name="status_bubble_worker01" skin="" anim="" stop="false"/>
    <object name="status_hp_worker01" skin="" anim="" stop="false"/>
    <object name="client_place02" skin="" anim="idle" stop="false"/>
    <object name="client02" skin="" anim="" stop="false"/>
    <object name="status_bubble_client02" skin="" anim="" stop="false"/>
    <object name="status_hp_client02" skin="" anim="" stop="false"/>
  </objects>
  <events_queue>
    <time_point time="1.5" type="walker" event="client">
      <param name="1000"/>
      <param name="sit"/>
      <param name="0100"/>
    </time_point>
    <time_point time="10" type="walker" event="client">
      <param name="0110"/>
    </time_point>
    <time_point time="15" type="walker" event="client">
      <param name="1000"/>
    </time_point>
    <time_point time="22" type="walker" event="client">
      <param name="0110"/>
    </time_point>
  </events_queue>
</level>
)";

// The template's sit list comes out as two order lists: first one holding only the sit order at
// prob 1, then the row's orders at the row's prob of 2. In the stand list, "0100:2" gives that
// order a prob of 2, while the bare "1000" gets 1. The unlock of day 2 with one seat names the
// four sit objects, which also appear among the objects with stop="true".
constexpr const char* kSurvival = R"(<level doc="scenes\s.xml">
  <params normal="100" expert="200"/>
  <partparams speed="120" bonus0101="3" bonus0401="1"/>
  <objects>
    <object name="floor" skin="" anim="" stop="false"/>
    <object name="boss" skin="" anim="" stop="false"/>
    <object name="table01" skin="" anim="idle" stop="false"/>
    <object name="worker01" skin="cook" anim="" stop="false"/>
    <object name="status_bubble_worker01" skin="" anim="" stop="false"/>
    <object name="status_hp_worker01" skin="" anim="" stop="false"/>
    <object name="client_place02" skin="" anim="idle" stop="false"/>
    <object name="client02" skin="" anim="" stop="false"/>
    <object name="status_bubble_client02" skin="" anim="" stop="false"/>
    <object name="status_hp_client02" skin="" anim="" stop="false"/>
    <object name="client_sit_place01" skin="" anim="idle" stop="true"/>
    <object name="client_sit01" skin="" anim="" stop="true"/>
    <object name="status_bubble_client_sit01" skin="" anim="" stop="true"/>
    <object name="status_hp_client_sit01" skin="" anim="" stop="true"/>
  </objects>
  <events_queue>
    <templates>
      <order_template name="t">
        <stand prob="1">
          <order_list prob="1">
            <order name="1000" prob="1"/>
            <order name="0100" prob="2"/>
          </order_list>
        </stand>
        <sit prob="0.5">
          <order_list prob="1">
            <order name="sit" prob="1"/>
          </order_list>
          <order_list prob="2">
            <order name="1000" prob="1"/>
          </order_list>
        </sit>
      </order_template>
    </templates>
    <stages>
      <stage points="50">
        <time_point_template event="client" type="walker" prob="1" time_min="4" time_max="6" order_template="t"/>
      </stage>
    </stages>
  </events_queue>
  <stages>
    <stage num="2" upgrade="func">
      <object name="client_sit_place01"/>
      <object name="client_sit01"/>
      <object name="status_bubble_client_sit01"/>
      <object name="status_hp_client_sit01"/>
    </stage>
  </stages>
</level>
)";

// Returns the file's bytes unchanged as a std::string, so the origins text can be searched by
// substring.
std::string ReadText(const fs::path& path)
{
    const std::vector<uint8_t> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST(LevelGenerator, ASmallTableMakesTheExpectedFilesTwiceAlike)
{
    // Both runs read the one table; each writes to its own out0 or out1 folder, so each run starts
    // from empty output folders.
    TempFolder folder;
    const fs::path table = folder.Write("levels.xml", kTable);
    std::vector<std::vector<uint8_t>> firstRun;
    // SCOPED_TRACE tags any failure with the run number, 0 or 1.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const fs::path out = folder.Path() / ("out" + std::to_string(run));
        std::vector<std::string> written;
        std::string error;
        // The data and origins folders are passed separately; the written list holds paths
        // relative to the data folder, which the reads below join to out/data.
        ASSERT_TRUE(LevelTool::GenerateLevels(table, out / "data", out / "origins", written, error)) << error;
        // Exactly two files are expected, the survival level listed before the day level.
        EXPECT_EQ(written, (std::vector<std::string>{"cfg/e1.xml", "cfg/l2.xml"}));
        const std::vector<uint8_t> day = ReadBytes(out / "data" / "cfg" / "l2.xml");
        // The size check keeps the two byte-order-mark reads inside a short file.
        ASSERT_GE(day.size(), 2u);
        EXPECT_EQ(day[0], 0xFF);
        EXPECT_EQ(day[1], 0xFE);
        // The clients row expands into arrivals at 10, 15 and 22: the intervals of every="5 7" are
        // used in turn, and so are the orders, so count="3" gives 0110, 1000, 0110. expert="25"
        // has no percent sign and is copied as it is.
        EXPECT_EQ(AsciiOfUtf16(day), kDay);
        EXPECT_EQ(AsciiOfUtf16(ReadBytes(out / "data" / "cfg" / "e1.xml")), kSurvival);
        // Every element points at the row it came from: the level at its row, the objects at their setup lines,
        // the arrivals at their client rows.
        const std::string origins = ReadText(out / "origins" / "cfg" / "l2.xml.origins");
        const std::string at = table.string() + ":";
        EXPECT_EQ(origins.rfind(at + "10\n" + at + "10\n" + at + "7\n", 0), 0u) << origins;
        EXPECT_NE(origins.find(at + "4\n" + at + "4\n" + at + "5\n"), std::string::npos) << origins;
        EXPECT_NE(origins.find(at + "12\n" + at + "12\n" + at + "12\n" + at + "12\n" + at + "13\n"), std::string::npos)
            << origins;
        // Only the survival file's bytes are kept for the comparison; the day file is matched
        // against kDay on both runs.
        firstRun.push_back(ReadBytes(out / "data" / "cfg" / "e1.xml"));
    }
    EXPECT_EQ(firstRun[0], firstRun[1]);
}

TEST(LevelGenerator, AFaultyRowIsNamedWithItsLineAndNothingIsWritten)
{
    const std::string setup = R"(<levels>
  <pay kind="walker" green="10"/>
  <setup name="base" doc="scenes\s.xml"><parts speed="120"><weights stage="1" coin="1" ice="1"/></parts></setup>
)";
    const struct {
        const char* name;
        std::string rows;
        // line is the table line the error must name; says is a fragment the error must contain.
        size_t line;
        const char* says;
    } cases[] = {
        {"order without a product first", R"(<day num="1" setup="base" normal="5" expert="9">
    <client time="1" type="walker" order="sit,1000"/></day>)",
         5, "must begin with a product"},
        {"two wishes to sit", R"(<day num="1" setup="base" normal="5" expert="9">
    <client time="1" type="walker" order="1000,sit,0100,sit"/></day>)",
         5, "twice"},
        {"a mask of the wrong length", R"(<day num="1" setup="base" normal="5" expert="9">
    <client time="1" type="walker" order="100"/></day>)",
         5, "neither a product mask"},
        {"expert not above normal", R"(<day num="1" setup="base" normal="9" expert="9">
    <client time="1" type="walker" order="1000"/></day>)",
         4, "must lie above"},
        {"day out of the career", R"(<day num="60" setup="base" normal="5" expert="9">
    <client time="1" type="walker" order="1000"/></day>)",
         4, "from 1 to 59"},
        {"unknown setup", R"(<day num="1" setup="other" normal="5" expert="9"/>)", 4, "no setup \"other\""},
        {"a slow tray",
         R"(<setup name="slow" base="base"><parts speed="40"><weights stage="1" coin="1" ice="1"/></parts></setup>)", 4,
         "at least 100"},
        {"one kind of part only", R"(<setup name="one" base="base"><parts speed="150">
    <weights stage="2" coin="1"/></parts></setup>)",
         5, "two kinds"},
        {"a share of a day without pay", R"(<day num="1" setup="base" normal="40%" expert="50%">
    <client time="1" type="stranger" order="1000"/></day>)",
         5, "no \"pay\" row"},
        {"an undefined template", R"(<survival num="1" setup="base" normal="5" expert="9">
    <template name="t" stand="1" sit="0"><stand_list prob="1" orders="1000"/></template>
    <stage points="10"><arrival prob="1" type="walker" template="u" min="1" max="2"/></stage></survival>)",
         6, "template \"u\" is not defined"},
        {"falling stage points", R"(<survival num="1" setup="base" normal="5" expert="9">
    <template name="t" stand="1" sit="0"><stand_list prob="1" orders="1000"/></template>
    <stage points="10"><arrival prob="1" type="walker" template="t" min="1" max="2"/></stage>
    <stage points="10"><arrival prob="1" type="walker" template="t" min="1" max="2"/></stage></survival>)",
         7, "must rise"},
        {"an unlock on the first day", R"(<survival num="1" setup="base" normal="5" expert="9">
    <unlock num="1" upgrade="func"/></survival>)",
         5, "from 2 to"},
        {"a misspelt attribute", R"(<day num="1" setup="base" normal="5" expert="9" upgarde="func">
    <client time="1" type="walker" order="1000"/></day>)",
         4, "no attribute \"upgarde\""},
        {"a day twice",
         R"(<day num="1" setup="base" normal="5" expert="9"><client time="1" type="w" order="1000"/></day>
  <day num="1" setup="base" normal="5" expert="9"><client time="1" type="w" order="1000"/></day>)",
         5, "two rows"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // The rows are indented by two spaces and the table is closed after them, so each table is
        // the setup, the case's rows and </levels>.
        const fs::path table = folder.Write("levels.xml", setup + "  " + c.rows + "\n</levels>\n");
        std::vector<std::string> written;
        std::string error;
        EXPECT_FALSE(
            LevelTool::GenerateLevels(table, folder.Path() / "data", folder.Path() / "origins", written, error));
        // The error must begin with the table's path, a colon, the faulty row's line and ": ".
        EXPECT_EQ(error.rfind(table.string() + ":" + std::to_string(c.line) + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // On a fault the written list stays empty and the data folder is not even created.
        EXPECT_TRUE(written.empty());
        EXPECT_FALSE(fs::exists(folder.Path() / "data")) << "nothing is written on a fault";
    }
}

} // namespace
