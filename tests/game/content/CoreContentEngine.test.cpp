// The interface core's content as the engine reads it: the game starts on the built data folder without a content
// warning, every dialog builds with the controls the game binds, the fonts, cursors and effects load, and every
// sound and music stream decodes to something audible.
#include "engine/CursorTable.h"
#include "engine/EffectLibrary.h"
#include "engine/TMButton.h"
#include "engine/TMDialog.h"
#include "engine/TMEffect.h"
#include "engine/TMFont.h"
#include "engine/TMText.h"
#include "engine/TMTutorialDialog.h"
#include "engine/XmlConfig.h"
#include "graphics/Graphics.h"
#include "graphics/ImageFont.h"
#include "platform/audio/DirectSound.h"
#include "platform/audio/WaveFormat.h"
#include "platform/window/Utf16Conversion.h"
#include "shell/DSoundManager.h"
#include "shell/WidgetManager.h"
#include "tests/SuiteLabels.h"
#include "tests/game/content/CoreContentKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace CoreContent;

using CoreContentEngineTest = DataFolderFixture;

ILVANE_THREADED_SUITE(CoreContentEngineTest);

// Starts the game on the built data folder, loads its content and applies the queued widget
// changes, then expects no content warnings and no log line holding any of the listed fault
// phrases.
TEST_F(CoreContentEngineTest, TheGameStartsWithoutAContentWarning)
{
    EngineTest::Headless<TMEngine3>& game = MakeGame();
    // Content is loaded only after InitExitCode returns -1; any other value ends the test here.
    ASSERT_EQ(InitExitCode(game), -1);
    game.LoadContent(); // the engine's tables, the message boxes and the boards
    // The queued widget changes are applied before the warnings are read, so anything they log is
    // part of what the checks below see.
    game.mWidgetManager->ApplyQueuedChanges();
    EXPECT_EQ(ContentWarnings(), std::vector<std::string>()) << Lines(mLog);
    // Every log line is searched for every phrase, so one line can fail several expectations; the
    // offending line is printed as the message.
    for (const std::string& line : mLog) {
        for (const char* fault : {"missing or not readable", "cannot be opened", "cannot be read", "not well-formed",
                                  "not loaded", "did not load"})
            EXPECT_EQ(line.find(fault), std::string::npos) << line;
    }
}

/// The built data folder as a scratch copy whose cfg folder can be broken; everything else links to the built one.
fs::path ScratchData(const fs::path& into)
{
    const fs::path built(ILVANE_DATA_FOLDER);
    fs::create_directories(into);
    // Only the top-level entries are visited: the cfg folder is copied recursively so edits stay
    // in the copy, and every other entry becomes a symlink back to the built folder.
    for (const fs::directory_entry& entry : fs::directory_iterator(built)) {
        const fs::path target = into / entry.path().filename();
        if (entry.path().filename() == "cfg")
            fs::copy(entry.path(), target, fs::copy_options::recursive);
        else
            fs::create_directory_symlink(entry.path(), target);
    }
    // The folder passed in is returned so the caller can join paths onto it directly.
    return into;
}

/// Replaces the first occurrence of the text in a UTF-16LE file of the data folder; false when it is not there.
bool Replace(const fs::path& file, const std::string& text, const std::string& by)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::wstring units;
    // Starting at byte 2 skips the two-byte mark; each pair is read low byte first, so the bytes
    // 0x41 0x00 give the unit 0x0041. A trailing odd byte is dropped by the i + 1 bound.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) // after the byte-order mark
        units.push_back(static_cast<wchar_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
    // The text is searched as UTF-8 so the search and replacement strings can be plain narrow
    // strings.
    std::string utf8 = Platform::Utf16ToUtf8(units);
    const size_t at = utf8.find(text);
    if (at == std::string::npos)
        return false;
    // Only the first match is replaced, and the replacement may be longer or shorter than the
    // text.
    utf8.replace(at, text.size(), by);
    // The whole edited text is written back over the same file through EngineTest::WriteXml.
    EngineTest::WriteXml(file, utf8);
    return true;
}

// Each case breaks one cfg file in its own scratch copy, starts a new game on that copy, and
// expects some content warning to contain the case's expected text.
TEST_F(CoreContentEngineTest, ContentTheGameFindsBrokenIsAContentWarning)
{
    struct Case {
        const char* name;
        const char* file;
        const char* text;
        const char* by;
        const char* warning;
    };
    // The first case renames the level element of cfg.xml, and the second renames a control that
    // career_menu binds in ui.xml.
    const Case cases[] = {
        {"a missing element", "cfg.xml", "<level ", "<level_gone ", "cfg\\cfg.xml: no element \"level\""},
        {"a renamed control", "ui.xml", "name=\"current_day\"", "name=\"current_daze\"",
         "career_menu: no control \"current_day\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scratch folder is named after the case, so no case sees another case's edit.
        const fs::path data = ScratchData(mFolder / c.name);
        // The assertion stops the test when the text is absent, since the file would then be
        // unbroken and no warning could be expected.
        ASSERT_TRUE(Replace(data / "cfg" / c.file, c.text, c.by));
        {
            // mLog is cleared while mLogLock is held, leaving only the lines this case's game
            // writes.
            const std::lock_guard lock(mLogLock);
            mLog.clear();
        }
        // The previous game in mApp is destroyed before the next one is made, so two games never
        // exist at once.
        mApp.reset();
        auto game = std::make_unique<EngineTest::Headless<TMEngine3>>(data);
        ASSERT_EQ(InitExitCode(*game), -1);
        game->LoadContent();
        game->mWidgetManager->ApplyQueuedChanges();
        // The loaded game is kept in mApp until the next case resets it.
        mApp = std::move(game);
        const std::vector<std::string> warnings = ContentWarnings();
        // The warning is matched as a substring, so the logged line may carry more text around it.
        EXPECT_NE(std::find_if(warnings.begin(), warnings.end(),
                               [&c](const std::string& line) { return line.find(c.warning) != std::string::npos; }),
                  warnings.end())
            << Lines(mLog);
    }
}

// Builds each core dialog by name from ui.xml into a fresh TMDialog and expects it to have widgets
// and every path the game binds to resolve through FindPath.
TEST_F(CoreContentEngineTest, EveryDialogBuildsWithTheControlsTheGameBinds)
{
    EngineTest::Headless<TMEngine3>& game = StartedGame();
    const std::unique_ptr<pugi::xml_document> interface = XmlOpenDocument("cfg\\ui.xml");
    ASSERT_TRUE(interface);
    const pugi::xml_node root = XmlSelectNode(*interface, "root");
    size_t hudControls = 0;
    for (const DialogNames& names : CoreDialogs()) {
        SCOPED_TRACE(names.dialog);
        // Each dialog has no parent and lives on the stack, so it is destroyed at the end of its
        // iteration.
        TMDialog dialog(nullptr, &game);
        dialog.LoadByName(root, names.dialog);
        EXPECT_FALSE(dialog.mWidgets.empty()) << "no dialog " << names.dialog;
        for (const std::string& path : names.paths)
            EXPECT_NE(FindPath(&dialog, path), nullptr) << names.dialog << " has no " << path;
        // Converting to std::string makes == compare the dialog's text.
        if (std::string(names.dialog) == "hud")
            hudControls = names.paths.size();
    }
    // Pins the count of hud paths that CoreDialogs lists at 78; the count stays 0 if no hud entry
    // is listed.
    EXPECT_EQ(hudControls, 78u);
    // Loading them resolved every texture, font and effect they name.
    EXPECT_EQ(ContentWarnings(), std::vector<std::string>());
}

TEST_F(CoreContentEngineTest, ControlsAreOfTheKindsTheGameCastsThemTo)
{
    EngineTest::Headless<TMEngine3>& game = StartedGame();
    const std::unique_ptr<pugi::xml_document> interface = XmlOpenDocument("cfg\\ui.xml");
    ASSERT_TRUE(interface);
    const pugi::xml_node root = XmlSelectNode(*interface, "root");
    struct Kind {
        const char* dialog;
        const char* path;
        const char* kind; // "button", "text", "dialog" or "tutorial"
    };
    std::vector<Kind> kinds = {
        {"hud", "menu_btn", "button"},
        {"hud", "left_survival_part/upgrade_btn", "button"},
        {"hud", "left_part/clock", "text"},
        {"hud", "left_survival_part/clock", "text"},
        {"briefing_dialog", "start", "button"},
        {"briefing_dialog", "goal_text", "text"},
        {"briefing_dialog", "expert_text", "text"},
        {"briefing_dialog", "settings_text", "text"},
        {"briefing_dialog", "picture", "text"},
        {"upgrade_menu", "upgrade_dialog", "dialog"},
        {"upgrade_menu", "upgrade_dialog/upgrade", "button"},
        {"upgrade_menu", "upgrade_dialog/upgrade_description", "text"},
        {"dialogbox_2button", "btn_yes", "button"},
        {"dialogbox_2button", "btn_no", "button"},
        {"dialogbox_2button", "text1", "text"},
        {"dialogbox_2button", "text2", "text"},
        {"dialogbox_1button", "btn_yes", "button"},
        {"dialogbox_1button", "text1", "text"},
        {"load_screen", "loading", "text"},
    };
    // A null path marks the entry for tutorial1 to tutorial24, which are found as direct children
    // with FindChild rather than with FindPath.
    kinds.push_back({"hud", nullptr, "tutorial"}); // tutorial1 .. tutorial24
    for (const Kind& kind : kinds) {
        TMDialog dialog(nullptr, &game);
        dialog.LoadByName(root, kind.dialog);
        std::vector<TMCandyWidget*> controls;
        if (kind.path) {
            controls.push_back(FindPath(&dialog, kind.path));
        } else {
            // The hint names carry no zero padding, so they run tutorial1, tutorial2 up to
            // tutorial24.
            for (int hint = 1; hint <= 24; ++hint)
                controls.push_back(dialog.FindChild("tutorial" + std::to_string(hint)));
        }
        for (TMCandyWidget* control : controls) {
            // The message names the dialog and path, and reads "hud/tutorial.." for the tutorial
            // entries.
            const std::string what = std::string(kind.dialog) + "/" + (kind.path ? kind.path : "tutorial..");
            // A missing control ends the whole test, because the casts below need a control to
            // check.
            ASSERT_NE(control, nullptr) << what;
            const std::string k = kind.kind;
            // Any kind other than button, text or tutorial falls to the TMDialog check, so
            // "dialog" is handled by the last branch.
            if (k == "button")
                EXPECT_NE(dynamic_cast<TMButton*>(control), nullptr) << what;
            else if (k == "text")
                EXPECT_NE(dynamic_cast<TMText*>(control), nullptr) << what;
            else if (k == "tutorial")
                EXPECT_NE(dynamic_cast<TMTutorialDialog*>(control), nullptr) << what;
            else
                EXPECT_NE(dynamic_cast<TMDialog*>(control), nullptr) << what;
            // Pictures that the game replaces need a normal texture set to take them.
            if (k == "text" && (what.find("clock") != std::string::npos || what.find("picture") != std::string::npos)) {
                // Only text controls whose label contains "clock" or "picture" are held to this,
                // and the label includes the dialog name.
                EXPECT_NE(control->GetNormalTextureSet(), nullptr) << what;
            }
        }
    }
}

/// Every control below the container, depth first.
void Controls(Pyxo::WidgetContainer& container, std::vector<TMCandyWidget*>& out)
{
    // Only children that are TMCandyWidget are collected and descended into, so other widgets and
    // everything below them are skipped. Each parent is added before its own children.
    for (Pyxo::Widget* child : container.mWidgets) {
        if (auto* control = dynamic_cast<TMCandyWidget*>(child)) {
            out.push_back(control);
            Controls(*control, out);
        }
    }
}

// For each control of the core dialogs whose effect handles both onshow and onhide, expects Show
// to make it visible at once and Hide to make it invisible within 5 s of effect updates.
TEST_F(CoreContentEngineTest, ShowEffectsShowAtOnceAndHideEffectsHideInTime)
{
    EngineTest::Headless<TMEngine3>& game = StartedGame();
    const std::unique_ptr<pugi::xml_document> interface = XmlOpenDocument("cfg\\ui.xml");
    ASSERT_TRUE(interface);
    size_t driven = 0;
    for (const DialogNames& names : CoreDialogs()) {
        auto dialog = std::make_unique<TMDialog>(nullptr, &game);
        dialog->LoadByName(XmlSelectNode(*interface, "root"), names.dialog);
        // The dialog heads the list, so its own effect is driven as well as its controls'.
        std::vector<TMCandyWidget*> controls = {dialog.get()};
        Controls(*dialog, controls);
        for (TMCandyWidget* control : controls) {
            TMEffect* effect = control->GetEffect();
            if (!effect || !effect->HasMessage("onshow") || !effect->HasMessage("onhide"))
                continue;
            // Children are labelled "control" after the dialog name, while the dialog itself gets
            // only a trailing space.
            const std::string what = std::string(names.dialog) + " " + (control == dialog.get() ? "" : "control");
            // The control is hidden first so that Show starts from the hidden state.
            control->SetVisible(false);
            control->Show();
            EXPECT_TRUE(control->mVisible) << what << ": shown only later, or never";
            control->Hide();
            // At most 100 updates of 0.05 s, that is 5 s, and the loop stops as soon as the
            // control is hidden. Only the control's own effect is updated.
            for (int frame = 0; frame < 100 && control->mVisible; ++frame)
                effect->Update(0.05f);
            EXPECT_FALSE(control->mVisible) << what << ": still shown 5 s after it was hidden";
            ++driven;
        }
    }
    // More than 40 controls must have been driven, so content that loses most of its show and hide
    // effects fails here.
    EXPECT_GT(driven, 40u);
}

TEST_F(CoreContentEngineTest, MinigamePartsStandAlongTheShelf)
{
    EngineTest::Headless<TMEngine3>& game = StartedGame();
    const std::unique_ptr<pugi::xml_document> interface = XmlOpenDocument("cfg\\ui.xml");
    ASSERT_TRUE(interface);
    TMDialog minigame(nullptr, &game);
    minigame.LoadByName(XmlSelectNode(*interface, "root"), "minigame");
    // The first part stands at x 15.
    int x = 15;
    for (int i = 1; i <= 16; ++i) {
        // Numbers are zero padded to two digits: 1 gives "01" and 16 gives "16".
        const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
        auto* part = dynamic_cast<TMButton*>(minigame.FindChild("tray" + number));
        ASSERT_NE(part, nullptr) << number;
        EXPECT_EQ(part->mX, x) << number;
        EXPECT_EQ(part->mY, 54) << number;
        EXPECT_GE(part->mX + part->mWidth, 0);
        // The part's right edge must lie between 0 and the minigame's width.
        EXPECT_LE(part->mX + part->mWidth, minigame.mWidth) << number << " sticks out of the tray";
        // Each of the four states 0 to 3 needs a texture at index 0.
        for (int state = 0; state <= 3; ++state)
            EXPECT_NE(part->GetTexture(state, 0), nullptr) << number << " state " << state;
        // Each next part starts one pixel before the right edge of the current one, so neighbours
        // overlap by a pixel: a part 40 wide at 15 puts the next one at 54.
        x += part->mWidth - 1;
        // Each part has a matching effect_ele child with the same number, and that child needs a
        // normal texture set.
        TMCandyWidget* burst = minigame.FindChild("effect_ele" + number);
        ASSERT_NE(burst, nullptr) << number;
        EXPECT_NE(burst->GetNormalTextureSet(), nullptr) << number;
    }
}

TEST_F(CoreContentEngineTest, FontsResolveAndNamesCanBeWrittenInCyrillic)
{
    StartedGame();
    ContentChecker checker = MakeChecker();
    const pugi::xml_document* ui = checker.Document("cfg/ui.xml");
    ASSERT_NE(ui, nullptr);
    size_t imageFonts = 0;
    // Every font declared under root must resolve by name, and those of type Image must be image
    // fonts.
    for (const pugi::xpath_node& node : ui->select_nodes("/root/font")) {
        const std::string name = node.node().attribute("name").value();
        Pyxo::Font* font = TMEngine::GetFont(name);
        EXPECT_NE(font, nullptr) << name;
        if (std::string(node.node().attribute("type").value()) == "Image") {
            EXPECT_NE(dynamic_cast<Pyxo::ImageFont*>(font), nullptr) << name;
            ++imageFonts;
        }
    }
    EXPECT_GE(imageFonts, 1u);
    for (const char* name : {"font_body", "font_name"}) {
        Pyxo::Font* font = TMEngine::GetFont(name);
        ASSERT_NE(font, nullptr) << name;
        // U+0410 to U+044F are the 64 basic Cyrillic capital and small letters, and each must have
        // a positive width; the message prints the missing code point in hex.
        for (wchar_t letter = 0x410; letter <= 0x44F; ++letter)
            EXPECT_GT(font->CharWidth(letter), 0) << name << " has no U+" << std::hex << int(letter);
    }
}

TEST_F(CoreContentEngineTest, TheThreeCursorsLoad)
{
    EngineTest::Headless<TMEngine3>& game = StartedGame();
    for (const char* mode : {"normal", "active", "text"}) {
        // Each mode name must find a cursor whose texture has an image.
        const CursorTable::Cursor* cursor = game.GetCursorTable()->Find(mode);
        ASSERT_NE(cursor, nullptr) << mode;
        TextureHandle texture = cursor->texture;
        EXPECT_NE(texture.GetImage(), nullptr) << mode;
    }
}

TEST_F(CoreContentEngineTest, EveryEffectOfTheLibraryBuilds)
{
    StartedGame();
    ContentChecker checker = MakeChecker();
    const pugi::xml_document* library = checker.Document("cfg/effect.xml");
    ASSERT_NE(library, nullptr);
    size_t effects = 0;
    // Every effect the library declares must be created by name; the unique_ptr deletes each one
    // straight after the check.
    for (const pugi::xpath_node& node : library->select_nodes("/effects/effect")) {
        const std::string name = node.node().attribute("name").value();
        std::unique_ptr<TMEffect> effect(CreateEffect(name.c_str()));
        EXPECT_NE(effect, nullptr) << name;
        ++effects;
    }
    // At least one effect must be found, so an empty selection cannot pass.
    EXPECT_GT(effects, 0u);
    EXPECT_EQ(ContentWarnings(), std::vector<std::string>()) << "every function resolved";
}

TEST_F(CoreContentEngineTest, FixedTextsFitTheirControls)
{
    StartedGame();
    ContentChecker checker = MakeChecker();
    const pugi::xml_document* ui = checker.Document("cfg/ui.xml");
    ASSERT_NE(ui, nullptr);
    size_t measured = 0;
    for (const DialogNames& names : CoreDialogs()) {
        const std::string dialog = names.dialog;
        for (const pugi::xpath_node& found :
             ui->select_nodes(("/root/element[@name='" + dialog + "']//element[@label]").c_str())) {
            const pugi::xml_node element = found.node();
            const std::wstring text = TMEngine::GetLocText(element.attribute("label").value());
            // Texts with variables depend on the game's values; those of the core are short figures.
            if (text.find(L'%') != std::wstring::npos)
                continue;
            // The font is taken from the element's normal textattr.
            const std::string fontName = element.select_node("textattr[@id='normal']/@font").attribute().value();
            Pyxo::Font* font = TMEngine::GetFont(fontName);
            ASSERT_NE(font, nullptr) << fontName;
            // A fresh Graphics is used only to measure the text with that font.
            Pyxo::Graphics g;
            g.SetFont(font);
            const int width = element.attribute("width").as_int();
            // Lines wrap at the width; what can overflow is the height.
            const int height = g.GetWrappedTextHeight(width, text, -1, nullptr);
            // The element's file and line go into the message so a failure points to the source.
            const XmlConvert::Origin origin = checker.OriginOf("cfg/ui.xml", element);
            const std::string where = origin.file + ":" + std::to_string(origin.line) + ": " +
                                      element.attribute("name").value() + " (" + element.attribute("label").value() +
                                      ")";
            EXPECT_LE(height, element.attribute("height").as_int()) << where << " overflows its height";
            // Button labels must also fit on one line, so their height may not exceed the font's
            // line spacing.
            if (std::string(element.attribute("type").value()) == "tmbutton") {
                EXPECT_LE(height, font->GetLineSpacing()) << where << ": a button label on more than one line";
            }
            ++measured;
        }
    }
    // More than 30 texts must have been measured, so a selection that finds almost nothing fails.
    EXPECT_GT(measured, 30u);
}

/// The decoded samples of the manager's sound id, as 16-bit values.
std::vector<int16_t> Samples(Pyxo::DSoundManager& manager, unsigned id, Platform::WaveFormat& format)
{
    std::vector<int16_t> samples;
    // An empty vector comes back when there is no buffer or the lock fails; format is filled only
    // when a buffer exists.
    Platform::DirectSoundBuffer* buffer = manager.GetSourceBuffer(id);
    if (!buffer)
        return samples;
    buffer->GetFormat(&format, sizeof format, nullptr);
    void* data = nullptr;
    uint32_t bytes = 0;
    // The flag locks the whole buffer, so the zero offset and size ask for everything.
    if (buffer->Lock(0, 0, &data, &bytes, nullptr, nullptr, Platform::DSBLOCK_ENTIREBUFFER) != Platform::DS_OK)
        return samples;
    const auto* bytesIn = static_cast<const uint8_t*>(data);
    // Each pair of bytes is read low byte first as a signed value: 0xFF 0x7F gives 32767. A
    // trailing odd byte is dropped.
    for (uint32_t i = 0; i + 1 < bytes; i += 2)
        samples.push_back(int16_t(bytesIn[i] | bytesIn[i + 1] << 8));
    // The buffer is unlocked with the same pointer and size the lock returned.
    buffer->Unlock(data, bytes, nullptr, 0);
    return samples;
}

TEST_F(CoreContentEngineTest, EverySoundAndStreamDecodesAudibly)
{
    ContentChecker checker = MakeChecker();
    const pugi::xml_document* cfg = checker.Document("cfg/cfg.xml");
    ASSERT_NE(cfg, nullptr);
    Pyxo::DSoundManager manager(Platform::WindowHandle{1}, false);
    struct Sound {
        std::string name;
        std::string path;
        bool music;
    };
    std::vector<Sound> sounds;
    // Sounds come from the sounds section and are flagged as not music, and streams from the music
    // section are flagged as music.
    for (const pugi::xpath_node& node : cfg->select_nodes("/root/sounds/sound"))
        sounds.push_back({node.node().attribute("name").value(), node.node().attribute("path").value(), false});
    for (const pugi::xpath_node& node : cfg->select_nodes("/root/music/stream"))
        sounds.push_back({node.node().attribute("name").value(), node.node().attribute("path").value(), true});
    ASSERT_FALSE(sounds.empty());
    // Ids run from 0 in list order, and each one is released before the next is used.
    unsigned id = 0;
    for (const Sound& sound : sounds) {
        SCOPED_TRACE(sound.name + " " + sound.path);
        std::string path = sound.path;
        // Backslashes become slashes, and the path is joined to the built data folder.
        std::replace(path.begin(), path.end(), '\\', '/');
        path = std::string(ILVANE_DATA_FOLDER) + "/" + path;
        // The suffix check is case-sensitive, so any path not ending in ".ogg" is read as WAV.
        const bool ogg = path.size() > 4 && path.compare(path.size() - 4, 4, ".ogg") == 0;
        ASSERT_TRUE(ogg ? manager.ReadOgg(id, path) : manager.ReadWav(id, path));
        Platform::WaveFormat format{};
        const std::vector<int16_t> samples = Samples(manager, id, format);
        ASSERT_FALSE(samples.empty());
        int peak = 0;
        for (int16_t sample : samples)
            peak = std::max(peak, std::abs(int(sample)));
        // The peak must exceed 5% of full scale, that is 1638.35, so a peak of 1639 passes.
        EXPECT_GT(peak, 0.05 * 32767);
        ASSERT_GT(format.samplesPerSecond, 0u);
        // Length is samples over channels over rate: 88200 stereo samples at 44100 Hz give 1 s.
        const double seconds = double(samples.size()) / format.channels / format.samplesPerSecond;
        if (sound.music) {
            EXPECT_TRUE(ogg);
            // A minute before it repeats (MusicContentRules), and no longer than the archive's budget allows.
            EXPECT_GE(seconds, 60.0);
            EXPECT_LE(seconds, 120.0);
        } else {
            // Sounds must be WAV, mono, 16-bit and 44100 Hz, and shorter than 1.5 s.
            EXPECT_FALSE(ogg);
            EXPECT_EQ(format.channels, 1);
            EXPECT_EQ(format.bitsPerSample, 16);
            EXPECT_EQ(format.samplesPerSecond, 44100u);
            EXPECT_LT(seconds, 1.5);
        }
        // The sound is released before the id moves on to the next one.
        manager.ReleaseSound(id);
        ++id;
    }
}

} // namespace
