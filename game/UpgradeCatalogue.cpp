/*
 * Reads the upgrade catalogue from the "upgrade" element of the configuration into a functional
 * list and a visual list, binding every kept entry to one slot of a 29-byte owned-flag array.
 * Ownership and offer queries are then answered against flags the caller hands in. ReadList checks
 * each entry and computes its slot through FlagIndexFor, so Read needs FindWorkerConfig to already
 * find the worker types. OfferIndices and Offers pick unowned entries valid for a cafe. Apply sets
 * one flag and updates workers or skins, while ApplyOwned re-skins the scene from flags already
 * set.
 */
#include "game/UpgradeCatalogue.h"

#include "engine/EngineLog.h"
#include "engine/TMItem.h"
#include "engine/XmlConfig.h"
#include "game/TMWorker.h"

namespace {

constexpr size_t kUpgradeNameSize = 128;
/// The worker numbers that have owned flags of their own.
constexpr int kMaxWorkerNumber = 6;

// True only when prefix occurs at position 0: rfind starting at 0 cannot look past the start, so
// no longer search is made.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// Guards every read and write of the flag array: null flags or an unset index of -1 mean there is
// no slot to touch.
bool HasFlag(const UpgradeEntry& entry, const uint8_t* flags)
{
    return flags && entry.flagIndex >= 0 && entry.flagIndex < static_cast<int>(UpgradeCatalogue::kFlagCount);
}

/// An entry's own keys; what makes an entry unusable is told and dropped below.
constexpr XmlRecordKey<UpgradeEntry> kEntryKeys[] = {
    {"name", &UpgradeEntry::name},
    {"object", &UpgradeEntry::object},
    {"min_level", &UpgradeEntry::minLevel},
    {"max_level", &UpgradeEntry::maxLevel},
};

// Appends the valid children named "functional" or "visual" to out, in file order, and out may end
// up empty. Each child is checked in turn: name and object, then min_level 1 to 3, then (for
// functional entries) a worker type unless object is "bonus" or "boss", then a flag index. The
// first failed check logs a content warning and skips the child.
void ReadList(pugi::xml_node upgrade, int type, std::vector<UpgradeEntry>& out)
{
    const char* element = type == kUpgradeFunctional ? "functional" : "visual";
    for (const pugi::xml_node node : upgrade.children(element)) {
        UpgradeEntry entry;
        entry.type = type;
        // If min_level is not read, its default of 0 fails the range check below.
        XmlReadRecord(node, kEntryKeys, entry);
        if (entry.name.empty() || entry.object.empty()) {
            EngineContentWarning("cfg\\cfg.xml: upgrade/%s without object or name; dropped", element);
            continue;
        }
        // The range matters beyond offers: visual slots are 5 * minLevel + 9 + row, which stays
        // inside the 29 flags only for 1 to 3.
        if (entry.minLevel < 1 || entry.minLevel > 3) {
            EngineContentWarning("cfg\\cfg.xml: upgrade/%s \"%s\" \"%s\": min_level %d is not a cafe (1 to 3); dropped",
                                 element, entry.object.c_str(), entry.name.c_str(), entry.minLevel);
            continue;
        }
        if (type == kUpgradeVisual) {
            // Each child "object" with a non-empty name attribute becomes one scene object for
            // Apply and ApplyOwned. A visual entry with none still passes and changes no object.
            for (const pugi::xml_node object : node.children("object")) {
                std::string name;
                if (XmlGetAttrString(object, "name", name, kUpgradeNameSize) && !name.empty())
                    entry.objects.push_back(name);
            }
        } else if (entry.object != "bonus" && entry.object != "boss") {
            if (!FindWorkerConfig(entry.object)) {
                EngineContentWarning("cfg\\cfg.xml: upgrade/%s \"%s\" \"%s\": names no worker type; dropped", element,
                                     entry.object.c_str(), entry.name.c_str());
                continue;
            }
            // Only worker-type entries get this mark, so Apply upgrades workers for them. "bonus"
            // and "boss" entries keep it false, and Apply only sets their flag.
            entry.workerTarget = true;
        }
        // Computed once here, so later ownership checks need no config lookup.
        entry.flagIndex = UpgradeCatalogue::FlagIndexFor(entry);
        if (entry.flagIndex < 0) {
            EngineContentWarning("cfg\\cfg.xml: upgrade/%s \"%s\" \"%s\": has no owned flag; dropped", element,
                                 entry.object.c_str(), entry.name.c_str());
            continue;
        }
        out.push_back(std::move(entry));
    }
}

} // namespace

void UpgradeCatalogue::Read(pugi::xml_node root)
{
    mFunctional.clear();
    mVisual.clear();
    const pugi::xml_node upgrade = root.child("upgrade");
    if (!upgrade) {
        EngineContentWarning("cfg\\cfg.xml: no element \"upgrade\"; no upgrade is offered");
        return;
    }
    ReadList(upgrade, kUpgradeFunctional, mFunctional);
    ReadList(upgrade, kUpgradeVisual, mVisual);
}

// The match is exact and case-sensitive.
int UpgradeCatalogue::KindFromText(const std::string& text)
{
    if (text == "func")
        return kUpgradeFunctional;
    if (text == "vis")
        return kUpgradeVisual;
    return kUpgradeNone;
}

// Slot layout: tidiness of workers 1 to 6 in 0..5, their speed in 6..11, boss speed 12, bonus
// money 13, then the visual rows. For example, speed of worker number 2 is 6 + 2 - 1 = 7.
int UpgradeCatalogue::FlagIndexFor(const UpgradeEntry& entry)
{
    if (entry.type == kUpgradeFunctional) {
        if (entry.object == "bonus")
            return entry.name == "money" ? 13 : -1;
        if (entry.object == "boss")
            return entry.name == "speed" ? 12 : -1;
        const WorkerConfig* config = FindWorkerConfig(entry.object);
        if (!config)
            return -1;
        const int w = config->sequence;
        // Higher worker numbers would share the flags of the boss, the bonus and the visual upgrades.
        if (w < 1 || w > kMaxWorkerNumber) {
            EngineContentWarning("cfg\\cfg.xml: worker type \"%s\" is number %d; only 1 to %d have upgrade flags",
                                 entry.object.c_str(), w, kMaxWorkerNumber);
            return -1;
        }
        if (entry.name == "speed")
            return 6 + w - 1;
        if (entry.name == "tidiness")
            return w - 1;
        return -1;
    }
    // min_level 1 to 3 keeps the index inside the 29 flags, clear of the functional ones.
    const int base = 5 * entry.minLevel;
    static constexpr const char* kPrefixes[] = {"floor", "worker_table", "bar", "decor", "client_table"};
    // Prefixes are tried in order and the first match wins. An object matching none yields -1, and
    // ReadList drops the entry.
    for (int row = 0; row < 5; ++row) {
        if (StartsWith(entry.object, kPrefixes[row]))
            return base + 9 + row;
    }
    return -1;
}

bool UpgradeCatalogue::IsOwned(const UpgradeEntry& entry, const uint8_t* flags)
{
    return HasFlag(entry, flags) && flags[entry.flagIndex] != 0;
}

// Only the first entry with this object and name is consulted, searching the functional list
// before the visual one, so a later duplicate is never checked.
bool UpgradeCatalogue::IsOwned(const std::string& object, const std::string& name, const uint8_t* flags) const
{
    for (const std::vector<UpgradeEntry>* list : {&mFunctional, &mVisual}) {
        for (const UpgradeEntry& entry : *list) {
            if (entry.object == object && entry.name == name)
                return IsOwned(entry, flags);
        }
    }
    return false;
}

const std::vector<UpgradeEntry>* UpgradeCatalogue::ListOf(int kind) const
{
    return kind == kUpgradeFunctional ? &mFunctional : kind == kUpgradeVisual ? &mVisual : nullptr;
}

// Walks the list in catalogue order and stops at kMaxOffers, so later eligible entries wait until
// earlier ones are owned. An unknown kind gives an empty offer. For example, cafe 2 takes unowned
// entries with minLevel <= 2 <= maxLevel.
std::vector<size_t> UpgradeCatalogue::OfferIndices(int kind, int cafe, const uint8_t* flags) const
{
    std::vector<size_t> offer;
    const std::vector<UpgradeEntry>* list = ListOf(kind);
    if (!list)
        return offer;
    for (size_t i = 0; i < list->size() && offer.size() < kMaxOffers; ++i) {
        const UpgradeEntry& entry = (*list)[i];
        if (!IsOwned(entry, flags) && entry.minLevel <= cafe && cafe <= entry.maxLevel)
            offer.push_back(i);
    }
    return offer;
}

int UpgradeCatalogue::Offers(int kind, int cafe, const uint8_t* flags, std::vector<UpgradeEntry*>& out)
{
    out.clear();
    // An unknown kind lands on the visual list here, but its offer from OfferIndices is empty, so
    // out stays empty.
    std::vector<UpgradeEntry>& list = kind == kUpgradeFunctional ? mFunctional : mVisual;
    for (const size_t index : OfferIndices(kind, cafe, flags))
        out.push_back(&list[index]);
    return static_cast<int>(out.size());
}

void UpgradeCatalogue::Apply(UpgradeEntry& entry, bool owned, uint8_t* flags, const std::string& upgradeSkin,
                             const std::string& defaultSkin)
{
    // Null flags skip the flag write, but the scene below still changes.
    if (HasFlag(entry, flags))
        flags[entry.flagIndex] = owned ? 1 : 0;
    if (entry.type == kUpgradeFunctional) {
        if (!entry.workerTarget)
            return;
        const WorkerConfig* config = FindWorkerConfig(entry.object);
        if (!config)
            return;
        // Every worker of the type takes it at once: a cafe may run two of one kind.
        for (auto& [name, worker] : gWorkersByName) {
            // Workers match by config pointer, the one FindWorkerConfig returned, and each
            // receives an empty skin name.
            if (worker->GetConfig() == config)
                static_cast<TMItem*>(worker)->ApplyUpgrade("");
        }
        return;
    }
    // Names not found by TMItem::FindByName are skipped silently, so fewer objects may change than
    // the entry lists.
    for (const std::string& name : entry.objects) {
        TMItem* item = TMItem::FindByName(name);
        if (!item)
            continue;
        item->ApplyUpgrade(owned ? upgradeSkin : defaultSkin);
        item->SendEffectMessage(owned ? "on_upgrade" : "on_downgrade");
    }
}

// Only owned visual entries whose cafe range holds cafe are applied. Unowned objects are left as
// they are, and unlike Apply no "on_upgrade" message is sent.
void UpgradeCatalogue::ApplyOwned(int cafe, const uint8_t* flags, const std::string& upgradeSkin) const
{
    for (const UpgradeEntry& entry : mVisual) {
        if (!IsOwned(entry, flags) || cafe < entry.minLevel || cafe > entry.maxLevel)
            continue;
        for (const std::string& name : entry.objects) {
            if (TMItem* item = TMItem::FindByName(name))
                item->ApplyUpgrade(upgradeSkin);
        }
    }
}
