// The menu book's content, checked on the built data folder: the main menu and the career book build through the
// dialog loader with every control their boards bind, every spread has the book's geometry and its parent the
// page-turn sprite and cover, and the lists, signs, buttons, comics and texts are complete.
#include "engine/TMButton.h"
#include "engine/TMDialog.h"
#include "engine/TMEditWidget.h"
#include "engine/TMEffect.h"
#include "engine/TMList.h"
#include "engine/TMText.h"
#include "engine/XmlConfig.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "tests/SuiteLabels.h"
#include "tests/game/content/CoreContentKit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <set>

namespace {

using namespace CoreContent;

// Keys under which the checker loads and reports on the interface, localisation and effect
// documents; the engine tests below open the interface themselves through XmlOpenDocument with a
// backslash path instead.
constexpr const char* kUi = "cfg/ui.xml";
constexpr const char* kLoc = "cfg/loc.xml";
constexpr const char* kEffects = "cfg/effect.xml";

// The two top-level dialogs that make up the book; every ForEachInBook query and the text-fitting
// test walk both, so a control in either counts toward a rule.
const char* const kBookDialogs[] = {"main_menu", "career_menu"};
// The nine comic spreads under career_menu's "comix" element; BookDialogs requires both pages of
// each, and the two comic rules look each one up by this name.
const char* const kComicPages[] = {"comix00a", "comix00b", "comix00c", "comix05", "comix15",
                                   "comix25",  "comix35",  "comix45",  "comix60"};

// Formats one number into a 32-byte buffer, which snprintf truncates rather than overruns:
// "day_button_%02d" with 7 gives "day_button_07", with 24 gives "day_button_24".
std::string Numbered(const char* format, int number)
{
    char text[32];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

/// The controls of the career spread: the whole one, or the copy shown during a cafe turn (no day buttons, no back).
std::vector<std::string> CareerSpread(const std::string& spread, bool copy)
{
    // Paths are slash-separated and relative to the dialog, the form FindPath resolves.
    const std::string left = spread + "/left_page/";
    const std::string right = spread + "/right_page/";
    std::vector<std::string> paths = {left + "photo_cafe", left + "day_mark"};
    // The back button belongs only to the whole spread, not to the copy shown during a cafe turn.
    if (!copy)
        paths.push_back(left + "back_button");
    // Per day the whole spread adds five controls (button, goal, expert, star, text) and the copy
    // four, so 24 days give 120 and 96, the counts the build test checks.
    for (int n = 1; n <= 24; ++n) {
        if (!copy)
            paths.push_back(left + Numbered("day_button_%02d", n));
        for (const char* format : {"goal_%02d", "expert_%02d", "star_%02d", "day_text_%02d"})
            paths.push_back(left + Numbered(format, n));
    }
    // The right page's seven read-only controls appear on both spreads.
    for (const char* name :
         {"photo_briefing", "brief_debrief", "score_points", "photo_goal", "photo_expert", "photo_star", "ach_prize"})
        paths.push_back(right + name);
    // The three action buttons exist only on the whole spread.
    if (!copy) {
        for (const char* name : {"restart_button", "next_button", "play_button"})
            paths.push_back(right + name);
    }
    // Four achievement slots, each with an icon and a backing, under "achievment_bg", spelled as
    // the data spells it.
    for (int n = 1; n <= 4; ++n) {
        paths.push_back(right + "achievment_bg/" + Numbered("ach_%d", n));
        paths.push_back(right + "achievment_bg/" + Numbered("ach_%d_bg", n));
    }
    // The whole spread yields 3 + 120 + 7 + 3 + 8 = 141 paths, the copy 2 + 96 + 7 + 8 = 113.
    return paths;
}

// Pairs each book dialog with the control paths its boards bind, for the build test to resolve one
// by one after LoadByName.
std::vector<DialogNames> BookDialogs()
{
    std::vector<std::string> main = {"main_menu_dlg/left_page/girl_photo",
                                     "profile_open",
                                     "profile_close",
                                     "select_profile/left_page/create",
                                     "select_profile/left_page/select",
                                     "select_profile/left_page/delete",
                                     "select_profile/left_page/list",
                                     "pages",
                                     "girl_front",
                                     "create_profile/cancel",
                                     "create_profile/create",
                                     "create_profile/entername_text",
                                     "f_pages",
                                     "f_cover"};
    // The main spread's six menu buttons, all on its right page.
    for (const char* name : {"career", "survival", "scores", "settings", "help", "quit"})
        main.push_back(std::string("main_menu_dlg/right_page/") + name);

    // The career dialog holds both spreads at once, so their path lists are joined.
    std::vector<std::string> career = CareerSpread("career_dlg", false);
    const std::vector<std::string> copy = CareerSpread("career_dlg_fake", true);
    career.insert(career.end(), copy.begin(), copy.end());
    // Top-level controls of career_menu, including the comic's next button and the turn sprites of
    // both the book and the comic.
    for (const char* name : {"pages", "reset_button", "current_day", "fail_splash", "goal_splash", "expert_splash",
                             "comix", "comix/next_button", "comix/f_pages", "comix/f_cover", "f_pages", "f_cover"})
        career.push_back(name);
    // One button and one large label per survival cafe, e.g. "cafe2_button" and "cafe2_text_big".
    for (int cafe = 1; cafe <= 3; ++cafe) {
        career.push_back(Numbered("cafe%d_button", cafe));
        career.push_back(Numbered("cafe%d_text_big", cafe));
    }
    // Each comic spread must build with both its pages.
    for (const char* page : kComicPages) {
        career.push_back(std::string("comix/") + page + "/left_page");
        career.push_back(std::string("comix/") + page + "/right_page");
    }
    // Each entry is the dialog name followed by its paths.
    return {{"main_menu", main}, {"career_menu", career}};
}

// Finds a top-level element of the interface by name; returns an empty node when the document or
// the element is absent, so callers can test it or chain lookups that stay empty.
pugi::xml_node Dialog(ContentChecker& checker, const std::string& name)
{
    const pugi::xml_document* ui = checker.Document(kUi);
    // The XPath is anchored at /root, so only direct children of the root match, not elements of
    // the same name deeper down.
    return ui ? ui->select_node(("/root/element[@name='" + name + "']").c_str()).node() : pugi::xml_node();
}

/// Runs the check on every element below the book's dialogs that the query selects.
void ForEachInBook(ContentChecker& checker, const std::string& query,
                   const std::function<void(const pugi::xml_node&)>& check)
{
    // A dialog that is absent is reported once against the document's root and skipped, and the
    // rule goes on with the other dialog.
    for (const char* name : kBookDialogs) {
        const pugi::xml_node dialog = Dialog(checker, name);
        if (!dialog) {
            checker.Report(kUi, checker.Document(kUi)->document_element(), std::string("no dialog ") + name);
            continue;
        }
        // The query runs relative to the dialog node, so ".//" limits it to that dialog's
        // descendants, while "descendant-or-self" also takes in the dialog itself.
        for (const pugi::xpath_node& found : dialog.select_nodes(query.c_str()))
            check(found.node());
    }
}

// Looks up an effect by name in the effect library; empty node when the library or the effect is
// absent, which the callers treat as an effect that answers nothing.
pugi::xml_node Effect(ContentChecker& checker, const std::string& name)
{
    const pugi::xml_document* library = checker.Document(kEffects);
    return library ? library->select_node(("/effects/effect[@name='" + name + "']").c_str()).node() : pugi::xml_node();
}

// Exact match of all four attributes; an absent attribute reads as 0 through as_int, so a left
// page without x and y still counts as being at (0, 0).
bool Rect(const pugi::xml_node& element, int x, int y, int width, int height)
{
    return element.attribute("x").as_int() == x && element.attribute("y").as_int() == y &&
           element.attribute("width").as_int() == width && element.attribute("height").as_int() == height;
}

// Each rule pairs a name with a check that reports through the checker; the table is registered as
// a suite at the end of the rules.
const Rule kRules[] = {
    {"BookScreensAndBackdropsAreTopLevelDialogs",
     [](ContentChecker& c) {
         // Asks for these four names among the tmdialog elements directly under the root.
         c.RequireNamed(kUi, "/root/element[@type='tmdialog']", "name",
                        {"main_menu", "career_menu", "global_bkg", "menu_bg"});
         // Counts normal textures across both backdrops together, so 2 is met when each has one.
         c.RequireCount(kUi, "/root/element[@name='global_bkg' or @name='menu_bg']/texture[@id='normal']", 2);
     }},
    {"EverySpreadHasTheBookGeometryAndItsParentTheTurnSprite",
     [](ContentChecker& c) {
         // Counts spreads across both dialogs, for the lower bound checked after the walk.
         size_t spreads = 0;
         // A spread is any element with a direct child named left_page or right_page.
         ForEachInBook(c, ".//element[element[@name='left_page'] or element[@name='right_page']]",
                       [&](const pugi::xml_node& spread) {
                           ++spreads;
                           const std::string name = spread.attribute("name").value();
                           // The book is 732 x 565 and splits evenly into two 366-wide pages, so
                           // the right page starts at x = 366.
                           if (spread.attribute("width").as_int() != 732 || spread.attribute("height").as_int() != 565)
                               c.Report(kUi, spread, name + " is not 732 x 565");
                           const pugi::xml_node left = spread.find_child_by_attribute("element", "name", "left_page");
                           const pugi::xml_node right = spread.find_child_by_attribute("element", "name", "right_page");
                           if (!left || !Rect(left, 0, 0, 366, 565))
                               c.Report(kUi, spread, name + ": no left page at (0, 0, 366, 565)");
                           if (!right || !Rect(right, 366, 0, 366, 565))
                               c.Report(kUi, spread, name + ": no right page at (366, 0, 366, 565)");
                           // The turn sprites are looked for on the spread's parent, next to the
                           // spread, not inside it.
                           const pugi::xml_node parent = spread.parent();
                           if (!parent.find_child_by_attribute("element", "name", "f_cover"))
                               c.Report(kUi, parent, name + ": its parent holds no \"f_cover\"");
                           const pugi::xml_node flip = parent.find_child_by_attribute("element", "name", "f_pages");
                           if (!flip || std::string(flip.attribute("type").value()) != "tmtext")
                               c.Report(kUi, parent, name + ": its parent holds no tmtext \"f_pages\"");
                       });
         // main_menu_dlg, select_profile, career_dlg, career_dlg_fake and the nine comic pages.
         if (spreads < 13)
             c.Report(kUi, Dialog(c, "career_menu"), "only " + std::to_string(spreads) + " spreads in the book");
     }},
    {"TurnSpritesStartHiddenAndLetClicksThrough",
     [](ContentChecker& c) {
         // Both attributes must read literally "false": an absent attribute yields an empty string
         // and is reported too.
         ForEachInBook(c, ".//element[@name='f_pages' or @name='f_cover']", [&c](const pugi::xml_node& element) {
             if (std::string(element.attribute("visible").value()) != "false" ||
                 std::string(element.attribute("mousevisible").value()) != "false")
                 c.Report(kUi, element, "a turn sprite that is shown or takes clicks outside a turn");
         });
     }},
    {"ListsHaveRowsACheckMarkAndAScrollBar",
     [](ContentChecker& c) {
         size_t lists = 0;
         // Every list below either dialog, however deep; the count guards against the query
         // matching nothing.
         ForEachInBook(c, ".//element[@type='tmlist']", [&](const pugi::xml_node& list) {
             ++lists;
             // An absent or non-numeric line_spacing reads as 0 and is reported.
             if (list.attribute("line_spacing").as_int() <= 0)
                 c.Report(kUi, list, "a list without a \"line_spacing\" above 0");
             // The check texture must name its image; an id alone does not pass.
             if (!list.select_node("texture[@id='check' and @texture]"))
                 c.Report(kUi, list, "a list without a check texture");
             // The scroll bar is a direct child named "scroll" holding the two arrows and the
             // slider.
             for (const char* part : {"up", "down", "slider"}) {
                 if (!list.select_node(("element[@name='scroll']/element[@name='" + std::string(part) + "']").c_str()))
                     c.Report(kUi, list, std::string("the list's scroll bar has no \"") + part + "\"");
             }
         });
         // At least one list is expected: the player list of the main menu.
         if (lists == 0)
             c.Report(kUi, Dialog(c, "main_menu"), "no list of players");
     }},
    {"ButtonsShowHoverPressedAndDisabledStates",
     [](ContentChecker& c) {
         // The scroll bar's arrows and thumb are the list's; every other button of the book has all four looks.
         ForEachInBook(c, ".//element[@type='tmbutton' and not(ancestor::element[@type='tmlist'])]",
                       [&c](const pugi::xml_node& button) {
                           // Each state missing from a button is reported on its own, so one
                           // button can yield up to four reports.
                           for (const char* state : {"normal", "over", "down", "disabled"}) {
                               if (!button.select_node(("texture[@id='" + std::string(state) + "']").c_str()))
                                   c.Report(kUi, button,
                                            std::string(button.attribute("name").value()) + " has no " + state +
                                                " texture");
                           }
                       });
     }},
    {"GirlSlideSitsOnAWidgetWithTheGirlInFront",
     [](ContentChecker& c) {
         size_t sliding = 0;
         // "descendant-or-self" lets the dialog element itself carry the sliding effect.
         ForEachInBook(c, "descendant-or-self::element[@effect]", [&](const pugi::xml_node& element) {
             const pugi::xml_node effect = Effect(c, element.attribute("effect").value());
             // Only effects whose timers call a function whose name contains "Girl" count;
             // elements naming an unknown effect are skipped, not reported.
             if (!effect || !effect.select_node("timers/timer/control[contains(@function,'Girl')]"))
                 return;
             ++sliding;
             // The girl must be a direct child of the element that carries the effect.
             if (!element.find_child_by_attribute("element", "name", "girl_front"))
                 c.Report(kUi, element, "an effect that keeps \"girl_front\" in place on a widget without one");
         });
         // Reported when no element of the book carries such an effect at all.
         if (sliding == 0)
             c.Report(kUi, Dialog(c, "main_menu"), "the hostess never stays in front of a sliding book");
     }},
    {"DaySignsAnswerShowAndLevelDone",
     [](ContentChecker& c) {
         ForEachInBook(c, ".//element[starts-with(@name,'goal_') or starts-with(@name,'expert_')]",
                       [&c](const pugi::xml_node& sign) {
                           // Only day signs pass the length filter: "goal_07" has 7 characters and
                           // "expert_07" 9, while "goal_splash" (11) and "expert_splash" (13) are
                           // skipped.
                           if (std::string(sign.attribute("name").value()).size() != 7 &&
                               std::string(sign.attribute("name").value()).size() != 9)
                               return; // goal_NN, expert_NN
                           // A sign without an effect attribute gets an empty effect and is
                           // reported for both messages.
                           const pugi::xml_node effect = Effect(c, sign.attribute("effect").value());
                           for (const char* message : {"onshow", "onleveldone"}) {
                               if (!effect || !effect.select_node(
                                                  ("messages/message[@name='" + std::string(message) + "']").c_str()))
                                   c.Report(kUi, sign,
                                            std::string(sign.attribute("name").value()) +
                                                ": its effect does not answer " + message);
                           }
                       });
     }},
    {"DayTextsLabelTheirDay",
     [](ContentChecker& c) {
         ForEachInBook(c, ".//element[starts-with(@name,'day_text_')]", [&c](const pugi::xml_node& text) {
             const std::string name = text.attribute("name").value();
             // The day is read after the 9-character "day_text_" prefix: "day_text_07" gives atoi
             // 7 and so "7", meaning the label must be "7", not "07".
             const std::string day = std::to_string(std::atoi(name.c_str() + 9));
             if (day != text.attribute("label").value())
                 c.Report(kUi, text, name + " does not show its day");
         });
     }},
    {"TexturesTheBoardsAskForAreDeclared",
     [](ContentChecker& c) {
         // These textures must be declared directly under the interface's root.
         c.RequireNamed(kUi, "/root/texture", "id",
                        {"pages_f", "pages_b", "cafe_1", "cafe_2", "cafe_3", "briefing_qq", "briefing_00"});
     }},
    {"ComicPagesTellAStory",
     [](ContentChecker& c) {
         // When career_menu or "comix" is absent the node stays empty, every lookup below finds
         // nothing, and each page is reported as missing.
         const pugi::xml_node comix = Dialog(c, "career_menu").find_child_by_attribute("element", "name", "comix");
         for (const char* page : kComicPages) {
             const pugi::xml_node spread = comix.find_child_by_attribute("element", "name", page);
             if (!spread) {
                 c.Report(kUi, Dialog(c, "career_menu"), std::string("no comic page ") + page);
                 continue;
             }
             // At least two normal textures among the spread's child elements, one for each page's
             // picture.
             if (spread.select_nodes("element/texture[@id='normal']").size() < 2)
                 c.Report(kUi, spread, std::string(page) + ": its pages show no pictures");
         }
     }},
    {"ComicsNextStandsInsideThePanelOfEachRightPage",
     [](ContentChecker& c) {
         // Each right page's picture frames its one panel 20 pixels in from the page's edges, with a 3-pixel
         // border: the button drawn over the page belongs inside it.
         constexpr int kInset = 23;
         // The next button and the spreads are all children of "comix", so their coordinates share
         // one frame and can be compared directly.
         const pugi::xml_node comix = Dialog(c, "career_menu").find_child_by_attribute("element", "name", "comix");
         const pugi::xml_node next = comix.find_child_by_attribute("element", "name", "next_button");
         if (!next) {
             c.Report(kUi, Dialog(c, "career_menu"), "no comix/next_button");
             return;
         }
         const auto at = [](const pugi::xml_node& e, const char* key) { return e.attribute(key).as_int(); };
         // The button's box as left, top, right and bottom edges from its x, y, width and height.
         const int left = at(next, "x"), top = at(next, "y");
         const int right = left + at(next, "width"), bottom = top + at(next, "height");
         for (const char* page : kComicPages) {
             const pugi::xml_node spread = comix.find_child_by_attribute("element", "name", page);
             const pugi::xml_node sheet = spread.find_child_by_attribute("element", "name", "right_page");
             // An absent spread gives an empty sheet too, so both cases are skipped here.
             if (!sheet)
                 continue; // named by ComicPagesTellAStory
             // With a spread at x = 0 and its right page at x = 366, width 366, the panel runs
             // from 0 + 366 + 23 = 389 to 0 + 366 + 366 - 23 = 709.
             const int panelLeft = at(spread, "x") + at(sheet, "x") + kInset;
             const int panelTop = at(spread, "y") + at(sheet, "y") + kInset;
             const int panelRight = at(spread, "x") + at(sheet, "x") + at(sheet, "width") - kInset;
             const int panelBottom = at(spread, "y") + at(sheet, "y") + at(sheet, "height") - kInset;
             // The button must lie wholly inside the panel on every page, since one button is
             // drawn over all of them.
             if (left < panelLeft || top < panelTop || right > panelRight || bottom > panelBottom)
                 c.Report(kUi, next,
                          std::string("next_button reaches out of the panel of ") + page + "'s right page (" +
                              std::to_string(panelLeft) + ", " + std::to_string(panelTop) + ") - (" +
                              std::to_string(panelRight) + ", " + std::to_string(panelBottom) + ")");
         }
     }},
    {"BriefTextOfTheNextDayIsLocalised",
     [](ContentChecker& c) { c.RequireNamed(kLoc, "/root/loc", "id", {"breif_qq"}); }},
    {"BookTextsShowTheBoardsVariables",
     [](ContentChecker& c) {
         // Gathers the localised text of every labelled control in the book, so a variable shown
         // by any one control is enough.
         std::string texts;
         const pugi::xml_document* loc = c.Document(kLoc);
         // Selects each element below the dialog that has a label attribute, by stepping from the
         // attribute back to its owner.
         ForEachInBook(c, ".//element/@label/..", [&](const pugi::xml_node& element) {
             const pugi::xml_node node =
                 loc ? loc->select_node(
                              ("/root/loc[@id='" + std::string(element.attribute("label").value()) + "']").c_str())
                           .node()
                     : pugi::xml_node();
             // A label with no loc entry adds only a newline.
             texts += std::string(node.attribute("text").value()) + "\n";
         });
         for (const char* variable :
              {"%day%", "%score%", "%brief_debrief%", "%selectedday%", "%brief_debrief_fake%", "%profile_name%"}) {
             if (texts.find(variable) == std::string::npos)
                 c.Report(kUi, Dialog(c, "career_menu"), std::string("no text of the book shows ") + variable);
         }
     }},
};

// Registers the table above as a suite, one check per rule.
ILVANE_CONTENT_RULES(MenuBookContentRules, kRules);

using MenuBookContentEngineTest = DataFolderFixture;

ILVANE_THREADED_SUITE(MenuBookContentEngineTest);

TEST_F(MenuBookContentEngineTest, BookDialogsBuildWithEveryControlTheirBoardsBind)
{
    // A started game is needed because each dialog is built against it.
    EngineTest::Headless<TMEngine3>& game = StartedGame();
    // The interface is opened directly, apart from the checker, and its root is where LoadByName
    // looks up each dialog.
    const std::unique_ptr<pugi::xml_document> interface = XmlOpenDocument("cfg\\ui.xml");
    ASSERT_TRUE(interface);
    const pugi::xml_node root = XmlSelectNode(*interface, "root");
    for (const DialogNames& names : BookDialogs()) {
        SCOPED_TRACE(names.dialog);
        // An empty widget list after loading means the name was not found or nothing was built.
        TMDialog dialog(nullptr, &game);
        dialog.LoadByName(root, names.dialog);
        ASSERT_FALSE(dialog.mWidgets.empty()) << "no dialog " << names.dialog;
        for (const std::string& path : names.paths)
            EXPECT_NE(FindPath(&dialog, path), nullptr) << names.dialog << " has no " << path;
        if (std::string(names.dialog) == "career_menu") {
            // The day slots: five controls a day on the spread, four on its copy (no buttons).
            size_t slots[2] = {0, 0};
            // Counts slots on both spreads; the copy is also probed for day buttons, so 96 fails
            // if the copy ever gains them.
            const char* spreads[2] = {"career_dlg/left_page/", "career_dlg_fake/left_page/"};
            for (int side = 0; side < 2; ++side) {
                for (int n = 1; n <= 24; ++n) {
                    for (const char* format :
                         {"day_button_%02d", "goal_%02d", "expert_%02d", "star_%02d", "day_text_%02d"})
                        slots[side] += FindPath(&dialog, spreads[side] + Numbered(format, n)) != nullptr;
                }
            }
            // 24 days times five controls on the whole spread, times four on the copy.
            EXPECT_EQ(slots[0], 120u);
            EXPECT_EQ(slots[1], 96u);
        }
        // Checks the sizes the engine laid out, not only the XML attributes; a spread that is
        // absent is already reported through its paths.
        for (const char* spread : {"main_menu_dlg", "select_profile", "career_dlg", "career_dlg_fake"}) {
            if (TMCandyWidget* found = dialog.FindChild(spread)) {
                EXPECT_EQ(found->mLayoutRect.mWidth, 732) << spread;
                EXPECT_EQ(found->mLayoutRect.mHeight, 565) << spread;
            }
        }
    }
    // Building the dialogs must log no content warning.
    EXPECT_EQ(ContentWarnings(), std::vector<std::string>());
}

TEST_F(MenuBookContentEngineTest, ControlsAreOfTheKindsTheBoardsCastThemTo)
{
    EngineTest::Headless<TMEngine3>& game = StartedGame();
    const std::unique_ptr<pugi::xml_document> interface = XmlOpenDocument("cfg\\ui.xml");
    ASSERT_TRUE(interface);
    const pugi::xml_node root = XmlSelectNode(*interface, "root");
    TMDialog main(nullptr, &game);
    main.LoadByName(root, "main_menu");
    // Each control must be of the class the board casts it to, or the cast yields null.
    EXPECT_NE(dynamic_cast<TMList*>(FindPath(&main, "select_profile/left_page/list")), nullptr);
    auto* name = dynamic_cast<TMEditWidget*>(FindPath(&main, "create_profile/entername_text"));
    ASSERT_NE(name, nullptr);
    EXPECT_NE(dynamic_cast<TMText*>(FindPath(&main, "f_pages")), nullptr);
    EXPECT_NE(dynamic_cast<TMButton*>(FindPath(&main, "profile_open")), nullptr);

    TMDialog career(nullptr, &game);
    career.LoadByName(root, "career_menu");
    // Both turn-page texts and the cafe and briefing pictures on both spreads.
    for (const char* path :
         {"f_pages", "comix/f_pages", "career_dlg/left_page/photo_cafe", "career_dlg/right_page/photo_briefing",
          "career_dlg_fake/left_page/photo_cafe", "career_dlg_fake/right_page/photo_briefing"}) {
        auto* text = dynamic_cast<TMText*>(FindPath(&career, path));
        ASSERT_NE(text, nullptr) << path;
        // The board swaps these pictures, which needs a normal texture set to take them.
        EXPECT_NE(text->GetNormalTextureSet(), nullptr) << path;
    }
    // All 24 day slots of the whole spread must be buttons.
    for (int n = 1; n <= 24; ++n)
        EXPECT_NE(dynamic_cast<TMButton*>(FindPath(&career, "career_dlg/left_page/" + Numbered("day_button_%02d", n))),
                  nullptr)
            << n;
    // The loading itself must log no content warning.
    EXPECT_EQ(ContentWarnings(), std::vector<std::string>());
}

TEST_F(MenuBookContentEngineTest, FixedTextsFitTheirControls)
{
    // Starts the engine whose fonts and localised texts the static lookups below read.
    StartedGame();
    ContentChecker checker = MakeChecker();
    const pugi::xml_document* ui = checker.Document(kUi);
    ASSERT_NE(ui, nullptr);
    size_t measured = 0;
    for (const char* dialog : kBookDialogs) {
        for (const pugi::xpath_node& found :
             ui->select_nodes(("/root/element[@name='" + std::string(dialog) + "']//element[@label]").c_str())) {
            const pugi::xml_node element = found.node();
            std::wstring text = TMEngine::GetLocText(element.attribute("label").value());
            // A player's name stands for its variable in the longest way a name is likely to be written.
            for (const std::wstring& variable : {std::wstring(L"%profile_name%")}) {
                // The search restarts from the front after each replacement; the replacement has
                // no '%', so the loop ends.
                for (size_t at = text.find(variable); at != std::wstring::npos; at = text.find(variable))
                    text.replace(at, variable.size(), L"Alexandra");
            }
            // A '%' left over means a variable the board fills in at run time, so the final width
            // is unknown.
            if (text.find(L'%') != std::wstring::npos)
                continue; // the board's figures and stories
            // The font named by the normal text look; without one the name is empty and the
            // assertion below fails.
            const std::string fontName = element.select_node("textattr[@id='normal']/@font").attribute().value();
            Pyxo::Font* font = TMEngine::GetFont(fontName);
            ASSERT_NE(font, nullptr) << fontName;
            Pyxo::Graphics g;
            g.SetFont(font);
            const int width = element.attribute("width").as_int();
            // Wraps the text at the control's width and measures the height it needs.
            const int height = g.GetWrappedTextHeight(width, text, -1, nullptr);
            // Where the element was read from, so a failure names file and line.
            const XmlConvert::Origin origin = checker.OriginOf(kUi, element);
            const std::string where =
                origin.file + ":" + std::to_string(origin.line) + ": " + element.attribute("name").value();
            EXPECT_LE(height, element.attribute("height").as_int()) << where << " overflows its height";
            // Button labels must stay within one line's spacing, not only within the control's
            // height.
            if (std::string(element.attribute("type").value()) == "tmbutton") {
                EXPECT_LE(height, font->GetLineSpacing()) << where << ": a button label on more than one line";
            }
            ++measured;
        }
    }
    // More than 20 measured texts guards against the query matching next to nothing.
    EXPECT_GT(measured, 20u);
}

} // namespace
