#include "game/TMPref.h"

#include "engine/EngineLog.h"
#include "engine/TMEngine.h"
#include "engine/TMLocTable.h"
#include "engine/TMMusicPlayer.h"
#include "engine/TMSoundManager.h"
#include "engine/XmlConfig.h"
#include "platform/files/FileSystem.h"
#include "platform/log/Log.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Utf16Conversion.h"
#include "shell/ContentNumber.h"
#include "shell/PyxoAppBase.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace {

constexpr const char* kLogArea = "pref";
constexpr size_t kTablesOffset = PrefHeader::kFileSize;
constexpr size_t kTableBytes = TMPref::kTableSize * HiScoreRecord::kFileSize;
static_assert(kTablesOffset + 2 * kTableBytes == TMPref::kProfilesOffset);

// ---- Little-endian fields ----------------------------------------------------------------------------------------

void PutInt32(uint8_t* at, int32_t value)
{
    const auto bits = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(bits >> (8 * i));
}

int32_t GetInt32(const uint8_t* at)
{
    return int32_t(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

// Names are UTF-16LE, two bytes per unit, whatever the size of wchar_t.
void PutName(uint8_t* at, const std::array<wchar_t, ProfileRecord::kNameUnits>& name)
{
    for (size_t i = 0; i < name.size(); ++i) {
        const auto unit = uint16_t(name[i]);
        at[2 * i] = uint8_t(unit);
        at[2 * i + 1] = uint8_t(unit >> 8);
    }
}

void GetName(const uint8_t* at, std::array<wchar_t, ProfileRecord::kNameUnits>& name)
{
    for (size_t i = 0; i < name.size(); ++i)
        name[i] = wchar_t(uint16_t(at[2 * i] | at[2 * i + 1] << 8));
    name.back() = 0; // a stored name without its terminator ends here
}

std::wstring NameText(const std::array<wchar_t, ProfileRecord::kNameUnits>& name)
{
    const auto end = std::find(name.begin(), name.end(), wchar_t(0));
    return std::wstring(name.begin(), end);
}

void SetNameText(std::array<wchar_t, ProfileRecord::kNameUnits>& name, const std::wstring& text)
{
    name.fill(0);
    const size_t units = std::min(text.size(), name.size() - 1);
    for (size_t i = 0; i < units; ++i)
        name[i] = wchar_t(uint16_t(text[i])); // one UTF-16 unit per wchar_t
}

template <size_t N>
void PutBytes(uint8_t* at, const std::array<uint8_t, N>& bytes)
{
    std::memcpy(at, bytes.data(), N);
}

template <size_t N>
void GetBytes(const uint8_t* at, std::array<uint8_t, N>& bytes)
{
    std::memcpy(bytes.data(), at, N);
}

template <size_t N>
void PutInts(uint8_t* at, const std::array<int32_t, N>& values)
{
    for (size_t i = 0; i < N; ++i)
        PutInt32(at + 4 * i, values[i]);
}

template <size_t N>
void GetInts(const uint8_t* at, std::array<int32_t, N>& values)
{
    for (size_t i = 0; i < N; ++i)
        values[i] = GetInt32(at + 4 * i);
}

// ---- Records -----------------------------------------------------------------------------------------------------

void EncodeHeader(uint8_t* at, const PrefHeader& header)
{
    PutBytes(at, header.signature);
    PutInt32(at + 16, header.version);
    PutInt32(at + 20, header.musicVolume);
    PutInt32(at + 24, header.effectsVolume);
    at[28] = header.windowed;
    at[29] = header.muted;
    at[30] = 0;
    at[31] = 0;
    PutInt32(at + 32, header.currentProfile);
    PutInt32(at + 36, 0);
}

void DecodeHeader(const uint8_t* at, PrefHeader& header)
{
    GetBytes(at, header.signature);
    header.version = GetInt32(at + 16);
    // Volumes outside their range would reach the sound registry as they stand.
    header.musicVolume = std::clamp(GetInt32(at + 20), 0, 100);
    header.effectsVolume = std::clamp(GetInt32(at + 24), 0, 100);
    header.windowed = at[28];
    header.muted = at[29];
    header.currentProfile = GetInt32(at + 32);
    header.reserved = GetInt32(at + 36);
}

void PutTable(uint8_t* at, const TMPref::HiScoreTable& table)
{
    for (const HiScoreRecord& record : table) {
        PutName(at, record.name);
        PutInt32(at + 256, record.score);
        at += HiScoreRecord::kFileSize;
    }
}

void GetTable(const uint8_t* at, TMPref::HiScoreTable& table)
{
    for (HiScoreRecord& record : table) {
        GetName(at, record.name);
        record.score = GetInt32(at + 256);
        at += HiScoreRecord::kFileSize;
    }
}

void EncodeProfile(uint8_t* at, const ProfileRecord& profile)
{
    PutName(at, profile.name);
    PutInt32(at + 256, profile.reserved);
    PutBytes(at + 260, profile.upgrades);
    PutBytes(at + 289, profile.upgradePadding);
    PutInt32(at + 292, profile.furthestLevel);
    PutInts(at + 296, profile.bestMoney);
    PutInts(at + 536, profile.levelCounters);
    PutBytes(at + 552, profile.expert);
    PutBytes(at + 612, profile.achievements);
}

void DecodeProfile(const uint8_t* at, ProfileRecord& profile)
{
    GetName(at, profile.name);
    profile.reserved = GetInt32(at + 256);
    GetBytes(at + 260, profile.upgrades);
    GetBytes(at + 289, profile.upgradePadding);
    profile.furthestLevel = GetInt32(at + 292);
    GetInts(at + 296, profile.bestMoney);
    GetInts(at + 536, profile.levelCounters);
    GetBytes(at + 552, profile.expert);
    GetBytes(at + 612, profile.achievements);
}

size_t ProfileCount(const std::vector<uint8_t>& file)
{
    return file.size() > TMPref::kProfilesOffset ? (file.size() - TMPref::kProfilesOffset) / ProfileRecord::kFileSize
                                                 : 0;
}

} // namespace

std::wstring ProfileRecord::Name() const
{
    return NameText(name);
}

void ProfileRecord::SetName(const std::wstring& text)
{
    SetNameText(name, text);
}

std::wstring HiScoreRecord::Name() const
{
    return NameText(name);
}

void HiScoreRecord::SetName(const std::wstring& text)
{
    SetNameText(name, text);
}

TMPref::TMPref(Pyxo::PyxoAppBase* app) : mApp(app)
{
    const std::filesystem::path folder = Platform::AppDataFolder() / "Ostrel Games" / "Ilvane";
    mPath = folder / "pref.dat";
    if (!Platform::CreateFolders(folder.string()))
        PLATFORM_LOG_WARNING(kLogArea, "cannot create %s; the player file will not be saved", folder.c_str());
}

TMPref::~TMPref() = default;

std::optional<std::vector<uint8_t>> TMPref::ReadFileBytes() const
{
    // The size first: a file larger than any real one is never read whole (Load sets it aside).
    if (const std::optional<uint64_t> size = Platform::FileSize(mPath.string()); size && *size > kMaxFileSize) {
        PLATFORM_LOG_WARNING(kLogArea, "%s is larger than any player file (%llu bytes); it is not read", mPath.c_str(),
                             static_cast<unsigned long long>(*size));
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    switch (Platform::ReadFileIfPresent(mPath.string(), bytes)) {
    case Platform::ReadOutcome::Read:
        return bytes;
    case Platform::ReadOutcome::Missing:
        return std::vector<uint8_t>();
    case Platform::ReadOutcome::Failed:
        break;
    }
    PLATFORM_LOG_WARNING(kLogArea, "cannot read %s: %s; it is left as it is and not saved", mPath.c_str(),
                         std::strerror(errno));
    return std::nullopt;
}

bool TMPref::ReadProfileAt(const std::vector<uint8_t>& file, int index, ProfileRecord& out)
{
    if (index < 0 || size_t(index) >= ProfileCount(file))
        return false;
    DecodeProfile(file.data() + kProfilesOffset + size_t(index) * ProfileRecord::kFileSize, out);
    return true;
}

std::filesystem::path TMPref::AsidePath(int n) const
{
    std::filesystem::path aside = mPath;
    aside += n == 1 ? std::string(".bad") : ".bad." + std::to_string(n);
    return aside;
}

bool TMPref::KeepDamagedFile(const char* damage) const
{
    // A copy, not a move: the file stays in place should the save that replaces it fail. The copy of an earlier
    // damage is kept; this one takes the first free number.
    for (int n = 1; n <= kMaxAsideCopies; ++n) {
        const std::filesystem::path bad = AsidePath(n);
        std::error_code error;
        if (std::filesystem::copy_file(mPath, bad, std::filesystem::copy_options::none, error)) {
            PLATFORM_LOG_WARNING(kLogArea, "%s %s; kept as %s", mPath.c_str(), damage, bad.c_str());
            return true;
        }
        if (error != std::errc::file_exists) {
            // A copy that failed part way (a full disk) has made the file: it is no copy, and would take the name
            // of the next good one.
            std::error_code ignored;
            std::filesystem::remove(bad, ignored);
            PLATFORM_LOG_WARNING(kLogArea, "%s %s; cannot keep a copy (%s), so it is left as it is", mPath.c_str(),
                                 damage, error.message().c_str());
            return false;
        }
    }
    PLATFORM_LOG_WARNING(kLogArea,
                         "%s %s; cannot keep a copy (%d copies of earlier damage are there), so it is left "
                         "as it is",
                         mPath.c_str(), damage, kMaxAsideCopies);
    return false;
}

bool TMPref::SetOversizedFileAside(uint64_t size) const
{
    // Renamed, not copied: a copy would cost as much disk again, and nothing of the file is read.
    for (int n = 1; n <= kMaxAsideCopies; ++n) {
        const std::filesystem::path bad = AsidePath(n);
        std::error_code error;
        if (std::filesystem::exists(bad, error) || error)
            continue;
        std::filesystem::rename(mPath, bad, error);
        if (!error) {
            PLATFORM_LOG_WARNING(kLogArea,
                                 "%s is larger than any player file (%llu bytes); set aside as %s, defaults used",
                                 mPath.c_str(), static_cast<unsigned long long>(size), bad.c_str());
            return true;
        }
        PLATFORM_LOG_WARNING(kLogArea,
                             "%s is larger than any player file (%llu bytes) and cannot be set aside (%s); it is "
                             "left as it is and not saved",
                             mPath.c_str(), static_cast<unsigned long long>(size), error.message().c_str());
        return false;
    }
    PLATFORM_LOG_WARNING(kLogArea,
                         "%s is larger than any player file (%llu bytes) and cannot be set aside (%d copies of "
                         "earlier damage are there); it is left as it is and not saved",
                         mPath.c_str(), static_cast<unsigned long long>(size), kMaxAsideCopies);
    return false;
}

void TMPref::TellSaveFailure(SaveFailure cause)
{
    if (mSaveFailureTold || !mApp)
        return;
    mSaveFailureTold = true;
    struct Words {
        const char* id;
        const wchar_t* fallback;
    };
    // The fallbacks stand in for a localisation table that lacks the text.
    static constexpr Words kWords[] = {
        {"pref_save_failed_text",
         L"Your progress cannot be saved: the game folder %folder% cannot be written (is the disk full or "
         L"read-only?). You can go on playing, but what you play now is lost when the game ends."},
        {"pref_save_failed_unreadable_text",
         L"Your progress cannot be saved: the player file in %folder% cannot be read, so it is left as it is. You "
         L"can go on playing, but what you play now is lost when the game ends."},
        {"pref_save_failed_full_text",
         L"The new player cannot be saved: the player file in %folder% already holds %count% players, the most it "
         L"can keep. Delete a player you no longer play, then add the new one. You can go on playing, but what you "
         L"play now is lost when the game ends."},
        {"pref_save_failed_damaged_text",
         L"Your progress cannot be saved: the player file in %folder% is damaged and no copy of it could be kept, "
         L"so it is left as it is (is the disk full?). You can go on playing, but what you play now is lost when "
         L"the game ends."},
        {"pref_in_use_text",
         L"Another copy of the game is using the player file in %folder%, so this copy does not save for now. When "
         L"the other copy ends, this one saves again; what you play here before then is lost if this copy ends "
         L"first."},
        {"pref_lock_failed_text",
         L"Your progress cannot be saved: the lock file %lock% beside the player file in %folder% cannot be used "
         L"(%reason%), so this copy does not save, lest another copy save over it. Remove or repair the lock file; "
         L"until then what you play is lost when the game ends."},
    };
    static_assert(std::size(kWords) == size_t(SaveFailure::LockUnavailable) + 1);
    const Words& words = kWords[size_t(cause)];
    const TMEngine* engine = TMEngine::GetEngine();
    const TMLocTable* texts = engine ? engine->GetLocTable() : nullptr;
    std::wstring text = texts ? texts->GetText(words.id) : std::wstring();
    std::wstring caption = texts ? texts->GetText("pref_save_failed_caption") : std::wstring();
    if (text.empty())
        text = words.fallback;
    if (caption.empty())
        caption = L"Progress not saved";
    const auto replace = [&text](std::wstring_view name, const std::wstring& value) {
        for (size_t at = text.find(name); at != std::wstring::npos; at = text.find(name, at + value.size()))
            text.replace(at, name.size(), value);
    };
    replace(L"%folder%", Platform::Utf8ToUtf16(mPath.parent_path().string()));
    replace(L"%count%", std::to_wstring(kMaxProfiles));
    replace(L"%lock%", Platform::Utf8ToUtf16(Platform::FileLock::LockPathFor(mPath).filename().string()));
    replace(L"%reason%", Platform::Utf8ToUtf16(std::strerror(mLock.GetError())));
    mApp->MsgBoxW(text, caption, Platform::MB_OK | Platform::MB_ICONWARNING);
}

TMPref::SaveFailure TMPref::LockFailure() const
{
    if (mLock.GetState() == Platform::FileLock::State::HeldByOther)
        return SaveFailure::InUse;
    // A folder that cannot be written fails the lock as it would fail the save: told as what it is.
    const std::string folder = mPath.parent_path().string();
    if (::access(folder.c_str(), W_OK) != 0)
        return SaveFailure::FolderNotWritable;
    return SaveFailure::LockUnavailable;
}

bool TMPref::TakeLockIfFree()
{
    if (!mLockNotOurs)
        return true;
    if (mLock.Acquire(mPath) != Platform::FileLock::State::Held)
        return false;
    mLockNotOurs = false;
    TakeOver();
    PLATFORM_LOG_WARNING(kLogArea, "%s is free again (%s taken); this copy saves it from now on", mPath.c_str(),
                         Platform::FileLock::LockPathFor(mPath).c_str());
    if (mInUseTold && mApp) {
        const TMEngine* engine = TMEngine::GetEngine();
        const TMLocTable* texts = engine ? engine->GetLocTable() : nullptr;
        std::wstring text = texts ? texts->GetText("pref_saving_again_text") : std::wstring();
        std::wstring caption = texts ? texts->GetText("pref_saving_again_caption") : std::wstring();
        if (text.empty())
            text = L"The player file in %folder% is free again: from now on this copy saves your progress.";
        if (caption.empty())
            caption = L"Progress saved again";
        const std::wstring folder = Platform::Utf8ToUtf16(mPath.parent_path().string());
        for (size_t at = text.find(L"%folder%"); at != std::wstring::npos;
             at = text.find(L"%folder%", at + folder.size()))
            text.replace(at, 8, folder);
        mApp->MsgBoxW(text, caption, Platform::MB_OK | Platform::MB_ICONINFORMATION);
    }
    // A failure from now on is a new one, told again.
    mSaveFailureTold = false;
    mInUseTold = false;
    return true;
}

void TMPref::TakeOver()
{
    mWriteBlocked = false;
    Platform::RemoveAbandonedWrites(mPath.string());
    if (const std::optional<uint64_t> size = Platform::FileSize(mPath.string()); size && *size > kMaxFileSize) {
        if (!SetOversizedFileAside(*size))
            mWriteBlocked = true;
        return;
    }
    const std::optional<std::vector<uint8_t>> read = ReadFileBytes();
    if (!read)
        return; // the save that follows reports it
    const std::vector<uint8_t>& file = *read;
    if (file.empty())
        return;
    PrefHeader header;
    if (file.size() >= kProfilesOffset)
        DecodeHeader(file.data(), header);
    if (file.size() < kProfilesOffset || header.signature != PrefHeader::kSignature ||
        header.version != PrefHeader::kVersion) {
        if (!KeepDamagedFile("is damaged (its header or tables); this copy's settings and tables are written"))
            mWriteBlocked = true;
        return;
    }
    // The stored tables hold the holder's records; the ones placed here go in again.
    GetTable(file.data() + kTablesOffset, mSurvival);
    GetTable(file.data() + kTablesOffset + kTableBytes, mCareer);
    for (const PlacedRecord& record : mUnsavedRecords)
        InsertHiScore(record.survival, record.name, record.score);
    mUnsavedRecords.clear();
    if (!mProfileLoaded)
        return;
    // The player's record: where it was, else the first stored one of its name (the holder may have deleted one
    // before it), else it is new.
    const auto sameName = [&](int index, ProfileRecord& stored) {
        return ReadProfileAt(file, index, stored) && stored.Name() == mProfile.Name();
    };
    ProfileRecord stored;
    int index = mHeader.currentProfile;
    if (index >= 0 && !sameName(index, stored)) {
        index = -1;
        for (int i = 0; size_t(i) < ProfileCount(file); ++i) {
            if (sameName(i, stored)) {
                index = i;
                break;
            }
        }
    }
    mHeader.currentProfile = index;
    if (index < 0)
        return;
    // Progress only grows: the better of each, so that neither copy's days are lost.
    mProfile.furthestLevel = std::max(mProfile.furthestLevel, stored.furthestLevel);
    for (size_t i = 0; i < mProfile.bestMoney.size(); ++i)
        mProfile.bestMoney[i] = std::max(mProfile.bestMoney[i], stored.bestMoney[i]);
    for (size_t i = 0; i < mProfile.expert.size(); ++i)
        mProfile.expert[i] |= stored.expert[i];
    for (size_t i = 0; i < mProfile.achievements.size(); ++i)
        mProfile.achievements[i] |= stored.achievements[i];
    for (size_t i = 0; i < mProfile.upgrades.size(); ++i)
        mProfile.upgrades[i] |= stored.upgrades[i];
}

bool TMPref::Load()
{
    // Two copies of the game whose single-instance locks differ (a home shared by two machines, a second login)
    // would each write their own tables and profiles over the other's: the first keeps the file.
    // A lock that cannot be taken for another reason (the lock file is a folder, a dangling link, another user's) is
    // no lock: taken as ours, two copies would write.
    if (!mLock.IsHeld())
        mLockNotOurs = mLock.Acquire(mPath) != Platform::FileLock::State::Held;
    // Writes cut short by a kill or a stop of the machine left their temporary files.
    if (!mLockNotOurs)
        Platform::RemoveAbandonedWrites(mPath.string());
    // Everything is read before anything is written, so that nothing stored is overwritten by what has not
    // been read yet.
    mWriteBlocked = false;
    if (const std::optional<uint64_t> size = Platform::FileSize(mPath.string()); size && *size > kMaxFileSize) {
        mWriteBlocked = mLockNotOurs || !SetOversizedFileAside(*size);
        SetDefaults();
        NewProfile(L"unknown");
        mProfileLoaded = false;
        ApplySettings();
        if (mApp)
            mHeader.windowed = mApp->mWindowedRequested ? 1 : 0;
        if (mLockNotOurs)
            return true;
        if (mWriteBlocked)
            TellSaveFailure(SaveFailure::FileNotSetAside);
        else
            WriteImage({});
        return true;
    }
    // A file that is there but cannot be read is not damaged: the defaults are used and no save replaces it.
    const std::optional<std::vector<uint8_t>> read = ReadFileBytes();
    const std::vector<uint8_t> file = read.value_or(std::vector<uint8_t>());
    const bool exists = read && Platform::FileExists(mPath.string());
    bool valid = false;
    mProfileLoaded = false;
    if (file.size() >= kProfilesOffset) {
        PrefHeader header;
        DecodeHeader(file.data(), header);
        valid = header.signature == PrefHeader::kSignature && header.version == PrefHeader::kVersion;
        if (valid) {
            mHeader = header;
            GetTable(file.data() + kTablesOffset, mSurvival);
            GetTable(file.data() + kTablesOffset + kTableBytes, mCareer);
            mProfileLoaded = ReadProfileAt(file, mHeader.currentProfile, mProfile);
        }
    }
    const bool damaged = exists && !valid;
    bool kept = true;
    if (mLockNotOurs) {
        // Damage is the holder's to keep aside; this copy changes nothing.
    } else if (damaged) {
        kept = KeepDamagedFile("is damaged (its header or tables); defaults used");
    } else if (valid && (file.size() - kProfilesOffset) % ProfileRecord::kFileSize != 0) {
        kept = KeepDamagedFile("is cut inside its profiles; the whole ones are kept");
    } else if (valid && mHeader.currentProfile != -1 && !mProfileLoaded) {
        // Cut exactly after a record (or after the tables), or an index beyond the records: the current profile
        // is gone, as in a cut inside it.
        kept = KeepDamagedFile("names a current profile it does not hold (cut after a record); the stored ones are "
                               "kept");
    }
    if (valid && !mProfileLoaded)
        mHeader.currentProfile = -1;
    if (!valid)
        SetDefaults();
    if (!mProfileLoaded)
        NewProfile(L"unknown"); // in memory only: not written until it is created
    ApplySettings();
    if (mLockNotOurs)
        return true; // told by TellIfInUse or the first save
    if (!kept) {
        // A damaged file that could not be kept aside is not written over in this run.
        mWriteBlocked = true;
        TellSaveFailure(SaveFailure::FileNotSetAside);
        return true;
    }
    if (damaged) {
        // Nothing of the damaged file is kept: the defaults start it again.
        if (mApp)
            mHeader.windowed = mApp->mWindowedRequested ? 1 : 0;
        WriteImage({});
    } else {
        Save();
    }
    return true;
}

void TMPref::TellIfInUse()
{
    if (!mLockNotOurs || mInUseTold)
        return;
    mInUseTold = true;
    const SaveFailure cause = LockFailure();
    const std::string lock = Platform::FileLock::LockPathFor(mPath).string();
    if (cause == SaveFailure::InUse)
        PLATFORM_LOG_WARNING(kLogArea,
                             "%s is in use by another copy of the game (%s is locked); this one does not "
                             "write it",
                             mPath.c_str(), lock.c_str());
    else if (cause == SaveFailure::FolderNotWritable)
        PLATFORM_LOG_WARNING(kLogArea,
                             "cannot write %s: its folder cannot be written (%s); the game goes on without "
                             "saving",
                             mPath.c_str(), std::strerror(mLock.GetError()));
    else
        PLATFORM_LOG_WARNING(kLogArea,
                             "cannot take the lock %s (%s); %s is not written, lest another copy write it "
                             "too",
                             lock.c_str(), std::strerror(mLock.GetError()), mPath.c_str());
    TellSaveFailure(cause);
}

bool TMPref::Save()
{
    if (mApp)
        mHeader.windowed = mApp->mWindowedRequested ? 1 : 0;
    if (!TakeLockIfFree()) {
        TellIfInUse();
        return false;
    }
    if (mWriteBlocked) {
        PLATFORM_LOG_WARNING(kLogArea,
                             "%s was not kept aside; it is not written over, the game goes on without "
                             "saving",
                             mPath.c_str());
        TellSaveFailure(SaveFailure::FileNotSetAside);
        return false;
    }
    std::optional<std::vector<uint8_t>> file = ReadFileBytes();
    if (!file) {
        TellSaveFailure(SaveFailure::FileUnreadable);
        return false;
    }
    return WriteImage(std::move(*file));
}

bool TMPref::WriteImage(std::vector<uint8_t> file)
{
    // A stored file keeps its whole profile records; bytes of a record cut short are dropped.
    const size_t count = ProfileCount(file);
    file.resize(kProfilesOffset + count * ProfileRecord::kFileSize);
    if (mProfileLoaded) {
        if (mHeader.currentProfile < 0) {
            if (count >= kMaxProfiles) {
                PLATFORM_LOG_WARNING(kLogArea, "%s holds %zu profiles, the most it may; no new one is saved",
                                     mPath.c_str(), count);
                TellSaveFailure(SaveFailure::FileFull);
                return false;
            }
            mHeader.currentProfile = int32_t(count);
        }
        const size_t at = kProfilesOffset + size_t(mHeader.currentProfile) * ProfileRecord::kFileSize;
        if (file.size() < at + ProfileRecord::kFileSize)
            file.resize(at + ProfileRecord::kFileSize);
        EncodeProfile(file.data() + at, mProfile);
    }
    EncodeHeader(file.data(), mHeader);
    PutTable(file.data() + kTablesOffset, mSurvival);
    PutTable(file.data() + kTablesOffset + kTableBytes, mCareer);
    if (!Platform::WriteFileAtomic(mPath.string(), file)) {
        PLATFORM_LOG_WARNING(kLogArea, "cannot write %s; the game goes on without saving", mPath.c_str());
        TellSaveFailure(SaveFailure::FolderNotWritable);
        return false;
    }
    return true;
}

bool TMPref::SwitchProfile(int index, bool writeBack)
{
    if (writeBack)
        Save();
    ProfileRecord record;
    const std::optional<std::vector<uint8_t>> file = ReadFileBytes();
    if (!file || !ReadProfileAt(*file, index, record))
        return false;
    mProfile = record;
    mHeader.currentProfile = index;
    mProfileLoaded = true;
    return Save();
}

bool TMPref::ReadProfile(int index)
{
    return SwitchProfile(index, true);
}

bool TMPref::CreateProfile(const std::wstring& name, ProfileCallback callback, void* argument)
{
    Save();
    NewProfile(name);
    mHeader.currentProfile = -1;
    mProfileLoaded = true;
    if (callback)
        callback(mProfile, argument);
    return Save();
}

bool TMPref::DeleteProfile(int index)
{
    if (!TakeLockIfFree()) {
        TellIfInUse();
        return false;
    }
    if (mWriteBlocked) {
        TellSaveFailure(SaveFailure::FileNotSetAside);
        return false;
    }
    std::optional<std::vector<uint8_t>> read = ReadFileBytes();
    if (!read) {
        TellSaveFailure(SaveFailure::FileUnreadable);
        return false;
    }
    std::vector<uint8_t>& file = *read;
    const size_t count = ProfileCount(file);
    if (index < 0 || size_t(index) >= count)
        return false;
    const int current = mProfileLoaded ? mHeader.currentProfile : -1;
    // The current profile, when another one goes, is written back at its place before the records move.
    if (current >= 0 && current != index && size_t(current) < count)
        EncodeProfile(file.data() + kProfilesOffset + size_t(current) * ProfileRecord::kFileSize, mProfile);
    const auto first = file.begin() + std::ptrdiff_t(kProfilesOffset + size_t(index) * ProfileRecord::kFileSize);
    file.erase(first, first + std::ptrdiff_t(ProfileRecord::kFileSize));

    // The deleted profile is never written back: the profile that replaces it is read from what was stored.
    if (current == index || mHeader.currentProfile == index) {
        if (count > 1 && ReadProfileAt(file, 0, mProfile)) {
            mHeader.currentProfile = 0;
            mProfileLoaded = true;
        } else {
            mHeader.currentProfile = -1;
            mProfileLoaded = false;
            NewProfile(L"unknown");
        }
    } else if (mHeader.currentProfile > index) {
        mHeader.currentProfile -= 1;
    }
    if (mApp)
        mHeader.windowed = mApp->mWindowedRequested ? 1 : 0;
    return WriteImage(std::move(file));
}

void TMPref::ReadAllProfiles(std::vector<ProfileRecord>& out) const
{
    const std::vector<uint8_t> file = ReadFileBytes().value_or(std::vector<uint8_t>());
    const size_t count = ProfileCount(file);
    for (size_t i = 0; i < count; ++i) {
        ProfileRecord record;
        DecodeProfile(file.data() + kProfilesOffset + i * ProfileRecord::kFileSize, record);
        out.push_back(record);
    }
}

int TMPref::InsertHiScore(bool survival, const std::wstring& name, int score)
{
    if (score < 1)
        return kNotPlaced;
    HiScoreTable& table = GetHiScoreTable(survival);
    HiScoreRecord entry;
    entry.SetName(name);
    entry.score = score;
    if (mLockNotOurs)
        mUnsavedRecords.push_back({survival, name, score});

    // Equal scores end up below the new one.
    const auto place =
        size_t(std::count_if(table.begin(), table.end(), [&](const HiScoreRecord& r) { return r.score > score; }));
    if (place >= kTableSize)
        return kNotPlaced;

    // The name's lowest entry, searched from the bottom up.
    size_t same = kTableSize;
    for (size_t i = kTableSize; i-- > 0;) {
        if (table[i].Name() == entry.Name()) {
            same = i;
            break;
        }
    }
    if (same < place)
        return kNotPlaced; // the name already holds a better entry; no other player's entry is lost for it
    // The entries from place down move one row; the last row, or the name's old entry, is overwritten.
    const size_t last = same < kTableSize ? same : kTableSize - 1;
    for (size_t i = last; i > place; --i)
        table[i] = table[i - 1];
    table[place] = entry;
    return int(place);
}

void TMPref::ApplySettings()
{
    const bool muted = mHeader.muted != 0;
    if (TMEngine* engine = TMEngine::GetEngine()) {
        if (TMSoundManager* sounds = engine->GetSoundRegistry())
            sounds->SoundSetEffectsVolume(muted ? 0 : mHeader.effectsVolume);
        if (TMMusicPlayer* music = engine->GetMusicPlayer())
            music->SoundSetMusicVolume(muted ? 0 : mHeader.musicVolume);
    }
    // Before the shell has its display, switching the mode would make the main window ahead of the shell's own
    // start-up; the shell's stored mode stands until then.
    const bool windowed = mHeader.windowed != 0;
    if (mApp && mApp->mDisplay && windowed != mApp->mWindowedRequested)
        mApp->SetScreenMode(windowed);
}

void TMPref::SetDefaultTable(HiScoreTable& table, const char* kind) const
{
    const TMEngine* engine = TMEngine::GetEngine();
    const TMLocTable* texts = engine ? engine->GetLocTable() : nullptr;
    for (size_t k = 0; k < kTableSize; ++k) {
        char id[64];
        std::snprintf(id, sizeof id, "record_%s_name_%02zu", kind, k + 1);
        table[k].SetName(texts ? texts->GetText(id) : std::wstring());
        std::snprintf(id, sizeof id, "record_%s_value_%02zu", kind, k + 1);
        std::string value;
        if (texts) {
            for (wchar_t unit : texts->GetText(id))
                value.push_back(unit > 0 && unit < 0x80 ? char(unit) : '?');
        }
        // No text is a score of 0; a text that is no score is told, and the row starts at 0 too.
        int32_t score = 0;
        const Pyxo::ContentNumberFault fault = Pyxo::CheckContentInt(value, score);
        if (!value.empty() && fault != Pyxo::ContentNumberFault::None)
            EngineContentWarning("%s: <loc id=\"%s\">: text=\"%.64s\" %s; the score is 0", TMLocTable::kFileName, id,
                                 value.c_str(), Pyxo::ContentNumberFaultText(fault));
        table[k].score = score;
    }
}

void TMPref::SetDefaults()
{
    mHeader = PrefHeader{};
    SetDefaultTable(mSurvival, "survival");
    SetDefaultTable(mCareer, "career");
}

void TMPref::ResetProfile()
{
    mProfile.furthestLevel = 1;
    mProfile.bestMoney.fill(0);
    mProfile.levelCounters.fill(0);
    mProfile.expert.fill(0);
    mProfile.achievements.fill(0);
    mProfile.upgrades.fill(0);
    mProfile.upgradePadding.fill(0);
}

void TMPref::NewProfile(const std::wstring& name)
{
    ResetProfile();
    mProfile.reserved = 0;
    mProfile.SetName(name.empty() ? std::wstring(L"unknown") : name);
}
