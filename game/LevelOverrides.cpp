#include "game/LevelOverrides.h"

#include "engine/EngineLog.h"
#include "engine/PersInfo.h"
#include "engine/XmlConfig.h"

namespace {

constexpr size_t kNameSize = 128;

} // namespace

void LevelOverrides::Read(pugi::xml_node level, const std::string& file)
{
    for (const pugi::xpath_node& selected : XmlSelectNodes(level, "override_workers/worker")) {
        const pugi::xml_node node = selected.node();
        const std::string name = XmlReadString(node, "name", kNameSize);
        WorkerConfig* config = FindWorkerConfig(name);
        if (!config) {
            EngineContentWarning("%s: override_workers/worker names no worker type \"%s\"; skipped", file.c_str(),
                                 name.c_str());
            continue;
        }
        mSavedWorkers.try_emplace(name, *config);
        XmlGetAttrFloatWithin(node, "work_time", config->workTime, 0.0f, WorkerConfig::kLongestTime);
        XmlGetAttrFloatWithin(node, "tidiness_up", config->tidinessUp, 0.0f, WorkerConfig::kMostRate);
        XmlGetAttrFloatWithin(node, "tidiness_down", config->tidinessDown, 0.0f, WorkerConfig::kMostRate);
        config->startTidiness = 100.0f;
        XmlGetAttrFloatWithin(node, "worker_start_stamina", config->startTidiness, 0.0f, 100.0f);
        config->hasStartTidiness = true;
    }

    for (const pugi::xpath_node& selected : XmlSelectNodes(level, "override_clients/client")) {
        const pugi::xml_node node = selected.node();
        const std::string name = XmlReadString(node, "name", kNameSize);
        ClientConfig* config = FindClientConfig(name);
        if (!config) {
            EngineContentWarning("%s: override_clients/client names no client type \"%s\"; skipped", file.c_str(),
                                 name.c_str());
            continue;
        }
        mSavedClients.try_emplace(name, *config);
        XmlGetAttrFloat(node, "client_patience_speed", config->patienceSpeed);
        XmlGetAttrInt(node, "client_money01_g", config->money01G);
        XmlGetAttrInt(node, "client_money01_y", config->money01Y);
        XmlGetAttrInt(node, "client_money01_r", config->money01R);
        XmlGetAttrInt(node, "client_money02_g", config->money02G);
        XmlGetAttrInt(node, "client_money02_y", config->money02Y);
        XmlGetAttrInt(node, "client_money02_r", config->money02R);
        XmlGetAttrInt(node, "client_losses_money", config->lossesMoney);
        config->startPatience = 100.0f;
        XmlGetAttrFloat(node, "client_start_stamina", config->startPatience);
        config->hasStartPatience = true;
    }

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
