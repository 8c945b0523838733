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
} // namespace rovadel::host::gdb
