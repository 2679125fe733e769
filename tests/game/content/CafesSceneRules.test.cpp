// The rules the cafes' scene documents keep, checked on the built scenes: every object the actors look for by name,
// the indicators' actors, the boss's walking graph and the parts' order points. One row per rule, each miss named
// with the source file and line of the element at fault.
#include "tests/game/content/CoreContentKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <regex>
#include <set>

namespace {

using namespace CoreContent;

// The configuration the rules look things up in: worker types, client kinds, the boss's pers
// entry, period items and the visual upgrades with their cafe ranges.
constexpr const char* kCfg = "cfg/cfg.xml";
// The effect library; objects and parts name their effect, and
// EffectsExistAndTakeTheMessagesOfTheirHosts finds it among /effects/effect by that name.
constexpr const char* kEffects = "cfg/effect.xml";

/// The cafes whose scenes are built, with the least each must hold.
struct Cafe {
    // The number picks the scene file, scenes/cafe<number>.xml.
    int number;
    // Least counts: workers is checked by WorkersHaveTablesAndConfiguredSkins, standing and seated
    // by ClientsMatchTheirPlaces; a scene may hold more.
    size_t workers, standing, seated;
};
// Cafe 3 must hold more of each: five workers, six standing and four seated clients, against
// three, four and two in the first two cafes.
const Cafe kCafes[] = {{1, 3, 4, 2}, {2, 3, 4, 2}, {3, 5, 6, 4}};

// Cafe 2 gives scenes/cafe2.xml, the name under which the scene is opened through the checker and
// its problems are reported.
std::string SceneFile(const Cafe& cafe)
{
    return "scenes/cafe" + std::to_string(cafe.number) + ".xml";
}

// One cafe's scene for the rules: objects are indexed by name once, at construction, and every
// failed requirement goes to the shared checker under the scene's file, so the rules only state
// conditions.
struct Scene {
    // Held by reference: the checker must outlive the Scene, and the reports of every rule run on
    // this scene gather in it.
    ContentChecker& checker;
    std::string file;
    // Only the first object of a name is kept, since emplace leaves an existing entry alone; a
    // later one of the same name is reported and lookups by name never see it.
    std::map<std::string, pugi::xml_node> objects; // by name

    // Without a document the map stays empty and the constructor adds no report of its own; the
    // rules then fail through Has and RequireClass.
    Scene(ContentChecker& c, const Cafe& cafe) : checker(c), file(SceneFile(cafe))
    {
        if (const pugi::xml_document* document = c.Document(file)) {
            for (const pugi::xpath_node& node : document->select_nodes("/root/objects/object")) {
                const std::string name = node.node().attribute("name").value();
                if (!objects.emplace(name, node.node()).second)
                    c.Report(file, node.node(), "object \"" + name + "\" is named twice");
            }
        }
    }
    // The document is asked from the checker on each call rather than kept; with no document the
    // node is empty, and pugixml's children and attributes of an empty node are empty too.
    [[nodiscard]] pugi::xml_node Root() const
    {
        const pugi::xml_document* document = checker.Document(file);
        return document ? document->child("root") : pugi::xml_node();
    }
    [[nodiscard]] bool Has(const std::string& name) const { return objects.count(name) != 0; }
    /// The skins a part of the scene can wear: none before any upgrade, then the param's upgrade and default skins
    /// that a visual upgrade gives every part of its objects, each exchanged as the part asks.
    [[nodiscard]] std::set<std::string> PartSkins(const pugi::xml_node& part) const
    {
        // A scene without a param element gives empty attributes here, so its upgrade and default
        // skins read no differently from the bare part.
        const pugi::xml_node param = Root().child("param");
        // A set, so a skin reached twice, for instance when the upgrade and default skins exchange
        // to the same one, is asked only once.
        std::set<std::string> worn;
        for (const std::string& given : {std::string(), std::string(param.attribute("upgrade_skin").value()),
                                         std::string(param.attribute("default_skin").value())}) {
            std::string skin = given;
            // Each match compares against the starting skin, not the skin already exchanged, so
            // exchanges never chain: from A to B and from B to C turn A into B, not C.
            for (const pugi::xml_node& exchange : part.children("exchange_skin")) {
                if (given == exchange.attribute("from").value())
                    skin = exchange.attribute("to").value(); // the last one holds, as in the engine
            }
            worn.insert(skin);
        }
        return worn;
    }
    /// The objects whose name matches, in document order.
    [[nodiscard]] std::vector<pugi::xml_node> Matching(const std::string& pattern) const
    {
        std::vector<pugi::xml_node> found;
        // regex_match needs the whole name to match: "worker[0-9]+" takes worker04 but not
        // status_bubble_worker04 or worker04b.
        const std::regex expression(pattern);
        if (const pugi::xml_document* document = checker.Document(file)) {
            // The document is walked rather than the map, so the order is the file's and an object
            // named twice is returned twice.
            for (const pugi::xpath_node& node : document->select_nodes("/root/objects/object")) {
                if (std::regex_match(node.node().attribute("name").value(), expression))
                    found.push_back(node.node());
            }
        }
        return found;
    }
    void Require(const pugi::xml_node& at, bool holds, const std::string& message)
    {
        // Rules that have no element of their own pass {}; the scene's root stands in so the
        // report still points into the scene file.
        if (!holds)
            checker.Report(file, at ? at : Root(), message);
    }
    // Counts part children by exact name; each comparison yields a bool added as 0 or 1.
    static size_t PartCount(const pugi::xml_node& object, const std::string& part)
    {
        size_t count = 0;
        for (const pugi::xml_node& child : object.children("part"))
            count += part == child.attribute("name").value();
        return count;
    }
    // Each pair is a part name and the least count of it; more passes. Every part that falls short
    // gives its own report, placed at the object.
    void RequireParts(const pugi::xml_node& object, const std::vector<std::pair<std::string, size_t>>& parts)
    {
        for (const auto& [part, count] : parts) {
            Require(object, PartCount(object, part) >= count,
                    std::string(object.attribute("name").value()) + " needs " + std::to_string(count) + " part(s) \"" +
                        part + "\"");
        }
    }
    // A missing object gives one report at the scene root and no class check; a present one must
    // carry one of the given classes.
    void RequireClass(const std::string& name, const std::set<std::string>& classes)
    {
        const auto found = objects.find(name);
        if (found == objects.end())
            return Require({}, false, "no object \"" + name + "\"");
        Require(found->second, classes.count(found->second.attribute("class").value()) != 0,
                name + " has the wrong class");
    }
};

using Check = void (*)(Scene& scene, const Cafe& cafe);

// A rule is run once for every cafe; its name, with the cafe's number, becomes the test's name.
struct Rule {
    const char* name;
    Check check;
};

// A product mask: exactly four characters of 0 and 1, one per slot. "0110" passes; "011" and
// "01a0" do not.
bool IsMask(const std::string& text)
{
    return text.size() == 4 && text.find_first_not_of("01") == std::string::npos;
}

/// A timer the message starts hides its host at its very end.
bool EndsHidden(const pugi::xml_node& effect, const std::string& message)
{
    // Only message entries with this name whose command is start are looked at; any other command
    // under the same name is skipped.
    for (const pugi::xml_node& command : effect.child("messages").children("message")) {
        if (message != command.attribute("name").value() ||
            std::string(command.attribute("command").value()) != "start")
            continue;
        // The timer is the one whose name equals the message's timer_id; a missing timer gives an
        // empty node without controls, so that entry cannot pass.
        const pugi::xml_node timer =
            effect.child("timers").find_child_by_attribute("timer", "name", command.attribute("timer_id").value());
        // ftime is the timer's end; when it is missing it reads as -1, which a control whose
        // starttime is missing (read as 0) does not meet.
        const double end = timer.attribute("ftime").as_double(-1);
        for (const pugi::xml_node& control : timer.children("control")) {
            const std::string function = control.attribute("function").value();
            // Only a hide at the end counts: a hide starting at 0.5 in a timer ending at 1.0
            // fails, one at 1.0 passes; the 1e-6 margin absorbs reading decimal text into doubles.
            if ((function == "EffectItemHide" || function == "DlgHide") &&
                std::fabs(control.attribute("starttime").as_double() - end) < 1e-6)
                return true;
        }
    }
    // One start entry whose timer ends in a hide is enough; no such entry for the message gives
    // false.
    return false;
}

// The table of rules; Cases crosses it with every cafe, so each rule added gives one test per
// cafe.
const Rule kRules[] = {
    {"TutorialObjectsArePresent",
     [](Scene& s, const Cafe& cafe) {
         // The tutorial's objects are demanded of cafe 1 only; the other cafes return with no
         // report.
         if (cafe.number != 1)
             return;
         for (const char* name : {"client_place02", "client_place03", "client_place04", "trash_bin", "tray",
                                  "wash_stand", "table01", "table03", "table04"})
             s.Require({}, s.Has(name), std::string("the tutorial's object \"") + name + "\" is missing");
         // Position by position in document order: a scene listing client01 to client04 in that
         // order fails every one of the three, since each index is compared on its own.
         const std::vector<pugi::xml_node> standing = s.Matching("client[0-9]+");
         const char* first[] = {"client02", "client03", "client04"};
         for (size_t i = 0; i < 3; ++i)
             s.Require({}, standing.size() > i && std::string(standing[i].attribute("name").value()) == first[i],
                       std::string("the standing clients must begin with client02, client03, client04"));
     }},
    {"BossHasItsPartsStartAndRecord",
     [](Scene& s, const Cafe&) {
         s.RequireClass("boss", {"boss"});
         // RequireClass has already reported a missing boss; returning keeps the checks below from
         // reading an empty node.
         if (!s.Has("boss"))
             return;
         const pugi::xml_node boss = s.objects["boss"];
         s.RequireParts(boss, {{"boss", 1}, {"held_items", 4}});
         // pugixml gives an empty C string for a missing attribute, so this first character is 0
         // both when start_point is absent and when it is empty.
         s.Require(boss, *boss.attribute("start_point").value() != 0, "the boss has no start_point");
         // The boss must also have a pers entry named boss in the configuration.
         s.checker.RequireNamed(kCfg, "/root/perses/pers", "name", {"boss"});
     }},
    {"ClientsMatchTheirPlaces",
     [](Scene& s, const Cafe& cafe) {
         const auto standing = s.Matching("client[0-9]+");
         const auto seated = s.Matching("client_sit[0-9]+");
         s.Require({}, standing.size() >= cafe.standing, "too few standing clients");
         s.Require({}, seated.size() >= cafe.seated, "too few seated clients");
         for (const pugi::xml_node& client : standing) {
             // substr(6) drops "client": client03 keeps "03", naming its place client_place03.
             const std::string digits = std::string(client.attribute("name").value()).substr(6);
             s.RequireClass(client.attribute("name").value(), {"client"});
             s.RequireParts(client, {{"client_stand_up", 1}, {"cash", 1}, {"bonus", 1}});
             s.RequireClass("client_place" + digits, {"pickable"});
             // RequireClass has reported a missing place; its parts are read only when it exists,
             // because the map's operator[] would add an empty node for an unknown name.
             if (s.Has("client_place" + digits))
                 s.RequireParts(s.objects["client_place" + digits], {{"client_money", 1}, {"bar", 1}});
         }
         for (const pugi::xml_node& client : seated) {
             // substr(10) drops "client_sit": client_sit02 keeps "02", naming client_sit_place02.
             const std::string digits = std::string(client.attribute("name").value()).substr(10);
             s.RequireClass(client.attribute("name").value(), {"client_sit"});
             s.RequireParts(client, {{"client_sitting_up", 1}, {"cash", 1}, {"bonus", 1}});
             s.RequireClass("client_sit_place" + digits, {"pickable"});
             if (s.Has("client_sit_place" + digits))
                 s.RequireParts(s.objects["client_sit_place" + digits], {{"client_money", 1}});
         }
         // The other direction: each place needs its client. Dropping "_place" maps client_place05
         // to client05 and client_sit_place05 to client_sit05.
         for (const pugi::xml_node& place : s.Matching("client_(sit_)?place[0-9]+")) {
             const std::string name = place.attribute("name").value();
             const std::string client = std::regex_replace(name, std::regex("_place"), "");
             s.Require(place, s.Has(client), name + " has no client \"" + client + "\"");
         }
     }},
    {"WorkersHaveTablesAndConfiguredSkins",
     [](Scene& s, const Cafe& cafe) {
         const auto workers = s.Matching("worker[0-9]+");
         s.Require({}, workers.size() >= cafe.workers, "too few workers");
         for (const pugi::xml_node& worker : workers) {
             // worker04 keeps "04", which names table04 and its part soiling_table04.
             const std::string digits = std::string(worker.attribute("name").value()).substr(6);
             s.RequireClass(worker.attribute("name").value(), {"worker"});
             s.RequireParts(worker, {{"worker_up", 1}, {"worker_upgrade_1", 1}, {"worker_upgrade_2", 1}});
             s.RequireClass("table" + digits, {"pickable"});
             if (!s.Has("table" + digits))
                 continue;
             const pugi::xml_node table = s.objects["table" + digits];
             s.RequireParts(table, {{"soiling_table" + digits, 1}, {"cleaning", 1}});
             // Either floor soiling part will do: the two counts together must be above zero.
             s.Require(table,
                       Scene::PartCount(table, "soiling_floor01") + Scene::PartCount(table, "soiling_floor02") > 0,
                       "table" + digits + " has no soiling_floor01 or 02");
         }
         // At least one worker type in the configuration; the skin and pose rules below go through
         // these types.
         s.checker.RequireCount(kCfg, "/root/workers/worker", 1);
     }},
    {"SourcesBinsAndPeriodItemsAreConfigured",
     [](Scene& s, const Cafe&) {
         s.RequireClass("wash_stand", {"tray"});
         // A missing wash stand fails here as well as in RequireClass; its thing must be exactly
         // "wash".
         s.Require({}, s.Has("wash_stand") && std::string(s.objects["wash_stand"].attribute("thing").value()) == "wash",
                   "the wash stand must give \"wash\"");
         // The same pattern is matched twice: once to demand at least one bin, once to check each
         // bin's class.
         s.Require({}, !s.Matching("trash_bin.*").empty(), "no trash bin");
         for (const pugi::xml_node& bin : s.Matching("trash_bin.*"))
             s.RequireClass(bin.attribute("name").value(), {"trash_bin"});
         // Sources are named material..., super_material or coffeemachine; each must give a
         // four-slot mask or the super product.
         for (const pugi::xml_node& source : s.Matching("material.*|super_material|coffeemachine")) {
             const std::string name = source.attribute("name").value();
             const std::string thing = source.attribute("thing").value();
             s.RequireClass(name, {"tray", "period_item"});
             s.Require(source, IsMask(thing) || thing == "super", name + " gives no product (\"" + thing + "\")");
         }
         // Every period_item object, whatever its name, needs a period_item of the same name in
         // the configuration.
         for (const auto& [name, object] : s.objects) {
             if (std::string(object.attribute("class").value()) == "period_item")
                 s.checker.RequireNamed(kCfg, "/root/period_items/period_item", "name", {name});
         }
     }},
    {"BonusItemHasEnoughMoneyParts",
     [](Scene& s, const Cafe&) {
         s.RequireClass("bonus", {"item_bonus"});
         if (s.Has("bonus"))
             s.RequireParts(s.objects["bonus"], {{"cash", 6}, {"bonus", 4}});
     }},
    {"EveryActorHasItsIndicatorsAndEveryIndicatorItsActor",
     [](Scene& s, const Cafe&) {
         // Each indicator prefix with the kind of actor it names; the rest of the indicator's name
         // is the actor's own suffix.
         const std::pair<const char*, const char*> kinds[] = {{"status_bubble_worker", "worker"},
                                                              {"status_bubble_client", "client"},
                                                              {"status_hp_worker", "worker"},
                                                              {"status_hp_client", "client"}};
         for (const auto& [prefix, actor] : kinds) {
             for (const pugi::xml_node& indicator : s.Matching(std::string(prefix) + ".*")) {
                 const std::string name = indicator.attribute("name").value();
                 // status_hp_worker04 leaves "04" and names worker04; status_bubble_client_sit01
                 // leaves "_sit01" and, after "client", names client_sit01.
                 const std::string target = actor + name.substr(std::strlen(prefix));
                 s.Require(indicator, s.Has(target), name + " names no actor \"" + target + "\"");
             }
         }
         // Each worker and each standing or seated client needs a bubble of class status_bubble
         // and an hp bar whose class depends on whether the actor is a worker.
         for (const pugi::xml_node& actor : s.Matching("worker[0-9]+|client(_sit)?[0-9]+")) {
             const std::string name = actor.attribute("name").value();
             // rfind from position 0 is a prefix test: true only when the name starts with
             // "worker".
             const bool worker = name.rfind("worker", 0) == 0;
             for (const char* prefix : {"status_bubble_", "status_hp_"}) {
                 const std::string indicator = prefix + name;
                 s.RequireClass(indicator, {prefix == std::string("status_bubble_") ? "status_bubble"
                                            : worker                                ? "status_hp_worker"
                                                                                    : "status_hp_client"});
             }
             if (s.Has("status_bubble_" + name))
                 s.RequireParts(s.objects["status_bubble_" + name], {{"status_bubble", 1}, {"status_production", 1}});
         }
     }},
    {"PickItemsHaveRegionsMarksAndNoBlockerCycle",
     [](Scene& s, const Cafe&) {
         // Objects with an rgn attribute are the pick items: each needs two checkmark parts and a
         // point owned by the boss, and its picks children name its blockers.
         std::map<std::string, std::vector<std::string>> blockers;
         for (const auto& [name, object] : s.objects) {
             if (!object.attribute("rgn"))
                 continue;
             s.RequireParts(object, {{"checkmark", 2}});
             s.Require(object, bool(object.find_child_by_attribute("point", "owner", "boss")),
                       name + " has no pick point for the boss");
             for (const pugi::xml_node& pick : object.children("picks"))
                 blockers[name].push_back(pick.attribute("pick").value());
         }
         // A walk along the blockers that comes back to where it began is a cycle.
         for (const auto& [start, _] : blockers) {
             // A depth-first walk from each start over copies of the blocker lists; seen keeps a
             // name from being expanded twice, so the walk ends even on a cycle that does not pass
             // through start.
             std::vector<std::string> open = blockers[start];
             std::set<std::string> seen;
             while (!open.empty()) {
                 const std::string next = open.back();
                 open.pop_back();
                 // Reaching start again closes a cycle; the check runs for every name taken from
                 // the list, so each path back to start gives its own report.
                 s.Require(s.objects[start], next != start, start + " is its own blocker through a cycle");
                 if (next == start || !seen.insert(next).second)
                     continue;
                 // blockers[next] adds an empty list for a name without picks; std::map insertion
                 // keeps the outer loop's iterator valid, and such a name walks nothing.
                 for (const std::string& further : blockers[next])
                     open.push_back(further);
             }
         }
     }},
    {"BossGraphReachesEveryPickPoint",
     [](Scene& s, const Cafe&) {
         // The graph named boss; its points are where the boss can walk, and each object's boss
         // pick point joins them under the object's name.
         const pugi::xml_node graph = s.Root().child("graphs").find_child_by_attribute("graph", "name", "boss");
         s.Require({}, bool(graph), "no graph \"boss\"");
         if (!graph)
             return;
         std::map<std::string, std::pair<int, int>> points;
         for (const pugi::xml_node& point : graph.child("points").children("point")) {
             const std::string name = point.attribute("name").value();
             s.Require(point, name != "self", "the point name \"self\" is reserved");
             // A repeated point name keeps the position of its last element.
             points[name] = {point.attribute("x").as_int(), point.attribute("y").as_int()};
         }
         for (const auto& [name, object] : s.objects) {
             // A pick point stands at its offs_x and offs_y; an object named like a graph point
             // replaces that point's position.
             if (const pugi::xml_node pick = object.find_child_by_attribute("point", "owner", "boss"))
                 points[name] = {pick.attribute("offs_x").as_int(), pick.attribute("offs_y").as_int()};
         }
         std::map<std::string, std::vector<std::string>> next;
         // Edges are undirected: each one is added in both directions.
         for (const pugi::xml_node& edge : graph.child("edges").children("edge")) {
             const std::string p1 = edge.attribute("p1").value(), p2 = edge.attribute("p2").value();
             s.Require(edge, points.count(p1) && points.count(p2), "edge " + p1 + " - " + p2 + " names no point");
             // An edge naming an unknown point is reported and left out, so it cannot make any
             // pick point reachable.
             if (!points.count(p1) || !points.count(p2))
                 continue;
             // Two names at one position make an edge of length 0, for instance p1 and p2 both at
             // 100,200.
             s.Require(edge, points[p1] != points[p2], "edge " + p1 + " - " + p2 + " has length 0");
             next[p1].push_back(p2);
             next[p2].push_back(p1);
         }
         const std::string start = s.Has("boss") ? s.objects["boss"].attribute("start_point").value() : "";
         s.Require(graph, points.count(start) != 0, "the boss's start point \"" + start + "\" is not on the graph");
         // Depth-first from the start; the second value of insert marks a name as new, so each
         // point is pushed at most once.
         std::set<std::string> reached = {start};
         std::vector<std::string> open = {start};
         while (!open.empty()) {
             const std::string at = open.back();
             open.pop_back();
             for (const std::string& to : next[at]) {
                 if (reached.insert(to).second)
                     open.push_back(to);
             }
         }
         // Every object with a boss pick point must be reached under its own name.
         for (const auto& [name, object] : s.objects) {
             if (object.find_child_by_attribute("point", "owner", "boss"))
                 s.Require(object, reached.count(name) != 0, name + " cannot be reached from the start point");
         }
     }},
    {"StaticPartsStandOnTheScreenOrFollowAParent",
     [](Scene& s, const Cafe&) {
         for (const auto& [name, object] : s.objects) {
             const std::string kind = object.attribute("class").value();
             if (kind == "boss")
                 continue; // the mover's parts are placed by its feet
             for (const pugi::xml_node& part : object.children("part")) {
                 // Parts drawn with zover skip both the order point and the parent_z checks.
                 if (part.attribute("zover").as_bool())
                     continue;
                 // Three order points, order0 to order2, each inside 0..799 by 0..599; a missing
                 // coordinate reads as -1 and fails, so every such part needs all six attributes.
                 for (int i = 0; i < 3; ++i) {
                     const int x = part.attribute(("order" + std::to_string(i) + "_x").c_str()).as_int(-1);
                     const int y = part.attribute(("order" + std::to_string(i) + "_y").c_str()).as_int(-1);
                     s.Require(part, x >= 0 && x < 800 && y >= 0 && y < 600,
                               name + ":" + part.attribute("name").value() + " has an order point off the screen");
                 }
                 // parent_z reads object:part, as in client_place02:counter: it needs a colon, an
                 // existing object before it and a part of that name in it after.
                 const std::string parent = part.attribute("parent_z").value();
                 if (parent.empty())
                     continue;
                 const size_t colon = parent.find(':');
                 const bool found = colon != std::string::npos && s.Has(parent.substr(0, colon)) &&
                                    Scene::PartCount(s.objects[parent.substr(0, colon)], parent.substr(colon + 1)) > 0;
                 s.Require(part, found, "parent_z \"" + parent + "\" names no part");
             }
         }
     }},
    {"SkinsAndVisualUpgradesNameSceneObjects",
     [](Scene& s, const Cafe& cafe) {
         const pugi::xml_node param = s.Root().child("param");
         s.Require(param, param && param.attribute("upgrade_skin") && param.attribute("default_skin"),
                   "the scene's param needs upgrade_skin and default_skin");
         const pugi::xml_document* cfg = s.checker.Document(kCfg);
         if (!cfg)
             return;
         size_t entries = 0;
         // Entries whose range from min_level to max_level holds this cafe count: min_level 1 and
         // max_level 2 applies to cafes 1 and 2, not to 3.
         for (const pugi::xpath_node& entry : cfg->select_nodes("/root/upgrade/visual")) {
             const int low = entry.node().attribute("min_level").as_int();
             const int high = entry.node().attribute("max_level").as_int();
             if (cafe.number < low || cafe.number > high)
                 continue;
             ++entries;
             for (const pugi::xml_node& object : entry.node().children("object")) {
                 // A missing object is reported against the configuration, at the entry's object
                 // element, naming the scene in the message.
                 if (!s.Has(object.attribute("name").value()))
                     s.checker.Report(kCfg, object,
                                      std::string("no object \"") + object.attribute("name").value() + "\" in " +
                                          s.file);
             }
         }
         s.Require({}, entries > 0, "no visual upgrade for this cafe");
     }},
    {"FurnitureAndSourcesHaveTheirSequences",
     [](Scene& s, const Cafe&) {
         // The parts of the room, furniture and sources; the actors' own parts are drawn with the actors.
         const std::set<std::string> classes = {"item", "pickable", "tray", "period_item", "trash_bin"};
         for (const auto& [name, object] : s.objects) {
             const std::string kind = object.attribute("class").value();
             // Parts of other classes, the actors and indicators, are checked by rules of their
             // own.
             if (!classes.count(kind))
                 continue;
             // Trays, period items and trash bins are sources; the part named like the object
             // itself, such as part coffeemachine of object coffeemachine, carries the four
             // states.
             const bool source = kind == "tray" || kind == "period_item" || kind == "trash_bin";
             for (const pugi::xml_node& part : object.children("part")) {
                 const std::string partName = part.attribute("name").value();
                 // A source's own part lights up when chosen; the foam plays once; other parts only stand.
                 std::vector<std::string> animations = {"idle"};
                 if (partName == "cleaning")
                     animations = {"activation"};
                 else if (source && partName == name)
                     animations = {"idle", "activation", "deactivation", "ready"};
                 // A pick mark is named without the orientation.
                 const std::string orientation = partName == "checkmark" ? "" : object.attribute("orient").value();
                 // The sequence name runs part, skin, orientation and animation together: a
                 // cleaning part with no skin on an object oriented l asks for cleaninglactivation
                 // in anm/cleaning.anm.
                 for (const std::string& skin : s.PartSkins(part)) {
                     for (const std::string& animation : animations) {
                         s.checker.RequireAnmSequence("anm/" + partName + ".anm",
                                                      partName + skin + orientation + animation, s.file, part);
                     }
                 }
             }
         }
     }},
    {"EverySheetOfThePartsAnimationsExists",
     [](Scene& s, const Cafe&) {
         // Each part plays anm/<part name>.anm; a sheet missing from the data would draw its sequences as nothing.
         std::set<std::string> asked;
         for (const auto& [name, object] : s.objects) {
             for (const pugi::xml_node& part : object.children("part")) {
                 const std::string partName = part.attribute("name").value();
                 // Each part name is asked once per scene, at its first part element; later parts
                 // of that name add no further report.
                 if (asked.insert(partName).second)
                     s.checker.RequireAnmSheets("anm/" + partName + ".anm", s.file, part);
             }
         }
         s.Require({}, !asked.empty(), "no part in the scene");
     }},
    {"BossHasEveryPoseInEveryDirection",
     [](Scene& s, const Cafe&) {
         // A missing boss gives a single report, and nothing is asked of anm/boss.anm.
         if (!s.Has("boss"))
             return s.Require({}, false, "no boss");
         const pugi::xml_node body = s.objects["boss"].find_child_by_attribute("part", "name", "boss");
         // Eight orientations, each with nine poses: 72 body sequences in anm/boss.anm.
         for (const char* orientation : {"t", "tr", "r", "br", "b", "bl", "l", "tl"}) {
             for (const char* animation : {"boss_idle_full_second", "boss_idle_full", "boss_idle_second",
                                           "boss_idle_empty1", "boss_idle_empty2", "boss_move_full_second",
                                           "boss_move_full", "boss_move_second", "boss_move_empty"})
                 s.checker.RequireAnmSequence("anm/boss.anm", std::string("boss") + orientation + animation, s.file,
                                              body);
             // The hands: the tray, every mask of four slots, the super product and the cloth.
             std::vector<std::string> held = {"super", "wash"};
             // Masks 0 to 15 written with the highest slot first: 5 gives 0101 and 8 gives 1000.
             for (int mask = 0; mask < 16; ++mask) {
                 std::string text;
                 for (int slot = 3; slot >= 0; --slot)
                     text += char('0' + ((mask >> slot) & 1));
                 held.push_back(text);
             }
             // Eighteen held things (super, wash and the sixteen masks) times four hand poses: 72
             // sequences per orientation, 576 in all.
             for (const std::string& item : held) {
                 for (const char* hand : {"boss_idle_full", "boss_idle_second", "boss_move_full", "boss_move_second"})
                     s.checker.RequireAnmSequence("anm/held_items.anm",
                                                  std::string("held_items") + orientation + item + hand, s.file, body);
             }
         }
     }},
    {"WorkersAndClientsHaveEveryPoseInEverySkin",
     [](Scene& s, const Cafe&) {
         // Both lists of skins come from the configuration; without it this rule adds no report of
         // its own.
         const pugi::xml_document* cfg = s.checker.Document(kCfg);
         if (!cfg)
             return;
         const auto names = [&](const char* query) {
             std::vector<std::string> found;
             for (const pugi::xpath_node& node : cfg->select_nodes(query))
                 found.push_back(node.node().attribute("name").value());
             return found;
         };
         const std::vector<std::string> workerTypes = names("/root/workers/worker");
         const std::vector<std::string> clientKinds = names("/root/clients/client");
         // skins refers to the vectors above, which outlive the array built here.
         const struct {
             const char* object;
             const char* part;
             const std::vector<std::string>& skins;
             std::vector<std::string> animations;
         } figures[] = {
             {"worker[0-9]+",
              "worker_up",
              workerTypes,
              {"idle_green", "direct_character", "ready_green_action", "ready_green_begin", "ready_green_end",
               "switch_work", "switch_idle", "cooking_idle", "cooking_process_01", "cooking_process_02",
               "cooking_process_03", "idle_broken_workplace"}},
             {"client[0-9]+",
              "client_stand_up",
              clientKinds,
              {"direct_green", "direct_yellow", "scandal", "go_happy", "go_unhappy", "go_sitting", "idle_thinking",
               "idle_green", "idle_yellow", "discontent"}},
             {"client_sit[0-9]+",
              "client_sitting_up",
              clientKinds,
              {"eating_process", "idle_green", "idle_yellow", "discontent", "scandal", "direct_green", "direct_yellow",
               "go_happy", "go_unhappy"}},
         };
         for (const auto& figure : figures) {
             for (const pugi::xml_node& object : s.Matching(figure.object)) {
                 const std::string orientation = object.attribute("orient").value();
                 // find_child_by_attribute gives an empty node when the object lacks the part; the
                 // sequences are asked all the same.
                 const pugi::xml_node part = object.find_child_by_attribute("part", "name", figure.part);
                 for (const std::string& skin : figure.skins) {
                     // Part, skin, orientation and animation run together, so every skin must have
                     // every pose in the object's own orientation.
                     for (const std::string& animation : figure.animations)
                         s.checker.RequireAnmSequence(std::string("anm/") + figure.part + ".anm",
                                                      figure.part + skin + orientation + animation, s.file, part);
                 }
             }
         }
     }},
    {"PlacesHoldTrayPackAndMoney",
     [](Scene& s, const Cafe&) {
         // A counter place shows a tray or a bag for its client on the counter, which stays when the place is
         // empty; every place drops the client's money.
         for (const pugi::xml_node& place : s.Matching("client_(sit_)?place[0-9]+")) {
             // The prefix test tells counter places, client_place..., from seated ones,
             // client_sit_place..., which need no counter part.
             const bool counter = std::string(place.attribute("name").value()).rfind("client_place", 0) == 0;
             if (counter)
                 s.RequireParts(place, {{"counter", 1}});
             for (const pugi::xml_node& part : place.children("part")) {
                 const std::string name = part.attribute("name").value();
                 std::vector<std::string> animations;
                 // Parts other than bar and client_money get no animations, so no sequence is
                 // asked of them.
                 if (name == "bar")
                     animations = {"idle", "tray", "pack"};
                 else if (name == "client_money")
                     animations = {"idle", "activation"};
                 // Any object's counter part satisfies this;
                 // StaticPartsStandOnTheScreenOrFollowAParent checks that the named part exists.
                 if (name == "bar")
                     s.Require(part,
                               std::string(part.attribute("parent_z").value()).find(":counter") != std::string::npos,
                               "the place's bar is not drawn over its counter");
                 for (const std::string& skin : s.PartSkins(part)) {
                     for (const std::string& animation : animations)
                         s.checker.RequireAnmSequence("anm/" + name + ".anm", name + skin + animation, s.file, part);
                 }
             }
         }
     }},
    {"WorkerUpgradesAndToolsFollowEveryPose",
     [](Scene& s, const Cafe&) {
         const pugi::xml_document* cfg = s.checker.Document(kCfg);
         if (!cfg)
             return;
         for (const pugi::xml_node& worker : s.Matching("worker[0-9]+")) {
             // The two upgrades and the tool follow every worker type through the same twelve
             // poses as worker_up, but with no orientation in the sequence name.
             for (const char* part : {"worker_upgrade_1", "worker_upgrade_2", "worker_tool"}) {
                 // When the worker lacks the part, its reports are placed at the worker.
                 const pugi::xml_node at = worker.find_child_by_attribute("part", "name", part);
                 for (const pugi::xpath_node& type : cfg->select_nodes("/root/workers/worker")) {
                     for (const char* animation :
                          {"idle_green", "direct_character", "ready_green_action", "ready_green_begin",
                           "ready_green_end", "switch_work", "switch_idle", "cooking_idle", "cooking_process_01",
                           "cooking_process_02", "cooking_process_03", "idle_broken_workplace"})
                         s.checker.RequireAnmSequence(std::string("anm/") + part + ".anm",
                                                      part + std::string(type.node().attribute("name").value()) +
                                                          animation,
                                                      s.file, at ? at : worker);
                 }
             }
         }
     }},
    {"EffectsExistAndTakeTheMessagesOfTheirHosts",
     [](Scene& s, const Cafe&) {
         const pugi::xml_document* library = s.checker.Document(kEffects);
         // Without the library the rule reports once and checks nothing further.
         if (!library)
             return s.Require({}, false, "no effect library");
         // What the game sends to each kind of host, and the messages after which the host must end hidden (a
         // money label that stayed visible would never be free again).
         struct Host {
             // Matched against the whole object name.
             std::regex object;
             std::string part; // empty: the object's own effect
             // Each must be a message entry of the effect.
             std::vector<std::string> messages;
             // Each must also start a timer that ends in a hide, checked by EndsHidden.
             std::vector<std::string> endHidden;
         };
         // One object may match several hosts: table04 matches the cleaning, upgrade and on_add
         // hosts, and each of them is checked.
         const Host hosts[] = {
             {std::regex("client(_sit)?[0-9]+"), "", {"onshow", "onhide"}, {"onhide"}},
             {std::regex("bonus"), "cash", {"on_cash", "on_penalty"}, {"on_cash", "on_penalty"}},
             {std::regex("bonus"), "bonus", {"on_bonus"}, {"on_bonus"}},
             {std::regex("client_(sit_)?place[0-9]+"), "client_money", {"onshow"}, {"onshow"}},
             {std::regex("status_bubble_.*"),
              "status_bubble",
              {"shake_start", "shake_stop", "product_highlight", "hide_product_highlight"},
              {}},
             {std::regex("status_hp_.*"), "", {"on_blink_hp", "off_blink_hp"}, {}},
             {std::regex("table[0-9]+"), "cleaning", {"onshow"}, {"onshow"}},
             {std::regex("floor|decor|table[0-9]+|client_(sit_)?place[0-9]+"), "", {"on_upgrade", "on_downgrade"}, {}},
             {std::regex("worker[0-9]+|table[0-9]+|client_(sit_)?place[0-9]+"), "", {"on_add"}, {}},
         };
         for (const auto& [name, object] : s.objects) {
             for (const Host& host : hosts) {
                 if (!std::regex_match(name, host.object))
                     continue;
                 std::vector<pugi::xml_node> nodes;
                 // An empty part checks the object's own effect; a named part checks every part of
                 // that name, such as each of the bonus object's six cash parts.
                 if (host.part.empty())
                     nodes.push_back(object);
                 for (const pugi::xml_node& part : object.children("part")) {
                     if (!host.part.empty() && host.part == part.attribute("name").value())
                         nodes.push_back(part);
                 }
                 for (const pugi::xml_node& node : nodes) {
                     const std::string effectName = node.attribute("effect").value();
                     // The effect is found by an XPath predicate on its name attribute, and the
                     // first match is taken.
                     const pugi::xml_node effect =
                         library->select_node(("/effects/effect[@name='" + effectName + "']").c_str()).node();
                     s.Require(node, bool(effect),
                               name + (host.part.empty() ? "" : ":" + host.part) + " has no effect (\"" + effectName +
                                   "\" is not in the library)");
                     if (!effect)
                         continue;
                     for (const std::string& message : host.messages)
                         s.Require(
                             node,
                             bool(effect.child("messages").find_child_by_attribute("message", "name", message.c_str())),
                             "effect " + effectName + " takes no \"" + message + "\"");
                     for (const std::string& message : host.endHidden)
                         s.Require(node, EndsHidden(effect, message),
                                   "effect " + effectName + " does not end hidden after \"" + message + "\"");
                 }
             }
         }
     }},
    {"IndicatorsHaveEveryIconWishAndStep",
     [](Scene& s, const Cafe&) {
         // These sequences belong to the indicator classes as a whole, so every report is placed
         // at the scene's root.
         const pugi::xml_node at = s.Root();
         // Part and animation run together: status_bubble with aggro_active asks for
         // status_bubbleaggro_active in anm/status_bubble.anm.
         const auto require = [&](const std::string& part, const std::string& animation) {
             s.checker.RequireAnmSequence("anm/" + part + ".anm", part + animation, s.file, at);
         };
         // Six icons, each with a plain and an _active sequence.
         for (const char* icon : {"client", "multi_client", "aggro", "small", "broken", "worker"}) {
             require("status_bubble", icon);
             require("status_bubble", std::string(icon) + "_active");
         }
         // The same sixteen masks as the boss's hands, highest slot first.
         for (int mask = 0; mask < 16; ++mask) {
             std::string text;
             for (int slot = 3; slot >= 0; --slot)
                 text += char('0' + ((mask >> slot) & 1));
             require("status_production", text);
         }
         for (const char* state : {"ready", "think", "scandal", "broken", "working"})
             require("status_production", state);
         // Each worker type's product_type needs a status_production sequence as well.
         if (const pugi::xml_document* cfg = s.checker.Document(kCfg)) {
             for (const pugi::xpath_node& worker : cfg->select_nodes("/root/workers/worker"))
                 require("status_production", worker.node().attribute("product_type").value());
         }
         // The worker's bar has thirteen steps, point00 to point12, the client's seven, point00 to
         // point06; %02d pads step 3 to point03idle.
         for (int step = 0; step <= 12; ++step) {
             char name[24]; // room for any int: the compiler does not bound the step
             std::snprintf(name, sizeof name, "point%02didle", step);
             require("status_hp_worker", name);
             if (step <= 6)
                 require("status_hp_client", name);
         }
         // The client's hp bar also needs a face for each of the four moods.
         for (const char* mood : {"greenidle", "yellowidle", "redidle", "freezeidle"})
             require("status_hp_client_smile", mood);
         for (const char* part : {"status_hp_client_back", "status_hp_worker_back", "cash", "bonus"})
             require(part, "idle");
     }},
};

// One test's parameter: a rule together with the cafe it is checked on.
struct Case {
    Rule rule;
    Cafe cafe;
};

// gtest prints a parameter through this, for instance "BossHasItsPartsStartAndRecord cafe2".
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.rule.name << " cafe" << c.cafe.number;
}

// Cafe by cafe: every rule for cafe 1, then cafe 2, then cafe 3; 19 rules by 3 cafes make 57
// cases.
std::vector<Case> Cases()
{
    std::vector<Case> cases;
    for (const Cafe& cafe : kCafes) {
        for (const Rule& rule : kRules)
            cases.push_back({rule, cafe});
    }
    return cases;
}

class CafesSceneRules : public ::testing::TestWithParam<Case> {};

TEST_P(CafesSceneRules, Holds)
{
    // Each test makes its own checker and scene, and passes only if this one rule left no problem
    // in that checker.
    ContentChecker checker = MakeChecker();
    Scene scene(checker, GetParam().cafe);
    GetParam().rule.check(scene, GetParam().cafe);
    // When a rule fails, all of its reports are printed together through ReportText.
    EXPECT_TRUE(checker.Problems().empty()) << checker.ReportText();
}

// Names like TutorialObjectsArePresent_cafe1; the rule names differ, so every name is distinct, as
// gtest needs.
INSTANTIATE_TEST_SUITE_P(BuiltScenes, CafesSceneRules, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.rule.name) + "_cafe" +
                                    std::to_string(info.param.cafe.number);
                         });

} // namespace
