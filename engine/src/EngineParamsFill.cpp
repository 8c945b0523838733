// The parameters' defaults from a solver context: what its agents are set to, else the network's
// directions settings and the context itself, and the solver's input classes.

#include "RVDirectionsEngineParams.h"
#include "agents/IRVCompactStreetDirectionsAgent.h"
#include "agents/IRVStreetDirectionsAgent.h"
#include "engine/EngineParams.h"
#include "host/DirectionsSettings.h"
#include "host/ValueArrays.h"
#include "host/network/NetworkDataset.h"
#include "host/solver/RouteSolver.h"

#include <functional>
#include <initializer_list>

using namespace rovadel::host;
using rovadel::com::BstrOwner;

namespace
{
// The network's directions settings cannot be read.
constexpr HRESULT kNoDirectionsSettings = MakeHResult(0x80045028u);

using TextSource = std::function<HRESULT(BSTR*)>;

// While field is empty, the first text that one of the sources (empty ones skipped) answers.
HRESULT FillText(BstrOwner& field, std::initializer_list<TextSource> sources)
{
    // The field is tested before each source, so text the caller has already set is kept, and once
    // one source has answered, the later ones are not called.
    for (const TextSource& source : sources)
    {
        if (!field.IsEmpty())
            return S_OK;
        if (!source)
            continue;
        BstrOwner text;
        const HRESULT hr = source(text.Put());
        // A failing source ends the fill with its error. Only a source that succeeds with empty
        // text hands over to the next one.
        if (FAILED(hr))
            return hr;
        if (!text.IsEmpty())
            *field.Put() = text.Detach();
    }
    return S_OK;
}

// A missing agent gives an empty function, which FillText skips, so callers can list an agent
// without checking for it. The lambda holds agent by reference, so the ComPtr must outlive the
// returned source.
template <class Agent, class Face>
TextSource From(const ComPtr<Agent>& agent, HRESULT (Face::*get)(BSTR*))
{
    if (!agent)
        return nullptr;
    return [&agent, get](BSTR* text) { return (agent.Get()->*get)(text); };
}

// The agent of that name in the set, when it answers I.
template <class I> HRESULT FindAgent(IAgentSet* agents, const char16_t* name, ComPtr<I>& agent)
{
    // Emptied first so that no early return leaves an agent from before. A null set counts as
    // having no agents and is no error.
    agent.Reset();
    if (agents == nullptr)
        return S_OK;
    ComPtr<IUnknown> found;
    const HRESULT hr = agents->get_ItemByName(BstrOwner(name), found.Put());
    if (FAILED(hr))
        return hr;
    if (found && FAILED(found.As(agent)))
        agent.Reset();
    return S_OK;
}

// The input class of that name with the index of its id field.
HRESULT ReadInputClass(ISolverContext* context,
                       const char16_t* name,
                       const char16_t* idField,
                       SEngineInputClass& input)
{
    ComPtr<IUnknown> found;
    HRESULT hr = context->get_ClassByName(BstrOwner(name), found.Put());
    if (FAILED(hr))
        return hr;
    ComPtr<IFeatureClass> features;
    // In contrast to FindAgent, a class that is missing or is no feature class is an error here.
    if (!found || FAILED(found.As(features)) || !features)
        return E_UNEXPECTED;
    std::int32_t index = -1;
    if (FAILED(hr = features->FindField(BstrOwner(idField), &index)))
        return hr;
    input.featureClass = features;
    // Every negative index is stored as -1, so a class without the id field is accepted and a
    // single value marks that case.
    input.idField = index < 0 ? -1 : index;
    return S_OK;
}

// The solver's kind is decided by the first face it answers, tried in the order closest facility,
// route, third kind. It needs params.Context to be set.
HRESULT ReadInputClasses(RVDirectionsEngineParams& params)
{
    ISolverContext* context = params.Context.Get();
    ComPtr<IUnknown> solver;
    HRESULT hr = context->get_Solver(solver.Put());
    if (FAILED(hr))
        return hr;
    if (!solver)
        return E_UNEXPECTED;
    ComPtr<IClosestFacilitySolver> closestFacility;
    ComPtr<IRouteSolver> route;
    ComPtr<IThirdSolverKind> third;
    if (SUCCEEDED(solver.As(closestFacility)) && closestFacility)
    {
        if (FAILED(hr = ReadInputClass(context, u"Incidents", u"IncidentOID", params.Incidents)) ||
            FAILED(hr = ReadInputClass(context, u"Facilities", u"FacilityOID", params.Facilities)))
            return hr;
        // Input classes that do not belong to the solver's kind get an id field of -1, which also
        // clears an index left in params from before.
        params.Stops.idField = -1;
        return S_OK;
    }
    if (SUCCEEDED(solver.As(route)) && route)
    {
        if (FAILED(hr = ReadInputClass(context, u"Stops", u"StopOID", params.Stops)))
            return hr;
        params.Incidents.idField = -1;
        params.Facilities.idField = -1;
        return S_OK;
    }
    // The third kind is accepted, but no input class is read for it, so params keeps what it held.
    if (SUCCEEDED(solver.As(third)) && third)
        return S_OK;
    return E_UNEXPECTED;
}
} // namespace

// Texts and the spatial reference are filled only where params has none, whereas units and input
// classes are overwritten. Values are written as they are read, so a failure part way leaves
// params partly filled.
HRESULT FillEngineParamsFromContext(RVDirectionsEngineParams& params,
                                    ISolverContext* context,
                                    const char16_t* defaultStyle)
{
    if (context == nullptr)
        return E_INVALIDARG;
    HRESULT hr = params.putref_Context(context);
    if (FAILED(hr))
        return hr;
    // From here on the context is read back from params, which is also where ReadInputClasses
    // takes it from.
    if (!params.Context)
        return E_UNEXPECTED;

    ComPtr<INetworkContext> network;
    ComPtr<IAgentContext> agentContext;
    if (FAILED(params.Context.As(network)) || !network)
        return E_UNEXPECTED;
    if (FAILED(hr = network.As(agentContext)))
        return hr;
    if (!agentContext)
        return E_NOINTERFACE;
    ComPtr<INetworkDataset> dataset;
    if (FAILED(hr = network->get_NetworkDataset(dataset.Put())))
        return hr;
    if (!dataset)
        return E_UNEXPECTED;
    ComPtr<INetworkDirections> settings;
    // A failed read and a missing settings object end alike, with the one code
    // kNoDirectionsSettings. The HRESULT of the read is dropped.
    if (FAILED(dataset->get_Directions(settings.Put())) || !settings)
    {
        // The failure is the product's own and goes without error information.
        SetErrorInfo(0, nullptr);
        return kNoDirectionsSettings;
    }

    ComPtr<IAgentSet> agents;
    if (FAILED(hr = agentContext->get_Agents(agents.Put())))
        return hr;
    ComPtr<IRVStreetDirectionsAgent3> street;
    ComPtr<IRVCompactStreetDirectionsAgent2> compact;
    // Either agent may be absent. Where both are present, the street agent is asked first for each
    // value below.
    if (FAILED(hr = FindAgent(agents.Get(), u"StreetDirectionsAgent", street)) ||
        FAILED(hr = FindAgent(agents.Get(), u"CompactStreetDirectionsAgent", compact)))
        return hr;

    if (FAILED(
            hr = FillText(params.TimeAttributeName,
                          {From(street, &IRVStreetDirectionsAgent3::get_TimeAttributeName),
                           From(compact, &IRVCompactStreetDirectionsAgent2::get_TimeAttributeName),
                           [&](BSTR* text) { return settings->get_TimeAttributeName(text); }})))
        return hr;
    // Null and an empty string both count as no default style.
    const char16_t* fallbackStyle =
        defaultStyle != nullptr && defaultStyle[0] != u'\0' ? defaultStyle : kEngineFallbackStyle;
    if (FAILED(hr = FillText(params.StyleName,
                             {From(street, &IRVStreetDirectionsAgent3::get_StyleName),
                              From(compact, &IRVCompactStreetDirectionsAgent2::get_StyleName),
                              [&](BSTR* text)
                              {
                                  *text = SysAllocString(fallbackStyle);
                                  // A failed allocation has to be reported here. FillText would
                                  // take the null text for an empty answer and return S_OK with
                                  // the style still unset.
                                  return *text != nullptr ? S_OK : E_OUTOFMEMORY;
                              }})))
        return hr;
    if (FAILED(hr = FillText(params.Language,
                             {From(street, &IRVStreetDirectionsAgent3::get_Language),
                              From(compact, &IRVCompactStreetDirectionsAgent2::get_Language),
                              [](BSTR* text)
                              {
                                  *text = SysAllocString(u"en");
                                  return *text != nullptr ? S_OK : E_OUTOFMEMORY;
                              }})))
        return hr;
    // Each of the three steps tests the reference again, so an agent that succeeds without giving
    // one passes the turn to the next source, and at last to the context.
    if (!params.OutputSpatialReference && street &&
        FAILED(hr = street->get_OutputSpatialReference(params.OutputSpatialReference.Put())))
        return hr;
    if (!params.OutputSpatialReference && compact &&
        FAILED(hr = compact->get_OutputSpatialReference(params.OutputSpatialReference.Put())))
        return hr;
    if (!params.OutputSpatialReference &&
        FAILED(hr = context->get_SpatialReference(params.OutputSpatialReference.Put())))
        return hr;
    if (FAILED(hr = FillText(params.LengthAttributeName, {[&](BSTR* text) {
                                 return settings->get_LengthAttributeName(text);
                             }})))
        return hr;

    // Units and output type come together from one agent and are not mixed as the texts are: with
    // both agents present, the compact one is not asked. Without an agent only the length units
    // are read, from the network, and params.OutputType keeps its value.
    if (street)
    {
        if (FAILED(hr = street->get_LengthUnits(&params.LengthUnits)) ||
            FAILED(hr = street->get_OutputType(&params.OutputType)))
            return hr;
    }
    else if (compact)
    {
        if (FAILED(hr = compact->get_LengthUnits(&params.LengthUnits)) ||
            FAILED(hr = compact->get_OutputType(&params.OutputType)))
            return hr;
    }
    else if (FAILED(hr = settings->get_DefaultOutputLengthUnits(&params.LengthUnits)))
    {
        return hr;
    }

    if (FAILED(hr = ReadInputClasses(params)))
        return hr;

    ComPtr<IUnknown> attachment;
    // The outcome of this read is the outcome of the whole fill, so a failure here is returned
    // although params has been filled by then.
    return agentContext->get_Attachment(attachment.Put());
}
