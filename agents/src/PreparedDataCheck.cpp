/*
 * Checks that every route of a solve has at least one stop among the junctions of its traversal
 * result. ReloadRouteStops goes from solver context to solve result to traversal to element
 * tables, each step needing the one before, and then runs one junction search per route row
 * through BuildRouteWhereClause. Nothing that is read is kept: the outcome is the returned HRESULT
 * alone, with core.Fail used where the failure has a catalogue message.
 */
#include "agents/PreparedDataCheck.h"

#include "agents/AgentFailures.h"
#include "agents/CDirAgentCore.h"
#include "agents/RouteInput.h"
#include "agents/RowValues.h"
#include "agents/SolveDataPreparation.h"
#include "core/TextFormat.h"
#include "host/GeodatabaseIds.h"
#include "host/geodatabase/Tables.h"
#include "host/solver/TraversalResult.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/Boundary.h"
#include "platform/com/ClassFactory.h"
#include "platform/qm/MessageCatalogue.h"

using namespace rovadel::host;
using rovadel::com::BstrOwner;
using rovadel::com::RunAtBoundary;

namespace
{
// A failed lookup and a lookup that leaves the index untouched both come back as -1, so callers
// need only test the sign.
std::int32_t FieldIndex(IClass& table, const char16_t* name)
{
    const BstrOwner text(name);
    std::int32_t index = -1;
    if (FAILED(table.FindField(text, &index)))
        return -1;
    return index;
}
} // namespace

// Opens a cursor over the junction rows of one route's stops; the caller owns it. The output is
// nulled before anything else can fail, and S_OK guarantees a cursor that is not null, which
// ReloadRouteStops relies on when it reads from it without a test.
HRESULT BuildRouteWhereClause(CDirAgentCore& core,
                              ITable* junctions,
                              bool hasRouteId,
                              std::int32_t routeId,
                              std::uint32_t firstStopClass,
                              std::uint32_t secondStopClass,
                              ICursor** cursor)
{
    if (cursor == nullptr || junctions == nullptr)
        return E_POINTER;
    *cursor = nullptr;
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            // Integers only: the clause is the host filter's own grammar, no text of the data.
            const auto first = static_cast<std::int32_t>(firstStopClass);
            const auto second = static_cast<std::int32_t>(secondStopClass);
            CMyString clause;
            // Equal class ids need only one SourceID test. With route 7 and classes 3 and 5 the
            // clause is "RouteID = 7 AND (SourceID = 3 OR SourceID = 5)". The parentheses matter
            // because AND binds tighter than OR: without them, class 5 junctions of every other
            // route would match too.
            if (first == second)
                clause = hasRouteId ? FormatInvariantString(u"%s = %li AND %s = %li", u"RouteID",
                                                            routeId, u"SourceID", first)
                                    : FormatInvariantString(u"%s = %li", u"SourceID", first);
            else
                clause = hasRouteId ? FormatInvariantString(u"%s = %li AND (%s = %li OR %s = %li)",
                                                            u"RouteID", routeId, u"SourceID", first,
                                                            u"SourceID", second)
                                    : FormatInvariantString(u"%s = %li OR %s = %li", u"SourceID",
                                                            first, u"SourceID", second);
            ComPtr<IQueryFilter> filter;
            if (FAILED(rovadel::com::CreateRunningObject(ids::CLSID_QueryFilter, filter)))
                return E_OUTOFMEMORY;
            const BstrOwner where(clause.GetText());
            HRESULT hr = filter->put_WhereClause(where);
            if (FAILED(hr) || FAILED(hr = junctions->Search(filter.Get(), VARIANT_TRUE, cursor)))
                return hr;
            // A search that succeeds without giving a cursor is turned into a failure here, to
            // keep the promise that S_OK means a usable cursor.
            return *cursor != nullptr ? S_OK : E_UNEXPECTED;
        });
}

HRESULT ReloadRouteStops(CDirAgentCore& core)
{
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            ComPtr<ISolverContext> context;
            HRESULT hr = GetSolverContext(core, context);
            if (FAILED(hr))
                return hr;
            ComPtr<ISolveResult> result;
            if (FAILED(hr = GetSolveResult(core, context.Get(), result)))
                return hr;
            ComPtr<ITraversalResult> traversal;
            if (FAILED(result.As(traversal)) || !traversal)
                return E_NOINTERFACE;
            std::uint32_t first = 0;
            std::uint32_t second = 0;
            // Compared with S_OK rather than tested with FAILED, so a success code such as S_FALSE
            // also ends here as a missing solve.
            if (FindStopClassIds(traversal.Get(), &first, &second) != S_OK)
                return core.Fail(DIRECTIONS_E_NO_SOLVE, qm::IDS_SOLVE_REQUIRED);

            ComPtr<ITraversalResultElementTables> tables;
            ComPtr<ITable> junctions;
            if (FAILED(traversal.As(tables)) || !tables ||
                FAILED(tables->get_ElementTable(kTraversalJunctions, junctions.Put())) ||
                !junctions)
                return E_UNEXPECTED;
            // Looked up once, since the table is the same for all routes. Without the column the
            // clause tests the stop classes alone, and the search is then the same for each route.
            const bool hasRouteId = FieldIndex(*junctions, u"RouteID") >= 0;

            ComPtr<ITable> routes;
            if (FAILED(hr = FindRouteTable(context.Get(), routes)))
                return hr;
            if (!routes)
                return E_UNEXPECTED;
            // The ObjectID of a route row is the value matched against RouteID in the junction
            // table, so the check cannot go on without it.
            const std::int32_t objectId = FieldIndex(*routes, u"ObjectID");
            if (objectId < 0)
                return core.Fail(DIRECTIONS_E_FIELD_MISSING, qm::IDS_INSUFFICIENT_SOLVE_RESULT);
            ComPtr<ICursor> rows;
            if (FAILED(hr = routes->Search(nullptr, VARIANT_TRUE, rows.Put())))
                return hr;
            if (!rows)
                return E_UNEXPECTED;
            for (;;)
            {
                ComPtr<IRow> row;
                if (FAILED(hr = rows->NextRow(row.Put())))
                    return hr;
                // A success code other than S_OK marks the end of the rows. This is the only way
                // out with S_OK, so every route before it had a stop; an empty route table passes
                // as well.
                if (hr != S_OK)
                    return S_OK;
                std::int32_t routeId = 0;
                hr = ReadIntegerFieldValue(row.Get(), objectId, &routeId);
                // Only a value of the wrong type gets a message of its own; other read failures go
                // back unchanged.
                if (hr == DIRECTIONS_E_BAD_VALUE_TYPE)
                    return core.Fail(hr, qm::IDS_INVALID_FIELD_VALUE);
                if (FAILED(hr))
                    return hr;
                ComPtr<ICursor> stops;
                ComPtr<IRow> stop;
                if (FAILED(hr = BuildRouteWhereClause(core, junctions.Get(), hasRouteId, routeId,
                                                      first, second, stops.Put())))
                    return hr;
                // One row is enough, so the rest of the cursor is never read. A failed read, an
                // exhausted cursor and a null row all count as a route without stops, and the
                // first such route ends the whole check.
                if (stops->NextRow(stop.Put()) != S_OK || !stop)
                    return core.Fail(DIRECTIONS_E_NO_SOLVE, qm::IDS_SOLVE_REQUIRED);
            }
        });
}
