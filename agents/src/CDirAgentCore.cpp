// The agent core's life: construction, binding to a solver context, the initialized data, and
// the configuration of the generator with language and style.

#include "agents/CDirAgentCore.h"

#include "CDirAgentCoreSupport.h"
#include "agents/AgentFailures.h"
#include "com/ClassIds.h"
#include "config/CDirConfigI.h"
#include "config/CDirLocaleI.h"
#include "config/DirectionsConfigFiles.h"
#include "core/ThreadLocale.h"
#include "host/ArrayIds.h"
#include "host/solver/RouteSolver.h"
#include "platform/com/Boundary.h"
#include "platform/com/ClassFactory.h"
#include "platform/qm/Locale.h"
#include "platform/qm/MessageCatalogue.h"
#include "platform/win/Nls.h"

#include <string>
#include <unicode/unum.h>

using namespace rovadel::host;
using rovadel::agents::detail::IsEmptyText;
using rovadel::agents::detail::SameIgnoringCase;
using rovadel::com::RunAtBoundary;

namespace
{
// A new, empty host string array, created and run as host objects are.
HRESULT NewStringArray(ComPtr<IStringArray>& array)
{
    return rovadel::com::CreateRunningObject(ids::CLSID_StringArray, array);
}

// Adds text to array (E_OUTOFMEMORY when the BSTR cannot be made).
HRESULT AddText(IStringArray& array, const char16_t* text)
{
    BSTR copy = SysAllocString(text != nullptr ? text : u"");
    if (copy == nullptr)
        return E_OUTOFMEMORY;
    // The BSTR stays owned here and is freed whatever Add answers, so the answer is kept in hr
    // across the free.
    const HRESULT hr = array.Add(copy);
    SysFreeString(copy);
    return hr;
}

// Makes the agent's initialized data through the class registry, as the host creates objects.
HRESULT CreateAgentInitializedData(ComPtr<IDirectionsEngineInitializedData>& data)
{
    return rovadel::com::CreateRunningObject(rovadel::com::CLSID_RVDirectionsEngineInitializedData,
                                             data);
}

// Sets the calling thread's locale from the user's, then puts the user locale's decimal
// separator, monetary separator and currency symbol into the thread's number format, so that
// numbers read and written for people follow the user's settings.
void SetThreadNumberSymbols()
{
    if (!SetThreadLocaleFromLCID(GetUserDefaultLCID()))
        return;
    const LCID locale = qm::TOVULocale::GetLocale();
    // Most often the thread's format is of the user's locale itself and knows its symbols: no
    // format is then made for each symbol, nor the thread's own before it is needed.
    if (RestoreOwnNumberSymbols(rovadel::win::LocaleNameOfLcid(locale).c_str()))
        return;
    ThreadLocaleRecord* record = nullptr;
    if (!GetThreadLocaleRecord(&record) || record->numberFormat == nullptr)
        return;
    auto* format = static_cast<UNumberFormat*>(record->numberFormat);
    const std::pair<LCTYPE, UNumberFormatSymbol> symbols[] = {
        {LOCALE_SDECIMAL, UNUM_DECIMAL_SEPARATOR_SYMBOL},
        {LOCALE_SMONDECIMALSEP, UNUM_MONETARY_SEPARATOR_SYMBOL},
        {LOCALE_SCURRENCY, UNUM_CURRENCY_SYMBOL},
    };
    for (const auto& [type, symbol] : symbols)
    {
        char16_t text[128] = {};
        // GetLocaleInfoW answers 0 when it fails, and the format then keeps the symbol it had. On
        // success the text is null-terminated, which the length of -1 passed to unum_setSymbol
        // relies on.
        if (GetLocaleInfoW(locale, type, text, 128) <= 0)
            continue;
        // ICU calls do nothing when handed a failing status, so each symbol starts with a fresh
        // one; otherwise one refused symbol would block those after it.
        UErrorCode status = U_ZERO_ERROR;
        unum_setSymbol(format, symbol, text, -1, &status);
    }
}

// The language list of the configuration data holds; false, changing nothing, when it holds none.
bool TakeConfiguredLanguages(IDirectionsEngineInitializedData& data,
                             CMyUnkPtr<CDirLanguagesI>& languages)
{
    // The list is first read into a local, so languages is replaced only once a list is really
    // there. A success that comes with a null configuration counts as holding none.
    CMyUnkPtr<CDirConfigI> config;
    CMyUnkPtr<CDirLanguagesI> list;
    if (FAILED(data.GetDirectionsConfig(config)) || !config)
        return false;
    config->GetLanguages(list);
    if (!list)
        return false;
    languages = list;
    return true;
}

// A new host string array of the non-empty texts name(0) .. name(count - 1), in order.
template <class Name> HRESULT NewTextArray(std::uint32_t count, Name name, IStringArray** out)
{
    // The array is handed out only after every text went in; on a failure the local pointer
    // releases the partly filled one and out stays untouched. Skipped empty texts close up the
    // positions: "a", "", "b" give two elements with "b" at 1, so a position here is not always
    // the source's index.
    ComPtr<IStringArray> array;
    HRESULT hr = NewStringArray(array);
    if (FAILED(hr))
        return hr;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const char16_t* text = name(i);
        if (!IsEmptyText(text) && FAILED(hr = AddText(*array, text)))
            return hr;
    }
    *out = array.Detach();
    return S_OK;
}

// The full name of the generator's locale; null when it has none.
CMyString GeneratorLocaleName(CDirGeneratorI& generator)
{
    CMyUnkPtr<CDirLocaleI> locale;
    CMyString name;
    if (generator.GetLocale(locale) && locale)
        locale->GetFullName(name);
    return name;
}
} // namespace

// A constructor has no HRESULT to answer, so the outcome is kept in GeneratorCreated. The methods
// that use Generator test it first, as the pointer may not be used when creation failed.
CDirAgentCore::CDirAgentCore() { GeneratorCreated = CreateDirGenerator(Generator) ? 1 : 0; }

CDirAgentCore::~CDirAgentCore() = default;

// Binds the core to a dataset and a solver context. Initialized data given earlier through
// PutInitializedData is used as it is, and is initialized here only when it is not yet. A failure
// up to that point leaves Context and Prepared unchanged.
HRESULT CDirAgentCore::Initialize(INetworkDataset* dataset, ISolverContextReference* context)
{
    if (dataset == nullptr || context == nullptr)
        return E_POINTER;
    if (GeneratorCreated == 0)
        return E_OUTOFMEMORY;
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            HRESULT hr = S_OK;
            // A new object stays in InitializedData even when its Initialize fails below, so a
            // later call tries again with the same object instead of making another.
            if (!InitializedData && FAILED(hr = CreateAgentInitializedData(InitializedData)))
                return hr;
            if (InitializedData->IsInitialized() == 0 &&
                FAILED(hr = InitializedData->Initialize(dataset)))
                return hr;
            // Data prepared from an earlier context must not serve the new one, so the next run
            // has to prepare again.
            Prepared = 0;
            Context = context;
            SetThreadNumberSymbols();
            // Configured is read before ApplyNetworkDefaults because that call can change it. Only
            // a change from 0 to 1 shows that the configuration was loaded just now; if it was
            // already 1, the language files are listed anew below.
            const bool configuredBefore = Configured != 0;
            ApplyNetworkDefaults();
            // A configuration loaded just now has listed the very files: its list serves.
            if (!configuredBefore && Configured != 0 &&
                TakeConfiguredLanguages(*InitializedData, Languages))
                return S_OK;
            return OpenDirectionsLanguages(Languages);
        });
}

// An unmet condition is answered as VARIANT_FALSE with S_OK, not as a failure, so callers must
// read result and not just the HRESULT. The result starts as false and turns true only after every
// check has passed.
HRESULT CDirAgentCore::IsValidFor(INetworkDataset* dataset,
                                  ISolverContextReference* context,
                                  const char16_t* agentName,
                                  VARIANT_BOOL* result)
{
    if (result == nullptr)
        return E_POINTER;
    *result = VARIANT_FALSE;
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            if (dataset == nullptr || context == nullptr)
                return S_OK;
            // Without initialized data there is nothing to compare the dataset with, so the check
            // is passed; data that cannot tell counts as belonging to another dataset.
            if (InitializedData)
            {
                VARIANT_BOOL same = VARIANT_FALSE;
                if (FAILED(InitializedData->IsInitializedFor(dataset, &same)) ||
                    same != VARIANT_TRUE)
                    return S_OK;
            }
            ComPtr<ISolverContext> solverContext;
            ComPtr<IUnknown> solver;
            if (FAILED(context->get_Context(solverContext.Put())) || !solverContext ||
                FAILED(solverContext->get_Solver(solver.Put())) || !solver)
                return S_OK;
            // The solver's kind is recognised by the interfaces it answers: one of the two is
            // enough, and any other solver makes the agent not valid.
            if (!solver.As<IRouteSolver>() && !solver.As<IClosestFacilitySolver>())
                return S_OK;
            // A context whose agent set cannot be had does not count against the agent. With a
            // set, an agent already held under this name does, while a failed look-up by name
            // means that the name is free.
            ComPtr<IAgentSet> agents;
            if (SUCCEEDED(solverContext->get_Agents(agents.Put())) && agents)
            {
                ComPtr<IUnknown> holder;
                BSTR name = SysAllocString(agentName != nullptr ? agentName : u"");
                if (name == nullptr)
                    return E_OUTOFMEMORY;
                const HRESULT hr = agents->get_ItemByName(name, holder.Put());
                SysFreeString(name);
                if (SUCCEEDED(hr) && holder)
                    return S_OK;
            }
            *result = VARIANT_TRUE;
            return S_OK;
        });
}

// S_FALSE with a null pointer means there is no data to give, either because none is held or
// because it lacks the agent's interface. As S_FALSE passes SUCCEEDED, callers must test the
// pointer too. On S_OK the caller owns the reference.
HRESULT CDirAgentCore::GetInitializedData(IUnknown** data)
{
    if (data == nullptr)
        return E_POINTER;
    *data = nullptr;
    ComPtr<IRVAgentInitializedData> face;
    if (!InitializedData || FAILED(InitializedData.As(face)) || !face)
        return S_FALSE;
    *data = face.Detach();
    return S_OK;
}

// A null object or one without the engine's data interface answers S_FALSE and leaves the data
// held so far in place. The query goes into a local pointer for that reason.
HRESULT CDirAgentCore::PutInitializedData(IUnknown* data)
{
    ComPtr<IDirectionsEngineInitializedData> held;
    if (data == nullptr ||
        FAILED(data->QueryInterface(IidOf<IDirectionsEngineInitializedData>(), held.PutVoid())) ||
        !held)
        return S_FALSE;
    InitializedData = std::move(held);
    return S_OK;
}

// Configures the generator once: configuration first, then the default language and any stored
// one, then the style. Configured is set only at the end, so a call that fails midway starts again
// from the beginning next time, while later calls after a success return at once.
HRESULT CDirAgentCore::ApplyDirectionsLanguage()
{
    if (Configured != 0)
        return S_OK;
    if (GeneratorCreated == 0)
        return E_OUTOFMEMORY;
    if (!InitializedData)
        return E_UNEXPECTED;
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            CMyUnkPtr<CDirConfigI> config;
            HRESULT hr = InitializedData->GetDirectionsConfig(config);
            if (FAILED(hr))
                return hr;
            if (!Generator->Initialize(config))
                return Fail(DIRECTIONS_E_INVALID_CONFIG, qm::IDS_INVALID_CONFIG_FILE);

            std::u16string language = qm::TOVULocale::GetLangIDString();
            std::u16string country = qm::TOVULocale::GetCountryIDString();
            // Each missing part is filled on its own: "de" without a country gives "de-US", and
            // nothing at all gives "en-US". If the generator cannot take the result, plain "en-US"
            // is tried before giving up.
            const std::u16string user =
                (language.empty() ? u"en" : language) + u"-" + (country.empty() ? u"US" : country);
            if (FAILED(ApplyLanguageToGenerator(user.c_str())) &&
                FAILED(ApplyLanguageToGenerator(u"en-US")))
                return E_FAIL;

            // The default must be read before a stored language is applied, since afterwards the
            // generator would name that one. Reading it back from the generator also gives the
            // right name when the "en-US" fallback was taken.
            DefaultLanguage = GeneratorLocaleName(*Generator);
            if (!Language.IsEmpty())
                ApplyLanguageToGenerator(Language.GetText());
            else
                Language = DefaultLanguage;

            DefaultStyle = Generator->GetCurrentStyleName();
            // With no stored style the default is adopted. Otherwise the match also rewrites
            // StyleName in the configuration's own spelling. The comparison is with S_OK because
            // "not found" is S_FALSE, which FAILED would not catch.
            if (StyleName.IsEmpty())
                StyleName = DefaultStyle;
            else if (MatchConfiguredStyle(StyleName.GetText()) != S_OK)
            {
                // A style stored before the configuration was known (set, read from XML or a
                // stream) that it does not have: the generator could not apply it, so the
                // default stands in and the caller is told.
                RecordMessage(qm::IDS_STYLE_NOT_FOUND);
                StyleName = DefaultStyle;
            }
            Configured = 1;
            return S_OK;
        });
}

// Looks for name among the generator's styles, ignoring case; the first match in the generator's
// order wins. Without a match StyleName stays as it was and the answer is S_FALSE.
HRESULT CDirAgentCore::MatchConfiguredStyle(const char16_t* name)
{
    const std::uint32_t count = Generator->GetStyleCount();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const char16_t* configured = Generator->GetStyleName(i);
        if (!IsEmptyText(configured) && SameIgnoringCase(configured, name))
        {
            // ApplyDirectionsLanguage passes StyleName's own text as name, and this assignment may
            // replace that text, so name must not be read after it.
            StyleName = configured;
            return S_OK;
        }
    }
    return S_FALSE;
}

// Changes the generator's locale only: Language, DefaultLanguage and Configured are left to the
// caller. A null name keeps the current locale and answers S_OK.
HRESULT CDirAgentCore::ApplyLanguageToGenerator(const char16_t* name)
{
    if (GeneratorCreated == 0)
        return E_OUTOFMEMORY;
    if (name == nullptr)
        return S_OK;
    if (!InitializedData)
        return E_UNEXPECTED;
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            CMyUnkPtr<CDirConfigI> config;
            HRESULT hr = InitializedData->GetDirectionsConfig(config);
            if (FAILED(hr))
                return hr;
            CMyUnkPtr<CDirLanguagesI> languages;
            if (config)
                config->GetLanguages(languages);
            CMyUnkPtr<CDirLocaleI> locale;
            // The order matters: the locale is made only when the configuration has a language
            // list, and the generator is given it only once it was made. Any of the three failing
            // gives the same E_FAIL, on which ApplyDirectionsLanguage bases its fallback.
            if (!languages || !CreateDirLocale(name, locale) ||
                !Generator->SetLocale(locale, nullptr))
                return E_FAIL;
            return S_OK;
        });
}

HRESULT CDirAgentCore::GetAvailableLanguages(IStringArray** languages)
{
    if (languages == nullptr)
        return E_POINTER;
    *languages = nullptr;
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            // Before the generator is configured, the list that Initialize stored serves.
            // Afterwards the list comes from the configuration of the data held now.
            CMyUnkPtr<CDirLanguagesI> list = Languages;
            if (Configured != 0)
            {
                CMyUnkPtr<CDirConfigI> config;
                // The stored list is dropped first, so a configuration without languages gives an
                // empty array and not the older names.
                list = nullptr;
                if (!InitializedData)
                    return E_UNEXPECTED;
                const HRESULT hr = InitializedData->GetDirectionsConfig(config);
                if (FAILED(hr))
                    return hr;
                if (config)
                    config->GetLanguages(list);
            }
            // A null list counts as 0 names, so the lambda that dereferences it is then not
            // called.
            return NewTextArray(
                list ? list->GetCount() : 0,
                [&](std::uint32_t i) { return list->GetName(static_cast<std::int32_t>(i)); },
                languages);
        });
}

HRESULT CDirAgentCore::GetAvailableStyleNames(IStringArray** styles)
{
    if (styles == nullptr)
        return E_POINTER;
    *styles = nullptr;
    return RunAtBoundary(
        [&]()
        {
            // Until the generator is configured the count is 0, which gives an empty array with
            // S_OK. The test of GeneratorCreated also keeps Generator from being used when it
            // could not be made.
            return NewTextArray(
                Configured != 0 && GeneratorCreated != 0 ? Generator->GetStyleCount() : 0,
                [&](std::uint32_t i) { return Generator->GetStyleName(i); }, styles);
        });
}
