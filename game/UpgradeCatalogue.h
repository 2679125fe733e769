#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// Upgrade kinds of a level or a survival stage.
enum UpgradeKind : int {
    kUpgradeNone = 0,
    kUpgradeFunctional = 1,
    kUpgradeVisual = 2,
};

/// One entry of the upgrade catalogue of cfg\cfg.xml.
struct UpgradeEntry {
    std::string name;
    std::string object;
    int type = kUpgradeNone;          // kUpgradeFunctional or kUpgradeVisual
    std::vector<std::string> objects; // visual: the scene objects that change skin
    int flagIndex = -1;               // into the owned flags; fixed when the catalogue is read
    bool workerTarget = false;        // functional upgrade of the worker type named by object
    int minLevel = 0;                 // first and last cafe (1 to 3) in which it is offered and applied
    int maxLevel = 0;
};

/// The upgrades a player can buy: the functional and visual entries of cfg\cfg.xml's "upgrade", each bound to one
/// owned flag. The flags themselves belong to the mode (the profile's in career, the board's own in survival) and
/// are handed in; null flags (career without a player file) own nothing and take nothing. Main thread; Read runs on
/// the content-loading path before any level.
class UpgradeCatalogue {
public:
    /// The owned flags of a profile or of a survival run.
    static constexpr size_t kFlagCount = 29;
    /// The most upgrades offered at once.
    static constexpr size_t kMaxOffers = 4;

    /// Replaces both lists with the entries of root's "upgrade"; entries that name no worker type, no cafe or no
    /// owned flag are dropped with a content warning. The worker types must be read first.
    void Read(pugi::xml_node root);
    /// "func" is functional, "vis" visual, anything else none.
    [[nodiscard]] static int KindFromText(const std::string& text);
    /// The entry's owned flag index, or -1 when it fits no row (logged for worker numbers without flags).
    [[nodiscard]] static int FlagIndexFor(const UpgradeEntry& entry);

    /// The entry's owned flag; false without flags or a flag.
    [[nodiscard]] static bool IsOwned(const UpgradeEntry& entry, const uint8_t* flags);
    /// The owned flag of the entry of that object and name (functional first, then visual); false without one.
    [[nodiscard]] bool IsOwned(const std::string& object, const std::string& name, const uint8_t* flags) const;
    /// The offer: up to kMaxOffers entries of the kind that are not owned and belong to the cafe, as indices into
    /// the kind's list in catalogue order.
    [[nodiscard]] std::vector<size_t> OfferIndices(int kind, int cafe, const uint8_t* flags) const;
    /// Fills out with the offer's entries; returns how many.
    int Offers(int kind, int cafe, const uint8_t* flags, std::vector<UpgradeEntry*>& out);
    /// Sets the entry's owned flag and shows it: a functional entry upgrades every worker of its type, a visual one
    /// re-skins its objects (upgradeSkin owned, defaultSkin not) and sends them "on_upgrade" or "on_downgrade".
    static void Apply(UpgradeEntry& entry, bool owned, uint8_t* flags, const std::string& upgradeSkin,
                      const std::string& defaultSkin);
    /// Owned visual entries of the cafe re-skin their objects.
    void ApplyOwned(int cafe, const uint8_t* flags, const std::string& upgradeSkin) const;

    [[nodiscard]] std::vector<UpgradeEntry>& Functional() { return mFunctional; }
    [[nodiscard]] std::vector<UpgradeEntry>& Visual() { return mVisual; }

private:
    [[nodiscard]] const std::vector<UpgradeEntry>* ListOf(int kind) const;

    std::vector<UpgradeEntry> mFunctional; // file order
    std::vector<UpgradeEntry> mVisual;     // file order
};
