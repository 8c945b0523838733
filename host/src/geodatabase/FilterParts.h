#pragma once

// What a query filter asks of a table, read once for a search: the parsed where clause, the sort
// keys of its postfix clause and, for a spatial filter, the window of its geometry's envelope in
// the class's spatial reference.

#include "WhereClause.h"
#include "host/geodatabase/Tables.h"
#include "host/geometry/SpatialReference.h"

#include <functional>
#include <string_view>
#include <vector>

namespace rovadel::host::gdb
{
struct FilterParts
{
    WhereFilter where;
    std::vector<SortKey> order;
    bool spatial = false;     // a window applies
    bool emptyWindow = false; // the filter geometry is empty: nothing is selected
    double xmin = 0.0, ymin = 0.0, xmax = 0.0, ymax = 0.0;
};

// Reads filter (null: every row) for a table whose fields lookup finds; isShapeField tells whether
// a name is the class's shape field. Fails with GDB_E_INVALID_WHERE, E_INVALIDARG or
// GDB_E_FIELD_NOT_FOUND as the geodatabase's searches do.
FilterParts ReadFilter(IQueryFilter* filter,
                       const FieldLookup& lookup,
                       bool featureClass,
                       const std::function<bool(std::string_view)>& isShapeField,
                       ISpatialReference* classReference);

// The rows a filter selects, kept with their sort keys as a table reads them.
class FilterHits
{
  public:
    explicit FilterHits(const FilterParts& parts) noexcept : m_parts(parts) {}
    // Keeps the row of that id when the where clause selects it; values gives its values by
    // position.
    void Consider(std::int64_t id, const RowValues& values);
    // The ids kept, in cursor order: by the sort keys, then by id. inIdOrder: the rows were
    // considered by increasing id (only the keys are left to sort by).
    std::vector<std::int64_t> Ids(bool inIdOrder);

  private:
    struct Hit
    {
        std::int64_t id;
        std::vector<FilterValue> keys;
    };
    const FilterParts& m_parts;
    std::vector<Hit> m_hits;
};
} // namespace rovadel::host::gdb
