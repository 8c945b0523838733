#pragma once

// Reading a route's stops from their rows in the stop classes of a solve: name, location type,
// service, wait and violation values, time window, time-zone index, extra length, arrival times
// and curb approach, into the generator's CDirStopI.

#include "network/CRVPathCache.h"
#include "network/CRVResultWrap.h"
#include "platform/com/HResult.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

class CDirStopI;
struct SAgentCoreValues;
struct SRouteReadOptions;
struct SRouteTimeData;

namespace rovadel::host
{
struct IClass;
struct INetworkQuery2;
struct IRowBuffer;
struct ITraversalResult;
} // namespace rovadel::host

// Fills stop from the row of the junction record's stop (the object id is the row's object id,
// the input class the junction's traversal-result source) and tells whether it is a waypoint
// ("LocationType" 1). A missing "Name" field and an empty or null name give "<Null>" with
// options.nullNames, else no name. E_UNEXPECTED when the stop's source, table or row is missing;
// DIRECTIONS_E_BAD_VALUE_TYPE with message 113 for a "Name" that is no text.
HRESULT ReadStopFields(SAgentCoreValues& core,
                       IUnknown* networkDataset,
                       rovadel::host::ITraversalResult* traversal,
                       CDirStopI& stop,
                       std::int32_t timeUnits,
                       std::int32_t lengthUnits,
                       const CRVResultWrap& wrap,
                       CRVPathCache& pathCache,
                       SRouteTimeData& timing,
                       const SRVJunctionRecord& junction,
                       const SRouteReadOptions& options,
                       bool* waypoint);

// The stop's time window ("TimeWindowStart", "TimeWindowEnd", set only when both read; UTC
// windows converted to the stop's local time when windowsInUtc and the stop has a time zone) and
// its wait and violation values.
HRESULT ReadStopTimeWindows(SAgentCoreValues& core,
                            CDirStopI& stop,
                            rovadel::host::IClass* table,
                            rovadel::host::IRowBuffer* row,
                            rovadel::host::INetworkQuery2* query,
                            std::int32_t timeUnits,
                            bool windowsInUtc);

// The time-zone index of the stop's edge, set on the stop when the network gives one. A stop
// whose junction has no traversed edge gets none (S_OK).
HRESULT ReadStopTimeZone(SAgentCoreValues& core,
                         IUnknown* networkDataset,
                         rovadel::host::IClass* table,
                         rovadel::host::IRowBuffer* row,
                         const CRVResultWrap& wrap,
                         const SRVJunctionRecord& junction,
                         CDirStopI& stop);

// The stop's curb approach from "ArriveCurbApproach" / "DepartCurbApproach", kept only when the
// stop lies on the edge piece the route arrives by (or there is none).
HRESULT ReadStopCurbApproach(SAgentCoreValues& core,
                             rovadel::host::ITraversalResult* traversal,
                             IUnknown* networkDataset,
                             rovadel::host::IClass* table,
                             rovadel::host::IRowBuffer* row,
                             CDirStopI& stop,
                             const CRVResultWrap& wrap,
                             const SRVJunctionRecord& junction,
                             const SRouteReadOptions& options);

// notOnEdge: whether the stop's row names another place than the edge piece the route arrives by
// (false when no edge arrives). A missing "SourceID" or "SourceOID" answers E_FAIL, one of a bad
// type DIRECTIONS_E_BAD_VALUE_TYPE, which records message 113 with options.valueMessages.
HRESULT IsStopOnArrivingEdge(SAgentCoreValues& core,
                             rovadel::host::ITraversalResult* traversal,
                             IUnknown* networkDataset,
                             const CRVResultWrap& wrap,
                             const SRVJunctionRecord& junction,
                             rovadel::host::IClass* table,
                             rovadel::host::IRowBuffer* row,
                             const SRouteReadOptions& options,
                             bool* notOnEdge);

HRESULT IsSameNetworkSource(SAgentCoreValues& core,
                            rovadel::host::ITraversalResult* traversal,
                            IUnknown* networkDataset,
                            std::int32_t stopSourceId,
                            std::int32_t edgeSourceId,
                            bool* same);

// Records message 114 for DIRECTIONS_E_FIELD_MISSING and 113 for DIRECTIONS_E_BAD_VALUE_TYPE;
// answers hr.
HRESULT MapStopReadError(SAgentCoreValues& core, HRESULT hr);
