// IRVDirectionsEngine::Generate: the parameters read, the network, generator and spatial
// references prepared, the solve read into one route of paths, every path generated, and the
// directions handed to the outputs the parameters ask for (features before JSON).

#include "RVDirectionsEngine.h"

#include "agents/AgentFailures.h"
#include "agents/RouteTiming.h"
#include "agents/RowValues.h"
#include "com/IRVCompactStreetDirections.h"
#include "com/IRVStreetDirectionsContainer.h"
#include "core/CMyUnkWrap.h"
#include "engine/DirectionFeatures.h"
#include "engine/DirectionsJson.h"
#include "engine/EngineDirectionResults.h"
#include "engine/EngineSolveReading.h"
#include "engine/RouteGeometry.h"
#include "host/Json.h"
#include "host/SolverIds.h"
#include "host/geodatabase/Set.h"
#include "host/solver/RouteSolver.h"
#include "network/CRVResultWrap.h"
#include "platform/com/AutomationOwners.h"
#include "platform/qm/MessageCatalogue.h"
#include "route/CRouteIm.h"

#include <cstdint>

using namespace rovadel::host;
using rovadel::com::BstrOwner;

namespace
{
// What one call holds, released on every way out (the cache entry keeps its adapter, generator
// and setups). Once the solve data went to the adapter, its source tables are reset on the way
// out too, so that no later run reads this run's rows.
struct GenerateCall
{
    explicit GenerateCall(std::uint32_t& resets) : tableResets(resets) {}
    GenerateCall(const GenerateCall&) = delete;
    GenerateCall& operator=(const GenerateCall&) = delete;

    ~GenerateCall()
    {
        if (solveDataGiven && entry != nullptr && entry->networkAdapter)
        {
            if (const CMyUnkPtr<CRVDirTables>& own = entry->networkAdapter->GetSourceTables())
                own->ResetTables();
            ++tableResets;
        }
        ReleaseConversionSettings(conversion);
        ReleaseRouteGeometryContext(geometry);
        route.Release();
        wrap.Release();
        ReleaseEngineRunState(run);
    }

    std::uint32_t& tableResets;
    EngineNetworkCache* entry = nullptr;
    bool solveDataGiven = false;
    EngineRunState run;
    CMyUnkPtr<CRVResultWrap> wrap;
    CMyUnkPtr<CRouteIm> route;
    RouteGeometryContext geometry;
    EngineConversionSettings conversion;
};

// The parameters' text, or the empty text.
CMyString TextOf(const BstrOwner& text)
{
    return text.IsEmpty() ? CMyString() : CMyString(text.Get());
}
} // namespace

HRESULT RVDirectionsEngine::RunGenerate(IRVDirectionsEngineParams* params,
                                        ICancelTracker* tracker,
                                        IMessageSink* sink)
{
    // 1-3: parameters, configuration, a cancel before anything is read.
    if (params == nullptr)
        return E_POINTER;
    HRESULT hr = LoadEngineConfiguration();
    if (FAILED(hr))
        return hr;
    if (CheckEngineCancel(tracker) == E_ABORT)
        return E_ABORT;

    // 4-6: the run, its context and solver settings.
    GenerateCall call(m_sourceTableResets);
    EngineRunState& run = call.run;
    StartEngineRunState(run, this, IidOf<IRVDirectionsEngine>());
    ComPtr<ISolverContext> context;
    if (FAILED(hr = ValidateEngineParams(m_services, params, context)))
        return hr;
    run.context = context;
    if (FAILED(hr = ReadEngineSolverSettings(run)))
        return hr;

    // 7-8: the network's entry, kept between runs.
    ComPtr<INetworkDataset> networkObject;
    if (FAILED(hr = context->get_NetworkDataset(networkObject.Put())))
        return hr;
    if (!networkObject)
        return E_UNEXPECTED;
    EngineNetworkCache& entry =
        m_networks[static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(
            static_cast<IUnknown*>(networkObject.Get())))];
    call.entry = &entry;
    // The attribute columns of the run's caches (step 19) are looked up in this network.
    run.network = networkObject;
    if (FAILED(hr = PrepareEngineNetwork(m_services, context.Get(), entry)))
        return hr;

    // 9: the route solver's time windows.
    ComPtr<IUnknown> solver;
    if (FAILED(hr = context->get_Solver(solver.Put())))
        return hr;
    ComPtr<IRouteSolver> routeSolver;
    if (solver && SUCCEEDED(solver.As(routeSolver)) && routeSolver)
    {
        VARIANT_BOOL timeWindows = VARIANT_FALSE;
        if (FAILED(hr = routeSolver->get_UseTimeWindows(&timeWindows)))
            return hr;
        run.reading.UseTimeWindows = timeWindows == VARIANT_TRUE;
    }

    // 10-11: spatial references and the generator.
    if (FAILED(hr = PrepareEngineSpatialReferences(m_services, params, run)) ||
        FAILED(hr = ConfigureEngineGenerator(m_services, params, entry, sink)))
        return hr;

    // 12-15: restrictions, the adapter's attributes and the setup of the run's attributes.
    if (FAILED(hr = LoadRestrictionAttributeList(run.restrictions, context.Get())))
        return hr;
    if (!entry.networkAdapter->LoadAttributes(run.restrictions))
        return Report(DIRECTIONS_E_REBUILD_REQUIRED, qm::IDS_REBUILD_REQUIRED);
    BstrOwner timeAttribute;
    BstrOwner lengthAttribute;
    if (FAILED(hr = params->get_TimeAttributeName(timeAttribute.Put())) ||
        FAILED(hr = SetEngineSetupValue(*entry.setupCopy, timeAttribute.Get(),
                                        kDirSetupTimeAttribute)) ||
        FAILED(hr = params->get_LengthAttributeName(lengthAttribute.Put())) ||
        FAILED(hr = SetEngineSetupValue(*entry.setupCopy, lengthAttribute.Get(),
                                        kDirSetupLengthAttribute)))
        return hr;
    run.reading.TimeAttributeName = TextOf(timeAttribute);
    run.reading.LengthAttributeName = TextOf(lengthAttribute);
    run.reading.DisplayTime = !timeAttribute.IsEmpty();
    run.reading.HasLengthAttribute = !lengthAttribute.IsEmpty();
    entry.networkAdapter->SetDirectionsSetup(entry.setupCopy);

    // 16-19: the solve result, its wrap and the run's caches.
    if (FAILED(GetEngineSolveResult(run, tracker)))
        return Report(DIRECTIONS_E_NO_SOLVE, qm::IDS_SOLVE_REQUIRED);
    call.wrap = MakeMyUnk<CRVResultWrap>();
    if (FAILED(hr = call.wrap->Init(run.traversal.Get(), run.restrictions)))
        return hr;
    run.pathCache = MakeMyUnk<CRVPathCache>(call.wrap);
    run.junctionsCache = MakeMyUnk<CRVJunctionsCache>(call.wrap);
    run.turnsCache = MakeMyUnk<CRVTurnsCache>();
    run.turnsCache->SetResultWrap(call.wrap);
    if (FAILED(hr = RegisterEngineCacheAttributes(run)))
        return hr;

    // 20-22: stop classes, the route class and its fields, the network object.
    if (FAILED(FindEngineStopClassIds(run)))
        return Report(DIRECTIONS_E_NO_SOLVE, qm::IDS_SOLVE_REQUIRED);
    ComPtr<IFeatureClass> routeClass;
    if (FAILED(hr = FindEngineRouteClass(run.context.Get(), routeClass.Put())))
        return hr;
    std::int32_t idField = -1;
    std::int32_t nameField = -1;
    const BstrOwner idName(u"ObjectID");
    const BstrOwner nameName(u"Name");
    if (FAILED(routeClass->FindField(idName.Get(), &idField)) || idField < 0 ||
        FAILED(routeClass->FindField(nameName.Get(), &nameField)) || nameField < 0)
        return Report(DIRECTIONS_E_FIELD_MISSING, qm::IDS_INSUFFICIENT_SOLVE_RESULT);
    run.network.Reset();
    if (FAILED(run.context->get_NetworkDataset(run.network.Put())) || !run.network)
        return E_UNEXPECTED;
    if (CheckEngineCancel(tracker) == E_ABORT)
        return E_ABORT;

    // 23: the routes to generate, one path each.
    ComPtr<ISet> selected;
    if (FAILED(hr = params->get_SelectedRoutes(selected.Put())))
        return hr;
    call.route = MakeMyUnk<CRouteIm>();
    hr = selected ? ReadSelectedEngineRoutes(selected.Get(), idField, nameField, run, *call.wrap,
                                             *call.route)
                  : ReadAllEngineRoutes(routeClass.Get(), idField, nameField, run, *call.wrap,
                                        *call.route);
    if (FAILED(hr))
        return hr;

    // 24: the solve data to the adapter, the adapter to the generator.
    call.solveDataGiven = true;
    const CMyUnkPtr<CRouteI> route(call.route);
    if (!entry.networkAdapter->SetSolveData(route, run.pathCache, run.junctionsCache,
                                            run.turnsCache) ||
        !entry.generator->SetNetwork(entry.networkAdapter))
        return E_FAIL;

    // 25: the route geometry the writers share.
    RouteGeometryContext& geometry = call.geometry;
    run.traversal.As(geometry.elementClasses);
    std::int32_t measureAttribute = -1;
    if (run.outputShapeKind == kOutputShapeTrueWithMeasures &&
        FindCumulativeAttributeByName(*run.pathCache, run.impedanceAttributeName.GetText(),
                                      &measureAttribute))
    {
        geometry.measures = true;
        geometry.measureAttribute = measureAttribute;
    }
    geometry.largestMeasure = m_services.largestRouteMeasure;
    geometry.pathCache = run.pathCache;
    EngineConversionSettings& conversion = call.conversion;
    if (FAILED(hr = params->get_OutputType(&conversion.outputType)))
        return hr;
    conversion.networkReference = run.contextSpatialReference;
    conversion.outputReference = run.outputSpatialReference;
    conversion.geometry = &geometry;
    ComPtr<IRVStreetDirectionsContainer> streetContainer;
    ComPtr<IRVCompactStreetDirectionsContainer> compactContainer;
    if (FAILED(hr = params->get_CompactDirectionsContainer(compactContainer.Put())) ||
        FAILED(hr = params->get_StreetDirectionsContainer(streetContainer.Put())))
        return hr;

    // 26: every path generated in order.
    const std::uint32_t pathCount = call.route->GetPathCount();
    if (pathCount == 0)
        return Report(DIRECTIONS_E_NO_SOLVE, qm::IDS_SOLVE_REQUIRED);
    if (CheckEngineCancel(tracker) == E_ABORT)
        return E_ABORT;
    for (std::uint32_t i = 0; i < pathCount; ++i)
    {
        CMyUnkPtr<CPathI> path;
        if (!call.route->GetPath(i, path))
            return E_INVALIDARG;
        switch (entry.generator->Generate(path, nullptr, nullptr))
        {
        case kGenerateSucceeded:
            break;
        case kGenerateOutOfMemory:
            return E_OUTOFMEMORY;
        case kGenerateBadData:
            return Report(DIRECTIONS_E_ATTRIBUTE_VALUE, qm::IDS_ATTRIBUTE_VALUE);
        default:
            return E_FAIL;
        }
        if (streetContainer &&
            FAILED(hr = BuildStreetDirectionsResult(conversion, streetContainer.Get(), *path)))
            return hr;
        if (compactContainer &&
            FAILED(hr = BuildCompactDirectionsResult(conversion, compactContainer.Get(), *path)))
            return hr;
        if (CheckEngineCancel(tracker) == E_ABORT)
            return E_ABORT;
    }

    // 27: direction points and lines.
    ComPtr<IFeatureClass> points;
    ComPtr<IFeatureClass> lines;
    ComPtr<IJSONWriter> pointsWriter;
    ComPtr<IJSONWriter> linesWriter;
    if (FAILED(hr = params->get_DirectionPointsClass(points.Put())) ||
        FAILED(hr = params->get_DirectionLinesClass(lines.Put())) ||
        FAILED(hr = params->get_DirectionPointsJsonWriter(pointsWriter.Put())) ||
        FAILED(hr = params->get_DirectionLinesJsonWriter(linesWriter.Put())))
        return hr;
    if (points && lines)
    {
        // The JSON sets after them take the points and lines the features made.
        geometry.keepItems = pointsWriter && linesWriter;
        ComPtr<IRVDirectionsInputs> inputs;
        ComPtr<IRVDirectionsLookup> lookup;
        params->QueryInterface(IidOf<IRVDirectionsInputs>(), inputs.PutVoid());
        params->QueryInterface(IidOf<IRVDirectionsLookup>(), lookup.PutVoid());
        DirectionFeaturesOutput output{&geometry, run.contextSpatialReference};
        if (FAILED(hr = WriteDirectionFeatures(output, inputs.Get(), lookup.Get(),
                                               run.secondClassId, run.firstClassId,
                                               points.Get(), lines.Get(), call.route.Get())))
            return hr;
    }

    // 28: the JSON feature sets.
    if (pointsWriter && linesWriter)
    {
        DirectionsJsonContext json;
        json.routeSpatialReference = run.contextSpatialReference;
        json.outputSpatialReference = run.outputSpatialReference;
        json.geometry = &geometry;
        if (FAILED(hr = params->get_JsonOptions(json.options.Put())))
            return hr;
        json.closestFacility = run.firstClassId != run.secondClassId;
        if (FAILED(hr = WriteDirectionsJson(json, run.secondClassId, run.firstClassId,
                                            pointsWriter.Get(), linesWriter.Get(),
                                            call.route.Get())))
            return hr;
    }

    // 29-30: the source tables are reset and everything of the call released as it ends.
    return S_OK;
}
