// The upgrade catalogue: reading cfg\cfg.xml's "upgrade" with each entry's owned flag, the owned test, the offer and
// applying an entry to the owned flags.

#include "game/UpgradeCatalogue.h"

#include "game/TMWorker.h"
#include "tests/engine/EngineTestKit.h"
#include "tests/game/UpgradeCatalogueText.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using namespace UpgradeCatalogueText;

/// Offers of cafe 1 lie between an entry of cafes 2-3 and one of cafe 1 only; w1 and w2 are worker numbers 1 and 2.
constexpr const char* kCatalogueOffers = R"(<upgrade>
    <functional object="w1" name="speed" min_level="1" max_level="3"/>
    <functional object="w2" name="speed" min_level="1" max_level="3"/>
    <functional object="bonus" name="money" min_level="2" max_level="3"/>
    <functional object="w2" name="tidiness" min_level="1" max_level="1"/>
    <functional object="w3" name="speed" min_level="1" max_level="3"/>
    <functional object="w3" name="tidiness" min_level="1" max_level="3"/>
    <functional object="boss" name="speed" min_level="1" max_level="3"/>
    <visual object="floor" name="marble" min_level="1" max_level="3"><object name="floor01"/></visual>
    <visual object="decor" name="plants" min_level="3" max_level="3"><object name="decor01"/></visual>
</upgrade>)";

class UpgradeCatalogueTest : public EngineTest::EngineFixture {
protected:
    // Clears the worker types loaded by Read so they do not carry into the next test.
    void TearDown() override
    {
        ClearWorkersConfig();
        EngineFixture::TearDown();
    }

    /// Reads the worker types and then the catalogue from one cfg.xml "root".
    void Read(const std::string& catalogue, const std::string& workers = kSevenWorkers)
    {
        // The worker types must be loaded before the catalogue is read, because a functional entry
        // whose object names no worker type is dropped.
        mDoc.load_string(("<root>" + workers + catalogue + "</root>").c_str());
        LoadWorkersConfig(mDoc.child("root"));
        mCatalogue.Read(mDoc.child("root"));
    }

    pugi::xml_document mDoc;
    UpgradeCatalogue mCatalogue;
    // Zero-initialised, so an index counts as owned only where a test sets it to 1.
    std::array<uint8_t, UpgradeCatalogue::kFlagCount> mFlags{};
};

TEST_F(UpgradeCatalogueTest, EveryEntryGetsItsFlagIndexAndEntriesWithoutOneAreDroppedAndLogged)
{
    Read(kFlagCatalogue);

    struct Row {
        const char* object;
        const char* name;
        int index;
    };
    // The lists are compared position by position, so order matters. The indices show tidiness of
    // worker n at n−1 (w1 → 0, w6 → 5), speed at n+5 (w1 → 6, w6 → 11), then boss speed 12 and
    // bonus money 13. Visual flags lie at 15 and above.
    const std::vector<Row> functional = {{"bonus", "money", 13}, {"boss", "speed", 12}, {"w1", "speed", 6},
                                         {"w6", "speed", 11},    {"w1", "tidiness", 0}, {"w6", "tidiness", 5}};
    const std::vector<Row> visual = {{"floor", "marble", 19},
                                     {"worker_table_a", "oak", 15},
                                     {"bar", "steel", 26},
                                     {"decor", "plants", 17},
                                     {"client_table", "glass", 23}};
    auto check = [](const std::vector<UpgradeEntry>& got, const std::vector<Row>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(want[i].object + std::string(" ") + want[i].name);
            EXPECT_EQ(got[i].object, want[i].object);
            EXPECT_EQ(got[i].name, want[i].name);
            EXPECT_EQ(got[i].flagIndex, want[i].index);
        }
    };
    check(mCatalogue.Functional(), functional);
    check(mCatalogue.Visual(), visual);

    // A seventh worker type has no owned flag in the pattern above, so its speed entry is dropped.
    EXPECT_TRUE(ContentWarningHas("worker type \"w7\" is number 7"));
    EXPECT_TRUE(ContentWarningHas("upgrade/functional \"w7\" \"speed\": has no owned flag; dropped"));
    EXPECT_TRUE(ContentWarningHas("upgrade/functional \"fridge\" \"speed\": names no worker type; dropped"));
    EXPECT_TRUE(ContentWarningHas("upgrade/functional \"bonus\" \"jackpot\": has no owned flag; dropped"));
    EXPECT_TRUE(ContentWarningHas("upgrade/functional without object or name; dropped"));
    EXPECT_TRUE(ContentWarningHas("upgrade/visual \"floor\" \"zero\": min_level 0 is not a cafe"));
    EXPECT_TRUE(ContentWarningHas("upgrade/visual \"floor\" \"four\": min_level 4 is not a cafe"));
    EXPECT_TRUE(ContentWarningHas("upgrade/visual \"window\" \"curtain\": has no owned flag; dropped"));
}

TEST_F(UpgradeCatalogueTest, ReadingAgainReplacesTheListsAndAMissingSectionLeavesThemEmpty)
{
    Read(kFlagCatalogue);
    ASSERT_FALSE(mCatalogue.Functional().empty());
    // An empty catalogue means no "upgrade" element, and reading it empties both lists instead of
    // keeping the earlier ones.
    Read("");
    EXPECT_TRUE(mCatalogue.Functional().empty());
    EXPECT_TRUE(mCatalogue.Visual().empty());
    EXPECT_TRUE(ContentWarningHas("no element \"upgrade\"; no upgrade is offered"));
}

TEST_F(UpgradeCatalogueTest, AnEntryWithAMalformedCafeIsToldAndDropped)
{
    Read(R"(<upgrade><visual object="floor" name="marble" min_level="two" max_level="3"/>
        <visual object="decor" name="plants" min_level="1" max_level="3"/></upgrade>)");
    ASSERT_EQ(mCatalogue.Visual().size(), 1u);
    EXPECT_EQ(mCatalogue.Visual()[0].name, "plants");
    EXPECT_TRUE(ContentWarningHas("min_level=\"two\" is not a number"));
    // The unparsable "two" is read as 0, and the entry is then dropped as outside cafes 1 to 3.
    EXPECT_TRUE(ContentWarningHas("upgrade/visual \"floor\" \"marble\": min_level 0 is not a cafe (1 to 3); dropped"));
}

TEST_F(UpgradeCatalogueTest, KindsAreReadFromTheirText)
{
    // Matching is exact: "Func" and "" both give kUpgradeNone.
    const std::pair<const char*, int> cases[] = {
        {"func", kUpgradeFunctional}, {"vis", kUpgradeVisual}, {"", kUpgradeNone}, {"Func", kUpgradeNone}};
    for (const auto& [text, kind] : cases)
        EXPECT_EQ(UpgradeCatalogue::KindFromText(text), kind) << text;
}

TEST_F(UpgradeCatalogueTest, TheOfferIsUpToFourEntriesOfTheKindNotOwnedAndOfTheCafeInFileOrder)
{
    Read(kCatalogueOffers);
    struct Case {
        const char* label;
        int kind;
        int cafe;
        std::vector<int> owned; // flag indices set
        std::vector<std::string> want;
    };
    // For cafe 1, bonus money is skipped (cafes 2–3) and w3 tidiness falls off as fifth. Owning
    // flag 6 (w1 speed) makes room for it. In cafe 2, w2 tidiness (cafe 1 only) is skipped. In
    // cafe 3, owning 6, 7, 8, 2 and 12 leaves only bonus money.
    const Case cases[] = {
        {"cafe 1: the first four", kUpgradeFunctional, 1, {}, {"w1 speed", "w2 speed", "w2 tidiness", "w3 speed"}},
        {"an owned entry makes room",
         kUpgradeFunctional,
         1,
         {6},
         {"w2 speed", "w2 tidiness", "w3 speed", "w3 tidiness"}},
        {"cafe 2: the money bonus in, a cafe 1 entry out",
         kUpgradeFunctional,
         2,
         {6, 7},
         {"bonus money", "w3 speed", "w3 tidiness", "boss speed"}},
        {"fewer than four left", kUpgradeFunctional, 3, {6, 7, 8, 2, 12}, {"bonus money"}},
        {"visual, cafe 1", kUpgradeVisual, 1, {}, {"floor marble"}},
        {"visual, cafe 3", kUpgradeVisual, 3, {}, {"floor marble", "decor plants"}},
        {"no kind", kUpgradeNone, 1, {}, {}},
        {"a cafe of none", kUpgradeVisual, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        mFlags.fill(0);
        for (const int index : c.owned)
            mFlags[static_cast<size_t>(index)] = 1;
        // The vector starts with a null entry, yet the loop below dereferences every element and
        // the count must match. This shows that Offers replaces the vector's contents rather than
        // appending.
        std::vector<UpgradeEntry*> offers{nullptr};
        ASSERT_EQ(mCatalogue.Offers(c.kind, c.cafe, mFlags.data(), offers), static_cast<int>(c.want.size()));
        // OfferIndices must agree in count with Offers for the same kind, cafe and flags.
        EXPECT_EQ(mCatalogue.OfferIndices(c.kind, c.cafe, mFlags.data()).size(), c.want.size());
        std::vector<std::string> got;
        for (const UpgradeEntry* entry : offers)
            got.push_back(entry->object + " " + entry->name);
        EXPECT_EQ(got, c.want);
    }
}

TEST_F(UpgradeCatalogueTest, WithoutFlagsNothingIsOwnedAndApplyingSetsNothing)
{
    Read(kCatalogueOffers);
    UpgradeEntry& floor = mCatalogue.Visual()[0];
    // With no flag array, Apply has nothing to write to, and every owned test answers false.
    UpgradeCatalogue::Apply(floor, true, nullptr, "up", "default");
    EXPECT_FALSE(UpgradeCatalogue::IsOwned(floor, nullptr));
    EXPECT_FALSE(mCatalogue.IsOwned("floor", "marble", nullptr));
    std::vector<UpgradeEntry*> offers;
    EXPECT_EQ(mCatalogue.Offers(kUpgradeVisual, 1, nullptr, offers), 1) << "a profile-less career owns nothing";
}

TEST_F(UpgradeCatalogueTest, ApplyingSetsAndClearsTheEntrysFlagWhichTheOwnedTestFindsByObjectAndName)
{
    Read(kCatalogueOffers);
    // The seventh functional entry is boss speed, whose flag index is 12.
    UpgradeEntry& boss = mCatalogue.Functional()[6];
    UpgradeCatalogue::Apply(boss, true, mFlags.data(), "up", "default");
    EXPECT_EQ(mFlags[12], 1);
    EXPECT_TRUE(mCatalogue.IsOwned("boss", "speed", mFlags.data()));
    EXPECT_FALSE(mCatalogue.IsOwned("boss", "jump", mFlags.data()));
    // The object comes first and the name second, so swapped arguments match nothing.
    EXPECT_FALSE(mCatalogue.IsOwned("speed", "boss", mFlags.data()));
    UpgradeCatalogue::Apply(boss, false, mFlags.data(), "up", "default");
    EXPECT_EQ(mFlags[12], 0);
    EXPECT_FALSE(mCatalogue.IsOwned("boss", "speed", mFlags.data()));

    // An entry whose index left the flags (made by hand, not read) touches none of them.
    UpgradeEntry stray = boss;
    // kFlagCount is one past the last flag. The count of ones below also confirms that the clear
    // at 598 left every flag at 0.
    stray.flagIndex = static_cast<int>(UpgradeCatalogue::kFlagCount);
    UpgradeCatalogue::Apply(stray, true, mFlags.data(), "up", "default");
    EXPECT_EQ(std::count(mFlags.begin(), mFlags.end(), 1), 0);
    EXPECT_FALSE(UpgradeCatalogue::IsOwned(stray, mFlags.data()));
}

} // namespace
