// The configuration readers: documents read through the pack layer, queries with bound names, and the typed
// attribute readers with the engine's own number, boolean and flag rules.
#include "engine/XmlConfig.h"

#include "tests/engine/EngineTestKit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using namespace EngineTest;

/// One element "e" whose attribute "v" holds the value.
class Element {
public:
    // The element and its attribute live in the Element's own document, so a node from Node stays
    // valid only as long as the Element does. A temporary lasts to the end of its full expression,
    // which covers the call.
    explicit Element(const std::string& value)
    {
        mDocument.append_child("e").append_attribute("v").set_value(value.c_str());
    }
    [[nodiscard]] pugi::xml_node Node() const { return mDocument.child("e"); }

private:
    pugi::xml_document mDocument;
};

using XmlFiles = EngineFixture;

TEST(XmlConfig, ParseIntReadsLeadingDigitsAndWrapsLikeThirtyTwoBits)
{
    // Digits are read up to the first non-digit: "12abc" gives 12, and " 5" gives 0 because a
    // leading blank is not skipped.
    EXPECT_EQ(ParseInt("12abc"), 12);
    EXPECT_EQ(ParseInt(" 5"), 0);
    // 4294967297 is 2^32 + 1, so 32-bit wrapping leaves 1.
    EXPECT_EQ(ParseInt("4294967297"), 1);
    uint32_t scale = 0;
    // "05" is two digits, so the scale is 10^2 = 100. The empty string reads no digits, so the
    // scale is 10^0 = 1.
    EXPECT_EQ(ParseInt("05x", &scale), 5);
    EXPECT_EQ(scale, 100u) << "ten to the number of digits read";
    EXPECT_EQ(ParseInt("", &scale), 0);
    EXPECT_EQ(scale, 1u);
}

TEST_F(XmlFiles, BooleansAgreeWithTrueOrAreFalseOrNumbersOrRefused)
{
    // Words are read as true when they and "true" agree up to the shorter of the two: "t", "tru",
    // "trueish" and the empty string. "false" and "0" are false, other numbers are true unless
    // they wrap to 0, and anything else is refused, including "True".
    enum Read { False, True, Refused };
    const struct {
        const char* text;
        Read read;
    } cases[] = {
        {"true", True},
        {"t", True},
        {"tru", True},
        {"trueish", True},
        {"", True},
        {"1", True},
        {"-3", True},
        {"0", False},
        {"false", False},
        {"True", Refused},
        {"yes", Refused},
        {"2x", Refused},
        {"4294967296", Refused},    // would wrap to 0
        {"falsefalsefalsef", True}, // 16 units: too long for the reader's buffer, read as empty
        {"falsefalsefalse", Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        {
            const std::lock_guard lock(mLogLock);
            mLog.clear();
        }
        // Each case runs with both presets, so a refusal is shown to leave the value untouched and
        // a read is shown to overwrite it.
        for (const bool preset : {false, true}) {
            bool value = preset;
            EXPECT_EQ(XmlGetAttrBool(Element(c.text).Node(), "v", value), c.read != Refused);
            EXPECT_EQ(value, c.read == Refused ? preset : c.read == True);
        }
        // Only refused values are logged, quoted with the element's place.
        EXPECT_EQ(LogHas(std::string("content: (an XML document): <e>: v=\"") + c.text + "\""), c.read == Refused)
            << "a value that is no flag is told";
    }
    bool untouched = true;
    // A missing attribute returns false and keeps the preset, even though the element's own value
    // "0" would have read as false.
    EXPECT_FALSE(XmlGetAttrBool(Element("0").Node(), "missing", untouched));
    EXPECT_TRUE(untouched);
}

TEST(XmlConfig, FlagListsMatchTokensUpToTheFirstEmptyOne)
{
    // Flag values are distinct bits, so the combined result shows which names matched.
    const XmlFlag narrow[] = {{"left", 1}, {"top", 2}, {"right", 4}};
    const XmlFlagW wide[] = {{L"left", 1}, {L"top", 2}, {L"right", 4}};
    const struct {
        const char* text;
        uint32_t narrowFlags;
        uint32_t wideFlags;
    } cases[] = {
        {"Left,top", 3, 2},    // narrow ignores case; wide keeps it
        {"left, top", 1, 1},   // the blank makes " top" another name
        {"left,,right", 1, 1}, // stops at the empty token
        {"le,ri", 0, 5},       // wide names agree up to the shorter
        {"bottom", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The preset 0xF0 shares no bit with the table, so each result shows that the flags are
        // replaced rather than OR-ed in. Every case returns true, even "bottom" with no match.
        uint32_t flags = 0xF0;
        EXPECT_TRUE(XmlGetAttrFlags(Element(c.text).Node(), "v", narrow, flags));
        EXPECT_EQ(flags, c.narrowFlags);
        flags = 0xF0;
        EXPECT_TRUE(XmlGetAttrFlagsW(Element(c.text).Node(), "v", wide, flags));
        EXPECT_EQ(flags, c.wideFlags);
    }
    uint32_t flags = 0xF0;
    // An empty table, a missing attribute and a null text all fail, and the flags keep 0xF0.
    EXPECT_FALSE(XmlGetAttrFlags(Element("left").Node(), "v", std::span<const XmlFlag>(), flags));
    EXPECT_FALSE(XmlGetAttrFlags(Element("left").Node(), "missing", narrow, flags));
    EXPECT_EQ(flags, 0xF0u);
    EXPECT_FALSE(ParseFlagList(static_cast<const char*>(nullptr), narrow, flags));
}

TEST(XmlConfig, StringsAreCutOrRefusedWhenTheyDoNotFit)
{
    const Element twenty("abcdefghijklmnopqrst");
    std::wstring wide = L"previous";
    // Twenty characters plus a terminator need 21 units, so sizes 16 and 20 are refused and 21
    // fits. A refusal empties the string instead of keeping the earlier text.
    EXPECT_FALSE(XmlGetAttrWString(twenty.Node(), "v", wide, 16)) << "a value that does not fit is refused";
    EXPECT_TRUE(wide.empty()) << "and nothing of an earlier value stays";
    EXPECT_TRUE(XmlGetAttrWString(twenty.Node(), "v", wide, 21));
    EXPECT_EQ(wide, L"abcdefghijklmnopqrst");
    EXPECT_FALSE(XmlGetAttrWString(twenty.Node(), "v", wide, 20)) << "the terminator needs a unit too";

    std::string narrow;
    // The narrow reader cuts to the buffer instead of refusing: 8 bytes hold 7 characters and the
    // terminator.
    EXPECT_TRUE(XmlGetAttrString(twenty.Node(), "v", narrow, 8));
    EXPECT_EQ(narrow, "abcdefg") << "a narrow value is cut to the buffer";

    const Element scripts("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"); // e acute, euro sign, a character beyond U+FFFF
    EXPECT_TRUE(XmlGetAttrWString(scripts.Node(), "v", wide, 16));
    // The character beyond U+FFFF becomes a surrogate pair, so three characters take four wide
    // units.
    EXPECT_EQ(wide, std::wstring({L'\u00E9', L'\u20AC', wchar_t(0xD83D), wchar_t(0xDE00)}));
    EXPECT_TRUE(XmlGetAttrString(scripts.Node(), "v", narrow));
    // Each of the four units becomes one byte: e acute fits as 0xE9, while the euro sign and both
    // surrogates become '?'.
    EXPECT_EQ(narrow, "\xE9???") << "one byte per unit; what ISO 8859-1 lacks is '?'";
}

TEST(XmlConfig, QueriesTakeNamesAsValuesNeverAsQueryText)
{
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(R"(<effects>
  <effect name='say "hi"' n="1"/>
  <effect name="it's" n="2"/>
  <effect name="plain" n="3"/>
  <effect name="plain" n="4"/>
</effects>)"));
    const pugi::xml_node effects = document.child("effects");
    for (const auto& [name, n] : {std::pair{"say \"hi\"", 1}, {"it's", 2}, {"plain", 3}}) {
        SCOPED_TRACE(name);
        // The name is bound as the query variable $name. Quotation marks and apostrophes in it
        // therefore need no escaping, and when two elements match, the first one is returned.
        const pugi::xml_node found = XmlSelectNode(effects, "effect[@name=$name]", {{"name", name}});
        EXPECT_EQ(found.attribute("n").as_int(), n);
    }
    // This name would close the predicate if pasted into the query text; as a bound value it
    // simply matches no element.
    EXPECT_EQ(XmlCount(effects, "effect[@name=$name]", {{"name", "x\"] | //effect | x[\""}}), 0)
        << "a quotation mark in a name cannot widen the query";
    EXPECT_EQ(XmlCount(effects, "effect[@name=$name]", {{"name", "plain"}}), 2);

    int visited = 0;
    // The callback returns true while visited is 1 and false at 2, so the walk stops after two
    // elements. The call still reports success.
    EXPECT_TRUE(XmlForEach(effects, "effect", [&](pugi::xml_node) { return ++visited < 2; }));
    EXPECT_EQ(visited, 2) << "the walk stops when the callback says so";
    // A malformed query makes XmlForEach fail and XmlCount give 0, while a query that matches
    // nothing still succeeds.
    EXPECT_FALSE(XmlForEach(effects, "effect[", [](pugi::xml_node) { return true; })) << "a broken query";
    EXPECT_EQ(XmlCount(effects, "effect["), 0);
    EXPECT_TRUE(XmlForEach(effects, "nothing", [](pugi::xml_node) { return true; })) << "no match is no failure";
}

TEST(XmlConfig, AttributesAndElementsAreWritten)
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("root");
    const pugi::xml_node last = root.append_child("last");
    // The value is formatted printf-style; a second call on the same name replaces the value
    // instead of adding an attribute.
    EXPECT_TRUE(XmlSetAttrF(root, "size", "%dx%d", 800, 600));
    EXPECT_TRUE(XmlSetAttrF(root, "size", "%s", "replaced"));
    EXPECT_STREQ(root.attribute("size").value(), "replaced");
    EXPECT_FALSE(XmlSetAttrF(pugi::xml_node(), "size", "%d", 1));

    // The element goes before the given sibling. A null sibling appends it at the end, and a
    // sibling under another parent gives a null node.
    const pugi::xml_node first = XmlInsertChildElement(root, L"first", last);
    EXPECT_EQ(first, root.first_child());
    const pugi::xml_node end = XmlInsertChildElement(root, L"end", pugi::xml_node());
    EXPECT_EQ(end, root.last_child());
    EXPECT_STREQ(root.first_child().name(), "first");
    EXPECT_FALSE(XmlInsertChildElement(root, L"x", document.append_child("elsewhere"))) << "not a child";
    // first, last and end: the insert that failed added nothing.
    EXPECT_EQ(XmlCountChildren(root, pugi::node_element), 3);

    std::string text;
    root.child("last").append_child(pugi::node_pcdata).set_value("one ");
    root.child("end").append_child("inner").append_child(pugi::node_pcdata).set_value("two");
    // The text of all descendants is joined in document order: "one " from last, then "two" from
    // end's inner element.
    ASSERT_TRUE(XmlGetNodeString(root, XmlNodeString::Text, text));
    EXPECT_EQ(text, "one two") << "the text of every descendant";
    ASSERT_TRUE(XmlGetNodeString(root, XmlNodeString::Name, text));
    EXPECT_EQ(text, "root");
    EXPECT_FALSE(XmlGetNodeString(root, XmlNodeString::Value, text)) << "an element has no value";
}

TEST_F(XmlFiles, ContentNumbersAreReadWholeOrRefusedWithAWarningAndTheDefaultStays)
{
    constexpr const char* kRefused = nullptr;
    const struct {
        const char* text;
        // nullptr means the value reads; otherwise it is the wording the warning must contain.
        const char* fault; // the warning's words; nullptr: read
        int32_t whole = 0;
        float value = 0.0f;
    } cases[] = {
        {"12", kRefused, 12, 12.0f},
        {"-7", kRefused, -7, -7.0f},
        {"1.25", kRefused, 1, 1.25f},
        {"1.05", kRefused, 1, 1.05f},
        {"-0.5", kRefused, 0, -0.5f},
        {".5", kRefused, 0, 0.5f},
        {"2.", kRefused, 2, 2.0f},
        {"2147483647", kRefused, INT32_MAX, 2147483647.0f},
        {"-2147483648", kRefused, INT32_MIN, -2147483648.0f},
        {"7.00000000000000000000000000000000001", kRefused, 7, 7.0f}, // more fraction digits than a float holds
        {"1e300", "is not a number"},
        {"1.5e3", "is not a number"},
        {"abc", "is not a number"},
        {"", "is not a number"},
        {"-", "is not a number"},
        {" 5", "is not a number"},
        {"12abc", "is not a number"},
        {"nan", "is not a number"},
        {"inf", "is not a number"},
        {"4294967396", "is beyond any number the game holds"}, // would wrap to 100
        {"2147483648", "is beyond any number the game holds"}, // one past the highest
        {"-2147483649", "is beyond any number the game holds"},
        {"99999999999999999999", "is beyond any number the game holds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Element element(c.text);
        {
            const std::lock_guard lock(mLogLock);
            mLog.clear();
            mContentWarnings.clear();
        }
        int32_t whole = 99;
        float value = 99.0f;
        EXPECT_EQ(XmlGetAttrInt(element.Node(), "v", whole), c.fault == kRefused);
        EXPECT_EQ(XmlGetAttrFloat(element.Node(), "v", value), c.fault == kRefused);
        // XmlReadInt has no caller default, so a refused value gives 0.
        EXPECT_EQ(XmlReadInt(element.Node(), "v"), c.fault == kRefused ? c.whole : 0);
        if (c.fault == kRefused) {
            EXPECT_EQ(whole, c.whole);
            EXPECT_FLOAT_EQ(value, c.value);
            EXPECT_EQ(LogCount("<e>"), 0);
        } else {
            EXPECT_EQ(whole, 99) << "the caller's default stays";
            EXPECT_EQ(value, 99.0f);
            // A refusal is logged with the element, the quoted text and the reason, while the
            // caller's 99 stays.
            EXPECT_TRUE(LogHas(std::string("content: (an XML document): <e>: v=\"") + c.text + "\" " + c.fault +
                               "; the value stays"));
        }
    }
    int32_t untouched = 99;
    EXPECT_FALSE(XmlGetAttrInt(Element("1").Node(), "missing", untouched));
    EXPECT_EQ(untouched, 99);
    // A missing attribute returns false without a log line.
    EXPECT_EQ(LogCount("missing"), 0) << "a missing value is no fault";
}

TEST_F(XmlFiles, DocumentsAreUtf16WithOrWithoutTheByteOrderMark)
{
    const std::string text = R"(<root><loc id="a" text="x"/></root>)";
    WriteXml(mFolder / "with.xml", text);
    // The same text as little-endian UTF-16 with no byte order mark: each ASCII byte followed by a
    // zero byte.
    std::vector<uint8_t> without;
    for (const char c : text) {
        without.push_back(static_cast<uint8_t>(c));
        without.push_back(0);
    }
    WriteBytes(mFolder / "without.xml", without);
    // A byte order mark with no text after it, and the text as plain 8-bit bytes; neither opens.
    WriteBytes(mFolder / "mark_only.xml", {0xFF, 0xFE});
    WriteBytes(mFolder / "utf8.xml", std::vector<uint8_t>(text.begin(), text.end()));
    WriteXml(mFolder / "broken.xml", "<root><loc id=\"a\"/><unclosed></root>");
    // The documents are opened by bare file name, so the working directory is moved to the test
    // folder.
    fs::current_path(mFolder);

    for (const char* name : {"with.xml", "without.xml"}) {
        SCOPED_TRACE(name);
        const auto document = XmlOpenDocument(name);
        ASSERT_NE(document, nullptr);
        // With or without the mark, the "<" of <root> must survive, or the loc element would not
        // be found.
        EXPECT_EQ(XmlCount(*document, "root/loc"), 1) << "the first character is kept";
    }
    for (const char* name : {"mark_only.xml", "utf8.xml", "broken.xml", "missing.xml"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(XmlOpenDocument(name), nullptr);
        pugi::xml_document document;
        EXPECT_FALSE(XmlLoadFromFile(name, document));
        // A failed load must not leave part of the document behind.
        EXPECT_FALSE(document.first_child()) << "a document that failed to load is empty";
    }
}

TEST_F(XmlFiles, AFailedLoadSaysWhyAndAParseErrorWhere)
{
    // The error stands on line 3, after characters that take two and four bytes in UTF-8.
    WriteXml(mFolder / "broken.xml", "<root>\n<loc text=\"\u00e9\U0001F600\"/>\n  <a></b></root>");
    WriteBytes(mFolder / "mark_only.xml", {0xFF, 0xFE});
    // A directory named like a file gives a read error rather than the missing-file message.
    fs::create_directories(mFolder / "folder.xml");
    WriteXml(mFolder / "good.xml", "<root><a/></root>");
    fs::current_path(mFolder);
    const struct {
        const char* file;
        const char* why;
    } cases[] = {
        {"missing.xml", "missing or cannot be opened"},
        {"folder.xml", "cannot be read"},
        {"broken.xml", "not well-formed XML at line 3, column 8: Start-end tags mismatch"},
        {"mark_only.xml", "not well-formed XML at line 1, column 1: No document element found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string why;
        EXPECT_EQ(XmlOpenDocument(c.file, &why), nullptr);
        EXPECT_EQ(why, c.why);
    }

    // Messages about content name the file it came from.
    const auto document = XmlOpenDocument("good.xml");
    ASSERT_NE(document, nullptr);
    // Nodes from an opened file name that file, a node of a built document gets a fixed label, and
    // a null node gives an empty string.
    EXPECT_EQ(XmlFileOf(XmlSelectNode(*document, "root/a")), "good.xml");
    pugi::xml_document made;
    EXPECT_EQ(XmlFileOf(made.append_child("x")), "(an XML document)");
    EXPECT_EQ(XmlFileOf(pugi::xml_node()), "");
}

} // namespace

TEST_F(XmlFiles, ValuesBeyondTheirBoundsAreHeldToThemAndOthersRefusedWithAWarningNamingTheElement)
{
    WriteXml(mFolder / "level.xml", R"(<root><objects><object name="boss"><point v="5"/></object></objects></root>)");
    fs::current_path(mFolder);
    const auto document = XmlOpenDocument("level.xml");
    ASSERT_NE(document, nullptr);
    pugi::xml_node point = XmlSelectNode(*document, "root/objects/object/point");
    // The place names the file, then each element below the root, and shows a name attribute where
    // the element has one.
    EXPECT_EQ(XmlElementPath(point), "level.xml: <objects>/<object name=\"boss\">/<point>");

    const struct {
        const char* text;
        XmlNumber read;
        float value;
    } cases[] = {
        {"5", XmlNumber::Read, 5.0f},         {"0", XmlNumber::Read, 0.0f},
        {"600", XmlNumber::Read, 600.0f},     {"600.5", XmlNumber::Clamped, 600.0f},
        {"-0.5", XmlNumber::Clamped, 0.0f},   {"2147483647", XmlNumber::Clamped, 600.0f},
        {"-99999", XmlNumber::Clamped, 0.0f}, {"nan", XmlNumber::Refused, -1.0f},
        {"abc", XmlNumber::Refused, -1.0f},   {"", XmlNumber::Refused, -1.0f},
        {"1e30", XmlNumber::Refused, -1.0f},  {".5", XmlNumber::Read, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        point.attribute("v").set_value(c.text);
        float value = -1.0f;
        {
            const std::lock_guard lock(mLogLock);
            mLog.clear();
            mContentWarnings.clear();
        }
        EXPECT_EQ(XmlGetAttrFloatWithin(point, "v", value, 0.0f, 600.0f), c.read);
        EXPECT_EQ(value, c.value);
        // Both Clamped and Refused are warned about, with the element's place; a plain read is
        // not.
        EXPECT_EQ(LogHas("content: level.xml: <objects>/<object name=\"boss\">/<point>: v=\""),
                  c.read != XmlNumber::Read);
    }
    int32_t y = 7;
    point.attribute("v").set_value("-2147483648");
    // INT32_MIN lies below -600, so it is held to -600.
    EXPECT_EQ(XmlGetAttrIntWithin(point, "v", y, -600, 1200), XmlNumber::Clamped);
    EXPECT_EQ(y, -600);
    // Missing is its own result, distinct from Refused, and leaves y as it was.
    EXPECT_EQ(XmlGetAttrIntWithin(point, "missing", y, -600, 1200), XmlNumber::Missing);
    EXPECT_EQ(y, -600) << "a missing value leaves the default";
}

namespace {

/// A record with one member of each type the checked reader fills, preset to values no case writes.
struct Sample {
    // Each preset differs from every value the cases write, so a member that keeps its preset
    // shows that it was not written.
    int32_t count = 7;
    float speed = 1.5f;
    bool on = false;
    std::string label = "preset";
};

// count and label are required, with count held to 0 to 100 and speed to 0 to 10. "on" has no
// bounds and may be absent without a fault, as the second case shows.
constexpr XmlRecordKey<Sample> kSampleKeys[] = {
    {"count", &Sample::count, XmlKeyUse::Required, 0, 100},
    {"speed", &Sample::speed, XmlKeyUse::Optional, 0.0, 10.0},
    {"on", &Sample::on},
    {"label", &Sample::label, XmlKeyUse::Required},
};

} // namespace

TEST_F(XmlFiles, CheckedRecordsReadTheirTableAndNameEachFault)
{
    const struct {
        const char* attributes;
        int32_t count;
        float speed;
        bool on;
        const char* label;
        // The warning must follow the element's place, "records.xml: <records>/<record>".
        const char* warning; // after the element's place; nullptr: read without a fault
    } cases[] = {
        {R"(count="12" speed="2.5" on="1" label="a")", 12, 2.5f, true, "a", nullptr},
        {R"(count="0" label="")", 0, 1.5f, false, "", nullptr},                   // optional keys keep their presets
        {R"(count="100" speed="-.0" label="b")", 100, 0.0f, false, "b", nullptr}, // the bounds themselves
        {R"(speed="3" label="c")", 7, 3.0f, false, "c", R"(: "count" is missing; the value stays)"},
        {R"(count="5")", 5, 1.5f, false, "preset", R"(: "label" is missing; the value stays)"},
        {R"(count="12abc" label="d")", 7, 1.5f, false, "d", R"(: count="12abc" is not a number; the value stays)"},
        {R"(count="9" speed="1e3" label="e")", 9, 1.5f, false, "e", R"(: speed="1e3" is not a number)"},
        {R"(count=" 5" label="f")", 7, 1.5f, false, "f", R"(: count=" 5" is not a number)"},
        {R"(count="" label="f")", 7, 1.5f, false, "f", R"(: count="" is not a number)"},
        {R"(count="101" label="g")", 7, 1.5f, false, "g", R"(: count="101" is outside 0 to 100; the value stays)"},
        {R"(count="-1" speed="10.5" label="h")", 7, 1.5f, false, "h",
         R"(: speed="10.5" is outside 0 to 10; the value stays)"},
        // Beyond 32 bits: refused where the plain reader once wrapped to 1.
        {R"(count="4294967297" label="i")", 7, 1.5f, false, "i",
         R"(: count="4294967297" is beyond any number the game holds; the value stays)"},
        {R"(count="1" speed="-99999999999.5" label="j")", 1, 1.5f, false, "j",
         R"(: speed="-99999999999.5" is beyond any number)"},
        {R"(count="1.9" label="k")", 1, 1.5f, false, "k", nullptr}, // a whole number key takes the whole part
    };
    // One record element per case, in case order; the loop below steps through the siblings in the
    // same order, so each case meets its own element.
    std::string text = "<root><records>";
    for (const auto& c : cases)
        text += std::string("<record ") + c.attributes + "/>";
    WriteXml(mFolder / "records.xml", text + "</records></root>");
    fs::current_path(mFolder);
    const auto document = XmlOpenDocument("records.xml");
    ASSERT_NE(document, nullptr);

    pugi::xml_node node = XmlSelectNode(*document, "root/records/record");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        {
            const std::lock_guard lock(mLogLock);
            mLog.clear();
            mContentWarnings.clear();
        }
        Sample sample;
        // Any fault makes the result false, yet the other keys are still read: the label is set in
        // every case that gives one.
        EXPECT_EQ(XmlReadRecord(node, kSampleKeys, sample), c.warning == nullptr);
        EXPECT_EQ(sample.count, c.count);
        // "-.0" reads as zero and sits exactly on the lower bound.
        EXPECT_FLOAT_EQ(sample.speed, c.speed);
        EXPECT_EQ(sample.on, c.on);
        EXPECT_EQ(sample.label, c.label);
        if (c.warning) {
            EXPECT_TRUE(ContentWarningHas(std::string("records.xml: <records>/<record>") + c.warning));
        } else {
            EXPECT_EQ(LogCount("records.xml"), 0);
        }
        node = node.next_sibling("record");
    }

    // A caller's own name for the element, and an absent element that reads nothing.
    WriteXml(mFolder / "other.xml", R"(<root><e count="x" label="z"/></root>)");
    const auto other = XmlOpenDocument("other.xml");
    ASSERT_NE(other, nullptr);
    Sample sample;
    // When a name is passed, the warning uses it in place of the element's place.
    EXPECT_FALSE(XmlReadRecord(other->child("root").child("e"), kSampleKeys, sample, "cfg: sample \"z\""));
    EXPECT_TRUE(ContentWarningHas(R"(cfg: sample "z": count="x" is not a number)"));
    EXPECT_EQ(sample.label, "z") << "a fault stops no other key";
    // A null element reports no fault and leaves every member as it was.
    EXPECT_TRUE(XmlReadRecord(pugi::xml_node(), kSampleKeys, sample));
    EXPECT_EQ(sample.label, "z");
}
