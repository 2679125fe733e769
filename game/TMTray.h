#pragma once

#include "engine/TMPickItem.h"

#include <cstdint>
#include <string>

class CafeRules;

/// A clickable product source (level class "tray"): its product, read from the level's "thing", is mValue.
/// Main thread, except Load (the level-loading thread).
class TMTray : public TMPickItem {
public:
    TMTray() = default;
    ~TMTray() override = default;

    /// Keeps the board's rules, whose tutorial hears of the tray's use.
    void SetBoard(TMBoard_Game* board) override;
    void Activate(bool on) override;
    void OnAnimationEnd(TMItemPart* part, const std::string& animation) override;
    void Load(pugi::xml_node node) override;
    bool Interact(TMItem* by, bool checkOnly, int32_t* extra) override;

protected:
    CafeRules* mRules = nullptr; // borrowed: the rules of the board the tray is loaded on; null on none
    bool mPlaying = false;       // "activation" plays
};
