#pragma once

// Search and insert cursors of a table.

#include "GpkgRow.h"

namespace rovadel::host::gdb
{
// A search cursor (the ids selected when it was made) or an insert cursor.
class Cursor final : public ComObject<ICursor, IFeatureCursor>
{
  public:
    // Search cursor.
    Cursor(ComPtr<GpkgTable> table, std::vector<std::int64_t> ids, bool recycling);
    // Insert cursor.
    explicit Cursor(ComPtr<GpkgTable> table);

    HRESULT NextRow(IRow** row) override;
    HRESULT InsertRow(IRowBuffer* buffer, VARIANT* oid) override;
    HRESULT NextFeature(IFeature** feature) override;
    HRESULT InsertFeature(IFeatureBuffer* buffer, VARIANT* oid) override;
    HRESULT Flush() override;
    HRESULT get_Fields(IFields** fields) override;
    HRESULT FindField(BSTR name, std::int32_t* index) override;

  protected:
    void* FindInterface(REFIID iid) noexcept override;

  private:
    ComPtr<Row> Next();
    HRESULT InsertFrom(IRowBuffer* buffer, VARIANT* oid);

    ComPtr<GpkgTable> m_table;
    bool m_insert;
    std::vector<std::int64_t> m_ids;
    std::size_t m_next = 0;
    bool m_recycling = false;
    ComPtr<Row> m_recycled;
};
} // namespace rovadel::host::gdb
