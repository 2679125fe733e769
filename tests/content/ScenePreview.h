#pragma once

#include <filesystem>
#include <string>
#include <vector>

/// Draws the first frame of a scene document of the built data folder into an 800 x 600 PNG, every object present:
/// each part as the first frame of its "idle" sequence (skin "", the object's orientation), else of an idle pose of
/// one of its skins, from its .anm file, in the order of the parts' base lines, the parts drawn over everything last;
/// indicators stand on their actors. A part without any art is a plain box at its place, in a colour per class, so
/// that every object shows; marks, money anchors, the cleaning, the empty hands, the workers' upgrades, the dirt and
/// what a counter place holds for its client, which the game shows only in use, are left out unless a Moment shows
/// them.
namespace ScenePreview {

/// A moment of play to draw instead of the first frame. Object names are regular expressions over the whole name.
struct Moment {
    /// A pose of every part of the matching objects: the sequence part + skin + orientation + animation, at the
    /// frame (from 0), where the part has one.
    struct Pose {
        std::string objects, skin, animation;
        int frame = 0;
    };
    /// A part the game shows only in use (a mark, the hands, an upgrade, dirt), drawn in that sequence at that
    /// strength (0..1).
    struct Shown {
        std::string objects, part, skin, animation;
        int frame = 0;
        double alpha = 1.0;
    };
    /// An object placed elsewhere (an actor walking), facing the orientation when one is given.
    struct Move {
        std::string objects;
        int x = 0, y = 0;
        std::string orientation;
    };
    std::vector<Pose> poses;
    std::vector<Shown> shown;
    std::vector<Move> moves;
    std::vector<std::string> hidden; // objects left out (a client not in the cafe)
};

[[nodiscard]] bool DrawScene(const std::filesystem::path& dataFolder, const std::string& sceneFile,
                             const std::filesystem::path& output, std::string& error, const Moment& moment = {});

} // namespace ScenePreview
