// Reading and locating a solve's inputs and finding the routes between them.

#include "solver/SolveInputs.h"

#include "geodatabase/GdbSupport.h"
#include "geodatabase/MemoryTable.h"
#include "host/geometry/Point.h"
#include "host/network/NetworkQuery.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace rovadel::host::solver
{
// Throws the bare HRESULT, so whoever catches must catch that type. Success codes other than S_OK
// pass, and a caller that cares about them has to look at the result itself, as InputRows::Next
// does with its row pointer.
void Check(HRESULT hr)
{
    if (FAILED(hr))
        throw hr;
}

std::u16string TextOf(BSTR text)
{
    // A null BSTR is a valid empty string. Taking the length from SysStringLen keeps characters
    // after an embedded null.
    return text == nullptr ? std::u16string() : std::u16string(text, SysStringLen(text));
}

Value Value::Integer(std::int32_t v)
{
    Value x;
    x.m_v.vt = VT_I4;
    x.m_v.lVal = v;
    return x;
}

Value Value::Double(double v)
{
    Value x;
    x.m_v.vt = VT_R8;
    x.m_v.dblVal = v;
    return x;
}

Value Value::Date(double v)
{
    Value x;
    // VT_DATE holds a count of days as a double, so NumberOf gives back the very number stored
    // here.
    x.m_v.vt = VT_DATE;
    x.m_v.date = v;
    return x;
}

Value Value::Null()
{
    Value x;
    // VT_NULL marks a value that is known to be absent; NumberOf answers nullopt for it.
    x.m_v.vt = VT_NULL;
    return x;
}

Value Value::Text(const std::u16string& text)
{
    Value x;
    x.m_v.vt = VT_BSTR;
    // NewBstr makes a new string that the variant then holds; nothing here frees it.
    x.m_v.bstrVal = gdb::NewBstr(text);
    return x;
}

// Reads the numeric variant types as a double, which holds each 32-bit integer exactly. Text is
// not parsed: a VT_BSTR of "5" gives nullopt, as do null and empty values, so callers choose their
// own default with value_or.
std::optional<double> NumberOf(const VARIANT& v)
{
    switch (v.vt)
    {
    case VT_I2:
        return v.iVal;
    case VT_I4:
        return v.lVal;
    case VT_R4:
        return v.fltVal;
    case VT_R8:
        return v.dblVal;
    case VT_DATE:
        return v.date;
    case VT_BOOL:
        return v.boolVal != VARIANT_FALSE ? 1.0 : 0.0;
    default:
        return std::nullopt;
    }
}

// The value as a whole number of 32 bits; nullopt for one that is none or lies outside the range.
std::optional<std::int32_t> WholeNumberOf(const VARIANT& v)
{
    const std::optional<double> number = NumberOf(v);
    // The range test is written as a negation so that NaN, for which both comparisons are false,
    // is refused too. The upper bound is exclusive because 2147483647.5 still truncates to a value
    // that fits. Without this test the cast below would be undefined for numbers out of range.
    if (!number || !(*number >= -2147483648.0 && *number < 2147483648.0))
        return std::nullopt;
    // Truncates towards zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<std::int32_t>(*number);
}

// Finds a field's position by name, asking the table only the first time. An index of -1 for a
// field the table lacks is cached as well, so a missing field costs one lookup. The table's fields
// must keep their positions while the cache is in use.
std::int32_t FieldMap::operator()(std::u16string_view name)
{
    auto& cache = m_positions->byName;
    const auto found = cache.find(name);
    if (found != cache.end())
        return found->second;
    BSTR text = gdb::NewBstr(name);
    std::int32_t index = -1;
    const HRESULT hr = m_table->FindField(text, &index);
    // Freed before the result is checked, since Check throws and the string would leak.
    SysFreeString(text);
    Check(hr);
    cache.emplace(std::u16string(name), index);
    return index;
}

// Writes a value by field name and passes over a field the table lacks, so callers can offer
// optional fields without asking first. A failed write throws.
void Put(IRowBuffer* row, FieldMap& fields, std::u16string_view name, Value value)
{
    const std::int32_t index = fields(name);
    if (index >= 0)
        Check(row->put_Value(index, *value.Get()));
}

// The counterpart of Put: a field the table lacks gives the Value as it was constructed, and a
// failed read throws.
Value Get(IRowBuffer* row, FieldMap& fields, std::u16string_view name)
{
    Value v;
    const std::int32_t index = fields(name);
    if (index >= 0)
        Check(row->get_Value(index, v.Get()));
    return v;
}

double DayFactor(std::int32_t units)
{
    switch (units)
    {
    case kUnitsSeconds:
        return 1.0 / 86400.0;
    case kUnitsMinutes:
        return 1.0 / 1440.0;
    case kUnitsHours:
        return 1.0 / 24.0;
    case kUnitsDays:
        return 1.0;
    default:
        return 0.0;
    }
}

namespace
{
std::string Utf8(const std::u16string& text) { return gdb::ToUtf8(text); }
} // namespace

// ---- inputs
// --------------------------------------------------------------------------------------

namespace
{
// Which ways of travel put the stop on the wanted side of the vehicle.
void AllowedDirections(std::int32_t curb, std::int32_t side, bool* along, bool* against)
{
    *along = true;
    *against = true;
    // A stop on the right of its edge with a right-side approach may be reached along the edge but
    // not against it, since turning round puts it on the vehicle's left. Other curb values leave
    // both ways open; kCurbNoUTurn takes effect later, when RouteStops chooses how a leg departs.
    if (curb == kCurbRightSide)
    {
        *along = side == kSideRight;
        *against = side != kSideRight;
    }
    else if (curb == kCurbLeftSide)
    {
        *along = side == kSideLeft;
        *against = side != kSideLeft;
    }
}

} // namespace

namespace
{
// The rows of an input class in object-id order: read in place from a memory table, through a
// cursor from any other kind.
class InputRows
{
  public:
    explicit InputRows(SolverClassObject* cls)
        : m_memory(dynamic_cast<gdb::MemoryTable*>(cls->InnerTable()))
    {
        // The null filter asks for the rows without a selection.
        if (m_memory == nullptr)
            Check(cls->Search(static_cast<IQueryFilter*>(nullptr), VARIANT_FALSE, m_cursor.Put()));
    }

    bool Next()
    {
        if (m_memory != nullptr)
        {
            // Object ids start at 1 and m_oid is raised before each lookup, so the last slot is
            // RowSlots itself. Slots without a row are skipped: with 3 slots and the second empty,
            // the calls give rows 1 and 3, then false.
            m_stored = nullptr;
            while (m_stored == nullptr && m_oid < m_memory->RowSlots())
                m_stored = m_memory->Find(++m_oid);
            return m_stored != nullptr;
        }
        // The previous row is let go before the pointer is filled again. The end of the rows is
        // told by a null row, not by the result code.
        m_row = nullptr;
        Check(m_cursor->NextRow(m_row.Put()));
        if (m_row)
            Check(m_row->get_OID(&m_oid32));
        return static_cast<bool>(m_row);
    }

    std::int32_t Oid() const
    {
        // Meaningful only after Next has returned true.
        return m_memory != nullptr ? static_cast<std::int32_t>(m_oid) : m_oid32;
    }

    // The value at a position (empty for a field the class lacks), valid until the next call.
    const VARIANT& At(std::int32_t position)
    {
        // FieldMap gives -1 for a field that is not there; the cleared variant then reads as no
        // value in NumberOf and as no text in ReadInputs.
        if (position < 0)
        {
            VariantClear(m_value.Get());
            return *m_value;
        }
        // A reference straight into the stored row, with no copy made.
        if (m_memory != nullptr)
            return *m_stored->values[static_cast<std::size_t>(position)];
        // m_value is reused from call to call, so its old content, perhaps a string, must be
        // released before it is overwritten.
        VariantClear(m_value.Get());
        Check(m_row->get_Value(position, m_value.Get()));
        return *m_value;
    }

    // The row's point; null without one.
    ComPtr<IPoint> Point()
    {
        ComPtr<IGeometry> shape;
        if (m_memory != nullptr)
            shape = m_memory->ShapeOf(*m_stored);
        else if (ComPtr<IFeature> feature = m_row.As<IFeature>())
            Check(feature->get_Shape(shape.Put()));
        // A row that is no feature, or whose shape is not a point, ends up here with a null
        // pointer.
        return shape ? shape.As<IPoint>() : ComPtr<IPoint>();
    }

  private:
    // Null when the table is of another kind; each method picks its way of reading by this. The
    // row pointer below it is used only with a memory table, the cursor and row only without one.
    gdb::MemoryTable* m_memory;
    const gdb::StoredRow* m_stored = nullptr;
    std::int64_t m_oid = 0;
    ComPtr<ICursor> m_cursor;
    ComPtr<IRow> m_row;
    std::int32_t m_oid32 = 0;
    // Backs the reference At returns for cursor rows and for missing fields.
    Value m_value;
};
} // namespace

// Turns the rows of one input class into InputRow records, without touching the network yet. What
// it leaves in place.eid tells Locate how to go on: 0 for a row that names its location, -1 for
// one to be located from its point.
std::vector<InputRow> ReadInputs(SolverContextObject& context, std::size_t classIndex)
{
    SolverClassObject* cls = context.Inputs()[classIndex].Get();
    const auto& costs = context.CostAttributes();
    ITable* table = static_cast<ITable*>(cls);
    FieldMap fields(table, context.PositionsOf(table));
    const std::vector<std::int32_t>& at = fields.List(
        FieldMap::kUseInputRead,
        [&](std::vector<std::u16string>& names)
        {
            // The order of these names fixes the indexes used below: 11 fixed fields at 0 to 10,
            // then the costs, so cost k stands at 11 + k. A name added in the middle shifts all
            // that follow, and the offset of attrPositions with them.
            names = {u"Name",         u"RouteName",       u"Sequence",      u"LocationType",
                     u"CurbApproach", u"TimeWindowStart", u"TimeWindowEnd", u"SourceID",
                     u"SourceOID",    u"PosAlong",        u"SideOfEdge"};
            for (const AttributeInfo& cost : costs)
                names.push_back(u"Attr_" + cost.name);
        });
    const std::int32_t namePosition = at[0];
    const std::int32_t routeNamePosition = at[1];
    const std::int32_t sequencePosition = at[2];
    const std::int32_t locationTypePosition = at[3];
    const std::int32_t curbPosition = at[4];
    const std::int32_t windowStartPosition = at[5];
    const std::int32_t windowEndPosition = at[6];
    const std::int32_t sourceIdPosition = at[7];
    const std::int32_t sourceOidPosition = at[8];
    const std::int32_t posAlongPosition = at[9];
    const std::int32_t sidePosition = at[10];
    const std::int32_t* attrPositions = at.data() + 11;
    InputRows source(cls);
    std::vector<InputRow> rows;
    while (source.Next())
    {
        InputRow in;
        in.classIndex = classIndex;
        in.oid = source.Oid();
        // The reference lasts only until the next call of At, so the text is copied out before
        // another field is read.
        const VARIANT& name = source.At(namePosition);
        if (name.vt == VT_BSTR)
            in.name = TextOf(name.bstrVal);
        // An empty route name is treated as none, so such stops share one unnamed route in
        // RouteStops.
        const VARIANT& routeName = source.At(routeNamePosition);
        if (routeName.vt == VT_BSTR && SysStringLen(routeName.bstrVal) > 0)
            in.routeName = TextOf(routeName.bstrVal);
        // Left unset when absent rather than made 0, because RouteStops sorts stops without a
        // sequence after those with one.
        in.sequence = NumberOf(source.At(sequencePosition));
        in.locationType = WholeNumberOf(source.At(locationTypePosition)).value_or(0);
        in.curb = WholeNumberOf(source.At(curbPosition)).value_or(0);
        in.windowStart = NumberOf(source.At(windowStartPosition));
        in.windowEnd = NumberOf(source.At(windowEndPosition));
        in.attr.reserve(costs.size());
        // One entry for each cost attribute, in their order; a missing value becomes 0.0 so that
        // the indexes stay in step.
        for (std::size_t k = 0; k < costs.size(); ++k)
            in.attr.push_back(NumberOf(source.At(attrPositions[k])).value_or(0.0));
        const auto sourceId = WholeNumberOf(source.At(sourceIdPosition));
        const auto sourceOid = WholeNumberOf(source.At(sourceOidPosition));
        const auto posAlong = NumberOf(source.At(posAlongPosition));
        const auto side = WholeNumberOf(source.At(sidePosition));
        // The row's point: where an input without a network location is located, and for one
        // with a location whether that lies on the centre line.
        ComPtr<IPoint> point = source.Point();
        // Starts as true so that a row without a point counts as not drawn.
        VARIANT_BOOL empty = VARIANT_TRUE;
        if (point)
            Check(point->get_IsEmpty(&empty));
        in.drawn = point && empty == VARIANT_FALSE;
        if (in.drawn)
            Check(point->QueryCoords(&in.point.X, &in.point.Y));
        // A location counts only when source, object and position are all present; with one
        // missing the row falls back to its point. The side may be missing and is then taken as
        // the right.
        if (sourceId && sourceOid && posAlong)
        {
            in.sourceId = *sourceId;
            in.sourceOid = *sourceOid;
            in.posAlong = *posAlong;
            in.place.eid = 0;
            in.side = side.value_or(kSideRight);
        }
        else
        {
            if (!in.drawn)
                FailSolve(SOLVER_E_UNLOCATED, "The input \"" + Utf8(in.name) +
                                                  "\" has neither a network location nor a point.");
            in.sourceOid = -1;
            in.place.eid = -1;
        }
        rows.push_back(std::move(in));
    }
    return rows;
}

namespace
{
// A place this close to an end of its edge lies on the junction there.
constexpr double kAtEnd = 1e-9;
} // namespace

// Puts a row on an edge and brings its fields into agreement: edge, fraction along it, side,
// source position, point and permitted directions. It relies on the marker ReadInputs left in
// place.eid, and throws through FailSolve when no usable edge is found.
void Locate(const SolverGraph& graph, INetworkQuery* query, double toleranceMeters, InputRow& in)
{
    const bool located = in.place.eid == -1;
    if (located)
    {
        GraphLocation location;
        if (!graph.Locate(in.point.X, in.point.Y, toleranceMeters, &location, false))
            FailSolve(SOLVER_E_UNLOCATED, "The network has no edge open to travel under the "
                                          "restrictions in use to locate \"" +
                                              Utf8(in.name) + "\" on.");
        in.place = location.place;
        in.side = location.side;
        // Uses the distance from the original point, which the next assignment replaces with the
        // point on the network.
        in.onLine = location.meters <= kOnLineMeters;
        in.point = location.at;
        const GraphEdge& e = graph.Edge(in.place.eid);
        in.sourceId = e.sourceId;
        in.sourceOid = e.oid;
        // Turns the fraction of the edge into a position on its source feature: for an edge
        // covering 0.2 to 0.6, t of 0.5 gives 0.4.
        in.posAlong = e.fromPosition + in.place.t * (e.toPosition - e.fromPosition);
    }
    else
    {
        ComPtr<IEnumNetworkElement> elements;
        // One feature may be split into several edges, each covering part of its length, so the
        // edge whose range holds the position is looked for.
        Check(query->ElementsOfFeature(in.sourceId, in.sourceOid, elements.Put()));
        std::int32_t eid = 0;
        std::int32_t type = 0;
        bool found = false;
        while (!found && elements->Next(&eid, &type) == S_OK)
        {
            if (type != kElementEdge)
                continue;
            const GraphEdge& e = graph.Edge(eid);
            // An edge may run against its feature, with its from position above its to position,
            // so the bounds are sorted first.
            const double lo = std::min(e.fromPosition, e.toPosition);
            const double hi = std::max(e.fromPosition, e.toPosition);
            // The small margin admits positions that rounding has put just past an end, and the
            // clamp below brings t back into 0 to 1. Where two edges share an end, the first one
            // listed is taken.
            if (in.posAlong >= lo - 1e-12 && in.posAlong <= hi + 1e-12)
            {
                in.place.eid = eid;
                // The signed span makes t right for a reversed edge too: from 0.8 to 0.2, a
                // position of 0.65 gives -0.15 / -0.6 = 0.25. A span of zero would divide by zero,
                // so t is then 0.
                const double span = e.toPosition - e.fromPosition;
                in.place.t =
                    span != 0.0 ? std::clamp((in.posAlong - e.fromPosition) / span, 0.0, 1.0) : 0.0;
                found = true;
            }
        }
        if (!found)
            FailSolve(SOLVER_E_UNLOCATED,
                      "The location of \"" + Utf8(in.name) + "\" is on no edge of the network.");
        if (!graph.Traversable(in.place.eid))
            FailSolve(SOLVER_E_UNLOCATED, "The location of \"" + Utf8(in.name) +
                                              "\" is on an edge that the restrictions in use "
                                              "close both ways.");
        const WKSPoint at = graph.PointAt(in.place.eid, in.place.t);
        // Measured from the drawn point, so it has to come before that point is replaced by the
        // place on the edge. A row without a drawn point is never on the line.
        in.onLine = in.drawn && graph.MetersBetween(in.point, at) <= kOnLineMeters;
        in.point = at;
    }
    in.place.along = true;
    in.place.against = true;
    AllowedDirections(in.curb, in.side, &in.place.along, &in.place.against);
    // A point on the end of its edge lies on the junction there; the edge it was located on is
    // only one of those that meet there.
    in.junction = 0;
    // Only a row located from its point and open both ways is freed from its edge. A location
    // given by the input, or a curb side to keep, ties the row to the edge it has.
    if (located && in.place.along && in.place.against &&
        (in.place.t < kAtEnd || in.place.t > 1.0 - kAtEnd))
    {
        const GraphEdge& e = graph.Edge(in.place.eid);
        in.junction = in.place.t < kAtEnd ? e.fromJunction : e.toJunction;
    }
}

namespace
{
// The junction a located row lies on: the one it was located on from its point, or the end of
// its edge its place is at (0: elsewhere).
std::int32_t JunctionOf(const SolverGraph& graph, const InputRow& in)
{
    // A row with a given location has junction 0 even at an end of its edge, so t is looked at as
    // well. That lets SamePlace match it with a row freed onto the same junction from another
    // edge.
    if (in.junction != 0)
        return in.junction;
    const GraphEdge& e = graph.Edge(in.place.eid);
    if (in.place.t < kAtEnd)
        return e.fromJunction;
    if (in.place.t > 1.0 - kAtEnd)
        return e.toJunction;
    return 0;
}

// Two located rows at one place of the network: one junction, or one place along one edge.
bool SamePlace(const SolverGraph& graph, const InputRow& a, const InputRow& b)
{
    const std::int32_t junction = JunctionOf(graph, a);
    // Rows on a junction are compared by junction, since their edges may differ although the place
    // is the same.
    if (junction != 0)
        return junction == JunctionOf(graph, b);
    return a.place.eid == b.place.eid && std::fabs(a.place.t - b.place.t) < kAtEnd;
}

// A piece of no length at a place, travelled along its edge where the place allows that.
PathPiece ZeroPiece(const EdgePlace& place)
{
    return PathPiece{SolverGraph::Directed(place.eid, place.along), place.t, place.t, -1};
}
} // namespace

// Moves a row to another edge and recomputes its source fields to match. The side, the point, the
// permitted directions and the junction stay as they were; RouteStops clears the junction itself
// afterwards.
void PlaceOn(const SolverGraph& graph, const EdgePlace& place, InputRow& in)
{
    const GraphEdge& e = graph.Edge(place.eid);
    in.place.eid = place.eid;
    in.place.t = place.t;
    in.sourceId = e.sourceId;
    in.sourceOid = e.oid;
    in.posAlong = e.fromPosition + place.t * (e.toPosition - e.fromPosition);
}

// ---- routes
// --------------------------------------------------------------------------------------

namespace
{
void Continue(ICancelTracker* tracker)
{
    // Without a tracker the solve cannot be cancelled. A tracker whose call fails does not stop it
    // either; only a clear refusal does, and that leaves through FailSolve.
    if (tracker == nullptr)
        return;
    VARIANT_BOOL proceed = VARIANT_TRUE;
    if (SUCCEEDED(tracker->Continue(&proceed)) && proceed == VARIANT_FALSE)
        FailSolve(SOLVER_E_CANCELLED, "The solve was cancelled.");
}

} // namespace

// The leg must have at least one piece, as back() and front() need one. A leg still waiting in
// RouteStops has none.
bool ArrivesAlong(const FoundPath& leg) { return SolverGraph::IsAlong(leg.pieces.back().directed); }
bool DepartsAlong(const FoundPath& leg)
{
    return SolverGraph::IsAlong(leg.pieces.front().directed);
}

std::int32_t CurbOf(bool along, std::int32_t side)
{
    // Right when travelling along past something on the right, or against past something on the
    // left; the other two cases give left.
    return (along == (side == kSideRight)) ? kCurbRightSide : kCurbLeftSide;
}

// Builds one route for each route name and finds its legs stop by stop. It changes the rows in
// place: a stop left free on a junction is put on the edge the route really uses there, so the
// inputs afterwards agree with the legs.
std::vector<RouteBuild> RouteStops(const SolverGraph& graph,
                                   std::vector<std::vector<InputRow>>& inputs,
                                   ICancelTracker* tracker)
{
    std::vector<InputRow>& stops = inputs[0];
    // Routes by name, in order of first appearance; stops by sequence, then object id.
    std::vector<std::u16string> names;
    // A map orders its keys by text, so the order of first appearance is kept separately in names.
    std::map<std::u16string, std::vector<std::size_t>> members;
    for (std::size_t i = 0; i < stops.size(); ++i)
    {
        const std::u16string key = stops[i].routeName.value_or(u"");
        if (members.find(key) == members.end())
            names.push_back(key);
        members[key].push_back(i);
    }
    std::vector<RouteBuild> routes;
    for (const std::u16string& key : names)
    {
        std::vector<std::size_t>& order = members[key];
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b)
                         {
                             const auto& sa = stops[a].sequence;
                             const auto& sb = stops[b].sequence;
                             // Stops with a sequence come first, then the lower sequence, then the
                             // lower object id: sequences 2, none and 1 give 1, 2, none.
                             if (sa.has_value() != sb.has_value())
                                 return sa.has_value();
                             if (sa && *sa != *sb)
                                 return *sa < *sb;
                             return stops[a].oid < stops[b].oid;
                         });
        // One route with a single stop fails the whole solve, not just that route.
        if (order.size() < 2)
            FailSolve(SOLVER_E_NO_STOPS, "A route needs at least two stops.");
        RouteBuild route;
        for (std::size_t i : order)
            route.stops.push_back(StopRef{0, i});
        route.name =
            !key.empty() ? key : stops[order.front()].name + u" - " + stops[order.back()].name;
        // Legs of length 0 that start on a stop left free on its junction (the first stop, or
        // one reached by such legs only): their stops take the edge the next leg leaves by.
        std::vector<std::size_t> waiting;
        auto settle = [&](const EdgePlace& place)
        {
            // Legs are added one for each pair of neighbouring stops, so leg n joins stops n and n
            // + 1 of the order; both are moved to the chosen edge and are no longer free.
            for (std::size_t leg : waiting)
            {
                route.legs[leg].pieces = {ZeroPiece(place)};
                for (std::size_t s : {leg, leg + 1})
                {
                    PlaceOn(graph, place, stops[order[s]]);
                    stops[order[s]].junction = 0;
                }
            }
            waiting.clear();
        };
        for (std::size_t k = 0; k + 1 < order.size(); ++k)
        {
            Continue(tracker);
            // References into the stops themselves, so what settle and PlaceOn change is seen
            // through from and to at once. Tests on a junction therefore have to come before the
            // calls that clear it.
            const InputRow& from = stops[order[k]];
            const InputRow& to = stops[order[k + 1]];
            if (SamePlace(graph, from, to))
            {
                // Two stops at one place (a stop repeated, a waypoint on a stop): nothing to
                // drive, however the edges there may be travelled.
                FoundPath zero;
                zero.cost = 0.0;
                // Both stops are still free, so no edge can be chosen yet. The index noted is the
                // one the leg gets when it is added below, for now without pieces.
                if (from.junction != 0 && to.junction != 0)
                    waiting.push_back(route.legs.size());
                else
                {
                    // At least one of the two is tied to an edge, and the other follows it. The
                    // place is copied because its directions are changed next.
                    const InputRow& fixed = from.junction != 0 ? to : from;
                    EdgePlace place = fixed.place;
                    // On in the direction of the edge arrived by, else one open to travel.
                    place.along =
                        graph.Impedance(SolverGraph::Directed(place.eid, true)) < kInfinity;
                    // A stop no longer free cannot follow a waiting leg, so the previous leg has
                    // pieces here. Keeping its direction on the same edge avoids turning round in
                    // a leg of no length.
                    if (!route.legs.empty() && from.junction == 0)
                    {
                        const PathPiece& last = route.legs.back().pieces.back();
                        if (SolverGraph::EidOf(last.directed) == place.eid)
                            place.along = SolverGraph::IsAlong(last.directed);
                    }
                    // Leaves exactly one way open, which ZeroPiece then takes.
                    place.against = !place.along;
                    // Legs that waited at this junction can now take the same edge.
                    if (from.junction != 0)
                        settle(place);
                    zero.pieces = {ZeroPiece(place)};
                    for (std::size_t s : {k, k + 1})
                        if (stops[order[s]].junction != 0)
                        {
                            PlaceOn(graph, fixed.place, stops[order[s]]);
                            stops[order[s]].junction = 0;
                        }
                }
                route.legs.push_back(std::move(zero));
                continue;
            }
            EdgePlace origin = from.place;
            // (A leg of length 0 still waiting for its edge leaves the stop free on its
            // junction, where any edge will do.)
            if (k > 0 && from.curb == kCurbNoUTurn && !route.legs.empty() &&
                !route.legs.back().pieces.empty())
            {
                // The way back is closed, so the next leg goes on in the direction the last one
                // arrived and makes no U-turn at the stop.
                const bool along = ArrivesAlong(route.legs.back());
                origin.along = along;
                origin.against = !along;
            }
            else if (k == 0)
            {
                origin.along = from.place.along;
                origin.against = from.place.against;
            }
            // A stop on a junction starts or ends the leg on whichever edge there is driven.
            std::vector<EdgePlace> origins{origin};
            if (from.junction != 0)
                origins = graph.PlacesAt(from.junction, true);
            std::vector<EdgePlace> targets{to.place};
            if (to.junction != 0)
                targets = graph.PlacesAt(to.junction, false);
            FoundPath best;
            std::size_t bestOrigin = 0;
            std::size_t bestTarget = 0;
            // Tries each possible departure edge and keeps the cheapest path. The strict
            // comparison lets the earlier origin and target win a tie. Without an origin, or when
            // no target is reached, best keeps its infinite cost and the test below fails the
            // solve.
            for (std::size_t o = 0; o < origins.size(); ++o)
            {
                auto found = graph.Search(origins[o], targets, 1);
                for (std::size_t t = 0; t < found.size(); ++t)
                    if (found[t].cost < best.cost)
                    {
                        best = std::move(found[t]);
                        bestOrigin = o;
                        bestTarget = t;
                    }
            }
            if (best.cost == kInfinity)
                FailSolve(SOLVER_E_NO_ROUTE, "No route was found from \"" + Utf8(from.name) +
                                                 "\" to \"" + Utf8(to.name) + "\".");
            if (from.junction != 0)
            {
                // The edge of departure is now known, so waiting legs take it first. The call
                // after it is still needed when nothing waited, as for a first stop on a junction.
                settle(origins[bestOrigin]);
                PlaceOn(graph, origins[bestOrigin], stops[order[k]]);
                stops[order[k]].junction = 0;
            }
            if (to.junction != 0)
            {
                // Ties the stop to the edge of arrival, so that this leg and the next meet on the
                // same edge.
                PlaceOn(graph, targets[bestTarget], stops[order[k + 1]]);
                stops[order[k + 1]].junction = 0; // the next leg leaves from the edge arrived on
            }
            route.legs.push_back(std::move(best));
        }
        if (!waiting.empty())
        {
            // Every stop at one junction: on an edge that leaves it, else one that reaches it.
            const InputRow& first = stops[order[waiting.front()]];
            // Legs still wait only if no leg ever left the junction, so any edge there serves. If
            // none is listed at all, the first stop's own place is used.
            std::vector<EdgePlace> places = graph.PlacesAt(first.junction, true);
            if (places.empty())
                places = graph.PlacesAt(first.junction, false);
            settle(places.empty() ? first.place : places.front());
        }
        routes.push_back(std::move(route));
    }
    return routes;
}

// Finds paths between incidents and facilities and makes a route for each of the nearest
// facilities of an incident. Both directions of travel fill the same table of paths, and the
// ranking after that does not depend on the direction.
std::vector<RouteBuild> RouteFacilities(const SolverGraph& graph,
                                        const SolverSettings& settings,
                                        std::vector<std::vector<InputRow>>& inputs,
                                        ICancelTracker* tracker)
{
    std::vector<InputRow>& incidents = inputs[0];
    std::vector<InputRow>& facilities = inputs[1];
    if (incidents.empty() || facilities.empty())
        FailSolve(SOLVER_E_NO_STOPS,
                  "A closest-facility solve needs at least one incident and one facility.");
    const bool toFacility = settings.travelDirection == kTravelToFacility;
    // Asking for 5 facilities where there are 3 gives 3.
    const std::size_t wanted =
        std::min<std::size_t>(static_cast<std::size_t>(settings.facilityCount), facilities.size());
    // paths[i][f]: the path between incident i and facility f in the direction of travel.
    std::vector<std::vector<FoundPath>> paths(incidents.size());
    if (toFacility)
    {
        // Targets stand in the order of the facilities, so the result at index f belongs to
        // facility f.
        std::vector<EdgePlace> targets;
        for (const InputRow& f : facilities)
            targets.push_back(f.place);
        for (std::size_t i = 0; i < incidents.size(); ++i)
        {
            Continue(tracker);
            // One search from each incident, told how many facilities are wanted.
            paths[i] = graph.Search(incidents[i].place, targets, wanted);
        }
    }
    else
    {
        std::vector<EdgePlace> targets;
        for (const InputRow& i : incidents)
            targets.push_back(i.place);
        // The table is filled a column at a time here, one facility after another, so each row
        // needs its full width first.
        for (auto& p : paths)
            p.resize(facilities.size());
        for (std::size_t f = 0; f < facilities.size(); ++f)
        {
            Continue(tracker);
            // Searches start at the facilities, so an incident's nearest ones are known only after
            // all of them have run. Hence no limit is set by passing the wanted count.
            auto found = graph.Search(facilities[f].place, targets, 0);
            for (std::size_t i = 0; i < incidents.size(); ++i)
                paths[i][f] = std::move(found[i]);
        }
    }
    std::vector<RouteBuild> routes;
    for (std::size_t i = 0; i < incidents.size(); ++i)
    {
        std::vector<std::size_t> order;
        // An infinite cost marks a facility that was not reached.
        for (std::size_t f = 0; f < facilities.size(); ++f)
            if (paths[i][f].cost != kInfinity)
                order.push_back(f);
        // A single incident that reaches nothing fails the whole solve.
        if (order.empty())
            FailSolve(SOLVER_E_NO_ROUTE,
                      "No facility was reached from \"" + Utf8(incidents[i].name) + "\".");
        // Being stable, the sort leaves facilities of equal cost in input order. With costs 7,
        // infinite and 4 and two wanted, the order is facility 2, then 0, and they get ranks 1 and
        // 2.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b)
                         { return paths[i][a].cost < paths[i][b].cost; });
        order.resize(std::min(order.size(), wanted));
        for (std::size_t r = 0; r < order.size(); ++r)
        {
            const std::size_t f = order[r];
            RouteBuild route;
            route.name = incidents[i].name + u" - " + facilities[f].name;
            route.incident = incidents[i].oid;
            route.facility = facilities[f].oid;
            route.rank = static_cast<std::int32_t>(r) + 1;
            // Stops are listed in the order of travel, and incidentStop below gives the incident's
            // index in that list.
            if (toFacility)
                route.stops = {StopRef{0, i}, StopRef{1, f}};
            else
                route.stops = {StopRef{1, f}, StopRef{0, i}};
            route.incidentStop = toFacility ? 0 : 1;
            route.legs.push_back(paths[i][f]);
            routes.push_back(std::move(route));
        }
    }
    return routes;
}

} // namespace rovadel::host::solver
