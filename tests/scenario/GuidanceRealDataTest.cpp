// Directions on real extracts judged as a traveller would: seeded routes by car and on foot on
// Monaco, Andorra and part of Campo Grande, each located, solved and directed through the route
// command's path (host/import/NetworkRoute.h, agents/RouteDirections.h) with the shipped styles,
// and every item held against the junctions of the imported streets (docs/guidance.md):
//   - every leg has exactly one departure, with a heading, and one arrival;
//   - a fork has a second way on within 60 degrees of straight ahead;
//   - no item lies within 20 m of the one before it, unless it is the arrival or the one before
//     is the departure (a route that starts at a maneuver says it right after its departure);
//   - no straight, bear or fork item leads onto the street the route is on where the road goes
//     on within 20 degrees of straight, unless a bear or fork is a real choice: another way on
//     ahead leads elsewhere (see RealChoice); a walker's crossing to the other side of the street
//     walked along ("Cross the street and continue on ...") is something to do, no such item;
//   - fewer than 3 items in 100 lie at an obvious through junction (the route keeps its street
//     within 20 degrees of straight and every other way on lies more than 60 degrees off).
// The figures are printed (ROVADEL_GUIDANCE_ALL=1 also lists every item that breaks a rule). Every
// rule holds on every extract by car and on foot; on foot the close pairs and the same street
// keep a ceiling per extract (none today), the most a change may leave.

#include "agents/RouteDirections.h"
#include "com/NameTables.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/import/NetworkRoute.h"
#include "host/import/OsmImport.h"
#include "host/network/NetworkStore.h"
#include "platform/com/ComPtr.h"
#include "support/config/InstallationFolder.h"
#include "support/network/ClassRows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace host = rovadel::host;
namespace osm = rovadel::host::osm;
namespace directions = rovadel::directions;

namespace
{
using rovadel::test::RowInteger;
using rovadel::test::RowText;

constexpr double kPi = 3.14159265358979323846;
// Bearings are read this far from the junction along each way.
constexpr double kBearingMeters = 10.0;
// A way's onward heading is read over the 10 m up to this far along it; a way then more than 90
// degrees off straight ahead turns back (a U-turn link, a loop).
constexpr double kOnwardMeters = 50.0;
// Another way on that goes this far without a junction of its own, or meeting the route, leads
// elsewhere.
constexpr double kElsewhereMeters = 150.0;

using Point = std::pair<double, double>;

double Distance(const Point& a, const Point& b)
{
    return std::hypot(b.first - a.first, b.second - a.second);
}

// The point at a distance along a polyline (its last point where it is shorter).
Point PointAt(const std::vector<Point>& line, double meters)
{
    double walked = 0.0;
    for (std::size_t k = 1; k < line.size(); ++k)
    {
        const double step = Distance(line[k - 1], line[k]);
        if (step > 0.0 && walked + step >= meters)
        {
            const double t = (meters - walked) / step;
            return {line[k - 1].first + t * (line[k].first - line[k - 1].first),
                    line[k - 1].second + t * (line[k].second - line[k - 1].second)};
        }
        walked += step;
    }
    return line.back();
}

double Length(const std::vector<Point>& line)
{
    double length = 0.0;
    for (std::size_t k = 1; k < line.size(); ++k)
        length += Distance(line[k - 1], line[k]);
    return length;
}

std::optional<double> BearingOf(const Point& from, const Point& to)
{
    if (Distance(from, to) == 0.0)
        return std::nullopt;
    return std::atan2(to.first - from.first, to.second - from.second) * 180.0 / kPi;
}

// Degrees clockwise from north of the line from the first point of a polyline to its point
// kBearingMeters along it (or its last point); nullopt for a polyline of no length.
std::optional<double> BearingAlong(const std::vector<Point>& line)
{
    if (line.size() < 2)
        return std::nullopt;
    double walked = 0.0;
    std::size_t k = 1;
    for (; k < line.size(); ++k)
    {
        walked += Distance(line[k - 1], line[k]);
        if (walked >= kBearingMeters)
            break;
    }
    return BearingOf(line.front(), line[std::min(k, line.size() - 1)]);
}

// The heading of a polyline over the 10 m up to kOnwardMeters along it (its last 10 m where it
// is shorter, its first bearing where it is no longer than 10 m).
std::optional<double> OnwardBearing(const std::vector<Point>& line)
{
    const double length = std::min(Length(line), kOnwardMeters);
    if (length <= kBearingMeters)
        return BearingAlong(line);
    return BearingOf(PointAt(line, length - kBearingMeters), PointAt(line, length));
}

// a - b in [-180, 180).
double Difference(double a, double b)
{
    double d = std::fmod(a - b, 360.0);
    if (d < -180.0)
        d += 360.0;
    if (d >= 180.0)
        d -= 360.0;
    return d;
}

// The junctions of the imported streets: at each, the ways that leave it that the mode may take,
// each with its bearing.
class Junctions
{
  public:
    static std::pair<long long, long long> Key(const Point& p)
    {
        return {std::llround(p.first), std::llround(p.second)};
    }

    struct Way
    {
        double bearing = 0.0;
        double onward = 0.0;
        Point far;
        double length = 0.0;
        // The way's first vertex after the junction.
        Point second;
    };

    Junctions(const host::NetworkDescription& network, bool walking)
    {
        for (const host::ClassDescription& c : network.classes)
        {
            if (c.name != osm::kStreetsClass)
                continue;
            for (const host::ClassRow& row : c.rows)
            {
                std::vector<Point> shape = row.parts.front();
                const std::u16string oneway = RowText(row, u"Oneway");
                const bool along = walking ? RowInteger(row, u"NoWalking") == 0
                                           : oneway != u"TF" && RowInteger(row, u"NoCarsFT") == 0;
                const bool against = walking ? RowInteger(row, u"NoWalking") == 0
                                             : oneway != u"FT" && RowInteger(row, u"NoCarsTF") == 0;
                m_streets.push_back(shape);
                if (along)
                    Add(shape);
                std::vector<Point> reversed(shape.rbegin(), shape.rend());
                if (against)
                    Add(reversed);
            }
        }
    }

    // The ways on leaving the junction at the point (within a metre), none when none is there.
    const std::vector<Way>* At(const Point& p) const
    {
        const auto found = m_ways.find(Key(p));
        return found != m_ways.end() ? &found->second : nullptr;
    }
    // Whether a street meets at the point (open to the mode or not).
    bool IsJunction(const Point& p) const { return m_ways.count(Key(p)) != 0; }

    const std::vector<std::vector<Point>>& Streets() const { return m_streets; }

  private:
    void Add(const std::vector<Point>& line)
    {
        const std::optional<double> bearing = BearingAlong(line);
        const std::optional<double> onward = OnwardBearing(line);
        if (bearing && onward)
            m_ways[Key(line.front())].push_back(
                {*bearing, *onward, line.back(), Length(line), line[1]});
    }

    std::map<std::pair<long long, long long>, std::vector<Way>> m_ways;
    std::vector<std::vector<Point>> m_streets;
};

struct Figures
{
    int routes = 0;
    int refused = 0;
    int legs = 0;
    int legsWrong = 0;
    int items = 0;
    int forks = 0;
    int forksWithoutSecondWay = 0;
    int closePairs = 0;
    int sameStreet = 0;
    int atObviousJunction = 0;
    std::vector<std::string> examples;
};

bool IsType(const directions::DirectionsItem& item, const char* type)
{
    return item.type == std::string("tovuDMT") + type;
}

bool SaysAHeading(const std::string& text)
{
    for (const char* word : {"north", "south", "east", "west"})
        if (text.find(word) != std::string::npos)
            return true;
    return false;
}

// Whether another way on at a junction is a choice the traveller really has beside the route's
// way: it lies ahead (within 60 degrees of straight), does not turn back within 50 m (a U-turn
// link to the other carriageway, a turning loop) and leads elsewhere: followed on from the
// junction, it reaches a junction with a choice of its own (a roundabout's ring, a side road),
// ends, or goes on for 150 m before it meets the route again. A branch that only runs beside
// the route's and meets it again is no choice: nothing is decided there.
bool RealChoice(const Junctions& junctions,
                const Point& at,
                const Junctions::Way& way,
                double ahead,
                const std::set<std::pair<long long, long long>>& route)
{
    if (std::fabs(Difference(way.bearing, ahead)) > 60.0 ||
        std::fabs(Difference(way.onward, ahead)) > 90.0)
        return false;
    Point from = at;
    Point node = way.far;
    double walked = way.length;
    while (walked < kElsewhereMeters)
    {
        if (route.count(Junctions::Key(node)) != 0)
            return false;
        const std::vector<Junctions::Way>* on = junctions.At(node);
        const Junctions::Way* next = nullptr;
        int count = 0;
        // The junction's own list, not a copy: next points into it after the loop.
        if (on != nullptr)
            for (const Junctions::Way& w : *on)
                if (Junctions::Key(w.far) != Junctions::Key(from))
                {
                    next = &w;
                    ++count;
                }
        if (count != 1)
            return true;
        from = node;
        node = next->far;
        walked += next->length;
    }
    return true;
}

// Judges one route's items; adds to the figures.
void Judge(const directions::DirectionsReport& report,
           const Junctions& junctions,
           Figures& figures,
           const std::string& route)
{
    const auto& items = report.items;
    std::map<std::uint32_t, std::pair<int, int>> legs; // departures, arrivals
    auto example = [&](const std::string& what, std::size_t i)
    {
        if (figures.examples.size() < (std::getenv("ROVADEL_GUIDANCE_ALL") ? 1000u : 12u))
        {
            char at[64];
            std::snprintf(at, sizeof at, " at %.1f,%.1f", items[i].x, items[i].y);
            std::string said = "\"" + items[i].text + "\" (" + items[i].type.substr(7) + ")";
            if (i > 0)
                said = "\"" + items[i - 1].text + "\" (" + items[i - 1].type.substr(7) +
                       "), then " + said;
            figures.examples.push_back(route + " item " + std::to_string(i + 1) + at + ": " + what +
                                       ": " + said);
        }
    };
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        const directions::DirectionsItem& item = items[i];
        if (item.kind == 9)
        {
            ++legs[item.stopIndex].first;
            if (!SaysAHeading(item.text))
            {
                ++legs[item.stopIndex].second; // counts the leg wrong below
                example("a departure without a heading", i);
            }
            continue;
        }
        if (item.kind == 8)
        {
            ++legs[item.stopIndex].second;
            continue;
        }
        ++figures.items;
        if (i == 0)
            continue;
        const directions::DirectionsItem& before = items[i - 1];
        const double gap = (item.cumulative - before.cumulative) * 1000.0;
        if (gap < 20.0 && before.kind != 9)
        {
            ++figures.closePairs;
            example("within 20 m of the item before", i);
        }
        // The route's heading into the junction and out of it.
        std::vector<Point> back(before.shape.rbegin(), before.shape.rend());
        const std::optional<double> backBearing = BearingAlong(back);
        const std::optional<double> leaving = BearingAlong(item.shape);
        if (!item.hasPoint || !backBearing || !leaving)
            continue;
        const double ahead = *backBearing + 180.0;
        const double turn = Difference(*leaving, ahead);
        const std::vector<Junctions::Way>* ways = junctions.At({item.x, item.y});
        // The other ways on: not the way back, not the route's own.
        std::vector<double> others;
        std::vector<const Junctions::Way*> otherWays;
        if (ways != nullptr)
        {
            // The route's own way: the one along the item's first piece of shape, else the one
            // that leaves in its direction.
            const Junctions::Way* own = nullptr;
            for (const Junctions::Way& way : *ways)
                if (item.shape.size() > 1 &&
                    Junctions::Key(way.second) == Junctions::Key(item.shape[1]))
                    own = &way;
            for (const Junctions::Way& way : *ways)
            {
                const double off = Difference(way.bearing, ahead);
                if (std::fabs(Difference(way.bearing, *backBearing)) < 10.0)
                    continue;
                if (own == nullptr && std::fabs(Difference(way.bearing, *leaving)) < 10.0)
                    own = &way;
                if (&way == own)
                    continue;
                others.push_back(off);
                otherWays.push_back(&way);
            }
        }
        const bool fork =
            IsType(item, "ForkLeft") || IsType(item, "ForkRight") || IsType(item, "ForkCenter");
        if (fork)
        {
            ++figures.forks;
            bool second = false;
            for (const double off : others)
                second = second || std::fabs(off) <= 60.0;
            if (!second)
            {
                ++figures.forksWithoutSecondWay;
                example("a fork without a second way on ahead", i);
            }
        }
        // A crossing of the street walked along changes the side, whatever its maneuver type.
        const bool crossing = item.text.rfind("Cross the street", 0) == 0;
        const bool sameStreet = !item.street.empty() && item.street == before.street && !crossing;
        const bool bear = IsType(item, "BearLeft") || IsType(item, "BearRight");
        bool realChoice = false;
        if (sameStreet && (fork || bear))
        {
            // The route's way on from the junction, as far as the choice is followed.
            std::set<std::pair<long long, long long>> along;
            for (std::size_t k = i; k < items.size(); ++k)
                for (const Point& p : items[k].shape)
                    along.insert(Junctions::Key(p));
            for (const Junctions::Way* way : otherWays)
                realChoice =
                    realChoice || RealChoice(junctions, {item.x, item.y}, *way, ahead, along);
        }
        if (sameStreet && std::fabs(turn) < 20.0 && !realChoice &&
            (fork || bear || IsType(item, "Straight")))
        {
            ++figures.sameStreet;
            example("straight on along the same street", i);
        }
        bool farOff = ways != nullptr;
        for (const double off : others)
            farOff = farOff && std::fabs(off) > 60.0;
        // A roundabout is a maneuver of its own, whatever its entry looks like.
        const bool roundabout = IsType(item, "Roundabout");
        if (sameStreet && std::fabs(turn) < 20.0 && farOff && !roundabout)
        {
            ++figures.atObviousJunction;
            example("at an obvious through junction", i);
        }
    }
    for (const auto& [leg, counts] : legs)
    {
        ++figures.legs;
        if (counts.first != 1 || counts.second != 1)
            ++figures.legsWrong;
    }
}

// The most items of a kind allowed on foot (the rule is none).
struct Ceilings
{
    int closePairs;
    int sameStreet;
};

struct Extract
{
    const char* file;
    int driving;
    int walking;
    Ceilings walkingCeilings;
};

class GuidanceOnRealData : public ::testing::TestWithParam<Extract>
{
};

TEST_P(GuidanceOnRealData, SeededRoutesSayWhatATravellerNeedsAndNothingElse)
{
    const rovadel::test::InstallationFolder installation(ROVADEL_INSTALLED_DATA);
    const Extract& extract = GetParam();
    const std::string osmPath = std::string(ROVADEL_SCENARIO_DATA) + "/" + extract.file;
    osm::ImportSummary summary;
    const host::NetworkDescription network = osm::BuildOsmNetwork(osmPath, {}, summary);
    const std::string path = std::string("/vsimem/guidance-real/") + extract.file + ".gpkg";
    ComPtr<host::IWorkspace> workspace;
    ASSERT_EQ(S_OK, host::CreateGeoPackageWorkspace(path, workspace.Put()));
    ASSERT_EQ(S_OK, host::WriteNetworkDataset(workspace.Get(), network));
    const ComPtr<host::INetworkDataset> dataset = osm::OpenRouteNetwork(path);

    for (const bool walking : {false, true})
    {
        SCOPED_TRACE(walking ? "on foot" : "by car");
        const Junctions junctions(network, walking);
        std::mt19937 random(walking ? 51u : 15u);
        // A place along a street, chosen by street and fraction.
        auto place = [&]
        {
            const auto& streets = junctions.Streets();
            const auto& shape = streets[random() % streets.size()];
            const std::size_t k = random() % (shape.size() - 1);
            const double s = std::uniform_real_distribution<double>(0.1, 0.9)(random);
            return osm::StopPoint{shape[k].first + s * (shape[k + 1].first - shape[k].first),
                                  shape[k].second + s * (shape[k + 1].second - shape[k].second)};
        };
        osm::RouteOptions routeOptions;
        routeOptions.walking = walking;
        directions::DirectionsOptions options;
        options.walking = walking;
        options.kilometres = true;
        Figures figures;
        const int wanted = walking ? extract.walking : extract.driving;
        for (int attempt = 0; figures.routes < wanted && attempt < 4 * wanted; ++attempt)
        {
            const std::vector<osm::StopPoint> stops = {place(), place()};
            osm::SolvedRoute solved;
            try
            {
                solved = osm::SolveRouteWithContext(dataset, stops, routeOptions);
            }
            catch (const osm::RouteError&)
            {
                ++figures.refused;
                continue;
            }
            // A session is bound to its solve's context: one for each route.
            directions::DirectionsSession session =
                directions::OpenDirectionsSession(solved, options);
            // The complete texts, with each item's street string.
            session.core->SetOutputType(tovuDOTCompleteNoEvents);
            const directions::DirectionsReport report =
                directions::GenerateDirections(session, solved, options);
            ++figures.routes;
            char name[96];
            std::snprintf(name, sizeof name, "route %d (%.1f,%.1f to %.1f,%.1f)", figures.routes,
                          stops[0].x, stops[0].y, stops[1].x, stops[1].y);
            Judge(report, junctions, figures, name);
        }
        const double per100 =
            figures.items > 0 ? 100.0 * figures.atObviousJunction / figures.items : 0.0;
        std::printf("%s %s: %d routes (%d pairs refused), %d legs (%d without one departure with "
                    "a heading and one arrival), %d items, %d forks (%d without a second way on "
                    "ahead), %d items within 20 m of the one before, %d straight on along the "
                    "same street, %.1f per 100 items at an obvious through junction\n",
                    extract.file, walking ? "walking" : "driving", figures.routes, figures.refused,
                    figures.legs, figures.legsWrong, figures.items, figures.forks,
                    figures.forksWithoutSecondWay, figures.closePairs, figures.sameStreet, per100);
        std::string examples;
        for (const std::string& e : figures.examples)
            examples += "\n  " + e;
        if (std::getenv("ROVADEL_GUIDANCE_ALL"))
            std::printf("%s\n", examples.c_str());
        EXPECT_EQ(figures.routes, wanted);
        EXPECT_EQ(figures.legsWrong, 0) << examples;
        const Ceilings most = walking ? extract.walkingCeilings : Ceilings{0, 0};
        EXPECT_EQ(figures.forksWithoutSecondWay, 0) << examples;
        EXPECT_LE(figures.closePairs, most.closePairs) << examples;
        EXPECT_LE(figures.sameStreet, most.sameStreet) << examples;
        EXPECT_LT(per100, 3.0) << examples;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Extracts,
    GuidanceOnRealData,
    ::testing::Values(Extract{"monaco.osm.gz", 100, 50, {0, 0}},
                      Extract{"andorra.osm.pbf", 100, 50, {0, 0}},
                      Extract{"campo-grande.osm.gz", 100, 50, {0, 0}}),
    [](const ::testing::TestParamInfo<Extract>& param)
    {
        std::string name = param.param.file;
        return name.substr(0, name.find_first_of(".-"));
    });
} // namespace
