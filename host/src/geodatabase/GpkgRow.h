#pragma once

// Rows, features and buffers of a table.

#include "GpkgTable.h"

namespace rovadel::host::gdb
{
// A row, a feature, or a buffer not yet stored.
class Row final : public ComObject<IFeature, IFeatureBuffer>
{
  public:
    Row(ComPtr<GpkgTable> table, FeaturePtr feature, bool buffer);

    HRESULT get_Value(std::int32_t index, VARIANT* value) override;
    HRESULT put_Value(std::int32_t index, VARIANT value) override;
    HRESULT get_Fields(IFields** fields) override;
    HRESULT get_HasOID(VARIANT_BOOL* has) override;
    HRESULT get_OID(std::int32_t* oid) override;
    HRESULT get_Table(ITable** table) override;
    HRESULT Store() override;
    HRESULT Delete() override;
    HRESULT get_Shape(IGeometry** shape) override;
    HRESULT get_ShapeCopy(IGeometry** shape) override;
    HRESULT putref_Shape(IGeometry* shape) override;

    // Replaces the row's content (recycling cursors).
    void Refill(FeaturePtr feature);
    // A feature to insert: the values of this buffer with its shape.
    FeaturePtr FeatureToInsert() const;

  protected:
    void* FindInterface(REFIID iid) noexcept override;

  private:
    ComPtr<GpkgTable> m_table;
    FeaturePtr m_feature;
    bool m_buffer;
    bool m_shapeLoaded = false;
    ComPtr<IGeometry> m_shape;
};
} // namespace rovadel::host::gdb
