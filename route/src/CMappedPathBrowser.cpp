/*
 * Expands a path into a flat list of pairs, each joining a path element with a network element it
 * covers. Build asks the filter which elements to expand and the network what they cover; an
 * element that is not expanded is paired with itself. GetRelativePosition then reads a pair back
 * and places the covered element within its path element. Bind supplies the road group index that
 * NeedsMapping reads.
 */
#include "route/CMappedPathBrowser.h"

#include <cmath>

namespace
{

// Covered elements that start closer than this to their path element's start start with it.
constexpr double kSameStart = 1e-5;

} // namespace

void CMappedPathBrowser::Bind(const CMyUnkPtr<CDirectionsNetworkI>& network,
                              std::uint32_t roadGroupIndex)
{
    m_network = network;
    m_roadGroupIndex = roadGroupIndex;
    m_bound = network ? 1u : 0u;
}

// Leaves the browser unbound, so NeedsMapping answers false, while Build can still query this
// network.
void CMappedPathBrowser::SetNetwork(const CMyUnkPtr<CDirectionsNetworkI>& network)
{
    m_network = network;
    m_roadGroupIndex = 0xFFFFFFFFu;
    m_bound = 0;
}

// Each path element yields at least one pair, and pairs stay in path order. Without a filter all
// elements are accepted.
std::uint32_t CMappedPathBrowser::Build(const CMyUnkPtr<CPathI>& path)
{
    m_pairs.Resize(0);
    m_elementCount = path ? path->GetElementCount() : 0u;
    for (std::uint32_t e = 0; e < m_elementCount; ++e)
    {
        const bool accepted = m_filter == nullptr || m_filter(*this, e);
        bool mapped = false;
        if (accepted && m_network)
        {
            CMyUnkPtr<CNetElementsBrowserI> covered;
            if (m_network->GetCoveredElements(e, covered) && covered)
            {
                std::uint32_t m = 0;
                while (covered->Next(m))
                {
                    m_pairs.Add(SMappedPair{e, m});
                    mapped = true;
                }
            }
        }
        if (!mapped)
            m_pairs.Add(SMappedPair{e, e});
    }
    return GetPairCount();
}

double CMappedPathBrowser::GetRelativePosition(std::uint32_t index)
{
    const SMappedPair& pair = GetPair(index);
    SNetworkElement mapped;
    SNetworkElement element;
    m_network->GetRouteElement(pair.mappedElement, mapped);
    m_network->GetRouteElement(pair.pathElement, element);
    if (pair.mappedElement == pair.pathElement)
        return mapped.fromFraction;
    // An element used in full needs no rescaling, as its range is already 0 to 1.
    if (element.fromFraction <= 0.0 && element.toFraction >= 1.0)
        return mapped.fromFraction;
    const double d = mapped.fromFraction - element.fromFraction;
    if (std::fabs(d) < kSameStart)
        return 0.0;
    return d / (element.toFraction - element.fromFraction);
}

bool CMappedPathBrowser::NeedsMapping(std::uint32_t element)
{
    if (m_bound == 0)
        return false;
    const std::int32_t group = m_network->GetIntValue(element, m_roadGroupIndex);
    return group == 0 || group == 4;
}

bool CMappedPathBrowser::NeedsMappingFilter(CMappedPathBrowser& browser, std::uint32_t element)
{
    return browser.NeedsMapping(element);
}

bool CMappedPathBrowser::AcceptEveryElement(CMappedPathBrowser&, std::uint32_t) { return true; }
