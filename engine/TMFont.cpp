#include "engine/TMFont.h"

#include "engine/EngineLog.h"
#include "engine/XmlConfig.h"
#include "graphics/FontData.h"
#include "graphics/ImageFont.h"
#include "graphics/SysFont.h"

#include <memory>

namespace {

constexpr const char* kStandInFace = "DejaVu Sans";

std::unique_ptr<Pyxo::Font> MakeSystemFont(Pyxo::PyxoAppBase* app, pugi::xml_node node)
{
    const std::string face = XmlReadString(node, "face");
    // A missing size stays 0, which the system font takes as 12 points.
    const int size = XmlReadInt(node, "size");
    bool bold = false;
    bool italic = false;
    bool underline = false;
    XmlGetAttrBool(node, "bold", bold);
    XmlGetAttrBool(node, "italic", italic);
    XmlGetAttrBool(node, "underline", underline);
    return std::make_unique<Pyxo::SysFont>(app, face, size, 0, bold, italic, underline);
}

/// Whether the font shows any letter or digit: one that shows none leaves every text blank, and an edit that
/// takes only what it can show takes nothing (a name card that cannot be passed).
bool ShowsALetter(Pyxo::Font& font)
{
    for (const char* range : {"AZ", "az", "09"}) {
        for (wchar_t c = wchar_t(range[0]); c <= wchar_t(range[1]); ++c) {
            if (font.CharWidth(c) > 0)
                return true;
        }
    }
    return false;
}

/// What stands in for an image font that cannot show text: the system's sans-serif face at its default size.
std::unique_ptr<Pyxo::Font> StandInFont(Pyxo::PyxoAppBase* app)
{
    return std::make_unique<Pyxo::SysFont>(app, kStandInFace, 0, 0, false, false, false);
}

std::unique_ptr<Pyxo::Font> MakeImageFont(Pyxo::PyxoAppBase* app, pugi::xml_node node, const std::string& name)
{
    const std::string face = XmlReadString(node, "face");
    auto font = std::make_unique<Pyxo::ImageFont>(app, face);
    if (!font->mFontData->mInitialized) {
        EngineContentWarning("%s: font \"%s\": descriptor %s did not load; the system font %s stands in",
                             XmlFileOf(node).c_str(), name.c_str(), face.c_str(), kStandInFace);
        return StandInFont(app);
    }
    float scale = 1.0f;
    XmlGetAttrFloat(node, "scale", scale);
    font->SetScale(scale);
    font->Prepare();
    if (!ShowsALetter(*font)) {
        EngineContentWarning("%s: font \"%s\": descriptor %s shows no letter or digit; the system font %s stands in",
                             XmlFileOf(node).c_str(), name.c_str(), face.c_str(), kStandInFace);
        return StandInFont(app);
    }
    return font;
}

} // namespace

TMFont::TMFont(Pyxo::PyxoAppBase* app) : mApp(app) {}

TMFont::~TMFont() = default;

void TMFont::Load(pugi::xml_node root)
{
    for (pugi::xml_node node : root.children("font")) {
        std::string name;
        std::string type;
        if (!XmlGetAttrString(node, "name", name) || !XmlGetAttrString(node, "type", type)) {
            EngineContentWarning("font without a name or a type; left out");
            continue;
        }
        std::unique_ptr<Pyxo::Font> font;
        if (type == "System")
            font = MakeSystemFont(mApp, node);
        else if (type == "Image")
            font = MakeImageFont(mApp, node, name);
        else
            EngineContentWarning("font \"%s\": type \"%s\" is neither \"System\" nor \"Image\"; left out", name.c_str(),
                                 type.c_str());
        if (!font)
            continue;

        const std::lock_guard guard(mLock);
        std::unique_ptr<Pyxo::Font>& slot = mFonts[name];
        if (slot && mLookedUp) {
            // A caller may hold the first font: it stays, and the later definition is dropped.
            EngineContentWarning("font \"%s\" defined again after fonts were looked up; the first stays", name.c_str());
            continue;
        }
        slot = std::move(font);
    }
}

Pyxo::Font* TMFont::Find(const std::string& name)
{
    const std::lock_guard guard(mLock);
    mLookedUp = true;
    const auto found = mFonts.find(name);
    return found != mFonts.end() ? found->second.get() : nullptr;
}
