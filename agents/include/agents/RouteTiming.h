#pragma once

// Route timing and cumulative attribute values of a solved route being read.
//
// The route timing record keeps one route's clock: its start (local and UTC), the time attribute
// and its factor to days, whether the network has time zones, and the time travelled and waited
// so far. The reader sets it up once per route (SetupRouteTimeData), then gives every stop its
// arrival (ReadStopArriveTimes) and every edge element its start and UTC offset
// (AccumulateElementTime) in travel order. The path-cache functions keep the per-edge values of
// the cached attributes and the running totals at the stops. All times are OLE dates or day spans;
// UTC offsets are local minus UTC, rounded to whole minutes.

#include "core/CMyUnkPtr.h"
#include "network/CRVPathCache.h"
#include "network/CRVResultWrap.h"
#include "platform/com/ComPtr.h"
#include "platform/com/HResult.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

class CDirStopI;
class CPathElementIm;

namespace rovadel::host
{
struct ICursor;
struct INetworkEdge;
struct INetworkQuery2;
struct IRowBuffer;
struct ISolverContext;
struct ISolverStartTime;
struct ITable;
} // namespace rovadel::host

struct SRouteTimeData
{
    bool ready = false;
    std::int32_t timeAttributeId = -1;
    double dayFactor = 1.0;
    CMyUnkPtr<CRVResultWrap> traversal;
    bool cumulativeSource = false;
    std::int32_t cumulativeColumn = -1;
    bool firstStopDone = false;
    double startUtc = 0.0;
    double elapsed = 0.0;
    ComPtr<rovadel::host::INetworkQuery2> network;
    ComPtr<rovadel::host::INetworkEdge> queryElement;
    bool timeZones = false;
    std::int32_t startTimeZone = -1;
    bool startTimesRead = false;
    double StartTime = 0.0;
    bool startTimeZones = false;
    double StartTimeUTC = 0.0;
    bool solverFlag = false;
};

// floor(d x 1440 + 0.5) / 1440.
double RoundToMinutes(double days) noexcept;

void InitRouteTimeData(SRouteTimeData& record);
void ResetRouteTimeData(SRouteTimeData& record);
void ReleaseRouteTimeData(SRouteTimeData& record);

// Sets the record up for one route: the network query and a query element, the time attribute
// (none: S_OK, the route has no times), its day factor, whether the wrap holds it as an
// accumulated column, time zones, the start time; then ready. traversal is the solve's result
// object (it answers the traversal-result query). The HRESULT of the first failing host call.
HRESULT SetupRouteTimeData(SRouteTimeData& record,
                           rovadel::host::IRowBuffer* routeRow,
                           std::int32_t routeId,
                           rovadel::host::ISolverContext* solverContext,
                           IUnknown* network,
                           const char16_t* timeAttributeName,
                           const CMyUnkPtr<CRVResultWrap>& wrap,
                           IUnknown* traversal);

// The route's start from its row ("StartTimeUTC", "StartTime") or the solver's start-time
// settings. A local start on a network without time zones is its own UTC start.
HRESULT ReadRouteStartTime(SRouteTimeData& record,
                           rovadel::host::IRowBuffer* routeRow,
                           std::int32_t routeId,
                           rovadel::host::ISolverContext* solverContext,
                           const char16_t* cumulativeName,
                           IUnknown* traversal);

// The start of the solver's start-time settings; a weekday date moved into the current week of
// the local clock. utc tells whether the start is UTC.
HRESULT MoveWeekdayDateToCurrentWeek(SRouteTimeData& record,
                                     rovadel::host::ISolverStartTime* settings,
                                     rovadel::host::ICursor* routeCursor,
                                     const char16_t* cumulativeName,
                                     double* start,
                                     bool* utc);

// A weekday date t (below 8) moved into the week of today (whole days) whose weekday is weekday
// (1 Sunday to 7 Saturday, -1 unknown); a full date as it is.
double MoveWeekdayDate(double t, double today, std::int32_t weekday) noexcept;

// The edge the route starts on (the first edge row of the route), loaded along.
HRESULT FindRouteStartElement(SRouteTimeData& record,
                              std::int32_t routeId,
                              IUnknown* traversal,
                              ComPtr<rovadel::host::INetworkEdge>& element);

// The rows of table whose "RouteID" is routeId.
HRESULT
MakeRouteQueryFilter(std::int32_t routeId, rovadel::host::ITable* table, rovadel::host::ICursor** cursor);

void StartFirstStop(SRouteTimeData& record, CDirStopI& stop, rovadel::host::IRowBuffer* stopRow);
void ReadStopArriveTimes(SRouteTimeData& record, CDirStopI& stop, rovadel::host::IRowBuffer* stopRow);

// Gives the element its start (and UTC offset with time zones) and adds its travel time; edge is
// the element's own edge record, whose accumulated value row is read when the time attribute is
// an accumulated column.
HRESULT
AccumulateElementTime(SRouteTimeData& record, CPathElementIm& element, const SRVEdgeRecord& edge);

// Adds value (unless it is zero) to the running value of the first attribute named name (ignoring
// case).
void AddCumulativeAttributeValue(CRVPathCache& cache, const char16_t* name, double value);

// Stores every attribute's value of the edge piece at position n of route routeId, read at the
// edge record's own value rows: an accumulated attribute as the edge's share of the running total.
// Position 0 starts the route's entries.
void StoreCumulativeValuesAtStop(CRVPathCache& cache,
                                 const SRVEdgeRecord& edge,
                                 std::uint32_t routeId,
                                 std::int32_t n);

bool FindCumulativeAttributeByName(const CRVPathCache& cache, const char16_t* name, std::int32_t* index);

// Keeps object under id unless the id holds one already.
void StoreObjectForId(CRVPathCache& cache, std::uint32_t id, const CMyUnkPtr<CPathElementI>& object);
