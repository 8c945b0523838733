#include "GpkgRow.h"

namespace rovadel::host::gdb
{
namespace
{
const IID& kRowIid = IidOf<IRow>();
} // namespace

Row::Row(ComPtr<GpkgTable> table, FeaturePtr feature, bool buffer)
    : m_table(std::move(table)), m_feature(std::move(feature)), m_buffer(buffer)
{
}

void* Row::FindInterface(REFIID iid) noexcept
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
    return nullptr;
}

void Row::Refill(FeaturePtr feature)
{
    m_feature = std::move(feature);
    m_shapeLoaded = false;
    m_shape = nullptr;
}

HRESULT Row::get_Value(std::int32_t index, VARIANT* value)
{
    return Guard(kRowIid,
                 [&]
                 {
                     if (value == nullptr)
                         return E_POINTER;
                     VariantInit(value);
                     if (index < 0 || index >= m_table->FieldCount())
                         Fail(E_INVALIDARG, "there is no field " + std::to_string(index));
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
                             value->punkVal = shape.Detach();
                         }
                         return S_OK;
                     }
                     m_table->ReadValue(*m_feature, index, value);
                     return S_OK;
                 });
}

HRESULT Row::put_Value(std::int32_t index, VARIANT value)
{
    return Guard(kRowIid,
                 [&]
                 {
                     if (index < 0 || index >= m_table->FieldCount())
                         Fail(E_INVALIDARG, "there is no field " + std::to_string(index));
                     if (index == m_table->ShapePosition())
                     {
                         if (VariantIsNull(value))
                             return putref_Shape(nullptr);
                         ComPtr<IGeometry> g;
                         if (value.vt != VT_UNKNOWN || value.punkVal == nullptr ||
                             FAILED(value.punkVal->QueryInterface(IidOf<IGeometry>(), g.PutVoid())))
                             Fail(DISP_E_TYPEMISMATCH, "a shape field takes a geometry");
                         return putref_Shape(g.Get());
                     }
                     m_table->WriteValue(*m_feature, index, value);
                     return S_OK;
                 });
}

HRESULT Row::get_Fields(IFields** fields)
{
    if (fields == nullptr)
        return E_POINTER;
    *fields = m_table->FieldsObject().Detach();
    return S_OK;
}

HRESULT Row::get_HasOID(VARIANT_BOOL* has)
{
    if (has == nullptr)
        return E_POINTER;
    *has = VARIANT_TRUE;
    return S_OK;
}

HRESULT Row::get_OID(std::int32_t* oid)
{
    if (oid == nullptr)
        return E_POINTER;
    *oid = m_feature->GetFID() == OGRNullFID ? -1 : static_cast<std::int32_t>(m_feature->GetFID());
    return S_OK;
}

HRESULT Row::get_Table(ITable** table)
{
    if (table == nullptr)
        return E_POINTER;
    *table = static_cast<ITable*>(m_table.Get());
    (*table)->AddRef();
    return S_OK;
}

FeaturePtr Row::FeatureToInsert() const
{
    FeaturePtr f{m_feature->Clone()};
    if (!f)
        throw std::bad_alloc();
    if (m_shapeLoaded)
        m_table->SetShape(*f, m_shape.Get());
    return f;
}

HRESULT Row::Store()
{
    return Guard(kRowIid,
                 [&]
                 {
                     if (m_buffer)
                         return E_UNEXPECTED;
                     if (m_shapeLoaded)
                         m_table->SetShape(*m_feature, m_shape.Get());
                     m_table->Write(*m_feature, m_feature->GetFID() == OGRNullFID);
                     return S_OK;
                 });
}

HRESULT Row::Delete()
{
    return Guard(kRowIid,
                 [&]
                 {
                     if (m_buffer || m_feature->GetFID() == OGRNullFID)
                         return E_UNEXPECTED;
                     m_table->Remove(m_feature->GetFID());
                     return S_OK;
                 });
}

HRESULT Row::get_Shape(IGeometry** shape)
{
    return Guard(IidOf<IFeature>(),
                 [&]
                 {
                     if (shape == nullptr)
                         return E_POINTER;
                     *shape = nullptr;
                     if (!m_shapeLoaded)
                     {
                         m_shape = m_buffer ? nullptr : m_table->ShapeOf(*m_feature);
                         m_shapeLoaded = true;
                     }
                     return m_shape.CopyTo(shape);
                 });
}

HRESULT Row::get_ShapeCopy(IGeometry** shape)
{
    return Guard(IidOf<IFeature>(),
                 [&]
                 {
                     if (shape == nullptr)
                         return E_POINTER;
                     *shape = nullptr;
                     ComPtr<IGeometry> current;
                     const HRESULT hr = get_Shape(current.Put());
                     if (FAILED(hr) || !current)
                         return hr;
                     ComPtr<IClone> clone;
                     ComPtr<IClone> copy;
                     if (FAILED(current->QueryInterface(IidOf<IClone>(), clone.PutVoid())) ||
                         FAILED(clone->Clone(copy.Put())))
                         Fail(E_FAIL, "the shape cannot be copied");
                     return copy->QueryInterface(IidOf<IGeometry>(),
                                                 reinterpret_cast<void**>(shape));
                 });
}

HRESULT Row::putref_Shape(IGeometry* shape)
{
    m_shape = shape;
    m_shapeLoaded = true;
    return S_OK;
}

} // namespace rovadel::host::gdb
