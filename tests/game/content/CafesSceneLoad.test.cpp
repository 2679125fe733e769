// The cafes' scenes as the game plays them: each loads through the game board from a level file that lists every
// object, begins and plays a while with clients coming, without a single engine log line; the scene objects'
// effects free the money labels again, fade leaving clients out and bring in a survival stage's objects; with the
// cafe's looks bought, the pick marks and the cleaning foam still play.
#include "engine/GameClock.h"
#include "engine/TMItem.h"
#include "engine/TMItemPart.h"
#include "engine/XmlConfig.h"
#include "game/TMBoard_Briefing.h"
#include "game/TMBoard_Game3.h"
#include "game/TMItemBonus.h"
#include "game/TMWorker.h"
#include "shell/WidgetManager.h"
#include "tests/SuiteLabels.h"
#include "tests/game/TMBoardTestAccess.h"
#include "tests/game/content/CoreContentKit.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <regex>
#include <set>
#include <thread>

namespace {

using namespace CoreContent;

struct Cafe {
    int number;
    int day; // a career day played in this cafe, past the first day's tutorial
};
const Cafe kCafes[] = {{1, 2}, {2, 16}, {3, 36}};

void PrintTo(const Cafe& cafe, std::ostream* out)
{
    *out << "cafe" << cafe.number;
}

class CafesSceneLoad : public EngineTest::EngineFixture, public ::testing::WithParamInterface<Cafe> {
protected:
    void SetUp() override
    {
        EngineTest::EngineFixture::SetUp();
        Pyxo::SetAppDataFolder((mFolder / "appdata").string() + "/");
        // The built data folder seen through links, with a cfg folder of its own that takes the test's level files.
        const fs::path built(ILVANE_DATA_FOLDER);
        mData = mFolder / "data";
        fs::create_directories(mData / "cfg");
        for (const fs::directory_entry& entry : fs::directory_iterator(built)) {
            if (entry.path().filename() != "cfg")
                fs::create_symlink(entry.path(), mData / entry.path().filename());
        }
        const std::regex levelFile("[el][0-9]+\\.xml");
        for (const fs::directory_entry& entry : fs::directory_iterator(built / "cfg")) {
            if (!std::regex_match(entry.path().filename().string(), levelFile))
                fs::create_symlink(entry.path(), mData / "cfg" / entry.path().filename());
        }
        gFrameDelta = 0.01f;
    }

    void TearDown() override
    {
        gFrameDelta = 0.0f;
        EngineTest::EngineFixture::TearDown();
    }

    /// The game started on the data folder with its content loaded (the boards made, the game board among them).
    TMEngine3& StartGame()
    {
        auto game = std::make_unique<EngineTest::Headless<TMEngine3>>(mData);
        EngineTest::Headless<TMEngine3>& made = *game;
        mApp = std::move(game);
        EXPECT_EQ(InitExitCode(made), -1);
        made.LoadContent();
        made.mWidgetManager->ApplyQueuedChanges();
        made.mActive = true; // a level steps only while the window is active
        return made;
    }

    /// The scene's objects in document order: name and class.
    std::vector<std::pair<std::string, std::string>> SceneObjects(int cafe)
    {
        std::vector<std::pair<std::string, std::string>> objects;
        const auto scene = XmlOpenDocument("scenes\\cafe" + std::to_string(cafe) + ".xml");
        EXPECT_TRUE(scene) << "no scene of cafe " << cafe;
        if (!scene)
            return objects;
        for (const pugi::xpath_node& node : scene->select_nodes("/root/objects/object"))
            objects.emplace_back(node.node().attribute("name").value(), node.node().attribute("class").value());
        return objects;
    }

    /// A level file of the cafe listing every object of its scene: workers in the configured types in turn, the
    /// furniture at rest; `absent` objects wait for the survival stage that names them.
    void WriteLevel(int cafe, int level, bool survival, const std::vector<std::string>& absent = {})
    {
        std::vector<std::string> types;
        if (const auto cfg = XmlOpenDocument("cfg\\cfg.xml")) {
            for (const pugi::xpath_node& node : cfg->select_nodes("/root/workers/worker"))
                types.emplace_back(node.node().attribute("name").value());
        }
        ASSERT_FALSE(types.empty());
        std::string objects;
        size_t worker = 0;
        for (const auto& [name, kind] : SceneObjects(cafe)) {
            std::string attributes;
            if (kind == "worker")
                attributes = " skin=\"" + types[worker++ % types.size()] + "\"";
            else if (kind == "item" || kind == "pickable")
                attributes = " anim=\"idle\"";
            if (std::find(absent.begin(), absent.end(), name) != absent.end())
                attributes += " stop=\"true\"";
            objects += "<object name=\"" + name + "\"" + attributes + "/>";
        }
        // One client of every kind, some of them sitting down after their first product.
        const std::string clients =
            R"(<time_point time="0.2" type="student" event="client"><param name="1000"/></time_point>
            <time_point time="0.4" type="lady" event="client"><param name="0100"/><param name="sit"/><param name="0010"/></time_point>
            <time_point time="0.6" type="business" event="client"><param name="1100"/></time_point>
            <time_point time="0.8" type="tourist" event="client"><param name="0001"/><param name="sit"/><param name="1000"/></time_point>)";
        const std::string generated = R"(<templates><order_template name="any"><stand prob="1"><order_list prob="1">
            <order name="1000" prob="1"/><order name="0100" prob="1"/></order_list></stand></order_template></templates>
            <stages><stage points="100"><time_point_template prob="1" type="student" event="client" order_template="any"
            time_min="0.2" time_max="0.5"/></stage><stage points="400"><time_point_template prob="1" type="lady"
            event="client" order_template="any" time_min="0.2" time_max="0.5"/></stage></stages>)";
        std::string stages;
        if (survival && !absent.empty()) {
            stages = "<stages><stage num=\"2\">";
            for (const std::string& name : absent)
                stages += "<object name=\"" + name + "\"/>";
            stages += "</stage></stages>";
        }
        const std::string file = (survival ? "e" : "l") + std::to_string(level) + ".xml";
        EngineTest::WriteXml(mData / "cfg" / file,
                             "<level doc=\"scenes\\cafe" + std::to_string(cafe) +
                                 ".xml\"><params normal=\"100\" expert=\"200\"/>" +
                                 "<partparams speed=\"100\" bonus0101=\"1\" bonus0201=\"1\"/><objects>" + objects +
                                 "</objects><events_queue>" + (survival ? generated : clients) + "</events_queue>" +
                                 stages + "</level>");
    }

    /// Loads the level on its thread, hands it over as the loop does and closes the briefing; the board runs.
    TMBoard_Game3& StartLevel(TMEngine3& game, int level, bool survival)
    {
        TMBoard_Game3& board = *game.GetBoards().game;
        board.StartLoadThread(level, survival);
        while (board.IsWaitingForLoad()) {
            if (game.mLoadingThreadCompleted)
                board.FinishLevelLoad();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1)); // a load takes long: wait, do not spin
        }
        if (TMBoard_Briefing* briefing = TMBoardTestAccess(board).GetBriefing(); briefing && briefing->mVisible)
            briefing->Hide();
        EXPECT_TRUE(board.mRunning) << Lines(mLog);
        return board;
    }

    static void Play(TMBoard_Game3& board, int frames)
    {
        for (int i = 0; i < frames; ++i)
            board.Update();
    }

    std::vector<std::string> LogSince(size_t start)
    {
        const std::lock_guard lock(mLogLock);
        return {mLog.begin() + static_cast<std::ptrdiff_t>(std::min(start, mLog.size())), mLog.end()};
    }

    size_t LogSize()
    {
        const std::lock_guard lock(mLogLock);
        return mLog.size();
    }

    fs::path mData;
};

ILVANE_THREADED_SUITE(CafesSceneLoad);

TEST_P(CafesSceneLoad, LoadsAndPlaysWithEveryObjectAndNoLogLine)
{
    const Cafe cafe = GetParam();
    TMEngine3& game = StartGame();
    WriteLevel(cafe.number, cafe.day, false);
    const size_t start = LogSize();
    TMBoard_Game3& board = StartLevel(game, cafe.day, false);
    Play(board, 400); // four seconds: every kind of client has come
    EXPECT_EQ(LogSince(start), std::vector<std::string>()) << "the scene of cafe " << cafe.number;

    // Every object of the scene is made in its game class, present, with the art of every part.
    const auto objects = SceneObjects(cafe.number);
    for (const auto& [name, kind] : objects) {
        const TMItem* item = TMItem::FindByName(name);
        ASSERT_NE(item, nullptr) << name << " of class " << kind << " was not made";
        EXPECT_TRUE(item->mPresent) << name;
        for (const std::unique_ptr<TMItemPart>& part : item->GetParts())
            EXPECT_NE(part->GetPlayer(), nullptr) << name << ":" << part->GetName() << " has no animation file";
    }
    int seated = 0;
    for (const auto& [name, kind] : objects) {
        if (kind == "client" && TMItem::FindByName(name)->IsVisible())
            ++seated;
    }
    EXPECT_GE(seated, 3) << "the clients of the level did not come";
}

TEST_P(CafesSceneLoad, SurvivalStageBringsItsObjectsIn)
{
    const Cafe cafe = GetParam();
    TMEngine3& game = StartGame();
    const std::vector<std::string> stage = {"worker04", "table04", "status_bubble_worker04", "status_hp_worker04"};
    WriteLevel(cafe.number, cafe.number, true, stage);
    const size_t start = LogSize();
    TMBoard_Game3& board = StartLevel(game, cafe.number, true);
    Play(board, 50);
    TMItem* worker = TMItem::FindByName("worker04");
    ASSERT_NE(worker, nullptr);
    EXPECT_FALSE(worker->mPresent);

    board.AddMoney(100); // the first goal: stage 2
    ASSERT_TRUE(worker->mPresent);
    const TMItemPart* body = worker->FindPart("worker_up");
    ASSERT_NE(body, nullptr);
    EXPECT_LT(body->mAlpha, 0.1f) << "the worker should come in fading up";
    Play(board, 60);
    EXPECT_FLOAT_EQ(body->mAlpha, 1.0f);
    EXPECT_EQ(body->mEffectOffset.y, 0);
    Play(board, 200);
    EXPECT_EQ(LogSince(start), std::vector<std::string>()) << "the survival cafe " << cafe.number;
}

TEST_P(CafesSceneLoad, OwnedLooksLeaveThePickMarksAndTheFoamDrawn)
{
    // Every look of the cafe bought: the level's load re-skins every part of the listed objects, the pick marks and
    // the cleaning foam among them, before they first play.
    const Cafe cafe = GetParam();
    TMEngine3& game = StartGame();
    WriteLevel(cafe.number, cafe.day, false);
    std::set<std::string> restyled;
    for (const TMBoard_Game3::UpgradeEntry& entry : TMBoardTestAccess(*game.GetBoards().game).GetVisualUpgrades()) {
        if (entry.minLevel <= cafe.number && cafe.number <= entry.maxLevel) {
            game.GetPref().GetProfile()->upgrades.at(static_cast<size_t>(entry.flagIndex)) = 1;
            restyled.insert(entry.objects.begin(), entry.objects.end());
        }
    }
    ASSERT_FALSE(restyled.empty());
    const size_t start = LogSize();
    TMBoard_Game3& board = StartLevel(game, cafe.day, false);
    Play(board, 100);
    for (const auto& [name, kind] : SceneObjects(cafe.number)) {
        if (kind != "worker")
            continue;
        auto* worker = dynamic_cast<TMWorker*>(TMItem::FindByName(name));
        ASSERT_NE(worker, nullptr) << name;
        worker->PlayCleaning(); // the foam on the worker's table, as the boss's cleaning shows it
    }
    Play(board, 1);

    const auto playing = [](const TMItemPart& part) {
        AnimPlayer* player = part.GetPlayer();
        const AnmSequence* sequence = player ? player->GetCurrentSequence() : nullptr;
        return sequence && player->GetState() == AnimPlayer::Playing ? sequence->name : std::string("nothing");
    };
    int marks = 0, foams = 0;
    for (const std::string& name : restyled) {
        const TMItem* item = TMItem::FindByName(name);
        ASSERT_NE(item, nullptr) << name;
        EXPECT_FALSE(item->GetSkin().empty()) << name << " did not take the look";
        for (const std::unique_ptr<TMItemPart>& part : item->GetParts()) {
            if (part->GetName() == "checkmark") {
                ++marks;
                EXPECT_EQ(playing(*part), "checkmarkidle") << name;
            } else if (part->GetName() == "cleaning") {
                ++foams;
                EXPECT_EQ(playing(*part), "cleaningactivation") << name;
            }
        }
    }
    EXPECT_GT(marks, 0);
    EXPECT_GT(foams, 0);
    EXPECT_EQ(LogSince(start), std::vector<std::string>()) << "the scene of cafe " << cafe.number;
}

TEST_P(CafesSceneLoad, MoneyLabelsAreFreeAgainAndLeavingClientsFadeOut)
{
    const Cafe cafe = GetParam();
    TMEngine3& game = StartGame();
    WriteLevel(cafe.number, cafe.day, false);
    TMBoard_Game3& board = StartLevel(game, cafe.day, false);
    TMItemBonus* bonus = GetBonusItem();
    ASSERT_NE(bonus, nullptr);
    TMItem* client = TMItem::FindByName("client01");
    ASSERT_NE(client, nullptr);
    const auto visibleParts = [&](const char* name) {
        int count = 0;
        for (const std::unique_ptr<TMItemPart>& part : bonus->GetParts())
            count += part->GetName() == name && part->IsVisible();
        return count;
    };

    // Every label in use at once; a moment later all of them are free for the next payments.
    for (int i = 0; i < 3; ++i) {
        bonus->ShowAmount(TMItemBonus::kCash, client, 5, L"");
        bonus->ShowAmount(TMItemBonus::kCash, client, -5, L"");
    }
    for (int i = 0; i < 4; ++i)
        bonus->ShowAmount(TMItemBonus::kBonusText, client, 1, L"Chain!");
    EXPECT_EQ(visibleParts("cash"), 6);
    EXPECT_EQ(visibleParts("bonus"), 4);
    Play(board, 100);
    EXPECT_GT(visibleParts("cash") + visibleParts("bonus"), 0) << "the labels should still be seen after a second";
    Play(board, 100);
    EXPECT_EQ(visibleParts("cash"), 0);
    EXPECT_EQ(visibleParts("bonus"), 0);
    bonus->ShowAmount(TMItemBonus::kCash, client, 5, L"");
    EXPECT_EQ(visibleParts("cash"), 1);

    // A client leaving stays a moment, fading, then is gone; seated again it is whole.
    client->Show(true);
    Play(board, 1);
    const TMItemPart* body = client->FindPart("client_stand_up");
    ASSERT_NE(body, nullptr);
    client->Show(false);
    Play(board, 50);
    EXPECT_TRUE(client->IsVisible());
    EXPECT_LT(body->mAlpha, 1.0f);
    Play(board, 50);
    EXPECT_FALSE(client->IsVisible());
    client->Show(true);
    EXPECT_TRUE(client->IsVisible());
    EXPECT_FLOAT_EQ(body->mAlpha, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(BuiltScenes, CafesSceneLoad, ::testing::ValuesIn(kCafes),
                         [](const ::testing::TestParamInfo<Cafe>& info) {
                             return "cafe" + std::to_string(info.param.number);
                         });

} // namespace
