#pragma once

// The check an agent runs instead of a preparation while its core stays prepared: the context
// must still hold a solve whose traversal result has stop junctions for every route row.

#include "platform/com/HResult.h"

#include <cstdint>

class CDirAgentCore;

namespace rovadel::host
{
struct ICursor;
struct ITable;
} // namespace rovadel::host

// S_OK when every row of the route class has at least one stop junction in the traversal
// result. DIRECTIONS_E_NO_SOLVE (message 108) without a valid solve, without stop classes or for
// a route without stop junctions; DIRECTIONS_E_FIELD_MISSING (112) for a route class without
// "ObjectID"; DIRECTIONS_E_BAD_VALUE_TYPE (113) for a route id that is no number. The cached
// route model is left as it is.
HRESULT ReloadRouteStops(CDirAgentCore& core);

// A recycling cursor over the rows of the junction table that belong to route routeId (when the
// table has "RouteID") and to a stop class: "RouteID = 7 AND SourceID = 3", or with two classes
// "RouteID = 7 AND (SourceID = 4 OR SourceID = 5)". Only the integers enter the clause, which the
// host's filter parses. E_POINTER for a null out pointer or table, E_OUTOFMEMORY when no filter
// can be made, E_UNEXPECTED when the search gives no cursor.
HRESULT BuildRouteWhereClause(CDirAgentCore& core,
                              rovadel::host::ITable* junctions,
                              bool hasRouteId,
                              std::int32_t routeId,
                              std::uint32_t firstStopClass,
                              std::uint32_t secondStopClass,
                              rovadel::host::ICursor** cursor);
