/*
 * Counts the edges that meet a route element at its from or to end, by searching the network from
 * the junction there. GetValency prepares the evaluator on first use, tries the remembered answer,
 * and otherwise loads the edge, runs the search for that end and counts the result. The dataset's
 * mode decides how: either the plain number of adjacencies, or the largest group of edges from one
 * source, less one. The search objects are kept and used again, and so is the last answer.
 */
#include "network/CRVValencyAttrEvaluator.h"

#include "network/NetworkEvaluators.h"
#include "platform/com/AutomationOwners.h"

#include <stdexcept>
#include <utility>

using namespace rovadel::host;
using rovadel::network::detail::ThrowHostFailure;

namespace
{
// Element indexes are compared as non-negative 64-bit numbers and their neighbours reach down to
// -1 at the lowest, so this value matches none of them.
constexpr std::int32_t kNoElement = static_cast<std::int32_t>(0x80000000u);

[[noreturn]] void ThrowGeneric() { throw std::runtime_error("Generic exception"); }
[[noreturn]] void ThrowNotImplemented() { throw std::runtime_error("Not implemented"); }

// A failed set-up step: memory when the host says so, else a failed host call.
void CheckSetUp(HRESULT hr)
{
    if (FAILED(hr))
        ThrowHostFailure(hr, false);
}
} // namespace

CRVValencyAttrEvaluator::CRVValencyAttrEvaluator(CMyUnkPtr<CNetworkElementsStorage> storage)
    : m_storage(std::move(storage))
{
}

std::uint32_t CRVValencyAttrEvaluator::GetFromValency(std::uint32_t i) { return GetValency(i, 1); }

std::uint32_t CRVValencyAttrEvaluator::GetToValency(std::uint32_t i) { return GetValency(i, 0); }

void CRVValencyAttrEvaluator::ResetMemo()
{
    // Drops only the remembered answer; the mode, the hierarchy and the search objects stay.
    // Without this, an index of another route could match the answer of the former one.
    m_lastElement = kNoElement;
    m_lastEnd = 0;
    m_lastValency = 0;
    m_lastSourceId = kNoElement;
}

std::uint32_t CRVValencyAttrEvaluator::GetValency(std::uint32_t i, std::uint32_t end)
{
    if (m_prepared == 0)
        Prepare();
    // Widened before the subtraction below, so that element 0 gives -1 and does not wrap round to
    // a large index.
    const auto element = static_cast<std::int64_t>(i);
    // Neighbouring elements share a junction: the to end (0) of element 3 is the from end (1) of
    // element 4. An answer stored for (4, 1) therefore serves (3, 0), and the reverse.
    const bool sameJunction = (element == m_lastElement && end == m_lastEnd) ||
                              (end == 0 && m_lastElement == element + 1 && m_lastEnd == 1) ||
                              (end == 1 && m_lastElement == element - 1 && m_lastEnd == 0);
    std::uint32_t valency = 0;
    if (m_mode == static_cast<std::uint32_t>(kNetworkModePlainCount))
    {
        // In this mode the edge is loaded even for a remembered junction, because the answer is
        // reused only when the edge comes from the same source.
        ComPtr<INetworkEdge> edge = GetEdgeOf(i);
        std::int32_t sourceId = 0;
        if (FAILED(edge->get_SourceID(&sourceId)))
            ThrowGeneric();
        if (sameJunction && sourceId == m_lastSourceId)
            return m_lastValency;
        // The result belongs to a member of this object and is overwritten by the next search at
        // the same end, so it has to be read before then.
        INetworkAdjacencies* result = FindAdjacencies(edge.Get(), end);
        std::int32_t count = 0;
        if (FAILED(result->get_Count(&count)) || count < 0)
            ThrowGeneric();
        valency = static_cast<std::uint32_t>(count);
        m_lastSourceId = sourceId;
    }
    else
    {
        if (sameJunction)
            return m_lastValency;
        ComPtr<INetworkEdge> edge = GetEdgeOf(i);
        INetworkAdjacencies* result = FindAdjacencies(edge.Get(), end);
        valency = CountGroupedAdjacencies(result, edge.Get());
    }
    // Stored after the count has succeeded; a failed call leaves the earlier answer in place.
    m_lastElement = static_cast<std::int32_t>(i);
    m_lastEnd = end;
    m_lastValency = valency;
    return valency;
}

void CRVValencyAttrEvaluator::Prepare()
{
    INetworkQuery* query = m_storage ? m_storage->GetQuery() : nullptr;
    ComPtr<INetworkDatasetMode> dataset;
    if (query == nullptr || FAILED(ComPtr<INetworkQuery>(query).As(dataset)) || !dataset)
        ThrowNotImplemented();
    std::int32_t mode = 0;
    CheckSetUp(dataset->get_Mode(&mode));
    m_mode = static_cast<std::uint32_t>(mode);
    // Plain counting needs neither the hierarchy nor the work edge, so both are set up just for
    // the grouped count.
    if (mode != kNetworkModePlainCount)
    {
        m_hierarchy.Reset();
        m_hierarchyId = -1;
        std::int32_t count = 0;
        CheckSetUp(dataset->get_AttributeCount(&count));
        for (std::int32_t k = 0; k < count; ++k)
        {
            ComPtr<INetworkAttribute> attribute;
            CheckSetUp(dataset->get_Attribute(k, attribute.Put()));
            if (!attribute)
                ThrowGeneric();
            std::int32_t usage = 0;
            CheckSetUp(attribute->get_UsageType(&usage));
            // The first hierarchy attribute is taken and the search stops. When there is none, the
            // id stays -1, which ReadGroupKey and the search set-up treat as no hierarchy.
            if (usage == kUsageHierarchy)
            {
                std::int32_t id = -1;
                CheckSetUp(attribute->get_ID(&id));
                m_hierarchy = attribute;
                m_hierarchyId = id;
                break;
            }
        }
        ComPtr<INetworkElement> element;
        // One edge object is made here and refilled for each adjacency during counting.
        CheckSetUp(query->CreateNetworkElement(kElementEdge, element.Put()));
        if (!element)
            ThrowGeneric();
        if (FAILED(element.As(m_workEdge)) || !m_workEdge)
            ThrowNotImplemented();
    }
    // Set last, so that a preparation that throws is tried again on the next request.
    m_prepared = 1;
}

ComPtr<INetworkEdge> CRVValencyAttrEvaluator::GetEdgeOf(std::uint32_t i)
{
    // The quick way uses the edge the storage loads itself. When that gives nothing, the element
    // is queried separately, which tells a failed read from an element that is not an edge.
    if (INetworkEdge* loaded = m_storage->LoadEdge(i))
        return ComPtr<INetworkEdge>(loaded);
    ComPtr<INetworkElement> element;
    if (!m_storage->QueryElement(i, element) || !element)
        ThrowGeneric();
    ComPtr<INetworkEdge> edge;
    if (FAILED(element.As(edge)) || !edge)
        ThrowNotImplemented();
    return edge;
}

INetworkAdjacencies* CRVValencyAttrEvaluator::FindAdjacencies(INetworkEdge* edge, std::uint32_t end)
{
    // Each end has its own searcher and result, because the direction of travel is fixed when the
    // searcher is set up.
    ComPtr<INetworkForwardStar>& searcher = end == 0 ? m_toSearcher : m_fromSearcher;
    ComPtr<INetworkAdjacencies>& result = end == 0 ? m_toResult : m_fromResult;
    INetworkQuery* query = m_storage->GetQuery();
    if (!searcher || !result)
    {
        ComPtr<INetworkForwardStar> made;
        CheckSetUp(query->CreateForwardStar(made.Put()));
        if (!made)
            ThrowGeneric();
        ComPtr<INetworkForwardStarSetup> setup;
        if (FAILED(made.As(setup)) || !setup)
            ThrowNotImplemented();
        rovadel::com::VariantOwner empty;
        CheckSetUp(setup->Initialize(*empty));
        // The search runs forward from the to end and backward from the from end, so in both cases
        // it leads away from the element.
        CheckSetUp(setup->put_IsForwardTraversal(end == 0 ? VARIANT_TRUE : VARIANT_FALSE));
        if (m_mode != static_cast<std::uint32_t>(kNetworkModePlainCount) && m_hierarchy)
            CheckSetUp(setup->put_HierarchyAttribute(m_hierarchy.Get()));
        ComPtr<INetworkAdjacencies> adjacencies;
        CheckSetUp(query->CreateForwardStarAdjacencies(adjacencies.Put()));
        if (!adjacencies)
            ThrowGeneric();
        // The members are assigned after the whole set-up has succeeded, so a failure leaves no
        // half-prepared searcher to be picked up later.
        searcher = std::move(made);
        result = std::move(adjacencies);
    }
    INetworkJunction* junction = m_storage->GetJunction(end == 0 ? 1 : 0);
    // Asks the edge for the wanted junction alone; the null pointer stands for the end that is not
    // needed.
    const HRESULT loaded = end == 0 ? edge->QueryJunctions(nullptr, junction)
                                    : edge->QueryJunctions(junction, nullptr);
    if (FAILED(loaded))
        ThrowGeneric();
    ++m_searches;
    if (FAILED(searcher->QueryAdjacencies(junction, edge, nullptr, result.Get())))
        ThrowGeneric();
    return result.Get();
}

void CRVValencyAttrEvaluator::ReadGroupKey(INetworkEdge* edge,
                                           std::int32_t& sourceId,
                                           std::int32_t& objectId,
                                           std::int32_t& hierarchy)
{
    if (FAILED(edge->get_OID(&objectId)) || FAILED(edge->get_SourceID(&sourceId)))
        ThrowGeneric();
    // Without a hierarchy attribute all edges get 0, so the hierarchy cannot set two of them
    // apart.
    hierarchy = 0;
    if (m_hierarchyId != -1)
    {
        rovadel::com::VariantOwner value;
        // lVal is meaningful only in a VT_I4 variant, hence any other type is an error and is not
        // converted.
        if (FAILED(edge->get_AttributeValue(m_hierarchyId, value.Put())) || value->vt != VT_I4)
            ThrowGeneric();
        hierarchy = value->lVal;
    }
}

std::uint32_t CRVValencyAttrEvaluator::CountGroupedAdjacencies(INetworkAdjacencies* result,
                                                               INetworkEdge* edge)
{
    std::int32_t sourceId = 0;
    std::int32_t objectId = 0;
    std::int32_t hierarchy = 0;
    // The element's own edge enters the list first, so the list is never empty and the largest
    // group has at least one member.
    ReadGroupKey(edge, sourceId, objectId, hierarchy);
    m_pairs.clear();
    AddGroupPair(static_cast<std::uint32_t>(sourceId), static_cast<std::uint32_t>(objectId),
                 static_cast<std::uint32_t>(hierarchy));
    std::int32_t count = 0;
    if (FAILED(result->get_Count(&count)))
        ThrowGeneric();
    for (std::int32_t k = 0; k < count; ++k)
    {
        double from = 0.0;
        double to = 0.0;
        if (FAILED(result->QueryEdge(k, m_workEdge.Get(), &from, &to)))
            ThrowGeneric();
        ReadGroupKey(m_workEdge.Get(), sourceId, objectId, hierarchy);
        AddGroupPair(static_cast<std::uint32_t>(sourceId), static_cast<std::uint32_t>(objectId),
                     static_cast<std::uint32_t>(hierarchy));
    }
    // The largest group: each source's size is counted at its first pair.
    std::int32_t largest = 0;
    const std::size_t n = m_pairs.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        const std::uint32_t source = m_pairs[i].sourceId;
        bool counted = false;
        for (std::size_t j = 0; j < i && !counted; ++j)
            counted = m_pairs[j].sourceId == source;
        if (counted)
            continue;
        std::int32_t size = 0;
        // Earlier positions cannot hold this source, or it would have been counted already, so the
        // tally starts at i.
        for (std::size_t j = i; j < n; ++j)
            size += m_pairs[j].sourceId == source ? 1 : 0;
        largest = size > largest ? size : largest;
    }
    // One is taken off whichever source leads. An own edge of source 1 with neighbours of sources
    // 1, 1 and 2 gives groups of 3 and 1, hence 2; with three neighbours of source 2 instead, the
    // groups are 1 and 3, again 2.
    return largest > 0 ? static_cast<std::uint32_t>(largest - 1) : 0u;
}

void CRVValencyAttrEvaluator::AddGroupPair(std::uint32_t sourceId,
                                           std::uint32_t objectId,
                                           std::uint32_t hierarchy)
{
    // An edge whose source and object id are already listed under another hierarchy is left out.
    // One with the same hierarchy is added again and counts once more.
    for (const SGroupPair& pair : m_pairs)
        if (pair.sourceId == sourceId && pair.objectId == objectId && pair.hierarchy != hierarchy)
            return;
    // A plain vector appends in place, without CMyVector's resize (and zero fill) per item.
    m_pairs.push_back(SGroupPair{sourceId, objectId, hierarchy});
}
