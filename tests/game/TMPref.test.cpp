// The player file: its byte layout, a load that never writes over what it has not read, profiles that are neither
// lost nor brought back by a delete, the record tables, and a damaged or unwritable file.
#include "game/TMPref.h"

#include "engine/TMLocTable.h"
#include "engine/TMMusicPlayer.h"
#include "engine/TMSoundManager.h"
#include "game/TMEngine3.h"
#include "platform/files/FileSystem.h"
#include "platform/window/MessageBox.h"
#include "tests/FileSizeLimitScope.h"
#include "tests/UnreadableFileScope.h"
#include "tests/engine/EngineTestKit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace EngineTest;

// Byte offsets in the player file. Each record is 260 bytes: 128 UTF-16 units of name, then an
// int32 score. Ten survival records from offset 40 end at 2640, where the career table starts. Ten
// career records end at 5240, where the 912-byte profiles begin.
constexpr size_t kSurvival = 40;
constexpr size_t kCareer = 2640;
constexpr size_t kProfiles = 5240;
constexpr size_t kProfileSize = 912;

// ru_maxrss is the process's peak resident size, in kilobytes on Linux; it only grows, so a
// difference shows the most that a step added.
long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Writes little-endian; at() throws if the four bytes run past the end.
void PutInt32At(std::vector<uint8_t>& bytes, size_t at, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.at(at + size_t(i)) = uint8_t(uint32_t(value) >> (8 * i));
}

int32_t Int32At(const std::vector<uint8_t>& bytes, size_t at)
{
    return int32_t(uint32_t(bytes.at(at)) | uint32_t(bytes.at(at + 1)) << 8 | uint32_t(bytes.at(at + 2)) << 16 |
                   uint32_t(bytes.at(at + 3)) << 24);
}

// Reads up to 128 UTF-16LE units and stops at the first zero unit. Each unit becomes one wchar_t,
// so a surrogate pair stays as two units.
std::wstring NameAt(const std::vector<uint8_t>& bytes, size_t at)
{
    std::wstring name;
    for (size_t i = 0; i < 128; ++i) {
        const auto unit = wchar_t(bytes.at(at + 2 * i) | bytes.at(at + 2 * i + 1) << 8);
        if (unit == 0)
            break;
        name.push_back(unit);
    }
    return name;
}

// Points XDG_DATA_HOME into the test folder, so the player file lands under mData. It also writes
// ten default records for each table and the message box texts.
class TMPrefTest : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        mData = mFolder / "appdata";
        // Kept so that TearDown can put the variable back for the tests that follow.
        mPreviousData = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
        setenv("XDG_DATA_HOME", mData.c_str(), 1);
        std::string loc = "<root>";
        // Survival k is "Surv" + k with score 1100 - 100k, so 1000 down to 100. Career k is "Car"
        // + k with score 2200 - 200k, so 2000 down to 200.
        for (int k = 1; k <= 10; ++k) {
            char line[256];
            std::snprintf(
                line, sizeof line,
                R"(<loc id="record_survival_name_%02d" text="Surv%d"/><loc id="record_survival_value_%02d" text="%d"/>)"
                R"(<loc id="record_career_name_%02d" text="Car%d"/><loc id="record_career_value_%02d" text="%d"/>)",
                k, k, k, 1100 - 100 * k, k, k, k, 2200 - 200 * k);
            loc += line;
        }
        // The placeholders %count%, %folder% and %lock% let the tests compare the filled-in box
        // text.
        loc += R"(<loc id="pref_save_failed_caption" text="No save"/>)"
               R"(<loc id="pref_save_failed_text" text="Progress is not saved."/>)"
               R"(<loc id="pref_save_failed_full_text" text="Full at %count% players: %folder%"/>)"
               R"(<loc id="pref_save_failed_unreadable_text" text="Unreadable: %folder%"/>)"
               R"(<loc id="pref_in_use_text" text="In use: %folder%"/>)"
               R"(<loc id="pref_lock_failed_text" text="Lock %lock% in %folder%"/>)"
               R"(<loc id="pref_saving_again_caption" text="Saved again"/>)"
               R"(<loc id="pref_saving_again_text" text="Again: %folder%"/>)";
        loc += "</root>";
        WriteXml(mFolder / "cfg" / "loc.xml", loc);
        // The engine is made after loc.xml is written, so loading the table reads these texts.
        mEngine = &MakeEngine<Headless<TMEngine3>>();
        mEngine->GetLocTable()->Load();
    }

    void TearDown() override
    {
        setenv("XDG_DATA_HOME", mPreviousData.c_str(), 1);
        EngineFixture::TearDown();
    }

    [[nodiscard]] fs::path PrefPath() const { return mData / "Ostrel Games" / "Ilvane" / "pref.dat"; }

    [[nodiscard]] std::vector<uint8_t> FileBytes() const
    {
        std::vector<uint8_t> bytes;
        Platform::ReadWholeFile(PrefPath().string(), bytes);
        return bytes;
    }

    /// A stored file with the named profiles, the given one current.
    void StoreProfiles(const std::vector<std::wstring>& names, int current)
    {
        TMPref pref(mEngine);
        pref.Load();
        for (size_t i = 0; i < names.size(); ++i) {
            ASSERT_TRUE(pref.CreateProfile(names[i]));
            pref.GetProfile()->furthestLevel = int32_t(10 + i);
            ASSERT_TRUE(pref.Save());
        }
        ASSERT_TRUE(pref.ReadProfile(current));
    }

    // The folder as the message boxes print it.
    [[nodiscard]] std::wstring FolderText() const { return PrefPath().parent_path().wstring(); }

    // Takes only whole 912-byte records after the tables; a trailing piece shorter than a record
    // is skipped.
    [[nodiscard]] std::vector<std::wstring> StoredNames() const
    {
        const std::vector<uint8_t> bytes = FileBytes();
        std::vector<std::wstring> names;
        for (size_t at = kProfiles; at + kProfileSize <= bytes.size(); at += kProfileSize)
            names.push_back(NameAt(bytes, at));
        return names;
    }

    fs::path mData;
    std::string mPreviousData;
    TMEngine3* mEngine = nullptr;
};

TEST_F(TMPrefTest, ANewFileHasTheFixedLayoutAndGrowsByOneRecordPerProfile)
{
    TMPref pref(mEngine);
    EXPECT_TRUE(pref.Load());
    std::vector<uint8_t> bytes = FileBytes();
    // With no profile the file is 40 header bytes plus two tables of 10 x 260, which is 5240.
    ASSERT_EQ(bytes.size(), 5240u);
    const std::vector<uint8_t> signature(bytes.begin(), bytes.begin() + 16);
    EXPECT_EQ(signature, std::vector<uint8_t>(PrefHeader::kSignature.begin(), PrefHeader::kSignature.end()));
    EXPECT_EQ(Int32At(bytes, 16), 13);
    EXPECT_EQ(Int32At(bytes, 20), 60);
    EXPECT_EQ(Int32At(bytes, 24), 60);
    // Offset 28 holds the windowed flag, and offset 32 the current profile index, where -1 means
    // none.
    EXPECT_EQ(bytes[28], 1) << "the shell's windowed flag";
    EXPECT_EQ(bytes[29], 0);
    EXPECT_EQ(Int32At(bytes, 32), -1);
    EXPECT_EQ(Int32At(bytes, 36), 0);
    EXPECT_EQ(NameAt(bytes, kSurvival), L"Surv1");
    EXPECT_EQ(Int32At(bytes, kSurvival + 256), 1000);
    EXPECT_EQ(NameAt(bytes, kSurvival + 9 * 260), L"Surv10");
    EXPECT_EQ(Int32At(bytes, kSurvival + 9 * 260 + 256), 100);
    EXPECT_EQ(NameAt(bytes, kCareer), L"Car1");
    EXPECT_EQ(Int32At(bytes, kCareer + 256), 2000);
    EXPECT_FALSE(pref.IsProfileLoaded());

    ASSERT_TRUE(pref.CreateProfile(L"Zo\u00eb \u4e2d"));
    bytes = FileBytes();
    // One profile record makes 5240 + 912 = 6152 bytes, and offset 32 now names profile 0.
    ASSERT_EQ(bytes.size(), 6152u);
    EXPECT_EQ(Int32At(bytes, 32), 0);
    EXPECT_EQ(NameAt(bytes, kProfiles), L"Zo\u00eb \u4e2d") << "UTF-16LE, two bytes per unit";
    EXPECT_EQ(Int32At(bytes, kProfiles + 292), 1) << "furthest level";
    EXPECT_TRUE(pref.IsProfileLoaded());

    // An empty name is stored as "unknown" and, as the second profile, becomes current at index 1.
    ASSERT_TRUE(pref.CreateProfile(L""));
    EXPECT_EQ(FileBytes().size(), 6152u + 912u);
    EXPECT_EQ(pref.GetHeader().currentProfile, 1);
    EXPECT_EQ(pref.GetProfile()->Name(), L"unknown");
}

TEST_F(TMPrefTest, LoadKeepsStoredTablesAndProfilesAndWritesBackTheSameBytes)
{
    // Ben, index 1, is left current.
    StoreProfiles({L"Ann", L"Ben"}, 1);
    {
        TMPref pref(mEngine);
        pref.Load();
        pref.GetHiScoreTable(true)[0].SetName(L"Champion");
        pref.GetHiScoreTable(true)[0].score = 99999;
        pref.GetHiScoreTable(false)[9].score = 7;
        pref.GetProfile()->bestMoney[3] = 1234;
        // Index 5 x 3 + 2 = 17 is read back below.
        pref.GetProfile()->achievements[5 * 3 + 2] = 1;
        ASSERT_TRUE(pref.Save());
    }
    const std::vector<uint8_t> stored = FileBytes();

    TMPref pref(mEngine);
    EXPECT_TRUE(pref.Load());
    EXPECT_EQ(pref.GetHiScoreTable(true)[0].Name(), L"Champion");
    EXPECT_EQ(pref.GetHiScoreTable(true)[0].score, 99999);
    EXPECT_EQ(pref.GetHiScoreTable(false)[9].score, 7);
    EXPECT_TRUE(pref.IsProfileLoaded());
    EXPECT_EQ(pref.GetProfile()->Name(), L"Ben");
    EXPECT_EQ(pref.GetProfile()->bestMoney[3], 1234);
    EXPECT_EQ(pref.GetProfile()->achievements[17], 1);
    EXPECT_EQ(FileBytes(), stored) << "loading rewrites exactly what it read";
}

// Deleting a profile before the current one moves the current index down one. Deleting the current
// one makes index 0 current in these cases, and deleting one after it changes nothing.
TEST_F(TMPrefTest, DeletingProfilesLosesNoneAndBringsNoneBack)
{
    struct Case {
        const char* name;
        int current;
        int deleted;
        std::vector<std::wstring> left;
        int newCurrent;
        const wchar_t* currentName;
    };
    const Case cases[] = {
        {"the current one, others present", 1, 1, {L"A", L"C"}, 0, L"A"},
        {"the first, the current one", 0, 0, {L"B", L"C"}, 0, L"B"},
        {"one before the current", 2, 1, {L"A", L"C"}, 1, L"C"},
        {"one after the current", 0, 2, {L"A", L"B"}, 0, L"A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no player file.
        fs::remove_all(mData);
        StoreProfiles({L"A", L"B", L"C"}, c.current);
        TMPref pref(mEngine);
        pref.Load();
        // Progress not yet saved stays with the profile when another one is deleted.
        pref.GetProfile()->bestMoney[1] = 555;
        ASSERT_TRUE(pref.DeleteProfile(c.deleted));
        EXPECT_EQ(StoredNames(), c.left);
        EXPECT_EQ(pref.GetHeader().currentProfile, c.newCurrent);
        EXPECT_EQ(Int32At(FileBytes(), 32), c.newCurrent);
        EXPECT_EQ(pref.GetProfile()->Name(), c.currentName);
        ASSERT_TRUE(pref.Save());
        EXPECT_EQ(StoredNames(), c.left) << "a later save writes nothing back over them";
        std::vector<ProfileRecord> all;
        pref.ReadAllProfiles(all);
        ASSERT_EQ(all.size(), 2u);
        // When another profile is deleted, the unsaved 555 is written with the current profile at
        // its new index. When the current one itself is deleted, its change goes with it and A at
        // index 0 keeps 0.
        if (c.current != c.deleted) {
            EXPECT_EQ(all[size_t(c.newCurrent)].bestMoney[1], 555);
        } else {
            EXPECT_EQ(all[0].bestMoney[1], 0) << "the deleted profile's progress is not written anywhere";
        }
    }
}

TEST_F(TMPrefTest, DeletingTheLastProfileLeavesNoneCurrent)
{
    StoreProfiles({L"Solo"}, 0);
    TMPref pref(mEngine);
    pref.Load();
    // Indexes 1 and -1 are outside the single record and are refused without changes.
    EXPECT_FALSE(pref.DeleteProfile(1));
    EXPECT_FALSE(pref.DeleteProfile(-1));
    ASSERT_TRUE(pref.DeleteProfile(0));
    EXPECT_EQ(pref.GetHeader().currentProfile, -1);
    EXPECT_FALSE(pref.IsProfileLoaded());
    ASSERT_TRUE(pref.Save());
    EXPECT_EQ(FileBytes().size(), 5240u);
    EXPECT_EQ(Int32At(FileBytes(), 32), -1);
    EXPECT_FALSE(pref.ReadProfile(0)) << "nothing left to read";
}

// Each default career score is parsed whole from its loc text into an int32. Text that is not a
// number, or that is beyond the int32 range, gives 0 with a content warning. 2147483648 is one
// past INT32_MAX.
TEST_F(TMPrefTest, DefaultScoresAreReadWholeOrToldAndStartAtZero)
{
    const struct {
        const char* text;
        int32_t score;
        const char* told; // nullptr: read
    } cases[] = {
        {"1200", 1200, nullptr},
        {"-5", -5, nullptr},
        {"2147483647", INT32_MAX, nullptr},
        {"12abc", 0, "is not a number"},
        {"4294967396", 0, "is beyond any number the game holds"}, // would wrap to 100
        {"2147483648", 0, "is beyond any number the game holds"},
    };
    std::string loc = "<root>";
    for (size_t k = 0; k < std::size(cases); ++k)
        loc += "<loc id=\"record_career_value_0" + std::to_string(k + 1) + "\" text=\"" + cases[k].text + "\"/>";
    WriteXml(mFolder / "cfg" / "loc.xml", loc + "</root>");
    // Cleared first so that only these texts are in the table.
    mEngine->GetLocTable()->Clear();
    ASSERT_TRUE(mEngine->GetLocTable()->Load());

    TMPref pref(mEngine);
    pref.SetDefaults();
    for (size_t k = 0; k < std::size(cases); ++k) {
        const auto& c = cases[k];
        SCOPED_TRACE(c.text);
        EXPECT_EQ(pref.GetHiScoreTable(false)[k].score, c.score);
        // The warning names the file, the loc id and the text as it stood.
        const std::string warning = std::string("cfg\\loc.xml: <loc id=\"record_career_value_0") +
                                    std::to_string(k + 1) + "\">: text=\"" + c.text + "\" ";
        EXPECT_EQ(ContentWarningHas(warning + (c.told ? c.told : "")), c.told != nullptr);
    }
    // Table index 6 has no text at all, so it is 0 and no warning names it.
    EXPECT_EQ(pref.GetHiScoreTable(false)[size_t(std::size(cases))].score, 0) << "no text: 0, untold";
    EXPECT_FALSE(ContentWarningHas("record_career_value_07"));
}

// InsertHiScore returns the place index, and 10 means the score took no place in the ten-row
// table. A name keeps at most one row: a better new score replaces its old row, and a worse one is
// dropped.
TEST_F(TMPrefTest, InsertHiScoreKeepsOneEntryPerName)
{
    struct Case {
        const char* name;
        const wchar_t* who;
        int score;
        int place;
        std::vector<int> scores; // the table afterwards, top to bottom
        const wchar_t* atPlace;
    };
    // Scores 1000, 900, ... 100 by Surv1 .. Surv10.
    const Case cases[] = {
        {"a new name moves the rest down", L"New", 650, 4, {1000, 900, 800, 700, 650, 600, 500, 400, 300, 200}, L"New"},
        {"an equal score goes above", L"New", 800, 2, {1000, 900, 800, 800, 700, 600, 500, 400, 300, 200}, L"New"},
        {"the name's lower entry makes room",
         L"Surv6",
         850,
         2,
         {1000, 900, 850, 800, 700, 600, 400, 300, 200, 100},
         L"Surv6"},
        {"the name's better entry stays",
         L"Surv2",
         450,
         10,
         {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100},
         nullptr},
        {"below the table", L"New", 50, 10, {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100}, nullptr},
        {"a score of 0", L"New", 0, 10, {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMPref pref(mEngine);
        pref.SetDefaults();
        EXPECT_EQ(pref.InsertHiScore(true, c.who, c.score), c.place);
        std::vector<int> scores;
        for (const HiScoreRecord& r : pref.GetHiScoreTable(true))
            scores.push_back(r.score);
        EXPECT_EQ(scores, c.scores);
        if (c.atPlace) {
            EXPECT_EQ(pref.GetHiScoreTable(true)[size_t(c.place)].Name(), c.atPlace);
        }
    }

    // 300 at place 5, 600 at place 3 and 400 at place 4: 500 takes place 4 and the old entry goes.
    TMPref pref(mEngine);
    // Filled by hand without SetDefaults, so every row has a known name.
    auto& table = pref.GetHiScoreTable(false);
    const int scores[] = {900, 800, 700, 600, 400, 300, 200, 100, 50, 10};
    for (size_t i = 0; i < 10; ++i) {
        table[i].SetName(L"P" + std::to_wstring(i));
        table[i].score = scores[i];
    }
    // P5's old row at place 5 is freed, so P6 to P9 stay where they were and only P4 moves down.
    EXPECT_EQ(pref.InsertHiScore(false, L"P5", 500), 4);
    EXPECT_EQ(table[4].Name(), L"P5");
    EXPECT_EQ(table[4].score, 500);
    EXPECT_EQ(table[5].Name(), L"P4");
    EXPECT_EQ(table[6].Name(), L"P6");
    EXPECT_EQ(table[9].Name(), L"P9");
}

TEST_F(TMPrefTest, AWrongVersionIsKeptAsBadBeforeTheDefaultsAreWritten)
{
    StoreProfiles({L"Keep"}, 0);
    std::vector<uint8_t> old = FileBytes();
    // Byte 16 is the low byte of the version 13.
    old[16] = 14; // a later version
    WriteBytes(PrefPath(), old);

    {
        TMPref pref(mEngine);
        EXPECT_TRUE(pref.Load());
        std::vector<uint8_t> bad;
        ASSERT_TRUE(Platform::ReadWholeFile(PrefPath().string() + ".bad", bad));
        EXPECT_EQ(bad, old);
        EXPECT_EQ(FileBytes().size(), 5240u);
        EXPECT_EQ(pref.GetHiScoreTable(true)[0].Name(), L"Surv1");
        EXPECT_FALSE(pref.IsProfileLoaded());
    }

    // A file cut inside its tables (the next run) is damaged the same way.
    WriteBytes(PrefPath(), std::vector<uint8_t>(old.begin(), old.begin() + 3000));
    TMPref again(mEngine);
    EXPECT_TRUE(again.Load());
    EXPECT_EQ(FileBytes().size(), 5240u);
}

TEST_F(TMPrefTest, AFileThatCannotBeReadIsLeftAsItIsAndEverySaveFails)
{
    StoreProfiles({L"A", L"B", L"C"}, 1);
    TMPref pref(mEngine);
    ASSERT_TRUE(pref.Load());
    const std::vector<uint8_t> stored = FileBytes();
    {
        TestSupport::UnreadableFileScope unreadable(PrefPath());
        EXPECT_FALSE(pref.Save());
        // This call fails, yet D is found stored later, so the profile stays in memory and is
        // written once saving works again.
        EXPECT_FALSE(pref.CreateProfile(L"D")) << "it saves first";
        EXPECT_FALSE(pref.ReadProfile(0));
        EXPECT_FALSE(pref.DeleteProfile(0));
        std::vector<ProfileRecord> all;
        pref.ReadAllProfiles(all);
        EXPECT_TRUE(all.empty());

        TMPref next(mEngine); // a run that starts with the file unreadable
        EXPECT_TRUE(next.Load());
        EXPECT_FALSE(next.IsProfileLoaded());
        EXPECT_FALSE(next.Save());
    }
    EXPECT_EQ(FileBytes(), stored) << "byte for byte";
    EXPECT_TRUE(LogHas("cannot read"));
    EXPECT_TRUE(LogHas("pref.dat"));
    EXPECT_FALSE(fs::exists(PrefPath().string() + ".bad")) << "an unreadable file is not a damaged one";

    // Readable again: the profile made meanwhile is appended, and the three stored ones are all still there.
    ASSERT_TRUE(pref.Save());
    EXPECT_EQ(StoredNames(), (std::vector<std::wstring>{L"A", L"B", L"C", L"D"}));
}

TEST_F(TMPrefTest, AFileCutInsideItsProfilesIsKeptAsideAndItsWholeProfilesStay)
{
    StoreProfiles({L"A", L"B", L"C"}, 2);
    const std::vector<uint8_t> whole = FileBytes();
    // Dropping 100 bytes cuts the third record, C, which is the current one.
    const std::vector<uint8_t> cut(whole.begin(), whole.end() - 100); // C, the current one, is cut
    WriteBytes(PrefPath(), cut);
    {
        TMPref pref(mEngine);
        EXPECT_TRUE(pref.Load());
        EXPECT_FALSE(pref.IsProfileLoaded());
    }
    std::vector<uint8_t> aside;
    ASSERT_TRUE(Platform::ReadWholeFile(PrefPath().string() + ".bad", aside));
    EXPECT_EQ(aside, cut) << "the cut profile's name and progress survive in the copy";
    EXPECT_TRUE(LogHas("cut inside its profiles"));
    // The rewritten file keeps only the whole records, with no profile current.
    EXPECT_EQ(StoredNames(), (std::vector<std::wstring>{L"A", L"B"}));

    // A second damage gets its own copy; the first stays.
    std::vector<uint8_t> badHeader = FileBytes();
    // Flipping the first signature byte damages the header; the name .bad is taken, so this copy
    // goes to .bad.2.
    badHeader[0] ^= 0xFF;
    WriteBytes(PrefPath(), badHeader);
    TMPref again(mEngine);
    EXPECT_TRUE(again.Load());
    std::vector<uint8_t> second;
    ASSERT_TRUE(Platform::ReadWholeFile(PrefPath().string() + ".bad.2", second));
    EXPECT_EQ(second, badHeader);
    ASSERT_TRUE(Platform::ReadWholeFile(PrefPath().string() + ".bad", aside));
    EXPECT_EQ(aside, cut);
}

TEST_F(TMPrefTest, LoadRemovesTheTemporaryFilesOfSavesCutShort)
{
    StoreProfiles({L"A"}, 0);
    // A child that has already been reaped gives a process id that no running copy owns. The
    // temporary file named with it counts as left behind by a save that was cut short.
    const pid_t child = fork(); // a process that is gone
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const fs::path folder = PrefPath().parent_path();
    const fs::path abandoned = folder / (".pref.dat.tmp" + std::to_string(child) + "-4");
    WriteBytes(abandoned, {1, 2, 3});
    TMPref pref(mEngine);
    ASSERT_TRUE(pref.Load());
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_EQ(StoredNames(), (std::vector<std::wstring>{L"A"}));
}

TEST_F(TMPrefTest, ASaveBeyondTheFileSizeLimitFailsAndKeepsTheFile)
{
    StoreProfiles({L"A", L"B"}, 0);
    const std::vector<uint8_t> stored = FileBytes();
    TMPref pref(mEngine);
    ASSERT_TRUE(pref.Load());
    // Left at its default, the signal of the limit would end the test program here.
    signal(SIGXFSZ, SIG_DFL);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The save must write past the 1000-byte limit and fail. The limit is restored before any
    // check, so a failed check cannot leave it in place.
    const bool created = pref.CreateProfile(L"Big");
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(created);
    EXPECT_EQ(FileBytes(), stored);
    EXPECT_TRUE(LogHas("cannot write"));
}

TEST_F(TMPrefTest, AnUnwritableFolderMakesSaveFail)
{
    // The vendor folder is a file: neither the folders nor pref.dat can be made.
    fs::remove_all(mData);
    // A file at the vendor folder's path stops the folders, and so pref.dat, from being made.
    WriteBytes(mData / "Ostrel Games", {1, 2, 3});
    TMPref pref(mEngine);
    EXPECT_TRUE(pref.Load()) << "the game goes on with the defaults";
    EXPECT_FALSE(pref.Save());
    EXPECT_FALSE(pref.CreateProfile(L"Nobody"));
    EXPECT_TRUE(LogHas("cannot write"));
}

TEST_F(TMPrefTest, SettingsAppliedBeforeTheShellStartsMakeNoWindow)
{
    {
        TMPref pref(mEngine);
        pref.Load();
        // The stored file says fullscreen, at music volume 30.
        pref.GetHeader().windowed = 0;
        pref.GetHeader().musicVolume = 30;
        mEngine->mWindowedRequested = false;
        ASSERT_TRUE(pref.Save());
    }
    mEngine->mWindowedRequested = true;
    TMPref pref(mEngine);
    pref.Load();
    EXPECT_FALSE(mEngine->mMainWindow);
    EXPECT_EQ(mEngine->mDisplay, nullptr);
    // The shell's windowed request is not overwritten by the stored 0.
    EXPECT_TRUE(mEngine->mWindowedRequested) << "the shell's own setting stands";
    EXPECT_EQ(mEngine->GetMusicPlayer()->SoundGetMusicVolume(), 30);
    EXPECT_EQ(TMSoundManager::GetEffectsVolume(), 60);

    pref.GetHeader().muted = 1;
    // Muted silences both music and effects.
    pref.ApplySettings();
    EXPECT_EQ(mEngine->GetMusicPlayer()->SoundGetMusicVolume(), 0);
    EXPECT_EQ(TMSoundManager::GetEffectsVolume(), 0);
    // The effects volume is read through a static, so it is set back for the tests that follow.
    mEngine->GetSoundRegistry()->SoundSetEffectsVolume(100);
}

TEST_F(TMPrefTest, AFileLargerThanAnyPlayerFileIsRenamedAsideUnread)
{
    StoreProfiles({L"A"}, 0);
    // 512 MiB, sparse: a few kilobytes on disk.
    fs::resize_file(PrefPath(), 512u << 20);
    const long peakBefore = PeakKilobytes();
    {
        TMPref pref(mEngine);
        EXPECT_TRUE(pref.Load());
        EXPECT_FALSE(pref.IsProfileLoaded());
        EXPECT_EQ(pref.GetHiScoreTable(true)[0].Name(), L"Surv1") << "the defaults";
        ASSERT_TRUE(pref.CreateProfile(L"New"));
    }
    // Under 64 MiB of growth against a file of 512 MiB.
    EXPECT_LT(PeakKilobytes() - peakBefore, 64 * 1024) << "never read, copied or written whole";
    EXPECT_EQ(fs::file_size(PrefPath().string() + ".bad"), 512u << 20) << "renamed, not copied";
    EXPECT_EQ(StoredNames(), (std::vector<std::wstring>{L"New"}));
    EXPECT_TRUE(LogHas("larger than any player file"));

    // Just within the bound it is an ordinary file.
    std::vector<uint8_t> most = FileBytes();
    // Pads with zero bytes to exactly the bound; the header and record A are unchanged.
    most.resize(TMPref::kMaxFileSize);
    WriteBytes(PrefPath(), most);
    TMPref again(mEngine);
    ASSERT_TRUE(again.Load());
    EXPECT_TRUE(again.IsProfileLoaded());
    EXPECT_EQ(FileBytes().size(), TMPref::kMaxFileSize);
    EXPECT_FALSE(again.CreateProfile(L"One too many")) << "no file grows beyond the bound";
    EXPECT_EQ(FileBytes().size(), TMPref::kMaxFileSize);
}

TEST_F(TMPrefTest, ACurrentProfileThatIsNotStoredIsDamageKeptAside)
{
    StoreProfiles({L"A", L"B"}, 1);
    const std::vector<uint8_t> whole = FileBytes();
    struct Case {
        const char* name;
        size_t length;
        int32_t current;
        std::vector<std::wstring> kept;
    };
    // Offset 32 is set to an index that names no stored record. The first two cases cut the file
    // and keep the current index 1; the last two keep every record.
    const Case kCases[] = {
        {"cut after the tables", kProfiles, 1, {}},
        {"cut after the first record", kProfiles + kProfileSize, 1, {L"A"}},
        {"index far beyond the records", whole.size(), 0x7fffffff, {L"A", L"B"}},
        {"negative index", whole.size(), -5, {L"A", L"B"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Removed first, so that each case's copy takes the name .bad.
        fs::remove(PrefPath().string() + ".bad");
        // Cut to the first `length` bytes.
        std::vector<uint8_t> damaged(whole.begin(), whole.begin() + std::ptrdiff_t(c.length));
        PutInt32At(damaged, 32, c.current);
        WriteBytes(PrefPath(), damaged);
        {
            const std::lock_guard lock(mLogLock);
            mLog.clear();
        }
        TMPref pref(mEngine);
        EXPECT_TRUE(pref.Load());
        EXPECT_FALSE(pref.IsProfileLoaded());
        std::vector<uint8_t> aside;
        ASSERT_TRUE(Platform::ReadWholeFile(PrefPath().string() + ".bad", aside));
        EXPECT_EQ(aside, damaged);
        EXPECT_TRUE(LogHas("current profile"));
        EXPECT_EQ(StoredNames(), c.kept);
        EXPECT_EQ(Int32At(FileBytes(), 32), -1) << "no current profile stored";
    }
    // A file with no profile and none current is whole.
    fs::remove(PrefPath().string() + ".bad");
    // A file of just the tables with index -1 has nothing missing.
    std::vector<uint8_t> empty(whole.begin(), whole.begin() + kProfiles);
    PutInt32At(empty, 32, -1);
    WriteBytes(PrefPath(), empty);
    TMPref pref(mEngine);
    EXPECT_TRUE(pref.Load());
    EXPECT_FALSE(fs::exists(PrefPath().string() + ".bad"));
}

TEST_F(TMPrefTest, ACopyAsideThatFailsLeavesNoEmptyCopyAndTheDamagedFileAlone)
{
    StoreProfiles({L"A", L"B", L"C"}, 0);
    std::vector<uint8_t> damaged = FileBytes();
    // A damaged signature makes Load copy the file aside first.
    damaged[0] ^= 0xFF;
    WriteBytes(PrefPath(), damaged);
    Platform::MessageBoxScript boxes;
    {
        // A 1000-byte limit makes that copy fail partway through.
        TestSupport::FileSizeLimitScope fullDisk(1000);
        ASSERT_TRUE(fullDisk.IsSet());
        TMPref pref(mEngine);
        EXPECT_TRUE(pref.Load());
        EXPECT_FALSE(pref.Save());
        EXPECT_FALSE(pref.CreateProfile(L"D"));
    }
    EXPECT_FALSE(fs::exists(PrefPath().string() + ".bad")) << "no copy cut short is left";
    // Without its copy the damaged file is never replaced, so each later save fails too.
    EXPECT_EQ(FileBytes(), damaged) << "not written over without its copy";
    EXPECT_TRUE(LogHas("cannot keep a copy"));
    EXPECT_EQ(boxes.Calls().size(), 1u) << "told once";

    // Room again (the next run): the copy takes the first name.
    TMPref pref(mEngine);
    EXPECT_TRUE(pref.Load());
    std::vector<uint8_t> aside;
    ASSERT_TRUE(Platform::ReadWholeFile(PrefPath().string() + ".bad", aside));
    EXPECT_EQ(aside, damaged);
    EXPECT_FALSE(fs::exists(PrefPath().string() + ".bad.2"));
    // With the copy made, the defaults are written.
    EXPECT_EQ(FileBytes().size(), 5240u);
}

TEST_F(TMPrefTest, TheFirstFailedSaveOfARunIsToldInAMessageBoxOnce)
{
    StoreProfiles({L"A"}, 0);
    const std::vector<uint8_t> stored = FileBytes();
    struct Case {
        const char* name;
        bool unreadable;
    };
    // The full disk uses a 1000-byte limit. The unreadable case sets 1 GiB, so only the unreadable
    // file makes the save fail.
    for (const Case c : {Case{"full disk", false}, Case{"unreadable file", true}}) {
        SCOPED_TRACE(c.name);
        // The script answers the box with OK.
        Platform::MessageBoxScript boxes({Platform::IDOK});
        TMPref pref(mEngine);
        ASSERT_TRUE(pref.Load());
        {
            std::optional<TestSupport::UnreadableFileScope> unreadable;
            if (c.unreadable)
                unreadable.emplace(PrefPath());
            TestSupport::FileSizeLimitScope fullDisk(c.unreadable ? 1u << 30 : 1000);
            pref.GetProfile()->furthestLevel = 7;
            // The first failure shows the box; the failed CreateProfile and the second save show
            // none.
            EXPECT_FALSE(pref.Save());
            EXPECT_FALSE(pref.CreateProfile(L"B"));
            EXPECT_FALSE(pref.Save());
        }
        EXPECT_EQ(FileBytes(), stored);
        const std::vector<Platform::MessageBoxCall> calls = boxes.Calls();
        ASSERT_EQ(calls.size(), 1u);
        // The unreadable case names the folder; the full disk gives the general text.
        EXPECT_EQ(calls[0].text, c.unreadable ? L"Unreadable: " + FolderText() : L"Progress is not saved.");
        EXPECT_EQ(calls[0].caption, L"No save");
    }
    // A run whose saves succeed shows none.
    Platform::MessageBoxScript boxes;
    TMPref pref(mEngine);
    ASSERT_TRUE(pref.Load());
    ASSERT_TRUE(pref.Save());
    EXPECT_TRUE(boxes.Calls().empty());
}

TEST_F(TMPrefTest, TwoCopiesOnOneFileLoseNothingOfTheFirst)
{
    // Two copies of the game on one player file, as a home shared by two machines has them: both have loaded before
    // either saves, then each saves its own player's days and records round by round, at the same time.
    constexpr int kRounds = 5;
    // Each round sets bestMoney[round + 1] and furthest level round + 2, and enters a career
    // record named player + round, before saving.
    const auto play = [](TMPref& pref, const std::wstring& player, int base) {
        pref.CreateProfile(player);
        for (int round = 0; round < kRounds; ++round) {
            pref.GetProfile()->bestMoney[size_t(round + 1)] = base + round;
            pref.GetProfile()->furthestLevel = round + 2;
            pref.InsertHiScore(false, player + std::to_wstring(round), base + round);
            pref.Save();
        }
    };
    enum ChildResult { kToldInUse = 1, kSaved = 2, kLoadedQuietly = 4 };
    // `loaded` carries the child's word that it has loaded, and `go` carries the parent's reply;
    // after that both play at once.
    int loaded[2];
    int go[2];
    ASSERT_EQ(pipe(loaded), 0);
    ASSERT_EQ(pipe(go), 0);
    TMPref first(mEngine);
    ASSERT_TRUE(first.Load());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves by _exit, so the forked copy runs no atexit handlers and none of the test
    // framework's teardown. Exit code 100 marks a failed handshake.
    if (child == 0) {
        Platform::MessageBoxScript boxes({Platform::IDOK});
        int result = 0;
        {
            TMPref second(mEngine);
            second.Load();
            // A copy that finds another one and hands over to it before it plays (its single-instance check)
            // shows nothing.
            if (boxes.Calls().empty())
                result |= kLoadedQuietly;
            char byte = 1;
            if (write(loaded[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1)
                _exit(100);
            play(second, L"B", 6000);
            if (second.Save())
                result |= kSaved;
        }
        const std::vector<Platform::MessageBoxCall> calls = boxes.Calls();
        if (calls.size() == 1 && calls[0].text == L"In use: " + FolderText() && calls[0].caption == L"No save")
            result |= kToldInUse;
        _exit(result);
    }
    char byte = 0;
    ASSERT_EQ(read(loaded[0], &byte, 1), 1);
    ASSERT_EQ(write(go[1], &byte, 1), 1);
    play(first, L"A", 5000);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const int result = WEXITSTATUS(status);
    for (int fd : {loaded[0], loaded[1], go[0], go[1]})
        close(fd);

    // The file as the next run reads it.
    std::vector<std::wstring> expectedNames = {L"A"};
    std::vector<std::wstring> expectedRecords;
    if (result & kSaved) {
        expectedNames.push_back(L"B");
        // Counts 4 down to 0, so B's records, 6004 to 6000, come above A's.
        for (int round = kRounds; round-- > 0;)
            expectedRecords.push_back(L"B" + std::to_wstring(round));
    } else {
        // A copy that does not save must have loaded without a box and then been told exactly
        // once.
        EXPECT_EQ(result, kToldInUse | kLoadedQuietly)
            << "the copy that does not save tells its player once, at its first save, naming the folder";
    }
    for (int round = kRounds; round-- > 0;)
        expectedRecords.push_back(L"A" + std::to_wstring(round));
    std::vector<std::wstring> names = StoredNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expectedNames);
    const std::vector<uint8_t> bytes = FileBytes();
    std::vector<std::wstring> records;
    for (size_t row = 0; row < expectedRecords.size(); ++row)
        records.push_back(NameAt(bytes, kCareer + row * 260));
    EXPECT_EQ(records, expectedRecords);
    std::vector<ProfileRecord> profiles;
    first.ReadAllProfiles(profiles);
    for (const ProfileRecord& profile : profiles) {
        SCOPED_TRACE(profile.Name());
        const int base = profile.Name() == L"A" ? 5000 : 6000;
        // The last round sets furthest level 4 + 2 = 6.
        EXPECT_EQ(profile.furthestLevel, kRounds + 1);
        for (int round = 0; round < kRounds; ++round)
            EXPECT_EQ(profile.bestMoney[size_t(round + 1)], base + round);
    }
}

TEST_F(TMPrefTest, AFullPlayerFileIsToldAsFullNamingTheFolder)
{
    // The most profiles a file may hold, and a folder that is fine: the box names that cause, not the disk.
    StoreProfiles({L"A"}, 0);
    // A's record is repeated until the file holds TMPref::kMaxProfiles records.
    std::vector<uint8_t> full = FileBytes();
    const std::vector<uint8_t> record(full.begin() + kProfiles, full.begin() + kProfiles + kProfileSize);
    for (size_t i = 1; i < TMPref::kMaxProfiles; ++i)
        full.insert(full.end(), record.begin(), record.end());
    WriteBytes(PrefPath(), full);
    Platform::MessageBoxScript boxes({Platform::IDOK});
    TMPref pref(mEngine);
    ASSERT_TRUE(pref.Load());
    // A full file loads without a box; it is only the failed create that tells.
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_FALSE(pref.CreateProfile(L"One too many"));
    const std::vector<Platform::MessageBoxCall> calls = boxes.Calls();
    ASSERT_EQ(calls.size(), 1u);
    // The box fills %count% with the bound and %folder% with the folder.
    EXPECT_EQ(calls[0].text, L"Full at 1000 players: " + FolderText());
    EXPECT_EQ(calls[0].caption, L"No save");
    EXPECT_EQ(FileBytes(), full);
}

/// One end of a pipe pair between the two copies of a test: each waits for the other's step.
class Handshake {
public:
    // Both pipes are made before fork, so parent and child share them. A failed pipe aborts the
    // run, since neither side could wait for the other.
    Handshake()
    {
        if (pipe(mToChild) != 0 || pipe(mToParent) != 0)
            std::abort();
    }
    // The child leaves by _exit, so its copies of the descriptors close with the process.
    ~Handshake()
    {
        for (int fd : {mToChild[0], mToChild[1], mToParent[0], mToParent[1]})
            close(fd);
    }
    Handshake(const Handshake&) = delete;
    Handshake& operator=(const Handshake&) = delete;
    bool TellChild() { return Send(mToChild[1]); }
    bool TellParent() { return Send(mToParent[1]); }
    bool WaitForChild() { return Receive(mToParent[0]); }
    bool WaitForParent() { return Receive(mToChild[0]); }

private:
    static bool Send(int fd)
    {
        const char byte = 1;
        return write(fd, &byte, 1) == 1;
    }
    // Returns false when the other side has closed its end or the read fails.
    static bool Receive(int fd)
    {
        char byte = 0;
        return read(fd, &byte, 1) == 1;
    }
    int mToChild[2] = {-1, -1};
    int mToParent[2] = {-1, -1};
};

TEST_F(TMPrefTest, ALockThatCannotBeTakenIsNobodysAndBothCopiesTellAndKeepTheFile)
{
    // Taken as no lock, such a lock let both copies write, each over the other's records.
    enum ChildResult { kTold = 1, kSaveRefused = 2 };
    struct Case {
        const char* name;
        void (*spoil)(const fs::path& lock);
        bool unreadable;
    };
    // Each case leaves a lock path that cannot be taken: a folder, a link that points nowhere, and
    // an empty file made unreadable.
    const Case cases[] = {
        {"a folder", [](const fs::path& lock) { fs::create_directory(lock); }, false},
        {"a dangling link", [](const fs::path& lock) { fs::create_symlink(lock.parent_path() / "gone", lock); }, false},
        {"a file this user may not open", [](const fs::path& lock) { WriteBytes(lock, {}); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(mData);
        StoreProfiles({L"P"}, 0);
        const std::vector<uint8_t> stored = FileBytes();
        // The lock sits next to the player file as pref.dat.lock, the name the box prints.
        const fs::path lock = Platform::FileLock::LockPathFor(PrefPath());
        // Cleared first, so that the case's spoil can make its own kind of entry there.
        fs::remove(lock);
        c.spoil(lock);
        std::optional<TestSupport::UnreadableFileScope> unreadable;
        if (c.unreadable)
            unreadable.emplace(lock);
        const std::wstring told = L"Lock pref.dat.lock in " + FolderText();
        const auto play = [](TMPref& pref, const std::wstring& name, int score) {
            pref.GetProfile()->furthestLevel = 30;
            pref.InsertHiScore(false, name, score);
            return pref.Save();
        };
        Handshake steps;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int result = 0;
            {
                Platform::MessageBoxScript boxes({Platform::IDOK});
                TMPref second(mEngine);
                second.Load();
                // TellIfInUse shows the lock box here, so the save that follows adds no second
                // one.
                second.TellIfInUse();
                if (!steps.TellParent() || !steps.WaitForParent())
                    _exit(100);
                if (!play(second, L"B", 6000))
                    result |= kSaveRefused;
                const std::vector<Platform::MessageBoxCall> calls = boxes.Calls();
                if (calls.size() == 1 && calls[0].text == told)
                    result |= kTold;
            }
            _exit(result);
        }
        Platform::MessageBoxScript boxes({Platform::IDOK});
        TMPref first(mEngine);
        ASSERT_TRUE(first.Load());
        first.TellIfInUse();
        ASSERT_TRUE(steps.WaitForChild());
        ASSERT_TRUE(steps.TellChild());
        EXPECT_FALSE(play(first, L"A", 5000)) << "the lock is not this copy's either";
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), kTold | kSaveRefused) << "the other copy saves nothing and says why, once";
        const std::vector<Platform::MessageBoxCall> calls = boxes.Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, told) << "the box names the lock file and the folder";
        // Restores the lock file's permissions so that it can be removed.
        unreadable.reset();
        EXPECT_EQ(FileBytes(), stored) << "neither copy wrote";
        fs::remove_all(lock);
    }
}

// The first copy loads and holds the file. The second loads after it, is told the file is in use,
// and has its save refused. Once the first copy saves and ends, the second saves again and its
// changes are merged with what is stored.
TEST_F(TMPrefTest, ACopyThatFindsTheFileInUseSavesOnceTheOtherEndsKeepingWhatBothPlayed)
{
    // Both copies play the stored player P; the first holds the file, saves its day and ends; the second then saves.
    enum ChildResult { kRefusedWhileHeld = 1, kSavedOnceFree = 2, kToldBoth = 4 };
    StoreProfiles({L"Q", L"P"}, 1);
    Handshake steps;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int result = 0;
        {
            // Two answers, one each for the in-use box and the saved-again box.
            Platform::MessageBoxScript boxes({Platform::IDOK, Platform::IDOK});
            // Waits until the first copy has loaded, so that it already holds the file.
            if (!steps.WaitForParent())
                _exit(100);
            TMPref second(mEngine);
            second.Load();
            second.TellIfInUse();
            second.GetProfile()->bestMoney[3] = 700;
            second.GetProfile()->expert[3] = 1;
            second.InsertHiScore(false, L"B0", 6000);
            if (!second.Save())
                result |= kRefusedWhileHeld;
            if (!steps.TellParent() || !steps.WaitForParent())
                _exit(101);
            // B1's 6001 sits above B0's 6000 in the merged table.
            second.InsertHiScore(false, L"B1", 6001);
            if (second.Save())
                result |= kSavedOnceFree;
            const std::vector<Platform::MessageBoxCall> calls = boxes.Calls();
            if (calls.size() == 2 && calls[0].text == L"In use: " + FolderText() &&
                calls[1].text == L"Again: " + FolderText() && calls[1].caption == L"Saved again")
                result |= kToldBoth;
        }
        _exit(result);
    }
    {
        TMPref first(mEngine);
        ASSERT_TRUE(first.Load());
        ASSERT_TRUE(steps.TellChild());
        ASSERT_TRUE(steps.WaitForChild());
        first.GetProfile()->furthestLevel = 20;
        first.GetProfile()->bestMoney[5] = 900;
        first.InsertHiScore(false, L"A0", 5000);
        ASSERT_TRUE(first.Save());
    } // the first copy ends
    ASSERT_TRUE(steps.TellChild());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kRefusedWhileHeld | kSavedOnceFree | kToldBoth);

    EXPECT_EQ(StoredNames(), (std::vector<std::wstring>{L"Q", L"P"})) << "no player added or lost";
    const std::vector<uint8_t> bytes = FileBytes();
    std::vector<std::wstring> records;
    for (size_t row = 0; row < 3; ++row)
        records.push_back(NameAt(bytes, kCareer + row * 260));
    // 6001, 6000 and 5000 take the top three career rows.
    EXPECT_EQ(records, (std::vector<std::wstring>{L"B1", L"B0", L"A0"})) << "every record of both copies is kept";
    ProfileRecord p;
    std::vector<ProfileRecord> profiles;
    // Reads the stored profiles without Load.
    TMPref reader(mEngine);
    reader.ReadAllProfiles(profiles);
    ASSERT_EQ(profiles.size(), 2u);
    p = profiles[1];
    // The first copy's level 20 stands and is not replaced by the second copy's.
    EXPECT_EQ(p.furthestLevel, 20) << "the first copy's progress stays";
    EXPECT_EQ(p.bestMoney[5], 900);
    EXPECT_EQ(p.bestMoney[3], 700) << "the second copy's progress is added";
    EXPECT_EQ(p.expert[3], 1);
    EXPECT_EQ(Int32At(bytes, 32), 1) << "P stays current";
}

} // namespace
