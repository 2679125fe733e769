/*
 * Renders a scene XML document into an 800 x 600 PNG preview. DrawScene reads root/objects and
 * gives every part a depth: its base line, or above everything for zover parts and boss-class
 * objects. Parts with parent_z are lifted just over their parent, and the list is stably sorted by
 * depth, then document order. Each part is placed at its object, or at the actor an indicator
 * names, then adjusted by the Moment's moves. It is drawn from a lazily loaded, cached .anm
 * sequence and sprite sheet onto a Canvas, with Over compositing each pixel; a part with no art at
 * all becomes a box in its class colour.
 */
#include "tests/content/ScenePreview.h"

#include "graphics/ImageLib.h"
#include "tools/anm/AnmFile.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <vector>

namespace ScenePreview {

namespace {

namespace fs = std::filesystem;

// Canvas size; Blit and Box clip every write to these bounds.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

/// Straight-alpha "over" of one pixel.
uint32_t Over(uint32_t below, uint32_t above)
{
    // The top byte is the alpha; fully clear and fully opaque sources short-cut without
    // arithmetic.
    const uint32_t a = above >> 24;
    if (a == 0)
        return below;
    if (a == 255)
        return above;
    // Rounded weighted blend per channel, e.g. a = 128, lo = 0, hi = 255 gives (32640 + 127) / 255
    // = 128.
    const auto mix = [a](uint32_t lo, uint32_t hi) { return (hi * a + lo * (255 - a) + 127) / 255; };
    const uint32_t r = mix((below >> 16) & 0xFF, (above >> 16) & 0xFF);
    const uint32_t g = mix((below >> 8) & 0xFF, (above >> 8) & 0xFF);
    const uint32_t b = mix(below & 0xFF, above & 0xFF);
    // The result is always opaque; the alpha of the pixel below is dropped, which holds because
    // the canvas starts opaque.
    return 0xFF000000u | r << 16 | g << 8 | b;
}

class Canvas {
public:
    // Every pixel starts as opaque dark grey, so every composite onto the canvas stays opaque.
    Canvas() : mImage(kWidth, kHeight) { std::fill_n(mImage.GetBits(), kWidth * kHeight, 0xFF202020u); }

    // Copies the frame's rectangle of the sheet, from (frame.x, frame.y), to (x, y) on the canvas;
    // each pixel outside the sheet or the canvas is skipped one by one, so partly off-screen
    // frames still draw their visible rest.
    void Blit(const ImageLib::Image& sheet, const AnmTool::AnmFrame& frame, int x, int y, double alpha = 1.0)
    {
        for (int row = 0; row < frame.height; ++row) {
            const int sy = frame.y + row, dy = y + row;
            if (sy < 0 || sy >= sheet.GetHeight() || dy < 0 || dy >= kHeight)
                continue;
            for (int column = 0; column < frame.width; ++column) {
                const int sx = frame.x + column, dx = x + column;
                if (sx < 0 || sx >= sheet.GetWidth() || dx < 0 || dx >= kWidth)
                    continue;
                uint32_t& pixel = mImage.GetBits()[size_t(dy) * kWidth + size_t(dx)];
                uint32_t source = sheet.GetBits()[size_t(sy) * size_t(sheet.GetWidth()) + size_t(sx)];
                // Scales only the source's alpha byte, e.g. 200 at strength 0.5 becomes 100; the
                // clamp turns a negative strength into fully clear.
                if (alpha < 1.0)
                    source = (source & 0xFFFFFFu) | uint32_t(double(source >> 24) * std::clamp(alpha, 0.0, 1.0)) << 24;
                pixel = Over(pixel, source);
            }
        }
    }

    /// A plain item: a half-transparent box with a darker frame.
    void Box(int x, int y, int width, int height, uint32_t colour)
    {
        for (int dy = y; dy < y + height; ++dy) {
            for (int dx = x; dx < x + width; ++dx) {
                if (dx < 0 || dy < 0 || dx >= kWidth || dy >= kHeight)
                    continue;
                // The one-pixel border is drawn opaque in the colour and the inside at alpha 0xA0;
                // a zero or negative width or height draws nothing.
                const bool edge = dx == x || dy == y || dx == x + width - 1 || dy == y + height - 1;
                uint32_t& pixel = mImage.GetBits()[size_t(dy) * kWidth + size_t(dx)];
                pixel = Over(pixel, edge ? (colour | 0xFF000000u) : ((colour & 0xFFFFFFu) | 0xA0000000u));
            }
        }
    }

    ImageLib::Image& Image() { return mImage; }

private:
    ImageLib::Image mImage;
};

// The sequences read from one part's .anm file.
struct Art {
    std::vector<AnmTool::AnmSequence> sequences;
};

/// The colour a plain item of a game class is drawn in.
uint32_t ClassColour(const std::string& kind)
{
    // Any class not listed falls back to mid grey.
    static const std::map<std::string, uint32_t> colours = {
        {"boss", 0xC03080},
        {"worker", 0x3070C0},
        {"client", 0x40A040},
        {"client_sit", 0x40A0A0},
        {"status_bubble", 0xE0E0E0},
        {"status_hp_worker", 0xE0A030},
        {"status_hp_client", 0xE0A030},
        {"item_bonus", 0xF0D040},
    };
    const auto found = colours.find(kind);
    return found != colours.end() ? found->second : 0x808080;
}

// One part to draw, with the sort key and the nodes it is read from.
struct Drawn {
    double depth;
    int order;       // document order, for equal depths
    int objectIndex; // the object's place in the document
    pugi::xml_node object;
    pugi::xml_node part;
};

/// An indicator stands where its actor stands: "status_bubble_" / "status_hp_" + the actor's name.
pugi::xml_node PlacedOn(const pugi::xml_node& objects, const pugi::xml_node& object)
{
    // Strips a known prefix and looks for a sibling object of that name, e.g. "status_hp_w1"
    // stands on object "w1"; with no such object the indicator keeps its own place.
    const std::string name = object.attribute("name").value();
    for (const char* prefix : {"status_bubble_", "status_hp_"}) {
        // A rfind from position 0 is a starts-with test.
        if (name.rfind(prefix, 0) == 0) {
            if (const pugi::xml_node actor =
                    objects.find_child_by_attribute("object", "name", name.substr(std::strlen(prefix)).c_str()))
                return actor;
        }
    }
    return object;
}

} // namespace

// Fails, with error set, only when the scene cannot be parsed, lacks root/objects, or the PNG
// cannot be written; missing art never fails it.
bool DrawScene(const fs::path& dataFolder, const std::string& sceneFile, const fs::path& output, std::string& error,
               const Moment& moment)
{
    // Each Moment pattern must match the whole name; the regex is compiled anew on every call, and
    // a malformed pattern makes std::regex throw.
    const auto matches = [](const std::string& pattern, const std::string& name) {
        return std::regex_match(name, std::regex(pattern));
    };
    pugi::xml_document scene;
    const pugi::xml_parse_result parsed = scene.load_file((dataFolder / sceneFile).c_str());
    if (!parsed) {
        error = sceneFile + ": " + parsed.description();
        return false;
    }
    const pugi::xml_node objects = scene.child("root").child("objects");
    if (!objects) {
        error = sceneFile + ": no root/objects";
        return false;
    }

    // operator[] creates a null slot, so a part whose file is missing or unreadable leaves it null
    // and the load is tried again for each later part of that name.
    std::map<std::string, std::unique_ptr<Art>> arts; // by part name; null: no art
    std::map<std::string, std::unique_ptr<ImageLib::Image>> sheets;
    const auto artOf = [&](const std::string& part) -> const Art* {
        auto& slot = arts[part];
        if (!slot) {
            std::ifstream file(dataFolder / "anm" / (part + ".anm"), std::ios::binary);
            if (!file)
                return nullptr;
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            auto art = std::make_unique<Art>();
            std::string ignored;
            // The reader's error text is discarded; a file that does not parse counts as no art.
            if (!AnmTool::ReadAnm(bytes, art->sequences, ignored))
                return nullptr;
            slot = std::move(art);
        }
        return slot.get();
    };
    const auto sheetOf = [&](std::string name) -> const ImageLib::Image* {
        // Backslashes become slashes, so both spellings of a sheet path share one cache slot and
        // resolve with the same separator.
        std::replace(name.begin(), name.end(), '\\', '/');
        auto& slot = sheets[name];
        if (!slot)
            slot = ImageLib::GetImage((dataFolder / name).string());
        return slot.get();
    };

    // Static parts by their base line; parts over everything after them, in document order.
    std::vector<Drawn> drawn;
    // emplace keeps the depth of the first part of a given key, so a later duplicate does not move
    // its children.
    std::map<std::string, double> depthOf; // "object:part" of the first part of that name
    int order = 0;
    int objectIndex = 0;
    for (const pugi::xml_node& object : objects.children("object")) {
        ++objectIndex;
        for (const pugi::xml_node& part : object.children("part")) {
            double depth = 0;
            // zover parts go to 700 and boss-class parts to 600, above any base line on the
            // canvas; otherwise the depth is the largest of order0_y..order2_y, never below 0,
            // e.g. 120 and 340 give 340.
            if (part.attribute("zover").as_bool() || std::string(object.attribute("class").value()) == "boss")
                depth = kHeight + (part.attribute("zover").as_bool() ? 100 : 0);
            else
                for (int i = 0; i < 3; ++i)
                    depth = std::max(depth, part.attribute(("order" + std::to_string(i) + "_y").c_str()).as_double());
            const std::string key =
                std::string(object.attribute("name").value()) + ":" + part.attribute("name").value();
            depthOf.emplace(key, depth);
            drawn.push_back({depth, order++, objectIndex, object, part});
        }
    }
    // parent_z names an "object:part" key; the child gets the parent's depth + 0.5, e.g. 340.5.
    // The parent's unadjusted depth is read, so a chain of parents does not accumulate.
    for (Drawn& d : drawn) {
        const std::string parent = d.part.attribute("parent_z").value();
        if (const auto found = depthOf.find(parent); !parent.empty() && found != depthOf.end())
            d.depth = found->second + 0.5;
    }
    // The order tiebreak makes the ordering total, so equal depths draw in document order.
    std::stable_sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) {
        return a.depth != b.depth ? a.depth < b.depth : a.order < b.order;
    });

    Canvas canvas;
    for (const Drawn& d : drawn) {
        const std::string partName = d.part.attribute("name").value();
        // The position comes from the actor the part stands on, while hiding and Shown/Pose
        // matching use the object's own name.
        const pugi::xml_node placed = PlacedOn(objects, d.object);
        const std::string objectName = d.object.attribute("name").value();
        const std::string placedName = placed.attribute("name").value();
        if (std::any_of(moment.hidden.begin(), moment.hidden.end(),
                        [&](const std::string& pattern) { return matches(pattern, objectName); }))
            continue;
        // The checkmark ignores orientation, both here and under moves.
        std::string orientation = partName == "checkmark" ? "" : d.object.attribute("orient").value();
        int x = placed.attribute("pos_x").as_int() + d.part.attribute("offs_x").as_int();
        int y = placed.attribute("pos_y").as_int() + d.part.attribute("offs_y").as_int();
        // Moves match the placed name, so indicators follow a moved actor; with several matches
        // the last one wins, and part offsets are reapplied to the new point.
        for (const Moment::Move& move : moment.moves) {
            if (!matches(move.objects, placedName))
                continue;
            x = move.x + d.part.attribute("offs_x").as_int();
            y = move.y + d.part.attribute("offs_y").as_int();
            if (!move.orientation.empty() && partName != "checkmark")
                orientation = move.orientation;
        }
        const Art* art = artOf(partName);
        // The skin a part is given may be exchanged for one of its own (a cafe's floor).
        const auto skinOf = [&](const std::string& skin) {
            for (const pugi::xml_node& exchange : d.part.children("exchange_skin")) {
                if (skin == exchange.attribute("from").value())
                    return std::string(exchange.attribute("to").value());
            }
            return skin;
        };
        // A part shown for the moment, or a pose asked for.
        const AnmTool::AnmSequence* chosen = nullptr;
        int chosenFrame = 0;
        double alpha = 1.0;
        bool shownPart = false;
        // A sequence matches by exact name or by that name followed by "01".
        const auto find = [&](const std::string& name) -> const AnmTool::AnmSequence* {
            if (!art)
                return nullptr;
            for (const AnmTool::AnmSequence& candidate : art->sequences) {
                if (candidate.name == name || candidate.name == name + "01")
                    return &candidate;
            }
            return nullptr;
        };
        // The last matching Shown entry decides; shownPart is set even when no sequence is found,
        // which later keeps the part from any fallback drawing.
        for (const Moment::Shown& shown : moment.shown) {
            if (shown.part == partName && matches(shown.objects, objectName)) {
                chosen = find(partName + skinOf(shown.skin) + orientation + shown.animation);
                chosenFrame = shown.frame;
                alpha = shown.alpha;
                shownPart = true;
            }
        }
        // Marks, money anchors, dirt and what a client is handed show only when the game uses them.
        static const char* const kHiddenAtStart[] = {
            "checkmark",        "cash", "bonus", "client_money", "cleaning", "held_items", "worker_upgrade_1",
            "worker_upgrade_2", "bar"};
        // Listed parts and any "soiling_" part are skipped unless a Shown entry names them.
        const bool hiddenAtStart =
            std::find(std::begin(kHiddenAtStart), std::end(kHiddenAtStart), partName) != std::end(kHiddenAtStart) ||
            partName.rfind("soiling_", 0) == 0;
        if (hiddenAtStart && !shownPart)
            continue;
        // Poses apply only to parts not already shown; a pose whose sequence is not found keeps
        // the earlier choice, and a later found pose overrides.
        for (const Moment::Pose& pose : moment.poses) {
            if (shownPart || !matches(pose.objects, objectName))
                continue;
            if (const AnmTool::AnmSequence* posed = find(partName + skinOf(pose.skin) + orientation + pose.animation)) {
                chosen = posed;
                chosenFrame = pose.frame;
            }
        }
        if (chosen) {
            const ImageLib::Image* sheet = sheetOf(chosen->sheet);
            // The frame index is clamped, e.g. frame 7 of 4 frames draws frame 3 and a negative
            // frame draws frame 0.
            if (sheet && !chosen->frames.empty()) {
                const AnmTool::AnmFrame& frame =
                    chosen->frames[size_t(std::clamp<int>(chosenFrame, 0, int(chosen->frames.size()) - 1))];
                canvas.Blit(*sheet, frame, x + frame.offsetX, y + frame.offsetY, alpha);
            }
            // A chosen sequence never falls back, even when its sheet is missing or it has no
            // frames.
            continue;
        }
        if (shownPart)
            continue;
        // The plain "idle"; else, for an actor whose skin the level gives, one of its skins' calm poses, taken in
        // turn from object to object so that the kinds show side by side; else the first pose in its orientation.
        const AnmTool::AnmSequence* sequence = nullptr;
        if (art) {
            std::vector<const AnmTool::AnmSequence*> skinned;
            for (const AnmTool::AnmSequence& candidate : art->sequences) {
                // An exact skinless idle is preferred; sequences with orientation + "idle_green"
                // after the part's prefix gather as skin candidates.
                if (candidate.name == partName + skinOf("") + orientation + "idle")
                    sequence = &candidate;
                else if (candidate.name.rfind(partName, 0) == 0 &&
                         candidate.name.find(orientation + "idle_green", partName.size()) != std::string::npos)
                    skinned.push_back(&candidate);
            }
            // Rotates skins by object, e.g. 3 candidates and the fifth object take index 5 % 3 =
            // 2.
            if (!sequence && !skinned.empty())
                sequence = skinned[size_t(d.objectIndex) % skinned.size()];
            // Last resort: the first sequence named with the part and orientation as prefix.
            for (size_t i = 0; !sequence && i < art->sequences.size(); ++i) {
                if (art->sequences[i].name.rfind(partName + orientation, 0) == 0)
                    sequence = &art->sequences[i];
            }
        }
        const ImageLib::Image* sheet = sequence ? sheetOf(sequence->sheet) : nullptr;
        if (sheet && !sequence->frames.empty()) {
            const AnmTool::AnmFrame& frame = sequence->frames.front();
            canvas.Blit(*sheet, frame, x + frame.offsetX, y + frame.offsetY);
        } else if (!art) {
            // A game actor without its art yet: a plain box where it stands.
            const std::string kind = d.object.attribute("class").value();
            // Only parts with no art file reach here; parts whose art exists but yields no sheet
            // or frame draw nothing. Boxes are 40 x 90 for people, 30 x 14 for status classes,
            // else 50 x 40, with their bottom centre at the part's point.
            const bool person = kind == "boss" || kind == "worker" || kind == "client" || kind == "client_sit";
            const bool small = kind.rfind("status_", 0) == 0;
            const int width = person ? 40 : small ? 30 : 50, height = person ? 90 : small ? 14 : 40;
            canvas.Box(x - width / 2, y - height, width, height, ClassColour(kind));
        }
    }
    // The error names only the output path; the writer's own reason is not available here.
    if (!ImageLib::WritePNGImage(output.string(), canvas.Image())) {
        error = "cannot write " + output.string();
        return false;
    }
    return true;
}

} // namespace ScenePreview
