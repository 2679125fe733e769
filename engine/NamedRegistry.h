#pragma once

#include <map>
#include <string>

/// The registries of the level's objects by name (clients, workers, pick items ...): borrowed pointers, the
/// first object registered under a name is the one found, and an object leaving takes only its own entry, so an
/// earlier object of the same name keeps its place. The thread of the registry's owner (the loading thread while
/// a level loads, then the main thread).
template <class Object>
using NamedRegistry = std::map<std::string, Object*>;

/// Registers the object under the name unless the name is taken.
template <class Object>
void RegisterNamed(NamedRegistry<Object>& registry, const std::string& name, Object* object)
{
    registry.emplace(name, object);
}

/// Removes the name's entry when it is the object's own.
template <class Object>
void UnregisterNamed(NamedRegistry<Object>& registry, const std::string& name, const Object* object)
{
    const auto found = registry.find(name);
    if (found != registry.end() && found->second == object)
        registry.erase(found);
}

/// The object registered under the name; null when none.
template <class Object>
[[nodiscard]] Object* FindNamed(const NamedRegistry<Object>& registry, const std::string& name)
{
    const auto found = registry.find(name);
    return found != registry.end() ? found->second : nullptr;
}

/// The record kept under the name in a table of records by value (the configurations of the kinds); null when
/// none. The pointer lasts until the table changes.
template <class Record>
[[nodiscard]] Record* FindNamedRecord(std::map<std::string, Record>& records, const std::string& name)
{
    const auto found = records.find(name);
    return found != records.end() ? &found->second : nullptr;
}
