// What a player sees of the cafes, checked on the built scenes, art and HUD as drawn: each guest, in every pose and
// client kind, with the order bubble, lies in the pick region of the place where it stands or sits and in no other;
// nothing in play (furniture, sources, workers, guests in every pose, their indicators, the pick regions) lies under
// anything the HUD or the tray can show in that cafe, medals and the ice reward's bar included; a seated guest sits on
// its chair, clear of the table; a worker's pick region holds the whole figure and its worktop; no furniture touches
// the window's edge; the survival panel's controls stand apart from the hearts; and each tutorial note of the first day
// leaves free the objects that its steps, and the step before it, let the player click, and two notes up together
// read top-down. Pictures count by their opaque pixels.
#include "engine/PolygonRegion.h"
#include "game/TutorialScript.h"
#include "graphics/ImageLib.h"
#include "tests/game/content/CoreContentKit.h"
#include "tools/anm/AnmFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>

namespace {

using namespace CoreContent;

constexpr const char* kUi = "cfg/ui.xml";
constexpr const char* kCfg = "cfg/cfg.xml";
constexpr uint32_t kOpaqueAlpha = 128; // a pixel at least half covered counts as drawn

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0; // right and bottom exclusive
    [[nodiscard]] bool IsEmpty() const { return right <= left || bottom <= top; }
    [[nodiscard]] bool Intersects(const Box& other) const
    {
        return !IsEmpty() && !other.IsEmpty() && left < other.right && other.left < right && top < other.bottom &&
               other.top < bottom;
    }
    void Add(const Box& other)
    {
        if (other.IsEmpty())
            return;
        if (IsEmpty()) {
            *this = other;
            return;
        }
        left = std::min(left, other.left), top = std::min(top, other.top);
        right = std::max(right, other.right), bottom = std::max(bottom, other.bottom);
    }
    [[nodiscard]] Box Moved(int x, int y) const { return {left + x, top + y, right + x, bottom + y}; }
    [[nodiscard]] std::string Text() const
    {
        return "(" + std::to_string(left) + ", " + std::to_string(top) + ") - (" + std::to_string(right) + ", " +
               std::to_string(bottom) + ")";
    }
};

/// The opaque pixels a part can show, relative to the point where it is drawn: the union over a set of its
/// sequences and all their frames.
struct Mask {
    std::set<std::pair<int, int>> pixels;
    Box bounds;
};

/// The built art: animation files and their sheets, read once.
class Art {
public:
    /// The sequences of anm/<part>.anm; empty when the file is missing.
    const std::vector<AnmTool::AnmSequence>& Sequences(const std::string& part)
    {
        auto [found, added] = mAnimations.try_emplace(part);
        if (added) {
            std::ifstream file(fs::path(ILVANE_DATA_FOLDER) / "anm" / (part + ".anm"), std::ios::binary);
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            std::string error;
            if (!file || !AnmTool::ReadAnm(bytes, found->second, error))
                found->second.clear();
        }
        return found->second;
    }

    /// The union of the opaque pixels of every frame of the part's sequences whose name matches.
    Mask Drawn(const std::string& part, const std::regex& names)
    {
        Mask mask;
        for (const AnmTool::AnmSequence& sequence : Sequences(part)) {
            if (!std::regex_match(sequence.name, names))
                continue;
            const ImageLib::Image* sheet = Sheet(sequence.sheet);
            if (!sheet)
                continue;
            for (const AnmTool::AnmFrame& frame : sequence.frames) {
                for (int y = 0; y < frame.height; ++y) {
                    for (int x = 0; x < frame.width; ++x) {
                        const int sx = frame.x + x, sy = frame.y + y;
                        if (sx < 0 || sy < 0 || sx >= sheet->GetWidth() || sy >= sheet->GetHeight())
                            continue;
                        if ((sheet->GetBits()[size_t(sy) * size_t(sheet->GetWidth()) + size_t(sx)] >> 24) <
                            kOpaqueAlpha)
                            continue;
                        const int dx = frame.offsetX + x, dy = frame.offsetY + y;
                        mask.pixels.insert({dx, dy});
                        mask.bounds.Add({dx, dy, dx + 1, dy + 1});
                    }
                }
            }
        }
        return mask;
    }

    struct Pixel {
        int x, y;
        uint32_t colour;
    };
    /// Every pixel of every frame of the sequence, relative to the point where it is drawn.
    std::vector<Pixel> Pixels(const AnmTool::AnmSequence& sequence)
    {
        std::vector<Pixel> pixels;
        const ImageLib::Image* sheet = Sheet(sequence.sheet);
        for (const AnmTool::AnmFrame& frame : sequence.frames) {
            for (int y = 0; sheet && y < frame.height; ++y) {
                for (int x = 0; x < frame.width; ++x) {
                    const int sx = frame.x + x, sy = frame.y + y;
                    if (sx >= 0 && sy >= 0 && sx < sheet->GetWidth() && sy < sheet->GetHeight())
                        pixels.push_back({frame.offsetX + x, frame.offsetY + y,
                                          sheet->GetBits()[size_t(sy) * size_t(sheet->GetWidth()) + size_t(sx)]});
                }
            }
        }
        return pixels;
    }

    /// The opaque bounds of a picture of the data folder ("images\\hud\\x.png").
    Box Opaque(const std::string& file)
    {
        Box box;
        const ImageLib::Image* image = Sheet(file);
        for (int y = 0; image && y < image->GetHeight(); ++y) {
            for (int x = 0; x < image->GetWidth(); ++x) {
                if ((image->GetBits()[size_t(y) * size_t(image->GetWidth()) + size_t(x)] >> 24) >= kOpaqueAlpha)
                    box.Add({x, y, x + 1, y + 1});
            }
        }
        return box;
    }

private:
    const ImageLib::Image* Sheet(std::string name)
    {
        std::replace(name.begin(), name.end(), '\\', '/');
        auto [found, added] = mSheets.try_emplace(name);
        if (added)
            found->second = ImageLib::GetImage((fs::path(ILVANE_DATA_FOLDER) / name).string());
        return found->second.get();
    }

    std::map<std::string, std::vector<AnmTool::AnmSequence>> mAnimations;
    std::map<std::string, std::unique_ptr<ImageLib::Image>> mSheets;
};

Art& SharedArt()
{
    static Art art;
    return art;
}

PolygonRegion ParseRegion(const std::string& text)
{
    std::istringstream in(text);
    std::vector<Pyxo::Point> points;
    int x = 0, y = 0;
    while (in >> x >> y)
        points.push_back({x, y});
    return PolygonRegion(std::move(points));
}

Box Bounds(const PolygonRegion& region)
{
    Box box;
    for (const Pyxo::Point& point : region.Vertices())
        box.Add({point.mX, point.mY, point.mX + 1, point.mY + 1});
    return box;
}

/// A scene of the built data: its objects by name and the pick regions.
struct Scene {
    std::string file;
    std::map<std::string, pugi::xml_node> objects;
    std::map<std::string, PolygonRegion> regions; // by object name, in the order the board hit-tests them

    Scene(ContentChecker& checker, int cafe) : file("scenes/cafe" + std::to_string(cafe) + ".xml")
    {
        const pugi::xml_document* document = checker.Document(file);
        if (!document)
            return;
        for (const pugi::xpath_node& node : document->select_nodes("/root/objects/object")) {
            const std::string name = node.node().attribute("name").value();
            objects.emplace(name, node.node());
            if (node.node().attribute("rgn"))
                regions.emplace(name, ParseRegion(node.node().attribute("rgn").value()));
        }
    }
};

/// A control of the HUD (or the tray) with its place on the screen.
struct Control {
    pugi::xml_node element;
    Box box;    // the control's rectangle
    Box opaque; // where its picture covers the board; empty without a picture
};

/// The controls below the dialog, by their path of names ("left_survival_part/upgrade_btn").
std::map<std::string, Control> Controls(ContentChecker& checker, const std::string& dialog)
{
    std::map<std::string, Control> controls;
    const pugi::xml_document* ui = checker.Document(kUi);
    if (!ui)
        return controls;
    const pugi::xml_node root = ui->child("root");
    const auto textureFile = [&](const pugi::xml_node& element) {
        const std::string id = element.select_node("texture[@id='normal']/@texture").attribute().value();
        return id.empty() ? std::string()
                          : root.find_child_by_attribute("texture", "id", id.c_str()).attribute("file").value();
    };
    const std::function<void(const pugi::xml_node&, const std::string&, int, int)> walk =
        [&](const pugi::xml_node& element, const std::string& path, int x, int y) {
            const int left = x + element.attribute("x").as_int(), top = y + element.attribute("y").as_int();
            const Box box{left, top, left + element.attribute("width").as_int(),
                          top + element.attribute("height").as_int()};
            Box opaque;
            if (const std::string file = textureFile(element); !file.empty()) {
                const Box picture = SharedArt().Opaque(file).Moved(left, top);
                opaque = {std::max(picture.left, box.left), std::max(picture.top, box.top),
                          std::min(picture.right, box.right), std::min(picture.bottom, box.bottom)};
            }
            controls[path] = {element, box, opaque};
            for (const pugi::xml_node& child : element.children("element"))
                walk(child, (path.empty() ? "" : path + "/") + child.attribute("name").value(), left, top);
        };
    walk(root.find_child_by_attribute("element", "name", dialog.c_str()), "", 0, 0);
    return controls;
}

/// The client kinds of the configuration, the skins a guest can wear.
std::vector<std::string> ClientKinds(ContentChecker& checker)
{
    std::vector<std::string> kinds;
    if (const pugi::xml_document* cfg = checker.Document(kCfg)) {
        for (const pugi::xpath_node& node : cfg->select_nodes("/root/clients/client"))
            kinds.emplace_back(node.node().attribute("name").value());
    }
    return kinds;
}

std::string Alternatives(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : "|") + word;
    return "(" + text + ")";
}

/// The mask of an indicator's part as drawn on its actor, at the part's offset.
Mask IndicatorMask(const pugi::xml_node& part)
{
    const std::string name = part.attribute("name").value();
    Mask drawn = SharedArt().Drawn(name, std::regex(name + ".*"));
    const int x = part.attribute("offs_x").as_int(), y = part.attribute("offs_y").as_int();
    Mask moved;
    for (const auto& [px, py] : drawn.pixels)
        moved.pixels.insert({px + x, py + y});
    moved.bounds = drawn.bounds.Moved(x, y);
    return moved;
}

/// Objects that are the room itself, or float over the play without a place of their own.
bool IsBackdrop(const std::string& name)
{
    return name == "floor" || name == "decor" || name == "bonus" || name == "boss" || name.rfind("status_", 0) == 0;
}

/// The mask of an object's part as drawn at the object's place: every sequence of the part (every skin, animation
/// and frame), or for a guest's body those of the orientation the scene gives it.
Mask PartMask(const pugi::xml_node& object, const pugi::xml_node& part, const std::string& kinds)
{
    const std::string name = part.attribute("name").value();
    const bool body = name == "client_stand_up" || name == "client_sitting_up";
    const std::regex sequences(body ? name + kinds + object.attribute("orient").value() + ".+" : name + ".*");
    const Mask drawn = SharedArt().Drawn(name, sequences);
    const int x = object.attribute("pos_x").as_int() + part.attribute("offs_x").as_int();
    const int y = object.attribute("pos_y").as_int() + part.attribute("offs_y").as_int();
    Mask moved;
    for (const auto& [px, py] : drawn.pixels)
        moved.pixels.insert({px + x, py + y});
    moved.bounds = drawn.bounds.Moved(x, y);
    return moved;
}

/// A part of the scene's object, or an empty node.
pugi::xml_node FindPart(const pugi::xml_node& object, const std::string& part)
{
    return object.find_child_by_attribute("part", "name", part.c_str());
}

/// Everything of the HUD that can be up over a level of the cafe, in either mode, by its drawn rectangle: the
/// panels, the Menu and upgrade buttons, the lives, the tray's shelf and parts, the achievement medals at each place
/// the board can give them, the ice reward's bar, and the goal and expert splashes at rest (up for seconds, while
/// the guests wait on). Notes come and go and have rules of their own; the tutorial banner is up on the first day
/// only, in the first cafe.
std::vector<std::pair<std::string, Box>> HudWidgets(ContentChecker& checker, int cafe)
{
    std::vector<std::pair<std::string, Box>> widgets;
    const std::map<std::string, Control> hud = Controls(checker, "hud");
    const Box medalRow = hud.count("achievments") ? hud.at("achievments").box : Box{};
    Box medals;
    for (const auto& [path, control] : hud) {
        if (path.empty() || path.rfind("tutorial", 0) == 0 || path.rfind("globalclean", 0) == 0 ||
            (path == "tutor_bg" && cafe != 1))
            continue;
        const bool button = std::string(control.element.attribute("type").value()) == "tmbutton";
        Box drawn = control.opaque;
        if (button)
            drawn.Add(control.box);
        if (drawn.IsEmpty())
            continue;
        if (path.rfind("achievments/", 0) == 0) {
            // The board moves each medal with its level marks along the row, 40 pixels apart, as it is earned.
            const int at = drawn.left - medalRow.left;
            for (int place = 0; place < 4; ++place)
                medals.Add(drawn.Moved(place * 40 - at, 0));
            continue;
        }
        widgets.emplace_back("hud/" + path, drawn);
    }
    if (!medals.IsEmpty())
        widgets.emplace_back("the medals at their places", medals);
    // The tray's shelf and its parts; a part's burst plays a moment over the shelf when a chain takes it.
    Box tray;
    for (const auto& [path, control] : Controls(checker, "minigame")) {
        if (path.rfind("effect_ele", 0) == 0)
            continue;
        tray.Add(control.opaque);
        if (std::regex_match(path, std::regex("tray[0-9]+")))
            tray.Add(control.box);
    }
    if (!tray.IsEmpty())
        widgets.emplace_back("the tray's shelf with its parts", tray);
    return widgets;
}

using SceneCheck = void (*)(ContentChecker& checker, Scene& scene, int cafe);

struct Rule {
    const char* name;
    SceneCheck check;
};

const Rule kRules[] = {
    {"EachGuestAndItsBubbleLieInItsPlacesPickRegionAlone",
     [](ContentChecker& checker, Scene& s, int) {
         const std::vector<std::string> kinds = ClientKinds(checker);
         ASSERT_FALSE(kinds.empty());
         const std::regex guest("client(_sit)?([0-9]+)");
         for (const auto& [name, object] : s.objects) {
             std::smatch parts;
             if (!std::regex_match(name, parts, guest))
                 continue;
             const bool seated = parts[1].matched;
             const std::string place = (seated ? "client_sit_place" : "client_place") + parts[2].str();
             const auto region = s.regions.find(place);
             if (region == s.regions.end()) {
                 checker.Report(s.file, object, name + " has no place with a pick region \"" + place + "\"");
                 continue;
             }
             // The guest in every pose of every kind, facing as the scene has it, and the order bubble over it.
             const std::string body = seated ? "client_sitting_up" : "client_stand_up";
             const std::string orientation = object.attribute("orient").value();
             Mask drawn = SharedArt().Drawn(body, std::regex(body + Alternatives(kinds) + orientation + ".+"));
             if (drawn.pixels.empty())
                 checker.Report(s.file, object, name + " draws nothing");
             if (const auto bubble = s.objects.find("status_bubble_" + name); bubble != s.objects.end()) {
                 for (const pugi::xml_node& part : bubble->second.children("part")) {
                     const Mask shown = IndicatorMask(part);
                     drawn.pixels.insert(shown.pixels.begin(), shown.pixels.end());
                 }
             }
             const int x = object.attribute("pos_x").as_int(), y = object.attribute("pos_y").as_int();
             std::map<std::string, Box> misses; // "" = outside its own place, else inside that other one
             for (const auto& [px, py] : drawn.pixels) {
                 const Pyxo::Point point{x + px, y + py};
                 if (!region->second.Contains(point))
                     misses[""].Add({point.mX, point.mY, point.mX + 1, point.mY + 1});
                 for (const auto& [other, otherRegion] : s.regions) {
                     if (other != place && otherRegion.Contains(point))
                         misses[other].Add({point.mX, point.mY, point.mX + 1, point.mY + 1});
                 }
             }
             for (const auto& [other, box] : misses) {
                 checker.Report(s.file, s.objects[place],
                                other.empty()
                                    ? name + " is drawn outside the pick region of " + place + " within " + box.Text()
                                    : name + " is drawn inside the pick region of " + other + " within " + box.Text());
             }
         }
     }},
    {"PickRegionsDoNotOverlap",
     [](ContentChecker& checker, Scene& s, int) {
         // The board gives a click to the first region by name that holds it; an overlap would steal clicks.
         for (auto first = s.regions.begin(); first != s.regions.end(); ++first) {
             for (auto second = std::next(first); second != s.regions.end(); ++second) {
                 const Box a = Bounds(first->second), b = Bounds(second->second);
                 Box shared;
                 for (int y = std::max(a.top, b.top); y < std::min(a.bottom, b.bottom); ++y) {
                     for (int x = std::max(a.left, b.left); x < std::min(a.right, b.right); ++x) {
                         if (first->second.Contains({x, y}) && second->second.Contains({x, y}))
                             shared.Add({x, y, x + 1, y + 1});
                     }
                 }
                 if (!shared.IsEmpty())
                     checker.Report(s.file, s.objects[second->first],
                                    second->first + " and " + first->first + " share " + shared.Text());
             }
         }
     }},
    {"NothingInPlayLiesUnderTheHud",
     [](ContentChecker& checker, Scene& s, int cafe) {
         const std::vector<std::pair<std::string, Box>> widgets = HudWidgets(checker, cafe);
         ASSERT_GE(widgets.size(), 10u);
         const auto check = [&](const pugi::xml_node& node, const std::string& what, const Box& drawn) {
             for (const auto& [widget, box] : widgets) {
                 if (drawn.Intersects(box))
                     checker.Report(s.file, node,
                                    what + " at " + drawn.Text() + " lies under " + widget + " at " + box.Text());
             }
         };
         // Every part of the furniture, the sources, the workers and the guests in every pose and look.
         const std::string kinds = Alternatives(ClientKinds(checker));
         for (const auto& [name, object] : s.objects) {
             if (IsBackdrop(name))
                 continue;
             for (const pugi::xml_node& part : object.children("part"))
                 check(part, name + ":" + part.attribute("name").value(), PartMask(object, part, kinds).bounds);
         }
         // And the indicators over them: bubbles, patience and tidiness bars.
         const std::regex indicator("status_(bubble|hp)_(.+)");
         for (const auto& [name, object] : s.objects) {
             std::smatch parts;
             if (!std::regex_match(name, parts, indicator))
                 continue;
             const auto actor = s.objects.find(parts[2].str());
             if (actor == s.objects.end())
                 continue; // named by the scene rules
             const int x = actor->second.attribute("pos_x").as_int(), y = actor->second.attribute("pos_y").as_int();
             for (const pugi::xml_node& part : object.children("part"))
                 check(part, name + ":" + part.attribute("name").value(), IndicatorMask(part).bounds.Moved(x, y));
         }
         // And the pick regions, pixel by pixel: a click on the HUD or the shelf must never reach the place below.
         for (const auto& [name, region] : s.regions) {
             if (IsBackdrop(name))
                 continue;
             const Box bounds = Bounds(region);
             for (const auto& [widget, box] : widgets) {
                 Box reached;
                 for (int y = std::max(bounds.top, box.top); y < std::min(bounds.bottom, box.bottom); ++y) {
                     for (int x = std::max(bounds.left, box.left); x < std::min(bounds.right, box.right); ++x) {
                         if (region.Contains({x, y}))
                             reached.Add({x, y, x + 1, y + 1});
                     }
                 }
                 if (!reached.IsEmpty())
                     checker.Report(s.file, s.objects[name],
                                    "the pick region of " + name + " reaches under " + widget + " at " + box.Text() +
                                        " within " + reached.Text());
             }
         }
     }},
    {"SeatedGuestsSitOnAChairBesideTheirTable",
     [](ContentChecker& checker, Scene& s, int) {
         // Sitting, the figure from the chair's top down lies in the chair's box; in no pose, sitting or getting
         // up, does it reach into the table's.
         const std::string kinds = Alternatives(ClientKinds(checker));
         const std::regex guest("client_sit([0-9]+)");
         size_t seated = 0;
         for (const auto& [name, object] : s.objects) {
             std::smatch parts;
             if (!std::regex_match(name, parts, guest))
                 continue;
             const auto place = s.objects.find("client_sit_place" + parts[1].str());
             if (place == s.objects.end())
                 continue; // named by the scene rules
             const pugi::xml_node chairPart = FindPart(place->second, "client_chair");
             const pugi::xml_node tablePart = FindPart(place->second, "client_table");
             if (!chairPart || !tablePart) {
                 checker.Report(s.file, place->second, place->first + " has no client_chair beside its client_table");
                 continue;
             }
             const Box chair = PartMask(place->second, chairPart, kinds).bounds;
             const Box table = PartMask(place->second, tablePart, kinds).bounds;
             const std::string body = "client_sitting_up";
             const int x = object.attribute("pos_x").as_int(), y = object.attribute("pos_y").as_int();
             for (const bool leaving : {false, true}) {
                 const Mask drawn =
                     SharedArt().Drawn(body, std::regex(body + kinds + object.attribute("orient").value() +
                                                        (leaving ? "go_.+" : "(?!go_).+")));
                 if (!leaving && drawn.pixels.empty())
                     checker.Report(s.file, object, name + " has no seated pose");
                 Box outside, onTable;
                 for (const auto& [px, py] : drawn.pixels) {
                     const Box pixel{x + px, y + py, x + px + 1, y + py + 1};
                     if (!leaving && pixel.top >= chair.top &&
                         !(pixel.left >= chair.left && pixel.right <= chair.right))
                         outside.Add(pixel);
                     if (pixel.Intersects(table))
                         onTable.Add(pixel);
                 }
                 if (!outside.IsEmpty())
                     checker.Report(s.file, object,
                                    name + " sitting leaves the chair at " + chair.Text() + " within " +
                                        outside.Text());
                 if (!onTable.IsEmpty())
                     checker.Report(s.file, object,
                                    name + (leaving ? " getting up" : " sitting") + " reaches into the table at " +
                                        table.Text() + " within " + onTable.Text());
             }
             ++seated;
         }
         EXPECT_GE(seated, 2u);
     }},
    {"EachWorkersPickRegionHoldsTheFigureAndItsTable",
     [](ContentChecker& checker, Scene& s, int) {
         // The player clicks a worker at its workplace: the place's region takes the click, so it holds the worker
         // as drawn, head to feet in every look and pose, and the worktop with its tool.
         const std::regex worker("worker([0-9]+)");
         const std::string kinds = Alternatives(ClientKinds(checker));
         size_t workers = 0;
         for (const auto& [name, object] : s.objects) {
             std::smatch parts;
             if (!std::regex_match(name, parts, worker))
                 continue;
             const std::string place = "table" + parts[1].str();
             const auto region = s.regions.find(place);
             if (region == s.regions.end()) {
                 checker.Report(s.file, object, name + " has no workplace with a pick region \"" + place + "\"");
                 continue;
             }
             std::vector<std::pair<std::string, Mask>> drawn;
             for (const char* part : {"worker_up", "worker_tool"}) {
                 if (const pugi::xml_node found = FindPart(object, part))
                     drawn.emplace_back(name + ":" + part, PartMask(object, found, kinds));
             }
             if (const pugi::xml_node found = FindPart(s.objects[place], "worker_table"))
                 drawn.emplace_back(place + ":worker_table", PartMask(s.objects[place], found, kinds));
             for (const auto& [what, mask] : drawn) {
                 Box outside;
                 for (const auto& [px, py] : mask.pixels) {
                     if (!region->second.Contains({px, py}))
                         outside.Add({px, py, px + 1, py + 1});
                 }
                 if (!outside.IsEmpty())
                     checker.Report(s.file, s.objects[place],
                                    what + " is drawn outside the pick region of " + place + " within " +
                                        outside.Text());
             }
             ++workers;
         }
         EXPECT_GE(workers, 4u);
     }},
    {"FurnitureStandsClearOfTheWindowEdges",
     [](ContentChecker& checker, Scene& s, int) {
         // A counter, worktop or table cut by the window's edge looks like a room that does not fit its window.
         constexpr int kMargin = 6;
         constexpr int kWidth = 800;
         const std::set<std::string> furniture = {"counter", "worker_table", "client_table", "client_chair"};
         for (const auto& [name, object] : s.objects) {
             if (IsBackdrop(name))
                 continue;
             for (const pugi::xml_node& part : object.children("part")) {
                 if (!furniture.count(part.attribute("name").value()))
                     continue;
                 const Box drawn = PartMask(object, part, "").bounds;
                 if (drawn.left < kMargin || drawn.right > kWidth - kMargin)
                     checker.Report(s.file, part,
                                    name + ":" + part.attribute("name").value() + " at " + drawn.Text() +
                                        " comes within " + std::to_string(kMargin) + " pixels of the window's edge");
             }
         }
     }},
};

struct Case {
    Rule rule;
    int cafe;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.rule.name << " cafe" << c.cafe;
}

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    for (int cafe = 1; cafe <= 3; ++cafe) {
        for (const Rule& rule : kRules)
            cases.push_back({rule, cafe});
    }
    return cases;
}

class CafesLayoutRules : public ::testing::TestWithParam<Case> {};

TEST_P(CafesLayoutRules, Holds)
{
    ContentChecker checker = MakeChecker();
    Scene scene(checker, GetParam().cafe);
    ASSERT_FALSE(scene.objects.empty());
    GetParam().rule.check(checker, scene, GetParam().cafe);
    EXPECT_TRUE(checker.Problems().empty()) << checker.ReportText();
}

INSTANTIATE_TEST_SUITE_P(BuiltScenes, CafesLayoutRules, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.rule.name) + "_cafe" + std::to_string(info.param.cafe);
                         });

/// The bubble's white inside: the pixels that every icon's bubble paints plain white.
std::set<std::pair<int, int>> BubbleInside()
{
    Art& art = SharedArt();
    std::set<std::pair<int, int>> inside;
    bool first = true;
    for (const AnmTool::AnmSequence& sequence : art.Sequences("status_bubble")) {
        std::set<std::pair<int, int>> white;
        for (const auto& [x, y, colour] : art.Pixels(sequence)) {
            if ((colour & 0xFFFFFFu) == 0xFFFFFFu && (colour >> 24) == 0xFF)
                white.insert({x, y});
        }
        if (first)
            inside = white;
        else
            std::erase_if(inside, [&](const std::pair<int, int>& pixel) { return !white.count(pixel); });
        first = false;
    }
    return inside;
}

/// What a bubble shows lies inside its white inside, clear of the outline, for every icon and every product or
/// state shown in it.
TEST(IndicatorArtRules, BubbleContentsStayInsideTheBubble)
{
    ContentChecker checker = MakeChecker();
    Art& art = SharedArt();
    const std::set<std::pair<int, int>> inside = BubbleInside();
    ASSERT_GT(inside.size(), 500u);
    size_t shown = 0;
    for (const AnmTool::AnmSequence& sequence : art.Sequences("status_production")) {
        Box outside;
        for (const auto& [x, y, colour] : art.Pixels(sequence)) {
            if ((colour >> 24) >= kOpaqueAlpha && !inside.count({x, y}))
                outside.Add({x, y, x + 1, y + 1});
        }
        EXPECT_TRUE(outside.IsEmpty()) << sequence.name << " leaves the bubble's inside within " << outside.Text();
        ++shown;
    }
    EXPECT_GT(shown, 16u);
}

/// A picture as a player sees it: its drawn pixels by place, each laid over white (the bubble's inside).
using Picture = std::map<std::pair<int, int>, std::array<double, 3>>;

Picture PictureOf(const std::string& part, const std::string& sequenceName)
{
    Picture picture;
    for (const AnmTool::AnmSequence& sequence : SharedArt().Sequences(part)) {
        if (sequence.name != sequenceName)
            continue;
        for (const auto& [x, y, colour] : SharedArt().Pixels(sequence)) {
            const double alpha = double(colour >> 24) / 255.0;
            if (alpha * 255.0 < kOpaqueAlpha)
                continue;
            std::array<double, 3> over{};
            for (int channel = 0; channel < 3; ++channel) {
                const double value = double((colour >> (16 - 8 * channel)) & 0xFFu);
                over[size_t(channel)] = value * alpha + 255.0 * (1.0 - alpha);
            }
            picture[{x, y}] = over;
        }
        break;
    }
    return picture;
}

Box BoundsOf(const Picture& picture)
{
    Box box;
    for (const auto& [point, colour] : picture)
        box.Add({point.first, point.second, point.first + 1, point.second + 1});
    return box;
}

/// The product's pixels in a picture of it on the boss's tray: those that differ from the empty tray.
Picture WithoutTray(const Picture& held, const Picture& tray)
{
    Picture product;
    for (const auto& [point, colour] : held) {
        const auto under = tray.find(point);
        if (under == tray.end() || under->second != colour)
            product[point] = colour;
    }
    return product;
}

double Luma(const std::array<double, 3>& colour)
{
    return 0.299 * colour[0] + 0.587 * colour[1] + 0.114 * colour[2];
}

/// Whether two pictures of products can be told apart at a glance, in colour and in greyscale: their outlines
/// (laid centre on centre) share at most 70 % of the pixels they cover together, their mean colours lie apart and
/// their mean greys differ by a tenth of the scale. Empty when they can, else what is alike.
std::string Alike(const Picture& a, const Picture& b)
{
    const Box boxA = BoundsOf(a), boxB = BoundsOf(b);
    const int dx = (boxA.left + boxA.right - boxB.left - boxB.right) / 2;
    const int dy = (boxA.top + boxA.bottom - boxB.top - boxB.bottom) / 2;
    size_t shared = 0;
    for (const auto& [point, colour] : b)
        shared += a.count({point.first + dx, point.second + dy});
    const double overlap = double(shared) / double(a.size() + b.size() - shared);
    const auto mean = [](const Picture& picture) {
        std::array<double, 3> sum{};
        for (const auto& [point, colour] : picture) {
            for (size_t channel = 0; channel < 3; ++channel)
                sum[channel] += colour[channel] / double(picture.size());
        }
        return sum;
    };
    const std::array<double, 3> meanA = mean(a), meanB = mean(b);
    const double colourGap =
        std::sqrt((meanA[0] - meanB[0]) * (meanA[0] - meanB[0]) + (meanA[1] - meanB[1]) * (meanA[1] - meanB[1]) +
                  (meanA[2] - meanB[2]) * (meanA[2] - meanB[2]));
    const double greyGap = std::abs(Luma(meanA) - Luma(meanB));
    std::string alike;
    if (overlap > 0.7)
        alike += " outlines share " + std::to_string(int(overlap * 100)) + " %";
    if (colourGap < 48.0)
        alike += " mean colours lie " + std::to_string(int(colourGap)) + " apart";
    if (greyGap < 25.5)
        alike += " mean greys lie " + std::to_string(int(greyGap)) + " apart";
    return alike;
}

/// An order fills its bubble: one product at least 60 % of the inside's width or height, centred; each of two
/// products at least 45 %, side by side and centred together; so the player reads it at a glance.
TEST(IndicatorArtRules, OrdersFillTheirBubble)
{
    const std::set<std::pair<int, int>> inside = BubbleInside();
    ASSERT_GT(inside.size(), 500u);
    Box within;
    for (const auto& [x, y] : inside)
        within.Add({x, y, x + 1, y + 1});
    const double width = within.right - within.left, height = within.bottom - within.top;
    const double centreX = (within.left + within.right) / 2.0, centreY = (within.top + within.bottom) / 2.0;
    const auto share = [&](const Box& box) {
        return std::max((box.right - box.left) / width, (box.bottom - box.top) / height);
    };
    const auto offCentre = [&](const Box& box) {
        return std::max(std::abs((box.left + box.right) / 2.0 - centreX),
                        std::abs((box.top + box.bottom) / 2.0 - centreY));
    };
    size_t orders = 0;
    for (const AnmTool::AnmSequence& sequence : SharedArt().Sequences("status_production")) {
        const std::string wish = sequence.name.substr(std::string("status_production").size());
        const bool mask = std::regex_match(wish, std::regex("[01]{4}"));
        const long count = mask ? std::count(wish.begin(), wish.end(), '1') : 1;
        if (!(mask ? count == 1 || count == 2 : std::regex_match(wish, std::regex("coffee|cake|juice|icecream"))))
            continue;
        const Picture picture = PictureOf("status_production", sequence.name);
        const Box box = BoundsOf(picture);
        EXPECT_LE(offCentre(box), 1.5) << wish << " at " << box.Text() << " is not centred in " << within.Text();
        if (count == 1) {
            EXPECT_GE(share(box), 0.6) << wish << " at " << box.Text() << " in " << within.Text();
        } else {
            // Two pictures: the runs of drawn columns, apart from each other.
            std::vector<Box> runs;
            for (int x = box.left; x < box.right; ++x) {
                Box column;
                for (int y = box.top; y < box.bottom; ++y) {
                    if (picture.count({x, y}))
                        column.Add({x, y, x + 1, y + 1});
                }
                if (column.IsEmpty())
                    continue;
                if (runs.empty() || runs.back().right < x)
                    runs.push_back(column);
                else
                    runs.back().Add(column);
            }
            EXPECT_EQ(runs.size(), 2u) << wish << " does not show two pictures side by side";
            for (const Box& run : runs)
                EXPECT_GE(share(run), 0.45) << wish << ": a picture at " << run.Text() << " in " << within.Text();
        }
        ++orders;
    }
    EXPECT_EQ(orders, 4u + 4u + 6u);
}

/// The four products and the super product differ in outline, in colour and in grey, in the bubble and on the
/// boss's tray: a player tells them apart at a glance, and so does one who sees no colours.
TEST(IndicatorArtRules, ProductsDifferInOutlineColourAndGrey)
{
    const char* products[] = {"coffee", "cake", "juice", "icecream"};
    std::vector<std::pair<std::string, Picture>> bubble;
    for (const char* product : products)
        bubble.emplace_back(product, PictureOf("status_production", std::string("status_production") + product));
    const Picture tray = PictureOf("held_items", "held_itemst0000boss_idle_full");
    ASSERT_FALSE(tray.empty());
    std::vector<std::pair<std::string, Picture>> held;
    const char* masks[] = {"1000", "0100", "0010", "0001"};
    for (size_t i = 0; i < 4; ++i)
        held.emplace_back(
            products[i],
            WithoutTray(PictureOf("held_items", std::string("held_itemst") + masks[i] + "boss_idle_full"), tray));
    held.emplace_back("super", PictureOf("held_items", "held_itemstsuperboss_idle_full"));
    for (const auto* group : {&bubble, &held}) {
        for (size_t a = 0; a < group->size(); ++a) {
            ASSERT_GT((*group)[a].second.size(), 20u) << (*group)[a].first;
            for (size_t b = a + 1; b < group->size(); ++b) {
                const std::string alike = Alike((*group)[a].second, (*group)[b].second);
                EXPECT_TRUE(alike.empty()) << (group == &bubble ? "in the bubble, " : "on the tray, ")
                                           << (*group)[a].first << " and " << (*group)[b].first << ":" << alike;
            }
        }
    }
}

TEST(HudLayoutRules, SurvivalControlsStandApartFromTheHearts)
{
    ContentChecker checker = MakeChecker();
    const std::map<std::string, Control> hud = Controls(checker, "hud");
    ASSERT_TRUE(hud.count("survival_life/life_3"));
    Box hearts;
    for (int lives = 0; lives <= 3; ++lives)
        hearts.Add(hud.at("survival_life/life_" + std::to_string(lives)).opaque);
    for (const char* path : {"left_survival_part/upgrade_btn", "left_survival_part/upgrade_back",
                             "left_survival_part/upgrade_caption", "left_survival_part/clock"}) {
        ASSERT_TRUE(hud.count(path)) << path;
        const Control& control = hud.at(path);
        // A button's label fills its rectangle; a picture counts by its opaque pixels.
        const Box drawn =
            std::string(control.element.attribute("type").value()) == "tmbutton" || control.opaque.IsEmpty()
                ? control.box
                : control.opaque;
        EXPECT_FALSE(drawn.Intersects(hearts))
            << path << " at " << drawn.Text() << " under the hearts at " << hearts.Text();
    }
}

/// The first day's notes: each leaves free the pick regions of the objects the player may click while it is open
/// and just before it opens (a click on the last note's object must not land on the new note and close it), and
/// the tray's part buttons once the lesson deals them; none lies under the tray's shelf.
TEST(TutorialLayoutRules, NotesLeaveTheObjectsOfTheirStepsFree)
{
    ContentChecker checker = MakeChecker();
    Scene scene(checker, 1);
    const std::map<std::string, Control> hud = Controls(checker, "hud");
    const std::map<std::string, Control> tray = Controls(checker, "minigame");
    Box parts;
    for (const auto& [path, control] : tray) {
        if (std::regex_match(path, std::regex("tray[0-9]+")))
            parts.Add(control.box);
    }
    ASSERT_FALSE(parts.IsEmpty());
    // The tray is drawn over the HUD: its shelf would hide part of a note.
    ASSERT_TRUE(tray.count(""));
    const Box shelf = tray.at("").opaque;
    for (const auto& [path, control] : hud) {
        if (std::regex_match(path, std::regex("tutorial[0-9]+")) && control.box.Intersects(shelf))
            checker.Report(kUi, control.element,
                           "note " + path + " at " + control.box.Text() + " lies under the tray's shelf at " +
                               shelf.Text());
    }
    const TutorialScriptRow* row = TutorialScript::FindRow(1);
    ASSERT_NE(row, nullptr);

    // The names the script locks at some point; the others are never held back.
    std::set<std::string> locked;
    std::vector<std::set<std::string>> allowedAfter; // per step, the script's names allowed after it ran
    std::vector<std::set<int>> openAfter;            // per step, the notes open after it ran
    std::vector<bool> partsDealtAfter;
    std::set<int> open;
    bool dealt = false;
    for (int index = 0; index < row->stepCount; ++index) {
        const TutorialStep& step = row->steps[index];
        for (const char* name : step.lockNames) {
            if (name)
                locked.insert(name);
        }
        for (const char* name : step.unlockNames) {
            if (name)
                locked.erase(name);
        }
        if (index == 0) {
            for (const char* name : step.lockNames) {
                if (name) {
                    ASSERT_TRUE(scene.regions.count(name)) << name;
                }
            }
        }
        std::set<std::string> allowed;
        for (const auto& [name, region] : scene.regions) {
            if (!locked.count(name))
                allowed.insert(name);
        }
        if (step.showHint)
            open.insert(step.showHint);
        if (step.hideHint)
            open.erase(step.hideHint);
        dealt = dealt || step.addParts > 0;
        allowedAfter.push_back(allowed);
        openAfter.push_back(open);
        partsDealtAfter.push_back(dealt);
    }
    const std::set<std::string> everLocked = [&] {
        std::set<std::string> names;
        for (const char* name : row->steps[0].lockNames) {
            if (name)
                names.insert(name);
        }
        return names;
    }();

    size_t checked = 0;
    for (int index = 1; index < row->stepCount; ++index) {
        for (int hint : openAfter[size_t(index)]) {
            const auto note = hud.find("tutorial" + std::to_string(hint));
            ASSERT_NE(note, hud.end()) << hint;
            const Box box = note->second.box;
            std::set<std::string> names = allowedAfter[size_t(index)];
            if (!openAfter[size_t(index - 1)].count(hint))
                names.insert(allowedAfter[size_t(index - 1)].begin(), allowedAfter[size_t(index - 1)].end());
            for (const std::string& name : names) {
                if (!everLocked.count(name))
                    continue; // the script never holds it back, so it never asks for it either
                if (box.Intersects(Bounds(scene.regions.at(name))))
                    checker.Report(kUi, note->second.element,
                                   "note " + std::to_string(hint) + " at " + box.Text() + " covers " + name +
                                       " at step " + std::to_string(index));
            }
            if (partsDealtAfter[size_t(index)] && box.Intersects(parts))
                checker.Report(kUi, note->second.element,
                               "note " + std::to_string(hint) + " covers the tray's parts at step " +
                                   std::to_string(index));
            ++checked;
        }
    }
    EXPECT_GT(checked, 24u);
    EXPECT_TRUE(checker.Problems().empty()) << checker.ReportText();
}

/// The notes open after each step of the first day's script, in step order.
std::vector<std::set<int>> OpenNotesPerStep(const TutorialScriptRow& row)
{
    std::vector<std::set<int>> perStep;
    std::set<int> open;
    for (int index = 0; index < row.stepCount; ++index) {
        if (row.steps[index].showHint)
            open.insert(row.steps[index].showHint);
        if (row.steps[index].hideHint)
            open.erase(row.steps[index].hideHint);
        perStep.push_back(open);
    }
    return perStep;
}

/// What the player watches on the first day, drawn at its place: every table (its pick region and its picture),
/// worker (figure, bubble and bar) and guest (every pose of every kind, bubble and bar) that the tutorial's level
/// file puts in play, by object name.
std::map<std::string, std::set<std::pair<int, int>>> ObjectsInPlay(ContentChecker& checker, Scene& scene,
                                                                   const std::string& levelFile)
{
    std::map<std::string, std::set<std::pair<int, int>>> drawn;
    const pugi::xml_document* level = checker.Document(levelFile);
    if (!level)
        return drawn;
    const std::vector<std::string> kinds = ClientKinds(checker);
    const auto place = [&](const std::string& name, const Mask& mask, const pugi::xml_node& at) {
        const int x = at.attribute("pos_x").as_int(), y = at.attribute("pos_y").as_int();
        for (const auto& [px, py] : mask.pixels)
            drawn[name].insert({px + x, py + y});
    };
    const auto indicators = [&](const std::string& name, const pugi::xml_node& actor) {
        for (const char* kind : {"status_bubble_", "status_hp_"}) {
            if (const auto found = scene.objects.find(kind + name); found != scene.objects.end()) {
                for (const pugi::xml_node& part : found->second.children("part"))
                    place(name, IndicatorMask(part), actor);
            }
        }
    };
    const std::regex table("table[0-9]+"), worker("worker[0-9]+"), guest("client(_sit)?[0-9]+");
    for (const pugi::xpath_node& node : level->select_nodes("/level/objects/object")) {
        if (node.node().attribute("stop").as_bool())
            continue;
        const std::string name = node.node().attribute("name").value();
        const auto object = scene.objects.find(name);
        if (object == scene.objects.end())
            continue;
        if (std::regex_match(name, table)) {
            const Box region = Bounds(scene.regions.at(name));
            for (int y = region.top; y < region.bottom; ++y) {
                for (int x = region.left; x < region.right; ++x)
                    drawn[name].insert({x, y});
            }
            place(name, SharedArt().Drawn("worker_table", std::regex("worker_table.*")), object->second);
        } else if (std::regex_match(name, worker)) {
            place(name, SharedArt().Drawn("worker_up", std::regex("worker_up.*")), object->second);
            indicators(name, object->second);
        } else if (std::regex_match(name, guest)) {
            const std::string body = name.rfind("client_sit", 0) == 0 ? "client_sitting_up" : "client_stand_up";
            place(name,
                  SharedArt().Drawn(
                      body, std::regex(body + Alternatives(kinds) + object->second.attribute("orient").value() + ".+")),
                  object->second);
            indicators(name, object->second);
        }
    }
    return drawn;
}

/// Two notes up at once are both read: they share no pixel, wherever the script has both open.
TEST(TutorialLayoutRules, NotesUpTogetherShareNoPixel)
{
    ContentChecker checker = MakeChecker();
    const std::map<std::string, Control> hud = Controls(checker, "hud");
    const TutorialScriptRow* row = TutorialScript::FindRow(1);
    ASSERT_NE(row, nullptr);
    std::set<std::pair<int, int>> pairs;
    for (const std::set<int>& open : OpenNotesPerStep(*row)) {
        for (auto first = open.begin(); first != open.end(); ++first) {
            for (auto second = std::next(first); second != open.end(); ++second)
                pairs.insert({*first, *second});
        }
    }
    ASSERT_FALSE(pairs.empty());
    for (const auto& [first, second] : pairs) {
        const auto a = hud.find("tutorial" + std::to_string(first)), b = hud.find("tutorial" + std::to_string(second));
        ASSERT_NE(a, hud.end()) << first;
        ASSERT_NE(b, hud.end()) << second;
        if (a->second.box.Intersects(b->second.box))
            checker.Report(kUi, b->second.element,
                           "notes " + std::to_string(first) + " at " + a->second.box.Text() + " and " +
                               std::to_string(second) + " at " + b->second.box.Text() + " are up together and overlap");
    }
    EXPECT_TRUE(checker.Problems().empty()) << checker.ReportText();
}

/// Two notes up at once read top-down: the one the lesson opened first stands wholly above the one it opened later.
TEST(TutorialLayoutRules, NotesUpTogetherReadTopDownInTheOrderTheyOpened)
{
    ContentChecker checker = MakeChecker();
    const std::map<std::string, Control> hud = Controls(checker, "hud");
    const TutorialScriptRow* row = TutorialScript::FindRow(1);
    ASSERT_NE(row, nullptr);
    std::map<int, int> openedAt;         // open note -> the step that opened it
    std::set<std::pair<int, int>> pairs; // (opened first, opened later), up together
    for (int index = 0; index < row->stepCount; ++index) {
        const TutorialStep& step = row->steps[index];
        if (step.showHint)
            openedAt.emplace(step.showHint, index);
        if (step.hideHint)
            openedAt.erase(step.hideHint);
        for (const auto& [first, firstStep] : openedAt) {
            for (const auto& [second, secondStep] : openedAt) {
                if (firstStep < secondStep)
                    pairs.insert({first, second});
            }
        }
    }
    ASSERT_FALSE(pairs.empty());
    for (const auto& [first, second] : pairs) {
        const auto upper = hud.find("tutorial" + std::to_string(first));
        const auto lower = hud.find("tutorial" + std::to_string(second));
        ASSERT_NE(upper, hud.end()) << first;
        ASSERT_NE(lower, hud.end()) << second;
        if (upper->second.box.bottom > lower->second.box.top)
            checker.Report(kUi, lower->second.element,
                           "note " + std::to_string(second) + " at " + lower->second.box.Text() + " opens while note " +
                               std::to_string(first) + " at " + upper->second.box.Text() +
                               " is up, and does not stand below it");
    }
    EXPECT_TRUE(checker.Problems().empty()) << checker.ReportText();
}

/// No note of the first day hides a table, a worker or a guest of the day, whichever step has it open: the player
/// keeps watching the orders and the work while reading.
TEST(TutorialLayoutRules, NotesLeaveTheTablesWorkersAndGuestsInPlayFree)
{
    ContentChecker checker = MakeChecker();
    const TutorialScriptRow* row = TutorialScript::FindRow(1);
    ASSERT_NE(row, nullptr);
    const std::string levelFile = "cfg/l" + std::to_string(row->level) + ".xml";
    const pugi::xml_document* level = checker.Document(levelFile);
    ASSERT_NE(level, nullptr);
    std::string sceneFile = level->child("level").attribute("doc").value();
    std::replace(sceneFile.begin(), sceneFile.end(), '\\', '/');
    const std::smatch cafe = [&] {
        std::smatch parts;
        std::regex_match(sceneFile, parts, std::regex("scenes/cafe([0-9]+)\\.xml"));
        return parts;
    }();
    ASSERT_FALSE(cafe.empty()) << sceneFile;
    Scene scene(checker, std::stoi(cafe[1].str()));
    const std::map<std::string, std::set<std::pair<int, int>>> inPlay = ObjectsInPlay(checker, scene, levelFile);
    for (const char* kind : {"table", "worker", "client"}) {
        EXPECT_TRUE(std::any_of(inPlay.begin(), inPlay.end(),
                                [&](const auto& object) { return object.first.rfind(kind, 0) == 0; }))
            << "no " << kind << " in play";
    }
    const std::map<std::string, Control> hud = Controls(checker, "hud");
    std::set<int> everOpen;
    for (const std::set<int>& open : OpenNotesPerStep(*row))
        everOpen.insert(open.begin(), open.end());
    ASSERT_GT(everOpen.size(), 20u);
    for (int hint : everOpen) {
        const auto note = hud.find("tutorial" + std::to_string(hint));
        ASSERT_NE(note, hud.end()) << hint;
        const Box box = note->second.box;
        for (const auto& [name, pixels] : inPlay) {
            Box covered;
            for (const auto& [x, y] : pixels) {
                if (x >= box.left && x < box.right && y >= box.top && y < box.bottom)
                    covered.Add({x, y, x + 1, y + 1});
            }
            if (!covered.IsEmpty())
                checker.Report(kUi, note->second.element,
                               "note " + std::to_string(hint) + " at " + box.Text() + " covers " + name + " within " +
                                   covered.Text());
        }
    }
    EXPECT_TRUE(checker.Problems().empty()) << checker.ReportText();
}

} // namespace
