/*
 * Applies a level's overrides to the shared worker, client and boss records and later puts them
 * back. Read looks up each named type, keeps a copy of its record the first time this object
 * changes it, and then writes the level's values over it. Restore copies the kept records back,
 * restores the boss speed and empties the saved state. Read may run more than once before Restore;
 * the copy taken before the first change is the one put back.
 */
#include "game/LevelOverrides.h"

#include "engine/EngineLog.h"
#include "engine/NamedRegistry.h"
#include "engine/PersInfo.h"
#include "engine/XmlConfig.h"

namespace {

constexpr size_t kOverrideNameSize = 128;

constexpr XmlKeyUse kOptional = XmlKeyUse::Optional;

/// The values of a worker type a level may change.
constexpr XmlRecordKey<WorkerConfig> kWorkerKeys[] = {
    {"work_time", &WorkerConfig::workTime, kOptional, 0.0, WorkerConfig::kLongestTime},
    {"tidiness_up", &WorkerConfig::tidinessUp, kOptional, 0.0, WorkerConfig::kMostRate},
    {"tidiness_down", &WorkerConfig::tidinessDown, kOptional, 0.0, WorkerConfig::kMostRate},
    {"worker_start_stamina", &WorkerConfig::startTidiness, kOptional, 0.0, 100.0},
};

/// The values of a client type a level may change: its patience and payments.
constexpr XmlRecordKey<ClientConfig> kClientKeys[] = {
    {"client_patience_speed", &ClientConfig::patienceSpeed}, {"client_money01_g", &ClientConfig::money01G},
    {"client_money01_y", &ClientConfig::money01Y},           {"client_money01_r", &ClientConfig::money01R},
    {"client_money02_g", &ClientConfig::money02G},           {"client_money02_y", &ClientConfig::money02Y},
    {"client_money02_r", &ClientConfig::money02R},           {"client_losses_money", &ClientConfig::lossesMoney},
    {"client_start_stamina", &ClientConfig::startPatience},
};

/// Each element on the path that names a type of the kind: the type's record is kept the first time the level
/// changes it, then apply changes it.
template <typename Config, typename Apply>
void OverrideEach(pugi::xml_node level, const char* path, const char* kind, const std::string& file,
                  Config* (*find)(const std::string&), std::map<std::string, Config>& saved, Apply apply)
{
    for (const pugi::xpath_node& selected : XmlSelectNodes(level, path)) {
        const pugi::xml_node node = selected.node();
        const std::string name = XmlReadString(node, "name", kOverrideNameSize);
        Config* config = find(name);
        if (!config) {
            EngineContentWarning("%s: %s names no %s type \"%s\"; skipped", file.c_str(), path, kind, name.c_str());
            continue;
        }
        // try_emplace leaves an existing copy untouched. A type named twice, or changed by two
        // Reads, therefore keeps the values from before its first change.
        saved.try_emplace(name, *config);
        apply(node, *config);
    }
}

} // namespace

void LevelOverrides::Read(pugi::xml_node level, const std::string& file)
{
    OverrideEach(level, "override_workers/worker", "worker", file, &FindWorkerConfig, mSavedWorkers,
                 [](pugi::xml_node node, WorkerConfig& config) {
                     // 100 is written first and the keys are read after it, so a
                     // worker_start_stamina that the read takes wins over it; the flag is set
                     // either way.
                     config.startTidiness = 100.0f;
                     XmlReadRecord(node, kWorkerKeys, config);
                     config.hasStartTidiness = true;
                 });
    OverrideEach(level, "override_clients/client", "client", file, &FindClientConfig, mSavedClients,
                 [](pugi::xml_node node, ClientConfig& config) {
                     // Same order as for workers: 100 first, then client_start_stamina when the
                     // read takes it, then the flag.
                     config.startPatience = 100.0f;
                     XmlReadRecord(node, kClientKeys, config);
                     config.hasStartPatience = true;
                 });

    float bossSpeed = 0.0f;
    // Only when the level carries the attribute; otherwise bossSpeed stays 0 and is not used.
    if (XmlGetAttrFloat(level, "override_boss_speed", bossSpeed)) {
        if (PersInfo* boss = FindNamedRecord(gPersByName, "boss"); !boss) {
            EngineContentWarning("%s: override_boss_speed without a \"boss\" description; ignored", file.c_str());
        } else {
            // Only the speed from before the first override is kept, so a second override does not
            // replace the value Restore needs.
            if (!mSavedBossSpeed)
                mSavedBossSpeed = boss->moveSpeed;
            boss->moveSpeed = bossSpeed;
        }
    }
}

void LevelOverrides::Restore()
{
    for (const auto& [name, saved] : mSavedWorkers) {
        // A type that is no longer found by name is skipped, and its kept copy is dropped by the
        // clear below.
        if (WorkerConfig* config = FindWorkerConfig(name)) {
            // The binding belongs to the level's workers, not to the values the level replaced.
            TMWorker* const bound = config->boundWorker;
            *config = saved;
            config->boundWorker = bound;
        }
    }
    for (const auto& [name, saved] : mSavedClients) {
        if (ClientConfig* config = FindClientConfig(name))
            *config = saved;
    }
    if (mSavedBossSpeed) {
        if (PersInfo* boss = FindNamedRecord(gPersByName, "boss"))
            boss->moveSpeed = *mSavedBossSpeed;
    }
    // Emptied so the next level's Read keeps fresh copies, and a second Restore changes nothing.
    mSavedWorkers.clear();
    mSavedClients.clear();
    mSavedBossSpeed.reset();
}
