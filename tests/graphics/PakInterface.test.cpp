/*
 * Tests the archive reader. The pak writer builds archives in memory, which are mounted with
 * AddPakBytes or from disk with AddPakFile, then looked up by normalised name and read through
 * handles with stdio-like calls. Opens that find no record, or that ask for a writing mode, go to
 * the file on disk in the working folder. PakFolder switches that folder to a scratch folder for
 * the test's lifetime. Later mounts shadow earlier ones, damaged archives are refused whole, and a
 * large archive must not show in resident memory.
 */
#include "graphics/PakInterface.h"

#include "graphics/PakFile.h"
#include "platform/log/Log.h"
#include "tests/TestHelpers.h"
#include "tools/pak/PakWriter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using TestHelpers::QuietLog;

// Copies each char of the text as one byte, so a zero byte inside a std::string built with an
// explicit length survives.
std::vector<uint8_t> BytesOf(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Uses EXPECT rather than ASSERT because gtest's fatal assertions only work in functions returning
// void. On a build failure the test goes on with whatever bytes out holds, and fails later when
// mounting them.
std::vector<uint8_t> PackEntries(const std::vector<PakTool::PakEntry>& entries)
{
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(PakTool::BuildPak(entries, out, error)) << error;
    return out;
}

// A scratch folder that is also the working directory, so relative names reach it.
class PakFolder : public TestHelpers::ScratchFolder {
public:
    // mHere is built after the base has made the folder and, being a member, is destroyed before
    // the base, so the old working directory comes back before the folder is removed.
    PakFolder() : ScratchFolder("pak"), mHere(Path()) {}

private:
    TestHelpers::WorkingFolder mHere;
};

// Reads in chunks of seven bytes so longer contents cross several FRead calls and end on a partial
// chunk. For example, "disk copy" (nine bytes) comes back as 7, then 2, then a 0 that ends the
// loop.
std::string ReadAll(PakInterfaceBase& pak, PakFileHandle* handle)
{
    std::string text;
    char buffer[7];
    size_t got = 0;
    while ((got = pak.FRead(buffer, 1, sizeof(buffer), handle)) > 0) {
        text.append(buffer, got);
    }
    return text;
}

TEST(PakInterface, RoundTripsNamesSizesTimesAndContents)
{
    // Covers a 64-bit time with every byte set, binary data with a zero byte and 0xFF, and an
    // empty record.
    const std::vector<PakTool::PakEntry> entries = {
        {"cfg\\ui.xml", BytesOf("<ui/>"), 0x01D2'3456'789A'BCDEull},
        {"data\\Pic.png", BytesOf(std::string("\x00\xA9\xFF\x56", 4)), 42},
        {"empty.txt", {}, 7},
    };
    const std::vector<uint8_t> archive = PackEntries(entries);

    // Every stored byte, header included, is XOR-ed with the key.
    ASSERT_GE(archive.size(), 8u);
    // Bytes 0 and 3 are the two ends of the four-byte magic. Byte 4 opens the version field and is
    // expected to be stored as the bare key, that is, a zero byte XOR-ed.
    EXPECT_EQ(archive[0], uint8_t(0xC0 ^ kPakKey));
    EXPECT_EQ(archive[3], uint8_t(0xBA ^ kPakKey));
    EXPECT_EQ(archive[4], kPakKey);

    PakInterface pak;
    ASSERT_TRUE(pak.AddPakBytes("test.pak", archive));
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.name);
        // FindRecord keys on the normalised name, so the stored name is checked to come back with
        // its original case and separators.
        const PakRecord* record = pak.FindRecord(entry.name);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->name, entry.name);
        EXPECT_EQ(record->size, entry.data.size());
        EXPECT_EQ(record->fileTime, entry.fileTime);
        PakFileHandle* handle = pak.FOpen(entry.name.c_str(), "rb");
        ASSERT_NE(handle, nullptr);
        // A null file pointer shows the handle reads the mounted bytes rather than a disk file.
        EXPECT_EQ(handle->file, nullptr);
        EXPECT_EQ(ReadAll(pak, handle), std::string(entry.data.begin(), entry.data.end()));
        // ReadAll stops on a zero-byte read, after which FEof reports the end; this holds for the
        // empty record too.
        EXPECT_TRUE(pak.FEof(handle));
        EXPECT_EQ(pak.FClose(handle), 0);
    }
}

TEST(PakInterface, BuilderPacksAFolderWithNamesAndTimes)
{
    PakFolder folder;
    folder.Write("content/Sub/b.txt", "bee");
    folder.Write("content/a.txt", "ay");
    // 2020-01-01 00:00:00 UTC, as a FILETIME: 100 ns units since 1601.
    const auto when = std::chrono::sys_seconds(std::chrono::seconds(1577836800));
    // 1577836800 s after 1970, plus the 11644473600 s between 1601 and 1970, is 13222310400 s. At
    // 10^7 units of 100 ns per second, that gives 132223104000000000.
    fs::last_write_time(folder.Path() / "content/Sub/b.txt", std::chrono::file_clock::from_sys(when));

    std::vector<PakTool::PakEntry> entries;
    std::string error;
    ASSERT_TRUE(PakTool::CollectFolder(folder.Path() / "content", entries, error)) << error;
    ASSERT_EQ(entries.size(), 2u);
    // Names are relative to the collected folder and use '\' separators. The expected order
    // matches a byte-wise comparison, in which 'S' (0x53) precedes 'a' (0x61).
    EXPECT_EQ(entries[0].name, "Sub\\b.txt");
    EXPECT_EQ(entries[1].name, "a.txt");
    EXPECT_EQ(entries[0].fileTime, 132223104000000000ull);

    PakInterface pak;
    ASSERT_TRUE(pak.AddPakBytes("content.pak", PackEntries(entries)));
    // A lowercase folder, an uppercase file name and a '/' still find "Sub\b.txt", because lookups
    // go through NormalizeName.
    const PakRecord* record = pak.FindRecord("sub/B.TXT");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->size, 3u);
    EXPECT_EQ(record->fileTime, 132223104000000000ull);

    // A missing source folder fails. A 256-character name fails to build because the directory
    // holds a name's length in one byte, as the large-archive test's header shows, so 255 is the
    // longest.
    EXPECT_FALSE(PakTool::CollectFolder(folder.Path() / "missing", entries, error));
    std::vector<uint8_t> out;
    EXPECT_FALSE(PakTool::BuildPak({{std::string(256, 'n'), {}, 0}}, out, error));
}

TEST(PakInterface, BuilderRefusesAFileItCannotReadAndLeavesItsOwnOutputOut)
{
    PakFolder folder;
    folder.Write("content/a.txt", "ay");
    folder.Write("content/data.pak", "the previous archive");
    std::vector<PakTool::PakEntry> entries;
    std::string error;
    // The extra argument names the output archive to leave out. It is spelled through a "sub"
    // folder that does not exist and "..", yet content/data.pak is still excluded, so the match is
    // on the resolved path rather than the text.
    ASSERT_TRUE(PakTool::CollectFolder(folder.Path() / "content", entries, error,
                                       folder.Path() / "content" / "sub" / ".." / "data.pak"))
        << error;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "a.txt");

    // A regular file whose bytes cannot be read, whoever runs the test: this process's memory at address 0.
    fs::create_symlink("/proc/self/mem", folder.Path() / "content" / "unreadable");
    // The error names the full path after "cannot read". The symlink is removed right after, so
    // the later collection in this test is not stopped by it.
    EXPECT_FALSE(PakTool::CollectFolder(folder.Path() / "content", entries, error));
    EXPECT_EQ(error, "cannot read " + (folder.Path() / "content" / "unreadable").string());
    fs::remove(folder.Path() / "content" / "unreadable");

    // A file without read permission, where permissions hold (not for the superuser).
    folder.Write("content/locked.txt", "secret");
    fs::permissions(folder.Path() / "content" / "locked.txt", fs::perms::none);
    // The superuser can read the file whatever its permissions, so the check runs only for other
    // users.
    if (geteuid() != 0) {
        EXPECT_FALSE(PakTool::CollectFolder(folder.Path() / "content", entries, error));
        EXPECT_EQ(error, "cannot read " + (folder.Path() / "content" / "locked.txt").string());
    }
    // Permissions are given back to the owner before the scratch folder is torn down.
    fs::permissions(folder.Path() / "content" / "locked.txt", fs::perms::owner_all);
}

TEST(PakInterface, NamesAreNormalised)
{
    struct Case {
        const char* name;
        const char* key;
    };
    // Separators become '\', runs of them collapse, ".." removes the component before it, and
    // everything is uppercased. A leading "." or a ".." with nothing before it stays, and "..b" is
    // an ordinary name. For example, in "a\b\..\..\c" the first ".." drops b and the second drops
    // a, leaving "C".
    const Case cases[] = {
        {"cfg/../cfg//ui.xml", "CFG\\UI.XML"},
        {"cfg\\..\\data\\x.png", "DATA\\X.PNG"},
        {"Data\\\\Sub/x.PNG", "DATA\\SUB\\X.PNG"},
        {"a\\b\\..\\..\\c", "C"},
        {".\\a", ".\\A"},
        {"..\\a", "..\\A"},
        {"..\\..\\a", "..\\..\\A"},
        {"a\\..b", "A\\..B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PakInterface::NormalizeName(c.name), c.key);
    }
    // A full path inside the working directory is looked up relative to it.
    const std::string absolute = (fs::current_path() / "cfg" / "ui.xml").string();
    EXPECT_EQ(PakInterface::NormalizeName(absolute), "CFG\\UI.XML");
    // A 300-character name normalises to the empty string.
    EXPECT_EQ(PakInterface::NormalizeName(std::string(300, 'a')), "");

    PakInterface pak;
    ASSERT_TRUE(
        pak.AddPakBytes("t.pak", PackEntries({{"cfg\\ui.xml", BytesOf("u"), 0}, {"data\\x.png", BytesOf("x"), 0}})));
    // An unnormalised name and an uppercased one that climbs out of CFG both reach records that
    // were packed in lowercase.
    EXPECT_NE(pak.FindRecord("cfg/../cfg//ui.xml"), nullptr);
    EXPECT_NE(pak.FindRecord("CFG\\..\\DATA\\X.PNG"), nullptr);
}

TEST(PakInterface, LastMountWinsAndFailedMountsChangeNothing)
{
    QuietLog quiet;
    PakInterface pak;
    ASSERT_TRUE(
        pak.AddPakBytes("loc.pak", PackEntries({{"a.txt", BytesOf("loc"), 0}, {"only-loc.txt", BytesOf("L"), 0}})));
    // "A.TXT" and "a.txt" share the key "A.TXT", so this later mount shadows loc.pak's record,
    // while loc.pak's other names stay visible.
    ASSERT_TRUE(pak.AddPakBytes("data.pak", PackEntries({{"A.TXT", BytesOf("data"), 0}})));

    // Damaged archives: a directory that lies about a size, one cut short, a bad magic, a bad version.
    std::vector<uint8_t> lying = PackEntries({{"a.txt", BytesOf("evil"), 0}});
    // Dropping the last data byte leaves the directory promising more bytes than the archive
    // holds.
    lying.pop_back();
    std::vector<uint8_t> cutDirectory = PackEntries({{"a.txt", BytesOf("evil"), 0}});
    // Twelve bytes are the eight of magic and version plus four of the first directory record, so
    // the directory stops mid-record.
    cutDirectory.resize(12);
    std::vector<uint8_t> badMagic = PackEntries({{"a.txt", BytesOf("evil"), 0}});
    badMagic[0] ^= 1;
    std::vector<uint8_t> badVersion = PackEntries({{"a.txt", BytesOf("evil"), 0}});
    badVersion[4] ^= 1;
    // An archive of no records is the header plus the end marker; without its last byte it has no
    // end of directory.
    std::vector<uint8_t> noEnd = PackEntries({});
    noEnd.pop_back();
    // Each of these mounts must fail and add nothing, so "a.txt" below still reads "data", not
    // "evil".
    for (auto* bad : {&lying, &cutDirectory, &badMagic, &badVersion, &noEnd}) {
        EXPECT_FALSE(pak.AddPakBytes("bad.pak", *bad));
    }
    EXPECT_FALSE(pak.AddPakFile("no-such.pak"));

    // Mode "r" without 'b' still serves the packed record.
    PakFileHandle* handle = pak.FOpen("a.txt", "r");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(ReadAll(pak, handle), "data");
    pak.FClose(handle);
    EXPECT_NE(pak.FindRecord("only-loc.txt"), nullptr);
}

TEST(PakInterface, ADirectoryOfMoreRecordsThanAnyArchiveHoldsIsRefused)
{
    PakInterface pak;
    ASSERT_TRUE(pak.AddPakBytes("data.pak", PackEntries({{"a.txt", BytesOf("data"), 0}})));
    // Empty records cost fourteen bytes of directory each: a small file can list a great many.
    const auto emptyRecords = [](size_t count) {
        std::vector<PakTool::PakEntry> entries;
        for (size_t i = 0; i < count; ++i)
            entries.push_back({"e" + std::to_string(i), {}, 0});
        return PackEntries(entries);
    };
    TestHelpers::LogCapture log;
    // One record over kPakMostRecords is refused as a whole, and the log names the limit (16384 in
    // its text); exactly kPakMostRecords records mount.
    EXPECT_FALSE(pak.AddPakBytes("mod.pak", emptyRecords(kPakMostRecords + 1)));
    EXPECT_TRUE(log.Has("mod.pak: more than 16384 records"));
    EXPECT_EQ(pak.FindRecord("e0"), nullptr) << "nothing of the refused archive is mounted";
    EXPECT_NE(pak.FindRecord("a.txt"), nullptr);
    EXPECT_TRUE(pak.AddPakBytes("mod.pak", emptyRecords(kPakMostRecords)));
}

TEST(PakInterface, AddPakFileMountsFromDisk)
{
    PakFolder folder;
    const std::vector<uint8_t> archive = PackEntries({{"x\\y.txt", BytesOf("hello"), 0}});
    folder.Write("Mod.PAK", std::string(archive.begin(), archive.end()));
    PakInterface pak;
    // The file on disk is "Mod.PAK" while the mount asks for "mod.pak", so the archive file is
    // found regardless of case.
    ASSERT_TRUE(pak.AddPakFile("mod.pak"));
    EXPECT_NE(pak.FindRecord("x/y.txt"), nullptr);
}

// Resident memory of this process, in bytes.
uint64_t ResidentBytes()
{
    // /proc/self/statm gives the total size and then the resident size, both in pages. Only the
    // second is used, scaled by the page size.
    uint64_t pages = 0;
    uint64_t resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * uint64_t(sysconf(_SC_PAGESIZE));
}

TEST(PakInterface, ALargeArchiveIsMappedNotRead)
{
    // One record of 300 MB, written as a hole where the file system allows, with "tail" as its last bytes.
    constexpr uint32_t kSize = 300u << 20;
    PakFolder folder;
    std::vector<uint8_t> head;
    // Appends value in little-endian order, bytes bytes of it, each XOR-ed with the key as the
    // archive stores every byte.
    const auto put = [&](uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            head.push_back(uint8_t(value >> (8 * i)) ^ kPakKey);
    };
    put(kPakMagic, 4);
    put(kPakVersion, 4);
    // The record as written here: a zero byte, a one-byte name length (3), the name, a four-byte
    // size, an eight-byte time, then the end-of-directory byte. That makes 4+4+1+1+3+4+8+1 = 26
    // header bytes, after which the data begins.
    put(0, 1);
    put(3, 1);
    for (char c : std::string("big"))
        put(uint8_t(c), 1);
    put(kSize, 4);
    put(0, 8);
    put(kPakEndOfDirectory, 1);
    {
        std::ofstream out(folder.Path() / "large.pak", std::ios::binary);
        out.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
        // Seeking past the end leaves a hole, so only the last four bytes are written. They sit at
        // 26 + kSize - 4, which makes the file 26 + kSize bytes long, as the next line checks.
        out.seekp(std::streamoff(head.size() + kSize - 4));
        for (char c : std::string("tail"))
            out.put(char(uint8_t(c) ^ kPakKey));
    }
    ASSERT_EQ(fs::file_size(folder.Path() / "large.pak"), head.size() + kSize);

    const uint64_t before = ResidentBytes();
    PakInterface pak;
    ASSERT_TRUE(pak.AddPakFile("large.pak"));
    PakFileHandle* handle = pak.FOpen("BIG", "rb");
    ASSERT_NE(handle, nullptr);
    // Seeking 4 back from the end of the 314,572,800-byte record reaches the tail without the
    // bytes before it being read.
    ASSERT_EQ(pak.FSeek(handle, -4, kPakSeekEnd), 0);
    char tail[5] = {};
    EXPECT_EQ(pak.FRead(tail, 1, 4, handle), 4u);
    EXPECT_STREQ(tail, "tail");
    pak.FClose(handle);
    // Taking the min keeps the unsigned difference from wrapping if resident memory shrank. The
    // growth must stay under 32 MiB, far below the 300 MiB record.
    EXPECT_LT(ResidentBytes() - std::min(before, ResidentBytes()), uint64_t(32) << 20)
        << "the archive's size must not show in resident memory";
}

TEST(PakInterface, AnArchiveCutShortAfterMountingFailsItsOpens)
{
    QuietLog quiet;
    PakFolder folder;
    const std::vector<uint8_t> archive = PackEntries({{"a.txt", BytesOf("first"), 0}, {"b.txt", BytesOf("second"), 0}});
    folder.Write("data.pak", std::string(archive.begin(), archive.end()));
    PakInterface pak;
    ASSERT_TRUE(pak.AddPakFile("data.pak"));

    // Replaced by a new file (as a build writes it: a new file renamed over the old), the mounted bytes stay.
    folder.Write("new.pak", "not an archive");
    // Renaming over the mounted file leaves the already mounted file's bytes in place, so its
    // records still read.
    fs::rename(folder.Path() / "new.pak", folder.Path() / "data.pak");
    PakFileHandle* handle = pak.FOpen("b.txt", "rb");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(ReadAll(pak, handle), "second");
    pak.FClose(handle);

    // Cut short in place: its records can no longer be read, and opening them says so instead of faulting.
    PakInterface cut;
    folder.Write("cut.pak", std::string(archive.begin(), archive.end()));
    ASSERT_TRUE(cut.AddPakFile("cut.pak"));
    // Truncating the mounted file in place to 10 bytes puts its records past the end of the file,
    // and FOpen then returns null.
    fs::resize_file(folder.Path() / "cut.pak", 10);
    EXPECT_EQ(cut.FOpen("b.txt", "rb"), nullptr);
}

TEST(PakInterface, SeekTellAndRead)
{
    PakInterface pak;
    ASSERT_TRUE(pak.AddPakBytes("t.pak", PackEntries({{"f", BytesOf("0123456789ABCDEFGHIJ"), 0}, {"e", {}, 0}})));
    PakFileHandle* h = pak.FOpen("f", "rb");
    ASSERT_NE(h, nullptr);

    struct SeekCase {
        long offset;
        int origin;
        long expected;
    };
    // Record "f" is 20 bytes long, and positions clamp to 0..20. For example, -50 from the start
    // gives 0 and 50 gives 20; from 5, +100 stops at 20, and then -100 stops at 0.
    const SeekCase seeks[] = {
        {0, kPakSeekEnd, 20},  {-10, kPakSeekEnd, 10}, {-3, kPakSeekCur, 7},   {-50, kPakSeekSet, 0},
        {50, kPakSeekSet, 20}, {5, kPakSeekSet, 5},    {100, kPakSeekCur, 20}, {-100, kPakSeekCur, 0},
    };
    for (const SeekCase& s : seeks) {
        SCOPED_TRACE(s.offset);
        EXPECT_EQ(pak.FSeek(h, s.offset, s.origin), 0);
        EXPECT_EQ(pak.FTell(h), s.expected);
    }
    // An origin that is none of the three seek constants gives -1.
    EXPECT_EQ(pak.FSeek(h, 0, 7), -1);

    // Ten bytes left, three elements of four asked: all ten are copied, two whole elements counted.
    char buffer[16] = {};
    ASSERT_EQ(pak.FSeek(h, 10, kPakSeekSet), 0);
    // From position 10 all ten remaining bytes are copied, but FRead counts whole elements: 10 / 4
    // = 2.
    EXPECT_EQ(pak.FRead(buffer, 4, 3, h), 2u);
    EXPECT_EQ(std::string(buffer, 10), "ABCDEFGHIJ");
    EXPECT_EQ(pak.FTell(h), 20);
    EXPECT_EQ(pak.FRead(buffer, 1, 1, h), 0u);
    EXPECT_EQ(pak.FGetC(h), EOF);
    // A zero element size reads nothing and returns 0.
    EXPECT_EQ(pak.FRead(buffer, 0, 5, h), 0u);

    // UnGetC returns its argument but steps the position back one. The next read therefore returns
    // the record's own byte at 19, 'J', not the pushed 'x'.
    EXPECT_EQ(pak.UnGetC('x', h), 'x');
    EXPECT_EQ(pak.FGetC(h), 'J');
    pak.FClose(h);

    PakFileHandle* empty = pak.FOpen("e", "rb");
    ASSERT_NE(empty, nullptr);
    // The empty record clamps any seek to 0 and is at its end at once; UnGetC at position 0 leaves
    // the position there.
    EXPECT_EQ(pak.FSeek(empty, 5, kPakSeekSet), 0);
    EXPECT_EQ(pak.FTell(empty), 0);
    EXPECT_TRUE(pak.FEof(empty));
    EXPECT_EQ(pak.UnGetC('x', empty), 'x');
    EXPECT_EQ(pak.FTell(empty), 0);
    pak.FClose(empty);
}

TEST(PakInterface, LineAndWideReadsSkipCarriageReturns)
{
    // UTF-16LE "h", CR, LF, "i", then a lone byte that is no whole unit.
    const std::string wide("h\0\r\0\n\0i\0Z", 9);
    PakInterface pak;
    ASSERT_TRUE(pak.AddPakBytes("t.pak", PackEntries({{"lines", BytesOf("ab\r\ncd"), 0}, {"wide", BytesOf(wide), 0}})));

    // In mode "rt" the CR before the LF is dropped, so the first line is "ab\n". The last line has
    // no newline, and a third call at the end returns null.
    PakFileHandle* h = pak.FOpen("lines", "rt");
    ASSERT_NE(h, nullptr);
    char line[16];
    ASSERT_NE(pak.FGetS(line, sizeof(line), h), nullptr);
    EXPECT_STREQ(line, "ab\n");
    ASSERT_NE(pak.FGetS(line, sizeof(line), h), nullptr);
    EXPECT_STREQ(line, "cd");
    EXPECT_EQ(pak.FGetS(line, sizeof(line), h), nullptr);
    pak.FSeek(h, 0, kPakSeekSet);
    ASSERT_NE(pak.FGetS(line, 2, h), nullptr); // room for one character and the terminator
    EXPECT_STREQ(line, "a");
    pak.FClose(h);

    h = pak.FOpen("wide", "rb");
    ASSERT_NE(h, nullptr);
    // FGetWC reads two-byte little-endian units and skips the CR unit. The lone last byte yields
    // 0xFFFF and marks the end.
    EXPECT_EQ(pak.FGetWC(h), u'h');
    EXPECT_EQ(pak.FGetWC(h), u'\n');
    EXPECT_EQ(pak.FGetWC(h), u'i');
    EXPECT_EQ(pak.FGetWC(h), 0xFFFF);
    EXPECT_TRUE(pak.FEof(h));
    pak.FSeek(h, 0, kPakSeekSet);
    wchar_t wline[8];
    // FGetWS skips the CR the same way and gives "h\n", then "i", then null, since only the
    // incomplete unit remains.
    ASSERT_NE(pak.FGetWS(wline, 8, h), nullptr);
    EXPECT_EQ(std::wstring(wline), L"h\n");
    ASSERT_NE(pak.FGetWS(wline, 8, h), nullptr);
    EXPECT_EQ(std::wstring(wline), L"i");
    EXPECT_EQ(pak.FGetWS(wline, 8, h), nullptr);
    pak.FClose(h);
}

TEST(PakInterface, LooseFilesAndWritingModesReachTheDisk)
{
    PakFolder folder;
    folder.Write("Loose/File.TXT", "on disk");
    folder.Write("packed.txt", "disk copy");
    PakInterface pak;
    ASSERT_TRUE(pak.AddPakBytes("t.pak", PackEntries({{"packed.txt", BytesOf("pack copy"), 0}})));

    // No record has this name, so FOpen opens the disk file "Loose/File.TXT" although the name
    // uses '\' and other case. The handle shows this with a null record and a set file.
    PakFileHandle* loose = pak.FOpen("loose\\file.txt", "rb");
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->record, nullptr);
    EXPECT_NE(loose->file, nullptr);
    EXPECT_EQ(ReadAll(pak, loose), "on disk");
    EXPECT_EQ(pak.FClose(loose), 0);

    EXPECT_EQ(pak.FOpen("missing.txt", "rb"), nullptr);

    // A writing mode never hands out the record, even for a name the pack holds.
    PakFileHandle* written = pak.FOpen("packed.txt", "r+b");
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->record, nullptr);
    // The handle reads the disk copy, not the packed "pack copy".
    EXPECT_EQ(ReadAll(pak, written), "disk copy");
    pak.FClose(written);
    PakFileHandle* created = pak.FOpen("new.txt", "wb");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->record, nullptr);
    pak.FClose(created);
    // The created file appears in the working folder, which is the scratch folder.
    EXPECT_TRUE(fs::exists(folder.Path() / "new.txt"));
}

TEST(PakInterface, FindListsRecordsThenDisk)
{
    PakFolder folder;
    folder.Write("data/disk.png", "d");
    folder.Write("data/sub/deeper.png", "d");
    PakInterface pak;
    ASSERT_TRUE(pak.AddPakBytes("t.pak", PackEntries({
                                             {"data\\b.png", BytesOf("bb"), 5},
                                             {"data\\A.png", BytesOf("a"), 6},
                                             {"data\\note.txt", BytesOf("n"), 0},
                                             {"other\\c.png", BytesOf("c"), 0},
                                         })));
    PakFindData data;
    // Matching records come first, sorted so that "A.png" precedes "b.png" though it was packed
    // after it, then matching disk files. "note.txt" fails the extension, and "sub/deeper.png"
    // lies a folder below.
    PakFindHandle find = pak.FindFirstFile("data\\*.png", &data);
    ASSERT_NE(find, nullptr);
    std::vector<std::string> names{data.fileName};
    // The first match reports the record's size 1 and time 6, with no attributes set.
    EXPECT_EQ(data.fileSizeLow, 1u);
    EXPECT_EQ(data.lastWriteTime, 6u);
    EXPECT_EQ(data.attributes, 0u);
    while (pak.FindNextFile(find, &data)) {
        names.push_back(data.fileName);
    }
    // FindClose returns 1 for a handle from FindFirstFile.
    EXPECT_EQ(pak.FindClose(find), 1);
    EXPECT_EQ(names, (std::vector<std::string>{"A.png", "b.png", "disk.png"}));

    // ".*" after the star takes everything below the prefix; a trailing '\' in the matched tail marks a folder.
    find = pak.FindFirstFile("DATA\\*.*", &data);
    ASSERT_NE(find, nullptr);
    std::set<std::string> all{data.fileName};
    while (pak.FindNextFile(find, &data)) {
        all.insert(data.fileName);
        if (data.fileName == "sub") {
            EXPECT_EQ(data.attributes, kPakAttributeDirectory);
        }
    }
    pak.FindClose(find);
    EXPECT_EQ(all, (std::set<std::string>{"A.png", "b.png", "note.txt", "disk.png", "sub"}));

    // Nothing in the pack or on disk lies under "nothing", so the handle is null.
    EXPECT_EQ(pak.FindFirstFile("nothing\\*.png", &data), nullptr);
    // Without a star no record matches; the disk still answers, with the file's times.
    // 2020-01-01 00:00:00 UTC, as a FILETIME: 100 ns units since 1601.
    fs::last_write_time(folder.Path() / "data/disk.png",
                        std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1577836800))));
    find = pak.FindFirstFile("data\\disk.png", &data);
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(data.fileName, "disk.png");
    // The disk file's last write time comes back as the FILETIME worked out in the builder test.
    EXPECT_EQ(data.lastWriteTime, 132223104000000000ull);
    EXPECT_NE(data.lastAccessTime, 0u);
    EXPECT_NE(data.creationTime, 0u);
    EXPECT_FALSE(pak.FindNextFile(find, &data));
    pak.FindClose(find);
}

TEST(PakInterface, OnlyTheFirstInterfaceIsRegisteredUntilItGoes)
{
    // No interface is registered while none exists, which relies on the earlier tests' interfaces
    // having been destroyed.
    ASSERT_EQ(GetPakInterface(), nullptr);
    {
        PakInterface first;
        EXPECT_EQ(GetPakInterface(), &first);
        {
            PakInterface second;
            // A second interface built while the first lives does not replace it, and its
            // destruction does not clear the first's registration.
            EXPECT_EQ(GetPakInterface(), &first);
        }
        EXPECT_EQ(GetPakInterface(), &first);
    }
    // Once the first goes nothing is registered, even though another was built meanwhile; the next
    // one constructed registers itself.
    EXPECT_EQ(GetPakInterface(), nullptr);
    PakInterface later;
    EXPECT_EQ(GetPakInterface(), &later);
}

TEST(PakInterface, ConcurrentReadersKeepTheirOwnPositions)
{
    PakInterface pak;
    ASSERT_TRUE(pak.AddPakBytes("t.pak", PackEntries({{"f", BytesOf("abcdef"), 0}})));
    PakFileHandle* a = pak.FOpen("f", "rb");
    // The name and mode differ in case from the first open yet reach the same record. Each handle
    // keeps its own position, so b starts at 'a' after a has read two bytes.
    PakFileHandle* b = pak.FOpen("F", "RB");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(pak.FGetC(a), 'a');
    EXPECT_EQ(pak.FGetC(a), 'b');
    EXPECT_EQ(pak.FGetC(b), 'a');
    pak.FClose(a);
    pak.FClose(b);
}

} // namespace
