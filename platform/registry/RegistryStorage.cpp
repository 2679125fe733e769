#include "platform/registry/RegistryStorage.h"

#include "platform/files/FileSystem.h"
#include "platform/log/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

namespace fs = std::filesystem;

namespace Platform {
namespace {

constexpr const char* kFileName = "registry.txt";

bool UsableFolderName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

fs::path AsidePath(const fs::path& file, int n)
{
    fs::path aside = file;
    aside += n == 1 ? std::string(".corrupt") : ".corrupt." + std::to_string(n);
    return aside;
}

// Renamed, not copied: nothing of a file of that size is read, and a copy would cost its size again. False when it
// stays where it is.
bool SetOversizedAside(const fs::path& file, uint64_t size)
{
    constexpr int kMaxCopies = 100;
    for (int n = 1; n <= kMaxCopies; ++n) {
        const fs::path aside = AsidePath(file, n);
        std::error_code error;
        if (fs::exists(aside, error) || error) {
            continue;
        }
        fs::rename(file, aside, error);
        if (!error) {
            PLATFORM_LOG_WARNING("registry",
                                 "%s is larger than any settings file (%llu bytes); set aside as %s, "
                                 "settings read as empty",
                                 file.c_str(), static_cast<unsigned long long>(size), aside.c_str());
            return true;
        }
        PLATFORM_LOG_WARNING("registry",
                             "%s is larger than any settings file (%llu bytes) and cannot be set aside (%s); "
                             "settings are not saved over it",
                             file.c_str(), static_cast<unsigned long long>(size), error.message().c_str());
        return false;
    }
    PLATFORM_LOG_WARNING("registry",
                         "%s is larger than any settings file (%llu bytes) and cannot be set aside (%d copies of "
                         "earlier damage are there); settings are not saved over it",
                         file.c_str(), static_cast<unsigned long long>(size), kMaxCopies);
    return false;
}

// Keeps a damaged file for whoever wants to look at it, rather than losing it to its replacement. A copy, not a
// move: the damaged file stays in place should the write that follows fail. The copy of an earlier damage is kept.
// False when no copy was made.
bool KeepDamaged(const fs::path& file)
{
    constexpr int kMaxCopies = 100;
    for (int n = 1; n <= kMaxCopies; ++n) {
        const fs::path aside = AsidePath(file, n);
        std::error_code error;
        if (fs::copy_file(file, aside, fs::copy_options::none, error)) {
            return true;
        }
        if (error != std::errc::file_exists) {
            // A copy that failed part way (a full disk) has made the file: it is no copy, and would take the
            // name of the next good one.
            std::error_code ignored;
            fs::remove(aside, ignored);
            PLATFORM_LOG_WARNING("registry", "cannot keep a copy of %s: %s", file.c_str(), error.message().c_str());
            return false;
        }
    }
    PLATFORM_LOG_WARNING("registry", "cannot keep a copy of %s: %d copies of earlier damage are there", file.c_str(),
                         kMaxCopies);
    return false;
}

// ASCII letters in lower case, as the registry compares names.
std::string FoldedName(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
    return name;
}

const RegistryValue* FindStoredValue(const RegistryKeyNode* key, const std::string& name)
{
    if (key == nullptr) {
        return nullptr;
    }
    const auto it = key->values.find(name);
    return it == key->values.end() ? nullptr : &it->second;
}

// Both absent, or both present and equal.
bool SameStoredValue(const RegistryValue* a, const RegistryValue* b)
{
    return a == b || (a != nullptr && b != nullptr && *a == *b);
}

// Makes in `result` (the file as the other copy left it) what this save changes against `prior` (the key the
// change was made on), and records each value it makes in `changed` (folded paths). A value that this copy never
// changed before, written back as it was `original`ly read, is only a setting it read: the other copy's stays.
// True when anything was made.
bool CarryOwnChanges(const RegistryKeyNode* prior, const RegistryKeyNode& asked, const RegistryKeyNode* original,
                     const std::string& path, std::set<std::string>& changed, RegistryKeyNode& result)
{
    bool made = false;
    const auto carry = [&](const std::string& name, const RegistryValue* value) {
        const RegistryValue* before = FindStoredValue(prior, name);
        if (SameStoredValue(value, before)) {
            return;
        }
        const std::string id = FoldedName(path + name);
        const RegistryValue* read = FindStoredValue(original, name);
        if (SameStoredValue(value, read) && changed.count(id) == 0) {
            return;
        }
        changed.insert(id);
        if (value != nullptr) {
            result.values.insert_or_assign(name, *value);
        } else {
            result.values.erase(name);
        }
        made = true;
    };
    for (const auto& [name, value] : asked.values) {
        carry(name, &value);
    }
    if (prior != nullptr) {
        for (const auto& [name, value] : prior->values) {
            if (asked.values.count(name) == 0) {
                carry(name, nullptr);
            }
        }
    }
    for (const RegistryKeyNode& sub : asked.subKeys) {
        const RegistryKeyNode* before = prior != nullptr ? prior->FindSubKey(sub.name) : nullptr;
        const RegistryKeyNode* read = original != nullptr ? original->FindSubKey(sub.name) : nullptr;
        if (RegistryKeyNode* target = result.FindSubKey(sub.name)) {
            made = CarryOwnChanges(before, sub, read, path + sub.name + "\\", changed, *target) || made;
            continue;
        }
        // Gone from the file: made again only when this save made it or changes something in it.
        RegistryKeyNode again;
        again.name = sub.name;
        if (CarryOwnChanges(before, sub, read, path + sub.name + "\\", changed, again) || before == nullptr) {
            result.SubKey(sub.name) = std::move(again);
            made = true;
        }
    }
    return made;
}

} // namespace

fs::path FileRegistryStorage::FileFor(const RegistryStoredKeyPath& path) const
{
    fs::path file = mFolder.empty() ? ConfigFolder() : mFolder;
    for (const auto& name : path) {
        if (!UsableFolderName(name)) {
            return {};
        }
        file /= name;
    }
    return file / kFileName;
}

std::string FileRegistryStorage::CacheName(const fs::path& file)
{
    return FoldedName(file.string());
}

void FileRegistryStorage::TakeLock(const fs::path& file, Cached& cached, bool forWrite)
{
    if (cached.lock && cached.lock->IsHeld()) {
        return;
    }
    const fs::path resolved = ResolvePath(file.string());
    if (!FolderExists(resolved.parent_path().string()) &&
        !(forWrite && CreateFolders(resolved.parent_path().string()))) {
        return; // nothing to lock yet: the first save makes the folder and takes it
    }
    if (!cached.lock) {
        cached.lock = std::make_unique<FileLock>();
    }
    // Told at the first save it refuses: a copy that only reads and then hands over to the running one says nothing.
    // A lock that cannot be taken for another reason (a folder, a dangling link, another user's file) is not ours
    // either: taken as no lock, two copies would write.
    const bool wasNotOurs = cached.inUseElsewhere;
    cached.inUseElsewhere = cached.lock->Acquire(resolved) != FileLock::State::Held;
    if (wasNotOurs && !cached.inUseElsewhere) {
        PLATFORM_LOG_WARNING("registry", "%s is free again; this copy saves it from now on", file.c_str());
        cached.inUseTold = false;
        cached.takenOver = true;
    }
}

FileRegistryStorage::Cached* FileRegistryStorage::Load(const fs::path& file)
{
    const auto [it, added] = mCached.try_emplace(CacheName(file));
    if (!added) {
        return &it->second;
    }
    Cached& cached = it->second;
    TakeLock(file, cached, false);
    Read(file, cached);
    if (cached.inUseElsewhere) {
        cached.readWhileHeld = cached.key.value_or(RegistryKeyNode{});
    }
    return &cached;
}

void FileRegistryStorage::Read(const fs::path& file, Cached& cached)
{
    cached.key.reset();
    cached.damaged = false;
    cached.unreadable = false;
    if (!cached.inUseElsewhere) {
        // Only the holder's own writes can be going on beside it.
        RemoveAbandonedWrites(file.string());
    }
    // The size first: a file larger than any settings file is never read whole.
    if (const std::optional<uint64_t> size = FileSize(file.string()); size && *size > kMaxFileSize) {
        const fs::path resolved = ResolvePath(file.string());
        if (cached.inUseElsewhere) {
            cached.unreadable = true; // the holder's to set aside
        } else if (!SetOversizedAside(resolved, *size)) {
            cached.unreadable = true;
        }
        return;
    }
    ++mFileReads;
    std::vector<uint8_t> bytes;
    const ReadOutcome outcome = ReadFileIfPresent(file.string(), bytes);
    if (outcome == ReadOutcome::Missing) {
        return;
    }
    if (outcome == ReadOutcome::Failed) {
        // Its settings are not known, so no save may replace them with what is known.
        cached.unreadable = true;
        PLATFORM_LOG_WARNING("registry", "cannot read %s: %s; settings are not saved over it", file.c_str(),
                             std::strerror(errno));
        return;
    }
    cached.key = ParseRegistryKey(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!cached.key) {
        cached.damaged = true;
        PLATFORM_LOG_WARNING("registry", "%s is damaged; its settings read as empty", file.c_str());
    }
}

const RegistryKeyNode* FileRegistryStorage::Find(const RegistryStoredKeyPath& path)
{
    const fs::path file = FileFor(path);
    if (file.empty()) {
        return nullptr;
    }
    const Cached* cached = Load(file);
    return cached->key ? &*cached->key : nullptr;
}

bool FileRegistryStorage::Save(const RegistryStoredKeyPath& path, RegistryKeyNode key)
{
    const fs::path file = FileFor(path);
    if (file.empty()) {
        return false;
    }
    Cached* cached = Load(file);
    TakeLock(file, *cached, true);
    if (cached->inUseElsewhere) {
        if (!cached->inUseTold) {
            if (cached->lock && cached->lock->GetState() == FileLock::State::HeldByOther) {
                PLATFORM_LOG_WARNING("registry", "cannot save %s: another copy of the game holds it", file.c_str());
            } else {
                PLATFORM_LOG_WARNING("registry", "cannot save %s: its lock %s cannot be taken (%s)", file.c_str(),
                                     FileLock::LockPathFor(file).c_str(),
                                     std::strerror(cached->lock ? cached->lock->GetError() : 0));
            }
            cached->inUseTold = true;
        }
        return false;
    }
    // What this change was made on: the key as this copy read it, or as it last saved it.
    const RegistryKeyNode prior = cached->readWhileHeld ? cached->key.value_or(RegistryKeyNode{}) : RegistryKeyNode{};
    if (cached->takenOver) {
        // What the other copy saved while it held the file, read before anything is written over it.
        cached->takenOver = false;
        Read(file, *cached);
    }
    if (cached->unreadable) {
        // The key was built without the stored values. Forgotten, the file is read again at the next use, and a
        // change made then keeps them.
        PLATFORM_LOG_WARNING("registry", "cannot save %s: it could not be read; left as it is", file.c_str());
        mCached.erase(CacheName(file));
        return false;
    }
    if (cached->damaged && !KeepDamaged(ResolvePath(file.string()))) {
        // Written over, the damaged file would be lost with whatever settings it still holds.
        PLATFORM_LOG_WARNING("registry", "cannot save %s: it is damaged and no copy could be kept; left as it is",
                             file.c_str());
        return false;
    }
    std::set<std::string> changedHere = cached->changedHere;
    if (cached->readWhileHeld) {
        RegistryKeyNode result = cached->key.value_or(RegistryKeyNode{});
        CarryOwnChanges(&prior, key, &*cached->readWhileHeld, "", changedHere, result);
        key = std::move(result);
    }
    const std::string text = SerializeRegistryKey(key);
    ++mFileWrites;
    if (!WriteFileAtomic(file.string(), {reinterpret_cast<const uint8_t*>(text.data()), text.size()})) {
        return false;
    }
    cached->changedHere = std::move(changedHere);
    cached->key = std::move(key);
    cached->damaged = false;
    return true;
}

bool MemoryRegistryStorage::PathLess::operator()(const RegistryStoredKeyPath& a, const RegistryStoredKeyPath& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), RegistryNameLess{});
}

const RegistryKeyNode* MemoryRegistryStorage::Find(const RegistryStoredKeyPath& path)
{
    const auto it = mKeys.find(path);
    return it == mKeys.end() ? nullptr : &it->second;
}

bool MemoryRegistryStorage::Save(const RegistryStoredKeyPath& path, RegistryKeyNode key)
{
    if (mFailSaves) {
        return false;
    }
    ++mSaveCount;
    mKeys[path] = std::move(key);
    return true;
}

} // namespace Platform
