#pragma once

// Tables and feature classes kept in memory: the same faces, field positions, value conversions,
// object ids, filters and cursors as the GeoPackage tables, without a file or SQL behind them.
// Object ids count from 1 in insert order and are never given out twice. Rows, features and
// buffers handed out hold copies of the stored values until they are stored.

#include "FieldObjects.h"
#include "GdbSupport.h"
#include "TableFace.h"
#include "TableRow.h"
#include "WhereClause.h"
#include "geometry/Shape.h"
#include "host/ComObject.h"
#include "host/geodatabase/Tables.h"
#include "host/geodatabase/Workspace.h"
#include "host/geometry/SpatialReference.h"
#include "host/geometry/Wks.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rovadel::host::gdb
{
class MemoryRow;
class MemoryWorkspace;

// The values of a stored row, one per field: an array of the row's own, or a part of its table's
// blocks (MemoryTable::BlockRow), which the table keeps.
class StoredValues
{
  public:
    StoredValues() noexcept = default;
    explicit StoredValues(std::size_t count)
        : m_own(std::make_unique<VariantHolder[]>(count)), m_data(m_own.get()), m_size(count)
    {
    }
    StoredValues(VariantHolder* part, std::size_t count) noexcept : m_data(part), m_size(count) {}

    VariantHolder& operator[](std::size_t at) noexcept { return m_data[at]; }
    const VariantHolder& operator[](std::size_t at) const noexcept { return m_data[at]; }
    std::size_t size() const noexcept { return m_size; }
    VariantHolder* begin() noexcept { return m_data; }
    VariantHolder* end() noexcept { return m_data + m_size; }
    const VariantHolder* begin() const noexcept { return m_data; }
    const VariantHolder* end() const noexcept { return m_data + m_size; }

  private:
    std::unique_ptr<VariantHolder[]> m_own;
    VariantHolder* m_data = nullptr;
    std::size_t m_size = 0;
};

// The bytes of a stored shape: the row's own, or a part of its table's blocks
// (MemoryTable::BlockBytes).
class StoredBytes
{
  public:
    const std::uint8_t* data() const noexcept { return m_data; }
    std::size_t size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }
    // The row's own copy of these bytes.
    void assign(const std::uint8_t* first, const std::uint8_t* last)
    {
        m_own.assign(first, last);
        m_data = m_own.data();
        m_size = m_own.size();
    }
    // Bytes the row's table keeps.
    void Refer(const std::uint8_t* bytes, std::size_t size) noexcept
    {
        m_own.clear();
        m_data = bytes;
        m_size = size;
    }
    // No bytes; those of the row's own are kept for another assign.
    void clear() noexcept
    {
        m_own.clear();
        m_data = nullptr;
        m_size = 0;
    }
    // No bytes, and their storage given back.
    void Release() noexcept
    {
        std::vector<std::uint8_t>().swap(m_own);
        m_data = nullptr;
        m_size = 0;
    }

  private:
    std::vector<std::uint8_t> m_own;
    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
};

// The values of one row by host position (the object-id and shape slots stay empty) and its
// shape with the envelope of its vertices. A row appended by its vertices, or placed with its
// shape as WKB, keeps them and makes its shape object when it is first read (ShapeOf); the WKB
// is given back then, since the shape object answers for it from that on.
struct StoredRow
{
    StoredValues values;
    mutable ComPtr<IGeometry> shape;
    std::vector<WKSPoint> points; // the vertices of a row appended by them: one part
    bool byPoints = false;
    mutable StoredBytes wkb; // the shape of a row placed by PlaceRow, until read
    double xmin = 0.0, ymin = 0.0, xmax = 0.0, ymax = 0.0;
    bool hasExtent = false;
    // Read without the values of the table's deferred positions (MemoryTable::DeferValues),
    // which stay empty until the row is completed.
    bool partial = false;
    // The row, its values and its texts are in its table's blocks (MemoryTable::BlockRow).
    bool inBlock = false;
    // Made from its file's record with its shape alone: each attribute value stays empty until
    // it is first read, and is made then from the record (RowMaker::MakeValue).
    bool lazy = false;

    StoredRow() noexcept = default;
    explicit StoredRow(std::size_t fields) : values(fields) {}
    // Takes the envelope of a shape as the row's (an empty shape gives none).
    void TakeExtentOf(IGeometry* of);
};

// Deletes a row of its own; a row in its table's blocks is left to them.
struct StoredRowRelease
{
    void operator()(StoredRow* row) const noexcept
    {
        if (!row->inBlock)
            delete row;
    }
};

// Empties a stored value: one that owns nothing (a number, a date, a null) needs no call.
inline void ClearStored(VARIANT* value)
{
    switch (value->vt)
    {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_DATE:
    case VT_BOOL:
        value->vt = VT_EMPTY;
        return;
    default:
        VariantClear(value);
    }
}

// What tables made alike share besides their frozen fields: the storage of rows the tables have
// given up, kept for the rows they append later (values empty, shapes released, vertex lists
// emptied but not freed).
struct MemoryShared
{
    std::vector<std::unique_ptr<StoredRow>> rows;
};

// What a table's fields and shape are: frozen, so that tables made alike may share them.
struct MemorySchema
{
    ComPtr<Fields> fields;
    std::shared_ptr<MemoryShared> shared; // by the tables made alike
};

class MemoryTable;

// Reads the values a table read from a file left for later (MemoryTable::DeferValues): the values
// of its deferred positions, as the first read would have made them (the same values, the same
// numbers noted as unreadable), from the state of the file that read saw.
class DeferredValues
{
  public:
    virtual ~DeferredValues() = default;
    // Fills the deferred values of the stored row of oid.
    virtual void Complete(MemoryTable& table, std::int64_t oid, StoredRow& row) = 0;
    // Fills the deferred values of every partial row of the table (MemoryTable::Completed says
    // which rows are partial).
    virtual void CompleteAll(MemoryTable& table) = 0;
    // Fills the deferred values of the partial stored rows of these ids together; a row it cannot
    // fill, or any row after a failure, stays partial for Complete to fill or refuse on its own.
    virtual void CompleteSome(MemoryTable& table, const std::vector<std::int64_t>& oids) = 0;
};

// Makes the rows of a table read from a file that keeps them as the file stores them
// (MemoryTable::MakeRowsLater), each when it is first asked for.
class RowMaker
{
  public:
    virtual ~RowMaker() = default;
    // The row of oid (one the table keeps) in the table's blocks (BlockRow), as a read of the
    // table at its open would have placed it: the values of the positions the table reads
    // (ReadsAt), of every position when whole, its shape and envelope; partial when it leaves
    // values to the table's deferred reader. The table places it.
    virtual StoredRow* Make(MemoryTable& table, std::int64_t oid, bool whole) = 0;
    // The value at position (an attribute) of the row of oid that Make made lazy
    // (StoredRow::lazy), into value (empty), as Make would have made it.
    virtual void MakeValue(MemoryTable& table,
                           std::int64_t oid,
                           std::int32_t position,
                           VARIANT& value) = 0;
    // Whether the row of oid (kept, not made) holds at these positions (of number fields) values
    // that its making reads as they are, so that it notes no number its field cannot answer
    // (NoteUnreadableNumber); false when unsure, and the row is made to see.
    virtual bool NotesNoNumber(std::int64_t oid, const std::vector<std::int32_t>& positions) = 0;
};

class MemoryTable final : public TableFace
{
  public:
    // A table of these frozen fields in host positions (the object id first, then the shape of a
    // feature class, whose definition gives the shape's type, awareness and reference).
    MemoryTable(MemoryWorkspace* workspace,
                std::string name,
                ComPtr<Fields> fields,
                std::shared_ptr<MemoryShared> shared = nullptr);
    ~MemoryTable() override;

    MemorySchema Schema() const;
    // A table read from a file that cannot be written back: rows are neither stored, inserted nor
    // deleted (GDB_E_FAILED, naming the table).
    void MakeReadOnly() noexcept { m_readOnly = true; }
    // The workspace has gone; the table keeps its rows but answers no workspace.
    void Detach() noexcept { m_workspaceFace = nullptr; }

    // TableFace: indexes kept as descriptions (they change no search), listed by name. A memory
    // class is in no feature dataset.
    void CreateIndex(const std::string& name,
                     bool unique,
                     const std::vector<std::int32_t>& positions) override;
    std::vector<IndexEntry> StoredIndexes() override;

    // TableFace
    ComPtr<TableRow> RowObject(std::int64_t oid, bool buffer) override;
    std::int32_t StoredRowCount() override { return m_rowCount; }

    // ---- for rows and cursors ----
    // The stored row of that id, with all its values (a partial row is completed first); null
    // when none.
    const StoredRow* Find(std::int64_t oid) const;
    // The stored row of that id as it was read: a partial row holds the values of the positions
    // the table read (ReadsAt) and its shape; null when none.
    const StoredRow* FindAsRead(std::int64_t oid) const;
    // Whether a row of that id is stored (made or not).
    bool HoldsRow(std::int64_t oid) const noexcept
    {
        if (oid < 1 || oid > static_cast<std::int64_t>(m_rows.size()))
            return false;
        const auto slot = static_cast<std::size_t>(oid - 1);
        return m_rows[slot] != nullptr || Unmade(slot);
    }
    // Whether every stored row holds the value of that position as read (not deferred, or every
    // row completed).
    bool ReadsAt(std::int32_t position) const noexcept
    {
        return m_deferredAt.empty() || !m_deferredAt[static_cast<std::size_t>(position)];
    }
    // ---- for a table read from a file ----
    // The values of these positions (attributes: neither the object id nor the shape) are left
    // out of the rows placed as partial, and read by reader when a row is first asked for (Find).
    // After a number of rows completed one by one, the rest are completed at once. Like the
    // shapes made on first use (ShapeOf), the completion changes the stored rows: a table is
    // read by one thread at a time.
    void DeferValues(const std::vector<std::int32_t>& positions,
                     std::unique_ptr<DeferredValues> reader);
    // The rows of these object ids (rising, from 1, within 32 bits, the highest last; null
    // oids: every id from 1 to last) are kept by maker as their file stores them and made into
    // stored rows when first asked for (FindAsRead, Find), so that a reader of a few rows makes
    // only those; called before any row is placed, after DeferValues. Like the completion of
    // deferred values, the making changes the table: a table is read by one thread at a time.
    void MakeRowsLater(std::int64_t last,
                       const std::vector<std::int64_t>* oids,
                       std::unique_ptr<RowMaker> maker);
    // For the deferred reader: the stored row of that id while it is partial (null otherwise),
    // and the mark of a row it has filled.
    StoredRow* PartialRow(std::int64_t oid) noexcept;
    void Completed(StoredRow& row) noexcept;
    // Completes every partial row.
    void CompleteRows() const;
    // Completes, when the row of ids[from] is partial, the partial rows of ids[from] and of the
    // ids after it together (a cursor's rows as it reaches the first): that row as Find does, the
    // others as far as they can be read now (any left are completed when they are asked for).
    void CompleteAhead(const std::vector<std::int64_t>& ids, std::size_t from) const;
    // The highest object id given so far (rows deleted since included).
    std::int64_t RowSlots() const noexcept { return static_cast<std::int64_t>(m_rows.size()); }
    // Sets one value (not the shape) of a stored row as a row's Store keeps it, converted as
    // Convert does.
    void UpdateValue(std::int64_t oid, std::int32_t position, const VARIANT& value);
    // Converts a value for a host position as the GeoPackage tables store it (not the shape).
    void Convert(std::int32_t position, const VARIANT& value, VARIANT* stored) const;
    // Converts a value as Convert does in place of a kept one, which stays when it is refused.
    void Replace(std::int32_t position, const VARIANT& value, VariantHolder& kept) const;
    // The value a reader sees of a stored value.
    static void Read(const VARIANT& stored, VARIANT* value);
    // The shape as stored: checked against the class's type, projected into its reference.
    ComPtr<IGeometry> StoredShape(IGeometry* shape) const;
    // The shape of the class's type of one part of these vertices, in that reference (E_FAIL
    // with failure when it cannot be made).
    ComPtr<IGeometry> OnePartShape(const std::vector<WKSPoint>& points,
                                   ISpatialReference* reference,
                                   const char* failure) const;
    // Writes values and a shape as StoredShape made it (kept as it is, never changed again):
    // inserts (oid < 0) or replaces; answers the object id.
    std::int64_t
    Write(std::int64_t oid, const std::vector<VariantHolder>& values, IGeometry* shape);
    // A row to fill for AppendRow: from the spare storage of the tables made alike when there is
    // some, its values empty (VT_EMPTY) and one per field.
    std::unique_ptr<StoredRow> NewRow();
    // Appends a row NewRow gave, its values as Convert made them (by host position) and, for a
    // feature class with a shape, its shape as the vertices of one part in the class's reference
    // (a point: one vertex; none: an empty shape); the envelope is that of the vertices. Answers
    // the object id.
    std::int64_t AppendRow(std::unique_ptr<StoredRow> row, bool withShape = true);
    // Places a row read from a file at its object id (above every id placed before; the ids
    // between stay free): its values as Convert makes them and its shape as ISO WKB in the
    // class's reference (empty: none), with the envelope of its vertices when hasExtent is set.
    void PlaceRow(std::int64_t oid, std::unique_ptr<StoredRow> row);
    // The same for a row BlockRow gave, which stays in the table's blocks.
    void PlaceRow(std::int64_t oid, StoredRow* row);
    // ---- the blocks of rows placed from a file, kept as long as the table: a reader of many rows
    // gives them no storage of their own ----
    // A row to fill for PlaceRow, its values empty and one per field. A row given and not placed
    // stays in the blocks, empty, until BlockRow gives it again.
    StoredRow* BlockRow();
    // Room for size bytes (a row's shape: StoredBytes::Refer).
    std::uint8_t* BlockBytes(std::size_t size);
    // Storage whose bytes rows of the table refer to (StoredBytes::Refer), kept as long as the
    // table (the pages a table kept as its records was read in).
    void KeepBytes(std::vector<std::unique_ptr<std::uint8_t[]>> bytes);
    // A text as a stored value of a row BlockRow gave, at a position whose value is never changed
    // or completed (one of the positions read with the rows); the same text as NewBstr makes.
    BSTR BlockText(std::string_view utf8);
    // A number the file of a table read from it stores in a form the field at that position
    // cannot answer (StoredNumbers.h); of each field, the one of the lowest object id is kept.
    void NoteUnreadableNumber(std::int32_t position, std::int64_t oid, std::string why);
    // StoredNumberCheck: of the numbers noted; none for a table made in memory.
    std::optional<UnreadableNumber>
    FindUnreadableNumber(const std::vector<std::string>* fields) override;
    // The stored shape of a row (made from its vertices on first use); null when it has none.
    IGeometry* ShapeOf(const StoredRow& row) const;
    // The coordinates of a row's stored shape as ShapeOf's object holds them, read from the row's
    // WKB without making that object while none is made (a reader of every row's vertices, such
    // as a network's open, then leaves the table no object per row); false when the row has no
    // shape. Fails as ShapeOf does on a shape that cannot be read.
    bool StoredVertices(const StoredRow& row, detail::Shape& shape) const;
    // TableFace: a copy of the stored shape (ShapeOf), without a row object.
    ComPtr<IGeometry> ShapeCopyOf(std::int32_t oid) override;
    void Remove(std::int64_t oid) override;
    // TableFace: the ids of the rows the filter selects, in cursor order.
    std::vector<std::int64_t> SelectIds(IQueryFilter* filter) override;
    // TableFace: rows read from the stored ones as the cursor reaches them.
    std::unique_ptr<RowReader> ReadRows(std::vector<std::int64_t> ids) override;
    std::int64_t InsertBuffer(IRowBuffer* buffer) override;

  protected:
    // The envelope of the stored shapes' envelopes.
    bool StoredExtent(double& xmin, double& ymin, double& xmax, double& ymax) override;

  private:
    // The values a stored row has: one per field.
    std::size_t Slots() const noexcept { return static_cast<std::size_t>(FieldCount()); }
    void CheckWritable() const;
    // GDB_E_ROW_NOT_FOUND, naming the table, unless a row of that id is stored.
    void CheckFound(std::int64_t oid) const;
    // GDB_E_FAILED once the next object id would not fit 32 bits.
    void CheckRoom() const;
    // E_INVALIDARG unless the row has one value per field.
    void CheckValueCount(const StoredRow& row) const;
    // The rows that read their values in place (MemoryRow::Load): listed while they do, and made
    // to copy them before a stored row is changed, replaced or deleted.
    friend class MemoryRow;
    void Reading(MemoryRow* row);
    void DoneReading(MemoryRow* row) noexcept;
    void CopyForReaders();
    // Fails, naming the table, when a stored shape's WKB could not be read.
    void CheckStoredShape(HRESULT read) const;
    FilterValue FilterValueOf(const StoredRow& row, std::int64_t oid, int position) const;
    // Places a row at its object id (PlaceRow), leaving it to the caller to hold it there.
    void Place(std::int64_t oid, StoredRow* row);
    // Completes a partial row (Find), or every one after enough of them.
    void Complete(std::int64_t oid, StoredRow& row) const;
    // The stored row of a kept oid not made yet (MakeRowsLater), made and placed; every such row.
    StoredRow* Make(std::int64_t oid) const;
    void MakeRows() const;
    // The stored row of that id, made when it is not, completed when complete and it is
    // partial, its values of a lazy row left as they are; null when none.
    StoredRow* Row(std::int64_t oid, bool complete) const;
    // The value at position of a stored row of that id, made first when the row is lazy; every
    // value of a lazy row, which is lazy no more.
    const VARIANT& ValueOf(const StoredRow& row, std::int64_t oid, std::int32_t position) const;
    void MakeValues(const StoredRow& row, std::int64_t oid) const;
    bool Unmade(std::size_t slot) const noexcept
    {
        return m_unmadeRows > 0 && m_rows[slot] == nullptr && m_unmade[slot];
    }

    // Storage of the rows placed from a file (BlockRow), declared before the rows, which hold
    // those of its rows without owning them.
    struct Blocks;
    std::unique_ptr<Blocks> m_blocks;
    std::vector<std::unique_ptr<StoredRow, StoredRowRelease>> m_rows; // by object id - 1; null
                                                                      // once deleted
    std::int32_t m_rowCount = 0;
    bool m_readOnly = false;
    struct NotedNumber
    {
        std::int32_t position;
        std::int64_t oid;
        std::string why;
    };
    std::vector<NotedNumber> m_unreadable; // by position, the first of each
    std::vector<IndexEntry> m_indexes;
    std::shared_ptr<MemoryShared> m_shared;
    std::vector<MemoryRow*> m_readers; // rows reading in place (their m_readerSlot)
    // The positions left for later, and what reads them, until no row is partial (completing a
    // row is a read: its values are the table's from the start).
    mutable std::vector<bool> m_deferredAt;
    mutable std::unique_ptr<DeferredValues> m_deferred;
    mutable std::int64_t m_partialRows = 0;
    mutable std::int64_t m_completedAlone = 0; // rows completed one by one
    // The rows kept to be made (MakeRowsLater), by object id - 1, while any is left.
    mutable std::unique_ptr<RowMaker> m_maker;
    mutable std::vector<bool> m_unmade;
    mutable std::int64_t m_unmadeRows = 0;
    mutable bool m_lazyRows = false; // a row was made lazy: the maker stays for its values
};

// A row, a feature, or a buffer not yet stored: the faces of TableRow over a copy of the stored
// values.
class MemoryRow final : public TableRow
{
  public:
    MemoryRow(ComPtr<MemoryTable> table, std::int64_t oid, bool buffer);
    ~MemoryRow() override;

    // Loads the stored row of oid (recycling cursors). Its values are read where the table keeps
    // them, without a copy, until the row is written or the table changes a stored row (the row
    // then takes a copy of what it read first, so that it answers the values of its load).
    void Load(std::int64_t oid);
    // The row's values, copied from the stored row first when it reads them in place.
    const std::vector<VariantHolder>& Values();
    // The shape a write takes, as the table stores it: the one put, or the stored one.
    ComPtr<IGeometry> ShapeToWrite();

  protected:
    std::int64_t Oid() const override { return m_oid; }
    void ReadValue(std::int32_t index, VARIANT* value) const override;
    bool ReadText(std::int32_t index, const char16_t*& text) const override;
    void WriteValue(std::int32_t index, const VARIANT& value) override;
    ComPtr<IGeometry> ReadShape() override;
    const detail::Shape* ReadLine() const override;
    void StoreRow(bool shapePut) override;

  private:
    friend class MemoryTable;
    MemoryTable* Table() const noexcept { return TableAs<MemoryTable>(); }
    // Copies the values of the stored row read in place into the row's own, and leaves the
    // table's list of readers.
    void CopyStored();
    // The stored row's shape, made when first asked for (a reader of values alone, as most
    // cursors' readers are, leaves it unmade).
    IGeometry* StoredShape() const;

    std::int64_t m_oid;
    std::vector<VariantHolder> m_values;  // the row's own values, unless it reads them in place
    const StoredRow* m_inPlace = nullptr; // the stored row read in place; null: m_values
    std::size_t m_readerSlot = 0;         // its place among the table's readers
    mutable ComPtr<IGeometry> m_storedShape; // the stored row's shape, once m_storedShapeRead
    mutable bool m_storedShapeRead = true;
};
} // namespace rovadel::host::gdb
