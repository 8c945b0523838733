// The side valency and street side calculators.

#include "generator/SideCalculators.h"

#include "core/CMyUnkWrap.h"
#include "generator/CDirStopI.h"
#include "route/CMappedPathBrowser.h"
#include "route/CPathElementI.h"
#include "route/CPathI.h"
#include "route/RouteMeasures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace
{
constexpr std::uint32_t kNoAzimuth = 0xFFFFFFFFu;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr std::int32_t kBlocked = std::numeric_limits<std::int32_t>::max();

// Side codes of the working records.
constexpr std::uint32_t kSideLeft = 0;
constexpr std::uint32_t kSideRight = 1;
constexpr std::uint32_t kSideFree = 2;
constexpr std::uint32_t kSideNone = 3;

std::uint32_t AsUnsigned(double degrees)
{
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(degrees));
}

// Adds without passing the blocked cost (which stays blocked).
std::int32_t AddCost(std::int32_t a, std::int32_t b)
{
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    return sum >= kBlocked ? kBlocked : static_cast<std::int32_t>(sum);
}
} // namespace

// ---- side valency ----

CMyUnkPtr<CSideValencyCalcI>
CSideValencyCalcIm::Create(const CMyUnkPtr<CDirectionsNetworkI>& network)
{
    std::uint32_t fromAzimuth = 0;
    std::uint32_t shape = 0;
    CMyUnkPtr<CDistanceCalculatorI> distances;
    if (!network || !network->FindAttribute(u"FROMAZIMUTH", fromAzimuth) ||
        !network->FindAttribute(u"SHAPE", shape) || !network->GetTables(distances) || !distances)
        return {};
    return MakeMyUnk<CSideValencyCalcIm>(network, fromAzimuth, shape, distances);
}

CSideValencyCalcIm::CSideValencyCalcIm(CMyUnkPtr<CDirectionsNetworkI> network,
                                       std::uint32_t fromAzimuth,
                                       std::uint32_t shape,
                                       CMyUnkPtr<CDistanceCalculatorI> distances)
    : m_network(std::move(network)), m_fromAzimuth(fromAzimuth), m_shape(shape),
      m_distances(std::move(distances))
{
}

void CSideValencyCalcIm::Calc(std::uint32_t a,
                              std::uint32_t b,
                              double toAzimuth,
                              double fromAzimuth,
                              std::uint32_t& left,
                              std::uint32_t& right)
{
    const std::uint64_t key = (static_cast<std::uint64_t>(a) << 32) | b;
    auto found = m_counts.find(key);
    if (found == m_counts.end())
        found = m_counts.emplace(key, Compute(a, b, toAzimuth, fromAzimuth)).first;
    left = found->second.left;
    right = found->second.right;
}

void CSideValencyCalcIm::CollectAdjacent(std::uint32_t a,
                                         std::uint32_t b,
                                         CMyVector<std::uint32_t>& adjacent,
                                         bool& same)
{
    SNetworkElement ra;
    SNetworkElement rb;
    m_network->GetRouteElement(a, ra);
    m_network->GetRouteElement(b, rb);
    same = ra.sourceId == rb.sourceId;
    CMyUnkPtr<CAdjBrowserI> browser;
    bool found = false;
    if (same)
        found = m_network->GetAdjacencies(a, 1, 0, browser);
    else if (m_network->GetAdjacenciesEx(a, rb.sourceId, 1, 0, browser))
        found = true;
    else
    {
        CMyUnkPtr<CAdjBrowserI> atB;
        if (m_network->GetAdjacenciesEx(b, ra.sourceId, 0, 0, atB) && atB)
        {
            std::uint32_t edge = 0;
            std::uint32_t junction = 0;
            while (atB->Next(edge, junction))
            {
                SNetworkElement re;
                m_network->GetRouteElement(edge, re);
                const std::uint32_t identity =
                    re.anyPosition != 0 ? re.enclosingEdgeId : re.elementId;
                if (identity == ra.elementId)
                {
                    found = m_network->GetAdjacencies(edge, 1, 0, browser);
                    break;
                }
            }
        }
    }
    if (!found || !browser)
        return;
    std::uint32_t edge = 0;
    std::uint32_t junction = 0;
    while (browser->Next(edge, junction))
    {
        SNetworkElement re;
        m_network->GetRouteElement(edge, re);
        const std::uint32_t identity =
            re.anyPosition != 0 && !same ? re.enclosingEdgeId : re.elementId;
        if (identity != rb.elementId)
            adjacent.Add(edge);
    }
}

bool CSideValencyCalcIm::Direction(std::uint32_t element, bool atEnd, double& angle)
{
    SRouteLineContext context;
    context.network = m_network.Get();
    context.shapeAttribute = m_shape;
    if (!ReadElementPolyline(context, element, m_points) || m_points.GetSize() < 2)
        return false;
    const std::int32_t n = m_points.GetSize();
    const std::int32_t origin = atEnd ? n - 1 : 0;
    const std::int32_t step = atEnd ? -1 : 1;
    double along = 0.0;
    for (std::int32_t k = origin + step; k >= 0 && k < n; k += step)
    {
        double miles = 0.0;
        if (!m_distances->GetDistance(m_points[k - step], m_points[k], miles))
            throw std::runtime_error("Generic exception");
        along += miles;
        if (along >= kSideDirectionLength)
        {
            const SPointF64& from = atEnd ? m_points[k] : m_points[origin];
            const SPointF64& to = atEnd ? m_points[origin] : m_points[k];
            angle = std::atan2(to.y - from.y, to.x - from.x);
            return true;
        }
    }
    return false;
}

CSideValencyCalcIm::SCounts
CSideValencyCalcIm::Compute(std::uint32_t a, std::uint32_t b, double t, double f)
{
    SCounts counts;
    CMyVector<std::uint32_t> adjacent;
    bool same = true;
    CollectAdjacent(a, b, adjacent, same);
    const std::uint32_t T = AsUnsigned(t);
    const std::uint32_t F = AsUnsigned(f);
    // A missing azimuth (-1) of the junction or of a road decides by the shape directions.
    const bool junctionKnown = T != kNoAzimuth && F != kNoAzimuth;
    CMyVector<std::uint32_t> kept;
    for (const std::uint32_t e : adjacent)
    {
        const std::uint32_t az =
            static_cast<std::uint32_t>(m_network->GetIntValue(e, m_fromAzimuth));
        if (!junctionKnown || az == kNoAzimuth)
            kept.Add(e);
        else if (T < az && az < F)
            ++counts.left;
        else if (F < az && az < T)
            ++counts.right;
        else if ((az > T && az > F) || (az < T && az < F))
            ++(T > F ? counts.left : counts.right);
        else
            kept.Add(e);
    }
    if (kept.IsEmpty())
        return counts;
    double arriving = 0.0;
    if (!Direction(a, true, arriving))
        return counts;
    for (const std::uint32_t e : kept)
    {
        double leaving = 0.0;
        if (!Direction(e, false, leaving))
            continue;
        double d = leaving - arriving;
        d = d > 0.0 ? kTwoPi - d : std::fabs(d);
        std::int32_t degrees = static_cast<std::int32_t>(d * kDegreesPerRadian + 0.5);
        if (degrees <= -180)
            degrees += 360;
        if (degrees > 180)
            degrees -= 360;
        if (degrees < 0)
            ++counts.left;
        else if (degrees > 0)
            ++counts.right;
    }
    return counts;
}

// ---- street side ----

CMyUnkPtr<CStreetSideCalcI> CStreetSideCalcIm::Create(const CMyUnkPtr<CDirectionsNetworkI>& network,
                                                      const CMyUnkPtr<CSideValencyCalcI>& valency,
                                                      const CMyUnkPtr<CMappedPathBrowser>& browser)
{
    std::uint32_t to = 0;
    std::uint32_t from = 0;
    std::uint32_t turn = 0;
    if (!network || !valency || !browser || !network->FindAttribute(u"TOAZIMUTH", to) ||
        !network->FindAttribute(u"FROMAZIMUTH", from) ||
        !network->FindAttribute(u"TURNANGLE", turn))
        return {};
    return MakeMyUnk<CStreetSideCalcIm>(network, valency, browser, to, from, turn);
}

CStreetSideCalcIm::CStreetSideCalcIm(CMyUnkPtr<CDirectionsNetworkI> network,
                                     CMyUnkPtr<CSideValencyCalcI> valency,
                                     CMyUnkPtr<CMappedPathBrowser> browser,
                                     std::uint32_t toAzimuth,
                                     std::uint32_t fromAzimuth,
                                     std::uint32_t turnAngle)
    : m_network(std::move(network)), m_valency(std::move(valency)), m_browser(std::move(browser)),
      m_toAzimuth(toAzimuth), m_fromAzimuth(fromAzimuth), m_turnAngle(turnAngle)
{
}

bool CStreetSideCalcIm::GetSide(std::uint32_t element, std::uint32_t& side)
{
    if (element >= static_cast<std::uint32_t>(m_sides.GetSize()) ||
        m_sides[static_cast<std::int32_t>(element)] == 0)
        return false;
    side = m_sides[static_cast<std::int32_t>(element)];
    return true;
}

namespace
{
struct SSideRecord
{
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    std::uint32_t turn = 3;
    std::uint32_t side = kSideNone;
    std::int32_t leftToLeft = 0;
    std::int32_t rightToRight = 0;
    std::int32_t leftToRight = 0;
    std::int32_t rightToLeft = 0;
};

std::uint32_t SideOfStop(CDirStopsCollI* stops, std::uint32_t index)
{
    CMyUnkPtr<CDirStopI> stop;
    if (stops == nullptr || !stops->GetItem(index, stop) || !stop)
        throw std::runtime_error("Not implemented");
    switch (stop->GetCurbApproach())
    {
    case 0:
        return kSideFree;
    case 1:
        return kSideRight;
    case 2:
        return kSideLeft;
    default:
        return kSideNone;
    }
}

std::uint32_t TurnKind(double angle)
{
    angle = std::fmod(angle, 360.0);
    if (angle < 0.0)
        angle += 360.0;
    if (angle > 15.0 && angle < 180.0)
        return 1;
    if (angle > 180.0 && angle < 345.0)
        return 0;
    if (angle == 180.0)
        return 2;
    return 3;
}
} // namespace

void CStreetSideCalcIm::Reset(const CMyUnkPtr<CPathI>& path)
{
    m_path = path;
    m_sides.Resize(0);
    m_entryCount = m_browser->GetPairCount();
    const std::uint32_t n = m_entryCount;
    if (n == 0 || !path)
        return;
    CMyUnkPtr<CDirStopsCollI> stops;
    path->GetStops(stops);

    CMyVector<SSideRecord> records;
    records.Resize(static_cast<std::int32_t>(n));
    std::uint32_t lastStopIndex = 0xFFFFFFFFu;
    for (std::uint32_t u = 0; u < n; ++u)
    {
        SSideRecord& r = records[static_cast<std::int32_t>(u)];
        const SMappedPair& pair = m_browser->GetPair(u);
        const bool last = u + 1 == n;
        CMyUnkPtr<CPathElementI> element;
        if (!path->GetElement(pair.pathElement, element) || !element)
            throw std::runtime_error("Not implemented");
        const std::uint32_t leg = element->GetStopIndex();
        // The first entry of leg s takes stop s, the last entry the stop after its leg.
        if (leg == lastStopIndex && !last)
            r.side = kSideFree;
        else
            r.side = SideOfStop(stops.Get(), last ? leg + 1 : leg);
        lastStopIndex = leg;

        if (!last)
        {
            const std::uint32_t here = pair.mappedElement;
            const std::uint32_t next = m_browser->GetPair(u + 1).mappedElement;
            r.turn = TurnKind(m_network->GetDoubleValue(next, m_turnAngle));
            m_valency->Calc(here, next, m_network->GetIntValue(here, m_toAzimuth),
                            m_network->GetIntValue(next, m_fromAzimuth), r.left, r.right);
        }
        const std::int32_t a =
            static_cast<std::int32_t>(std::min<std::uint32_t>(r.left, 0x3FFFFFFFu)) * 2 +
            (r.turn == 1 ? 1 : 0);
        const std::int32_t b =
            static_cast<std::int32_t>(std::min<std::uint32_t>(r.right, 0x3FFFFFFFu)) * 2 +
            (r.turn == 0 ? 1 : 0);
        if (r.turn == 2)
            r.leftToLeft = r.rightToRight = r.leftToRight = r.rightToLeft = 3;
        else
        {
            r.leftToLeft = a + 1;
            r.rightToRight = b + 1;
            r.leftToRight = r.rightToLeft = std::min(a, b) + 3;
        }
        if (r.side == kSideLeft)
            r.rightToRight = r.rightToLeft = kBlocked;
        if (r.side == kSideRight)
            r.leftToLeft = r.leftToRight = kBlocked;
    }

    for (std::uint32_t u = 0; u + 2 < n; ++u)
    {
        const SSideRecord& r = records[static_cast<std::int32_t>(u)];
        SSideRecord& s = records[static_cast<std::int32_t>(u + 1)];
        const std::int32_t l = std::min(r.leftToLeft, r.rightToLeft);
        const std::int32_t rr = std::min(r.rightToRight, r.leftToRight);
        s.leftToLeft = AddCost(s.leftToLeft, l);
        s.leftToRight = AddCost(s.leftToRight, l);
        s.rightToRight = AddCost(s.rightToRight, rr);
        s.rightToLeft = AddCost(s.rightToLeft, rr);
    }

    if (n > 1 && records[static_cast<std::int32_t>(n - 1)].side == kSideFree)
        records[static_cast<std::int32_t>(n - 1)].side = kSideRight;
    std::uint32_t carried = records[static_cast<std::int32_t>(n - 1)].side;
    for (std::uint32_t u = n - 1; u-- > 0;)
    {
        SSideRecord& r = records[static_cast<std::int32_t>(u)];
        if (r.side == kSideLeft || r.side == kSideRight)
            carried = r.side;
        else if (carried == kSideLeft)
        {
            r.side = r.rightToLeft <= r.leftToLeft ? kSideRight : kSideLeft;
            carried = r.side;
        }
        else if (carried == kSideRight)
        {
            r.side = r.leftToRight < r.rightToRight ? kSideLeft : kSideRight;
            carried = r.side;
        }
        else if (r.side == kSideFree)
            carried = records[static_cast<std::int32_t>(u + 1)].side == kSideRight ? kSideRight
                                                                                   : kSideLeft;
        else
            carried = kSideNone;
    }

    for (std::uint32_t u = 0; u < n; ++u)
    {
        const SSideRecord& r = records[static_cast<std::int32_t>(u)];
        if (r.side != kSideLeft && r.side != kSideRight)
            continue;
        const std::uint32_t element = m_browser->GetPair(u).mappedElement;
        if (element >= static_cast<std::uint32_t>(m_sides.GetSize()))
            m_sides.Resize(static_cast<std::int32_t>(element + 1));
        m_sides[static_cast<std::int32_t>(element)] = r.side == kSideRight ? 1u : 2u;
    }
}
