// The rules the interface core's content keeps, checked on the built configuration: one row per rule, each miss
// named with the source file and line of the element at fault.
#include "engine/EffectFunctionRegistry.h"
#include "game/DialogEffectFunctions.h"
#include "game/ItemEffectFunctions.h"
#include "game/ParticleEffectFunctions.h"
#include "tests/game/content/CoreContentKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <set>

namespace {

using namespace CoreContent;

// Paths of the configuration files relative to the data folder, as the checker's Document, Report
// and Require calls take them; every rule below names its file through one of these four.
constexpr const char* kUi = "cfg/ui.xml";
constexpr const char* kLoc = "cfg/loc.xml";
constexpr const char* kCfg = "cfg/cfg.xml";
constexpr const char* kEffects = "cfg/effect.xml";

// The seven dialogs that must exist as top-level tmdialog elements of ui.xml; these are the same
// names the kit's CoreDialogs lists.
const char* const kDialogNames[] = {"hud",         "minigame",          "briefing_dialog",  "upgrade_menu",
                                    "load_screen", "dialogbox_2button", "dialogbox_1button"};

/// The text of a localised id, or null.
const char* LocText(ContentChecker& checker, const std::string& id)
{
    // Without a loc document no id has a text, so callers see a null and treat the label as
    // unlocalised rather than failing.
    const pugi::xml_document* loc = checker.Document(kLoc);
    if (!loc)
        return nullptr;
    // The first loc element with the id wins; if it has no text attribute, pugixml gives an empty
    // string, not null, so the id still counts as localised.
    const pugi::xml_node node = loc->select_node(("/root/loc[@id='" + id + "']").c_str()).node();
    return node ? node.attribute("text").value() : nullptr;
}

/// The localised texts of the labels below an element.
std::string LabelTexts(ContentChecker& checker, const pugi::xml_node& element)
{
    // Only labels that resolve to a text add anything, so the length of the result measures
    // localised text alone.
    std::string texts;
    // The query selects the label attributes of descendant elements at any depth, not the
    // element's own label; two texts "Serve" and "Go" give "Serve\nGo\n", 9 characters.
    for (const pugi::xpath_node& label : element.select_nodes(".//element/@label")) {
        if (const char* text = LocText(checker, label.attribute().value()))
            texts += std::string(text) + "\n";
    }
    return texts;
}

// Matches only a direct child of the root by name, so a nested element with the same name is not
// found; a null node comes back when ui.xml is absent or has no such dialog.
pugi::xml_node Dialog(ContentChecker& checker, const std::string& name)
{
    const pugi::xml_document* ui = checker.Document(kUi);
    return ui ? ui->select_node(("/root/element[@name='" + name + "']").c_str()).node() : pugi::xml_node();
}

// When the file's document is absent the check is never called, so rules built on this report
// nothing for that file themselves.
void ForEach(ContentChecker& checker, const char* file, const char* query,
             const std::function<void(const pugi::xml_node&)>& check)
{
    // Each XPath match is handed to the check as its node, in document order.
    if (const pugi::xml_document* document = checker.Document(file)) {
        for (const pugi::xpath_node& node : document->select_nodes(query))
            check(node.node());
    }
}

// Fills the effect function registry with the game's dialog, item and particle functions; the
// lookups in EffectFunctionsAreRegistered find only what was registered before they run.
void RegisterGameFunctions()
{
    RegisterDialogEffectFunctions();
    RegisterItemEffectFunctions();
    RegisterParticleEffectFunctions();
}

/// The timers that the commands of a message start, in the effect element.
std::vector<pugi::xml_node> StartedTimers(const pugi::xml_node& effect, const std::string& message)
{
    // A start message whose timer_id names no timer of the same effect is skipped here;
    // EffectFunctionsAreRegistered reports it. Two start messages for one timer put that timer in
    // the list twice.
    std::vector<pugi::xml_node> timers;
    for (const pugi::xpath_node& command :
         effect.select_nodes(("messages/message[@name='" + message + "' and @command='start']").c_str())) {
        const std::string timer = command.node().attribute("timer_id").value();
        if (const pugi::xml_node node = effect.select_node(("timers/timer[@name='" + timer + "']").c_str()).node())
            timers.push_back(node);
    }
    return timers;
}

const Rule kRules[] = {
    {"DialogsAreTopLevelTmdialogs",
     [](ContentChecker& c) {
         // Every name of kDialogNames must be found as the name of a top-level tmdialog.
         c.RequireNamed(kUi, "/root/element[@type='tmdialog']", "name",
                        std::vector<std::string>(std::begin(kDialogNames), std::end(kDialogNames)));
     }},
    {"HudAndMinigameLetClicksThroughToTheBoard",
     [](ContentChecker& c) {
         // Only buttons and tutorial notes take clicks; everything else over the board lets them through.
         for (const char* name : {"hud", "minigame"}) {
             // A missing dialog is reported against the root element of ui.xml, and the rule goes
             // on to the next name.
             const pugi::xml_node dialog = Dialog(c, name);
             if (!dialog) {
                 c.Report(kUi, c.Document(kUi)->document_element(), std::string("no dialog ") + name);
                 continue;
             }
             // The comparison is with the exact string "false", so a missing attribute (an empty
             // value) or any other spelling counts as taking clicks.
             if (std::string(dialog.attribute("mousevisible").value()) != "false")
                 c.Report(kUi, dialog, std::string(name) + ": its root takes clicks (mousevisible is not false)");
             // Picks every descendant that is neither a button nor a tutorial note nor inside a
             // note. In XPath, != on an absent type attribute is false, so elements without a type
             // are not selected.
             for (const pugi::xpath_node& found :
                  dialog.select_nodes(".//element[@type!='tmbutton' and @type!='tmtutorial' and "
                                      "not(ancestor::element[@type='tmtutorial'])]")) {
                 const pugi::xml_node element = found.node();
                 if (std::string(element.attribute("mousevisible").value()) != "false")
                     c.Report(kUi, element,
                              std::string(element.attribute("name").value()) + " over the board takes clicks");
             }
         }
     }},
    {"TutorialNotesCloseOnAClickThroughTheirHideEffect",
     [](ContentChecker& c) {
         // The count given is 24, matching the tutorial1 to tutorial24 paths the kit expects in
         // the HUD, and each of them must hide on click and name an effect.
         c.RequireCount(kUi,
                        "/root/element[@name='hud']/element[@type='tmtutorial' and starts-with(@name,'tutorial') and "
                        "@clickhide='true' and @effect]",
                        24);
         // This walks every tutorial note directly under the HUD, including any whose name does
         // not start with "tutorial".
         ForEach(c, kUi, "/root/element[@name='hud']/element[@type='tmtutorial']", [&c](const pugi::xml_node& note) {
             // The script waits for the note to close, so its effect must hide it.
             const std::string effect = note.attribute("effect").value();
             // A note whose effect is not in the library is skipped here;
             // EffectsNamedByControlsExist reports that case.
             const pugi::xml_document* library = c.Document(kEffects);
             const pugi::xml_node node =
                 library ? library->select_node(("/effects/effect[@name='" + effect + "']").c_str()).node()
                         : pugi::xml_node();
             // The effect fails when no start command of its onhide message resolves to a timer of
             // its own.
             if (node && StartedTimers(node, "onhide").empty())
                 c.Report(kUi, note, "the effect \"" + effect + "\" of the note has no \"onhide\"");
         });
     }},
    {"TutorialNotesExplainTheirStep",
     [](ContentChecker& c) {
         ForEach(c, kUi, "/root/element[@name='hud']/element[@type='tmtutorial']", [&c](const pugi::xml_node& note) {
             // The threshold is 30 bytes of the joined texts, newlines included: one text of 29
             // characters gives 30 and passes. Only labels of the note's descendants count.
             if (LabelTexts(c, note).size() < 30)
                 c.Report(kUi, note, std::string(note.attribute("name").value()) + " says too little");
         });
     }},
    {"BriefingIsNotModalByItself",
     [](ContentChecker& c) {
         // Any value of modal, even "false", is reported; only the attribute's presence matters.
         ForEach(c, kUi, "/root/element[@name='briefing_dialog' and @modal]",
                 [&c](const pugi::xml_node& node) { c.Report(kUi, node, "the board makes the card modal itself"); });
     }},
    {"BriefingShowsTheDayAndItsStory",
     [](ContentChecker& c) {
         // A missing card leaves the texts empty, so each of the three variables below is reported
         // against the null node.
         const pugi::xml_node dialog = Dialog(c, "briefing_dialog");
         const std::string texts = dialog ? LabelTexts(c, dialog) : "";
         // The variables are searched literally, percent signs included, anywhere in the joined
         // texts; one text may carry several of them.
         for (const char* variable : {"%level_briefing%", "%currentcafe%", "%currentday%"}) {
             if (texts.find(variable) == std::string::npos)
                 c.Report(kUi, dialog, std::string("no text of the card shows ") + variable);
         }
     }},
    {"HudShowsGoalsAndMoney",
     [](ContentChecker& c) {
         // As for the briefing card, a missing HUD makes all three variables count as missing.
         const pugi::xml_node dialog = Dialog(c, "hud");
         const std::string texts = dialog ? LabelTexts(c, dialog) : "";
         for (const char* variable : {"%normal%", "%expert%", "%money%"}) {
             if (texts.find(variable) == std::string::npos)
                 c.Report(kUi, dialog, std::string("no text of the HUD shows ") + variable);
         }
     }},
    {"TexturesOfControlsAreDeclared",
     [](ContentChecker& c) { c.RequireReferences(kUi, "//element/texture", "texture", kUi, "/root/texture", "id"); }},
    {"TexturesTheCodeAsksForAreDeclared",
     [](ContentChecker& c) { c.RequireNamed(kUi, "/root/texture", "id", CodeTextureIds()); }},
    {"DeclaredTextureFilesExist", [](ContentChecker& c) { c.RequireFiles(kUi, "/root/texture", "file"); }},
    {"CursorsAreDeclaredWithTheirTextures",
     [](ContentChecker& c) {
         // The three cursor modes the game uses must each appear as a mode of some cursors
         // element.
         c.RequireNamed(kUi, "/root/cursors", "mode", {"normal", "active", "text"});
         // Each cursors element's image must be the id of a declared texture.
         c.RequireReferences(kUi, "/root/cursors", "image", kUi, "/root/texture", "id");
     }},
    {"FontsNamedByTextsAreDeclared",
     [](ContentChecker& c) {
         // Every font a text attribute names must be declared at the root by that name.
         c.RequireReferences(kUi, "//textattr", "font", kUi, "/root/font", "name");
         // One System font and one Image font are counted at the root.
         c.RequireCount(kUi, "/root/font[@type='System']", 1);
         c.RequireCount(kUi, "/root/font[@type='Image']", 1);
         // The sheet file of the image font, given by face, must exist in the data folder.
         c.RequireFiles(kUi, "/root/font[@type='Image']", "face");
         // Image fonts are drawn at their sheet size; another size gets a sheet of its own.
         ForEach(c, kUi, "/root/font[@scale]", [&c](const pugi::xml_node& font) {
             // Compared exactly with 1.0, so "1" and "1.0" pass and a value that does not parse
             // reads as 0 and is reported; fonts without scale are not selected at all.
             if (font.attribute("scale").as_double() != 1.0)
                 c.Report(kUi, font, "an image font drawn scaled");
         });
     }},
    {"TitleFontHasAnOutline",
     [](ContentChecker& c) {
         // The title font's face file must exist.
         c.RequireFiles(kUi, "/root/font[@name='font_title']", "face");
         // The outline layer is a fixed file under fonts, reported against the HUD dialog because
         // no element of ui.xml names it.
         if (!fs::exists(fs::path(ILVANE_DATA_FOLDER) / "fonts" / "core_title_outline.png"))
             c.Report(kUi, Dialog(c, "hud"), "the title font has no outline layer");
     }},
    {"EffectsNamedByControlsExist",
     [](ContentChecker& c) {
         // Each effect attribute in ui.xml must match the name of an effect in effect.xml.
         c.RequireReferences(kUi, "//element[@effect]", "effect", kEffects, "/effects/effect", "name");
     }},
    {"EffectNamesAreUnique",
     [](ContentChecker& c) {
         // Names seen so far in document order; the report lands on the second and later
         // definitions, never on the first.
         std::set<std::string> seen;
         ForEach(c, kEffects, "/effects/effect", [&](const pugi::xml_node& effect) {
             // Effects without a name all share the empty name, so a second unnamed effect is
             // reported too.
             if (!seen.insert(effect.attribute("name").value()).second)
                 c.Report(kEffects, effect,
                          std::string("effect \"") + effect.attribute("name").value() +
                              "\" is defined again; the first one is used");
         });
     }},
    {"EffectFunctionsAreRegistered",
     [](ContentChecker& c) {
         // Registration has to come before the first FindEffectFunction or
         // FindEffectMessageFunction below.
         RegisterGameFunctions();
         // Every control under any timer names its effect function; a missing function attribute
         // is looked up as the empty name.
         ForEach(c, kEffects, "//timer/control", [&c](const pugi::xml_node& control) {
             const std::string function = control.attribute("function").value();
             if (!FindEffectFunction(function))
                 c.Report(kEffects, control, "no effect function \"" + function + "\"");
         });
         // For call messages, timer_id holds the name of a message function, not a timer.
         ForEach(c, kEffects, "//messages/message[@command='call']", [&c](const pugi::xml_node& message) {
             const std::string function = message.attribute("timer_id").value();
             if (!FindEffectMessageFunction(function))
                 c.Report(kEffects, message, "no message function \"" + function + "\"");
         });
         // A message with no command attribute is not selected, since != on an absent attribute is
         // false.
         ForEach(c, kEffects, "//messages/message[@command!='call']", [&c](const pugi::xml_node& message) {
             const std::string timer = message.attribute("timer_id").value();
             // The message's grandparent is its effect, so the timer must be declared in the same
             // effect's timers.
             if (!message.parent().parent().select_node(("timers/timer[@name='" + timer + "']").c_str()))
                 c.Report(kEffects, message, "no timer \"" + timer + "\"");
         });
     }},
    {"ShowEffectsShowAtOnceAndHideEffectsEndHidden",
     [](ContentChecker& c) {
         // Only effects that have an onshow or onhide message are held to the matching half of
         // this rule.
         ForEach(c, kEffects, "/effects/effect", [&c](const pugi::xml_node& effect) {
             const std::string name = effect.attribute("name").value();
             if (effect.select_node("messages/message[@name='onshow']")) {
                 // Some started timer needs a point DlgShow at time 0 that is not switched off; a
                 // missing starttime gives NaN in XPath, not 0, and fails.
                 bool shows = false;
                 for (const pugi::xml_node& timer : StartedTimers(effect, "onshow"))
                     shows = shows || timer.select_node("control[@function='DlgShow' and @type='point' and "
                                                        "number(@starttime)=0 and not(@active='false')]");
                 if (!shows)
                     c.Report(kEffects, effect, name + ": \"onshow\" does not show the widget at its start");
             }
             if (effect.select_node("messages/message[@name='onhide']")) {
                 bool hides = false;
                 for (const pugi::xml_node& timer : StartedTimers(effect, "onhide")) {
                     // The last control to act hides the widget: DlgHide, or WindowFadeOut up to its end.
                     double hideAt = -1;
                     double lastAt = 0;
                     for (const pugi::xml_node& control : timer.children("control")) {
                         const std::string function = control.attribute("function").value();
                         // A range control ends at endtime and any other at starttime; a missing
                         // time reads as 0.
                         const double end =
                             control
                                 .attribute(std::string(control.attribute("type").value()) == "range" ? "endtime"
                                                                                                      : "starttime")
                                 .as_double();
                         lastAt = std::max(lastAt, end);
                         if (function == "DlgHide" || function == "WindowFadeOut")
                             hideAt = std::max(hideAt, end);
                     }
                     // Example: a fade from 0 to 0.5 and a DlgHide at 0.5 in a timer with ftime
                     // 0.5 pass; another control ending at 0.6 would make lastAt exceed hideAt and
                     // fail. Without ftime, only a hide at 0 passes.
                     hides =
                         hides || (hideAt >= 0 && hideAt >= lastAt && hideAt <= timer.attribute("ftime").as_double());
                 }
                 if (!hides)
                     c.Report(kEffects, effect, name + ": \"onhide\" does not end with the widget hidden");
             }
         });
     }},
    {"SplashesBurstAndDrawStars",
     [](ContentChecker& c) {
         // The splashes are searched anywhere in ui.xml, and the first element with the name is
         // used.
         for (const char* splash : {"goal_splash", "expert_splash"}) {
             const pugi::xml_document* ui = c.Document(kUi);
             const pugi::xml_node node =
                 ui ? ui->select_node(("//element[@name='" + std::string(splash) + "']").c_str()).node()
                    : pugi::xml_node();
             const pugi::xml_document* library = c.Document(kEffects);
             // A missing splash, library or effect attribute leaves the effect null, which is
             // reported against the splash node, itself possibly null.
             const pugi::xml_node effect =
                 node && library ? library
                                       ->select_node(("/effects/effect[@name='" +
                                                      std::string(node.attribute("effect").value()) + "']")
                                                         .c_str())
                                       .node()
                                 : pugi::xml_node();
             if (!effect) {
                 c.Report(kUi, node, std::string(splash) + " has no effect");
                 continue;
             }
             // Some timer started by onshow must run the goal and expert particle burst function.
             bool bursts = false;
             for (const pugi::xml_node& timer : StartedTimers(effect, "onshow"))
                 bursts = bursts || timer.select_node("control[@function='FuncOnGoalExpertPSEffect']");
             if (!bursts)
                 c.Report(kEffects, effect, std::string(splash) + ": \"onshow\" bursts no stars");
             // Drawing the stars needs a render_ps message calling RenderPSFunc directly.
             if (!effect.select_node("messages/message[@name='render_ps' and @command='call' and "
                                     "@timer_id='RenderPSFunc']"))
                 c.Report(kEffects, effect, std::string(splash) + ": \"render_ps\" draws no stars");
         }
     }},
    {"LabelsAreLocalised",
     [](ContentChecker& c) { c.RequireReferences(kUi, "//element[@label]", "label", kLoc, "/root/loc", "id"); }},
    {"FixedTextIdsAreLocalised",
     [](ContentChecker& c) {
         // Ids the code asks for by name; the lists below add 40 record ids, 19 dialog box ids and
         // 24 numbers, 90 in all.
         std::vector<std::string> ids = {"app_title",         "mn04_goal",           "mn04_expert",       "mn04_ready",
                                         "mn04_endless_goal", "mn04_endless_expert", "mn04_endless_ready"};
         char id[64];
         for (const char* table : {"survival", "career"}) {
             for (int row = 1; row <= 10; ++row) {
                 for (const char* column : {"name", "value"}) {
                     // Two tables, ten rows and two columns, such as record_survival_name_01
                     // through record_career_value_10; %02d pads the row.
                     std::snprintf(id, sizeof id, "record_%s_%s_%02d", table, column, row);
                     ids.push_back(id);
                 }
             }
         }
         for (const char* key : {"restlvl", "exitmenu", "delprof", "delcareer", "upgrade"}) {
             for (const char* part : {"db01_text1_", "db01_text2_", "db01_btnyes_"})
                 ids.push_back(part + std::string(key));
             // The upgrade box has a single button, like dialogbox_1button, so it alone has no
             // "no" text: five keys give 15 plus 4 ids.
             if (std::string(key) != "upgrade")
                 ids.push_back("db01_btnno_" + std::string(key));
         }
         for (int number = 1; number <= 24; ++number)
             ids.push_back(std::to_string(number));
         c.RequireNamed(kLoc, "/root/loc", "id", ids);
     }},
    {"RecordValuesAreDecimalAndLow",
     [](ContentChecker& c) {
         // The record value texts must lie between 1 and 1000 as RequireRange judges them.
         c.RequireRange(kLoc, "/root/loc[starts-with(@id,'record_') and contains(@id,'_value_')]", "text", 1, 1000);
         ForEach(c, kLoc, "/root/loc[starts-with(@id,'record_') and contains(@id,'_value_')]",
                 [&c](const pugi::xml_node& loc) {
                     const std::string text = loc.attribute("text").value();
                     // Any character other than a digit, such as a sign, a decimal point or a
                     // space, is reported; an empty text has no such character and passes this
                     // test.
                     if (text.find_first_not_of("0123456789") != std::string::npos)
                         c.Report(kLoc, loc, "record value \"" + text + "\" is not a whole number");
                 });
     }},
    {"InterfaceSoundsAndMusicAreDeclared",
     [](ContentChecker& c) {
         // Every interface and level sound the game plays by name must be declared in cfg.xml.
         c.RequireNamed(kCfg, "/root/sounds/sound", "name",
                        {"click", "goal", "expert", "minigame_coin", "minigame_clean", "minigame_ice", "minigame_happy",
                         "minigame_speed", "minigame_hit", "window_open", "briefing_show", "debriefing_money"});
         // The menu and three level music streams must be declared.
         c.RequireNamed(kCfg, "/root/music/stream", "name", {"main_menu", "level1", "level2", "level3"});
         // Hover and click sounds named in ui.xml must be declared sounds.
         c.RequireReferences(kUi, "//element[@snd_hover]", "snd_hover", kCfg, "/root/sounds/sound", "name");
         c.RequireReferences(kUi, "//element[@snd_click]", "snd_click", kCfg, "/root/sounds/sound", "name");
     }},
    {"InLevelSoundsPauseWithTheLevelAndTheOthersDoNot",
     [](ContentChecker& c) {
         // Sounds heard during a level, which pause with it.
         const std::set<std::string> inLevel = {"click",          "goal",           "expert",
                                                "minigame_coin",  "minigame_clean", "minigame_ice",
                                                "minigame_happy", "minigame_speed", "minigame_hit"};
         // Sounds of menus and dialogs; names absent from cfg.xml are simply never met, and sounds
         // in neither set go unchecked.
         const std::set<std::string> interface = {"window_open", "briefing_show", "debriefing_money", "button_hover",
                                                  "button_click"};
         ForEach(c, kCfg, "/root/sounds/sound", [&](const pugi::xml_node& sound) {
             const std::string name = sound.attribute("name").value();
             // The group is compared exactly with "game", so a missing group counts as outside it.
             const bool game = std::string(sound.attribute("group").value()) == "game";
             if (inLevel.count(name) && !game)
                 c.Report(kCfg, sound, name + " plays in a level but is not in the group \"game\"");
             if (interface.count(name) && game)
                 c.Report(kCfg, sound, name + " must play while a level is paused, outside the group \"game\"");
         });
     }},
    {"SoundAndMusicFilesExist",
     [](ContentChecker& c) {
         // The path of each declared sound must be an existing file.
         c.RequireFiles(kCfg, "/root/sounds/sound", "path");
         // The same holds for each music stream.
         c.RequireFiles(kCfg, "/root/music/stream", "path");
     }},
};

// Yields tests named BuiltData/CoreContentRules.Holds/<rule>, each on a fresh checker; googletest
// needs the rule names unique and made of letters, digits and underscores.
ILVANE_CONTENT_RULES(CoreContentRules, kRules);

} // namespace
