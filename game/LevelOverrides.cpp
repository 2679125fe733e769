#include "game/LevelOverrides.h"

#include "engine/EngineLog.h"
#include "engine/PersInfo.h"
#include "engine/XmlConfig.h"

#include <utility>

namespace {

constexpr size_t kNameSize = 128;

/// The payments a level may change, by key.
constexpr std::pair<const char*, int32_t ClientConfig::*> kClientMoneyKeys[] = {
    {"client_money01_g", &ClientConfig::money01G},       {"client_money01_y", &ClientConfig::money01Y},
    {"client_money01_r", &ClientConfig::money01R},       {"client_money02_g", &ClientConfig::money02G},
    {"client_money02_y", &ClientConfig::money02Y},       {"client_money02_r", &ClientConfig::money02R},
    {"client_losses_money", &ClientConfig::lossesMoney},
};

/// Each element on the path that names a type of the kind: the type's record is kept the first time the level
/// changes it, then apply changes it.
template <typename Config, typename Apply>
void OverrideEach(pugi::xml_node level, const char* path, const char* kind, const std::string& file,
                  Config* (*find)(const std::string&), std::map<std::string, Config>& saved, Apply apply)
{
    for (const pugi::xpath_node& selected : XmlSelectNodes(level, path)) {
        const pugi::xml_node node = selected.node();
        const std::string name = XmlReadString(node, "name", kNameSize);
        Config* config = find(name);
        if (!config) {
            EngineContentWarning("%s: %s names no %s type \"%s\"; skipped", file.c_str(), path, kind, name.c_str());
            continue;
        }
        saved.try_emplace(name, *config);
        apply(node, *config);
    }
}

} // namespace

void LevelOverrides::Read(pugi::xml_node level, const std::string& file)
{
    OverrideEach(level, "override_workers/worker", "worker", file, &FindWorkerConfig, mSavedWorkers,
                 [](pugi::xml_node node, WorkerConfig& config) {
                     XmlGetAttrFloatWithin(node, "work_time", config.workTime, 0.0f, WorkerConfig::kLongestTime);
                     XmlGetAttrFloatWithin(node, "tidiness_up", config.tidinessUp, 0.0f, WorkerConfig::kMostRate);
                     XmlGetAttrFloatWithin(node, "tidiness_down", config.tidinessDown, 0.0f, WorkerConfig::kMostRate);
                     config.startTidiness = 100.0f;
                     XmlGetAttrFloatWithin(node, "worker_start_stamina", config.startTidiness, 0.0f, 100.0f);
                     config.hasStartTidiness = true;
                 });
    OverrideEach(level, "override_clients/client", "client", file, &FindClientConfig, mSavedClients,
                 [](pugi::xml_node node, ClientConfig& config) {
                     XmlGetAttrFloat(node, "client_patience_speed", config.patienceSpeed);
                     for (const auto& [key, member] : kClientMoneyKeys)
                         XmlGetAttrInt(node, key, config.*member);
                     config.startPatience = 100.0f;
                     XmlGetAttrFloat(node, "client_start_stamina", config.startPatience);
                     config.hasStartPatience = true;
                 });

    float bossSpeed = 0.0f;
    if (XmlGetAttrFloat(level, "override_boss_speed", bossSpeed)) {
        const auto boss = gPersByName.find("boss");
        if (boss == gPersByName.end()) {
            EngineContentWarning("%s: override_boss_speed without a \"boss\" description; ignored", file.c_str());
        } else {
            if (!mSavedBossSpeed)
                mSavedBossSpeed = boss->second.moveSpeed;
            boss->second.moveSpeed = bossSpeed;
        }
    }
}

void LevelOverrides::Restore()
{
    for (const auto& [name, saved] : mSavedWorkers) {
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
        if (const auto boss = gPersByName.find("boss"); boss != gPersByName.end())
            boss->second.moveSpeed = *mSavedBossSpeed;
    }
    mSavedWorkers.clear();
    mSavedClients.clear();
    mSavedBossSpeed.reset();
}
