#pragma once

// CDirAgentCore: what the street-directions agent and the compact agent share. Each agent embeds
// one core by value (it is no COM object): the caller's settings (length units, output type,
// display of times, time attribute, language, style, output spatial reference), the directions
// generator, the initialized data that loads the configuration and the network's directions
// setup, the language list of the directions resources, the solve data a preparation caches
// (agents/SolveDataPreparation.h) and one pending message. The agents' COM methods forward to it
// and report its pending message (PendingError, PendingMessage) as error information.
//
//   CDirAgentCore core;
//   core.Initialize(dataset, context);          // context: the solver context's reference face
//   core.SetLengthUnits(tovuRVUKilometers);
//   if (PrepareSolveData(core) == S_OK && core.ConfigureGenerator() == S_OK)
//       core.Prepared = kCorePrepared;          // then generate every path of core.Route
//
// The route input reads the core through its SAgentCoreValues base; the agents read and write
// the plain fields (Dirty, DisplayTime, AutoShowDirections, Prepared, the pending message and the
// cached solve data) directly. Every method answers an HRESULT and throws nothing.

#include "agents/SAgentCoreValues.h"
#include "config/CDirLanguagesI.h"
#include "config/IDirectionsEngineInitializedData.h"
#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "generator/CDirGeneratorI.h"
#include "host/ValueArrays.h"
#include "host/geometry/SpatialReference.h"
#include "host/network/NetworkDataset.h"
#include "host/solver/SolverContext.h"
#include "network/CRVDirNetwork.h"
#include "network/CRVJunctionsCache.h"
#include "network/CRVPathCache.h"
#include "network/CRVTurnsCache.h"
#include "network/SRestrictionAttributeList.h"
#include "platform/com/Automation.h"
#include "platform/com/ComPtr.h"
#include "route/CRouteIm.h"

#include <cstdint>

struct IXMLSerializeData;

// The value of Prepared after a successful preparation (0: unprepared).
inline constexpr std::uint16_t kCorePrepared = 0xFFFF;

class CDirAgentCore : public SAgentCoreValues
{
  public:
    // Makes the generator; GeneratorCreated tells whether it could. The source map starts empty
    // and takes its room when the route input adds to it.
    CDirAgentCore();
    ~CDirAgentCore();
    CDirAgentCore(const CDirAgentCore&) = delete;
    CDirAgentCore& operator=(const CDirAgentCore&) = delete;

    // Binds the core to a solver context over dataset: makes the initialized data when none is
    // held (RVDirectionsEngineInitializedData through the class registry) and initialises it
    // with dataset while it is not, holds the context, unprepares, sets the calling thread's
    // locale from the user's and puts that locale's decimal separator, monetary separator and
    // currency symbol into the thread's number format, takes the network's defaults and opens
    // the language list again. E_POINTER for a null argument, E_OUTOFMEMORY without generator.
    HRESULT Initialize(rovadel::host::INetworkDataset* dataset,
                       rovadel::host::ISolverContextReference* context);
    // *result: whether an agent called agentName can serve context over dataset: the initialized
    // data (when held) is for dataset, the context's solver is a route or closest-facility solver
    // and the context's agent set holds no agent of that name. S_OK whatever the answer;
    // E_POINTER for a null result.
    HRESULT IsValidFor(rovadel::host::INetworkDataset* dataset,
                       rovadel::host::ISolverContextReference* context,
                       const char16_t* agentName,
                       VARIANT_BOOL* result);
    // The initialized data's IRVAgentInitializedData face; S_FALSE and null when none is held.
    HRESULT GetInitializedData(IUnknown** data);
    // Holds data in place of the old initialized data when it answers
    // IDirectionsEngineInitializedData (S_OK); S_FALSE, changing nothing, otherwise.
    HRESULT PutInitializedData(IUnknown* data);

    // The setters. A failing setter leaves the old value. Every accepted change of a persisted
    // setting sets Dirty; a change that alters the output unprepares.
    // Feet, yards, miles, nautical miles, metres or kilometres (tovuRVU codes 3, 4, 5, 6, 9,
    // 10); any other records message 115 and answers DIRECTIONS_E_LENGTH_UNITS.
    HRESULT SetLengthUnits(std::int32_t units);
    // tovuDOT codes 0 to 4, else E_INVALIDARG.
    HRESULT SetOutputType(std::int32_t type);
    // A name of the network's attributes (checked once initialized data is held); another letter
    // case of the stored name keeps the stored spelling. Empty, or not in the network: message
    // 103 and DIRECTIONS_E_TIME_ATTRIBUTE.
    HRESULT SetTimeAttributeName(const char16_t* name);
    // The closest available language, stored under the list's name (and applied to the
    // generator once configured). E_INVALIDARG for an empty name; no match (or a refusal of the
    // generator): message 119 and DIRECTIONS_E_LANGUAGE_NOT_FOUND.
    HRESULT SetLanguage(const char16_t* name);
    // Before configuration stored as given (checked when configuration completes); once
    // configured, the configured style of that name in any letter case, stored in the
    // configuration's spelling. E_INVALIDARG for an empty name; no such style: message 120 and
    // DIRECTIONS_E_STYLE_NOT_FOUND.
    HRESULT SetStyleName(const char16_t* name);
    // Another spatial reference (COM identity) than the held one replaces it.
    HRESULT SetOutputSpatialReference(rovadel::host::ISpatialReference* reference);

    // The effective time attribute: the stored one, else the network's default, in the
    // network's own spelling when the core is bound to an initialised network; null when there
    // is none. DIRECTIONS_E_INVALID_NETWORK_CONFIG with message 104 when the network's
    // directions settings are needed and cannot be read.
    HRESULT GetTimeAttributeName(BSTR* name);
    // The stored language before configuration, the generator's locale after it.
    HRESULT GetLanguage(BSTR* name);
    // New host string arrays: the names of the available languages (the configuration's once
    // configured, else the opened list's; empty names left out) and, once configured, the
    // configured styles in configuration order.
    HRESULT GetAvailableLanguages(rovadel::host::IStringArray** languages);
    HRESULT GetAvailableStyleNames(rovadel::host::IStringArray** styles);

    // The settings as XML, from document version 5 on ("RVCompactStreetDirectionsAgent" for the
    // compact agent, which writes no "DisplayTime" and "AutoShowDirections").
    HRESULT WriteXML(IXMLSerializeData* data, bool compact);
    // Reads every present key first: a key that cannot be read answers its failure with nothing
    // changed. Then applies them in order as the setters do; a length unit, language or style
    // that cannot be applied leaves its message (115, 119, 120) recorded and the setting as it
    // was (the configured default language or style, once configured).
    HRESULT ReadXML(IXMLSerializeData* data, bool compact);

    // Takes the defaults of the solver and the network dataset's directions settings: the time
    // attribute (the impedance when it is a time attribute), the display of times and the length
    // units while nothing was set (Dirty clear), the length attribute once; configures the
    // generator when it can. Nothing to do without initialised initialized data.
    HRESULT ApplyNetworkDefaults();
    // Hands the configuration to the generator once, with the user's locale (else en-US), then
    // the stored language; DefaultLanguage and DefaultStyle take the generator's, and a style
    // stored before is checked as SetStyleName checks it (a mismatch records message 120 and
    // falls back to DefaultStyle). E_UNEXPECTED without initialized data; message 110 and
    // DIRECTIONS_E_INVALID_CONFIG when the generator refuses the configuration.
    HRESULT ApplyDirectionsLanguage();
    // Hands the locale of name to the generator: S_OK (also for null), E_FAIL when refused,
    // E_OUTOFMEMORY without generator.
    HRESULT ApplyLanguageToGenerator(const char16_t* name);
    // The network dataset's first attribute whose name equals name ignoring case. S_FALSE and
    // null when there is none, or no context, initialized data or name.
    HRESULT FindNetworkAttribute(const char16_t* name,
                                 rovadel::host::INetworkAttribute** attribute);
    // Hands the settings to the generator after a preparation: the context's network to the
    // initialized data, a copy of the directions setup with the time and length attributes the
    // core shows to the network adapter, the shared setup and the data sources, the style, the
    // length units and the mode of the output type to the generator.
    HRESULT ConfigureGenerator();

    // Records message id for the caller's own answer hr, and answers hr.
    HRESULT Fail(HRESULT hr, std::uint32_t id) noexcept
    {
        RecordMessage(id);
        return hr;
    }

    // Set to 1 by every accepted change of a persisted setting; the agents' persistence reads
    // and clears it.
    std::int32_t Dirty = 0;
    std::int32_t LengthUnits = 5; // tovuRVU code: miles
    std::int32_t OutputType = 1;  // tovuDOT code: complete output
    bool LengthAttributeDefaulted = false;
    bool AutoShowDirections = false; // persisted for the host only
    CMyString Language;              // as the language list names it
    CMyString StyleName;
    CMyString DefaultLanguage; // null until configured
    CMyString DefaultStyle;    // null until configured
    std::int32_t Configured = 0;
    ComPtr<rovadel::host::ISolverContextReference> Context;
    SRestrictionAttributeList Restrictions;
    ComPtr<IDirectionsEngineInitializedData> InitializedData;
    std::int32_t GeneratorCreated = 0;
    std::uint16_t Prepared = 0; // kCorePrepared after a successful preparation
    // The solve data of the last preparation.
    CMyUnkPtr<CRouteIm> Route;
    CMyUnkPtr<CRVPathCache> PathCache;
    CMyUnkPtr<CRVJunctionsCache> JunctionsCache;
    CMyUnkPtr<CRVTurnsCache> TurnsCache;
    // The network adapter: built by the first preparation that can, then kept.
    CMyUnkPtr<CRVDirNetwork> Network;
    CMyUnkPtr<CDirLanguagesI> Languages;
    CMyUnkPtr<CDirGeneratorI> Generator;
    ComPtr<rovadel::host::ISpatialReference> OutputSpatialReference;

  private:
    // Stores name as the style when a configured style has it in any letter case (in the
    // configuration's spelling): S_OK, S_FALSE when none has, or the style list's failure.
    HRESULT MatchConfiguredStyle(const char16_t* name);
    // The language handling of SetLanguage after its checks: S_FALSE when the name matches no
    // language (nothing recorded), else S_OK or a failure.
    HRESULT StoreLanguage(const char16_t* name);
};
