#include "RVCompactStreetDirectionsAgent.h"

#include "com/ClassFactory.h"
#include "com/ClassIds.h"
#include "com/IRVCompactStreetDirections.h"
#include "host/solver/CancelTracker.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ClassFactory.h"
#include "platform/qm/Stream.h"

namespace rovadel::agents
{
namespace
{
// The stream form as read, before any of it is applied.
struct SCompactAgentForm
{
    std::int32_t version = -1;
    std::int32_t lengthUnits = 0;
    com::BstrOwner timeAttribute;
    com::BstrOwner language;
    std::int32_t outputType = 0;
    com::BstrOwner style;
};

HRESULT ReadForm(IStream* stream, SCompactAgentForm& form)
{
    HRESULT hr = QmStreamReadValue(stream, form.version);
    if (FAILED(hr) || form.version < 0)
        return hr;
    if (FAILED(hr = QmStreamReadValue(stream, form.lengthUnits)) ||
        FAILED(hr = ReadString(form.timeAttribute.Put(), stream)))
        return hr;
    if (form.version >= 1 && FAILED(hr = ReadString(form.language.Put(), stream)))
        return hr;
    if (form.version >= 2 && (FAILED(hr = QmStreamReadValue(stream, form.outputType)) ||
                              FAILED(hr = ReadString(form.style.Put(), stream))))
        return hr;
    return S_OK;
}
} // namespace

RVCompactStreetDirectionsAgent::RVCompactStreetDirectionsAgent()
    : CDirectionsAgentShell<IRVCompactStreetDirectionsAgent2>(u"CompactStreetDirectionsAgent", 3)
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

bool RVCompactStreetDirectionsAgent::ReportsErrorsFor(REFIID iid) const
{
    return iid == IidOf<IRVCompactStreetDirectionsAgent>() ||
           iid == IidOf<IRVCompactStreetDirectionsAgent2>() || iid == IidOf<host::IRVAgent>();
}

HRESULT RVCompactStreetDirectionsAgent::InternalQueryInterface(REFIID riid, void** ppv)
{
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
    return Call(
        [&]
        {
            if (container == nullptr)
                return E_POINTER;
            *container = nullptr;
            if (!m_container)
                return S_OK;
            return m_container->QueryInterface(IidOf<IRVCompactStreetDirectionsContainer>(),
                                               reinterpret_cast<void**>(container));
        });
}

HRESULT RVCompactStreetDirectionsAgent::Load(IStream* stream)
{
    return Call(
        [&]
        {
            if (stream == nullptr)
                return E_POINTER;
            // The whole form is read before any of it is applied: a stream that ends early
            // changes nothing.
            SCompactAgentForm form;
            HRESULT hr = ReadForm(stream, form);
            if (FAILED(hr))
                return hr;
            if (form.version >= 0)
            {
                m_core.SetLengthUnits(form.lengthUnits);
                m_core.TimeAttributeName = form.timeAttribute.Text();
                m_core.Prepared = 0;
            }
            if (form.version >= 1)
                ApplyNameOrDefault(form.language, m_core.DefaultLanguage,
                                   [&](const char16_t* name) { return m_core.SetLanguage(name); });
            if (form.version >= 2)
            {
                // An output type this agent does not know keeps the one it has.
                m_core.SetOutputType(form.outputType);
                ApplyNameOrDefault(form.style, m_core.DefaultStyle,
                                   [&](const char16_t* name)
                                   { return m_core.SetStyleName(name); });
            }
            m_core.Dirty = 0;
            m_reuse = VARIANT_FALSE;
            return S_OK;
        });
}

HRESULT RVCompactStreetDirectionsAgent::Save(IStream* stream, std::int32_t clearDirty)
{
    return Call(
        [&]
        {
            if (stream == nullptr)
                return E_POINTER;
            const std::int32_t version = StreamFormVersion(QmStreamGetDocumentVersion(stream));
            com::BstrOwner timeAttribute;
            HRESULT hr = m_core.GetTimeAttributeName(timeAttribute.Put());
            if (FAILED(hr) || FAILED(hr = QmStreamWriteValue(stream, version)) ||
                FAILED(hr = QmStreamWriteValue(stream, m_core.LengthUnits)) ||
                FAILED(hr = WriteString(timeAttribute.Get(), stream)))
                return hr;
            if (version >= 1 && FAILED(hr = WriteLanguage(m_core, stream)))
                return hr;
            if (version >= 2 && (FAILED(hr = QmStreamWriteValue(stream, m_core.OutputType)) ||
                                 FAILED(hr = WriteStyleName(m_core, stream))))
                return hr;
            if (clearDirty != 0)
                m_core.Dirty = 0;
            return S_OK;
        });
}

HRESULT RVCompactStreetDirectionsAgent::Serialize(IXMLSerializeData* data)
{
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

HRESULT RVCompactStreetDirectionsAgent::CreateContainer(ComPtr<IUnknown>& container)
{
    ComPtr<IRVCompactStreetDirectionsContainerImpl> made;
    const HRESULT hr =
        com::CreateRunningObject(com::CLSID_RVCompactStreetDirectionsContainer, made);
    if (FAILED(hr))
        return hr;
    container = made.As<IUnknown>();
    return S_OK;
}

HRESULT RVCompactStreetDirectionsAgent::AfterPreparation(host::ICancelTracker* tracker)
{
    VARIANT_BOOL go = VARIANT_TRUE;
    if (tracker != nullptr && SUCCEEDED(tracker->Continue(&go)) && go != VARIANT_TRUE)
        return S_FALSE;
    HRESULT hr = ReadElementGeometryMode(m_core, m_settings);
    if (SUCCEEDED(hr))
        hr = PrepareCompactOutputSettings(m_core, m_settings);
    return hr;
}

ComPtr<IUnknown> RVCompactStreetDirectionsAgent::FindPrevious(IUnknown* previous,
                                                              std::int32_t routeId)
{
    const auto routes = ComPtr<IUnknown>(previous).As<IRVCompactStreetDirectionsContainer>();
    std::int32_t count = 0;
    if (!routes || FAILED(routes->get_Count(&count)))
        return {};
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<IRVCompactStreetDirections> route;
        std::int32_t id = 0;
        if (FAILED(routes->get_Item(i, route.Put())) || !route ||
            FAILED(route->get_RouteID(&id)) || id != routeId)
            continue;
        const auto built = route.As<IRVCompactStreetDirectionsImpl>();
        return built ? built.As<IUnknown>() : ComPtr<IUnknown>();
    }
    return {};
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
    result = route.As<IUnknown>();
    return S_OK;
}

HRESULT RVCompactStreetDirectionsAgent::Add(IUnknown* container, IUnknown* result)
{
    const auto routes =
        ComPtr<IUnknown>(container).As<IRVCompactStreetDirectionsContainerImpl>();
    return routes ? routes->Add(result) : E_NOINTERFACE;
}
} // namespace rovadel::agents
