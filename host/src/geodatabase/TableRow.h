#pragma once

// Rows, features and buffers of a table, over its storage (TableStorage.h): the faces are written
// here once; each storage derives its row, holding the row's content in its own form.

#include "TableStorage.h"
#include "host/ComObject.h"
#include "host/geodatabase/RowText.h"
#include "host/geometry/Geometry.h"

namespace rovadel::host::detail
{
struct Shape;
}

namespace rovadel::host::gdb
{
// A copy of a shape (null for none); fails with hr and failure when the shape cannot be copied.
ComPtr<IGeometry> CopyOfShape(IGeometry* shape, HRESULT hr, const std::string& failure);

class TableFace;

// A row, a feature, or a buffer not yet stored.
class TableRow : public ComObject<IFeature, IFeatureBuffer, IRowText>
{
  public:
    HRESULT get_Value(std::int32_t index, VARIANT* value) override;
    HRESULT QueryText(std::int32_t index, const char16_t** text) override;
    HRESULT QueryLine(const Vertex** vertices, std::int32_t* count, VARIANT_BOOL* zAware) override;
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

    // Whether the row is one of that table's.
    bool Of(const TableFace* table) const noexcept;

  protected:
    // table: the row's table, its storage (kept alive by the row).
    TableRow(TableFace* table, bool buffer) noexcept;
    ~TableRow() override;

    void* FindInterface(REFIID iid) noexcept override;

    // ---- the row's content, as the storage keeps it ----
    // The object id; negative for a row not stored yet.
    virtual std::int64_t Oid() const = 0;
    // The value at a position that is neither the object id nor the shape.
    virtual void ReadValue(std::int32_t index, VARIANT* value) const = 0;
    // The text ReadValue would give at such a position, where the storage keeps it as text (null
    // for a null value); false when it keeps something else or copies on reading.
    virtual bool ReadText(std::int32_t /*index*/, const char16_t*& /*text*/) const { return false; }
    // Sets the value at a position that is not the shape, checked and converted as the storage
    // stores it (the object id refused).
    virtual void WriteValue(std::int32_t index, const VARIANT& value) = 0;
    // A reader's own shape of the stored row; null when it has none.
    virtual ComPtr<IGeometry> ReadShape() = 0;
    // The shape ReadShape copies, where the storage keeps it unchanged until the row or the table
    // is next changed; null when it has none or keeps it in another form.
    virtual const detail::Shape* ReadLine() const { return nullptr; }
    // Stores the row (inserted when it has no object id yet), with the shape put when shapePut
    // (m_shape, maybe null), else the stored one.
    virtual void StoreRow(bool shapePut) = 0;

    // The shape a reader or a writer has: valid once m_shapeLoaded.
    bool m_shapeLoaded = false;
    ComPtr<IGeometry> m_shape;
    // The row's table, as the storage's own kind of table.
    template <class Table> Table* TableAs() const noexcept
    {
        return static_cast<Table*>(m_table.Get());
    }

  private:
    ComPtr<TableFace> m_table;
    bool m_buffer;
};
} // namespace rovadel::host::gdb
