/*
 * Gives the shared agent shell its compact identity, its persistence and its way of building one
 * route. AfterPreparation fills m_settings and Build reads them for each route, so Build depends
 * on a preparation that ran to its end. Load and Deserialize write into the core and then clear
 * m_reuse.
 */
#include "RVCompactStreetDirectionsAgent.h"

#include "com/ClassFactory.h"
#include "com/ClassIds.h"
#include "host/solver/CancelTracker.h"

namespace rovadel::agents
{
RVCompactStreetDirectionsAgent::RVCompactStreetDirectionsAgent()
    : CDirectionsAgentShell<IRVCompactStreetDirectionsAgent2>(u"CompactStreetDirectionsAgent", 3),
      CCompactAgentResults(com::CLSID_RVCompactStreetDirectionsContainer)
{
}

const char16_t* RVCompactStreetDirectionsAgent::GetClassName()
{
    return u"RVCompactStreetDirectionsAgent";
}

HRESULT RVCompactStreetDirectionsAgent::GetClassID(CLSID* classId)
{
    return com::CopyClassId(com::CLSID_RVCompactStreetDirectionsAgent, classId);
}

const char16_t* RVCompactStreetDirectionsAgent::GetErrorSource()
{
    return u"\"tovuRovadel.RVCompactStreetDirectionsAgent\"";
}

const IID& RVCompactStreetDirectionsAgent::ErrorInterface() const
{
    return IidOf<IRVCompactStreetDirectionsAgent>();
}

// Covers both versions of the agent's own interface and the general agent interface; for any
// other, such as IPersistStream, the answer is false.
bool RVCompactStreetDirectionsAgent::ReportsErrorsFor(REFIID iid) const
{
    return iid == IidOf<IRVCompactStreetDirectionsAgent>() ||
           iid == IidOf<IRVCompactStreetDirectionsAgent2>() || iid == IidOf<host::IRVAgent>();
}

HRESULT RVCompactStreetDirectionsAgent::InternalQueryInterface(REFIID riid, void** ppv)
{
    // The older interface is answered with the pointer of the newer one, which relies on the newer
    // one's method table beginning with the older one's methods. IPersist is reached through
    // IPersistStream in the same way.
    if (riid == IidOf<IRVCompactStreetDirectionsAgent>())
        return AnswerFace(static_cast<IRVCompactStreetDirectionsAgent2*>(this), ppv);
    if (riid == IidOf<IPersist>())
        return AnswerFace(static_cast<IPersistStream*>(this), ppv);
    return CDirectionsAgentShell<IRVCompactStreetDirectionsAgent2>::InternalQueryInterface(riid,
                                                                                           ppv);
}

HRESULT RVCompactStreetDirectionsAgent::get_DirectionsContainer(
    IRVCompactStreetDirectionsContainer** container)
{
    return ContainerAs(container);
}

HRESULT RVCompactStreetDirectionsAgent::Load(IStream* stream)
{
    return Call(
        [&]
        {
            if (stream == nullptr)
                return E_POINTER;
            // The whole form is read before any of it is applied: a stream that ends early
            // changes nothing. An output type this agent does not know keeps the one it has.
            SAgentStreamForm form(false);
            const HRESULT hr = ReadAgentStreamForm(stream, form);
            if (FAILED(hr))
                return hr;
            ApplyAgentStreamForm(m_core, form);
            // Reached only once the form has been applied; a null stream or a failed read returns
            // earlier and leaves the flag as it was.
            m_reuse = VARIANT_FALSE;
            return S_OK;
        });
}

HRESULT RVCompactStreetDirectionsAgent::Save(IStream* stream, std::int32_t clearDirty)
{
    return Call(
        [&]
        {
            // The false must stay equal to the one given to SAgentStreamForm in Load, since both
            // choose the form without the two display settings.
            return stream == nullptr ? E_POINTER
                                     : WriteAgentStreamForm(m_core, stream, false, clearDirty);
        });
}

HRESULT RVCompactStreetDirectionsAgent::Serialize(IXMLSerializeData* data)
{
    // The true selects the compact XML form and has to agree with the flag that Deserialize passes
    // to ReadXML.
    return Call([&] { return data == nullptr ? E_POINTER : m_core.WriteXML(data, true); });
}

HRESULT RVCompactStreetDirectionsAgent::Deserialize(IXMLSerializeData* data)
{
    return Call(
        [&]
        {
            if (data == nullptr)
                return E_POINTER;
            // What the read cannot apply stays pending as its message; the agent answers S_OK.
            m_core.ReadXML(data, true);
            m_reuse = VARIANT_FALSE;
            return S_OK;
        });
}

// Asks for cancellation before doing any work and reports it as S_FALSE, which is a success code
// that a FAILED test does not notice. A null tracker, or one whose Continue call fails, counts as
// permission to go on.
HRESULT RVCompactStreetDirectionsAgent::AfterPreparation(host::ICancelTracker* tracker)
{
    VARIANT_BOOL go = VARIANT_TRUE;
    if (tracker != nullptr && SUCCEEDED(tracker->Continue(&go)) && go != VARIANT_TRUE)
        return S_FALSE;
    // Both steps write into the same m_settings, and the second runs only if the first succeeded,
    // so a failure can leave them partly renewed.
    HRESULT hr = ReadElementGeometryMode(m_core, m_settings);
    if (SUCCEEDED(hr))
        hr = PrepareCompactOutputSettings(m_core, m_settings);
    return hr;
}

HRESULT RVCompactStreetDirectionsAgent::Build(CPathI& path,
                                              CDirectionsI& directions,
                                              ComPtr<IUnknown>& result)
{
    ComPtr<IRVCompactStreetDirectionsImpl> route;
    const HRESULT hr =
        BuildCompactRouteDirections(m_settings, m_core, path, directions, route.Put());
    if (FAILED(hr))
        return hr;
    // Assigned only after a successful build, so on failure the caller's result stays untouched.
    result = route.As<IUnknown>();
    return S_OK;
}

} // namespace rovadel::agents
