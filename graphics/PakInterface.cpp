/*
 * Mounts XOR-encoded pack archives, either memory-mapped from disk or held in memory, and serves
 * stdio-style reads and file searches over their records, falling back to real files for
 * everything else. Mount reads an archive's directory into mRecords, keyed by the upper-cased
 * stored name, with each record pointing at its PakArchive, which mArchives owns. Lookups pass
 * callers' paths through NormalizeName so they match those keys. A PakFileHandle holds either a
 * record and an int position or a FILE*, and every F* method branches on which one it has.
 * Searches return matching records in key order first, then matches from Platform::FindFiles.
 */
#include "graphics/PakInterface.h"

#include "graphics/PakFile.h"
#include "platform/files/FileSystem.h"
#include "platform/files/MappedFile.h"
#include "platform/log/Log.h"
#include "shell/PathHelpers.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <span>

// One mounted archive. Records keep a raw pointer to it, and it is held by unique_ptr in
// mArchives, so its address stays fixed while the vector grows.
struct PakArchive {
    std::string name;
    std::vector<uint8_t> bytes;                   // an archive mounted from memory
    std::unique_ptr<Platform::MappedFile> mapped; // an archive mounted from disk
    const uint8_t* data = nullptr;                // the whole archive, still XOR-ed: one of the two above
    size_t size = 0;
};

// Carries a search across FindFirstFile and FindNextFile. The record phase resumes after lastKey;
// once onDisk is set, the search walks disk by diskIndex.
struct PakFindState {
    std::string pattern; // normalised
    std::string lastKey; // key of the record returned last
    bool searchedRecords = false;
    bool onDisk = false;
    std::vector<Platform::FoundFile> disk;
    size_t diskIndex = 0;
};

namespace {

// The key repeated in both bytes, so a single XOR decodes a little-endian 16-bit unit.
constexpr uint16_t kWideKey = uint16_t(kPakKey) << 8 | kPakKey;

// Only ASCII letters change, whatever the C locale, so keys built here and in NormalizeName agree.
char ToUpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// True when `name` begins with `prefix`, letters compared without case and both separators alike.
bool StartsWithPath(std::string_view name, std::string_view prefix)
{
    if (prefix.size() > name.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char a = name[i];
        const char b = prefix[i];
        // A '/' in one string matches a '\\' in the other.
        if (Pyxo::IsPathSeparator(a) && Pyxo::IsPathSeparator(b)) {
            continue;
        }
        if (ToUpperAscii(a) != ToUpperAscii(b)) {
            return false;
        }
    }
    return true;
}

// Reads the archive's little-endian fields, undoing the XOR; every read reports whether the bytes were there.
class ArchiveReader {
public:
    explicit ArchiveReader(std::span<const uint8_t> bytes) : mBytes(bytes) {}

    bool Byte(uint8_t& out)
    {
        if (mPos >= mBytes.size()) {
            return false;
        }
        // The position advances only when the byte exists, so a failed read leaves the reader
        // where it was.
        out = mBytes[mPos++] ^ kPakKey;
        return true;
    }
    bool U32(uint32_t& out)
    {
        uint64_t value = 0;
        if (!Little(4, value)) {
            return false;
        }
        out = uint32_t(value);
        return true;
    }
    bool U64(uint64_t& out) { return Little(8, out); }
    bool Text(size_t length, std::string& out)
    {
        // The subtraction cannot wrap, because mPos never passes the end of mBytes.
        if (mBytes.size() - mPos < length) {
            return false;
        }
        out.resize(length);
        for (size_t i = 0; i < length; ++i) {
            out[i] = char(mBytes[mPos++] ^ kPakKey);
        }
        return true;
    }
    size_t Position() const { return mPos; }

private:
    // Assembles count bytes, lowest first; decoded bytes 01 02 00 00 give 0x201.
    bool Little(int count, uint64_t& out)
    {
        if (mBytes.size() - mPos < size_t(count)) {
            return false;
        }
        out = 0;
        for (int i = 0; i < count; ++i) {
            out |= uint64_t(mBytes[mPos++] ^ kPakKey) << (8 * i);
        }
        return true;
    }

    std::span<const uint8_t> mBytes;
    size_t mPos = 0;
};

// After Mount, start is an offset from the archive's first byte, not from its data area.
const uint8_t* RecordData(const PakRecord& record)
{
    return record.archive->data + record.start;
}

// The handle's record, its position first brought inside the record (the handle is a plain struct that a caller
// could have changed), so that no read leaves the record's bytes.
const PakRecord& ClampedRecord(PakFileHandle& handle)
{
    const PakRecord& record = *handle.record;
    if (handle.position < 0) {
        handle.position = 0;
    } else if (uint32_t(handle.position) > record.size) {
        handle.position = int(record.size);
    }
    return record;
}

// Only "r", "rb" and "rt" in any case count as reads; "r+" or "w" goes to disk.
bool IsReadMode(const char* mode)
{
    if (mode == nullptr) {
        return false;
    }
    std::string lower(mode);
    for (char& c : lower) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower == "r" || lower == "rb" || lower == "rt";
}

// fileName is the stored name after its last backslash, in its stored case. The entry is marked a
// directory only when a backslash lies in the key's last charsAfterStar characters, the part the
// text after the star matched. The size fits in fileSizeLow because Mount rejects records over
// INT_MAX.
void FillFromRecord(const std::string& key, const PakRecord& record, size_t charsAfterStar, PakFindData* data)
{
    if (data == nullptr) {
        return;
    }
    *data = PakFindData{};
    const size_t tail = std::min(charsAfterStar, key.size());
    data->attributes = key.find('\\', key.size() - tail) != std::string::npos ? kPakAttributeDirectory : 0;
    const size_t slash = record.name.find_last_of('\\');
    data->fileName = slash == std::string::npos ? record.name : record.name.substr(slash + 1);
    data->fileSizeLow = record.size;
    data->creationTime = data->lastAccessTime = data->lastWriteTime = record.fileTime;
}

// Splits the 64-bit size across the low and high fields.
void FillFromDisk(const Platform::FoundFile& found, PakFindData* data)
{
    if (data == nullptr) {
        return;
    }
    *data = PakFindData{};
    data->attributes = found.isFolder ? kPakAttributeDirectory : 0;
    data->fileName = found.name;
    data->fileSizeLow = uint32_t(found.size);
    data->fileSizeHigh = uint32_t(found.size >> 32);
    data->creationTime = found.creationTime;
    data->lastAccessTime = found.lastAccessTime;
    data->lastWriteTime = found.lastWriteTime;
}

} // namespace

// Reads little-endian 16-bit units and drops unit 13, so CR LF reads as LF. It returns 0xFFFF at
// end of file, including when a lone final byte leaves no whole unit.
uint16_t PakStdioGetWC(FILE* file)
{
    for (;;) {
        const int low = std::fgetc(file);
        // After EOF on the low byte, no second read is made.
        const int high = low == EOF ? EOF : std::fgetc(file);
        if (high == EOF) {
            return 0xFFFF;
        }
        const uint16_t unit = uint16_t(low | high << 8);
        if (unit != 13) {
            return unit;
        }
    }
}

// Registration here and unregistration in the destructor are paired for the object's whole
// lifetime.
PakInterface::PakInterface()
{
    RegisterPakInterface(this);
}

PakInterface::~PakInterface()
{
    UnregisterPakInterface(this);
}

std::string PakInterface::NormalizeName(std::string_view name)
{
    // A full path inside the working directory becomes relative to it, as the records are.
    const bool absolute = (name.size() >= 2 && name[1] == ':') || (!name.empty() && Pyxo::IsPathSeparator(name[0]));
    // Counts as absolute when it has a drive letter ("C:...") or a leading separator.
    if (absolute) {
        std::error_code error;
        const std::string cwd = std::filesystem::current_path(error).string();
        if (!error && !cwd.empty()) {
            std::string prefix = cwd;
            // The trailing separator keeps a working directory such as "C:\\game" from matching
            // "C:\\gamedata\\x".
            if (!Pyxo::IsPathSeparator(prefix.back())) {
                prefix += '/';
            }
            // A path outside the working directory keeps its full form and will match no record.
            if (StartsWithPath(name, prefix)) {
                name.remove_prefix(prefix.size());
            }
        }
    }

    std::string out;
    out.reserve(name.size());
    size_t i = 0;
    while (i < name.size()) {
        const char c = name[i];
        // A run of separators of either kind becomes one backslash.
        if (Pyxo::IsPathSeparator(c)) {
            if (out.empty() || out.back() != '\\') {
                out += '\\';
            }
            ++i;
            continue;
        }
        // Only ".." as a whole component counts; "..x" and ".." at the very start are copied as
        // written.
        const bool dotDot = c == '.' && i + 1 < name.size() && name[i + 1] == '.' &&
                            (i + 2 == name.size() || Pyxo::IsPathSeparator(name[i + 2]));
        // Drops the component before the "..": "data/../gfx/a.png" becomes "DATA\\", then "", then
        // "GFX\\A.PNG".
        if (dotDot && !out.empty() && out.back() == '\\') {
            std::string_view before(out.data(), out.size() - 1);
            const size_t slash = before.find_last_of('\\');
            const std::string_view component = slash == std::string_view::npos ? before : before.substr(slash + 1);
            // A preceding ".." is kept, so "..\\..\\x" does not collapse.
            if (component != "..") {
                out.resize(slash == std::string_view::npos ? 0 : slash + 1);
                i += 2;
                while (i < name.size() && Pyxo::IsPathSeparator(name[i])) {
                    ++i;
                }
                continue;
            }
        }
        out += ToUpperAscii(c);
        ++i;
    }
    // Too long a name gives an empty string, which FindRecord treats as not found and
    // FindFirstFile as no disk search.
    if (out.size() >= kPakMaxPath) {
        return {};
    }
    return out;
}

bool PakInterface::AddPakFile(const std::string& name)
{
    // Mapped, not read: a large archive costs address space, and only the pages read are brought in.
    auto archive = std::make_unique<PakArchive>();
    archive->mapped = Platform::MappedFile::Open(name);
    // The archive cannot be mapped, so nothing is mounted.
    if (!archive->mapped) {
        return false;
    }
    archive->data = archive->mapped->Data();
    archive->size = archive->mapped->Size();
    archive->name = name;
    return Mount(std::move(archive));
}

bool PakInterface::AddPakBytes(const std::string& name, std::vector<uint8_t> bytes)
{
    auto archive = std::make_unique<PakArchive>();
    archive->bytes = std::move(bytes);
    // data points into the vector the archive now owns, and the vector is never resized
    // afterwards.
    archive->data = archive->bytes.data();
    archive->size = archive->bytes.size();
    archive->name = name;
    return Mount(std::move(archive));
}

bool PakInterface::Mount(std::unique_ptr<PakArchive> archive)
{
    const std::string& name = archive->name;
    const std::span<const uint8_t> bytes(archive->data, archive->size);
    // Archives over 4 GiB are refused because record.start is a uint32_t.
    if (bytes.size() > std::numeric_limits<uint32_t>::max()) {
        Platform::Log(Platform::LogLevel::Warning, "pak", "%s: archive too large", name.c_str());
        return false;
    }
    ArchiveReader reader(bytes);
    uint32_t magic = 0;
    uint32_t version = 0;
    // A wrong header refuses the archive before any directory entry is read.
    if (!reader.U32(magic) || !reader.U32(version) || magic != kPakMagic || version != kPakVersion) {
        Platform::Log(Platform::LogLevel::Warning, "pak", "%s: not a pack archive", name.c_str());
        return false;
    }

    std::vector<PakRecord> entries;
    uint64_t dataSize = 0;
    // Each directory entry is a flags byte, a name-length byte, that many name bytes, a u32 size
    // and a u64 file time. An entry whose flags hold the end bit ends the directory.
    for (;;) {
        uint8_t flags = 0;
        uint8_t length = 0;
        PakRecord record;
        if (!reader.Byte(flags)) {
            Platform::Log(Platform::LogLevel::Warning, "pak", "%s: directory is truncated", name.c_str());
            return false;
        }
        if (flags & kPakEndOfDirectory) {
            break;
        }
        if (entries.size() == kPakMostRecords) {
            Platform::Log(Platform::LogLevel::Warning, "pak", "%s: more than %zu records, more than any archive holds",
                          name.c_str(), kPakMostRecords);
            return false;
        }
        if (!reader.Byte(length) || !reader.Text(length, record.name) || !reader.U32(record.size) ||
            !reader.U64(record.fileTime)) {
            Platform::Log(Platform::LogLevel::Warning, "pak", "%s: directory is truncated", name.c_str());
            return false;
        }
        if (record.size > uint32_t(std::numeric_limits<int>::max())) {
            // Handles count positions in an int.
            Platform::Log(Platform::LogLevel::Warning, "pak", "%s: record too large", name.c_str());
            return false;
        }
        record.archive = archive.get();
        record.start = uint32_t(dataSize); // relative to the data start until the directory is read
        dataSize += record.size;
        entries.push_back(std::move(record));
        // With each size at most INT_MAX and the loop stopping once the total passes the file
        // size, dataSize stays far below 2^64.
        if (dataSize > bytes.size()) {
            break; // already more than the file holds; reported below
        }
    }

    // A directory that claims more data than the file holds would make reads leave the archive.
    const uint64_t dataStart = reader.Position();
    // Example: a 1000-byte file whose directory ends at 200 and lists 500 and 400 bytes of records
    // needs 1100 bytes and is refused.
    if (dataStart + dataSize > bytes.size()) {
        Platform::Log(Platform::LogLevel::Warning, "pak",
                      "%s: truncated or damaged (%llu bytes of data listed, %llu present)", name.c_str(),
                      static_cast<unsigned long long>(dataSize),
                      static_cast<unsigned long long>(bytes.size() - std::min<uint64_t>(dataStart, bytes.size())));
        return false;
    }

    // Records are inserted only once every check has passed, so a refused archive adds none. Keys
    // are only upper-cased, so a record is found only if its stored name already uses single
    // backslashes and no "..".
    for (PakRecord& record : entries) {
        record.start += uint32_t(dataStart);
        std::string key = record.name;
        for (char& c : key) {
            c = ToUpperAscii(c);
        }
        // A later archive replaces an earlier archive's record of the same name.
        mRecords.insert_or_assign(std::move(key), std::move(record));
    }
    mArchives.push_back(std::move(archive));
    return true;
}

// An exact match on the normalised name; patterns are not expanded here.
const PakRecord* PakInterface::FindRecord(std::string_view name) const
{
    const std::string key = NormalizeName(name);
    if (key.empty()) {
        return nullptr;
    }
    const auto it = mRecords.find(key);
    return it == mRecords.end() ? nullptr : &it->second;
}

PakFileHandle* PakInterface::FOpen2(const char*, const char*)
{
    return nullptr;
}

PakFileHandle* PakInterface::FOpen(const char* name, const char* mode)
{
    if (name == nullptr || mode == nullptr) {
        return nullptr;
    }
    // Writing modes always reach the disk, so that a pack never shadows a file being written.
    if (IsReadMode(mode)) {
        if (const PakRecord* record = FindRecord(name)) {
            // Reads of an archive file cut short since it was mounted would fault; such a file fails its opens.
            const PakArchive& archive = *record->archive;
            if (archive.mapped && !archive.mapped->StillWhole()) {
                Platform::Log(Platform::LogLevel::Error, "pak", "%s: changed on disk since it was mounted",
                              archive.name.c_str());
                return nullptr;
            }
            // A pack handle with position 0 and no FILE.
            return new PakFileHandle{record, 0, nullptr};
        }
    }
    // Reached for write modes and for names no mounted archive holds.
    FILE* file = Platform::OpenFile(name, mode);
    if (file == nullptr) {
        return nullptr;
    }
    return new PakFileHandle{nullptr, 0, file};
}

// The handle must come from FOpen, since it is freed with delete.
int PakInterface::FClose(PakFileHandle* handle)
{
    if (handle == nullptr) {
        return EOF;
    }
    if (handle->file != nullptr) {
        std::fclose(handle->file);
    }
    delete handle;
    return 0;
}

// For pack records, a position out of range is clamped rather than refused, and the call then
// returns 0.
int PakInterface::FSeek(PakFileHandle* handle, long offset, int origin)
{
    if (handle == nullptr) {
        return -1;
    }
    if (handle->record == nullptr) {
        return handle->file != nullptr ? std::fseek(handle->file, offset, origin) : -1;
    }
    const int64_t size = handle->record->size;
    int64_t position = 0;
    switch (origin) {
    case kPakSeekSet:
        position = offset;
        break;
    case kPakSeekCur:
        position = int64_t(handle->position) + offset;
        break;
    case kPakSeekEnd:
        position = size + offset;
        break;
    // An unknown origin leaves the position unchanged.
    default:
        return -1;
    }
    // Example for a 100-byte record: SEEK_END with -10 gives 90, SEEK_CUR with +500 from 50 gives
    // 100, and SEEK_SET with -3 gives 0.
    if (position < 1 || size < 1) {
        position = 0;
    } else if (position >= size) {
        position = size;
    }
    handle->position = int(position);
    return 0;
}

long PakInterface::FTell(PakFileHandle* handle)
{
    if (handle == nullptr) {
        return -1;
    }
    if (handle->record == nullptr) {
        return handle->file != nullptr ? std::ftell(handle->file) : -1;
    }
    return handle->position;
}

size_t PakInterface::FRead(void* buffer, size_t elementSize, size_t count, PakFileHandle* handle)
{
    if (handle == nullptr) {
        return 0;
    }
    if (handle->record == nullptr) {
        return handle->file != nullptr ? std::fread(buffer, elementSize, count, handle->file) : 0;
    }
    // Returning here also keeps the division below from dividing by zero.
    if (elementSize == 0 || count == 0) {
        return 0;
    }
    const PakRecord& record = ClampedRecord(*handle);
    // A product that would overflow saturates instead; the min with left then bounds it.
    const size_t wanted = count > std::numeric_limits<size_t>::max() / elementSize ? std::numeric_limits<size_t>::max()
                                                                                   : elementSize * count;
    // ClampedRecord has put the position within 0..size, so this cannot wrap.
    const size_t left = record.size - size_t(handle->position);
    const size_t n = std::min(wanted, left);
    const uint8_t* source = RecordData(record) + handle->position;
    auto* target = static_cast<uint8_t*>(buffer);
    for (size_t i = 0; i < n; ++i) {
        target[i] = source[i] ^ kPakKey;
    }
    // Example: elementSize 4, count 3 and 10 bytes left copy 10 bytes and return 2.
    handle->position += int(n);
    // Like fread: a trailing part-element is copied but not counted.
    return n / elementSize;
}

int PakInterface::FGetC(PakFileHandle* handle)
{
    if (handle == nullptr) {
        return EOF;
    }
    if (handle->record == nullptr) {
        return handle->file != nullptr ? std::fgetc(handle->file) : EOF;
    }
    const PakRecord& record = ClampedRecord(*handle);
    // Byte 13 is skipped, though the position still moves past it. A decoded byte is 0..255, so it
    // never equals EOF.
    while (uint32_t(handle->position) < record.size) {
        const uint8_t c = RecordData(record)[handle->position++] ^ kPakKey;
        if (c != 13) {
            return c;
        }
    }
    return EOF;
}

uint16_t PakInterface::FGetWC(PakFileHandle* handle)
{
    if (handle == nullptr) {
        return 0xFFFF;
    }
    if (handle->record == nullptr) {
        return handle->file != nullptr ? PakStdioGetWC(handle->file) : 0xFFFF;
    }
    const PakRecord& record = ClampedRecord(*handle);
    // Example: for a 5-byte record at position 4, 4 + 2 > 5, so the loop stops and the call
    // returns 0xFFFF.
    while (uint32_t(handle->position) + 2 <= record.size) {
        const uint8_t* p = RecordData(record) + handle->position;
        handle->position += 2;
        const uint16_t unit = uint16_t(p[0] | p[1] << 8) ^ kWideKey;
        if (unit != 13) {
            return unit;
        }
    }
    // A lone last byte is no whole unit: it ends the file.
    handle->position = int(record.size);
    return 0xFFFF;
}

int PakInterface::UnGetC(int character, PakFileHandle* handle)
{
    if (handle == nullptr) {
        return EOF;
    }
    if (handle->record == nullptr) {
        return handle->file != nullptr ? std::ungetc(character, handle->file) : EOF;
    }
    // Steps back one byte of the record instead of storing character, so the next read returns the
    // archive's byte. The return is character even at position 0.
    if (handle->position > 0) {
        --handle->position;
    }
    return character;
}

// Serves both handle kinds through FGetWC. It stores at most count - 1 units, keeps a final LF
// (10), and returns nullptr only when the end comes before any unit.
wchar_t* PakInterface::FGetWS(wchar_t* buffer, int count, PakFileHandle* handle)
{
    if (handle == nullptr || buffer == nullptr || count < 1) {
        return nullptr;
    }
    int stored = 0;
    bool ended = false;
    while (stored < count - 1) {
        const uint16_t unit = FGetWC(handle); // skips carriage returns
        if (unit == 0xFFFF) {
            ended = true;
            break;
        }
        buffer[stored++] = wchar_t(unit);
        if (unit == 10) {
            break;
        }
    }
    buffer[stored] = 0;
    return ended && stored == 0 ? nullptr : buffer;
}

char* PakInterface::FGetS(char* buffer, int count, PakFileHandle* handle)
{
    if (handle == nullptr || buffer == nullptr || count < 1) {
        return nullptr;
    }
    // Disk files use plain fgets; only the record path below drops carriage returns, through
    // FGetC.
    if (handle->record == nullptr) {
        return handle->file != nullptr ? std::fgets(buffer, count, handle->file) : nullptr;
    }
    int stored = 0;
    bool ended = false;
    while (stored < count - 1) {
        const int c = FGetC(handle); // skips carriage returns
        if (c == EOF) {
            ended = true;
            break;
        }
        buffer[stored++] = char(c);
        if (c == 10) {
            break;
        }
    }
    buffer[stored] = 0;
    return ended && stored == 0 ? nullptr : buffer;
}

int PakInterface::FEof(PakFileHandle* handle)
{
    if (handle == nullptr) {
        return 1;
    }
    if (handle->record == nullptr) {
        return handle->file != nullptr ? std::feof(handle->file) : 1;
    }
    // Reports the end as soon as the position reaches the size, before any read has failed.
    return uint32_t(handle->position) >= handle->record->size ? 1 : 0;
}

bool PakInterface::FindNextRecord(PakFindState& find, PakFindData* data) const
{
    // Only a pattern with '*' searches records. "GFX\\*.PNG" splits into prefix "GFX\\" and rest
    // ".PNG"; the star may span backslashes, so "GFX\\UI\\A.PNG" also matches.
    const size_t star = find.pattern.find('*');
    if (star == std::string::npos) {
        return false;
    }
    const std::string prefix = find.pattern.substr(0, star);
    const std::string rest = find.pattern.substr(star + 1);
    // The first call starts at the first key not below the prefix; later calls resume after the
    // key returned last.
    auto it = find.searchedRecords ? mRecords.upper_bound(find.lastKey) : mRecords.lower_bound(prefix);
    find.searchedRecords = true;
    for (; it != mRecords.end(); ++it) {
        const std::string& key = it->first;
        if (key.compare(0, prefix.size(), prefix) != 0) {
            if (key > prefix) {
                break; // keys are ordered: nothing further starts with the prefix
            }
            continue;
        }
        // A rest of ".*" matches any key, as in "*.*".
        const bool tailMatches =
            rest.empty() || rest == ".*" ||
            (key.size() >= rest.size() && key.compare(key.size() - rest.size(), rest.size(), rest) == 0);
        if (!tailMatches) {
            continue;
        }
        find.lastKey = key;
        FillFromRecord(key, it->second, rest.size(), data);
        return true;
    }
    return false;
}

PakFindHandle PakInterface::FindFirstFile(const char* pattern, PakFindData* data)
{
    auto find = std::make_unique<PakFindState>();
    find->pattern = NormalizeName(pattern != nullptr ? pattern : "");
    if (FindNextRecord(*find, data)) {
        return find.release();
    }
    find->onDisk = true;
    // An empty pattern, from a null or too long name, skips the disk search.
    if (!find->pattern.empty()) {
        find->disk = Platform::FindFiles(find->pattern);
    }
    if (find->disk.empty()) {
        // Nothing matched: the state is freed and no handle is returned.
        return nullptr;
    }
    FillFromDisk(find->disk[0], data);
    // Entry 0 has just been returned, so FindNextFile resumes at 1.
    find->diskIndex = 1;
    return find.release();
}

bool PakInterface::FindNextFile(PakFindHandle find, PakFindData* data)
{
    if (find == nullptr) {
        return false;
    }
    if (!find->onDisk) {
        if (FindNextRecord(*find, data)) {
            return true;
        }
        // Once the records run out, the disk matches follow from index 0, so a name found in both
        // may be listed twice.
        find->onDisk = true;
        find->disk = Platform::FindFiles(find->pattern);
        find->diskIndex = 0;
    }
    if (find->diskIndex >= find->disk.size()) {
        return false;
    }
    FillFromDisk(find->disk[find->diskIndex++], data);
    return true;
}

// Frees the search state and returns 1, for any handle including nullptr.
int PakInterface::FindClose(PakFindHandle find)
{
    delete find;
    return 1;
}
