// The per-network generator: made once with the engine's configuration and the entry's network,
// then set to the parameters' style, units, mode and language on every run.

#include "engine/EnginePreparation.h"

#include "com/Module.h"
#include "config/CDirConfigResourceI.h"
#include "config/CDirLanguagesI.h"
#include "config/CDirLocaleI.h"
#include "engine/IRVDirectionsEngineParams.h"
#include "host/solver/MessageSink.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/Boundary.h"
#include "platform/qm/MessageCatalogue.h"
#include "platform/qm/String.h"

using rovadel::com::BstrOwner;

namespace
{
// The warning that the default language stands in for language.
HRESULT WarnDefaultLanguage(const EngineServices& services,
                            const char16_t* language,
                            rovadel::host::IMessageSink& sink)
{
    // A failure in here becomes the result of ConfigureEngineGenerator and ends the run, although
    // the locale has already been set by then.
    if (!services.configuration)
        return E_UNEXPECTED;
    CMyUnkPtr<CDirLanguagesI> languages;
    services.configuration->GetLanguages(languages);
    CMyUnkPtr<CDirConfigResourceI> resources;
    if (!languages || languages->GetDefaultResources(resources) == 0 || !resources)
        return E_UNEXPECTED;
    qm::String text;
    // The message takes the id of the default resources first and the language that was asked for
    // second.
    text.FormatMessageW(qm::IDS_DEFAULT_LANGUAGE_USED, rovadel::com::ResourceModule(),
                        resources->GetId(), language);
    return sink.AddWarning(BstrOwner(text.c_str()));
}
} // namespace

// Stores the generator in the entry only after each setup call has succeeded, so a failed attempt
// leaves the entry without one and the next run starts again. The entry's network adapter and
// shared setup are handed over here, so RunGenerate calls PrepareEngineNetwork on the entry first.
HRESULT CreateEngineGenerator(const EngineServices& services, EngineNetworkCache& entry)
{
    if (entry.generator)
        return S_OK;
    CMyUnkPtr<CDirGeneratorI> generator;
    if (!CreateDirGenerator(generator) || !generator)
        return DIRECTIONS_E_NO_GENERATOR;
    // The chain stops at the first call that refuses. Data sources are optional: an entry without
    // them skips the last call.
    if (!generator->Initialize(services.configuration) ||
        !generator->SetNetwork(entry.networkAdapter) ||
        !generator->SetNotifiers(entry.sharedSetup) ||
        (entry.dataSources && !generator->SetDataSources(entry.dataSources)))
        return E_FAIL;
    entry.generator = generator;
    return S_OK;
}

// Applies style, length units, mode and locale, in that order, to the generator the entry keeps.
// Nothing is rolled back: when the units are refused, the new style is already set and stays until
// a later run sets another.
HRESULT ConfigureEngineGenerator(const EngineServices& services,
                                 IRVDirectionsEngineParams* params,
                                 EngineNetworkCache& entry,
                                 rovadel::host::IMessageSink* sink)
{
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            HRESULT hr = CreateEngineGenerator(services, entry);
            if (FAILED(hr))
                return hr;
            CDirGeneratorI& generator = *entry.generator;

            BstrOwner style;
            if (FAILED(hr = params->get_StyleName(style.Put())))
                return hr;
            // The test is on the pointer: a null name leaves the generator's present style alone,
            // while an empty but non-null string is still passed on.
            if (style.Get() != nullptr && !generator.SetStyleByName(style.Get()))
                return E_FAIL;

            std::int32_t units = 0;
            std::uint32_t unitIndex = 0;
            if (FAILED(hr = params->get_LengthUnits(&units)) ||
                FAILED(hr = MapEngineLengthUnits(units, &unitIndex)))
                return hr;
            if (!generator.SetLengthUnits(unitIndex))
                return E_FAIL;

            std::int32_t type = 0;
            std::uint32_t mode = 0;
            if (FAILED(hr = params->get_OutputType(&type)) ||
                FAILED(hr = MapEngineOutputType(type, &mode)))
                return hr;
            if (!generator.SetMode(mode))
                return E_FAIL;

            BstrOwner language;
            if (FAILED(hr = params->get_Language(language.Put())))
                return hr;
            if (language.Get() == nullptr)
                return S_OK;
            CMyUnkPtr<CDirLocaleI> locale;
            if (!CreateDirLocale(language.Get(), locale))
                return E_FAIL;
            // CreateDirLocale can succeed without giving a locale; the generator then keeps the
            // one it has and no warning is raised.
            if (!locale)
                return S_OK;
            std::uint32_t usedDefault = 0;
            if (!generator.SetLocale(locale, &usedDefault))
                return E_FAIL;
            // A nonzero usedDefault means the generator fell back to the default language. Without
            // a sink the run simply goes on in that language.
            if (usedDefault != 0 && sink != nullptr)
                return WarnDefaultLanguage(services, language.Get(), *sink);
            return S_OK;
        });
}
