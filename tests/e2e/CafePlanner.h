#pragma once

// The cafe player's judgement: from what the player sees of the cafe (the boss's hands, the guests' wishes and
// patience, the workers' states and tidiness, the sources), which object to click next. It knows the game's
// visible rules as a player learns them (a product merges onto the tray in the first hand when some guest wants
// the two together; a source fills a free hand and merges with nothing; washing goes to the second hand) and
// never calls the game itself, so that it can be tried on a small scene.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace CafePlan {

/// A guest as the player sees it.
struct Guest {
    std::string place;    // the item clicked to reach it
    int state = 0;        // 0 away, 1 ready, 2 thinking or eating, 3 on the way to a table
    std::string wish;     // what it asks for now (state 1), else empty
    float timeLeft = 0.f; // seconds of patience left at its rate
    bool settled = true;  // shown long enough for a person to react to it
};

/// A workplace as the player sees it.
struct Workplace {
    std::string table;   // the table item clicked to reach the worker
    std::string product; // the mask it makes
    int state = 0;       // 0 idle, 1 broken, 2 finished, 3 working
    bool hasProduct = false;
    float tidiness = 100.f;
    float runDirt = 0.f; // tidiness one run takes
    /// Its state as shown has stood long enough for a person to react to it: only then is it started or washed.
    /// A change the player's own queued clicks will make is planned on without waiting for it to show.
    bool settled = true;
};

/// A source on the wall or the counter: a product for a free hand when ready.
struct Source {
    std::string item;
    std::string product; // a mask or "super"
    bool ready = true;
    bool settled = true;
};

struct Cafe {
    std::string first;  // the boss's first hand
    std::string second; // the second hand
    std::vector<Guest> guests;
    std::vector<Workplace> workplaces;
    std::vector<Source> sources;
    std::string washStand; // item names; empty when the level has none
    std::string trashBin;
    /// Where things stand on the floor, by item name, and where the boss will stand once its queued clicks are
    /// served: the player saves the boss's steps.
    struct Spot {
        float x = 0.f;
        float y = 0.f;
    };
    std::map<std::string, Spot> spots;
    std::string bossAt; // the item the boss stands at or walks to last; empty: none
    Spot boss;
};

enum class ActionKind { Serve, TakeOrder, TakeProduct, StartWorker, TakeSource, FetchWash, Clean, Throw };

struct Action {
    ActionKind kind = ActionKind::Serve;
    std::string item; // what is clicked
    std::string why;
};

/// The boss's hands after taking a finished product, or nothing when no hand can hold it: into a free first hand;
/// merged onto the first hand's tray when the two share no slot and some wish is the merge; into a free second
/// hand; merged with the second hand into a wish (unless the first hand is a full tray), the first hand's tray then
/// going to the second.
struct Hands {
    std::string first;
    std::string second;
    bool operator==(const Hands&) const = default;
};
[[nodiscard]] std::optional<Hands> TakeProduct(const Hands& hands, const std::string& product,
                                               const std::vector<std::string>& wishes);

/// Every '1' of part is a '1' of whole; both masks of one length, part not empty of products.
[[nodiscard]] bool MaskWithin(const std::string& part, const std::string& whole);
/// The guest that the hands can serve now that has the least patience left; null when none.
[[nodiscard]] const Guest* MostImpatientServable(const Cafe& cafe);

/// The next click, or nothing worth a click now.
[[nodiscard]] std::optional<Action> NextAction(const Cafe& cafe);
/// The cafe as the player expects it after the action has run.
void Apply(Cafe& cafe, const Action& action);

} // namespace CafePlan
