/*
 * Checks the registry emulation behind the Reg* calls. Some tests run against an in-memory
 * storage: value types, case-blind names, refusals, sub-keys and deletion. Others cover the text
 * form of a key tree, and a file storage keeping each product key in one file under a config
 * folder. The file tests also cover damaged, unreadable and oversized files, leftover temporary
 * files, and a lock shared by several running copies. Each test installs its storage through
 * StorageScope, so every Reg* call in it reaches that storage. The Write and ReadDword helpers use
 * only the public calls.
 */
#include "platform/registry/Registry.h"

#include "platform/log/Log.h"
#include "platform/registry/RegistryStorage.h"
#include "tests/FileSizeLimitScope.h"
#include "tests/UnreadableFileScope.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using namespace Platform;

namespace {

// The product key most tests use. Its last two path components are the two folders that File()
// expects under the config folder.
constexpr const char* kAppKey = "SOFTWARE\\Ostrel Games\\Ilvane Cafe";

// Installs a storage for one test and puts the previous one back.
class StorageScope {
public:
    // SetRegistryStorage hands back the storage it replaces. Scopes must end in reverse order of
    // creation, or an outer storage would be put back too early.
    explicit StorageScope(RegistryStorage* storage) : mPrevious(SetRegistryStorage(storage)) {}
    ~StorageScope() { SetRegistryStorage(mPrevious); }

private:
    RegistryStorage* mPrevious;
};

// The shell's way of writing one value: open for writing, else create.
LONG Write(const std::string& path, const char* name, DWORD type, const void* data, DWORD size)
{
    // If opening fails for any reason, the key is created with full access. A failed create is
    // returned at once, with no handle to close.
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_WRITE, &key) != ERROR_SUCCESS) {
        const LONG created = RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, "Key", REG_OPTION_NON_VOLATILE,
                                             KEY_ALL_ACCESS, nullptr, &key, nullptr);
        if (created != ERROR_SUCCESS) {
            return created;
        }
    }
    const LONG result = RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
    // A failed close fails the test but does not change the returned result of the set.
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    return result;
}

LONG WriteDword(const std::string& path, const char* name, uint32_t value)
{
    // Four bytes in host order: the only size the storage accepts for REG_DWORD, as
    // RefusesWhatItCannotKeep shows.
    return Write(path, name, REG_DWORD, &value, 4);
}

// The RRF_RT_REG_DWORD filter turns a value of another type into an error. Missing key, missing
// value and wrong type therefore all read as nullopt.
std::optional<uint32_t> ReadDword(const std::string& path, const char* name)
{
    uint32_t value = 0;
    DWORD size = sizeof value;
    if (RegGetValueA(HKEY_CURRENT_USER, path.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

class RegistryTest : public ::testing::Test {
protected:
    // Declared before mScope, so the storage is built first and destroyed last. The registry never
    // points at a destroyed storage.
    MemoryRegistryStorage mStorage;
    StorageScope mScope{&mStorage};
};

TEST_F(RegistryTest, EachTypeRoundTrips)
{
    ASSERT_EQ(WriteDword(kAppKey, "MusicVolume", 85), ERROR_SUCCESS);
    // uint32_t(-1) is 0xFFFFFFFF; it checks that the top bit survives storage.
    ASSERT_EQ(WriteDword(kAppKey, "PreferredX", uint32_t(-1)), ERROR_SUCCESS);
    const char text[] = "Clear: DDERR_GENERIC";
    // The 20 characters go in without the terminator; the size query at 211 expects 21.
    ASSERT_EQ(Write(kAppKey, "Name", REG_SZ, text, DWORD(std::strlen(text))), ERROR_SUCCESS) << "length without zero";
    const uint8_t blob[] = {0, 1, 0xFF, 0x7F};
    ASSERT_EQ(Write(kAppKey, "Blob", REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);

    EXPECT_EQ(ReadDword(kAppKey, "MUSICVOLUME"), 85u) << "names are found without regard to case";
    EXPECT_EQ(ReadDword(kAppKey, "PreferredX"), 0xFFFFFFFFu);

    HKEY key = nullptr;
    // A path spelled in other cases still opens the key, so key names are case-blind like value
    // names.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\OSTREL GAMES\\ilvane cafe", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD type = 0;
    DWORD size = 0;
    // A null data pointer asks only for type and size.
    ASSERT_EQ(RegQueryValueExA(key, "Name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, sizeof text) << "a text comes back with its terminating zero";
    char small[4] = {'x', 'x', 'x', 'x'};
    size = sizeof small;
    // Four bytes against the 21 needed gives ERROR_MORE_DATA, with size set to the needed 21.
    EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, &type, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof text);
    EXPECT_EQ(small[0], 'x') << "a short buffer is left untouched";
    char full[64] = {};
    size = sizeof full;
    ASSERT_EQ(RegQueryValueExA(key, "Name", nullptr, &type, reinterpret_cast<BYTE*>(full), &size), ERROR_SUCCESS);
    EXPECT_STREQ(full, text);

    uint8_t back[8] = {};
    size = sizeof back;
    ASSERT_EQ(RegQueryValueExA(key, "Blob", nullptr, &type, back, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    ASSERT_EQ(size, sizeof blob);
    EXPECT_EQ(std::memcmp(back, blob, sizeof blob), 0);
    // Reused buffer; only the error code matters for a missing name.
    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, &type, back, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE) << "closing twice is caught";
}

TEST_F(RegistryTest, WrongTypeReadFails)
{
    // Two bytes of text with no terminator.
    ASSERT_EQ(Write(kAppKey, "MusicVolume", REG_SZ, "85", 2), ERROR_SUCCESS);
    uint32_t value = 7;
    DWORD size = sizeof value;
    EXPECT_EQ(RegGetValueA(HKEY_CURRENT_USER, kAppKey, "MusicVolume", RRF_RT_REG_DWORD, nullptr, &value, &size),
              ERROR_UNSUPPORTED_TYPE);
    // The failed typed read must leave the caller's buffer as it was.
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(RegGetValueA(HKEY_CURRENT_USER, kAppKey, "MusicVolume", RRF_RT_REG_SZ, nullptr, nullptr, &size),
              ERROR_SUCCESS);
    // With null data, size reports 3: the two characters plus the terminator the storage adds.
    EXPECT_EQ(size, 3u);
}

TEST_F(RegistryTest, RefusesWhatItCannotKeep)
{
    uint32_t value = 1;
    // A DWORD of 2 bytes cannot be kept as a 4-byte number.
    EXPECT_EQ(Write(kAppKey, "Short", REG_DWORD, &value, 2), ERROR_INVALID_PARAMETER);
    // The raw type number 7 is refused, as is the DWORD above; nothing is stored for either name.
    EXPECT_EQ(Write(kAppKey, "Multi", 7, "a\0b\0", 4), ERROR_INVALID_PARAMETER);

    HKEY key = nullptr;
    // Creation under HKEY_LOCAL_MACHINE is denied, even though the same path works under
    // HKEY_CURRENT_USER.
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kAppKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\..\\x", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_INVALID_PARAMETER)
        << "stored key names become folder names";
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Nobody\\Nothing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);

    ASSERT_EQ(WriteDword(kAppKey, "Muted", 1), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kAppKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    // value still holds 1 from the top of the test; the refusal comes from the KEY_READ access
    // alone.
    EXPECT_EQ(RegSetValueExA(key, "Muted", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_ACCESS_DENIED)
        << "a key opened for reading is not written";
    RegCloseKey(key);

    // With saves failing, the write must report ERROR_CANTWRITE. The read after re-enabling saves
    // shows the stored 1 was not replaced in memory either.
    mStorage.SetFailSaves(true);
    EXPECT_EQ(WriteDword(kAppKey, "Muted", 0), ERROR_CANTWRITE) << "a failed save is not reported as success";
    mStorage.SetFailSaves(false);
    EXPECT_EQ(ReadDword(kAppKey, "Muted"), 1u);
}

TEST_F(RegistryTest, SubKeysAndDeletion)
{
    // A value name with backslashes addresses sub-keys; both levels are created.
    ASSERT_EQ(WriteDword(std::string(kAppKey) + "\\Test3D\\Deeper", "Level", 2), ERROR_SUCCESS);
    // The same value name one level up is a separate value, so the two writes do not collide.
    ASSERT_EQ(WriteDword(kAppKey, "Level", 0), ERROR_SUCCESS);
    EXPECT_EQ(ReadDword(std::string(kAppKey) + "\\test3d\\DEEPER", "Level"), 2u);
    // The intermediate key exists once Deeper is created but holds no values of its own.
    EXPECT_EQ(ReadDword(std::string(kAppKey) + "\\Test3D", "Level"), std::nullopt);
    EXPECT_EQ(ReadDword(kAppKey, "Level"), 0u);

    HKEY app = nullptr;
    HKEY sub = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kAppKey, 0, KEY_ALL_ACCESS, &app), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExA(app, "Test3D\\Deeper", 0, KEY_ALL_ACCESS, &sub), ERROR_SUCCESS) << "relative to a key";
    DWORD disposition = 0;
    HKEY again = nullptr;
    // Creating an existing key under another case opens it and says so through disposition.
    ASSERT_EQ(RegCreateKeyExA(app, "TEST3D", 0, nullptr, 0, KEY_READ, nullptr, &again, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(again);

    // The first delete saves once; the second finds nothing and must not save, so the count rises
    // by exactly one.
    const int saves = mStorage.SaveCount();
    EXPECT_EQ(RegDeleteValueA(sub, "level"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(sub, "Level"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(mStorage.SaveCount(), saves + 1) << "deleting nothing writes nothing";
    EXPECT_EQ(ReadDword(std::string(kAppKey) + "\\Test3D\\Deeper", "Level"), std::nullopt);
    EXPECT_EQ(ReadDword(kAppKey, "Level"), 0u);
    RegCloseKey(sub);
    RegCloseKey(app);

    // Another product is kept apart.
    EXPECT_EQ(ReadDword("SOFTWARE\\Ostrel Games\\Nimbar1", "Level"), std::nullopt);
}

// Round-trips a tree through SerializeRegistryKey and ParseRegistryKey. A value name and text
// holding quote, backslash, newline and non-ASCII bytes must survive. So must an empty binary
// value and an empty sub-key.
TEST(RegistryKeyNode, TextFormRoundTripsAndRejectsDamage)
{
    RegistryKeyNode key;
    key.values["MusicVolume"] = {REG_DWORD, {85, 0, 0, 0}};
    key.values["Odd \"name\"\\"] = {REG_SZ, {'a', '\n', 0xC3, 0xA9}};
    key.values["Empty"] = {REG_BINARY, {}};
    key.SubKey("Test3D").values["Blob"] = {REG_BINARY, {0, 0xFF}};
    key.SubKey("Test3D").SubKey("Empty key");
    const std::string text = SerializeRegistryKey(key);
    // Equality covers the whole tree, including the empty sub-key that has no values.
    ASSERT_EQ(ParseRegistryKey(text), key) << text;

    // Keys in any order, or listed twice (the later values win), give the same tree.
    const std::string shuffled = "REGISTRY 1\n"
                                 "key \"Test3D\" \"Empty key\"\n"
                                 "key \"Test3D\"\n"
                                 "value \"Blob\" binary 01\n"
                                 "key\n"
                                 "value \"Empty\" binary -\n"
                                 "value \"MusicVolume\" dword 85\n"
                                 "key \"test3d\"\n"
                                 "value \"blob\" binary 00ff\n"
                                 "key\n"
                                 "value \"Odd \\x22name\\x22\\x5c\" sz \"a\\x0a\\xc3\\xa9\"\n"
                                 "end\n";
    // In shuffled, "Test3D" appears twice, and its later "blob 00ff" under "test3d" replaces "Blob
    // 01". Key paths and value names therefore match without case, and the last listing wins. "-"
    // stands for empty binary data.
    EXPECT_EQ(ParseRegistryKey(shuffled), key) << shuffled;

    // Each of these must be rejected as a whole: the parser gives no tree rather than a partial
    // one.
    const std::string kDamaged[] = {
        "",
        text.substr(0, text.size() - 4),                        // truncated: no "end"
        "REGISTRY 2\nkey\nend\n",                               // unknown version
        "REGISTRY 1\nvalue \"a\" dword 1\nkey\nend\n",          // value before any key
        "REGISTRY 1\nkey\nvalue \"a\" dword 4294967296\nend\n", // out of range
        "REGISTRY 1\nkey\nvalue \"a\" qword 1\nend\n",          // unknown type
        "REGISTRY 1\nkey\nvalue \"a\" sz \"open\nend\n",        // unterminated text
        "REGISTRY 1\nkey\nvalue \"a\" binary 0g\nend\n",        // bad hex
        "REGISTRY 1\nkey \"\"\nend\n",                          // empty key name
        "REGISTRY 1\nkey\nend\nkey\n",                          // data after the end
        std::string("REGISTRY 1\nkey\nvalue \"a\0\" dword 1\nend\n", 38),
    };
    for (const auto& damaged : kDamaged) {
        SCOPED_TRACE(damaged);
        EXPECT_EQ(ParseRegistryKey(damaged), std::nullopt);
    }
}

class FileRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own folder named after the test, under XDG_CONFIG_HOME. It is emptied
        // first, so files from an earlier run cannot leak in.
        mFolder =
            fs::path(std::getenv("XDG_CONFIG_HOME")) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(mFolder);
    }
    fs::path File() const { return mFolder / "Ostrel Games" / "Ilvane Cafe" / "registry.txt"; }
    // Reads the whole file as bytes; a file that is missing or cannot be opened reads as an empty
    // string.
    static std::string Contents(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path mFolder;
};

TEST_F(FileRegistryTest, StoresEachProductKeyInItsOwnFile)
{
    FileRegistryStorage files(mFolder);
    StorageScope scope(&files);
    ASSERT_EQ(WriteDword(kAppKey, "ScreenMode", 1), ERROR_SUCCESS);
    ASSERT_EQ(WriteDword(std::string(kAppKey) + "\\Test3D", "Is3D", 0), ERROR_SUCCESS);
    EXPECT_TRUE(fs::is_regular_file(File()));
    // Key path, folders and value name are all given in other cases and still found.
    EXPECT_EQ(ReadDword("Software\\OSTREL GAMES\\ILVANE CAFE\\test3d", "is3d"), 0u) << "folders found without case";

    // A second storage on the same folder starts empty in memory, so this read can only come from
    // the file.
    FileRegistryStorage fresh(mFolder);
    StorageScope again(&fresh);
    EXPECT_EQ(ReadDword(kAppKey, "ScreenMode"), 1u) << "read back from the file";
}

TEST_F(FileRegistryTest, DamagedFileReadsEmptyAndSurvivesUntilTheNextWrite)
{
    fs::create_directories(File().parent_path());
    // Valid header and key, but cut off mid-value with no closing line: a damaged file.
    const std::string garbage = "REGISTRY 1\nkey\nvalue \"MusicVolume\" dword 8";
    std::ofstream(File(), std::ios::binary) << garbage;

    FileRegistryStorage files(mFolder);
    StorageScope scope(&files);
    HKEY key = nullptr;
    // The product key inside the damaged file counts as missing, yet its parent still opens for
    // writing.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kAppKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ReadDword(kAppKey, "MusicVolume"), std::nullopt);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Ostrel Games", 0, KEY_WRITE, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, "MusicVolume"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
    std::ifstream before(File(), std::ios::binary);
    // Neither the failed open nor the failed delete may touch the damaged file.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(before), {}), garbage) << "reading leaves the file alone";

    ASSERT_EQ(WriteDword(kAppKey, "MusicVolume", 50), ERROR_SUCCESS);
    EXPECT_EQ(ReadDword(kAppKey, "MusicVolume"), 50u);
    // The first successful write moves the damaged bytes to the ".corrupt" name before writing new
    // contents.
    EXPECT_EQ(Contents(fs::path(File()) += ".corrupt"), garbage) << "the damaged file is kept aside";
}

TEST_F(FileRegistryTest, ASecondDamageKeepsTheFirstCopyAndWarnsOnce)
{
    fs::create_directories(File().parent_path());
    std::string warnings;
    const LogSink previous = SetLogSink([&](LogLevel level, const char*, const std::string& text) {
        if (level == LogLevel::Warning) {
            warnings += text + "\n";
        }
    });
    // Each pass plants new damage and starts a new storage, as a fresh program run would.
    for (const std::string garbage : {"first damage", "second damage"}) {
        SCOPED_TRACE(garbage);
        std::ofstream(File(), std::ios::binary) << garbage;
        warnings.clear();
        FileRegistryStorage files(mFolder); // a new run
        StorageScope scope(&files);
        // Five reads and a write must together give exactly one "damaged" warning per run.
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(ReadDword(kAppKey, "MusicVolume"), std::nullopt);
        }
        ASSERT_EQ(WriteDword(kAppKey, "MusicVolume", 50), ERROR_SUCCESS);
        EXPECT_EQ(ReadDword(kAppKey, "MusicVolume"), 50u);
        size_t count = 0;
        // Counts every occurrence, searching again one character past each match.
        for (size_t at = warnings.find("damaged"); at != std::string::npos; at = warnings.find("damaged", at + 1)) {
            ++count;
        }
        EXPECT_EQ(count, 1u) << warnings;
    }
    SetLogSink(previous);
    EXPECT_EQ(Contents(fs::path(File()) += ".corrupt"), "first damage");
    // The second damaged file takes ".corrupt.2" rather than overwriting the first copy.
    EXPECT_EQ(Contents(fs::path(File()) += ".corrupt.2"), "second damage");
}

TEST_F(FileRegistryTest, TheFileIsReadOnceAndWrittenOncePerChange)
{
    FileRegistryStorage files(mFolder);
    StorageScope scope(&files);
    ASSERT_EQ(WriteDword(kAppKey, "MusicVolume", 85), ERROR_SUCCESS); // creates the key, then sets the value
    // The baseline is taken after the first write, which may itself write the file more than once.
    const int written = files.FileWrites();
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(WriteDword(kAppKey, "MusicVolume", 85), ERROR_SUCCESS);
        EXPECT_EQ(ReadDword(kAppKey, "MusicVolume"), 85u);
    }
    EXPECT_EQ(files.FileWrites(), written) << "the same value again writes nothing";
    ASSERT_EQ(WriteDword(kAppKey, "MusicVolume", 60), ERROR_SUCCESS);
    ASSERT_EQ(WriteDword(std::string(kAppKey) + "\\Test3D", "Is3D", 1), ERROR_SUCCESS);
    // Changing the value writes once; creating Test3D and setting Is3D write once each, for +3.
    EXPECT_EQ(files.FileWrites(), written + 3) << "a change, a new key, and its value";
    // Every read and write in this run is served from a single load of the file.
    EXPECT_EQ(files.FileReads(), 1);

    FileRegistryStorage next(mFolder); // the next run reads what this one wrote
    StorageScope again(&next);
    EXPECT_EQ(ReadDword(kAppKey, "MusicVolume"), 60u);
    EXPECT_EQ(ReadDword(std::string(kAppKey) + "\\Test3D", "Is3D"), 1u);
    EXPECT_EQ(next.FileReads(), 1);
    EXPECT_EQ(next.FileWrites(), 0);
}

TEST_F(FileRegistryTest, WritesCutShortAreClearedAtTheNextStart)
{
    // A process that is gone, and this one, whose writes may still be going on.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        _exit(0);
    }
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const fs::path folder = File().parent_path();
    fs::create_directories(folder);
    // Temporary files follow ".registry.txt.tmp<pid>-<number>". The dead child's file should be
    // removed and this process's own file kept.
    const fs::path abandoned = folder / (".registry.txt.tmp" + std::to_string(child) + "-3");
    const fs::path ours = folder / (".registry.txt.tmp" + std::to_string(getpid()) + "-7");
    const fs::path other = folder / ".registry.txt.tmpnotes";
    for (const auto& file : {abandoned, ours, other}) {
        std::ofstream(file) << "REGISTRY 1\nkey\n";
    }

    FileRegistryStorage files(mFolder);
    StorageScope scope(&files);
    // The first access of the storage is what triggers the cleanup checked below.
    EXPECT_EQ(ReadDword(kAppKey, "MusicVolume"), std::nullopt);
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_TRUE(fs::exists(ours));
    EXPECT_TRUE(fs::exists(other)) << "not a name of an atomic write";
}

TEST_F(FileRegistryTest, AFileThatCannotBeReadIsNeverWrittenOver)
{
    {
        FileRegistryStorage files(mFolder);
        StorageScope scope(&files);
        for (const char* name : {"A", "B", "C"}) {
            ASSERT_EQ(WriteDword(kAppKey, name, 1), ERROR_SUCCESS);
        }
    }
    const std::string stored = Contents(File());
    std::string warnings;
    const LogSink previous =
        SetLogSink([&](LogLevel, const char*, const std::string& text) { warnings += text + "\n"; });
    FileRegistryStorage files(mFolder); // the next run
    StorageScope scope(&files);
    {
        // The file cannot be read only inside this block; the storage must neither guess its
        // values nor replace it with a file holding only D.
        TestSupport::UnreadableFileScope unreadable(File());
        EXPECT_EQ(ReadDword(kAppKey, "A"), std::nullopt) << "its values are not known";
        EXPECT_EQ(WriteDword(kAppKey, "D", 1), ERROR_CANTWRITE);
    }
    SetLogSink(previous);
    EXPECT_EQ(Contents(File()), stored) << "byte for byte";
    EXPECT_NE(warnings.find("cannot read"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find(File().string()), std::string::npos) << warnings;
    // An unreadable file keeps its name; only a file read as damaged is copied aside.
    EXPECT_FALSE(fs::exists(fs::path(File()) += ".corrupt")) << "an unreadable file is not a damaged one";

    // Readable again, it is read again: a change keeps every stored value.
    ASSERT_EQ(WriteDword(kAppKey, "D", 1), ERROR_SUCCESS);
    // Once readable again, the next write reloads the file before changing it, so A, B and C are
    // kept alongside D.
    for (const char* name : {"A", "B", "C", "D"}) {
        EXPECT_EQ(ReadDword(kAppKey, name), 1u) << name;
    }
}

TEST_F(FileRegistryTest, ADamagedFileThatCannotBeCopiedAsideIsNeitherWrittenOverNorCopiedEmpty)
{
    fs::create_directories(File().parent_path());
    // Well over 100 bytes, so copying it aside under the size limit below must fail part way.
    const std::string garbage = "REGISTRY 1\nkey\nvalue \"MusicVolume\" dword 8" + std::string(4000, 'x');
    std::ofstream(File(), std::ios::binary) << garbage;
    FileRegistryStorage files(mFolder);
    StorageScope scope(&files);
    {
        TestSupport::FileSizeLimitScope fullDisk(100); // the copy fails part way
        ASSERT_TRUE(fullDisk.IsSet());
        // The storage must fail the write rather than replace a damaged file it could not copy
        // first.
        EXPECT_EQ(WriteDword(kAppKey, "MusicVolume", 50), ERROR_CANTWRITE);
    }
    EXPECT_EQ(Contents(File()), garbage) << "not written over without its copy";
    // The partly written copy is deleted, which leaves ".corrupt" free for the later successful
    // copy.
    EXPECT_FALSE(fs::exists(fs::path(File()) += ".corrupt")) << "no copy cut short is left";

    // Room again: the copy takes the first name, then the file is replaced.
    ASSERT_EQ(WriteDword(kAppKey, "MusicVolume", 50), ERROR_SUCCESS);
    EXPECT_EQ(Contents(fs::path(File()) += ".corrupt"), garbage);
    EXPECT_FALSE(fs::exists(fs::path(File()) += ".corrupt.2"));
    EXPECT_EQ(ReadDword(kAppKey, "MusicVolume"), 50u);
}

TEST_F(FileRegistryTest, TwoCopiesOnOneFileLoseNothingOfTheFirst)
{
    // Each storage is one copy of the game; the second starts while the first runs.
    std::optional<FileRegistryStorage> first(std::in_place, mFolder);
    std::string warnings;
    const LogSink previous =
        SetLogSink([&](LogLevel, const char*, const std::string& text) { warnings += text + "\n"; });
    {
        StorageScope scope(&*first);
        ASSERT_EQ(WriteDword(kAppKey, "A", 1), ERROR_SUCCESS);
    }
    {
        FileRegistryStorage second(mFolder);
        StorageScope scope(&second);
        // A copy that cannot write can still read.
        EXPECT_EQ(ReadDword(kAppKey, "A"), 1u) << "the second copy reads the settings";
        for (int i = 0; i < 3; ++i) {
            // Three refused writes must give exactly one "another copy" warning, checked at 572.
            EXPECT_EQ(WriteDword(kAppKey, "B", uint32_t(i)), ERROR_CANTWRITE);
        }
    }
    {
        StorageScope scope(&*first);
        // first still writes while second existed alongside it.
        ASSERT_EQ(WriteDword(kAppKey, "A", 2), ERROR_SUCCESS);
    }
    SetLogSink(previous);
    // None of the second copy's refused writes reach the file.
    EXPECT_EQ(Contents(File()).find("\"B\""), std::string::npos) << Contents(File());
    size_t told = 0;
    for (size_t at = warnings.find("another copy"); at != std::string::npos;
         at = warnings.find("another copy", at + 1)) {
        ++told;
    }
    EXPECT_EQ(told, 1u) << warnings;
    EXPECT_NE(warnings.find(File().string()), std::string::npos) << warnings;

    // Once the first copy has ended, the next one writes.
    first.reset();
    FileRegistryStorage next(mFolder);
    StorageScope scope(&next);
    EXPECT_EQ(ReadDword(kAppKey, "A"), 2u);
    EXPECT_EQ(WriteDword(kAppKey, "B", 5), ERROR_SUCCESS);
}

TEST_F(FileRegistryTest, CopiesTakingOverInTurnKeepWhatEachChanged)
{
    // Each copy writes all its settings back at exit, those it only read as well.
    const std::string test3d = std::string(kAppKey) + "\\Test3D";
    // Writes every listed setting, including those unchanged since they were read.
    const auto saveAtExit = [&](const std::map<std::string, uint32_t>& settings) {
        for (const auto& [name, value] : settings) {
            EXPECT_EQ(WriteDword(kAppKey, name.c_str(), value), ERROR_SUCCESS) << name;
        }
    };
    std::optional<FileRegistryStorage> first(std::in_place, mFolder);
    {
        StorageScope scope(&*first);
        saveAtExit({{"ScreenMode", 0}, {"WindowX", 10}, {"Volume", 5}});
        ASSERT_EQ(WriteDword(test3d, "Is3D", 0), ERROR_SUCCESS);
        ASSERT_EQ(WriteDword(test3d, "Renderer", 1), ERROR_SUCCESS);
    }
    std::optional<FileRegistryStorage> second(std::in_place, mFolder);
    {
        StorageScope scope(&*second);
        EXPECT_EQ(ReadDword(kAppKey, "ScreenMode"), 0u);
    }
    {
        StorageScope scope(&*first);
        ASSERT_EQ(WriteDword(kAppKey, "ScreenMode", 1), ERROR_SUCCESS) << "the first copy goes to full screen";
        ASSERT_EQ(WriteDword(test3d, "Is3D", 1), ERROR_SUCCESS);
    }
    {
        StorageScope scope(&*second);
        // The writes fail while first still holds the file. The expected result at 647 shows the
        // changed WindowX is kept and written once first is gone.
        EXPECT_EQ(WriteDword(kAppKey, "WindowX", 50), ERROR_CANTWRITE) << "the second, waiting, is moved";
        EXPECT_EQ(WriteDword(kAppKey, "Volume", 3), ERROR_CANTWRITE);
    }
    first.reset();
    {
        StorageScope scope(&*second);
        // ScreenMode 0 equals what this copy loaded, so per 619 it is not a change and the first
        // copy's 1 survives. Volume 3 and WindowX 50 are real changes.
        saveAtExit({{"WindowX", 50}, {"ScreenMode", 0}, {"Volume", 3}});
        EXPECT_EQ(WriteDword(test3d, "Is3D", 0), ERROR_SUCCESS) << "what it read";
        EXPECT_EQ(ReadDword(kAppKey, "ScreenMode"), 1u) << "the full screen it never changed is kept";
        EXPECT_EQ(ReadDword(test3d, "Is3D"), 1u);
    }

    // A third copy starts while the second holds the file; the second changes its screen mode and renderer, and
    // leaves.
    std::optional<FileRegistryStorage> third(std::in_place, mFolder);
    {
        StorageScope scope(&*third);
        EXPECT_EQ(ReadDword(kAppKey, "WindowX"), 50u);
    }
    {
        StorageScope scope(&*second);
        ASSERT_EQ(WriteDword(kAppKey, "ScreenMode", 2), ERROR_SUCCESS);
        ASSERT_EQ(WriteDword(test3d, "Renderer", 2), ERROR_SUCCESS);
    }
    second.reset();
    {
        StorageScope scope(&*third);
        // The third copy loaded ScreenMode 1 before the second changed it to 2. Writing that
        // loaded value back must not undo the second's change, but Volume 9 is a change and wins.
        saveAtExit({{"ScreenMode", 1}, {"WindowX", 50}, {"Volume", 9}});
        EXPECT_EQ(WriteDword(test3d, "Renderer", 1), ERROR_SUCCESS) << "what it read";
        EXPECT_EQ(WriteDword(test3d, "Is3D", 1), ERROR_SUCCESS) << "what it read";
    }
    third.reset();

    FileRegistryStorage next(mFolder);
    StorageScope scope(&next);
    EXPECT_EQ(ReadDword(kAppKey, "ScreenMode"), 2u) << "the second copy's change, not the third's reading";
    EXPECT_EQ(ReadDword(kAppKey, "WindowX"), 50u) << "the second copy's move, made while it waited";
    EXPECT_EQ(ReadDword(kAppKey, "Volume"), 9u) << "both changed it: the later change wins";
    EXPECT_EQ(ReadDword(test3d, "Renderer"), 2u) << "the second copy's change, in a sub-key";
    EXPECT_EQ(ReadDword(test3d, "Is3D"), 1u) << "the first copy's, kept by both";
}

TEST_F(FileRegistryTest, ALockThatCannotBeTakenKeepsTheFileUntilItCanBe)
{
    // Taken as no lock, a spoiled lock file let two copies write their settings over each other's.
    struct Case {
        const char* name;
        // Replaces the lock path with something that cannot be used as a lock file.
        void (*spoil)(const fs::path& lock);
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& lock) { fs::create_directory(lock); }},
        {"a dangling link", [](const fs::path& lock) { fs::create_symlink(lock.parent_path() / "gone", lock); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(mFolder);
        {
            FileRegistryStorage files(mFolder);
            StorageScope scope(&files);
            ASSERT_EQ(WriteDword(kAppKey, "A", 1), ERROR_SUCCESS);
        }
        const std::string stored = Contents(File());
        const fs::path lock = FileLock::LockPathFor(File());
        // Clears any lock file left at the path so the spoiled entry can be created there.
        fs::remove(lock);
        c.spoil(lock);
        std::string warnings;
        const LogSink previous =
            SetLogSink([&](LogLevel, const char*, const std::string& text) { warnings += text + "\n"; });
        FileRegistryStorage files(mFolder);
        StorageScope scope(&files);
        EXPECT_EQ(ReadDword(kAppKey, "A"), 1u) << "read all the same";
        // A lock that cannot be taken must block writing, as if another copy held it.
        EXPECT_EQ(WriteDword(kAppKey, "B", 2), ERROR_CANTWRITE);
        EXPECT_EQ(Contents(File()), stored);
        EXPECT_NE(warnings.find("its lock " + lock.string() + " cannot be taken"), std::string::npos) << warnings;
        // Repaired while the copy runs: its next save takes the lock.
        fs::remove(lock);
        // The same storage retries the lock on each save, so it writes as soon as the path is
        // clear.
        EXPECT_EQ(WriteDword(kAppKey, "B", 3), ERROR_SUCCESS);
        SetLogSink(previous);
        FileRegistryStorage next(mFolder);
        StorageScope again(&next);
        EXPECT_EQ(ReadDword(kAppKey, "A"), 1u);
        EXPECT_EQ(ReadDword(kAppKey, "B"), 3u);
    }
}

TEST_F(FileRegistryTest, AFileLargerThanAnySettingsFileIsRenamedAsideUnread)
{
    fs::create_directories(File().parent_path());
    // 2 GiB, sparse: a few kilobytes on disk.
    constexpr uint64_t kHuge = uint64_t(2) << 30;
    {
        std::ofstream(File(), std::ios::binary) << "REGISTRY 1\nkey\nvalue \"MusicVolume\" dword 8\nend\n";
    }
    fs::resize_file(File(), kHuge);
    std::string warnings;
    const LogSink previous =
        SetLogSink([&](LogLevel, const char*, const std::string& text) { warnings += text + "\n"; });
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    {
        FileRegistryStorage files(mFolder);
        StorageScope scope(&files);
        EXPECT_EQ(ReadDword(kAppKey, "MusicVolume"), std::nullopt);
        ASSERT_EQ(WriteDword(kAppKey, "MusicVolume", 50), ERROR_SUCCESS);
        // The size alone decides; its contents are never loaded.
        EXPECT_EQ(files.FileReads(), 0) << "never read";
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    SetLogSink(previous);
    // ru_maxrss is in kilobytes on Linux, so the bound is about 300 MiB: far less than loading the
    // 2 GiB file would need.
    EXPECT_LT(after.ru_maxrss, 300 * 1024) << "peak kilobytes; before: " << before.ru_maxrss;
    // Same size as before, so the file was moved by rename, not copied.
    EXPECT_EQ(fs::file_size(fs::path(File()) += ".corrupt"), kHuge) << "renamed, not copied";
    EXPECT_LT(fs::file_size(File()), 1000u);
    EXPECT_NE(warnings.find("larger than any settings file"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find(File().string()), std::string::npos) << warnings;
    // Only the size warning is given; the oversized file is not also reported as damaged.
    EXPECT_EQ(warnings.find("damaged"), std::string::npos) << "one warning: " << warnings;

    // At the bound it is read as an ordinary file (damaged here: no end).
    fs::remove(fs::path(File()) += ".corrupt");
    // File() is now the small file written above, padded with zero bytes to exactly the bound.
    fs::resize_file(File(), FileRegistryStorage::kMaxFileSize);
    FileRegistryStorage files(mFolder);
    StorageScope scope(&files);
    EXPECT_EQ(ReadDword(kAppKey, "MusicVolume"), std::nullopt);
    // A file of exactly kMaxFileSize is read once rather than renamed aside unread.
    EXPECT_EQ(files.FileReads(), 1);
}

} // namespace
