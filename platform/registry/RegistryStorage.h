#pragma once

#include "platform/files/FileLock.h"
#include "platform/registry/RegistryKeyNode.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Platform {

/// The names of a stored key below HKEY_CURRENT_USER\SOFTWARE, at most two deep: {"Ostrel Games", "Ilvane Cafe"}.
using RegistryStoredKeyPath = std::vector<std::string>;

/// Where the registry keeps its stored keys, each one a tree saved as a whole. Implementations need not be
/// thread-safe: the registry calls them under its own lock.
class RegistryStorage {
public:
    virtual ~RegistryStorage() = default;
    /// The stored key, held by the storage until the next Save of it; null when it was never stored or cannot be
    /// read.
    virtual const RegistryKeyNode* Find(const RegistryStoredKeyPath& path) = 0;
    /// Replaces the stored key as a whole; false (previous state kept) on failure.
    virtual bool Save(const RegistryStoredKeyPath& path, RegistryKeyNode key) = 0;
};

/// One text file per stored key: <folder>/<name>/<name>/"registry.txt", so "SOFTWARE\Ostrel Games\Ilvane Cafe"
/// and its sub-keys live in "$XDG_CONFIG_HOME/Ostrel Games/Ilvane Cafe/registry.txt". Folder names are found
/// without regard to case, as key names are.
///
/// Each file is read once and then kept in memory for the life of the storage; a save writes the file again,
/// atomically. The first read also removes the temporary files of writes that were cut short. A damaged file reads
/// as missing (with one warning) and stays on disk until the next successful save, which first copies it to
/// "registry.txt.corrupt" (or, should that copy of an earlier damage still be there, the first free
/// "registry.txt.corrupt.<n>"). A file that is there but cannot be read (its permissions, a read error) reads as
/// empty and is never written over: a save of its key fails, logged, and the file is read again at the next use.
///
/// A file larger than kMaxFileSize is no settings file the game wrote: it is renamed aside unread, to the first free
/// "registry.txt.corrupt[.<n>]" (one warning naming it), and its key reads as missing.
///
/// One storage at a time writes a file (two copies of the game would each write their own settings over the
/// other's): the first to read or save it takes a lock beside it ("registry.txt.lock") and holds it for the
/// storage's life. Another storage, in this process or another, or one that cannot take the lock for any reason
/// (the lock file is a folder, a dangling link, another user's), still reads the file, but its saves of that key
/// fail, logged once; each save asks for the lock again, and once it is free the saves go through. The first of
/// them reads the file again, and from then on each save makes only what it changes in the file as it stands; the
/// other copy's settings stay, and a value written back as this storage read it, never changed by it, is a setting
/// it only read and leaves the other copy's change in place (the later change wins for one setting).
class FileRegistryStorage final : public RegistryStorage {
public:
    /// Far beyond the few hundred bytes of the game's settings.
    static constexpr uint64_t kMaxFileSize = 256 * 1024;

    /// Follows ConfigFolder() at every call, so that tests that move $XDG_CONFIG_HOME are obeyed.
    FileRegistryStorage() = default;
    explicit FileRegistryStorage(std::filesystem::path folder) : mFolder(std::move(folder)) {}

    /// The file of a stored key; empty when a name cannot be a folder name ("", ".", "..", or holding '/').
    std::filesystem::path FileFor(const RegistryStoredKeyPath& path) const;

    const RegistryKeyNode* Find(const RegistryStoredKeyPath& path) override;
    bool Save(const RegistryStoredKeyPath& path, RegistryKeyNode key) override;

    /// How often a file was read from disk and written to it.
    int FileReads() const { return mFileReads; }
    int FileWrites() const { return mFileWrites; }

private:
    struct Cached {
        std::optional<RegistryKeyNode> key; // nullopt: no file, or a damaged one
        bool damaged = false;               // the file on disk is damaged and not yet replaced
        bool unreadable = false;            // the file is there but could not be read
        bool inUseElsewhere = false;        // the lock is not ours (another holds it, or it cannot be taken)
        bool inUseTold = false;
        bool takenOver = false; // the lock came free since the file was read: the other copy's saves are not read
        // For a storage that read the file while another copy held it: the key as it read it then, and the values
        // it has changed since (folded paths, "sub-key\\value"). From its takeover on, each save makes those
        // changes in the file as it stands rather than writing the whole key.
        std::optional<RegistryKeyNode> readWhileHeld;
        std::set<std::string> changedHere;
        std::unique_ptr<FileLock> lock;
    };
    /// Takes the file's lock, making its folder when `forWrite`; sets inUseElsewhere when another holds it.
    static void TakeLock(const std::filesystem::path& file, Cached& cached, bool forWrite);
    static std::string CacheName(const std::filesystem::path& file);
    Cached* Load(const std::filesystem::path& file);
    /// Reads the file into the cached entry afresh (its key, or damaged or unreadable).
    void Read(const std::filesystem::path& file, Cached& cached);

    std::filesystem::path mFolder;         // empty: ConfigFolder()
    std::map<std::string, Cached> mCached; // by the file's path, its names folded to lower case
    int mFileReads = 0;
    int mFileWrites = 0;
};

/// Keeps stored keys in memory, for tests; saving can be made to fail to reach the error paths.
class MemoryRegistryStorage final : public RegistryStorage {
public:
    const RegistryKeyNode* Find(const RegistryStoredKeyPath& path) override;
    bool Save(const RegistryStoredKeyPath& path, RegistryKeyNode key) override;

    void SetFailSaves(bool fail) { mFailSaves = fail; }
    int SaveCount() const { return mSaveCount; }

private:
    struct PathLess {
        bool operator()(const RegistryStoredKeyPath& a, const RegistryStoredKeyPath& b) const;
    };
    std::map<RegistryStoredKeyPath, RegistryKeyNode, PathLess> mKeys;
    bool mFailSaves = false;
    int mSaveCount = 0;
};

} // namespace Platform
