#pragma once

#include "engine/EngineLog.h"
#include "platform/log/Log.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace EngineTest {

/// The content warnings (warning level, area "content") told while it lives, for a fixture that does not keep the
/// engine's log; the sink it replaced is put back when it goes. A fault of the content must reach the check that
/// asks for a run without any, so a test reads it here and not in the trace.
class ContentWarningLog {
public:
    ContentWarningLog()
        : mPrevious(Platform::SetLogSink([this](Platform::LogLevel level, const char* area, const std::string& text) {
              if (level != Platform::LogLevel::Warning || std::string_view(area) != kContentLogArea)
                  return;
              const std::lock_guard lock(mLock);
              mLines.push_back(text);
          }))
    {
    }
    ~ContentWarningLog() { Platform::SetLogSink(mPrevious); }
    ContentWarningLog(const ContentWarningLog&) = delete;
    ContentWarningLog& operator=(const ContentWarningLog&) = delete;

    /// Whether a content warning holds the text.
    [[nodiscard]] bool Has(std::string_view text) const
    {
        const std::lock_guard lock(mLock);
        return std::any_of(mLines.begin(), mLines.end(),
                           [text](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    [[nodiscard]] std::vector<std::string> Lines() const
    {
        const std::lock_guard lock(mLock);
        return mLines;
    }

private:
    mutable std::mutex mLock;
    std::vector<std::string> mLines;
    Platform::LogSink mPrevious;
};

} // namespace EngineTest
