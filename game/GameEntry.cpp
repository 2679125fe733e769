/*
 * Starts and runs the game under the crash catcher, and picks the folder its content is read from.
 * RunGame points gApp at the application only while it initialises and runs, and clears it on both
 * the normal and the failing path. ContentFolder checks for data.pak in the executable's folder
 * first and then in the installed data folder, and ContentFolders lists those same folders in that
 * order.
 */
#include "game/GameEntry.h"

#include "game/TMEngine3.h"
#include "platform/log/Log.h"
#include "shell/CrashCatcher.h"

#include <exception>
#include <memory>

int RunGame(const std::filesystem::path& workingFolder, const std::vector<std::filesystem::path>& searched)
{
    // Installed before the application object exists and removed only after it has been destroyed,
    // on either path.
    Pyxo::CrashCatcher::Install();
    int status = 0;
    try {
        auto app = std::make_unique<TMEngine3>(workingFolder);
        if (!searched.empty())
            app->SetContentFolders(searched);
        // gApp is cleared before the unique_ptr destroys the application at the end of the try
        // block, so it never points at a destroyed object.
        gApp = app.get();
        app->Init();
        app->Start();
        gApp = nullptr;
    } catch (const std::exception& error) {
        // Unwinding has already destroyed the application by the time this runs, whether the
        // constructor, SetContentFolders, Init or Start threw.
        gApp = nullptr;
        Platform::Log(Platform::LogLevel::Error, "main", "start-up failed: %s", error.what());
        status = 1;
    }
    Pyxo::CrashCatcher::Uninstall();
    return status;
}

std::filesystem::path ContentFolder(const std::filesystem::path& executableFolder,
                                    const std::filesystem::path& installedData)
{
    const auto holdsData = [](const std::filesystem::path& folder) {
        std::error_code error;
        return std::filesystem::is_regular_file(folder / "data.pak", error);
    };
    // When the executable's folder holds data.pak, it is returned without looking at
    // installedData. An empty installedData also returns it, without a second check.
    if (holdsData(executableFolder) || installedData.empty())
        return executableFolder;
    const std::filesystem::path installed = (executableFolder / installedData).lexically_normal();
    return holdsData(installed) ? installed : executableFolder;
}

std::vector<std::filesystem::path> ContentFolders(const std::filesystem::path& executableFolder,
                                                  const std::filesystem::path& installedData)
{
    std::vector<std::filesystem::path> folders = {executableFolder};
    if (!installedData.empty())
        folders.push_back((executableFolder / installedData).lexically_normal());
    return folders;
}
