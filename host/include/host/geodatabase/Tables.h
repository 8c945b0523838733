#pragma once

// Tables, feature classes, rows, features, buffers, cursors and filters of the host's geodatabase.
// The conventions of host/geodatabase/Fields.h hold.
//
// Rows and cursors:
// - Values cross as VARIANTs by host field position: the object id as VT_I4, small integers VT_I2,
//   integers VT_I4, singles VT_R4, doubles VT_R8, strings VT_BSTR, dates VT_DATE (OLE automation
//   dates: days since 1899-12-30), blobs VT_UNKNOWN of a memory blob stream, shapes VT_UNKNOWN of
//   the host geometry, an absent value VT_NULL. Writing converts the value to the field's type
//   (VT_R8 into a date field is taken as an OLE date; a blob field takes VT_UNKNOWN of a memory
//   blob stream or VT_ARRAY | VT_UI1); VT_NULL and VT_EMPTY clear the value. A value that does not
//   convert gives DISP_E_TYPEMISMATCH, an integer out of range DISP_E_OVERFLOW, a text longer than
//   the field's length E_INVALIDARG; nothing is written then. A shape in another spatial reference
//   than the class's is stored projected into the class's.
// - Cursors hand out rows in ascending object-id order unless the filter's postfix clause orders
//   them. A cursor reads the rows that matched when it was made; NextRow answers S_FALSE and null
//   after the last one. A recycling cursor hands out one row object, refilled at every step; a
//   non-recycling cursor a new row each time.
// - Where clauses: names (bare, or in double quotes), numbers, strings in single quotes ('' for a
//   quote), =, <>, <, <=, >, >=, IN (list), NOT IN (list), AND, OR, NOT and parentheses; keywords
//   in any letter case, names compared ignoring case. Anything else gives GDB_E_INVALID_WHERE with
//   a message naming the fault; the clause is evaluated by the geodatabase itself, never handed to
//   SQL. Null values satisfy no comparison. Text compares by code point; a number field compared
//   with a text literal needs a numeric text. Dates compare as OLE automation dates (numbers).
//   The postfix clause is empty or "ORDER BY name [ASC|DESC], ..." (nulls first).
// - Spatial filters select the rows whose shapes meet the filter geometry's envelope (projected
//   into the class's spatial reference when it has another one).

#include "host/GeodatabaseIds.h"
#include "host/geodatabase/Fields.h"
#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

namespace rovadel::host
{
struct IGeometry;
struct ITable;
struct IFeatureDataset;

// A filter of rows by where clause, with sub-fields and a postfix clause.
struct IQueryFilter : IUnknown
{
    ROVADEL_INTERFACE(IQueryFilter, ids::kIidQueryFilter);

    virtual HRESULT get_WhereClause(BSTR* clause) = 0;
    // Kept as given; checked by the search that uses the filter.
    virtual HRESULT put_WhereClause(BSTR clause) = 0;
    // "*" (all fields, the default) or names joined by ","; rows carry every field regardless.
    virtual HRESULT get_SubFields(BSTR* fields) = 0;
    virtual HRESULT put_SubFields(BSTR fields) = 0;
    // Adds a name to the sub-fields (replacing "*").
    virtual HRESULT AddField(BSTR name) = 0;
    virtual HRESULT get_PostfixClause(BSTR* clause) = 0;
    virtual HRESULT put_PostfixClause(BSTR clause) = 0;
};

// A query filter that also keeps the rows whose shapes meet a geometry's envelope.
struct ISpatialFilter : IQueryFilter
{
    ROVADEL_INTERFACE(ISpatialFilter, ids::kIidSpatialFilter);

    virtual HRESULT putref_Geometry(IGeometry* geometry) = 0;
    virtual HRESULT get_Geometry(IGeometry** geometry) = 0;
    // The shape field the filter applies to; empty: the class's shape field.
    virtual HRESULT put_GeometryField(BSTR name) = 0;
    virtual HRESULT get_GeometryField(BSTR* name) = 0;
    // Kept as given (0 until set); has no effect on the result.
    virtual HRESULT put_SearchOrder(std::int32_t order) = 0;
    virtual HRESULT get_SearchOrder(std::int32_t* order) = 0;
    // kSpatialRelIntersects or kSpatialRelEnvelopeIntersects (the default); others E_INVALIDARG.
    virtual HRESULT put_SpatialRel(std::int32_t relation) = 0;
    virtual HRESULT get_SpatialRel(std::int32_t* relation) = 0;
};

// The values of a row, or of a buffer not yet stored.
struct IRowBuffer : IUnknown
{
    ROVADEL_INTERFACE(IRowBuffer, ids::kIidRowBuffer);

    virtual HRESULT get_Value(std::int32_t index, VARIANT* value) = 0;
    // The object id cannot be set (E_INVALIDARG); a shape field takes VT_UNKNOWN of a geometry.
    virtual HRESULT put_Value(std::int32_t index, VARIANT value) = 0;
    virtual HRESULT get_Fields(IFields** fields) = 0;
};

// A row of a table.
struct IRow : IRowBuffer
{
    ROVADEL_INTERFACE(IRow, ids::kIidRow);

    virtual HRESULT get_HasOID(VARIANT_BOOL* has) = 0;
    // -1 for a row made by CreateRow and not yet stored.
    virtual HRESULT get_OID(std::int32_t* oid) = 0;
    virtual HRESULT get_Table(ITable** table) = 0;
    // Writes the row (a new row is inserted and takes its object id).
    virtual HRESULT Store() = 0;
    virtual HRESULT Delete() = 0;
};

// A buffer of row values and a shape, handed to an insert cursor.
struct IFeatureBuffer : IRowBuffer
{
    ROVADEL_INTERFACE(IFeatureBuffer, ids::kIidFeatureBuffer);

    // S_OK and null when there is no shape.
    virtual HRESULT get_Shape(IGeometry** shape) = 0;
    // The shape is kept by reference and copied when the row is written.
    virtual HRESULT putref_Shape(IGeometry* shape) = 0;
};

// A row of a feature class.
struct IFeature : IRow
{
    ROVADEL_INTERFACE(IFeature, ids::kIidFeature);

    // The shape (the same object at every call); S_OK and null when the row has none.
    virtual HRESULT get_Shape(IGeometry** shape) = 0;
    // A new copy of the shape; S_OK and null when the row has none.
    virtual HRESULT get_ShapeCopy(IGeometry** shape) = 0;
    virtual HRESULT putref_Shape(IGeometry* shape) = 0;
};

// A cursor over rows: search results or row inserts.
struct ICursor : IUnknown
{
    ROVADEL_INTERFACE(ICursor, ids::kIidCursor);

    // S_OK and the next row; S_FALSE and null after the last. E_UNEXPECTED on an insert cursor.
    virtual HRESULT NextRow(IRow** row) = 0;
    // Insert cursors: writes a row from the buffer's values and answers its object id (VT_I4).
    virtual HRESULT InsertRow(IRowBuffer* buffer, VARIANT* oid) = 0;
    // Insert cursors: makes every inserted row durable (rows are written at once; kept for callers
    // that flush).
    virtual HRESULT Flush() = 0;
    virtual HRESULT get_Fields(IFields** fields) = 0;
    virtual HRESULT FindField(BSTR name, std::int32_t* index) = 0;
};

// A cursor over features.
struct IFeatureCursor : IUnknown
{
    ROVADEL_INTERFACE(IFeatureCursor, ids::kIidFeatureCursor);

    virtual HRESULT NextFeature(IFeature** feature) = 0;
    virtual HRESULT InsertFeature(IFeatureBuffer* buffer, VARIANT* oid) = 0;
    virtual HRESULT Flush() = 0;
    virtual HRESULT get_Fields(IFields** fields) = 0;
    virtual HRESULT FindField(BSTR name, std::int32_t* index) = 0;
};

// What tables and feature classes share.
struct IClass : IUnknown
{
    ROVADEL_INTERFACE(IClass, ids::kIidClass);

    virtual HRESULT get_Fields(IFields** fields) = 0;
    // S_OK and -1 when absent.
    virtual HRESULT FindField(BSTR name, std::int32_t* index) = 0;
    virtual HRESULT get_HasOID(VARIANT_BOOL* has) = 0;
    virtual HRESULT get_OIDFieldName(BSTR* name) = 0;
    // Adds an attribute index over the index's fields (which must exist in the class).
    virtual HRESULT AddIndex(IIndex* index) = 0;
    virtual HRESULT get_Indexes(IIndexes** indexes) = 0;
};

// A table (also the table face of a feature class).
struct ITable : IClass
{
    ROVADEL_INTERFACE(ITable, ids::kIidTable);

    // GDB_E_ROW_NOT_FOUND when there is no row of that id.
    virtual HRESULT GetRow(std::int32_t oid, IRow** row) = 0;
    // The rows of the ids in a VARIANT of VT_ARRAY | VT_I4 (or VT_I4 for one id), in the order
    // given; ids without a row are left out.
    virtual HRESULT GetRows(VARIANT oids, VARIANT_BOOL recycling, ICursor** cursor) = 0;
    // The number of rows the filter selects (every row for a null filter).
    virtual HRESULT RowCount(IQueryFilter* filter, std::int32_t* count) = 0;
    // Rows the filter selects (every row for a null filter).
    virtual HRESULT Search(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) = 0;
    // A new row, written by its Store.
    virtual HRESULT CreateRow(IRow** row) = 0;
    virtual HRESULT CreateRowBuffer(IRowBuffer** buffer) = 0;
    // An insert cursor.
    virtual HRESULT Insert(VARIANT_BOOL useBuffering, ICursor** cursor) = 0;
};

// A feature class.
struct IFeatureClass : IClass
{
    ROVADEL_INTERFACE(IFeatureClass, ids::kIidFeatureClass);

    // One of GeometryType.
    virtual HRESULT get_ShapeType(std::int32_t* type) = 0;
    virtual HRESULT get_ShapeFieldName(BSTR* name) = 0;
    // kFeatureTypeSimple.
    virtual HRESULT get_FeatureType(std::int32_t* type) = 0;
    // The feature dataset the class was created in; S_OK and null for none.
    virtual HRESULT get_FeatureDataset(IFeatureDataset** dataset) = 0;
    virtual HRESULT GetFeature(std::int32_t oid, IFeature** feature) = 0;
    virtual HRESULT GetFeatures(VARIANT oids, VARIANT_BOOL recycling, IFeatureCursor** cursor) = 0;
    virtual HRESULT FeatureCount(IQueryFilter* filter, std::int32_t* count) = 0;
    virtual HRESULT
    Search(IQueryFilter* filter, VARIANT_BOOL recycling, IFeatureCursor** cursor) = 0;
    virtual HRESULT CreateFeature(IFeature** feature) = 0;
    virtual HRESULT CreateFeatureBuffer(IFeatureBuffer** buffer) = 0;
    virtual HRESULT Insert(VARIANT_BOOL useBuffering, IFeatureCursor** cursor) = 0;
};

// The reader of random access by object id.
struct IRandomAccessReader : IUnknown
{
    ROVADEL_INTERFACE(IRandomAccessReader, ids::kIidRandomAccessReader);

    // S_OK and the row; S_FALSE and null when there is no row of that id.
    virtual HRESULT GetRow(std::int32_t oid, IRow** row) = 0;
};

// Random access by object id.
struct IRandomAccessTable : IUnknown
{
    ROVADEL_INTERFACE(IRandomAccessTable, ids::kIidRandomAccessTable);

    // A reader; the filter (sub-fields) may be null and recycling VARIANT_FALSE.
    virtual HRESULT
    CreateReader(IQueryFilter* subFields, VARIANT_BOOL recycling, IRandomAccessReader** reader) = 0;
};

// A feature's shape read by object id without a row (ours), for readers that want no other value:
// a feature class answers it, a table without shapes does not.
struct IFeatureShapeReader : IUnknown
{
    ROVADEL_INTERFACE(IFeatureShapeReader, ids::kIidFeatureShapeReader);

    // S_OK and the caller's own copy of the shape of feature oid, as the feature's get_Shape
    // answers it (null when it has none); GDB_E_ROW_NOT_FOUND when there is no feature of that id.
    virtual HRESULT ReadShape(std::int32_t oid, IGeometry** shape) = 0;
};

// Load-only mode of a class: while it is on, the class's workspace writes in one transaction that
// ends (committed) when the last class of the workspace leaves the mode.
struct IClassLoad : IUnknown
{
    ROVADEL_INTERFACE(IClassLoad, ids::kIidClassLoad);

    virtual HRESULT put_LoadOnlyMode(VARIANT_BOOL on) = 0;
    virtual HRESULT get_LoadOnlyMode(VARIANT_BOOL* on) = 0;
};

// Load preparation of a class. The store needs none: the call is accepted and has no effect.
struct ILoadPreparation : IUnknown
{
    ROVADEL_INTERFACE(ILoadPreparation, ids::kIidLoadPreparation);

    virtual HRESULT PrepareLoad(BSTR options, std::int32_t first, std::int32_t second) = 0;
};

// The bytes of a blob value.
struct IMemoryBlobStream : IUnknown
{
    ROVADEL_INTERFACE(IMemoryBlobStream, ids::kIidMemoryBlobStream);

    virtual HRESULT get_Size(std::uint32_t* size) = 0;
    // Replaces the content.
    virtual HRESULT ImportFromMemory(const std::uint8_t* data, std::uint32_t size) = 0;
    // Appends to the content.
    virtual HRESULT Write(const std::uint8_t* data, std::uint32_t size) = 0;
    // Copies min(capacity, size) bytes and answers how many.
    virtual HRESULT
    ExportToMemory(std::uint8_t* data, std::uint32_t capacity, std::uint32_t* copied) = 0;
};
} // namespace rovadel::host
