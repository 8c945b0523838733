#pragma once

// The faces of a table or feature class (ITable, IFeatureClass, IRandomAccessTable,
// IFeatureShapeReader, IClassLoad, ILoadPreparation, IDataset, IGeoDataset), written once over its
// storage (TableStorage.h): each storage derives its table from TableFace, answering the storage's
// hooks (rows, selection, counts, indexes, the extent, and where it has them transactions) and the
// face whose work is its own (in a GeoPackage the feature dataset). What both storages do to a
// value or a shape before they store it, and what a filter asks of the fields, is written here
// once.

#include "FieldObjects.h"
#include "FilterParts.h"
#include "StoredNumbers.h"
#include "TableRow.h"
#include "host/ComObject.h"
#include "host/geodatabase/Tables.h"
#include "host/geodatabase/Workspace.h"
#include "host/geometry/SpatialReference.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rovadel::host::gdb
{
class TableCursor;

// A value as both storages take it for a field (CheckValue): null, or what the field's type keeps
// of it.
struct CheckedValue
{
    bool null = false;
    double number = 0.0;             // whole numbers, numbers, dates
    std::string text;                // texts, as UTF-8
    std::vector<std::uint8_t> bytes; // blobs
};

// An index of a class as its storage keeps it: its name, whether it is unique, and the host
// positions of its fields.
struct IndexEntry
{
    std::string name;
    bool unique = false;
    std::vector<std::int32_t> positions;
};

class TableFace : public ComObject<ITable,
                                   IFeatureClass,
                                   IRandomAccessTable,
                                   IFeatureShapeReader,
                                   IClassLoad,
                                   ILoadPreparation,
                                   IDataset,
                                   IGeoDataset>,
                  public StoredNumberCheck
{
  public:
    // IClass
    HRESULT get_Fields(IFields** fields) override;
    HRESULT FindField(BSTR name, std::int32_t* index) override;
    HRESULT get_HasOID(VARIANT_BOOL* has) override;
    HRESULT get_OIDFieldName(BSTR* name) override;
    HRESULT AddIndex(IIndex* index) override;
    // The storage's indexes (StoredIndexes), each a frozen index of the class's own fields.
    HRESULT get_Indexes(IIndexes** indexes) override;
    // ITable
    HRESULT GetRow(std::int32_t oid, IRow** row) override;
    HRESULT GetRows(VARIANT oids, VARIANT_BOOL recycling, ICursor** cursor) override;
    HRESULT RowCount(IQueryFilter* filter, std::int32_t* count) override;
    HRESULT Search(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) override;
    HRESULT CreateRow(IRow** row) override;
    HRESULT CreateRowBuffer(IRowBuffer** buffer) override;
    HRESULT Insert(VARIANT_BOOL useBuffering, ICursor** cursor) override;
    // IFeatureClass
    HRESULT get_ShapeType(std::int32_t* type) override;
    HRESULT get_ShapeFieldName(BSTR* name) override;
    HRESULT get_FeatureType(std::int32_t* type) override;
    // A storage without feature datasets answers none (S_OK, no dataset).
    HRESULT get_FeatureDataset(IFeatureDataset** dataset) override;
    HRESULT GetFeature(std::int32_t oid, IFeature** feature) override;
    HRESULT GetFeatures(VARIANT oids, VARIANT_BOOL recycling, IFeatureCursor** cursor) override;
    HRESULT FeatureCount(IQueryFilter* filter, std::int32_t* count) override;
    HRESULT Search(IQueryFilter* filter, VARIANT_BOOL recycling, IFeatureCursor** cursor) override;
    HRESULT CreateFeature(IFeature** feature) override;
    HRESULT CreateFeatureBuffer(IFeatureBuffer** buffer) override;
    HRESULT Insert(VARIANT_BOOL useBuffering, IFeatureCursor** cursor) override;
    // IRandomAccessTable
    HRESULT CreateReader(IQueryFilter* subFields,
                         VARIANT_BOOL recycling,
                         IRandomAccessReader** reader) override;
    // IFeatureShapeReader (ShapeCopyOf)
    HRESULT ReadShape(std::int32_t oid, IGeometry** shape) override;
    // IClassLoad
    HRESULT put_LoadOnlyMode(VARIANT_BOOL on) override;
    HRESULT get_LoadOnlyMode(VARIANT_BOOL* on) override;
    // ILoadPreparation
    HRESULT PrepareLoad(BSTR options, std::int32_t first, std::int32_t second) override;
    // IDataset
    HRESULT get_Name(BSTR* name) override;
    HRESULT get_Type(std::int32_t* type) override;
    HRESULT get_Workspace(IWorkspace** workspace) override;
    // IGeoDataset
    HRESULT get_SpatialReference(ISpatialReference** reference) override;
    HRESULT get_Extent(IEnvelope** extent) override;

    const std::string& Name() const noexcept { return m_name; }
    // The fields (frozen).
    ComPtr<IFields> FieldsObject() const;

    // The position of the field of that name (case ignored); -1 when none.
    std::int32_t PositionOf(std::string_view name) const;
    // The name and the host type of the field at a position.
    const std::string& FieldName(std::int32_t position) const { return FieldAt(position).name; }
    std::int32_t FieldType(std::int32_t position) const { return FieldAt(position).type; }
    // The layout of the fields (LayOut): host positions count the object id (always 0) and the
    // shape field (-1 for a table).
    bool IsFeatureClass() const noexcept { return m_shapePosition >= 0; }
    std::int32_t FieldCount() const noexcept { return m_fieldCount; }
    std::int32_t ShapePosition() const noexcept { return m_shapePosition; }

    // ---- the storage's hooks ----
    // A new row object over the stored row of that id, null when there is none; for oid -1, a new
    // row (buffer: a buffer) with no object id and no values.
    virtual ComPtr<TableRow> RowObject(std::int64_t oid, bool buffer) = 0;
    // A new row object over the stored row of that id; null when there is none.
    ComPtr<TableRow> StoredRowObject(std::int64_t oid);
    // A reader's own copy of the shape of the stored row of that id (null when it has none), as
    // its row's get_Shape answers it; GDB_E_ROW_NOT_FOUND when there is no such row. Through the
    // row object here; a storage that keeps its shapes reads them without one.
    virtual ComPtr<IGeometry> ShapeCopyOf(std::int32_t oid);
    // The ids of the rows the filter selects, in cursor order.
    virtual std::vector<std::int64_t> SelectIds(IQueryFilter* filter) = 0;
    // A reader of the rows of these ids, in this order.
    virtual std::unique_ptr<RowReader> ReadRows(std::vector<std::int64_t> ids) = 0;
    // Deletes the stored row of that id (GDB_E_ROW_NOT_FOUND when there is none).
    virtual void Remove(std::int64_t oid) = 0;
    // Stores a new row of the values and the shape of a buffer (one of this table's own, or of
    // another kind, read by position); answers its object id.
    virtual std::int64_t InsertBuffer(IRowBuffer* buffer) = 0;
    // The number of stored rows.
    virtual std::int32_t StoredRowCount() = 0;
    // Stores a new index of the class (its name checked, its fields at these positions, none the
    // shape).
    virtual void CreateIndex(const std::string& name,
                             bool unique,
                             const std::vector<std::int32_t>& positions) = 0;
    // The indexes of the class, in the order they are listed.
    virtual std::vector<IndexEntry> StoredIndexes() = 0;
    // Enters (on) or leaves the load-only mode the class is not in yet; a storage without
    // transactions keeps the mode for callers that ask it back, and does nothing here.
    virtual void ChangeLoadMode(bool) {}
    // The workspace of the class; null once it has gone.
    virtual IWorkspace* WorkspaceObject() const noexcept { return m_workspaceFace; }
    // The envelope of the stored shapes in the class's reference; false when there is none.
    virtual bool StoredExtent(double& xmin, double& ymin, double& xmax, double& ymax) = 0;
    // The table whose cursors and readers this face hands out: itself, or the table a face that
    // stands for another (StandFor) stands for.
    virtual TableFace& Served() noexcept { return *this; }

    // Whether the storage's calls go through GDAL (its faces then keep GDAL's printing quiet):
    // fixed when the table is made (or StandFor).
    bool CallsGdal() const noexcept { return m_callsGdal; }

  protected:
    // callsGdal: whether the storage's calls go through GDAL.
    explicit TableFace(bool callsGdal) noexcept : m_callsGdal(callsGdal) {}
    void* FindInterface(REFIID iid) noexcept override;

    // Takes the name, the fields (laid out again, which gives the shape's kind and reference) and
    // the boundary of another table, for a face whose storage hooks go to that table.
    void StandFor(const TableFace& other);
    // Reads the field count, the shape's position and, from the shape field's definition, the
    // shape's type, Z and M awareness and reference from m_fields, once they are made.
    void LayOut() noexcept;
    // What a filter asks of this table's fields (null: every row).
    FilterParts ReadFilterParts(IQueryFilter* filter) const;

    // The geometry type of a shape the class may store (a path for a polyline class, a ring for a
    // polygon class); E_INVALIDARG for another.
    std::int32_t CheckedShapeType(IGeometry* shape) const;
    // Reads a buffer of another kind by position (not the object id): value takes each value by
    // its position, shape the shape (null when it has none) at the shape's.
    template <class Value, class Shape>
    void ReadForeignBuffer(IRowBuffer* buffer, Value&& value, Shape&& shape) const
    {
        for (std::int32_t i = 1; i < FieldCount(); ++i)
        {
            VariantHolder v;
            if (FAILED(buffer->get_Value(i, v.Get())))
                Fail(E_INVALIDARG, "the buffer's values cannot be read");
            if (i != ShapePosition())
            {
                value(i, *v);
                continue;
            }
            ComPtr<IGeometry> g;
            if ((*v).vt == VT_UNKNOWN && (*v).punkVal != nullptr)
                (*v).punkVal->QueryInterface(IidOf<IGeometry>(), g.PutVoid());
            shape(g.Get());
        }
    }
    // Checks a value for the field at a position that is not the shape, as every storage stores
    // it: the object id is refused (E_INVALIDARG), a value of the wrong kind is
    // DISP_E_TYPEMISMATCH, a whole number beyond the field's range DISP_E_OVERFLOW, a text longer
    // than the field's width (UTF-16 units) E_INVALIDARG; each naming the field.
    CheckedValue CheckValue(std::int32_t position, const VARIANT& value) const;
    // A shape the class may store (CheckedShapeType, its type answered in type), in the class's
    // reference: a copy projected into it when it is in another (GDB_E_FAILED when it cannot be),
    // else the shape itself, or a copy of it when copy is set.
    ComPtr<IGeometry> ShapeToStore(IGeometry* shape, bool copy, std::int32_t& type) const;
    // Makes a shape Z- and M-aware as the class is: the class's awareness holds for every shape
    // it stores.
    void GiveAwareness(IGeometry* shape) const;
    // GDB_E_ROW_NOT_FOUND: the table "has no <kind><oid>".
    [[noreturn]] void FailNotFound(std::int32_t oid, const char* kind) const;

    std::string m_name;
    ComPtr<Fields> m_fields; // frozen
    std::int32_t m_shapeType = 0;
    bool m_hasZ = false;
    bool m_hasM = false;
    ComPtr<ISpatialReference> m_reference;
    // The last shape's reference found to be the class's (references do not change once made),
    // so that the shapes of one reference are compared with the class's once.
    mutable ComPtr<ISpatialReference> m_sameReference;
    bool m_loadMode = false;
    IWorkspace* m_workspaceFace = nullptr; // the storage keeps it alive, or empties this

  private:
    const Field& FieldAt(std::int32_t position) const
    {
        return *static_cast<const Field*>(
            m_fields->items[static_cast<std::size_t>(position)].Get());
    }

    bool m_callsGdal;
    std::int32_t m_fieldCount = 0;
    std::int32_t m_shapePosition = -1;
    // The row object of a stored row; GDB_E_ROW_NOT_FOUND ("has no <kind><oid>") when none.
    ComPtr<TableRow> FoundRow(std::int32_t oid, const char* kind);
    // A search cursor over these ids, or an insert cursor, of the table served.
    ComPtr<TableCursor> NewCursor(std::vector<std::int64_t> ids, VARIANT_BOOL recycling);
    ComPtr<TableCursor> NewInsertCursor();
    // Hands out a new row or buffer (buffer) with no values as RowFace.
    template <class RowFace> HRESULT NewRow(const IID& iid, bool buffer, RowFace** row);
};
} // namespace rovadel::host::gdb
