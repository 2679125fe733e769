/*
 * Loads a level's event timeline from XML and hands its time points to the game as the queue clock
 * passes them. In fixed mode every point is read at load and owned by mTimePoints, and mCursor
 * walks them in file order. In generated mode the list holds only the pending point, drawn from
 * the current stage's weighted templates; each TakeDue gives that point to the caller and draws
 * the next. Records the caller returns through Recycle go to the shared gTimePointPool, where
 * Generate reuses them, and mListed and mPooled keep one record from having two owners. Load needs
 * mMode set first, and Start resets the clock before play.
 */
#include "engine/EventQueue.h"

#include "engine/EngineLog.h"
#include "engine/EngineRandom.h"
#include "engine/GameClock.h"
#include "engine/XmlConfig.h"

#include <algorithm>
#include <cstdint>
#include <utility>

TimePointPool gTimePointPool;

// Clears only the payload; refCount and the ownership flags are not touched, because Take and
// Generate set the flags themselves.
void TimePoint::Reset()
{
    time = 0.0f;
    type.clear();
    event.clear();
    params.clear();
}

// ---- Pool --------------------------------------------------------------------------------------------------------

TimePointPool::~TimePointPool() = default;

void TimePointPool::Push(TimePoint* point)
{
    // A null record, one already pooled, or one a queue still lists is ignored and keeps its
    // current owner, so a record handed in twice is stored once.
    if (!point || point->mPooled || point->mListed)
        return;
    point->mPooled = true;
    mRecords.emplace_back(point);
}

TimePoint* TimePointPool::Take()
{
    if (mRecords.empty())
        return nullptr;
    // First in, first out: the oldest record is reused first. release() moves ownership out of the
    // deque before the slot is popped, so popping does not delete the record.
    TimePoint* point = mRecords.front().release();
    mRecords.pop_front();
    point->mPooled = false;
    return point;
}

void TimePointPool::Clear()
{
    mRecords.clear();
}

// ---- Loading -----------------------------------------------------------------------------------------------------

namespace {

// Starts empty, so the result stays empty unless XmlGetAttrString writes to it; FloatAttr below
// does the same with 0.0.
std::string NarrowAttr(pugi::xml_node node, const char* name)
{
    std::string value;
    XmlGetAttrString(node, name, value);
    return value;
}

float FloatAttr(pugi::xml_node node, const char* name)
{
    float value = 0.0f;
    XmlGetAttrFloat(node, name, value);
    return value;
}

} // namespace

EventQueue::~EventQueue()
{
    // Clear also empties the global gTimePointPool, so destroying any queue deletes every pooled
    // record.
    Clear();
}

void EventQueue::Load(pugi::xml_node level, OrderCheck servable)
{
    // The check is held only while loading and dropped at the end, so no callable outlives Load.
    // With an empty check, every order passes.
    mServable = std::move(servable);
    const pugi::xml_node queue = XmlSelectNode(level, "events_queue");
    // Modes other than kModeFixed and kModeGenerated load nothing; LoadGenerated itself warns when
    // the element is missing.
    if (mMode == kModeFixed)
        LoadFixed(queue);
    else if (mMode == kModeGenerated)
        LoadGenerated(queue);
    mServable = {};
}

bool EventQueue::Servable(pugi::xml_node element, const std::string& order) const
{
    // A client ordering what no one makes waits until it leaves, and a day of them never ends as it should.
    if (!mServable || order == "sit" || mServable(order))
        return true;
    // Reached only when a check is set, the name is not "sit" and the check refuses it; the
    // warning gives the element's path.
    EngineContentWarning("%s: order \"%s\" names no product of the level; left out", XmlElementPath(element).c_str(),
                         order.c_str());
    return false;
}

const TimePoint* EventQueue::FindFirstListed(const std::string& event) const
{
    // A linear scan in list order that looks only at listed records; in generated mode the list
    // holds at most the pending point.
    for (const auto& point : mTimePoints) {
        if (point->mListed && point->event == event)
            return point.get();
    }
    return nullptr;
}

void EventQueue::LoadFixed(pugi::xml_node queue)
{
    XmlForEach(queue, "time_point", [this](pugi::xml_node node) {
        auto point = std::make_unique<TimePoint>();
        // The points are dispatched in order: one that never comes would stop every later one, and the day.
        const XmlNumber time = XmlReadNumber(node, "time", point->time);
        // A time that could not be read, or one outside 0 to kLatestTime, drops the point. The
        // negated range test also catches NaN, which fails both comparisons.
        if (time == XmlNumber::Refused ||
            (time == XmlNumber::Read && !(point->time >= 0.0f && point->time <= kLatestTime))) {
            EngineContentWarning("%s: time=\"%s\" is outside any day (0 to %g seconds); time point left out",
                                 XmlElementPath(node).c_str(), XmlReadString(node, "time", 64).c_str(),
                                 double(kLatestTime));
            // Returning here leaves the point behind, and its unique_ptr deletes it.
            return true;
        }
        XmlGetAttrString(node, "type", point->type);
        XmlGetAttrString(node, "event", point->event);
        XmlForEach(node, "param", [this, &point](pugi::xml_node param) {
            std::string name;
            // A param without a name, or whose name the level cannot serve, is left out; the rest
            // keep file order.
            if (XmlGetAttrString(param, "name", name) && Servable(param, name))
                point->params.push_back(name);
            return true;
        });
        // The point is still listed, so it keeps its place in the dispatch order, just without
        // orders.
        if (point->event == "client" && point->params.empty())
            EngineContentWarning("%s: a client without an order (no <param name=...>); no client comes for it",
                                 XmlElementPath(node).c_str());
        // Marks list ownership, so gTimePointPool.Push refuses the record if the game hands it
        // back.
        point->mListed = true;
        mTimePoints.push_back(std::move(point));
        return true;
    });
    // Appends to whatever the list already holds, then rewinds the cursor to its start.
    mCursor = 0;
}

void EventQueue::ReadOrderSide(pugi::xml_node side, float& prob, float& total, std::vector<OrderList>& lists) const
{
    XmlGetAttrFloat(side, "prob", prob);
    XmlForEach(side, "order_list", [&](pugi::xml_node node) {
        OrderList list;
        XmlGetAttrFloat(node, "prob", list.prob);
        XmlForEach(node, "order", [this, &list](pugi::xml_node order) {
            WeightedName entry{FloatAttr(order, "prob"), NarrowAttr(order, "name")};
            // A refused order adds neither an entry nor weight, so totalWeight sums only the kept
            // orders. A list whose orders were all refused picks nothing, because PickWeighted
            // returns -1.
            if (!Servable(order, entry.name))
                return true;
            list.totalWeight += entry.prob;
            list.orders.push_back(std::move(entry));
            return true;
        });
        // The side's total counts every list's prob, including lists left empty, because AddOrders
        // draws against it.
        total += list.prob;
        lists.push_back(std::move(list));
        return true;
    });
}

void EventQueue::LoadGenerated(pugi::xml_node queue)
{
    // Loading goes on after the warning; with no stage read, Generate adds nothing and the money
    // goal stays 0.
    if (!queue)
        EngineContentWarning("level without \"events_queue\": no clients are generated");
    // All templates first: the stages name them.
    XmlForEach(queue, "templates/order_template", [this](pugi::xml_node node) {
        auto orders = std::make_unique<OrderTemplate>();
        orders->name = NarrowAttr(node, "name");
        ReadOrderSide(XmlSelectNode(node, "stand"), orders->standProb, orders->standTotal, orders->stand);
        ReadOrderSide(XmlSelectNode(node, "sit"), orders->sitProb, orders->sitTotal, orders->sit);
        // The key is copied before the record moves into the map. A later template of the same
        // name replaces the earlier one, and since stages are read only after all templates, no
        // stage points at a replaced one.
        const std::string name = orders->name;
        mTemplates[name] = std::move(orders);
        return true;
    });
    XmlForEach(queue, "stages/stage", [this](pugi::xml_node node) {
        Stage stage;
        XmlGetAttrInt(node, "points", stage.points);
        XmlForEach(node, "time_point_template", [this, &stage](pugi::xml_node entry) {
            TimePointTemplate point;
            point.prob = FloatAttr(entry, "prob");
            point.type = NarrowAttr(entry, "type");
            point.event = NarrowAttr(entry, "event");
            XmlGetAttrFloatWithin(entry, "time_min", point.timeMin, 0.0f, kLatestTime);
            XmlGetAttrFloatWithin(entry, "time_max", point.timeMax, 0.0f, kLatestTime);
            const std::string orders = NarrowAttr(entry, "order_template");
            const auto found = mTemplates.find(orders);
            // An entry naming no known template is skipped before its prob joins totalWeight, so
            // the remaining weights still sum to the stage's total.
            if (found == mTemplates.end()) {
                EngineContentWarning("time_point_template of type <%s>: no order template <%s>; skipped",
                                     point.type.c_str(), orders.c_str());
                return true;
            }
            // Borrowed from mTemplates; it stays valid until Clear, which empties mStages along
            // with mTemplates.
            point.orderTemplate = found->second.get();
            stage.totalWeight += point.prob;
            stage.templates.push_back(std::move(point));
            return true;
        });
        mStages.push_back(std::move(stage));
        return true;
    });
    // Stage 0 supplies the first pending point, timed from the clock as it stands at load. The
    // first goal is stage 0's points, with 0 as the previous goal.
    mStageCursor = 0;
    Generate();
    mPreviousGoal = 0;
    mMoneyGoal = mStages.empty() ? 0 : mStages.front().points;
}

// ---- Running -----------------------------------------------------------------------------------------------------

void EventQueue::Start()
{
    // Deletes records left in the pool from an earlier level; the pending point stays in the list.
    gTimePointPool.Clear();
    mClock = 0.0f;
    mCursor = 0;
    mDispatched = 0;
    mStageCursor = 0;
}

void EventQueue::Advance()
{
    // PeekDue compares point times against this running sum.
    mClock += gFrameDelta;
}

TimePoint* EventQueue::PeekDue() const
{
    // Mode 2 keeps the cursor at 0, so this looks at the single pending point.
    if (mCursor >= mTimePoints.size())
        return nullptr;
    TimePoint* point = mTimePoints[mCursor].get();
    // A point is due once the clock reaches its time. For example, time 12.5 gives null at clock
    // 12.4 and returns the point at 12.5.
    return point->time <= mClock ? point : nullptr;
}

TimePoint* EventQueue::TakeDue()
{
    // Hands over the front point whether it is due or not; PeekDue is the due check.
    if (mMode == kModeGenerated) {
        TimePoint* taken = nullptr;
        if (!mTimePoints.empty()) {
            taken = mTimePoints.front().release();
            // Clearing mListed lets gTimePointPool.Push accept the record later; from here on, the
            // caller owns it.
            taken->mListed = false;
            mTimePoints.erase(mTimePoints.begin());
        }
        // The next point is drawn even when the list was empty, so after a null return a fresh
        // pending point exists whenever there is a stage.
        Generate();
        mCursor = 0;
        return taken;
    }
    if (mCursor >= mTimePoints.size())
        return nullptr;
    TimePoint* point = mTimePoints[mCursor].get();
    ++mCursor;
    // mDispatched moves only here, in fixed mode, so GetProgress stays 0 in generated mode.
    ++mDispatched;
    return point;
}

float EventQueue::GetProgress() const
{
    // For example, 3 points taken out of 12 gives 0.25.
    return mTimePoints.empty() ? 0.0f : float(mDispatched) / float(mTimePoints.size());
}

void EventQueue::AdvanceMoneyGoal()
{
    // While stages remain, the next stage's points become the goal, and Generate draws from that
    // stage from now on.
    if (mStageCursor + 1 < mStages.size()) {
        ++mStageCursor;
        mPreviousGoal = mMoneyGoal;
        mMoneyGoal = mStages[mStageCursor].points;
        return;
    }
    // After the last stage the goals go on in the last stage's step, and its templates keep generating. Goals of
    // any size come from the level file: the step is taken wide and the goal held to 32 bits.
    const int64_t step = int64_t{mMoneyGoal} - mPreviousGoal;
    mPreviousGoal = mMoneyGoal;
    // For example, with stages of 100 and 250, the step after the last is 150 and the goals go
    // 400, 550 and so on. With one stage of 100, the step from 0 is 100, giving 200, 300. With no
    // stages, both goals are 0 and stay 0.
    mMoneyGoal = static_cast<int32_t>(std::clamp<int64_t>(mMoneyGoal + step, INT32_MIN, INT32_MAX));
}

void EventQueue::Recycle(TimePoint* point)
{
    // Fixed mode ignores the record because mTimePoints still owns it; Push would refuse a listed
    // record in any case.
    if (mMode == kModeGenerated)
        gTimePointPool.Push(point);
}

void EventQueue::Clear()
{
    // The pool is global, so clearing this queue also deletes records pooled by any other.
    mTimePoints.clear();
    gTimePointPool.Clear();
    mStages.clear();
    mTemplates.clear();
    mCursor = 0;
    mDispatched = 0;
    mClock = 0.0f;
    mStageCursor = 0;
    mPreviousGoal = 0;
    mMoneyGoal = 0;
}

// ---- Generation --------------------------------------------------------------------------------------------------

namespace {

/// The entry that a draw in [0, total] picks: the first whose weight exceeds what is left of the draw. The draw
/// includes its upper bound, so one that passes every entry takes the last entry of non-zero weight. -1 when no
/// entry has weight.
template <class Entries>
int PickWeighted(const Entries& entries, float total)
{
    float left = RandFloatRange(0.0f, total);
    int last = -1;
    // For example, with weights 2, 0, 3 (total 5): a draw of 1.5 picks index 0; a draw of 4 passes
    // index 0 (leaving 2) and index 1, then picks index 2; a draw of exactly 5 passes all three
    // and returns 2, the last entry with weight.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].prob > left)
            return int(i);
        left -= entries[i].prob;
        if (entries[i].prob > 0.0f)
            last = int(i);
    }
    return last;
}

} // namespace

void EventQueue::Generate()
{
    if (mStageCursor >= mStages.size())
        return; // no stage to generate from
    // A pooled record is reused when there is one, otherwise a new one is made; either way, Fill
    // resets it first.
    TimePoint* point = gTimePointPool.Take();
    std::unique_ptr<TimePoint> record(point ? point : new TimePoint());
    Fill(*record, mStages[mStageCursor]);
    // Template times are offsets from now. For example, a draw of 7 at clock 42 makes the point
    // due at 49.
    record->time += mClock;
    // Listed again, so the pool refuses the record while the queue owns it.
    record->mListed = true;
    mTimePoints.push_back(std::move(record));
}

void EventQueue::Fill(TimePoint& point, const Stage& stage) const
{
    // Reset is needed because a pooled record still carries its old orders, and AddOrders appends
    // to them.
    point.Reset();
    const int chosen = PickWeighted(stage.templates, stage.totalWeight);
    if (chosen < 0)
        return; // a stage without weight: an empty time point
    const TimePointTemplate& entry = stage.templates[size_t(chosen)];
    point.event = entry.event;
    point.type = entry.type;
    point.time = RandFloatRange(entry.timeMin, entry.timeMax);

    // Never null here, because entries without a template were skipped at load.
    const OrderTemplate& orders = *entry.orderTemplate;
    // Stand orders are always added; this draw over standProb + sitProb decides whether sit orders
    // are added too. For example, with standProb 0.7 and sitProb 0.3, draws above 0.7 (about three
    // in ten) also add sit orders.
    const float side = RandFloatRange(0.0f, orders.standProb + orders.sitProb);
    AddOrders(orders.stand, orders.standTotal, point);
    if (side > orders.standProb)
        AddOrders(orders.sit, orders.sitTotal, point);
}

void EventQueue::AddOrders(const std::vector<OrderList>& lists, float total, TimePoint& point)
{
    // The first list always adds an order when the draw is above 0; each later one while the running sum of the
    // lists' weights stays below the draw.
    float left = RandFloatRange(0.0f, total);
    // For example, with lists of prob 0.5, 0.3 and 0.2 and a draw of 0.6: the first list adds an
    // order (leaving 0.1), the second adds one (leaving -0.2), and the loop stops before the
    // third.
    for (const OrderList& list : lists) {
        if (!(left > 0.0f))
            break;
        // Each list adds at most one order, picked by weight. A list with no weighted order adds
        // none but still uses up its prob.
        const int chosen = PickWeighted(list.orders, list.totalWeight);
        if (chosen >= 0)
            point.params.push_back(list.orders[size_t(chosen)].name);
        left -= list.prob;
    }
}
