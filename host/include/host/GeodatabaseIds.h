#pragma once

// The identifiers and codes of the host's geodatabase objects (workspaces, datasets, tables,
// feature classes, fields, rows, cursors, filters, domains, indexes, sets), role by role.
//
// Interface ids are kept as text so that each interface declares its own id with
// ROVADEL_INTERFACE(Self, ids::kIid...); class ids are GUID constants for activation through the
// class registry. Ids marked "ours" name roles that have no fixed id of the host; every other id is
// the host's own and must not change.

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

#include <cstdint>

// Class ids are compared by value: every module keeps its own copy (no symbol for the loader to
// look up at start).
#pragma GCC visibility push(hidden)

namespace rovadel::host::ids
{
// ---- interfaces: workspaces and datasets --------------------------------------------------------
// Workspace: its path name and its datasets by type.
inline constexpr char kIidWorkspace[] = "D4803EE1-79F4-11D0-97FC-0080C7F79481";
// Feature workspace: open and create tables, feature classes and feature datasets by name.
inline constexpr char kIidFeatureWorkspace[] = "D9CAB491-3F69-11D1-B095-0000F8780820";
// Workspace domains: add a domain, find a domain by name.
inline constexpr char kIidWorkspaceDomains[] = "D80957F0-8883-11D2-AABB-00C04FA37B82";
// Any dataset: name, type, workspace.
inline constexpr char kIidDataset[] = "2D04C042-7766-11D0-B77D-00805F7CED21";
// Feature dataset: create a feature class inside it.
inline constexpr char kIidFeatureDataset[] = "D4803EE3-79F4-11D0-97FC-0080C7F79481";
// Feature class container: a feature class by name (workspaces and feature datasets).
inline constexpr char kIidFeatureClassContainer[] = "3B439634-CFC3-11D1-AEAD-0000F80372B4";
// A list of datasets (ours).
inline constexpr char kIidEnumDataset[] = "0AE559E2-D69C-43BD-AC7D-94328697A053";

// ---- interfaces: tables, rows and cursors -------------------------------------------------------
// What tables and feature classes share: fields, object id, indexes (ours).
inline constexpr char kIidClass[] = "7FC78A1C-E10C-4AD9-91AA-767D99B2D518";
// Table (also the table face of a feature class).
inline constexpr char kIidTable[] = "FCB01CB5-9F0B-11D0-BEC7-00805F7C4268";
// Feature class.
inline constexpr char kIidFeatureClass[] = "D4803EE6-79F4-11D0-97FC-0080C7F79481";
// Random access by object id: hands out a reader.
inline constexpr char kIidRandomAccessTable[] = "5735AF8F-9BAA-11D4-9F7C-00C04F6BDF0E";
// The reader of random access by object id (ours).
inline constexpr char kIidRandomAccessReader[] = "0424BDD2-D40F-4414-AC3E-52CC4CD5622A";
// A feature's shape read by object id without a row (ours).
inline constexpr char kIidFeatureShapeReader[] = "D3340C68-C379-4E6D-9761-0F9C648D49FE";
// Row values of a row or of a buffer not yet stored (ours).
inline constexpr char kIidRowBuffer[] = "11420C19-E97A-4B6F-927F-D7267900966D";
// Row: values, object id, table, store.
inline constexpr char kIidRow[] = "FCB01CB4-9F0B-11D0-BEC7-00805F7C4268";
// Feature: a row with a shape.
inline constexpr char kIidFeature[] = "D4803EE9-79F4-11D0-97FC-0080C7F79481";
// Feature buffer: row values and a shape before insertion (ours).
inline constexpr char kIidFeatureBuffer[] = "7FE60420-5144-4567-A2EE-BCA886275B1F";
// Cursor over rows (search results, row inserts).
inline constexpr char kIidCursor[] = "D4803EF8-79F4-11D0-97FC-0080C7F79481";
// Cursor over features (search results, feature inserts).
inline constexpr char kIidFeatureCursor[] = "D4803EE7-79F4-11D0-97FC-0080C7F79481";
// Query filter: where clause, sub-fields, postfix clause.
inline constexpr char kIidQueryFilter[] = "FDFEBD93-ED75-11D0-9A95-080009EC734B";
// Spatial filter: a query filter with a geometry.
inline constexpr char kIidSpatialFilter[] = "FDFEBD94-ED75-11D0-9A95-080009EC734B";
// Load-only mode of a class.
inline constexpr char kIidClassLoad[] = "C3BFF943-E069-11D1-AA82-00C04FA37585";
// Load preparation of a class: one operation taking a text and two integers.
inline constexpr char kIidLoadPreparation[] = "AE097531-F17C-4F36-9C8C-FA3269EDD728";

// ---- interfaces: fields, domains and indexes ----------------------------------------------------
// Fields collection (read; ours).
inline constexpr char kIidFields[] = "EB7852B8-DB73-4981-A68A-F2F21DBC81C9";
// Fields collection (edit).
inline constexpr char kIidFieldsEdit[] = "6B2072E4-23F7-11D1-89D8-006097AFF44E";
// Field (read).
inline constexpr char kIidField[] = "FCB01CB3-9F0B-11D0-BEC7-00805F7C4268";
// Field (edit).
inline constexpr char kIidFieldEdit[] = "300AA631-B207-11D0-BECA-00805F7C4268";
// Field (edit), the face the object-id field is made through.
inline constexpr char kIidObjectIdFieldEdit[] = "8BAD0DB3-A817-4DBB-9752-3FAF6757E22C";
// Geometry definition of a shape field (read; ours).
inline constexpr char kIidGeometryDef[] = "C9C51088-8CB7-4F90-B3DD-01CBD8950DCD";
// Geometry definition (edit).
inline constexpr char kIidGeometryDefEdit[] = "439A0D51-3915-11D1-9CA7-0000F8780619";
// Domain: name, field type, kind.
inline constexpr char kIidDomain[] = "DF18FE0A-84BA-11D2-AB61-000000000000";
// Coded-value domain: codes and their names.
inline constexpr char kIidCodedValueDomain[] = "FCB6BF33-475D-11D2-9932-0000F80372B4";
// Attribute index (read and edit; ours).
inline constexpr char kIidIndex[] = "24BACEBF-55FC-4AEC-BDB3-769DA51F3A8F";
inline constexpr char kIidIndexEdit[] = "180CB321-4948-42CC-AC96-967836ABE88C";
// The attribute indexes of a class (ours).
inline constexpr char kIidIndexes[] = "E0A467C3-4080-4D74-98ED-A0A6CA7ADDAC";
// Memory blob stream: the bytes of a blob field value.
inline constexpr char kIidMemoryBlobStream[] = "BC92995F-E736-11D0-9A93-080009EC734B";
// A set of objects: add, enumerate from the start, count (ours).
inline constexpr char kIidSet[] = "49F67762-C5F1-4F2B-B113-FB06EDF40EA7";

// ---- classes ------------------------------------------------------------------------------------
inline constexpr CLSID CLSID_QueryFilter =
    rovadel::com::ParseGuid("FDFEBD95-ED75-11D0-9A95-080009EC734B");
inline constexpr CLSID CLSID_SpatialFilter =
    rovadel::com::ParseGuid("FDFEBD96-ED75-11D0-9A95-080009EC734B");
inline constexpr CLSID CLSID_Field =
    rovadel::com::ParseGuid("F94F7534-9FDF-11D0-BEC7-00805F7C4268");
inline constexpr CLSID CLSID_Fields =
    rovadel::com::ParseGuid("F94F7535-9FDF-11D0-BEC7-00805F7C4268");
inline constexpr CLSID CLSID_CodedValueDomain =
    rovadel::com::ParseGuid("F84C6C1B-47FF-11D2-9933-0000F80372B4");
inline constexpr CLSID CLSID_MemoryBlobStream =
    rovadel::com::ParseGuid("BC929960-E736-11D0-9A93-080009EC734B");
// The class of the rows of a feature class, as a creator passes it; kept, not interpreted.
inline constexpr CLSID CLSID_FeatureObject =
    rovadel::com::ParseGuid("52353152-891A-11D0-BEC6-00805F7C4268");
// Ours: geometry definitions and attribute indexes.
inline constexpr CLSID CLSID_GeometryDef =
    rovadel::com::ParseGuid("8B8A8274-D1A4-42AE-A3D5-684AD86F71A1");
inline constexpr CLSID CLSID_Index =
    rovadel::com::ParseGuid("A4A5179F-14C3-4BDF-BB03-6B3552593E3C");
// Ours: sets of objects (such as the route rows a caller selects).
inline constexpr CLSID CLSID_Set = rovadel::com::ParseGuid("5D66C240-41DE-401F-8FD7-4787E8B1A5D1");
} // namespace rovadel::host::ids

namespace rovadel::host
{
// Field type codes of the host.
enum FieldType : std::int32_t
{
    kFieldSmallInteger = 0,
    kFieldInteger = 1,
    kFieldSingle = 2,
    kFieldDouble = 3,
    kFieldString = 4,
    kFieldDate = 5,
    kFieldObjectId = 6,
    kFieldGeometry = 7,
    kFieldBlob = 8,
};

// Dataset type codes of the host (IDataset::get_Type, IWorkspace::get_Datasets).
enum DatasetType : std::int32_t
{
    kDatasetAny = 1,
    kDatasetWorkspace = 2,
    kDatasetFeatureDataset = 4,
    kDatasetFeatureClass = 5,
    kDatasetTable = 10,
};

// Feature type of a feature class: simple features.
inline constexpr std::int32_t kFeatureTypeSimple = 1;

// Domain kinds.
inline constexpr std::int32_t kDomainRange = 1;
inline constexpr std::int32_t kDomainCodedValue = 2;

// Spatial relations of a spatial filter: both select the rows whose shapes meet the filter
// geometry's envelope (an envelope filter is the only kind the system builds).
inline constexpr std::int32_t kSpatialRelIntersects = 1;
inline constexpr std::int32_t kSpatialRelEnvelopeIntersects = 2;

// Failures of the geodatabase (the message of the cause, GDAL's included, is in the thread's error
// information and in LastGeodatabaseError()).
inline constexpr HRESULT GDB_E_FAILED = MakeHResult(0x80041000u);        // the store refused
inline constexpr HRESULT GDB_E_NOT_FOUND = MakeHResult(0x80041001u);     // no such table or class
inline constexpr HRESULT GDB_E_ROW_NOT_FOUND = MakeHResult(0x80041002u); // no row of that id
inline constexpr HRESULT GDB_E_FIELD_NOT_FOUND = MakeHResult(0x80041003u);
inline constexpr HRESULT GDB_E_INVALID_WHERE = MakeHResult(0x80041004u); // where or postfix refused
inline constexpr HRESULT GDB_E_INVALID_NAME = MakeHResult(0x80041005u);
inline constexpr HRESULT GDB_E_EXISTS = MakeHResult(0x80041006u);
inline constexpr HRESULT GDB_E_INVALID_FIELDS = MakeHResult(0x80041007u);
} // namespace rovadel::host

#pragma GCC visibility pop
