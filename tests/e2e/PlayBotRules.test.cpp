// The play bot's own rules on small scenes: a person's pace (the gap between clicks, the reaction to what just
// appeared), the guest it serves (the most impatient one the hands can serve), where a taken product goes on the
// boss's trays, and the clicks it chooses in a few cafes.
#include "tests/e2e/CafePlanner.h"
#include "tests/e2e/PickPoint.h"
#include "tests/e2e/PlayerPace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace CafePlan;

TEST(PlayerPace, ClicksComeNoSoonerThanTheGapAfterTheOneBefore)
{
    PlayerPace pace;
    EXPECT_TRUE(pace.MayClick(0));
    pace.Clicked(1000);
    EXPECT_FALSE(pace.MayClick(1000));
    EXPECT_EQ(pace.WaitBeforeClick(1250), 150u);
    EXPECT_FALSE(pace.MayClick(1399));
    EXPECT_TRUE(pace.MayClick(1400));
}

TEST(PlayerPace, NothingIsClickedBeforeItHasShownItsLookForTheReactionTime)
{
    PlayerPace pace(400, 300);
    EXPECT_FALSE(pace.Settled("client_place1", 5000)); // never seen
    pace.See("client_place1", "1", 1000);
    pace.See("client_place1", "1", 1200); // the same look keeps its age
    EXPECT_FALSE(pace.Settled("client_place1", 1299));
    EXPECT_TRUE(pace.Settled("client_place1", 1300));
    pace.See("client_place1", "11000", 1400); // a wish appears
    EXPECT_FALSE(pace.Settled("client_place1", 1600));
    EXPECT_TRUE(pace.Settled("client_place1", 1700));
    pace.ForgetSeen();
    EXPECT_FALSE(pace.Settled("client_place1", 1700));
}

Guest Waiting(const std::string& place, const std::string& wish, float timeLeft, bool settled = true)
{
    return Guest{place, 1, wish, timeLeft, settled};
}

TEST(CafePlanner, ServesTheMostImpatientGuestTheHandsCanServe)
{
    Cafe cafe;
    cafe.first = "1000";
    cafe.guests = {Waiting("client_place1", "1000", 20.f), Waiting("client_place2", "1000", 5.f),
                   Waiting("client_place3", "0100", 1.f), Waiting("client_place4", "1000", 2.f, false)};
    // Guest 3 is the most impatient but wants cake; guest 4's wish has only just appeared.
    ASSERT_NE(MostImpatientServable(cafe), nullptr);
    EXPECT_EQ(MostImpatientServable(cafe)->place, "client_place2");
    const std::optional<Action> action = NextAction(cafe);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->kind, ActionKind::Serve);
    EXPECT_EQ(action->item, "client_place2");

    // The super product serves anyone: the most impatient of all.
    cafe.second = "super";
    EXPECT_EQ(MostImpatientServable(cafe)->place, "client_place3");
    cafe = {};
    cafe.first = "0010";
    cafe.guests = {Waiting("client_place1", "1000", 20.f)};
    EXPECT_EQ(MostImpatientServable(cafe), nullptr);
}

TEST(CafePlanner, ATakenProductGoesWhereTheTrayRuleSends)
{
    struct Case {
        const char* name;
        Hands hands;
        const char* product;
        std::vector<std::string> wishes;
        std::optional<Hands> after;
    };
    const Case cases[] = {
        {"a free first hand takes it", {"", ""}, "0100", {}, Hands{"0100", ""}},
        {"onto the first tray when a guest wants both", {"1000", ""}, "0100", {"1100"}, Hands{"1100", ""}},
        {"not onto the first tray when nobody wants both", {"1000", ""}, "0100", {"0100"}, Hands{"1000", "0100"}},
        {"a shared slot never merges", {"1100", ""}, "0100", {"1100"}, Hands{"1100", "0100"}},
        {"onto the second tray, which then goes first", {"1001", "0100"}, "0010", {"0110"}, Hands{"0110", "1001"}},
        {"not past a full first tray", {"1010", "0100"}, "0001", {"0101"}, std::nullopt},
        {"both hands full and no wish", {"1000", "0100"}, "0010", {"0011"}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TakeProduct(c.hands, c.product, c.wishes), c.after) << c.name;
}

Cafe CornerCafe()
{
    Cafe cafe;
    cafe.workplaces = {{"table01", "1000", 3, false, 100.f, 9.f}, {"table04", "0100", 3, false, 100.f, 14.f}};
    cafe.sources = {{"coffeemachine", "1000", true}, {"super_material", "super", false}};
    cafe.washStand = "wash_stand";
    cafe.trashBin = "trash_bin";
    return cafe;
}

TEST(CafePlanner, BuildsATwoProductTrayFromTheSourceThenTheWorker)
{
    Cafe cafe = CornerCafe();
    cafe.guests = {Waiting("client_place1", "1100", 30.f)};
    // The coffee machine's cup merges with nothing, so it goes first; the baker's cake then merges onto it.
    std::optional<Action> action = NextAction(cafe);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->kind, ActionKind::TakeSource);
    EXPECT_EQ(action->item, "coffeemachine");
    Apply(cafe, *action);
    EXPECT_EQ(cafe.first, "1000");

    cafe.workplaces[1].state = 2;
    cafe.workplaces[1].hasProduct = true;
    action = NextAction(cafe);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->kind, ActionKind::TakeProduct);
    EXPECT_EQ(action->item, "table04");
    Apply(cafe, *action);
    EXPECT_EQ(cafe.first, "1100");

    // The baker, emptied by the take, is started again while the boss stands there (the player queues the click
    // after the take); then the guest is served.
    action = NextAction(cafe);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->kind, ActionKind::StartWorker);
    EXPECT_EQ(action->item, "table04");
    Apply(cafe, *action);
    action = NextAction(cafe);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->kind, ActionKind::Serve);
    Apply(cafe, *action);
    EXPECT_TRUE(cafe.first.empty());
}

TEST(CafePlanner, TakesOrdersAndWashesAsAPlayerWould)
{
    Cafe cafe = CornerCafe();
    cafe.guests = {Guest{"client_place2", 1, "", 40.f, true}};
    std::optional<Action> action = NextAction(cafe);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->kind, ActionKind::TakeOrder);

    // A broken workplace is washed before anything else that serves nobody now.
    cafe.guests.clear();
    cafe.workplaces[0].state = 1;
    cafe.workplaces[0].tidiness = 0.f;
    action = NextAction(cafe);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->kind, ActionKind::FetchWash);
    Apply(cafe, *action);
    action = NextAction(cafe);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->kind, ActionKind::Clean);
    EXPECT_EQ(action->item, "table01");

    // An idle workplace that its next run would break is washed before it is started.
    cafe = CornerCafe();
    cafe.workplaces[1].state = 0;
    cafe.workplaces[1].tidiness = 12.f;
    action = NextAction(cafe);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->kind, ActionKind::FetchWash);

    // A serve from the first hand moves the wash into it, where it cleans nothing: it goes to the bin before
    // another wash is fetched, and the boss never holds two.
    cafe = CornerCafe();
    cafe.first = "wash";
    cafe.workplaces[0].state = 1;
    cafe.workplaces[0].tidiness = 0.f;
    for (int step = 0; step < 4; ++step) {
        action = NextAction(cafe);
        ASSERT_TRUE(action);
        EXPECT_FALSE(action->kind == ActionKind::FetchWash && (cafe.first == "wash" || cafe.second == "wash"))
            << "step " << step << ": " << action->why;
        Apply(cafe, *action);
        if (action->kind == ActionKind::Clean)
            break;
    }
    EXPECT_EQ(cafe.workplaces[0].tidiness, 100.f);
    EXPECT_TRUE(cafe.first.empty() && cafe.second.empty());
}

TEST(CafePlanner, NeverActsOnAWishOrProductThatHasJustAppeared)
{
    Cafe cafe = CornerCafe();
    cafe.workplaces[0].state = 2;
    cafe.workplaces[0].hasProduct = true;
    cafe.workplaces[0].settled = false;
    cafe.sources[0].settled = false;
    cafe.guests = {Waiting("client_place1", "1000", 10.f)};
    // The coffee is there but has not been seen long enough: nothing to take yet.
    std::optional<Action> action = NextAction(cafe);
    EXPECT_FALSE(action && (action->kind == ActionKind::TakeProduct || action->kind == ActionKind::TakeSource));
    cafe.guests = {Waiting("client_place1", "1000", 10.f, false)};
    cafe.workplaces[0].settled = true;
    action = NextAction(cafe);
    EXPECT_FALSE(action && action->kind == ActionKind::TakeProduct);
}

TEST(CafePlanner, StartsCleansAndWashesAWorkplaceOnlyOnceItsStateHasShown)
{
    struct Case {
        const char* name;
        std::function<void(Cafe&)> scene;
        ActionKind kind;
        const char* item;
    };
    const Case cases[] = {
        {"started again where the boss stands",
         [](Cafe& cafe) {
             cafe.workplaces[1].state = 0;
             cafe.bossAt = "table04";
         },
         ActionKind::StartWorker, "table04"},
        {"started for a guest",
         [](Cafe& cafe) {
             cafe.workplaces[1].state = 0;
             cafe.guests = {Waiting("client_place1", "0100", 30.f)};
         },
         ActionKind::StartWorker, "table04"},
        {"started ahead", [](Cafe& cafe) { cafe.workplaces[1].state = 0; }, ActionKind::StartWorker, "table04"},
        {"the wash fetched for a broken one",
         [](Cafe& cafe) {
             cafe.workplaces[0].state = 1;
             cafe.workplaces[0].tidiness = 0.f;
         },
         ActionKind::FetchWash, "wash_stand"},
        {"cleaned when broken",
         [](Cafe& cafe) {
             cafe.workplaces[0].state = 1;
             cafe.workplaces[0].tidiness = 0.f;
             cafe.second = "wash";
         },
         ActionKind::Clean, "table01"},
        {"the wash fetched before a run would break it",
         [](Cafe& cafe) {
             cafe.workplaces[1].state = 0;
             cafe.workplaces[1].tidiness = 12.f;
         },
         ActionKind::FetchWash, "wash_stand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cafe cafe = CornerCafe();
        c.scene(cafe);
        std::optional<Action> action = NextAction(cafe);
        ASSERT_TRUE(action);
        EXPECT_EQ(action->kind, c.kind);
        EXPECT_EQ(action->item, c.item);
        // The same scene with the workplaces' states only just changed: nothing is done to them yet.
        for (Workplace& place : cafe.workplaces)
            place.settled = false;
        action = NextAction(cafe);
        EXPECT_FALSE(action && (action->kind == ActionKind::StartWorker || action->kind == ActionKind::Clean ||
                                action->kind == ActionKind::FetchWash))
            << "acted: " << action->why;
    }
}

TEST(PickPoint, TheScanCoversOnlyTheScreenWhateverTheCorners)
{
    const auto disc = [](PickPoint::Point centre, int64_t radius) {
        return [=](PickPoint::Point at) {
            const int64_t dx = int64_t{at.x} - centre.x;
            const int64_t dy = int64_t{at.y} - centre.y;
            return dx * dx + dy * dy <= radius * radius;
        };
    };
    const auto only = [](PickPoint::Point point) { return [=](PickPoint::Point at) { return at == point; }; };
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        const char* name;
        PickPoint::Point low, high, origin;
        std::function<bool(PickPoint::Point)> picks;
        std::optional<PickPoint::Point> expected;
    };
    const Case cases[] = {
        {"an outline on the screen: its middle",
         {100, 100},
         {140, 120},
         {0, 0},
         disc({120, 110}, 30),
         PickPoint::Point{120, 110}},
        {"the board moved: screen coordinates",
         {100, 100},
         {140, 120},
         {10, -20},
         disc({120, 110}, 30),
         PickPoint::Point{130, 90}},
        {"the middle's point picks nothing: the nearest that does",
         {100, 100},
         {140, 120},
         {0, 0},
         [](PickPoint::Point at) { return at.x >= 130; },
         PickPoint::Point{130, 110}},
        {"corners at the ends of the range",
         {kMin, kMin},
         {kMax, kMax},
         {0, 0},
         only({300, 200}),
         PickPoint::Point{300, 200}},
        {"corners near 2^31 on one side",
         {100, 100},
         {kMax, kMax},
         {0, 0},
         only({400, 300}),
         PickPoint::Point{400, 300}},
        {"an outline wholly off the screen",
         {kMax - 10, kMax - 10},
         {kMax, kMax},
         {0, 0},
         [](PickPoint::Point) { return true; },
         std::nullopt},
        {"an origin near 2^31", {0, 0}, {100, 100}, {kMax - 5, 0}, [](PickPoint::Point) { return true; }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int64_t asked = 0;
        const std::optional<PickPoint::Point> found =
            PickPoint::Nearest(c.low, c.high, c.origin, {800, 600}, 2, [&](PickPoint::Point at) {
                ++asked;
                return c.picks(at);
            });
        EXPECT_EQ(found, c.expected);
        EXPECT_LE(asked, 400 * 300); // one look at each grid point of the screen at most
    }
}

} // namespace
