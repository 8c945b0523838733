#pragma once

// The numbers and the junction points of a solve result's element tables read where the tables
// keep them, without the row object, the cursor step and the VARIANT copy of each value that a
// read through the tables' cursors makes (the conventions of host/solver/TraversalResult.h and
// host/geodatabase/Tables.h hold). A result may not offer it, and a result that offers it may
// refuse a table (S_FALSE); a reader then reads that table through its cursor.

#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

namespace rovadel::host
{
namespace ids
{
// The element tables' numbers read in place (ours).
inline constexpr char kIidTraversalResultValues[] = "5E0B8C1D-7F3A-4C62-9D4E-2B17A6C03F58";
} // namespace ids

struct ITraversalResultValues : IUnknown
{
    ROVADEL_INTERFACE(ITraversalResultValues, ids::kIidTraversalResultValues);

    // S_OK and the rows of the element table of kind (junctions, edges or turns) in the order a
    // search without a filter hands them out (ascending object id): row r's value at
    // positions[k] in values[r * count + k], as the row's get_Value gives it, and the number of
    // rows in rows. Every value is then VT_I2, VT_I4, VT_R4, VT_R8, VT_BOOL or VT_NULL, and owns
    // nothing. S_FALSE and rows 0 (values may be partly written) when a value would be of another
    // type (a text, a date, a blob), a position is the shape's, the table has more than capacity
    // rows, or the table is not kept where it can be read so. E_INVALIDARG for another kind or a
    // position that is no field; E_UNEXPECTED without a valid solve.
    virtual HRESULT ReadNumbers(std::int32_t kind,
                                const std::int32_t* positions,
                                std::int32_t count,
                                std::int32_t capacity,
                                VARIANT* values,
                                std::int32_t* rows) = 0;
    // S_OK and, row by row in the same order, the x and y of the point the junction row's
    // get_Shape gives (xy[2 * r], xy[2 * r + 1]) and whether it gives a non-empty point (has[r]
    // 1; else 0 and x and y 0), and the number of rows in rows. S_FALSE and rows 0 when the table
    // has more than capacity rows or is not kept where it can be read so; the failure of a
    // point's coordinates; E_UNEXPECTED without a valid solve.
    virtual HRESULT ReadJunctionPoints(std::int32_t capacity,
                                       double* xy,
                                       std::uint8_t* has,
                                       std::int32_t* rows) = 0;
};
} // namespace rovadel::host
