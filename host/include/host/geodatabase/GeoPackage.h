#pragma once

// The host's geodatabase over GeoPackage files (through GDAL): opening and creating workspaces, and
// the creatable helper objects (filters, fields, geometry definitions, domains, indexes, blobs).
//
// A path is a file path or a GDAL virtual path such as "/vsimem/name.gpkg" (in memory, for tests).
// Feature datasets, which a GeoPackage does not have, are kept in a table of the workspace's own
// ("rovadel_feature_datasets"), which the workspace never lists as a table.

#include "host/geodatabase/Fields.h"
#include "host/geodatabase/Tables.h"
#include "host/geodatabase/Workspace.h"

#include <string>

namespace rovadel::host
{
// Opens an existing GeoPackage for reading and writing. GDB_E_NOT_FOUND when it cannot be opened.
HRESULT OpenGeoPackageWorkspace(const std::string& path, IWorkspace** workspace);
// Opens an existing GeoPackage for reading only, without GDAL's drivers: each table is read into
// memory through SQLite when first opened (one statement in one read transaction) and answers
// as OpenGeoPackageWorkspace's tables answer (the same fields, object ids, values and shapes);
// nothing can be written. S_FALSE and null when the file is no GeoPackage this reader takes
// whole (not a regular file or a GDAL memory file, feature datasets, domains, date fields, a
// declared type or spatial reference GDAL reads in its own way): open it with
// OpenGeoPackageWorkspace, which also says what is wrong with a file that is none.
HRESULT OpenGeoPackageSnapshot(const std::string& path, IWorkspace** workspace);
// Creates a new, empty GeoPackage. GDB_E_EXISTS when something is at the path already.
HRESULT CreateGeoPackageWorkspace(const std::string& path, IWorkspace** workspace);

HRESULT CreateQueryFilter(IQueryFilter** filter);
HRESULT CreateSpatialFilter(ISpatialFilter** filter);
// A field of type kFieldInteger without a name, nullable.
HRESULT CreateFieldObject(IFieldEdit** field);
HRESULT CreateFieldsObject(IFieldsEdit** fields);
// A point definition without Z, M or spatial reference.
HRESULT CreateGeometryDef(IGeometryDefEdit** definition);
// An empty coded-value domain of integer codes.
HRESULT CreateCodedValueDomain(ICodedValueDomain** domain);
HRESULT CreateIndexObject(IIndexEdit** index);
HRESULT CreateMemoryBlobStream(IMemoryBlobStream** stream);

// Registers the creatable classes (filters, fields, fields collections, geometry definitions,
// coded-value domains, indexes, memory blob streams, sets, host/geodatabase/Set.h) with the
// process-wide class registry, so that QmCreateInstance finds them. The library's load hook does
// it; an explicit call registers the classes that are missing (none, unless something took them
// out) and leaves the others as they are. S_OK, or the registry's failure.
HRESULT RegisterGeodatabaseClasses();
// Takes those classes out of the class registry (the library's unload hook does it).
void UnregisterGeodatabaseClasses();

// The message of the last geodatabase failure on this thread (GDAL's own message included), empty
// when the last call succeeded.
std::string LastGeodatabaseError();
} // namespace rovadel::host
