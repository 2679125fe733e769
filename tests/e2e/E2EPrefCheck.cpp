// e2e_pref_check: reads pref.dat under $XDG_DATA_HOME through a new TMPref, as the game would at its next start,
// and checks what a played run left in it.
//
//   e2e_pref_check --name <profile> [--furthest <level>] [--career-goal <money of level 1's goal>]
//                  [--survival-money <m> [--survival-place <p>]]
//
// One profile of that name; its furthest level (default 1); with --career-goal, the best money of level 1 at least
// the goal and the career table holding the profile's career total; with --survival-money, the survival table in
// order, holding the name once, with that money at the place the record rule gives it: below every higher score and
// above the equal ones (1 = the top row), or nowhere when the rule does not place it. With --survival-place, the
// place the run reported must be that place (11 for none). Prints PASS or every FAIL; exit status 0 or 1.

#include "game/TMPref.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int gFailures = 0;

void Check(bool ok, const std::string& what)
{
    if (!ok) {
        ++gFailures;
        std::printf("FAIL: %s\n", what.c_str());
    }
}

std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (const wchar_t unit : text)
        out.push_back(unit > 0 && unit < 0x80 ? static_cast<char>(unit) : '?');
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    std::string name;
    int furthest = 1;
    int careerGoal = -1;
    int survivalMoney = -1;
    int survivalPlace = -1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const char* value = argv[i + 1];
        if (option == "--name")
            name = value;
        else if (option == "--furthest")
            furthest = std::atoi(value);
        else if (option == "--career-goal")
            careerGoal = std::atoi(value);
        else if (option == "--survival-money")
            survivalMoney = std::atoi(value);
        else if (option == "--survival-place")
            survivalPlace = std::atoi(value);
        else {
            std::fprintf(stderr, "e2e_pref_check: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    if (name.empty()) {
        std::fprintf(stderr, "e2e_pref_check: --name is needed\n");
        return 2;
    }

    TMPref pref(nullptr);
    Check(pref.Load(), "pref.dat does not load");
    std::vector<ProfileRecord> profiles;
    pref.ReadAllProfiles(profiles);
    Check(profiles.size() == 1, "the file holds " + std::to_string(profiles.size()) + " profiles, not 1");
    if (profiles.empty()) {
        std::printf("FAIL: %d checks\n", gFailures);
        return 1;
    }
    const ProfileRecord& profile = profiles.front();
    // Names are compared as ASCII; the tests type ASCII names.
    const std::wstring stored = profile.Name();
    Check(Narrow(stored) == name, "the profile is named \"" + Narrow(stored) + "\", not \"" + name + "\"");
    Check(profile.furthestLevel == furthest,
          "the furthest level is " + std::to_string(profile.furthestLevel) + ", not " + std::to_string(furthest));

    if (careerGoal >= 0) {
        Check(profile.bestMoney[1] >= careerGoal, "the best money of level 1 is " +
                                                      std::to_string(profile.bestMoney[1]) + ", below its goal " +
                                                      std::to_string(careerGoal));
        int total = 0;
        for (int level = 1; level <= profile.furthestLevel && level < int(ProfileRecord::kLevelSlots); ++level)
            total += profile.bestMoney[size_t(level)];
        bool found = false;
        for (const HiScoreRecord& row : pref.GetHiScoreTable(false))
            found = found || (row.Name() == stored && row.score == total);
        Check(found, "the career table has no row \"" + name + "\" with the career total " + std::to_string(total));
    }
    if (survivalMoney >= 0) {
        // The rule worked out from the table as read: the rows that score higher stay above the new entry (their
        // count is the same before and after it went in), equal scores go below it, and the name keeps one entry.
        // A score below 1, one below a full table of higher ones, or one below the name's own better entry is not
        // placed.
        const TMPref::HiScoreTable& table = pref.GetHiScoreTable(true);
        int higher = 0;
        bool betterOwn = false;
        int own = 0;
        for (size_t i = 0; i < table.size(); ++i) {
            const HiScoreRecord& row = table[i];
            if (row.score > survivalMoney) {
                ++higher;
                betterOwn = betterOwn || row.Name() == stored;
            }
            if (row.Name() == stored)
                ++own;
            if (i > 0)
                Check(table[i - 1].score >= row.score,
                      "survival rows " + std::to_string(i) + " and " + std::to_string(i + 1) + " are out of order");
        }
        Check(own <= 1, "the name holds " + std::to_string(own) + " survival rows");
        const bool placed = survivalMoney >= 1 && higher < int(TMPref::kTableSize) && !betterOwn;
        const int place = placed ? higher + 1 : TMPref::kNotPlaced + 1;
        if (placed) {
            const HiScoreRecord& row = table[size_t(higher)];
            Check(row.Name() == stored && row.score == survivalMoney,
                  "survival row " + std::to_string(place) + " holds \"" + Narrow(row.Name()) + "\" " +
                      std::to_string(row.score) + ", not \"" + name + "\" " + std::to_string(survivalMoney));
        } else {
            for (const HiScoreRecord& row : table)
                Check(!(row.Name() == stored && row.score == survivalMoney),
                      "the survival money " + std::to_string(survivalMoney) + " is in the table, though not placed");
        }
        if (survivalPlace >= 0)
            Check(survivalPlace == place, "the run reported survival place " + std::to_string(survivalPlace) +
                                              ", the table and the rule give " + std::to_string(place));
    }
    if (gFailures > 0)
        return 1;
    std::printf("PASS: pref.dat holds the played results\n");
    return 0;
}
