// Every text of the built dialogs fits its control, measured with the font that draws it: the control's own label
// and the texts the game puts in its place (the survival briefing's lines), in the language table the game ships.
// Lines wrap at the control's width, so what can overflow is the height, or a single word wider than the control.
// The board's figures (%money%, %day%, ...) are measured at their widest, a player's name at a long one.
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "tests/SuiteLabels.h"
#include "tests/game/content/CoreContentKit.h"

#include <gtest/gtest.h>

#include <map>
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

} // namespace
