#pragma once

#include "game/TMClient.h"
#include "game/TMWorker.h"

#include <pugixml.hpp>

#include <map>
#include <optional>
#include <string>

/// A level's changes to the worker and client types of cfg\cfg.xml and to the boss's speed, undone when the level
/// goes: the first time a level changes a type, its whole record is kept as it was and is put back whole (the start
/// values the level set go with it). The level-loading thread reads; the release of the level restores while the
/// board does not step.
class LevelOverrides {
public:
    /// Applies the level's "override_workers", "override_clients" and "override_boss_speed"; warnings name file.
    void Read(pugi::xml_node level, const std::string& file);
    /// Puts back the records and the boss's speed as they were before the level's first change.
    void Restore();

private:
    std::map<std::string, WorkerConfig> mSavedWorkers; // by type name, as before the level
    std::map<std::string, ClientConfig> mSavedClients; // by type name, as before the level
    std::optional<float> mSavedBossSpeed;
};
