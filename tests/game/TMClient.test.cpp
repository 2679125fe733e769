// Clients without a game board: the configuration, patience and moods, scandals, serving through the place, the
// status they report, the pools, and whole visits of standing and seated clients.
#include "game/TMClient.h"

#include "engine/LevelObjects.h"
#include "game/TMBoard_Game3.h"
#include "game/TutorialScript.h"
#include "tests/SuiteLabels.h"
#include "tests/engine/ContentWarningLog.h"
#include "tests/game/ClientTestKit.h"
#include "tests/game/PlayfieldTestKit.h"
#include "tests/game/TMBoardTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ClientTest;
using EngineTest::XmlText;

// ---- Configuration -----------------------------------------------------------------------------------------------

class TMClientTest : public ClientSceneFixture {};

// Loads a configuration with every top-level tuning key, one fully keyed kind and one bare kind,
// then checks where each value lands. Integer fields are cast to float so that one table can
// compare every key with EXPECT_FLOAT_EQ.
TEST_F(TMClientTest, ConfigurationReadsEveryKeyAndTheTuning)
{
    const XmlText config(R"(<root><clients patience_g_level="61.5" patience_y_level="31" patience_r_level="11"
        patience_critical="5" scandal_effect="6" client_juke_box_effect="7" client_reminder_timeout="8"
        client_alpha_blend_time="9" juice_cup_effect="10" client_scandal_bubble_present="2.5">
      <client name="boy" idle_stop_frame="3" idle_restart_time_min="0.5" idle_restart_time_max="1.5"
        client_patience_speed="2.25" client_decision_timeout="4" client_eating_time="5" client_money01_g="31"
        client_money01_y="21" client_money01_r="11" client_money02_g="32" client_money02_y="22" client_money02_r="12"
        client_losses_money="16" client_scandal_level="19" client_scandal_timeout="6" client_bonus_timeout="7"
        client_bonus_time_effect="8"/>
      <client name="kid"/>
    </clients></root>)");
    LoadClientsConfig(config.Root());

    EXPECT_FLOAT_EQ(gClientTuning.patienceGLevel, 61.5f);
    EXPECT_FLOAT_EQ(gClientTuning.patienceYLevel, 31.0f);
    EXPECT_FLOAT_EQ(gClientTuning.patienceRLevel, 11.0f);
    EXPECT_FLOAT_EQ(gClientTuning.patienceCritical, 5.0f);
    EXPECT_FLOAT_EQ(gClientTuning.scandalEffect, 6.0f);
    EXPECT_FLOAT_EQ(gClientTuning.jukeBoxEffect, 7.0f);
    EXPECT_FLOAT_EQ(gClientTuning.reminderTimeout, 8.0f);
    EXPECT_FLOAT_EQ(gClientTuning.alphaBlendTime, 9.0f);
    EXPECT_FLOAT_EQ(gClientTuning.juiceCupEffect, 10.0f);
    EXPECT_FLOAT_EQ(gClientTuning.scandalBubblePresent, 2.5f);

    EXPECT_EQ(FindClientConfig("girl"), nullptr) << "the registry is emptied first";
    const ClientConfig* boy = FindClientConfig("boy");
    ASSERT_NE(boy, nullptr);
    const struct {
        const char* key;
        float value;
        float expected;
    } cases[] = {
        {"idle_stop_frame", float(boy->idleStopFrame), 3},     {"idle_restart_time_min", boy->idleRestartMin, 0.5f},
        {"idle_restart_time_max", boy->idleRestartMax, 1.5f},  {"client_patience_speed", boy->patienceSpeed, 2.25f},
        {"client_decision_timeout", boy->decisionTimeout, 4},  {"client_eating_time", boy->eatingTime, 5},
        {"client_money01_g", float(boy->money01G), 31},        {"client_money01_y", float(boy->money01Y), 21},
        {"client_money01_r", float(boy->money01R), 11},        {"client_money02_g", float(boy->money02G), 32},
        {"client_money02_y", float(boy->money02Y), 22},        {"client_money02_r", float(boy->money02R), 12},
        {"client_losses_money", float(boy->lossesMoney), 16},  {"client_scandal_level", boy->scandalLevel, 19},
        {"client_scandal_timeout", boy->scandalTimeout, 6},    {"client_bonus_timeout", boy->bonusTimeout, 7},
        {"client_bonus_time_effect", boy->bonusTimeEffect, 8},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.value, c.expected) << c.key;
    // No start_patience key is given, so the flag stays false and startPatience keeps 100.
    EXPECT_FALSE(boy->hasStartPatience);
    EXPECT_FLOAT_EQ(boy->startPatience, 100.0f);

    const ClientConfig* kid = FindClientConfig("kid");
    ASSERT_NE(kid, nullptr) << "a kind without keys is configured with its presets";
    // The bare "kid" element still registers a kind, and its fields read zero.
    EXPECT_FLOAT_EQ(kid->patienceSpeed, 0.0f);
    EXPECT_EQ(kid->money01G, 0);
}

// Each bad value is logged and skipped while the rest of the file is still read. A key that is not
// a number leaves its field as it was. A nameless element and a repeated name are both dropped.
// Negative values and a bare leading dot are read as numbers, but exponent notation is refused.
TEST_F(TMClientTest, BadConfigurationIsLoggedAndTheRestIsRead)
{
    const XmlText config(R"(<root><clients patience_g_level="abc" patience_y_level="40">
      <client client_money01_g="99"/>
      <client name="boy" client_money01_g="12" client_patience_speed="fast" client_losses_money=""/>
      <client name="boy" client_money01_g="77"/>
      <client name="kid" client_money01_y="-8" client_money01_r="1e3" client_eating_time="-.5"/>
    </clients></root>)");
    // Preset so the test can tell that the bad "abc" leaves the field untouched instead of writing
    // zero.
    gClientTuning.patienceGLevel = 60.0f;
    EngineTest::ContentWarningLog log;
    LoadClientsConfig(config.Root());

    EXPECT_FLOAT_EQ(gClientTuning.patienceGLevel, 60.0f) << "a value that is no number keeps the field";
    EXPECT_FLOAT_EQ(gClientTuning.patienceYLevel, 40.0f);
    EXPECT_TRUE(log.Has("patience_g_level")) << "named with the element and the key";
    EXPECT_TRUE(log.Has("\"client\" element 1 has no \"name\""));
    // Only "boy" and "kid" remain: the nameless element adds nothing, and the second "boy" does
    // not replace the first.
    EXPECT_EQ(gClientConfigs.size(), 2u);

    const ClientConfig* boy = FindClientConfig("boy");
    ASSERT_NE(boy, nullptr);
    EXPECT_EQ(boy->money01G, 12) << "the first definition of a name stays";
    // "fast" and the empty string are refused, so both fields end at 0.
    EXPECT_FLOAT_EQ(boy->patienceSpeed, 0.0f);
    EXPECT_EQ(boy->lossesMoney, 0);
    EXPECT_TRUE(log.Has("cfg\\cfg.xml: client \"boy\": client_patience_speed=\""));
    EXPECT_TRUE(log.Has("client \"boy\" is defined again"));
    const ClientConfig* kid = FindClientConfig("kid");
    EXPECT_EQ(kid->money01Y, -8);
    EXPECT_EQ(kid->money01R, 0);
    EXPECT_TRUE(log.Has("client_money01_r=\"1e3\" is not a number"));
    // "-.5" parses to -0.5, so no range check is applied to eating_time.
    EXPECT_FLOAT_EQ(kid->eatingTime, -0.5f);

    // A second load whose root lacks the clients element still clears the registry, so an earlier
    // load does not linger.
    const XmlText none(R"(<root><workers/></root>)");
    LoadClientsConfig(none.Root());
    EXPECT_TRUE(gClientConfigs.empty());
    EXPECT_TRUE(log.Has("no \"clients\" element"));
}

// ---- Seating -----------------------------------------------------------------------------------------------------

TEST_F(TMClientTest, ActivatedClientsWaitHiddenInTheirPoolsInLevelOrder)
{
    // After LoadScene every client is hidden in state 0. The pools list them in the order the
    // level names them, and gClientsByName holds all three whatever their kind.
    LoadScene();
    TMClientStand* first = Stand("client1");
    EXPECT_FALSE(first->IsVisible());
    EXPECT_EQ(first->GetState(), 0);
    EXPECT_FALSE(first->IsStatActive());
    EXPECT_EQ(gStandClientPool, (std::list<TMClientStand*>{first, Stand("client2")}));
    EXPECT_EQ(gSitClientPool, (std::list<TMClientSit*>{Sit("client_sit1")}));
    EXPECT_FALSE(first->IsReuseRunning());
    // The place's "bar" part appears only while a client stands there.
    EXPECT_FALSE(TMItem::FindByName("client_place1")->FindPart("bar")->IsVisible());
    EXPECT_FALSE(AnyClientActive());
    EXPECT_EQ(gClientsByName.size(), 3u);
}

// SeatStandClient takes the head of the standing pool. It shows that client with the order's type
// as skin and that type's config, sets the given patience, and adds one reference to the order.
// The place then shows "tray" or "pack", depending on whether a "sit" entry lies ahead in the
// order's params.
TEST_F(TMClientTest, SeatingAStandingClientShowsItWithTheOrdersKindAndTakesAReference)
{
    LoadScene();
    TimePoint* order = Order("girl", {"0100", "sit", "0010"});
    // The 0 is the params index the visit starts from; see the seated test below, which starts at
    // 1 to skip a leading "sit".
    ASSERT_TRUE(SeatStandClient(order, 0, 80.0f));

    TMClientStand* client = Stand("client1");
    EXPECT_EQ(client->GetState(), 1);
    EXPECT_TRUE(client->IsVisible());
    EXPECT_EQ(client->GetSkin(), "girl");
    EXPECT_EQ(client->GetConfig(), FindClientConfig("girl"));
    EXPECT_FLOAT_EQ(client->GetPatience(), 80.0f);
    EXPECT_EQ(client->GetOrder(), order);
    EXPECT_EQ(order->refCount, 1);
    EXPECT_EQ(client->GetCurrentAnimation(), "direct_green");
    // Right after seating, the client has no wish yet; the wish comes only after the decision.
    EXPECT_TRUE(client->GetWantedProduct().empty());
    EXPECT_EQ(gClients, (std::list<TMClient*>{client}));
    EXPECT_EQ(gStandClientPool, (std::list<TMClientStand*>{Stand("client2")}));

    TMItem* place = TMItem::FindByName("client_place1");
    EXPECT_TRUE(place->FindPart("bar")->IsVisible());
    EXPECT_EQ(place->GetCurrentAnimation(), "tray") << "a \"sit\" entry lies ahead";

    TimePoint* takeAway = Order("girl", {"0001"});
    // The same order can be seated again; this takes client2, since client1 left the pool.
    ASSERT_TRUE(SeatStandClient(takeAway, 0, 100.0f));
    EXPECT_EQ(TMItem::FindByName("client_place2")->GetCurrentAnimation(), "pack");
    EXPECT_FALSE(SeatStandClient(takeAway, 0, 100.0f)) << "no standing client is left";
    // The failed third seating takes no reference, so the count stays at the 1 from the successful
    // one.
    EXPECT_EQ(takeAway->refCount, 1);
}

// An order whose type has no ClientConfig is refused by both seat functions before any pool is
// touched. A warning names the type, no reference is taken and no client becomes active. A null
// order is refused as well.
TEST_F(TMClientTest, AKindWithoutConfigurationIsNotSeated)
{
    LoadScene();
    TimePoint* order = Order("ghost", {"0100"});
    EngineTest::ContentWarningLog log;
    EXPECT_FALSE(SeatStandClient(order, 0, 100.0f));
    EXPECT_FALSE(SeatSitClient(order, 0, 100.0f));
    EXPECT_TRUE(log.Has("kind \"ghost\" has no configuration"));
    EXPECT_EQ(order->refCount, 0);
    EXPECT_EQ(gStandClientPool.size(), 2u);
    EXPECT_EQ(gSitClientPool.size(), 1u);
    EXPECT_FALSE(AnyClientActive());
    EXPECT_FALSE(SeatStandClient(nullptr, 0, 100.0f));
}

// SetVisible(false) both unregisters the client and returns it to its pool. This checks that a
// repeated call does not push it into the pool a second time, for standing and seated clients
// alike.
TEST_F(TMClientTest, HidingAClientTwiceLeavesItOnceInItsPool)
{
    LoadScene();
    TimePoint* order = Order("girl", {"0100"});
    ASSERT_TRUE(SeatStandClient(order, 0, 100.0f));
    TMClientStand* client = Stand("client1");
    client->SetVisible(false);
    client->SetVisible(false);
    EXPECT_EQ(CountIn(gStandClientPool, client), 1u);
    EXPECT_FALSE(AnyClientActive()) << "hiding unregisters";

    TMClientSit* sit = Sit("client_sit1");
    sit->SetVisible(false);
    sit->SetVisible(false);
    EXPECT_EQ(CountIn(gSitClientPool, sit), 1u);
}

// ---- Patience ----------------------------------------------------------------------------------------------------

TEST_F(TMClientTest, ChangePatienceClampsAndReentersTheStateOnlyWhenRisingThroughALevel)
{
    LoadScene();
    const struct {
        const char* name;
        float start;
        float delta;
        float patience;
        bool patient;
        const char* animation; // "direct_green" (the seat's) means the state was not re-entered
    } cases[] = {
        {"exactly 0 keeps the flag", 10, -10, 0, true, "direct_green"},
        {"below 0 clears it", 10, -10.5f, 0, false, "direct_green"},
        {"above 100", 90, 50, 100, true, "direct_green"},
        {"up within red", 2, 5, 7, true, "direct_green"},
        {"up through red", 5, 10, 15, true, "discontent"},
        {"up through yellow", 25, 10, 35, true, "idle_yellow"},
        {"up through green", 55, 10, 65, true, "idle_green"},
        {"up through all three", 5, 70, 75, true, "idle_green"},
        {"up onto a level", 20, 10, 30, true, "direct_green"},
        {"down through yellow", 35, -10, 25, true, "direct_green"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimePoint* order = Order("girl", {"0100"});
        ASSERT_TRUE(SeatStandClient(order, 0, c.start));
        TMClientStand* client = Stand("client1");
        EXPECT_FLOAT_EQ(client->ChangePatience(c.delta), c.patience);
        EXPECT_EQ(client->IsPatient(), c.patient);
        EXPECT_EQ(client->GetCurrentAnimation(), c.animation);
        // State 0 sends the client off. The zero-length step lets it finish leaving and land at
        // the back of the pool, as the ASSERT checks.
        client->SetState(0);
        Step(0.0f);
        ASSERT_EQ(gStandClientPool.back(), client);
        // Put the first client back at the head of the pool for the next case.
        gStandClientPool.remove(client);
        gStandClientPool.push_front(client);
    }
}

// At 10 points a second, 65 becomes 62.5 and then 60. At exactly 60 the mood is already yellow,
// because a level counts as the lower mood. Three more seconds bring it to 30, where it is
// discontent for the same reason.
TEST_F(TMClientTest, WaitingDrainsPatienceAndFallingThroughALevelChangesTheMood)
{
    LoadScene();
    TimePoint* order = Order("girl", {"0100"});
    ASSERT_TRUE(SeatStandClient(order, 0, 65.0f));
    TMClientStand* client = Stand("client1");
    Step(0.25f); // 10 points a second
    EXPECT_FLOAT_EQ(client->GetPatience(), 62.5f);
    EXPECT_EQ(client->GetCurrentAnimation(), "direct_green");
    Step(0.25f);
    EXPECT_FLOAT_EQ(client->GetPatience(), 60.0f);
    EXPECT_EQ(client->GetCurrentAnimation(), "idle_yellow") << "at the green level it is no longer green";
    Step(1.0f, 3);
    EXPECT_EQ(client->GetCurrentAnimation(), "discontent");

    // The state holds while deciding (2): no drain.
    TimePoint* other = Order("girl", {"0100"});
    ASSERT_TRUE(SeatStandClient(other, 0, 90.0f));
    TMClientStand* second = Stand("client2");
    // State 2 is the decision. Patience does not drain during it, so 90 is still 90 after half a
    // second.
    second->SetState(2);
    Step(0.5f);
    EXPECT_FLOAT_EQ(second->GetPatience(), 90.0f);
}

// Reaching the scandal level starts a scandal that takes the scandal effect of 5 from every active
// client, including the one that started it. A new scandal waits until that client's scandal
// timeout has run out.
TEST_F(TMClientTest, AScandalLowersEveryActiveClientAndWaitsForItsTimeout)
{
    LoadScene();
    TimePoint* first = Order("girl", {"0100"});
    TimePoint* second = Order("girl", {"0100"});
    TimePoint* seated = Order("girl", {"0100"});
    ASSERT_TRUE(SeatStandClient(first, 0, 21.0f));
    ASSERT_TRUE(SeatStandClient(second, 0, 90.0f));
    ASSERT_TRUE(SeatSitClient(seated, 0, 70.0f));
    TMClientStand* angry = Stand("client1");
    TMClientStand* calm = Stand("client2");
    TMClientSit* eating = Sit("client_sit1");

    // angry: 21 − 1 = 20 triggers, then 20 − 5 = 15. calm: 90 − 1 − 5 = 84. The eating client
    // shows 70 − 5 = 65, so eating does not drain.
    Step(0.1f); // 21 -> 20: the scandal level
    EXPECT_FLOAT_EQ(angry->GetPatience(), 15.0f) << "the scandal lowers its maker too";
    EXPECT_FLOAT_EQ(calm->GetPatience(), 84.0f);
    EXPECT_FLOAT_EQ(eating->GetPatience(), 65.0f) << "eating clients are active too";
    EXPECT_EQ(angry->GetCurrentAnimation(), "scandal");
    EXPECT_TRUE(angry->IsScandalBubbleShown());
    std::string name;
    EXPECT_TRUE(angry->GetStatAnimName(name));
    EXPECT_EQ(name, "scandal");
    EXPECT_TRUE(angry->GetStatIconName(name));
    EXPECT_EQ(name, "aggro");

    Step(0.1f);
    EXPECT_FLOAT_EQ(calm->GetPatience(), 83.0f) << "no second scandal while its countdown runs";
    // Raising it to the 100 cap keeps it from reaching the scandal level or leaving while the
    // timers run.
    angry->ChangePatience(100.0f); // keeps it waiting
    Step(2.0f);
    EXPECT_FALSE(angry->IsScandalBubbleShown());
    EXPECT_TRUE(angry->IsScandalRunning());
    // 0.1 + 0.1 + 2 + 3 = 5.2 seconds have passed since the scandal, which is beyond its 5-second
    // timeout, so it has ended.
    Step(3.0f);
    EXPECT_FALSE(angry->IsScandalRunning());
    // Sets angry back to 21 so that the next 0.1-second drain reaches 20 again.
    angry->ChangePatience(21.0f - angry->GetPatience());
    const float before = calm->GetPatience();
    Step(0.1f);
    EXPECT_FLOAT_EQ(calm->GetPatience(), before - 1.0f - 5.0f) << "the next scandal";
}

// Dropping below 0 (1 − 2 after 0.2 s) sends the client away unhappy. It is hidden, unregistered
// and drops its order. Because that was the order's last reference, the order's params are
// cleared, and the loss shows on a "cash" part.
TEST_F(TMClientTest, AClientOutOfPatienceLeavesUnhappyAndCanComeBackPatient)
{
    LoadScene();
    TimePoint* order = Order("girl", {"0100"});
    ASSERT_TRUE(SeatStandClient(order, 0, 1.0f));
    TMClientStand* client = Stand("client1");
    Step(0.2f);
    EXPECT_EQ(client->GetState(), 0);
    EXPECT_EQ(client->GetCurrentAnimation(), "go_unhappy");
    EXPECT_FALSE(client->IsVisible());
    EXPECT_EQ(client->GetOrder(), nullptr);
    EXPECT_EQ(order->refCount, 0);
    EXPECT_TRUE(order->params.empty()) << "the last reference resets the order";
    EXPECT_FALSE(AnyClientActive());
    EXPECT_EQ(VisibleParts("cash"), 1) << "the loss pops up";

    // Taken again from the pool, it waits with the patience it is given instead of leaving at once.
    gStandClientPool.remove(client);
    gStandClientPool.push_front(client);
    TimePoint* next = Order("girl", {"0100"});
    // Seated again at 50, it drains to 49 and keeps waiting, so the unhappy leave from the
    // previous visit does not carry over.
    ASSERT_TRUE(SeatStandClient(next, 0, 50.0f));
    Step(0.1f);
    EXPECT_EQ(client->GetState(), 1);
    EXPECT_TRUE(client->IsPatient());
    EXPECT_FLOAT_EQ(client->GetPatience(), 49.0f);
}

// ---- Serving -----------------------------------------------------------------------------------------------------

TEST_F(TMClientTest, TheBossServesWithEitherHandAndSuperServesAnything)
{
    // The boss's two hands are checked against the client's wish, and "super" matches any wish.
    // When the first hand serves, the second hand's product moves into it. When the second serves,
    // it is emptied. On a miss both hands stay unchanged and the client keeps waiting.
    const struct {
        const char* name;
        const char* first;
        const char* second;
        bool served;
        const char* firstAfter;
        const char* secondAfter;
    } cases[] = {
        {"first hand", "0100", "", true, "", ""},
        {"first hand, the second moves over", "0100", "0001", true, "0001", ""},
        {"second hand", "0001", "0100", true, "0001", ""},
        {"super in the first", "super", "0001", true, "0001", ""},
        {"super in the second", "0001", "super", true, "0001", ""},
        {"wrong products", "0001", "0010", false, "0001", "0010"},
        {"empty hands", "", "", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadScene();
        TMBoss* boss = GetBoss();
        ASSERT_NE(boss, nullptr);
        TimePoint* order = Order("girl", {"0100", "0010"});
        ASSERT_TRUE(SeatStandClient(order, 0, 100.0f));
        TMClientStand* client = Stand("client1");
        // Forcing state 2 starts the decision, and the one-second step completes it: the client
        // returns to state 1 wishing for params[0].
        client->SetState(2);
        Step(1.0f); // the decision
        ASSERT_EQ(client->GetWantedProduct(), "0100");
        ASSERT_EQ(client->GetState(), 1);
        // The second argument also counts as a match, so "super" works there just as in the first
        // argument.
        EXPECT_TRUE(client->WantsProduct("0100", "") && client->WantsProduct("", "super"));
        EXPECT_FALSE(client->WantsProduct("0010", ""));

        boss->SetFirstHand(c.first);
        boss->SetSecondHand(c.second);
        EXPECT_EQ(ServeAt("client_place1"), c.served);
        EXPECT_EQ(boss->GetFirstHand(), c.firstAfter);
        EXPECT_EQ(boss->GetSecondHand(), c.secondAfter);
        // After a successful serve there is still "0010" in the order, so the client goes back to
        // deciding instead of leaving.
        EXPECT_EQ(client->GetState(), c.served ? 2 : 1) << "served, it thinks about the next product";
        EXPECT_EQ(VisibleParts("cash"), c.served ? 1 : 0) << "the payment pops up";
        EXPECT_EQ(TMItem::FindByName("client_place1")->FindPart("client_money")->GetCurrentAnimation(),
                  c.served ? "activation" : "");
        ActivateLevelObjects(false);
        ClearLevelObjects();
    }
}

// Interact with true only checks whether the boss can act; with false it acts. A worker or null is
// refused. A freshly seated client with no wish accepts the boss, and the real interaction starts
// its decision. While it is deciding, it is not a target. An empty place refuses too.
TEST_F(TMClientTest, OnlyTheBossReachesAReadyClient)
{
    LoadScene();
    TimePoint* order = Order("girl", {"0100"});
    ASSERT_TRUE(SeatStandClient(order, 0, 100.0f));
    TMClientStand* client = Stand("client1");
    TMItem* place = TMItem::FindByName("client_place1");
    EXPECT_FALSE(place->Interact(TMItem::FindByName("worker1"), true, nullptr));
    EXPECT_FALSE(place->Interact(nullptr, true, nullptr));
    EXPECT_TRUE(place->Interact(gBoss, true, nullptr)) << "a client without a wish gives its order";
    EXPECT_EQ(client->GetState(), 1) << "the check changes nothing";
    // The acting call returns false here, yet it still moves the client into the decision, as the
    // next lines show.
    EXPECT_FALSE(place->Interact(gBoss, false, nullptr));
    EXPECT_EQ(client->GetState(), 2);
    EXPECT_EQ(client->GetCurrentAnimation(), "idle_thinking");
    EXPECT_FALSE(place->Interact(gBoss, true, nullptr)) << "a thinking client is no target";
    EXPECT_FALSE(TMItem::FindByName("client_place2")->Interact(gBoss, true, nullptr)) << "an empty place";
}

// If the state still reads 1 when SetVisible(false) runs inside SetState(0), NestingClient asks
// for state 2 from within that call. The test checks that the inner request is dropped. The client
// ends in 0, with no decision timer, hidden, its order released, and in the pool only once.
TEST_F(TMClientTest, ANestedSetStateOfTheSameLevelIsIgnored)
{
    /// Tries to start thinking while it is being sent away.
    class NestingClient : public TMClientStand {
    public:
        void SetVisible(bool visible) override
        {
            if (!visible && GetState() == 1)
                SetState(2);
            TMClientStand::SetVisible(visible);
        }
    };
    // Registers the factory so that class="nesting" in the scene XML builds a NestingClient.
    RegisterItemFactory("nesting", []() -> TMItem* { return new NestingClient(); });
    const std::string objects = std::string(kClientObjects) + R"(<object class="nesting" name="client3">
        <part name="client_stand_up"/></object>)";
    LoadScene(objects, std::string(kClientLevelObjects) + R"(<object name="client3"/>)");
    // The pool is emptied and only client3 is pushed, so the next SeatStandClient has to pick it.
    gStandClientPool.clear();
    auto* client = static_cast<NestingClient*>(gStandClientsByName.at("client3"));
    gStandClientPool.push_back(client);
    TimePoint* order = Order("girl", {"0100"});
    ASSERT_TRUE(SeatStandClient(order, 0, 100.0f));
    Step(0.5f);
    client->SetState(0);
    EXPECT_EQ(client->GetState(), 0);
    // A negative remaining action time means no decision countdown was started.
    EXPECT_LT(client->GetActionRemaining(), 0.0f) << "the nested call started no decision";
    EXPECT_EQ(client->GetCurrentAnimation(), "go_happy");
    EXPECT_FALSE(client->IsVisible());
    EXPECT_EQ(order->refCount, 0);
    EXPECT_EQ(CountIn(gStandClientPool, client), 1u);
}

// Seating plays "direct_green". Only the end of that animation on the body part swaps it for the
// mood animation. At 25, below the yellow level, that mood is "discontent", and mouse-over greets
// with "direct_yellow". After +50 the client is at 75, above green, so it shows "idle_green".
// Clearing and then setting mouse-over again gives the green greeting.
TEST_F(TMClientTest, TheMoodAnimationsReplayAfterTheBodysGreetingAndOnMouseOver)
{
    LoadScene();
    TimePoint* order = Order("girl", {"0100"});
    ASSERT_TRUE(SeatStandClient(order, 0, 25.0f));
    TMClientStand* client = Stand("client1");
    TMItemPart* body = client->FindPart("client_stand_up");
    client->OnAnimationEnd(client->FindPart("cash"), "direct_green");
    EXPECT_EQ(client->GetCurrentAnimation(), "direct_green") << "only the body's greeting counts";
    client->OnAnimationEnd(body, "direct_green");
    EXPECT_EQ(client->GetCurrentAnimation(), "discontent");

    client->SetMouseOver({0, 0}, true);
    EXPECT_EQ(client->GetCurrentAnimation(), "direct_yellow") << "not above the yellow level";
    EXPECT_TRUE(client->GetMouseOverFlag());
    client->OnAnimationEnd(body, "direct_yellow");
    EXPECT_EQ(client->GetCurrentAnimation(), "discontent");
    client->ChangePatience(50.0f);
    EXPECT_EQ(client->GetCurrentAnimation(), "idle_green");
    client->SetMouseOver({0, 0}, false);
    client->SetMouseOver({0, 0}, true);
    EXPECT_EQ(client->GetCurrentAnimation(), "direct_green");
}

// ---- Status ------------------------------------------------------------------------------------------------------

TEST_F(TMClientTest, StatusOverTheVisit)
{
    LoadScene();
    TMClientStand* stand = Stand("client1");
    TMClientSit* sit = Sit("client_sit1");
    std::string name;
    float value = 0.0f;
    EXPECT_FALSE(stand->GetStatAnimName(name));
    EXPECT_FALSE(stand->GetStatValue(value));
    EXPECT_FALSE(stand->IsStatActive());

    TimePoint* order = Order("girl", {"0100", "0010", "sit", "0001"});
    ASSERT_TRUE(SeatStandClient(order, 0, 75.0f));
    // A null anim means GetStatAnimName must return false; the icon is checked in every case.
    const auto expect = [&](TMClient* client, const char* anim, const char* icon) {
        if (anim) {
            EXPECT_TRUE(client->GetStatAnimName(name));
            EXPECT_EQ(name, anim);
        } else {
            EXPECT_FALSE(client->GetStatAnimName(name));
        }
        EXPECT_TRUE(client->GetStatIconName(name));
        EXPECT_EQ(name, icon);
    };
    {
        SCOPED_TRACE("ready without a wish");
        expect(stand, "ready", "client");
        EXPECT_TRUE(stand->GetStatValue(value));
        // While the client waits, the stat value is its current patience, 75 here.
        EXPECT_FLOAT_EQ(value, 75.0f);
        EXPECT_TRUE(stand->IsStatActive());
    }
    stand->SetState(2);
    {
        SCOPED_TRACE("deciding");
        expect(stand, "think", "client");
        // Deciding counts as busy, and the animation name is "think" instead of a product.
        EXPECT_TRUE(stand->IsStatBusy());
    }
    Step(1.0f);
    {
        SCOPED_TRACE("wishing with more to come");
        expect(stand, "0100", "multi_client");
    }
    GetBoss()->SetFirstHand("0100");
    ASSERT_TRUE(ServeAt("client_place1"));
    // The serve moved the client back into a decision; this step finishes it, and it now wishes
    // for "0010", the entry before "sit".
    Step(1.0f);
    {
        SCOPED_TRACE("wishing with a seat next");
        expect(stand, "0010", "client");
    }
    {
        SCOPED_TRACE("a seated client");
        TimePoint* seated = Order("girl", {"0100"});
        // A seated client starts out eating: it is busy and has no animation name until the eating
        // time has passed.
        ASSERT_TRUE(SeatSitClient(seated, 0, 50.0f));
        expect(sit, nullptr, "small");
        EXPECT_TRUE(sit->IsStatBusy());
        Step(2.0f);
        expect(sit, "0100", "small");
    }
}

// ---- Places ------------------------------------------------------------------------------------------------------

TEST_F(TMClientTest, PlacesLeadToTheirOccupants)
{
    const std::string objects = std::string(kClientObjects) + R"(
        <object class="pickable" name="table2"/><object class="item" name="worker2"/>
        <object class="pickable" name="tablex"/><object class="pickable" name="client_place"/>
        <object class="pickable" name="client_place9"/>)";
    // The scene defines the extra objects, but the level adds only table2 and tablex. So worker2
    // exists but is not in the level.
    LoadScene(objects, std::string(kClientLevelObjects) + R"(<object name="table2"/><object name="tablex"/>)");
    const struct {
        const char* place;
        const char* occupant; // null: none
    } cases[] = {
        {"table1", "worker1"},        {"table2", nullptr}, // worker2 is not in the level
        {"client_place1", "client1"}, {"client_place2", "client2"}, {"client_sit_place1", "client_sit1"},
        {"tablex", nullptr},          {"client_place", nullptr},    {"client_place9", nullptr},
        {"client1", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        TMItem* place = TMItem::FindByName(c.place);
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(FindGamePlaceOccupant(place), c.occupant ? TMItem::FindByName(c.occupant) : nullptr);
        EXPECT_EQ(FindPlaceOccupant(place), FindGamePlaceOccupant(place)) << "installed for the engine";
    }
    EXPECT_EQ(FindGamePlaceOccupant(nullptr), nullptr);
    EXPECT_EQ(Stand("client2")->GetPlace(), TMItem::FindByName("client_place2"));
    EXPECT_EQ(Sit("client_sit1")->GetPlace(), TMItem::FindByName("client_sit_place1"));
}

// client7 has no place item, and client8's place lacks the "client_money" and "bar" parts. Each
// case only logs a warning. Interacting with the client directly still takes the payment and ends
// the visit.
TEST_F(TMClientTest, AClientWithoutItsPlaceIsServedWithoutIt)
{
    const std::string objects = R"(<object class="boss" name="boss"/>
        <object class="client" name="client7"><part name="client_stand_up"/></object>
        <object class="pickable" name="client_place8"/>
        <object class="client" name="client8"><part name="client_stand_up"/></object>)";
    EngineTest::ContentWarningLog log;
    LoadScene(objects, R"(<object name="boss"/><object name="client7"/><object name="client8"/>
        <object name="client_place8"/>)");
    EXPECT_TRUE(log.Has("client client7: no place item"));
    EXPECT_TRUE(log.Has("client client8: its place client_place8 has no part \"client_money\""));
    EXPECT_TRUE(log.Has("client client8: its place client_place8 has no part \"bar\""));

    // The pool's head is client7, the client with no place, so this seats it.
    TimePoint* order = Order("girl", {"0100"});
    ASSERT_TRUE(SeatStandClient(order, 0, 100.0f));
    TMClientStand* client = Stand("client7");
    client->SetState(2);
    Step(1.0f);
    GetBoss()->SetFirstHand("0100");
    EXPECT_TRUE(client->Interact(gBoss, true, nullptr));
    client->Interact(gBoss, false, nullptr);
    // The order has only one entry, so once it is paid the client leaves and releases the order.
    EXPECT_EQ(client->GetState(), 0) << "paid and gone";
    EXPECT_EQ(order->refCount, 0);
}

// ---- Whole visits ------------------------------------------------------------------------------------------------

TEST_F(TMClientTest, AVisitStandsSitsDownEatsAndLeaves)
{
    LoadScene();
    TMBoss* boss = GetBoss();
    TimePoint* order = Order("girl", {"0100", "sit", "0010"});
    ASSERT_TRUE(SeatStandClient(order, 0, 100.0f));
    TMClientStand* stand = Stand("client1");
    TMClientSit* sit = Sit("client_sit1");

    ASSERT_TRUE(ServeAt("client_place1")) << "the order is taken";
    EXPECT_EQ(stand->GetState(), 2);
    Step(0.5f);
    EXPECT_EQ(stand->GetState(), 2) << "still thinking";
    Step(0.5f);
    EXPECT_EQ(stand->GetState(), 1);
    EXPECT_EQ(stand->GetWantedProduct(), "0100");

    boss->SetFirstHand("0100");
    ASSERT_TRUE(ServeAt("client_place1"));
    EXPECT_EQ(stand->GetState(), 3) << "it wants a seat";
    EXPECT_EQ(stand->GetOrderCursor(), 2u);
    Step(0.1f);
    EXPECT_EQ(stand->GetState(), 0);
    EXPECT_EQ(stand->GetCurrentAnimation(), "go_sitting");
    EXPECT_EQ(stand->GetOrder(), nullptr);
    EXPECT_EQ(sit->GetState(), 2) << "the seated client eats";
    EXPECT_TRUE(sit->IsVisible());
    EXPECT_EQ(sit->GetCurrentAnimation(), "eating_process");
    EXPECT_EQ(sit->GetOrder(), order);
    // The handover moves the single reference: the standing client drops it and the seated one
    // takes it.
    EXPECT_EQ(order->refCount, 1) << "handed over, one holder";
    EXPECT_EQ(gClients, (std::list<TMClient*>{sit}));
    EXPECT_EQ(CountIn(gStandClientPool, stand), 1u);

    Step(2.5f);
    EXPECT_EQ(sit->GetState(), 1);
    EXPECT_EQ(sit->GetWantedProduct(), "0010");
    // The order now lives at the seated place, so serving the old standing place finds no one.
    EXPECT_FALSE(ServeAt("client_place1")) << "the standing place is empty now";
    boss->SetFirstHand("0010");
    ASSERT_TRUE(ServeAt("client_sit_place1"));
    EXPECT_EQ(sit->GetState(), 0);
    EXPECT_EQ(sit->GetCurrentAnimation(), "go_happy");
    EXPECT_FALSE(sit->IsVisible());
    EXPECT_EQ(sit->GetOrder(), nullptr);
    // The order was released once by each holder, and the count ends at 0, not -1.
    EXPECT_EQ(order->refCount, 0) << "released once: the count never goes below 0";
    EXPECT_TRUE(order->params.empty());
    EXPECT_EQ(CountIn(gSitClientPool, sit), 1u);
    EXPECT_FALSE(AnyClientActive());
    EXPECT_EQ(VisibleParts("cash"), 2) << "two payments";
}

// Starting at index 1 skips the leading "sit". After "0010" is eaten, the two "sit" entries in a
// row are passed over to "0001". Once that is paid, only a trailing "sit" is left, and it does not
// keep the client waiting.
TEST_F(TMClientTest, ASeatedClientPassesOverAnotherSit)
{
    LoadScene();
    TMBoss* boss = GetBoss();
    TimePoint* order = Order("girl", {"sit", "0010", "sit", "sit", "0001", "sit"});
    ASSERT_TRUE(SeatSitClient(order, 1, 100.0f));
    TMClientSit* sit = Sit("client_sit1");
    Step(2.5f);
    ASSERT_EQ(sit->GetWantedProduct(), "0010");
    boss->SetFirstHand("0010");
    ASSERT_TRUE(ServeAt("client_sit_place1"));
    EXPECT_EQ(sit->GetState(), 2) << "it eats and goes on to the next product";
    Step(2.5f);
    EXPECT_EQ(sit->GetState(), 1);
    EXPECT_EQ(sit->GetWantedProduct(), "0001");
    boss->SetFirstHand("0001");
    ASSERT_TRUE(ServeAt("client_sit_place1"));
    EXPECT_EQ(sit->GetState(), 0) << "a last \"sit\" is nothing more to wait for";
    EXPECT_EQ(order->refCount, 0);
    EXPECT_FALSE(AnyClientActive());
}

// Deactivating the level releases every active client's order and empties both pools.
// ClearLevelObjects then empties the three name maps, so no client pointer outlives the level
// objects.
TEST_F(TMClientTest, LeavingTheLevelLetsGoOfOrdersAndPools)
{
    LoadScene();
    TimePoint* order = Order("girl", {"0100"});
    TimePoint* seated = Order("girl", {"0100"});
    ASSERT_TRUE(SeatStandClient(order, 0, 100.0f));
    ASSERT_TRUE(SeatSitClient(seated, 0, 100.0f));
    ActivateLevelObjects(false);
    EXPECT_FALSE(AnyClientActive());
    EXPECT_TRUE(gStandClientPool.empty());
    EXPECT_TRUE(gSitClientPool.empty());
    EXPECT_EQ(order->refCount, 0);
    EXPECT_EQ(seated->refCount, 0);
    ClearLevelObjects();
    EXPECT_TRUE(gClientsByName.empty());
    EXPECT_TRUE(gStandClientsByName.empty());
    EXPECT_TRUE(gSitClientsByName.empty());
}

// Mode 1 adds the amount and mode 2 subtracts it. Modes 0 and 3 change nothing, so 50 → 60 → 45 →
// 45 → 45. Only active clients are affected.
TEST_F(TMClientTest, ApplyingPatienceToAllClientsRaisesOrLowersTheActiveOnes)
{
    LoadScene();
    TimePoint* order = Order("girl", {"0100"});
    ASSERT_TRUE(SeatStandClient(order, 0, 50.0f));
    TMClientStand* client = Stand("client1");
    const struct {
        int mode;
        float amount;
        float patience;
    } cases[] = {{1, 10, 60}, {2, 15, 45}, {0, 10, 45}, {3, 10, 45}};
    for (const auto& c : cases) {
        ApplyPatienceToAllClients(c.mode, c.amount);
        EXPECT_FLOAT_EQ(client->GetPatience(), c.patience) << "mode " << c.mode;
    }
    EXPECT_FLOAT_EQ(Stand("client2")->GetPatience(), 100.0f) << "pooled clients are not active";
}

} // namespace

namespace {

using namespace ClientTest;

// ---- On the game board -------------------------------------------------------------------------------------------

/// The clients with a game board of their own (no application): the board books their money and lives, and holds
/// the ice reward and the standing clients' pause.
class TMClientOnBoardTest : public ClientSceneFixture {
protected:
    // The board is built with no application and an empty XML node. TearDown clears the scene
    // before destroying the board, so departing clients still find it, and then it empties the
    // time point pool.
    void SetUp() override
    {
        ClientSceneFixture::SetUp();
        mBoard = std::make_unique<TMBoard_Game3>(nullptr, pugi::xml_node());
    }

    void TearDown() override
    {
        ClientSceneFixture::TearDown();
        mBoard.reset();
        gTimePointPool.Clear();
    }

    /// A standing client with the wish "0100" and the patience, served with it.
    void ServeWithPatience(float patience)
    {
        mOrder = Order("girl", {"0100"});
        ASSERT_TRUE(SeatStandClient(mOrder, 0, patience + 10.0f));
        Stand("client1")->SetState(2);
        Step(1.0f); // decides, then waits a second's worth of patience less
        ASSERT_FLOAT_EQ(Stand("client1")->GetPatience(), patience);
        GetBoss()->SetFirstHand("0100");
        ASSERT_TRUE(ServeAt("client_place1"));
    }

    std::unique_ptr<TMBoard_Game3> mBoard;
    TimePoint* mOrder = nullptr;
};

// The payment is chosen by mood. Strictly above 60 pays 30, from above 30 up to 60 pays 20, and 30
// or less pays 10; a value on a level falls to the lower band. Paying also adds the bonus time
// effect of 4 to patience.
TEST_F(TMClientOnBoardTest, APaymentGoesByTheMood)
{
    const struct {
        float patience;
        int money;
    } cases[] = {{70, 30}, {60.5f, 30}, {60, 20}, {45, 20}, {30, 10}, {25, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.patience);
        LoadScene();
        mBoard->mMoney = 0;
        ServeWithPatience(c.patience);
        EXPECT_EQ(mBoard->mMoney, c.money);
        EXPECT_FLOAT_EQ(Stand("client1")->GetPatience(), c.patience + 4.0f) << "the bonus time effect";
        EXPECT_EQ(Stand("client1")->GetState(), 0) << "the order is done";
        ActivateLevelObjects(false);
        ClearLevelObjects();
    }
}

// With every part of gBonusItem already shown, no popup can take the payment, yet the money is
// still added to the board.
TEST_F(TMClientOnBoardTest, MoneyIsBookedWhenNoPopUpIsFree)
{
    LoadScene();
    for (const auto& part : gBonusItem->GetParts())
        part->SetVisible(true);
    ServeWithPatience(70.0f);
    EXPECT_EQ(mBoard->mMoney, 30);
}

// A client leaving out of patience costs 15 in career mode (40 → 25). In survival the money stays
// at 40 and one life is lost instead.
TEST_F(TMClientOnBoardTest, ALeavingClientCostsMoneyAndInSurvivalALife)
{
    const struct {
        bool survival;
        int money;
        int lives;
    } cases[] = {{false, 25, TMBoard_Game3::kSurvivalLives}, {true, 40, TMBoard_Game3::kSurvivalLives - 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.survival ? "survival" : "career");
        LoadScene();
        mBoard->mSurvival = c.survival;
        mBoard->mMoney = 40;
        TimePoint* order = Order("girl", {"0100"});
        ASSERT_TRUE(SeatStandClient(order, 0, 1.0f));
        Step(0.2f);
        EXPECT_EQ(Stand("client1")->GetState(), 0);
        EXPECT_EQ(mBoard->mMoney, c.money) << "survival books no losses";
        EXPECT_EQ(TMBoardTestAccess(*mBoard).GetLives(), c.lives);
        ActivateLevelObjects(false);
        ClearLevelObjects();
    }
}

// While the board's ice countdown runs, patience does not drain and the scandal timeout stands
// still. A drop through ChangePatience is ignored, while a rise still applies (15 → 20, and −5
// stays 20). Once the ice ends, one second drains 10, bringing 20 down to 10.
TEST_F(TMClientOnBoardTest, IceHoldsThePatienceAndTheScandalPause)
{
    LoadScene();
    TimePoint* order = Order("girl", {"0100"});
    ASSERT_TRUE(SeatStandClient(order, 0, 21.0f));
    TMClientStand* client = Stand("client1");
    Step(0.1f); // the scandal: 5 seconds before the next
    ASSERT_TRUE(client->IsScandalRunning());
    TMBoardTestAccess(*mBoard).GetIceCountdown().Start(100.0f);
    Step(1.0f, 10);
    EXPECT_FLOAT_EQ(client->GetPatience(), 15.0f) << "nothing drains";
    EXPECT_TRUE(client->IsScandalRunning()) << "the scandal pause stands still";
    EXPECT_FLOAT_EQ(client->ChangePatience(5.0f), 20.0f) << "a rise still counts";
    EXPECT_FLOAT_EQ(client->ChangePatience(-5.0f), 20.0f);

    TMBoardTestAccess(*mBoard).GetIceCountdown().Start(0.0f);
    Step(1.0f);
    EXPECT_FLOAT_EQ(client->GetPatience(), 10.0f);
}

TEST_F(TMClientOnBoardTest, UnderTheTutorialsPatienceLockNothingDrainsAndARiseStillCounts)
{
    LoadScene();
    // The first step's lockIds start with 1, which is what makes TutorialAllows(kIdPatience)
    // false, as the ASSERT below confirms.
    static constexpr TutorialStep kSteps[] = {{.lockIds = {1, 0, 0, 0}}, {.trigger = 99}};
    const TutorialScriptRow row{0, kSteps, 2, nullptr, nullptr, 0};
    TMBoardTestAccess(*mBoard).GetTutorial()->Start(row);
    ASSERT_FALSE(mBoard->TutorialAllows(TutorialIds::kIdPatience));
    TimePoint* order = Order("girl", {"0100"});
    ASSERT_TRUE(SeatStandClient(order, 0, 50.0f));
    TMClientStand* client = Stand("client1");
    // Three seconds under the lock leave 50 untouched. A ChangePatience drop is ignored just as
    // under ice, but a rise is applied.
    Step(1.0f, 3);
    EXPECT_FLOAT_EQ(client->GetPatience(), 50.0f);
    EXPECT_FLOAT_EQ(client->ChangePatience(-5.0f), 50.0f);
    EXPECT_FLOAT_EQ(client->ChangePatience(5.0f), 55.0f);

    // Clearing the tutorial lifts the lock, so the next second drains 10 from 55 to 45.
    TMBoardTestAccess(*mBoard).GetTutorial()->Clear();
    Step(1.0f);
    EXPECT_FLOAT_EQ(client->GetPatience(), 45.0f);
}

// client_pause from the level parameters is used as a reuse pause whenever a standing client
// leaves. Seating skips a pausing client and fails if no other client is free. After three
// one-second steps the pause has expired and client1 takes the waiting order.
TEST_F(TMClientOnBoardTest, AStandingClientPausesBeforeItIsSeatedAgain)
{
    const EngineTest::XmlText config(R"(<root><level client_pause="3"/></root>)");
    TMBoardTestAccess(*mBoard).ReadLevelBonusParams(config.Root());
    LoadScene();
    TimePoint* first = Order("girl", {"0100"});
    ASSERT_TRUE(SeatStandClient(first, 0, 100.0f));
    TMClientStand* client = Stand("client1");
    EXPECT_FALSE(client->IsReuseRunning()) << "activation clears the pause";
    client->SetState(0);
    EXPECT_TRUE(client->IsReuseRunning());
    // The leaving client goes to the back of the pool, behind client2.
    EXPECT_EQ(gStandClientPool, (std::list<TMClientStand*>{Stand("client2"), client}));

    TimePoint* second = Order("girl", {"0100"});
    TimePoint* third = Order("girl", {"0100"});
    ASSERT_TRUE(SeatStandClient(second, 0, 100.0f));
    EXPECT_FALSE(SeatStandClient(third, 0, 100.0f)) << "the only free client still pauses";
    EXPECT_EQ(third->refCount, 0);
    Step(1.0f, 3);
    EXPECT_TRUE(SeatStandClient(third, 0, 100.0f));
    EXPECT_EQ(client->GetOrder(), third);
}

// In generated mode, an order whose last reference is released goes back into gTimePointPool with
// its params cleared. While the seated client still holds it after the handover, it stays out of
// the pool with all three entries.
TEST_F(TMClientOnBoardTest, AGeneratedOrderGoesBackToThePoolOnceItsLastClientLeaves)
{
    LoadScene();
    mBoard->mEvents.mMode = EventQueue::kModeGenerated;
    auto* order = new TimePoint; // the pool takes it over
    order->type = "girl";
    order->params = {"0100", "sit", "0010"};
    ASSERT_TRUE(SeatStandClient(order, 0, 100.0f));
    TMClientStand* stand = Stand("client1");
    stand->SetState(2);
    Step(1.0f);
    GetBoss()->SetFirstHand("0100");
    ASSERT_TRUE(ServeAt("client_place1"));
    Step(0.1f); // handed to the seated client
    EXPECT_FALSE(gTimePointPool.Contains(order)) << "the seated client still holds it";
    EXPECT_EQ(order->params.size(), 3u);
    Step(2.5f);
    GetBoss()->SetFirstHand("0010");
    ASSERT_TRUE(ServeAt("client_sit_place1"));
    EXPECT_TRUE(gTimePointPool.Contains(order));
    EXPECT_EQ(gTimePointPool.Size(), 1u);
    EXPECT_TRUE(order->params.empty());
    EXPECT_EQ(order->refCount, 0);
}

// ---- Sounds ------------------------------------------------------------------------------------------------------

/// The client scene on a game whose sound library records what is played.
class TMClientSoundTest : public PlayfieldTest::PlayfieldFixture {
protected:
    void SetUp() override
    {
        PlayfieldFixture::SetUp();
        MakeStandardBoard();
        LoadSounds({"client_spawn", "client_ready", "client_scandal", "client_positiv", "client_negativ"});
        const XmlText config(kClientsConfig);
        LoadClientsConfig(config.Root());
        const XmlText scene((std::string("<root><objects>") + kClientObjects + "</objects></root>").c_str());
        const XmlText level((std::string("<level><objects>") + kClientLevelObjects + "</objects></level>").c_str());
        LoadLevelObjects(scene.Root(), gCurrentBoard);
        ApplyLevelObjectStates(level.Root());
        ActivateLevelObjects(true);
    }

    void TearDown() override
    {
        ClearClientScene();
        PlayfieldFixture::TearDown();
    }

    // Each step sets the frame time only for the duration of one advance and update, then resets
    // it to 0 so that no other code sees a stale delta.
    static void Step(float dt)
    {
        gFrameDelta = dt;
        AdvanceGameTime();
        UpdateLevelObjects();
        gFrameDelta = 0.0f;
    }

    // Owns the orders, since in this fixture no pool takes them over.
    std::vector<std::unique_ptr<TimePoint>> mOrders;
};

ILVANE_THREADED_SUITE(TMClientSoundTest);

// Runs the cases in order on one client, so each step starts from the state the previous one left.
// Seating plays spawn and ready. Entering the decision is silent, and returning to waiting plays
// ready again. Reaching the scandal level plays the scandal sound, paying while patient plays the
// positive sound, and running out of patience plays the negative sound.
TEST_F(TMClientSoundTest, EachStepOfAVisitHasItsSound)
{
    mOrders.push_back(MakeOrder("girl", {"0100"}));
    TMClientStand* client = gStandClientsByName.at("client1");
    struct Case {
        const char* step;
        std::function<void()> act;
        std::map<std::string, int> played;
    };
    const Case cases[] = {
        {"seated",
         [&] { ASSERT_TRUE(SeatStandClient(mOrders.back().get(), 0, 90.0f)); },
         {{"client_spawn", 1}, {"client_ready", 1}}},
        {"decided", [&] { client->SetState(2); }, {}},
        {"waiting again", [&] { client->SetState(1); }, {{"client_ready", 1}}},
        {"down to the scandal level",
         [&] {
             client->ChangePatience(21.0f - client->GetPatience());
             Step(0.1f);
         },
         {{"client_scandal", 1}}},
        {"paid while patient", [&] { client->Pay(); }, {{"client_positiv", 1}}},
        {"out of patience",
         [&] {
             client->ChangePatience(1.0f - client->GetPatience());
             Step(0.2f);
         },
         {{"client_negativ", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        (void)TakePlayed();
        c.act();
        EXPECT_EQ(TakePlayed(), c.played);
    }
    // The last case ran the client out of patience, so the visit ends in state 0.
    EXPECT_EQ(client->GetState(), 0) << "it left";
}

} // namespace
