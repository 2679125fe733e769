#include "tests/e2e/CafePlanner.h"

#include <algorithm>

namespace CafePlan {

namespace {

constexpr const char* kSuper = "super";
constexpr const char* kWash = "wash";
// Patience left below which a guest's wish comes before new orders.
constexpr float kUrgentSeconds = 15.f;
// Patience a guest may still wait while the boss fetches a second guest's product on the way.
constexpr float kSpareSeconds = 12.f;

bool IsMask(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c == '0' || c == '1'; });
}

bool Compatible(const std::string& a, const std::string& b)
{
    if (!IsMask(a) || !IsMask(b) || a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == '1' && b[i] == '1')
            return false;
    }
    return true;
}

std::string Merge(const std::string& a, const std::string& b)
{
    std::string merged = a;
    for (size_t i = 0; i < merged.size() && i < b.size(); ++i) {
        if (b[i] == '1')
            merged[i] = '1';
    }
    return merged;
}

/// The slots of whole that part does not fill.
std::string Rest(const std::string& whole, const std::string& part)
{
    std::string rest = whole;
    for (size_t i = 0; i < rest.size() && i < part.size(); ++i) {
        if (part[i] == '1')
            rest[i] = '0';
    }
    return rest;
}

/// The single products of a mask.
std::vector<std::string> Products(const std::string& mask)
{
    std::vector<std::string> products;
    for (size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] == '1') {
            std::string one(mask.size(), '0');
            one[i] = '1';
            products.push_back(one);
        }
    }
    return products;
}

bool IsFullTray(const std::string& mask)
{
    return mask.size() == 4 && mask.find("00") == std::string::npos;
}

bool Serves(const std::string& hand, const std::string& wish)
{
    return !wish.empty() && !hand.empty() && (hand == wish || hand == kSuper);
}

bool Empty(const std::string& tray)
{
    return tray.empty() || (IsMask(tray) && tray.find('1') == std::string::npos);
}

/// The guests waiting for a product that a person has seen, least patience first.
std::vector<const Guest*> Waiting(const Cafe& cafe)
{
    std::vector<const Guest*> waiting;
    for (const Guest& guest : cafe.guests) {
        if (guest.state == 1 && !guest.wish.empty() && guest.settled)
            waiting.push_back(&guest);
    }
    std::stable_sort(waiting.begin(), waiting.end(),
                     [](const Guest* a, const Guest* b) { return a->timeLeft < b->timeLeft; });
    return waiting;
}

std::vector<std::string> Wishes(const Cafe& cafe)
{
    std::vector<std::string> wishes;
    for (const Guest& guest : cafe.guests) {
        if (guest.state == 1 && !guest.wish.empty())
            wishes.push_back(guest.wish);
    }
    return wishes;
}

/// How far the hands are towards the waiting wishes: a whole wish counts 3, a part of one 1; each guest is counted
/// for one hand at most.
int Coverage(const Hands& hands, const std::vector<const Guest*>& waiting)
{
    std::vector<bool> used(waiting.size(), false);
    int score = 0;
    for (const std::string* hand : {&hands.first, &hands.second}) {
        if (hand->empty() || *hand == kWash)
            continue;
        int best = 0;
        size_t bestIndex = waiting.size();
        for (size_t i = 0; i < waiting.size(); ++i) {
            if (used[i])
                continue;
            const int value = Serves(*hand, waiting[i]->wish) ? 3 : MaskWithin(*hand, waiting[i]->wish) ? 1 : 0;
            if (value > best) {
                best = value;
                bestIndex = i;
            }
        }
        if (bestIndex < waiting.size())
            used[bestIndex] = true;
        score += best;
    }
    return score;
}

/// The hand holding a part of the guest's wish (not all of it), or null.
const std::string* PartHeld(const Hands& hands, const std::string& wish)
{
    for (const std::string* hand : {&hands.first, &hands.second}) {
        if (*hand != wish && MaskWithin(*hand, wish))
            return hand;
    }
    return nullptr;
}

bool Holds(const Hands& hands, const std::string& product)
{
    return hands.first == product || hands.second == product;
}

/// A source's product fills the first free hand, or nothing when both are full.
std::optional<Hands> TakeFromSource(const Hands& hands, const std::string& product)
{
    if (hands.first.empty())
        return Hands{product, hands.second};
    if (hands.second.empty())
        return Hands{hands.first, product};
    return std::nullopt;
}

/// A workplace that makes the product and can give it before long (working, finished or idle, or broken).
const Workplace* Maker(const Cafe& cafe, const std::string& product)
{
    for (const Workplace& place : cafe.workplaces) {
        if (place.product == product)
            return &place;
    }
    return nullptr;
}

/// The boss's walk to the item, as the crow flies.
float Walk(const Cafe& cafe, const std::string& item)
{
    const auto at = cafe.spots.find(item);
    if (at == cafe.spots.end())
        return 0.f;
    const float dx = at->second.x - cafe.boss.x;
    const float dy = at->second.y - cafe.boss.y;
    return dx * dx + dy * dy;
}

bool NeedsCleaning(const Workplace& place)
{
    return place.state != 1 && place.tidiness <= place.runDirt + 2.f;
}

/// The clicks that bring the guest's wish closer: a finished product or a ready source that the hands can take so
/// that a hand holds the wish or a part of it that can still be completed.
std::optional<Action> PickFor(const Cafe& cafe, const Guest& guest, const std::vector<const Guest*>& waiting,
                              const std::vector<std::string>& wishes)
{
    const Hands hands{cafe.first, cafe.second};
    const int before = Coverage(hands, waiting);
    const std::string* part = PartHeld(hands, guest.wish);
    const std::string need = part ? Rest(guest.wish, *part) : guest.wish;

    // Whether a hand holding the first part of a two-product wish can be completed by a workplace's product.
    const auto completable = [&](const Hands& after) {
        if (Holds(after, guest.wish))
            return true;
        const std::string* held = PartHeld(after, guest.wish);
        if (!held)
            return false;
        const std::string rest = Rest(guest.wish, *held);
        const Workplace* maker = Maker(cafe, rest);
        if (!maker)
            return false;
        const std::optional<Hands> done = TakeProduct(after, rest, wishes);
        return done && Holds(*done, guest.wish);
    };

    std::optional<Action> partial;
    for (const Workplace& place : cafe.workplaces) {
        if (place.state != 2 || !place.hasProduct || !place.settled || !MaskWithin(place.product, need))
            continue;
        const std::optional<Hands> after = TakeProduct(hands, place.product, wishes);
        if (!after || Coverage(*after, waiting) <= before)
            continue;
        if (Holds(*after, guest.wish))
            return Action{ActionKind::TakeProduct, place.table, "take the product for a guest"};
        if (!partial && !part && completable(*after))
            partial = Action{ActionKind::TakeProduct, place.table, "take a first product for a guest"};
    }
    for (const Source& source : cafe.sources) {
        if (!source.ready || !source.settled)
            continue;
        if (source.product == kSuper) {
            if (TakeFromSource(hands, source.product))
                return Action{ActionKind::TakeSource, source.item, "take the super product"};
            continue;
        }
        // A source's product merges with nothing: it is taken whole for a one-product wish, or as the tray that a
        // workplace's product completes.
        if (part || !MaskWithin(source.product, need))
            continue;
        const std::optional<Hands> after = TakeFromSource(hands, source.product);
        if (!after || Coverage(*after, waiting) <= before)
            continue;
        if (Holds(*after, guest.wish))
            return Action{ActionKind::TakeSource, source.item, "take from the source for a guest"};
        // The source's part first is best: the workplace's part can then merge onto it.
        if (completable(*after))
            return Action{ActionKind::TakeSource, source.item, "take a first product from the source"};
    }
    return partial;
}

/// An idle workplace that makes a part of the wish still missing, to start (or a workplace too dirty for a run).
std::optional<Action> StartFor(const Cafe& cafe, const std::string& need)
{
    for (const std::string& product : Products(need)) {
        for (const Workplace& place : cafe.workplaces) {
            if (place.product != product || place.state != 0 || place.hasProduct || !place.settled)
                continue;
            if (NeedsCleaning(place)) {
                if (cafe.second.empty() && !cafe.washStand.empty())
                    return Action{ActionKind::FetchWash, cafe.washStand, "fetch the wash before a run"};
                continue;
            }
            return Action{ActionKind::StartWorker, place.table, "start the worker for a guest"};
        }
    }
    return std::nullopt;
}

} // namespace

bool MaskWithin(const std::string& part, const std::string& whole)
{
    if (!IsMask(part) || !IsMask(whole) || part.size() != whole.size() || Empty(part))
        return false;
    for (size_t i = 0; i < part.size(); ++i) {
        if (part[i] == '1' && whole[i] != '1')
            return false;
    }
    return true;
}

std::optional<Hands> TakeProduct(const Hands& hands, const std::string& product, const std::vector<std::string>& wishes)
{
    const auto wanted = [&](const std::string& mask) {
        return std::find(wishes.begin(), wishes.end(), mask) != wishes.end();
    };
    if (hands.first.empty())
        return Hands{product, hands.second};
    if (Compatible(hands.first, product) && wanted(Merge(hands.first, product)))
        return Hands{Merge(hands.first, product), hands.second};
    if (hands.second.empty())
        return Hands{hands.first, product};
    if (!IsFullTray(hands.first) && Compatible(hands.second, product) && wanted(Merge(hands.second, product)))
        return Hands{Merge(hands.second, product), hands.first};
    return std::nullopt;
}

const Guest* MostImpatientServable(const Cafe& cafe)
{
    for (const Guest* guest : Waiting(cafe)) {
        if (Serves(cafe.first, guest->wish) || Serves(cafe.second, guest->wish))
            return guest;
    }
    return nullptr;
}

std::optional<Action> NextAction(const Cafe& cafe)
{
    const std::vector<const Guest*> waiting = Waiting(cafe);
    const std::vector<std::string> wishes = Wishes(cafe);
    const Hands hands{cafe.first, cafe.second};

    // A worker the boss has just emptied starts again while the boss stands there.
    for (const Workplace& place : cafe.workplaces) {
        if (place.table == cafe.bossAt && place.state == 0 && !place.hasProduct && !NeedsCleaning(place) &&
            place.settled)
            return Action{ActionKind::StartWorker, place.table, "start the worker again while there"};
    }

    if (const Guest* guest = MostImpatientServable(cafe)) {
        // With a hand still free and time to spare, a second guest's product is fetched first so that one walk to
        // the guests serves two.
        const bool oneHandFree = cafe.first.empty() != cafe.second.empty();
        if (oneHandFree && guest->timeLeft > kSpareSeconds) {
            for (const Guest* other : waiting) {
                if (other == guest || other->timeLeft <= 0.f)
                    continue;
                const std::optional<Action> pick = PickFor(cafe, *other, waiting, wishes);
                if (!pick)
                    continue;
                Cafe after = cafe;
                Apply(after, *pick);
                const auto served = [&](const std::string& wish) {
                    return Serves(after.first, wish) || Serves(after.second, wish);
                };
                if (served(guest->wish) && served(other->wish))
                    return Action{pick->kind, pick->item, pick->why + ", a second on the way"};
            }
        }
        return Action{ActionKind::Serve, guest->place, "serve"};
    }

    // The wash cleans only from the second hand. A serve from the first hand moves the second hand's wash into
    // the first, where it cleans nothing and holds a hand: the bin takes it before another wash is fetched, so the
    // boss never carries a wash it cannot use.
    if (cafe.first == kWash && cafe.second.empty() && !cafe.trashBin.empty())
        return Action{ActionKind::Throw, cafe.trashBin, "throw away the wash the first hand cannot use"};

    // A broken workplace makes nothing until it is washed; nor does an idle one too dirty for another run whose
    // product a guest waits for.
    const auto wanted = [&](const Workplace& place) {
        return std::any_of(waiting.begin(), waiting.end(),
                           [&](const Guest* guest) { return MaskWithin(place.product, guest->wish); });
    };
    const Workplace* stopped = nullptr;
    for (const Workplace& place : cafe.workplaces) {
        if (!place.settled)
            continue;
        const bool needed = wanted(place);
        if (place.state == 1 || (place.state == 0 && !place.hasProduct && NeedsCleaning(place) && needed)) {
            if (!stopped || (needed && !wanted(*stopped)))
                stopped = &place;
        }
    }
    if (stopped && cafe.second == kWash)
        return Action{ActionKind::Clean, stopped->table, "clean the stopped workplace"};
    if (stopped && cafe.second.empty() && !cafe.washStand.empty())
        return Action{ActionKind::FetchWash, cafe.washStand, "fetch the wash for a stopped workplace"};

    // A guest about to run out of patience comes before new orders: a product towards its wish, or the worker
    // that makes it.
    const auto workTowards = [&](const Guest& guest) -> std::optional<Action> {
        if (Serves(hands.first, guest.wish) || Serves(hands.second, guest.wish))
            return std::nullopt;
        if (std::optional<Action> pick = PickFor(cafe, guest, waiting, wishes))
            return pick;
        const std::string* part = PartHeld(hands, guest.wish);
        return StartFor(cafe, part ? Rest(guest.wish, *part) : guest.wish);
    };
    for (const Guest* guest : waiting) {
        if (guest->timeLeft >= kUrgentSeconds)
            break;
        if (std::optional<Action> action = workTowards(*guest))
            return action;
    }

    // Orders are taken as soon as a guest is ready to give one.
    const Guest* ordering = nullptr;
    for (const Guest& guest : cafe.guests) {
        if (guest.state == 1 && guest.wish.empty() && guest.settled &&
            (!ordering || guest.timeLeft < ordering->timeLeft))
            ordering = &guest;
    }
    if (ordering)
        return Action{ActionKind::TakeOrder, ordering->place, "take the order"};

    // Washing in hand goes to the dirtiest workplace.
    if (cafe.second == kWash) {
        const Workplace* dirtiest = nullptr;
        for (const Workplace& place : cafe.workplaces) {
            if (place.settled && (!dirtiest || place.tidiness < dirtiest->tidiness))
                dirtiest = &place;
        }
        if (dirtiest)
            return Action{ActionKind::Clean, dirtiest->table, "clean the dirtiest workplace"};
    }

    // A hand that no wish can use is in the way: the bin takes the second hand's product first.
    const auto useful = [&](const std::string& hand) {
        return hand == kSuper || hand == kWash || std::any_of(waiting.begin(), waiting.end(), [&](const Guest* guest) {
                   return hand == guest->wish || MaskWithin(hand, guest->wish);
               });
    };
    if (!cafe.trashBin.empty() && ((!cafe.second.empty() && !useful(cafe.second)) ||
                                   (cafe.second.empty() && !cafe.first.empty() && !useful(cafe.first))))
        return Action{ActionKind::Throw, cafe.trashBin, "throw away what no guest wants"};

    // The most impatient guest first.
    for (const Guest* guest : waiting) {
        if (std::optional<Action> action = workTowards(*guest))
            return action;
    }

    // Hands full of what nobody wants leave nothing to take with.
    if (!cafe.first.empty() && !cafe.second.empty() && !useful(cafe.first) && !cafe.trashBin.empty())
        return Action{ActionKind::Throw, cafe.trashBin, "throw away what no guest wants"};

    // Between guests: a workplace that the next run would break is washed first, and every idle worker makes its
    // product ahead.
    const Workplace* dirty = nullptr;
    for (const Workplace& place : cafe.workplaces) {
        if (place.settled && NeedsCleaning(place) && (!dirty || place.tidiness < dirty->tidiness))
            dirty = &place;
    }
    if (dirty && cafe.second.empty() && !cafe.washStand.empty())
        return Action{ActionKind::FetchWash, cafe.washStand, "fetch the wash before a breakdown"};
    const Workplace* idle = nullptr;
    int idleDemand = -1;
    for (const Workplace& place : cafe.workplaces) {
        if (place.state != 0 || place.hasProduct || NeedsCleaning(place) || !place.settled)
            continue;
        const int demand = static_cast<int>(std::count_if(waiting.begin(), waiting.end(), [&](const Guest* guest) {
            return MaskWithin(place.product, guest->wish);
        }));
        if (demand > idleDemand || (demand == idleDemand && Walk(cafe, place.table) < Walk(cafe, idle->table))) {
            idle = &place;
            idleDemand = demand;
        }
    }
    if (idle)
        return Action{ActionKind::StartWorker, idle->table, "start the worker ahead"};
    return std::nullopt;
}

void Apply(Cafe& cafe, const Action& action)
{
    cafe.bossAt = action.item;
    if (const auto at = cafe.spots.find(action.item); at != cafe.spots.end())
        cafe.boss = at->second;
    const auto guest = [&]() -> Guest* {
        for (Guest& g : cafe.guests) {
            if (g.place == action.item)
                return &g;
        }
        return nullptr;
    };
    const auto place = [&]() -> Workplace* {
        for (Workplace& w : cafe.workplaces) {
            if (w.table == action.item)
                return &w;
        }
        return nullptr;
    };
    switch (action.kind) {
    case ActionKind::Serve:
        if (Guest* g = guest()) {
            if (Serves(cafe.first, g->wish))
                cafe.first.clear();
            else if (Serves(cafe.second, g->wish))
                cafe.second.clear();
            else
                break;
            if (cafe.first.empty())
                std::swap(cafe.first, cafe.second);
            g->state = 2;
            g->wish.clear();
        }
        break;
    case ActionKind::TakeOrder:
        if (Guest* g = guest())
            g->state = 2;
        break;
    case ActionKind::TakeProduct:
        if (Workplace* w = place(); w && w->state == 2) {
            if (const std::optional<Hands> after = TakeProduct({cafe.first, cafe.second}, w->product, Wishes(cafe))) {
                cafe.first = after->first;
                cafe.second = after->second;
                w->state = 0;
                w->hasProduct = false;
            }
        }
        break;
    case ActionKind::StartWorker:
        if (Workplace* w = place(); w && w->state == 0) {
            w->state = 3;
            w->tidiness -= w->runDirt;
        }
        break;
    case ActionKind::TakeSource:
        for (Source& source : cafe.sources) {
            if (source.item != action.item || !source.ready)
                continue;
            if (const std::optional<Hands> after = TakeFromSource({cafe.first, cafe.second}, source.product)) {
                cafe.first = after->first;
                cafe.second = after->second;
                source.ready = false;
            }
        }
        break;
    case ActionKind::FetchWash:
        if (cafe.second.empty())
            cafe.second = kWash;
        break;
    case ActionKind::Clean:
        if (Workplace* w = place(); w && cafe.second == kWash) {
            w->tidiness = 100.f;
            if (w->state == 1)
                w->state = 3;
            cafe.second.clear();
        }
        break;
    case ActionKind::Throw:
        if (!cafe.second.empty())
            cafe.second.clear();
        else
            cafe.first.clear();
        break;
    }
}

} // namespace CafePlan
