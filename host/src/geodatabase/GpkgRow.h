#pragma once

// Rows, features and buffers of a GeoPackage table: the faces of TableRow over a GDAL feature.

#include "GpkgTable.h"
#include "TableRow.h"

namespace rovadel::host::gdb
{
// A row, a feature, or a buffer not yet stored.
class Row final : public TableRow
{
  public:
    Row(ComPtr<GpkgTable> table, FeaturePtr feature, bool buffer);

    // Replaces the row's content (recycling cursors).
    void Refill(FeaturePtr feature);
    // A feature to insert: the values of this buffer with its shape.
    FeaturePtr FeatureToInsert() const;

  protected:
    std::int64_t Oid() const override;
    void ReadValue(std::int32_t index, VARIANT* value) const override;
    void WriteValue(std::int32_t index, const VARIANT& value) override;
    ComPtr<IGeometry> ReadShape() override;
    void StoreRow(bool shapePut) override;

  private:
    GpkgTable* Table() const noexcept { return TableAs<GpkgTable>(); }

    FeaturePtr m_feature;
};
} // namespace rovadel::host::gdb
