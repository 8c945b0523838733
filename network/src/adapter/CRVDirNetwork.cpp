/*
 * Sets up a directions network over a host dataset and answers value requests about its elements.
 * Init comes first, since it creates the element index, the storage and the searchers used by the
 * other methods. LoadAttributes then builds the attributes for a list of restrictions, Configure
 * binds a style with its plug-ins, and SetRoute binds one path. Elements are known by their number
 * in m_index, which the value requests pass on to an attribute's evaluator. Changes of
 * restrictions or route also drop the kept adjacency answers, which depend on both.
 */
#include "network/CRVDirNetwork.h"

#include "config/CDirSetupI.h"
#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "network/BuildNetworkAttributes.h"
#include "network/CRVJunctionsCache.h"
#include "network/CRVPathCache.h"
#include "network/CRVTurnsCache.h"
#include "network/CacheValuePushes.h"
#include "route/BuildDirectionsAttributes.h"
#include "route/CPathI.h"

#include <exception>

using namespace rovadel::host;

CRVDirNetwork::CRVDirNetwork(INetworkDataset* dataset, IUnknown* settings)
    : m_dataset(dataset), m_settings(settings)
{
}

// Turns an exception from either step into false, and sets m_initialised only when both are done.
// The order is fixed: InitNetworkAccess uses the storage and index that CreateSourceTables makes.
bool CRVDirNetwork::Init()
{
    try
    {
        CreateSourceTables();
        InitNetworkAccess();
    }
    catch (const std::exception&)
    {
        return false;
    }
    m_initialised = 1;
    return true;
}

void CRVDirNetwork::CreateSourceTables()
{
    m_index = MakeMyUnk<CNetworkIDConvertor>();
    m_storage = MakeMyUnk<CNetworkElementsStorage>();
    m_convertor = CreateNetworkSourceConvertor(m_storage);
    CMyUnkPtr<CRVDirTables> tables = MakeMyUnk<CRVDirTables>();
    tables->CreateSourceTables(m_dataset.Get());
    // Assigned only after the tables are filled, so an exception while filling them leaves
    // m_tables as it was.
    m_tables = tables;
}

void CRVDirNetwork::InitNetworkAccess()
{
    Ensure(static_cast<bool>(m_dataset));
    ComPtr<INetworkQuery> query;
    Ensure(SUCCEEDED(m_dataset.As(query)) && query);
    m_query = query;
    Ensure(m_storage->Init(m_query.Get(), m_index));
    // Restrictions belong to a searcher, so two are kept: LoadAttributes puts the prohibitions on
    // the first and strips the second, and each adjacency query picks one of them.
    Ensure(SUCCEEDED(CreateAdjacencySearcher(m_restrictedSearcher)));
    Ensure(SUCCEEDED(CreateAdjacencySearcher(m_unrestrictedSearcher)));
    m_adjacencies.Reset();
    Ensure(SUCCEEDED(m_query->CreateForwardStarAdjacencies(m_adjacencies.Put())) && m_adjacencies);

    // The calculator gets an edge object of its own because it overwrites that edge while
    // climbing. Sharing m_partEdge with it would destroy the part being measured.
    ComPtr<INetworkElement> calculatorEdge;
    Ensure(SUCCEEDED(m_query->CreateNetworkElement(kElementEdge, calculatorEdge.Put())) &&
           calculatorEdge);
    // Both pointers are faces of one edge object: a query fills it through the first, and the
    // second then answers for the edge just filled.
    ComPtr<INetworkEdge> calculatorFace;
    ComPtr<INetworkEdgeContainment> calculatorContainment;
    EnsureImplemented(SUCCEEDED(calculatorEdge.As(calculatorFace)) && calculatorFace &&
                      SUCCEEDED(calculatorEdge.As(calculatorContainment)) && calculatorContainment);
    CMyUnkPtr<CRVEdgePositionCalculator> calculator = MakeMyUnk<CRVEdgePositionCalculator>();
    calculator->Init(calculatorFace.Get(), calculatorContainment.Get());
    m_positionCalculator = calculator;

    ComPtr<INetworkElement> partEdge;
    Ensure(SUCCEEDED(m_query->CreateNetworkElement(kElementEdge, partEdge.Put())) && partEdge);
    ComPtr<INetworkEdge> edge;
    ComPtr<INetworkEdgeContainment> containment;
    Ensure(SUCCEEDED(partEdge.As(edge)) && edge && SUCCEEDED(partEdge.As(containment)) &&
           containment);
    m_partEdge = edge;
    m_partContainment = containment;
}

// Sets searcher only after Initialize has succeeded; an earlier return leaves it as it was.
HRESULT CRVDirNetwork::CreateAdjacencySearcher(ComPtr<INetworkForwardStar>& searcher)
{
    ComPtr<INetworkForwardStar> created;
    HRESULT hr = m_query->CreateForwardStar(created.Put());
    if (FAILED(hr))
        return hr;
    // A success code without an object becomes E_FAIL, because the caller tests only the HRESULT.
    if (!created)
        return E_FAIL;
    ComPtr<INetworkForwardStarSetup> setup;
    hr = created.As(setup);
    if (FAILED(hr))
        return hr;
    VARIANT empty;
    VariantInit(&empty);
    hr = setup->Initialize(empty);
    if (FAILED(hr))
        return hr;
    searcher = created;
    return hr;
}

bool CRVDirNetwork::LoadAttributes(const SRestrictionAttributeList& list)
{
    try
    {
        // Comes before the restrictions change and the attributes are rebuilt, while the old
        // collections can still be reached to clear their evaluators.
        ResetCaches();
        Ensure(SUCCEEDED(ApplyRestrictions(m_restrictedSearcher.Get(), 1, list)));
        Ensure(static_cast<bool>(m_unrestrictedSearcher));
        ComPtr<INetworkForwardStarSetup> setup;
        Ensure(SUCCEEDED(m_unrestrictedSearcher.As(setup)) && setup);
        std::int32_t count = 0;
        Ensure(SUCCEEDED(setup->get_RestrictionCount(&count)));
        // Runs from the highest index down, so a removal does not shift those still to come: a
        // count of 3 removes 2, 1 and 0.
        for (std::int32_t k = count - 1; k >= 0; --k)
            Ensure(SUCCEEDED(setup->RemoveRestriction(k)));
        SNetworkAttributeSources sources;
        sources.dataset = m_dataset.Get();
        sources.storage = m_storage;
        sources.restrictedSearcher = m_restrictedSearcher.Get();
        sources.restrictions = &list;
        BuildNetworkAttributes(sources, m_networkAttributes, m_directionsAttributes);
    }
    catch (const std::exception&)
    {
        return false;
    }
    return true;
}

// Replaces the searcher's restrictions with the entries of list whose prohibit is set. Entries
// with prohibit 1, 0 and 1 add the first and the third. The first failing host call ends the work
// with its HRESULT, and removals already made are not undone.
HRESULT CRVDirNetwork::ApplyRestrictions(INetworkForwardStar* searcher,
                                         std::uint32_t takeProhibited,
                                         const SRestrictionAttributeList& list)
{
    if (searcher == nullptr)
        return E_POINTER;
    // The kept answers were found under the old restrictions. They go before the first removal, so
    // a failure halfway leaves none behind either.
    ForgetAdjacencies();
    NewAnswers();
    ComPtr<INetworkForwardStarSetup> setup;
    HRESULT hr = ComPtr<INetworkForwardStar>(searcher).As(setup);
    if (FAILED(hr))
        return hr;
    std::int32_t count = 0;
    hr = setup->get_RestrictionCount(&count);
    if (FAILED(hr))
        return hr;
    for (std::int32_t k = count - 1; k >= 0; --k)
    {
        hr = setup->RemoveRestriction(k);
        if (FAILED(hr))
            return hr;
    }
    if (list.entries.GetSize() == 0)
        return S_OK;
    // Zero asks for an unrestricted searcher: the old restrictions are gone by now and no new ones
    // are added.
    if (takeProhibited == 0)
        return hr;
    for (std::int32_t k = 0; k < list.entries.GetSize(); ++k)
    {
        const SRestrictionAttribute& entry = list.entries[k];
        if (entry.prohibit == 0)
            continue;
        ComPtr<INetworkAttribute> attribute;
        // A failed lookup ends the call rather than skipping the entry, so success means that each
        // prohibited entry was added.
        hr = m_dataset->get_AttributeByName(entry.name.Get(), attribute.Put());
        if (FAILED(hr))
            return hr;
        hr = setup->AddRestriction(attribute.Get());
        if (FAILED(hr))
            return hr;
    }
    return hr;
}

// Gives the route to the source tables and keeps the caches that SetRoute reads, so it has to run
// before SetRoute. The caches are taken over only when no table has refused the route.
bool CRVDirNetwork::SetSolveData(const CMyUnkPtr<CRouteI>& route,
                                 const CMyUnkPtr<CRVPathCache>& pathCache,
                                 const CMyUnkPtr<CRVJunctionsCache>& junctionsCache,
                                 const CMyUnkPtr<CRVTurnsCache>& turnsCache)
{
    NewAnswers();
    m_route = route;
    if (m_tables)
    {
        const std::uint32_t count = m_tables->GetCount();
        for (std::uint32_t k = 0; k < count; ++k)
        {
            std::uint32_t sourceId = 0;
            std::uint32_t elementType = 0;
            // An entry without source information or without a table is passed over; only a table
            // that refuses the route fails the call.
            if (!m_tables->GetSourceInfo(k, sourceId, elementType))
                continue;
            CMyUnkPtr<CRVDirTableI> table;
            if (!m_tables->GetDirTable(sourceId, table) || !table)
                continue;
            if (!table->SetRoute(route))
                return false;
        }
    }
    m_pathCache = pathCache;
    m_junctionsCache = junctionsCache;
    m_turnsCache = turnsCache;
    return true;
}

// Only stores the setup. Configure hands it to the attribute build, so it must be set before
// Configure to count there.
void CRVDirNetwork::SetDirectionsSetup(const CMyUnkPtr<CDirSetupI>& setup)
{
    NewAnswers();
    m_setup = setup;
}

void CRVDirNetwork::GetTablesColl(CMyUnkPtr<CTablesCollI>& tables) { tables = m_tables; }

// The value requests.

void CRVDirNetwork::GetRouteElement(std::uint32_t i, SNetworkElement& record)
{
    EnsureImplemented(static_cast<bool>(m_index));
    record = m_index->GetRecord(i);
}

// Gives the number both as the result and through index, so that a call can stand inside an
// expression, as in GetCoveredElements.
std::uint32_t CRVDirNetwork::FindElement(const SNetworkElement& record, std::uint32_t& index)
{
    EnsureImplemented(static_cast<bool>(m_index));
    index = m_index->FindOrAdd(record);
    return index;
}

// Zero until the attributes are built, which makes GetAttribute refuse any number before it
// reaches the null collection.
std::uint32_t CRVDirNetwork::GetAttributeCount()
{
    return m_directionsAttributes ? m_directionsAttributes->GetCount() : 0;
}

bool CRVDirNetwork::GetAttribute(std::uint32_t a, CMyUnkPtr<CNetworkAttributeI>& attribute)
{
    if (a >= GetAttributeCount())
        return false;
    attribute = m_directionsAttributes->GetEntry(a).attribute;
    return true;
}

bool CRVDirNetwork::FindAttribute(const char16_t* name, std::uint32_t& a)
{
    return m_directionsAttributes && m_directionsAttributes->FindByName(name, a);
}

// As in the other value requests, i is a number from m_index and a lies below GetAttributeCount();
// neither is checked here.
double CRVDirNetwork::GetDoubleValue(std::uint32_t i, std::uint32_t a)
{
    return Directions().GetEvaluator(a).GetDouble(i);
}

std::int32_t
CRVDirNetwork::GetNullableIntValue(std::uint32_t i, std::uint32_t a, std::uint32_t& status)
{
    return Directions().GetEvaluator(a).GetIntWithStatus(i, status);
}

std::int32_t CRVDirNetwork::GetIntValue(std::uint32_t i, std::uint32_t a)
{
    return Directions().GetEvaluator(a).GetInt(i);
}

const char16_t* CRVDirNetwork::GetStringValue(std::uint32_t i, std::uint32_t a)
{
    CAttributeEvalI& evaluator = Directions().GetEvaluator(a);
    // The plug-ins process the element before its string is read; the other value requests do not
    // involve them. The evaluator is fetched first, so an exception there leaves the plug-ins
    // unrun.
    if (m_plugins)
        m_plugins->ProcessElement(i);
    return evaluator.GetString(i);
}

CMyUnkPtr<CDirShapeI> CRVDirNetwork::GetShapeValue(std::uint32_t i, std::uint32_t a)
{
    // Stays null when the evaluator sets no shape.
    CMyUnkPtr<CDirShapeI> shape;
    Directions().GetEvaluator(a).GetShape(i, shape);
    return shape;
}

const CMyVector<double>* CRVDirNetwork::GetDoubleListValue(std::uint32_t i, std::uint32_t a)
{
    return Directions().GetEvaluator(a).GetDoubleArray(i);
}

void CRVDirNetwork::GetReservedValue(std::uint32_t, std::uint32_t) { ThrowNotImplemented(); }

const CMyVector<CMyString>* CRVDirNetwork::GetStringListValue(std::uint32_t i, std::uint32_t a)
{
    return Directions().GetEvaluator(a).GetStringArray(i);
}

bool CRVDirNetwork::GetLandmarksSetup(CMyUnkPtr<CLandmarksSetupI>& setup)
{
    return m_setup && m_setup->GetLandmarksSetup(setup);
}

bool CRVDirNetwork::GetTables(CMyUnkPtr<CDistanceCalculatorI>& tables)
{
    if (!m_tables)
        return false;
    // The source tables also serve as the distance calculator, so this is the object that
    // GetTablesColl hands out under another type.
    tables = m_tables;
    return true;
}

// Binding a style and a route.

void CRVDirNetwork::ResetCaches()
{
    NewAnswers();
    if (m_plugins)
        m_plugins->Reset();
    // Both collections are walked because Configure replaces only the directions one. Either may
    // still be null before the first load.
    for (const CMyUnkPtr<CNetworkAttributeColl>* collection :
         {&m_networkAttributes, &m_directionsAttributes})
    {
        if (!*collection)
            continue;
        for (std::uint32_t k = 0; k < (*collection)->GetCount(); ++k)
        {
            const SNetworkAttributeEntry& entry = (*collection)->GetEntry(k);
            if (entry.evaluator)
                entry.evaluator->Clear();
        }
    }
    // Evaluators, plug-ins and adjacency pairs all work with numbers from this index, so they are
    // emptied along with it. A number obtained before the reset must not be used after it.
    if (m_index)
        m_index->Clear();
    ForgetAdjacencies();
}

// Builds the style's attributes from the network attributes and the directions setup, so
// LoadAttributes and SetDirectionsSetup come before it. Without tables from Init or without a
// style it stops before changing anything.
void CRVDirNetwork::Configure(const CMyUnkPtr<CDirConfigNetworkI>& network)
{
    CMyUnkPtr<CDistanceCalculatorI> calculator;
    EnsureImplemented(GetTables(calculator));
    EnsureImplemented(static_cast<bool>(network));
    NewAnswers();
    // Both the attributes and the plug-ins bound to them are built before either replaces the
    // network's own, so that a failure keeps the previous pair together.
    CMyUnkPtr<CNetworkAttributeColl> attributes = m_directionsAttributes;
    CMyUnkPtr<CTablesCollI> tables = m_tables;
    BuildDirectionsAttributes(m_networkAttributes, m_setup, network, tables, calculator,
                              m_convertor, attributes);
    CMyUnkPtr<CPluginCollection> plugins = m_plugins;
    BuildPluginCollection(*network, *attributes, plugins);
    m_directionsAttributes = attributes;
    m_plugins = plugins;
}

// Binds path to the index first, because the evaluators and the cache pushes after it work with
// the element numbers of the new path. The plug-ins start last, when the pushed values are in
// place.
void CRVDirNetwork::SetRoute(const CMyUnkPtr<CPathI>& path)
{
    EnsureImplemented(static_cast<bool>(m_index) && static_cast<bool>(path));
    NewAnswers();
    m_index->SetRoute(path);
    // QueryAdjacencies follows runs of records along the bound path, so pairs found for the
    // previous route do not hold for this one.
    ForgetAdjacencies();
    if (m_directionsAttributes)
    {
        for (std::uint32_t k = 0; k < m_directionsAttributes->GetCount(); ++k)
        {
            const SNetworkAttributeEntry& entry = m_directionsAttributes->GetEntry(k);
            if (entry.evaluator)
                entry.evaluator->SetPath(path);
        }
    }
    const std::uint32_t count = path->GetElementCount();
    const std::uint32_t routeId = path->GetID();
    if (m_networkAttributes)
    {
        if (m_pathCache)
            PushPathCacheValues(*m_pathCache, routeId, *m_networkAttributes);
        if (m_junctionsCache)
            PushJunctionCacheValues(*m_junctionsCache, routeId, *m_networkAttributes, *this);
        // Also passes m_turnIds, the map in which GetEdgeTurns looks up the host's turn ids.
        if (m_turnsCache)
            PushTurnCacheValues(*m_turnsCache, routeId, *m_networkAttributes, *this, m_turnIds);
    }
    // Without a turn push the map could still hold the previous route's turns, and GetEdgeTurns
    // would answer with their numbers.
    if (!m_networkAttributes || !m_turnsCache)
        m_turnIds.RemoveAll();
    if (m_plugins)
        m_plugins->Start(count);
}
