/*
 * Gives the shared agent shell its street-directions identity, two settings of its own, its
 * persistence and its way of building one route. The settings live in m_core, where the setters
 * also record what a change affects. Build takes the output type and the spatial references from
 * the core anew for each route, so no build state is carried from one route to the next.
 */
#include "RVStreetDirectionsAgent.h"

#include "agents/StreetDirectionsBuilding.h"
#include "com/ClassFactory.h"
#include "com/ClassIds.h"

namespace rovadel::agents
{
RVStreetDirectionsAgent::RVStreetDirectionsAgent()
    : CDirectionsAgentShell<IRVStreetDirectionsAgent3>(u"StreetDirectionsAgent", 1),
      CStreetAgentResults(com::CLSID_RVStreetDirectionsContainer)
{
}

const char16_t* RVStreetDirectionsAgent::GetClassName() { return u"RVStreetDirectionsAgent"; }

HRESULT RVStreetDirectionsAgent::GetClassID(CLSID* classId)
{
    return com::CopyClassId(com::CLSID_RVStreetDirectionsAgent, classId);
}

const char16_t* RVStreetDirectionsAgent::GetErrorSource()
{
    return u"\"tovuRovadel.RVStreetDirectionsAgent\"";
}

const IID& RVStreetDirectionsAgent::ErrorInterface() const
{
    return IidOf<IRVStreetDirectionsAgent>();
}

// Names all three versions of the agent's interface, unlike ErrorInterface, which gives the first
// version for every error.
bool RVStreetDirectionsAgent::ReportsErrorsFor(REFIID iid) const
{
    return iid == IidOf<IRVStreetDirectionsAgent2>() || iid == IidOf<IRVStreetDirectionsAgent3>() ||
           iid == IidOf<host::IRVAgent>() || iid == IidOf<IRVStreetDirectionsAgent>();
}

HRESULT RVStreetDirectionsAgent::InternalQueryInterface(REFIID riid, void** ppv)
{
    // Both older versions are answered with the pointer of the newest, which relies on its method
    // table beginning with theirs. A new version must keep that order or existing callers would
    // reach the wrong methods.
    if (riid == IidOf<IRVStreetDirectionsAgent>() || riid == IidOf<IRVStreetDirectionsAgent2>())
        return AnswerFace(static_cast<IRVStreetDirectionsAgent3*>(this), ppv);
    if (riid == IidOf<IPersist>())
        return AnswerFace(static_cast<IPersistStream*>(this), ppv);
    return CDirectionsAgentShell<IRVStreetDirectionsAgent3>::InternalQueryInterface(riid, ppv);
}

HRESULT RVStreetDirectionsAgent::get_DisplayTime(VARIANT_BOOL* display)
{
    return Call([&] { return Out(display, m_core.DisplayTime ? VARIANT_TRUE : VARIANT_FALSE); });
}

HRESULT RVStreetDirectionsAgent::put_DisplayTime(VARIANT_BOOL display)
{
    return Call(
        [&]
        {
            // Any nonzero value counts as true, so 1 and VARIANT_TRUE (-1) are the same setting,
            // and putting 1 over a true value changes nothing.
            const bool value = display != VARIANT_FALSE;
            if (value != m_core.DisplayTime)
            {
                m_core.DisplayTime = value;
                m_core.Dirty = 1;
                // Takes back the prepared mark as well as setting the dirty one, and only on a
                // real change, so that repeating the current value costs no new preparation.
                m_core.Prepared = 0;
            }
            return S_OK;
        });
}

HRESULT RVStreetDirectionsAgent::get_AutoShowDirections(VARIANT_BOOL* show)
{
    return Call([&]
                { return Out(show, m_core.AutoShowDirections ? VARIANT_TRUE : VARIANT_FALSE); });
}

HRESULT RVStreetDirectionsAgent::put_AutoShowDirections(VARIANT_BOOL show)
{
    return Call(
        [&]
        {
            const bool value = show != VARIANT_FALSE;
            // Only the dirty mark follows a change here: the object has something new to save,
            // while the prepared mark stays, unlike in put_DisplayTime.
            if (value != m_core.AutoShowDirections)
            {
                m_core.AutoShowDirections = value;
                m_core.Dirty = 1;
            }
            return S_OK;
        });
}

HRESULT RVStreetDirectionsAgent::get_DirectionsContainer(IRVStreetDirectionsContainer** container)
{
    return ContainerAs(container);
}

HRESULT RVStreetDirectionsAgent::Load(IStream* stream)
{
    return Call(
        [&]
        {
            if (stream == nullptr)
                return E_POINTER;
            // The whole form is read before any of it is applied: a stream that ends early
            // changes nothing.
            SAgentStreamForm form(true);
            const HRESULT hr = ReadAgentStreamForm(stream, form);
            if (FAILED(hr))
                return hr;
            // From version 2 on, the output type must lie in 0 to 4: a version 2 form with 5 is
            // refused, while for version 1 the value is not tested here. The test comes before the
            // form is applied, so a refused form leaves the core as it was.
            if (form.version >= 2 && (form.outputType < 0 || form.outputType > 4))
                return E_INVALIDARG;
            ApplyAgentStreamForm(m_core, form);
            return S_OK;
        });
}

HRESULT RVStreetDirectionsAgent::Save(IStream* stream, std::int32_t clearDirty)
{
    return Call(
        [&] {
            // The true must match the one given to SAgentStreamForm in Load, because it decides
            // whether the two display settings are part of the form.
            return stream == nullptr ? E_POINTER
                                     : WriteAgentStreamForm(m_core, stream, true, clearDirty);
        });
}

HRESULT RVStreetDirectionsAgent::Serialize(IXMLSerializeData* data)
{
    return Call([&] { return data == nullptr ? E_POINTER : m_core.WriteXML(data, false); });
}

HRESULT RVStreetDirectionsAgent::Deserialize(IXMLSerializeData* data)
{
    // The result of ReadXML goes back to the caller, whereas the compact agent answers S_OK
    // whatever its read reports.
    return Call([&] { return data == nullptr ? E_POINTER : m_core.ReadXML(data, false); });
}

HRESULT
RVStreetDirectionsAgent::Build(CPathI& path, CDirectionsI& directions, ComPtr<IUnknown>& result)
{
    SStreetDirectionsBuild build;
    build.outputType = m_core.OutputType;
    // The spatial references must be in the build description before BuildRouteDirections uses it;
    // a failure here ends the route before any directions object exists.
    HRESULT hr = ReadBuildSpatialReferences(m_core, build);
    if (FAILED(hr))
        return hr;
    ComPtr<IRVStreetDirectionsImpl> route;
    if (FAILED(hr = BuildRouteDirections(build, path, directions, route.Put())))
        return hr;
    // Set only after both steps succeeded; the result then holds its own reference, so the object
    // outlives the local pointer.
    result = route.As<IUnknown>();
    return S_OK;
}

} // namespace rovadel::agents
