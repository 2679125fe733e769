// ilvane-levels TABLE.xml DATA_FOLDER LIST_FILE ORIGINS_FOLDER: writes the level files of the table into the data
// folder, their element origins below ORIGINS_FOLDER, and lists the files written in LIST_FILE for the pack step.
#include "tools/content/ContentList.h"
#include "tools/levels/LevelGenerator.h"

int main(int argc, char** argv)
{
    return ContentList::RunGenerator(argc, argv, &LevelTool::GenerateLevels);
}
