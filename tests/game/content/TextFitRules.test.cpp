// Every text of the built dialogs fits its control, measured with the font that draws it: the control's own label
// and the texts the game puts in its place (the survival briefing's lines), in the language table the game ships.
// Lines wrap at the control's width, so what can overflow is the height, or a single word wider than the control.
// The board's figures (%money%, %day%, ...) are measured at their widest, a player's name at a long one.
#include "engine/TMEditWidget.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/ImageLib.h"
#include "platform/window/Utf16Conversion.h"
#include "tests/SuiteLabels.h"
#include "tests/game/content/CoreContentKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

namespace {

using namespace CoreContent;

/// The texts the game writes into a control in place of its label, by the control's dialog and path.
struct Swapped {
    const char* dialog;
    const char* control;
    std::vector<const char*> keys;
};
const Swapped kSwapped[] = {
    {"briefing_dialog", "goal_text", {"mn04_goal", "mn04_endless_goal"}},
    {"briefing_dialog", "expert_text", {"mn04_expert", "mn04_endless_expert"}},
    {"briefing_dialog", "settings_text", {"mn04_ready", "mn04_endless_ready"}},
    {"dialogbox_2button",
     "text1",
     {"db01_text1_restlvl", "db01_text1_exitmenu", "db01_text1_delprof", "db01_text1_delcareer"}},
    {"dialogbox_2button",
     "text2",
     {"db01_text2_restlvl", "db01_text2_exitmenu", "db01_text2_delprof", "db01_text2_delcareer"}},
    {"dialogbox_2button",
     "btn_yes",
     {"db01_btnyes_restlvl", "db01_btnyes_exitmenu", "db01_btnyes_delprof", "db01_btnyes_delcareer"}},
    {"dialogbox_2button",
     "btn_no",
     {"db01_btnno_restlvl", "db01_btnno_exitmenu", "db01_btnno_delprof", "db01_btnno_delcareer"}},
};

/// The board's figures at their widest and a long player name; a text variable of another kind (a whole story) leaves
/// the text unmeasured.
const std::map<std::wstring, std::wstring> kFigures = {
    {L"normal", L"88888"},   {L"expert", L"88888"},
    {L"money", L"888888"},   {L"day", L"88"},
    {L"selectedday", L"88"}, {L"score", L"888888"},
    {L"lives", L"3"},        {L"delete_name", L"Maximilian Wolfgang"}, // a long player name
};

/// The text with its figures filled in; false when it holds a variable that is no figure.
bool FillFigures(std::wstring& text)
{
    std::wstring out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find(L'%', at);
        if (open == std::wstring::npos)
            break;
        const size_t close = text.find(L'%', open + 1);
        if (close == std::wstring::npos)
            break;
        const auto figure = kFigures.find(text.substr(open + 1, close - open - 1));
        if (figure == kFigures.end())
            return false;
        out += text.substr(at, open - at) + figure->second;
        at = close + 1;
    }
    text = out + text.substr(std::min(at, text.size()));
    return true;
}

class TextFitRules : public DataFolderFixture {};

ILVANE_THREADED_SUITE(TextFitRules);

TEST_F(TextFitRules, EveryTextOfTheBuiltDialogsFitsItsControl)
{
    StartedGame();
    ContentChecker checker = MakeChecker();
    const pugi::xml_document* ui = checker.Document("cfg/ui.xml");
    ASSERT_NE(ui, nullptr);

    std::map<std::string, std::vector<std::string>> swapped; // "dialog/control" -> loc keys
    for (const Swapped& entry : kSwapped) {
        for (const char* key : entry.keys)
            swapped[std::string(entry.dialog) + "/" + entry.control].push_back(key);
    }
    size_t measured = 0;
    for (const pugi::xpath_node& found : ui->select_nodes("/root/element//element[@label]")) {
        const pugi::xml_node element = found.node();
        const std::string fontName = element.select_node("textattr[@id='normal']/@font").attribute().value();
        if (fontName.empty())
            continue;
        Pyxo::Font* font = TMEngine::GetFont(fontName);
        if (!font) {
            checker.Report("cfg/ui.xml", element, "no font \"" + fontName + "\"");
            continue;
        }
        pugi::xml_node dialog = element;
        while (dialog.parent() && std::string(dialog.parent().name()) == "element")
            dialog = dialog.parent();
        const std::string path =
            std::string(dialog.attribute("name").value()) + "/" + element.attribute("name").value();
        std::vector<std::string> keys = {element.attribute("label").value()};
        if (const auto more = swapped.find(path); more != swapped.end())
            keys.insert(keys.end(), more->second.begin(), more->second.end());

        const int width = element.attribute("width").as_int();
        const int height = element.attribute("height").as_int();
        const int spacing = element.attribute("line_spacing").as_int(-1);
        const bool button = std::string(element.attribute("type").value()) == "tmbutton";
        for (const std::string& key : keys) {
            std::wstring text = TMEngine::GetLocText(key.c_str());
            if (!FillFigures(text))
                continue;
            Pyxo::Graphics g;
            g.SetFont(font);
            const int used = g.GetWrappedTextHeight(width, text, spacing, nullptr);
            const std::string where = path + " (" + key + ")";
            if (used > height)
                checker.Report("cfg/ui.xml", element,
                               where + " needs " + std::to_string(used) + " px of height, has " +
                                   std::to_string(height));
            if (button && used > (spacing > 0 ? spacing : font->GetLineSpacing()))
                checker.Report("cfg/ui.xml", element, where + ": a button label on more than one line");
            std::wistringstream words(text);
            std::wstring word;
            while (words >> word) {
                if (font->StringWidth(word) > width)
                    checker.Report("cfg/ui.xml", element, where + ": a word is wider than the control");
            }
            ++measured;
        }
    }
    EXPECT_GT(measured, 100u);
    EXPECT_TRUE(checker.Problems().empty()) << checker.ReportText();
}

/// The element at the path of names below the dialog, with its place on the screen (the sum of its ancestors').
struct Placed {
    pugi::xml_node element;
    int left = 0, top = 0, right = 0, bottom = 0;
};
Placed FindPlaced(const pugi::xml_node& root, const std::string& dialog, const std::string& path)
{
    Placed placed{root.find_child_by_attribute("element", "name", dialog.c_str())};
    std::istringstream names(path);
    std::string name;
    int x = placed.element.attribute("x").as_int(), y = placed.element.attribute("y").as_int();
    while (placed.element && std::getline(names, name, '/')) {
        placed.element = placed.element.find_child_by_attribute("element", "name", name.c_str());
        x += placed.element.attribute("x").as_int(), y += placed.element.attribute("y").as_int();
    }
    placed.left = x, placed.top = y;
    placed.right = x + placed.element.attribute("width").as_int();
    placed.bottom = y + placed.element.attribute("height").as_int();
    return placed;
}

/// The widest name a player can type (the name field's limit of the font's widest letter) fits its row in the
/// players' list, clear of the scroll bar, and the name row of the "Now playing" page; that row and the page's title
/// stay clear of the bookmark drawn over the book's top right corner.
TEST_F(TextFitRules, TheWidestNameFitsItsRowsClearOfTheBookmark)
{
    StartedGame();
    ContentChecker checker = MakeChecker();
    const pugi::xml_document* ui = checker.Document("cfg/ui.xml");
    ASSERT_NE(ui, nullptr);
    const pugi::xml_node root = ui->child("root");
    const auto fontOf = [](const pugi::xml_node& element) {
        return TMEngine::GetFont(element.select_node("textattr[@id='normal']/@font").attribute().value());
    };
    const auto widestName = [](Pyxo::Font* font) {
        std::wstring widest(1, L'W');
        for (wchar_t letter = L'!'; letter <= L'~'; ++letter) {
            if (font->StringWidth(std::wstring(1, letter)) > font->StringWidth(widest))
                widest.assign(1, letter);
        }
        return std::wstring(size_t(TMEditWidget::kMaxLength), widest[0]);
    };

    // A row of the list: its text starts at the list's left margin and must end before the scroll bar.
    const Placed list = FindPlaced(root, "main_menu", "select_profile/left_page/list");
    ASSERT_TRUE(list.element);
    Pyxo::Font* listFont = fontOf(list.element);
    ASSERT_NE(listFont, nullptr);
    const pugi::xml_node scroll = list.element.find_child_by_attribute("element", "name", "scroll");
    const int room =
        (scroll ? scroll.attribute("x").as_int() : list.right - list.left) - list.element.attribute("left").as_int();
    const std::wstring listName = widestName(listFont);
    EXPECT_LE(listFont->StringWidth(listName), room)
        << "the players' list has " << room << " px for a name, the widest takes " << listFont->StringWidth(listName);

    // The bookmark, open or closed, by the opaque pixels of its picture.
    struct Box {
        int left, top, right, bottom;
    };
    std::vector<std::pair<std::string, Box>> bookmarks;
    for (const char* name : {"profile_open", "profile_close"}) {
        const Placed mark = FindPlaced(root, "main_menu", name);
        ASSERT_TRUE(mark.element) << name;
        const std::string id = mark.element.select_node("texture[@id='normal']/@texture").attribute().value();
        std::string file = root.find_child_by_attribute("texture", "id", id.c_str()).attribute("file").value();
        std::replace(file.begin(), file.end(), '\\', '/');
        const std::unique_ptr<ImageLib::Image> picture =
            ImageLib::GetImage((fs::path(ILVANE_DATA_FOLDER) / file).string());
        ASSERT_NE(picture, nullptr) << file;
        Box opaque{mark.right, mark.bottom, mark.left, mark.top};
        for (int y = 0; y < picture->GetHeight(); ++y) {
            for (int x = 0; x < picture->GetWidth(); ++x) {
                if ((picture->GetBits()[size_t(y) * size_t(picture->GetWidth()) + size_t(x)] >> 24) < 128)
                    continue;
                opaque = {std::min(opaque.left, mark.left + x), std::min(opaque.top, mark.top + y),
                          std::max(opaque.right, mark.left + x + 1), std::max(opaque.bottom, mark.top + y + 1)};
            }
        }
        bookmarks.emplace_back(name, opaque);
    }

    // The page's centred title and name row: each fits its control and stays clear of the bookmark.
    for (const auto& [path, text] : std::vector<std::pair<std::string, std::wstring>>{
             {"select_profile/right_page/current_title", TMEngine::GetLocText("mm_current")},
             {"select_profile/right_page/current_name", std::wstring()}}) {
        const Placed row = FindPlaced(root, "main_menu", path);
        ASSERT_TRUE(row.element) << path;
        Pyxo::Font* font = fontOf(row.element);
        ASSERT_NE(font, nullptr) << path;
        const std::wstring shown = text.empty() ? widestName(font) : text;
        const int width = font->StringWidth(shown);
        EXPECT_LE(width, row.right - row.left)
            << path << " is " << row.right - row.left << " px wide, its text " << width;
        const int left = row.left + (row.right - row.left - width) / 2, right = left + width;
        constexpr int kGap = 12; // the letters' outline and the bookmark's shadow stay apart
        for (const auto& [mark, box] : bookmarks) {
            EXPECT_FALSE(left < box.right + kGap && box.left < right + kGap && row.top < box.bottom + kGap &&
                         box.top < row.bottom + kGap)
                << path << "'s text at x " << left << "-" << right << ", y " << row.top << "-" << row.bottom
                << " touches " << mark << " at x " << box.left << "-" << box.right << ", y " << box.top << "-"
                << box.bottom;
        }
    }
}

/// The finished day's account on the career page, a line of the language table each as the book writes it, fits
/// its words control at its longest: a won day with medals, the super prize and the day's best beside it, and a lost
/// day, both with guests who left at an empty till (the longer line), every figure at a width no day reaches.
TEST_F(TextFitRules, TheLongestDaysAccountFitsTheCareerPage)
{
    StartedGame();
    ContentChecker checker = MakeChecker();
    const pugi::xml_document* ui = checker.Document("cfg/ui.xml");
    ASSERT_NE(ui, nullptr);
    const std::map<std::wstring, std::wstring> figures = {
        {L"takings", L"8888"}, {L"losses", L"888"}, {L"money", L"8888"}, {L"goal", L"888"},
        {L"expert", L"888"},   {L"short", L"888"},  {L"medals", L"4"},   {L"bonus", L"88"},
        {L"total", L"888"},    {L"prize", L"888"},  {L"best", L"8888"},  {L"left", L"88"},
    };
    const auto account = [&figures](std::initializer_list<const char*> keys) {
        std::wstring text;
        for (const char* key : keys) {
            std::wstring line = TMEngine::GetLocText(key);
            for (const auto& [name, figure] : figures) {
                const std::wstring placeholder = L"%" + name + L"%";
                for (size_t at = line.find(placeholder); at != std::wstring::npos; at = line.find(placeholder, at))
                    line.replace(at, placeholder.size(), figure), at += figure.size();
            }
            text += (text.empty() ? L"" : L"\n") + line;
        }
        return text;
    };
    const std::wstring won =
        account({"cr_debrief_expert", "cr_debrief_takings", "cr_debrief_losses_till_empty", "cr_debrief_closing",
                 "cr_debrief_medals", "cr_debrief_prize", "cr_debrief_best"});
    const std::wstring lost = account({"cr_debrief_lost", "cr_debrief_takings", "cr_debrief_losses_till_empty",
                                       "cr_debrief_short", "cr_debrief_lost_medals"});
    for (const char* spread : {"career_dlg", "career_dlg_fake"}) {
        const Placed words =
            FindPlaced(ui->child("root"), "career_menu", std::string(spread) + "/right_page/brief_debrief");
        ASSERT_TRUE(words.element) << spread;
        Pyxo::Font* font =
            TMEngine::GetFont(words.element.select_node("textattr[@id='normal']/@font").attribute().value());
        ASSERT_NE(font, nullptr) << spread;
        for (const std::wstring& text : {won, lost}) {
            Pyxo::Graphics g;
            g.SetFont(font);
            const int used = g.GetWrappedTextHeight(words.right - words.left, text,
                                                    words.element.attribute("line_spacing").as_int(-1), nullptr);
            EXPECT_LE(used, words.bottom - words.top) << spread << ": " << Platform::Utf16ToUtf8(text);
        }
        // The result below stays clear of the words.
        const Placed result =
            FindPlaced(ui->child("root"), "career_menu", std::string(spread) + "/right_page/score_points");
        ASSERT_TRUE(result.element) << spread;
        EXPECT_GE(result.top, words.bottom) << spread;
    }
}

} // namespace
