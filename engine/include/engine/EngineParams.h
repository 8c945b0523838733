#pragma once

// Making the parameters of a run of the directions engine: a new RVDirectionsEngineParams filled
// from a solver context, the way IRVDirectionsEngine::CreateDefaultParams hands them out.
//
//   ComPtr<IRVDirectionsEngineParams> params;
//   HRESULT hr = CreateEngineParams(context, configurationDefaultStyle, params.Put());

#include "engine/IRVDirectionsEngineParams.h"
#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

namespace rovadel::host
{
struct ISolverContext;
}

// The parameter class: it has no class factory, only CreateEngineParams makes one.
inline constexpr CLSID CLSID_RVDirectionsEngineParams =
    rovadel::com::ParseGuid("33ABBD4E-27DB-4658-97EF-140EA5B0B118");

// The style the parameters name when neither the context's agents nor the caller give one: the
// engine passes its configuration's default style, and this name stands only when no
// configuration could be loaded (Generate then reports why).
inline constexpr char16_t kEngineFallbackStyle[] = u"RV Halden";

// A new parameter object filled from context: each text that is still empty, and the output
// spatial reference, taken from the context's street-directions agent, else its compact agent,
// else the network's directions settings (the time and length attributes), the context (the
// spatial reference), defaultStyle (the style; kEngineFallbackStyle when null or empty) or "en"
// (the language); the length units and output type always from the agents (the units else from
// the settings); the solver's input classes with their id fields. On failure no object is handed
// out: E_INVALIDARG for a null context, E_UNEXPECTED for a context without its network face,
// network dataset, solver classes or a solver of a known kind, 0x80045028 (without error
// information) when the network's directions settings cannot be read, a failing host call's
// HRESULT, E_OUTOFMEMORY. S_OK, or S_FALSE when the context carries nothing beside its agents;
// E_POINTER for a null out pointer.
HRESULT CreateEngineParams(rovadel::host::ISolverContext* context,
                           const char16_t* defaultStyle,
                           IRVDirectionsEngineParams** params);
