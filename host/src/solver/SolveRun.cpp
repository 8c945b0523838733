// One solve of a context: reads and locates the inputs, finds the routes, and writes the route
// rows, the inputs' output fields and the traversal result.

#include "geodatabase/GdbSupport.h"
#include "geodatabase/MemoryTable.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/Point.h"
#include "host/network/NetworkQuery.h"
#include "solver/SolveInputs.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

namespace rovadel::host::solver
{
namespace
{
// ---- the traversal records
// -----------------------------------------------------------------------

// The records keep their running totals, restriction flags and shapes in flat stores of the
// writer (offsets below), so that a walk makes no allocation per element.
struct PointRun
{
    // First vertex of a half-open range in the writer's m_points. Offsets are kept rather than
    // pointers because that store can move while later routes are walked.
    std::size_t begin = 0;
    std::size_t end = 0;
};

// One future row of the junction table. Its index in m_junctions is what edge records refer to,
// and WriteTables turns that index into the object id.
struct JunctionRecord
{
    // Id among the traversal sources, not the network's own source id; 0 when the junction has no
    // mapped source.
    std::int32_t sourceId = 0;
    std::int32_t sourceOid = -1;
    // Stays -1 for a stop, whose source is its input class and not a network element.
    std::int32_t eid = -1;
    std::int32_t route = 0;
    WKSPoint point{0.0, 0.0};
    // Offset of this record's first total in m_cumul; one value per cost follows from there.
    std::size_t cumul = 0;
};

// One traversed piece of a network edge. Walk stores it before the junction it ends in exists, so
// toJunction is filled in afterwards through the record's index.
struct EdgeRecord
{
    std::int32_t sourceId = 0;
    std::int32_t sourceOid = -1;
    std::int32_t eid = -1;
    std::int32_t route = 0;
    // Position on the source line where the piece begins; greater than to when the piece runs
    // against the line's positions.
    double from = 0.0;
    double to = 0.0;
    // Indices into m_junctions instead of object ids, because in a solve from an end time an id
    // depends on how many records there are in the end.
    std::size_t fromJunction = 0; // record indices
    std::size_t toJunction = 0;
    PointRun shape;
    std::size_t cumul = 0;
    std::size_t avoid = 0;
};

// A turn's shape is that of the edge it leaves followed by that of the edge it enters.
struct TurnRecord
{
    std::int32_t sourceId = 0;
    std::int32_t sourceOid = -1;
    std::int32_t eid = -1;
    std::int32_t route = 0;
    // Both edges are indices into m_edges, and through them the turn borrows its shape without
    // storing vertices of its own.
    std::size_t fromEdge = 0;
    std::size_t toEdge = 0;
    std::size_t cumul = 0;
    std::size_t avoid = 0;
};

// What a route's walk leaves for its stops and its row.
struct StopTimes
{
    // Copied before the stop's own costs and wait are added, so these first show up in the totals
    // of what follows.
    std::vector<double> cumul; // on arrival
    std::optional<double> arriveUtc;
    std::optional<double> departUtc;
    // In the units of the time attribute, not in days; violation is in the same units.
    double wait = 0.0;
    double violation = 0.0;
    // Empty for a route's first stop, which no leg reaches, just as departCurb is empty for its
    // last. RunSolve writes the empty ones as null.
    std::optional<std::int32_t> arriveCurb;
    std::optional<std::int32_t> departCurb;
};

// What Walk hands back for one route, while the junction, edge and turn records stay in the writer
// until WriteTables.
struct RouteOutcome
{
    // One per cost, with the last stop's own costs and wait included, so they can exceed that
    // stop's cumul.
    std::vector<double> totals;
    double totalWait = 0.0;
    double totalViolation = 0.0;
    std::vector<StopTimes> stops;
    std::vector<WKSPoint> shape;
    // The route's cumulative impedance at each vertex of shape (a route class with measures).
    std::vector<double> measures;
    // Set when the solve has a start or end time and some cost is in time units; otherwise both
    // times stay empty and their fields become null.
    std::optional<double> startUtc;
    std::optional<double> endUtc;
};

// The context's time-zone services.
class Clock
{
  public:
    // Without a time-zone attribute, or without INetworkQuery2, the pointers stay null. ZoneOf
    // then answers -1 and both conversions return their input unchanged, so callers need no
    // separate case for a network without zones.
    Clock(INetworkDataset* dataset)
    {
        BSTR zoneAttribute = nullptr;
        if (SUCCEEDED(dataset->get_TimeZoneAttributeName(&zoneAttribute)) &&
            SysStringLen(zoneAttribute) > 0 &&
            SUCCEEDED(dataset->QueryInterface(IidOf<INetworkQuery2>(), m_query.PutVoid())))
        {
            ComPtr<INetworkElement> element;
            if (SUCCEEDED(m_query->CreateNetworkElement(kElementEdge, element.Put())))
                m_edge = element.As<INetworkEdge>();
        }
        // Freed on each path through the tests above; SysFreeString accepts a null string.
        SysFreeString(zoneAttribute);
    }
    // The time-zone index of an edge, -1 without zones.
    std::int32_t ZoneOf(std::int32_t eid) const
    {
        // One edge element is reused for each lookup, so a call overwrites what the previous one
        // loaded and lookups must not overlap.
        if (!m_edge || FAILED(m_query->QueryEdge(eid, kEdgeAlong, m_edge.Get())))
            return -1;
        std::int32_t zone = -1;
        // Compared with S_OK rather than tested with FAILED, so that S_FALSE also counts as no
        // zone.
        if (m_query->get_TimeZoneIndex(m_edge.Get(), &zone) != S_OK)
            return -1;
        return zone;
    }
    // For zone -1 the UTC time comes back as it is: a network without zones treats local time and
    // UTC as the same.
    double ToLocal(std::int32_t zone, double utc) const
    {
        double local = utc;
        if (zone >= 0 && m_query)
            Check(m_query->UtcToLocal(zone, utc, &local));
        return local;
    }
    // The inverse of ToLocal, with the same rule for zone -1. Walk uses it to bring a start time
    // given in local time to the UTC clock it counts in.
    double ToUtc(std::int32_t zone, double local) const
    {
        double utc = local;
        if (zone >= 0 && m_query)
            Check(m_query->LocalToUtc(zone, local, &utc));
        return utc;
    }

  private:
    ComPtr<INetworkQuery2> m_query;
    ComPtr<INetworkEdge> m_edge;
};

// Writes the rows of one output class: straight into a memory table (values converted as its
// cursors convert them, shapes kept as their vertices), or through an insert cursor of any other
// kind or of a class whose shapes carry measures.
class RowWriter
{
  public:
    // Field positions are found through positions (shared with classes of the same fields); the
    // class is in load-only mode while the writer writes when loadOnly says so.
    RowWriter(IFeatureClass* cls,
              ISpatialReference* reference,
              std::shared_ptr<FieldPositions> positions,
              bool loadOnly,
              bool measured = false)
        : m_memory(measured ? nullptr : dynamic_cast<gdb::MemoryTable*>(cls)),
          m_fields(cls, std::move(positions)), m_reference(reference)
    {
        // A class without IClassLoad leaves m_load null, and the mode is then neither set here nor
        // reset in Finish.
        if (loadOnly)
            cls->QueryInterface(IidOf<IClassLoad>(), m_load.PutVoid());
        if (m_load)
            Check(m_load->put_LoadOnlyMode(VARIANT_TRUE));
        // A memory table takes its rows directly, so the cursor and buffer stay null; the other
        // methods choose their way by m_memory.
        if (m_memory != nullptr)
            return;
        // This cursor and the one buffer below serve all rows of the writer. Insert does not make
        // a new buffer, so a caller sets its fields and shape again for each row.
        Check(cls->Insert(VARIANT_TRUE, m_cursor.Put()));
        Check(cls->CreateFeatureBuffer(m_buffer.Put()));
    }

    std::int32_t Position(std::u16string_view name) { return m_fields(name); }
    // The positions of a list of names, found once per use (FieldMap::List).
    template <class Make> const std::vector<std::int32_t>& Positions(std::size_t use, Make&& make)
    {
        return m_fields.List(use, std::forward<Make>(make));
    }

    // Takes a short cut when the memory table's field is itself an integer: the value goes into
    // the slot with no conversion. Another field type, another kind of table or position -1 goes
    // through Set, which converts, writes to the buffer or skips.
    void SetInteger(std::int32_t position, std::int32_t value)
    {
        if (m_memory != nullptr && position >= 0 && m_memory->FieldType(position) == kFieldInteger)
        {
            VARIANT* slot = Slot(position);
            // Releases what the slot holds before its type tag is overwritten; after that the old
            // content could no longer be told.
            gdb::ClearStored(slot);
            slot->vt = VT_I4;
            slot->lVal = value;
            return;
        }
        Set(position, Value::Integer(value));
    }

    // The same short cut as SetInteger, for fields of type double.
    void SetDouble(std::int32_t position, double value)
    {
        if (m_memory != nullptr && position >= 0 && m_memory->FieldType(position) == kFieldDouble)
        {
            VARIANT* slot = Slot(position);
            gdb::ClearStored(slot);
            slot->vt = VT_R8;
            slot->dblVal = value;
            return;
        }
        Set(position, Value::Double(value));
    }

    void Set(std::int32_t position, const Value& value)
    {
        // FieldMap gives -1 for a field the class lacks. Skipping it here lets callers set
        // optional fields without testing for them.
        if (position < 0)
            return;
        if (m_memory != nullptr)
            m_memory->Convert(position, *value, Slot(position));
        else
            Check(m_buffer->put_Value(position, *value));
    }

    // The shape of the class's type through the points of two runs, one after the other (a
    // polyline of one point repeats it).
    void SetShape(std::int32_t type,
                  const WKSPoint* first,
                  std::size_t firstCount,
                  const WKSPoint* second = nullptr,
                  std::size_t secondCount = 0)
    {
        // In a memory table no geometry object is made: the vertices are copied into the row.
        if (m_memory != nullptr)
        {
            std::vector<WKSPoint>& points = Row().points;
            points.clear();
            points.insert(points.end(), first, first + firstCount);
            // With the default arguments this is an empty range from a null pointer, which adds
            // nothing.
            points.insert(points.end(), second, second + secondCount);
            // A line needs two vertices. A route that starts and ends at one place gives a single
            // point, which is doubled here to keep the row's shape a polyline.
            if (type == kGeometryPolyline && points.size() == 1)
                points.push_back(points.front());
            return;
        }
        // The part list is a member so that its memory is reused from one row to the next.
        std::vector<Vertex>& vertices = m_parts[0];
        vertices.clear();
        for (std::size_t k = 0; k < firstCount; ++k)
            vertices.push_back(Vertex{first[k].X, first[k].Y});
        for (std::size_t k = 0; k < secondCount; ++k)
            vertices.push_back(Vertex{second[k].X, second[k].Y});
        if (type == kGeometryPolyline && vertices.size() == 1)
            vertices.push_back(vertices.front());
        ComPtr<IGeometry> shape;
        Check(BuildGeometry(type, m_parts, false, false, m_reference, shape.Put()));
        Check(m_buffer->putref_Shape(shape.Get()));
    }

    // A polyline through points whose vertices carry measures (a class with measures: the
    // writer writes through its cursor); a polyline of one point repeats it.
    void SetMeasuredPolyline(const WKSPoint* points, const double* measures, std::size_t count)
    {
        // Measures runs parallel to points and must hold count values. There is no memory-table
        // branch because a writer made with measured set has m_memory null.
        std::vector<Vertex>& vertices = m_parts[0];
        vertices.clear();
        for (std::size_t k = 0; k < count; ++k)
            vertices.push_back(Vertex{points[k].X, points[k].Y, 0.0, measures[k]});
        if (vertices.size() == 1)
            vertices.push_back(vertices.front());
        ComPtr<IGeometry> shape;
        Check(BuildGeometry(kGeometryPolyline, m_parts, false, true, m_reference, shape.Put()));
        Check(m_buffer->putref_Shape(shape.Get()));
    }

    // The row has no shape.
    void SetNoShape()
    {
        // Holds for the row being made; Insert sets the flag back so that the next row has a shape
        // again.
        if (m_memory != nullptr)
            m_withShape = false;
        else
            Check(m_buffer->putref_Shape(nullptr));
    }

    // Inserts the row set so far; answers its object id.
    std::int32_t Insert()
    {
        if (m_memory != nullptr)
        {
            // Makes the row even if no value was set, so that AppendRow is not handed a null
            // pointer.
            Row();
            const bool withShape = m_withShape;
            m_withShape = true;
            // The row is handed over by moving m_row, and Row() makes a fresh one when the next
            // value or shape is set.
            return static_cast<std::int32_t>(m_memory->AppendRow(std::move(m_row), withShape));
        }
        Value oid;
        Check(m_cursor->InsertFeature(m_buffer.Get(), oid.Get()));
        // An id of another type gives -1. Callers compare the answer with the id they expect,
        // which starts at 1, so -1 ends the solve.
        return (*oid).vt == VT_I4 ? (*oid).lVal : -1;
    }

    // Must be called after the last Insert: buffered rows are flushed first, and the class then
    // leaves load-only mode. The destructor does neither.
    void Finish()
    {
        if (m_cursor)
            Check(m_cursor->Flush());
        if (m_load)
            Check(m_load->put_LoadOnlyMode(VARIANT_FALSE));
    }

  private:
    gdb::StoredRow& Row()
    {
        // The row is made at the first value, shape or Insert after the previous row, not ahead of
        // need.
        if (!m_row)
            m_row = m_memory->NewRow();
        return *m_row;
    }
    VARIANT* Slot(std::int32_t position)
    {
        return Row().values[static_cast<std::size_t>(position)].Get();
    }

    // Null when rows go through the cursor, be it for the kind of table or because the shapes
    // carry measures. Not owned by the writer.
    gdb::MemoryTable* m_memory;
    FieldMap m_fields;
    ISpatialReference* m_reference;
    ComPtr<IClassLoad> m_load;
    ComPtr<IFeatureCursor> m_cursor;
    ComPtr<IFeatureBuffer> m_buffer;
    std::unique_ptr<gdb::StoredRow> m_row; // the memory row being made
    bool m_withShape = true;
    std::vector<std::vector<Vertex>> m_parts{1}; // the shape being made, one part
};

class Writer
{
  public:
    // Settles which costs and restrictions play a special part, as indices into the graph's
    // settings, so that the walk need not search by id or unit.
    Writer(SolverContextObject& context, const SolverSettings& settings, const SolverGraph& graph)
        : m_context(context), m_settings(settings), m_graph(graph), m_clock(context.Dataset())
    {
        const auto& costs = graph.Settings().costs;
        // The impedance is matched by id; the index stays 0 if no cost has it.
        for (std::size_t k = 0; k < costs.size(); ++k)
            if (costs[k].id == graph.Settings().impedanceId)
                m_impedance = k;
        // The clock follows the impedance when that is in time units, and otherwise the first cost
        // that is. With costs in metres, minutes and hours and metres as the impedance, m_time
        // becomes 1. If no cost is in time units it stays -1, and the solve has no times.
        if (DayFactor(costs[m_impedance].units) > 0.0)
            m_time = static_cast<std::int32_t>(m_impedance);
        else
            for (std::size_t k = 0; k < costs.size() && m_time < 0; ++k)
                if (DayFactor(costs[k].units) > 0.0)
                    m_time = static_cast<std::int32_t>(k);
        // Restrictions that do not prohibit can still lie on a route, so these get an Avoid_ field
        // and a flag on each edge and turn record.
        for (std::size_t r = 0; r < graph.Settings().restrictions.size(); ++r)
            if (!graph.Settings().restrictions[r].prohibit)
                m_avoided.push_back(r);
        m_measured = settings.outputLines == kOutputShapeTrueWithMeasures;
    }

    // The network source id to traversal-result source id map.
    std::map<std::int32_t, std::int32_t> sourceIds;
    // Filled by RunSolve, as is sourceIds, before the first Walk, which indexes this list for each
    // stop.
    std::vector<std::int32_t> classIds; // per input class

    // Follows one route from stop to stop, appending its junctions, edges and turns to the
    // writer's stores while keeping two running states: running, the total of each cost, and
    // elapsed, the days since the start. Each record keeps the totals as they stand when it is
    // made, so the order of adding and recording decides what a row's Cumul_ values include. The
    // route needs at least one stop, and routes must be walked in the order of their ids.
    RouteOutcome Walk(const RouteBuild& route,
                      std::int32_t routeId,
                      const std::vector<std::vector<InputRow>>& inputs)
    {
        const std::size_t costCount = m_graph.Settings().costs.size();
        RouteOutcome outcome;
        // Each in its own cost's units. The time cost also takes waits at stops, so it keeps in
        // step with elapsed.
        std::vector<double> running(costCount, 0.0);
        outcome.stops.resize(route.stops.size());
        // Room for the route's records at once, rather than growing store by store.
        std::size_t pieces = 0;
        std::size_t points = 0;
        for (const FoundPath& leg : route.legs)
            for (const PathPiece& piece : leg.pieces)
            {
                ++pieces;
                // The edge's own vertices plus the two ends at which a piece may cut it.
                points += m_graph.Edge(SolverGraph::EidOf(piece.directed)).points.size() + 2;
            }
        Grow(m_junctions, pieces + route.stops.size());
        Grow(m_edges, pieces);
        Grow(m_turns, pieces);
        // A piece gives at most a turn, an edge and a junction, hence the 3. With 10 pieces, 3
        // stops and 4 costs that is (30 + 3) * 4 = 132 values.
        Grow(m_cumul, (3 * pieces + route.stops.size()) * costCount);
        // An edge and a turn per piece carry flags; junctions have none.
        Grow(m_avoid, 2 * pieces * m_avoided.size());
        Grow(m_points, points);
        outcome.shape.reserve(points);
        if (m_measured)
            outcome.measures.reserve(points);

        // Start time: given, or (for an end time) the end minus the route's total time.
        const bool timed = m_settings.startKind != kStartTimeNone && m_time >= 0;
        // Days per unit of the time cost, for example 1/1440 for minutes. Where timed is true it
        // is above 0, because m_time is given just to costs with such a factor, so the divisions
        // in atStop are sound.
        const double dayFactor =
            m_time >= 0
                ? DayFactor(m_graph.Settings().costs[static_cast<std::size_t>(m_time)].units)
                : 0.0;
        const std::int32_t firstZone =
            m_clock.ZoneOf(inputs[route.stops[0].classIndex][route.stops[0].row].place.eid);
        double clockUtc = 0.0;
        if (timed)
        {
            double start = m_settings.startTime;
            // With an end at 0.5 (noon) and 90 minutes of travel, 90/1440 = 0.0625 is taken off
            // and the start is 0.4375, which is 10:30. The estimate covers travel, turns and the
            // stops' own costs, not waits for time windows.
            if (m_settings.startKind == kStartTimeEnd)
                start -= EstimateTime(route, inputs) * dayFactor;
            // From here on the clock runs in UTC, so a route can cross time zones; local times are
            // derived at each stop. A start that is not UTC is read in the zone of the first
            // stop's edge.
            clockUtc = m_settings.startUtc ? start : m_clock.ToUtc(firstZone, start);
            outcome.startUtc = clockUtc;
        }
        double elapsed = 0.0; // days since the start

        // Keeps the totals of this moment. For a stop it therefore has to run before atStop, which
        // adds the stop's own costs.
        auto addJunction = [&](JunctionRecord record)
        {
            record.route = routeId;
            record.cumul = KeepCumul(running);
            m_junctions.push_back(record);
            return m_junctions.size() - 1;
        };
        // A stop appears among the junctions as a row of its input class, placed at the row's
        // point and not at a network junction.
        auto stopJunction = [&](std::size_t s)
        {
            const InputRow& in = inputs[route.stops[s].classIndex][route.stops[s].row];
            JunctionRecord record;
            record.sourceId = classIds[route.stops[s].classIndex];
            record.sourceOid = in.oid;
            record.point = in.point;
            return addJunction(std::move(record));
        };
        // Arrival at stop s: times, window, service.
        auto atStop = [&](std::size_t s)
        {
            const InputRow& in = inputs[route.stops[s].classIndex][route.stops[s].row];
            StopTimes& times = outcome.stops[s];
            // Has to come before the stop's own costs are added below, or the totals would no
            // longer be those on arrival.
            times.cumul = running;
            // The stop's own value of the time cost, taken as the time spent there.
            double serviceDays =
                m_time >= 0 ? in.attr[static_cast<std::size_t>(m_time)] * dayFactor : 0.0;
            if (timed)
            {
                const double arrive = clockUtc + elapsed;
                times.arriveUtc = arrive;
                // A window counts just when both ends are given; a row with one of them is treated
                // as having none.
                if (m_settings.useTimeWindows && in.windowStart && in.windowEnd)
                {
                    const std::int32_t zone = m_clock.ZoneOf(in.place.eid);
                    const double local =
                        m_settings.timeWindowsUtc ? arrive : m_clock.ToLocal(zone, arrive);
                    // Arriving at 8:45 for a window from 9:00 in a solve by minutes gives 15 *
                    // (1/1440) / (1/1440) = 15 minutes of wait. Arriving late gives a violation,
                    // which is reported but does not move the clock. An arrival exactly on either
                    // end gives neither.
                    if (local < *in.windowStart)
                        times.wait = (*in.windowStart - local) / dayFactor;
                    else if (local > *in.windowEnd)
                        times.violation = (local - *in.windowEnd) / dayFactor;
                }
                // Waiting comes before the service, so the departure is arrival plus both. In a
                // solve without times this is skipped, and the departure stays empty.
                elapsed += times.wait * dayFactor + serviceDays;
                times.departUtc = clockUtc + elapsed;
            }
            // The time cost is among these, which is how the service gets into the running totals;
            // only the wait needs adding on its own below.
            for (std::size_t k = 0; k < costCount; ++k)
                running[k] += in.attr[k];
            // The test guards the index: m_time is -1 when no cost is in time units.
            if (m_time >= 0)
                running[static_cast<std::size_t>(m_time)] += times.wait;
            outcome.totalWait += times.wait;
            outcome.totalViolation += times.violation;
        };

        // The first stop's junction carries zero totals. Its index is the start junction of the
        // first edge.
        std::size_t junction = stopJunction(0);
        atStop(0);
        for (std::size_t leg = 0; leg < route.legs.size(); ++leg)
        {
            const FoundPath& path = route.legs[leg];
            // A leg decides how the stop at its start is left and how the one at its end is
            // reached, so a middle stop gets its two approaches from two different legs.
            outcome.stops[leg].departCurb = CurbOf(
                DepartsAlong(path), inputs[route.stops[leg].classIndex][route.stops[leg].row].side);
            // Index of the edge last stored in this leg. The 0 is not used as an edge, since a
            // turn is recorded only from the second piece on.
            std::size_t previousEdge = 0;
            for (std::size_t p = 0; p < path.pieces.size(); ++p)
            {
                const PathPiece& piece = path.pieces[p];
                const std::int32_t eid = SolverGraph::EidOf(piece.directed);
                const GraphEdge& e = m_graph.Edge(eid);
                std::optional<TurnRecord> turn;
                // A turn joins two edges of the same leg, so the first piece of a leg gives no
                // turn record: the stop lies in between.
                if (piece.turn >= 0 && p > 0)
                {
                    const GraphTurn& t = m_graph.Turn(piece.turn);
                    TurnRecord record;
                    record.sourceId = MapSource(t.sourceId);
                    record.sourceOid = t.oid;
                    record.eid = t.eid;
                    record.route = routeId;
                    record.fromEdge = previousEdge;
                    // A turn's costs count in full and before those of the edge it enters. The
                    // turn's totals thus include the turn but not that edge.
                    for (std::size_t k = 0; k < costCount; ++k)
                        running[k] += t.costs[k];
                    if (m_time >= 0)
                        elapsed += t.costs[static_cast<std::size_t>(m_time)] * dayFactor;
                    record.cumul = KeepCumul(running);
                    record.avoid = m_avoid.size();
                    for (std::size_t r : m_avoided)
                        m_avoid.push_back(t.flags[r]);
                    // Held back until the edge it enters has been stored and has an index.
                    turn = record;
                }
                EdgeRecord record;
                record.sourceId = MapSource(e.sourceId);
                record.sourceOid = e.oid;
                record.eid = eid;
                record.route = routeId;
                // The piece's share of the edge is mapped to positions on the source line. For an
                // edge from 0.2 to 0.6 driven from t0 = 0.75 to t1 = 0.25, from is 0.2 + 0.75 *
                // 0.4 = 0.5 and to is 0.3.
                record.from = e.fromPosition + piece.t0 * (e.toPosition - e.fromPosition);
                record.to = e.fromPosition + piece.t1 * (e.toPosition - e.fromPosition);
                // The junction added last, whether by the previous piece or by the stop that ended
                // the previous leg, so consecutive edges share their junction.
                record.fromJunction = junction;
                // The piece's vertices are gathered apart from m_points because they are used
                // twice: for the edge's own shape, and for the route's shape and measures below.
                m_piece.clear();
                m_graph.AppendShape(eid, piece.t0, piece.t1, &m_piece);
                record.shape.begin = m_points.size();
                m_points.insert(m_points.end(), m_piece.begin(), m_piece.end());
                record.shape.end = m_points.size();
                // The absolute value, since t0 is greater than t1 when the edge is driven
                // backwards. The direction itself is in piece.directed, which picks the cost.
                const double fraction = std::fabs(piece.t1 - piece.t0);
                for (std::size_t k = 0; k < costCount; ++k)
                    running[k] += m_graph.Cost(piece.directed, k) * fraction;
                if (m_time >= 0)
                    elapsed += m_graph.Cost(piece.directed, static_cast<std::size_t>(m_time)) *
                               fraction * dayFactor;
                // Taken after the piece's costs were added: an edge's totals are those at its far
                // end.
                record.cumul = KeepCumul(running);
                record.avoid = m_avoid.size();
                // Asked for the directed edge, as a restriction can hold in one direction and not
                // in the other.
                for (std::size_t r : m_avoided)
                    m_avoid.push_back(m_graph.Restricted(piece.directed, r) ? 1 : 0);
                // Each vertex's measure (for a route class with measures): the impedance so far,
                // spread over the piece by the distance along it; a vertex met again keeps the
                // later measure.
                const double pieceCost = m_graph.Cost(piece.directed, m_impedance) * fraction;
                // The running total already contains this piece. With 12 after a piece that costs
                // 4, the measures start at 8, and a vertex halfway along the piece gets 8 + 4 *
                // 0.5 = 10.
                const double startMeasure = running[m_impedance] - pieceCost;
                double pieceLength = 0.0;
                if (m_measured)
                    for (std::size_t j = 1; j < m_piece.size(); ++j)
                        pieceLength += std::hypot(m_piece[j].X - m_piece[j - 1].X,
                                                  m_piece[j].Y - m_piece[j - 1].Y);
                double along = 0.0;
                for (std::size_t j = 0; j < m_piece.size(); ++j)
                {
                    const WKSPoint& point = m_piece[j];
                    // Two pieces that meet share a vertex, and it enters the route's shape once.
                    // Coordinates are compared exactly, so points that differ slightly are both
                    // kept.
                    const bool repeated = !outcome.shape.empty() &&
                                          outcome.shape.back().X == point.X &&
                                          outcome.shape.back().Y == point.Y;
                    if (!repeated)
                        outcome.shape.push_back(point);
                    if (!m_measured)
                        continue;
                    // Advances for a repeated vertex too, so that the distance stays that of the
                    // piece and not that of the route's thinned shape.
                    if (j > 0)
                        along += std::hypot(point.X - m_piece[j - 1].X, point.Y - m_piece[j - 1].Y);
                    // A piece without length cannot be spread by distance: its last vertex takes
                    // the whole cost and the others the start measure, so the measures still end
                    // at the running total.
                    const double measure =
                        startMeasure +
                        (pieceLength > 0.0 ? pieceCost * along / pieceLength
                                           : (j + 1 == m_piece.size() ? pieceCost : 0.0));
                    // Shape and measures grow together, one measure per vertex, as
                    // SetMeasuredPolyline requires. A repeated vertex implies that the shape is
                    // not empty, so there is a last measure to replace.
                    if (!repeated)
                        outcome.measures.push_back(measure);
                    else
                        outcome.measures.back() = measure;
                }
                m_edges.push_back(record);
                const std::size_t edgeIndex = m_edges.size() - 1;
                if (turn)
                {
                    // The edge just stored is the one the turn enters, while fromEdge was taken
                    // from the piece before it.
                    turn->toEdge = edgeIndex;
                    m_turns.push_back(*turn);
                }
                // Inside a leg a piece ends at a network junction. The last piece ends at the next
                // stop, whose junction record takes that place.
                if (p + 1 < path.pieces.size())
                {
                    const std::int32_t j = m_graph.Head(piece.directed);
                    const GraphJunction& g = m_graph.Junction(j);
                    JunctionRecord next;
                    // A junction whose source id is not above 0 is written with source 0, the same
                    // value MapSource gives for a source it does not know.
                    next.sourceId = g.sourceId > 0 ? MapSource(g.sourceId) : 0;
                    next.sourceOid = g.oid;
                    next.eid = j;
                    next.point = g.point;
                    junction = addJunction(next);
                }
                else
                {
                    junction = stopJunction(leg + 1);
                }
                // Set through the index because the vector holds a copy of record, made before
                // this junction was known.
                m_edges[edgeIndex].toJunction = junction;
                previousEdge = edgeIndex;
            }
            // A stop on the centre line is reached on neither side; it is left on the side it
            // was located on, which keeps a walker's side of the street where it was.
            const InputRow& reached = inputs[route.stops[leg + 1].classIndex][route.stops[leg + 1].row];
            // Both the leg and the side the stop was located on decide the approach, and a stop on
            // the line overrides them.
            outcome.stops[leg + 1].arriveCurb =
                reached.onLine ? kCurbEitherSide : CurbOf(ArrivesAlong(path), reached.side);
            // Follows the junction record of the same stop, so that the record has the arrival
            // totals and the next leg starts from the departure totals.
            atStop(leg + 1);
        }
        // Copied after the last stop's own costs and wait.
        outcome.totals = running;
        // The end therefore includes the service at the last stop and equals its departure time.
        if (timed)
            outcome.endUtc = clockUtc + elapsed;
        return outcome;
    }

    // Local time at an input's place.
    double LocalAt(const InputRow& in, double utc) const
    {
        return m_clock.ToLocal(m_clock.ZoneOf(in.place.eid), utc);
    }
    // -1 when no cost is in time units. It then equals no cost index, so the callers' comparisons
    // put zeros in the wait and violation fields of each cost.
    std::int32_t TimeCost() const noexcept { return m_time; }

    // Creates the three element tables and writes the records of all walked routes. It runs after
    // the last Walk: ids count down from the end in a solve from an end time, so the number of
    // records must be final. Edge and turn rows refer to others by computed ids, which fill checks
    // against those the tables really give.
    void WriteTables(SolveOutput& output, std::int32_t& tableCount)
    {
        const auto& costs = m_graph.Settings().costs;
        const auto& restrictions = m_graph.Settings().restrictions;
        std::vector<std::pair<std::u16string, std::int32_t>> common = {
            {u"SourceID", kFieldInteger}, {u"SourceOID", kFieldInteger}, {u"EID", kFieldInteger}};
        std::vector<std::pair<std::u16string, std::int32_t>> tail = {{u"RouteID", kFieldInteger}};
        for (const CostRule& cost : costs)
            tail.emplace_back(u"Cumul_" + cost.name, kFieldDouble);
        for (std::size_t r : m_avoided)
            tail.emplace_back(u"Avoid_" + restrictions[r].name, kFieldInteger);
        // Fixes the field order of a table: the shared fields, then its own, then the route id,
        // totals and flags. Each row is filled by looked-up positions and does not depend on this
        // order.
        auto join = [&](std::vector<std::pair<std::u16string, std::int32_t>> middle)
        {
            std::vector<std::pair<std::u16string, std::int32_t>> all = common;
            all.insert(all.end(), middle.begin(), middle.end());
            all.insert(all.end(), tail.begin(), tail.end());
            return all;
        };
        ISpatialReference* reference = m_context.Reference();
        IWorkspace* workspace = output.workspace.Get();
        output.junctions =
            m_context.CreateOutputClass(workspace, u"TR_Junctions", kGeometryPoint, join({}));
        output.edges = m_context.CreateOutputClass(workspace, u"TR_Edges", kGeometryPolyline,
                                                   join({{u"FromPosition", kFieldDouble},
                                                         {u"ToPosition", kFieldDouble},
                                                         {u"FromJunctionID", kFieldInteger},
                                                         {u"ToJunctionID", kFieldInteger}}));
        output.turns = m_context.CreateOutputClass(
            workspace, u"TR_Turns", kGeometryPolyline,
            join({{u"FromEdgeID", kFieldInteger}, {u"ToEdgeID", kFieldInteger}}));
        const bool forward = output.forward;
        // Turns a record index into an object id. Of 5 records, index 0 gets id 1 in a forward
        // solve and id 5 otherwise; index 4 gets 5 and 1.
        auto idOf = [forward](std::size_t index, std::size_t count)
        { return static_cast<std::int32_t>(forward ? index + 1 : count - index); };
        const std::size_t nj = m_junctions.size();
        const std::size_t ne = m_edges.size();
        const std::size_t nt = m_turns.size();

        // The fields every traversal class has, by position in one class, then its own ones.
        struct Common
        {
            // Positions that can be -1 for an absent field, which the writer's setters skip. The
            // three pointers below look into the shared position list and own nothing.
            std::int32_t source, oid, eid, route;
            const std::int32_t* cumul; // one per cost
            const std::int32_t* avoid; // one per avoided restriction
            const std::int32_t* own;   // the class's own fields, as fill names them
        };
        const std::size_t costCount = costs.size();
        const std::size_t avoidCount = m_avoided.size();
        // Writes one table from count records. The callable write runs once per table to work out
        // positions and returns a second callable, which then sets the values of one record at a
        // time.
        auto fill = [&](IFeatureClass* cls, std::size_t count,
                        std::initializer_list<const char16_t*> own, auto&& write)
        {
            RowWriter rows(cls, reference, m_context.PositionsOf(cls), true);
            const std::vector<std::int32_t>& at =
                rows.Positions(FieldMap::kUseTraversal,
                               [&](std::vector<std::u16string>& names)
                               {
                                   // The order of the names here is what the offsets below depend
                                   // on; a new shared name has to go into both.
                                   names = {u"SourceID", u"SourceOID", u"EID", u"RouteID"};
                                   for (const CostRule& cost : costs)
                                       names.push_back(u"Cumul_" + cost.name);
                                   for (std::size_t r : m_avoided)
                                       names.push_back(u"Avoid_" + restrictions[r].name);
                                   for (const char16_t* name : own)
                                       names.emplace_back(name);
                               });
            // Cuts the flat list into its groups. With 2 costs and 1 avoided restriction the
            // totals start at 4, the flags at 6 and the class's own fields at 7.
            const Common positions{at[0],
                                   at[1],
                                   at[2],
                                   at[3],
                                   at.data() + 4,
                                   at.data() + 4 + costCount,
                                   at.data() + 4 + costCount + avoidCount};
            auto prepared = write(rows, positions);
            for (std::size_t n = 0; n < count; ++n)
            {
                // Rows are inserted so that ids rise from 1 either way. In a backward solve of 5
                // records the first row inserted is index 4, for which idOf gives 5 - 4 = 1.
                const std::size_t index = forward ? n : count - 1 - n;
                prepared(index);
                // References between the tables are computed, not read back, so a table numbering
                // its rows in another way would leave edges and turns pointing at wrong rows. The
                // solve fails instead.
                if (rows.Insert() != idOf(index, count))
                    FailSolve(E_UNEXPECTED, "The traversal result's object ids are not dense.");
            }
            rows.Finish();
        };
        // Sets what junctions, edges and turns have in common. Here cumul is an offset into
        // m_cumul, and flags is null for a record without restriction flags, which writes zeros.
        auto commonFields = [&](RowWriter& w, const Common& p, std::int32_t source,
                                std::int32_t oid, std::int32_t eid, std::int32_t route,
                                std::size_t cumul, const std::uint8_t* flags)
        {
            w.SetInteger(p.source, source);
            w.SetInteger(p.oid, oid);
            w.SetInteger(p.eid, eid);
            w.SetInteger(p.route, route);
            for (std::size_t k = 0; k < costCount; ++k)
                w.SetDouble(p.cumul[k], m_cumul[cumul + k]);
            for (std::size_t a = 0; a < avoidCount; ++a)
                w.SetInteger(p.avoid[a], flags != nullptr ? flags[a] : 0);
        };
        // Pointers into the stores are fine from here on, because no walk adds to them any more.
        auto flagsAt = [&](std::size_t at) { return m_avoid.data() + at; };
        auto pointsOf = [&](const PointRun& run) { return m_points.data() + run.begin; };
        fill(output.junctions.Get(), nj, {},
             [&](RowWriter& w, const Common& p)
             {
                 // The returned lambda outlives this call, so it copies p; w refers to the writer
                 // inside fill, which lives until that table is done.
                 return [&, p](std::size_t i)
                 {
                     const JunctionRecord& r = m_junctions[i];
                     commonFields(w, p, r.sourceId, r.sourceOid, r.eid, r.route, r.cumul, nullptr);
                     w.SetShape(kGeometryPoint, &r.point, 1);
                 };
             });
        fill(output.edges.Get(), ne,
             {u"FromPosition", u"ToPosition", u"FromJunctionID", u"ToJunctionID"},
             [&](RowWriter& w, const Common& p)
             {
                 // The order matches the list of own names given to fill above.
                 const std::int32_t from = p.own[0];
                 const std::int32_t to = p.own[1];
                 const std::int32_t fromJunction = p.own[2];
                 const std::int32_t toJunction = p.own[3];
                 return [&, p, from, to, fromJunction, toJunction](std::size_t i)
                 {
                     const EdgeRecord& r = m_edges[i];
                     commonFields(w, p, r.sourceId, r.sourceOid, r.eid, r.route, r.cumul,
                                  flagsAt(r.avoid));
                     w.SetDouble(from, r.from);
                     w.SetDouble(to, r.to);
                     // Both ends are converted with the number of junctions, not of edges, since
                     // they are ids in the junction table.
                     w.SetInteger(fromJunction, idOf(r.fromJunction, nj));
                     w.SetInteger(toJunction, idOf(r.toJunction, nj));
                     w.SetShape(kGeometryPolyline, pointsOf(r.shape), r.shape.end - r.shape.begin);
                 };
             });
        fill(output.turns.Get(), nt, {u"FromEdgeID", u"ToEdgeID"},
             [&](RowWriter& w, const Common& p)
             {
                 const std::int32_t fromEdge = p.own[0];
                 const std::int32_t toEdge = p.own[1];
                 return [&, p, fromEdge, toEdge](std::size_t i)
                 {
                     const TurnRecord& r = m_turns[i];
                     commonFields(w, p, r.sourceId, r.sourceOid, r.eid, r.route, r.cumul,
                                  flagsAt(r.avoid));
                     // These are ids in the edge table, hence the conversion with the number of
                     // edges.
                     w.SetInteger(fromEdge, idOf(r.fromEdge, ne));
                     w.SetInteger(toEdge, idOf(r.toEdge, ne));
                     // Both runs lie in m_points, stored once for the edges. The vertex where the
                     // two edges meet appears in both and is not removed here.
                     const PointRun& a = m_edges[r.fromEdge].shape;
                     const PointRun& b = m_edges[r.toEdge].shape;
                     w.SetShape(kGeometryPolyline, pointsOf(a), a.end - a.begin, pointsOf(b),
                                b.end - b.begin);
                 };
             });
        // The number of rows written to the three tables together.
        tableCount = static_cast<std::int32_t>(nj + ne + nt);
    }

  private:
    // Makes room for extra more items, at least doubling when the store has to move.
    template <class T> static void Grow(std::vector<T>& store, std::size_t extra)
    {
        // Reserving just what each route needs would move the whole store again for route after
        // route. With 90 items, room for 100 and 20 more to come, it reserves max(110, 200) = 200.
        if (store.size() + extra > store.capacity())
            store.reserve(std::max(store.size() + extra, 2 * store.capacity()));
    }

    // Keeps a copy of the running totals; answers its offset.
    std::size_t KeepCumul(const std::vector<double>& running)
    {
        // The offset and not an address is given out, as the insertion may move the store. The
        // values from there on number one per cost.
        const std::size_t at = m_cumul.size();
        m_cumul.insert(m_cumul.end(), running.begin(), running.end());
        return at;
    }

    std::int32_t MapSource(std::int32_t networkSource) const
    {
        // Source ids of the traversal result start at 1, so 0 can stand for an unknown source.
        const auto found = sourceIds.find(networkSource);
        return found == sourceIds.end() ? 0 : found->second;
    }

    // The route's travel time in the time attribute's units (for a start computed from the end).
    double EstimateTime(const RouteBuild& route,
                        const std::vector<std::vector<InputRow>>& inputs) const
    {
        // Called just for a timed route, so m_time is not negative here.
        const std::size_t t = static_cast<std::size_t>(m_time);
        double total = 0.0;
        for (const StopRef& s : route.stops)
            total += inputs[s.classIndex][s.row].attr[t];
        for (const FoundPath& leg : route.legs)
            for (const PathPiece& piece : leg.pieces)
            {
                // The same share of the edge's cost as Walk adds, so that the estimate agrees with
                // the walk.
                total += m_graph.Cost(piece.directed, t) * std::fabs(piece.t1 - piece.t0);
                if (piece.turn >= 0)
                    total += m_graph.Turn(piece.turn).costs[t];
            }
        return total;
    }

    SolverContextObject& m_context;
    const SolverSettings& m_settings;
    const SolverGraph& m_graph;
    Clock m_clock;
    bool m_measured = false; // the route shapes' vertices carry measures
    // Index into the costs, used for the measures of the route's vertices.
    std::size_t m_impedance = 0;
    std::int32_t m_time = -1;
    // Indices into the graph's restrictions. Their order is that of the flags in m_avoid and of
    // the Avoid_ fields.
    std::vector<std::size_t> m_avoided;
    // This store and the ones down to m_points collect the records of all routes one after
    // another; nothing clears them between walks, and record indices depend on that.
    std::vector<JunctionRecord> m_junctions;
    std::vector<EdgeRecord> m_edges;
    std::vector<TurnRecord> m_turns;
    std::vector<double> m_cumul;       // the records' running totals, one per cost each
    std::vector<std::uint8_t> m_avoid; // their flags, one per avoided restriction each
    std::vector<WKSPoint> m_points;    // the edges' shapes
    std::vector<WKSPoint> m_piece;     // the shape of the edge being walked
};

// Passes an absent time on as absent, so that the local field becomes null together with its UTC
// one.
std::optional<double>
Local(const Writer& writer, const InputRow& in, const std::optional<double>& utc)
{
    if (!utc)
        return std::nullopt;
    return writer.LocalAt(in, *utc);
}

// An empty time is written as null, not as 0, which would read as a real date.
Value DateOr(const std::optional<double>& v) { return v ? Value::Date(*v) : Value::Null(); }
Value IntegerOr(const std::optional<std::int32_t>& v)
{
    return v ? Value::Integer(*v) : Value::Null();
}

// Adds the name of each prefix with each cost, cost by cost.
void AddPerCost(std::vector<std::u16string>& names,
                const std::vector<AttributeInfo>& costs,
                std::initializer_list<const char16_t*> prefixes)
{
    // The cost is the outer loop, so the fields of one cost stand side by side. With costs A and B
    // and three prefixes, those of B start at index 3, which is what the 3 * k of the position
    // structs counts on.
    for (const AttributeInfo& cost : costs)
        for (const char16_t* prefix : prefixes)
            names.push_back(prefix + cost.name);
}

// The positions of the route class's fields.
struct RouteFieldPositions
{
    // Looks the names up once and then reads the positions back in the same order. Fields of the
    // other kind of solve are not looked up and keep -1.
    RouteFieldPositions(RowWriter& rows,
                        const std::vector<AttributeInfo>& costs,
                        bool closestFacility)
    {
        const std::vector<std::int32_t>& at = rows.Positions(
            FieldMap::kUseRoute,
            [&](std::vector<std::u16string>& names)
            {
                names = {u"Name", u"StartTime", u"StartTimeUTC", u"EndTime", u"EndTimeUTC"};
                if (closestFacility)
                    names.insert(names.end(), {u"IncidentID", u"FacilityID", u"FacilityRank",
                                               u"IncidentCurbApproach", u"FacilityCurbApproach"});
                else
                    names.insert(names.end(), {u"StopCount", u"FirstStopID", u"LastStopID"});
                AddPerCost(names, costs, {u"Total_", u"TotalWait_", u"TotalViolation_"});
            });
        name = at[0];
        startTime = at[1];
        startTimeUtc = at[2];
        endTime = at[3];
        endTimeUtc = at[4];
        // The first five names are common to both kinds of solve. The cost fields then start at 10
        // for a closest-facility solve and at 8 for a route solve.
        std::size_t next = 5;
        if (closestFacility)
        {
            incident = at[next++];
            facility = at[next++];
            rank = at[next++];
            incidentCurb = at[next++];
            facilityCurb = at[next++];
        }
        else
        {
            stopCount = at[next++];
            firstStop = at[next++];
            lastStop = at[next++];
        }
        // Points into the position list, which is not copied, so the shared positions must outlive
        // this struct.
        totals = at.data() + next;
    }
    // Each cost has three neighbouring positions; the total of cost 2 is at totals[6], its wait at
    // totals[7] and its violation at totals[8].
    std::int32_t Total(std::size_t k) const { return totals[3 * k]; }
    std::int32_t TotalWait(std::size_t k) const { return totals[3 * k + 1]; }
    std::int32_t TotalViolation(std::size_t k) const { return totals[3 * k + 2]; }

    std::int32_t name = -1, startTime = -1, startTimeUtc = -1, endTime = -1, endTimeUtc = -1;
    std::int32_t incident = -1, facility = -1, rank = -1, incidentCurb = -1, facilityCurb = -1;
    std::int32_t stopCount = -1, firstStop = -1, lastStop = -1;
    const std::int32_t* totals = nullptr; // per cost: total, wait, violation
};

// The positions of the fields a solve writes into an input class.
struct InputFieldPositions
{
    // Found per input class, as the incident and facility classes name their id field differently.
    InputFieldPositions(SolverContextObject& context, std::size_t c, bool closestFacility)
    {
        ITable* table = static_cast<ITable*>(context.Inputs()[c].Get());
        FieldMap f(table, context.PositionsOf(table));
        const std::vector<std::int32_t>& at =
            f.List(FieldMap::kUseInputWrite,
                   [&](std::vector<std::u16string>& names)
                   {
                       // The order has to match the reads below, which go by index: the id field
                       // is the sixth name whatever its name is, and the cost fields follow the
                       // thirteenth.
                       names = {u"SourceID",
                                u"SourceOID",
                                u"PosAlong",
                                u"SideOfEdge",
                                u"Status",
                                !closestFacility ? u"StopOID"
                                : c == 0         ? u"IncidentOID"
                                                 : u"FacilityOID",
                                u"Sequence",
                                u"ArriveCurbApproach",
                                u"DepartCurbApproach",
                                u"ArriveTime",
                                u"ArriveTimeUTC",
                                u"DepartTime",
                                u"DepartTimeUTC"};
                       AddPerCost(names, context.CostAttributes(),
                                  {u"Cumul_", u"Wait_", u"Violation_"});
                   });
        sourceId = at[0];
        sourceOid = at[1];
        posAlong = at[2];
        side = at[3];
        status = at[4];
        id = at[5];
        sequence = at[6];
        arriveCurb = at[7];
        departCurb = at[8];
        arriveTime = at[9];
        arriveTimeUtc = at[10];
        departTime = at[11];
        departTimeUtc = at[12];
        // The local f goes away at the end of this constructor, so the pointer relies on the
        // context's shared positions staying alive.
        perCost = at.data() + 13;
    }
    std::int32_t Cumul(std::size_t k) const { return perCost[3 * k]; }
    std::int32_t Wait(std::size_t k) const { return perCost[3 * k + 1]; }
    std::int32_t Violation(std::size_t k) const { return perCost[3 * k + 2]; }

    std::int32_t sourceId, sourceOid, posAlong, side, status, id, sequence;
    std::int32_t arriveCurb, departCurb, arriveTime, arriveTimeUtc, departTime, departTimeUtc;
    const std::int32_t* perCost; // per cost: cumulated, wait, violation
};

// Sets values of one input row: in place in a memory table, through the row and its Store in any
// other kind.
class InputUpdate
{
  public:
    // Finds out at once whether the row exists, in either kind of table. The methods below depend
    // on it and do not test again.
    InputUpdate(SolverClassObject* cls, std::int32_t oid)
        : m_memory(dynamic_cast<gdb::MemoryTable*>(cls->InnerTable())), m_oid(oid)
    {
        if (m_memory == nullptr)
            Check(cls->GetRow(oid, m_row.Put()));
        else if (m_memory->Find(oid) == nullptr)
            Check(GDB_E_ROW_NOT_FOUND);
    }

    void Set(std::int32_t position, const Value& value)
    {
        if (position < 0)
            return;
        // In a memory table the value is in place after this call; in another table it waits in
        // the row until Store.
        if (m_memory != nullptr)
            m_memory->UpdateValue(m_oid, position, *value);
        else
            Check(m_row->put_Value(position, *value));
    }
    void SetInteger(std::int32_t position, std::int32_t value)
    {
        Set(position, Value::Integer(value));
    }
    void SetDouble(std::int32_t position, double value) { Set(position, Value::Double(value)); }

    // Whether the row holds a number at the position.
    bool HasNumber(std::int32_t position)
    {
        if (position < 0)
            return false;
        // Find can be dereferenced because the constructor has checked that the row is there.
        if (m_memory != nullptr)
            return NumberOf(*m_memory->Find(m_oid)->values[static_cast<std::size_t>(position)])
                .has_value();
        // A null or a text counts as no number, as NumberOf answers nothing for them.
        Value v;
        Check(m_row->get_Value(position, v.Get()));
        return NumberOf(*v).has_value();
    }

    void Store()
    {
        // The row pointer is null for a memory table, where Set has already written the values and
        // there is nothing to store.
        if (m_row)
            Check(m_row->Store());
    }

  private:
    gdb::MemoryTable* m_memory;
    std::int32_t m_oid;
    ComPtr<IRow> m_row;
};
} // namespace

// Runs the solve in a fixed order: locate the inputs, find the routes, number the traversal
// sources, write each input's location, then per route walk it, write its row and update its
// stops. The element tables come last, since they need the records of all walks. Failures leave
// through Check or FailSolve before the result is published.
void RunSolve(SolverContextObject& context,
              const SolverSettings& settings,
              const SolverGraph& graph,
              ICancelTracker* tracker)
{
    INetworkDataset* dataset = context.Dataset();
    ComPtr<INetworkQuery> query;
    Check(dataset->QueryInterface(IidOf<INetworkQuery>(), query.PutVoid()));
    const auto& costs = context.CostAttributes();
    // Two input classes mean incidents and facilities; another number is solved as a route through
    // stops.
    const bool closestFacility = context.Inputs().size() == 2;

    // Inputs, located.
    std::vector<std::vector<InputRow>> inputs;
    for (std::size_t c = 0; c < context.Inputs().size(); ++c)
    {
        // The outer index equals the class's index in the context. StopRef, classIds and
        // inputFields all use that same index.
        inputs.push_back(ReadInputs(context, c));
        for (InputRow& in : inputs.back())
            Locate(graph, query.Get(), settings.searchToleranceMeters, in);
    }
    std::vector<RouteBuild> routes = closestFacility
                                         ? RouteFacilities(graph, settings, inputs, tracker)
                                         : RouteStops(graph, inputs, tracker);

    // The solve's workspace: traversal sources, route rows, element tables.
    SolveOutput output;
    output.workspace = context.NewSolveWorkspace(&output.path);
    // Decides the numbering of the element rows: ascending along the walk, or descending when the
    // solve was given its end time.
    output.forward = settings.startKind != kStartTimeEnd;
    Writer writer(context, settings, graph);
    // Input classes are numbered first and network sources after them. With 2 input classes and 3
    // network sources the ids are 1 and 2, then 3 to 5.
    std::int32_t nextId = 1;
    for (const auto& input : context.Inputs())
    {
        // Must use the value that the source made below receives; nextId moves on only in that
        // call.
        writer.classIds.push_back(nextId);
        output.sources.push_back(
            MakeObject<TraversalSource>(kTraversalSourceInputClass, kElementJunction, nextId++,
                                        input->Name(), nullptr, static_cast<ITable*>(input.Get())));
    }
    for (const NetworkSourceInfo& source : context.NetworkSources())
    {
        // Lets the walk translate a network element's source id. As above, it is stored before
        // nextId moves on.
        writer.sourceIds[source.id] = nextId;
        output.sources.push_back(MakeObject<TraversalSource>(
            kTraversalSourceNetwork, source.elementType, nextId++, u"TR_" + source.name,
            source.source.Get(), source.table.Get()));
    }

    const std::u16string routeClassName = context.RouteClass()->Name();
    // Routes of the output shape kind with measures carry the cumulative impedance in M.
    const bool measured = settings.outputLines == kOutputShapeTrueWithMeasures;
    output.routes =
        context.CreateOutputClass(output.workspace.Get(), routeClassName, kGeometryPolyline,
                                  RouteFields(costs, closestFacility), measured);
    // Not in load-only mode, unlike the element tables. With measures it writes through the cursor
    // even into a memory table.
    RowWriter routeRows(output.routes.Get(), context.Reference(),
                        context.PositionsOf(output.routes.Get()), false, measured);
    const RouteFieldPositions routeFields(routeRows, costs, closestFacility);

    std::vector<InputFieldPositions> inputFields;
    for (std::size_t c = 0; c < context.Inputs().size(); ++c)
        inputFields.emplace_back(context, c, closestFacility);
    // Input rows not on any route keep only their location.
    for (std::size_t c = 0; c < inputs.size(); ++c)
    {
        // Runs over all input rows, those on routes included, before the per-route loop adds
        // arrival and departure values to some of them.
        const InputFieldPositions& f = inputFields[c];
        for (const InputRow& in : inputs[c])
        {
            InputUpdate row(context.Inputs()[c].Get(), in.oid);
            row.SetInteger(f.sourceId, in.sourceId);
            row.SetInteger(f.sourceOid, in.sourceOid);
            row.SetDouble(f.posAlong, in.posAlong);
            row.SetInteger(f.side, in.side);
            row.SetInteger(f.status, 0);
            // An id that is already a number is kept; just a row without one gets its own object
            // id.
            if (!row.HasNumber(f.id))
                row.SetInteger(f.id, in.oid);
            row.Store();
        }
    }

    for (std::size_t r = 0; r < routes.size(); ++r)
    {
        const RouteBuild& route = routes[r];
        // Also the object id the route's row has to get, because the element rows written later
        // carry this number as RouteID.
        const std::int32_t routeId = static_cast<std::int32_t>(r) + 1;
        const RouteOutcome outcome = writer.Walk(route, routeId, inputs);
        // Needs a route with at least one stop. For a route of a single stop, first and last are
        // the same row.
        const InputRow& first = inputs[route.stops.front().classIndex][route.stops.front().row];
        const InputRow& last = inputs[route.stops.back().classIndex][route.stops.back().row];

        const RouteFieldPositions& f = routeFields;
        routeRows.Set(f.name, Value::Text(route.name));
        if (closestFacility)
        {
            routeRows.SetInteger(f.incident, route.incident);
            routeRows.SetInteger(f.facility, route.facility);
            routeRows.SetInteger(f.rank, route.rank);
            // A closest-facility route has exactly two stops, so the other index is 1 - 0 = 1 or 1
            // - 1 = 0.
            const std::size_t facilityStop = 1 - route.incidentStop;
            const auto& is = outcome.stops[route.incidentStop];
            const auto& fs = outcome.stops[facilityStop];
            // When travel starts at the incident, it has a departure approach and no arrival one;
            // when it ends there, the reverse. Taking whichever is set covers both directions of
            // travel, and the facility below works the same way.
            routeRows.Set(f.incidentCurb, IntegerOr(is.departCurb ? is.departCurb : is.arriveCurb));
            routeRows.Set(f.facilityCurb, IntegerOr(fs.arriveCurb ? fs.arriveCurb : fs.departCurb));
        }
        else
        {
            routeRows.SetInteger(f.stopCount, static_cast<std::int32_t>(route.stops.size()));
            routeRows.SetInteger(f.firstStop, first.oid);
            routeRows.SetInteger(f.lastStop, last.oid);
        }
        // Start and end are each given in the zone of their own stop, so on a route across zones
        // the local times can differ by more or less than the travel time.
        routeRows.Set(f.startTime, DateOr(Local(writer, first, outcome.startUtc)));
        routeRows.Set(f.startTimeUtc, DateOr(outcome.startUtc));
        routeRows.Set(f.endTime, DateOr(Local(writer, last, outcome.endUtc)));
        routeRows.Set(f.endTimeUtc, DateOr(outcome.endUtc));
        for (std::size_t k = 0; k < costs.size(); ++k)
        {
            // Waits and violations are known for the clock's cost alone; the other costs get 0.
            // The index is shared with the walk's totals, so the context's costs and the graph's
            // must be in the same order.
            const bool time = static_cast<std::int32_t>(k) == writer.TimeCost();
            routeRows.SetDouble(f.Total(k), outcome.totals[k]);
            routeRows.SetDouble(f.TotalWait(k), time ? outcome.totalWait : 0.0);
            routeRows.SetDouble(f.TotalViolation(k), time ? outcome.totalViolation : 0.0);
        }
        if (settings.outputLines == kOutputShapeNone)
            routeRows.SetNoShape();
        else if (settings.outputLines == kOutputShapeStraight)
        {
            // One vertex per stop, in order, at the row's own point and not along the streets.
            std::vector<WKSPoint> straight;
            for (const StopRef& s : route.stops)
                straight.push_back(inputs[s.classIndex][s.row].point);
            routeRows.SetShape(kGeometryPolyline, straight.data(), straight.size());
        }
        else if (measured)
            routeRows.SetMeasuredPolyline(outcome.shape.data(), outcome.measures.data(),
                                          outcome.shape.size());
        else
            routeRows.SetShape(kGeometryPolyline, outcome.shape.data(), outcome.shape.size());
        // Guards the link between the tables: a different id here would make the RouteID of the
        // traversal rows name the wrong route.
        if (routeRows.Insert() != routeId)
            FailSolve(E_UNEXPECTED, "The route rows' object ids are not dense.");

        // A row used by several routes, as an incident with more than one facility is, is updated
        // for each of them and ends with the values of the last.
        for (std::size_t s = 0; s < route.stops.size(); ++s)
        {
            const StopRef& ref = route.stops[s];
            const InputRow& in = inputs[ref.classIndex][ref.row];
            const StopTimes& times = outcome.stops[s];
            const InputFieldPositions& p = inputFields[ref.classIndex];
            InputUpdate row(context.Inputs()[ref.classIndex].Get(), in.oid);
            // Counted from 1 along the route as solved. Closest-facility inputs keep the sequence
            // they had.
            if (!closestFacility)
                row.SetInteger(p.sequence, static_cast<std::int32_t>(s) + 1);
            row.Set(p.arriveCurb, IntegerOr(times.arriveCurb));
            row.Set(p.departCurb, IntegerOr(times.departCurb));
            // The local time is that of the stop's own zone. In a solve without times these four
            // fields are set to null, which clears values of an earlier solve.
            row.Set(p.arriveTime, DateOr(Local(writer, in, times.arriveUtc)));
            row.Set(p.arriveTimeUtc, DateOr(times.arriveUtc));
            row.Set(p.departTime, DateOr(Local(writer, in, times.departUtc)));
            row.Set(p.departTimeUtc, DateOr(times.departUtc));
            for (std::size_t k = 0; k < costs.size(); ++k)
            {
                const bool time = static_cast<std::int32_t>(k) == writer.TimeCost();
                // The totals on arrival: the stop's own costs and its wait are not in them, while
                // the wait stands in its own field below.
                row.SetDouble(p.Cumul(k), times.cumul[k]);
                row.SetDouble(p.Wait(k), time ? times.wait : 0.0);
                row.SetDouble(p.Violation(k), time ? times.violation : 0.0);
            }
            row.Store();
        }
    }
    routeRows.Finish();

    std::int32_t written = 0;
    // Must follow the loop over the routes, which supplies the records, and precede Publish, which
    // gives the output away.
    writer.WriteTables(output, written);
    // The last step, so a solve that fails earlier publishes nothing. The output is moved and must
    // not be used after this.
    context.Result()->Publish(std::move(output));
}
} // namespace rovadel::host::solver
