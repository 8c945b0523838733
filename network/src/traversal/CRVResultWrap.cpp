/*
 * Loads the junction, edge and turn tables of a traversal result into memory and answers lookups
 * on them. Init finds out whether the host filled the tables backward, collects the restriction
 * names, then runs the Loader, which reads the rows, sorts the records by traversal id and builds
 * two maps from junction id to edges. Attribute values sit apart from the records in column sets,
 * and a record finds its own through a stored value row. That row stays right when the records are
 * reordered. The lookups rely on the same direction flag as the sorts.
 */
#include "network/CRVResultWrap.h"

#include "host/GeodatabaseIds.h"
#include "host/SolverIds.h"
#include "host/geodatabase/Fields.h"
#include "host/geodatabase/Tables.h"
#include "host/geometry/Point.h"
#include "host/solver/TraversalResult.h"
#include "host/solver/TraversalValues.h"
#include "network/ReadIntegerFieldValue.h" // DIRECTIONS_E_BAD_VALUE_TYPE
#include "network/SRestrictionAttributeList.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComPtr.h"
#include "traversal/TraversalValues.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

using rovadel::host::IField;
using rovadel::host::IFields;
using rovadel::host::ITable;
using rovadel::host::ITraversalResultQuery;
using rovadel::host::ITraversalResultValues;

namespace
{
constexpr std::u16string_view kForwardOrderProperty = u"FeaturesPopulatedInForwardTraversalOrder";
constexpr std::u16string_view kRouteIdField = u"RouteID";

// Compares instead of subtracting, because a - b can overflow for ids of opposite sign.
int CompareSigned(std::int32_t a, std::int32_t b) noexcept { return a < b ? -1 : (a > b ? 1 : 0); }

// Records by traversal-result id, ascending or descending.
template <class R> int CompareIdsAscending(const void* a, const void* b)
{
    return CompareSigned(static_cast<const R*>(a)->key.traversalId,
                         static_cast<const R*>(b)->key.traversalId);
}
template <class R> int CompareIdsDescending(const void* a, const void* b)
{
    return CompareIdsAscending<R>(b, a);
}

// Looks at the key alone, so a search can find some pair of a junction without knowing an edge
// position.
int CompareKeysAscending(const void* a, const void* b)
{
    return CompareSigned(static_cast<const SRVKeyPair*>(a)->key,
                         static_cast<const SRVKeyPair*>(b)->key);
}
int CompareKeysDescending(const void* a, const void* b) { return CompareKeysAscending(b, a); }
// qsort is not stable, so the edge position breaks ties and makes the order within one key
// definite. The descending form swaps the arguments and so reverses positions as well as keys.
int ComparePairsAscending(const void* a, const void* b)
{
    const int byKey = CompareKeysAscending(a, b);
    if (byKey != 0)
        return byKey;
    return CompareSigned(static_cast<const SRVKeyPair*>(a)->edgePosition,
                         static_cast<const SRVKeyPair*>(b)->edgePosition);
}
int ComparePairsDescending(const void* a, const void* b) { return ComparePairsAscending(b, a); }

// Sorting and searching a table must both take their comparator from here with the same flag; a
// search in the other direction would miss ids that are present.
template <class R> RVCompareFn IdComparator(bool reversed)
{
    return reversed ? &CompareIdsDescending<R> : &CompareIdsAscending<R>;
}

// The position of id in a table sorted by compare: the dense place (id - first id) when it
// carries the id, else a binary search widened to the first record of the id.
template <class R>
bool FindById(const CMyVector<R>& table,
              std::int32_t firstId,
              std::int32_t id,
              RVCompareFn compare,
              std::uint32_t* index)
{
    // With ids 1, 2, 3 and so on, id 5 is tried at place 4 without a search. In a descending table
    // 9, 8, 7 the id 7 gives -2 and falls through to the binary search. The subtraction is done in
    // 64 bits so that distant ids cannot overflow.
    const std::int64_t dense = static_cast<std::int64_t>(id) - firstId;
    const std::int64_t count = table.GetSize();
    if (dense >= 0 && dense < count &&
        table[static_cast<std::int32_t>(dense)].key.traversalId == id)
    {
        // Ids are unique in a host's tables; should one repeat, the first record counts.
        auto at = static_cast<std::int32_t>(dense);
        while (at > 0 && table[at - 1].key.traversalId == id)
            --at;
        *index = static_cast<std::uint32_t>(at);
        return true;
    }
    if (table.IsEmpty())
        return false;
    // The comparator reads nothing of the probe but its traversal id.
    R probe;
    probe.key.traversalId = id;
    const void* found =
        std::bsearch(&probe, table.GetData(), static_cast<std::size_t>(count), sizeof(R), compare);
    if (found == nullptr)
        return false;
    // bsearch may land on any of several equal records, hence the walk back to the first.
    auto at = static_cast<std::int32_t>(static_cast<const R*>(found) - table.GetData());
    while (at > 0 && table[at - 1].key.traversalId == id)
        --at;
    *index = static_cast<std::uint32_t>(at);
    return true;
}

// Sorts table by compare unless it already is in that order; answers the first id (-1 empty).
template <class R> std::int32_t SortById(CMyVector<R>& table, RVCompareFn compare)
{
    bool ordered = true;
    // Equal neighbours count as out of order too, so a table with repeated ids goes through qsort.
    for (std::int32_t k = 1; k < table.GetSize() && ordered; ++k)
        ordered = compare(&table[k - 1], &table[k]) < 0;
    // qsort moves records as raw bytes, so R has to stay trivially copyable.
    if (!ordered)
        std::qsort(table.GetData(), static_cast<std::size_t>(table.GetSize()), sizeof(R), compare);
    return table.IsEmpty() ? -1 : table[0].key.traversalId;
}

// Throws hr when it is a failure.
void Check(HRESULT hr)
{
    // Other success codes such as S_FALSE pass, which is why callers that need S_OK test for it
    // themselves.
    if (FAILED(hr))
        throw hr;
}

// The position of the field named by a traversal-result role in table; E_FAIL when absent.
std::int32_t RoleField(ITable* table, const qm::BString& name)
{
    std::int32_t index = -1;
    Check(table->FindField(name, &index));
    if (index < 0)
        throw E_FAIL;
    return index;
}

using NameGetter = HRESULT (ITraversalResultQuery::*)(BSTR*);

// The query knows what the role's field is called in this result, so the name is asked for before
// the field is looked up.
std::int32_t RoleField(ITraversalResultQuery* query, ITable* table, NameGetter getter)
{
    qm::BString name;
    Check((query->*getter)(name.Put()));
    return RoleField(table, name);
}

// The fields of one element table in their roles.
struct ColumnContext
{
    ComPtr<ITable> table;
    std::int32_t traversalId = -1;
    std::int32_t sourceId = -1;
    std::int32_t sourceOid = -1;
    std::int32_t elementId = -1;
    std::int32_t routeId = -1; // -1: no "RouteID"
    // Edges use all four places and turns the first two; ownCount tells how many are valid.
    std::int32_t own[4] = {-1, -1, -1, -1};
    std::int32_t ownCount = 0;

    // An absent "RouteID" stays at -1 and so matches no field position.
    bool IsRole(std::int32_t field) const
    {
        if (field == traversalId || field == sourceId || field == sourceOid || field == elementId ||
            field == routeId)
            return true;
        return std::find(own, own + ownCount, field) != own + ownCount;
    }
};

ColumnContext MakeColumnContext(ITraversalResultQuery* query, std::int32_t kind)
{
    ColumnContext context;
    Check(query->get_ElementTable(kind, context.table.Put()));
    if (!context.table)
        throw E_FAIL;
    ITable* table = context.table.Get();
    context.traversalId =
        RoleField(query, table, &ITraversalResultQuery::get_TraversalResultIDFieldName);
    context.sourceId = RoleField(query, table, &ITraversalResultQuery::get_SourceIDFieldName);
    context.sourceOid = RoleField(query, table, &ITraversalResultQuery::get_SourceOIDFieldName);
    context.elementId = RoleField(query, table, &ITraversalResultQuery::get_ElementIDFieldName);
    const qm::BString routeIdName(kRouteIdField);
    // Unlike the other roles, "RouteID" may be missing: a negative position is accepted and noted
    // as -1.
    Check(table->FindField(routeIdName, &context.routeId));
    if (context.routeId < 0)
        context.routeId = -1;
    std::vector<NameGetter> own;
    if (kind == rovadel::host::kTraversalEdges)
        own = {&ITraversalResultQuery::get_FromPositionFieldName,
               &ITraversalResultQuery::get_ToPositionFieldName,
               &ITraversalResultQuery::get_FromJunctionIDFieldName,
               &ITraversalResultQuery::get_ToJunctionIDFieldName};
    else if (kind == rovadel::host::kTraversalTurns)
        own = {&ITraversalResultQuery::get_FromEdgeIDFieldName,
               &ITraversalResultQuery::get_ToEdgeIDFieldName};
    // The order of the getters above fixes the slots: LoadEdges reads from position, to position,
    // from junction and to junction at own to own + 3, and LoadTurns reads from edge and to edge
    // at own and own + 1.
    for (NameGetter getter : own)
        context.own[context.ownCount++] = RoleField(query, table, getter);
    return context;
}

// A column being filled; a null value in it leaves the whole column out.
struct PendingColumn
{
    SRVAttributeColumn column;
    bool dropped = false;
};

// The columns of one set: every field outside the table's roles (and not the object id or the
// shape) that matcher accepts, in field order.
std::vector<PendingColumn> BuildColumns(const ColumnContext& context,
                                        CRVNetworkFieldMatcherI& matcher)
{
    ComPtr<IFields> fields;
    Check(context.table->get_Fields(fields.Put()));
    if (!fields)
        throw E_FAIL;
    std::int32_t count = 0;
    Check(fields->get_FieldCount(&count));
    std::vector<PendingColumn> columns;
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<IField> field;
        Check(fields->get_Field(i, field.Put()));
        // Role fields are loaded into the records themselves, so they must not turn up as
        // attribute columns too.
        if (!field || context.IsRole(i))
            continue;
        std::int32_t type = -1;
        Check(field->get_Type(&type));
        if (type == rovadel::host::kFieldObjectId || type == rovadel::host::kFieldGeometry)
            continue;
        qm::BString name;
        if (!matcher.Match(field.Get(), &name))
            continue;
        PendingColumn pending;
        // The column carries the attribute name the matcher gave, not the field name:
        // "Cumul_Length" is stored as "Length" by the cumulative matcher.
        pending.column.name = std::move(name);
        pending.column.fieldIndex = static_cast<std::uint32_t>(i);
        columns.push_back(std::move(pending));
    }
    return columns;
}

// One row's values at the fields a load reads, by slot (LoadFields): read in place for the whole
// table (ITraversalResultValues), or through the row, one value at a time as each is taken.
class RowValues
{
  public:
    // Keeps pointers to the row and the field list, so both must outlive this object.
    RowValues(rovadel::host::IRow* row, const std::vector<std::int32_t>& fields) noexcept
        : m_row(row), m_fields(&fields)
    {
    }
    explicit RowValues(const VARIANT* values) noexcept : m_values(values) {}

    // Valid until the next value is taken.
    const VARIANT& operator[](std::size_t slot)
    {
        if (m_values != nullptr)
            return m_values[slot];
        // The owner is made at the first value taken through a row; rows read in place do without
        // it.
        if (!m_read)
            m_read.emplace();
        Check(m_row->get_Value((*m_fields)[slot], m_read->Put()));
        return **m_read;
    }

  private:
    rovadel::host::IRow* m_row = nullptr;
    const std::vector<std::int32_t>* m_fields = nullptr;
    const VARIANT* m_values = nullptr;
    std::optional<rovadel::com::VariantOwner> m_read; // through the row
};

// Appends the row's value of every column (from slot first on); answers the record's value row.
std::int32_t ReadColumnValues(RowValues& values,
                              std::size_t first,
                              std::vector<PendingColumn>& columns,
                              std::int32_t rowIndex)
{
    for (std::size_t c = 0; c < columns.size(); ++c)
    {
        PendingColumn& pending = columns[c];
        const VARIANT& v = values[first + c];
        double value = 0.0;
        // One null condemns the column, but the remaining rows are still read and a value of the
        // wrong type still throws.
        if (v.vt == VT_NULL || v.vt == VT_EMPTY)
            pending.dropped = true;
        else if (!rovadel::network::detail::VariantToDouble(v, &value))
            throw DIRECTIONS_E_BAD_VALUE_TYPE;
        // A null adds 0 as well, so the column keeps one value per row and its indexes stay in
        // step with the rows.
        pending.column.values.Add(value);
    }
    // This is the row's place in loading order. With three rows reversed after loading, the record
    // that ends up at position 0 still carries value row 2 and so finds its own values.
    return rowIndex;
}

void StoreColumns(std::vector<PendingColumn>& columns, CRVColumnSet& set)
{
    // Columns are numbered by their place in the set, so leaving one out moves those after it down
    // by one.
    for (PendingColumn& pending : columns)
        if (!pending.dropped)
            set.Add(std::move(pending.column));
}

std::int32_t ReadInt(const VARIANT& v)
{
    std::int32_t value = 0;
    if (!rovadel::network::detail::VariantToInt32(v, &value))
        throw DIRECTIONS_E_BAD_VALUE_TYPE;
    return value;
}

double ReadDouble(const VARIANT& v)
{
    double value = 0.0;
    if (!rovadel::network::detail::VariantToDouble(v, &value))
        throw DIRECTIONS_E_BAD_VALUE_TYPE;
    return value;
}

// A junction's integers as ReadIntegerFieldValue reads them.
std::int32_t ReadJunctionInt(const VARIANT& v)
{
    std::uint32_t value = 0;
    if (!rovadel::network::detail::VariantToInteger32(v, &value))
        throw DIRECTIONS_E_BAD_VALUE_TYPE;
    // Values above 2147483647 wrap to negative: 4294967295 becomes -1.
    return static_cast<std::int32_t>(value);
}

// The slots of the fields every element table has (LoadFields).
enum EKeySlot : std::size_t
{
    kSlotTraversalId,
    kSlotSourceId,
    kSlotSourceOid,
    kSlotElementId,
    kSlotRouteId, // when the table has "RouteID"
};

// Each value is converted before the next one is taken, as RowValues requires. The converter is a
// parameter because junctions read their integers differently from edges and turns.
SRVElementKey ReadKey(RowValues& values, std::int32_t (*read)(const VARIANT&))
{
    SRVElementKey key;
    key.traversalId = read(values[kSlotTraversalId]);
    key.sourceId = read(values[kSlotSourceId]);
    key.sourceOid = read(values[kSlotSourceOid]);
    key.elementId = read(values[kSlotElementId]);
    return key;
}

// The point of a junction row's shape, when it has a non-empty point.
void ReadJunctionPoint(rovadel::host::IRow* row, SRVJunctionRecord& record)
{
    ComPtr<rovadel::host::IFeature> feature;
    // A row that is no feature, or has no shape, an empty one or one that is not a point, leaves
    // the record without a point and is no error.
    if (FAILED(ComPtr<rovadel::host::IRow>(row).As(feature)) || !feature)
        return;
    ComPtr<rovadel::host::IGeometry> shape;
    if (FAILED(feature->get_Shape(shape.Put())) || !shape)
        return;
    VARIANT_BOOL empty = VARIANT_TRUE;
    if (FAILED(shape->get_IsEmpty(&empty)) || empty != VARIANT_FALSE)
        return;
    ComPtr<rovadel::host::IPoint> point;
    if (FAILED(shape.As(point)) || !point)
        return;
    double x = 0.0;
    double y = 0.0;
    // Once a non-empty point is found, failing to read its coordinates does fail the load.
    Check(point->QueryCoords(&x, &y));
    record.x = x;
    record.y = y;
    record.hasPoint = 1;
}

// The positions a load reads, by slot: the key's, "RouteID" when the table has it, the table's
// own fields (ColumnContext::own), then those of each set of columns.
std::vector<std::int32_t> LoadFields(const ColumnContext& context,
                                     std::initializer_list<const std::vector<PendingColumn>*> sets)
{
    // For an edge table with "RouteID" the slots are 0-3 key, 4 route, 5-8 own fields and 9 the
    // first column. Without "RouteID" the own fields take 4-7 and the columns start at 8. The
    // loaders compute the same offsets, so a change here has to be made there too.
    std::vector<std::int32_t> fields = {context.traversalId, context.sourceId, context.sourceOid,
                                        context.elementId};
    if (context.routeId >= 0)
        fields.push_back(context.routeId);
    fields.insert(fields.end(), context.own, context.own + context.ownCount);
    for (const std::vector<PendingColumn>* set : sets)
        for (const PendingColumn& pending : *set)
            fields.push_back(static_cast<std::int32_t>(pending.column.fieldIndex));
    return fields;
}

// The rows of an element table in object-id order, each as its values at fields and, through
// the row, its junction point (null for a row read in place).
class TableRows
{
  public:
    TableRows(ITraversalResultValues* direct,
              std::int32_t kind,
              ITable* table,
              const std::vector<std::int32_t>& fields)
        : m_table(table), m_fields(fields)
    {
        // Without the direct interface nothing is read here, and ForEach goes through a cursor.
        if (direct == nullptr)
            return;
        std::int32_t count = 0;
        Check(table->RowCount(nullptr, &count));
        // Row-major buffer: the value of slot s in row r lies at r * fields.size() + s, which is
        // how ForEach steps through it.
        m_values.resize(static_cast<std::size_t>(count) * fields.size());
        std::int32_t rows = 0;
        const HRESULT hr =
            direct->ReadNumbers(kind, fields.data(), static_cast<std::int32_t>(fields.size()),
                                count, m_values.data(), &rows);
        Check(hr);
        // A success code other than S_OK means the numbers were not handed out, so the cursor is
        // used instead.
        if (hr != S_OK)
            return;
        m_direct = true;
        m_rows = rows;
        if (kind != rovadel::host::kTraversalJunctions)
            return;
        // Two doubles per row, x then y.
        m_xy.resize(2 * static_cast<std::size_t>(rows));
        m_has.resize(static_cast<std::size_t>(rows));
        std::int32_t pointRows = 0;
        const HRESULT points =
            direct->ReadJunctionPoints(rows, m_xy.data(), m_has.data(), &pointRows);
        Check(points);
        // Points the result does not hand out with the numbers are read row by row.
        if (points != S_OK || pointRows != rows)
            m_direct = false;
    }

    // Calls onRow(values, row, point) for every row: point is the junction point read in place
    // (x, y and whether there is one), or null where row gives it.
    template <class OnRow> void ForEach(OnRow&& onRow)
    {
        if (m_direct)
        {
            for (std::int32_t r = 0; r < m_rows; ++r)
            {
                const auto at = static_cast<std::size_t>(r);
                RowValues values(m_values.data() + at * m_fields.size());
                // Edges and turns have no point buffer, so their rows get a null point.
                const double* point = m_xy.empty() ? nullptr : m_xy.data() + 2 * at;
                onRow(values, static_cast<rovadel::host::IRow*>(nullptr), point,
                      m_has.empty() ? false : m_has[at] != 0);
            }
            return;
        }
        ComPtr<rovadel::host::ICursor> cursor;
        Check(m_table->Search(nullptr, VARIANT_TRUE, cursor.Put()));
        if (!cursor)
            throw E_FAIL;
        for (;;)
        {
            ComPtr<rovadel::host::IRow> row;
            const HRESULT hr = cursor->NextRow(row.Put());
            Check(hr);
            // The end of the table shows as a code other than S_OK or as a null row.
            if (hr != S_OK || !row)
                return;
            // The row lives for this pass of the loop only, so onRow must copy what it needs.
            RowValues values(row.Get(), m_fields);
            onRow(values, row.Get(), static_cast<const double*>(nullptr), false);
        }
    }

  private:
    ITable* m_table;
    // A reference to the loader's vector, which has to outlive this object.
    const std::vector<std::int32_t>& m_fields;
    bool m_direct = false;
    std::int32_t m_rows = 0;
    std::vector<VARIANT> m_values; // numbers only: they own nothing
    std::vector<double> m_xy;
    std::vector<std::uint8_t> m_has;
};

// Puts a table read in ascending object-id order into reading order: backward when the host
// populated it backward.
template <class R> void ToReadingOrder(CMyVector<R>& table, bool reversed)
{
    // Rows whose ids read 1, 2, 3 become 3, 2, 1, which is already the descending order SortById
    // checks for, so no sort follows.
    if (reversed)
        std::reverse(table.begin(), table.end());
}
} // namespace

// Fills the wrap's tables during Init. The three table loaders do not depend on one another, but
// BuildMaps has to come after LoadEdges, because the maps store positions in the finished edge
// table.
struct CRVResultWrap::Loader
{
    CRVResultWrap& wrap;
    ITraversalResultQuery* query;
    ITraversalResultValues* direct; // null: every table through its cursor

    void LoadJunctions()
    {
        const ColumnContext context = MakeColumnContext(query, rovadel::host::kTraversalJunctions);
        wrap.m_junctionsHaveRouteIds = context.routeId >= 0 ? 1 : 0;
        std::vector<PendingColumn> columns = BuildColumns(context, wrap.m_softMatcher);
        const std::vector<std::int32_t> fields = LoadFields(context, {&columns});
        // Junctions have no fields of their own, so the columns follow the key directly: slot 5
        // with "RouteID", slot 4 without.
        const std::size_t first = kSlotRouteId + (context.routeId >= 0 ? 1 : 0);
        TableRows rows(direct, rovadel::host::kTraversalJunctions, context.table.Get(), fields);
        rows.ForEach(
            [&](RowValues& values, rovadel::host::IRow* row, const double* point, bool hasPoint)
            {
                SRVJunctionRecord record;
                record.key = ReadKey(values, &ReadJunctionInt);
                if (context.routeId >= 0)
                    record.routeId = ReadJunctionInt(values[kSlotRouteId]);
                // A row is present only when the table is read through a cursor; the in-place path
                // passes the point's coordinates instead.
                if (row != nullptr)
                    ReadJunctionPoint(row, record);
                else if (hasPoint)
                {
                    record.x = point[0];
                    record.y = point[1];
                    record.hasPoint = 1;
                }
                // The size before Add is this record's loading position, which matches the index
                // its values get in the columns.
                record.valueRow = ReadColumnValues(values, first, columns, wrap.m_junctions.GetSize());
                wrap.m_junctions.Add(record);
            });
        StoreColumns(columns, wrap.m_columns[static_cast<std::uint32_t>(ERVColumnSet::Junction)]);
        // Runs after the values are stored; the columns keep their loading order while the records
        // move.
        ToReadingOrder(wrap.m_junctions, wrap.IsReversed());
        wrap.m_firstJunctionId =
            SortById(wrap.m_junctions, IdComparator<SRVJunctionRecord>(wrap.IsReversed()));
    }

    void LoadEdges()
    {
        const ColumnContext context = MakeColumnContext(query, rovadel::host::kTraversalEdges);
        CRVCumulativeAttributesMatcher cumulative;
        std::vector<PendingColumn> cumulativeColumns = BuildColumns(context, cumulative);
        // The two matchers go over the same fields independently, so "Cumul_Toll" lands in both
        // sets when "Toll" is an avoided restriction.
        std::vector<PendingColumn> softColumns = BuildColumns(context, wrap.m_softMatcher);
        const std::vector<std::int32_t> fields =
            LoadFields(context, {&cumulativeColumns, &softColumns});
        const std::size_t own = kSlotRouteId + (context.routeId >= 0 ? 1 : 0);
        // Cumulative columns start here and the soft restriction columns follow them, in the order
        // the sets were passed to LoadFields.
        const std::size_t first = own + static_cast<std::size_t>(context.ownCount);
        TableRows rows(direct, rovadel::host::kTraversalEdges, context.table.Get(), fields);
        rows.ForEach(
            [&](RowValues& values, rovadel::host::IRow*, const double*, bool)
            {
                SRVEdgeRecord record;
                record.key = ReadKey(values, &ReadInt);
                if (context.routeId >= 0)
                    record.routeId = ReadInt(values[kSlotRouteId]);
                record.fromPosition = ReadDouble(values[own]);
                record.toPosition = ReadDouble(values[own + 1]);
                record.fromJunctionId = ReadInt(values[own + 2]);
                record.toJunctionId = ReadInt(values[own + 3]);
                // Taken once, because both column sets gain one value for this row and so share
                // the index.
                const std::int32_t at = wrap.m_edges.GetSize();
                record.cumulativeRow = ReadColumnValues(values, first, cumulativeColumns, at);
                record.softRestrictionRow = ReadColumnValues(
                    values, first + cumulativeColumns.size(), softColumns, at);
                wrap.m_edges.Add(record);
            });
        StoreColumns(cumulativeColumns,
                     wrap.m_columns[static_cast<std::uint32_t>(ERVColumnSet::EdgeCumulative)]);
        StoreColumns(softColumns,
                     wrap.m_columns[static_cast<std::uint32_t>(ERVColumnSet::EdgeSoftRestriction)]);
        ToReadingOrder(wrap.m_edges, wrap.IsReversed());
        // The first id is kept for the direct lookup in FindById and must be renewed if the table
        // is ever reordered.
        wrap.m_firstEdgeId = SortById(wrap.m_edges, IdComparator<SRVEdgeRecord>(wrap.IsReversed()));
    }

    void LoadTurns()
    {
        const ColumnContext context = MakeColumnContext(query, rovadel::host::kTraversalTurns);
        wrap.m_turnsHaveRouteIds = context.routeId >= 0 ? 1 : 0;
        std::vector<PendingColumn> columns = BuildColumns(context, wrap.m_softMatcher);
        const std::vector<std::int32_t> fields = LoadFields(context, {&columns});
        const std::size_t own = kSlotRouteId + (context.routeId >= 0 ? 1 : 0);
        // With "RouteID" this is 5 + 2 = 7, without it 4 + 2 = 6.
        const std::size_t first = own + static_cast<std::size_t>(context.ownCount);
        TableRows rows(direct, rovadel::host::kTraversalTurns, context.table.Get(), fields);
        rows.ForEach(
            [&](RowValues& values, rovadel::host::IRow*, const double*, bool)
            {
                SRVTurnRecord record;
                record.key = ReadKey(values, &ReadInt);
                if (context.routeId >= 0)
                    record.routeId = ReadInt(values[kSlotRouteId]);
                record.fromEdgeId = ReadInt(values[own]);
                record.toEdgeId = ReadInt(values[own + 1]);
                record.valueRow = ReadColumnValues(values, first, columns, wrap.m_turns.GetSize());
                wrap.m_turns.Add(record);
            });
        StoreColumns(columns, wrap.m_columns[static_cast<std::uint32_t>(ERVColumnSet::Turn)]);
        ToReadingOrder(wrap.m_turns, wrap.IsReversed());
        wrap.m_firstTurnId = SortById(wrap.m_turns, IdComparator<SRVTurnRecord>(wrap.IsReversed()));
    }

    // Builds two indexes over the edges, m_mapA by from-junction and m_mapB by to-junction. An
    // edge at position 3 running from junction 10 to 11 adds {10, 3} to the first and {11, 3} to
    // the second.
    void BuildMaps()
    {
        const bool reversed = wrap.IsReversed();
        for (SRVKeyMap* map : {&wrap.m_mapA, &wrap.m_mapB})
        {
            // Both comparators have to agree on direction: pairCompare sorts the map and
            // keyCompare searches it.
            map->keyCompare = reversed ? &CompareKeysDescending : &CompareKeysAscending;
            map->pairCompare = reversed ? &ComparePairsDescending : &ComparePairsAscending;
        }
        for (std::int32_t i = 0; i < wrap.m_edges.GetSize(); ++i)
        {
            const SRVEdgeRecord& edge = wrap.m_edges[i];
            wrap.m_mapA.pairs.Add(SRVKeyPair{edge.fromJunctionId, i});
            wrap.m_mapB.pairs.Add(SRVKeyPair{edge.toJunctionId, i});
        }
        for (SRVKeyMap* map : {&wrap.m_mapA, &wrap.m_mapB})
        {
            // An empty array has no data pointer, which qsort must not be given.
            if (!map->pairs.IsEmpty())
            {
                std::qsort(map->pairs.GetData(), static_cast<std::size_t>(map->pairs.GetSize()),
                           sizeof(SRVKeyPair), map->pairCompare);
                // Read after the sort, since the direct lookup in FindKeyRange counts from the
                // first pair.
                map->firstKey = map->pairs[0].key;
            }
            // Set for an empty map as well; FindKeyRange tests for emptiness separately.
            map->sorted = 1;
        }
    }
};

CRVResultWrap::CRVResultWrap() = default;
CRVResultWrap::~CRVResultWrap() = default;

HRESULT CRVResultWrap::Init(IUnknown* solveResult, const SRestrictionAttributeList& restrictions)
{
    // The loaders report failure by throwing HRESULTs, so the whole body runs inside the boundary
    // helper.
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            if (solveResult == nullptr)
                return E_POINTER;
            const ComPtr<IUnknown> result(solveResult);
            ComPtr<ITraversalResultQuery> query;
            ComPtr<rovadel::host::ISolveResult> solve;
            // Both interfaces are needed: the query gives the tables and field names, the solve
            // result the properties.
            if (FAILED(result.As(query)) || !query || FAILED(result.As(solve)) || !solve)
                return E_NOINTERFACE;

            // The host tells the order it populated the tables in; the property is the host's
            // to set, so it is only read.
            ComPtr<rovadel::host::IPropertySet> properties;
            HRESULT hr = solve->get_Properties(properties.Put());
            if (FAILED(hr))
                return hr;
            if (properties)
            {
                const qm::BString name(kForwardOrderProperty);
                rovadel::com::VariantOwner forward;
                hr = properties->GetProperty(name, forward.Put());
                if (FAILED(hr))
                    return hr;
                // Starts at 1, so a property that is absent or not an integer means forward order;
                // only an explicit 0 reverses. The flag must be settled before loading, as every
                // sort and comparator depends on it.
                std::int32_t value = 1;
                if (hr == S_OK && rovadel::network::detail::VariantToInt32(*forward, &value) &&
                    value == 0)
                    m_reversed = 1;
            }

            // The names must be in place before the loaders run, because BuildColumns asks
            // m_softMatcher which fields to take. Restrictions that are not marked avoid are left
            // out.
            for (const SRestrictionAttribute& entry : restrictions.entries)
                if (entry.avoid != 0)
                    m_softMatcher.AddName(entry.name);

            // The tables' values in place where the result hands them out.
            ComPtr<ITraversalResultValues> direct;
            if (FAILED(result.As(direct)))
                direct = nullptr;
            Loader loader{*this, query.Get(), direct.Get()};
            loader.LoadJunctions();
            loader.LoadEdges();
            loader.LoadTurns();
            loader.BuildMaps();
            return S_OK;
        });
}

bool CRVResultWrap::FindJunction(std::int32_t id, std::uint32_t* index) const
{
    // The comparator must follow the direction LoadJunctions sorted in; IsReversed gives the same
    // answer for both once Init has set the flag.
    return FindById(m_junctions, m_firstJunctionId, id,
                    IdComparator<SRVJunctionRecord>(IsReversed()), index);
}

bool CRVResultWrap::FindEdge(std::int32_t id, std::uint32_t* index) const
{
    return FindById(m_edges, m_firstEdgeId, id, IdComparator<SRVEdgeRecord>(IsReversed()), index);
}

bool CRVResultWrap::FindTurn(std::int32_t id, std::uint32_t* index) const
{
    return FindById(m_turns, m_firstTurnId, id, IdComparator<SRVTurnRecord>(IsReversed()), index);
}

bool CRVResultWrap::FindJunctionByKey(std::uint32_t routeId,
                                      std::uint32_t a,
                                      std::uint32_t b,
                                      SRVJunctionRecord* record) const
{
    const auto first = static_cast<std::int32_t>(a);
    const auto second = static_cast<std::int32_t>(b);
    // A linear scan, because the table is sorted by traversal id and not by source. The first
    // junction from either source wins, in table order.
    for (const SRVJunctionRecord& junction : m_junctions)
    {
        if (junction.key.sourceId != first && junction.key.sourceId != second)
            continue;
        // Without a "RouteID" field the route cannot be told apart, so routeId is then ignored.
        if (m_junctionsHaveRouteIds != 0 && junction.routeId != static_cast<std::int32_t>(routeId))
            continue;
        *record = junction;
        // The copy gives up its value row, so it must not be used to look up column values.
        record->valueRow = -1;
        return true;
    }
    return false;
}

// Answers the inclusive range of pairs that share a key. For keys 4, 4, 7, 7, 7 and key 7, the
// direct guess is 7 - 4 = 3, which hits, and widening gives 2 to 4. Key 5 guesses place 1, finds 4
// there, and the search then reports nothing.
bool CRVResultWrap::FindKeyRange(const SRVKeyMap& map,
                                 std::int32_t key,
                                 std::uint32_t* first,
                                 std::uint32_t* last) const
{
    const std::int32_t count = map.pairs.GetSize();
    if (count == 0 || map.sorted == 0)
        return false;
    std::int32_t at = -1;
    const std::int64_t dense = static_cast<std::int64_t>(key) - map.firstKey;
    if (dense >= 0 && dense < count && map.pairs[static_cast<std::int32_t>(dense)].key == key)
        at = static_cast<std::int32_t>(dense);
    else
    {
        // The position 0 is a filler, since keyCompare ignores it.
        const SRVKeyPair probe{key, 0};
        const void* found =
            std::bsearch(&probe, map.pairs.GetData(), static_cast<std::size_t>(count),
                         sizeof(SRVKeyPair), map.keyCompare);
        if (found == nullptr)
            return false;
        at = static_cast<std::int32_t>(static_cast<const SRVKeyPair*>(found) - map.pairs.GetData());
    }
    // Keys repeat, so a hit can lie anywhere inside its run and both ends have to be sought.
    std::int32_t low = at;
    while (low > 0 && map.pairs[low - 1].key == key)
        --low;
    std::int32_t high = at;
    while (high + 1 < count && map.pairs[high + 1].key == key)
        ++high;
    *first = static_cast<std::uint32_t>(low);
    *last = static_cast<std::uint32_t>(high);
    return true;
}

bool CRVResultWrap::CollectEdges(const SRVElementKey& record,
                                 const SRVKeyMap& map,
                                 CRVEdgeList* list) const
{
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    // On failure the list is left as it was, including edges from an earlier call.
    if (!FindKeyRange(map, record.traversalId, &first, &last))
        return false;
    list->further.reset();
    // Both ends are inclusive, hence the + 1.
    list->count = last - first + 1;
    // The first edge is held in the list itself, so a junction with one edge needs no allocation;
    // three edges give an array of two.
    if (list->count > 1)
        list->further.reset(new SRVEdgeData[list->count - 1]);
    // The pairs carry the edges' positions: a key's run in the map says nothing about where its
    // edges stand in the edge table (junction rows of several routes may interleave).
    for (std::uint32_t p = first; p <= last; ++p)
    {
        const SRVEdgeData& edge = m_edges[map.pairs[static_cast<std::int32_t>(p)].edgePosition];
        // The pair after first goes to further[0], so the index is one less than its distance from
        // first.
        if (p == first)
            list->first = edge;
        else
            list->further[p - first - 1] = edge;
    }
    return true;
}

bool CRVResultWrap::FindAttributeColumn(const CRVColumnSet& set,
                                        const char16_t* name,
                                        std::uint32_t* index)
{
    if (name == nullptr)
        return false;
    const std::u16string_view wanted(name);
    // The first column of that name counts, and index is written only on a match.
    for (std::int32_t i = 0; i < set.GetSize(); ++i)
    {
        if (set[i].name == wanted)
        {
            *index = static_cast<std::uint32_t>(i);
            return true;
        }
    }
    return false;
}

double CRVResultWrap::GetColumnValue(ERVColumnSet set,
                                     std::uint32_t column,
                                     std::int32_t row) const noexcept
{
    // The row must be a record's stored value row, not its position in the sorted table, and the
    // column must lie within the set. A value row of -1, as FindJunctionByKey hands out, is not
    // valid here.
    return GetColumns(set)[static_cast<std::int32_t>(column)].values[row];
}
