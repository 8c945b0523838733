#pragma once

// Search and insert cursors of a table.

#include "GpkgRow.h"

namespace rovadel::host::gdb
{
// A search cursor (the ids selected when it was made, their rows read a batch at a time by one
// statement each) or an insert cursor.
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
    // The stored row of the next id (null when it has none), m_next moved past it.
    FeaturePtr NextFeatureRead();
    HRESULT InsertFrom(IRowBuffer* buffer, VARIANT* oid);

    ComPtr<GpkgTable> m_table;
    bool m_insert;
    std::vector<std::int64_t> m_ids;
    std::size_t m_next = 0;
    // The rows of the ids from m_batchStart on, read together; read again from the next id when
    // the table has been written since (m_generation).
    std::vector<FeaturePtr> m_batch;
    std::size_t m_batchStart = 0;
    std::size_t m_batchSize = 0;
    std::uint64_t m_generation = 0;
    bool m_recycling = false;
    ComPtr<Row> m_recycled;
};
} // namespace rovadel::host::gdb
