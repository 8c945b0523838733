#pragma once

// The "Direction Points" and "Direction Lines" classes a directions run fills, created in a
// workspace or a feature dataset and stored in the run's parameters (what
// IRVDirectionsEngine::CreateOutputClasses does).

#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

struct IRVDirectionsEngineParams;

// The attribute index of the lines class on "DirectionPointID", which the feature writer's
// lookups by direction point use.
inline constexpr char16_t kDirectionPointIdIndex[] = u"DirectionPointIDIndex";

// Creates the points class pointsName and the lines class linesName in container (a workspace or
// a feature dataset) and stores both in params. The points schema follows the parameters' inputs
// (closest facility, id fields) and lookup; the shape fields are those of the context's route
// class ("CFRoutes" or "Routes") and stop class ("Incidents", or "Stops" and then "Depots"). In a
// workspace the classes take the parameters' output spatial reference unless it equals the
// context's (then the template's stays); in a feature dataset the dataset's. The lines class gets
// the attribute index kDirectionPointIdIndex when it can be made. E_INVALIDARG for a null container
// or params, E_UNEXPECTED for params without their inputs or lookup faces or without context and
// for a context without the template classes, E_NOTIMPL for a container of any other kind, a
// failing host call's HRESULT (a class created before stays in the container).
HRESULT CreateEngineOutputClasses(IUnknown* container,
                                  BSTR pointsName,
                                  BSTR linesName,
                                  IRVDirectionsEngineParams* params);
