#pragma once

// One table or feature class of a GeoPackage (a GDAL layer), and its random-access reader.

#include "GpkgWorkspace.h"
#include "StoredNumbers.h"
#include "WhereClause.h"

#include <map>
#include <optional>
#include <unordered_map>

namespace rovadel::host::gdb
{
class Row;

// One table or feature class (a GDAL layer).
class GpkgTable final : public ComObject<ITable,
                                         IFeatureClass,
                                         IRandomAccessTable,
                                         IClassLoad,
                                         ILoadPreparation,
                                         IDataset,
                                         IGeoDataset>,
                        public StoredNumberCheck
{
  public:
    GpkgTable(ComPtr<GpkgWorkspace> workspace, OGRLayer* layer);
    ~GpkgTable() override;

    // IClass
    HRESULT get_Fields(IFields** fields) override;
    HRESULT FindField(BSTR name, std::int32_t* index) override;
    HRESULT get_HasOID(VARIANT_BOOL* has) override;
    HRESULT get_OIDFieldName(BSTR* name) override;
    HRESULT AddIndex(IIndex* index) override;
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

    // ---- for rows and cursors ----
    bool IsFeatureClass() const { return m_shapePosition >= 0; }
    std::int32_t FieldCount() const { return static_cast<std::int32_t>(m_columns.size()); }
    ComPtr<IFields> FieldsObject() const { return ComPtr<IFields>(m_fields.Get()); }
    std::int32_t ShapePosition() const { return m_shapePosition; }
    std::int32_t PositionOf(std::string_view name) const;
    // The stored row of that id; null when none.
    FeaturePtr Fetch(std::int64_t oid);
    // The stored rows of these ids, by one statement (one read of the file) for them all: one
    // feature per id in the same order, null where no row has the id (a repeated id gets a copy).
    std::vector<FeaturePtr> FetchMany(const std::int64_t* ids, std::size_t count);
    // Changes with every write to the table (Write, Remove), so that what was read before can be
    // told from what is stored.
    std::uint64_t Generation() const;
    FeaturePtr NewFeature();
    // The value at a host position as a VARIANT (the shape is not handled here).
    void ReadValue(const OGRFeature& feature, std::int32_t position, VARIANT* value) const;
    // Sets the value at a host position (not the object id, not the shape).
    void WriteValue(OGRFeature& feature, std::int32_t position, const VARIANT& value) const;
    // The feature's shape as a host geometry; null when it has none.
    ComPtr<IGeometry> ShapeOf(const OGRFeature& feature) const;
    // Sets the feature's geometry from a host geometry (null clears it).
    void SetShape(OGRFeature& feature, IGeometry* shape) const;
    // Whether SetPolyline can give the class its shapes: polylines without heights or measures.
    bool TakesPlainPolylines() const
    {
        return m_shapeType == kGeometryPolyline && !m_hasZ && !m_hasM;
    }
    // Sets the feature's geometry to the polyline of these parts of (x, y) points in the class's
    // own reference (parts without points left out), as SetShape sets the polyline BuildGeometry
    // makes of them, without the geometry object; for a class TakesPlainPolylines.
    void SetPolyline(OGRFeature& feature,
                     const std::vector<std::vector<std::pair<double, double>>>& parts) const;
    // StoredNumberCheck: one statement over the table for all the fields.
    std::optional<UnreadableNumber>
    FindUnreadableNumber(const std::vector<std::string>* fields) override;
    // Inserts (oid < 0) or rewrites the feature; answers its id.
    std::int64_t Write(OGRFeature& feature, bool insert);
    void Remove(std::int64_t oid);
    // The ids of the rows the filter selects, in cursor order.
    std::vector<std::int64_t> Select(IQueryFilter* filter);
    ComPtr<Row> MakeRow(FeaturePtr feature, bool buffer);

  private:
    struct Column
    {
        enum class Kind
        {
            ObjectId,
            Shape,
            Attribute
        };
        Kind kind;
        int ogrIndex;      // attributes: GDAL field index
        std::int32_t type; // host field type
    };
    void BuildSchema();
    FieldLookup Lookup() const;
    // The ids of the rows by their value of an integer field, built by one pass over the layer
    // and kept until a row of the layer changes.
    const std::unordered_multimap<std::int64_t, std::int64_t>& KeyIndex(int position);
    FilterValue FilterValueOf(const OGRFeature& feature, int position) const;
    template <class CursorFace>
    HRESULT SearchInto(IQueryFilter* filter, VARIANT_BOOL recycling, CursorFace** cursor);
    template <class CursorFace>
    HRESULT RowsInto(const VARIANT& oids, VARIANT_BOOL recycling, CursorFace** cursor);

    ComPtr<GpkgWorkspace> m_workspace;
    OGRLayer* m_layer;
    std::string m_name;
    std::vector<Column> m_columns;
    ComPtr<Fields> m_fields;
    std::int32_t m_shapePosition = -1;
    std::int32_t m_shapeType = 0;
    bool m_hasZ = false;
    bool m_hasM = false;
    ComPtr<ISpatialReference> m_reference;
    bool m_loadMode = false;
    struct KeyIndexCache
    {
        std::uint64_t generation = 0;
        std::unordered_multimap<std::int64_t, std::int64_t> ids;
    };
    std::map<int, KeyIndexCache> m_keyIndexes;

  protected:
    void* FindInterface(REFIID iid) noexcept override;
};

class RandomReader final : public ComObject<IRandomAccessReader>
{
  public:
    explicit RandomReader(ComPtr<GpkgTable> table) : m_table(std::move(table)) {}
    HRESULT GetRow(std::int32_t oid, IRow** row) override;

  private:
    ComPtr<GpkgTable> m_table;
};
} // namespace rovadel::host::gdb
