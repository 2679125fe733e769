#pragma once

#include <filesystem>

namespace Platform {

/// Keeps a user file to one writer: an flock on "<file>.lock" beside it, held for the object's life (or until
/// Release). A second holder, in another process or another object of this one, is refused without waiting. The
/// lock goes with the process, so a crashed holder never blocks the next run; the lock file itself stays, so that
/// no one locks a stale inode. Not thread-safe.
class FileLock {
public:
    enum class State {
        Unlocked,    // not asked for, or released
        Held,        // ours: the file may be written
        HeldByOther, // another holder has it: the file is theirs to write
        Failed,      // the lock could not be taken for another reason (GetError says why): not ours either
    };

    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    /// Takes the lock of `file` (whose folder must exist); gives up one held before. Failures are logged.
    State Acquire(const std::filesystem::path& file);
    /// The same with the lock file named in full, for a lock that guards something other than one file.
    State AcquireLockFile(const std::filesystem::path& lockPath);
    void Release();

    [[nodiscard]] State GetState() const { return mState; }
    [[nodiscard]] bool IsHeld() const { return mState == State::Held; }
    /// The errno of the last Failed: the lock file is a folder, a dangling link, another user's, ...
    [[nodiscard]] int GetError() const { return mError; }
    /// "<file>.lock".
    [[nodiscard]] static std::filesystem::path LockPathFor(const std::filesystem::path& file);

private:
    int mFd = -1;
    State mState = State::Unlocked;
    int mError = 0;
};

} // namespace Platform
