// The ways on at a junction of the route and the obvious way on (generator/CWayOnJudge.h).

#include "generator/CWayOnJudge.h"

#include "config/CNamesSetupI.h"
#include "route/CDirShapeI.h"
#include "route/CDirectionsNetworkI.h"
#include "route/CDistanceCalculatorI.h"
#include "route/RouteMeasures.h"
#include "route/SNetworkElement.h"

#include <cmath>
#include <iterator>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <utility>

namespace
{
// Road groups (the ROADGROUP values).
constexpr std::int32_t kGroupRamp = 0;
constexpr std::int32_t kGroupFerry = 1;
constexpr std::int32_t kGroupHighway = 2;
constexpr std::int32_t kGroupStreet = 3;
constexpr std::int32_t kGroupRoundabout = 4;
constexpr std::int32_t kGroupMajorRoad = 6;
constexpr std::int32_t kGroupWalkway = 10;
constexpr std::int32_t kGroupTurningArc = 11;

// Bearings are read this far along a way: about the road a driver sees ahead, as the bearing
// of a first vertex a few metres out is not.
constexpr double kBearingMiles = 10.0 / 1609.344;
// A way's onward heading is read over the 10 m up to this far along it.
constexpr double kOnwardMiles = 50.0 / 1609.344;
// The longest first piece of the route's way that the route's heading is read past: the width of
// a side street whose two nodes carry a crossing a few metres apart.
constexpr double kCrossingPieceMiles = 5.0 / 1609.344;
// A way heading further than this off straight ahead turns back.
constexpr double kTurnsBackDegrees = 90.0;

bool IsKnownAzimuth(double value) noexcept { return std::isfinite(value) && value >= 0.0; }

// x brought into [-180, 180).
double ToSigned(double x) noexcept
{
    x = std::fmod(x, 360.0);
    if (x < -180.0)
        x += 360.0;
    if (x >= 180.0)
        x -= 360.0;
    return x;
}

bool SameName(const CMyString& a, const CMyString& b)
{
    return u_strcasecmp(reinterpret_cast<const UChar*>(a.GetText()),
                        reinterpret_cast<const UChar*>(b.GetText()), U_FOLD_CASE_DEFAULT) == 0;
}
} // namespace

bool SWayOn::TurnsBack() const noexcept { return std::fabs(onward) > kTurnsBackDegrees; }

CWayOnJudge::CWayOnJudge(CMyUnkPtr<CDirectionsNetworkI> network,
                         const CMyUnkPtr<CNamesSetupI>& names)
    : m_network(std::move(network))
{
    if (!m_network)
        return;
    const bool from = m_network->FindAttribute(u"FROMAZIMUTH", m_fromAzimuth);
    const bool to = m_network->FindAttribute(u"TOAZIMUTH", m_toAzimuth);
    m_azimuths = from && to;
    m_hasRoadGroup = m_network->FindAttribute(u"ROADGROUP", m_roadGroup);
    m_hasLength = m_network->FindAttribute(u"LENGTH", m_length);
    m_hasShape = m_network->FindAttribute(u"SHAPE", m_shape) &&
                 m_network->GetTables(m_calculator) && m_calculator;
    if (names && names->GetCount() > 0)
    {
        const CMyString& field = names->GetFieldName(0, eNamesFieldName);
        m_hasName = !field.IsEmpty() && m_network->FindAttribute(field.GetText(), m_name);
    }
}

CWayOnJudge::~CWayOnJudge() = default;

std::int32_t CWayOnJudge::GroupRank(std::int32_t group) noexcept
{
    switch (group)
    {
    case kGroupHighway:
        return 6;
    case kGroupMajorRoad:
        return 5;
    case kGroupStreet:
    case kGroupRoundabout:
        return 4;
    case kGroupRamp:
    case kGroupTurningArc:
        return 3;
    case kGroupFerry:
        return 2;
    case kGroupWalkway:
        return 1;
    case -1:
        return 4;
    default:
        // Stairs, escalators, elevators and pedestrian ramps.
        return 0;
    }
}

CMyString CWayOnJudge::NameOf(std::uint32_t element) const
{
    if (!m_hasName)
        return CMyString();
    const char16_t* text = m_network->GetStringValue(element, m_name);
    return CMyString(text != nullptr ? text : u"");
}

bool CWayOnJudge::ReadShape(std::uint32_t element)
{
    std::uint32_t count = 0;
    const CMyUnkPtr<CDirShapeI> shape =
        m_hasShape ? m_network->GetShapeValue(element, m_shape) : CMyUnkPtr<CDirShapeI>();
    if (!shape || shape->GetShapeType() != kShapeTypePolyline || shape->GetPartCount() != 1 ||
        !shape->QueryPointCount(count) || count < 2 || count > 0x7fffffffu / sizeof(SPointF64))
    {
        m_points.Resize(0);
        return false;
    }
    // Sized straight to the new count: every point is written over below.
    m_points.Resize(static_cast<std::int32_t>(count));
    std::uint32_t copied = 0;
    if (!shape->QueryPoints(0, m_points.GetData(), count, copied) || copied != count)
    {
        m_points.Resize(0);
        return false;
    }
    return true;
}

bool CWayOnJudge::LeavingBearings(std::uint32_t element, double& bearing, double& onward)
{
    if (!ReadShape(element))
        return false;
    const SPointF64 start = m_points[0];
    // The three walks go over the same legs: each is measured once.
    m_legs.clear();
    SPointF64 near;
    m_walked = 0.0;
    if (!PointAlong(start, 0, 1, kBearingMiles, near, &m_legs) || m_walked <= 0.0 ||
        !GetAzimuth(start, near, bearing, m_calculator.Get()))
        return false;
    onward = bearing;
    SPointF64 far;
    m_walked = 0.0;
    if (!PointAlong(start, 0, 1, kOnwardMiles, far, &m_legs) || m_walked <= kBearingMiles)
        return true;
    SPointF64 from;
    const double reach = m_walked - kBearingMiles;
    m_walked = 0.0;
    if (PointAlong(start, 0, 1, reach, from, &m_legs))
        GetAzimuth(from, far, onward, m_calculator.Get());
    return true;
}

bool CWayOnJudge::PointAlong(const SPointF64& start,
                             std::int32_t first,
                             std::int32_t step,
                             double target,
                             SPointF64& point,
                             std::vector<double>* legs)
{
    SPointF64 from = start;
    std::int32_t leg = 0;
    for (std::int32_t k = first; k >= 0 && k < m_points.GetSize(); k += step, ++leg)
    {
        const SPointF64& to = m_points[k];
        double miles = 0.0;
        if (legs != nullptr && static_cast<std::size_t>(leg) < legs->size())
            miles = (*legs)[static_cast<std::size_t>(leg)];
        else if (!m_calculator->GetDistance(from, to, miles))
            return false;
        else if (legs != nullptr)
            legs->push_back(miles);
        if (miles > 0.0 && m_walked + miles >= target)
        {
            const double t = (target - m_walked) / miles;
            point = {from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)};
            m_walked = target;
            return true;
        }
        m_walked += miles;
        from = to;
    }
    // The whole shape is shorter: its far end.
    point = from;
    return true;
}

bool CWayOnJudge::ArrivalBearing(std::uint32_t previous, bool alongRoute, double& bearing)
{
    // From the junction back along the route, over the elements before previous where the
    // arrival is a short piece (a junction mapped as several nodes, a stop just before it).
    m_walked = 0.0;
    if (!ReadShape(previous))
        return false;
    const SPointF64 junction = m_points[m_points.GetSize() - 1];
    SPointF64 from = junction;
    std::uint32_t element = previous;
    for (;;)
    {
        if (!PointAlong(from, m_points.GetSize() - 1, -1, kBearingMiles, from))
            return false;
        if (m_walked >= kBearingMiles || !alongRoute || element == 0 || !ReadShape(--element))
            break;
    }
    return m_walked > 0.0 && GetAzimuth(from, junction, bearing, m_calculator.Get());
}

bool CWayOnJudge::RouteLeavingBearing(std::uint32_t next, std::uint32_t routeCount, double& bearing)
{
    m_walked = 0.0;
    if (!ReadShape(next))
        return false;
    const SPointF64 junction = m_points[0];
    SPointF64 to = junction;
    std::uint32_t element = next;
    for (;;)
    {
        if (!PointAlong(to, 0, 1, kBearingMiles, to))
            return false;
        // A longer first piece is a way of its own: its own bearing stands.
        if (element == next && m_walked > kCrossingPieceMiles)
            return false;
        if (m_walked >= kBearingMiles || element + 1 >= routeCount || !ReadShape(++element))
            break;
    }
    return m_walked > 0.0 && GetAzimuth(junction, to, bearing, m_calculator.Get());
}

bool CWayOnJudge::Read(std::uint32_t previous,
                       std::uint32_t next,
                       bool alongRoute,
                       std::uint32_t routeCount)
{
    const std::uint64_t stamp = m_network ? m_network->GetAnswersStamp() : 0;
    if (stamp != 0 && stamp == m_lastRead.stamp && previous == m_lastRead.previous &&
        next == m_lastRead.next && alongRoute == m_lastRead.alongRoute &&
        routeCount == m_lastRead.routeCount)
        return m_lastRead.answer;
    m_lastRead.stamp = 0; // a read that throws leaves no answer behind
    const bool answer = ReadWays(previous, next, alongRoute, routeCount);
    m_lastRead = {stamp, previous, next, alongRoute, answer, routeCount};
    return answer;
}

bool CWayOnJudge::ReadWays(std::uint32_t previous,
                           std::uint32_t next,
                           bool alongRoute,
                           std::uint32_t routeCount)
{
    m_ways.Resize(0);
    m_obviousCount = 0;
    if (!m_network || !m_azimuths)
        return false;
    SNetworkElement p;
    SNetworkElement n;
    m_network->GetRouteElement(previous, p);
    m_network->GetRouteElement(next, n);
    // Only the ends of edges are junctions.
    if ((p.toFraction != 1.0 && p.anyPosition == 0) ||
        (n.fromFraction != 0.0 && n.anyPosition == 0))
        return false;
    const double arrivalAzimuth = m_network->GetDoubleValue(previous, m_toAzimuth);
    if (!IsKnownAzimuth(arrivalAzimuth))
        return false;
    // The heading the route arrives with, along the way; the azimuths otherwise.
    double heading = 0.0;
    const bool shapes = ArrivalBearing(previous, alongRoute, heading);
    m_arrivalName = NameOf(previous);

    CMyUnkPtr<CAdjBrowserI> adjacency;
    if (!m_network->GetAdjacencies(previous, 1, 1, adjacency) || !adjacency)
        return false;
    bool routeFound = false;
    std::uint32_t edge = 0;
    std::uint32_t far = 0;
    while (adjacency->Next(edge, far))
    {
        SNetworkElement e;
        m_network->GetRouteElement(edge, e);
        // The route's way may be a piece of the edge the junction lists (a stop lies on it).
        const bool isRoute = edge == next || (e.elementId == n.elementId &&
                                              e.sourceId == n.sourceId && e.along == n.along);
        // The way back along the arrival is no way on.
        if (!isRoute && e.elementId == p.elementId && e.sourceId == p.sourceId &&
            e.along != p.along)
            continue;
        const double leaving = m_network->GetDoubleValue(edge, m_fromAzimuth);
        if (!IsKnownAzimuth(leaving))
        {
            if (!isRoute)
                continue;
            m_ways.Resize(0);
            return false;
        }
        SWayOn way;
        way.element = edge;
        way.angle = ToSigned(leaving - arrivalAzimuth + 180.0);
        way.onward = way.angle;
        double bearing = 0.0;
        double onward = 0.0;
        if (shapes && LeavingBearings(edge, bearing, onward))
        {
            // The route's own way as the traveller sees it ahead, past a piece of a few metres.
            if (isRoute && edge == next && next + 1 < routeCount)
                RouteLeavingBearing(next, routeCount, bearing);
            way.angle = ToSigned(bearing - heading);
            way.onward = ToSigned(onward - heading);
        }
        way.group = m_hasRoadGroup ? m_network->GetIntValue(edge, m_roadGroup) : -1;
        way.isRoute = isRoute ? 1u : 0u;
        way.far = far;
        m_ways.Add(way);
        if (way.isRoute != 0 && !routeFound)
        {
            routeFound = true;
            std::swap(m_ways[0], m_ways[m_ways.GetSize() - 1]);
        }
    }
    if (!routeFound)
        m_ways.Resize(0);
    m_wayNames.Resize(m_ways.GetSize());
    m_wayNamesRead.Resize(0);
    m_wayNamesRead.Resize(m_ways.GetSize());
    m_previous = previous;
    m_next = next;
    return routeFound;
}

bool CWayOnJudge::IsJoined()
{
    if (m_ways.IsEmpty())
        return false;
    std::uint32_t fromJunction = 0;
    std::uint32_t toJunction = 0;
    m_network->GetEdgeJunctions(m_next, fromJunction, toJunction);
    SNetworkElement arrival;
    m_network->GetRouteElement(m_previous, arrival);
    CMyUnkPtr<CAdjBrowserI> leadingIn;
    if (!m_network->GetAdjacencies(m_next, 0, 1, leadingIn) || !leadingIn)
        return false;
    std::uint32_t edge = 0;
    std::uint32_t far = 0;
    while (leadingIn->Next(edge, far))
    {
        if (far == fromJunction || edge == m_previous)
            continue;
        SNetworkElement e;
        m_network->GetRouteElement(edge, e);
        if (e.elementId == arrival.elementId && e.sourceId == arrival.sourceId)
            continue;
        // A two-way road leads in as well as out.
        bool wayOn = false;
        for (const SWayOn& way : m_ways)
            wayOn = wayOn || way.far == far;
        if (!wayOn)
            return true;
    }
    return false;
}

bool CWayOnJudge::OtherWayReachesRoundabout(double miles)
{
    if (!m_hasRoadGroup || !m_hasLength)
        return false;
    for (const SWayOn& way : m_ways)
    {
        if (way.isRoute != 0 || way.TurnsBack() || way.group == kGroupRoundabout ||
            !(m_network->GetDoubleValue(way.element, m_length) <= miles))
            continue;
        CMyUnkPtr<CAdjBrowserI> beyond;
        if (!m_network->GetAdjacencies(way.element, 1, 1, beyond) || !beyond)
            continue;
        std::uint32_t edge = 0;
        std::uint32_t far = 0;
        while (beyond->Next(edge, far))
            if (m_network->GetIntValue(edge, m_roadGroup) == kGroupRoundabout)
                return true;
    }
    return false;
}

bool CWayOnJudge::CrossesRoad() const
{
    if (!m_hasRoadGroup || m_ways.IsEmpty() || m_ways[0].isRoute == 0)
        return false;
    const std::int32_t rank = GroupRank(m_ways[0].group);
    bool left = false;
    bool right = false;
    for (const SWayOn& way : m_ways)
    {
        if (way.isRoute != 0 || GroupRank(way.group) <= rank)
            continue;
        (way.angle < 0.0 ? left : right) = true;
    }
    return left && right;
}

const CMyString& CWayOnJudge::WayName(std::int32_t k)
{
    if (m_wayNamesRead[k] == 0)
    {
        m_wayNames[k] = NameOf(m_ways[k].element);
        m_wayNamesRead[k] = 1;
    }
    return m_wayNames[k];
}

bool CWayOnJudge::IsObvious(const SObviousRule& rule)
{
    if (m_ways.IsEmpty())
        return false;
    for (std::uint32_t k = 0; k < m_obviousCount; ++k)
    {
        const SObviousRule& kept = m_obvious[k].rule;
        if (kept.maxBend == rule.maxBend && kept.farOff == rule.farOff &&
            kept.nameMargin == rule.nameMargin && kept.minorMargin == rule.minorMargin)
            return m_obvious[k].answer;
    }
    const bool answer = IsObviousWay(0, rule);
    if (m_obviousCount < std::size(m_obvious))
        m_obvious[m_obviousCount++] = SObviousAnswer{rule, answer};
    return answer;
}

bool CWayOnJudge::HasObviousWay(const SObviousRule& rule)
{
    for (std::int32_t k = 0; k < m_ways.GetSize(); ++k)
        if (IsObviousWay(k, rule))
            return true;
    return false;
}

bool CWayOnJudge::IsObviousWay(std::int32_t index, const SObviousRule& rule)
{
    // Bearings are read to fractions of a degree; a threshold holds within half a degree.
    constexpr double kSlack = 0.5;
    const SWayOn& way = m_ways[index];
    const double bend = std::fabs(way.angle);
    if (bend > rule.maxBend + kSlack)
        return false;
    const bool keepsName = !m_arrivalName.IsEmpty() && SameName(WayName(index), m_arrivalName);
    for (std::int32_t k = 0; k < m_ways.GetSize(); ++k)
    {
        if (k == index)
            continue;
        const SWayOn& other = m_ways[k];
        const double off = std::fabs(other.angle) - bend;
        if (off >= rule.farOff - kSlack)
            continue;
        // The names are asked last: the angles and groups decide most ways.
        const bool minor =
            GroupRank(other.group) < GroupRank(way.group) ||
            (other.group == way.group && !WayName(index).IsEmpty() && WayName(k).IsEmpty());
        if (minor && off >= rule.minorMargin - kSlack)
            continue;
        if (keepsName && off >= rule.nameMargin - kSlack && !SameName(WayName(k), m_arrivalName))
            continue;
        return false;
    }
    return true;
}
