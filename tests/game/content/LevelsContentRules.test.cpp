// The rules the 62 built level files keep (career days 1-59, survival cafes 1-3), checked against the built scenes,
// the actor configuration, the upgrade catalogue, the texts and the pictures: one row per rule, each miss named with
// the table line the element came from.
#include "game/ProductMasks.h"
#include "tests/game/content/CoreContentKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <set>

namespace {

using namespace CoreContent;

// Checks each built level file of the career and survival modes against the rules its content must
// keep. It reads the level XML, the scene the level names, the actor configuration, the texts and
// the picture catalogue, all through one ContentChecker. Each entry of the rule table is a
// function over a Context, which bundles one level's root element with its scene objects keyed by
// name. A parameterised test runs one rule over every level file that loads, collects each miss in
// the checker and expects none at the end. Helpers work out who is present on a day, what that day
// can make and what it pays. Two further tests check the whole career: upgrade days against the
// catalogue, and a rise in difficulty.
constexpr const char* kCfg = "cfg/cfg.xml";
constexpr const char* kUi = "cfg/ui.xml";
constexpr const char* kLoc = "cfg/loc.xml";
// Career days are numbered 1 to 59, and survival levels are numbered by cafe, 1 to 3.
constexpr int kCareerDays = 59;
constexpr int kSurvivalCafes = 3;
// Day 1 is exempt from the lower goal bound and from the per-cafe difficulty averages.
constexpr int kTutorialDay = 1;

/// One level file as the game finds it.
struct Level {
    // A day number for a career level, or a cafe number for a survival level.
    int number;
    bool survival;
    [[nodiscard]] std::string File() const
    {
        // Career day 7 gives "cfg/l7.xml" and survival cafe 2 gives "cfg/e2.xml".
        return std::string("cfg/") + (survival ? "e" : "l") + std::to_string(number) + ".xml";
    }
    [[nodiscard]] int Cafe() const
    {
        if (survival)
            return number;
        // Days 1-15 play in cafe 1, days 16-35 in cafe 2 and days 36-59 in cafe 3; for example day
        // 16 gives 2 and day 35 gives 2.
        return number < 16 ? 1 : number < 36 ? 2 : 3;
    }
};

std::vector<Level> AllLevels()
{
    // Career days come first in day order, followed by the survival cafes, so the order of reports
    // follows this list.
    std::vector<Level> levels;
    for (int day = 1; day <= kCareerDays; ++day)
        levels.push_back({day, false});
    for (int cafe = 1; cafe <= kSurvivalCafes; ++cafe)
        levels.push_back({cafe, true});
    return levels;
}

// Flattens an XPath result into plain nodes in document order, so callers can loop over it, count
// it or test it for emptiness.
std::vector<pugi::xml_node> Select(const pugi::xml_node& node, const char* query)
{
    std::vector<pugi::xml_node> found;
    for (const pugi::xpath_node& selected : node.select_nodes(query))
        found.push_back(selected.node());
    return found;
}

// Collects the "name" attributes of the nodes the query selects, with duplicates folded together.
// It returns an empty set when the file does not load, so every name then looks unconfigured to
// the caller.
std::set<std::string> Names(ContentChecker& c, const char* file, const char* query)
{
    std::set<std::string> names;
    // The query runs from the document node above the root element, which gives absolute paths
    // such as "/root/clients/client" their usual meaning.
    if (const pugi::xml_document* document = c.Document(file)) {
        for (const pugi::xml_node& node : Select(document->document_element().parent(), query))
            names.insert(node.attribute("name").value());
    }
    return names;
}

/// What the rules look at in every level: its element, its scene and the configuration.
struct Context {
    // The shared checker that loads documents and gathers every reported problem across all levels
    // and rules.
    ContentChecker& c;
    Level level;
    // A null root is caught by the test before any rule runs, so rules may rely on it.
    pugi::xml_node root; // "level"
    std::string sceneFile;
    // Filled from the scene's "/root/objects/object" elements. When two scene objects share a
    // name, the first is kept. The map stays empty when "doc" is blank or the scene does not load.
    std::map<std::string, pugi::xml_node> scene; // scene objects by name

    void Report(const pugi::xml_node& at, const std::string& message)
    {
        // Falls back to the level root when the element is null, for example when a missing
        // "params" or "partparams" is being reported, so every report still points at a line of
        // the level file.
        c.Report(level.File(), at ? at : root, message);
    }
    /// The listed objects (absent ones with stop="true" only when `withStopped`).
    [[nodiscard]] std::vector<pugi::xml_node> Objects(bool withStopped) const
    {
        std::vector<pugi::xml_node> found;
        // "//" also finds objects nested below "objects". A missing "stop" reads as false, so such
        // an object counts as taking part.
        for (const pugi::xml_node& object : Select(root, "objects//object")) {
            if (withStopped || !object.attribute("stop").as_bool())
                found.push_back(object);
        }
        return found;
    }
    // Tells whether any listed object carries this name. With `withStopped` false, only objects
    // that take part from the start are counted. Each call rebuilds the object list.
    [[nodiscard]] bool Lists(const std::string& name, bool withStopped) const
    {
        const std::vector<pugi::xml_node> objects = Objects(withStopped);
        return std::any_of(objects.begin(), objects.end(),
                           [&](const pugi::xml_node& object) { return name == object.attribute("name").value(); });
    }
};

using Check = void (*)(Context& context);

// One row of the rule table; its name becomes the test's name.
struct Rule {
    const char* name;
    Check check;
};

/// Each worker type's product by name.
std::map<std::string, std::string> WorkerProducts(ContentChecker& c)
{
    // A worker type listed twice keeps its last product. The map is empty when the configuration
    // does not load.
    std::map<std::string, std::string> products;
    if (const pugi::xml_document* cfg = c.Document(kCfg)) {
        for (const pugi::xml_node& worker : Select(*cfg, "/root/workers/worker"))
            products[worker.attribute("name").value()] = worker.attribute("product").value();
    }
    return products;
}

/// The objects that take part on a survival day (the listed ones, and those the day stages up to it switch on); on a
/// career day the listed ones.
std::set<std::string> PresentOn(const Context& x, int day)
{
    std::set<std::string> present;
    for (const pugi::xml_node& object : x.Objects(false))
        present.insert(object.attribute("name").value());
    // Stages numbered up to the given day add their objects. Day stages start at 2, so day 1
    // yields only the listed objects that are not stopped. A career day has no stages, so it
    // always gets its listed objects alone.
    for (const pugi::xml_node& stage : Select(x.root, "stages/stage")) {
        if (stage.attribute("num").as_int() <= day) {
            for (const pugi::xml_node& object : Select(stage, "object"))
                present.insert(object.attribute("name").value());
        }
    }
    return present;
}

bool HasSeats(const std::set<std::string>& present)
{
    // Guests can sit only where a "client_sit_place" object takes part; the prefix match accepts
    // any numbered place.
    return std::any_of(present.begin(), present.end(),
                       [](const std::string& name) { return name.rfind("client_sit_place", 0) == 0; });
}

/// Every mask a guest can be served: the products of the present workers and sources, and two of them merged as the
/// boss merges them onto one tray.
std::set<std::string> Makeable(Context& x, const std::set<std::string>& present)
{
    const std::map<std::string, std::string> products = WorkerProducts(x.c);
    std::set<std::string> made;
    // Walks every listed object, stopped ones included, but counts only those present on the day.
    // A stopped object therefore adds its product only once a stage has switched it on.
    for (const pugi::xml_node& object : x.Objects(true)) {
        const std::string name = object.attribute("name").value();
        if (!present.count(name))
            continue;
        // A worker's product comes from its skin's configured type. A skin with no configured type
        // adds nothing, and the actor rule reports it.
        if (name.rfind("worker", 0) == 0) {
            const auto found = products.find(object.attribute("skin").value());
            if (found != products.end())
                made.insert(found->second);
        } else if (const auto found = x.scene.find(name); found != x.scene.end()) {
            const std::string thing = found->second.attribute("thing").value();
            // Any other object counts as a source only when its scene "thing" is a string of 0s
            // and 1s that is not "0000".
            if (!thing.empty() && thing.find_first_not_of("01") == std::string::npos && thing != "0000")
                made.insert(thing);
        }
    }
    // A product joins the one in hand only when the two make what a guest wants: an order is one product or two.
    const std::vector<std::string> single(made.begin(), made.end());
    // Every ordered pair is tried, a product with itself included, but only once, so the results
    // never merge three or more products.
    for (const std::string& a : single) {
        for (const std::string& b : single) {
            if (MasksCompatible(a, b))
                made.insert(MergeMasks(a, b));
        }
    }
    return made;
}

bool IsMask(const std::string& entry)
{
    // A product mask is exactly four characters of 0 and 1, not all zero: "0110" passes, while
    // "0000", "012" and "01101" fail.
    return entry.size() == 4 && entry.find_first_not_of("01") == std::string::npos && entry != "0000";
}

/// What a client kind pays per product in the green mood on this level.
double GreenPay(Context& x, const std::string& kind)
{
    // A level override wins, but only when it sets the green pay. An override that changes other
    // values falls through to the configured kind.
    for (const pugi::xml_node& client : Select(x.root, "override_clients/client")) {
        if (kind == client.attribute("name").value() && client.attribute("client_money01_g"))
            return client.attribute("client_money01_g").as_double();
    }
    if (const pugi::xml_document* cfg = x.c.Document(kCfg)) {
        for (const pugi::xml_node& client : Select(*cfg, "/root/clients/client")) {
            if (kind == client.attribute("name").value())
                return client.attribute("client_money01_g").as_double();
        }
    }
    // An unknown kind pays nothing, which lowers the day's pay and so the goal bounds derived from
    // it.
    return 0;
}

/// The day's most pay: every product of its guests paid in the green mood.
double DayPay(Context& x)
{
    double pay = 0;
    // Each product in an order pays the guest kind's green rate, and "sit" pays nothing. For
    // example, a guest paying 5 who orders "0100", "0010" and "sit" adds 10.
    for (const pugi::xml_node& point : Select(x.root, "events_queue/time_point")) {
        for (const pugi::xml_node& param : Select(point, "param"))
            pay += std::string(param.attribute("name").value()) == "sit" ? 0
                                                                         : GreenPay(x, point.attribute("type").value());
    }
    return pay;
}

int ChainStages(ContentChecker& c)
{
    const pugi::xml_document* cfg = c.Document(kCfg);
    // Counts the "bonus_stages" elements; without a configuration there are no chain stages to
    // check.
    return cfg ? int(Select(*cfg, "/root/bonus_config/bonus_stages").size()) : 0;
}

const Rule kRules[] = {
    {"DocIsTheCafesBuiltScene",
     [](Context& x) {
         // The value keeps the backslash form the level files use: day 20 must name
         // "scenes\cafe2.xml" and survival cafe 3 "scenes\cafe3.xml".
         const std::string expected = "scenes\\cafe" + std::to_string(x.level.Cafe()) + ".xml";
         if (expected != x.root.attribute("doc").value())
             x.Report(x.root, "\"doc\" must name " + expected);
         // An empty map means that "doc" is blank, that the scene did not load, or that it has no
         // objects. The reported path is the slash form the test loaded.
         if (x.scene.empty())
             x.Report(x.root, "the scene " + x.sceneFile + " is not built or has no objects");
     }},
    {"ListedObjectsExistInTheScene",
     [](Context& x) {
         std::set<std::string> seen;
         // A listed object must exist in the scene, be listed once only, and carry "skin", "anim"
         // and "stop" whether or not it is stopped.
         for (const pugi::xml_node& object : x.Objects(true)) {
             const std::string name = object.attribute("name").value();
             if (!x.scene.count(name))
                 x.Report(object, "no object \"" + name + "\" in " + x.sceneFile);
             if (!seen.insert(name).second)
                 x.Report(object, "\"" + name + "\" is listed twice");
             for (const char* key : {"skin", "anim", "stop"}) {
                 if (!object.attribute(key))
                     x.Report(object, std::string("\"") + name + "\" has no \"" + key + "\"");
             }
         }
         // A stage may switch on only an object that is listed and stopped. Listing it as taking
         // part, or not listing it at all, is reported.
         for (const pugi::xml_node& object : Select(x.root, "stages/stage/object")) {
             const std::string name = object.attribute("name").value();
             if (!x.scene.count(name))
                 x.Report(object, "the stage's object \"" + name + "\" is not in " + x.sceneFile);
             else if (!x.Lists(name, true) || x.Lists(name, false))
                 x.Report(object, "the stage's object \"" + name + "\" must be listed with stop=\"true\"");
         }
         // Each level needs these three to take part from the start.
         for (const char* needed : {"boss", "bonus", "floor"}) {
             if (!x.Lists(needed, false))
                 x.Report(x.root, std::string("\"") + needed + "\" must take part");
         }
     }},
    {"ActorsComeWithTheirPlacesAndIndicators",
     [](Context& x) {
         const std::map<std::string, std::string> products = WorkerProducts(x.c);
         // Pairs each actor with the objects it needs, judging by name prefixes. "client_sit" is
         // tested before the plain "client" prefix, so "client_sit3" seeks "client_sit_place3",
         // while "client4" seeks "client_place4" and "worker2" seeks "table2". The place objects
         // themselves fall through to `continue`.
         for (const pugi::xml_node& object : x.Objects(true)) {
             const std::string name = object.attribute("name").value();
             const bool stopped = object.attribute("stop").as_bool();
             std::string place;
             std::string digits;
             if (name.rfind("worker", 0) == 0) {
                 digits = name.substr(6);
                 place = "table" + digits;
                 if (!products.count(object.attribute("skin").value()))
                     x.Report(object, name + "'s skin must be a configured worker type");
             } else if (name.rfind("client_sit", 0) == 0 && name.rfind("client_sit_place", 0) != 0) {
                 digits = name.substr(10);
                 place = "client_sit_place" + digits;
             } else if (name.rfind("client", 0) == 0 && name.rfind("client_place", 0) != 0 &&
                        name.rfind("client_sit", 0) != 0) {
                 digits = name.substr(6);
                 place = "client_place" + digits;
             } else {
                 continue;
             }
             const std::string actor = name;
             // Each partner must be listed with the same stop value as its actor. A partner taking
             // part from the start beside a stopped actor, or the reverse, makes Lists(partner,
             // false) equal `stopped` and is reported.
             for (const std::string& partner : {place, "status_bubble_" + actor, "status_hp_" + actor}) {
                 if (!x.Lists(partner, true) || x.Lists(partner, false) == stopped)
                     x.Report(object, actor + " needs \"" + partner + "\" listed alike");
             }
         }
     }},
    {"EventTypesAreConfiguredClientKinds",
     [](Context& x) {
         const std::set<std::string> kinds = Names(x.c, kCfg, "/root/clients/client");
         // Checks the career time points and the survival arrival templates together: both name a
         // guest kind in "type".
         for (const pugi::xml_node& point : Select(x.root, "events_queue/time_point | "
                                                           "events_queue/stages/stage/time_point_template")) {
             if (!kinds.count(point.attribute("type").value()))
                 x.Report(point, std::string("\"") + point.attribute("type").value() + "\" is no client kind");
             if (std::string(point.attribute("event").value()) != "client")
                 x.Report(point, "the event must be \"client\"");
         }
         const size_t points = Select(x.root, "events_queue/time_point").size();
         // A survival cafe must have no fixed time points and a career day must have some, so
         // either mismatch is reported.
         if (x.level.survival == (points != 0))
             x.Report(x.root, x.level.survival ? "a survival cafe's queue is made from templates"
                                               : "a career day needs its time points");
     }},
    {"OrdersCanBeMadeFromTheProductsOfTheirDay",
     [](Context& x) {
         if (!x.level.survival) {
             // Career days have no stages, so a career day's presence is its listed objects that
             // take part from the start.
             const std::set<std::string> present = PresentOn(x, 1);
             const std::set<std::string> made = Makeable(x, present);
             for (const pugi::xml_node& order : Select(x.root, "events_queue/time_point/param")) {
                 const std::string name = order.attribute("name").value();
                 // "sit" needs a seat on the day, and any other name must be one of the day's
                 // makeable products.
                 if (name == "sit" ? !HasSeats(present) : !made.count(name))
                     x.Report(order, "the order \"" + name + "\" cannot be served on this day");
             }
             return;
         }
         // Money stage N runs on survival day N: its arrivals order what that day's objects make.
         std::map<std::string, pugi::xml_node> templates;
         // A template name defined twice keeps its last definition.
         for (const pugi::xml_node& t : Select(x.root, "events_queue/templates/order_template"))
             templates[t.attribute("name").value()] = t;
         int day = 0;
         for (const pugi::xml_node& stage : Select(x.root, "events_queue/stages/stage")) {
             // Each money stage counts as the next day, so stage k is checked against what the
             // stages numbered up to k switch on.
             const std::set<std::string> present = PresentOn(x, ++day);
             const std::set<std::string> made = Makeable(x, present);
             for (const pugi::xml_node& arrival : Select(stage, "time_point_template")) {
                 // An unknown template name gives a null node here;
                 // StagesNameDefinedTemplatesAndRise reports it.
                 const pugi::xml_node t = templates[arrival.attribute("order_template").value()];
                 for (const pugi::xml_node& order : Select(t, ".//order")) {
                     const std::string name = order.attribute("name").value();
                     if (name != "sit" && !made.count(name))
                         x.Report(arrival,
                                  "orders \"" + name + "\", which day " + std::to_string(day) + " cannot make");
                 }
                 // A template whose sit chance is above 0 needs a seat on that day, even when its
                 // orders can all be made.
                 if (t.child("sit").attribute("prob").as_double() > 0 && !HasSeats(present))
                     x.Report(arrival, "asks to sit down on day " + std::to_string(day) + ", which has no table");
             }
         }
     }},
    {"EveryOrderBeginsWithAProductAndSitsAtMostOnce",
     [](Context& x) {
         for (const pugi::xml_node& point : Select(x.root, "events_queue/time_point")) {
             const std::vector<pugi::xml_node> params = Select(point, "param");
             int sits = 0;
             // For example "0100", "sit" passes; "sit", "0100" is reported for opening with sit;
             // "0100", "sit", "sit" is reported for sitting twice.
             for (size_t i = 0; i < params.size(); ++i) {
                 const std::string name = params[i].attribute("name").value();
                 if (name == "sit") {
                     ++sits;
                     if (i == 0)
                         x.Report(params[i], "an order must begin with a product");
                 } else if (!IsMask(name)) {
                     x.Report(params[i], "\"" + name + "\" is neither a product nor \"sit\"");
                 }
             }
             // An empty order is reported along with a repeated "sit".
             if (params.empty() || sits > 1)
                 x.Report(point, "an order holds products and \"sit\" at most once");
         }
         for (const pugi::xml_node& sit : Select(x.root, "events_queue/templates/order_template/sit")) {
             const std::vector<pugi::xml_node> lists = Select(sit, "order_list");
             const std::vector<pugi::xml_node> first =
                 lists.empty() ? std::vector<pugi::xml_node>() : Select(lists.front(), "order");
             // The size check comes first, so `front()` is never reached on an empty list.
             if (first.size() != 1 || std::string(first.front().attribute("name").value()) != "sit")
                 x.Report(sit, "a \"sit\" part begins with an order list of the one order \"sit\"");
         }
         // Orders under a template's standing part must be products, because standing guests do
         // not sit.
         for (const pugi::xml_node& order : Select(x.root, "events_queue/templates/order_template/stand//order")) {
             if (!IsMask(order.attribute("name").value()))
                 x.Report(order, "a standing order is a product");
         }
     }},
    {"StagesNameDefinedTemplatesAndRise",
     [](Context& x) {
         if (!x.level.survival) {
             // Both stage blocks belong only to survival levels.
             if (!Select(x.root, "stages/stage").empty() || !Select(x.root, "events_queue/stages").empty())
                 x.Report(x.root, "a career day has no stages");
             return;
         }
         std::set<std::string> defined;
         // Walks the queue's children in document order, so a template counts as defined only if
         // it appears before the stage that uses it.
         for (const pugi::xml_node& node : Select(x.root, "events_queue/*")) {
             const std::string name = node.name();
             if (name == "templates") {
                 for (const pugi::xml_node& t : Select(node, "order_template"))
                     defined.insert(t.attribute("name").value());
             } else if (name == "stages") {
                 int points = 0;
                 for (const pugi::xml_node& stage : Select(node, "stage")) {
                     // Points must strictly rise from above 0: the run 100, 250, 250 reports the
                     // third stage, and a first stage at 0 is reported too.
                     if (stage.attribute("points").as_int() <= points)
                         x.Report(stage, "stage points must rise");
                     points = stage.attribute("points").as_int();
                     const std::vector<pugi::xml_node> arrivals = Select(stage, "time_point_template");
                     if (arrivals.empty())
                         x.Report(stage, "a stage needs arrivals");
                     for (const pugi::xml_node& arrival : arrivals) {
                         if (!defined.count(arrival.attribute("order_template").value()))
                             x.Report(arrival, "its template is not defined before it");
                         // A weight of 0 or below is reported. Missing time limits both read 0 and
                         // pass.
                         if (arrival.attribute("prob").as_double() <= 0 ||
                             arrival.attribute("time_max").as_double() < arrival.attribute("time_min").as_double())
                             x.Report(arrival, "needs a weight above 0 and time_min <= time_max");
                     }
                 }
             }
         }
         int day = 1;
         const std::vector<pugi::xml_node> stages = Select(x.root, "stages/stage");
         if (stages.empty())
             x.Report(x.root, "a survival cafe needs its day stages");
         for (const pugi::xml_node& stage : stages) {
             const std::string upgrade = stage.attribute("upgrade").value();
             // Day stages must number 2, 3, and so on, each marked "func" or "vis". `day` takes
             // each stage's actual number, so the run 2, 4, 5 reports only the stage numbered 4.
             if (stage.attribute("num").as_int() != day + 1 || (upgrade != "func" && upgrade != "vis"))
                 x.Report(stage, "day stages run 2, 3, ... each with \"func\" or \"vis\"");
             day = stage.attribute("num").as_int();
         }
     }},
    {"MiniGameWeightsAndSpeedAreValid",
     [](Context& x) {
         const pugi::xml_node parts = x.root.child("partparams");
         // A missing "partparams" is reported at the level root. Its attributes then read 0, so
         // every chain stage below is reported as well.
         if (!parts || parts.attribute("speed").as_double() < 100)
             x.Report(parts, "\"partparams\" needs a speed of 100 or more");
         for (int stage = 1; stage <= ChainStages(x.c); ++stage) {
             int kinds = 0;
             for (int kind = 1; kind <= 5; ++kind) {
                 char key[32];
                 // Key digits are kind then stage: kind 2 at stage 3 reads "bonus0203".
                 std::snprintf(key, sizeof key, "bonus%02d%02d", kind, stage);
                 // Counts the kinds with a positive weight; each chain stage needs at least two of
                 // them.
                 kinds += parts.attribute(key).as_double() > 0;
             }
             if (kinds < 2)
                 x.Report(parts, "chain stage " + std::to_string(stage) + " needs two kinds of part");
         }
     }},
    {"GoalsArePositiveAndWithinThePay",
     [](Context& x) {
         const pugi::xml_node params = x.root.child("params");
         const int normal = params.attribute("normal").as_int();
         const int expert = params.attribute("expert").as_int();
         // Missing goals read 0 and fail, as does an expert goal that is not above the normal
         // goal.
         if (!params || normal <= 0 || expert <= normal)
             x.Report(params, "goals must be positive with the expert goal above the goal");
         if (x.level.survival)
             return;
         const double pay = DayPay(x);
         // With a day's pay of 200, the normal goal may be at most 120 and the expert goal at most
         // 180. The report shows the pay truncated to a whole number.
         if (normal > 0.6 * pay || expert > 0.9 * pay)
             x.Report(params, "goals " + std::to_string(normal) + "/" + std::to_string(expert) +
                                  " lie beyond 60 % / 90 % of the day's pay " + std::to_string(int(pay)));
         // The table's own floor (content/levels/README.md); the tutorial day's goals follow its lesson.
         if (x.level.number != kTutorialDay && (normal < 0.35 * pay || expert < 0.55 * pay))
             x.Report(params, "goals " + std::to_string(normal) + "/" + std::to_string(expert) +
                                  " lie below 35 % / 55 % of the day's pay " + std::to_string(int(pay)));
     }},
    {"OverridesNameConfiguredTypes",
     [](Context& x) {
         const std::set<std::string> workers = Names(x.c, kCfg, "/root/workers/worker");
         const std::set<std::string> clients = Names(x.c, kCfg, "/root/clients/client");
         for (const pugi::xml_node& worker : Select(x.root, "override_workers/worker")) {
             // A worker override must name a configured worker type and give a work time above 0.
             if (!workers.count(worker.attribute("name").value()) || worker.attribute("work_time").as_double() <= 0)
                 x.Report(worker, "overrides a worker type that is not configured, or without a work time");
         }
         for (const pugi::xml_node& client : Select(x.root, "override_clients/client")) {
             if (!clients.count(client.attribute("name").value()))
                 x.Report(client, "overrides a client kind that is not configured");
         }
         // The boss speed is optional, but when present it must be above 0.
         if (x.root.attribute("override_boss_speed") && x.root.attribute("override_boss_speed").as_double() <= 0)
             x.Report(x.root, "the boss's speed must be above 0");
     }},
    {"BriefingTextsAndPicturesArePresent",
     [](Context& x) {
         const pugi::xml_document* loc = x.c.Document(kLoc);
         const pugi::xml_document* ui = x.c.Document(kUi);
         // A missing text or picture file is left to the checker's own report for that file.
         if (!loc || !ui)
             return;
         char two[16];
         // Zero-pads to two digits: day 7 gives "07" and survival cafe 2 gives "02".
         std::snprintf(two, sizeof two, "%02d", x.level.number);
         std::vector<std::string> texts;
         if (x.level.survival)
             texts = {std::string("ebreif_text_l") + two};
         else
             texts = {"breif_l" + std::to_string(x.level.number), std::string("breif_text_l") + two};
         for (const std::string& id : texts) {
             const pugi::xml_node text = loc->select_node(("/root/loc[@id='" + id + "']").c_str()).node();
             // A text entry is missing if it is absent or has an empty "text" attribute.
             if (!text || !*text.attribute("text").value())
                 x.Report(x.root, "no text \"" + id + "\"");
         }
         const std::string picture = std::string(x.level.survival ? "ebriefing_" : "briefing_") + two;
         const bool own = ui->select_node(("/root/texture[@id='" + picture + "']").c_str());
         // Days 1, 16 and 36 open the three cafes. They and each survival cafe need their own
         // picture, while other days may use "briefing_00".
         const bool firstOfCafe =
             x.level.survival || x.level.number == 1 || x.level.number == 16 || x.level.number == 36;
         if (firstOfCafe && !own)
             x.Report(x.root, "no picture \"" + picture + "\"");
         // A day without its own picture needs the shared fallback. An opening day that has
         // neither is reported twice.
         if (!own && !ui->select_node("/root/texture[@id='briefing_00']"))
             x.Report(x.root, "no picture \"" + picture + "\" and no \"briefing_00\" to fall back to");
     }},
};

// Lets gtest print a rule parameter by its name.
void PrintTo(const Rule& rule, std::ostream* out)
{
    *out << rule.name;
}

class LevelsContentRules : public ::testing::TestWithParam<Rule> {};

TEST_P(LevelsContentRules, Holds)
{
    // Each rule gets a fresh checker, so one rule's misses never show up under another rule.
    ContentChecker checker = MakeChecker();
    for (const Level& level : AllLevels()) {
        const pugi::xml_document* document = checker.Document(level.File());
        if (!document)
            continue; // reported by the checker
        // The scene file and map are filled in below, once the root has been confirmed.
        Context context{checker, level, document->child("level"), "", {}};
        if (!context.root) {
            checker.Report(level.File(), document->document_element(), "the root element must be \"level\"");
            continue;
        }
        std::string doc = context.root.attribute("doc").value();
        // Turns "scenes\cafe2.xml" into "scenes/cafe2.xml" before loading it.
        std::replace(doc.begin(), doc.end(), '\\', '/');
        context.sceneFile = doc;
        if (const pugi::xml_document* scene = doc.empty() ? nullptr : checker.Document(doc)) {
            for (const pugi::xml_node& object : Select(*scene, "/root/objects/object"))
                context.scene.emplace(object.attribute("name").value(), object);
        }
        // The rule only reports misses; the problems gather in the checker across every level.
        GetParam().check(context);
    }
    // A single expectation after all levels lists every level's misses in one report.
    EXPECT_TRUE(checker.Problems().empty()) << checker.ReportText();
}

// Each rule becomes its own test case, named after the rule.
INSTANTIATE_TEST_SUITE_P(BuiltData, LevelsContentRules, ::testing::ValuesIn(kRules),
                         [](const ::testing::TestParamInfo<Rule>& info) { return std::string(info.param.name); });

/// Upgrade days of a kind within a cafe never outnumber the catalogue's entries offered there, and the functional
/// ones, which stay owned from cafe to cafe, never outnumber the catalogue's over the whole career, so that a
/// straight play is always offered something; most days carry achievement targets.
TEST(LevelsContentCareer, UpgradeDaysFitTheCatalogueAndMostDaysHaveTargets)
{
    // A survival day's upgrade kind is checked against the catalogue entries for that survival
    // cafe's number.
    ContentChecker c = MakeChecker();
    const pugi::xml_document* cfg = c.Document(kCfg);
    ASSERT_NE(cfg, nullptr) << c.ReportText();
    // Counts the catalogue entries of a kind whose min_level..max_level range contains the cafe:
    // an entry with levels 1..2 counts for cafes 1 and 2 but not 3.
    const auto offered = [&](const char* kind, int cafe) {
        int count = 0;
        for (const pugi::xml_node& entry : Select(*cfg, (std::string("/root/upgrade/") + kind).c_str()))
            count += entry.attribute("min_level").as_int() <= cafe && cafe <= entry.attribute("max_level").as_int();
        return count;
    };
    std::map<std::pair<std::string, int>, int> days; // (kind, cafe) -> upgrade days
    int functionalDays = 0;
    int withTargets = 0;
    for (const Level& level : AllLevels()) {
        const pugi::xml_document* document = c.Document(level.File());
        if (!document)
            continue;
        const pugi::xml_node root = document->child("level");
        if (level.survival) {
            for (const pugi::xml_node& stage : Select(root, "stages/stage"))
                ++days[{std::string("survival ") + stage.attribute("upgrade").value(), level.Cafe()}];
            continue;
        }
        // A blank "upgrade" marks a day that offers no upgrade.
        const std::string upgrade = root.attribute("upgrade").value();
        if (!upgrade.empty())
            ++days[{upgrade, level.Cafe()}];
        functionalDays += upgrade == "func";
        withTargets += bool(root.child("achparams"));
    }
    for (const auto& [key, count] : days) {
        // Any kind containing "func" is held to the functional entries; every other kind is held
        // to the visual ones.
        const bool functional = key.first.find("func") != std::string::npos;
        EXPECT_LE(count, offered(functional ? "functional" : "visual", key.second))
            << key.first << " days in cafe " << key.second;
    }
    int functionalEntries = 0;
    // The career-wide bound is the largest number of functional entries any one cafe offers, not
    // their sum over the cafes.
    for (int cafe = 1; cafe <= 3; ++cafe)
        functionalEntries = std::max(functionalEntries, offered("functional", cafe));
    EXPECT_LE(functionalDays, functionalEntries);
    // 59 / 2 is 29 in integer division, so at least 30 career days need "achparams".
    EXPECT_GT(withTargets, kCareerDays / 2);
    EXPECT_TRUE(c.Problems().empty()) << c.ReportText();
}

/// The career gets harder: each cafe asks a larger share of the pay on average than the one before, and the last day
/// is at least as hard as the day before it (as large a share as its goal, as many guests, none further apart).
TEST(LevelsContentCareer, TheCareerGetsHarderToItsLastDay)
{
    ContentChecker c = MakeChecker();
    struct Day {
        double share = 0; // the goal's share of the day's pay
        size_t guests = 0;
        double gap = 0; // seconds between guests, on average
    };
    std::map<int, Day> days;
    for (const Level& level : AllLevels()) {
        // Survival levels get a null document here, so only career days are measured.
        const pugi::xml_document* document = level.survival ? nullptr : c.Document(level.File());
        if (!document)
            continue;
        // DayPay needs only the level root, so the scene fields stay empty.
        Context x{c, level, document->child("level"), {}, {}};
        std::vector<double> times;
        for (const pugi::xml_node& point : Select(x.root, "events_queue/time_point"))
            times.push_back(point.attribute("time").as_double());
        // Sorted so the first and last times span the day whatever the file's order.
        std::sort(times.begin(), times.end());
        Day day;
        // The divisor is at least 1, so a day that pays nothing cannot divide by zero.
        day.share = x.root.child("params").attribute("normal").as_double() / std::max(DayPay(x), 1.0);
        day.guests = times.size();
        // Times 0, 30 and 90 give a gap of 90 / 2 = 45 seconds. A day with fewer than two guests
        // gets a gap of 0.
        day.gap = times.size() > 1 ? (times.back() - times.front()) / double(times.size() - 1) : 0;
        days[level.number] = day;
    }
    // Stops here unless every one of the 59 career days loaded, because the comparisons below look
    // up days by number.
    ASSERT_EQ(days.size(), size_t(kCareerDays)) << c.ReportText();

    std::map<int, std::pair<double, int>> cafes; // share sums and days, by cafe
    for (const auto& [number, day] : days) {
        if (number == kTutorialDay)
            continue;
        const int cafe = Level{number, false}.Cafe();
        cafes[cafe].first += day.share;
        cafes[cafe].second += 1;
    }
    // Cafes are visited in number order, and the first cafe's mean only has to be above 0.
    double before = 0;
    for (const auto& [cafe, sum] : cafes) {
        const double mean = sum.first / sum.second;
        EXPECT_GT(mean, before) << "cafe " << cafe << " asks no larger a share of the pay than the one before";
        before = mean;
    }

    // Compares day 59 with day 58: its share and guest count must not fall, and its mean gap must
    // not grow.
    const Day& last = days[kCareerDays];
    const Day& previous = days[kCareerDays - 1];
    EXPECT_GE(last.share, previous.share) << "the goal's share of the pay";
    EXPECT_GE(last.guests, previous.guests);
    EXPECT_LE(last.gap, previous.gap) << "seconds between guests";
}

} // namespace
