/*
 * Reads and writes the content build's list files and packs the files they name into one archive.
 * A generator goes through RunGenerator, which runs it and then has Write record the names it
 * returned. The pack step calls BuildPak, which Reads every list into one vector, sorts it, stops
 * at a name that repeats the one before it without regard to case, reads each file from the folder
 * and hands the entries to PakTool::BuildPak. Every function reports a fault as false, with the
 * message in `error`.
 */
#include "tools/content/ContentList.h"

#include "platform/files/FileSystem.h"
#include "tools/pak/PakWriter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>

namespace ContentList {

bool Write(const std::filesystem::path& listFile, const std::vector<std::string>& files, std::string& error)
{
    // Every name ends with a newline, the last one too, so an empty list gives an empty file and
    // Read gives back exactly the names written.
    std::string text;
    for (const std::string& file : files)
        text += file + "\n";
    if (!Platform::WriteFileAtomic(listFile.string(), std::vector<uint8_t>(text.begin(), text.end()))) {
        error = listFile.string() + ": cannot be written";
        return false;
    }
    return true;
}

bool Read(const std::filesystem::path& listFile, std::vector<std::string>& files, std::string& error)
{
    std::ifstream stream(listFile);
    if (!stream) {
        error = listFile.string() + ": cannot be read";
        return false;
    }
    std::string line;
    // Blank lines are skipped, so a trailing newline adds no empty name. Names are appended to
    // what `files` already holds, which lets BuildPak gather all lists into one vector.
    while (std::getline(stream, line)) {
        if (!line.empty())
            files.push_back(line);
    }
    return true;
}

bool BuildPak(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& lists,
              std::vector<uint8_t>& archive, size_t& fileCount, std::string& error)
{
    std::vector<std::string> files;
    for (const auto& list : lists) {
        if (!Read(list, files, error))
            return false;
    }
    // Sorting makes the archive's order independent of the order of the lists and of the names
    // within them, and puts exact repeats next to each other, so comparing with the previous key
    // finds them.
    std::sort(files.begin(), files.end());
    std::vector<PakTool::PakEntry> entries;
    std::string previousKey;
    for (const std::string& file : files) {
        // The game finds names without regard to case: two spellings of one name would shadow each other.
        std::string key = file;
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (key == previousKey) {
            error = file + ": named by two lists";
            return false;
        }
        previousKey = key;
        PakTool::PakEntry entry;
        entry.name = file;
        // The archive stores each name with '\' separators, while the lists and the path read from
        // disk keep '/'.
        std::replace(entry.name.begin(), entry.name.end(), '/', '\\');
        if (!Platform::ReadWholeFile((folder / file).string(), entry.data)) {
            error = "cannot read " + (folder / file).string();
            return false;
        }
        entry.fileTime = kContentFileTime;
        entries.push_back(std::move(entry));
    }
    fileCount = entries.size();
    return PakTool::BuildPak(entries, archive, error);
}

int RunGenerator(int argc, char** argv, Generator generate)
{
    // argc counts the program name too, so 4 means exactly three arguments.
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s RECIPE.xml DATA_FOLDER LIST_FILE\n", argv[0]);
        return 2;
    }
    std::vector<std::string> written;
    std::string error;
    // The list is written only when the generator succeeded; both steps report through the same
    // `error`.
    if (!generate(argv[1], argv[2], written, error) || !Write(argv[3], written, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}

int RunGenerator(int argc, char** argv, OriginsGenerator generate)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s RECIPE.xml DATA_FOLDER LIST_FILE ORIGINS_FOLDER\n", argv[0]);
        return 2;
    }
    std::vector<std::string> written;
    std::string error;
    // The origins folder is the fourth argument but the generator's third parameter; the list file
    // stays argv[3], as in the three-argument form.
    if (!generate(argv[1], argv[2], argv[4], written, error) || !Write(argv[3], written, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}

} // namespace ContentList
