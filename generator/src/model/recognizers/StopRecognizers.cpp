// The stop recognizer (route start, arrivals and departures at intermediate stops, route end)
// and the depart recognizer (the start of every route part, with the connection road ahead).

#include "config/CDirConfigFactsI.h"
#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "generator/CDirStopI.h"
#include "generator/CFactsAccessI.h"
#include "generator/RecognitionAttributes.h"
#include "generator/RecognitionData.h"
#include "generator/Recognizers.h"
#include "route/CDirectionsNetworkI.h"
#include "route/CPathI.h"
#include "route/RouteMeasures.h"

#include <cfloat>
#include <stdexcept>

namespace
{
// Stop information values.
constexpr double kRouteStart = 9.0;
constexpr double kArrival = 2.0;
constexpr double kDeparture = 1.0;
constexpr double kRouteEnd = 18.0;
// Departure kinds.
constexpr double kDepartStart = 1.0;
constexpr double kDepartContinue = 2.0;
} // namespace

// ---- stop recognizer ----

CStopRecognizer::CStopRecognizer(std::uint32_t recognizerId) noexcept : m_recognizerId(recognizerId)
{
}

// Makes a point result that differs between the stop events in two things: the value that tells
// the kind of event, and the stop index it is filed under.
void CStopRecognizer::Emit(CRecognitionResultColl& results,
                           std::uint32_t index,
                           double value,
                           std::uint32_t stopIndex) const
{
    CMyUnkPtr<CRecognitionData> data = MakeMyUnk<CRecognitionData>();
    data->SetDouble(kRecAttrStopInfo, value);
    const SPathPosition position = GetIndexPosition(index);
    AddResult(results, m_recognizerId, position, position, stopIndex, data);
}

// Derives the events at index from the number of stops passed between the element before it and
// the element at it. Unlike the depart recognizer it also accepts index n, the position after the
// last element, where the route end is reported.
bool CStopRecognizer::Recognize(std::uint32_t index, CMyUnkPtr<CRecognitionResultCollI>& results)
{
    const std::uint32_t n = GetElementCount();
    // At index 0 there is no element before, and 0xFFFFFFFF acts as -1: the unsigned difference
    // cur - prev then becomes cur + 1, so the route start counts as one passed stop.
    const std::uint32_t prev = index == 0 ? 0xFFFFFFFFu : GetStopIndexOf(index - 1);
    std::uint32_t cur = 0;
    if (index == n)
    {
        CMyUnkPtr<CDirStopsCollI> stops;
        EnsureImplemented(GetPath() && GetPath()->GetStops(stops) && stops &&
                          stops->GetCount() >= 2);
        // After the last element the current stop is the last one of the path. The check for two
        // stops makes sure that there is a start and an end, and that the subtraction cannot wrap.
        cur = stops->GetCount() - 1;
    }
    else
        cur = GetStopIndexOf(index);
    // Route parts never decrease along a path, and the last element's part lies before the last
    // stop; otherwise the count of stops passed would wrap.
    if (index != 0 && cur < prev)
        throw std::runtime_error("User erro.");
    std::uint32_t d = cur - prev;
    if (d == 0)
        return false;

    CMyUnkPtr<CRecognitionResultColl> coll;
    GetResultColl(coll);
    std::uint32_t base = 0;
    if (index == 0)
    {
        // The start has its own event, so it is taken out of the count. With cur 2 at index 0, d
        // goes from 3 to 2, and the start is followed by two arrival and departure pairs for stops
        // that are passed at once.
        --d;
        Emit(*coll, index, kRouteStart, 0);
    }
    else
        base = prev;
    // At the route's end the last stop gets the end event in place of an arrival and a departure,
    // so one round is left out. With prev 1 and cur 3 at index n, one pair is emitted, and then
    // the end under index 2.
    const std::uint32_t k = index == n ? 1 : 0;
    for (std::uint32_t step = k; step < d; ++step)
    {
        // The arrival is filed under the route part that ends and the departure under the one that
        // begins, so base moves on between the two calls.
        Emit(*coll, index, kArrival, base);
        ++base;
        Emit(*coll, index, kDeparture, base);
    }
    if (index == n)
        Emit(*coll, index, kRouteEnd, base);
    results = coll;
    return true;
}

// ---- depart recognizer ----

CDepartRecognizer::CDepartRecognizer(std::uint32_t recognizerId,
                                     CDirConfigRecognizerI& configuration,
                                     const CMyUnkPtr<CDirectionsNetworkI>& network,
                                     const CMyUnkPtr<CFactsAccessI>& facts)
    : m_recognizerId(recognizerId)
{
    const char16_t* factName = nullptr;
    // A missing parameter is replaced by an empty name, so that the lookup below is not given a
    // null pointer.
    if (configuration.GetParam(eRPFactConnectionRoad, factName) == 0 || factName == nullptr)
        factName = u"";
    const double departToward = GetRecognizerNumber(configuration, eRPDepartTowardThreshold, 0.1);
    // The close-points threshold is kept whether or not the connection-road search is enabled:
    // it is the arm of the geometric turn angle as well.
    m_closePointsThreshold =
        GetRecognizerNumber(configuration, eRPClosePointsThreshold, kClosePointsMiles);
    std::uint32_t length = 0xFFFFFFFFu;
    std::uint32_t fact = 0xFFFFFFFFu;
    if (network && network->FindAttribute(u"LENGTH", length))
        m_lengthAttribute = length;
    if (facts && facts->GetFactIndex(factName, fact))
        m_connectionRoadFact = fact;
    // The search for the connection road needs both the length attribute and the fact. m_facts is
    // stored when both were found, and Recognize takes it as the switch, so m_network is set
    // whenever the search runs.
    if (m_lengthAttribute != 0xFFFFFFFFu && m_connectionRoadFact != 0xFFFFFFFFu)
    {
        m_network = network;
        m_departTowardThreshold = departToward;
        m_facts = facts;
    }
}

CDepartRecognizer::~CDepartRecognizer() = default;

// Reports the first element of each route part, recognized by a stop index that differs from that
// of the element before. The result is given whether or not a connection road is found; that road
// is an additional attribute.
bool CDepartRecognizer::Recognize(std::uint32_t index, CMyUnkPtr<CRecognitionResultCollI>& results)
{
    if (index >= GetElementCount())
        return false;
    double kind = kDepartStart;
    const std::uint32_t stop = GetStopIndexOf(index);
    if (index != 0)
    {
        if (GetStopIndexOf(index - 1) == stop)
            return false;
        kind = kDepartContinue;
    }

    CMyUnkPtr<CRecognitionResultColl> coll;
    GetResultColl(coll);
    CMyUnkPtr<CRecognitionData> data = MakeMyUnk<CRecognitionData>();
    data->SetDouble(kRecAttrDepartureKind, kind);
    data->SetDouble(kRecAttrClosePointsThreshold, m_closePointsThreshold);
    if (m_facts)
    {
        SFactPosition found;
        found.position = SPathPosition(0xFFFFFFFFu, DBL_MAX);
        // The search starts at the next element, so a fact on the departing element itself does
        // not count as the road ahead.
        if (m_facts->FindFactPosition(index + 1, m_connectionRoadFact, found))
        {
            const std::uint32_t element = found.position.element;
            const double distance = SumAttributeBetweenPositions(
                *m_network, m_lengthAttribute, SPathPosition(index, 0.0), found.position);
            // The road must be near and must come before the next stop. With the default threshold
            // of 0.1, one that begins 0.08 ahead is recorded and one at 0.12 is not; one beyond a
            // stop is left out at any distance.
            if (distance <= m_departTowardThreshold && stop == GetStopIndexOf(element))
                data->SetDouble(kRecAttrConnectionRoad, static_cast<double>(element));
        }
    }
    const SPathPosition position(index, 0.0);
    AddResult(*coll, m_recognizerId, position, position, stop, data);
    results = coll;
    return true;
}
