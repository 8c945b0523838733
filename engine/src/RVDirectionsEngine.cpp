/*
 * Implements the COM object through which clients list languages and styles, create parameters and
 * output classes, and generate directions. The methods for this work run inside RunAtBoundary and
 * pass the main steps to helpers. They share the configuration in m_services and the two name
 * lists read from it: LoadEngineConfiguration fills these together on the first call that needs
 * them, and later calls reuse them. The free functions at the end plug in the class factories and
 * create an engine directly.
 */
#include "RVDirectionsEngine.h"

#include "RVDirectionsExporter.h"
#include "agents/CompactResultBuilding.h"
#include "com/ClassFactory.h"
#include "com/ClassIds.h"
#include "config/CDirConfigI.h"
#include "config/CDirLanguagesI.h"
#include "config/DirectionsConfigFiles.h"
#include "core/dirgen_xml_error.h"
#include "engine/EngineClasses.h"
#include "engine/EngineOutputClasses.h"
#include "engine/EngineParams.h"
#include "host/ArrayIds.h"
#include "host/ValueArrays.h"
#include "host/solver/CancelTracker.h"
#include "platform/com/Boundary.h"
#include "platform/com/ClassFactory.h"
#include "platform/qm/String.h"
#include "platform/win/Crt.h"

#include <cstdint>
#include <string>

using namespace rovadel::host;
using rovadel::com::RunAtBoundary;

namespace
{
// A new host string array holding texts in order. A failing creation or addition is answered and
// the partly filled array released.
HRESULT MakeHostStringArray(const std::vector<std::u16string>& texts, IStringArray** array)
{
    if (array == nullptr)
        return E_POINTER;
    *array = nullptr;
    ComPtr<IStringArray> made;
    HRESULT hr = rovadel::com::CreateRunningObject(ids::CLSID_StringArray, made);
    if (FAILED(hr))
        return hr;
    for (const std::u16string& text : texts)
    {
        // An empty text gives a zero-length BSTR and not null, so null here can only mean that
        // memory ran out. The explicit length also keeps null characters inside a text.
        BSTR copy = SysAllocStringLen(text.data(), static_cast<std::uint32_t>(text.size()));
        if (copy == nullptr)
            return E_OUTOFMEMORY;
        hr = made->Add(copy);
        // Freed before hr is tested, so that a failing Add does not leak the copy.
        SysFreeString(copy);
        if (FAILED(hr))
            return hr;
    }
    *array = made.Detach();
    return S_OK;
}
} // namespace

RVDirectionsEngine::RVDirectionsEngine()
{
    m_services.reporter = this;
    m_services.iid = IidOf<IRVDirectionsEngine>();
    // The largest measure is the number of steps divided by the precision, so a higher precision
    // lowers it.
    m_services.largestRouteMeasure = kRouteMeasureSteps / ReadRouteMDomainPrecision();
}

HRESULT RVDirectionsEngine::GetClassID(CLSID* classId)
{
    return rovadel::com::CopyClassId(rovadel::com::CLSID_RVDirectionsEngine, classId);
}

HRESULT RVDirectionsEngine::InterfaceSupportsErrorInfo(REFIID riid)
{
    // Has to name the same interface as the IID given with reported errors; a client that follows
    // the COM protocol ignores the error object when the answer is S_FALSE.
    return riid == IidOf<IRVDirectionsEngine>() ? S_OK : S_FALSE;
}

HRESULT RVDirectionsEngine::Report(HRESULT hr, std::uint32_t message)
{
    return ReportErrorById(hr, message, IidOf<IRVDirectionsEngine>());
}

const EngineNetworkCache* RVDirectionsEngine::NetworkEntry(IUnknown* network) const
{
    // The key is the pointer value itself, with no query for the object's identity, so the caller
    // must pass the same interface pointer that was used as the key. The result points into
    // m_networks and must not be kept across changes to that map.
    const auto found = m_networks.find(reinterpret_cast<std::uintptr_t>(network));
    return found == m_networks.end() ? nullptr : &found->second;
}

HRESULT RVDirectionsEngine::LoadEngineConfiguration()
{
    if (m_services.configuration)
        return S_OK;
    qm::String directionsPath;
    qm::String resourcesPath;
    qm::String message;
    const HRESULT hr = FindDirectionsConfigFiles(directionsPath, resourcesPath, &message);
    if (hr == DIRECTIONS_E_CONFIG_FILE_MISSING)
        return ReportErrorText(hr, message.c_str(), IidOf<IRVDirectionsEngine>());
    if (FAILED(hr))
        return hr;
    try
    {
        CMyUnkPtr<CDirConfigI> configuration;
        LoadDirectionsConfig(directionsPath.c_str(), resourcesPath.c_str(), configuration);
        std::vector<std::u16string> languages;
        CMyUnkPtr<CDirLanguagesI> languageList;
        configuration->GetLanguages(languageList);
        const std::uint32_t languageCount = languageList ? languageList->GetCount() : 0;
        for (std::uint32_t i = 0; i < languageCount; ++i)
        {
            const char16_t* name = languageList->GetName(static_cast<std::int32_t>(i));
            // A null name becomes an empty entry instead of being skipped, so entry i still
            // belongs to language i of the configuration.
            languages.emplace_back(name != nullptr ? name : u"");
        }
        std::vector<std::u16string> styleNames;
        CMyUnkPtr<CDirConfigStylesI> styles;
        configuration->GetStyles(styles);
        const std::uint32_t styleCount = styles ? styles->GetCount() : 0;
        for (std::uint32_t i = 0; i < styleCount; ++i)
        {
            CMyUnkPtr<CDirConfigStyleI> style;
            styles->GetItem(static_cast<std::int32_t>(i), style);
            const char16_t* id = style ? style->GetId() : nullptr;
            styleNames.emplace_back(id != nullptr ? id : u"");
        }
        // The members are set only after everything has been read, so an exception in the loops
        // leaves the lists as they were. The configuration comes last because the test at the top
        // takes it as the sign of a finished load.
        m_languages = std::move(languages);
        m_styleNames = std::move(styleNames);
        m_services.configuration = configuration;
        return S_OK;
    }
    catch (const dirgen_xml_error& error)
    {
        // The configuration stays unloaded, so that the next call tries again; the caller learns
        // where the file is wrong.
        m_services.configuration.Release();
        return ReportErrorText(E_FAIL, DescribeConfigError(error).c_str(),
                               IidOf<IRVDirectionsEngine>());
    }
    catch (const std::bad_alloc&)
    {
        // bad_alloc derives from std::exception, so it is caught ahead of it and passed on;
        // otherwise running out of memory would be reported as a plain E_FAIL.
        m_services.configuration.Release();
        throw;
    }
    catch (const std::exception& error)
    {
        m_services.configuration.Release();
        return ReportErrorText(E_FAIL, rovadel::crt::Utf8ToUtf16(error.what()).c_str(),
                               IidOf<IRVDirectionsEngine>());
    }
}

// Gives S_FALSE without a tracker, S_OK to go on and E_ABORT when cancelled, so FAILED alone
// detects a stop. A tracker whose Continue fails does not stop the work. The answer is compared
// with VARIANT_TRUE, which is -1, so an answer of 1 counts as cancelled.
HRESULT RVDirectionsEngine::CheckEngineCancel(ICancelTracker* tracker)
{
    if (tracker == nullptr)
        return S_FALSE;
    VARIANT_BOOL proceed = VARIANT_TRUE;
    if (SUCCEEDED(tracker->Continue(&proceed)) && proceed != VARIANT_TRUE)
        return E_ABORT;
    return S_OK;
}

// The out pointer is cleared before loading, so it is null when the load fails. Each successful
// call makes a new array, which the caller has to release.
HRESULT RVDirectionsEngine::get_AvailableLanguages(IStringArray** languages)
{
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            if (languages == nullptr)
                return E_POINTER;
            *languages = nullptr;
            const HRESULT hr = LoadEngineConfiguration();
            if (FAILED(hr))
                return hr;
            return MakeHostStringArray(m_languages, languages);
        });
}

HRESULT RVDirectionsEngine::get_AvailableStyleNames(IStringArray** styles)
{
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            if (styles == nullptr)
                return E_POINTER;
            *styles = nullptr;
            const HRESULT hr = LoadEngineConfiguration();
            if (FAILED(hr))
                return hr;
            // The texts are the ids of the styles, as LoadEngineConfiguration collected them with
            // GetId.
            return MakeHostStringArray(m_styleNames, styles);
        });
}

HRESULT RVDirectionsEngine::CreateDefaultParams(ISolverContext* context,
                                                IRVDirectionsEngineParams** params)
{
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            if (params == nullptr)
                return E_POINTER;
            *params = nullptr;
            // The configuration's default style is the last fallback of the style; without a
            // configuration the parameters name the fallback and Generate reports the failure.
            std::u16string defaultStyle;
            if (SUCCEEDED(LoadEngineConfiguration()))
            {
                CMyUnkPtr<CDirConfigStylesI> styles;
                m_services.configuration->GetStyles(styles);
                CMyUnkPtr<CDirConfigStyleI> style;
                if (styles)
                    styles->GetDefaultStyle(style);
                if (style && style->GetId() != nullptr)
                    defaultStyle = style->GetId();
            }
            // A failed load may have left an error object on the thread; it is dropped because
            // this method can still succeed without a configuration.
            SetErrorInfo(0, nullptr);
            return CreateEngineParams(context, defaultStyle.c_str(), params);
        });
}

HRESULT RVDirectionsEngine::CreateOutputClasses(IUnknown* container,
                                                BSTR pointsName,
                                                BSTR linesName,
                                                IRVDirectionsEngineParams* params)
{
    return RunAtBoundary(
        [&] { return CreateEngineOutputClasses(container, pointsName, linesName, params); });
}

HRESULT RVDirectionsEngine::Generate(IRVDirectionsEngineParams* params,
                                     ICancelTracker* tracker,
                                     IMessageSink* sink)
{
    return RunAtBoundary([&] { return RunGenerate(params, tracker, sink); });
}

HRESULT PlugEngineClasses() noexcept
{
    const HRESULT hr =
        rovadel::com::PlugClass<RVDirectionsEngine>(rovadel::com::CLSID_RVDirectionsEngine);
    // A failure of the second registration below does not undo the first one.
    if (FAILED(hr))
        return hr;
    return rovadel::com::PlugClass<RVDirectionsExporter>(rovadel::com::CLSID_RVDirectionsExporter);
}

HRESULT CreateDirectionsEngine(IRVDirectionsEngine** engine) noexcept
{
    if (engine == nullptr)
        return E_POINTER;
    *engine = nullptr;
    return rovadel::com::ClassFactory<RVDirectionsEngine>::CreateInstance(
        nullptr, IidOf<IRVDirectionsEngine>(), reinterpret_cast<void**>(engine));
}
