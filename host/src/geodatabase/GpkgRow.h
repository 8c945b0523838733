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
    // Inserts the row's values with its shape as a new row of its table and answers the new id;
    // the row stays what it was (a buffer unstored, a stored row with its own id).
    std::int64_t InsertAsNew();

  protected:
    std::int64_t Oid() const override;
    void ReadValue(std::int32_t index, VARIANT* value) const override;
    void WriteValue(std::int32_t index, const VARIANT& value) override;
    ComPtr<IGeometry> ReadShape() override;
    void StoreRow(bool shapePut) override;

  private:
    GpkgTable* Table() const noexcept { return TableAs<GpkgTable>(); }
    // A buffer's values given since, put into its feature.
    void PutGiven() const;

    FeaturePtr m_feature;
    // A buffer's values checked as they are set, by position, which stand in place of its
    // feature's until it is read or goes through GDAL: a load binds them straight from here.
    mutable std::vector<std::optional<CheckedValue>> m_given;
    bool m_buffer;
};
} // namespace rovadel::host::gdb
