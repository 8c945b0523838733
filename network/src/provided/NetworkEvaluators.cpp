/*
 * Reads single values of route elements from the host's network and turns them into the numbers
 * the directions use. Evaluators fetch an edge or element through the shared
 * CNetworkElementsStorage at the moment a value is asked for and keep no values themselves; the
 * road group only translates what another evaluator returns. Failures become exceptions:
 * ThrowHostFailure separates lack of memory from bad data and from other host errors.
 */
#include "network/NetworkEvaluators.h"

#include "core/dirgen_data_error.h"
#include "platform/com/AutomationOwners.h"

#include <new>
#include <stdexcept>
#include <utility>

using rovadel::host::INetworkEdge;
using rovadel::host::INetworkElement;

namespace rovadel::network::detail
{
void ThrowHostFailure(HRESULT hr, bool dataError)
{
    // Memory is tested first, so a lack of it is reported as such even where the caller asked for
    // a data error.
    if (hr == E_OUTOFMEMORY)
        throw std::bad_alloc();
    if (dataError)
        throw dirgen_data_error();
    throw std::runtime_error("Generic exception");
}
} // namespace rovadel::network::detail

using rovadel::network::detail::ThrowHostFailure;

namespace
{
[[noreturn]] void ThrowGeneric() { throw std::runtime_error("Generic exception"); }
[[noreturn]] void ThrowNotImplemented() { throw std::runtime_error("Not implemented"); }
} // namespace

// Lengths become miles (a mile of 1609.33 m), times seconds.
bool CostUnitsFactor(std::int32_t units, double& factor) noexcept
{
    // The factor multiplies the host's value: 5000 metres give about 3.107 miles and 90 minutes
    // give 5400 seconds.
    switch (units)
    {
    case rovadel::host::kUnitsInches:
        factor = 1.5782828282828283e-05;
        return true;
    case rovadel::host::kUnitsFeet:
        factor = 0.0001893939393939394;
        return true;
    case rovadel::host::kUnitsYards:
        factor = 0.0005681818181818182;
        return true;
    case rovadel::host::kUnitsNauticalMiles:
        factor = 1.151410835565111;
        return true;
    case rovadel::host::kUnitsMillimeters:
        factor = 6.213765977145769e-07;
        return true;
    case rovadel::host::kUnitsCentimeters:
        factor = 6.213765977145769e-06;
        return true;
    case rovadel::host::kUnitsMeters:
        factor = 0.0006213765977145769;
        return true;
    case rovadel::host::kUnitsKilometers:
        factor = 0.6213765977145769;
        return true;
    case rovadel::host::kUnitsDecimalDegrees:
        // One fixed factor serves all positions and directions, although the length of a degree of
        // longitude shrinks towards the poles.
        factor = 68.35142574860346;
        return true;
    case rovadel::host::kUnitsDecimeters:
        factor = 6.213765977145769e-05;
        return true;
    case rovadel::host::kUnitsMinutes:
        factor = 60.0;
        return true;
    case rovadel::host::kUnitsHours:
        factor = 3600.0;
        return true;
    case rovadel::host::kUnitsDays:
        factor = 86400.0;
        return true;
    default:
        // The factor is left untouched, so the caller's initial value survives for units not
        // listed here.
        return false;
    }
}

// Azimuths

CRVAzimuthEvaluator::CRVAzimuthEvaluator(CMyUnkPtr<CNetworkElementsStorage> storage,
                                         std::uint32_t fromEnd)
    : m_storage(std::move(storage)), m_fromEnd(fromEnd != 0 ? 1u : 0u)
{
}

double CRVAzimuthEvaluator::GetDouble(std::uint32_t i)
{
    // An edge is read in the storage's own edge; anything else is asked for again to tell a
    // failed load from an element of another kind.
    INetworkEdge* edge = m_storage->LoadEdge(i);
    ComPtr<INetworkEdge> other;
    if (edge == nullptr)
    {
        ComPtr<INetworkElement> element;
        // Reached when the storage could not supply an edge: a failed query is a generic error,
        // while an element that is not an edge is reported as not implemented.
        if (!m_storage->QueryElement(i, element) || !element)
            ThrowGeneric();
        if (FAILED(element.As(other)) || !other)
            ThrowNotImplemented();
        edge = other.Get();
    }
    double degrees = 0.0;
    const HRESULT hr =
        m_fromEnd != 0 ? edge->get_FromAzimuth(&degrees) : edge->get_ToAzimuth(&degrees);
    // A failed azimuth read counts as a data error, unlike the failed loads above.
    if (FAILED(hr))
        ThrowHostFailure(hr, true);
    if (m_fromEnd != 0)
        return degrees;
    // The to azimuth is turned by half a circle and brought back to 0 or more: 270 becomes 90, and
    // 30 becomes -150 and then 210. A host value from 0 up to but not including 360 stays in that
    // range.
    double back = degrees - 180.0;
    if (back < 0.0)
        back += 360.0;
    return back;
}

// Road group

CRVRoadGroupEvaluator::CRVRoadGroupEvaluator(CMyUnkPtr<CAttributeEvalI> roadClass)
    : m_roadClass(std::move(roadClass))
{
}

std::int32_t CRVRoadGroupEvaluator::GetInt(std::uint32_t i)
{
    // No road class was named in the directions settings, so there is nothing to translate; -1
    // lies outside the groups returned below.
    if (!m_roadClass)
        return -1;
    const std::int32_t roadClass = m_roadClass->GetInt(i);
    // Classes 2 to 6 are renumbered and 10 to 15 pass unchanged. Whatever remains falls into group
    // 3, for example 1, 7 and 16.
    switch (roadClass)
    {
    case 2:
        return 2;
    case 3:
        return 0;
    case 4:
        return 1;
    case 5:
        return 4;
    case 6:
        return 6;
    default:
        return roadClass >= 10 && roadClass <= 15 ? roadClass : 3;
    }
}

// One way

CRVOneWayEvaluator::CRVOneWayEvaluator(ComPtr<rovadel::host::INetworkOneWay> oneWay,
                                       CMyUnkPtr<CNetworkElementsStorage> storage)
    : m_oneWay(std::move(oneWay)), m_storage(std::move(storage))
{
}

std::int32_t CRVOneWayEvaluator::GetInt(std::uint32_t i)
{
    // The record supplies the edge id and the direction in which the route uses it, which is all
    // the two queries below need.
    const SNetworkElement& record = m_storage->GetIndex()->GetRecord(i);
    rovadel::host::INetworkQuery* query = m_storage->GetQuery();
    INetworkEdge* edge = m_storage->GetEdge();
    if (query == nullptr || edge == nullptr)
        ThrowGeneric();
    const auto id = static_cast<std::int32_t>(record.elementId);
    const std::int32_t routeDirection =
        record.along != 0 ? rovadel::host::kEdgeAlong : rovadel::host::kEdgeAgainst;
    // The question is whether travel against the route is prohibited, so the edge is wanted in the
    // reverse of the route's direction.
    const std::int32_t opposite =
        record.along != 0 ? rovadel::host::kEdgeAgainst : rovadel::host::kEdgeAlong;
    // The reverse direction has to answer exactly S_OK; even another success code leads to the
    // second query. That one takes the route's own direction, and the prohibition is then tested
    // for it. Either query refills the storage's shared edge, so its former contents are gone
    // afterwards.
    if (query->QueryEdge(id, opposite, edge) != S_OK && FAILED(query->QueryEdge(id, routeDirection, edge)))
        ThrowGeneric();
    VARIANT_BOOL prohibited = VARIANT_FALSE;
    // Here too a success code other than S_OK is refused, since the flag would not be a reliable
    // answer.
    if (m_oneWay->IsProhibited(edge, &prohibited) != S_OK)
        ThrowGeneric();
    return prohibited == VARIANT_TRUE ? 1 : 0;
}

// Network attribute values

CRVAttributeEvaluator::CRVAttributeEvaluator(std::uint32_t attributeId,
                                             CMyUnkPtr<CNetworkElementsStorage> storage,
                                             std::uint32_t dataType,
                                             std::uint32_t hasFactor,
                                             double factor)
    : m_id(attributeId), m_storage(std::move(storage)), m_dataType(dataType),
      m_hasFactor(hasFactor != 0 ? 1u : 0u), m_factor(factor)
{
}

double CRVAttributeEvaluator::GetDouble(std::uint32_t i)
{
    // Uses the general element query and not LoadEdge, as attribute values can be read from
    // elements that are not edges.
    ComPtr<INetworkElement> element;
    if (!m_storage->QueryElement(i, element) || !element)
        ThrowGeneric();
    rovadel::com::VariantOwner value;
    const HRESULT hr = element->get_AttributeValue(static_cast<std::int32_t>(m_id), value.Put());
    if (FAILED(hr))
        ThrowHostFailure(hr, true);
    double result = 0.0;
    // The variant has to hold exactly the type that goes with the declared data type; nothing is
    // converted, because reading another member of the variant would give a meaningless number.
    switch (m_dataType)
    {
    case kNetworkDataInteger:
        if (value->vt != VT_I4)
            ThrowNotImplemented();
        result = static_cast<double>(value->lVal);
        break;
    case kNetworkDataSingle:
        if (value->vt != VT_R4)
            ThrowNotImplemented();
        result = static_cast<double>(value->fltVal);
        break;
    case kNetworkDataDouble:
        if (value->vt != VT_R8)
            ThrowNotImplemented();
        result = value->dblVal;
        break;
    case kNetworkDataBoolean:
        if (value->vt != VT_BOOL)
            ThrowNotImplemented();
        // A restriction in force is 1, as the solve's own values and the recognizers have it.
        result = value->boolVal != VARIANT_FALSE ? 1.0 : 0.0;
        break;
    default:
        // A data type without a numeric reading yields 0 whatever the host returned, and the
        // factor is not applied.
        return 0.0;
    }
    // Applied after the conversion to double, so integer values keep their fraction: 250 metres
    // become about 0.155 miles.
    if (m_hasFactor != 0)
        result *= m_factor;
    return result;
}
