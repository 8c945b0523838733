/*
 * Turns a solved context into route paths. The solver's settings, the traversal result and the
 * stop class ids are read into EngineRunState, and the later steps take them from there.
 * GetEngineSolveResult must therefore run before FindEngineStopClassIds, and both before routes
 * are built. The two walks, over all routes or over a selection, differ only in how they fetch a
 * row; BuildEachRoute passes each row to BuildEngineRouteInput, which adds the finished path to
 * the route collection.
 */
#include "engine/EngineSolveReading.h"

#include "agents/StopReading.h"
#include "com/Unknown.h"
#include "core/CMyUnkWrap.h"
#include "generator/CDirStopIm.h"
#include "host/geodatabase/Set.h"
#include "host/geodatabase/Tables.h"
#include "host/network/NetworkDataset.h"
#include "host/solver/RouteSolver.h"
#include "host/solver/SolverContext.h"
#include "host/solver/TraversalResult.h"
#include "network/CRVResultWrap.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComPtr.h"
#include "route/CPathIm.h"
#include "route/CRouteIm.h"

using namespace rovadel::host;
using rovadel::com::BstrOwner;
using rovadel::com::RunAtBoundary;

namespace
{
// What the agents' route-path builder reads, from the run.
SRoutePathContext PathContext(EngineRunState& run, CRVResultWrap& wrap)
{
    // Built afresh from the run at each use, so it carries the class ids, units and caches of that
    // moment. Those must be set before the first row is read.
    SRoutePathContext context;
    context.solverContext = run.context.Get();
    context.networkDataset = run.network.Get();
    // Both result and traversal are the run's one traversal result.
    context.result = run.traversal.Get();
    context.traversal = run.traversal.Get();
    context.wrap = &wrap;
    context.pathCache = run.pathCache.Get();
    context.junctionsCache = run.junctionsCache.Get();
    context.turnsCache = run.turnsCache.Get();
    context.firstStopClass = run.firstClassId;
    context.secondStopClass = run.secondClassId;
    context.timeUnits = run.timeAttributeUnits;
    context.lengthUnits = run.lengthAttributeUnits;
    context.options = kEngineReadOptions;
    return context;
}

// A failure that left a message (a stop name of a wrong type) is reported through the engine at
// once; without an engine the message stays pending.
HRESULT ReportReadingFailure(EngineRunState& run, HRESULT hr)
{
    // All three conditions are needed: a failure without a pending message is returned as it came,
    // and without an engine the message is left in the run.
    if (FAILED(hr) && run.reading.PendingError != 0 && run.engine != nullptr)
    {
        const std::uint16_t message = run.reading.PendingMessage;
        // Cleared before reporting, so that a later failure without a message of its own is not
        // reported with this one.
        run.reading.PendingError = 0;
        run.reading.PendingMessage = 0;
        run.reading.PendingResult = S_OK;
        return run.engine->ReportErrorById(hr, message, run.engineIid);
    }
    return hr;
}

// The id of the traversal result's source of that name; E_UNEXPECTED when there is none.
HRESULT SourceId(ITraversalResult* traversal, const char16_t* name, std::uint32_t* id)
{
    ComPtr<ITraversalResultSource> source;
    HRESULT hr = traversal->get_SourceByName(BstrOwner(name), source.Put());
    if (FAILED(hr))
        return hr;
    // A success code other than S_OK also means that there is no such source. *id is written only
    // when the source has been found and its id read.
    if (hr != S_OK || !source)
        return E_UNEXPECTED;
    std::int32_t value = 0;
    if (FAILED(hr = source->get_ID(&value)))
        return hr;
    *id = static_cast<std::uint32_t>(value);
    return S_OK;
}

// The output shape kind of solver face I: true only when the solver has the face and its read
// answers S_OK.
template <class I> bool ReadOutputShape(IUnknown* solver, std::int32_t* kind)
{
    ComPtr<I> face;
    // The test is for S_OK exactly, so a face that answers with another success code counts as not
    // having a shape, and the caller goes on to the next face.
    return SUCCEEDED(solver->QueryInterface(IidOf<I>(), face.PutVoid())) && face &&
           face->get_OutputLines(kind) == S_OK;
}

template <class I> bool Answers(IUnknown* object)
{
    ComPtr<I> face;
    // A null object answers no interface, so callers need not check the solver first.
    return object != nullptr && SUCCEEDED(object->QueryInterface(IidOf<I>(), face.PutVoid())) &&
           face;
}

// The result object of context that answers the traversal result; E_UNEXPECTED when it has none
// or it is no traversal result (traversal then stays empty).
HRESULT
ResultObject(ISolverContext* context, ComPtr<IUnknown>& result, ComPtr<ITraversalResult>& traversal)
{
    traversal.Reset();
    if (context == nullptr || FAILED(context->get_Result(result.Put())) || !result)
        return E_UNEXPECTED;
    // A result that is no traversal result still gives S_OK, with traversal empty and result set.
    // GetEngineSolveResult relies on this to tell a missing result from one that may wrap another
    // context.
    if (FAILED(result.As(traversal)))
        traversal.Reset();
    return S_OK;
}
// The input of every route row that next hands out (S_OK), until it answers S_FALSE; the first
// failure ends the walk.
template <class Next>
HRESULT BuildEachRoute(Next& next,
                       std::int32_t idField,
                       std::int32_t nameField,
                       EngineRunState& run,
                       CRVResultWrap& wrap,
                       CRouteIm& route)
{
    for (;;)
    {
        // Declared inside the loop so that the previous row is let go before the next is fetched.
        ComPtr<IRow> row;
        HRESULT hr = next(row);
        // Any success code but S_OK ends the walk normally, while a failure is passed on. Paths
        // added for earlier rows stay in route.
        if (hr != S_OK)
            return SUCCEEDED(hr) ? S_OK : hr;
        if (FAILED(hr = BuildEngineRouteInput(row.Get(), idField, nameField, run, wrap, route)))
            return hr;
    }
}
} // namespace

// Stores the solver, the impedance name and the output shape kind in the run. They must be there
// before PrepareEngineSpatialReferences and RegisterEngineCacheAttributes, which read the shape
// kind and the impedance name.
HRESULT ReadEngineSolverSettings(EngineRunState& run)
{
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            if (!run.context)
                return E_POINTER;
            HRESULT hr = run.context->get_Solver(run.solver.Put());
            if (FAILED(hr))
                return hr;
            ComPtr<ISolverSettings> settings;
            if (!run.solver || FAILED(run.solver.As(settings)) || !settings)
                return E_UNEXPECTED;
            BstrOwner impedance;
            if (FAILED(hr = settings->get_ImpedanceAttributeName(impedance.Put())))
                return hr;
            run.impedanceAttributeName = CMyString(impedance.Text());
            std::int32_t kind = 0;
            // The faces are tried in turn and the first one that answers ends the search, so kind
            // comes from a single face.
            if (ReadOutputShape<IRouteSolver>(run.solver.Get(), &kind) ||
                ReadOutputShape<IClosestFacilitySolver>(run.solver.Get(), &kind) ||
                ReadOutputShape<IThirdSolverKind>(run.solver.Get(), &kind))
            {
                run.outputShapeKind = kind;
                return S_OK;
            }
            // Reached when none of the three faces gives a shape. The solver and the impedance
            // name are already in the run by then, so a failure does not mean an unchanged run.
            return E_FAIL;
        });
}

// Gets the traversal result of the solved context, following one wrapper if need be, and has it
// updated when its elements carry no geometry yet. The run receives it only after all checks have
// passed.
HRESULT GetEngineSolveResult(EngineRunState& run, ICancelTracker* tracker)
{
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            ComPtr<IUnknown> result;
            ComPtr<ITraversalResult> traversal;
            HRESULT hr = ResultObject(run.context.Get(), result, traversal);
            if (FAILED(hr))
                return hr;
            if (!traversal)
            {
                // A result that stands for another context's: read that context's solve.
                ComPtr<IResultContextWrapper> wrapper;
                ComPtr<ISolverContext> wrapped;
                if (FAILED(result.As(wrapper)) || !wrapper)
                    return E_UNEXPECTED;
                if (FAILED(hr = wrapper->get_Context(wrapped.Put())))
                    return hr;
                if (!wrapped)
                    return E_UNEXPECTED;
                // The run moves to the wrapped context for good, so the stop class ids and the
                // paths are read from the context that the traversal result belongs to.
                run.context = wrapped;
                if (FAILED(hr = ResultObject(run.context.Get(), result, traversal)))
                    return hr;
                // Only one level is followed: a wrapped context whose result is again a wrapper is
                // refused.
                if (!traversal)
                    return E_UNEXPECTED;
            }
            ComPtr<ISolveResultObject> state;
            VARIANT_BOOL valid = VARIANT_FALSE;
            // result is the wrapped context's object if there was a wrapper, so validity is judged
            // on the solve that will be read. Only VARIANT_TRUE, which is -1, counts as valid;
            // another nonzero value such as 1 does not.
            if (FAILED(result.As(state)) || !state || FAILED(state->get_HasValidResult(&valid)) ||
                valid != VARIANT_TRUE)
                return E_UNEXPECTED;
            VARIANT_BOOL populated = VARIANT_FALSE;
            if (FAILED(hr = traversal->get_UseElementGeometry(&populated)))
                return hr;
            // The update is skipped when the geometry is in use already. The tracker is passed on
            // to this call and used nowhere else here.
            if (populated == VARIANT_FALSE)
            {
                ComPtr<ITraversalResultUpdate> update;
                if (FAILED(hr = result.As(update)))
                    return hr;
                if (!update)
                    return E_NOINTERFACE;
                if (FAILED(hr = update->UpdateTraversalResult(0, 0, tracker)))
                    return hr;
            }
            run.traversal = traversal;
            return S_OK;
        });
}

// Stores the ids under which the stops' classes appear in the traversal result. It needs the
// context and the traversal that GetEngineSolveResult leaves in the run.
HRESULT FindEngineStopClassIds(EngineRunState& run)
{
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            if (!run.context || !run.traversal)
                return E_POINTER;
            // The solver is read anew from the context instead of being taken from run.solver, as
            // GetEngineSolveResult may have put another context in place since that was stored.
            ComPtr<IUnknown> solver;
            HRESULT hr = run.context->get_Solver(solver.Put());
            if (FAILED(hr))
                return hr;
            // Closest facility is tried before route, in the same order as when the input classes
            // are read.
            if (Answers<IClosestFacilitySolver>(solver.Get()))
            {
                if (FAILED(hr = SourceId(run.traversal.Get(), u"Incidents", &run.firstClassId)))
                    return hr;
                return SourceId(run.traversal.Get(), u"Facilities", &run.secondClassId);
            }
            if (Answers<IRouteSolver>(solver.Get()))
            {
                if (FAILED(hr = SourceId(run.traversal.Get(), u"Stops", &run.firstClassId)))
                    return hr;
                // A route begins and ends in the same class of stops, so both ids are equal; for a
                // closest facility solver they are those of the incidents and the facilities.
                run.secondClassId = run.firstClassId;
                return S_OK;
            }
            // The third solver kind also ends here, since no stop classes are known for it.
            return E_UNEXPECTED;
        });
}

// On success the caller owns one reference to *routeClass and must release it. On every failure
// after the first check *routeClass is null.
HRESULT FindEngineRouteClass(ISolverContext* context, IFeatureClass** routeClass)
{
    if (routeClass == nullptr)
        return E_POINTER;
    *routeClass = nullptr;
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            if (context == nullptr)
                return E_POINTER;
            std::int32_t count = 0;
            HRESULT hr = context->get_ClassCount(&count);
            if (FAILED(hr))
                return hr;
            for (std::int32_t i = 0; i < count; ++i)
            {
                ComPtr<IUnknown> object;
                ComPtr<ISolverClass> named;
                ComPtr<ISolverClassDefinition> definition;
                BstrOwner name;
                if (FAILED(hr = context->get_Class(i, object.Put())))
                    return hr;
                // Classes that do not answer ISolverClass are passed over, as are those without a
                // definition; only a failing call stops the search.
                if (!object || FAILED(object.As(named)) || !named)
                    continue;
                if (FAILED(hr = named->get_ClassDefinition(definition.Put())))
                    return hr;
                if (!definition)
                    continue;
                if (FAILED(hr = definition->get_Name(name.Put())))
                    return hr;
                // The names must match exactly, case included, and the first class that matches is
                // taken.
                if (name.View() != u"Routes" && name.View() != u"CFRoutes")
                    continue;
                ComPtr<IFeatureClass> features;
                // Once the name fits, a class that is no feature class is an error, and the search
                // does not go on to later classes.
                if (FAILED(object.As(features)) || !features)
                    return E_UNEXPECTED;
                *routeClass = features.Get();
                // This reference is the caller's, as the ComPtr gives up its own when the scope
                // ends.
                features->AddRef();
                return S_OK;
            }
            return E_UNEXPECTED;
        });
}

HRESULT ReadAllEngineRoutes(IFeatureClass* routeClass,
                            std::int32_t idField,
                            std::int32_t nameField,
                            EngineRunState& run,
                            CRVResultWrap& wrap,
                            CRouteIm& route)
{
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            if (routeClass == nullptr)
                return E_POINTER;
            ComPtr<IFeatureCursor> cursor;
            // The null filter asks for every row. BuildEachRoute is done with a row before it
            // fetches the next, and that order must stay, because a recycling cursor may hand out
            // the same object again with new values.
            const HRESULT hr = routeClass->Search(nullptr, VARIANT_TRUE, cursor.Put());
            if (FAILED(hr))
                return hr;
            if (!cursor)
                return E_UNEXPECTED;
            auto next = [&](ComPtr<IRow>& row)
            {
                ComPtr<IFeature> feature;
                const HRESULT found = cursor->NextFeature(feature.Put());
                row = feature.Get();
                // S_OK without a feature is turned into S_FALSE, so the walk ends there and no
                // null row reaches BuildEngineRouteInput.
                return found == S_OK && !row ? S_FALSE : found;
            };
            return BuildEachRoute(next, idField, nameField, run, wrap, route);
        });
}

HRESULT ReadSelectedEngineRoutes(ISet* selected,
                                 std::int32_t idField,
                                 std::int32_t nameField,
                                 EngineRunState& run,
                                 CRVResultWrap& wrap,
                                 CRouteIm& route)
{
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            if (selected == nullptr)
                return E_POINTER;
            // Puts the set back to its first member. A set that has been walked before would
            // otherwise go on from where it stopped.
            const HRESULT hr = selected->Reset();
            if (FAILED(hr))
                return hr;
            // The next member that is a row; members of other kinds are passed over.
            auto next = [&](ComPtr<IRow>& row)
            {
                for (;;)
                {
                    ComPtr<IUnknown> member;
                    const HRESULT found = selected->Next(member.Put());
                    // A null member ends the walk just as the end of the set does, while a failure
                    // is passed on unchanged.
                    if (found != S_OK || !member)
                        return FAILED(found) ? found : S_FALSE;
                    if (SUCCEEDED(member.As(row)) && row)
                        return S_OK;
                }
            };
            return BuildEachRoute(next, idField, nameField, run, wrap, route);
        });
}

HRESULT BuildEngineRouteInput(IRowBuffer* row,
                              std::int32_t idField,
                              std::int32_t nameField,
                              EngineRunState& run,
                              CRVResultWrap& wrap,
                              CRouteIm& route)
{
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            const SRoutePathContext context = PathContext(run, wrap);
            CMyUnkPtr<CPathIm> path;
            CMyUnkPtr<CDirStopsCollIm> stops;
            // Creates the path and the list of stops that the next step fills. Both belong to this
            // row alone, so a failed row leaves nothing in route.
            HRESULT hr = StartRoutePath(run.reading, row, idField, nameField, context, path, stops);
            if (FAILED(hr))
                return hr;
            // The route's id is taken from the path just started, so idField is not read again
            // here.
            hr = BuildEngineRoutePath(run, row, static_cast<std::int32_t>(path->GetID()), wrap,
                                      *path, *stops);
            // The path is added for S_OK only. A row that ends with S_FALSE gives no path, but it
            // is not a failure: S_OK is returned and the walk goes on to the next row.
            if (hr == S_OK)
                route.AddPath(path);
            return SUCCEEDED(hr) ? S_OK : hr;
        });
}

HRESULT BuildEngineRoutePath(EngineRunState& run,
                             IRowBuffer* row,
                             std::int32_t routeId,
                             CRVResultWrap& wrap,
                             CPathIm& path,
                             CDirStopsCollIm& stops)
{
    const HRESULT hr = RunAtBoundary(
        [&]() -> HRESULT
        { return BuildRoutePath(run.reading, row, routeId, PathContext(run, wrap), path, stops); });
    // Reported after the boundary call has returned, so the failure is already a plain HRESULT and
    // the engine gets it together with the message left in run.reading.
    return ReportReadingFailure(run, hr);
}

HRESULT ReadEngineStopFields(EngineRunState& run,
                             CRVResultWrap& wrap,
                             SRouteTimeData& timing,
                             const SRVJunctionRecord& junction,
                             CDirStopI& stop,
                             bool* waypoint)
{
    const HRESULT hr = RunAtBoundary(
        [&]() -> HRESULT
        {
            // The cache is dereferenced below, so it must exist. The traversal and the network are
            // passed on without such a check.
            if (!run.pathCache)
                return E_POINTER;
            return ReadStopFields(run.reading, run.network.Get(), run.traversal.Get(), stop,
                                  run.timeAttributeUnits, run.lengthAttributeUnits, wrap,
                                  *run.pathCache, timing, junction, kEngineReadOptions, waypoint);
        });
    // A stop name of a wrong type is reported here in the same way as for a whole path.
    return ReportReadingFailure(run, hr);
}

HRESULT MapEngineTraversalSource(EngineRunState& run,
                                 std::int32_t sourceId,
                                 bool* found,
                                 std::int32_t* networkSourceId)
{
    // Both outputs are required, and this is settled before the run is touched. Failures are
    // returned as they come, without going through ReportReadingFailure.
    if (found == nullptr || networkSourceId == nullptr)
        return E_POINTER;
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            return MapTraversalSource(run.reading, run.traversal.Get(), run.network.Get(), sourceId,
                                      found, networkSourceId);
        });
}
