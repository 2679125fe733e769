// Entry point of the program: the crash catcher goes in first, then the game runs on its content (beside the
// executable in the build folder; installed, in the data folder ILVANE_INSTALLED_DATA names relative to the
// executable's), and the process ends through the one exit function, so that no static destructor runs under a live
// thread. A start-up that cannot go on (no resource manifest, a resource group that does not load) ends with
// status 1. SIGTERM and SIGINT end it as a close does, whatever box is up. Command switches take no effect.
#include "game/GameEntry.h"
#include "platform/files/FileSystem.h"
#include "platform/window/TerminationSignals.h"
#include "shell/CrashCatcher.h"
#include "shell/ProcessExit.h"

int main()
{
    Pyxo::CrashCatcher::Install();
    // A logout's SIGTERM ends the game as a close does, also while a message box is up.
    Platform::TerminationSignals::Start();
    Pyxo::AddThreadStopper([] { Platform::TerminationSignals::Stop(); });
    const std::filesystem::path folder = Platform::ExecutableFolder();
    Pyxo::ExitProcess(
        RunGame(ContentFolder(folder, ILVANE_INSTALLED_DATA), ContentFolders(folder, ILVANE_INSTALLED_DATA)));
}
