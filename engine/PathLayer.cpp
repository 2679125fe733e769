/*
 * Holds the points and edges of one walking-graph layer, builds composite layers out of loaded
 * ones, and searches and walks routes on a layer. LoadLayer reads a document's element into a
 * plain layer. CopyLayer, then MergeLayer and AddPoint, build the composite that PathGraph
 * searches, and DropZeroLengthEdges prunes it. SearchRoute works on copies of the points and
 * edges, so it changes only mRoute. FollowRoute then turns a distance walked into a position on
 * that route.
 */
#include "engine/PathLayer.h"

#include "engine/EngineLog.h"
#include "engine/EngineServices.h"
#include "engine/XmlConfig.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

namespace {

// The differences are taken in 64 bits because two 32-bit coordinates can lie up to 2^32 apart.
// They are narrowed to float only after that.
float Distance(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    const float dx = static_cast<float>(static_cast<int64_t>(x1) - x0);
    const float dy = static_cast<float>(static_cast<int64_t>(y1) - y0);
    return std::sqrt(dx * dx + dy * dy);
}

// Holds a wide result to the int32 range instead of letting the narrowing wrap. For example,
// 3000000000 becomes 2147483647.
int32_t Clamp32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Edges are undirected, so A-B and B-A count as the same edge.
bool SameEnds(const PathEdge& a, const PathEdge& b)
{
    return (a.p1 == b.p1 && a.p2 == b.p2) || (a.p1 == b.p2 && a.p2 == b.p1);
}

// Only these two reader outcomes give the point a place; any other outcome refuses the point.
bool IsPlace(XmlNumber read)
{
    return read == XmlNumber::Read || read == XmlNumber::Missing;
}

} // namespace

// mRefused goes too, so a layer made by CopyLayer answers WasRefused with false for every name.
void PathLayer::Clear()
{
    mPoints.clear();
    mEdges.clear();
    mRefused.clear();
    mComposite = false;
}

void PathLayer::LoadLayer(pugi::xml_node element)
{
    // Loading replaces the whole layer and leaves it non-composite, so later merges and added
    // points are ignored on it.
    Clear();
    for (pugi::xml_node node : element.child("points").children("point")) {
        PathPoint point;
        point.name = XmlReadString(node, "name");
        point.direction = XmlReadString(node, "direction");
        // A walk point has no default place: one off the scene leaves the walks it joins, and the day, unplayable.
        // Told once, by the reader, as what it is; the edges that name it are not told again.
        constexpr const char* kLeftOut = "the point is left out and the day cannot be played";
        const bool x = IsPlace(XmlReadNumber(node, "x", point.x, EngineServices::kSceneLeft,
                                             EngineServices::kSceneRight, {}, XmlOutside::Refuse, kLeftOut));
        // y is not read once x has failed, so one bad point produces a single message from the
        // reader.
        const bool y = x && IsPlace(XmlReadNumber(node, "y", point.y, EngineServices::kSceneTop,
                                                  EngineServices::kSceneBottom, {}, XmlOutside::Refuse, kLeftOut));
        if (!x || !y) {
            mRefused.insert(point.name);
            // A refused point still marks the file it came from as faulty, while the rest of the
            // layer goes on loading.
            EngineNoteLevelFault(XmlFileOf(node));
            continue;
        }
        if (point.name == kPathSelf) {
            EngineContentWarning("path graph: the point name \"%s\" is reserved; point refused", kPathSelf);
            continue;
        }
        mPoints.emplace(point.name, point); // the first of a name stays
    }
    for (pugi::xml_node node : element.child("edges").children("edge")) {
        PathEdge edge;
        edge.p1 = XmlReadString(node, "p1");
        edge.p2 = XmlReadString(node, "p2");
        // Edges are not checked against the points here. An edge naming an unknown point is kept
        // and makes SearchRoute fail later.
        if (edge.p1 == kPathSelf || edge.p2 == kPathSelf) {
            EngineContentWarning("path graph: edge <%s - %s> names the reserved point \"%s\"; edge refused",
                                 edge.p1.c_str(), edge.p2.c_str(), kPathSelf);
            continue;
        }
        mEdges.push_back(edge);
    }
}

void PathLayer::CopyLayer(const PathLayer& source)
{
    // Clearing first leaves the copy with no refused names; the route searched earlier on this
    // layer is kept.
    Clear();
    mComposite = true;
    mPoints = source.mPoints;
    mEdges = source.mEdges;
}

void PathLayer::MergeLayer(const PathLayer& source)
{
    // A layer read from a document is left unchanged, and the call returns without a log.
    if (!mComposite)
        return;
    // emplace keeps an existing point, so when two layers have a point of one name, the layer
    // merged first decides its place.
    for (const auto& [name, point] : source.mPoints)
        mPoints.emplace(name, point);
    for (const PathEdge& edge : source.mEdges) {
        bool present = false;
        // The check also runs against edges pushed earlier in this loop, so duplicates inside the
        // source are dropped as well.
        for (const PathEdge& own : mEdges)
            present = present || SameEnds(own, edge);
        if (!present)
            mEdges.push_back(edge);
    }
}

void PathLayer::AddPoint(int32_t x, int32_t y, const std::string& name, const std::string& direction)
{
    if (!mComposite)
        return;
    if (name == kPathSelf) {
        EngineContentWarning("path graph: the point name \"%s\" is reserved; point refused", kPathSelf);
        return;
    }
    PathPoint point;
    point.x = x;
    point.y = y;
    point.name = name;
    point.direction = direction;
    // Unlike LoadLayer and MergeLayer, operator[] overwrites a point of the same name.
    mPoints[name] = point;
}

void PathLayer::DropZeroLengthEdges()
{
    std::erase_if(mEdges, [this](const PathEdge& edge) {
        const auto a = mPoints.find(edge.p1);
        const auto b = mPoints.find(edge.p2);
        // An edge naming a missing point is kept here; SearchRoute refuses every route while it
        // stays.
        if (a == mPoints.end() || b == mPoints.end())
            return false;
        if (a->second.x != b->second.x || a->second.y != b->second.y)
            return false;
        EngineContentWarning("path graph: edge <%s - %s> joins two points at (%d, %d); edge refused", edge.p1.c_str(),
                             edge.p2.c_str(), a->second.x, a->second.y);
        return true;
    });
}

bool PathLayer::HasPoint(const std::string& name) const
{
    return mPoints.count(name) != 0;
}

bool PathLayer::GetPointPosition(const std::string& name, int32_t& x, int32_t& y) const
{
    const auto it = mPoints.find(name);
    if (it == mPoints.end())
        return false;
    x = it->second.x;
    y = it->second.y;
    return true;
}

bool PathLayer::SearchRoute(const std::string& start, const std::string& target)
{
    // The search works on copies because cost and via are rewritten on every search. The layer's
    // own points keep their loaded values.
    std::map<std::string, PathPoint> points = mPoints;
    std::vector<PathEdge> edges = mEdges;
    for (auto& [name, point] : points) {
        point.cost = 0.0f;
        // The start is marked with kPathSelf so that no relaxation overwrites it and the walk back
        // stops there. A start name absent from the points leaves every via empty, so nothing is
        // reached.
        point.via = name == start ? kPathSelf : "";
    }
    for (PathEdge& edge : edges) {
        const auto a = points.find(edge.p1);
        const auto b = points.find(edge.p2);
        // One dangling edge is enough to refuse every route on this layer, whatever the start and
        // target.
        if (a == points.end() || b == points.end()) {
            mRoute.clear();
            return false;
        }
        edge.length = Distance(a->second.x, a->second.y, b->second.x, b->second.y);
    }

    // Every shortest route visits each point at most once, so it is found within one wave per point. The bound
    // only bites on data that the loaders refuse (zero-length edges), where equal costs could otherwise be passed
    // back and forth for ever.
    std::set<std::string> wave{start};
    size_t waves = 0;
    // Each wave relaxes outward from the points improved in the previous wave. Example: A(0,0),
    // B(3,4), C(6,8) with edges A-B, B-C and A-C, starting from A. The first wave gives B cost 5
    // and C cost 10, both via A. The second wave, from B, offers C cost 10 again, so C is now via
    // B. The third wave, from C, improves nothing, and the loop ends.
    while (!wave.empty()) {
        if (waves++ == points.size()) {
            EngineContentWarning("path graph: the search from <%s> did not settle after %zu waves; stopped",
                                 start.c_str(), points.size());
            break;
        }
        std::set<std::string> next;
        for (const std::string& name : wave) {
            const auto p = points.find(name);
            if (p == points.end())
                continue;
            for (const PathEdge& edge : edges) {
                const std::string* other = nullptr;
                if (edge.p1 == name)
                    other = &edge.p2;
                else if (edge.p2 == name)
                    other = &edge.p1;
                else
                    continue;
                const auto q = points.find(*other);
                if (q == points.end())
                    continue;
                const float newCost = edge.length + p->second.cost;
                PathPoint& to = q->second;
                // Equal cost replaces: of two equally long routes the one found later wins.
                if ((to.cost >= newCost || to.via.empty()) && to.via != kPathSelf) {
                    to.via = name;
                    to.cost = newCost;
                    // A point improved again is queued again, so its neighbours see the lower cost
                    // in the next wave.
                    next.insert(q->first);
                }
            }
        }
        wave = std::move(next);
    }

    // Walk back from the target; a chain longer than the number of points has looped.
    std::vector<const PathPoint*> chain;
    // The chain runs from the target back to the start. The start's via, kPathSelf, names no point
    // and ends the loop. An unreached target has an empty via and leaves the chain empty.
    for (auto it = points.find(target); it != points.end(); it = points.find(it->second.via)) {
        if (it->second.via.empty())
            break;
        if (chain.size() == points.size()) {
            EngineContentWarning("path graph: the walk back from <%s> loops; no route", target.c_str());
            mRoute.clear();
            return false;
        }
        chain.push_back(&it->second);
    }

    mRoute.clear();
    // Fewer than two points give no segment. This happens when start equals target (the chain
    // holds only the start) or when the target was not reached.
    if (chain.size() < 2)
        return false;
    // The chain is read in reverse, so segments run from start to target. Each segment takes the
    // facing direction stored on its end point.
    for (size_t i = chain.size() - 1; i > 0; --i) {
        const PathPoint& from = *chain[i];
        const PathPoint& to = *chain[i - 1];
        RouteSegment segment;
        segment.x0 = from.x;
        segment.y0 = from.y;
        segment.x1 = to.x;
        segment.y1 = to.y;
        segment.length = Distance(from.x, from.y, to.x, to.y);
        segment.direction = to.direction;
        mRoute.push_back(segment);
    }
    return true;
}

bool PathLayer::FollowRoute(float distance, Pyxo::Point& position, Pyxo::Point& direction) const
{
    if (mRoute.empty())
        return false;
    // Whole segment lengths are subtracted until the remaining distance falls within one segment.
    // Example: with segments of 5 and 5 and a distance of 7, the first is passed, d becomes 2, and
    // the second is walked to fraction 0.4.
    float d = distance;
    for (const RouteSegment& segment : mRoute) {
        if (segment.length >= d) {
            // A segment of no length (refused at load) is taken as walked to its end.
            float f = segment.length > 0.0f ? d / segment.length : 1.0f;
            if (!(f >= 0.0f)) // a negative or undefined distance stays at the start
                f = 0.0f;
            // Points may lie anywhere in 32 bits: the differences are taken wide and the results held to 32 bits.
            const int64_t dx = int64_t{segment.x1} - segment.x0;
            const int64_t dy = int64_t{segment.y1} - segment.y0;
            // direction is the segment's full offset, not a unit vector.
            direction = {Clamp32(dx), Clamp32(dy)};
            // The fraction times the offset is truncated toward zero. For example, 0.4 of an
            // offset of 3 moves 1 pixel.
            position = {Clamp32(segment.x0 + static_cast<int64_t>(f * static_cast<float>(dx))),
                        Clamp32(segment.y0 + static_cast<int64_t>(f * static_cast<float>(dy)))};
            return true;
        }
        d -= segment.length;
    }
    // Here the distance lies past every segment, so the walker stands on the route's last point.
    const RouteSegment& last = mRoute.back();
    position = {last.x1, last.y1};
    static const struct {
        const char* name;
        Pyxo::Point direction;
    } kDirections[] = {
        {"t", {0, -1}}, {"tr", {1, -1}}, {"r", {1, 0}},  {"br", {1, 1}},
        {"b", {0, 1}},  {"bl", {-1, 1}}, {"l", {-1, 0}}, {"tl", {-1, -1}},
    };
    // An empty or unlisted name matches no entry and leaves the caller's direction as it was.
    for (const auto& entry : kDirections) {
        if (last.direction == entry.name)
            direction = entry.direction;
    }
    return false;
}
