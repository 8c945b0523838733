#pragma once

// The COM shell both directions agents stand on: the embedded agent core, the object name, the
// reuse flag and the container of the last successful Execute; the faces the solver drives
// (IRVAgent, IRVAgentImpl), document-version support, the dirty flag and size of the stream form,
// the rich-error answer for the agent's own interfaces, the settings the two agent interfaces
// share, and the Execute road (ExecuteAgentRoad) with the kind of result as a parameter.
//
// Every public method starts by clearing the core's pending message and ends with
// ReportPendingError, so that only a message recorded during the call is reported:
//
//   HRESULT RVThingAgent::put_LengthUnits(std::int32_t units)
//   {
//       return Call([&] { return Core().SetLengthUnits(units); });
//   }
//
// An agent class derives from CDirectionsAgentShell<its agent face>, gives its class name, class
// id, error source and error interface, the kind of its results (CAgentResultsOf its container
// and route faces) and its stream form (SAgentStreamForm, with or without the display flags), and
// answers the IIDs of the faces its agent face derives from.

#include "agents/CDirAgentCore.h"
#include "com/Unknown.h"
#include "core/CMyString.h"
#include "host/solver/Agents.h"
#include "platform/com/Automation.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Stream.h"
#include "platform/qm/XmlSerialize.h"

#include <cstdint>
#include <new>

class CDirectionsI;
class CPathI;

namespace rovadel::host
{
struct ICancelTracker;
struct ISet;
struct ISpatialReference;
struct IStringArray;
} // namespace rovadel::host

namespace rovadel::agents
{
// What an Execute makes of each route, by agent: its container, the result of a route (built,
// or taken from the previous container) and how a result is added.
class CAgentResults
{
  public:
    // A new empty container, as the face results are added through.
    virtual HRESULT CreateContainer(ComPtr<IUnknown>& container) = 0;
    // Runs after a fresh preparation succeeded, before the routes. A failure ends Execute with it
    // and no error information; S_FALSE tells that the run was found cancelled (tracker, which
    // may be null) before the agent's own preparation could run. Either leaves the solve data
    // unprepared.
    virtual HRESULT AfterPreparation(rovadel::host::ICancelTracker* /*tracker*/) { return S_OK; }
    // The previous container's result for route routeId, or null to generate it.
    virtual ComPtr<IUnknown> FindPrevious(IUnknown* previous, std::int32_t routeId) = 0;
    // The result of a generated path.
    virtual HRESULT Build(CPathI& path, CDirectionsI& directions, ComPtr<IUnknown>& result) = 0;
    virtual HRESULT Add(IUnknown* container, IUnknown* result) = 0;
    // A route selection that recorded a message (a field value of a bad type) and went on.
    virtual void SelectionRecordedMessage() {}

  protected:
    CAgentResults() = default;
    CAgentResults(const CAgentResults&) = default;
    CAgentResults& operator=(const CAgentResults&) = default;
    ~CAgentResults() = default;
};

// The results of an agent whose container (class containerClass) answers ContainerFace for its
// routes and ContainerImpl for adding one, and whose routes answer RouteFace for their id and
// RouteImpl as built. What a route is built of stays the agent's.
template <class ContainerFace, class ContainerImpl, class RouteFace, class RouteImpl>
class CAgentResultsOf : public CAgentResults
{
  public:
    HRESULT CreateContainer(ComPtr<IUnknown>& container) override
    {
        ComPtr<ContainerImpl> made;
        const HRESULT hr = rovadel::com::CreateRunningObject(m_containerClass, made);
        if (FAILED(hr))
            return hr;
        container = made.template As<IUnknown>();
        return S_OK;
    }
    ComPtr<IUnknown> FindPrevious(IUnknown* previous, std::int32_t routeId) override
    {
        const auto routes = ComPtr<IUnknown>(previous).As<ContainerFace>();
        std::int32_t count = 0;
        if (!routes || FAILED(routes->get_Count(&count)))
            return {};
        for (std::int32_t i = 0; i < count; ++i)
        {
            ComPtr<RouteFace> route;
            std::int32_t id = 0;
            if (FAILED(routes->get_Item(i, route.Put())) || !route ||
                FAILED(route->get_RouteID(&id)) || id != routeId)
                continue;
            const auto built = route.template As<RouteImpl>();
            return built ? built.template As<IUnknown>() : ComPtr<IUnknown>();
        }
        return {};
    }
    HRESULT Add(IUnknown* container, IUnknown* result) override
    {
        const auto routes = ComPtr<IUnknown>(container).As<ContainerImpl>();
        return routes ? routes->Add(result) : E_NOINTERFACE;
    }

  protected:
    explicit CAgentResultsOf(const CLSID& containerClass) : m_containerClass(containerClass) {}
    CAgentResultsOf(const CAgentResultsOf&) = default;
    CAgentResultsOf& operator=(const CAgentResultsOf&) = default;
    ~CAgentResultsOf() = default;

  private:
    CLSID m_containerClass;
};

// The Execute road over the core's prepared solve: the checks, progress ("Initializing", then
// "Generating directions for ..." per route), a new container, preparation or the prepared
// data's check, every route of the list (or of the selection) taken from the previous container
// when the data stayed prepared, else generated and built, the cancellation polls and the reset of
// the network's tables. container is the agent's: a success replaces it, a cancelled run or one
// that produced nothing gives the previous one back, any other failure leaves none. Messages are
// recorded in the core for ReportPendingError.
HRESULT ExecuteAgentRoad(CDirAgentCore& core,
                         ComPtr<IUnknown>& container,
                         VARIANT_BOOL& reuse,
                         rovadel::host::ISet* routes,
                         rovadel::host::ICancelTracker* tracker,
                         CAgentResults& results);

// Closes a public method: a failure with a pending message clears the flag and is reported with
// that message as errors' error information for interface iid. Answers hr.
HRESULT ReportPendingError(CDirAgentCore& core,
                           rovadel::com::UnknownErrorBase& errors,
                           HRESULT hr,
                           REFIID iid);

// A new BSTR copy of text (null text: null) into *out: E_POINTER, E_OUTOFMEMORY.
HRESULT CopyText(const char16_t* text, BSTR* out);

// An agent's stream form as read, before any of it is applied: the version, the length units,
// the time attribute, from version 1 the language, from version 2 the output type and the style.
// The street-directions agent's form has the display flags (DisplayTime before the time
// attribute, AutoShowDirections after it); the compact agent's has not.
struct SAgentStreamForm
{
    explicit SAgentStreamForm(bool displayFlags) : withDisplayFlags(displayFlags) {}

    bool withDisplayFlags;
    std::int32_t version = -1;
    std::int32_t lengthUnits = 0;
    std::int32_t displayTime = 0;
    rovadel::com::BstrOwner timeAttribute;
    std::int32_t autoShow = 0;
    rovadel::com::BstrOwner language;
    std::int32_t outputType = 0;
    rovadel::com::BstrOwner style;
};
// The whole form; a negative version ends it (nothing else is read).
HRESULT ReadAgentStreamForm(IStream* stream, SAgentStreamForm& form);
// What a read form holds, applied to core: a language or style that is empty or refused gives
// the configured default (once the core knows it), an output type the core refuses keeps the one
// it has. The core is left clean and its solve data unprepared.
void ApplyAgentStreamForm(CDirAgentCore& core, const SAgentStreamForm& form);
// The core's settings in the form of the stream's document version (form version 0 for document
// version 1, 1 for 2 and 3, 2 for any other), with the display flags when withDisplayFlags; an
// empty style (the configuration never loaded) is the empty text. clearDirty != 0 leaves the core
// clean.
HRESULT WriteAgentStreamForm(CDirAgentCore& core,
                             IStream* stream,
                             bool withDisplayFlags,
                             std::int32_t clearDirty);

template <class AgentFace>
class CDirectionsAgentShell
    : public rovadel::com::UnknownObject<AgentFace,
                                         rovadel::host::IRVAgent,
                                         rovadel::host::IRVAgentImpl,
                                         IDocumentVersionSupport,
                                         IPersistStream,
                                         IXMLSerialize,
                                         ISupportErrorInfo>
{
  public:
    // The agent interface whose IID error information carries.
    virtual const IID& ErrorInterface() const = 0;
    // Whether failures of interface iid set error information.
    virtual bool ReportsErrorsFor(REFIID iid) const = 0;

    // The settings both agent faces have.
    HRESULT get_LengthUnits(std::int32_t* units) override
    {
        return Call([&] { return Out(units, m_core.LengthUnits); });
    }
    HRESULT put_LengthUnits(std::int32_t units) override
    {
        return Call([&] { return m_core.SetLengthUnits(units); });
    }
    HRESULT get_TimeAttributeName(BSTR* name) override
    {
        return Call([&] { return m_core.GetTimeAttributeName(name); });
    }
    HRESULT put_TimeAttributeName(BSTR name) override
    {
        return Call([&] { return m_core.SetTimeAttributeName(name); });
    }
    HRESULT get_Language(BSTR* language) override
    {
        return Call([&] { return m_core.GetLanguage(language); });
    }
    HRESULT put_Language(BSTR language) override
    {
        return Call([&] { return m_core.SetLanguage(language); });
    }
    HRESULT Execute(rovadel::host::ISet* routes, rovadel::host::ICancelTracker* tracker) override
    {
        return Call([&] { return ExecuteAgentRoad(m_core, m_container, m_reuse, routes, tracker,
                                                  Results()); });
    }
    HRESULT get_OutputSpatialReference(rovadel::host::ISpatialReference** reference) override;
    HRESULT putref_OutputSpatialReference(rovadel::host::ISpatialReference* reference) override
    {
        return Call([&] { return m_core.SetOutputSpatialReference(reference); });
    }
    HRESULT get_AvailableLanguages(rovadel::host::IStringArray** languages) override
    {
        return Call([&] { return m_core.GetAvailableLanguages(languages); });
    }
    HRESULT get_AvailableStyleNames(rovadel::host::IStringArray** styles) override
    {
        return Call([&] { return m_core.GetAvailableStyleNames(styles); });
    }
    // An empty style (the configuration never loaded) is the empty text.
    HRESULT get_StyleName(BSTR* style) override
    {
        return Call(
            [&]
            {
                const char16_t* text = m_core.StyleName.GetText();
                return CopyText(text != nullptr ? text : u"", style);
            });
    }
    HRESULT put_StyleName(BSTR style) override
    {
        return Call([&]
                    {
                        return style == nullptr || style[0] == u'\0' ? E_INVALIDARG
                                                                     : m_core.SetStyleName(style);
                    });
    }
    HRESULT get_OutputType(std::int32_t* type) override
    {
        return Call([&] { return Out(type, m_core.OutputType); });
    }
    HRESULT put_OutputType(std::int32_t type) override
    {
        return Call([&] { return m_core.SetOutputType(type); });
    }

    // IRVAgent
    HRESULT get_Name(BSTR* name) override
    {
        return Call([&] { return CopyText(m_name.IsEmpty() ? nullptr : m_name.GetText(), name); });
    }
    HRESULT IsValidFor(rovadel::host::INetworkDataset* dataset,
                       rovadel::host::ISolverContextReference* context,
                       VARIANT_BOOL* valid) override
    {
        return Call([&] { return m_core.IsValidFor(dataset, context, m_name.GetText(), valid); });
    }
    HRESULT Initialize(rovadel::host::INetworkDataset* dataset,
                       rovadel::host::ISolverContextReference* context) override
    {
        return Call([&] { return m_core.Initialize(dataset, context); });
    }
    HRESULT InvalidateSolveData() override
    {
        m_core.PendingError = 0;
        m_core.Prepared = 0;
        return S_OK;
    }
    HRESULT ApplyNetworkDefaults() override
    {
        m_core.PendingError = 0;
        m_core.Prepared = 0;
        Guarded([&] { return m_core.ApplyNetworkDefaults(); });
        return S_OK;
    }

    // IRVAgentImpl
    HRESULT get_InitializedData(IUnknown** data) override
    {
        return Call([&] { return m_core.GetInitializedData(data); });
    }
    HRESULT putref_InitializedData(IUnknown* data) override
    {
        return Call([&] { return m_core.PutInitializedData(data); });
    }

    // IDocumentVersionSupport
    HRESULT IsSupportedAtVersion(std::int32_t version, VARIANT_BOOL* supported) override
    {
        if (supported == nullptr)
            return E_POINTER;
        *supported = version < m_oldestVersion ? VARIANT_FALSE : VARIANT_TRUE;
        return S_OK;
    }
    HRESULT ConvertToSupportedObject(std::int32_t /*version*/, IUnknown** converted) override
    {
        if (converted == nullptr)
            return E_POINTER;
        *converted = nullptr;
        return S_OK;
    }

    // IPersistStream (Load and Save are the agent's)
    HRESULT IsDirty() override { return m_core.Dirty != 0 ? S_OK : S_FALSE; }
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override
    {
        if (size == nullptr)
            return E_POINTER;
        size->QuadPart = 1024;
        return S_OK;
    }

    // ISupportErrorInfo
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override
    {
        return ReportsErrorsFor(riid) ? S_OK : S_FALSE;
    }

    CDirAgentCore& Core() noexcept { return m_core; }
    // The container of the last successful Execute, as held (null while there is none).
    IUnknown* HeldContainer() const noexcept { return m_container.Get(); }

  protected:
    // name: the agent's object name; oldestVersion: the first document version it is written to.
    CDirectionsAgentShell(const char16_t* name, std::int32_t oldestVersion)
        : m_name(name), m_oldestVersion(oldestVersion)
    {
    }

    // The kind of result this agent's Execute makes.
    virtual CAgentResults& Results() = 0;

    // A public method's body: the pending message cleared first; a thrown std::bad_alloc
    // answered as E_OUTOFMEMORY and any other exception as E_FAIL; a failure reported with the
    // message recorded meanwhile.
    template <class Body> HRESULT Call(Body&& body)
    {
        m_core.PendingError = 0;
        return ReportPendingError(m_core, *this, Guarded(body), ErrorInterface());
    }
    template <class Body> static HRESULT Guarded(Body&& body) noexcept
    {
        try
        {
            return body();
        }
        catch (const std::bad_alloc&)
        {
            return E_OUTOFMEMORY;
        }
        catch (...)
        {
            return E_FAIL;
        }
    }
    // The held container's face Face into *out (null while there is none).
    template <class Face> HRESULT ContainerAs(Face** out)
    {
        return Call(
            [&]
            {
                if (out == nullptr)
                    return E_POINTER;
                *out = nullptr;
                if (!m_container)
                    return S_OK;
                return m_container->QueryInterface(IidOf<Face>(), reinterpret_cast<void**>(out));
            });
    }
    template <class T> static HRESULT Out(T* out, T value)
    {
        if (out == nullptr)
            return E_POINTER;
        *out = value;
        return S_OK;
    }

    CDirAgentCore m_core;
    CMyString m_name;
    VARIANT_BOOL m_reuse = VARIANT_FALSE;
    ComPtr<IUnknown> m_container;

  private:
    std::int32_t m_oldestVersion;
};

// Null and S_OK without an output spatial reference; else its spatial-reference face.
HRESULT OutputSpatialReferenceOf(CDirAgentCore& core,
                                 rovadel::host::ISpatialReference** reference);

template <class AgentFace>
HRESULT CDirectionsAgentShell<AgentFace>::get_OutputSpatialReference(
    rovadel::host::ISpatialReference** reference)
{
    return Call([&] { return OutputSpatialReferenceOf(m_core, reference); });
}
} // namespace rovadel::agents
