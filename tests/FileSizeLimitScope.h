#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstddef>

namespace TestSupport {

/// A full disk for the process while the scope lives: a write that takes a file beyond `bytes` fails with EFBIG
/// (root included). The limit's signal, whose default would end the process, is ignored meanwhile. The limit is
/// per process: no other thread should write files meanwhile.
class FileSizeLimitScope {
public:
    explicit FileSizeLimitScope(size_t bytes)
    {
        mPreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
        mSet = ::getrlimit(RLIMIT_FSIZE, &mSaved) == 0;
        if (!mSet)
            return;
        rlimit small = mSaved;
        small.rlim_cur = bytes;
        mSet = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimitScope()
    {
        if (mSet)
            ::setrlimit(RLIMIT_FSIZE, &mSaved);
        std::signal(SIGXFSZ, mPreviousHandler);
    }
    FileSizeLimitScope(const FileSizeLimitScope&) = delete;
    FileSizeLimitScope& operator=(const FileSizeLimitScope&) = delete;

    [[nodiscard]] bool IsSet() const { return mSet; }

private:
    rlimit mSaved{};
    bool mSet = false;
    void (*mPreviousHandler)(int) = SIG_DFL;
};

} // namespace TestSupport
