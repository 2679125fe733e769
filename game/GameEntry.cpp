#include "game/GameEntry.h"

#include "game/TMEngine3.h"
#include "platform/log/Log.h"
#include "shell/CrashCatcher.h"

#include <exception>
#include <memory>

int RunGame(const std::filesystem::path& workingFolder)
{
    Pyxo::CrashCatcher::Install();
    int status = 0;
    try {
        auto app = std::make_unique<TMEngine3>(workingFolder);
        gApp = app.get();
        app->Init();
        app->Start();
        gApp = nullptr;
    } catch (const std::exception& error) {
        gApp = nullptr;
        Platform::Log(Platform::LogLevel::Error, "main", "start-up failed: %s", error.what());
        status = 1;
    }
    Pyxo::CrashCatcher::Uninstall();
    return status;
}
