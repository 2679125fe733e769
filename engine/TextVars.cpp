#include "engine/TextVars.h"

#include <atomic>

uint64_t TextVars::NextVersion()
{
    // Shared by every table, so that a reader never mistakes one table's version for another's.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void TextVars::Set(const std::string& name, const std::wstring& text)
{
    std::wstring& value = mValues[name];
    if (value == text)
        return;
    value = text;
    mVersion = NextVersion();
}

void TextVars::SetNumber(const std::string& name, int value)
{
    Set(name, std::to_wstring(value));
}

void TextVars::Clear()
{
    mValues.clear();
    mVersion = NextVersion();
}
