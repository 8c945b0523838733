#pragma once

// The steps of a directions run that come before its routes: the parameters checked, the network
// adapter, directions setups and generator that the engine keeps per network between runs, the
// generator configured from the parameters, the run's spatial references, and the attribute
// columns the run's caches read.
//
//   EngineNetworkCache& entry = cache[key];          // a new entry is empty, stamp 0
//   ValidateEngineParams(services, params, context);
//   PrepareEngineNetwork(services, context, entry);  // rebuilt only when the network changed
//   PrepareEngineSpatialReferences(services, params, run);
//   ConfigureEngineGenerator(services, params, entry, sink);
//   ... the caches over the solve's result ...
//   RegisterEngineCacheAttributes(run);

#include "agents/AgentFailures.h"
#include "config/CDirConfigI.h"
#include "config/CDirSetupI.h"
#include "core/CMyUnkPtr.h"
#include "engine/EngineRunState.h"
#include "generator/CDirGeneratorI.h"
#include "network/CRVDirNetwork.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

#include <cstdint>

class CDataSourceCollection;
struct IRVDirectionsEngineParams;

namespace rovadel::com
{
class UnknownErrorBase;
}

namespace rovadel::host
{
struct IMessageSink;
struct INetworkAttribute;
struct ISolverContext;
} // namespace rovadel::host

// No generator could be made.
inline constexpr HRESULT DIRECTIONS_E_NO_GENERATOR = MakeHResult(0x80040365u);

// The upper end of the M domain of route geometry when no setting gives another: 2^31 / 10000.
inline constexpr double kDefaultLargestRouteMeasure = 2147483648.0 / 10000.0;

// What the engine keeps for one network between runs. A new entry is empty, with stamp 0; the
// entry owns its references.
struct EngineNetworkCache
{
    // The network's stamp when the adapter was built (compared for equality only).
    std::int32_t networkStamp = 0;
    CMyUnkPtr<CRVDirNetwork> networkAdapter;
    CMyUnkPtr<CDirGeneratorI> generator;
    // The engine's own copy of the network's directions setup: its length and time values are set
    // from the parameters on every run.
    CMyUnkPtr<CDirSetupI> setupCopy;
    // The setup the generator is told about, and the data sources its signposts and landmarks
    // read, both from the network's initialized data.
    CMyUnkPtr<CDirSetupI> sharedSetup;
    CMyUnkPtr<CDataSourceCollection> dataSources;
};

// What the preparation needs of the engine: where it reports (null: no error information is
// set), under which interface, its directions configuration and the upper end of the M domain of
// route geometry.
struct EngineServices
{
    rovadel::com::UnknownErrorBase* reporter = nullptr;
    IID iid = GUID_NULL;
    CMyUnkPtr<CDirConfigI> configuration;
    double largestRouteMeasure = kDefaultLargestRouteMeasure;
};

// The generator's length-units index of a tovuRVU code (3 feet, 4 yards, 5 miles, 6 nautical
// miles, 9 metres, 10 kilometres); E_UNEXPECTED, index untouched, for any other code.
HRESULT MapEngineLengthUnits(std::int32_t units, std::uint32_t* index);
// The generator's mode of a tovuDOT output type (0 Standard, 1 Complete, 2 CompleteNoEvents,
// 3 InstructionsOnly, 4 SummaryOnly); E_UNEXPECTED, mode untouched, for any other code.
HRESULT MapEngineOutputType(std::int32_t type, std::uint32_t* mode);

// The parameters' context, once the language and style are given and the time attribute suits
// the solver (CheckEngineTimeAttribute). E_UNEXPECTED without context, language or style; a
// failed read's HRESULT.
HRESULT ValidateEngineParams(const EngineServices& services,
                             IRVDirectionsEngineParams* params,
                             ComPtr<rovadel::host::ISolverContext>& context);

// Whether directions may give times by timeAttribute when the solver's impedance is a time: S_OK
// for an impedance of no time unit or a time attribute of the impedance's name (case ignored);
// else 0x80045120 with message 124 when the route solver uses time windows, 0x8004506D with
// message 103 for a solver of the third kind, S_OK otherwise. E_UNEXPECTED without solver or when
// the network dataset holds no attribute of the impedance's name, E_FAIL without solver settings.
HRESULT CheckEngineTimeAttribute(const EngineServices& services,
                                 const char16_t* timeAttribute,
                                 rovadel::host::ISolverContext* context);

// The first attribute of the context's network dataset whose name equals name ignoring case:
// S_FALSE with the attribute, or S_FALSE and null for an empty name or none of that name.
// E_UNEXPECTED without network face or network dataset.
HRESULT FindEngineNetworkAttribute(rovadel::host::ISolverContext* context,
                                   const char16_t* name,
                                   ComPtr<rovadel::host::INetworkAttribute>& attribute);

// Makes entry serve the context's network: nothing changes while its adapter was built for the
// network's current stamp. Otherwise the generator is dropped and the network's initialized data
// (made through the class registry), the setups and a new adapter are built and stored with the
// stamp. 0x80045027 with message 109 when the network cannot serve directions (not built); a
// failure after the initialized data was made empties the adapter and setups too, so that the
// next call builds them again; a failing host call before leaves them.
HRESULT PrepareEngineNetwork(const EngineServices& services,
                             rovadel::host::ISolverContext* context,
                             EngineNetworkCache& entry);

// The entry's generator, made once: the engine's configuration, the entry's adapter, setup and
// data sources. 0x80040365 when none can be made, E_FAIL when it refuses one of them.
HRESULT CreateEngineGenerator(const EngineServices& services, EngineNetworkCache& entry);

// The entry's generator (CreateEngineGenerator) set to the parameters' style, length units,
// output type and language. A language the configuration lacks falls back to the default one;
// with a sink, message 125 naming both goes to its warning operation, whose answer is the call's.
// E_UNEXPECTED for units or a type outside their tables, E_FAIL when the generator refuses a value
// or the language makes no locale.
HRESULT ConfigureEngineGenerator(const EngineServices& services,
                                 IRVDirectionsEngineParams* params,
                                 EngineNetworkCache& entry,
                                 rovadel::host::IMessageSink* sink);

// Sets value id of setup to name: enabled with name as its text, or disabled for an empty name.
// E_FAIL when the setup refuses the text.
HRESULT SetEngineSetupValue(CDirSetupI& setup, BSTR name, std::uint32_t id);

// The run's context and output spatial references: the context's and the parameters' (the
// context's when the parameters have none); with output shape kind 3 each is a clone whose M
// domain runs from 0 to the largest route measure, its M resolution fitted to it. E_UNEXPECTED
// when the context has no spatial reference; a failing host call's HRESULT.
HRESULT PrepareEngineSpatialReferences(const EngineServices& services,
                                       IRVDirectionsEngineParams* params,
                                       EngineRunState& run);

// Registers in the run's caches, over the path cache's result wrap, the attribute columns the run
// reads: the avoided restrictions that the run's network holds (path, junctions and turns), the
// solver's impedance, and the run's length and time attributes (path), whose units the run keeps.
// E_UNEXPECTED when the network holds no length or time attribute of the run's name, or the run
// has no caches.
HRESULT RegisterEngineCacheAttributes(EngineRunState& run);
