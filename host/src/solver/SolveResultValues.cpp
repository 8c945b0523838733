// The solve result's element tables read where the memory tables the solve wrote keep their rows
// (ITraversalResultValues): a reader of every row's numbers, the directions agent above all, then
// makes no row object, cursor step or VARIANT copy per value.

#include "geodatabase/MemoryTable.h"
#include "host/geometry/Point.h"
#include "platform/com/Boundary.h"
#include "solver/SolverObjects.h"

#include <cstddef>

namespace rovadel::host::solver
{
namespace
{
// The memory table of an element table; null for another kind of table.
gdb::MemoryTable* StoredTable(IFeatureClass* table)
{
    return table == nullptr ? nullptr : dynamic_cast<gdb::MemoryTable*>(table);
}

// Whether a stored value reads as a number or as VT_NULL (MemoryTable::Read), which it then is
// in read.
bool ReadNumber(const VARIANT& stored, VARIANT& read) noexcept
{
    switch (stored.vt)
    {
    case VT_EMPTY:
    case VT_NULL:
        read.vt = VT_NULL;
        return true;
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_BOOL:
        read = stored;
        return true;
    default:
        return false;
    }
}

// The point a stored row's shape gives, as its feature's get_Shape answers it: S_OK, or S_FALSE
// for none, an empty one or one that is no point; the failure of a point's coordinates.
HRESULT StoredPoint(const gdb::MemoryTable& table, const gdb::StoredRow& row, double& x, double& y)
{
    if (row.byPoints && !row.shape && row.points.size() <= 1)
    {
        // The point the shape would be made of (an empty one without a vertex).
        if (row.points.empty())
            return S_FALSE;
        x = row.points.front().X;
        y = row.points.front().Y;
        return S_OK;
    }
    IGeometry* shape = table.ShapeOf(row);
    if (shape == nullptr)
        return S_FALSE;
    VARIANT_BOOL empty = VARIANT_TRUE;
    if (FAILED(shape->get_IsEmpty(&empty)) || empty != VARIANT_FALSE)
        return S_FALSE;
    ComPtr<IPoint> point;
    if (FAILED(shape->QueryInterface(IidOf<IPoint>(), point.PutVoid())) || !point)
        return S_FALSE;
    return point->QueryCoords(&x, &y);
}

// Hands each stored row in object id order, with its place among those handed, to read (S_OK to
// go on); S_FALSE when there are more than capacity rows or read answers S_FALSE, a failure as
// read answers it. rows is how many were read, when the whole walk succeeds.
template <class Read>
HRESULT EachStoredRow(const gdb::MemoryTable& table, std::int32_t capacity, std::int32_t* rows,
                      Read&& read)
{
    std::int32_t found = 0;
    for (std::int64_t oid = 1; oid <= table.RowSlots(); ++oid)
    {
        const gdb::StoredRow* row = table.Find(oid);
        if (row == nullptr)
            continue;
        if (found == capacity)
            return S_FALSE;
        const HRESULT hr = read(oid, *row, found);
        if (hr != S_OK)
            return hr;
        ++found;
    }
    *rows = found;
    return S_OK;
}
} // namespace

HRESULT SolveResultObject::ReadNumbers(std::int32_t kind,
                                       const std::int32_t* positions,
                                       std::int32_t count,
                                       std::int32_t capacity,
                                       VARIANT* values,
                                       std::int32_t* rows)
{
    return com::RunAtBoundary(
        [&]() -> HRESULT
        {
            if (rows == nullptr || (count > 0 && positions == nullptr) ||
                (count > 0 && capacity > 0 && values == nullptr))
                return E_POINTER;
            *rows = 0;
            IFeatureClass* chosen = nullptr;
            if (!m_output.ElementClass(kind, chosen))
                return E_INVALIDARG;
            if (count < 0 || capacity < 0)
                return E_INVALIDARG;
            if (!m_valid || chosen == nullptr)
                return E_UNEXPECTED;
            gdb::MemoryTable* table = StoredTable(chosen);
            if (table == nullptr)
                return S_FALSE;
            for (std::int32_t k = 0; k < count; ++k)
            {
                if (positions[k] < 0 || positions[k] >= table->FieldCount())
                    return E_INVALIDARG;
                if (positions[k] == table->ShapePosition())
                    return S_FALSE;
            }
            if (table->StoredRowCount() > capacity)
                return S_FALSE;
            return EachStoredRow(
                *table, capacity, rows,
                [&](std::int64_t oid, const gdb::StoredRow& row, std::int32_t found) -> HRESULT
                {
                    VARIANT* out = values + static_cast<std::ptrdiff_t>(found) * count;
                    for (std::int32_t k = 0; k < count; ++k)
                    {
                        VariantInit(&out[k]);
                        if (positions[k] == 0)
                        {
                            out[k].vt = VT_I4;
                            out[k].lVal = static_cast<std::int32_t>(oid);
                        }
                        else if (!ReadNumber(
                                     *row.values[static_cast<std::size_t>(positions[k])], out[k]))
                            return S_FALSE;
                    }
                    return S_OK;
                });
        });
}

HRESULT SolveResultObject::ReadJunctionPoints(std::int32_t capacity,
                                              double* xy,
                                              std::uint8_t* has,
                                              std::int32_t* rows)
{
    return com::RunAtBoundary(
        [&]() -> HRESULT
        {
            if (rows == nullptr || (capacity > 0 && (xy == nullptr || has == nullptr)))
                return E_POINTER;
            *rows = 0;
            if (capacity < 0)
                return E_INVALIDARG;
            if (!m_valid || !m_output.junctions)
                return E_UNEXPECTED;
            gdb::MemoryTable* table = StoredTable(m_output.junctions.Get());
            if (table == nullptr || table->StoredRowCount() > capacity)
                return S_FALSE;
            return EachStoredRow(
                *table, capacity, rows,
                [&](std::int64_t, const gdb::StoredRow& row, std::int32_t found) -> HRESULT
                {
                    double x = 0.0;
                    double y = 0.0;
                    const HRESULT hr = StoredPoint(*table, row, x, y);
                    if (FAILED(hr))
                        return hr;
                    const bool point = hr == S_OK;
                    xy[2 * found] = point ? x : 0.0;
                    xy[2 * found + 1] = point ? y : 0.0;
                    has[found] = point ? 1 : 0;
                    return S_OK;
                });
        });
}
} // namespace rovadel::host::solver
