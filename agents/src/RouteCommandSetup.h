#pragma once

// What the route command's two roads to directions share (the session of RouteDirections.cpp and
// the street-directions agent of StreetAgentDirections.cpp): the core bound to the solve set up
// with the command's options, and the calling thread kept in the locale of the directions'
// language while they are generated.

#include "agents/CDirAgentCore.h"
#include "agents/RouteDirections.h"
#include "config/CDirLocaleI.h"
#include "core/ThreadLocale.h"
#include "generator/CDirGeneratorI.h"
#include "platform/win/Crt.h"

#include <string>

namespace rovadel::directions
{
// Checks the core's Initialize answer and its configuration, then applies the command's own
// defaults and options (output type, units, times on foot, style, language with its fallback
// notice) and finds the language's word for the stops, into session. Throws DirectionsError
// (UnknownStyleError for a style the configuration lacks).
void SetUpRouteCommandCore(CDirAgentCore& core,
                           HRESULT initialized,
                           const DirectionsOptions& options,
                           DirectionsSession& session);

// Puts the calling thread in the locale of the directions' language while they are generated, so
// that the measure formats write numbers as that language does (the process's own locale
// decides nothing), and the thread's locale before it back afterwards.
class ScopedDirectionsLocale
{
  public:
    explicit ScopedDirectionsLocale(CDirGeneratorI& generator)
    {
        char16_t language[kThreadLocalePartUnits] = {};
        char16_t country[kThreadLocalePartUnits] = {};
        m_saved = GetThreadLocaleNames(nullptr, language, country, nullptr, nullptr);
        if (m_saved)
        {
            m_language = crt::Utf16ToUtf8(language);
            m_country = crt::Utf16ToUtf8(country);
        }
        CMyUnkPtr<CDirLocaleI> locale;
        if (generator.GetLocale(locale) && locale)
            SetThreadLocaleFromNames(crt::Utf16ToUtf8(locale->GetLanguage()).c_str(),
                                     crt::Utf16ToUtf8(locale->GetCountry()).c_str());
    }
    ~ScopedDirectionsLocale()
    {
        if (m_saved)
            SetThreadLocaleFromNames(m_language.c_str(), m_country.c_str());
    }
    ScopedDirectionsLocale(const ScopedDirectionsLocale&) = delete;
    ScopedDirectionsLocale& operator=(const ScopedDirectionsLocale&) = delete;

  private:
    bool m_saved = false;
    std::string m_language;
    std::string m_country;
};
} // namespace rovadel::directions
