#pragma once

// Whether the caller's selection holds a route: both directions agents ask it for every prepared
// route when Execute is given a set of route rows.

#include "platform/com/HResult.h"

class CPathI;
struct SAgentCoreValues;

namespace rovadel::host
{
struct ISet;
}

// Whether one of the rows of routes has the path's route id in its "ObjectID" field (found
// through the first element's table). No, without recording anything, when the first element is
// no row or its table lacks the field, when an element before the match is no row, when a read
// fails, or at the end of the set. A value of a type that is no number (VT_I2, VT_I4, VT_R4,
// VT_R8 truncated toward zero, VT_BOOL 1 or 0) records DIRECTIONS_E_BAD_VALUE_TYPE with message
// 113 in core and answers no. The set is enumerated from its start (Reset); a null set holds
// nothing.
bool IsRouteSelected(SAgentCoreValues& core, const CPathI& path, rovadel::host::ISet* routes);
