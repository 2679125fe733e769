// The level's event queue: the fixed list handed out by time in file order, the generated time points of the money
// stages with their goals, the pool of released records, and level files that name what they do not define.
#include "engine/EventQueue.h"

#include "engine/EngineLog.h"
#include "engine/GameClock.h"
#include "platform/log/Log.h"
#include "shell/Random15.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Each test loads one level into mQueue, moves the queue's time by one Advance per step, and reads
// what the queue logged through a sink that SetUp installs and TearDown replaces with the one it
// found.
class EventQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shared 15-bit generator is seeded with 7, so the weighted draws of generated levels
        // come out the same on every run and the counted outcomes below stay within their bounds.
        Pyxo::SeedRand15(7);
        // Every line goes into mLog as "area: text"; warning-level lines also go into mWarnings,
        // so a test can require exactly one warning without counting trace lines.
        mPreviousSink =
            Platform::SetLogSink([this](Platform::LogLevel level, const char* area, const std::string& text) {
                mLog.push_back(std::string(area) + ": " + text);
                if (level == Platform::LogLevel::Warning)
                    mWarnings.push_back(std::string(area) + ": " + text);
            });
    }
    void TearDown() override
    {
        mQueue.Clear();
        // gFrameDelta is a global read outside this fixture, so it goes back to zero and one
        // test's step cannot reach the next.
        gFrameDelta = 0.0f;
        Platform::SetLogSink(mPreviousSink);
    }

    // mMode is set before Load, as in every test here, and Start follows Load at once. A level
    // that fails to parse ends this helper through ASSERT_TRUE, not the calling test. The servable
    // check defaults to empty.
    void Load(int mode, const char* level, EventQueue::OrderCheck servable = {})
    {
        ASSERT_TRUE(mDocument.load_string(level));
        mQueue.mMode = mode;
        mQueue.Load(mDocument.child("level"), std::move(servable));
        mQueue.Start();
    }

    void RunFor(float seconds)
    {
        // The step is set for exactly one Advance and reset after it: RunFor(4.9f) and then
        // RunFor(0.1f) bring the queue's clock to 5 s.
        gFrameDelta = seconds;
        mQueue.Advance();
        gFrameDelta = 0.0f;
    }

    [[nodiscard]] bool LogHas(const std::string& text) const
    {
        // A line matches if it holds the text anywhere, so a test can look for a fragment such as
        // a template name.
        for (const std::string& line : mLog) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    pugi::xml_document mDocument;
    EventQueue mQueue;
    std::vector<std::string> mLog;
    /// The warning-level entries of mLog alone.
    std::vector<std::string> mWarnings;
    Platform::LogSink mPreviousSink;
};

TEST_F(EventQueueTest, TheFixedListIsHandedOutInFileOrderAsTimeComes)
{
    Load(EventQueue::kModeFixed, R"(<level><events_queue>
        <time_point time="5" type="client" event="arrive"><param name="tea"/><param name="cake"/></time_point>
        <time_point time="3" type="vip"/>
        <time_point time="8"/>
    </events_queue></level>)");
    // The first record in file order is due at 5 s, so nothing is due after 4.9 s; the following
    // 0.1 s reaches exactly 5.
    RunFor(4.9f);
    EXPECT_EQ(mQueue.PeekDue(), nullptr);
    RunFor(0.1f);
    TimePoint* first = mQueue.PeekDue();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->type, "client");
    EXPECT_EQ(first->event, "arrive");
    EXPECT_EQ(first->params, (std::vector<std::string>{"tea", "cake"}));
    // TakeDue returns the record PeekDue showed and moves on to the next in file order.
    EXPECT_EQ(mQueue.TakeDue(), first);
    // The vip record's time of 3 has already passed, so it is due as soon as the record before it
    // is taken.
    TimePoint* second = mQueue.PeekDue();
    ASSERT_NE(second, nullptr) << "an earlier time after a later one is due at once";
    EXPECT_EQ(second->type, "vip");
    mQueue.TakeDue();
    // Two of the three records taken: progress 2/3.
    EXPECT_FLOAT_EQ(mQueue.GetProgress(), 2.0f / 3.0f);
    EXPECT_EQ(mQueue.PeekDue(), nullptr);
    // 5 s plus 3 s reaches the last record's time of 8; it has no type attribute, so its type is
    // empty.
    RunFor(3.0f);
    ASSERT_NE(mQueue.PeekDue(), nullptr);
    EXPECT_TRUE(mQueue.PeekDue()->type.empty());
    mQueue.TakeDue();
    EXPECT_TRUE(mQueue.IsFinished());
    EXPECT_FLOAT_EQ(mQueue.GetProgress(), 1.0f);
    // The game's release goes through Recycle and then the pool; a record of the fixed list
    // reaches the pool by neither.
    mQueue.Recycle(first);
    EXPECT_EQ(gTimePointPool.Size(), 0u) << "the fixed list keeps its records";
    gTimePointPool.Push(first);
    EXPECT_EQ(gTimePointPool.Size(), 0u) << "nor does the game's release take them from it";

    // A null node gives a queue with no records: finished at once, with progress 0.
    EventQueue empty;
    empty.mMode = EventQueue::kModeFixed;
    empty.Load(pugi::xml_node());
    empty.Start();
    EXPECT_TRUE(empty.IsFinished());
    EXPECT_EQ(empty.GetProgress(), 0.0f);
}

// Two stages with goals of 100 and 250, one template each, due 7 s or 2 s after a take. Template
// "three" has three equally weighted stand lists and a sit weight of 0, so only stand orders come
// out.
constexpr const char* kSurvivalLevel = R"(<level><events_queue>
    <templates>
        <order_template name="three">
            <stand prob="1">
                <order_list prob="1"><order name="tea" prob="1"/></order_list>
                <order_list prob="1"><order name="cake" prob="1"/></order_list>
                <order_list prob="1"><order name="pie" prob="1"/></order_list>
            </stand>
            <sit prob="0"><order_list prob="1"><order name="sit" prob="1"/></order_list></sit>
        </order_template>
    </templates>
    <stages>
        <stage points="100">
            <time_point_template type="client" event="come" prob="1" time_min="7" time_max="7" order_template="three"/>
        </stage>
        <stage points="250">
            <time_point_template type="late" prob="1" time_min="2" time_max="2" order_template="three"/>
        </stage>
    </stages>
</events_queue></level>)";

TEST_F(EventQueueTest, GeneratedTimePointsFollowTheClockAndTheStages)
{
    Load(EventQueue::kModeGenerated, kSurvivalLevel);
    // The money goal starts at the first stage's points.
    EXPECT_EQ(mQueue.GetMoneyGoal(), 100);
    // The first generated point is already due 40 s in.
    RunFor(40.0f);
    TimePoint* taken = mQueue.PeekDue();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->type, "client");
    EXPECT_EQ(taken->event, "come");
    EXPECT_EQ(mQueue.TakeDue(), taken);
    // Taking a point generates exactly one new one.
    ASSERT_EQ(mQueue.GetTimePointCount(), 1u);
    // The new point's time is the take's time plus 7: 40 + 7 = 47, so 46.9 s is too early and 47 s
    // is due.
    RunFor(6.9f);
    EXPECT_EQ(mQueue.PeekDue(), nullptr) << "the next one is due 7 s after the take";
    RunFor(0.1f);
    ASSERT_NE(mQueue.PeekDue(), nullptr);
    EXPECT_FALSE(mQueue.IsFinished());

    // The game releases the record it took: reused for the next time point, never deleted twice.
    mQueue.Recycle(taken);
    // The released record waits in the pool, and the TakeDue below takes the point due at 47 s,
    // then generates the next point in that record, which empties the pool again.
    gTimePointPool.Push(taken);
    EXPECT_EQ(gTimePointPool.Size(), 1u);
    TimePoint* next = mQueue.TakeDue();
    EXPECT_EQ(next->time, 47.0f);
    EXPECT_EQ(gTimePointPool.Size(), 0u);
    gTimePointPool.Push(next);

    // 250 comes from the second stage; beyond the last stage each step adds the difference of the
    // last two, 250 - 100 = 150, giving 400, 550 and 700.
    const int goals[] = {250, 400, 550, 700};
    for (int goal : goals) {
        mQueue.AdvanceMoneyGoal();
        EXPECT_EQ(mQueue.GetMoneyGoal(), goal);
    }
    gTimePointPool.Push(mQueue.TakeDue()); // generated before the stage changed
    TimePoint* late = mQueue.TakeDue();
    EXPECT_EQ(late->type, "late") << "later time points come from the last stage";
    gTimePointPool.Push(late);
}

TEST_F(EventQueueTest, MoneyGoalsPastTheLastStageStopAtTheLimitOfThirtyTwoBits)
{
    // With stages of 0 and ±2000000000, steps of ±2000000000 past the last stage would reach
    // ±6000000000; the goal stops at the int32 limit instead.
    const struct {
        const char* name;
        const char* first;
        const char* last;
        int32_t goal;
    } cases[] = {
        {"rising", "0", "2000000000", INT32_MAX},
        {"falling", "0", "-2000000000", INT32_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the stages are given; no templates are needed to move the money goal.
        const std::string level = std::string(R"(<level><events_queue><stages><stage points=")") + c.first +
                                  R"("/><stage points=")" + c.last + R"("/></stages></events_queue></level>)";
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(level.c_str()));
        EventQueue queue;
        queue.mMode = EventQueue::kModeGenerated;
        queue.Load(document.child("level"));
        queue.Start();
        queue.AdvanceMoneyGoal(); // to the last stage
        for (int i = 0; i < 3; ++i)
            queue.AdvanceMoneyGoal();
        EXPECT_EQ(queue.GetMoneyGoal(), c.goal);
    }
}

TEST_F(EventQueueTest, StandOrderListsGiveOneTwoOrThreeOrdersAlike)
{
    Load(EventQueue::kModeGenerated, kSurvivalLevel);
    std::map<size_t, int> counts;
    const int draws = 3000;
    for (int i = 0; i < draws; ++i) {
        // TakeDue hands out the next generated point without the clock reaching it, so the loop
        // makes 3000 draws without advancing time.
        TimePoint* point = mQueue.TakeDue();
        ASSERT_NE(point, nullptr);
        const std::vector<std::string> stand{"tea", "cake", "pie"};
        ASSERT_GE(point->params.size(), 1u);
        // n orders are always the first n stand lists in order: 1 gives tea, 2 gives tea and cake,
        // 3 gives all three.
        EXPECT_EQ(point->params, std::vector<std::string>(stand.begin(), stand.begin() + long(point->params.size())))
            << "stand orders in list order, no sit order with a sit weight of 0";
        ++counts[point->params.size()];
        // Each record goes back to the pool and is reused by the next generation.
        gTimePointPool.Push(point);
    }
    for (size_t n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        // With equal weights each count is near 1000 of 3000; the bounds allow 750 to 1250.
        EXPECT_GT(counts[n], draws / 4);
        EXPECT_LT(counts[n], draws * 5 / 12);
    }
}

TEST_F(EventQueueTest, NamesTheLevelDoesNotDefineAreSkipped)
{
    // The "ghost" template carries the larger weight but names an order template the level lacks,
    // so it is dropped and all 50 draws are "client".
    Load(EventQueue::kModeGenerated, R"(<level><events_queue>
        <templates><order_template name="one"><stand prob="1">
            <order_list prob="1"><order name="tea" prob="1"/></order_list></stand></order_template></templates>
        <stages><stage points="50">
            <time_point_template type="ghost" prob="5" time_min="1" time_max="1" order_template="nope"/>
            <time_point_template type="client" prob="1" time_min="1" time_max="1" order_template="one"/>
        </stage></stages>
    </events_queue></level>)");
    EXPECT_TRUE(LogHas("nope"));
    for (int i = 0; i < 50; ++i) {
        TimePoint* point = mQueue.TakeDue();
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(point->type, "client");
        gTimePointPool.Push(point);
    }

    mQueue.Clear();
    mLog.clear();
    // A level without events_queue: the queue logs it and has no stage to generate from.
    Load(EventQueue::kModeGenerated, "<level/>");
    EXPECT_TRUE(LogHas("events_queue"));
    EXPECT_EQ(mQueue.PeekDue(), nullptr);
    EXPECT_EQ(mQueue.TakeDue(), nullptr) << "no stage: nothing is generated";
    // Without a stage the money goal is 0.
    EXPECT_EQ(mQueue.GetMoneyGoal(), 0);
}

/// Seeds the shared generator so that its next draw is `value`.
void SeedForNextDraw(int value)
{
    // Seeds are tried from 0 upward until the first draw equals the value; the matching seed is
    // then set again, so the code under test makes that same draw.
    for (uint32_t seed = 0;; ++seed) {
        Pyxo::SeedRand15(seed);
        if (Pyxo::Rand15() == value) {
            Pyxo::SeedRand15(seed);
            return;
        }
    }
}

TEST_F(EventQueueTest, ADrawAtTheUpperBoundTakesTheLastWeightedEntry)
{
    // With the top draw and weights 1, 2 and 0 (total 3), the choice lands on "second", the last
    // entry with a weight, not the zero-weight one after it.
    SeedForNextDraw(Pyxo::Random15::kMax);
    Load(EventQueue::kModeGenerated, R"(<level><events_queue>
        <templates><order_template name="one"><stand prob="1">
            <order_list prob="1"><order name="tea" prob="1"/></order_list></stand></order_template></templates>
        <stages><stage points="50">
            <time_point_template type="first" prob="1" time_min="4" time_max="4" order_template="one"/>
            <time_point_template type="second" prob="2" time_min="4" time_max="4" order_template="one"/>
            <time_point_template type="unweighted" prob="0" time_min="4" time_max="4" order_template="one"/>
        </stage></stages>
    </events_queue></level>)");
    ASSERT_EQ(mQueue.GetTimePointCount(), 1u);
    // The generated point is due at 4 s, not at 0.
    EXPECT_EQ(mQueue.PeekDue(), nullptr) << "not an empty time point due at once";
    RunFor(4.0f);
    ASSERT_NE(mQueue.PeekDue(), nullptr);
    EXPECT_EQ(mQueue.PeekDue()->type, "second");
}

TEST_F(EventQueueTest, ATimeOutsideAnyDayIsLeftOutAndNamed)
{
    Load(EventQueue::kModeFixed, R"(<level><events_queue>
        <time_point time="2" event="client" type="a"><param name="1000"/></time_point>
        <time_point time="2147483647" event="client" type="never"><param name="1000"/></time_point>
        <time_point time="-5" event="client" type="before"><param name="1000"/></time_point>
        <time_point time="nan" event="client" type="nan"><param name="1000"/></time_point>
        <time_point time="600" event="client" type="last"><param name="0100"/></time_point>
        <time_point time="4" event="client" type="orderless"><param nmae="0110"/></time_point>
    </events_queue></level>)");
    std::vector<std::string> types;
    // Moving the clock to the end of the day makes every kept record due, so the loop drains the
    // queue.
    RunFor(EventQueue::kLatestTime);
    while (TimePoint* point = mQueue.TakeDue())
        types.push_back(point->type);
    // Only times from 0 to 600 are kept: 2147483647, -5 and nan are dropped, and 600 itself stays.
    // The "orderless" point is still handed out, though its param has no name attribute and a
    // warning names it.
    EXPECT_EQ(types, (std::vector<std::string>{"a", "last", "orderless"})) << "none waits beyond the day";
    EXPECT_TRUE(LogHas("<time_point>: time=\"2147483647\" is outside any day (0 to 600 seconds); time point left out"));
    EXPECT_TRUE(LogHas("time=\"-5\" is outside any day"));
    EXPECT_TRUE(LogHas("time=\"nan\" is outside any day"));
    EXPECT_TRUE(LogHas("<time_point>: a client without an order"));

    // A generated time range is cut to the day.
    mQueue.Clear();
    // The document is reset so the second level is parsed into an empty document.
    mDocument.reset();
    mLog.clear();
    Load(EventQueue::kModeGenerated, R"(<level><events_queue>
        <templates><order_template name="one"><stand prob="1"><order_list prob="1"><order name="1000" prob="1"/>
        </order_list></stand></order_template></templates>
        <stages><stage points="10"><time_point_template event="client" type="s" prob="1" time_min="1"
            time_max="99999" order_template="one"/></stage></stages>
    </events_queue></level>)");
    // A time_max above the day is read as 600 and named, not dropped.
    EXPECT_TRUE(LogHas("time_max=\"99999\" is outside 0 to 600; read as 600"));
}

TEST_F(EventQueueTest, OrdersNamingNoProductAreLeftOutAndNamed)
{
    // Only "1000" and "0100" count as products; "sit" is not put to this check and is kept.
    const auto servable = [](const std::string& order) { return order == "1000" || order == "0100"; };
    Load(EventQueue::kModeFixed, R"(<level><events_queue>
        <time_point time="1" event="client" type="a"><param name="1000"/><param name="sit"/><param name="abc"/>
        </time_point>
        <time_point time="2" event="client" type="b"><param name=""/></time_point>
        <time_point time="3" event="client" type="c"><param name="2147483647"/><param name="0100"/></time_point>
    </events_queue></level>)",
         servable);
    RunFor(EventQueue::kLatestTime);
    std::vector<std::vector<std::string>> orders;
    while (TimePoint* point = mQueue.TakeDue())
        orders.push_back(point->params);
    // "abc" is dropped from a, b's empty name is dropped and leaves an empty order list, and
    // 2147483647 is dropped from c, leaving "0100".
    EXPECT_EQ(orders, (std::vector<std::vector<std::string>>{{"1000", "sit"}, {}, {"0100"}}))
        << "an order left empty is dropped when it comes, as one without an order is";
    EXPECT_TRUE(LogHas("content: (an XML document): <events_queue>/<time_point>/<param name=\"abc\">: order \"abc\" "
                       "names no product of the level; left out"));
    EXPECT_TRUE(LogHas("order \"\" names no product"));
    EXPECT_TRUE(LogHas("order \"2147483647\" names no product"));

    mQueue.Clear();
    mDocument.reset();
    mLog.clear();
    Load(EventQueue::kModeGenerated, R"(<level><events_queue>
        <templates><order_template name="one"><stand prob="1"><order_list prob="1"><order name="1000" prob="1"/>
        <order name="9" prob="1"/></order_list></stand></order_template></templates>
    </events_queue></level>)",
         servable);
    // In a generated level the check runs on each <order> of a template's list, and an unknown one
    // is named the same way.
    EXPECT_TRUE(LogHas("<order name=\"9\">: order \"9\" names no product of the level; left out"));
}

TEST_F(EventQueueTest, EveryFaultOfTheQueueIsAContentWarning)
{
    // A fault of the level must reach the check that asks for a run without content warnings, not only the trace.
    struct Case {
        const char* name;
        int mode;
        const char* level;
        const char* warning;
    };
    // One case for each fault, each paired with the one warning text it must produce.
    const Case cases[] = {
        {"order naming no product", EventQueue::kModeFixed,
         R"(<level><events_queue><time_point time="1" event="client"><param name="1000"/><param name="abc"/>
            </time_point></events_queue></level>)",
         "order \"abc\" names no product of the level; left out"},
        {"time before the day", EventQueue::kModeFixed,
         R"(<level><events_queue><time_point time="-5" event="client"><param name="1000"/></time_point>
            </events_queue></level>)",
         "time=\"-5\" is outside any day (0 to 600 seconds); time point left out"},
        {"client without an order", EventQueue::kModeFixed,
         R"(<level><events_queue><time_point time="1" event="client"/></events_queue></level>)",
         "<time_point>: a client without an order (no <param name=...>); no client comes for it"},
        {"no queue", EventQueue::kModeGenerated, "<level/>",
         "level without \"events_queue\": no clients are generated"},
        {"template naming no order template", EventQueue::kModeGenerated,
         R"(<level><events_queue><stages><stage points="5">
            <time_point_template type="ghost" prob="1" time_min="1" time_max="1" order_template="nope"/>
            </stage></stages></events_queue></level>)",
         "time_point_template of type <ghost>: no order template <nope>; skipped"},
    };
    // Only "1000" is a product here, so the first case's "abc" is the one fault in it.
    const auto servable = [](const std::string& order) { return order == "1000"; };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Queue, document and warnings are cleared, so each case is counted alone.
        mQueue.Clear();
        mDocument.reset();
        mWarnings.clear();
        Load(row.mode, row.level, servable);
        // Exactly one warning per fault: the fault is not reported twice and not left to the trace
        // alone.
        EXPECT_EQ(mWarnings.size(), 1u);
        // With no warning there is nothing to index, so the case stops here after the failed
        // count.
        if (mWarnings.empty())
            continue;
        // The sink writes "area: text", so the content area has to start the line.
        EXPECT_TRUE(mWarnings[0].starts_with(std::string(kContentLogArea) + ": "));
        EXPECT_NE(mWarnings[0].find(row.warning), std::string::npos) << mWarnings[0];
    }
}

} // namespace
