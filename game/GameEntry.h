#pragma once

#include <filesystem>
#include <vector>

/// The game from start to quit: installs the crash catcher before anything else of the game runs, creates the
/// application object on the content of the working folder, runs it until the player quits, and puts the crash
/// catcher back. Returns the process's exit status: 0 after a normal quit, 1 when the start-up could not go on.
/// The program's main passes the executable's folder; a driver in the same process may pass any content folder.
/// Takes no command switches. Main thread.
/// `searched`, when given, lists the folders looked in for the content, which the start-up names when none holds it.
int RunGame(const std::filesystem::path& workingFolder, const std::vector<std::filesystem::path>& searched = {});

/// The folder the game's content is read from: the executable's folder when data.pak lies there (the build folder),
/// else the installed data folder `installedData` (relative to the executable's folder unless absolute) when
/// data.pak lies there, else the executable's folder, whose start-up then names what is missing.
std::filesystem::path ContentFolder(const std::filesystem::path& executableFolder,
                                    const std::filesystem::path& installedData);
/// The folders ContentFolder looks in, in its order.
std::vector<std::filesystem::path> ContentFolders(const std::filesystem::path& executableFolder,
                                                  const std::filesystem::path& installedData);
