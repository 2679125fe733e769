#pragma once

#include <cstdint>
#include <map>
#include <string>

/// Text variables: named wide values that game code sets ("day", "cafe", "money", "normal", ...) and that text
/// controls show through their label. Owned by the engine. Main thread.
class TextVars {
public:
    TextVars() : mVersion(NextVersion()) {}
    TextVars(const TextVars&) = delete;
    TextVars& operator=(const TextVars&) = delete;

    void Set(const std::string& name, const std::wstring& text);
    /// The number in decimal, with a leading '-' when negative.
    void SetNumber(const std::string& name, int value);
    /// The value; a missing variable is created empty.
    const std::wstring& Get(const std::string& name) { return mValues[name]; }
    [[nodiscard]] bool Has(const std::string& name) const { return mValues.count(name) != 0; }
    void Clear();
    /// Changes whenever a value does (and differs from every other table's), so that a reader who saw one version
    /// knows every value it read then is still the same.
    [[nodiscard]] uint64_t Version() const { return mVersion; }

private:
    static uint64_t NextVersion();

    std::map<std::string, std::wstring> mValues;
    uint64_t mVersion;
};
