/*
 * Gives one row object the faces of a row, a feature or a buffer, according to its table and the
 * m_buffer flag. Attribute values pass straight to the storage's ReadValue and WriteValue, while
 * the shape is kept here in m_shape and read on first use. The flag m_shapeLoaded links the shape
 * methods: once a shape has been got or put, the row's own object counts, QueryLine stops
 * answering from the stored one, and Store tells the storage about it.
 */
#include "TableRow.h"

#include "TableFace.h"
#include "geometry/MultipartObject.h"
#include "geometry/ShapeObject.h"

#include <cstddef>
#include <limits>

namespace rovadel::host::gdb
{
// Null in gives null out, with no failure. The caller picks the error for a shape that cannot be
// cloned, so a copy made for a projection can fail with a different code from a plain one.
ComPtr<IGeometry> CopyOfShape(IGeometry* shape, HRESULT hr, const std::string& failure)
{
    if (shape == nullptr)
        return nullptr;
    // One of the host's geometries: a new one holding a copy of its shape, as its Clone makes,
    // without asking for its clone and geometry faces.
    if (detail::ShapeHolder* held = detail::AsShapeHolder(shape))
        return detail::NewGeometry(held->HeldShape());
    ComPtr<IClone> clone;
    ComPtr<IClone> copy;
    ComPtr<IGeometry> copied;
    if (FAILED(shape->QueryInterface(IidOf<IClone>(), clone.PutVoid())) ||
        FAILED(clone->Clone(copy.Put())) ||
        FAILED(copy->QueryInterface(IidOf<IGeometry>(), copied.PutVoid())))
        Fail(hr, failure);
    return copied;
}

TableRow::TableRow(TableFace* table, bool buffer) noexcept : m_table(table), m_buffer(buffer) {}

TableRow::~TableRow() = default;

bool TableRow::Of(const TableFace* table) const noexcept { return m_table.Get() == table; }

// The flags narrow what the one class offers. A buffer refuses IRow, IFeature and IRowText, and a
// row of a plain table refuses IFeature and IFeatureBuffer, so a table's buffer is left with
// IRowBuffer. The double casts pick one fixed path to bases that could be reached by several.
void* TableRow::FindInterface(REFIID iid) noexcept
{
    const bool feature = m_table->IsFeatureClass();
    if (iid == IidOf<IRowBuffer>())
        return static_cast<IRowBuffer*>(static_cast<IFeatureBuffer*>(this));
    if (iid == IidOf<IRow>())
        return m_buffer ? nullptr : static_cast<IRow*>(static_cast<IFeature*>(this));
    if (iid == IidOf<IFeature>())
        return (m_buffer || !feature) ? nullptr : static_cast<IFeature*>(this);
    if (iid == IidOf<IFeatureBuffer>())
        return feature ? static_cast<IFeatureBuffer*>(this) : nullptr;
    if (iid == IidOf<IRowText>())
        return m_buffer ? nullptr : static_cast<IRowText*>(this);
    return nullptr;
}

HRESULT TableRow::QueryText(std::int32_t index, const char16_t** text)
{
    if (text == nullptr)
        return E_POINTER;
    *text = nullptr;
    // The object id at 0, the shape and positions out of range are answered with S_FALSE, not with
    // an error as in get_Value.
    if (index <= 0 || index >= m_table->FieldCount() || index == m_table->ShapePosition())
        return S_FALSE;
    try
    {
        // A read that throws is also answered as S_FALSE with a null text; the error itself is not
        // passed on.
        return ReadText(index, *text) ? S_OK : S_FALSE;
    }
    catch (...)
    {
        *text = nullptr;
        return S_FALSE;
    }
}

HRESULT TableRow::QueryLine(const Vertex** vertices, std::int32_t* count, VARIANT_BOOL* zAware)
{
    if (vertices == nullptr || count == nullptr || zAware == nullptr)
        return E_POINTER;
    *vertices = nullptr;
    *count = 0;
    *zAware = VARIANT_FALSE;
    // A shape got or put through the row is the row's own, which may have changed since.
    if (m_buffer || m_shapeLoaded)
        return S_FALSE;
    try
    {
        // The vertices are lent, not copied: the pointer leads into the shape ReadLine returned,
        // so it is good for no longer than that shape. Lines of several parts are declined, since
        // one pointer and one count cannot say where a part ends.
        const detail::Shape* line = ReadLine();
        if (line == nullptr || line->type != kGeometryPolyline || line->vertices.empty() ||
            line->PartCount() != 1 ||
            line->vertices.size() >
                static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            return S_FALSE;
        *vertices = line->vertices.data();
        *count = static_cast<std::int32_t>(line->vertices.size());
        *zAware = line->zAware ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    catch (...)
    {
        // A stored shape that cannot be read fails as get_Shape reports it.
        return S_FALSE;
    }
}

HRESULT TableRow::get_Value(std::int32_t index, VARIANT* value)
{
    return GuardOut(m_table->CallsGdal(), IidOf<IRow>(), value,
                    [&]
                    {
                        if (index < 0 || index >= m_table->FieldCount())
                            Fail(E_INVALIDARG, "there is no field " + std::to_string(index));
                        if (index == 0)
                        {
                            // A row that has not been stored has a negative id and shows Null
                            // here, whereas get_OID answers -1 for it.
                            const std::int64_t oid = Oid();
                            if (oid < 0)
                                value->vt = VT_NULL;
                            else
                            {
                                value->vt = VT_I4;
                                value->lVal = static_cast<std::int32_t>(oid);
                            }
                            return S_OK;
                        }
                        if (index == m_table->ShapePosition())
                        {
                            ComPtr<IGeometry> shape;
                            const HRESULT hr = get_Shape(shape.Put());
                            if (FAILED(hr))
                                return hr;
                            if (!shape)
                                value->vt = VT_NULL;
                            else
                            {
                                value->vt = VT_UNKNOWN;
                                // Detach passes the reference on to the VARIANT, whose clearing
                                // releases it. It is the row's own shape, so changes made to it
                                // show in the row.
                                value->punkVal = shape.Detach();
                            }
                            return S_OK;
                        }
                        ReadValue(index, value);
                        return S_OK;
                    });
}

HRESULT TableRow::put_Value(std::int32_t index, VARIANT value)
{
    // A value goes into the row as it is held, not into the file: nothing here calls GDAL but the
    // storage's WriteValue, which keeps GDAL quiet itself where setting a value may make it speak.
    return GuardCalls(
        IidOf<IRow>(),
        [&]
        {
            if (index < 0 || index >= m_table->FieldCount())
                Fail(E_INVALIDARG, "there is no field " + std::to_string(index));
            if (index == m_table->ShapePosition())
            {
                // Null clears the shape through putref_Shape, which also marks it as loaded, so
                // the stored shape is not read back in its place.
                if (VariantIsNull(value))
                    return putref_Shape(nullptr);
                ComPtr<IGeometry> g;
                // The geometry has to come as VT_UNKNOWN; one held as VT_DISPATCH is refused as a
                // type mismatch.
                if (value.vt != VT_UNKNOWN || value.punkVal == nullptr ||
                    FAILED(value.punkVal->QueryInterface(IidOf<IGeometry>(), g.PutVoid())))
                    Fail(DISP_E_TYPEMISMATCH, "a shape field takes a geometry");
                return putref_Shape(g.Get());
            }
            WriteValue(index, value);
            return S_OK;
        });
}

HRESULT TableRow::get_Fields(IFields** fields) { return m_table->FieldsObject().CopyTo(fields); }

HRESULT TableRow::get_HasOID(VARIANT_BOOL* has) { return PutOut(has, VARIANT_TRUE); }

HRESULT TableRow::get_OID(std::int32_t* oid)
{
    const std::int64_t id = Oid();
    return PutOut(oid, id < 0 ? -1 : static_cast<std::int32_t>(id));
}

HRESULT TableRow::get_Table(ITable** table) { return ComPtr<ITable>(m_table.Get()).CopyTo(table); }

HRESULT TableRow::Store()
{
    return GuardFor(m_table->CallsGdal(), IidOf<IRow>(),
                    [&]
                    {
                        if (m_buffer)
                            return E_UNEXPECTED;
                        // The flag tells the storage whether the shape was got or put. Getting
                        // counts as well, because a caller may have changed the object it was
                        // given.
                        StoreRow(m_shapeLoaded);
                        return S_OK;
                    });
}

HRESULT TableRow::Delete()
{
    return GuardFor(m_table->CallsGdal(), IidOf<IRow>(),
                    [&]
                    {
                        // A buffer and a row without an object id have nothing stored to delete,
                        // so they are refused before the table is asked.
                        if (m_buffer || Oid() < 0)
                            return E_UNEXPECTED;
                        m_table->Remove(Oid());
                        return S_OK;
                    });
}

HRESULT TableRow::get_Shape(IGeometry** shape)
{
    return GuardOut(m_table->CallsGdal(), IidOf<IFeature>(), shape,
                    [&]
                    {
                        if (!m_shapeLoaded)
                        {
                            // The flag is set after the read, so a read that throws is tried again
                            // on the next call, while a null shape is remembered and not read
                            // twice. A buffer has no stored row and starts with no shape.
                            m_shape = m_buffer ? nullptr : ReadShape();
                            m_shapeLoaded = true;
                        }
                        return m_shape.CopyTo(shape);
                    });
}

HRESULT TableRow::get_ShapeCopy(IGeometry** shape)
{
    return GuardOut(
        m_table->CallsGdal(), IidOf<IFeature>(), shape,
        [&]
        {
            ComPtr<IGeometry> current;
            // Going through get_Shape loads the shape into the row, with the same effect on
            // QueryLine and Store as getting it directly.
            const HRESULT hr = get_Shape(current.Put());
            if (FAILED(hr))
                return hr;
            *shape = CopyOfShape(current.Get(), E_FAIL, "the shape cannot be copied").Detach();
            return S_OK;
        });
}

HRESULT TableRow::putref_Shape(IGeometry* shape)
{
    // Keeps the caller's object itself, unchecked and uncopied, so later changes to it reach the
    // row. Nothing is written until Store.
    m_shape = shape;
    m_shapeLoaded = true;
    return S_OK;
}
} // namespace rovadel::host::gdb
