// The menu book's own screens as built: survival, records, settings, help, the escape menu and the start-up
// pictures. The rules run on the built configuration, one row per rule, each miss named with the source file and
// line of the element at fault; the engine part builds every screen as the game does and drives its effects.
#include "engine/TMBar.h"
#include "engine/TMButton.h"
#include "engine/TMCheckBox.h"
#include "engine/TMDialog.h"
#include "engine/TMEffect.h"
#include "engine/TMSlider.h"
#include "engine/TMText.h"
#include "engine/TMTexture.h"
#include "engine/XmlConfig.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "tests/SuiteLabels.h"
#include "tests/game/content/CoreContentKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>

namespace {

using namespace CoreContent;

// Both paths are the keys under which the checker hands back a parsed document, so every rule
// below asks for the interface and the effect library by these same strings.
constexpr const char* kUi = "cfg/ui.xml";
constexpr const char* kEffects = "cfg/effect.xml";

constexpr int kBookX = 34; // where the open book lies on the screen
constexpr int kBookY = 18;
// The spread is two pages side by side, 2 × 366 = 732 wide, and as tall as one page.
constexpr int kSpreadWidth = 732;
constexpr int kPageWidth = 366;
constexpr int kPageHeight = 565;

// The six top-level screens the rules walk one by one; the font test at the end also measures the
// labels of exactly these screens.
const char* const kScreens[] = {"survival_menu", "hiscores", "options", "help", "escape_menu", "splash"};

/// Every spread a page turn lands on, as an XPath below /root: the screen's element covers the screen and holds
/// the spread where the book lies, with the turn's sprite and cover beside it.
const char* const kSpreads[] = {"element[@name='survival_menu']/element[@name='survival_dlg']",
                                "element[@name='hiscores']/element[@name='hiscores_dlg']",
                                "element[@name='escape_menu']/element[@name='escape_dlg']",
                                "element[@name='help']/element[contains(@name,'page_')]"};

// Runs check on every node that the XPath query selects in the named document. When the checker
// has no document for the file, nothing runs, so a rule that counts its matches must report an
// empty count itself.
void ForEach(ContentChecker& checker, const char* file, const std::string& query,
             const std::function<void(const pugi::xml_node&)>& check)
{
    // Each XPath match is unwrapped to its node before check sees it, so the callbacks can use the
    // ordinary pugixml node calls.
    if (const pugi::xml_document* document = checker.Document(file)) {
        for (const pugi::xpath_node& node : document->select_nodes(query.c_str()))
            check(node.node());
    }
}

// Looks a screen up by its name among the direct children of /root in the interface. It gives an
// empty node when the interface is missing or no screen has that name, and pugixml answers an
// empty node's attribute queries with empty values.
pugi::xml_node Screen(ContentChecker& checker, const std::string& name)
{
    const pugi::xml_document* ui = checker.Document(kUi);
    return ui ? ui->select_node(("/root/element[@name='" + name + "']").c_str()).node() : pugi::xml_node();
}

// Follows an element's effect attribute to the effect of that name in the effect library. An
// element without the attribute, or a missing library, yields an empty node, which the callers
// either report or let fall through to empty results.
pugi::xml_node EffectOf(ContentChecker& checker, const pugi::xml_node& element)
{
    const pugi::xml_document* library = checker.Document(kEffects);
    const std::string name = element.attribute("effect").value();
    return library && !name.empty() ? library->select_node(("/effects/effect[@name='" + name + "']").c_str()).node()
                                    : pugi::xml_node();
}

/// The controls of the timers that a message starts.
std::vector<pugi::xml_node> StartedControls(const pugi::xml_node& effect, const std::string& message)
{
    // A message with command start names its timer by timer_id, and all that timer's controls are
    // collected. When several start commands share the message name, their controls are appended
    // in document order.
    std::vector<pugi::xml_node> controls;
    for (const pugi::xpath_node& command :
         effect.select_nodes(("messages/message[@name='" + message + "' and @command='start']").c_str())) {
        const std::string timer = command.node().attribute("timer_id").value();
        for (const pugi::xpath_node& control :
             effect.select_nodes(("timers/timer[@name='" + timer + "']/control").c_str()))
            controls.push_back(control.node());
    }
    return controls;
}

// Reads the attribute as a hex colour and takes the byte at shift; the shift happens before the
// mask. For "ff8040", shift 0 gives 0x40 = 64, shift 8 gives 0x80 = 128 and shift 16 gives 0xff =
// 255. An absent attribute parses as 0.
int Channel(const pugi::xml_node& textattr, const char* attribute, int shift)
{
    return int(std::strtoul(textattr.attribute(attribute).value(), nullptr, 16) >> shift & 0xff);
}

// Each rule pairs a row name with a check that reports every miss through the checker, naming the
// element at fault.
const Rule kRules[] = {
    {"ScreensAreTopLevelTmdialogs",
     [](ContentChecker& c) {
         // Gives RequireNamed the query for the top-level tmdialogs, the attribute to match on and
         // the six expected names copied from kScreens.
         c.RequireNamed(kUi, "/root/element[@type='tmdialog']", "name",
                        std::vector<std::string>(std::begin(kScreens), std::end(kScreens)));
     }},
    {"SpreadsHaveTheBookGeometry",
     [](ContentChecker& c) {
         for (const char* spread : kSpreads) {
             // Counts how many nodes each spread query matches. For help, the contains() query can
             // match several page_ elements, and every one of them is checked.
             size_t found = 0;
             ForEach(c, kUi, std::string("/root/") + spread, [&c, &found](const pugi::xml_node& node) {
                 ++found;
                 const std::string name = node.attribute("name").value();
                 // The spread must sit exactly at the book's place and size inside its screen; one
                 // report covers any of the four values that is off.
                 if (node.attribute("x").as_int() != kBookX || node.attribute("y").as_int() != kBookY ||
                     node.attribute("width").as_int() != kSpreadWidth ||
                     node.attribute("height").as_int() != kPageHeight)
                     c.Report(kUi, node, name + " is not a 732 x 565 spread at (34, 18) of its screen");
                 // The left page starts at x 0 and the right one at x 366, so the two 366-wide
                 // pages together fill the 732-wide spread.
                 const std::pair<const char*, int> pages[] = {{"left_page", 0}, {"right_page", kPageWidth}};
                 for (const auto& [page, x] : pages) {
                     const pugi::xml_node child = node.find_child_by_attribute("element", "name", page);
                     // A missing page gets its own report, and only a page that exists is checked
                     // further for its type and geometry.
                     if (!child)
                         c.Report(kUi, node, name + " has no " + page);
                     else if (std::string(child.attribute("type").value()) != "tmdialog" ||
                              child.attribute("x").as_int() != x || child.attribute("y").as_int() != 0 ||
                              child.attribute("width").as_int() != kPageWidth ||
                              child.attribute("height").as_int() != kPageHeight)
                         c.Report(kUi, child, name + "/" + page + " is not a 366 x 565 page at x " + std::to_string(x));
                 }
                 // The page-turn sprite and the cover are looked for on the screen element, the
                 // spread's parent, and not inside the spread.
                 const pugi::xml_node screen = node.parent();
                 const pugi::xml_node flip = screen.find_child_by_attribute("element", "name", "f_pages");
                 // The sprite has to be a tmtext with a normal texture, because the turn swaps
                 // that texture; a sprite of any other type fails here just as a missing one does.
                 if (!flip || std::string(flip.attribute("type").value()) != "tmtext" ||
                     !flip.select_node("texture[@id='normal']"))
                     c.Report(kUi, screen,
                              "beside " + name + ": no page-turn sprite f_pages (a tmtext with a texture)");
                 // Only the cover's presence is checked, not its type or size.
                 if (!screen.find_child_by_attribute("element", "name", "f_cover"))
                     c.Report(kUi, screen, "beside " + name + ": no f_cover");
             });
             // A query that matched nothing is reported against the interface's root element,
             // since no element exists to name.
             if (found == 0)
                 c.Report(kUi, c.Document(kUi)->document_element(), std::string("no spread ") + spread);
         }
         // Help has to have exactly three page_ spreads, the same three the engine tests load as
         // page_1 to page_3.
         c.RequireCount(kUi, "/root/element[@name='help']/element[contains(@name,'page_')]", 3);
     }},
    {"BookScreensCoverTheScreen",
     [](ContentChecker& c) {
         // The turn places its sprite in the screen's own coordinates, the book's art in the screen's.
         for (const char* name : {"survival_menu", "hiscores", "help", "escape_menu"}) {
             // A screen that is missing is skipped here without a report, so this rule checks only
             // the geometry of screens that exist.
             const pugi::xml_node screen = Screen(c, name);
             // Every book screen must sit at the origin and be 800 × 600, the size of the whole
             // screen.
             if (screen && (screen.attribute("x").as_int() != 0 || screen.attribute("y").as_int() != 0 ||
                            screen.attribute("width").as_int() != 800 || screen.attribute("height").as_int() != 600))
                 c.Report(kUi, screen, std::string(name) + " does not cover the 800 x 600 screen");
         }
     }},
    {"BarsAreSegmentedAndSlidersComplete",
     [](ContentChecker& c) {
         for (const char* name : kScreens) {
             const std::string screen = std::string("/root/element[@name='") + name + "']";
             // The query takes both standalone tmbars and the element named bar inside a tmslider,
             // so a slider's bar also needs a seg_width from 1 to 1000.
             c.RequireRange(kUi, screen + "//element[@type='tmbar' or (@name='bar' and ../@type='tmslider')]",
                            "seg_width", 1, 1000);
             // Lists need a positive line_spacing up to 1000, checked on every screen.
             c.RequireRange(kUi, screen + "//element[@type='tmlist']", "line_spacing", 1, 1000);
         }
         size_t sliders = 0;
         // Counts every tmslider at any depth under options, so the count at the end covers nested
         // sliders too.
         ForEach(c, kUi, "/root/element[@name='options']//element[@type='tmslider']", [&](const pugi::xml_node& s) {
             ++sliders;
             // Each missing part gets its own report, so a slider with none of the three gets
             // three reports.
             for (const char* part : {"back", "bar", "thumb"}) {
                 if (!s.find_child_by_attribute("element", "name", part))
                     c.Report(kUi, s, std::string("the slider has no ") + part);
             }
             // bar or thumb may be empty nodes here; the checks below guard the ones they depend
             // on.
             const pugi::xml_node bar = s.find_child_by_attribute("element", "name", "bar");
             const pugi::xml_node thumb = s.find_child_by_attribute("element", "name", "thumb");
             for (const char* texture : {"fill", "empty"}) {
                 // Each texture check needs the bar to exist, so a missing bar is reported only
                 // once, above.
                 if (bar && !bar.select_node((std::string("texture[@id='") + texture + "']").c_str()))
                     c.Report(kUi, bar, std::string("the bar has no ") + texture + " texture");
             }
             // The thumb's track (its x to the width less its x) is the bar's, and a press anywhere on it counts.
             const int margin = thumb.attribute("x").as_int();
             // For example, a 200-wide slider whose thumb is at x 10 needs its bar at x 10 and 180
             // wide.
             const int width = s.attribute("width").as_int();
             if (bar && thumb &&
                 (bar.attribute("x").as_int() != margin || bar.attribute("width").as_int() != width - 2 * margin))
                 c.Report(kUi, s, "the thumb's track is not the bar");
             // With the same numbers, the mouse zone must start at x 10 or before, be at least 180
             // wide and be at least as tall as the slider.
             if (s.attribute("mz_x").as_int() > margin || s.attribute("mz_width").as_int() < width - 2 * margin ||
                 s.attribute("mz_height").as_int() < s.attribute("height").as_int())
                 c.Report(kUi, s, "the mouse zone does not cover the bar");
         });
         // Exactly two sliders are required: one more or one fewer fails the same way.
         if (sliders != 2)
             c.Report(kUi, Screen(c, "options"), "the settings need the effects and the music slider");
     }},
    {"CheckBoxesHaveAllSixTextures",
     [](ContentChecker& c) {
         // Every checkbox nested anywhere under options must carry all six textures, and each
         // missing one is named in its own report.
         ForEach(c, kUi, "/root/element[@name='options']//element[@type='tmcheckbox']", [&c](const pugi::xml_node& b) {
             for (const char* id : {"normal", "over", "disabled", "check_normal", "check_over", "check_disabled"}) {
                 if (!b.select_node((std::string("texture[@id='") + id + "']").c_str()))
                     c.Report(kUi, b, std::string(b.attribute("name").value()) + " has no " + id + " texture");
             }
         });
         // The count takes only checkboxes that are direct children of options, while the texture
         // check above also reaches nested ones.
         c.RequireCount(kUi, "/root/element[@name='options']/element[@type='tmcheckbox']", 2);
     }},
    {"ButtonsShowHoverPressAndTheDisabledStateTheGameUses",
     [](ContentChecker& c) {
         // Every button on every screen needs the normal, over and down looks, checked at any
         // depth.
         for (const char* name : kScreens) {
             ForEach(c, kUi, std::string("/root/element[@name='") + name + "']//element[@type='tmbutton']",
                     [&c](const pugi::xml_node& button) {
                         // Each missing look is reported by the button's name and the texture id
                         // it lacks.
                         for (const char* id : {"normal", "over", "down"}) {
                             if (!button.select_node((std::string("texture[@id='") + id + "']").c_str()))
                                 c.Report(kUi, button,
                                          std::string(button.attribute("name").value()) + " has no " + id + " look");
                         }
                     });
         }
         // The arrows at either end of help and the tabs of locked cafes are disabled, and must look it.
         ForEach(c, kUi,
                 "/root/element[@name='help']/element[@name='prev_btn' or @name='next_btn'] | "
                 "/root/element[@name='survival_menu']//element[contains(@name,'_button') and "
                 "starts-with(@name,'cafe')]",
                 [&c](const pugi::xml_node& button) {
                     // The query is a union: help's prev and next buttons, plus any survival
                     // control whose name starts with cafe and contains _button.
                     if (!button.select_node("texture[@id='disabled']"))
                         c.Report(kUi, button, std::string(button.attribute("name").value()) + " has no disabled look");
                 });
     }},
    {"OtherPlayersRecordsAreDrawnVisiblyDifferent",
     [](ContentChecker& c) {
         // Counts every element under hiscores whose name starts with line, at any depth, so both
         // tables' rows add to one total.
         size_t rows = 0;
         ForEach(c, kUi, "/root/element[@name='hiscores']//element[starts-with(@name,'line')]",
                 [&](const pugi::xml_node& line) {
                     ++rows;
                     // A row without a normal textattr gives an empty node, and both colours then
                     // read as 0, so the difference is 0 and the row is reported.
                     const pugi::xml_node attr = line.select_node("textattr[@id='normal']").node();
                     int difference = 0;
                     // Sums the absolute difference of the three colour bytes. For example, ffffff
                     // against 808080 gives 127 + 127 + 127 = 381.
                     for (int shift : {0, 8, 16})
                         difference += std::abs(Channel(attr, "color", shift) - Channel(attr, "dcolor", shift));
                     // Below 120 in total counts as too close; for example, a colour of 303030
                     // against a dcolor of 606060 gives 48 × 3 = 144, which passes.
                     if (difference < 120)
                         c.Report(kUi, line, "the disabled colour of a name is too close to its own");
                     const pugi::xml_node normal = line.select_node("texture[@id='normal']").node();
                     const pugi::xml_node disabled = line.select_node("texture[@id='disabled']").node();
                     // The two looks must both exist and name two different texture files; reusing
                     // the same picture counts as a miss.
                     if (!normal || !disabled ||
                         std::string(normal.attribute("texture").value()) == disabled.attribute("texture").value())
                         c.Report(kUi, line, "a name's own and disabled looks are not two different pictures");
                 });
         // Exactly 20 rows are required, matching the 2 tables × 10 rows that the records board
         // binds.
         if (rows != 20)
             c.Report(kUi, Screen(c, "hiscores"), "the record tables need 20 name rows");
     }},
    {"HelpAndTheEscapeMenuSlideTogether",
     [](ContentChecker& c) {
         for (const char* name : {"help", "escape_menu"}) {
             const pugi::xml_node screen = Screen(c, name);
             // An empty effect node means the screen names no effect or names one the library
             // lacks; the loop then skips to the next screen.
             const pugi::xml_node effect = EffectOf(c, screen);
             if (!effect) {
                 c.Report(kUi, screen, std::string(name) + " has no effect");
                 continue;
             }
             // Both shift messages must slide the screen, since help and the escape menu trade
             // places in each direction.
             for (const char* message : {"onshiftright", "onshiftleft"}) {
                 bool slides = false;
                 // One started control whose function name contains "Slide" is enough for the
                 // message to count as sliding.
                 for (const pugi::xml_node& control : StartedControls(effect, message))
                     slides = slides ||
                              std::string(control.attribute("function").value()).find("Slide") != std::string::npos;
                 if (!slides)
                     c.Report(kEffects, effect, std::string(name) + ": \"" + message + "\" slides nothing");
             }
         }
     }},
    {"SplashPicturesFadeInHoldFadeOutAndHide",
     [](ContentChecker& c) {
         size_t pictures = 0;
         // Only direct children of splash that have a normal texture count as pictures.
         ForEach(c, kUi, "/root/element[@name='splash']/element[texture[@id='normal']]", [&](const pugi::xml_node& p) {
             ++pictures;
             const pugi::xml_node effect = EffectOf(c, p);
             // -1 marks a time that no control set. When the effect is missing, no controls are
             // found, all three times stay -1 and the picture is reported.
             double fadeInEnd = -1, fadeOutStart = -1, hideAt = -1;
             // When several controls use the same function, the last one in document order sets
             // the time.
             for (const pugi::xml_node& control : StartedControls(effect, "onshow")) {
                 const std::string function = control.attribute("function").value();
                 if (function == "DlgFadeIn")
                     fadeInEnd = control.attribute("endtime").as_double();
                 else if (function == "DlgFadeOut")
                     fadeOutStart = control.attribute("starttime").as_double();
                 else if (function == "DlgHide")
                     hideAt = control.attribute("starttime").as_double();
             }
             // The picture must fade in, hold at least one second, then hide no earlier than the
             // fade-out starts. For example, a fade-in ending at 0.5, a fade-out starting at 1.5
             // and a hide at 2.0 pass; a fade-out at 1.2 fails.
             if (fadeInEnd < 0 || fadeOutStart - fadeInEnd < 1.0 || hideAt < fadeOutStart)
                 c.Report(kUi, p,
                          std::string(p.attribute("name").value()) +
                              ": its effect does not fade in, stay a second, fade out and hide it");
         });
         // At least two pictures are required, and more are allowed.
         if (pictures < 2)
             c.Report(kUi, Screen(c, "splash"), "the splash needs the title card and the chain's sign");
     }},
};

// The macro receives the fixture name and the rule table to run.
ILVANE_CONTENT_RULES(MenuScreensContentRules, kRules);

// ---- The screens as the engine builds them ------------------------------------------------------------------------

enum class Kind { Button, Text, Dialog, Slider, CheckBox };

// One control a screen's board looks up: its slash-separated path below the screen and the class
// it is expected to be.
struct Binding {
    std::string path;
    Kind kind;
};

/// The controls each screen's board binds, by path below the screen and by the class the board takes them as.
std::vector<std::pair<std::string, std::vector<Binding>>> ScreenBindings()
{
    // The spread, plus the cancel and play buttons placed directly on it.
    std::vector<Binding> survival = {{"survival_dlg", Kind::Dialog},
                                     {"survival_dlg/cancel_button", Kind::Button},
                                     {"survival_dlg/play_button", Kind::Button}};
    // Each of the three cafes adds six bindings, so the survival screen binds 3 + 18 = 21
    // controls.
    for (int cafe = 1; cafe <= 3; ++cafe) {
        const std::string n = "cafe" + std::to_string(cafe);
        // The cafe's tab button lies on the spread itself, while its photo and texts are split
        // between the two pages.
        survival.insert(survival.end(), {{"survival_dlg/" + n + "_button", Kind::Button},
                                         {"survival_dlg/right_page/" + n + "_small_photo", Kind::Button},
                                         {"survival_dlg/right_page/" + n + "_text", Kind::Text},
                                         {"survival_dlg/left_page/" + n + "_head", Kind::Text},
                                         {"survival_dlg/left_page/" + n + "_desc", Kind::Text},
                                         {"survival_dlg/left_page/" + n + "_photo", Kind::Text}});
    }
    // The close button sits on the screen, outside the spread.
    std::vector<Binding> records = {{"close", Kind::Button}, {"hiscores_dlg", Kind::Dialog}};
    for (int row = 0; row < 10; ++row) {
        // Table 0 is on the left page and table 1 on the right page.
        for (const auto& [page, table] : {std::pair<const char*, int>{"left_page", 0}, {"right_page", 1}}) {
            const std::string at = std::string("hiscores_dlg/") + page + "/";
            // Table then row, so table 1, row 7 gives line17 and score17 on the right page; the 2
            // × 10 × 2 bindings plus two make 42.
            const std::string suffix = std::to_string(table) + std::to_string(row);
            records.insert(records.end(), {{at + "line" + suffix, Kind::Text}, {at + "score" + suffix, Kind::Text}});
        }
    }
    // The escape spread plus five buttons on its right page make six bindings.
    std::vector<Binding> escape = {{"escape_dlg", Kind::Dialog}};
    for (const char* button : {"restart", "resume", "settings", "help", "quit"})
        escape.push_back({std::string("escape_dlg/right_page/") + button, Kind::Button});
    // No bindings are listed for splash, which the splash test checks by walking its widgets
    // instead.
    return {
        {"survival_menu", survival},
        {"hiscores", records},
        {"options",
         {{"apply", Kind::Button},
          {"cancel", Kind::Button},
          {"mute_checkbox", Kind::CheckBox},
          {"fullscreen_checkbox", Kind::CheckBox},
          {"sndvol_slider", Kind::Slider},
          {"musvol_slider", Kind::Slider}}},
        {"help",
         {{"prev_btn", Kind::Button},
          {"next_btn", Kind::Button},
          {"close", Kind::Button},
          {"page_1", Kind::Dialog},
          {"page_2", Kind::Dialog},
          {"page_3", Kind::Dialog}}},
        {"escape_menu", escape},
    };
}

// Uses dynamic_cast, so a control of a class derived from the expected one also passes.
bool IsKind(TMCandyWidget* control, Kind kind)
{
    switch (kind) {
    case Kind::Button:
        return dynamic_cast<TMButton*>(control) != nullptr;
    case Kind::Text:
        return dynamic_cast<TMText*>(control) != nullptr;
    case Kind::Dialog:
        return dynamic_cast<TMDialog*>(control) != nullptr;
    case Kind::Slider:
        return dynamic_cast<TMSlider*>(control) != nullptr;
    case Kind::CheckBox:
        return dynamic_cast<TMCheckBox*>(control) != nullptr;
    }
    // Reached only for a value outside the five enumerators.
    return false;
}

// Each test builds screens with the same engine object that the running game uses.
class MenuScreensContentEngineTest : public DataFolderFixture {
protected:
    /// The screen built from the built interface description as its board builds it.
    std::unique_ptr<TMDialog> Load(const char* name)
    {
        // The interface is opened once, on the first Load, and reused for every later screen in
        // the same test.
        if (!mInterface)
            mInterface = XmlOpenDocument("cfg\\ui.xml");
        // The dialog has no parent; the game object is passed in so the dialog can resolve what it
        // names.
        auto dialog = std::make_unique<TMDialog>(nullptr, mGame);
        // If the interface could not be opened, the dialog comes back empty, and the callers'
        // checks then fail on its missing children.
        if (mInterface)
            dialog->LoadByName(XmlSelectNode(*mInterface, "root"), name);
        return dialog;
    }

    // The base fixture has to be set up first, and the game started, before any Load uses mGame.
    void SetUp() override
    {
        DataFolderFixture::SetUp();
        mGame = &StartedGame();
    }

    // Set in SetUp and used by every Load that follows.
    EngineTest::Headless<TMEngine3>* mGame = nullptr;
    // Stays empty until the first Load, which fills it.
    std::unique_ptr<pugi::xml_document> mInterface;
};

ILVANE_THREADED_SUITE(MenuScreensContentEngineTest);

TEST_F(MenuScreensContentEngineTest, EveryScreenBuildsWithTheControlsItsBoardBinds)
{
    size_t bound = 0;
    for (const auto& [screen, bindings] : ScreenBindings()) {
        // The dialog is rebuilt from the interface for each screen and freed when the loop moves
        // on.
        const std::unique_ptr<TMDialog> dialog = Load(screen.c_str());
        // An empty widget list means the screen's name was not found in the interface.
        EXPECT_FALSE(dialog->mWidgets.empty()) << "no screen " << screen;
        for (const Binding& binding : bindings) {
            // The binding's path is followed below the loaded screen.
            TMCandyWidget* control = FindPath(dialog.get(), binding.path);
            EXPECT_NE(control, nullptr) << screen << " has no " << binding.path;
            // A missing control is reported only once, by the check above, not a second time as
            // the wrong kind.
            EXPECT_TRUE(!control || IsKind(control, binding.kind))
                << screen << "/" << binding.path << " is of another kind";
            // Only controls that were found count toward the total below.
            bound += control ? 1 : 0;
        }
    }
    // The expected totals are 21 for survival (3 + 3 × 6), 42 for records (2 + 10 × 2 × 2), 6 for
    // settings, 6 for help and 6 for the escape menu (1 + 5).
    EXPECT_EQ(bound,
              21u + 42u + 6u + 6u + 6u); // survival (three cafes), records (20 rows), settings, help, escape menu
    // Building them resolved every texture, font and effect they name.
    EXPECT_EQ(ContentWarnings(), std::vector<std::string>());
}

TEST_F(MenuScreensContentEngineTest, SpreadsLieOnTheBookWithTheTurnBesideThem)
{
    // One entry for each spread a page turn can land on; help has three of them.
    struct Spread {
        const char* screen;
        const char* path;
    };
    const Spread spreads[] = {{"survival_menu", "survival_dlg"},
                              {"hiscores", "hiscores_dlg"},
                              {"escape_menu", "escape_dlg"},
                              {"help", "page_1"},
                              {"help", "page_2"},
                              {"help", "page_3"}};
    for (const Spread& spread : spreads) {
        // Tags each failure below with the screen and spread being checked, since one loop covers
        // all six.
        SCOPED_TRACE(std::string(spread.screen) + "/" + spread.path);
        const std::unique_ptr<TMDialog> screen = Load(spread.screen);
        TMCandyWidget* book = FindPath(screen.get(), spread.path);
        ASSERT_NE(book, nullptr);
        // Comparing the position as a pair shows both coordinates in a single failure message.
        EXPECT_EQ(std::make_pair(book->mX, book->mY), std::make_pair(kBookX, kBookY));
        EXPECT_EQ(book->mWidth, kSpreadWidth);
        EXPECT_EQ(book->mHeight, kPageHeight);
        TMCandyWidget* left = book->FindChild("left_page");
        TMCandyWidget* right = book->FindChild("right_page");
        ASSERT_TRUE(left && right);
        // The left page must be at x 0 and the right page at x 366, each 366 wide, as the content
        // rule also requires.
        EXPECT_EQ(std::make_pair(left->mX, left->mWidth), std::make_pair(0, kPageWidth));
        EXPECT_EQ(std::make_pair(right->mX, right->mWidth), std::make_pair(kPageWidth, kPageWidth));
        EXPECT_EQ(left->mHeight, kPageHeight);
        EXPECT_EQ(right->mHeight, kPageHeight);
        // The turn swaps the sprite's texture and shows the cover in the page's parent.
        auto* flip = dynamic_cast<TMText*>(screen->FindChild("f_pages"));
        ASSERT_NE(flip, nullptr);
        // The turn swaps this texture set, so it has to exist once the screen is built.
        EXPECT_NE(flip->GetNormalTextureSet(), nullptr);
        EXPECT_NE(screen->FindChild("f_cover"), nullptr);
    }
}

TEST_F(MenuScreensContentEngineTest, SlidersAndCheckBoxesHaveEveryPart)
{
    // Both sliders and both checkboxes are looked up directly on the options screen.
    const std::unique_ptr<TMDialog> options = Load("options");
    for (const char* name : {"sndvol_slider", "musvol_slider"}) {
        SCOPED_TRACE(name);
        auto* slider = dynamic_cast<TMSlider*>(options->FindChild(name));
        ASSERT_NE(slider, nullptr);
        ASSERT_TRUE(slider->GetBar() && slider->GetThumb() && slider->GetBack());
        // The segment width must be positive before it is used as the divisor on the next line.
        EXPECT_GT(slider->GetBar()->GetSegmentWidth(), 0);
        // The bar needs at least ten segments; for example, a 200-wide bar with 20-wide segments
        // has exactly 10 steps.
        EXPECT_GE(slider->GetBar()->mWidth / slider->GetBar()->GetSegmentWidth(), 10) << "too few steps to hear";
    }
    for (const char* name : {"mute_checkbox", "fullscreen_checkbox"}) {
        auto* box = dynamic_cast<TMCheckBox*>(options->FindChild(name));
        ASSERT_NE(box, nullptr) << name;
        // Every slot the checkbox class declares must be filled, and each missing one is reported
        // with its index.
        for (int slot = 0; slot < TMCheckBox::SlotCount; ++slot)
            EXPECT_NE(box->GetSlot(TMCheckBox::Slot(slot)), nullptr) << name << " slot " << slot;
    }
}

TEST_F(MenuScreensContentEngineTest, SplashPicturesShowFadeAndHideBySelves)
{
    const std::unique_ptr<TMDialog> splash = Load("splash");
    size_t pictures = 0;
    // Widgets that are not candy widgets, or have no texture frames, are skipped and not counted
    // as pictures.
    for (Pyxo::Widget* widget : splash->mWidgets) {
        auto* picture = dynamic_cast<TMCandyWidget*>(widget);
        const TMTexture* normal = picture ? picture->GetNormalTextureSet() : nullptr;
        if (!normal || normal->mFrames.empty())
            continue;
        ++pictures;
        TMEffect* effect = picture->GetEffect();
        ASSERT_NE(effect, nullptr);
        // The picture is hidden before Show, so the onshow effect starts from the state a splash
        // picture starts in.
        picture->SetVisible(false);
        picture->Show();
        // After 0.01 s the picture is already visible but still mostly transparent.
        effect->Update(0.01f);
        EXPECT_TRUE(picture->mVisible);
        EXPECT_LT(picture->mAlpha, 0.5f) << "it fades in";
        for (int frame = 0; frame < 40; ++frame) // 2 s
            effect->Update(0.05f);
        // After about 2 s in total, the fade-in is complete, with the alpha at exactly 1, and the
        // picture still shows.
        EXPECT_TRUE(picture->mVisible) << "it stays a moment";
        EXPECT_FLOAT_EQ(picture->mAlpha, 1.0f);
        // Gives the effect up to 100 × 0.05 = 5 more seconds, stopping as soon as the picture
        // hides itself.
        for (int frame = 0; frame < 100 && picture->mVisible; ++frame)
            effect->Update(0.05f);
        EXPECT_FALSE(picture->mVisible) << "it hides itself, so the sequence moves on";
    }
    // At least two pictures must have run through the whole fade sequence.
    EXPECT_GE(pictures, 2u);
}

TEST_F(MenuScreensContentEngineTest, HelpAndTheEscapeMenuSlideRightAndBackTogether)
{
    const std::unique_ptr<TMDialog> help = Load("help");
    const std::unique_ptr<TMDialog> menu = Load("escape_menu");
    ASSERT_TRUE(help->GetEffect() && menu->GetEffect());
    // Both screens start out visible, as they are while the escape menu is open.
    help->SetVisible(true);
    menu->SetVisible(true);
    // Advances both effects together in 0.05 s steps until the elapsed sum reaches the given time.
    auto run = [&](float seconds) {
        for (float t = 0; t < seconds; t += 0.05f) {
            help->GetEffect()->Update(0.05f);
            menu->GetEffect()->Update(0.05f);
        }
    };
    // Help opens from the menu: the menu leaves to the right while help comes in from the left.
    ASSERT_TRUE(menu->SendEffectMessage("onshiftright"));
    ASSERT_TRUE(help->SendEffectMessage("onshiftright"));
    run(0.25f);
    // About a quarter of a second in, the menu has moved right and help is still coming in from
    // the left.
    EXPECT_GT(menu->mOffsetX, 0);
    EXPECT_LT(help->mOffsetX, 0);
    // By about 0.75 s in total, help is in place and the menu has hidden itself.
    run(0.5f);
    EXPECT_EQ(help->mOffsetX, 0);
    EXPECT_TRUE(help->mVisible);
    EXPECT_FALSE(menu->mVisible) << "the menu is out of the way while help is open";
    // Help closes: it leaves to the left while the menu comes back from the right.
    ASSERT_TRUE(help->SendEffectMessage("onshiftleft"));
    ASSERT_TRUE(menu->SendEffectMessage("onshiftleft"));
    // On the way back, the menu becomes visible again at once and slides in from the right while
    // help moves off to the left.
    run(0.25f);
    EXPECT_TRUE(menu->mVisible);
    EXPECT_GT(menu->mOffsetX, 0);
    EXPECT_LT(help->mOffsetX, 0);
    run(0.5f);
    EXPECT_EQ(menu->mOffsetX, 0);
    EXPECT_TRUE(menu->mVisible);
    EXPECT_FALSE(help->mVisible);
    // Help's offset must be back at 0 after it hides, so the next time it opens it starts in
    // place.
    EXPECT_EQ(help->mOffsetX, 0) << "help opens in place the next time, from the main menu";
}

TEST_F(MenuScreensContentEngineTest, FixedTextsFitTheirControls)
{
    // Uses the checker so that every failure names the element's source file and line.
    ContentChecker checker = MakeChecker();
    const pugi::xml_document* ui = checker.Document(kUi);
    ASSERT_NE(ui, nullptr);
    size_t measured = 0;
    for (const char* screen : kScreens) {
        for (const pugi::xpath_node& found :
             ui->select_nodes(("/root/element[@name='" + std::string(screen) + "']//element[@label]").c_str())) {
            const pugi::xml_node element = found.node();
            // The label is a key, looked up as the localized text that the game shows.
            const std::wstring text = TMEngine::GetLocText(element.attribute("label").value());
            // The font comes from the normal textattr's font attribute.
            const std::string fontName = element.select_node("textattr[@id='normal']/@font").attribute().value();
            Pyxo::Font* font = TMEngine::GetFont(fontName);
            ASSERT_NE(font, nullptr) << fontName;
            Pyxo::Graphics g;
            g.SetFont(font);
            const int width = element.attribute("width").as_int();
            // -1 is passed when the element sets no line_spacing of its own.
            const int spacing = element.attribute("line_spacing") ? element.attribute("line_spacing").as_int() : -1;
            // Wraps the text at the element's width and measures the height it takes up.
            const int height = g.GetWrappedTextHeight(width, text, spacing, nullptr);
            // Gives the location in the source file of the element being measured, for the failure
            // message.
            const XmlConvert::Origin origin = checker.OriginOf(kUi, element);
            const std::string where = origin.file + ":" + std::to_string(origin.line) + ": " +
                                      element.attribute("name").value() + " (" + element.attribute("label").value() +
                                      ")";
            EXPECT_LE(height, element.attribute("height").as_int()) << where << " overflows its height";
            if (std::string(element.attribute("type").value()) == "tmbutton") {
                // A button label must fit on one line, so its wrapped height may not exceed the
                // font's line spacing.
                EXPECT_LE(height, font->GetLineSpacing()) << where << ": a button label on more than one line";
            }
            ++measured;
        }
    }
    // More than 100 labels must be measured, so a query that finds too few elements fails instead
    // of passing on almost nothing.
    EXPECT_GT(measured, 100u);
}

} // namespace
