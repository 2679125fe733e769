// Entry point of the program: the crash catcher goes in first, then the game runs on its content (beside the
// executable in the build folder; installed, in the data folder ILVANE_INSTALLED_DATA names relative to the
// executable's), and the process ends through the one exit function, so that no static destructor runs under a live
// thread. A start-up that cannot go on (no resource manifest, a resource group that does not load) ends with
// status 1. Command switches take no effect.
#include "game/GameEntry.h"
#include "platform/files/FileSystem.h"
#include "shell/CrashCatcher.h"
#include "shell/ProcessExit.h"

int main()
{
    Pyxo::CrashCatcher::Install();
    Pyxo::ExitProcess(RunGame(ContentFolder(Platform::ExecutableFolder(), ILVANE_INSTALLED_DATA)));
}
