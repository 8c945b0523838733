#pragma once

// The search and insert cursors of a table, over its storage (TableStorage.h).

#include "TableFace.h"
#include "host/ComObject.h"

namespace rovadel::host::gdb
{
// A search cursor (the ids selected when it was made, read as the storage reads them) or an
// insert cursor.
class TableCursor final : public ComObject<ICursor, IFeatureCursor>
{
  public:
    // Search cursor.
    TableCursor(ComPtr<TableFace> table, std::vector<std::int64_t> ids, bool recycling);
    // Insert cursor.
    explicit TableCursor(ComPtr<TableFace> table);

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
    template <class RowFace> HRESULT HandNext(const IID& iid, RowFace** row);
    HRESULT InsertFrom(IRowBuffer* buffer, VARIANT* oid);

    ComPtr<TableFace> m_table;
    std::unique_ptr<RowReader> m_reader; // null for an insert cursor
    bool m_recycling = false;
    ComPtr<TableRow> m_recycled;
};
} // namespace rovadel::host::gdb
