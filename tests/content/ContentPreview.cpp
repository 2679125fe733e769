// ilvane-content-preview: loads the built data folder through the engine, headless, builds one dialog of
// cfg\ui.xml with the dialog loader, shows every control (text variables filled with sample values) and writes one
// 800 x 600 frame as PNG.
//
// usage: ilvane-content-preview DIALOG OUT.png [--data FOLDER] [--hide PATH]... [--var NAME=TEXT]...
//                                [--texture PATH=TEXTURE]... [--under DIALOG]... [--row PATH=TEXT]...
//                                [--disable PATH]... [--over PATH]... [--value PATH=N]...
//        ilvane-content-preview --scene SCENE OUT.png [--data FOLDER]   (e.g. scenes/cafe1.xml)
//                               [--hide OBJECTS]... [--pose OBJECTS=SKIN:ANIMATION[:FRAME]]...
//                               [--show OBJECTS:PART=SKIN:ANIMATION[:FRAME[:ALPHA]]]... [--move
//                               OBJECTS=X,Y[,ORIENT]]...
// PATH names a control by its names from the dialog down, joined by '/' (right_part/expert_bkg); a hidden control
// hides what lies in it. --texture gives a button or text the picture the game would give it. --under draws another
// dialog beneath (the menu's backdrop behind a book screen); --row adds a row to the list at PATH, checked and
// selected when the text starts with '*'. --disable and --over draw a control disabled or under the pointer; --value
// sets a slider or bar to N of 100, or ticks a check box (N not 0). A scene is drawn at a moment of play with the
// scene options: OBJECTS is a regular expression over object names (client0[1-3]); --pose plays an animation on
// every part of the objects, --show draws a part the game shows only in use (at a strength for dirt), --move places
// an actor elsewhere, --hide leaves objects out. The application's settings and files go to a scratch folder that
// is removed at the end.
#include "engine/ResourceIds.h"
#include "engine/TMBar.h"
#include "engine/TMButton.h"
#include "engine/TMCheckBox.h"
#include "engine/TMDialog.h"
#include "engine/TMList.h"
#include "engine/TMSlider.h"
#include "engine/TMText.h"
#include "engine/TextVars.h"
#include "engine/TextureTable.h"
#include "engine/XmlConfig.h"
#include "game/TMEngine3.h"
#include "graphics/Graphics.h"
#include "graphics/ImageLib.h"
#include "graphics/MemoryImage.h"
#include "platform/window/Utf16Conversion.h"
#include "shell/WidgetManager.h"
#include "tests/content/ScenePreview.h"
#include "tests/engine/WidgetPath.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

/// The game's application object without its boards: the preview wants the engine's tables, not the screens.
class PreviewApp : public TMEngine3 {
public:
    using TMEngine3::TMEngine3;
    void LoadContent() override { TMEngine::LoadContent(); }
};

/// Sample values of the variables that the interface's texts name.
const std::map<std::string, std::wstring> kSampleVariables = {
    {"normal", L"450"},
    {"expert", L"700"},
    {"money", L"285"},
    {"day", L"3"},
    {"cafe", L"1"},
    {"currentcafe", L"1"},
    {"currentday", L"3"},
    {"level_briefing", L"Morning rush at the corner cafe: office workers want their coffee fast, and the new "
                       L"cake counter opens today. Keep the queue short!"},
};

/// Makes every control below the widget visible, except the hidden ones (which stay hidden with all they hold).
void ShowAll(Pyxo::WidgetContainer& container, const std::vector<const Pyxo::Widget*>& hidden)
{
    for (Pyxo::Widget* child : container.mWidgets) {
        auto* widget = dynamic_cast<TMCandyWidget*>(child);
        if (!widget)
            continue;
        bool hide = false;
        for (const Pyxo::Widget* h : hidden)
            hide = hide || h == widget;
        if (hide) {
            widget->SetVisible(false);
            continue;
        }
        widget->SetVisible(true);
        ShowAll(*widget, hidden);
    }
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: ilvane-content-preview DIALOG OUT.png [--data FOLDER] [--hide PATH]... "
                 "[--var NAME=TEXT]... [--texture PATH=TEXTURE]... [--under DIALOG]... [--row PATH=TEXT]...\n"
                 "       [--disable PATH]... [--over PATH]... [--value PATH=N]...\n"
                 "       ilvane-content-preview --scene SCENE OUT.png [--data FOLDER] [--hide OBJECTS]... "
                 "[--pose OBJECTS=SKIN:ANIMATION[:FRAME]]... [--show OBJECTS:PART=SKIN:ANIMATION[:FRAME[:ALPHA]]]... "
                 "[--move OBJECTS=X,Y[,ORIENT]]...\n");
    return 2;
}

/// Removes the scratch folder however the preview ends.
struct Scratch {
    fs::path folder;
    ~Scratch()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    if (std::string(argv[1]) == "--scene") {
        if (argc < 4)
            return Usage();
        fs::path data = ILVANE_DATA_FOLDER;
        ScenePreview::Moment moment;
        // "OBJECTS=SKIN:ANIMATION[:FRAME[:ALPHA]]" and "OBJECTS:PART=..."; the skin may be empty.
        const auto split = [](const std::string& text, char at) {
            std::vector<std::string> fields;
            size_t start = 0;
            for (size_t end; (end = text.find(at, start)) != std::string::npos; start = end + 1)
                fields.push_back(text.substr(start, end - start));
            fields.push_back(text.substr(start));
            return fields;
        };
        for (int i = 4; i < argc; i += 2) {
            const std::string option = argv[i];
            if (i + 1 >= argc)
                return Usage();
            const std::string value = argv[i + 1];
            const size_t equals = value.find('=');
            const std::string left = value.substr(0, equals);
            const std::vector<std::string> right =
                split(equals == std::string::npos ? std::string() : value.substr(equals + 1), ':');
            const auto number = [&](size_t index, double fallback) {
                return right.size() > index && !right[index].empty() ? std::atof(right[index].c_str()) : fallback;
            };
            if (option == "--data") {
                data = value;
            } else if (option == "--hide") {
                moment.hidden.push_back(value);
            } else if (option == "--pose" && equals != std::string::npos && right.size() >= 2) {
                moment.poses.push_back({left, right[0], right[1], int(number(2, 0))});
            } else if (option == "--show" && equals != std::string::npos && right.size() >= 2 &&
                       left.find(':') != std::string::npos) {
                const size_t colon = left.rfind(':');
                moment.shown.push_back({left.substr(0, colon), left.substr(colon + 1), right[0], right[1],
                                        int(number(2, 0)), number(3, 1)});
            } else if (option == "--move" && equals != std::string::npos) {
                const std::vector<std::string> place = split(value.substr(equals + 1), ',');
                if (place.size() < 2)
                    return Usage();
                moment.moves.push_back({left, std::atoi(place[0].c_str()), std::atoi(place[1].c_str()),
                                        place.size() > 2 ? place[2] : std::string()});
            } else {
                return Usage();
            }
        }
        std::string error;
        if (!ScenePreview::DrawScene(data, argv[2], argv[3], error, moment)) {
            std::fprintf(stderr, "ilvane-content-preview: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    const std::string dialogName = argv[1];
    const std::string output = argv[2];
    fs::path data = ILVANE_DATA_FOLDER;
    std::vector<std::string> hidePaths;
    std::vector<std::string> disabledPaths;
    std::vector<std::string> overPaths;
    std::vector<std::pair<std::string, int>> values;
    std::vector<std::pair<std::string, std::string>> textures;
    std::vector<std::string> underNames;
    std::vector<std::pair<std::string, std::string>> rows;
    std::map<std::string, std::wstring> variables = kSampleVariables;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const std::string value = argv[++i];
        if (option == "--data") {
            data = value;
        } else if (option == "--hide") {
            hidePaths.push_back(value);
        } else if (option == "--disable") {
            disabledPaths.push_back(value);
        } else if (option == "--over") {
            overPaths.push_back(value);
        } else if (option == "--value") {
            const size_t equals = value.find('=');
            if (equals == std::string::npos)
                return Usage();
            values.emplace_back(value.substr(0, equals), std::atoi(value.c_str() + equals + 1));
        } else if (option == "--var") {
            const size_t equals = value.find('=');
            if (equals == std::string::npos)
                return Usage();
            variables[value.substr(0, equals)] = Platform::Utf8ToUtf16(value.substr(equals + 1));
        } else if (option == "--texture") {
            const size_t equals = value.find('=');
            if (equals == std::string::npos)
                return Usage();
            textures.emplace_back(value.substr(0, equals), value.substr(equals + 1));
        } else if (option == "--under") {
            underNames.push_back(value);
        } else if (option == "--row") {
            const size_t equals = value.find('=');
            if (equals == std::string::npos)
                return Usage();
            rows.emplace_back(value.substr(0, equals), value.substr(equals + 1));
        } else {
            return Usage();
        }
    }
    if (!fs::is_directory(data)) {
        std::fprintf(stderr, "%s: not a data folder\n", data.c_str());
        return 1;
    }
    const fs::path outputPath = fs::absolute(output);

    // Headless, and nothing of the user's: settings, player file and lock live in a scratch folder.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Scratch scratch{fs::temp_directory_path() / ("ilvane-preview-" + std::to_string(getpid()))};
    fs::create_directories(scratch.folder);
    setenv("XDG_CONFIG_HOME", (scratch.folder / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (scratch.folder / "data").c_str(), 1);
    // The single-instance lock too: a running game or another preview would otherwise end this one at once.
    setenv("TMPDIR", scratch.folder.c_str(), 1);

    auto app = std::make_unique<PreviewApp>(fs::absolute(data));
    app->Init();
    app->LoadContent();

    const std::unique_ptr<pugi::xml_document> interface = XmlOpenDocument("cfg\\ui.xml");
    if (!interface) {
        std::fprintf(stderr, "cfg\\ui.xml: missing or not readable\n");
        return 1;
    }
    std::vector<std::unique_ptr<TMDialog>> unders;
    for (const std::string& name : underNames) {
        auto under = std::make_unique<TMDialog>(nullptr, app.get());
        under->LoadByName(XmlSelectNode(*interface, "root"), name);
        if (under->mWidgets.empty() && !under->GetNormalTextureSet()) {
            std::fprintf(stderr, "%s: no such dialog in cfg\\ui.xml\n", name.c_str());
            return 1;
        }
        unders.push_back(std::move(under));
    }
    auto* dialog = new TMDialog(nullptr, app.get());
    dialog->LoadByName(XmlSelectNode(*interface, "root"), dialogName);
    if (dialog->mWidgets.empty()) {
        std::fprintf(stderr, "%s: no such dialog in cfg\\ui.xml\n", dialogName.c_str());
        delete dialog;
        return 1;
    }
    std::vector<const Pyxo::Widget*> hidden;
    for (const std::string& path : hidePaths) {
        const TMCandyWidget* widget = FindWidgetPath(dialog, path);
        if (!widget) {
            std::fprintf(stderr, "%s: no control %s\n", dialogName.c_str(), path.c_str());
            delete dialog;
            return 1;
        }
        hidden.push_back(widget);
    }
    for (const auto& [path, id] : textures) {
        TMCandyWidget* widget = FindWidgetPath(dialog, path);
        const TextureHandle texture = app->GetTextureTable()->Find(id);
        if (!widget || !texture.GetRecord()) {
            std::fprintf(stderr, "%s: no control %s or no texture %s\n", dialogName.c_str(), path.c_str(), id.c_str());
            delete dialog;
            return 1;
        }
        if (auto* button = dynamic_cast<TMButton*>(widget))
            button->SetTextureAll(texture);
        else if (auto* text = dynamic_cast<TMText*>(widget))
            text->SetTextureAll(texture);
    }
    for (const auto& [path, text] : rows) {
        auto* list = dynamic_cast<TMList*>(FindWidgetPath(dialog, path));
        if (!list) {
            std::fprintf(stderr, "%s: no list %s\n", dialogName.c_str(), path.c_str());
            delete dialog;
            return 1;
        }
        const bool checked = !text.empty() && text[0] == '*';
        list->AddItem(Platform::Utf8ToUtf16(checked ? text.substr(1) : text));
        if (checked) {
            list->SetCheckedItem(static_cast<int>(list->GetItems().size()) - 1);
            list->SetSelection(static_cast<int>(list->GetItems().size()) - 1);
        }
    }
    for (const auto& [name, text] : variables)
        app->GetTextVars()->Set(name, text);

    Pyxo::WidgetManager& manager = *app->mWidgetManager;
    for (const std::unique_ptr<TMDialog>& under : unders) {
        manager.AddWidget(under.get());
        under->SetVisible(true);
        ShowAll(*under, {});
    }
    manager.AddWidget(dialog);
    dialog->SetVisible(true);
    ShowAll(*dialog, hidden);
    // A state asked of a control that is not there ends the preview, the widgets out of the manager first.
    const auto noControl = [&](const char* what, const std::string& path) {
        std::fprintf(stderr, "%s: no %s %s\n", dialogName.c_str(), what, path.c_str());
        manager.RemoveWidget(dialog);
        delete dialog;
        for (const std::unique_ptr<TMDialog>& under : unders)
            manager.RemoveWidget(under.get());
        unders.clear();
        return 1;
    };
    for (const auto* paths : {&disabledPaths, &overPaths}) {
        for (const std::string& path : *paths) {
            TMCandyWidget* widget = FindWidgetPath(dialog, path);
            if (!widget)
                return noControl("control", path);
            if (paths == &disabledPaths)
                widget->SetDisabled(true);
            else
                widget->mIsOver = true;
        }
    }
    for (const auto& [path, number] : values) {
        TMCandyWidget* widget = FindWidgetPath(dialog, path);
        if (auto* slider = dynamic_cast<TMSlider*>(widget)) {
            slider->SetMax(100);
            slider->SetValue(number);
        } else if (auto* bar = dynamic_cast<TMBar*>(widget)) {
            bar->SetMax(100);
            bar->SetValue(number);
        } else if (auto* box = dynamic_cast<TMCheckBox*>(widget)) {
            box->SetChecked(number != 0);
        } else {
            return noControl("slider, bar or check box", path);
        }
    }
    // Two frames: the texts expand their variables in the first, and everything has its layout by the second.
    manager.UpdateFrame();
    manager.UpdateFrame();

    bool written = false;
    {
        // The frame registers with the application, so it goes before the application does.
        Pyxo::MemoryImage frame(app.get());
        frame.Create(TMEngine::kScreenWidth, TMEngine::kScreenHeight);
        {
            // What lies under an overlay such as the HUD: the board's ground.
            Pyxo::Graphics g(&frame);
            g.SetColor(Pyxo::Color(0x8A, 0x7A, 0x66));
            g.FillRect(0, 0, TMEngine::kScreenWidth, TMEngine::kScreenHeight);
            if (Pyxo::Image* ground = GetImageById(kGfxGameGround); ground && ground->GetWidth() > 0) {
                for (int y = 0; y < TMEngine::kScreenHeight; y += ground->GetHeight())
                    for (int x = 0; x < TMEngine::kScreenWidth; x += ground->GetWidth())
                        g.DrawImage(ground, x, y);
            }
        }
        Pyxo::Image* screen = manager.mImage;
        manager.mImage = &frame;
        for (const std::unique_ptr<TMDialog>& under : unders)
            under->MarkDirty();
        dialog->MarkDirty();
        manager.DrawScreen();
        manager.mImage = screen;

        const uint32_t* bits = frame.GetBits();
        ImageLib::Image picture(frame.GetWidth(), frame.GetHeight());
        for (int i = 0; i < frame.GetWidth() * frame.GetHeight(); ++i)
            picture.GetBits()[i] = bits[i] | 0xFF000000u;
        written = ImageLib::WritePNGImage(outputPath.string(), picture);
    }
    manager.RemoveWidget(dialog);
    delete dialog;
    for (const std::unique_ptr<TMDialog>& under : unders)
        manager.RemoveWidget(under.get());
    unders.clear();
    app.reset();
    if (!written) {
        std::fprintf(stderr, "%s: cannot be written\n", outputPath.c_str());
        return 1;
    }
    std::printf("%s\n", outputPath.c_str());
    return 0;
}
