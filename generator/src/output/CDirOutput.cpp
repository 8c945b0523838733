/*
 * Resolves the network attributes that the route output measures with, and converts lengths from
 * miles to the output's unit. ConfigureAttributes takes the road-name field from the style and
 * looks it up on the network along with the fixed names; a missing TIME, SHAPE or LEVEL only
 * leaves its flag at 0. The indices found are kept in members, and SumBetween applies one to
 * m_network, which is stored by a separate call and has to be set before the first sum.
 */
#include "output/CDirOutput.h"

#include "config/CDirConfigI.h"
#include "config/CDirConfigNetworkI.h"
#include "config/CNamesSetupI.h"
#include "generator/CDirGeneratorI.h"
#include "language/CDirTextGeneratorI.h"
#include "route/CDirectionsNetworkI.h"
#include "route/CNetworkAttributeI.h"
#include "route/RouteMeasures.h"
#include "route/TurnGeometry.h"

#include <stdexcept>

namespace
{

constexpr double kMetersPerMile = 1609.33;
constexpr double kFeetPerMile = 5280.0;
constexpr double kYardsPerMile = 1760.0;
constexpr double kMetersPerNauticalMile = 1853.0;

} // namespace

CDirOutput::CDirOutput() = default;

CDirOutput::~CDirOutput() = default;

void CDirOutput::SetRoadGroup(const CMyUnkPtr<CRoadGroupHlp>& roadGroup)
{
    m_roadGroup = roadGroup;
}

void CDirOutput::ConfigureAttributes(const CMyUnkPtr<CDirectionsNetworkI>& network,
                                     const CMyUnkPtr<CDirConfigStyleI>& style)
{
    CMyUnkPtr<CDirConfigNetworkI> section;
    if (style)
        style->GetNetwork(section);
    CMyUnkPtr<CNamesSetupI> names;
    if (!section || section->GetNamesSetup(names) == 0 || !names)
        throw std::runtime_error("Not implemented");
    // With an empty setup the field keeps its earlier value, and the road-name lookup below uses
    // that.
    if (names->GetCount() > 0)
        m_roadNameField = names->GetFieldName(0, eNamesFieldName);

    if (!network->FindAttribute(u"LENGTH", m_lengthAttribute))
        throw std::runtime_error("Generic exception");
    if (!network->FindAttribute(m_roadNameField.GetText(), m_roadNameAttribute))
        throw std::runtime_error("Generic exception");
    m_timeFound = network->FindAttribute(u"TIME", m_timeAttribute) ? 1u : 0u;
    m_shapeFound = network->FindAttribute(u"SHAPE", m_shapeAttribute) ? 1u : 0u;
    // Cleared first so that configuring again cannot keep an old 1. LEVEL counts only when its
    // values are integers.
    m_levelUsable = 0;
    if (network->FindAttribute(u"LEVEL", m_levelAttribute))
    {
        CMyUnkPtr<CNetworkAttributeI> level;
        if (network->GetAttribute(m_levelAttribute, level) && level &&
            level->GetValueType() == kAttributeValueInteger)
            m_levelUsable = 1;
    }
}

// For example, 10 miles give 16.0933 kilometers or 52800 feet. A unit code without a case here
// returns the miles unchanged.
double CDirOutput::ConvertLength(double miles) const noexcept
{
    switch (m_lengthUnits)
    {
    case kLengthUnitKilometer:
        return miles * kMetersPerMile / 1000.0;
    case kLengthUnitMeter:
        return miles * kMetersPerMile;
    case kLengthUnitFoot:
        return miles * kFeetPerMile;
    case kLengthUnitYard:
        return miles * kYardsPerMile;
    case kLengthUnitNauticalMile:
        return miles * kMetersPerMile / kMetersPerNauticalMile;
    default:
        return miles;
    }
}

double CDirOutput::SumBetween(std::uint32_t attribute,
                              const SPathPosition& begin,
                              const SPathPosition& end) const
{
    return SumAttributeBetweenPositions(*m_network, attribute, begin, end);
}
