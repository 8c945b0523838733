// The checks of the parameters and the network attributes, the per-network entry (adapter,
// initialized data, setups), the run's spatial references and the attribute columns of its
// caches.

#include "engine/EnginePreparation.h"

#include "agents/RouteInput.h"
#include "com/ClassIds.h"
#include "com/Unknown.h"
#include "config/CDirSetupIm.h"
#include "core/CMyUnkWrap.h"
#include "config/IDirectionsEngineInitializedData.h"
#include "engine/IRVDirectionsEngineParams.h"
#include "host/geometry/Geometry.h"
#include "host/network/NetworkDataset.h"
#include "host/solver/RouteSolver.h"
#include "host/solver/SolverContext.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/Boundary.h"
#include "platform/com/ClassFactory.h"
#include "platform/qm/MessageCatalogue.h"
#include "platform/win/Crt.h"

#include <exception>
#include <iterator>
#include <new>

using namespace rovadel::host;
using rovadel::com::BstrOwner;

namespace
{
// Takes the time units as one unbroken range of values, both ends included, so it depends on how
// the constants are numbered.
bool IsTimeUnit(std::int32_t units) { return units >= kUnitsSeconds && units <= kUnitsDays; }

bool SameNameIgnoringCase(const char16_t* a, const char16_t* b)
{
    // Null is compared as an empty string, so a null and an empty name are equal.
    return rovadel::crt::wcsicmp(a == nullptr ? u"" : a, b == nullptr ? u"" : b) == 0;
}

HRESULT Report(const EngineServices& services, HRESULT hr, std::uint32_t message)
{
    // Without a reporter the bare code is returned and the message id is dropped, so callers can
    // return the result of Report either way.
    if (services.reporter == nullptr)
        return hr;
    return services.reporter->ReportErrorById(hr, message, services.iid);
}

// Reaches the dataset through the context's INetworkContext face. S_OK guarantees that dataset is
// set, as a null answer becomes E_UNEXPECTED.
HRESULT NetworkDatasetOf(ISolverContext* context, ComPtr<INetworkDataset>& dataset)
{
    ComPtr<INetworkContext> network;
    if (context == nullptr || FAILED(ComPtr<ISolverContext>(context).As(network)) || !network)
        return E_UNEXPECTED;
    const HRESULT hr = network->get_NetworkDataset(dataset.Put());
    if (FAILED(hr))
        return hr;
    return dataset ? S_OK : E_UNEXPECTED;
}

// A clone of reference whose M domain runs from 0 to largest, its M resolution fitted to it.
HRESULT MeasuredClone(ISpatialReference* reference,
                      double largest,
                      ComPtr<ISpatialReference>& clone)
{
    // The M domain is set on a clone because the reference belongs to the context or the
    // parameters, and changing it in place would change it for its other holders.
    ComPtr<IClone> source;
    HRESULT hr = ComPtr<ISpatialReference>(reference).As(source);
    // A success without an object becomes E_NOINTERFACE, so the caller can rely on having a clone
    // after S_OK.
    if (FAILED(hr) || !source)
        return FAILED(hr) ? hr : E_NOINTERFACE;
    ComPtr<IClone> copy;
    if (FAILED(hr = source->Clone(copy.Put())))
        return hr;
    // Callers pass the same pointer as reference and as clone. This assignment may release the
    // original, so reference must not be used from here on.
    if (!copy || FAILED(hr = copy.As(clone)) || !clone)
        return FAILED(hr) ? hr : E_NOINTERFACE;
    if (FAILED(hr = clone->SetMDomain(0.0, largest)))
        return hr;
    ComPtr<ISpatialReferenceMResolution> resolution;
    // The resolution face is optional: a clone without it keeps its M resolution, but once the
    // face is there, a failure to fit the resolution fails the call.
    if (SUCCEEDED(clone.As(resolution)) && resolution &&
        FAILED(hr = resolution->SetMResolutionToDomain()))
        return hr;
    return S_OK;
}

// The units of the run's attribute name, registered in the path cache unless it is the
// impedance (registered already). E_UNEXPECTED when the network does not hold it.
HRESULT RegisterRunAttribute(EngineRunState& run,
                             CRVResultWrap& wrap,
                             const CMyString& name,
                             std::int32_t& units)
{
    // An empty name is allowed and leaves units as it was, which is -1 after
    // ReleaseEngineRunState.
    if (name.IsEmpty())
        return S_OK;
    ComPtr<INetworkAttribute> attribute;
    HRESULT hr = FindEngineNetworkAttribute(run.context.Get(), name.GetText(), attribute);
    if (FAILED(hr))
        return hr;
    if (!attribute)
        return E_UNEXPECTED;
    if (FAILED(hr = attribute->get_Units(&units)))
        return hr;
    // The units are read in both cases; only the registration is skipped for the impedance. For
    // example, with impedance "Minutes" a time attribute "minutes" gets its units here but is not
    // registered a second time.
    if (!SameNameIgnoringCase(name.GetText(), run.impedanceAttributeName.GetText()))
        RegisterCacheAttribute(run.network.Get(), wrap, name, false, *run.pathCache,
                               *run.junctionsCache, *run.turnsCache);
    return S_OK;
}
} // namespace

// Only the six length units listed are mapped. For any other value, time units included, the
// result is E_UNEXPECTED and *index is left untouched.
HRESULT MapEngineLengthUnits(std::int32_t units, std::uint32_t* index)
{
    switch (units)
    {
    case kUnitsFeet:
        *index = kLengthUnitFoot;
        return S_OK;
    case kUnitsYards:
        *index = kLengthUnitYard;
        return S_OK;
    case kUnitsMiles:
        *index = kLengthUnitMile;
        return S_OK;
    case kUnitsNauticalMiles:
        *index = kLengthUnitNauticalMile;
        return S_OK;
    case kUnitsMeters:
        *index = kLengthUnitMeter;
        return S_OK;
    case kUnitsKilometers:
        *index = kLengthUnitKilometer;
        return S_OK;
    default:
        return E_UNEXPECTED;
    }
}

HRESULT MapEngineOutputType(std::int32_t type, std::uint32_t* mode)
{
    // The position in the table is the output type, so the order must not change: type 0 gives
    // kGenModeStandard and type 2 gives kGenModeCompleteNoEvents.
    static constexpr std::uint32_t kModes[] = {kGenModeStandard, kGenModeComplete,
                                               kGenModeCompleteNoEvents, kGenModeInstructionsOnly,
                                               kGenModeSummaryOnly};
    // Keeps the index inside the table. With five modes, types 0 to 4 pass while -1 and 5 are
    // refused, leaving *mode untouched.
    if (type < 0 || type >= static_cast<std::int32_t>(std::size(kModes)))
        return E_UNEXPECTED;
    *mode = kModes[type];
    return S_OK;
}

HRESULT ValidateEngineParams(const EngineServices& services,
                             IRVDirectionsEngineParams* params,
                             ComPtr<ISolverContext>& context)
{
    // Emptied at the start and set only after the last check, so a caller never gets a context
    // whose parameters were refused.
    context.Reset();
    ComPtr<ISolverContext> held;
    HRESULT hr = params->get_Context(held.Put());
    if (FAILED(hr))
        return hr;
    if (!held)
        return E_UNEXPECTED;
    BstrOwner language;
    BstrOwner style;
    BstrOwner timeAttribute;
    if (FAILED(hr = params->get_Language(language.Put())))
        return hr;
    if (language.IsEmpty())
        return E_UNEXPECTED;
    if (FAILED(hr = params->get_StyleName(style.Put())))
        return hr;
    if (style.IsEmpty())
        return E_UNEXPECTED;
    // Unlike the language and the style, the time attribute may be empty. Whether that is
    // acceptable depends on the solver, which CheckEngineTimeAttribute decides.
    if (FAILED(hr = params->get_TimeAttributeName(timeAttribute.Put())) ||
        FAILED(hr = CheckEngineTimeAttribute(services, timeAttribute.Get(), held.Get())))
        return hr;
    context = held;
    return S_OK;
}

// Refuses a time attribute that differs from a time-based impedance where the solver kind does not
// allow it. With an impedance "Minutes" measured in a time unit, "minutes" passes for every
// solver. "TravelTime" is refused for a route solver using time windows and for the third kind,
// and passes otherwise. An impedance in other units passes without looking at the time attribute.
HRESULT CheckEngineTimeAttribute(const EngineServices& services,
                                 const char16_t* timeAttribute,
                                 ISolverContext* context)
{
    ComPtr<IUnknown> solver;
    if (FAILED(context->get_Solver(solver.Put())) || !solver)
        return E_UNEXPECTED;
    ComPtr<ISolverSettings> settings;
    if (FAILED(solver.As(settings)) || !settings)
        return E_FAIL;
    BstrOwner impedance;
    HRESULT hr = settings->get_ImpedanceAttributeName(impedance.Put());
    if (FAILED(hr))
        return hr;
    ComPtr<INetworkAttribute> attribute;
    if (FAILED(hr = FindEngineNetworkAttribute(context, impedance.Get(), attribute)))
        return hr;
    // The solver names one of the network's attributes; one it does not hold has no units to
    // judge the time attribute by.
    if (!attribute)
        return E_UNEXPECTED;
    std::int32_t units = 0;
    if (FAILED(hr = attribute->get_Units(&units)))
        return hr;
    if (!IsTimeUnit(units))
        return S_OK;
    // The name test must come before the solver tests, since a match is enough for every kind of
    // solver.
    if (timeAttribute != nullptr && timeAttribute[0] != u'\0' &&
        SameNameIgnoringCase(timeAttribute, impedance.Get()))
        return S_OK;
    ComPtr<IRouteSolver> route;
    if (SUCCEEDED(solver.As(route)) && route)
    {
        VARIANT_BOOL timeWindows = VARIANT_FALSE;
        if (FAILED(hr = route->get_UseTimeWindows(&timeWindows)))
            return hr;
        // A route solver without time windows goes on to the next test and may use a differing or
        // empty time attribute.
        if (timeWindows != VARIANT_FALSE)
            return Report(services, DIRECTIONS_E_TIME_WINDOWS_ATTRIBUTE,
                          qm::IDS_TIME_WINDOWS_ATTRIBUTE);
    }
    ComPtr<IThirdSolverKind> third;
    if (SUCCEEDED(solver.As(third)) && third)
        return Report(services, DIRECTIONS_E_TIME_ATTRIBUTE,
                      qm::IDS_TIME_ATTRIBUTE_MISSING);
    return S_OK;
}

// Every search that completes answers S_FALSE, whether or not the name was found. Callers must
// test with FAILED and then look at attribute; a comparison with S_OK would take a hit for a
// failure.
HRESULT FindEngineNetworkAttribute(ISolverContext* context,
                                   const char16_t* name,
                                   ComPtr<INetworkAttribute>& attribute)
{
    attribute.Reset();
    // Without a name the network is not touched and attribute stays empty.
    if (name == nullptr || name[0] == u'\0')
        return S_FALSE;
    ComPtr<INetworkDataset> dataset;
    HRESULT hr = NetworkDatasetOf(context, dataset);
    if (FAILED(hr))
        return hr;
    std::int32_t count = 0;
    if (FAILED(hr = dataset->get_AttributeCount(&count)))
        return hr;
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<INetworkAttribute> candidate;
        if (FAILED(hr = dataset->get_Attribute(i, candidate.Put())))
            return hr;
        // A gap in the network's list is skipped, but a failed read ends the search, as the
        // attribute sought might be the unreadable one.
        if (!candidate)
            continue;
        BstrOwner candidateName;
        if (FAILED(hr = candidate->get_Name(candidateName.Put())))
            return hr;
        // Names are compared without regard to case, and the first match in index order wins.
        if (SameNameIgnoringCase(candidateName.Get(), name))
        {
            attribute = candidate;
            return S_FALSE;
        }
    }
    return S_FALSE;
}

// Brings the cached entry in line with the context's network. An entry that has an adapter and
// carries the network's present stamp is kept; otherwise all its parts are built again together,
// since they describe the same state of the network.
HRESULT PrepareEngineNetwork(const EngineServices& services,
                             ISolverContext* context,
                             EngineNetworkCache& entry)
{
    ComPtr<INetworkDataset> network;
    HRESULT hr = context->get_NetworkDataset(network.Put());
    if (FAILED(hr))
        return hr;
    // The dataset is fetched in two ways, from the context itself and through its INetworkContext
    // face. Both are needed below: the adapter takes the two, while the initialized data takes
    // them in separate calls.
    if (!network)
        return E_UNEXPECTED;
    ComPtr<INetworkDataset> dataset;
    if (FAILED(hr = NetworkDatasetOf(context, dataset)))
        return hr;
    ComPtr<INetworkStamp> stampFace;
    if (FAILED(hr = dataset.As(stampFace)) || !stampFace)
        return FAILED(hr) ? hr : E_NOINTERFACE;
    std::int32_t stamp = 0;
    if (FAILED(hr = stampFace->get_Stamp(&stamp)))
        return hr;
    // The stamp alone does not prove the entry usable, because an emptied entry may still hold the
    // old one. So the adapter must be there as well.
    if (entry.networkAdapter && entry.networkStamp == stamp)
        return S_OK;

    // The generator goes first, as it belongs to the outdated entry. If one of the steps before
    // the try block fails, the other parts and their old stamp stay, and the next call finds the
    // stamps unequal and tries again.
    entry.generator.Release();
    ComPtr<IDirectionsEngineInitializedData> data;
    if (FAILED(hr = rovadel::com::CreateRunningObject(
                   rovadel::com::CLSID_RVDirectionsEngineInitializedData, data)))
        return hr;
    CMyUnkPtr<CDirSetupI> copy;
    CMyUnkPtr<CDirSetupI> shared;
    CMyUnkPtr<CDataSourceCollection> sources;
    if (FAILED(hr = data->Initialize(dataset.Get())) ||
        FAILED(hr = data->SetSourceContainer(network.Get())) ||
        FAILED(hr = data->CopyDirectionsSetup(copy)) ||
        FAILED(hr = data->CopyDirectionsSetup(shared)) ||
        FAILED(hr = data->GetDataSources(sources)))
        return hr;

    // From here on the entry is rebuilt or emptied.
    try
    {
        CMyUnkPtr<CRVDirNetwork> adapter = MakeMyUnk<CRVDirNetwork>(dataset.Get(), network.Get());
        // An adapter that cannot be initialized is reported as a network that needs rebuilding,
        // and the flow then falls through to the releases below.
        if (!adapter->Init())
            hr = Report(services, DIRECTIONS_E_REBUILD_REQUIRED, qm::IDS_REBUILD_REQUIRED);
        else
        {
            // The entry is written only after Init has succeeded, with the stamp read before the
            // build. If the network changes meanwhile, the next call sees a different stamp and
            // rebuilds.
            entry.setupCopy = copy;
            entry.networkAdapter = adapter;
            entry.sharedSetup = shared;
            entry.dataSources = sources;
            entry.networkStamp = stamp;
            return S_OK;
        }
    }
    catch (const std::bad_alloc&)
    {
        hr = E_OUTOFMEMORY;
    }
    catch (const std::exception&)
    {
        hr = E_FAIL;
    }
    // The stamp need not be reset: an empty networkAdapter is enough to make the next call
    // rebuild.
    entry.networkAdapter.Release();
    entry.setupCopy.Release();
    entry.sharedSetup.Release();
    entry.dataSources.Release();
    return hr;
}

// An empty name switches the setup's entry off and leaves its value alone. A name switches it on
// and stores the text, as an override if the setup has a value for id and as a new record if not.
HRESULT SetEngineSetupValue(CDirSetupI& setup, BSTR name, std::uint32_t id)
{
    // SysStringLen gives 0 for a null BSTR, so null and empty names are treated alike.
    const bool named = SysStringLen(name) != 0;
    setup.SetEnabled(id, named ? 1 : 0);
    if (!named)
        return S_OK;
    const char16_t* text = nullptr;
    // Only the answer counts, as it tells whether a record exists; the text read is not used.
    if (setup.GetValue(id, text))
        return setup.SetOverride(id, name) ? S_OK : E_FAIL;
    // The setup has no record of id yet: one is made with the name.
    auto* own = dynamic_cast<CDirSetupIm*>(&setup);
    // AddValue is called on the concrete class, so a setup of another class can only override
    // records it already has.
    if (own == nullptr)
        return E_FAIL;
    return rovadel::com::RunAtBoundary([&] { own->AddValue(id, name); });
}

HRESULT PrepareEngineSpatialReferences(const EngineServices& services,
                                       IRVDirectionsEngineParams* params,
                                       EngineRunState& run)
{
    ComPtr<ISpatialReference> contextReference;
    ComPtr<ISpatialReference> outputReference;
    HRESULT hr = run.context->get_SpatialReference(contextReference.Put());
    if (FAILED(hr) || FAILED(hr = params->get_OutputSpatialReference(outputReference.Put())))
        return hr;
    // The context's reference is required because it also stands in for a missing output
    // reference.
    if (!contextReference)
        return E_UNEXPECTED;
    // Lines with measures need room for the largest route measure, so both references are replaced
    // by clones with that M domain. For other shape kinds they are used as they are.
    if (run.outputShapeKind == kOutputShapeTrueWithMeasures)
    {
        if (FAILED(hr = MeasuredClone(contextReference.Get(), services.largestRouteMeasure,
                                      contextReference)))
            return hr;
        if (outputReference &&
            FAILED(hr = MeasuredClone(outputReference.Get(), services.largestRouteMeasure,
                                      outputReference)))
            return hr;
    }
    run.contextSpatialReference = contextReference;
    // The fallback is chosen after the cloning, so an output reference taken from the context has
    // the same M domain. The run is written only here, once nothing can fail any more.
    run.outputSpatialReference = outputReference ? outputReference : contextReference;
    return S_OK;
}

// The order matters: the impedance is registered before the length and time attributes, because
// RegisterRunAttribute skips a name equal to the impedance on the assumption that it is already
// there.
HRESULT RegisterEngineCacheAttributes(EngineRunState& run)
{
    if (!run.pathCache || !run.junctionsCache || !run.turnsCache ||
        !run.pathCache->GetResultWrap())
        return E_UNEXPECTED;
    CRVResultWrap& wrap = *run.pathCache->GetResultWrap();
    HRESULT hr = S_OK;
    for (std::int32_t r = 0; r < run.restrictions.entries.GetSize(); ++r)
    {
        const SRestrictionAttribute& restriction = run.restrictions.entries[r];
        // Restrictions that are not to be avoided get no column in the caches.
        if (restriction.avoid == 0)
            continue;
        ComPtr<INetworkAttribute> attribute;
        if (FAILED(hr = FindEngineNetworkAttribute(run.context.Get(), restriction.name.c_str(),
                                                   attribute)))
            return hr;
        // A restriction the network does not hold is passed over, whereas a missing length or time
        // attribute below is an error.
        if (attribute)
            RegisterCacheAttribute(run.network.Get(), wrap, CMyString(restriction.name.c_str()),
                                   true, *run.pathCache, *run.junctionsCache, *run.turnsCache);
    }
    if (!run.impedanceAttributeName.IsEmpty())
        RegisterCacheAttribute(run.network.Get(), wrap, run.impedanceAttributeName, false,
                               *run.pathCache, *run.junctionsCache, *run.turnsCache);
    // Besides registering the two columns, this stores their units in the run, where the reading
    // of routes and stops takes them from.
    if (FAILED(hr = RegisterRunAttribute(run, wrap, run.reading.LengthAttributeName,
                                         run.lengthAttributeUnits)) ||
        FAILED(hr = RegisterRunAttribute(run, wrap, run.reading.TimeAttributeName,
                                         run.timeAttributeUnits)))
        return hr;
    return S_OK;
}
