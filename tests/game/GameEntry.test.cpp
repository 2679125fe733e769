#include "game/GameEntry.h"

#include "tests/TestHelpers.h"

#include <gtest/gtest.h>

namespace {

TEST(GameEntry, ContentIsReadBesideTheProgramElseFromTheInstalledDataFolder)
{
    const TestHelpers::ScratchFolder root("content-folder");
    const std::filesystem::path bin = root.Path() / "bin";
    const std::filesystem::path share = root.Path() / "share" / "ilvane-cafe";
    std::filesystem::create_directories(bin);
    const std::filesystem::path installed = "../share/ilvane-cafe";

    // Neither: the program's folder, whose start-up then says what is missing.
    EXPECT_EQ(ContentFolder(bin, installed), bin);
    // Installed: the data folder beside the program's.
    root.Write("share/ilvane-cafe/data.pak", "pak");
    EXPECT_EQ(ContentFolder(bin, installed), share);
    EXPECT_EQ(ContentFolder(bin, share), share) << "an absolute data folder";
    // The build folder: data.pak beside the program comes first.
    root.Write("bin/data.pak", "pak");
    EXPECT_EQ(ContentFolder(bin, installed), bin);
}

} // namespace
