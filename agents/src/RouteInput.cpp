/*
 * Turns a traversal result and a route table into paths, each with its elements, junctions, turns
 * and stops, plus three caches of attribute values. BuildRouteInput checks the result, fills a
 * result wrap, registers the attributes with the caches and then runs through the route rows:
 * StartRoutePath resets the running state and makes an empty path, and BuildRoutePath follows the
 * route's junctions and edges to fill it. The caches and the timing record carry running totals
 * from edge to edge, so edges must be visited in travel order, and the attributes must be
 * registered before the first route starts.
 */
#include "agents/RouteInput.h"

#include "agents/RowValues.h"
#include "agents/SAgentCoreValues.h"
#include "agents/StopReading.h"
#include "core/CMyUnkWrap.h"
#include "generator/CDirStopIm.h"
#include "host/geodatabase/Tables.h"
#include "host/network/NetworkDataset.h"
#include "host/network/NetworkQuery.h"
#include "host/solver/RouteSolver.h"
#include "host/solver/SolverContext.h"
#include "host/solver/TraversalResult.h"
#include "network/ReadIntegerFieldValue.h"
#include "network/SRestrictionAttributeList.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ComPtr.h"
#include "platform/qm/MessageCatalogue.h"
#include "route/CPathElementIm.h"

#include <new>
#include <string_view>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <vector>

using namespace rovadel::host;
using rovadel::com::BstrOwner;
using rovadel::com::VariantOwner;

namespace
{
// Keeps the bit pattern of a signed id, so -1 becomes 4294967295. Ids compare correctly as long as
// both sides are converted the same way.
std::uint32_t Word(std::int32_t value) { return static_cast<std::uint32_t>(value); }

// Null counts as an empty string on either side, so two missing names are equal. Unicode default
// case folding is used, independent of the locale.
bool SameIgnoringCase(const char16_t* a, const char16_t* b)
{
    return u_strcasecmp(a != nullptr ? a : u"", b != nullptr ? b : u"", U_FOLD_CASE_DEFAULT) == 0;
}

// The dataset's first attribute of that name (ignoring case), with its own name and units.
bool FindNetworkAttribute(INetworkDataset* dataset,
                          const CMyString& name,
                          std::u16string* ownName,
                          std::int32_t* units)
{
    ComPtr<INetworkAttribute> attribute;
    BstrOwner text;
    // FindDatasetAttribute answers S_FALSE for no match, which FAILED would let through, so its
    // result is compared with S_OK.
    if (FindDatasetAttribute(dataset, name.GetText(), attribute.Put()) != S_OK || !attribute ||
        FAILED(attribute->get_Name(text.Put())))
        return false;
    // The result is not checked: an attribute whose units cannot be read still counts as found.
    attribute->get_Units(units);
    *ownName = std::u16string(text.View());
    return true;
}
} // namespace

// Returns S_OK with a reference the caller must release, S_FALSE with null when there is no
// dataset, no name or no match, and a failure code when the dataset cannot be read. The first
// match in index order wins, ignoring case.
HRESULT
FindDatasetAttribute(INetworkDataset* dataset, const char16_t* name, INetworkAttribute** attribute)
{
    if (attribute == nullptr)
        return E_POINTER;
    *attribute = nullptr;
    if (dataset == nullptr || name == nullptr || name[0] == u'\0')
        return S_FALSE;
    std::int32_t count = 0;
    HRESULT hr = dataset->get_AttributeCount(&count);
    if (FAILED(hr))
        return hr;
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<INetworkAttribute> candidate;
        BstrOwner own;
        if (FAILED(hr = dataset->get_Attribute(i, candidate.Put())))
            return hr;
        // A null candidate that came with a success code has no error of its own to return, so it
        // becomes E_UNEXPECTED.
        if (!candidate || FAILED(hr = candidate->get_Name(own.Put())))
            return FAILED(hr) ? hr : E_UNEXPECTED;
        if (SameIgnoringCase(own.Text(), name))
        {
            *attribute = candidate.Detach();
            return S_OK;
        }
    }
    return S_FALSE;
}

// Each step runs only if the one before it succeeded, so a missing context, a solver without
// IRouteSolver or a failed call gives false rather than an error.
bool UsesTimeWindows(ISolverContext* context)
{
    ComPtr<IUnknown> solver;
    ComPtr<IRouteSolver> route;
    VARIANT_BOOL use = VARIANT_FALSE;
    return context != nullptr && SUCCEEDED(context->get_Solver(solver.Put())) && solver &&
           SUCCEEDED(solver.As(route)) && route && SUCCEEDED(route->get_UseTimeWindows(&use)) &&
           use == VARIANT_TRUE;
}

// The ids are taken from the key unchanged, so the source id is that of the traversal result, not
// of the network dataset as on edge elements. AddPathElements also uses this for turns and then
// overwrites the element type.
CMyUnkPtr<CPathElementIm> CreateJunctionElement(const SRVElementKey& record)
{
    CMyUnkPtr<CPathElementIm> element = MakeMyUnk<CPathElementIm>();
    element->SetElementType(kElementKindJunction);
    element->SetSourceID(Word(record.sourceId));
    element->SetSourceOID(Word(record.sourceOid));
    element->SetTraversalID(Word(record.traversalId));
    element->SetElementID(Word(record.elementId));
    return element;
}

// Finds the ids of the junction input classes that act as stops. "Stops" sets both ids; otherwise
// "Incidents" gives the first and "Facilities" the second, and S_OK needs both. With Incidents at
// id 4 and no Facilities the result is S_FALSE, though *first has already been written.
HRESULT FindStopClassIds(ITraversalResult* traversal, std::uint32_t* first, std::uint32_t* second)
{
    if (traversal == nullptr)
        return E_POINTER;
    bool haveFirst = false;
    bool haveSecond = false;
    std::int32_t count = 0;
    HRESULT hr = traversal->get_SourceCount(&count);
    if (FAILED(hr))
        return hr;
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<ITraversalResultSource> source;
        std::int32_t kind = -1;
        std::int32_t type = -1;
        // A source that cannot be read is skipped, not reported, so it does not keep the others
        // from being found.
        if (FAILED(traversal->get_Source(i, source.Put())) || !source ||
            FAILED(source->get_SourceKind(&kind)) || FAILED(source->get_ElementType(&type)) ||
            kind != kTraversalSourceInputClass || type != kElementJunction)
            continue;
        std::int32_t id = 0;
        BstrOwner name;
        if (FAILED(source->get_ID(&id)) || FAILED(source->get_Name(name.Put())))
            continue;
        const std::u16string_view text = name.View();
        // Names must match exactly, case included. If several sources set the same id, the last
        // one wins.
        if (text == u"Stops")
        {
            *first = *second = Word(id);
            haveFirst = haveSecond = true;
        }
        else if (text == u"Incidents")
        {
            *first = Word(id);
            haveFirst = true;
        }
        else if (text == u"Facilities")
        {
            *second = Word(id);
            haveSecond = true;
        }
    }
    return haveFirst && haveSecond ? S_OK : S_FALSE;
}

// Translates a source id of the traversal result into one of the network dataset. S_OK with *found
// false means that the source stands for no network source; E_INVALIDARG means that it does, but
// no dataset source has its name or the dataset interface is not there. *networkSourceId is
// written only when *found is true.
HRESULT MapTraversalSource(SAgentCoreValues& core,
                           ITraversalResult* traversal,
                           IUnknown* networkDataset,
                           std::int32_t sourceId,
                           bool* found,
                           std::int32_t* networkSourceId)
{
    *found = false;
    // Earlier answers are tried first, since the full search below asks the dataset for its
    // sources one by one. Only matches are stored, so an unmapped id is looked up again on each
    // call.
    for (std::int32_t i = 0; i < core.SourceIdMap.GetSize(); ++i)
    {
        if (core.SourceIdMap[i].traversalSourceId == sourceId)
        {
            *found = true;
            *networkSourceId = core.SourceIdMap[i].networkSourceId;
            return S_OK;
        }
    }
    ComPtr<ITraversalResultSource> source;
    ComPtr<INetworkSource> standsFor;
    if (traversal == nullptr || traversal->get_SourceByID(sourceId, source.Put()) != S_OK ||
        !source || source->get_NetworkSource(standsFor.Put()) != S_OK || !standsFor)
        return S_OK;
    BstrOwner name;
    HRESULT hr = source->get_Name(name.Put());
    if (FAILED(hr))
        return hr;
    const std::u16string_view full = name.View();
    // The first three characters of the traversal name are dropped before comparing: "ab_Streets"
    // is looked up as "Streets". The length test keeps substr from throwing on a name shorter than
    // three characters.
    const std::u16string shortened(full.size() > 3 ? full.substr(3) : std::u16string_view());
    ComPtr<INetworkDataset> dataset;
    if (networkDataset == nullptr ||
        FAILED(networkDataset->QueryInterface(IidOf<INetworkDataset>(), dataset.PutVoid())))
        return E_INVALIDARG;
    std::int32_t count = 0;
    if (FAILED(hr = dataset->get_SourceCount(&count)))
        return hr;
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<INetworkSource> candidate;
        BstrOwner candidateName;
        if (FAILED(hr = dataset->get_Source(i, candidate.Put())) ||
            FAILED(hr = candidate->get_Name(candidateName.Put())))
            return hr;
        if (!SameIgnoringCase(candidateName.Text(), shortened.c_str()))
            continue;
        SSourceIdMapItem item;
        item.traversalSourceId = sourceId;
        if (FAILED(hr = candidate->get_ID(&item.networkSourceId)) ||
            FAILED(hr = candidate->get_ElementType(&item.elementKind)))
            return hr;
        // The entry is added before the outputs are set, so a failed allocation leaves *found
        // false.
        try
        {
            core.SourceIdMap.Add(item);
        }
        catch (const std::bad_alloc&)
        {
            return E_OUTOFMEMORY;
        }
        *found = true;
        *networkSourceId = item.networkSourceId;
        return S_OK;
    }
    return E_INVALIDARG;
}

namespace
{
// The dataset's query, and one edge element that the route's edges are loaded into in turn.
struct SEdgeReader
{
    // An absent dataset, or one without INetworkQuery, leaves query null. AddPathElements takes
    // that as a route without edge elements, not as a failure.
    explicit SEdgeReader(IUnknown* networkDataset)
    {
        if (networkDataset == nullptr ||
            FAILED(networkDataset->QueryInterface(IidOf<INetworkQuery>(), query.PutVoid())))
            query.Reset();
    }

    ComPtr<INetworkQuery> query;
    // Made on first use and loaded again by each QueryEdge call, so what it holds is valid only
    // until the next edge.
    ComPtr<INetworkEdge> edge;
};

// BuildPathElements with the edge piece leaving junction found already (null: none).
HRESULT AddPathElements(SAgentCoreValues& core,
                        const SRVJunctionRecord& junction,
                        const SRVEdgeData* leaving,
                        const SRoutePathContext& context,
                        std::int32_t stopIndex,
                        std::uint32_t routeId,
                        SRouteTimeData& timing,
                        CPathIm& path,
                        SEdgeReader& reader)
{
    const CRVResultWrap& wrap = *context.wrap;
    // A junction that no edge leaves closes the path. It is added only when elements come before
    // it, so a route without edges gets no lone junction.
    if (leaving == nullptr)
    {
        if (path.GetElementCount() > 0)
            path.AddJunction(CreateJunctionElement(junction.key));
        return S_OK;
    }
    const SRVEdgeData& edge = *leaving;
    // The element count before this edge is added is the edge's position in the path, and the
    // index under which the caches store its values.
    const std::uint32_t n = path.GetElementCount();
    if (!reader.query)
        return S_OK;
    bool found = false;
    std::int32_t networkSource = -1;
    // An edge without an element id or without a network source is left out and the route goes on.
    // A mapping error is treated the same way here.
    if (FAILED(MapTraversalSource(core, context.traversal, context.networkDataset,
                                  edge.key.sourceId, &found, &networkSource)) ||
        !found || edge.key.elementId == -1)
        return S_OK;

    CMyUnkPtr<CPathElementIm> element = MakeMyUnk<CPathElementIm>();
    element->SetStopIndex(Word(stopIndex));
    element->SetSourceID(Word(networkSource));
    element->SetSourceOID(Word(edge.key.sourceOid));
    element->SetTraversalID(Word(edge.key.traversalId));

    const double f = edge.fromPosition;
    const double t = edge.toPosition;
    HRESULT hr = S_OK;
    if (!reader.edge)
    {
        ComPtr<INetworkElement> made;
        if (FAILED(hr = reader.query->CreateNetworkElement(kElementEdge, made.Put())) ||
            FAILED(hr = made.As(reader.edge)))
        {
            // Nothing half made is kept, so the next call tries to create the edge again.
            reader.edge.Reset();
            return hr;
        }
    }
    INetworkEdge* networkEdge = reader.edge.Get();
    // The travel direction follows from the positions: 0.2 to 0.9 runs along the edge, 0.9 to 0.2
    // against it.
    if (FAILED(hr = reader.query->QueryEdge(edge.key.elementId, t > f ? kEdgeAlong : kEdgeAgainst,
                                            networkEdge)))
        return hr;
    element->SetElementID(Word(edge.key.elementId));
    std::int32_t reported = 0;
    if (FAILED(hr = networkEdge->get_Direction(&reported)))
        return hr;
    // The direction stored is the one the loaded edge reports. AccumulateElementTime reads it
    // back, with 1 for along, to query the same edge again.
    element->SetDirection(reported == kEdgeAlong ? 1u : 0u);
    double p1 = 0.0;
    double p2 = 1.0;
    if (FAILED(hr = networkEdge->QueryPositions(&p1, &p2)))
        return hr;
    double from = 0.0;
    double to = 1.0;
    // Rescales the positions to the span from p1 to p2 that the network edge covers. With p1 = 0.2
    // and p2 = 0.6, moving from 0.3 to 0.5 gives 0.25 and 0.75. Going against, the share is
    // measured from p2 and taken from 1: with p1 = 0.6 and p2 = 0.2, moving from 0.5 to 0.3 gives
    // 1 - 0.3 / 0.4 = 0.25 and 1 - 0.1 / 0.4 = 0.75.
    if (t >= f)
    {
        from = (f - p1) / (p2 - p1);
        to = (t - p1) / (p2 - p1);
    }
    else
    {
        from = 1.0 - (f - p2) / (p1 - p2);
        to = 1.0 - (t - p2) / (p1 - p2);
    }
    // Rounding noise at the ends is cut off in percent: a start at 0.0000001 becomes exactly 0 and
    // an end at 99.9999995 exactly 100.
    from *= 100.0;
    to *= 100.0;
    if (from < 0.000001)
        from = 0.0;
    if (to > 99.999999)
        to = 100.0;
    element->SetFractions(from / 100.0, to / 100.0);
    element->SetElementType(kElementKindEdge);
    element->SetSourcePositions(100.0 * f, 100.0 * t);

    // The element is stored for the route even if the length test below keeps it out of the path.
    // StoreObjectForId keeps the first object of an id, so later edges that still find n at 0 do
    // not replace it.
    if (n == 0)
        StoreObjectForId(*context.pathCache, routeId, element);
    // An edge piece of zero length adds no element, unless it is a whole leg between two stops at
    // one place: that leg keeps its element, so that each stop has its own leg and arrival.
    auto isStop = [&](std::uint32_t sourceId)
    { return sourceId == context.firstStopClass || sourceId == context.secondStopClass; };
    std::uint32_t next = 0;
    const bool legOfNoLength = f == t && isStop(Word(junction.key.sourceId)) &&
                               wrap.FindJunction(edge.toJunctionId, &next) &&
                               isStop(Word(wrap.GetJunctions()[next].key.sourceId));
    if (f == t && !legOfNoLength)
        return S_OK;

    // The full edge record is needed from here on, because it holds the row numbers of the
    // cumulative and soft restriction values.
    std::uint32_t at = 0;
    if (!wrap.FindEdge(edge.key.traversalId, &at))
        return E_FAIL;
    const SRVEdgeRecord& record = wrap.GetEdges()[at];
    // Position 0 opens a new item for the route in each attribute, and later positions look that
    // item up, so n must be the count from before AddElement.
    StoreCumulativeValuesAtStop(*context.pathCache, record, routeId, static_cast<std::int32_t>(n));
    context.junctionsCache->AddJunction(junction.key, routeId, n);
    const std::uint32_t i = path.AddElement(element);
    // Each element is paired with the junction it starts from; once the closing junction is added
    // there is one junction more than there are elements.
    path.AddJunction(CreateJunctionElement(junction.key));
    // An element gets at most one turn, the first record that starts on this edge.
    for (const SRVTurnRecord& turn : wrap.GetTurns())
    {
        if (turn.fromEdgeId != edge.key.traversalId)
            continue;
        context.turnsCache->AddTurn(turn.key, routeId, n);
        CMyUnkPtr<CPathElementIm> turnElement = CreateJunctionElement(turn.key);
        turnElement->SetElementType(kElementKindTurn);
        path.SetTurn(i, turnElement);
        break;
    }
    // Comes last because it reads back the element id, direction and positions set above. It
    // stamps the element with the time before the edge and then moves the route's clock past it.
    return AccumulateElementTime(timing, *element, record);
}
} // namespace

// Handles a single junction: it looks up the first leaving edge itself and makes an edge reader
// for this one call, whereas BuildRoutePath finds the edges beforehand and shares one reader over
// the whole route. The edge list must stay alive during the call, since a pointer into it is
// passed on. context.wrap must not be null.
HRESULT BuildPathElements(SAgentCoreValues& core,
                          const SRVJunctionRecord& junction,
                          const SRoutePathContext& context,
                          std::int32_t stopIndex,
                          std::uint32_t routeId,
                          SRouteTimeData& timing,
                          CPathIm& path)
{
    CRVEdgeList edges;
    const bool leaves =
        context.wrap->CollectEdges(junction.key, context.wrap->GetFromJunctionMap(), &edges) &&
        edges.GetCount() > 0;
    SEdgeReader reader(context.networkDataset);
    return AddPathElements(core, junction, leaves ? &edges.GetEdge(0) : nullptr, context, stopIndex,
                           routeId, timing, path, reader);
}

// Fills path and stops for one route. S_OK means that at least one stop was counted, S_FALSE that
// there was no start junction or no counted stop; a failure can leave both partly filled. Once
// timing is set up, each return first releases it, as it holds references to the network and the
// wrap.
HRESULT BuildRoutePath(SAgentCoreValues& core,
                       IRowBuffer* routeRow,
                       std::int32_t routeId,
                       const SRoutePathContext& context,
                       CPathIm& path,
                       CDirStopsCollIm& stops)
{
    if (routeRow == nullptr || context.traversal == nullptr || context.wrap == nullptr)
        return E_POINTER;
    SRouteTimeData timing;
    InitRouteTimeData(timing);
    CMyUnkPtr<CRVResultWrap> wrapRef(context.wrap);
    HRESULT hr = SetupRouteTimeData(timing, routeRow, routeId, context.solverContext,
                                    context.networkDataset, core.TimeAttributeName.GetText(),
                                    wrapRef, context.result);
    if (FAILED(hr))
    {
        ReleaseRouteTimeData(timing);
        return hr;
    }
    const CRVResultWrap& wrap = *context.wrap;
    SRVJunctionRecord first;
    // Without a start junction there is nothing to follow, and BuildRouteInput then leaves the
    // route out.
    if (!wrap.FindJunctionByKey(Word(routeId), context.firstStopClass, context.secondStopClass,
                                &first))
    {
        ReleaseRouteTimeData(timing);
        return S_FALSE;
    }
    // The route's junctions in travel order, each with the first edge leaving it, which leads to
    // the next.
    struct SLink
    {
        explicit SLink(const SRVJunctionRecord& at) : junction(at) {}
        SRVJunctionRecord junction;
        // False where the route ends; edge must not be used then.
        bool leaves = false;
        SRVEdgeData edge;
    };
    std::vector<SLink> chain;
    chain.emplace_back(first);
    // Keeps a loop in the data from growing the chain without end. With 3 junctions the limit is
    // 4, so the chain stops at 5 links at the latest.
    const auto limit = static_cast<std::size_t>(wrap.GetJunctions().GetSize()) + 1;
    for (;;)
    {
        // Fetched anew on each pass, because emplace_back may move the links and leave an older
        // reference dangling.
        SLink& link = chain.back();
        CRVEdgeList edges;
        link.leaves = wrap.CollectEdges(link.junction.key, wrap.GetFromJunctionMap(), &edges) &&
                      edges.GetCount() > 0;
        if (link.leaves)
            link.edge = edges.GetEdge(0);
        std::uint32_t next = 0;
        // An edge whose far junction is not found also ends the chain, but its link keeps leaves
        // set, so the edge itself is still handled below.
        if (chain.size() > limit || !link.leaves ||
            !wrap.FindJunction(link.edge.toJunctionId, &next))
            break;
        chain.emplace_back(wrap.GetJunctions()[next]);
    }

    SEdgeReader reader(context.networkDataset);
    // Starts at -1 so that the first counted stop makes it 0. An edge element carries the index of
    // the last counted stop before it.
    std::int32_t stopIndex = -1;
    for (std::size_t c = 0; c < chain.size(); ++c)
    {
        const SRVJunctionRecord& junction = chain[c].junction;
        const std::uint32_t sourceId = Word(junction.key.sourceId);
        if (sourceId == context.firstStopClass || sourceId == context.secondStopClass)
        {
            CMyUnkPtr<CDirStopI> stop = MakeMyUnk<CDirStopIm>();
            bool waypoint = false;
            // The stop is read before its leaving edge is added, since that edge moves the clock
            // in timing forward.
            hr = ReadStopFields(core, context.networkDataset, context.traversal, *stop,
                                context.timeUnits, context.lengthUnits, wrap, *context.pathCache,
                                timing, junction, context.options, &waypoint);
            if (FAILED(hr))
                break;
            // A waypoint along the way is not listed as a stop, but the first and last junctions
            // of the chain are kept even when they are waypoints.
            if (!waypoint || c == 0 || c + 1 == chain.size())
            {
                stops.Add(stop);
                // Only stops of the first junction's class are counted. If a route starts at an
                // incident and ends at a facility, the index goes to 0 and stays there.
                if (junction.key.sourceId == chain.front().junction.key.sourceId)
                    ++stopIndex;
            }
        }
        else
        {
            bool found = false;
            std::int32_t networkSource = -1;
            // The id is not needed in this loop. The call puts the mapping into core.SourceIdMap
            // and ends the route if the source stands for a network source that the dataset does
            // not have.
            hr = MapTraversalSource(core, context.traversal, context.networkDataset,
                                    junction.key.sourceId, &found, &networkSource);
            if (FAILED(hr))
                break;
        }
        hr = AddPathElements(core, junction, chain[c].leaves ? &chain[c].edge : nullptr, context,
                             stopIndex, Word(routeId), timing, path, reader);
        if (FAILED(hr))
            break;
        // While the path has no element, the junction stands in as the object stored for the
        // route. The first object stored for the id stays.
        if (context.options.storeJunctionElement && path.GetElementCount() == 0)
            StoreObjectForId(*context.pathCache, Word(routeId),
                             CreateJunctionElement(junction.key));
    }
    ReleaseRouteTimeData(timing);
    if (FAILED(hr))
        return hr;
    return stopIndex >= 0 ? S_OK : S_FALSE;
}

// Adds one path for each usable route row. A row whose id or name cannot be read ends the whole
// run with an error, while a route that BuildRoutePath does not complete is left out and the next
// row follows. The input is complete only after S_OK.
HRESULT BuildRouteInput(SAgentCoreValues& core,
                        ISolverContext* solverContext,
                        IUnknown* networkDataset,
                        IUnknown* result,
                        ITable* routeTable,
                        const SRestrictionAttributeList& restrictions,
                        SRouteInput& input)
{
    if (routeTable == nullptr)
        return E_POINTER;
    try
    {
        core.UseTimeWindows = UsesTimeWindows(solverContext);
        ComPtr<ITraversalResult> traversal;
        if (result == nullptr ||
            FAILED(result->QueryInterface(IidOf<ITraversalResult>(), traversal.PutVoid())))
            return E_NOINTERFACE;
        SRoutePathContext context;
        if (FindStopClassIds(traversal.Get(), &context.firstStopClass, &context.secondStopClass) !=
            S_OK)
        {
            core.RecordMessage(qm::IDS_SOLVE_REQUIRED);
            return DIRECTIONS_E_NO_SOLVE;
        }
        std::int32_t idField = -1;
        std::int32_t nameField = -1;
        routeTable->FindField(BstrOwner(u"ObjectID"), &idField);
        routeTable->FindField(BstrOwner(u"Name"), &nameField);
        // The FindField results are not checked, since an index still at -1 covers a failed call
        // as well as an absent field.
        if (idField < 0 || nameField < 0)
        {
            core.RecordMessage(qm::IDS_INSUFFICIENT_SOLVE_RESULT);
            return DIRECTIONS_E_FIELD_MISSING;
        }
        ComPtr<ICursor> cursor;
        HRESULT hr = routeTable->Search(nullptr, VARIANT_TRUE, cursor.Put());
        if (FAILED(hr))
            return hr;

        CMyUnkPtr<CRVResultWrap> wrap = MakeMyUnk<CRVResultWrap>();
        // The wrap must be filled before any attribute is registered, because registering looks up
        // its columns.
        if (FAILED(hr = wrap->Init(result, restrictions)))
            return hr;
        input.pathCache = MakeMyUnk<CRVPathCache>(wrap);
        input.junctionsCache = MakeMyUnk<CRVJunctionsCache>(wrap);
        input.turnsCache = MakeMyUnk<CRVTurnsCache>();
        input.turnsCache->SetResultWrap(wrap);

        // Without this interface no attribute is registered and both units become -1, but the
        // routes are still built.
        ComPtr<INetworkDataset> dataset;
        if (networkDataset != nullptr)
            networkDataset->QueryInterface(IidOf<INetworkDataset>(), dataset.PutVoid());
        auto registerAttribute = [&](const CMyString& name, bool restriction)
        {
            return RegisterCacheAttribute(dataset.Get(), *wrap, name, restriction, *input.pathCache,
                                          *input.junctionsCache, *input.turnsCache);
        };
        context.timeUnits = registerAttribute(core.TimeAttributeName, false);
        context.lengthUnits = registerAttribute(core.LengthAttributeName, false);
        // Only restrictions with avoid set are registered, and the units returned for them are
        // dropped.
        for (std::int32_t r = 0; r < restrictions.entries.GetSize(); ++r)
            if (restrictions.entries[r].avoid != 0)
                registerAttribute(CMyString(restrictions.entries[r].name.c_str()), true);

        context.solverContext = solverContext;
        context.networkDataset = networkDataset;
        context.result = result;
        context.traversal = traversal.Get();
        context.wrap = wrap.Get();
        context.pathCache = input.pathCache.Get();
        context.junctionsCache = input.junctionsCache.Get();
        context.turnsCache = input.turnsCache.Get();

        input.route = MakeMyUnk<CRouteIm>();
        for (;;)
        {
            ComPtr<IRow> row;
            hr = cursor->NextRow(row.Put());
            if (FAILED(hr))
                return hr;
            // A success code other than S_OK marks the end of the rows, so failures have to be
            // told apart first.
            if (hr != S_OK || !row)
                break;
            CMyUnkPtr<CPathIm> path;
            CMyUnkPtr<CDirStopsCollIm> stops;
            if (FAILED(
                    hr = StartRoutePath(core, row.Get(), idField, nameField, context, path, stops)))
                return hr;
            // S_FALSE is a success code too, so the comparison with S_OK is what keeps routes
            // without stops out.
            if (BuildRoutePath(core, row.Get(), static_cast<std::int32_t>(path->GetID()), context,
                               *path, *stops) == S_OK)
                input.route->AddPath(path);
        }
        // The wrap is needed only while the routes are built. The caches live on in input and
        // would otherwise keep hold of it.
        input.pathCache->ReleaseResultWrap();
        input.junctionsCache->ReleaseResultWrap();
        input.turnsCache->ReleaseResultWrap();
        input.turnsCache->SetNewRoute(false);
        return S_OK;
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
}

// Registers one attribute with the caches and returns its units, or -1 if the dataset has no such
// attribute. Units also come back when the result has no column for it, so a valid unit does not
// prove that a cache entry exists.
std::int32_t RegisterCacheAttribute(INetworkDataset* dataset,
                                    const CRVResultWrap& wrap,
                                    const CMyString& name,
                                    bool restriction,
                                    CRVPathCache& pathCache,
                                    CRVJunctionsCache& junctionsCache,
                                    CRVTurnsCache& turnsCache)
{
    std::u16string own;
    std::int32_t units = 0;
    if (!FindNetworkAttribute(dataset, name, &own, &units))
        return -1;
    std::uint32_t column = 0;
    bool accumulated = true;
    // The cumulative column is preferred. Only when it is missing is the soft restriction column
    // used, and the cleared flag then tells StoreCumulativeValuesAtStop to take values as they are
    // instead of as differences.
    if (!CRVResultWrap::FindAttributeColumn(wrap.GetColumns(ERVColumnSet::EdgeCumulative),
                                            own.c_str(), &column))
    {
        accumulated = false;
        if (!CRVResultWrap::FindAttributeColumn(wrap.GetColumns(ERVColumnSet::EdgeSoftRestriction),
                                                own.c_str(), &column))
            return units;
    }
    double factor = 1.0;
    // Values in units without a conversion factor are kept unconverted.
    if (!GetUnitConversionFactor(units, &factor))
        factor = 1.0;
    // Must come before the lookups below, which reuse column for the junction and turn tables.
    pathCache.AddAttribute(static_cast<std::int32_t>(column), factor, own.c_str(), accumulated);
    if (restriction)
    {
        if (CRVResultWrap::FindAttributeColumn(wrap.GetColumns(ERVColumnSet::Junction), own.c_str(),
                                               &column))
            junctionsCache.AddAttribute(column, own.c_str());
        if (CRVResultWrap::FindAttributeColumn(wrap.GetColumns(ERVColumnSet::Turn), own.c_str(),
                                               &column))
            turnsCache.AddAttribute(column, own.c_str());
    }
    return units;
}

// Makes an empty path with its stops, resets what the caches carry over from the previous route,
// and reads the route's id and name. The resets come before the row is looked at, so they happen
// even if the row is null.
HRESULT StartRoutePath(SAgentCoreValues& core,
                       IRowBuffer* row,
                       std::int32_t idField,
                       std::int32_t nameField,
                       const SRoutePathContext& context,
                       CMyUnkPtr<CPathIm>& path,
                       CMyUnkPtr<CDirStopsCollIm>& stops)
{
    path = MakeMyUnk<CPathIm>();
    stops = MakeMyUnk<CDirStopsCollIm>();
    path->SetStops(stops);
    if (context.pathCache != nullptr)
    {
        CMyArray<SRVPathCacheAttribute>& attributes = context.pathCache->GetAttributes();
        // Values per edge are differences from running. Without this reset, a route whose first
        // total is 2, coming after one that ended at 12, would get -10 for its first edge.
        for (std::int32_t a = 0; a < attributes.GetSize(); ++a)
            attributes[a].running = 0.0;
    }
    if (context.turnsCache != nullptr)
        context.turnsCache->SetNewRoute(true);
    if (row == nullptr)
        return E_POINTER;

    std::uint32_t id = 0;
    // The same error code is returned whatever made the id unreadable; only the message depends on
    // the options.
    if (FAILED(ReadIntegerFieldValue(row, Word(idField), &id)))
    {
        if (context.options.valueMessages)
            core.RecordMessage(qm::IDS_INVALID_FIELD_VALUE);
        return DIRECTIONS_E_BAD_VALUE_TYPE;
    }
    VariantOwner name;
    const HRESULT hr = row->get_Value(nameField, name.Get());
    if (FAILED(hr))
        return hr;
    // Null or empty text leaves the name unset unless nullNames asks for a visible placeholder.
    // Values of other types leave it unset in either case.
    if (name->vt == VT_BSTR)
    {
        const bool empty = name->bstrVal == nullptr || name->bstrVal[0] == u'\0';
        if (!empty)
            path->SetName(name->bstrVal);
        else if (context.options.nullNames)
            path->SetName(u"<Null>");
    }
    else if ((name->vt == VT_EMPTY || name->vt == VT_NULL) && context.options.nullNames)
    {
        path->SetName(u"<Null>");
    }
    // BuildRouteInput reads this id back from the path to pick out the route's data.
    path->SetID(id);
    return S_OK;
}
