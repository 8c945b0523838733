#include "RVStreetDirectionsAgent.h"

#include "agents/StreetDirectionsBuilding.h"
#include "com/ClassFactory.h"
#include "com/ClassIds.h"
#include "com/IRVStreetDirections.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ClassFactory.h"
#include "platform/qm/Stream.h"

namespace rovadel::agents
{
namespace
{
std::int32_t StreamFlag(bool value) { return value ? -1 : 0; }

// The stream form as read, before any of it is applied.
struct SStreetAgentForm
{
    std::int32_t version = -1;
    std::int32_t lengthUnits = 0;
    std::int32_t displayTime = 0;
    com::BstrOwner timeAttribute;
    std::int32_t autoShow = 0;
    com::BstrOwner language;
    std::int32_t outputType = 0;
    com::BstrOwner style;
};

HRESULT ReadForm(IStream* stream, SStreetAgentForm& form)
{
    HRESULT hr = QmStreamReadValue(stream, form.version);
    if (FAILED(hr) || form.version < 0)
        return hr;
    if (FAILED(hr = QmStreamReadValue(stream, form.lengthUnits)) ||
        FAILED(hr = QmStreamReadValue(stream, form.displayTime)) ||
        FAILED(hr = ReadString(form.timeAttribute.Put(), stream)) ||
        FAILED(hr = QmStreamReadValue(stream, form.autoShow)))
        return hr;
    if (form.version >= 1 && FAILED(hr = ReadString(form.language.Put(), stream)))
        return hr;
    if (form.version >= 2 && (FAILED(hr = QmStreamReadValue(stream, form.outputType)) ||
                              FAILED(hr = ReadString(form.style.Put(), stream))))
        return hr;
    return S_OK;
}
} // namespace

RVStreetDirectionsAgent::RVStreetDirectionsAgent()
    : CDirectionsAgentShell<IRVStreetDirectionsAgent3>(u"StreetDirectionsAgent", 1)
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

bool RVStreetDirectionsAgent::ReportsErrorsFor(REFIID iid) const
{
    return iid == IidOf<IRVStreetDirectionsAgent2>() || iid == IidOf<IRVStreetDirectionsAgent3>() ||
           iid == IidOf<host::IRVAgent>() || iid == IidOf<IRVStreetDirectionsAgent>();
}

HRESULT RVStreetDirectionsAgent::InternalQueryInterface(REFIID riid, void** ppv)
{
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
            const bool value = display != VARIANT_FALSE;
            if (value != m_core.DisplayTime)
            {
                m_core.DisplayTime = value;
                m_core.Dirty = 1;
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
    m_core.PendingError = 0;
    if (container == nullptr)
        return E_POINTER;
    *container = nullptr;
    if (!m_container)
        return S_OK;
    return m_container->QueryInterface(IidOf<IRVStreetDirectionsContainer>(),
                                       reinterpret_cast<void**>(container));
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
            SStreetAgentForm form;
            HRESULT hr = ReadForm(stream, form);
            if (FAILED(hr))
                return hr;
            if (form.version >= 2 && (form.outputType < 0 || form.outputType > 4))
                return E_INVALIDARG;
            if (form.version >= 0)
            {
                m_core.SetLengthUnits(form.lengthUnits);
                const bool display = form.displayTime != 0;
                if (display != m_core.DisplayTime)
                {
                    m_core.DisplayTime = display;
                    m_core.Prepared = 0;
                }
                m_core.TimeAttributeName = form.timeAttribute.Text();
                m_core.Prepared = 0;
                m_core.AutoShowDirections = form.autoShow != 0;
            }
            if (form.version >= 1)
                ApplyNameOrDefault(form.language, m_core.DefaultLanguage,
                                   [&](const char16_t* name) { return m_core.SetLanguage(name); });
            if (form.version >= 2)
            {
                m_core.SetOutputType(form.outputType);
                ApplyNameOrDefault(form.style, m_core.DefaultStyle,
                                   [&](const char16_t* name)
                                   { return m_core.SetStyleName(name); });
            }
            m_core.Dirty = 0;
            return S_OK;
        });
}

HRESULT RVStreetDirectionsAgent::Save(IStream* stream, std::int32_t clearDirty)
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
                FAILED(hr = QmStreamWriteValue(stream, StreamFlag(m_core.DisplayTime))) ||
                FAILED(hr = WriteString(timeAttribute.Get(), stream)) ||
                FAILED(hr = QmStreamWriteValue(stream, StreamFlag(m_core.AutoShowDirections))))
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

HRESULT RVStreetDirectionsAgent::Serialize(IXMLSerializeData* data)
{
    return Call([&] { return data == nullptr ? E_POINTER : m_core.WriteXML(data, false); });
}

HRESULT RVStreetDirectionsAgent::Deserialize(IXMLSerializeData* data)
{
    return Call([&] { return data == nullptr ? E_POINTER : m_core.ReadXML(data, false); });
}

HRESULT RVStreetDirectionsAgent::CreateContainer(ComPtr<IUnknown>& container)
{
    ComPtr<IRVStreetDirectionsContainerImpl> made;
    const HRESULT hr = com::CreateRunningObject(com::CLSID_RVStreetDirectionsContainer, made);
    if (FAILED(hr))
        return hr;
    container = made.As<IUnknown>();
    return S_OK;
}

ComPtr<IUnknown> RVStreetDirectionsAgent::FindPrevious(IUnknown* previous, std::int32_t routeId)
{
    const auto routes = ComPtr<IUnknown>(previous).As<IRVStreetDirectionsContainer>();
    std::int32_t count = 0;
    if (!routes || FAILED(routes->get_Count(&count)))
        return {};
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<IRVStreetDirections> route;
        std::int32_t id = 0;
        if (FAILED(routes->get_Item(i, route.Put())) || !route ||
            FAILED(route->get_RouteID(&id)) || id != routeId)
            continue;
        const auto built = route.As<IRVStreetDirectionsImpl>();
        return built ? built.As<IUnknown>() : ComPtr<IUnknown>();
    }
    return {};
}

HRESULT RVStreetDirectionsAgent::Build(CPathI& path,
                                       CDirectionsI& directions,
                                       ComPtr<IUnknown>& result)
{
    SStreetDirectionsBuild build;
    build.outputType = m_core.OutputType;
    HRESULT hr = ReadBuildSpatialReferences(m_core, build);
    if (FAILED(hr))
        return hr;
    ComPtr<IRVStreetDirectionsImpl> route;
    if (FAILED(hr = BuildRouteDirections(build, path, directions, route.Put())))
        return hr;
    result = route.As<IUnknown>();
    return S_OK;
}

HRESULT RVStreetDirectionsAgent::Add(IUnknown* container, IUnknown* result)
{
    const auto routes = ComPtr<IUnknown>(container).As<IRVStreetDirectionsContainerImpl>();
    return routes ? routes->Add(result) : E_NOINTERFACE;
}
} // namespace rovadel::agents
