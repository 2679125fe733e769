// The process-wide objects as the program finds them before its entry runs (framework texts, colours, the shared
// generator, the crash report state, every registry empty), what the game's application object registers for the
// engine (the item factory's rows in order, the named item slots and the 66 names of the effect functions), and the
// entry leaving the crash catcher as it found it.
#include "engine/EffectFunctionRegistry.h"
#include "engine/EventQueue.h"
#include "engine/ItemFactory.h"
#include "engine/PersInfo.h"
#include "engine/TMBoard_Game.h"
#include "engine/TMCountdown.h"
#include "engine/TMItem.h"
#include "engine/TMLocTable.h"
#include "engine/TMPickItem.h"
#include "engine/TMSoundManager.h"
#include "game/GameDefaults.h"
#include "game/GameEntry.h"
#include "game/StatusIndicators.h"
#include "game/TMBoss.h"
#include "game/TMClient.h"
#include "game/TMEngine3.h"
#include "game/TMItemBonus.h"
#include "game/TMPeriodItem.h"
#include "game/TMTrash.h"
#include "game/TMTray.h"
#include "game/TMWorker.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/ImageFont.h"
#include "shell/CrashCatcher.h"
#include "shell/CrashReportUpload.h"
#include "shell/Defaults.h"
#include "shell/HTTPTransfer.h"
#include "shell/MersenneTwister.h"
#include "shell/PathHelpers.h"
#include "shell/Stopwatch.h"
#include "tests/engine/BoardTestKit.h"
#include "tests/engine/EngineTestKit.h"
#include "tests/game/DialogEffectNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace {

// Runs first in its own process, so what it reads is what the process started with.
TEST(GlobalDefaults, TheFrameworkAndEngineObjectsStartWithTheirFixedValues)
{
    // The shared generator's starting state is checked by drawing eight values from a copy of it
    // and from a fresh generator seeded with 4357. Equal draws mean gRandom has been neither
    // seeded nor drawn from before this test.
    Pyxo::MersenneTwister seeded(4357);
    Pyxo::MersenneTwister shared = Pyxo::gRandom; // a copy: the shared one stays where it is
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(shared.Next(), seeded.Next()) << "draw " << i;

    EXPECT_FALSE(Pyxo::CrashCatcher::IsInstalled()) << "the entry installs it, nothing before";
    // The five report strings are gathered through pointers so that one loop checks them all. Any
    // non-empty one means something wrote the crash report before the entry ran.
    const Pyxo::CrashReportState& report = Pyxo::GetCrashReportState();
    for (const std::string* text :
         {&report.mErrorTitle, &report.mReportText, &report.mUserText, &report.mAttachmentPath, &report.mServerHost})
        EXPECT_TRUE(text->empty());
    // The upload transfer has not begun; RESULT_NOT_STARTED is its result before any request.
    EXPECT_EQ(Pyxo::GetCrashReportTransfer().GetResultCode(), Pyxo::HTTPTransfer::RESULT_NOT_STARTED);
    // The crash dialog's messages are compared as wide strings, so the check covers their exact
    // text.
    EXPECT_EQ(std::wstring(Pyxo::kCrashFirstMessage), L"An unexpected error has occured!");
    EXPECT_EQ(std::wstring(Pyxo::kCrashSecondMessage),
              L"Please help out by providing as much information as you can about this crash.");
    EXPECT_EQ(std::wstring(Pyxo::kCrashUploadFailedMessage), L"Failed to connect to server.");
    // The app data folder starts unset and reads as the empty string.
    EXPECT_EQ(Pyxo::GetAppDataFolder(), "");

    // A stopwatch that was made and never started reports exactly zero.
    Pyxo::Stopwatch stopwatch;
    EXPECT_EQ(stopwatch.GetDuration(), 0.0);
    EXPECT_EQ(Pyxo::kBlack, Pyxo::Color(0, 0, 0, 255));
    EXPECT_EQ(Pyxo::kWhite, Pyxo::Color(255, 255, 255, 255));
    // A Graphics built on no image still gets a destination image of its own. The pointer is
    // asserted non-null before its size, 0 by 0, is read.
    const Pyxo::Graphics withoutImage(nullptr);
    ASSERT_NE(withoutImage.mDestImage, nullptr);
    EXPECT_EQ(withoutImage.mDestImage->GetWidth(), 0);
    EXPECT_EQ(withoutImage.mDestImage->GetHeight(), 0);
    // TryLock succeeding shows the font lock is free at start. It is released at once so that
    // nothing later blocks on it.
    ASSERT_TRUE(Pyxo::FontLock().TryLock());
    Pyxo::FontLock().Unlock();
    EXPECT_EQ(std::wstring(Pyxo::kDialogYesLabel), L"YES");
    EXPECT_EQ(std::wstring(Pyxo::kDialogNoLabel), L"NO");
    EXPECT_EQ(std::wstring(Pyxo::kDialogOkLabel), L"OK");
    EXPECT_EQ(std::wstring(Pyxo::kDialogCancelLabel), L"CANCEL");
    // A fresh localisation table answers an unknown id with an empty text.
    const TMLocTable texts;
    EXPECT_EQ(texts.GetText("no_such_id"), L"");

    // The engine's item registries, the time point pool and the live countdown count all begin
    // empty. A leftover entry would mean something filled them before the entry ran.
    EXPECT_TRUE(gItems.empty());
    EXPECT_TRUE(gItemsByName.empty());
    EXPECT_TRUE(gPickItems.empty());
    EXPECT_TRUE(gPersByName.empty());
    EXPECT_EQ(gTimePointPool.Size(), 0u);
    EXPECT_EQ(TMCountdown::LiveCount(), 0u);
    // A sound manager with nothing loaded finds no sound for a name and returns null.
    TMSoundManager sounds;
    EXPECT_EQ(sounds.Find("click"), nullptr);

    // The game's client, pers, period and worker registries start empty as well. The item factory
    // and the named slots stay empty until the game's application object registers its rows, as
    // the next test shows.
    EXPECT_TRUE(gClients.empty());
    EXPECT_TRUE(gStandClientPool.empty());
    EXPECT_TRUE(gSitClientPool.empty());
    EXPECT_TRUE(gClientsByName.empty());
    EXPECT_TRUE(gStandClientsByName.empty());
    EXPECT_TRUE(gSitClientsByName.empty());
    EXPECT_TRUE(gClientConfigs.empty());
    EXPECT_TRUE(gPersConfigs.empty());
    EXPECT_TRUE(gPeriodConfigs.empty());
    EXPECT_TRUE(gWorkersByName.empty());
    EXPECT_TRUE(gWorkerConfigs.empty());
    EXPECT_TRUE(ItemFactoryTable().empty()) << "the game's application object fills it";
    EXPECT_TRUE(NamedItemSlots().empty());

    // The cooking animation names form a fixed table of four. Its size is asserted first so that
    // the loop's index stays inside kCookingAnimations.
    const char* cooking[] = {"cooking_idle", "cooking_process_01", "cooking_process_02", "cooking_process_03"};
    ASSERT_EQ(std::size(kCookingAnimations), std::size(cooking));
    for (size_t i = 0; i < std::size(cooking); ++i)
        EXPECT_STREQ(kCookingAnimations[i], cooking[i]);
}

// Fixture for the tests that build the game's engine: it provides mApp and mFolder and puts its
// own exit handler back afterwards.
class GlobalDefaultsGame : public EngineTest::EngineFixture {};

// Reports whether a factory row builds an item whose dynamic type is exactly T. The unique_ptr
// frees the created item after the check, and a null result counts as a failure.
template <class T>
bool Makes(const ItemFactoryEntry& row)
{
    const std::unique_ptr<TMItem> item(row.create());
    if (!item)
        return false;
    const TMItem& made = *item;
    // typeid on a reference to the polymorphic item yields its most-derived type, so an item of a
    // subclass of T fails the match.
    return typeid(made) == typeid(T);
}

TEST_F(GlobalDefaultsGame, TheGameFillsTheFactoryTheSlotsAndTheEffectFunctionNames)
{
    // The item hooks are cleared before the engine is made, so the factory table and the slots
    // hold only what TMEngine3 registers.
    ClearItemHooks();
    // Making the headless TMEngine3 fills the factory, the named slots and the effect function
    // names checked below.
    MakeEngine<EngineTest::Headless<TMEngine3>>();

    // The expected factory rows in registration order, each paired with a checker for the type it
    // must create. The loop compares by index, so the order matters.
    const struct {
        const char* className;
        bool (*makes)(const ItemFactoryEntry&);
    } rows[] = {
        {"item", Makes<TMItem>},
        {"pickable", Makes<TMPickItem>},
        {"boss", Makes<TMBoss>},
        {"worker", Makes<TMWorker>},
        {"tray", Makes<TMTray>},
        {"status_bubble", Makes<TMStatus_Bubble>},
        {"trash_bin", Makes<TMTrash>},
        {"status_hp_worker", Makes<TMStatus_HP_Worker>},
        {"status_hp_client", Makes<TMStatus_HP_Client>},
        {"period_item", Makes<TMPeriodItem>},
        {"client", Makes<TMClientStand>},
        {"client_sit", Makes<TMClientSit>},
        {"item_bonus", Makes<TMItemBonus>},
    };
    const std::vector<ItemFactoryEntry>& table = ItemFactoryTable();
    // Asserting the size first keeps rows[i] in range inside the loop. The failure message counts
    // rows from 1.
    ASSERT_EQ(table.size(), std::size(rows));
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].className, rows[i].className) << "row " << i + 1;
        EXPECT_TRUE(rows[i].makes(table[i])) << rows[i].className;
    }

    // The two named slots tie the scene object names "boss" and "bonus" to the globals gBoss and
    // gBonusItem, in that order.
    const std::vector<NamedItemSlot>& slots = NamedItemSlots();
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(slots[0].objectName, "boss");
    EXPECT_EQ(slots[0].global, &gBoss);
    EXPECT_EQ(slots[1].objectName, "bonus");
    EXPECT_EQ(slots[1].global, &gBonusItem);

    // A recording board on the same app is enough to show that the game registered a path graph
    // named "boss".
    EngineTest::RecordingBoard board(mApp.get());
    EXPECT_NE(board.GetPathGraph("boss"), nullptr) << "the board's graph of the boss's walks";

    // Timer functions (the dialog ones, then the rest), then the two message functions; an alias names its
    // function's entry point.
    const char* otherTimerNames[] = {"EffectFadeOne",
                                     "EffectFadeZero",
                                     "EffectFadeIn",
                                     "EffectFadeOut",
                                     "EffectScaleZero",
                                     "EffectScaleUpRecoil",
                                     "EffectScaleDownToOne",
                                     "EffectScaleDown",
                                     "EffectScalePulse",
                                     "EffectSlideUpAccel",
                                     "EffectSlideFromBottomDecel",
                                     "EffectJumpUp",
                                     "EffectShake",
                                     "EffectSetCashPenaltyOffset",
                                     "EffectSetCheckmarkScalepoint",
                                     "EffectSetCashBonusColor",
                                     "EffectSetCashPenaltyColor",
                                     "EffectSetChainColor",
                                     "EffectBlinkHP",
                                     "UpgradeEffectBlink",
                                     "FuncOnGoalExpertPSEffect",
                                     "FuncOnWorkerWorkingPSEffect"};
    const char* messageNames[] = {"RenderPSFunc", "StopPSFunc"};
    const struct {
        const char* alias;
        const char* function;
    } aliases[] = {{"EffectBlinkHPOff", "EffectFadeOne"}, {"EffectItemShow", "DlgShow"}, {"EffectItemHide", "DlgHide"}};
    // Together the three lists name 63 distinct functions. With the three aliases this gives the
    // 66 names counted at the end.
    EXPECT_EQ(std::size(kDialogEffectNames) + std::size(otherTimerNames) + std::size(messageNames), 63u);
    for (const char* name : kDialogEffectNames)
        EXPECT_NE(FindEffectFunction(name), nullptr) << name;
    for (const char* name : otherTimerNames)
        EXPECT_NE(FindEffectFunction(name), nullptr) << name;
    for (const char* name : messageNames)
        EXPECT_NE(FindEffectMessageFunction(name), nullptr) << name;
    // Each alias must resolve, and to the same entry point as the function it names; for example,
    // EffectItemShow finds DlgShow.
    for (const auto& alias : aliases) {
        EXPECT_NE(FindEffectFunction(alias.alias), nullptr) << alias.alias;
        EXPECT_EQ(FindEffectFunction(alias.alias), FindEffectFunction(alias.function)) << alias.alias;
    }
    // The registry's name count must equal 63 functions plus 3 aliases, so any additional
    // registered name fails here.
    EXPECT_EQ(EffectFunctionNameCount(), 66u) << "63 functions under 66 names, nothing else";
}

// Set by EndStartUp when the entry tries to exit, recording whether the crash catcher was
// installed at that moment.
bool gCatcherInstalledAtExit = false;

// The program's exit ends the process; here it ends the start-up with an error the entry catches, so that the entry
// returns as after any start-up that cannot go on.
[[noreturn]] void EndStartUp(int code)
{
    // This is read before throwing, because once the error unwinds out of the entry the catcher is
    // expected to be removed.
    gCatcherInstalledAtExit = Pyxo::CrashCatcher::IsInstalled();
    // Throwing instead of exiting keeps the test process alive. The status code only goes into the
    // message.
    throw std::runtime_error("the program ended with status " + std::to_string(code));
}

TEST_F(GlobalDefaultsGame, TheEntryHoldsTheCrashCatcherOnlyWhileItRuns)
{
    // An empty folder gives the entry no content, so start-up fails and calls the exit handler.
    const std::filesystem::path empty = mFolder / "no_content";
    std::filesystem::create_directories(empty);
    Pyxo::SetExitHandler(&EndStartUp); // the fixture puts its own back
    ASSERT_FALSE(Pyxo::CrashCatcher::IsInstalled());
    // The entry catches the error thrown by EndStartUp and then returns a non-zero status.
    EXPECT_NE(RunGame(empty), 0) << "a folder without content ends the start-up";
    EXPECT_TRUE(gCatcherInstalledAtExit) << "installed while the game ran";
    EXPECT_FALSE(Pyxo::CrashCatcher::IsInstalled()) << "put back when the entry returns";
}

} // namespace
