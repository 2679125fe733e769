/*
 * Turns a level table (an XML recipe whose root is "levels") into one level file per career day,
 * "cfg/l<num>.xml", or per survival cafe, "cfg/e<num>.xml", keeping the table line of every
 * element. Generator::Run reads the rows in document order: pay rows fill a map of green pay per
 * client kind, setup rows build named setups that may start from an earlier one, and day and
 * survival rows copy a setup, apply their own children and build an Element tree. Write turns that
 * tree into indented XML text and records one origin per element. Any fault is thrown as a Fault
 * and ends the run, so GenerateLevels writes files only when every row succeeded.
 */
#include "tools/levels/LevelGenerator.h"

#include "tools/xmlconv/XmlAssemble.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

namespace LevelTool {

namespace {

namespace fs = std::filesystem;

// Day rows take num from 1 to this bound, giving cfg/l1.xml to cfg/l59.xml.
constexpr int kCareerDays = 59;
// Survival rows take num from 1 to this bound, giving cfg/e1.xml to cfg/e3.xml.
constexpr int kSurvivalCafes = 3;
constexpr int kPartKinds = 5;
// A "weights" row's stage runs from 1 to this bound and becomes the last two digits of its bonus
// keys.
constexpr int kPartStages = 40;
// A slower tray part moves 0 pixels in a 10 ms frame and never arrives.
constexpr double kLeastPartSpeed = 100.0;
// The index plus one is the kind's number in the bonus keys, so "coin" is 01 and "speed" is 05;
// the order must not change.
const char* const kPartKindNames[kPartKinds] = {"coin", "clean", "ice", "happy", "speed"};

/// A fault of the table: the line it was found on and what is wrong there.
struct Fault {
    // The table's line as given by Recipe::LineOf; GenerateLevels prints it after the table's
    // path.
    size_t line;
    std::string message;
};

/// One element of a level file, with the table line it came from.
struct Element {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<Element> children;
    size_t line = 0;

    Element(std::string n, size_t l) : name(std::move(n)), line(l) {}
    // Appends without checking for an earlier key, and attributes are written in the order set;
    // returns the element itself so calls can be chained.
    Element& Set(const std::string& key, const std::string& value)
    {
        attributes.emplace_back(key, value);
        return *this;
    }
    // The returned reference points into `children` and stays valid only until the next Add on the
    // same element, since a push_back may move the vector's storage.
    Element& Add(Element child)
    {
        children.push_back(std::move(child));
        return children.back();
    }
};

// Single quotes are left alone because Write always puts values in double quotes; "a<b" becomes
// "a&lt;b".
std::string Escape(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The origin is pushed before the element's text, so origins hold one entry per element in the
// order the elements open (each before its children). Each level of depth indents by two spaces,
// and an element without children is written self-closing.
void Write(const Element& element, int depth, const std::string& source, XmlConvert::Assembled& out)
{
    out.origins.push_back({source, element.line});
    out.utf8 += std::string(size_t(depth) * 2, ' ') + "<" + element.name;
    for (const auto& [key, value] : element.attributes)
        out.utf8 += " " + key + "=\"" + Escape(value) + "\"";
    if (element.children.empty()) {
        out.utf8 += "/>\n";
        return;
    }
    out.utf8 += ">\n";
    for (const Element& child : element.children)
        Write(child, depth + 1, source, out);
    out.utf8 += std::string(size_t(depth) * 2, ' ') + "</" + element.name + ">\n";
}

/// A number as the level files write it: no exponent, no trailing zeros.
std::string Number(double value)
{
    // Rounds to three decimals and then strips zeros only behind the point: 2.5 gives "2.500" and
    // then "2.5", 100 gives "100.000" and then "100", and -0.0001 gives "-0.000", then "-0", which
    // is returned as "0".
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string s = text;
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

// Empty pieces are dropped, so "a  b" or "a,,b" gives two words; with the default only the space
// separates, not tabs.
std::vector<std::string> Words(const std::string& text, char separator = ' ')
{
    std::vector<std::string> words;
    std::string word;
    std::istringstream stream(text);
    while (std::getline(stream, word, separator)) {
        if (!word.empty())
            words.push_back(word);
    }
    return words;
}

// The whole text must be used: trailing text, even a space, fails, and std::isfinite turns away
// "inf" and "nan".
bool ParseNumber(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(value);
}

// Goes through ParseNumber, so "3.0" and "1e2" are taken as 3 and 100 while "2.5" fails; the 1e9
// bound keeps the cast to int in range.
bool ParseInt(const std::string& text, int& value)
{
    double number = 0;
    if (!ParseNumber(text, number) || number != std::floor(number) || std::fabs(number) > 1e9)
        return false;
    value = int(number);
    return true;
}

/// A product mask of the four tray slots: '0' or '1' each, not all empty.
bool IsMask(const std::string& entry)
{
    // "1010" passes, while "0000", "101" and "10a0" fail.
    return entry.size() == 4 && entry.find_first_not_of("01") == std::string::npos && entry != "0000";
}

/// An object of a level with its state; stop = absent until a survival stage switches it on.
struct ObjectState {
    // An empty skin or anim is still written, as an empty attribute.
    std::string name, skin, anim;
    bool stop = false;
    size_t line = 0;
};

struct PartWeights {
    double weights[kPartKinds] = {};
    size_t line = 0;
};

/// What a setup gives its days.
struct Setup {
    std::string doc;
    size_t docLine = 0;
    std::vector<ObjectState> objects;
    // Either is replaced as a whole when a later setup or row gives its own, inherited ones
    // included.
    std::optional<Element> ach;
    std::optional<Element> parts;
};

// Keeps pay rows and setups across rows, so a row can only use the pay and setups written above
// it.
class Generator {
public:
    // The recipe is held by reference and must outlive the generator; GenerateLevels keeps both in
    // one scope.
    Generator(const XmlConvert::Recipe& recipe, std::string source) : mRecipe(recipe), mSource(std::move(source)) {}

    bool Run(std::map<std::string, XmlConvert::Assembled>& files, Fault& fault)
    {
        // Every check below throws a Fault; catching it here stops at the first fault and turns it
        // into the return value.
        try {
            const pugi::xml_node root = mRecipe.document.document_element();
            if (std::string(root.name()) != "levels")
                throw Fault{mRecipe.LineOf(root), "the table's root element must be \"levels\""};
            for (const pugi::xml_node& node : XmlConvert::ElementChildren(root)) {
                const std::string kind = node.name();
                if (kind == "pay")
                    ReadPay(node);
                else if (kind == "setup")
                    ReadSetup(node);
                else if (kind == "day")
                    MakeLevel(node, false, files);
                else if (kind == "survival")
                    MakeLevel(node, true, files);
                else
                    throw Fault{Line(node), "unknown row \"" + kind + "\""};
            }
        } catch (const Fault& caught) {
            fault = caught;
            return false;
        }
        return true;
    }

private:
    [[nodiscard]] size_t Line(const pugi::xml_node& node) const { return mRecipe.LineOf(node); }

    /// A row carries only the attributes its kind knows: a misspelt one would otherwise be dropped without a word.
    void OnlyAttributes(const pugi::xml_node& node, std::initializer_list<const char*> known) const
    {
        for (const pugi::xml_attribute& attribute : node.attributes()) {
            // Names are compared exactly, so a change of case counts as an unknown attribute.
            if (std::none_of(known.begin(), known.end(),
                             [&](const char* name) { return std::string(name) == attribute.name(); }))
                throw Fault{Line(node),
                            std::string("\"") + node.name() + "\" has no attribute \"" + attribute.name() + "\""};
        }
    }

    // A missing attribute and an empty one are both faults, so callers never see an empty value.
    std::string Required(const pugi::xml_node& node, const char* attribute) const
    {
        const pugi::xml_attribute found = node.attribute(attribute);
        if (!found || std::string(found.value()).empty())
            throw Fault{Line(node), std::string("\"") + node.name() + "\" needs the attribute \"" + attribute + "\""};
        return found.value();
    }

    // `least` is inclusive: with 0, "0" passes and "-1" fails.
    double RequiredNumber(const pugi::xml_node& node, const char* attribute, double least) const
    {
        double value = 0;
        const std::string text = Required(node, attribute);
        if (!ParseNumber(text, value) || value < least)
            throw Fault{Line(node), std::string("\"") + attribute + "\" must be a number of at least " + Number(least) +
                                        ", not \"" + text + "\""};
        return value;
    }

    // Both bounds are inclusive; "2.0" counts as the whole number 2.
    int RequiredInt(const pugi::xml_node& node, const char* attribute, int least, int most) const
    {
        int value = 0;
        const std::string text = Required(node, attribute);
        if (!ParseInt(text, value) || value < least || value > most)
            throw Fault{Line(node), std::string("\"") + attribute + "\" must be a whole number from " +
                                        std::to_string(least) + " to " + std::to_string(most) + ", not \"" + text +
                                        "\""};
        return value;
    }

    void ReadPay(const pugi::xml_node& node)
    {
        OnlyAttributes(node, {"kind", "green"});
        const std::string kind = Required(node, "kind");
        // A later pay row for the same kind replaces the value, but only for rows below it, since
        // days read the map when they are made.
        mPay[kind] = RequiredNumber(node, "green", 0);
    }

    // A name already present is replaced in its place, so a row redefining a setup's object keeps
    // the setup's order; new names are appended.
    static void Place(std::vector<ObjectState>& objects, ObjectState object)
    {
        for (ObjectState& existing : objects) {
            if (existing.name == object.name) {
                existing = std::move(object);
                return;
            }
        }
        objects.push_back(std::move(object));
    }

    // With num limited to 1..99, 7 gives "07" and the result is always two digits.
    static std::string TwoDigits(int number)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%02d", number);
        return text;
    }

    /// Reads an object child (object, worker, stand, seat) into the list; false for another element.
    bool ReadObject(const pugi::xml_node& node, std::vector<ObjectState>& objects, bool stop) const
    {
        const std::string kind = node.name();
        const size_t line = Line(node);
        // Workplaces and places stand still in their idle picture; the actors on them are animated by the game.
        const auto add = [&](const std::string& name, const std::string& skin, const char* anim = "") {
            Place(objects, ObjectState{name, skin, anim, stop, line});
        };
        if (kind == "object") {
            OnlyAttributes(node, {"name", "skin", "anim", "stop"});
            // The object is stopped when the caller asks (unlocks do) or when its own "stop" reads
            // as true; a missing skin or anim becomes an empty string.
            ObjectState object{Required(node, "name"), node.attribute("skin").value(), node.attribute("anim").value(),
                               stop || node.attribute("stop").as_bool(), line};
            Place(objects, std::move(object));
        } else if (kind == "worker") {
            OnlyAttributes(node, {"num", "type"});
            // Worker 3 of type "chef" places "table03" (idle), "worker03" with skin "chef" and its
            // two status objects; declaring worker 3 again replaces all four by name.
            const std::string n = TwoDigits(RequiredInt(node, "num", 1, 99));
            add("table" + n, "", "idle");
            add("worker" + n, Required(node, "type"));
            add("status_bubble_worker" + n, "");
            add("status_hp_worker" + n, "");
        } else if (kind == "stand") {
            OnlyAttributes(node, {"num"});
            const std::string n = TwoDigits(RequiredInt(node, "num", 1, 99));
            add("client_place" + n, "", "idle");
            add("client" + n, "");
            add("status_bubble_client" + n, "");
            add("status_hp_client" + n, "");
        } else if (kind == "seat") {
            OnlyAttributes(node, {"num"});
            const std::string n = TwoDigits(RequiredInt(node, "num", 1, 99));
            add("client_sit_place" + n, "", "idle");
            add("client_sit" + n, "");
            add("status_bubble_client_sit" + n, "");
            add("status_hp_client_sit" + n, "");
        } else {
            return false;
        }
        return true;
    }

    /// A copy of the element with its attributes as written, under another name.
    Element Copy(const pugi::xml_node& node, const std::string& name) const
    {
        // Attributes are copied as written with no further check; callers check what they need.
        Element element(name, Line(node));
        for (const pugi::xml_attribute& attribute : node.attributes())
            element.Set(attribute.name(), attribute.value());
        return element;
    }

    Element ReadParts(const pugi::xml_node& node) const
    {
        OnlyAttributes(node, {"speed"});
        Element parts("partparams", Line(node));
        // Below kLeastPartSpeed a part would never arrive (see the constant), so such a speed is a
        // fault.
        const double speed = RequiredNumber(node, "speed", kLeastPartSpeed);
        parts.Set("speed", Number(speed));
        std::set<int> stages;
        for (const pugi::xml_node& row : XmlConvert::ElementChildren(node)) {
            if (std::string(row.name()) != "weights")
                throw Fault{Line(row), "\"parts\" holds only \"weights\" rows"};
            OnlyAttributes(row, {"stage", "coin", "clean", "ice", "happy", "speed"});
            const int stage = RequiredInt(row, "stage", 1, kPartStages);
            // The set finds a stage given twice; stages may come in any order.
            if (!stages.insert(stage).second)
                throw Fault{Line(row), "stage " + std::to_string(stage) + " has its weights twice"};
            int nonZero = 0;
            for (int kind = 0; kind < kPartKinds; ++kind) {
                const pugi::xml_attribute attribute = row.attribute(kPartKindNames[kind]);
                // A missing kind counts as a weight of 0: no bonus key is written for it.
                if (!attribute)
                    continue;
                double weight = 0;
                if (!ParseNumber(attribute.value(), weight) || weight < 0)
                    throw Fault{Line(row), std::string("the weight \"") + kPartKindNames[kind] +
                                               "\" must be a number of at least 0"};
                if (weight == 0)
                    continue;
                ++nonZero;
                char key[32]; // room for any two ints: the compiler cannot see their bounds
                // Kind "ice" (index 2) at stage 7 gives the key "bonus0307".
                std::snprintf(key, sizeof key, "bonus%02d%02d", kind + 1, stage);
                parts.Set(key, Number(weight));
            }
            // With one kind the tray's rule against a third part of the same kind leaves nothing to draw.
            if (nonZero < 2)
                throw Fault{Line(row), "a stage needs at least two kinds of part with a weight above 0"};
        }
        // A "parts" element with no weights rows is a fault.
        if (stages.empty())
            throw Fault{Line(node), "\"parts\" needs at least one \"weights\" row"};
        return parts;
    }

    /// Reads the shared children (objects, ach, parts) into the setup; false for another element.
    bool ReadShared(const pugi::xml_node& node, Setup& setup) const
    {
        const std::string kind = node.name();
        // Objects come first; here they are never stopped, unlike those of unlocks.
        if (ReadObject(node, setup.objects, false))
            return true;
        if (kind == "ach") {
            // Kept verbatim under the name "achparams", replacing any inherited one.
            setup.ach = Copy(node, "achparams");
            return true;
        }
        if (kind == "parts") {
            setup.parts = ReadParts(node);
            return true;
        }
        return false;
    }

    void ReadSetup(const pugi::xml_node& node)
    {
        OnlyAttributes(node, {"name", "base", "doc"});
        const std::string name = Required(node, "name");
        // Names are unique; a base is looked up only among setups already read, so a setup cannot
        // refer to itself or to a later one.
        if (mSetups.count(name))
            throw Fault{Line(node), "the setup \"" + name + "\" is defined twice"};
        Setup setup;
        if (const pugi::xml_attribute base = node.attribute("base")) {
            const auto found = mSetups.find(base.value());
            if (found == mSetups.end())
                throw Fault{Line(node), std::string("no setup \"") + base.value() + "\" above this row"};
            // The whole base is copied, then this row's doc and children change the copy, so the
            // base stays as it was.
            setup = found->second;
        }
        if (const pugi::xml_attribute doc = node.attribute("doc")) {
            setup.doc = doc.value();
            setup.docLine = Line(node);
        }
        for (const pugi::xml_node& child : XmlConvert::ElementChildren(node)) {
            if (!ReadShared(child, setup))
                throw Fault{Line(child), std::string("a setup cannot hold \"") + child.name() + "\""};
        }
        mSetups.emplace(name, std::move(setup));
    }

    /// An order: product masks and at most one "sit", which follows a product.
    std::vector<std::string> ReadOrder(const std::string& text, size_t line) const
    {
        // Only commas separate entries, so "1000, 0100" fails: " 0100" with its space is no mask.
        const std::vector<std::string> entries = Words(text, ',');
        if (entries.empty())
            throw Fault{line, "an order needs at least one product"};
        int sits = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            const std::string& entry = entries[i];
            // "1000,sit,0100" passes; "sit,1000" and "1000,sit,0100,sit" are faults.
            if (entry == "sit") {
                if (i == 0)
                    throw Fault{line, "the order \"" + text + "\" must begin with a product before \"sit\""};
                if (++sits > 1)
                    throw Fault{line, "the order \"" + text + "\" asks to sit down twice"};
            } else if (!IsMask(entry)) {
                throw Fault{line, "\"" + entry + "\" in the order \"" + text +
                                      "\" is neither a product mask (four of 0 and 1) nor \"sit\""};
            }
        }
        return entries;
    }

    struct Arrival {
        double time;
        std::string type;
        std::vector<std::string> order;
        size_t line;
    };

    void ReadClients(const pugi::xml_node& node, std::vector<Arrival>& arrivals) const
    {
        // A "client" row is one arrival; anything else reaching here is a "clients" row, since
        // MakeLevel passes only those two kinds.
        if (std::string(node.name()) == "client") {
            OnlyAttributes(node, {"time", "type", "order"});
            arrivals.push_back({RequiredNumber(node, "time", 0), Required(node, "type"),
                                ReadOrder(Required(node, "order"), Line(node)), Line(node)});
            return;
        }
        OnlyAttributes(node, {"start", "every", "count", "types", "orders"});
        double time = RequiredNumber(node, "start", 0);
        const int count = RequiredInt(node, "count", 1, 1000);
        std::vector<double> gaps;
        for (const std::string& word : Words(Required(node, "every"))) {
            double gap = 0;
            if (!ParseNumber(word, gap) || gap <= 0)
                throw Fault{Line(node), "\"every\" holds gaps in seconds above 0, not \"" + word + "\""};
            gaps.push_back(gap);
        }
        const std::vector<std::string> types = Words(Required(node, "types"));
        const std::vector<std::string> orders = Words(Required(node, "orders"));
        if (gaps.empty() || types.empty() || orders.empty())
            throw Fault{Line(node), "\"every\", \"types\" and \"orders\" each need at least one word"};
        // Types, orders and gaps are each cycled by the arrival's index. With start 10, every "5
        // 15" and count 3 the times come out as 10, 15 and 30.
        for (int i = 0; i < count; ++i) {
            arrivals.push_back({time, types[size_t(i) % types.size()],
                                ReadOrder(orders[size_t(i) % orders.size()], Line(node)), Line(node)});
            time += gaps[size_t(i) % gaps.size()];
        }
    }

    /// The goal as written, or a share of the day's most pay ("45%"), rounded down to a multiple of 5.
    int ReadGoal(const pugi::xml_node& node, const char* attribute, double mostPay) const
    {
        std::string text = Required(node, attribute);
        double value = 0;
        // Required gave a non-empty text, so back() is safe.
        if (text.back() == '%') {
            text.pop_back();
            if (!ParseNumber(text, value) || value <= 0 || value > 100)
                throw Fault{Line(node), std::string("\"") + attribute +
                                            "\" as a share must lie above 0 % and at "
                                            "most 100 %"};
            if (mostPay <= 0)
                throw Fault{Line(node), std::string("\"") + attribute +
                                            "\" is a share of the day's pay, but its clients pay nothing"};
            // With a most pay of 230 and "45%": 230 × 45 / 100 = 103.5, divided by 5 is 20.7,
            // floored to 20, times 5 gives 100.
            value = std::floor(mostPay * value / 100.0 / 5.0) * 5.0;
        } else if (!ParseNumber(text, value) || value != std::floor(value)) {
            throw Fault{Line(node),
                        std::string("\"") + attribute + "\" must be a whole number or a share, not \"" + text + "\""};
        }
        // A share can round down to 0: 50 % of a most pay of 8 gives 4, which floors to 0 and is
        // turned away here.
        if (value <= 0)
            throw Fault{Line(node), std::string("\"") + attribute + "\" must come to more than 0"};
        return int(value);
    }

    /// What the client kind pays per product in the green mood on this day; false when the table does not say.
    bool GreenPay(const std::string& kind, const std::map<std::string, double>& overrides, double& pay) const
    {
        // A day's override_client pay comes before the table's pay row for the same kind.
        if (const auto found = overrides.find(kind); found != overrides.end()) {
            pay = found->second;
            return true;
        }
        const auto found = mPay.find(kind);
        if (found == mPay.end())
            return false;
        pay = found->second;
        return true;
    }

    Element ReadTemplate(const pugi::xml_node& node) const
    {
        OnlyAttributes(node, {"name", "stand", "sit"});
        Element element("order_template", Line(node));
        element.Set("name", Required(node, "name"));
        Element stand("stand", Line(node));
        stand.Set("prob", Number(RequiredNumber(node, "stand", 0)));
        Element sit("sit", Line(node));
        sit.Set("prob", Number(RequiredNumber(node, "sit", 0)));
        // A seated client's orders begin with the wish to sit down; its later lists add products to it.
        Element sitDown("order_list", Line(node));
        sitDown.Set("prob", "1");
        // The sit-down list holds one order, "sit", with probability 1.
        sitDown.Add(Element("order", Line(node))).Set("name", "sit").Set("prob", "1");
        sit.Add(std::move(sitDown));
        bool standListed = false;
        for (const pugi::xml_node& child : XmlConvert::ElementChildren(node)) {
            const std::string kind = child.name();
            if (kind != "stand_list" && kind != "sit_list")
                throw Fault{Line(child), "a template holds \"stand_list\" and \"sit_list\" rows only"};
            OnlyAttributes(child, {"prob", "orders"});
            Element list("order_list", Line(child));
            list.Set("prob", Number(RequiredNumber(child, "prob", 0)));
            for (const std::string& word : Words(Required(child, "orders"))) {
                // "1010:2" gives mask 1010 with weight 2; "1010" alone has weight 1; "1010:"
                // fails, since an empty weight does not parse.
                const size_t colon = word.find(':');
                const std::string name = word.substr(0, colon);
                double prob = 1;
                if (colon != std::string::npos && (!ParseNumber(word.substr(colon + 1), prob) || prob <= 0))
                    throw Fault{Line(child), "\"" + word + "\": the weight after ':' must be above 0"};
                if (!IsMask(name))
                    throw Fault{Line(child), "\"" + name + "\" is not a product mask (four of 0 and 1)"};
                list.Add(Element("order", Line(child))).Set("name", name).Set("prob", Number(prob));
            }
            // Stand and sit lists may come in any order; each sit list follows the sit-down list
            // inside "sit".
            standListed |= kind == "stand_list";
            (kind == "stand_list" ? stand : sit).Add(std::move(list));
        }
        if (!standListed)
            throw Fault{Line(node), "a template needs a \"stand_list\": every client orders a product first"};
        element.Add(std::move(stand));
        element.Add(std::move(sit));
        return element;
    }

    void MakeLevel(const pugi::xml_node& node, bool survival, std::map<std::string, XmlConvert::Assembled>& files)
    {
        // Survival rows know neither "upgrade", "boss_speed" nor "ach"; their upgrades come by
        // unlocks.
        if (survival)
            OnlyAttributes(node, {"num", "setup", "normal", "expert"});
        else
            OnlyAttributes(node, {"num", "setup", "normal", "expert", "upgrade", "boss_speed", "ach"});
        const int number = RequiredInt(node, "num", 1, survival ? kSurvivalCafes : kCareerDays);
        // Day 12 becomes "cfg/l12.xml" and survival cafe 2 becomes "cfg/e2.xml".
        const std::string file = std::string("cfg/") + (survival ? "e" : "l") + std::to_string(number) + ".xml";
        // The map of made files also records which rows were already made.
        if (files.count(file))
            throw Fault{Line(node), (survival ? "survival cafe " : "day ") + std::to_string(number) + " has two rows"};
        const std::string setupName = Required(node, "setup");
        const auto found = mSetups.find(setupName);
        if (found == mSetups.end())
            throw Fault{Line(node), "no setup \"" + setupName + "\" above this row"};
        // A copy, so this row's own children change only this level and not the named setup used
        // by later rows.
        Setup setup = found->second;
        if (setup.doc.empty())
            throw Fault{Line(node), "the setup \"" + setupName + "\" names no scene (\"doc\")"};

        std::vector<Element> overrideWorkers, overrideClients;
        std::map<std::string, double> payOverrides;
        std::vector<Arrival> arrivals;
        std::vector<Element> templates;
        std::set<std::string> templateNames;
        // Template names are checked only after all children are read, so templates may follow the
        // stages that name them.
        std::vector<std::pair<Element, std::vector<std::string>>> stages; // with the templates they name
        std::vector<Element> unlocks;
        std::vector<ObjectState> unlockObjects;
        // Starting at 0, each stage's points must be strictly above the one before.
        int lastPoints = 0;
        // Starting at 1, the first unlock is on day 2 or later, and days rise strictly.
        int lastUnlock = 1;
        for (const pugi::xml_node& child : XmlConvert::ElementChildren(node)) {
            const std::string kind = child.name();
            // Objects, ach and parts given in the row change this row's copy of the setup.
            if (ReadShared(child, setup))
                continue;
            if (!survival && kind == "override_worker") {
                // Only the name is required; the other attributes pass through unchecked.
                Required(child, "name");
                overrideWorkers.push_back(Copy(child, "worker"));
            } else if (!survival && kind == "override_client") {
                const std::string name = Required(child, "name");
                // This kind's green pay for the day then feeds the goal's most pay ahead of any
                // pay row.
                if (const pugi::xml_attribute green = child.attribute("client_money01_g"))
                    payOverrides[name] = green.as_double();
                overrideClients.push_back(Copy(child, "client"));
            } else if (!survival && (kind == "client" || kind == "clients")) {
                ReadClients(child, arrivals);
            } else if (survival && kind == "template") {
                Element made = ReadTemplate(child);
                // The name is the first attribute ReadTemplate sets, so front() reads it.
                if (!templateNames.insert(made.attributes.front().second).second)
                    throw Fault{Line(child),
                                "the template \"" + made.attributes.front().second + "\" is defined twice"};
                templates.push_back(std::move(made));
            } else if (survival && kind == "stage") {
                OnlyAttributes(child, {"points"});
                const int points = RequiredInt(child, "points", 1, 100000000);
                if (points <= lastPoints)
                    throw Fault{Line(child), "a stage's points must rise above the stage before's"};
                lastPoints = points;
                Element stage("stage", Line(child));
                stage.Set("points", std::to_string(points));
                std::vector<std::string> named;
                for (const pugi::xml_node& arrival : XmlConvert::ElementChildren(child)) {
                    if (std::string(arrival.name()) != "arrival")
                        throw Fault{Line(arrival), "a stage holds \"arrival\" rows only"};
                    OnlyAttributes(arrival, {"prob", "type", "template", "min", "max"});
                    const double least = RequiredNumber(arrival, "min", 0);
                    // "max" must be at least "min".
                    const double most = RequiredNumber(arrival, "max", least);
                    const std::string name = Required(arrival, "template");
                    named.push_back(name);
                    stage.Add(Element("time_point_template", Line(arrival)))
                        .Set("event", "client")
                        .Set("type", Required(arrival, "type"))
                        .Set("prob", Number(RequiredNumber(arrival, "prob", 0)))
                        .Set("time_min", Number(least))
                        .Set("time_max", Number(most))
                        .Set("order_template", name);
                }
                if (named.empty())
                    throw Fault{Line(child), "a stage needs at least one \"arrival\""};
                stages.emplace_back(std::move(stage), std::move(named));
            } else if (survival && kind == "unlock") {
                OnlyAttributes(child, {"num", "upgrade"});
                const int day = RequiredInt(child, "num", 2, 10000);
                if (day <= lastUnlock)
                    throw Fault{Line(child), "unlocks come in rising days from 2 on, each once"};
                lastUnlock = day;
                const std::string upgrade = Required(child, "upgrade");
                if (upgrade != "func" && upgrade != "vis")
                    throw Fault{Line(child), "\"upgrade\" is \"func\" or \"vis\", not \"" + upgrade + "\""};
                Element stage("stage", Line(child));
                stage.Set("num", std::to_string(day)).Set("upgrade", upgrade);
                // Read with stop set, so these objects are absent until the unlock; each stage
                // lists their names.
                std::vector<ObjectState> objects;
                for (const pugi::xml_node& object : XmlConvert::ElementChildren(child)) {
                    if (!ReadObject(object, objects, true))
                        throw Fault{Line(object), "an unlock holds objects, workers, stands and seats only"};
                }
                for (ObjectState& object : objects) {
                    stage.Add(Element("object", object.line)).Set("name", object.name);
                    unlockObjects.push_back(std::move(object));
                }
                unlocks.push_back(std::move(stage));
            } else {
                throw Fault{Line(child),
                            std::string("a ") + (survival ? "survival" : "day") + " row cannot hold \"" + kind + "\""};
            }
        }
        // Placed after all children, so an unlocked object overrides a same-named object of the
        // setup or of this row.
        for (ObjectState& object : unlockObjects)
            Place(setup.objects, std::move(object));

        // The day's most pay; a share of it needs the pay of every client kind of the day.
        double mostPay = 0;
        std::optional<Fault> unpaid;
        // Each product of an order earns its kind's green pay and "sit" earns nothing: two clients
        // paying 10 with orders "1000,sit,0100" and "0010" give a most pay of 30.
        for (const Arrival& arrival : arrivals) {
            double pay = 0;
            if (!GreenPay(arrival.type, payOverrides, pay)) {
                // Only the first unpaid arrival is kept, and it is thrown only when a goal is a
                // share; whole-number goals need no pay rows.
                if (!unpaid)
                    unpaid = Fault{arrival.line, "no \"pay\" row for the client kind \"" + arrival.type +
                                                     "\" above this row, and the day's goals are shares of its pay"};
                continue;
            }
            for (const std::string& entry : arrival.order)
                mostPay += entry == "sit" ? 0.0 : pay;
        }
        for (const char* goal : {"normal", "expert"}) {
            const std::string text = node.attribute(goal).value();
            if (unpaid && !text.empty() && text.back() == '%')
                throw *unpaid;
        }
        const int normal = ReadGoal(node, "normal", mostPay);
        const int expert = ReadGoal(node, "expert", mostPay);
        // The expert goal must be strictly above the normal goal.
        if (expert <= normal)
            throw Fault{Line(node), "the expert goal (" + std::to_string(expert) + ") must lie above the goal (" +
                                        std::to_string(normal) + ")"};

        Element level("level", Line(node));
        level.Set("doc", setup.doc);
        if (const pugi::xml_attribute upgrade = node.attribute("upgrade")) {
            const std::string kind = upgrade.value();
            if (survival || (kind != "func" && kind != "vis"))
                throw Fault{Line(node), "\"upgrade\" of a day is \"func\" or \"vis\"; survival cafes offer theirs "
                                        "by unlocks"};
            level.Set("upgrade", kind);
        }
        // Written as "override_boss_speed", and must be at least 1.
        if (node.attribute("boss_speed"))
            level.Set("override_boss_speed", Number(RequiredNumber(node, "boss_speed", 1)));
        level.Add(Element("params", Line(node)))
            .Set("normal", std::to_string(normal))
            .Set("expert", std::to_string(expert));
        // "none" drops the setup's achparams for this day; any other value, or none at all, keeps
        // them. Survival levels never get them.
        const std::string ach = node.attribute("ach").value();
        if (!survival && setup.ach && ach != "none")
            level.Add(*setup.ach);
        // Every level needs its parts, whether from the setup or the row.
        if (!setup.parts)
            throw Fault{Line(node), "no mini-game parts (\"parts\") for this row or its setup"};
        level.Add(*setup.parts);
        if (!overrideWorkers.empty()) {
            // The list element takes the line of its first override.
            Element& list = level.Add(Element("override_workers", overrideWorkers.front().line));
            list.children = std::move(overrideWorkers);
        }
        if (!overrideClients.empty()) {
            Element& list = level.Add(Element("override_clients", overrideClients.front().line));
            list.children = std::move(overrideClients);
        }
        // Every object is written with all four attributes, stop as "true" or "false".
        Element& objects = level.Add(Element("objects", Line(node)));
        for (const ObjectState& object : setup.objects) {
            objects.Add(Element("object", object.line))
                .Set("name", object.name)
                .Set("skin", object.skin)
                .Set("anim", object.anim)
                .Set("stop", object.stop ? "true" : "false");
        }
        Element& queue = level.Add(Element("events_queue", Line(node)));
        if (!survival) {
            if (arrivals.empty())
                throw Fault{Line(node), "a day needs clients"};
            // Arrivals are written in the order the row gave them, not sorted by time.
            for (const Arrival& arrival : arrivals) {
                Element& point = queue.Add(Element("time_point", arrival.line));
                point.Set("time", Number(arrival.time)).Set("type", arrival.type).Set("event", "client");
                for (const std::string& entry : arrival.order)
                    point.Add(Element("param", arrival.line)).Set("name", entry);
            }
        } else {
            if (stages.empty())
                throw Fault{Line(node), "a survival cafe needs stages"};
            // Each name a stage's arrival uses must be a template of this same row.
            for (const auto& [stage, named] : stages) {
                for (const std::string& name : named) {
                    if (!templateNames.count(name))
                        throw Fault{stage.line, "the template \"" + name + "\" is not defined in this row"};
                }
            }
            Element& templatesElement = queue.Add(Element("templates", Line(node)));
            templatesElement.children = std::move(templates);
            Element& stagesElement = queue.Add(Element("stages", Line(node)));
            for (auto& entry : stages)
                stagesElement.children.push_back(std::move(entry.first));
            if (!unlocks.empty()) {
                // Unlocks go straight under the level as a second "stages" element, apart from the
                // one inside events_queue.
                Element& list = level.Add(Element("stages", unlocks.front().line));
                list.children = std::move(unlocks);
            }
        }

        XmlConvert::Assembled assembled;
        // Every element takes the table's path as its source and its own table line.
        Write(level, 0, mSource, assembled);
        files.emplace(file, std::move(assembled));
    }

    // mPay and mSetups grow row by row and are read by the rows below.
    const XmlConvert::Recipe& mRecipe;
    std::string mSource;
    std::map<std::string, double> mPay;
    std::map<std::string, Setup> mSetups;
};

} // namespace

// Loads the table, has Generator make every level in memory, then writes each with its origins; on
// a fault `error` reads "<table>:<line>: <message>".
bool GenerateLevels(const fs::path& table, const fs::path& outFolder, const fs::path& originsFolder,
                    std::vector<std::string>& written, std::string& error)
{
    XmlConvert::Recipe recipe;
    if (!XmlConvert::LoadRecipe(table, recipe, error))
        return false;
    std::map<std::string, XmlConvert::Assembled> files;
    Fault fault{0, ""};
    Generator generator(recipe, table.string());
    if (!generator.Run(files, fault)) {
        error = table.string() + ":" + std::to_string(fault.line) + ": " + fault.message;
        return false;
    }
    // A table without day or survival rows is a fault reported at its first line.
    if (files.empty()) {
        error = table.string() + ":1: the table has no day and no survival cafe";
        return false;
    }
    // Every file is made before the first is written, so that a fault leaves nothing behind.
    for (const auto& [name, document] : files) {
        // "cfg/l1.xml" keeps its origins in "cfg/l1.xml.origins" below the origins folder; with no
        // origins folder an empty path is passed.
        const fs::path origins = originsFolder.empty() ? fs::path() : originsFolder / (name + ".origins");
        if (!XmlConvert::WriteAssembled(document, outFolder / name, origins, error))
            return false;
        // Names are recorded relative to the out folder with '/', in the map's order, as the
        // content lists expect.
        written.push_back(name);
    }
    return true;
}

} // namespace LevelTool
