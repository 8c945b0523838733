/*
 * Carries a solved context into the directions generator, with the agent core as the shared state.
 * Preparation validates the context and its result, obtains a network adapter, builds the route
 * input, and hands the route and its caches first to the adapter and then to the generator.
 * Configuration is a separate step that passes on the setup, data sources, style, units and mode;
 * it reaches the adapter only if one already exists. Both steps need a context on the core and a
 * created generator. The first failing step ends the run, and what earlier steps stored on the
 * core stays there.
 */
#include "agents/SolveDataPreparation.h"

#include "CDirAgentCoreSupport.h"
#include "agents/AgentFailures.h"
#include "agents/CDirAgentCore.h"
#include "agents/RouteInput.h"
#include "config/CDirSetupI.h"
#include "config/CDirSetupIm.h"
#include "core/CMyUnkWrap.h"
#include "host/geodatabase/Fields.h"
#include "host/geodatabase/Tables.h"
#include "host/solver/RouteSolver.h"
#include "host/solver/TraversalResult.h"
#include "network/CDataSourceCollection.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/Boundary.h"
#include "platform/qm/MessageCatalogue.h"

#include <string_view>

using namespace rovadel::host;
using rovadel::agents::detail::SameIgnoringCase;
using rovadel::com::BstrOwner;
using rovadel::com::RunAtBoundary;

namespace
{
// Every class of the context must be a table whose fields can be read, up to its shape field.
HRESULT CheckClassTables(ISolverContext& context)
{
    std::int32_t count = 0;
    HRESULT hr = context.get_ClassCount(&count);
    if (FAILED(hr))
        return hr;
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<IUnknown> object;
        ComPtr<ITable> table;
        ComPtr<IFields> fields;
        std::int32_t fieldCount = 0;
        if (FAILED(hr = context.get_Class(i, object.Put())))
            return hr;
        // A class that is not a table fails the whole check here, whereas FindRouteTable simply
        // skips classes it cannot use.
        if (!object || FAILED(object.As(table)) || !table)
            return E_NOINTERFACE;
        if (FAILED(hr = table->get_Fields(fields.Put())) ||
            FAILED(hr = (fields ? fields->get_FieldCount(&fieldCount) : E_UNEXPECTED)))
            return hr;
        for (std::int32_t f = 0; f < fieldCount; ++f)
        {
            ComPtr<IField> field;
            ComPtr<IGeometryDef> definition;
            // A call may succeed and still yield no field; hr is then a success code, so it is
            // replaced by E_UNEXPECTED instead of being returned as if the check had passed.
            if (FAILED(hr = fields->get_Field(f, field.Put())) || !field ||
                FAILED(hr = field->get_GeometryDef(definition.Put())))
                return FAILED(hr) ? hr : E_UNEXPECTED;
            // This leaves only the field loop: the remaining fields of this table are not read,
            // and the next class is still checked.
            if (definition)
                break;
        }
    }
    return S_OK;
}

// The solver of context and its settings; E_FAIL when either is missing.
HRESULT GetSolverSettings(ISolverContext& context,
                          ComPtr<IUnknown>& solver,
                          ComPtr<ISolverSettings>& settings)
{
    // The individual error codes are folded into E_FAIL. The solver is handed back beside its
    // settings because the time attribute check asks it for further interfaces.
    if (FAILED(context.get_Solver(solver.Put())) || !solver || FAILED(solver.As(settings)) ||
        !settings)
        return E_FAIL;
    return S_OK;
}

// Shows the network adapter value id of the setup copy (the time or the length attribute) when
// shown: the core's own attribute name overrides the network's when the network has it.
void ShowSetupValue(
    CDirAgentCore& core, CDirSetupI& setup, std::uint32_t id, bool shown, const CMyString& name)
{
    // The flag is written in both cases, so a value switched off here is also cleared in a setup
    // that had it enabled.
    setup.SetEnabled(id, shown ? 1 : 0);
    if (!shown || name.IsEmpty())
        return;
    ComPtr<INetworkAttribute> attribute;
    // S_FALSE counts as not found, hence the comparison with S_OK rather than FAILED; the setup
    // then keeps the attribute it already names.
    if (core.FindNetworkAttribute(name.GetText(), attribute.Put()) != S_OK || !attribute)
        return;
    // The value is added only when there is no override to set and the setup is a CDirSetupIm;
    // with another setup type the name is dropped without an error.
    if (!setup.SetOverride(id, name.GetText()))
        if (auto* own = dynamic_cast<CDirSetupIm*>(&setup))
            own->AddValue(id, name.GetText());
}

// The generator's length-unit index of a tovuRVU code (miles for any other).
std::uint32_t GeneratorLengthUnits(std::int32_t units)
{
    switch (units)
    {
    case tovuRVUFeet:
        return kLengthUnitFoot;
    case tovuRVUYards:
        return kLengthUnitYard;
    case tovuRVUNauticalMiles:
        return kLengthUnitNauticalMile;
    case tovuRVUMeters:
        return kLengthUnitMeter;
    case tovuRVUKilometers:
        return kLengthUnitKilometer;
    default:
        return kLengthUnitMile;
    }
}

// The generator's mode of a tovuDOT code.
std::uint32_t GeneratorMode(std::int32_t type)
{
    switch (type)
    {
    case tovuDOTStandard:
        return kGenModeStandard;
    case tovuDOTCompleteNoEvents:
        return kGenModeCompleteNoEvents;
    case tovuDOTInstructionsOnly:
        return kGenModeInstructionsOnly;
    case tovuDOTSummaryOnly:
        return kGenModeSummaryOnly;
    // An unlisted code is not an error: it gives the complete mode, just as an unlisted length
    // unit gives miles.
    default:
        return kGenModeComplete;
    }
}
} // namespace

HRESULT GetSolverContext(CDirAgentCore& core, ComPtr<ISolverContext>& context)
{
    // Cleared first so that a failure cannot leave the caller with an earlier context. On success
    // the pointer is not null, which lets callers dereference it without another test.
    context.Reset();
    if (!core.Context)
        return E_UNEXPECTED;
    const HRESULT hr = core.Context->get_Context(context.Put());
    if (FAILED(hr))
        return hr;
    return context ? S_OK : E_UNEXPECTED;
}

// Returns S_FALSE with an empty table when no class matches. FAILED does not catch that, so
// callers must test the table itself.
HRESULT FindRouteTable(ISolverContext* context, ComPtr<ITable>& table)
{
    table.Reset();
    if (context == nullptr)
        return E_POINTER;
    std::int32_t count = 0;
    HRESULT hr = context->get_ClassCount(&count);
    if (FAILED(hr))
        return hr;
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<IUnknown> object;
        ComPtr<ISolverClass> solverClass;
        ComPtr<ISolverClassDefinition> definition;
        BstrOwner name;
        if (FAILED(hr = context->get_Class(i, object.Put())))
            return hr;
        // A class without a readable definition or name cannot be the route table, so the search
        // goes on instead of failing.
        if (!object || FAILED(object.As(solverClass)) || !solverClass ||
            FAILED(solverClass->get_ClassDefinition(definition.Put())) || !definition ||
            FAILED(definition->get_Name(name.Put())))
            continue;
        // Either name will do, and the first match in class order wins.
        if (name.View() != u"Routes" && name.View() != u"CFRoutes")
            continue;
        // Once the name matches, the search is over: a match that is not a table is an error, and
        // later classes are not tried.
        if (FAILED(object.As(table)) || !table)
        {
            table.Reset();
            return E_NOINTERFACE;
        }
        return S_OK;
    }
    return S_FALSE;
}

// Gives the number of rows in the route table, not the class itself. The count is zeroed before
// the work starts, so it reads 0 after an early failure.
HRESULT FindRoutesClass(CDirAgentCore& core, std::int32_t* count)
{
    if (count == nullptr)
        return E_POINTER;
    *count = 0;
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            ComPtr<ISolverContext> context;
            HRESULT hr = GetSolverContext(core, context);
            if (FAILED(hr))
                return hr;
            ComPtr<ITable> routes;
            if (FAILED(hr = FindRouteTable(context.Get(), routes)))
                return hr;
            // Reached when FindRouteTable returned S_FALSE; here the lack of a route table is an
            // error.
            if (!routes)
                return E_UNEXPECTED;
            return routes->RowCount(nullptr, count);
        });
}

HRESULT GetSolveResult(CDirAgentCore& core, ISolverContext* context, ComPtr<ISolveResult>& result)
{
    result.Reset();
    if (context == nullptr)
        return E_POINTER;
    ComPtr<IUnknown> object;
    ComPtr<ISolveResultObject> state;
    VARIANT_BOOL valid = VARIANT_FALSE;
    // No result, an object of the wrong kind, a failed query and an invalid result all give the
    // same failure, which asks for a solve.
    if (FAILED(context->get_Result(object.Put())) || !object || FAILED(object.As(state)) ||
        !state || FAILED(state->get_HasValidResult(&valid)) || valid == VARIANT_FALSE)
        return core.Fail(DIRECTIONS_E_NO_SOLVE, qm::IDS_SOLVE_REQUIRED);
    const HRESULT hr = object.As(result);
    if (SUCCEEDED(hr) && !result)
        return E_NOINTERFACE;
    return hr;
}

HRESULT CheckNetworkBuilt(CDirAgentCore& core,
                          INetworkDataset* dataset,
                          INetworkDataset* initializedDataset,
                          CMyUnkPtr<CRVDirNetwork>& network)
{
    // The adapter goes straight into the caller's pointer. PrepareSolveData passes core.Network,
    // so a successful Init leaves it on the core for later preparations.
    network = MakeMyUnk<CRVDirNetwork>(dataset, initializedDataset);
    if (network->Init())
        return S_OK;
    // Not kept: an adapter that could not initialise stays half built, and a kept one would
    // spare the next preparations this check after the user has rebuilt the network.
    network = nullptr;
    return core.Fail(DIRECTIONS_E_REBUILD_REQUIRED, qm::IDS_REBUILD_REQUIRED);
}

// Compares the solver's impedance with the time attribute chosen for directions. It matters only
// when the impedance is measured in time units; otherwise the answer is S_OK.
HRESULT CheckTimeAttributeForSolver(CDirAgentCore& core, ISolverContext* context)
{
    if (context == nullptr)
        return E_POINTER;
    ComPtr<IUnknown> solver;
    ComPtr<ISolverSettings> settings;
    HRESULT hr = GetSolverSettings(*context, solver, settings);
    if (FAILED(hr))
        return hr;
    BstrOwner impedance;
    if (FAILED(hr = settings->get_ImpedanceAttributeName(impedance.Put())))
        return hr;
    ComPtr<INetworkAttribute> attribute;
    if (FAILED(hr = core.FindNetworkAttribute(impedance.Text(), attribute.Put())))
        return hr;
    std::int32_t units = 0;
    // The range test relies on the time units being numbered consecutively from kUnitsSeconds to
    // kUnitsDays. An attribute that is not found or whose units cannot be read also passes.
    if (hr != S_OK || !attribute || FAILED(attribute->get_Units(&units)) || units < kUnitsSeconds ||
        units > kUnitsDays)
        return S_OK;
    if (!core.TimeAttributeName.IsEmpty() &&
        SameIgnoringCase(core.TimeAttributeName.GetText(), impedance.Text()))
        return S_OK;
    // Tested before the other solver kind, so a solver that met both conditions would report the
    // time windows. A route solver without time windows goes on to the next test.
    if (solver.As<IRouteSolver>() && UsesTimeWindows(context))
        return core.Fail(DIRECTIONS_E_TIME_WINDOWS_ATTRIBUTE, qm::IDS_TIME_WINDOWS_ATTRIBUTE);
    if (solver.As<IThirdSolverKind>())
        return core.Fail(DIRECTIONS_E_TIME_ATTRIBUTE, qm::IDS_TIME_ATTRIBUTE_MISSING);
    return S_OK;
}

HRESULT PrepareSolveData(CDirAgentCore& core)
{
    // Checked before anything else because the generator is dereferenced near the end without a
    // test of its own.
    if (core.GeneratorCreated == 0)
        return E_OUTOFMEMORY;
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            ComPtr<ISolverContext> context;
            HRESULT hr = GetSolverContext(core, context);
            if (FAILED(hr) || FAILED(hr = CheckClassTables(*context)))
                return hr;
            ComPtr<ISolveResult> result;
            if (FAILED(hr = GetSolveResult(core, context.Get(), result)))
                return hr;
            // Only asks whether the interface exists; the pointer is dropped, and the route input
            // is built from result itself.
            if (!result.As<ITraversalResult>())
                return E_NOINTERFACE;

            ComPtr<INetworkDataset> dataset;
            if (FAILED(hr = context->get_NetworkDataset(dataset.Put())))
                return hr;
            if (!dataset)
                return E_UNEXPECTED;
            // An absent route table is let through here and refused further down, so network and
            // time attribute failures are reported first.
            ComPtr<ITable> routes;
            if (FAILED(hr = FindRouteTable(context.Get(), routes)))
                return hr;
            ComPtr<IUnknown> solver;
            ComPtr<ISolverSettings> settings;
            if (FAILED(hr = GetSolverSettings(*context, solver, settings)))
                return hr;
            if (FAILED(hr = LoadRestrictionAttributeList(core.Restrictions, context.Get())))
                return hr;

            // The adapter is built and checked once. Later runs reuse the one on the core, and a
            // failed check leaves it empty so the next run tries again.
            if (!core.Network)
            {
                if (!core.InitializedData)
                    return E_UNEXPECTED;
                ComPtr<INetworkDataset> own;
                if (FAILED(hr = core.InitializedData->GetNetworkDataset(own.Put())) ||
                    FAILED(hr = CheckNetworkBuilt(core, dataset.Get(), own.Get(), core.Network)))
                    return hr;
            }
            // Runs for a reused adapter as well, since the restriction list has just been loaded
            // from the current context.
            if (!core.Network->LoadAttributes(core.Restrictions))
                return core.Fail(DIRECTIONS_E_REBUILD_REQUIRED, qm::IDS_REBUILD_REQUIRED);
            if (FAILED(hr = CheckTimeAttributeForSolver(core, context.Get())))
                return hr;

            // Emptied before the route input is built, so that entries from an earlier solve do
            // not remain.
            core.SourceIdMap.SetSize(0);
            if (!routes)
                return E_POINTER;
            SRouteInput input;
            if (FAILED(hr = BuildRouteInput(core, context.Get(), dataset.Get(), result.Get(),
                                            routes.Get(), core.Restrictions, input)))
                return hr;
            // The input is a local, so the core takes over its parts before it goes out of scope.
            core.Route = input.route;
            core.PathCache = input.pathCache;
            core.JunctionsCache = input.junctionsCache;
            core.TurnsCache = input.turnsCache;
            // The order counts: the generator gets the adapter only after the adapter has accepted
            // the solve data. If the adapter refuses, SetNetwork is not called.
            if (!core.Network->SetSolveData(input.route, input.pathCache, input.junctionsCache,
                                            input.turnsCache) ||
                !core.Generator->SetNetwork(core.Network))
                return core.Fail(DIRECTIONS_E_REBUILD_REQUIRED, qm::IDS_REBUILD_REQUIRED);

            if (FAILED(hr = core.ApplyDirectionsLanguage()))
                return hr;
            // An empty language skips this call and leaves the generator as the previous step left
            // it.
            if (!core.Language.IsEmpty())
                core.ApplyLanguageToGenerator(core.Language.GetText());
            return S_OK;
        });
}

HRESULT CDirAgentCore::ConfigureGenerator()
{
    if (!InitializedData)
        return E_UNEXPECTED;
    if (GeneratorCreated == 0)
        return E_OUTOFMEMORY;
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            ComPtr<ISolverContext> context;
            HRESULT hr = GetSolverContext(*this, context);
            if (FAILED(hr))
                return hr;
            ComPtr<INetworkDataset> dataset;
            // The dataset is handed over before the setup and the data sources are requested from
            // the same object.
            if (FAILED(hr = context->get_NetworkDataset(dataset.Put())) ||
                FAILED(hr = InitializedData->SetSourceContainer(dataset.Get())))
                return hr;

            CMyUnkPtr<CDirSetupI> setup;
            if (FAILED(hr = InitializedData->CopyDirectionsSetup(setup)))
                return hr;
            if (!setup)
                return E_UNEXPECTED;
            // Both values are adjusted before the setup is passed to the adapter and the
            // generator, so both receive the finished version.
            ShowSetupValue(*this, *setup, kDirSetupTimeAttribute, DisplayTime, TimeAttributeName);
            ShowSetupValue(*this, *setup, kDirSetupLengthAttribute, HasLengthAttribute,
                           LengthAttributeName);
            // Configuring without an adapter is allowed; the generator still gets the setup.
            if (Network)
                Network->SetDirectionsSetup(setup);
            // The generator keeps the setup the network adapter reads, and the named data
            // sources its signpost tokens read.
            Generator->SetNotifiers(setup);
            CMyUnkPtr<CDataSourceCollection> sources;
            if (FAILED(hr = InitializedData->GetDataSources(sources)))
                return hr;
            // Having no sources is not an error; the generator then keeps what it had.
            if (sources)
                Generator->SetDataSources(sources);

            // An empty name keeps the current style. An unknown one stops here, before the units
            // and mode are set, though the setup and sources have already been passed on.
            if (!StyleName.IsEmpty() && !Generator->SetStyleByName(StyleName.GetText()))
                return E_FAIL;
            Generator->SetLengthUnits(GeneratorLengthUnits(LengthUnits));
            Generator->SetMode(GeneratorMode(OutputType));
            return S_OK;
        });
}

// Does nothing when there is no adapter or it has no source tables; the adapter itself stays on
// the core.
void ResetNetworkTables(CDirAgentCore& core)
{
    if (core.Network && core.Network->GetSourceTables())
        core.Network->GetSourceTables()->ResetTables();
}
