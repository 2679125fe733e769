// The registries of the level's objects by name: the first of a name is found, and one leaving takes only its
// own entry.
#include "engine/NamedRegistry.h"

#include <gtest/gtest.h>

namespace {

// Thing only gives each registered object an identity; the registry holds pointers to it.
struct Thing {
    int id = 0;
};

// Removal needs both the name and the pointer to match. A second "cook", a foreign pointer and an
// unknown name all leave the entries alone, so only "baker" is left.
TEST(NamedRegistry, TheFirstOfANameStaysAndOnlyTheOwnEntryLeaves)
{
    Thing first{1};
    Thing second{2};
    Thing other{3};
    NamedRegistry<Thing> registry;
    RegisterNamed(registry, "cook", &first);
    RegisterNamed(registry, "cook", &second);
    RegisterNamed(registry, "baker", &other);
    EXPECT_EQ(FindNamed(registry, "cook"), &first);

    UnregisterNamed(registry, "cook", &second);
    EXPECT_EQ(FindNamed(registry, "cook"), &first) << "a later object of the name leaves the first one's entry";
    UnregisterNamed(registry, "baker", &first);
    EXPECT_EQ(FindNamed(registry, "baker"), &other) << "nor may another name's object remove it";
    UnregisterNamed(registry, "cook", &first);
    EXPECT_EQ(FindNamed(registry, "cook"), nullptr);
    UnregisterNamed(registry, "nobody", &first);
    EXPECT_EQ(registry.size(), 1u);
}

TEST(NamedRegistry, RecordsAreFoundInPlace)
{
    std::map<std::string, Thing> records{{"cook", {4}}};
    // The pointer points into the map's own value, so writing through it changes the stored
    // record.
    Thing* cook = FindNamedRecord(records, "cook");
    ASSERT_NE(cook, nullptr);
    cook->id = 5;
    EXPECT_EQ(records.at("cook").id, 5) << "the record itself, not a copy";
    EXPECT_EQ(FindNamedRecord(records, "baker"), nullptr);
}

} // namespace
