// The application's manifest at start-up: read from "properties\resources.xml" in the working folder, and a
// failure shown in the fatal pop-up before the program ends.
#include "graphics/ResourceManager.h"
#include "shell/ProcessExit.h"
#include "shell/PyxoAppBase.h"
#include "tests/shell/ExitCalled.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class PopupApp : public Pyxo::PyxoAppBase {
public:
    // Records each pop-up's text instead of showing it, so a test can compare the messages.
    void Popup(const std::string& text) override { mPopups.push_back(text); }

    std::vector<std::string> mPopups;
};

class AppManifest : public ::testing::Test {
protected:
    // Each run gets a folder named by its process id, made fresh with a "properties" subfolder and
    // then made the working folder. The exit handler is swapped for ThrowExitCalled, so the fatal
    // path throws instead of ending the test process.
    AppManifest()
        : mFolder(fs::temp_directory_path() / ("ilvane-appmanifest-" + std::to_string(getpid()))),
          mPreviousFolder(fs::current_path()), mPreviousExit(Pyxo::SetExitHandler(&ThrowExitCalled))
    {
        fs::remove_all(mFolder);
        fs::create_directories(mFolder / "properties");
        fs::current_path(mFolder);
    }
    // Restores the old working folder and exit handler, then removes the scratch folder, ignoring
    // any removal error.
    ~AppManifest() override
    {
        fs::current_path(mPreviousFolder);
        Pyxo::SetExitHandler(mPreviousExit);
        std::error_code ignored;
        fs::remove_all(mFolder, ignored);
    }

    fs::path mFolder;
    fs::path mPreviousFolder;
    Pyxo::ExitHandler mPreviousExit;
    PopupApp mApp;
};

TEST_F(AppManifest, ReadsTheManifestOfTheWorkingFolder)
{
    std::ofstream(mFolder / "properties" / "resources.xml")
        << "<ResourceManifest><Resources id=\"Init\"><Font path=\"!sys:DejaVu Sans\" size=\"9\" id=\"F\"/>"
           "</Resources></ResourceManifest>";
    ASSERT_NE(mApp.mResourceManager, nullptr) << "made with the application";
    mApp.LoadResourceManifest();
    EXPECT_TRUE(mApp.mPopups.empty());
    ASSERT_TRUE(mApp.mResourceManager->LoadResources("Init"));
    EXPECT_NE(mApp.mResourceManager->FindFont("F"), nullptr);
}

TEST_F(AppManifest, AFailureIsShownAndEndsTheProgram)
{
    // No manifest is written, so loading reports it missing, shows the pop-up, and calls the exit
    // handler with code 1, which throws here.
    try {
        mApp.LoadResourceManifest();
        ADD_FAILURE() << "the program went on";
    } catch (const ExitCalled& exit) {
        EXPECT_EQ(exit.code, 1);
    }
    EXPECT_EQ(mApp.mPopups, std::vector<std::string>{"Resource file not found: properties\\resources.xml"});

    // With false the same error is shown again, but the exit handler is not called.
    mApp.ShowResourceError(false);
    EXPECT_EQ(mApp.mPopups.size(), 2u) << "shown again, and the program goes on";
}

} // namespace
