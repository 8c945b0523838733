#pragma once

// What one solve works with before it writes anything: VARIANT values and field lookup over host
// rows, the input rows with their network locations, and the routes found between them.

#include "solver/SolverObjects.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rovadel::host::solver
{
void Check(HRESULT hr);
std::u16string TextOf(BSTR text);

// An owned VARIANT.
class Value
{
  public:
    Value() { VariantInit(&m_v); }
    ~Value() { VariantClear(&m_v); }
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    Value(Value&& other) noexcept : m_v(other.m_v) { other.m_v.vt = VT_EMPTY; }
    static Value Integer(std::int32_t v);
    static Value Double(double v);
    static Value Date(double v);
    static Value Null();
    static Value Text(const std::u16string& text);
    VARIANT* Get() { return &m_v; }
    const VARIANT& operator*() const { return m_v; }

  private:
    VARIANT m_v;
};

// A number, date or boolean value as a double; nothing for other types (null included).
std::optional<double> NumberOf(const VARIANT& v);

// Field positions of a class by name (-1 when absent), found through the class once per name;
// the positions may be shared with other classes of the same fields.
class FieldMap
{
  public:
    explicit FieldMap(IClass* table)
        : m_table(table), m_positions(std::make_shared<FieldPositions>())
    {
    }
    FieldMap(IClass* table, std::shared_ptr<FieldPositions> positions)
        : m_table(table), m_positions(std::move(positions))
    {
    }
    std::int32_t operator()(std::u16string_view name);
    // The positions of the names make adds to a list, in order: found once for this use of
    // classes of these fields. Uses are the small numbers below.
    template <class Make> const std::vector<std::int32_t>& List(std::size_t use, Make&& make)
    {
        auto& lists = m_positions->lists;
        if (use >= lists.size())
            lists.resize(std::max(use + 1, kUseCount)); // once, so that lists never move
        if (!lists[use])
        {
            std::vector<std::u16string> names;
            make(names);
            std::vector<std::int32_t> positions;
            positions.reserve(names.size());
            for (const std::u16string& name : names)
                positions.push_back((*this)(name));
            lists[use] = std::move(positions);
        }
        return *lists[use];
    }
    static constexpr std::size_t kUseTraversal = 0; // a traversal class's rows
    static constexpr std::size_t kUseRoute = 1;     // the route rows
    static constexpr std::size_t kUseInputRead = 2; // an input class's rows read
    static constexpr std::size_t kUseInputWrite = 3;
    static constexpr std::size_t kUseCount = 4;

  private:
    IClass* m_table;
    std::shared_ptr<FieldPositions> m_positions;
};

// Writes or reads a field by name; a field the class lacks is skipped (reads give VT_EMPTY).
void Put(IRowBuffer* row, FieldMap& fields, std::u16string_view name, Value value);
Value Get(IRowBuffer* row, FieldMap& fields, std::u16string_view name);

// Days per unit of a time attribute; 0 for other units.
double DayFactor(std::int32_t units);

struct InputRow
{
    std::size_t classIndex = 0; // among the context's input classes
    std::int32_t oid = 0;
    std::u16string name;
    std::optional<std::u16string> routeName;
    std::optional<double> sequence;
    std::int32_t locationType = kLocationStop;
    std::int32_t curb = kCurbEitherSide;
    std::optional<double> windowStart;
    std::optional<double> windowEnd;
    std::vector<double> attr; // per cost attribute, 0 when null
    // The location.
    EdgePlace place;
    std::int32_t side = kSideRight;
    WKSPoint point{0.0, 0.0};
    std::int32_t sourceId = 0;
    std::int32_t sourceOid = -1;
    double posAlong = 0.0;
    // Located from a point that lies on this junction of the network (0: elsewhere), in either
    // direction: a route is then placed on an edge it drives, leaving or reaching the junction.
    std::int32_t junction = 0;
    // The row has a point of its own besides its network location.
    bool drawn = false;
    // Its point lies on its edge's centre line (within kOnLineMeters): the stop is on neither
    // side of the street.
    bool onLine = false;
};

// A point this close to its edge lies on it, not on one side.
inline constexpr double kOnLineMeters = 0.1;

struct StopRef
{
    std::size_t classIndex;
    std::size_t row;
};

struct RouteBuild
{
    std::u16string name;
    std::vector<StopRef> stops;
    std::vector<FoundPath> legs;
    // Closest facility.
    std::int32_t incident = -1;
    std::int32_t facility = -1;
    std::int32_t rank = 0;
    std::size_t incidentStop = 0; // index into stops
};

// The rows of one input class of the context.
std::vector<InputRow> ReadInputs(SolverContextObject& context, std::size_t classIndex);
// Finds the row's place on the network (from its location fields, or its point as
// SolverGraph::Locate finds it with the tolerance in metres).
void Locate(const SolverGraph& graph, INetworkQuery* query, double toleranceMeters, InputRow& in);
// The routes of a route solve (inputs[0] the stops) and of a closest-facility solve (inputs[0]
// the incidents, inputs[1] the facilities).
std::vector<RouteBuild> RouteStops(const SolverGraph& graph,
                                   std::vector<std::vector<InputRow>>& inputs,
                                   ICancelTracker* tracker);
std::vector<RouteBuild> RouteFacilities(const SolverGraph& graph,
                                        const SolverSettings& settings,
                                        std::vector<std::vector<InputRow>>& inputs,
                                        ICancelTracker* tracker);

bool ArrivesAlong(const FoundPath& leg);
bool DepartsAlong(const FoundPath& leg);
// The curb approach a way of travel gives a stop on a side.
std::int32_t CurbOf(bool along, std::int32_t side);
} // namespace rovadel::host::solver
