/*
 * Takes an exclusive, non-blocking flock on a lock file beside the guarded file and keeps the
 * descriptor open while the lock is held. Closing that descriptor in Release gives the lock up;
 * Release runs in the destructor and before every new attempt.
 */
#include "platform/files/FileLock.h"

#include "platform/log/Log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Platform {

FileLock::~FileLock()
{
    Release();
}

std::filesystem::path FileLock::LockPathFor(const std::filesystem::path& file)
{
    // The suffix goes onto the whole name: "save.dat" gives "save.dat.lock".
    std::filesystem::path lock = file;
    lock += ".lock";
    return lock;
}

FileLock::State FileLock::Acquire(const std::filesystem::path& file)
{
    return AcquireLockFile(LockPathFor(file));
}

FileLock::State FileLock::AcquireLockFile(const std::filesystem::path& path)
{
    // Any lock held before is dropped first, so a failed attempt leaves this object holding none.
    Release();
    // Not O_TRUNC and never written: the file only carries the lock.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        mError = errno;
        PLATFORM_LOG_WARNING("files", "cannot make the lock %s: %s", path.c_str(), std::strerror(mError));
        mState = State::Failed;
        return mState;
    }
    int locked;
    do {
        // Retried only when a signal interrupted the call; LOCK_NB makes any other refusal return
        // at once.
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int error = errno;
        ::close(fd);
        // Another holder is an expected refusal, so it is not logged and not stored in mError,
        // which keeps the errno of the last Failed.
        if (error == EWOULDBLOCK) {
            mState = State::HeldByOther;
            return mState;
        }
        PLATFORM_LOG_WARNING("files", "cannot lock %s: %s", path.c_str(), std::strerror(error));
        mError = error;
        mState = State::Failed;
        return mState;
    }
    mFd = fd;
    mState = State::Held;
    return mState;
}

void FileLock::Release()
{
    if (mFd >= 0) {
        ::close(mFd);
        mFd = -1;
    }
    mState = State::Unlocked;
}

} // namespace Platform
