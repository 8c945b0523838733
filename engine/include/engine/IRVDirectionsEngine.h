#pragma once

// The directions engine (RVDirectionsEngine, ProgID "tovuRovadel.RVDirectionsEngine"): directions
// generated from explicit parameters instead of through a solver agent, into "Direction Points"
// and "Direction Lines" features, JSON feature sets and result containers.
//
//   ComPtr<IRVDirectionsEngine> engine;               // through the class factory
//   ComPtr<IRVDirectionsEngineParams> params;
//   engine->CreateDefaultParams(context, params.Put());
//   engine->CreateOutputClasses(dataset, points, lines, params.Get());   // optional
//   engine->Generate(params.Get(), tracker, sink);                       // both may be null
//
// The engine loads the directions configuration once and keeps, per network, its adapter,
// generator and directions setups between runs. Failures set error information under this
// interface's IID.

#include "engine/IRVDirectionsEngineParams.h"
#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

namespace rovadel::host
{
struct ICancelTracker;
struct IMessageSink;
struct ISolverContext;
struct IStringArray;
} // namespace rovadel::host

struct IRVDirectionsEngine : IUnknown
{
    ROVADEL_INTERFACE(IRVDirectionsEngine, "BA49A3DA-F253-405C-92E4-FABAF3FCB3F9");

    // A new host string array of the configuration's languages, in its order. The configuration
    // is loaded first; its failure is answered.
    virtual HRESULT get_AvailableLanguages(rovadel::host::IStringArray** languages) = 0;
    // The same with the ids of the configured styles.
    virtual HRESULT get_AvailableStyleNames(rovadel::host::IStringArray** styles) = 0;
    // New parameters filled from context, the configuration's default style as the last
    // fallback. No object on failure.
    virtual HRESULT CreateDefaultParams(rovadel::host::ISolverContext* context,
                                        IRVDirectionsEngineParams** params) = 0;
    // Creates the points and lines classes in container (a workspace or a feature dataset) and
    // stores them in params.
    virtual HRESULT CreateOutputClasses(IUnknown* container,
                                        BSTR pointsName,
                                        BSTR linesName,
                                        IRVDirectionsEngineParams* params) = 0;
    // Generates the directions of the parameters' routes into the outputs they name. tracker and
    // sink may be null; the sink receives warnings (a language the configuration lacks).
    virtual HRESULT Generate(IRVDirectionsEngineParams* params,
                             rovadel::host::ICancelTracker* tracker,
                             rovadel::host::IMessageSink* sink) = 0;
};
